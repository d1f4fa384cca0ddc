// The L-shaped stirrup: one bar round an L made of a vertical leg along a
// side edge of the rectangle and a horizontal leg along its bottom edge
// (p3-p2), both ends finishing in bent hooks where the legs overlap. The
// rectangle gives the overall size: W = |p1 p4| along the length, H =
// |p1 p3| across it. side 0 puts the vertical leg on p1-p3 (a left L),
// side 1 on p4-p2 (a right L); any other side gives no bar at all.
//
// Drawn and hit through its pieces (first hook, bar, second hook); window
// test, extent and corner drags are the rectangle's. Two grips of its own
// set the leg sizes: the top of the vertical leg's inner side and the top
// of the horizontal leg at its far end. The setters and those grips keep
// verticalLegWidth <= W and horizontalLegHeight <= H; corner drags do not.
//
// Record: int32 marker 0, the rectangle record, verticalLegWidth,
// horizontalLegHeight, hookRadius (doubles), side (int32).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/rectangle.h"
#include "symbols/entities/rebar_pieces.h"
#include "entity/query_extent_memo.h"

class CLGangjin : public CRectangle {
public:
    // Magnitudes are used by the geometry.
    double verticalLegWidth = 10.0;
    double horizontalLegHeight = 10.0;
    double hookRadius = 2.0;
    std::int32_t side = 0;

    CLGangjin();
    // The corners in order, legs half the length and half the width.
    explicit CLGangjin(const CRectangle& corners);
    // An exact copy, type code included (the rectangle's own copy would
    // make it a rectangle's).
    CLGangjin(const CLGangjin& other);
    CLGangjin& operator=(const CLGangjin& other);
    ~CLGangjin() override;

    void CopyFrom(const CLGangjin& other);

    // Appends the bar's seven vertices for side 0 or 1 (the bar's first
    // end, the vertical leg's inner top, three corners, the horizontal
    // leg's far top, the bar's last end); nothing for another side.
    void GetKeyPoints(std::vector<TPosition2D>& points, int whichSide) const;
    // The first hook, the bar, the second hook.
    void ExplodeGangjin(TRebarPieces& pieces) const;
    // Those pieces, kept until the record changes: what draws, hit tests
    // and extents ask.
    const TRebarPieces& Pieces() const;
    // Length along p1 -> p4 (p1 and p3 stay); the vertical leg shrinks to it.
    void SetLength(double value);
    // Width along p1 -> p3 (p1 and p4 stay); the horizontal leg shrinks to it.
    void SetWidth(double value);
    void SetVerticalLegWidth(double value);
    void SetHorizontalLegHeight(double value);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    // Squares at the five inner key points.
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The two leg grips, then the rectangle's.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // A leg grip sets its leg's size from the pointer's distance to the
    // leg's outer edge; anything else is the rectangle's drag.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    // A left L becomes a right L; the corners are renamed so that p1 -> p4
    // runs along the length again.
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // Legs by their own axis' factor, the hook by the mean.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    TQueryExtent GetQueryExtent() const override;

private:
    std::vector<TPosition2D> KeyPoints() const;

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
    mutable TPiecesMemo piecesMemo_;
};
