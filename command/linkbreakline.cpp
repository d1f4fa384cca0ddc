/*
 * Joins two polylines by their ends when a drag is released. LButtonUp clears the preview and
 * calls Join, which finds the target under the release point and the source under the press point,
 * lets JoinCase tell which ends meet, and deletes the source once the target has taken its
 * vertices. A release with nothing selected also selects what lies inside the dragged box.
 */
#include "command/linkbreakline.h"

#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/polyline.h"

CLinkbreakline::CLinkbreakline() = default;

CLinkbreakline::~CLinkbreakline() = default;

bool CLinkbreakline::IsJoinable(const CEntity& entity)
{
    switch (entity.GetTypeId()) {
    case EtBreakLine:
    case EtDBbreakLine:
    case EtBezierLine:
    case EtZBreakLine:
    // The cast is checked here as well as the code, since Join relies on it for its static_cast.
    case EtBYBreakLine: return dynamic_cast<const CBreakLine*>(&entity) != nullptr;
    default: return false;
    }
}

int CLinkbreakline::JoinCase(const CEntity& target, const TPosition2D& targetEnd, const CEntity& source,
                             const TPosition2D& sourceEnd)
{
    const auto* t = dynamic_cast<const CBreakLine*>(&target);
    const auto* s = dynamic_cast<const CBreakLine*>(&source);
    if (!t || !s || t->vertices.empty() || s->vertices.empty())
        return -1;
    // Vertices are compared exactly, so both points must already be set to the grips found by
    // Join. A polyline whose first and last vertex coincide matches both ways; the last matching
    // test then decides.
    const bool tFirst = t->IndexOfVertex(targetEnd) == 0;
    const bool tLast = t->vertices.back() == targetEnd;
    const bool sFirst = s->IndexOfVertex(sourceEnd) == 0;
    const bool sLast = s->vertices.back() == sourceEnd;
    int joinCase = -1;
    if (tFirst && sFirst)
        joinCase = JoinFirstToFirst;
    if (tFirst && sLast)
        joinCase = JoinFirstToLast;
    if (tLast && sFirst)
        joinCase = JoinLastToFirst;
    if (tLast && sLast)
        joinCase = JoinLastToLast;
    return joinCase;
}

int CLinkbreakline::LButtonUp(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (dblClicked || !started) {
        clickCount = 0;
        return 0;
    }
    // The drag preview goes; the window re-renders after the release.
    Paint(view);
    point2 = currentPoint = point;
    if (drawing) {
        if (drawing->Selection().empty())
            drawing->SelectInsideRect(BoxFromCorners(point1, point2));
        // Only a join changes the drawing.
        if (Join(view, *drawing))
            drawing->SetModified(true);
    }
    clickCount = 0;
    started = 0;
    finished = true;
    cursorDrawn = false;
    return 0;
}

bool CLinkbreakline::Join(TDrawMode& view, Tpmtgra& drawing)
{
    CEntity* target = nullptr;
    const CEntity* hot = drawing.HotEntity();
    for (const auto& e : drawing.Entities()) {
        TPosition2D grip;
        // The hot entity is passed over so that it is not taken as the target of the join.
        if (e.get() == hot || !e->HitGrip(view, currentPoint, grip, PickAperture))
            continue;
        currentPoint = grip;
        if (IsJoinable(*e) && drawing.GetEntityLayerState(e.get()) == LayerEditable)
            target = e.get();
        // The first entity with a grip here decides, even if it cannot be joined.
        break;
    }
    CEntity* source = nullptr;
    for (const auto& e : drawing.Entities()) {
        TPosition2D grip;
        if (!e->HitGrip(view, pressPoint, grip, PickAperture))
            continue;
        pressPoint = grip;
        if (IsJoinable(*e) && drawing.GetEntityLayerState(e.get()) == LayerEditable)
            source = e.get();
        break;
    }
    if (!target || !source || target == source || target->GetTypeId() != source->GetTypeId())
        return false;
    const int joinCase = JoinCase(*target, currentPoint, *source, pressPoint);
    if (joinCase < 0)
        return false;
    auto* polyline = static_cast<CBreakLine*>(target);
    if (!polyline->JoinPolyline(static_cast<const CBreakLine*>(source), joinCase))
        return false;
    // Deleted last, because JoinPolyline reads its vertices.
    drawing.DeleteEntity(source);
    return true;
}
