// A GDI-like device context: integer logical coordinates, a pen, a brush, a
// font, pen modes, background, clip, save/restore, world transform and
// mapping mode, drawing primitives with GDI's pixel rules.
//
// Canvas holds the state and declares the drawing calls as virtual, so that a
// metafile-recording backend can record them; PainterCanvas draws on any
// QPaintDevice (a back buffer image, a printer) through one QPainter.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

#include "platform/colour.h"

class QPaintDevice;
class QPainter;
class QPen;
class QBrush;

namespace platform {

// Stored pen styles 0..6.
enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5, InsideFrame = 6 };

// Raster operations of the pen (and of every fill drawn with it).
enum class PenMode : int { Copy = 0, Xor = 1, Not = 2, NotXor = 3 };

// Stored brush styles 0..7.
enum class BrushStyle : int {
    Solid = 0, Clear = 1, Horizontal = 2, Vertical = 3, FDiagonal = 4, BDiagonal = 5, Cross = 6, DiagCross = 7
};

enum class BackgroundMode : int { Transparent = 1, Opaque = 2 };
enum class PolyFillMode : int { Alternate = 1, Winding = 2 };
// What a path call does with the path: its inside with the brush, its
// outline with the pen, or both (outline over the fill).
enum class PathDraw : int { Fill, Stroke, StrokeAndFill };
// How a bitmap's pixels combine with what is there (the raster
// operations with the source alone: copy, OR, AND, XOR).
enum class BitmapOp : int { Copy, Or, And, Xor };
// How a new clip area combines with the current clip.
enum class ClipCombine : int { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };
enum class ArcDirection : int { CounterClockwise = 1, Clockwise = 2 };
enum class GraphicsMode : int { Compatible = 1, Advanced = 2 };
// Mapping modes with GDI's numbers.
enum class MapMode : int { Text = 1, LoMetric = 2, HiMetric = 3, LoEnglish = 4, HiEnglish = 5, Twips = 6 };

// Text alignment flags with GDI's values.
namespace TextAlign {
constexpr int Left = 0;
constexpr int Top = 0;
constexpr int UpdateCP = 1;
constexpr int Right = 2;
constexpr int Center = 6;
constexpr int Bottom = 8;
constexpr int Baseline = 24;
}  // namespace TextAlign

// Ends and corners of pens wider than one pixel, numbered as GDI's style
// bits (end cap bits >> 8, join bits >> 12).
enum class PenCap : int { Round = 0, Square = 1, Flat = 2 };
enum class PenJoin : int { Round = 0, Bevel = 1, Miter = 2 };

struct Pen {
    TColor color = kBlack;
    PenStyle style = PenStyle::Solid;
    int width = 1;
    PenMode mode = PenMode::Copy;
    // A geometric pen keeps its style at any width (wide dashed lines); a
    // plain pen wider than 1 draws solid.
    bool geometric = false;
    // How a wide pen ends a line and turns a corner; one-pixel pens leave
    // out the last pixel whatever these say.
    PenCap cap = PenCap::Round;
    PenJoin join = PenJoin::Round;
    bool operator==(const Pen&) const = default;
};

struct Brush {
    TColor color = kWhite;
    BrushStyle style = BrushStyle::Solid;
    // A non-null texture makes a pattern brush tiled from the device origin.
    QImage texture;
    bool operator==(const Brush& o) const
    {
        return color == o.color && style == o.style && texture.cacheKey() == o.texture.cacheKey();
    }
};

// A logical font: negative height is the character (em) height, positive the
// cell height, in logical units; escapement in tenths of a degree.
struct Font {
    QString faceName = QStringLiteral("宋体");
    int height = -12;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    TColor color = kBlack;
    bool operator==(const Font&) const = default;
};

struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// Resolution and size of the device behind a canvas.
struct DeviceCaps {
    int logPixelsX = 96;
    int logPixelsY = 96;
    int horzRes = 0;  // device pixels
    int vertRes = 0;
};

// Largest pixel size a font is realised at: beyond about 16,000 pixels Qt's
// font metrics overflow (negative ascents) and at 65,536 it falls back to a
// fixed small box font. A painter canvas realises a larger em at this size
// and magnifies its metrics and glyphs to the em asked for, up to
// kMaxMagnifiedFontPixels.
inline constexpr int kMaxFontPixels = 1 << 13;
inline constexpr int kMaxMagnifiedFontPixels = 1 << 22;

// The QFont for a logical font at a given device resolution; faces go
// through the substitution table registered at start. The pixel size is
// kept within 1..kMaxFontPixels (a larger em is realised at the limit).
QFont ToQFont(const Font& font, const QTransform* logicalToDevice = nullptr);

class Canvas {
public:
    virtual ~Canvas();

    // Device.
    virtual DeviceCaps Caps() const = 0;
    int LogPixelsX() const { return Caps().logPixelsX; }
    int LogPixelsY() const { return Caps().logPixelsY; }
    // True for printer canvases (hatches become textures scaled by dpi).
    virtual bool IsPrinter() const { return false; }

    // Objects.
    const Pen& GetPen() const { return state_.pen; }
    void SetPen(const Pen& pen) { state_.pen = pen; }
    void SetPenColor(TColor c) { state_.pen.color = c; }
    void SetPenStyle(PenStyle s) { state_.pen.style = s; }
    void SetPenWidth(int w) { state_.pen.width = w; }
    void SetPenMode(PenMode m) { state_.pen.mode = m; }
    const Brush& GetBrush() const { return state_.brush; }
    void SetBrush(const Brush& brush) { state_.brush = brush; }
    void SetBrushColor(TColor c) { state_.brush.color = c; }
    void SetBrushStyle(BrushStyle s) { state_.brush.style = s; }
    const Font& GetFont() const { return state_.font; }
    void SetFont(const Font& font) { state_.font = font; }
    void SetFontColor(TColor c) { state_.font.color = c; }

    // Attributes.
    TColor BkColor() const { return state_.bkColor; }
    TColor SetBkColor(TColor c);
    BackgroundMode BkMode() const { return state_.bkMode; }
    BackgroundMode SetBkMode(BackgroundMode m);
    PolyFillMode FillMode() const { return state_.fillMode; }
    void SetPolyFillMode(PolyFillMode m) { state_.fillMode = m; }
    int TextAlignment() const { return state_.textAlign; }
    void SetTextAlign(int flags) { state_.textAlign = flags; }
    ArcDirection GetArcDirection() const { return state_.arcDirection; }
    void SetArcDirection(ArcDirection d) { state_.arcDirection = d; }

    // Coordinate spaces: logical -> world transform -> mapping mode -> device.
    GraphicsMode GetGraphicsMode() const { return state_.graphicsMode; }
    void SetGraphicsMode(GraphicsMode m);
    // Accepted only in the advanced graphics mode.
    bool SetWorldTransform(const QTransform& t);
    QTransform WorldTransform() const { return state_.world; }
    MapMode GetMapMode() const { return state_.mapMode; }
    void SetMapMode(MapMode m) { state_.mapMode = m; Touch(); }
    void SetWindowOrg(QPoint p) { state_.windowOrg = p; Touch(); }
    void SetViewportOrg(QPoint p) { state_.viewportOrg = p; Touch(); }
    QPoint WindowOrg() const { return state_.windowOrg; }
    QPoint ViewportOrg() const { return state_.viewportOrg; }
    // The full logical-to-device mapping of the current state.
    QTransform LogicalToDevice() const;

    // Clipping, in device coordinates.
    void SetClipRect(const QRect& deviceRect);
    void SetClipRegion(const QRegion& deviceRegion);
    void ClearClip();
    std::optional<QRegion> ClipRegion() const { return state_.clip; }
    // The clip box in logical coordinates (whole device when not clipped).
    QRect ClipBox() const;

    // Save and restore of the whole state; RestoreDC(-1) restores the last.
    int SaveDC();
    bool RestoreDC(int level);

    // Current position.
    QPoint CurrentPosition() const { return state_.current; }
    void MoveTo(int x, int y) { state_.current = QPoint(x, y); }

    // Drawing (logical coordinates). Lines leave out their last pixel.
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(const QPolygon& points) = 0;
    virtual void Polygon(const QPolygon& points) = 0;
    virtual void PolyPolygon(const std::vector<QPolygon>& polygons) = 0;
    // 3n + 1 points: start, then control, control, end per segment.
    virtual void PolyBezier(const QPolygon& points) = 0;
    // Box figures ink x left..right-1, y top..bottom-1.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) = 0;
    // Arc, chord and pie from radial points (start, end) on the box's ellipse.
    virtual void Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    virtual void Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    virtual void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    // Fills with the current brush, no outline, right and bottom exclusive.
    virtual void FillRect(const QRect& rect) = 0;
    virtual void FillRect(const QRect& rect, const Brush& brush) = 0;
    // XOR dotted frame of a selection (QRect area, pixels inverted in a
    // checkerboard along the border).
    virtual void DrawFocusRect(const QRect& rect) = 0;
    // Regions are in logical coordinates; like FillRect they ignore the pen mode.
    virtual void FillRegion(const QRegion& region, const Brush& brush) = 0;
    virtual void FrameRegion(const QRegion& region, const Brush& brush, int w, int h) = 0;
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // A negative width or height mirrors the picture. The painter canvas
    // averages a picture down first where the device would shrink it more
    // than 1024:1, which Qt's raster engine does not survive.
    virtual void StretchDraw(const QRect& dest, const QImage& image) = 0;
    void Draw(int x, int y, const QImage& image) { StretchDraw(QRect(QPoint(x, y), image.size()), image); }
    // The same, combining the pixels; canvases that cannot (recorders) copy.
    virtual void StretchBlt(const QRect& dest, const QImage& image, BitmapOp op)
    {
        (void)op;
        StretchDraw(dest, image);
    }
    virtual void SetPixel(int x, int y, TColor colour) = 0;
    virtual TColor GetPixel(int x, int y) const = 0;

    // A GDI path (logical coordinates, its subpaths open or closed) drawn
    // with the current pen, brush, pen mode and fill mode. This default
    // draws it as flattened polygons and polylines, which recorders write as
    // such; the painter canvas draws the curves themselves.
    virtual void DrawPath(const QPainterPath& path, PathDraw what);
    // The device region inside a logical path under the current fill mode,
    // kept to the device box.
    QRegion PathRegion(const QPainterPath& path) const;
    // Combines the path's region with the clip (no clip counts as the whole device).
    void SelectClipPath(const QPainterPath& path, ClipCombine mode);

    // Path painting for the GDI+-like painter: the path is in device
    // coordinates (page unit pixel); pen or brush may be null. It always
    // paints over (the pen mode is a GDI setting that paths ignore).
    virtual void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias) = 0;

    // Measuring in the current font (logical units).
    virtual QSize TextExtent(const QString& text) = 0;
    int TextWidth(const QString& text) { return TextExtent(text).width(); }
    int TextHeight(const QString& text) { return TextExtent(text).height(); }
    virtual TextMetrics GetTextMetrics() = 0;

protected:
    Canvas();

    struct State {
        Pen pen;
        Brush brush;
        Font font;
        TColor bkColor = kWhite;
        BackgroundMode bkMode = BackgroundMode::Opaque;
        PolyFillMode fillMode = PolyFillMode::Alternate;
        int textAlign = TextAlign::Left | TextAlign::Top;
        ArcDirection arcDirection = ArcDirection::CounterClockwise;
        GraphicsMode graphicsMode = GraphicsMode::Compatible;
        QTransform world;
        MapMode mapMode = MapMode::Text;
        QPoint windowOrg;
        QPoint viewportOrg;
        std::optional<QRegion> clip;
        QPoint current;
    };

    const State& CurrentState() const { return state_; }
    State& MutableState() { return state_; }
    // Bumped on every change of transform or clip, so backends can cache.
    unsigned Generation() const { return generation_; }
    void Touch() { ++generation_; }

private:
    State state_;
    std::vector<State> saved_;
    unsigned generation_ = 1;
};

// Draws on a QPaintDevice through one QPainter held for the canvas's life.
class PainterCanvas : public Canvas {
public:
    // The device must outlive the canvas. dpi 0 takes the device's own.
    explicit PainterCanvas(QPaintDevice* device, int dpiX = 0, int dpiY = 0);
    ~PainterCanvas() override;

    DeviceCaps Caps() const override { return caps_; }
    bool IsPrinter() const override { return printer_; }
    void SetPrinter(bool printer) { printer_ = printer; }
    QPainter* Painter() { return painter_.get(); }
    QPaintDevice* Device() const { return device_; }
    // Repeated small figures on an image are copied from one drawing of
    // them (on by default); off draws each in place.
    void SetFigureStamps(bool on);
    // How many figures were copied from stamps so far.
    std::size_t StampedFigures() const;

    void LineTo(int x, int y) override;
    void Polyline(const QPolygon& points) override;
    void Polygon(const QPolygon& points) override;
    void PolyPolygon(const std::vector<QPolygon>& polygons) override;
    void PolyBezier(const QPolygon& points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;
    void Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void FillRect(const QRect& rect) override;
    void FillRect(const QRect& rect, const Brush& brush) override;
    void DrawFocusRect(const QRect& rect) override;
    void FillRegion(const QRegion& region, const Brush& brush) override;
    void FrameRegion(const QRegion& region, const Brush& brush, int w, int h) override;
    void TextOut(int x, int y, const QString& text) override;
    void StretchDraw(const QRect& dest, const QImage& image) override;
    void StretchBlt(const QRect& dest, const QImage& image, BitmapOp op) override;
    void SetPixel(int x, int y, TColor colour) override;
    TColor GetPixel(int x, int y) const override;
    void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias) override;
    void DrawPath(const QPainterPath& path, PathDraw what) override;
    QSize TextExtent(const QString& text) override;
    TextMetrics GetTextMetrics() override;

private:
    // Chord and pie share everything but the closing of the figure.
    void ClosedArc(bool pie, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);

    struct Impl;
    QPaintDevice* device_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<Impl> impl_;
    DeviceCaps caps_;
    bool printer_ = false;
};

// Holds the image so that it exists before the painter base starts on it.
struct ImageCanvasStorage {
    QImage image;
};

// A back buffer: an RGB32 image with a canvas on it (96 dpi unless told).
// The painter writes into the image's buffer for the canvas's life, so a
// snapshot must be a deep copy (Image().copy()).
class ImageCanvas : private ImageCanvasStorage, public PainterCanvas {
public:
    ImageCanvas(int width, int height, TColor fill = kWhite, int dpi = 96);
    QImage& Image() { return image; }
    const QImage& Image() const { return image; }
};

}  // namespace platform
