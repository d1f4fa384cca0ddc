// The rectangle entity, and the box that every box-shaped class (ellipse,
// rounded rectangle, texts, pictures, tables and several symbols) is built
// on.
//
// Four corners are stored: p2 opposite p1, p3 sharing the edges p1-p3 and
// p3-p2, p4 sharing p1-p4 and p4-p2. The outline runs p1 -> p4 -> p2 -> p3
// and back to p1; every operation that walks it uses that order. p1 -> p4 is
// the width direction, p1 -> p3 the height direction. The corners are
// transformed one by one and never recomputed from each other, so after a
// scale with different factors a rotated rectangle is a parallelogram and is
// treated as the four points it holds.
//
// Outline operations (drawing, segment snaps, break, fillet) go through a
// polygon of the corners in outline order, with the closing segment p3 -> p1;
// hit tests go through the four edges as lines.
//
// Record: int32 marker -1, the entity record, p1, p2, p3, p4 (two doubles
// each). A first int32 >= 0 is the older record without the rectangle
// marker. Derived classes write this record after their own marker.
#pragma once

#include <QRegion>

#include <array>
#include <memory>
#include <vector>

#include "entity/entity.h"

class CPolygon;

// A device rectangle given by two corners; right and bottom are the device
// points of p2, not an extent, so they may be left of or above left and top.
struct TDeviceBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CRectangle : public CEntity {
public:
    TPosition2D p1;
    TPosition2D p2;
    TPosition2D p3;
    TPosition2D p4;

    CRectangle();
    // Opposite corners: p1 = a, p2 = b, p3 = (a.x, b.y), p4 = (b.x, a.y).
    CRectangle(const TPosition2D& a, const TPosition2D& b);
    CRectangle(const TPosition2D& c1, const TPosition2D& c2, const TPosition2D& c3, const TPosition2D& c4);
    // p1 top-left (minX, maxY), p2 bottom-right, p3 bottom-left, p4
    // top-right. Gets the rectangle defaults like every other constructor:
    // an entity left with type code 0 could not be read back.
    explicit CRectangle(const TBox2D& box);
    // Attributes and corners; typeId is that of a new rectangle.
    CRectangle(const CRectangle& other);
    // Attributes and corners; typeId stays.
    CRectangle& operator=(const CRectangle& other);
    ~CRectangle() override;

    // The attributes (not typeId), then the four corners.
    void CopyFrom(const CRectangle& other);

    TPosition2D Corner1() const { return p1; }
    TPosition2D Corner2() const { return p2; }
    TPosition2D Corner3() const { return p3; }
    TPosition2D Corner4() const { return p4; }
    void SetCorners(const TPosition2D& c1, const TPosition2D& c2, const TPosition2D& c3, const TPosition2D& c4);
    // The corners in outline order: p1, p4, p2, p3.
    std::array<TPosition2D, 4> Outline() const { return {p1, p4, p2, p3}; }

    // Midpoint of p1 and p2.
    TPosition2D Centre() const { return (p1 + p2) * 0.5; }
    // Length of p1-p4.
    double Width() const { return p1.DistanceTo(p4); }
    // Length of p1-p3.
    double Height() const { return p1.DistanceTo(p3); }
    // Directions of p1 -> p4 and p1 -> p3. A side of no length takes its
    // direction from the other at a right angle (the second side 90 degrees
    // clockwise of the first); with both empty the first runs along +x.
    double FirstSideAngle() const;
    double SecondSideAngle() const;
    // p4 and p2 placed w from p1 and p3 along FirstSideAngle; p1 and p3 stay.
    void SetWidth(double w);
    // p3 and p2 placed h from p1 and p4 along SecondSideAngle; p1 and p4 stay.
    void SetHeight(double h);
    // All corners moved by to - from.
    void Translate(const TPosition2D& from, const TPosition2D& to);
    // Moves the edge a-b (two of this rectangle's corners, changed in place)
    // parallel to itself until its line passes through `to`.
    void MoveEdge(TPosition2D& a, TPosition2D& b, const TPosition2D& to);

    // A new polygon p1, p4, p2, p3 with this rectangle's attributes, name
    // included; its type code is the polygon's.
    std::unique_ptr<CPolygon> ToPolygon() const;
    // The midpoint of the edge under the point (the selection snapper's
    // midpoint snap for rectangles).
    bool SnapHitSegmentMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& out) const;
    // Removes the part of the outline between the feet of a and b when both
    // lie on one edge: a new open polyline with this rectangle's attributes
    // running once round from one foot to the other. Null when either point
    // misses the outline or their midpoint lies on no edge. This rectangle
    // is not changed.
    std::unique_ptr<CBreakLine> BreakBetweenPoints(const TDrawMode& mode, const TPosition2D& a,
                                                   const TPosition2D& b) const;
    // p1-p2 and p4-p3 in the entity's plain pen (no draw-kind pen).
    void DrawDiagonals(TDrawMode mode) const;
    // The device outline as a clip region, winding rule.
    QRegion CreateRegion(TDrawMode mode) const;
    // Device p1 (left, top) and p2 (right, bottom).
    TDeviceBox DeviceBox(const TDrawMode& mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // The outline polygon: fill and outline by the draw kind's rules.
    void Draw(TDrawMode mode) const override;
    // Squares at the corners, circles at the edge midpoints.
    void DrawGrips(TDrawMode mode) const override;
    // Blue dash-dot-dot edges in the normal kind, whatever the entity's pen
    // and the mode's kind.
    void DrawBoxFrame(const TDrawMode& mode) const override;
    // The edges p1-p4, p4-p2, p3-p2, p1-p3 at the caller's aperture; the
    // interior is no hit.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // Corners p1, p2, p3, p4, then the midpoints of p1-p4, p1-p3, p3-p2,
    // p4-p2: the first strictly within a circle of the aperture.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    bool SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    // Edges in outline order; the last one answers (p3, p1).
    bool HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                    TPosition2D& b) const override;
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    bool SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                           TPosition2D& foot) const override;
    // The crossings with the four edge lines, beyond the edges' ends too.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    // kind >= 2 translates. Else a corner grip drags that corner with its two
    // edges kept parallel (the opposite corner stays), an edge midpoint grip
    // moves that edge parallel, and anything else translates.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    // The pieces of the outline polygon's fillet, as it returns them.
    std::vector<std::unique_ptr<CEntity>> Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                 const TPosition2D& tangent2, const TPosition2D& onArc) override;
    void EmptyHook() override;
    // Corners and edge midpoints of the axis-aligned box of p1 and p2 within
    // 0.5.
    bool MatchKeyPoint(TPosition2D& point) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
