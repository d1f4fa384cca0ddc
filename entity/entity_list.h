// Operations over a list of entities in drawing order: the common extent,
// hit and grip tests that stop at the first entity that answers, null-safe
// equality and how two chained pieces touch.
//
// Lists come in two forms: owning containers hold std::unique_ptr<CEntity>
// (a group's members, a custom brush's pattern) and views hold plain
// pointers (a selection, temporary pieces). Every operation takes either as
// a span, so callers pass their vectors without copying. Null entries are
// skipped.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "geometry/box.h"
#include "geometry/position.h"

class CEntity;
class TDrawMode;

// A non-owning view of entities, in drawing order.
using TEntityList = std::vector<CEntity*>;
// Entities owned by their container, in drawing order.
using TOwnedEntityList = std::vector<std::unique_ptr<CEntity>>;

using TEntitySpan = std::span<const CEntity* const>;
using TOwnedEntitySpan = std::span<const std::unique_ptr<CEntity>>;

// The first entity's extent, grown by every further entity's; an empty list
// leaves the box as the caller set it.
void UnionExtent(TEntitySpan list, TBox2D& box);
void UnionExtent(TOwnedEntitySpan list, TBox2D& box);

// 1 when a starts where b starts or ends; else -1 when a ends there; else 0.
int EndTouchSide(const CEntity& a, const CEntity& b);

// Both null: equal; one null: unequal; else a's IsEqual.
bool EntitiesEqual(const CEntity* a, const CEntity* b);

// True at the first entity whose HitTest answers.
bool AnyHitTest(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture);
bool AnyHitTest(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture);

// The grip of the first entity whose HitGrip answers; grip untouched otherwise.
bool AnyHitGrip(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                double aperture);
bool AnyHitGrip(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                double aperture);

// The segment ends of the first entity whose HitSegment answers.
bool AnyHitSegment(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture,
                   TPosition2D& a, TPosition2D& b);
bool AnyHitSegment(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, double aperture,
                   TPosition2D& a, TPosition2D& b);

// AnyHitGrip with the pick aperture.
bool SnapToAnyGrip(TEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip);
bool SnapToAnyGrip(TOwnedEntitySpan list, const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip);
