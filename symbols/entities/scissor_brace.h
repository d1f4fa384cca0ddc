// The scissor brace: two crossing brace bars along the diagonals of a
// rectangle, each a double line closed by its end caps. The rectangle
// outline itself is never drawn but is picked and gripped like any
// rectangle's; the bars are picked at the double line's default width,
// whatever their drawn width.
//
// Record: int32 marker 0 (the only one accepted), the rectangle record,
// braceHalfWidth (double).
#pragma once

#include <array>
#include <memory>

#include "entity/rectangle.h"
#include "symbols/entities/double_line.h"

class CJianDaoCheng : public CRectangle {
public:
    // Half the width of each bar.
    double braceHalfWidth = 0.5;

    CJianDaoCheng();
    // The corners only: the attributes are the defaults.
    explicit CJianDaoCheng(const CRectangle& box);
    CJianDaoCheng(const CJianDaoCheng& other);
    CJianDaoCheng& operator=(const CJianDaoCheng& other);
    ~CJianDaoCheng() override;

    // Attributes and corners, then the half-width.
    void CopyFrom(const CJianDaoCheng& other);
    // The bar along p1-p2 (first) or p3-p4 as drawn: the brace's attributes
    // and twice the half-width.
    CDBbreakLine Bar(int which) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    // The rectangle's defaults, then type, caption and half-width.
    void SetDefaults() override;
    // The two bars, in every draw kind.
    void Draw(TDrawMode mode) const override;
    // The rectangle's edges, then each diagonal as a double line of the
    // default width.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The rectangle's drag; the half-width stays.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    // The half-width follows the mean of the two factors.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // The corners, the drawn bars and the bars the hit test looks at.
    TQueryExtent GetQueryExtent() const override;

private:
    // What the bars draw, kept until the record changes; copies start empty.
    mutable TRecordMemo<std::array<TDoubleLineParts, 2>> barsMemo_;
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
};
