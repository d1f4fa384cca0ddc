// The straight segment entity, and the building block that rectangles,
// polygons, polylines, arcs and curves use for their edges: they make
// temporary lines and ask them for hit tests, snaps, perpendicular feet,
// offsets and intersections, so the non-virtual helpers below are as much a
// part of the interface as the virtual ones.
//
// Direction runs start -> end; "left" is left of that direction in the y-up
// plane. A zero-length line is valid: its angle is 0 and every query still
// answers.
//
// Record: int32 marker -1, the entity record, start, end (two doubles each).
// A first int32 >= 0 is the older record without the line marker.
#pragma once

#include "entity/entity.h"

class CLine : public CEntity {
public:
    TPosition2D start;
    TPosition2D end;

    CLine();
    CLine(const TPosition2D& p1, const TPosition2D& p2);
    CLine(const CLine& other);
    CLine& operator=(const CLine& other);
    ~CLine() override;

    // The ends from other, then its attributes (typeId stays).
    void CopyFrom(const CLine& other);

    double Length() const { return start.DistanceTo(end); }
    // LineAngle(start, end), in [0, 2 PI).
    double Angle() const;
    TPosition2D MidPoint() const { return (start + end) * 0.5; }
    // Both ends moved by to - from.
    void Translate(const TPosition2D& from, const TPosition2D& to);
    // out runs from point, as long as this line, a quarter turn to the left
    // of it; out's attributes are left alone.
    void PerpendicularThrough(const TPosition2D& point, CLine& out) const;
    // Intersection of the infinite lines; false (out untouched) when parallel.
    bool IntersectWith(const CLine& other, TPosition2D& out) const;
    // Angles equal to 1e-6 either way round.
    bool IsParallelTo(const CLine& other) const;
    // Foot of the perpendicular from point on the infinite line.
    TPosition2D PerpendicularFoot(const TPosition2D& point) const;
    // Distance from the infinite line, positive left of it.
    double SignedDistance(const TPosition2D& point) const;
    // Moves the line parallel to itself by d, positive to the left.
    void OffsetBy(double d);
    // which 1 grows the line backwards from start by d, which 2 forwards from
    // end; a negative d shortens; any other value does nothing.
    void ExtendEnd(double d, int which);
    // The entity runs between the same two points, either way.
    bool HasSameEnds(const CEntity& entity) const;
    // The point lies on the ray from start through end (not behind start).
    bool IsCollinearPoint(TPosition2D point) const;
    // XOR dotted aqua ray from start along the line, long enough to cross
    // the canvas's visible area; a second call with the same view erases it.
    void DrawGuideRay(TDrawMode mode) const;
    // The top edge (a, b) of a text box width x height (device pixels)
    // laid along the line: placement 0 stands on it, 1 is centred on it,
    // 2 hangs below it. Leftward lines turn the box so text stays upright.
    void PlaceTextBox(const TDrawMode& mode, double width, double height, int placement, TPosition2D& a,
                      TPosition2D& b) const;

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
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    bool SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                           TPosition2D& foot) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    TPosition2D GetStartPoint() const override;
    TPosition2D GetEndPoint() const override;
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void EmptyHook() override;
    // start, end, midpoint in this order: the first closer than 0.5.
    bool MatchKeyPoint(TPosition2D& point) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
