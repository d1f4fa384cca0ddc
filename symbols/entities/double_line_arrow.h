// The wide arrow: a double-line shaft along a polyline with a head at its
// start, its end or both. The arrow adds drawing, extent, equality, copy
// and record; hit tests, snaps, grips, the shaft's fill, vertex edits and
// transforms are the double line's, on the whole centre line at the stored
// width, so the heads are neither hit nor snapped.
//
// Drawing works out the drawn width w (0 for a single-line arrow) and the
// head length L the shaft gives up at each headed end: headLength for a
// closed head; for an open head only as far as the sides meet the barbs.
// Heads are drawn first, then the shortened shaft as a double line; what
// is drawn is kept until the record changes.
//
// Record: int32 marker -1, the double-line record (its own marker and older
// layouts), int32 arrowPosition, double headAngle, double headLength, then
// one byte each for headFilled, headClosed and singleLineArrow. A first
// int32 of 0 or more is no arrow record: a read error.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "symbols/entities/double_line.h"

class CArrowDBLine : public CDBbreakLine {
public:
    // 0 head at the start, 1 at the end, 2 at both. Other values (from a
    // file only) draw the shaft without heads.
    std::int32_t arrowPosition = 1;
    // Full opening of the head in degrees.
    double headAngle = 45.0;
    // Tip to base along the segment, mm on paper.
    double headLength = 8.0;
    bool headFilled = true;
    // A closed outline open only where the shaft joins; else two barbs.
    bool headClosed = true;
    bool singleLineArrow = false;

    using THeadOutline = std::array<TPosition2D, 5>;

    CArrowDBLine();
    explicit CArrowDBLine(std::vector<TPosition2D> points);
    CArrowDBLine(const CArrowDBLine& other);
    ~CArrowDBLine() override;

    // The double line's fields, then the six arrow fields.
    void CopyFrom(const CArrowDBLine& source);
    // singleLineArrow, or a width within 1e-8 of 0.
    bool IsSingleLine() const;
    // The width the shaft and the heads are drawn with.
    double DrawnWidth() const;
    // How far the shaft stops short of a tip (may be negative for a closed
    // head of negative length; the shaft gives up its absolute value).
    double HeadCut() const;
    // P3, P1, tip, P2, P4 of the head on the segment: P1 and P2 end the
    // barbs on the base, P3 and P4 are where the shaft's sides meet it.
    THeadOutline StartHeadOutline(const CLine& segment) const;
    THeadOutline EndHeadOutline(const CLine& segment) const;
    void DrawStartHead(const CLine& firstSegment, const TDrawMode& mode) const;
    void DrawEndHead(const CLine& lastSegment, const TDrawMode& mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The double line's equality, the position, angle and length within
    // 1e-8 and the three flags.
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    // The open double line over the whole centre line, and the heads drawn.
    void GetExtent(TBox2D& box) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // A head as drawn: the closed head's fill, then its rim or the barbs.
    struct THeadParts {
        std::optional<CPolygon> fill;
        CBreakLine line;
        void Draw(const TDrawMode& mode) const;
    };
    // Heads in drawing order, then the shortened shaft; and what the
    // extent is made of: the whole double line's box (none without sides)
    // and the finite heads' points.
    struct TArrowParts {
        std::vector<THeadParts> heads;
        TDoubleLineParts shaft;
        bool hasSegments = false;
        std::optional<TBox2D> bodyBox;
        std::vector<TPosition2D> headPoints;
    };

    THeadOutline HeadOutline(const CLine& segment, bool atStart) const;
    // Nothing for a head with a point at infinity.
    std::optional<THeadParts> HeadParts(const THeadOutline& outline) const;
    void BuildParts(TArrowParts& parts) const;
    const TArrowParts& Parts() const;
    // Kept until the record changes; copies start empty.
    mutable TRecordMemo<TArrowParts> partsMemo_;
};
