// GDI+-like pens, brushes and a Graphics that fills and outlines paths on a
// Canvas. Geometry goes world -> page unit -> device pixels here; the canvas
// only receives a device path with a QPen and a QBrush.
#pragma once

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <array>
#include <optional>
#include <cstdint>

#include "platform/path.h"

namespace platform {

class Canvas;

enum class DashStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };
enum class LineJoin : int { Miter = 0, Bevel = 1, Round = 2, MiterClipped = 3 };
enum class LineCap : int { Flat = 0, Square = 1, Round = 2, Triangle = 3 };

// Colours are ARGB 0xAARRGGBB throughout (the same layout as QRgb).
struct GdiPen {
    QRgb color = 0xFF000000;
    float width = 1.0f;  // world units
    DashStyle dashStyle = DashStyle::Solid;
    LineJoin lineJoin = LineJoin::Miter;
    LineCap startCap = LineCap::Flat;
    LineCap endCap = LineCap::Flat;
    float miterLimit = 10.0f;

    GdiPen() = default;
    explicit GdiPen(QRgb argb, float w = 1.0f) : color(argb), width(w) {}
};

enum class WrapMode : int { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };

enum class HatchStyle : int {
    Horizontal = 0, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross,
    Percent05, Percent10, Percent20, Percent25, Percent30, Percent40, Percent50, Percent60,
    Percent70, Percent75, Percent80, Percent90,
    LightDownwardDiagonal, LightUpwardDiagonal, DarkDownwardDiagonal, DarkUpwardDiagonal,
    WideDownwardDiagonal, WideUpwardDiagonal, LightVertical, LightHorizontal, NarrowVertical,
    NarrowHorizontal, DarkVertical, DarkHorizontal, DashedDownwardDiagonal, DashedUpwardDiagonal,
    DashedHorizontal, DashedVertical, SmallConfetti, LargeConfetti, ZigZag, Wave, DiagonalBrick,
    HorizontalBrick, Weave, Plaid, Divot, DottedGrid, DottedDiamond, Shingle, Trellis, Sphere,
    SmallGrid, SmallCheckerBoard, LargeCheckerBoard, OutlinedDiamond, SolidDiamond
};
constexpr int kHatchStyleCount = 53;

// The 8 rows of a hatch cell, top first; bit 7 is the leftmost pixel. All
// zero for a style out of range.
std::array<std::uint8_t, 8> HatchPattern(int style);
// An 8 x 8 ARGB32 tile: fore where the pattern is set, back elsewhere.
QImage MakeHatchTile(int style, QRgb fore, QRgb back);

// A tile of one of the six standard hatches (horizontal .. diagonal cross,
// styles 0..5) in two colours, as MakeHatchTile makes it.
struct StandardHatchTile {
    int style = 0;
    QRgb fore = 0;
    QRgb back = 0;
};
std::optional<StandardHatchTile> StandardHatchOf(const QImage& tile);

struct GdiBrush {
    enum class Kind { Solid, Hatch, Texture };

    Kind kind = Kind::Solid;
    QRgb color = 0xFF000000;      // solid colour, or the hatch foreground
    QRgb backColor = 0xFFFFFFFF;  // hatch background
    int hatchStyle = 0;
    QImage texture;
    QTransform textureTransform;  // texture space -> world
    WrapMode wrap = WrapMode::Tile;

    static GdiBrush Solid(QRgb argb);
    static GdiBrush Hatch(int style, QRgb fore, QRgb back);
    static GdiBrush Texture(const QImage& image, WrapMode wrap = WrapMode::Tile,
                            const QTransform& transform = QTransform());
};

enum class SmoothingMode : int { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };
enum class Unit : int { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

class Graphics {
public:
    explicit Graphics(Canvas& canvas) : canvas_(canvas) {}

    void SetSmoothingMode(SmoothingMode mode) { smoothing_ = mode; }
    SmoothingMode GetSmoothingMode() const { return smoothing_; }
    bool Antialiased() const
    {
        return smoothing_ == SmoothingMode::AntiAlias || smoothing_ == SmoothingMode::HighQuality;
    }
    void SetPageUnit(Unit unit) { unit_ = unit; }
    Unit PageUnit() const { return unit_; }
    void SetTransform(const QTransform& world) { world_ = world; }
    void ResetTransform() { world_.reset(); }
    QTransform Transform() const { return world_; }
    // World -> device pixels (world transform, then page unit).
    QTransform WorldToDevice() const;

    void FillPath(const GdiBrush& brush, const Path& path);
    void DrawPath(const GdiPen& pen, const Path& path);
    void FillRectangle(const GdiBrush& brush, const QRectF& rect);
    void DrawRectangle(const GdiPen& pen, const QRectF& rect);
    void FillEllipse(const GdiBrush& brush, const QRectF& rect);
    void DrawEllipse(const GdiPen& pen, const QRectF& rect);
    // The region is in world coordinates, like every other figure.
    void FillRegion(const GdiBrush& brush, const QRegion& region);

    // The Qt brush for a GDI+ brush on this graphics' canvas (hatches aligned
    // to the device origin, textures to the world origin).
    QBrush MakeQBrush(const GdiBrush& brush) const;
    // The Qt pen for the given width in device pixels.
    static QPen MakeQPen(const GdiPen& pen, double deviceWidth);

private:
    void Fill(const GdiBrush& brush, const QPainterPath& devicePath);

    Canvas& canvas_;
    SmoothingMode smoothing_ = SmoothingMode::Default;
    Unit unit_ = Unit::Display;
    QTransform world_;
};

}  // namespace platform
