// The straight rebar: a bar between two points (the line's start and end)
// with a hook at the start, the end, both or neither, each bent (a
// semicircle bulging beyond its end) or straight (a tick across the bar).
// Both hooks turn to the same side: left of start -> end for a positive
// hookRadius, right for a negative one.
//
// The bar is drawn, hit, window-tested and measured through its pieces
// (rebar_pieces.h); grips, snaps and drags are the line's and know nothing
// of the hooks.
//
// Record: int32 marker 0 (the only one there is), the line record,
// hookRadius (double), hookEnds, hookKind (int32 each).
#pragma once

#include <cstdint>
#include <memory>

#include "entity/line.h"
#include "symbols/entities/rebar_pieces.h"

class CGangjin : public CLine {
public:
    // Signed: the magnitude is the bent hook's radius, the sign its side.
    double hookRadius = 2.0;
    // 0 both ends, 1 start only, 2 end only, anything else none.
    std::int32_t hookEnds = 0;
    // 0 bent, 1 straight, anything else none.
    std::int32_t hookKind = 0;

    CGangjin();
    CGangjin(const TPosition2D& startPoint, const TPosition2D& endPoint);
    ~CGangjin() override;

    // Both points and the attributes, then the three hook fields.
    void CopyFrom(const CGangjin& other);

    // The bar, then the start hook and the end hook where there are any.
    void ExplodeGangjin(TRebarPieces& pieces) const;
    // Those pieces, kept until the record changes: what draws, hit tests
    // and extents ask.
    const TRebarPieces& Pieces() const;
    // A new hook piece with the rebar's attributes; null for a hook kind
    // other than 0 and 1, and for a radius of 0 or not a number (the hook
    // would have no size).
    std::unique_ptr<CEntity> StartHook() const;
    std::unique_ptr<CEntity> EndHook() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    // The hooks turn to the mirrored side.
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // hookRadius follows the mean factor.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // The hook at `at`, bulging along `outwards` (the bar's direction away
    // from that end).
    std::unique_ptr<CEntity> HookAt(const TPosition2D& at, double outwards) const;
    mutable TPiecesMemo piecesMemo_;
};
