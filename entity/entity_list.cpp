/*
 * Answers questions about a whole list of entities by asking its members one at a time, in list
 * order. The templates in the unnamed namespace hold the loops; the paired public functions
 * forward to them for either span type, and Get turns both element forms into a plain pointer. A
 * hit search ends at the first entity that answers, so list order decides between overlapping
 * ones, while the extent visits the whole list.
 */
#include "entity/entity_list.h"

#include "entity/entity.h"

namespace {

const CEntity* Get(const CEntity* e)
{
    return e;
}

// Borrows the pointer without taking ownership, so the result is good only while the list keeps
// the entity.
const CEntity* Get(const std::unique_ptr<CEntity>& e)
{
    return e.get();
}

// Example in x: entities spanning 0..10 and 5..20 first set the box to 0..10, then grow it to
// 0..20. Null entries do not use up the first turn.
template <class Span>
void UnionExtentOf(Span list, TBox2D& box)
{
    bool first = true;
    for (const auto& item : list) {
        const CEntity* e = Get(item);
        if (!e)
            continue;
        if (first) {
            // The first entity gets the caller's box itself, so an extent it writes replaces the
            // old value instead of growing it.
            e->GetExtent(box);
            first = false;
            continue;
        }
        // Starting from the box so far makes an entity without extent neutral.
        TBox2D extent = box;
        e->GetExtent(extent);
        BoxUnion(box, extent);
    }
}

template <class Span>
bool AnyHitTestOf(Span list, const TDrawMode& mode, const TPosition2D& point, double aperture)
{
    for (const auto& item : list) {
        const CEntity* e = Get(item);
        if (e && e->HitTest(mode, point, aperture))
            return true;
    }
    return false;
}

// Out values are written only for the entity that answers, whatever the
// entities do with them on failure.
template <class Span>
bool AnyHitGripOf(Span list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture)
{
    for (const auto& item : list) {
        const CEntity* e = Get(item);
        TPosition2D found;
        if (e && e->HitGrip(mode, point, found, aperture)) {
            grip = found;
            return true;
        }
    }
    return false;
}

template <class Span>
bool AnyHitSegmentOf(Span list, const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                     TPosition2D& b)
{
    for (const auto& item : list) {
        const CEntity* e = Get(item);
        TPosition2D foundA;
        TPosition2D foundB;
        if (e && e->HitSegment(mode, point, aperture, foundA, foundB)) {
            a = foundA;
            b = foundB;
            return true;
        }
    }
    return false;
}

}  // namespace

void UnionExtent(TEntitySpan list, TBox2D& box)
{
    UnionExtentOf(list, box);
}

void UnionExtent(TOwnedEntitySpan list, TBox2D& box)
{
    UnionExtentOf(list, box);
}

// The start of a is tested first, so a pair touching at both ends gives 1. With a from (0,0) to
// (5,0) and b from (5,0) to (9,0), only the end of a matches, giving -1.
int EndTouchSide(const CEntity& a, const CEntity& b)
{
    const TPosition2D bStart = b.GetStartPoint();
    const TPosition2D bEnd = b.GetEndPoint();
    const TPosition2D aStart = a.GetStartPoint();
    if (IsEqual(aStart, bStart) || IsEqual(aStart, bEnd))
        return 1;
    const TPosition2D aEnd = a.GetEndPoint();
    if (IsEqual(aEnd, bStart) || IsEqual(aEnd, bEnd))
        return -1;
    return 0;
}

bool EntitiesEqual(const CEntity* a, const CEntity* b)
{
    if (!a || !b)
        return a == b;
    return a->IsEqual(*b);
}

bool AnyHitTest(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture)
{
    return AnyHitTestOf(list, mode, point, aperture);
}

bool AnyHitTest(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture)
{
    return AnyHitTestOf(list, mode, point, aperture);
}

bool AnyHitGrip(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                double aperture)
{
    return AnyHitGripOf(list, mode, point, grip, aperture);
}

bool AnyHitGrip(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                double aperture)
{
    return AnyHitGripOf(list, mode, point, grip, aperture);
}

bool AnyHitSegment(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture,
                   TPosition2D& a, TPosition2D& b)
{
    return AnyHitSegmentOf(list, mode, point, aperture, a, b);
}

bool AnyHitSegment(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture,
                   TPosition2D& a, TPosition2D& b)
{
    return AnyHitSegmentOf(list, mode, point, aperture, a, b);
}

// The grip is assigned only after the search has finished with the point, so one variable may
// serve as both.
bool SnapToAnyGrip(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip)
{
    return AnyHitGripOf(list, mode, point, grip, PickAperture);
}

bool SnapToAnyGrip(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip)
{
    return AnyHitGripOf(list, mode, point, grip, PickAperture);
}
