// The portal frame: a scaffold door frame drawn as tubes inside a
// rectangle. Two uprights run along the side edges, a top bar just below the
// top edge, two inner posts a quarter of the width in bend into arches that
// meet the uprights, with up to two rungs each side, foot stubs near the
// bottom, a lower bar between the inner posts and a centre post up to the
// top bar.
//
// Everything is placed along the frame's own axes: across is p1 -> p4, down
// is p1 -> p3, so moving a corner, rotating or mirroring carries the whole
// frame. Only the corners and the radii are stored; the tubes (temporary
// double lines and mixed polylines) are rebuilt at every draw. Picking,
// grips, snapping and the extent are the rectangle's: the frame is selected
// on its outline.
//
// Record: int32 marker 0 (the only one accepted), the rectangle record,
// uprightRadius, spareRadiusX, topBarRadius, spareRadiusY (doubles).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "entity/rectangle.h"
#include "entity/query_extent_memo.h"

class CMenjia : public CRectangle {
public:
    // Half the width of every tube but the top bar.
    double uprightRadius = 0.5;
    // Kept, scaled and saved; nothing draws with it.
    double spareRadiusX = 0.5;
    // Half the width of the top bar.
    double topBarRadius = 0.5;
    // Kept, scaled and saved; nothing draws with it.
    double spareRadiusY = 0.5;

    CMenjia();
    // The rectangle's attributes and corners, then the frame's type, caption
    // and radii.
    explicit CMenjia(const CRectangle& box);
    CMenjia(const CMenjia& other);
    CMenjia& operator=(const CMenjia& other);
    ~CMenjia() override;

    // Attributes and corners, then the four radii.
    void CopyFrom(const CMenjia& other);

    // Sizes along the frame's axes (h = |p1 p3|, w = |p1 p4|).
    double TopBarInset() const;
    double LowerBarDrop() const;
    double QuarterWidth() const;
    double HalfWidth() const;
    double ArchFootDepth() const;
    double InnerPostDepth() const;
    // The two ends of the top bar's centre line, between the uprights' inner
    // edges.
    void TopBarEnds(TPosition2D& a, TPosition2D& b) const;
    // Right arch curve, post outline, left arch curve of the left inner
    // post: one open outline end to end. Empty when the post has no depth.
    std::vector<std::unique_ptr<CEntity>> BuildLeftBrace() const;
    // Every tube as the temporary entity that draws it, in drawing order
    // (uprights, top bar, the two brace outlines, rungs, foot stubs, lower
    // bar, centre post), with the frame's attributes; the entity lives only
    // for the call.
    void ForEachMember(const std::function<void(const CEntity&)>& visit) const;
    // Copies of those members, kept until the record changes: what draws
    // and extents ask.
    const TOwnedEntityList& Members() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    // Type, caption and radii only: corners and attributes stay.
    void SetDefaults() override;
    // The tubes; the XOR highlight kind draws the rectangle only.
    void Draw(TDrawMode mode) const override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // The corners and every tube: the uprights' outer sides lie outside
    // the rectangle.
    TQueryExtent GetQueryExtent() const override;

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
    mutable TPiecesMemo membersMemo_;
};
