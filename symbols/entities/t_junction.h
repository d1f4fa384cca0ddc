// The T-junction: a through road p0-p2-p1 with a side road p2-p3 meeting it
// at the centre p2, drawn as three kerb corners built like the crossroad's:
// the far kerb of the through road, then the two corners of the side road.
// Its distance grips follow the true arm directions.
#pragma once

#include "symbols/entities/crossroad.h"

class CDBThreefork : public CDBCross {
public:
    CDBThreefork();
    // Takes the points only when there are exactly four.
    explicit CDBThreefork(const std::vector<TPosition2D>& points);
    CDBThreefork(const CDBThreefork& other);
    ~CDBThreefork() override;

    // At |cornerDistance| from the centre towards p0, p1 and p3.
    std::vector<TPosition2D> CornerGripPoints() const override;
    int JunctionPointCount() const override { return 4; }

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    // kind >= 2 translates; an arm end moves freely; else a distance grip
    // sets the corner distance (never beyond the shortest arm).
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;

protected:
    std::vector<int> ArmEnds() const override { return {0, 1, 3}; }
    // The lines from the centre to p0, p1, p3.
    bool HitAxes(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
};
