// The railway: a narrow double line drawn as alternating black and white
// strips of a fixed length along the track. Everything but the drawing and
// the strip length (hit tests, grips, snaps, vertex editing, extent,
// transforms) is the double line's; the railway's own pen and brush are
// never used, and the strip length takes no part in equality or scaling.
//
// Record: int32 marker -1, the double line's record, double segmentLength.
// Any negative marker is read as -1; 0 or more is refused.
#pragma once

#include <cstdint>
#include <vector>

#include "entity/line.h"
#include "symbols/entities/double_line.h"

// The strips of one track segment that a draw looks at.
struct TRailStrips {
    // Strips in the segment; the colour after it follows from the count.
    std::int64_t count = 0;
    // The strip length drawn: the record's, or longer where the segment
    // holds more strips than a double can number.
    double step = 0.0;
    // Strips first..through (from 0) are visited, and the last one always;
    // none besides when through < first.
    std::int64_t first = 0;
    std::int64_t through = -1;
    // Strips thinner than a pixel: the segment is drawn as one band of the
    // colour black and white mix to instead.
    bool band = false;
};

class CTielu : public CDBbreakLine {
public:
    double segmentLength = 6.0;

    CTielu();
    explicit CTielu(const std::vector<TPosition2D>& points);
    CTielu(const CTielu& other);
    ~CTielu() override;

    void CopyFrom(const CTielu& source);
    // The strips of one track segment between side segments s1 and s2, in
    // s1's direction, starting with the colour `black` names; the flag ends
    // up naming the colour of the next strip.
    void DrawSegmentStrip(const CLine& s1, const CLine& s2, bool& black, const TDrawMode& mode) const;
    // What a draw with `mode` looks at on each track segment: no more strips
    // than the clip box can show a pixel wide.
    std::vector<TRailStrips> VisitedStrips(const TDrawMode& mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The double line's equality; the strip length is not compared.
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    // The double line's, grown by where the strips reach: they step along
    // side 2 by side 1's direction and length, so at a corner they run past
    // the end of the shorter side.
    TQueryExtent GetQueryExtent() const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // The side segments the strips run between, kept until the record
    // changes; copies start empty.
    struct TRailSides {
        std::vector<CLine> side1, side2;
    };
    const TRailSides& Sides() const;
    mutable TRecordMemo<TRailSides> sidesMemo_;
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
};
