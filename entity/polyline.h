// The polyline: an open chain of straight segments through an ordered list
// of vertices, segment i running from vertex i to vertex i + 1. Polygons,
// Bezier chains, splines and the double-line family derive from it and reuse
// its vertex list, record and most operations; other entities use a
// temporary polyline as a plain container of points.
//
// No minimum vertex count: an empty or one-vertex polyline is legal and every
// operation answers for it without reading past the list (nothing drawn,
// nothing hit, an unchanged extent).
//
// Record: int32 marker -1, the entity record, int32 vertex count, then the
// vertices (two doubles each). A first int32 >= 0 is the older record without
// the polyline marker.
#pragma once

#include <QPoint>

#include <vector>

#include "entity/entity.h"
#include "entity/line.h"

// Which ends meet when one polyline is joined to another (this, other):
// 0 first/first, 1 first/last, 2 last/first, 3 last/last.
using PolylineJoinCase = int;
inline constexpr PolylineJoinCase JoinFirstToFirst = 0;
inline constexpr PolylineJoinCase JoinFirstToLast = 1;
inline constexpr PolylineJoinCase JoinLastToFirst = 2;
inline constexpr PolylineJoinCase JoinLastToLast = 3;

class CBreakLine : public CEntity {
public:
    std::vector<TPosition2D> vertices;

    CBreakLine();
    explicit CBreakLine(std::vector<TPosition2D> points);
    // Attributes and vertices; typeId is that of a new polyline.
    CBreakLine(const CBreakLine& other);
    CBreakLine& operator=(const CBreakLine& other);
    ~CBreakLine() override;

    // The vertices (unless other is this), then the attributes.
    void CopyFrom(const CBreakLine& other);

    int VertexCount() const { return static_cast<int>(vertices.size()); }
    std::vector<TPosition2D> GetVertices() const { return vertices; }
    void SetVertices(std::vector<TPosition2D> points) { vertices = std::move(points); }
    // First vertex equal to the point (within 1e-4), or -1.
    int IndexOfVertex(const TPosition2D& point) const;
    bool ContainsVertex(const TPosition2D& point) const { return IndexOfVertex(point) >= 0; }
    // The n - 1 segments as new default lines; empty below 2 vertices.
    std::vector<CLine> ToSegments() const;
    // For the move tool: the vertices from the start (or backward from the
    // end) up to but not including the first equal to the point; all of them
    // when none is. Nothing below 2 vertices.
    void CollectVerticesFromStart(TPosition2D point, std::vector<TPosition2D>& out) const;
    void CollectVerticesFromEnd(TPosition2D point, std::vector<TPosition2D>& out) const;
    // Replaces the point by the first vertex strictly within the aperture's
    // drawing tolerance.
    bool SnapToVertex(const TDrawMode& mode, TPosition2D& point, double aperture) const;

    // Dragging the circle grip of a segment: the segment moves parallel to
    // itself until its line passes through `to`; false when no segment's
    // midpoint grip lies under `from`.
    bool DragSegment(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to);
    // Inserts the foot of the point on the segment under it. An existing
    // vertex at the point wins (false, nothing inserted). The point becomes
    // the vertex inserted or found.
    bool InsertVertexAt(const TDrawMode& mode, TPosition2D& point);
    // The vertices as one chain of cubic Beziers with a GDI PolyBezier, in
    // the entity's pen; a count short of 3k + 1 is padded with copies of the
    // last vertex. Nothing is filled; fewer than two vertices draw nothing.
    void DrawPolyBezier(TDrawMode mode) const;

    // Join and break. Pieces are clones of this entity (its class, its
    // attributes and fields) holding their own vertices; the caller owns them.
    // A refusal leaves the vertices as they were.

    // The join case of the first pair of ends that coincide (within 1e-4),
    // tried in case order; -1 when none do or either polyline is empty.
    PolylineJoinCase JoinCaseWith(const CBreakLine& other) const;
    // Takes the other's vertices onto the ends the case names; the meeting
    // vertex is kept once, from this polyline, and this polyline is reversed
    // where the case needs it. The other is not changed and may be this.
    // Refused (false): null or empty other, a case outside 0..3. An empty
    // polyline takes the other's vertices whatever the case.
    bool JoinPolyline(const CBreakLine* other, PolylineJoinCase joinCase);
    // Keeps vertices 0..k and returns a piece with k..n-1; null for the
    // first or last vertex or an index outside the list.
    std::unique_ptr<CEntity> SplitAtVertex(int k);
    // For every vertex equal to the point: the vertex before it, then the
    // one after it, where they exist.
    void CollectNeighbours(TPosition2D point, std::vector<TPosition2D>& out) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    bool SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    bool SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    bool HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                    TPosition2D& b) const override;
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    bool SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                           TPosition2D& foot) const override;
    // Intersections of the infinite lines, beyond the segments' ends too.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    bool FindMatchingSegment(const CEntity& other, int& i, int& j) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    // (-1, -1) when empty.
    TPosition2D GetStartPoint() const override;
    TPosition2D GetEndPoint() const override;
    // kind >= 2 translates; else the vertex under from, else the segment
    // grip under from; never a translation as a fallback.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // Refuses, with a warning, to go below two vertices.
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // Splits at the vertex under the point, else at the foot inserted on the
    // segment under it; never at the first or last vertex. This polyline
    // keeps the first part, the second is returned; both hold the break
    // vertex.
    std::unique_ptr<CEntity> BreakAt(const TDrawMode& mode, const TPosition2D& point) override;
    // p1 and p2 must be vertices (within 1e-4). The vertices between them are
    // dropped: this polyline keeps the side before the gap when it has two
    // vertices or more (else the side after it), and the side after it is
    // returned when this polyline kept the side before. Fewer than three
    // vertices: refused with a warning.
    std::unique_ptr<CEntity> BreakBetween(const TDrawMode& mode, const TPosition2D& p1,
                                          const TPosition2D& p2) override;
    // BreakBetween by vertex indexes (either order); -1 cuts nothing.
    std::unique_ptr<CEntity> BreakBetweenVertices(int a, int b);
    // Rounds the corner between the two tangent points with an arc through
    // onArc (fillet.cpp). Answers a clone of the trimmed polyline, the arc
    // and the part after the cut, if any; this polyline is trimmed too. A
    // tangent point neither on a vertex nor on a segment, or both on one
    // vertex, refuses: empty, and nothing changes.
    std::vector<std::unique_ptr<CEntity>> Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                 const TPosition2D& tangent2, const TPosition2D& onArc) override;
    void EmptyHook() override;
    // Vertex 0, vertex 1, their midpoint: the first closer than 0.5.
    bool MatchKeyPoint(TPosition2D& point) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};

// Cuts the polyline-family entity at the picked segment and removes the
// segment from there toward the target. A pick on a vertex or segment
// midpoint only moves the pick onto it. On a cut the pick becomes the cut
// vertex, the entity keeps the part before the gap and the part after it is
// returned (or null). Nothing else changes the entity or the pick: a pick
// off the entity, a neighbour-less direction, an entity of another family.
std::unique_ptr<CEntity> TrimTowardPoint(CEntity& entity, TPosition2D& pick, const TPosition2D& target,
                                         const TDrawMode& mode);

// The midpoint of the segment of any entity under the point.
bool SnapHitSegmentMidPoint(const CEntity& entity, const TDrawMode& mode, const TPosition2D& point,
                            TPosition2D& out);

// For the polyline tool: the first vertex before the last whose y (x) lies
// within the aperture's tolerance of the point's; null when none.
const TPosition2D* FindVertexAlignedHorizontally(const TDrawMode& mode, const std::vector<TPosition2D>& vertices,
                                                 const TPosition2D& point, double aperture);
const TPosition2D* FindVertexAlignedVertically(const TDrawMode& mode, const std::vector<TPosition2D>& vertices,
                                               const TPosition2D& point, double aperture);

// The entity's path flattened to integer device points; empty when the path
// has no points.
std::vector<QPoint> FlattenPathToDevicePoints(const CEntity& entity, const TDrawMode& mode);

// Largest vertex count a record may claim.
inline constexpr qint64 kMaxPolylineVertices = 16 * 1024 * 1024;
