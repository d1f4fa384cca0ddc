// The axis-aligned box every extent is given in.
#pragma once

#include "geometry/position.h"

struct TBox2D {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

TBox2D BoxFromCorners(TPosition2D a, TPosition2D b);
void BoxUnion(TBox2D& box, TBox2D other);
void BoxGrow(TBox2D& box, TPosition2D p);
// Strictly inside.
bool BoxContains(const TBox2D& box, double x, double y);
void BoxBounds(const TBox2D& box, double& minX, double& minY, double& maxX, double& maxY);
// Every bound a finite number.
bool BoxIsFinite(const TBox2D& box);
// False only when p is certainly farther than reach from the box along an
// axis. Reach and box are grown a little for rounding; NaN never rejects, so
// callers go on to their exact test. Used to skip work, never to decide a hit.
bool BoxMayReach(const TBox2D& box, const TPosition2D& p, double reach);
