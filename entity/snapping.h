// Snapping of the pointer over the entities of a list while the user draws:
// grips first, then per entity its segment midpoint, the perpendicular foot
// and the nearest point; and the direction snaps onto rays, line extensions
// and the 45-degree directions. A snap writes its out point (or moves the
// in/out point) only when it succeeds.
#pragma once

#include "entity/entity_list.h"
#include "geometry/position.h"

class CEntity;
class CLine;
class TDrawMode;

// The end of the rubber line snaps onto the list; sets the snap cursor
// (key point or nearest) on success and leaves it alone otherwise.
bool SnapToEntities(TEntitySpan list, const TDrawMode& mode, const CLine& rubber, TPosition2D& out);
bool SnapToEntities(TOwnedEntitySpan list, const TDrawMode& mode, const CLine& rubber, TPosition2D& out);

// Onto the infinite line through start at angle, within the direction
// aperture of the view.
bool SnapToRay(const TPosition2D& start, double angle, TPosition2D& point, const TDrawMode& mode);
// Onto the line through p1 and p2, on either side of p1.
bool SnapToLineExtension(const TPosition2D& p1, const TPosition2D& p2, const TDrawMode& mode, TPosition2D& point);
// Onto the line through start at angle when the pointer's direction is
// within tolerance of it (no wrap-around).
bool SnapToAngle(const TPosition2D& start, double angle, TPosition2D& point, double tolerance);
bool SnapTo45Degrees(const TPosition2D& start, TPosition2D& point);

// The first polyline-family entity with a vertex at the point, or null.
CEntity* FindPolylineWithVertex(TEntitySpan list, const TPosition2D& point);
CEntity* FindPolylineWithVertex(TOwnedEntitySpan list, const TPosition2D& point);
