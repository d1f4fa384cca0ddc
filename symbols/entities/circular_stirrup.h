// The circular stirrup: a full ring about the line's start (the centre)
// through its end (the ring point), with two bent hooks standing hookAngle
// either side of the ring point. Each hook is a semicircle of radius
// |hookRadius| whose diameter lies on a radius of the ring, from the ring
// 2|hookRadius| inwards; the two bulge away from each other.
//
// Drawn, hit, window-tested and measured through its pieces (ring, hooks);
// grips, snaps, drags, rotation and mirroring are the line's (the hooks are
// symmetric about the centre-ring point line, so a mirror changes no field).
//
// Record: int32 marker 0, the line record, hookRadius, hookAngle (doubles).
#pragma once

#include <memory>

#include "entity/line.h"
#include "symbols/entities/rebar_pieces.h"
#include "entity/query_extent_memo.h"

class CCircleGangjin : public CLine {
public:
    // Only the magnitude is used.
    double hookRadius = 2.0;
    // Radians from the ring point to each hook.
    double hookAngle = 0.0;

    CCircleGangjin();
    CCircleGangjin(const TPosition2D& centre, const TPosition2D& ringPoint);
    ~CCircleGangjin() override;

    void CopyFrom(const CCircleGangjin& other);

    // The ring, the counter-clockwise hook, the clockwise hook.
    void ExplodeGangjin(TRebarPieces& pieces) const;
    // Those pieces, kept until the record changes: what draws, hit tests
    // and extents ask.
    const TRebarPieces& Pieces() const;
    // The ring radius, never negative.
    double GetRadius() const;
    // The ring point moves along its own direction from the centre to
    // distance x (a negative x puts it on the other side); the centre stays.
    void SetRadius(double x);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    // hookRadius follows the mean factor; hookAngle stays.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // The hook turned by `side` x hookAngle from the ring point; side +1 or
    // -1. Null for a hook radius of 0 or not a number.
    std::unique_ptr<CEntity> Hook(double side) const;

public:
    TQueryExtent GetQueryExtent() const override;

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
    mutable TPiecesMemo piecesMemo_;
};
