/*
 * Collects an orthogonal connector route on top of the polyline tool. Pointer positions pass
 * through ConstrainVertex, which tries the midpoint and grip snaps first and the right-angle turn
 * after them; LButtonDown then stores cursorPoint and adjusts the corner before it. NewEntity
 * builds the connector from the collected vertices. The same snap is installed for the select tool
 * when the program starts.
 */
#include "symbols/tools/create_flow_line.h"

#include <cmath>

#include "command/move.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"
#include "platform/screen_cursor.h"
#include "symbols/entities/flow_line.h"
#include "symbols/tools/symbol_tool_registry.h"

namespace {

constexpr double kAngleTolerance = 1e-6;
// A point at 45 degrees, as the angle routine computes it, bends onto
// neither direction.
constexpr double kDiagonalSlack = 1e-9;

bool NearAngle(double a, double b)
{
    return std::fabs(a - b) < kAngleTolerance;
}

bool IsHorizontal(double a)
{
    // Zero and a full turn are the same direction, so both are tested; rounding can put a
    // rightward segment at either end of the range.
    return NearAngle(a, 0) || NearAngle(a, PI) || NearAngle(a, 2 * PI);
}

bool IsVertical(double a)
{
    return NearAngle(a, PI / 2) || NearAngle(a, 3 * PI / 2);
}

// The select tool snaps dragged connector ends as this tool does.
bool SnapConnectorEnd(TDrawMode& view, Tpmtgra& drawing, TPosition2D& point, TPosition2D& mark, bool& markWanted)
{
    // A temporary tool gives access to the snap without touching a running one; its mark and flag
    // are copied out before it is destroyed.
    CCreateFlowLine scratch;
    const bool snapped = scratch.SnapToKeyPoint(view, &drawing, point);
    mark = scratch.snapPoint;
    markWanted = scratch.snapMarkWanted;
    return snapped;
}

const bool kConnectorEndSnapInstalled = [] {
    SetConnectorEndSnap(&SnapConnectorEnd);
    return true;
}();

}  // namespace

static const TSymbolToolRegistrar registrar(CmdCreateFlowLine,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateFlowLine); });

CCreateFlowLine::CCreateFlowLine() = default;

CCreateFlowLine::~CCreateFlowLine() = default;

bool SnapToAnyGrip(TEntitySpan entities, const TDrawMode& view, TPosition2D& point)
{
    for (const CEntity* e : entities) {
        TPosition2D grip;
        // The point is written only on a hit, so a failed search leaves it unchanged.
        if (e && e->HitGrip(view, point, grip, PickAperture)) {
            point = grip;
            return true;
        }
    }
    return false;
}

bool CCreateFlowLine::SnapToEntity(TPosition2D, TPosition2D point, TEntitySpan entities, TDrawMode& view)
{
    for (const CEntity* e : entities) {
        TPosition2D a, b;
        if (!e || !e->HitSegment(view, point, PickAperture, a, b))
            continue;
        const int code = e->GetTypeId();
        if (code == EtFlowChart || code == EtFlowLine) {
            snapPoint = (a + b) * 0.5;
            snapMarkWanted = true;
            return true;
        }
    }
    snapMarkWanted = false;
    return false;
}

bool CCreateFlowLine::SnapPoint(TDrawMode& view, TEntitySpan entities, TPosition2D& point)
{
    double tolerance = 0;
    const bool usable = view.PickTolerance(PickAperture, tolerance);
    // SnapToEntity must run first because it fills snapPoint. The pointer may touch a segment far
    // from its middle: at (10,0) on a segment from (0,0) to (100,0) the midpoint is 40 away, so a
    // smaller tolerance rejects it and the grips are tried.
    if (SnapToEntity(point, point, entities, view) && usable && TPosition2D::IsNear(snapPoint, point, tolerance)) {
        platform::SetScreenCursor(platform::CursorSnapKeyPoint);
        point = snapPoint;
        return true;
    }
    if (SnapToAnyGrip(entities, view, point)) {
        platform::SetScreenCursor(platform::CursorSnapKeyPoint);
        return true;
    }
    platform::SetScreenCursor(platform::CursorArrow);
    return false;
}

bool CCreateFlowLine::SnapToKeyPoint(TDrawMode& view, Tpmtgra* drawing, TPosition2D& point)
{
    TEntityList near;
    if (drawing)
        near = EntitiesNearPoint(*drawing, view, point);
    return SnapPoint(view, near, point);
}

int CCreateFlowLine::ConstrainVertex(TDrawMode& view, TEntitySpan entities, TEntitySpan, int, TPosition2D& point)
{
    // A snapped point keeps its exact place even when that makes the rubber segment slanted;
    // LButtonDown later slides the previous corner to suit. Returns 0 for a snap, 1 for a
    // right-angle turn and -1 for neither.
    if (SnapPoint(view, entities, point))
        return 0;
    return SnapToRightAngle(point) ? 1 : -1;
}

bool CCreateFlowLine::SnapToRightAngle(TPosition2D& point) const
{
    const double a = LineAngle(lastVertex, point);
    const double directions[] = {0, PI / 2, PI, 3 * PI / 2, 2 * PI};
    for (int i = 0; i < 5; ++i) {
        // Even entries are horizontal, odd ones vertical. With lastVertex (0,0), the point (10,3)
        // lies at about 17 degrees and becomes (10,0). The full-turn entry catches angles such as
        // 350 degrees, which are far from 0 as numbers.
        if (!(std::fabs(a - directions[i]) < PI / 4 - kDiagonalSlack))
            continue;
        if (i % 2 == 0)
            point.y = lastVertex.y;
        else
            point.x = lastVertex.x;
        return true;
    }
    return false;
}

int CCreateFlowLine::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    // The first vertex as the polyline tool takes it; the later ones bend.
    if (clickCount == 0)
        return CCreateBreakLine::LButtonDown(view, drawing, modifier, point);
    ++clickCount;
    newestVertex = cursorPoint;
    if (vertices.size() >= 2) {
        TPosition2D& v = vertices.back();
        const TPosition2D u = vertices[vertices.size() - 2];
        // The direction is taken before v moves, as it decides both which coordinate slides and
        // whether the new point continues the segment.
        const double a = LineAngle(u, v);
        // With u (0,0), v (10,0) and a new vertex snapped to (12,5), v slides to (12,0), so the
        // new segment is vertical and the old one stays horizontal.
        if (IsHorizontal(a))
            v.x = newestVertex.x;
        else if (IsVertical(a))
            v.y = newestVertex.y;
        // A new vertex at (20,0) lies in the same direction from u, so v is dropped and the route
        // runs straight from (0,0) to (20,0). The reference v is invalid after the pop.
        if (NearAngle(LineAngle(u, newestVertex), a))
            vertices.pop_back();
    }
    vertices.push_back(newestVertex);
    lastVertex = cursorPoint;
    return 0;
}

int CCreateFlowLine::KeyDown(TDrawMode&, Tpmtgra*, std::uint16_t&, int)
{
    return 0;
}

std::unique_ptr<CEntity> CCreateFlowLine::NewEntity()
{
    if (vertices.size() < 2)
        return nullptr;
    return std::make_unique<CFlowLine>(vertices);
}

void CCreateFlowLine::ShowHint() {}

TKeyInputPanel* CCreateFlowLine::ShowKeyInput()
{
    return nullptr;
}
