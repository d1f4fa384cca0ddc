// The enclosure-wall or edge line: an open polyline whose every segment
// carries a row of short ticks on one side, with an optional small
// rectangle capping each end. Only the vertices and the parameters are
// kept; the ticks and end rectangles are derived at every draw, so grips,
// hit tests, snapping, extent and every transform are the polyline's.
//
// Ticks stand at the offsets s, 2s, 3s ... (s = tickSpacing) along each
// segment, strictly below its length - s; odd ones tickLength1 long, even
// ones tickLength2, each turned tickAngle counter-clockwise from the
// segment's direction (the default pi/2: to the left of travel). They
// restart on every segment. A segment of 2s or less has none; a spacing of
// 0 or less draws the segments without ticks.
//
// endSymbolMode: 0 rectangles at both ends, 1 start only, 2 end only,
// anything else none. Each rectangle lies beyond its end vertex, w along
// the end segment and h across it, centred on the line, outlined with the
// entity's pen and filled with its brush; ticks and the line never are.
//
// Record (writes layout -2): int32 marker, the polyline record, doubles
// tickSpacing, tickLength1, spareValue1, tickLength2, spareValue2,
// tickAngle, two doubles written 0.0 and skipped, int32 endSymbolMode,
// doubles startSymbolWidth, startSymbolHeight, endSymbolWidth,
// endSymbolHeight. Layout -1 and records without the marker hold, after
// endSymbolMode, for each end an int32 type code and, when it is above 0,
// an entity record of that type (read and dropped) followed by the end's
// width and height.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/polyline.h"

class CBYBreakLine : public CBreakLine {
public:
    double tickSpacing = 4.0;
    double tickLength1 = 2.0;
    // Carried along (copied, compared, saved) and used for nothing else.
    double spareValue1 = 0.0;
    double tickLength2 = 2.0;
    double spareValue2 = 0.0;
    // Radians.
    double tickAngle = 0.0;
    std::int32_t endSymbolMode = 0;
    double startSymbolWidth = 1.0;
    double startSymbolHeight = 4.0;
    double endSymbolWidth = 1.0;
    double endSymbolHeight = 4.0;

    CBYBreakLine();
    explicit CBYBreakLine(std::vector<TPosition2D> points);
    // Everything, typeId included.
    CBYBreakLine(const CBYBreakLine& other);
    CBYBreakLine& operator=(const CBYBreakLine&) = delete;
    ~CBYBreakLine() override;

    // Vertices and attributes, typeId and name, then every own field.
    void CopyFrom(const CBYBreakLine& other);

    // Ticks one Draw draws at most over all segments: ticks of a damaged
    // record that all reach the view (lengths of 1e304) stay bounded work.
    static constexpr std::int64_t kMaxTicksPerDraw = std::int64_t(1) << 18;

    // The segment p -> q and its ticks at the given spacing; only in the
    // normal and highlight kinds. A tick of a length that is not a number
    // or infinite is not drawn, nor any tick at such an angle. With a budget, each tick drawn takes one
    // from it and none is drawn once it is spent.
    void DrawSegmentTicks(const TPosition2D& p, const TPosition2D& q, double spacing, const TDrawMode& view,
                          std::int64_t* budget = nullptr) const;
    // The end rectangles endSymbolMode asks for; nothing below two vertices.
    void DrawEndSymbols(const TDrawMode& view) const;
    // How far ticks and end rectangles reach from the vertices' box.
    double DecorationReach() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // Kinds 0 and 3: segments, ticks and end rectangles; kinds 1 and 4: a
    // square grip at every vertex; other kinds nothing.
    void Draw(TDrawMode mode) const override;
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    // The vertices only: the ticks keep their side of the direction of
    // travel.
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // The vertices' box grown by the decorations' reach.
    TQueryExtent GetQueryExtent() const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
