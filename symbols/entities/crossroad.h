// The crossroad: two roads of one width crossing at a centre, drawn as four
// kerb corners, one between each pair of neighbouring arms. Vertices: arm
// ends p0, p1, p3, p4 clockwise about the centre p2 with y up (the tool's
// west, north, east, south), so that each arm end through the centre to
// the next turns left; in the other order the kerbs cross the roads. The
// roads run p0-p2-p3 and p1-p2-p4. Each kerb corner is the left side of a
// temporary three-point road from one arm end through the centre to the
// next, with the corner distance shared by all four corners.
//
// Record: int32 marker 0, the double line's record, double cornerDistance.
// Any other marker is refused.
#pragma once

#include <array>

#include "symbols/entities/road_line.h"

class CDBCross : public CDBLineArc {
public:
    double cornerDistance = 8.0;

    // Empty vertex list, the defaults.
    CDBCross();
    // Takes the points only when there are exactly five.
    explicit CDBCross(const std::vector<TPosition2D>& points);
    CDBCross(const CDBCross& other);
    ~CDBCross() override;

    // The double line's part (attributes, vertices, width, flags) and the
    // corner distance.
    void CopyFrom(const CDBCross& source);
    // The kerb corner between arm ends a and b about the centre.
    void BuildKerbCorner(TRoadPieces& pieces, const TPosition2D& a, const TPosition2D& b) const;
    // At |cornerDistance| from the centre: towards p0, then turned by a
    // quarter, a half and three quarters of a turn.
    virtual std::vector<TPosition2D> CornerGripPoints() const;
    // The vertex count the junction needs: five here.
    virtual int JunctionPointCount() const { return 5; }
    bool HasJunctionPoints() const { return VertexCount() == JunctionPointCount(); }

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void DrawGrips(TDrawMode mode) const override;
    // A kerb piece, else a road axis (HitAxes).
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // A vertex, else a distance grip.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // kind >= 2 translates; a distance grip sets the corner distance (never
    // beyond the shortest arm); an arm end slides along its axis, never to
    // within the corner distance of the centre. The centre stays.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // A kerb corner between each arm end and the next, the last with the
    // first.
    void DrawRoad(TRoadPieces& pieces) const override;

protected:
    const TPosition2D& Centre() const { return vertices[2]; }
    // The arm ends, in kerb order.
    virtual std::vector<int> ArmEnds() const { return {0, 1, 3, 4}; }
    // The road axes p0-p3 and p1-p4 (the junction points are there).
    virtual bool HitAxes(const TDrawMode& mode, const TPosition2D& point, double aperture) const;
    // Smallest distance from the centre to an arm end.
    double ShortestArm() const;
    // The distance grip under `from` sets the corner distance from the foot
    // of `to` on its axis; false when none is there.
    bool DragCornerGrip(double tolerance, const TPosition2D& from, const TPosition2D& to);
};
