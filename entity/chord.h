// The chord shape: an arc closed by the straight line between its ends. It
// keeps the arc's three points, record and editing; the closing line is never
// stored but made from start and end whenever it is needed, so it always
// follows the points.
//
// Its outline is one figure: the arc from start through onArc to end, then
// back along the line to start. A degenerate arc (collinear or coincident
// points) is straight segments that already cover the line between its
// ends, so such a chord has no closing line and acts as its arc throughout;
// an arc whose ends coincide adds nothing to a path.
//
// Record: the arc's record, under its own type code.
#pragma once

#include "entity/arc.h"
#include "entity/line.h"

class CChord : public CArc {
public:
    CChord();
    CChord(const TPosition2D& startPoint, const TPosition2D& endPoint, const TPosition2D& pointOnArc);
    // Attributes and points; typeId is that of a new chord.
    CChord(const CChord& other);
    CChord& operator=(const CChord& other) = default;
    ~CChord() override;

    // The closing line start -> end as a new default line.
    CLine ChordLine() const { return CLine(start, end); }
    // False for a degenerate arc, whose segments lie over that line.
    bool HasClosingLine() const { return !IsDegenerate(); }

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    // The arc, then the line back to the start, continuing one figure.
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // The closing line first, then the arc.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The arc's radial projection, else the foot on the closing line.
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    // The arc's points, then the crossing with the infinite line through the
    // ends (unless parallel, or either line has no length).
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
};
