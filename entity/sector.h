// The sector (pie slice): an arc closed by its two radii, from the end in to
// the centre and out again to the start. It keeps the arc's three points,
// record and editing; the radii are never stored but made from the current
// points whenever they are needed, so the centre always follows the points.
//
// A degenerate arc (collinear or coincident points) spans no circle and so
// has no centre: such a sector has no radii and acts as its arc's straight
// segments throughout. A nearly straight arc does have a centre, possibly
// very far away; where it lies beyond device integers the drawn radii stop
// at that limit, keeping their directions.
//
// Record: the arc's record, under its own type code.
#pragma once

#include "entity/arc.h"

class CPie : public CArc {
public:
    CPie();
    // p1 the start, p2 the end, p3 a point on the arc between them.
    CPie(const TPosition2D& p1, const TPosition2D& p2, const TPosition2D& p3);
    // Attributes and points; typeId is that of a new sector.
    CPie(const CPie& other);
    CPie& operator=(const CPie& other) = default;
    ~CPie() override;

    // False for a degenerate arc, which has no centre to run to.
    bool HasRadii() const { return !IsDegenerate(); }

    // The XOR-highlight drawing: the arc alone as one Bezier polyline, then
    // the radii as a polyline end -> centre -> start.
    void DrawPathAsBezier(const TDrawMode& mode) const override;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    // The arc, then end -> centre -> start, continuing one figure.
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // The radius from the start, the radius from the end, then the arc. The
    // inside is no hit.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The arc's radial projection, else the foot on the radius to the start,
    // else on the radius to the end.
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    // The arc's points, then the crossings with the infinite lines through
    // centre and start and through centre and end, each unless parallel.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    // The arc's test, and the centre strictly inside too.
    bool IsInsideRect(TBox2D box) const override;
    // The arc's box widened to take in the centre.
    void GetExtent(TBox2D& box) const override;
};
