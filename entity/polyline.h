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

    std::unique_ptr<CEntity> Clone() const override;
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
    void EmptyHook() override;
    // Vertex 0, vertex 1, their midpoint: the first closer than 0.5.
    bool MatchKeyPoint(TPosition2D& point) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};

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
