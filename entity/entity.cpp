/*
 * Holds the attributes that entities share and supplies neutral answers for the virtual
 * operations, so that a derived class overrides just what it supports. Attributes change through
 * small virtual setters, while copying and comparing go field by field and treat the custom brush
 * by content, since each entity owns its own. The later part measures reach: GetExtent fills a
 * box, QueryExtentOfExtent decides whether that box is usable, GetQueryExtent adds the pen, and
 * TQueryExtent merges reaches that differ with the zoom. The unit text for extents is lent through
 * a per-thread pointer.
 */
#include "entity/entity.h"

#include <algorithm>
#include <cmath>

CEntity::CEntity()
{
    // Qualified because a derived class's SetDefaults cannot run yet: its part of the object does
    // not exist, and its own constructor applies it later.
    CEntity::SetDefaults();
}

// Member by member: undo snapshots copy every entity of a drawing.
CEntity::CEntity(const CEntity& other)
    : typeId(other.typeId),
      penColor(other.penColor),
      penStyle(other.penStyle),
      penWidth(other.penWidth),
      brushStyle(other.brushStyle),
      brushColor(other.brushColor),
      name(other.name),
      layer(other.layer),
      customBrush(other.CopyCustomBrush())
{
}

CEntity::~CEntity() = default;

void CEntity::CopyAttributes(const CEntity& source)
{
    if (&source == this)
        return;
    penColor = source.penColor;
    penStyle = source.penStyle;
    penWidth = source.penWidth;
    brushStyle = source.brushStyle;
    brushColor = source.brushColor;
    name = source.name;
    layer = source.layer;
    // Goes through the virtual setter, which clones the brush; a source without one clears ours.
    SetCustomBrush(source.customBrush.get());
}

CEntity& CEntity::Assign(const CEntity& source)
{
    CopyAttributes(source);
    return *this;
}

bool CEntity::HasEqualCustomBrush(const TKvCusBrush* other) const
{
    if (!customBrush)
        return other == nullptr;
    return other && customBrush->IsEqual(*other);
}

void CEntity::ClearFill()
{
    SetBrushStyle(kBrushStyleClear);
    SetCustomBrush(nullptr);
}

void CEntity::HideOutline()
{
    SetPenStyle(kPenStyleNone);
}

bool CEntity::IsEqual(const CEntity& other) const
{
    // Brushes are compared by content, not by pointer: two equal entities hold separate copies, so
    // their pointers differ.
    return typeId == other.typeId && penColor == other.penColor && penStyle == other.penStyle &&
           penWidth == other.penWidth && brushStyle == other.brushStyle && brushColor == other.brushColor &&
           name == other.name && layer == other.layer && HasEqualCustomBrush(other.customBrush.get());
}

void CEntity::SetDefaults()
{
    // typeId is not reset here; a derived SetDefaults sets its own after calling this one.
    penColor = platform::kBlack;
    penStyle = 0;
    penWidth = 1;
    brushStyle = kBrushStyleClear;
    brushColor = platform::kBlack;
    name = QString();
    layer = 0;
    customBrush.reset();
}

int CEntity::GetTypeId() const
{
    return typeId;
}

int CEntity::ClassTypeCode() const
{
    return typeId;
}

void CEntity::SetTypeId(int code)
{
    typeId = code;
}

void CEntity::SetPenWidth(int width)
{
    penWidth = width;
}

void CEntity::SetLayer(int number)
{
    layer = number;
}

void CEntity::SetPenColor(platform::TColor colour)
{
    penColor = colour;
}

void CEntity::SetPenStyle(int style)
{
    penStyle = style;
}

void CEntity::SetBrushStyle(int style)
{
    brushStyle = style;
}

void CEntity::SetBrushColor(platform::TColor colour)
{
    brushColor = colour;
}

void CEntity::SetCustomBrush(const TKvCusBrush* brush)
{
    // Our own brush would be deleted before it is copied.
    if (brush == customBrush.get())
        return;
    // The clone is finished before the assignment deletes the old brush, so if cloning throws the
    // entity keeps the brush it had.
    customBrush = brush ? brush->Clone() : nullptr;
}

std::unique_ptr<TKvCusBrush> CEntity::CopyCustomBrush() const
{
    return customBrush ? customBrush->Clone() : nullptr;
}

platform::FontValue* CEntity::GetFont() const
{
    return nullptr;
}

void CEntity::SetFont(const platform::FontValue*) {}

void CEntity::AddToPath(const TDrawMode&, platform::Path&) const {}

void CEntity::DrawHook(TDrawMode) const {}

void CEntity::FillInterior(const TDrawMode&) const {}

void CEntity::DrawGdiPlus(const TDrawMode&, platform::Graphics&) const {}

void CEntity::DrawGrips(TDrawMode) const {}

void CEntity::DrawBoxFrame(const TDrawMode&) const {}

bool CEntity::HitTest(const TDrawMode&, const TPosition2D&, double) const
{
    return false;
}

bool CEntity::HitGrip(const TDrawMode&, const TPosition2D&, TPosition2D&, double) const
{
    return false;
}

bool CEntity::SnapKeyPoint(const TDrawMode&, const TPosition2D&, TPosition2D&, double) const
{
    return false;
}

bool CEntity::SnapMidPoint(const TDrawMode&, const TPosition2D&, TPosition2D&, double) const
{
    return false;
}

bool CEntity::HitSegment(const TDrawMode&, const TPosition2D&, double, TPosition2D&, TPosition2D&) const
{
    return false;
}

bool CEntity::SnapNearest(const TDrawMode&, const TPosition2D&, TPosition2D&) const
{
    return false;
}

bool CEntity::SnapPerpendicular(const TDrawMode&, const TPosition2D&, const TPosition2D&, TPosition2D&) const
{
    return false;
}

void CEntity::IntersectWithLine(const CLine&, std::vector<TPosition2D>&) const {}

bool CEntity::FindMatchingSegment(const CEntity&, int&, int&) const
{
    return false;
}

bool CEntity::IsInsideRect(TBox2D) const
{
    return false;
}

void CEntity::GetExtent(TBox2D&) const {}

TPosition2D CEntity::GetStartPoint() const
{
    return TPosition2D();
}

TPosition2D CEntity::GetEndPoint() const
{
    return TPosition2D();
}

void CEntity::MoveGrip(const TDrawMode&, const TPosition2D&, const TPosition2D&, int) {}

void CEntity::Rotate(const TPosition2D&, double) {}

void CEntity::Mirror(const TPosition2D&, const TPosition2D&) {}

void CEntity::Scale(const TPosition2D&, double, double) {}

bool CEntity::InsertVertex(const TDrawMode&, const TPosition2D&)
{
    return false;
}

void CEntity::DeleteVertex(const TDrawMode&, const TPosition2D&) {}

std::unique_ptr<CEntity> CEntity::BreakAt(const TDrawMode&, const TPosition2D&)
{
    return nullptr;
}

std::unique_ptr<CEntity> CEntity::BreakBetween(const TDrawMode&, const TPosition2D&, const TPosition2D&)
{
    return nullptr;
}

std::vector<std::unique_ptr<CEntity>> CEntity::Fillet(const TDrawMode&, const TPosition2D&, const TPosition2D&,
                                                      const TPosition2D&)
{
    return {};
}

void CEntity::EmptyHook() {}

void CEntity::NoteExtentDrawingScale(double) const {}

namespace {
// Points at the caller's string without copying it, so that string must outlive the
// TExtentUnitText that lent it. Being thread_local, a text set on one thread is not seen by
// another.
thread_local const QString* currentExtentUnitText = nullptr;
}  // namespace

TExtentUnitText::TExtentUnitText(const QString& unitText) : previous_(currentExtentUnitText)
{
    currentExtentUnitText = &unitText;
}

TExtentUnitText::~TExtentUnitText()
{
    // Puts back the outer text, which works only if the objects end in reverse order of creation:
    // with A then B alive Current gives B's text, after B ends A's, after A ends null.
    currentExtentUnitText = previous_;
}

const QString* TExtentUnitText::Current()
{
    return currentExtentUnitText;
}

TQueryExtent CEntity::GetQueryExtent() const
{
    TQueryExtent q = QueryExtentOfExtent(*this);
    // Converted to double before abs, because the most negative 32-bit width has no positive int32
    // counterpart. The whole width is taken, not half, so the reach covers the pen on either side
    // of the line.
    q.pixels = std::abs(double(penWidth));
    return q;
}

TQueryExtent CEntity::GetHitQueryExtent() const
{
    // A virtual call, so a class that widens its query extent widens its hit extent as well unless
    // it overrides this too.
    return GetQueryExtent();
}

bool CEntity::HitsNarrowerThanDrawn() const
{
    return false;
}

TQueryExtent QueryExtentOfExtent(const CEntity& entity)
{
    // GetExtent leaves the box untouched when there is no extent. Seeding with NaN makes that case
    // show in the finite test below; a zero box would pass for a real point at the origin.
    const double nan = std::nan("");
    TQueryExtent q;
    q.box = TBox2D{nan, nan, nan, nan};
    entity.GetExtent(q.box);
    const TBox2D& b = q.box;
    // A box of zero width or height still counts as bounded, as for a horizontal line; an inverted
    // one does not.
    q.bounded = std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY) &&
                b.minX <= b.maxX && b.minY <= b.maxY;
    return q;
}

void TQueryExtent::AddFarPixels(double far, double from)
{
    // Written as a negation so that a NaN reach is dropped along with one that adds nothing.
    if (!(far > pixels))
        return;
    if (!(from > 0.0) || !std::isfinite(from)) {
        // Every view far out, or nothing to go by.
        pixels = far;
        // With nearBelow 0, PixelsAt answers the full reach at every pixel size, so any earlier
        // near limit is given up in favour of the larger reach.
        nearPixels = 0.0;
        nearBelow = 0.0;
        return;
    }
    // A second far reach keeps nearPixels and only lowers the limit. From pixels 2, adding (10,
    // 0.5) gives near 2 below 0.5, else 10; adding (20, 0.3) then gives near 2 below 0.3, else 20.
    // A view at 0.4 gets 20 where 10 would do: the result may be too wide but never too narrow.
    if (nearBelow > 0.0) {
        nearBelow = std::min(nearBelow, from);
    } else {
        // Must save the old reach before pixels is overwritten below.
        nearPixels = pixels;
        nearBelow = from;
    }
    pixels = far;
}

void TQueryExtent::Unite(const TQueryExtent& other)
{
    // The box and pixel values stay as they were and mean nothing from here on, so callers must
    // test bounded first.
    if (!bounded || !other.bounded) {
        bounded = false;
        return;
    }
    BoxUnion(box, other.box);
    // Either side's near reach holds below both their limits; an extent
    // without one reaches its pixels at every size.
    const bool mine = nearBelow > 0.0;
    const bool theirs = other.nearBelow > 0.0;
    if (mine || theirs) {
        // Example: this side has 10 pixels, near 2 below 0.5; the other has 4 pixels and no limit.
        // The union gets near max(2, 4) = 4 below 0.5, and 10 elsewhere.
        const double below = mine && theirs ? std::min(nearBelow, other.nearBelow) : mine ? nearBelow : other.nearBelow;
        nearPixels = std::max(mine ? nearPixels : pixels, theirs ? other.nearPixels : other.pixels);
        nearBelow = below;
    }
    // Comes last, since the near reach above still needs this side's own pixels when it has no
    // limit.
    pixels = std::max(pixels, other.pixels);
}

bool CEntity::MatchKeyPoint(TPosition2D&) const
{
    return false;
}

// CEntity::ToPathPoints lives with the polyline it fills (path_points.cpp).
