// The break symbol: a straight line interrupted in its middle by one zigzag
// lying across it, drawn once or as two parallel copies with the band
// between them filled with the entity's brush.
//
// The zigzag is worked out from the two ends at every draw, grip and hit:
// it is centred on the midpoint, zigzagLength long and zigzagHeight high
// (absolute values). Picking looks at the single centre zigzag as a double
// line of the default width, whatever the number of copies; snapping, the
// extent and window selection are the straight line's.
//
// Record: int32 marker 0 (the only one accepted), the line record,
// zigzagLength, zigzagHeight, lineSpacing (doubles), lineCount (int32),
// four reserved bytes (written 0, ignored on reading).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/line.h"
#include "entity/query_extent_memo.h"

class CZheDuanLine : public CLine {
public:
    double zigzagLength = 10.0;
    double zigzagHeight = 10.0;
    // Between the two copies.
    double lineSpacing = 6.0;
    // 1 one zigzag line, 2 two with a filled band, anything else nothing.
    std::int32_t lineCount = 2;

    CZheDuanLine();
    // The line's two ends; the attributes are the defaults.
    explicit CZheDuanLine(const CLine& line);
    CZheDuanLine(const CZheDuanLine& other);
    CZheDuanLine& operator=(const CZheDuanLine& other);
    ~CZheDuanLine() override;

    // Ends and attributes, then the four fields.
    void CopyFrom(const CZheDuanLine& other);
    // Appends the six points of one zigzag line from a to b: a, the
    // zigzag's start on the line, the peak on the left, the peak on the
    // right, the zigzag's end on the line, b. Longer than |ab|, the zigzag
    // folds back past the ends.
    void ZigzagPoints(const TPosition2D& a, const TPosition2D& b, std::vector<TPosition2D>& out) const;
    std::vector<TPosition2D> Zigzag() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    // Type, caption and the four fields; the ends stay.
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    // The centre zigzag dash-dot-dot with its vertex and midpoint grips.
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // The zigzag's ends set its length, its peaks its height; the rest is
    // the line's drag.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // The ends, the zigzag with its picked band and both drawn copies.
    TQueryExtent GetQueryExtent() const override;

private:
    // The two copies' zigzags, left of the line first.
    void CopyZigzags(std::vector<TPosition2D>& left, std::vector<TPosition2D>& right) const;

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
};
