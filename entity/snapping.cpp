/*
 * Finds the point a pointer should jump to, either on entities of a list or on a given direction,
 * and finds polylines by vertex. The public overloads for plain and owning spans forward to shared
 * templates, where Get evens out the pointer kinds. SnapToEntities tries grips over the whole list
 * before it asks entities one by one through SnapOneEntity. The direction snaps build a short
 * reference line and replace the point by its perpendicular foot, with SnapToLineExtension and
 * SnapTo45Degrees trying several angles in turn.
 */
#include "entity/snapping.h"

#include <cmath>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "geometry/draw_mode.h"
#include "geometry/plane_routines.h"
#include "platform/screen_cursor.h"

namespace {

const CEntity* Get(const CEntity* e)
{
    return e;
}

const CEntity* Get(const std::unique_ptr<CEntity>& e)
{
    return e.get();
}

// Midpoint, perpendicular foot, nearest point of one entity, in that order.
bool SnapOneEntity(const CEntity& e, const TDrawMode& mode, const TPosition2D& s, const TPosition2D& p,
                   TPosition2D& out, int& cursor)
{
    // Holds for the midpoint and the perpendicular foot; it is changed just before the
    // nearest-point attempt.
    cursor = platform::CursorSnapKeyPoint;
    // Chosen by type code, not by class: an entity with another code skips the midpoint step even
    // if its class derives from one of these.
    switch (e.GetTypeId()) {
    case EtBreakLine:
        if (SnapHitSegmentMidPoint(e, mode, p, out))
            return true;
        break;
    case EtPolygon:
        if (const auto* polygon = dynamic_cast<const CPolygon*>(&e);
            polygon && polygon->SnapHitSegmentMidPoint(mode, p, out))
            return true;
        break;
    case EtRectangle:
        if (const auto* rectangle = dynamic_cast<const CRectangle*>(&e);
            rectangle && rectangle->SnapHitSegmentMidPoint(mode, p, out))
            return true;
        break;
    default:
        break;
    }
    // The perpendicular is dropped from s, the fixed start of the rubber line, while p is the
    // pointer.
    if (e.SnapPerpendicular(mode, s, p, out))
        return true;
    cursor = platform::CursorSnapNearest;
    return e.SnapNearest(mode, p, out);
}

template <class Span>
bool SnapToEntitiesOf(Span list, const TDrawMode& mode, const CLine& rubber, TPosition2D& out)
{
    const TPosition2D s = rubber.GetStartPoint();
    const TPosition2D e = rubber.GetEndPoint();
    // Candidates land here first, so out keeps its value when nothing snaps.
    TPosition2D found;
    if (SnapToAnyGrip(list, mode, e, found)) {
        out = found;
        platform::SetScreenCursor(platform::CursorSnapKeyPoint);
        return true;
    }
    // List order decides from here on: a nearest point on the first entity wins over a midpoint on
    // the second.
    for (const auto& item : list) {
        const CEntity* entity = Get(item);
        if (!entity)
            continue;
        int cursor = 0;
        if (SnapOneEntity(*entity, mode, s, e, found, cursor)) {
            out = found;
            platform::SetScreenCursor(cursor);
            return true;
        }
    }
    return false;
}

bool IsPolylineFamilyCode(int code)
{
    switch (code) {
    case EtBreakLine:
    case EtZBreakLine:
    case EtPolygon:
    case EtDBbreakLine:
    case EtBYBreakLine:
    case EtTielu:
    case EtArrowDBLine:
    case EtFlowLine:
        return true;
    default:
        return false;
    }
}

template <class Span>
CEntity* FindPolylineWithVertexOf(Span list, const TPosition2D& point)
{
    for (const auto& item : list) {
        const CEntity* entity = Get(item);
        if (!entity || !IsPolylineFamilyCode(entity->GetTypeId()))
            continue;
        // Codes of the polyline family are only ever given to its classes.
        const auto* polyline = dynamic_cast<const CBreakLine*>(entity);
        if (polyline && polyline->ContainsVertex(point))
            return const_cast<CEntity*>(entity);
    }
    return nullptr;
}

}  // namespace

bool SnapToEntities(TEntitySpan list, const TDrawMode& mode, const CLine& rubber, TPosition2D& out)
{
    return SnapToEntitiesOf(list, mode, rubber, out);
}

bool SnapToEntities(TOwnedEntitySpan list, const TDrawMode& mode, const CLine& rubber, TPosition2D& out)
{
    return SnapToEntitiesOf(list, mode, rubber, out);
}

bool SnapToRay(const TPosition2D& start, double angle, TPosition2D& point, const TDrawMode& mode)
{
    // The length 10 merely gives the line a direction.
    const CLine reference(start, PolarPoint(start, 10.0, angle));
    const double tolerance = mode.ApertureToDrawing(DirectionSnapAperture);
    // Written as a negated comparison so that a NaN distance counts as no snap.
    if (!(std::fabs(reference.SignedDistance(point)) < tolerance))
        return false;
    point = reference.PerpendicularFoot(point);
    return true;
}

bool SnapToLineExtension(const TPosition2D& p1, const TPosition2D& p2, const TDrawMode& mode, TPosition2D& point)
{
    const double angle = LineAngle(p1, p2);
    if (SnapToRay(p1, angle, point, mode))
        return true;
    // A failed first attempt left point unchanged, so the opposite direction is tested with the
    // same pointer. The fmod keeps the angle below a full turn: 3/2 PI plus PI becomes PI / 2.
    return SnapToRay(p1, std::fmod(angle + PI, 2 * PI), point, mode);
}

bool SnapToAngle(const TPosition2D& start, double angle, TPosition2D& point, double tolerance)
{
    // A plain difference: a direction of 6.27 is 6.27 away from angle 0, not 0.01.
    if (!(std::fabs(LineAngle(start, point) - angle) < tolerance))
        return false;
    const CLine direction(start, PolarPoint(start, 10.0, angle));
    point = direction.PerpendicularFoot(point);
    return true;
}

bool SnapTo45Degrees(const TPosition2D& start, TPosition2D& point)
{
    // Runs to 8, not 7: a direction just under 2 PI is far from angle 0 but close to 8 * PI / 4.
    for (int i = 0; i <= 8; ++i) {
        if (SnapToAngle(start, i * PI / 4, point, AngleSnapTolerance))
            return true;
    }
    return false;
}

CEntity* FindPolylineWithVertex(TEntitySpan list, const TPosition2D& point)
{
    return FindPolylineWithVertexOf(list, point);
}

CEntity* FindPolylineWithVertex(TOwnedEntitySpan list, const TPosition2D& point)
{
    return FindPolylineWithVertexOf(list, point);
}
