// The Bezier curve: a chain of cubic segments kept as a polyline whose
// vertices are anchors and handles in turn. Vertex i is an anchor when
// i mod 3 = 0; vertex 3j + 1 is the outgoing handle of anchor 3j and vertex
// 3j + 2 the incoming handle of anchor 3j + 3, so k segments take 3k + 1
// vertices. A handle may lie on its anchor.
//
// The operations here keep the count 3k + 1 (insertion adds three vertices,
// deletion removes three); a record may still hold another count, and then
// drawing pads, the path gets nothing and the hit tests use whole segments
// only. The snaps, extent and transforms not overridden work on the control
// polygon, handles included.
//
// Record: the polyline record under type code 11.
#pragma once

#include <vector>

#include "entity/polyline.h"

class CBezierLine : public CBreakLine {
public:
    CBezierLine();
    explicit CBezierLine(std::vector<TPosition2D> points);
    // The source's vertices with this class's defaults: pen, brush, name,
    // layer and custom brush are not carried over (Clone keeps them).
    CBezierLine(const CBezierLine& other);
    CBezierLine& operator=(const CBezierLine& other) = default;
    ~CBezierLine() override;

    // The vertices with index mod 3 = 0, in order.
    std::vector<TPosition2D> GetAnchorPoints() const;
    // Appends one default curve per complete segment; four vertices or fewer
    // give one copy of the whole curve. Vertices after the last complete
    // segment are left out.
    void SplitIntoSegments(std::vector<CBezierLine>& out) const;
    // Some segment passes within the aperture (device pixels) of the point;
    // a segment counts only when the point lies strictly inside the box of
    // its four points.
    bool HitCurve(const TDrawMode& mode, const TPosition2D& point, double aperture) const;
    // The curve's outline, drawn penWidth x aperture x 2 pixels wide, covers
    // the point.
    bool IsOnOutline(const TDrawMode& mode, const TPosition2D& point, double aperture) const;
    // Replaces the point by the first anchor closer than distance.
    bool SnapToAnchor(TPosition2D& point, double distance) const;
    // The XOR rubber band: the curve and its dotted handle lines.
    void DrawWithHandles(TDrawMode mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The entity defaults, then the Bezier code and caption.
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // Square grips on anchors and handles alike, dotted handle lines.
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // Any vertex; segment midpoints are no grips here.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // First and last anchor; (0, 0) when empty.
    TPosition2D GetStartPoint() const override;
    TPosition2D GetEndPoint() const override;
    // kind >= 2 translates. A handle moves alone and its partner across the
    // anchor follows as its point reflection; an anchor carries its handles
    // except those lying on it.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    // The point becomes a new anchor on the segment hit, between handles
    // 3.5 px off it; the old handles stay. False within 3.5 px of a vertex.
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // Removes the anchor under the point with its two handles (an end anchor
    // with the next two, or previous two, vertices). Handles are passed over;
    // a curve of one segment keeps its four vertices.
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // The polyline's breaks, only at anchors: both parts stay chains of
    // 3k + 1 vertices.
    std::unique_ptr<CEntity> BreakAt(const TDrawMode& mode, const TPosition2D& point) override;
    std::unique_ptr<CEntity> BreakBetween(const TDrawMode& mode, const TPosition2D& p1,
                                          const TPosition2D& p2) override;
    // The polyline's fillet with the tangent points on anchors: an anchor
    // within the pick tolerance, else a new anchor on the curve (fillet.cpp).
    std::vector<std::unique_ptr<CEntity>> Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                 const TPosition2D& tangent2, const TPosition2D& onArc) override;
};
