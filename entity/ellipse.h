// The ellipse entity: the ellipse inscribed in a rectangle's four corners.
//
// The ellipse is a CRectangle with no data of its own, so it rotates,
// mirrors, scales, is reshaped by its box grips and is stored exactly as the
// rectangle is (the rectangle record under its own type code). Its centre is
// the midpoint of p1 and p2, its semi-axes half of |p1 p4| (along p1 -> p4)
// and half of |p1 p3|. Only the drawing, the fill, the outline hit test, the
// nearest-point snap and the line intersection follow the curve; grips,
// segment and midpoint snaps, extent and fillet stay those of the box.
//
// A box without width or height has no curve: it meets no line, so only its
// grips can be hit.
#pragma once

#include <QRegion>

#include "entity/rectangle.h"

class CEllipse : public CRectangle {
public:
    CEllipse();
    // Opposite corners of the box: p1 = a, p2 = b, p3 = (a.x, b.y),
    // p4 = (b.x, a.y).
    CEllipse(const TPosition2D& a, const TPosition2D& b);
    // Attributes and corners; the type code is the ellipse's.
    CEllipse(const CEllipse& other);
    CEllipse& operator=(const CEllipse& other);
    ~CEllipse() override;

    // The filled area in device pixels, turned with the box (pixels whose
    // centres lie inside the curve); the caller uses it as a clip region.
    // Empty for a box without width or height. Hides the rectangle's
    // polygon region.
    QRegion CreateRegion(TDrawMode mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    // The fill, then the outline with a clear brush.
    void Draw(TDrawMode mode) const override;
    // The fill brush over the ellipse's area; nothing in the XOR kind or
    // without a fill.
    void FillInterior(const TDrawMode& mode) const override;
    // Anti-aliased fill, then outline, on the graphics.
    void DrawGdiPlus(const TDrawMode& mode, platform::Graphics& graphics) const override;
    // A grip of the box, or the curve within the aperture; the inside is no
    // hit.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The point where the line from the point to the centre crosses the
    // curve, when that is within the pick aperture.
    bool SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const override;
    // The line taken as infinite: always two points (a tangent gives the
    // touching point twice), the one with the larger x first in the
    // ellipse's own frame (larger y for a line along the height axis), or
    // none.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;

private:
    // The crossings of the infinite line a-b with the curve, in the order
    // IntersectWithLine appends them: 0 or 2.
    int Crossings(const TPosition2D& a, const TPosition2D& b, TPosition2D (&out)[2]) const;
    // The first crossing of the line from the point to the centre that lies
    // strictly within tol of the point.
    bool NearCrossing(const TPosition2D& point, double tol, TPosition2D& found) const;
};
