/*
 * Holds a connector polyline whose horizontal or vertical end segments stay so when an end is
 * dragged. MoveGrip picks the handler: kinds of 2 and above go to CBreakLine, the ends of lines
 * with three or more vertices to DragEnd, and a point near neither end to DragSegment.
 * InsertVertex and DeleteVertex change nothing, so those calls leave the vertex count alone.
 */
#include "symbols/entities/flow_line.h"

#include <cmath>

#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"

namespace {

constexpr double kAngleTolerance = 1e-6;

const QString& FlowLineCaption()
{
    static const QString caption = QStringLiteral("连接线");
    return caption;
}

bool NearAngle(double a, double b)
{
    return std::fabs(a - b) < kAngleTolerance;
}

}  // namespace

static const EntityRegistrar registrar(EtFlowLine, &MakeDefaultEntity<CFlowLine>);

int CFlowLine::ClassTypeCode() const
{
    return EtFlowLine;
}

CFlowLine::CFlowLine()
{
    CFlowLine::SetDefaults();
}

CFlowLine::CFlowLine(std::vector<TPosition2D> points) : CFlowLine()
{
    vertices = std::move(points);
}

CFlowLine::~CFlowLine() = default;

void CFlowLine::SetDefaults()
{
    CArrowDBLine::SetDefaults();
    typeId = EtFlowLine;
    name = FlowLineCaption();
    brushStyle = kBrushStyleClear;
    width = 1.5;
    startCap = false;
    endCap = false;
    headLength = 2.5;
    headClosed = false;
    singleLineArrow = true;
}

std::unique_ptr<CEntity> CFlowLine::Clone() const
{
    auto copy = std::make_unique<CFlowLine>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CFlowLine::DrawGrips(TDrawMode mode) const
{
    if (vertices.empty())
        return;
    vertices.front().DrawSquareGrip(mode);
    vertices.back().DrawSquareGrip(mode);
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        ((vertices[i] + vertices[i + 1]) * 0.5).DrawSquareGrip(mode);
}

// Dragging the end (0, 0) of a line through (10, 0) and (10, 5) to (2, 3) finds angle 0 and lifts
// the neighbour to (10, 3), so both segments keep their directions. An oblique segment leaves the
// neighbour alone. The angle must be taken before either vertex changes.
void CFlowLine::DragEnd(std::size_t end, std::size_t next, const TPosition2D& to)
{
    // The angle of the end segment, taken in the direction of travel.
    const double a = end == 0 ? LineAngle(vertices[end], vertices[next]) : LineAngle(vertices[next], vertices[end]);
    // Both 0 and 2 * PI are compared, as rounding can put a horizontal segment just below a full
    // turn.
    if (NearAngle(a, 0) || NearAngle(a, PI) || NearAngle(a, 2 * PI))
        vertices[next].y = to.y;
    else if (NearAngle(a, PI / 2) || NearAngle(a, 3 * PI / 2))
        vertices[next].x = to.x;
    vertices[end] = to;
}

void CFlowLine::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        CBreakLine::MoveGrip(mode, from, to, kind);
        return;
    }
    if (vertices.empty())
        return;
    // The ends first: a connector end on a box must follow the box even
    // when a short segment's midpoint is as near.
    const double t = mode.ApertureToDrawing(PickAperture);
    // With two vertices the neighbour is the other end, and DragEnd could shift it, so here only
    // the touched end moves.
    if (vertices.size() <= 2) {
        for (TPosition2D& v : vertices) {
            if (v.DistanceTo(from) < t) {
                v = to;
                return;
            }
        }
        DragSegment(mode, from, to);
        return;
    }
    const std::size_t last = vertices.size() - 1;
    // The start wins when both ends lie within the aperture.
    if (vertices.front().DistanceTo(from) < t) {
        DragEnd(0, 1, to);
        return;
    }
    if (vertices.back().DistanceTo(from) < t) {
        DragEnd(last, last - 1, to);
        return;
    }
    DragSegment(mode, from, to);
}

bool CFlowLine::InsertVertex(const TDrawMode&, const TPosition2D&)
{
    return false;
}

void CFlowLine::DeleteVertex(const TDrawMode&, const TPosition2D&) {}
