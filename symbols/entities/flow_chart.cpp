/*
 * Draws a text box inside one of five outlines, hit-tests it and keeps attached connectors on its
 * sides. The four stored corners are the source for the outline, the connection points and the
 * text layout, which goes through UprightCorners so that turned corners still give readable text.
 * Drawing paints the outline and then the wrapped text clipped to it, whereas hit tests and the
 * query extent use the unwrapped lines. DragConnectors must run before the box moves, because it
 * finds attached connectors by comparing their ends with the present side midpoints.
 */
#include "symbols/entities/flow_chart.h"

#include <QRegion>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "entity/ellipse.h"
#include "entity/entity_factory.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rounded_rectangle.h"
#include "geometry/box.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "support/canvas_text.h"

namespace {

constexpr std::int32_t kFlowChartMarker = -1;
// Share of the width by which the parallelogram's top and bottom are set in.
constexpr double kSlant = 0.2;
// Corner ellipse of the rounded shape, in the device units its corners use.
constexpr std::int32_t kRoundCorner = 48;
// A box written straight up or down is upright as it stands.
constexpr double kUprightTolerance = 1e-9;

const QString& FlowChartCaption()
{
    static const QString caption = QStringLiteral("流程图");
    return caption;
}

// The order checks also fail for NaN, so a box that still holds a NaN seed counts as having no
// extent.
bool IsFiniteBox(const TBox2D& b)
{
    return BoxIsFinite(b) && b.minX <= b.maxX && b.minY <= b.maxY;
}

// Within the line's box: the point in the box's own frame (p1 -> p4 along
// the line, p1 -> p3 across it, not necessarily square) between 0 and 1 on
// both. A box without area has no inside.
bool InsideLineBox(const TTextLineBox& box, const TPosition2D& point)
{
    const TPosition2D along = box.p4 - box.p1;
    const TPosition2D across = box.p3 - box.p1;
    const TPosition2D d = point - box.p1;
    // Cramer's rule on the two side vectors. With along (10, 0), across (0, -2) and d (5, -1), det
    // is -20 and both u and v come to 0.5, the centre. The sign of det cancels in the divisions,
    // so boxes turned over work too.
    const double det = along.x * across.y - along.y * across.x;
    if (!(det != 0.0) || !std::isfinite(det))
        return false;
    const double u = (d.x * across.y - d.y * across.x) / det;
    const double v = (along.x * d.y - along.y * d.x) / det;
    return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

}  // namespace

static const EntityRegistrar registrar(EtFlowChart, &MakeDefaultEntity<CFlowChart>);

int CFlowChart::ClassTypeCode() const
{
    return EtFlowChart;
}

CFlowChart::CFlowChart()
{
    CFlowChart::SetDefaults();
}

CFlowChart::CFlowChart(const CRectangle& box, int kind, const QStringList& textLines,
                       const platform::FontValue& textFont)
    : CFlowChart()
{
    lines = textLines;
    *font = textFont;
    SetCorners(box.p1, box.p2, box.p3, box.p4);
    shapeKind = kind;
}

CFlowChart::~CFlowChart() = default;

void CFlowChart::SetDefaults()
{
    // The text box's defaults append a line; a box starts with exactly one.
    lines.clear();
    // The text box's defaults come first, so that the name, type code, pen style and alignment set
    // below are the ones that stay.
    CMText::SetDefaults();
    name = FlowChartCaption();
    typeId = EtFlowChart;
    SetPenStyle(0);
    SetAlignment(1);
    verticalMode = 1;
    shapeKind = 0;
}

std::unique_ptr<CEntity> CFlowChart::Clone() const
{
    auto copy = std::make_unique<CFlowChart>();
    copy->CMText::AssignFrom(*this);
    copy->shapeKind = shapeKind;
    copy->typeId = typeId;
    return copy;
}

bool CFlowChart::IsEqual(const CEntity& other) const
{
    const auto* box = dynamic_cast<const CFlowChart*>(&other);
    return box && CMText::IsEqual(other) && shapeKind == box->shapeKind;
}

TPosition2D CFlowChart::SideMidPoint(int side) const
{
    switch (side) {
    case FlowSideTop:
        return (p1 + p4) * 0.5;
    case FlowSideLeft:
        return (p1 + p3) * 0.5;
    case FlowSideBottom:
        return (p3 + p2) * 0.5;
    // Serves FlowSideRight, and also any value outside the enumeration.
    default:
        return (p4 + p2) * 0.5;
    }
}

std::array<TPosition2D, 4> CFlowChart::ConnectionPoints() const
{
    return {SideMidPoint(FlowSideTop), SideMidPoint(FlowSideLeft), SideMidPoint(FlowSideBottom),
            SideMidPoint(FlowSideRight)};
}

std::vector<TPosition2D> CFlowChart::OutlineVertices() const
{
    if (shapeKind == 1) {
        // A box 20 wide and 10 high with p3 at (0, 0) has an inset of 4 and yields (4, 10), (20,
        // 10), (16, 0), (0, 0). Measuring along the sides themselves keeps this right for a box
        // whose corners are turned.
        const double inset = kSlant * Width();
        return {PolarPoint(p1, inset, LineAngle(p1, p4)), p4, PolarPoint(p2, inset, LineAngle(p2, p3)), p3};
    }
    if (shapeKind == 2)
        return {SideMidPoint(FlowSideTop), SideMidPoint(FlowSideRight), SideMidPoint(FlowSideBottom),
                SideMidPoint(FlowSideLeft)};
    return {};
}

// ---------------------------------------------------------------------------
// Drawing

QStringList CFlowChart::WrappedLines(const TDrawMode& mode) const
{
    QStringList pieces;
    // The box width in the units the text is measured in, so that a wrapped
    // line is drawn no wider than the box at any drawing scale.
    const double d = ViewDivisor(mode);
    // A width of 40 with a divisor of 2 and a scale of 4 gives a limit of 20. A zero scale gives 0
    // instead of a division by zero, and the next test rejects it together with negative and NaN
    // limits.
    const double limit = mode.scale != 0.0 ? Width() * d / mode.scale : 0.0;
    if (!(limit > 0.0) || !std::isfinite(limit))
        return pieces;
    for (const QString& line : lines) {
        QStringList part;
        support::WrappedTextHeight(line, limit, *font, 1, part);
        pieces.append(part);
    }
    return pieces;
}

// The array holds p1, p2, p3, p4, so index 3 is the top right. Take a box stored flipped
// vertically: p1 (0, 0), p4 (20, 0), p3 (0, 10), p2 (20, 10). The first test swaps left and right,
// giving p1 (20, 0) and p4 (0, 0), and adds PI to the direction. The second then sees leftward
// text and swaps both diagonals, a half turn, which ends with p1 (0, 10), p4 (20, 10), p3 (0, 0)
// and p2 (20, 0).
bool CFlowChart::UprightCorners(std::array<TPosition2D, 4>& corners) const
{
    corners = {p1, p2, p3, p4};
    double along = FirstSideAngle();
    bool renamed = false;
    // Turned over: p1 -> p3 runs anticlockwise of p1 -> p4 (y up).
    if (std::sin(SecondSideAngle() - along) > 0.0) {
        std::swap(corners[0], corners[3]);
        std::swap(corners[2], corners[1]);
        along += PI;
        renamed = true;
    }
    // Upside down: the text would be written leftwards.
    if (std::cos(along) < -kUprightTolerance) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
        renamed = true;
    }
    return renamed;
}

// The returned reference points at this box or into scratch, so scratch must outlive its use. The
// copy is made only when the corners need new names.
const CMText& CFlowChart::TextLayoutBox(std::optional<CMText>& scratch) const
{
    std::array<TPosition2D, 4> c;
    if (!UprightCorners(c))
        return *this;
    scratch.emplace(*this);
    scratch->SetCorners(c[0], c[1], c[2], c[3]);
    return *scratch;
}

void CFlowChart::DrawWrappedText(TDrawMode mode) const
{
    // The copy is a plain CMText, so new corners and cut lines never reach the stored box.
    CMText text(*this);
    std::array<TPosition2D, 4> c;
    if (UprightCorners(c))
        text.SetCorners(c[0], c[1], c[2], c[3]);
    // A single-line text keeps its stored lines uncut.
    if (!singleLine)
        text.SetLines(WrappedLines(mode));
    text.CMText::Draw(mode);
}

void CFlowChart::DrawClippedText(const TDrawMode& mode, const QRegion& clip) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    // Restoring this level brings back the caller's clip after the text is drawn. The canvas is
    // not tested here: Draw has already returned when there is none.
    const int level = canvas->SaveDC();
    QRegion region = clip;
    // Within whatever clip the caller set.
    if (const std::optional<QRegion> current = canvas->ClipRegion())
        region &= *current;
    canvas->SetClipRegion(region);
    DrawWrappedText(mode);
    canvas->RestoreDC(level);
}

void CFlowChart::DrawRectangleShape(const TDrawMode& mode) const
{
    // The qualified call is needed: a plain Draw would come back to this class and recurse.
    CRectangle::Draw(mode);
    DrawClippedText(mode, CRectangle::CreateRegion(mode));
}

void CFlowChart::DrawParallelogramShape(const TDrawMode& mode) const
{
    CPolygon polygon(OutlineVertices());
    polygon.CopyAttributes(*this);
    polygon.Draw(mode);
    DrawClippedText(mode, polygon.CreateRegion(mode));
}

void CFlowChart::DrawDiamondShape(const TDrawMode& mode) const
{
    CPolygon polygon(OutlineVertices());
    polygon.CopyAttributes(*this);
    polygon.Draw(mode);
    DrawClippedText(mode, polygon.CreateRegion(mode));
}

void CFlowChart::DrawEllipseShape(const TDrawMode& mode) const
{
    CEllipse ellipse(p1, p2);
    ellipse.CRectangle::CopyFrom(*this);
    ellipse.Draw(mode);
    DrawClippedText(mode, ellipse.CreateRegion(mode));
}

void CFlowChart::DrawRoundRectShape(const TDrawMode& mode) const
{
    CRoudRect round(p1, p2, kRoundCorner, kRoundCorner);
    round.CopyAttributes(*this);
    round.Draw(mode);
    DrawClippedText(mode, round.CreateRegion(mode));
}

void CFlowChart::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    NoteDrawingScale(mode);
    if (mode.drawKind == DrawXorHighlight) {
        CRectangle::Draw(mode);
        return;
    }
    switch (shapeKind) {
    case 0:
        DrawRectangleShape(mode);
        break;
    case 1:
        DrawParallelogramShape(mode);
        break;
    case 2:
        DrawDiamondShape(mode);
        break;
    case 3:
        DrawEllipseShape(mode);
        break;
    case 4:
        DrawRoundRectShape(mode);
        break;
    default:
        break;
    }
}

void CFlowChart::DrawGrips(TDrawMode mode) const
{
    DrawBoxFrame(mode);
    for (const TPosition2D& c : {p1, p2, p3, p4})
        c.DrawCircleGrip(mode);
    for (const TPosition2D& m : ConnectionPoints())
        m.DrawSquareGrip(mode);
}

void CFlowChart::DrawBoxFrame(const TDrawMode& mode) const
{
    CRectangle::DrawBoxFrame(mode);
}

// ---------------------------------------------------------------------------
// Hits and extent

bool CFlowChart::HitText(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (!mode.GetCanvas())
        return false;
    std::optional<CMText> scratch;
    TTextLineBoxes boxes;
    TextLayoutBox(scratch).LayoutLines(boxes, mode);
    CRectangle edges;
    for (const TTextLineBox& box : boxes) {
        if (box.blank)
            continue;
        // A box is grabbed anywhere on its text, not only on the edges of
        // the lines as a plain text is.
        if (InsideLineBox(box, point))
            return true;
        edges.SetCorners(box.p1, box.p2, box.p3, box.p4);
        if (edges.CRectangle::HitTest(mode, point, aperture))
            return true;
    }
    return false;
}

bool CFlowChart::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // The rectangle's edges answer for all five known shapes, and are all the rounded rectangle
    // has besides its text.
    if (shapeKind >= 0 && shapeKind <= 4 && CRectangle::HitTest(mode, point, aperture))
        return true;
    if (shapeKind == 1 || shapeKind == 2) {
        CPolygon polygon(OutlineVertices());
        if (polygon.HitTest(mode, point, aperture))
            return true;
    } else if (shapeKind == 3) {
        CEllipse ellipse(p1, p2);
        if (ellipse.HitTest(mode, point, aperture))
            return true;
    }
    return HitText(mode, point, aperture);
}

bool CFlowChart::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    return CRectangle::HitGrip(mode, point, grip, aperture);
}

bool CFlowChart::HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                            TPosition2D& b) const
{
    return CRectangle::HitSegment(mode, point, aperture, a, b);
}

bool CFlowChart::IsInsideRect(TBox2D box) const
{
    return CRectangle::IsInsideRect(box);
}

void CFlowChart::GetExtent(TBox2D& box) const
{
    CRectangle::GetExtent(box);
}

TQueryExtent CFlowChart::GetQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    if (!q.bounded)
        return q;
    // The text is hit on its unwrapped lines, which may reach beyond the box.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Seeded with NaN so that a text which sets no extent is rejected below and leaves the
    // corners' box as it is.
    TBox2D text{nan, nan, nan, nan};
    std::optional<CMText> scratch;
    // The qualification matters when TextLayoutBox returns this box: its own GetExtent gives only
    // the corners.
    TextLayoutBox(scratch).CMText::GetExtent(text);
    if (!IsFiniteBox(text))
        return q;
    // A text area 40 wide and 8 high grows by 48 / 8 = 6 on each side.
    const double grow = ((text.maxX - text.minX) + (text.maxY - text.minY)) / 8;
    text = TBox2D{text.minX - grow, text.minY - grow, text.maxX + grow, text.maxY + grow};
    BoxUnion(q.box, text);
    q.bounded = IsFiniteBox(q.box);
    return q;
}

// ---------------------------------------------------------------------------
// Transforms

void CFlowChart::Rotate(const TPosition2D&, double) {}

// Without the empty overrides here and in Rotate, the inherited transforms would act on the box.
void CFlowChart::Mirror(const TPosition2D&, const TPosition2D&) {}

// ---------------------------------------------------------------------------
// Connections

bool ConnectorAtSide(const CFlowChart& box, const CEntity& entity, int side, TPosition2D& point)
{
    if (entity.GetTypeId() != EtFlowLine)
        return false;
    const auto* line = dynamic_cast<const CBreakLine*>(&entity);
    if (!line || line->VertexCount() < 2)
        return false;
    const TPosition2D mid = box.SideMidPoint(side);
    // Either end counts. The caller gets the exact midpoint, from which the vertex itself may
    // differ by the tolerance.
    if (!::IsEqual(line->vertices.front(), mid) && !::IsEqual(line->vertices.back(), mid))
        return false;
    point = mid;
    return true;
}

void CFlowChart::DragConnectors(const TEntityList& candidates, const TPosition2D& from, const TPosition2D& to,
                                int kind, const TDrawMode& mode) const
{
    // A scratch box makes the same move, so old and new midpoints are both at hand while this one
    // stays put. If a box 20 wide and 10 high with p3 at (0, 0) moves 5 to the right, a connector
    // end at (20, 5) is dragged to (25, 5).
    CFlowChart moved;
    moved.CMText::AssignFrom(*this);
    moved.shapeKind = shapeKind;
    // Every side's midpoint goes where that side went. A box dragged through
    // itself names its corners again afterwards; the four midpoints stay.
    moved.CRectangle::MoveGrip(mode, from, to, kind);
    for (CEntity* e : candidates) {
        if (!e || e->GetTypeId() != EtFlowLine)
            continue;
        // The loop does not stop at the first match, as both ends of one connector may sit on this
        // box. Kind 1 takes CFlowLine::MoveGrip through its branch that tries the ends first.
        for (int side = FlowSideTop; side <= FlowSideRight; ++side) {
            TPosition2D old;
            if (ConnectorAtSide(*this, *e, side, old))
                e->MoveGrip(mode, old, moved.SideMidPoint(side), 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Record

void CFlowChart::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kFlowChartMarker);
    CMText::Save(out);
    out.WriteInt32(shapeKind);
}

void CFlowChart::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = in.ReadInt32();
    // The marker is checked before any field is read, so a refused record leaves the box as it
    // was.
    if (marker != kFlowChartMarker)
        throw platform::ReadError("CFlowChart: unknown record marker " + std::to_string(marker));
    CMText::Load(in);
    shapeKind = in.ReadInt32();
}
