// Angles, rotation, mirror, intersection and circle routines of the plane.
// Angles are radians, counter-clockwise from +x unless named otherwise.
#pragma once

#include "geometry/position.h"

TPosition2D PolarPoint(const TPosition2D& from, double distance, double angle);
// Turned counter-clockwise about centre.
TPosition2D RotatePoint(const TPosition2D& point, const TPosition2D& centre, double angle);
// Reflection across the line p1p2; coincident axis points leave it as is.
TPosition2D MirrorPoint(const TPosition2D& q, const TPosition2D& p1, const TPosition2D& p2);
// Counter-clockwise angle of p2 - p1 in [0, 2 PI).
double VectorAngle(const TPosition2D& p1, const TPosition2D& p2);
// Clockwise angle of p2 - p1 in [0, 2 PI].
double ClockwiseAngle(const TPosition2D& p1, const TPosition2D& p2);
// VectorAngle with tolerant horizontal and vertical cases.
double LineAngle(const TPosition2D& p1, const TPosition2D& p2);
// Intersection of the infinite lines p1p2 and p3p4; parallel lines give
// the midpoint of p2 and p3.
TPosition2D LineIntersection(const TPosition2D& p1, const TPosition2D& p2, const TPosition2D& p3,
                             const TPosition2D& p4);
// Centre of the circle through the arc ends a, b and the on-arc point c;
// swaps a and b so that the arc runs counter-clockwise from a through c to b.
// Collinear points give the centre (0, 0): callers test ArcPointsCollinear.
TPosition2D CircleCentreThrough3Points(TPosition2D& a, TPosition2D& b, const TPosition2D& c);
// True when the three points span no circle (collinear or coincident), the
// case in which CircleCentreThrough3Points has no centre to give.
bool ArcPointsCollinear(const TPosition2D& a, const TPosition2D& b, const TPosition2D& c);
// x strictly inside the clockwise sweep from start to end.
bool AngleInClockwiseSweep(double start, double end, double x);
