// Outlines of the double-line entities (walls, roads, railways, arrow bands,
// flow lines): the two polylines that run parallel to a centre line, and the
// arc that rounds a corner between two tangent points.
#pragma once

#include <memory>
#include <vector>

#include "geometry/position.h"

class CArc;

// Fills side1 with the centre line offset width / 2 to the right of its
// direction of travel and side2 with the offset to the left, one point per
// vertex. Corners are plain mitres (no limit: a sharp corner reaches far);
// where two neighbouring segments are parallel (collinear, reversed or of
// zero length along the x axis) the end of the first offset segment stands in
// for the mitre. closed also mitres the first and last points with the
// closing segment (last vertex back to the first). side2 is the point
// reflection of side1 through each vertex.
// Fewer than two vertices: side1 is emptied and side2 left as it was.
void OffsetPolyline(const std::vector<TPosition2D>& vertices, std::vector<TPosition2D>& side1,
                    std::vector<TPosition2D>& side2, double width, bool closed);

// A new arc (default attributes) from tangent1 to tangent2 whose centre lies
// on the perpendiculars at the two points to the lines towards the corner;
// tangent to those lines when both points are as far from the corner. Null
// when the perpendiculars are parallel (the three points on one line) or a
// tangent point lies on the corner, where no tangent direction exists.
std::unique_ptr<CArc> TangentArcAtCorner(const TPosition2D& tangent1, const TPosition2D& tangent2,
                                         const TPosition2D& corner);
