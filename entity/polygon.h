// The closed polygon: a polyline whose vertex list is read as a ring. Besides
// the chain segments (vertex i to vertex i + 1) there is a closing segment
// from the last vertex back to the first; the first vertex is not repeated in
// the stored list. The class adds no data and stores the polyline record
// under its own type code.
//
// Many entities draw, hit-test, snap and break through a temporary polygon,
// so ring order and the place of the closing segment in every scan (stated
// per operation below) are part of the interface.
//
// Short lists are legal (a record may hold any count): with fewer than two
// vertices there is no segment at all, and with two the closing segment is
// the chain segment reversed.
#pragma once

#include <QRegion>

#include <memory>
#include <vector>

#include "entity/polyline.h"

class CPolygon : public CBreakLine {
public:
    explicit CPolygon(std::vector<TPosition2D> points = {});
    // Attributes and vertices; typeId is that of a new polygon.
    CPolygon(const CPolygon& other);
    CPolygon& operator=(const CPolygon& other) = default;
    ~CPolygon() override;

    // The device polygon (first vertex twice, as Draw passes it) as a region
    // with the winding rule; empty without vertices.
    QRegion CreateRegion(TDrawMode mode) const;
    // The midpoint of the ring segment under the point; the closing
    // segment's midpoint within PickAperture as a last resort.
    bool SnapHitSegmentMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& out) const;
    // The ring cut at the segment under the point, as a new polyline running
    // once round from the vertex after that segment; null when no segment is
    // hit or the point is at the first or last vertex. This polygon is left
    // alone.
    std::unique_ptr<CBreakLine> OpenAt(const TDrawMode& mode, const TPosition2D& point) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    // Fill through the path, then the outline as one device polygon.
    void Draw(TDrawMode mode) const override;
    // One closed figure of the truncated device vertices.
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // Only the fill; nothing in the XOR highlight kind.
    void FillInterior(const TDrawMode& mode) const override;
    // The polyline grips and, from three vertices, the closing midpoint.
    void DrawGrips(TDrawMode mode) const override;
    // The outline only, always at PickAperture (the interior is no hit).
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // Chain first, closing segment last.
    bool SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    // Chain first; the closing segment answers (last vertex, first vertex).
    bool HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                    TPosition2D& b) const override;
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    bool SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                           TPosition2D& foot) const override;
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    // The polyline rules, and the closing segment's midpoint grip drags it
    // parallel when nothing on the chain matched.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    // A foot on the closing segment is appended after the last vertex.
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    std::vector<std::unique_ptr<CEntity>> Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                 const TPosition2D& tangent2, const TPosition2D& onArc) override;
};

// Closes a polyline into a new polygon with its vertices and attributes,
// named as a new polygon; null with two vertices or fewer.
std::unique_ptr<CPolygon> ToPolygon(const CBreakLine& polyline);
