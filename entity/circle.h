// The full circle: a centre and a radius in drawing millimetres. The radius
// is not checked; zero or negative values can be stored and are kept, and
// every query still answers (a circle without a positive radius meets no
// line).
//
// Grips and drags use the four axis points W, E, N, S (centre -/+ radius
// along x and y) and the centre.
//
// Record: int32 marker -1, the entity record, centre (two doubles), radius
// (double). A first int32 >= 0 is the older record without the circle marker.
#pragma once

#include <QRegion>

#include "entity/entity.h"

class CCircle : public CEntity {
public:
    TPosition2D centre;
    double radius = 0.0;

    CCircle();
    CCircle(const TPosition2D& c, double r);
    // The circle tool's form: radius is the distance to the point.
    CCircle(const TPosition2D& c, const TPosition2D& pointOnCircle);
    CCircle(const CCircle& other);
    CCircle& operator=(const CCircle& other);
    ~CCircle() override;

    // Attributes from other (typeId stays), then centre and radius.
    void CopyFrom(const CCircle& other);
    double GetRadius() const { return radius; }

    TPosition2D West() const { return TPosition2D(centre.x - radius, centre.y); }
    TPosition2D East() const { return TPosition2D(centre.x + radius, centre.y); }
    TPosition2D North() const { return TPosition2D(centre.x, centre.y + radius); }
    TPosition2D South() const { return TPosition2D(centre.x, centre.y - radius); }

    // Elliptic region over the device square that Draw uses.
    QRegion CreateRegion(const TDrawMode& mode) const;

    // The centre within the pick aperture, converted through mode, snaps the
    // point onto the centre.
    bool MatchKeyPoint(const TDrawMode& mode, TPosition2D& point) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    // The line taken as infinite: two points (a tangent gives the touching
    // point twice) or none; none for a zero-length line or a radius <= 0.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& about, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // Stays a circle: the larger factor when growing, else the smaller one;
    // the radius is kept non-negative.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void EmptyHook() override;
    // Without a draw context: the pick aperture converted through a default
    // one (96 dpi, scale 1), about 0.93 mm.
    bool MatchKeyPoint(TPosition2D& point) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
