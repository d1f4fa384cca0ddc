// The double line: two parallel lines that follow a polyline centre line at
// a fixed distance (walls, parallel lines, and the shaft of the wide
// symbols: arrow, road, connector, railway). Only the centre line and the
// width are stored; both sides are worked out again (OffsetPolyline) by every
// operation that needs them, and each operation runs the polyline or polygon
// operation on the centre line or on a temporary polyline built from a side.
// Drawing alone keeps what it draws until the record changes.
//
// The right side lies width / 2 to the right of the direction of travel, the
// left side is its reflection through each centre vertex; a negative width
// swaps them and changes nothing else.
//
// Operations not listed here (midpoint snaps, segment hits, window test,
// grip drag, transforms, deletion, break, path) are the polyline's and work
// on the centre line only; width never scales. The whole family refuses the
// fillet.
//
// Record: int32 marker -2, the polyline record, double width, then one byte
// each for closed, startCap and endCap. Marker -1 lacks endCap; a first int32
// of 0 or more is the oldest layout: the polyline record and width only.
// Fields a layout lacks keep the defaults of the object being read, so a
// derived class reading through Load keeps its own defaults.
#pragma once

#include <memory>
#include <vector>

#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/query_extent_memo.h"

// What a double line draws, worked out once from its centre line: the fill
// rings, both sides as chains and the closing lines or caps, each carrying
// the attributes the drawing gives it. Width 0 keeps only the centre line.
class TDoubleLineParts {
public:
    // `owner` lends its pen, brush and (for the fill) every attribute.
    void Build(const CEntity& owner, const std::vector<TPosition2D>& centre, double width, bool closed,
               bool startCap, bool endCap);
    // Fill (unless XOR highlight), then the lines; as the double line draws.
    void Draw(const TDrawMode& mode) const;
    void Fill(const TDrawMode& mode) const;

private:
    bool zeroWidth_ = false;
    std::vector<CPolygon> fills_;
    std::vector<CBreakLine> chains_;
    std::vector<CLine> ends_;
};

class CDBbreakLine : public CBreakLine {
public:
    double width = 2.0;
    // The centre line is a ring: its closing segment counts for the sides,
    // fill, hit tests, grips and vertex insertion; the caps do not draw.
    bool closed = false;
    bool startCap = true;
    bool endCap = true;

    CDBbreakLine();
    explicit CDBbreakLine(std::vector<TPosition2D> points);
    CDBbreakLine(const CDBbreakLine& other);
    ~CDBbreakLine() override;

    // Attributes and vertices, then width, closed and both caps.
    void CopyFrom(const CDBbreakLine& source);
    void GetCaps(bool& start, bool& end) const
    {
        start = startCap;
        end = endCap;
    }
    void SetCaps(bool start, bool end)
    {
        startCap = start;
        endCap = end;
    }
    // The two sides, one vertex per centre vertex; both empty below two
    // centre vertices.
    void ComputeSides(std::vector<TPosition2D>& right, std::vector<TPosition2D>& left) const;
    // Width 0 to 8 decimals: drawn as the plain centre line.
    bool HasZeroWidth() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The polyline's equality, widths alike to 8 decimals, equal flags.
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // Fill (unless XOR highlight), both sides, then the closing lines or the
    // caps; width 0 draws the centre line as a polyline and nothing else.
    void Draw(TDrawMode mode) const override;
    // The band between the sides (and, closed, the stretch along the
    // closing segment), filled by the polygon rules without an outline.
    void FillInterior(const TDrawMode& mode) const override;
    // The centre line's grips (as a polygon's when closed).
    void DrawGrips(TDrawMode mode) const override;
    // Right side, left side, centre line; closed: as polygons, which hit at
    // PickAperture whatever aperture is given.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // Any key point of the centre line or the sides; dragging one that is
    // not the centre line's moves nothing.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // The centre line's vertices and midpoints first, then the right side's
    // key points, then the left side's.
    bool SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    // Right side, centre line, left side.
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    bool SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                           TPosition2D& foot) const override;
    // The centre line only (its closing segment too when closed).
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    // The box of both sides; unchanged below two centre vertices.
    void GetExtent(TBox2D& box) const override;
    // On the centre line; closed: a foot on the closing segment is appended
    // after the last vertex.
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // No pieces: double lines are never filleted.
    std::vector<std::unique_ptr<CEntity>> Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                 const TPosition2D& tangent2, const TPosition2D& onArc) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // Remembered for drawing until the record changes; copies start empty.
    const TDoubleLineParts& Parts() const;
    mutable TRecordMemo<TDoubleLineParts> partsMemo_;
};
