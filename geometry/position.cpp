/*
 * Sets the global angle constants, tests points against pixel apertures and boxes, and reads and
 * writes point records, passing each loaded coordinate through SaneCoordinate.
 */
#include "geometry/position.h"

#include "geometry/box.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"

double PI = std::acos(-1.0);
double AngleSnapTolerance = std::acos(-1.0) / 45.0;

void InitAngles()
{
    PI = std::acos(-1.0);
    AngleSnapTolerance = PI / 45.0;
}

bool TPosition2D::IsNearInPixels(const TPosition2D& p, const TDrawMode& mode, const TPosition2D& q, double tol)
{
    // Works on copies, since DocToDevice converts its arguments in place.
    double px = p.x, py = p.y, qx = q.x, qy = q.y;
    mode.DocToDevice(px, py);
    mode.DocToDevice(qx, qy);
    return std::fabs(px - qx) < tol && std::fabs(py - qy) < tol;
}

bool TPosition2D::IsInsideBox(const TPosition2D& p, const TBox2D& box)
{
    return BoxContains(box, p.x, p.y);
}

void TPosition2D::Save(platform::BinaryWriter& out) const
{
    out.WriteDouble(x);
    out.WriteDouble(y);
}

// The negated comparison also catches NaN, which fails every ordering test.
double SaneCoordinate(double v)
{
    // A damaged or foreign value must not reach the geometry as a huge or
    // undefined number.
    if (!(std::fabs(v) <= CoordinateLimit))
        return 0.0;
    return v;
}

void TPosition2D::Load(platform::BinaryReader& in)
{
    // Both reads finish before either member changes, so an exception from the reader leaves the
    // point as it was.
    const double px = in.ReadDouble();
    const double py = in.ReadDouble();
    x = SaneCoordinate(px);
    y = SaneCoordinate(py);
}
