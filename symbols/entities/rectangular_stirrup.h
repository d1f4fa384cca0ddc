// The rectangular stirrup: the rectangle's outline with two short straight
// hooks at its hook corner p4. Each hook starts hookSetback from p4 along
// one of the two edges that meet there (p4-p1 and p4-p2) and runs
// hookLength along the bisector of that corner into the rectangle; neither
// size is clamped to the sides.
//
// Drawn through its pieces (outline, two hooks); hit test, window test,
// extent, grips and drags are the rectangle's, so a hook away from the
// outline is not hit. The query extent takes the hooks in, wherever they
// reach.
//
// Record: int32 marker 0, the rectangle record, hookLength, hookSetback
// (doubles).
#pragma once

#include <memory>

#include "entity/rectangle.h"
#include "symbols/entities/rebar_pieces.h"
#include "entity/query_extent_memo.h"

class CRectangleGangjin : public CRectangle {
public:
    double hookLength = 5.0;
    // From the hook corner to each hook's start, along its edge.
    double hookSetback = 2.0;

    CRectangleGangjin();
    // The corners of the rectangle, in order.
    explicit CRectangleGangjin(const CRectangle& corners);
    // An exact copy, type code included (the rectangle's own copy would
    // make it a rectangle's).
    CRectangleGangjin(const CRectangleGangjin& other);
    CRectangleGangjin& operator=(const CRectangleGangjin& other);
    ~CRectangleGangjin() override;

    void CopyFrom(const CRectangleGangjin& other);

    // The outline, the hook on edge p1-p4, the hook on edge p2-p4.
    void ExplodeGangjin(TRebarPieces& pieces) const;
    // Those pieces, kept until the record changes: what draws, hit tests
    // and extents ask.
    const TRebarPieces& Pieces() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    // Both hook sizes follow the mean factor.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    TQueryExtent GetQueryExtent() const override;

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
    mutable TPiecesMemo piecesMemo_;
};
