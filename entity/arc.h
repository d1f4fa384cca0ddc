// The circular arc: three points, start, end and a point on the arc between
// them. Centre, radius and sweep are derived from the points on every call
// and never stored, so the points are the only state; the same ends with the
// third point on the other side give the complementary arc. Chords and
// sectors derive from it and add their closing lines.
//
// Collinear or coincident points span no circle (the centre routine answers
// the origin for them). Such an arc is taken as the straight segments
// start -> onArc -> end: drawn, hit, snapped, intersected and extended as
// those, with a sweep of 0. GetCentre and GetRadius still answer what the
// centre routine gives; IsDegenerate tells callers when that means nothing.
//
// Record: int32 marker -3, the entity record, start, end, onArc (two doubles
// each). A first int32 >= -2 is the older record: the entity record, then
// centre, start and end of an arc running counter-clockwise.
#pragma once

#include <cstdint>

#include "entity/entity.h"
#include "entity/extent_memo.h"

class CArc : public CEntity {
public:
    TPosition2D start;
    TPosition2D end;
    TPosition2D onArc;

    CArc();
    CArc(const TPosition2D& startPoint, const TPosition2D& endPoint, const TPosition2D& pointOnArc);
    // A new arc's type code, then other's attributes and points.
    CArc(const CArc& other);
    CArc& operator=(const CArc& other);
    ~CArc() override;

    // Attributes from other (typeId stays), then the three points.
    void CopyFrom(const CArc& other);
    void SetPoints(const TPosition2D& startPoint, const TPosition2D& endPoint, const TPosition2D& pointOnArc);
    void GetEnds(TPosition2D& startOut, TPosition2D& endOut) const;

    // The points span no circle (collinear or coincident).
    bool IsDegenerate() const;
    TPosition2D GetCentre() const;
    // Distance from the centre to start.
    double GetRadius() const;
    // The direction of the point from the centre lies within the sweep;
    // false for a degenerate arc.
    bool IsAngleOnArc(const TPosition2D& point) const;

    // Keeps the centre, puts all three points at radius abs(r). Nothing for a
    // degenerate arc or a radius that is not a number.
    void SetRadiusAboutCentre(double r);
    // Keeps start and end and picks a new third point (the middle of the new
    // arc, on the same side of the chord) so that the radius becomes abs(r).
    // Below half the chord: a warning and false. A zero or non-numeric
    // radius: false. A refusal changes nothing.
    bool SetRadiusKeepChord(double r);

    // The XOR-highlight drawing: the path points as one Bezier polyline.
    virtual void DrawPathAsBezier(const TDrawMode& mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // Grips at the arc's midpoint, start and end.
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The key points (through the virtual SnapKeyPoint).
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // Centre, arc midpoint, start, end: the first strictly within the
    // aperture. A degenerate arc has no centre to offer.
    bool SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    // The radial projection onto the circle when the arc is hit.
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    // The line taken as infinite; only points on the arc, in the circle's order.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    // Start, end and the arc midpoint strictly inside (a degenerate arc:
    // its three points).
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    TPosition2D GetStartPoint() const override;
    TPosition2D GetEndPoint() const override;
    // kind >= 2 moves all three points; else the start, end or midpoint grip
    // under from, and nothing when none is.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // Each point scaled; unequal factors give the circular arc through the
    // scaled points.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void EmptyHook() override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // The extent with the centre, whose key point is hit and snapped.
    TQueryExtent GetQueryExtent() const override;

    // Centre and the angles of the three points about it.
    struct TFrame {
        TPosition2D centre;
        double as = 0;
        double ae = 0;
        double am = 0;
        // The third point lies on the clockwise way from start to end.
        bool clockwise = false;
    };
    // The frame, remembered with the three points it came from, compared bit
    // for bit on every use (fields are written directly): drawing, paths and
    // hit tests of a kept arc skip the circle through three points.
    TFrame Frame() const;

protected:
    // False only when nothing the arc answers (centre, ends, the curve, a
    // chord's or sector's lines) can be within the aperture of the point: a
    // box test on the remembered extent before any trigonometry.
    bool MayReach(const TDrawMode& mode, const TPosition2D& point, double aperture) const;

private:
    void ComputeExtent(TBox2D& box) const;
    // The arc's own extent grown by the centre, remembered like the extent.
    TBox2D ReachBox() const;
    TExtentMemo<TExactPoints3> extentMemo_;
    TExtentMemo<TExactPoints3> reachMemo_;
    // Copies start empty.
    struct TFrameMemo {
        TFrameMemo() = default;
        TFrameMemo(const TFrameMemo&) {}
        TFrameMemo& operator=(const TFrameMemo&)
        {
            valid = false;
            return *this;
        }
        bool valid = false;
        std::uint64_t key[6] = {};
        TFrame frame;
    };
    mutable TFrameMemo frameMemo_;
};

// Signed sweep in radians: positive clockwise, negative counter-clockwise
// (equal end angles give -2 PI); 0 for a degenerate arc.
double ArcSweep(const CArc& arc);
// The point halfway along the arc (along the segments of a degenerate one).
TPosition2D ArcMidPoint(const CArc& arc);
// Sets the arc from the older centre-based form: counter-clockwise from start
// to end about centre, the third point at the middle of that arc. With both
// ends at the same angle the third point is left as it was.
void ArcFromCentre(CArc& arc, const TPosition2D& centre, const TPosition2D& startPoint,
                   const TPosition2D& endPoint);
