// The root of every drawing object: the attributes all entities share and
// the one virtual interface through which drawing, tools, selection,
// snapping, editing and the file code treat entities alike. The defaults
// answer false, nothing, null, (0, 0) or an empty list, so a class that lacks
// a capability simply takes no part.
//
// Construction: every constructor level applies its own SetDefaults after its
// base is built, and each SetDefaults first calls its base's, then sets the
// class's typeId, caption (name) and own fields.
//
// Ownership: an entity owns its custom brush; brushes go in and out only as
// copies. Everything returned as std::unique_ptr (Clone, BreakAt,
// BreakBetween, Fillet pieces, CopyCustomBrush) is new and the caller's.
//
// Record (Save writes layout -2): int32 marker, name, typeId, penColor,
// penStyle, penWidth, brushStyle, brushColor, layer (int32 each), int32 brush
// flag, then the brush record when the flag is non-zero. Layout -1 stores the
// name as a narrow (code page 936) text; the oldest layout has no marker, a
// narrow name, the seven int32 fields and no brush.
#pragma once

#include <QPoint>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "entity/custom_brush.h"
#include "geometry/box.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"
#include "platform/block_arena.h"
#include "platform/colour.h"

class QRegion;
class CLine;
class CBreakLine;

namespace platform {
class BinaryWriter;
class BinaryReader;
class Canvas;
class Path;
class Graphics;
class FontValue;
struct Pen;
struct GdiPen;
struct GdiBrush;
}  // namespace platform

// Stored pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 no outline. Brush styles: 0 solid, 1 clear, 2..7 hatches.
inline constexpr std::int32_t kPenStyleNone = 5;
inline constexpr std::int32_t kBrushStyleClear = 1;

// Everywhere an entity can be hit, gripped, snapped or inked, in any view:
// the box in drawing units, grown on every side by `pixels` device pixels of
// the view at pen scale 1 (pens, frames drawn a fixed number of pixels out).
// Not bounded: no box is known, so the entity is a candidate everywhere.
//
// Some reach in pixels only in views far out (a label whose font a view
// cannot realise that small is drawn at a fixed size): in a view of pixel
// size (drawing units per device pixel) below nearBelow, nearPixels is
// enough. nearBelow 0 (the default): pixels at every pixel size.
struct TQueryExtent {
    TBox2D box;
    double pixels = 0.0;
    bool bounded = false;
    double nearPixels = 0.0;
    double nearBelow = 0.0;

    bool operator==(const TQueryExtent& other) const
    {
        return bounded == other.bounded && pixels == other.pixels && box.minX == other.box.minX &&
               box.minY == other.box.minY && box.maxX == other.box.maxX && box.maxY == other.box.maxY &&
               nearPixels == other.nearPixels && nearBelow == other.nearBelow;
    }
    // The reach in pixels in a view of this pixel size.
    double PixelsAt(double pixelSize) const
    {
        return pixelSize < nearBelow ? std::min(nearPixels, pixels) : pixels;
    }
    // From views of pixel size `from` on, the reach grows to `far` pixels.
    void AddFarPixels(double far, double from);
    // Adds the other's reach; anything unbounded makes the union unbounded.
    void Unite(const TQueryExtent& other);
};

class CEntity {
public:
    std::int32_t typeId = 0;
    platform::TColor penColor = platform::kBlack;
    std::int32_t penStyle = 0;
    std::int32_t penWidth = 1;  // logical pixels before pen scaling
    std::int32_t brushStyle = kBrushStyleClear;
    // Fill colour; also the foreground of the custom brush when filling.
    platform::TColor brushColor = platform::kBlack;
    QString name;
    std::int32_t layer = 0;
    // Replaces brushStyle when present.
    std::unique_ptr<TKvCusBrush> customBrush;

    // Copies made in bulk (a whole drawing, the clipboard's) come from the
    // block arena while a platform::TArenaScope is open.
    static void* operator new(std::size_t size) { return platform::ArenaAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { platform::ArenaFree(p, size); }

    CEntity();
    // Same attributes (type code included: a copy is of the same class) and
    // its own copy of the custom brush.
    CEntity(const CEntity& other);
    // Assignment would slice; Assign copies the attributes explicitly.
    CEntity& operator=(const CEntity&) = delete;

    // Everything but typeId; the custom brush as a deep copy (or none).
    void CopyAttributes(const CEntity& source);
    CEntity& Assign(const CEntity& source);
    // Both absent: true; only one present: false; else TKvCusBrush::IsEqual.
    bool HasEqualCustomBrush(const TKvCusBrush* other) const;
    void SetName(QString text) { name = std::move(text); }

    // Lent, still owned by the entity.
    TKvCusBrush* GetCustomBrush() const { return customBrush.get(); }
    // Brush style clear and no custom brush.
    void ClearFill();
    void HideOutline();
    bool HasNoOutline() const { return penStyle == kPenStyleNone; }

    // Pens, brushes and device points (entity_painting.cpp).
    void ApplyPenBrush(const TDrawMode& mode) const;
    // Wide dashed outlines keep their style through a geometric pen in the
    // normal kind. Begin answers the pen it replaced; hand it to End, which
    // puts it back.
    [[nodiscard]] platform::Pen BeginStyledPen(platform::Canvas* canvas, int drawKind) const;
    void EndStyledPen(platform::Canvas* canvas, int drawKind, const platform::Pen& previous) const;
    // Sets up the pen; the fill brush, or none in the outline kinds.
    std::optional<platform::GdiBrush> MakeGdiPlusPenBrush(platform::GdiPen& pen, const TDrawMode& mode) const;
    // False when MakeGdiPlusPenBrush answers no brush in the mode (a custom
    // brush counts as a fill): lets a path that nothing would paint go
    // unbuilt.
    bool MayFillPath(const TDrawMode& mode) const;
    // Whether FillRegion has anything to paint in the draw kind, decided
    // before a region is built: a custom pattern in every kind but the XOR
    // one, the brush's own fill outside the outline kinds.
    bool MayFillRegion(int drawKind) const;
    void FillRegion(const QRegion& region, TDrawMode mode) const;
    QPoint ToDevicePoint(const TDrawMode& mode, const TPosition2D& point) const;
    QPoint ToDevicePointCopy(const TDrawMode& mode, const TPosition2D& point) const;
    TPosition2D DocPixelsToDevicePoint(const TDrawMode& mode, const TPosition2D& point) const;
    TPosition2D DeviceToDocPixelsPoint(const TDrawMode& mode, const TPosition2D& point) const;

    // Reads the oldest layout (no marker); Load calls it after stepping back
    // over the first field it took for a marker.
    void LoadOldest(platform::BinaryReader& in);

    // The virtual operations, in their fixed order. Apertures are device
    // pixels (PickAperture unless the caller has another); points are
    // drawing millimetres; out points are written only on success.
    virtual ~CEntity();
    // An exact copy, typeId included: a record read from a file may carry
    // another code than its class's, and its copy must save the same bytes.
    virtual std::unique_ptr<CEntity> Clone() const = 0;
    virtual bool IsEqual(const CEntity& other) const;
    virtual void SetDefaults();
    virtual int GetTypeId() const;
    virtual void SetTypeId(int code);
    virtual void SetPenWidth(int width);
    virtual void SetLayer(int number);
    virtual void SetPenColor(platform::TColor colour);
    virtual void SetPenStyle(int style);
    virtual void SetBrushStyle(int style);
    virtual void SetBrushColor(platform::TColor colour);
    // Stores a copy of the brush (none for null); the present one is deleted.
    virtual void SetCustomBrush(const TKvCusBrush* brush);
    virtual std::unique_ptr<TKvCusBrush> CopyCustomBrush() const;
    // Text-bearing classes answer their owned font; the pointer is lent.
    virtual platform::FontValue* GetFont() const;
    virtual void SetFont(const platform::FontValue* font);
    virtual void Draw(TDrawMode mode) const = 0;
    // Appends the outline to the path in device pixels.
    virtual void AddToPath(const TDrawMode& mode, platform::Path& path) const;
    // Fills (brush) and outlines (pen) the AddToPath outline; never
    // overridden, so not virtual (entity_painting.cpp).
    void DrawPathGdiPlus(const TDrawMode& mode, bool close) const;
    virtual void DrawHook(TDrawMode mode) const;
    // Only the fill of a closed shape.
    virtual void FillInterior(const TDrawMode& mode) const;
    virtual void DrawGdiPlus(const TDrawMode& mode, platform::Graphics& graphics) const;
    // False without a custom brush; never overridden, so not virtual
    // (defined with the custom brush rendering).
    bool FillPathWithCustomBrush(const TDrawMode& mode, const platform::Path& path) const;
    virtual void DrawGrips(TDrawMode mode) const;
    virtual void DrawBoxFrame(const TDrawMode& mode) const;
    virtual bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const;
    virtual bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                         double aperture) const;
    virtual bool SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                              double aperture) const;
    virtual bool SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                              double aperture) const;
    // The ends of the straight segment hit.
    virtual bool HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                            TPosition2D& b) const;
    virtual bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const;
    // Foot of the perpendicular from `from` on the segment hit at point.
    virtual bool SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                                   TPosition2D& foot) const;
    // Appends the intersection points.
    virtual void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const;
    // Indices of the segment whose ends equal the other's start and end.
    virtual bool FindMatchingSegment(const CEntity& other, int& i, int& j) const;
    // Strictly inside the window.
    virtual bool IsInsideRect(TBox2D box) const;
    // Leaves the box unchanged when the entity has no extent.
    virtual void GetExtent(TBox2D& box) const;
    virtual TPosition2D GetStartPoint() const;
    virtual TPosition2D GetEndPoint() const;
    // kind >= 2 moves the whole entity by to - from; else drags the grip at from.
    virtual void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind);
    // Counter-clockwise, radians.
    virtual void Rotate(const TPosition2D& centre, double angle);
    virtual void Mirror(const TPosition2D& axis1, const TPosition2D& axis2);
    // p = origin + (p - origin) x (fx, fy).
    virtual void Scale(const TPosition2D& origin, double fx, double fy);
    virtual bool InsertVertex(const TDrawMode& mode, const TPosition2D& point);
    virtual void DeleteVertex(const TDrawMode& mode, const TPosition2D& point);
    // The new second part, or null.
    virtual std::unique_ptr<CEntity> BreakAt(const TDrawMode& mode, const TPosition2D& point);
    // The new remaining part, or null.
    virtual std::unique_ptr<CEntity> BreakBetween(const TDrawMode& mode, const TPosition2D& p1,
                                                  const TPosition2D& p2);
    // The new pieces, in order; empty when the entity has no fillet.
    virtual std::vector<std::unique_ptr<CEntity>> Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                         const TPosition2D& tangent2,
                                                         const TPosition2D& onArc);
    virtual void EmptyHook();
    virtual bool MatchKeyPoint(TPosition2D& point) const;
    virtual void Save(platform::BinaryWriter& out) const;
    virtual void Load(platform::BinaryReader& in);
    // The outline as polyline vertices, quantised to the mode's pixels.
    virtual void ToPathPoints(CBreakLine& out, const TDrawMode& mode) const;
    // Extents that depend on the drawing scale they are shown at (texts of
    // a fixed paper size) take it from here until the next draw notes it.
    // Labels that show the drawing's unit text take it here too, from the
    // innermost TExtentUnitText alive.
    virtual void NoteExtentDrawingScale(double drawingScale) const;
    // The code the factory makes this class for, which a list writes in
    // front of the record. typeId is the record's own field and is kept as
    // read, so a damaged file can carry another code there; writing that
    // in front would make the saved list unreadable. Every class the factory
    // makes answers its own code; the default is typeId.
    virtual int ClassTypeCode() const;

    // The extent, grown by the pen. Classes that hit, grip or draw outside
    // their extent widen it; a spatial index files the entity under it.
    virtual TQueryExtent GetQueryExtent() const;
    // Where the entity can be hit, grip-dragged or snapped: the query
    // extent, unless its drawing reaches further than its hits.
    virtual TQueryExtent GetHitQueryExtent() const;
    // True for a class whose hit extent is a narrower box within its query
    // extent (a label drawn but not hit): an index asks GetHitQueryExtent
    // for those only.
    virtual bool HitsNarrowerThanDrawn() const;
};

// The drawing's unit text while extents are taken (the spatial index sets
// it around each measure), for the labels that show it: one note of the
// scale then carries both, without a second walk through groups.
class TExtentUnitText {
public:
    explicit TExtentUnitText(const QString& unitText);
    ~TExtentUnitText();
    TExtentUnitText(const TExtentUnitText&) = delete;
    TExtentUnitText& operator=(const TExtentUnitText&) = delete;
    // The innermost one's text; null outside any.
    static const QString* Current();

private:
    const QString* previous_;
};

// The extent as a query extent: bounded only when GetExtent gives a box of
// finite numbers; pixels stay 0.
TQueryExtent QueryExtentOfExtent(const CEntity& entity);
