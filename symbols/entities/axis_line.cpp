/*
 * Draws and stores a line that stops at a circle with a text clipped inside it. Draw works out the
 * shortened segment, the circle and a placed copy of the label from one drawing scale at each
 * call, so the stored fields stay as they are. GetExtent takes the radius unscaled, while
 * GetQueryExtent multiplies it by the value in extentScale_, which NoteExtentDrawingScale feeds.
 * Save and Load have to keep the same field order.
 */
#include "symbols/entities/axis_line.h"

#include <cmath>

#include "entity/entity_factory.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"

namespace {

// The class has only ever written this marker.
constexpr std::int32_t kAxisMarker = 0;
constexpr std::int32_t kDashDot = 3;

const QString& AxisCaption()
{
    static const QString caption = QStringLiteral("轴线");
    return caption;
}

// A radius made negative by a mirrored scale still draws its circle.
TBox2D CircleBox(const TPosition2D& centre, double radius)
{
    const double r = std::fabs(radius);
    return TBox2D{centre.x - r, centre.y - r, centre.x + r, centre.y + r};
}

}  // namespace

static const EntityRegistrar registrar(EtZhouXian, &MakeDefaultEntity<CZhouXian>);

int CZhouXian::ClassTypeCode() const
{
    return EtZhouXian;
}

CZhouXian::CZhouXian()
{
    CZhouXian::SetDefaults();
}

CZhouXian::CZhouXian(const TPosition2D& p1, const TPosition2D& p2)
{
    CZhouXian::SetDefaults();
    start = p1;
    end = p2;
}

CZhouXian::~CZhouXian() = default;

void CZhouXian::CopyFrom(const CZhouXian& other)
{
    CLine::CopyFrom(other);
    circleRadius = other.circleRadius;
    label.CopyFrom(other.label);
    // The label's record keeps its own type code: a copy saves the same bytes.
    label.typeId = other.label.typeId;
}

void CZhouXian::SetDefaults()
{
    CLine::SetDefaults();
    // These follow the line's own defaults, so the axis's style, caption and type code are the
    // ones that remain.
    SetPenStyle(kDashDot);
    name = AxisCaption();
    typeId = EtZhouXian;
    circleRadius = 4.0;
    label.SetText(QString());
}

CCircle CZhouXian::MakeCircle(double drawingScale) const
{
    return CCircle(end, circleRadius * drawingScale);
}

// Built from end to start, so the negative extension pulls back the tip at the circle's centre.
// With end (0,0), start (100,0), radius 4 and drawing scale 2, the segment runs from (8,0) to
// (100,0).
CLine CZhouXian::MakeSegment(double drawingScale) const
{
    CLine segment(end, start);
    segment.ExtendEnd(-circleRadius * drawingScale, 1);
    segment.CopyAttributes(*this);
    return segment;
}

// Hands the text box a horizontal diameter through the centre as its base line, so the number
// stays level whatever the axis's direction. Only the copy passed in is changed; its size is
// measured for this view first.
void CZhouXian::PlaceLabel(CRText& copy, const TDrawMode& view) const
{
    const double r = std::fabs(circleRadius * view.drawingScale);
    const double w = copy.TextWidth(view);
    const double ht = copy.TextHeight(view);
    TPosition2D origin, corner;
    CLine(TPosition2D(end.x - r, end.y), TPosition2D(end.x + r, end.y)).PlaceTextBox(view, w, ht, 1, origin, corner);
    copy.SetOrigin(origin);
    copy.SetEndCorner(corner);
}

std::unique_ptr<CEntity> CZhouXian::Clone() const
{
    auto copy = std::make_unique<CZhouXian>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CZhouXian::IsEqual(const CEntity& other) const
{
    const auto* axis = dynamic_cast<const CZhouXian*>(&other);
    return axis && CLine::IsEqual(other) && geometry::FixedDecimalEqual(circleRadius, axis->circleRadius, 8) &&
           label.IsEqual(axis->label);
}

void CZhouXian::SetFont(const platform::FontValue* font)
{
    label.SetFont(font);
}

void CZhouXian::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    MakeSegment(mode.drawingScale).Draw(mode);
    // The circle keeps the plain attributes of a new circle: the axis's
    // colour and dash-dot style are for the line only.
    const CCircle circle = MakeCircle(mode.drawingScale);
    circle.Draw(mode);

    // The region set below has to respect a clip already on the canvas, so the circle is
    // intersected with it first.
    QRegion clip = circle.CreateRegion(mode);
    if (const std::optional<QRegion> previous = canvas->ClipRegion())
        clip &= *previous;
    // A circle too small to hold a pixel (a whole sheet in view) clips the
    // label away entirely: neither placed nor measured.
    if (clip.isEmpty())
        return;
    CRText copy(label);
    PlaceLabel(copy, mode);
    // Saving and restoring around the text keeps the circle's clip from affecting whatever is
    // drawn next.
    canvas->SaveDC();
    canvas->SetClipRegion(clip);
    copy.Draw(mode);
    canvas->RestoreDC(-1);
}

// Tests a plain line over the full length, so the stretch inside the circle, where no line is
// drawn, also picks the axis.
bool CZhouXian::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return CLine(start, end).HitTest(mode, point, aperture);
}

void CZhouXian::GetExtent(TBox2D& box) const
{
    CLine::GetExtent(box);
    BoxUnion(box, CircleBox(end, circleRadius));
}

// Factors 2 and 4 have the mean 3, so a radius of 4 becomes 12 and the circle stays a circle.
void CZhouXian::Scale(const TPosition2D& origin, double fx, double fy)
{
    CLine::Scale(origin, fx, fy);
    circleRadius *= (fx + fy) / 2;
}

void CZhouXian::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kAxisMarker);
    CLine::Save(out);
    out.WriteDouble(circleRadius);
    label.Save(out);
}

void CZhouXian::Load(platform::BinaryReader& in)
{
    // Checked before any field is read, so a refused record leaves this object as it was.
    if (in.ReadInt32() != kAxisMarker)
        throw platform::ReadError("CZhouXian: unknown record marker");
    CLine::Load(in);
    circleRadius = in.ReadDouble();
    label.Load(in);
}

void CZhouXian::NoteExtentDrawingScale(double drawingScale) const
{
    extentScale_.Note(drawingScale);
}

TQueryExtent CZhouXian::GetQueryExtent() const
{
    TQueryExtent q = CLine::GetQueryExtent();
    if (!q.bounded)
        return q;
    BoxUnion(q.box, CircleBox(end, circleRadius * extentScale_.value));
    // Tested again because the scaled circle may have made a finite line box infinite.
    q.bounded = BoxIsFinite(q.box);
    return q;
}
