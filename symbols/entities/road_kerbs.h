// Geometry shared by the road line and the junctions: the corner triples a
// road keeps in its centre line, the key-point navigation over them, and the
// kerb pieces (segments, corner arcs, straight-through polylines) built from
// one side of a road.
//
// A road's vertex list is start, then per corner its incoming tangent point,
// corner point and outgoing tangent point, then end: 2 + 3k vertices.
#pragma once

#include <memory>
#include <vector>

#include "geometry/position.h"

class CEntity;
class TDrawMode;

using TRoadPieces = std::vector<std::unique_ptr<CEntity>>;

// The corner pattern of a centre polyline with every corner at distance d:
// fewer than three points are copied; otherwise 3n - 4 vertices. Nothing is
// clamped: a distance longer than a segment passes the neighbouring point.
std::vector<TPosition2D> RoadVerticesFromCentre(const std::vector<TPosition2D>& centre, double distance);

// Key points (start, corner points, end) before and after the key point at
// index i of a road of `count` vertices; -1 when there is none.
int RoadPrevKeyIndex(int count, int i);
int RoadNextKeyIndex(int count, int i);
// 2, 5, 8, ... below count - 1.
bool IsRoadCornerIndex(int count, int i);

// Appends the kerb of one side: segment, corner, segment, corner, ...,
// segment. A corner is the arc tangent at its two tangent points, or the
// three-point polyline where no arc exists (a straight-through corner, a
// tangent point on its corner). Fewer than three points: one polyline.
// A count off the 2 + 3k pattern ends in one polyline through the rest, so
// no piece reads past the side.
void BuildRoadSidePieces(TRoadPieces& pieces, const std::vector<TPosition2D>& side);

// Both kerbs of a road: the left side from start to end, then the right
// side from end back to start.
void RoadKerbPieces(TRoadPieces& pieces, const std::vector<TPosition2D>& vertices, double width);

// The kerb corner of a junction between arm ends a and b about the centre:
// the left side (of the travel a -> centre -> b) of a three-point road with
// the corner distance, at the junction's width.
void JunctionKerbCorner(TRoadPieces& pieces, const TPosition2D& a, const TPosition2D& centre, const TPosition2D& b,
                        double cornerDistance, double width);

// Draws pieces as a road: outside the XOR highlight the joined outline is
// filled with the owner's brush (no outline), then every piece is drawn with
// the owner's pen and no fill.
void DrawRoadPieces(const CEntity& owner, const TRoadPieces& pieces, const TDrawMode& mode);
