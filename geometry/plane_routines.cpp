/*
 * Works out angles, reflections, intersections and circle centres from a few points. Directions
 * come from the arc cosine of a normalised difference, the sign of the other component choosing
 * the half-plane. LineIntersection turns two LineAngle results into slopes, and
 * CircleCentreThrough3Points uses rotation and clockwise angles to order its arc ends. Half turns
 * rely on the global PI, which must be set before these routines run.
 */
#include "geometry/plane_routines.h"

#include "geometry/numeric_compare.h"

using geometry::FixedDecimalEqual;

TPosition2D PolarPoint(const TPosition2D& from, double distance, double angle)
{
    return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
}

TPosition2D RotatePoint(const TPosition2D& p, const TPosition2D& c, double a)
{
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    return {p.x * ca - p.y * sa + (1 - ca) * c.x + sa * c.y, p.x * sa + p.y * ca + (1 - ca) * c.y - sa * c.x};
}

TPosition2D MirrorPoint(const TPosition2D& q, const TPosition2D& p1, const TPosition2D& p2)
{
    if (p1.DistanceTo(p2) <= Epsilon)
        return q;
    const double t = VectorAngle(p1, p2);
    const double ct = std::cos(t);
    const double st = std::sin(t);
    // c and s are cos 2t and sin 2t: reflecting across an axis at angle t negates y and turns by
    // 2t. For a vertical axis c is -1 and s is 0, so the offset (3, 1) becomes (-3, 1).
    const double c = ct * ct - st * st;
    const double s = 2 * ct * st;
    return {p1.x + (q.x - p1.x) * c + (q.y - p1.y) * s, p1.y + (q.x - p1.x) * s - (q.y - p1.y) * c};
}

double VectorAngle(const TPosition2D& p1, const TPosition2D& p2)
{
    const double d = p1.DistanceTo(p2);
    // Written as a negation so that a NaN distance also ends here.
    if (!(d >= Epsilon))
        return 0.0;
    const double c = (p2.x - p1.x) / d;
    const double s = (p2.y - p1.y) / d;
    // Rounding can push the quotient past 1, where acos would answer NaN.
    if (c >= 1)
        return 0.0;
    if (c <= -1)
        return PI;
    if (s > 0)
        return std::acos(c);
    // acos covers only the upper half-plane: straight down has c = 0 and gives 2 PI - PI / 2 = 3
    // PI / 2.
    if (s < 0)
        return 2 * PI - std::acos(c);
    if (p2.x > p1.x)
        return 0.0;
    if (p2.x < p1.x)
        return PI;
    return 0.0;
}

double ClockwiseAngle(const TPosition2D& p1, const TPosition2D& p2)
{
    const double d = p1.DistanceTo(p2);
    if (!(d >= Epsilon))
        return 0.0;
    if (FixedDecimalEqual(p1.y, p2.y, 6))
        return p2.x >= p1.x ? 0.0 : PI;
    if (FixedDecimalEqual(p1.x, p2.x, 6))
        return p2.y > p1.y ? 3 * PI / 2 : PI / 2;
    const double c = (p2.x - p1.x) / d;
    const double s = (p1.y - p2.y) / d;
    if (s >= 0) {
        if (c >= 1)
            return 0.0;
        if (c <= -1)
            return PI;
        return std::acos(c);
    }
    // Reached just above the +x axis, where the clockwise turn is almost complete, hence 2 PI and
    // not 0.
    if (c >= 1)
        return 2 * PI;
    if (c <= -1)
        return PI;
    return 2 * PI - std::acos(c);
}

double LineAngle(const TPosition2D& p1, const TPosition2D& p2)
{
    const double d = p1.DistanceTo(p2);
    if (!(d >= Epsilon))
        return 0.0;
    if (FixedDecimalEqual(p1.y, p2.y, 6))
        return p2.x >= p1.x ? 0.0 : PI;
    if (FixedDecimalEqual(p1.x, p2.x, 6))
        return p2.y > p1.y ? PI / 2 : 3 * PI / 2;
    return VectorAngle(p1, p2);
}

namespace {

bool IsZeroOrPiAngle(double a)
{
    return FixedDecimalEqual(a, 0.0, 6) || FixedDecimalEqual(a, PI, 6) || FixedDecimalEqual(a, 2 * PI, 6);
}

}  // namespace

TPosition2D LineIntersection(const TPosition2D& p1, const TPosition2D& p2, const TPosition2D& p3,
                             const TPosition2D& p4)
{
    double a1 = LineAngle(p1, p2);
    double a2 = LineAngle(p3, p4);
    // Opposite directions are parallel too, hence the shifts by PI. These also catch verticals at
    // PI / 2 and 3 PI / 2, whose huge tangents need not match.
    if (FixedDecimalEqual(a1, a2, 6) || FixedDecimalEqual(std::tan(a2), std::tan(a1), 6) ||
        FixedDecimalEqual(a1, a2 - PI, 6) || FixedDecimalEqual(a2, a1 - PI, 6))
        return (p2 + p3) * 0.5;
    a1 = geometry::RoundFixedDecimal(a1, 7);
    a2 = geometry::RoundFixedDecimal(a2, 7);
    const double t1 = std::tan(a1);
    const double t2 = std::tan(a2);
    TPosition2D r;
    if (IsZeroOrPiAngle(a2)) {
        r.y = p3.y;
        r.x = (r.y - p1.y) / t1 + p1.x;
    } else if (IsZeroOrPiAngle(a1)) {
        // The first line is level, so t1 is about 0 and cannot be a divisor; x comes from the
        // second line.
        r.y = p2.y;
        r.x = (r.y - p4.y) / t2 + p4.x;
    } else {
        // Both line equations solved for x and equated. Slope 1 through (0, 0) and slope -1
        // through (2, 0) give y = -2 / -2 = 1, then x = 1.
        r.y = (t1 * t2 * (p4.x - p1.x) - t1 * p4.y + t2 * p1.y) / (t2 - t1);
        r.x = (r.y - p1.y) / t1 + p1.x;
    }
    return r;
}

namespace {

double ArcDeterminant(const TPosition2D& a, const TPosition2D& b, const TPosition2D& c)
{
    return (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
}

}  // namespace

bool ArcPointsCollinear(const TPosition2D& a, const TPosition2D& b, const TPosition2D& c)
{
    return FixedDecimalEqual(ArcDeterminant(a, b, c), 0.0, 8);
}

TPosition2D CircleCentreThrough3Points(TPosition2D& a, TPosition2D& b, const TPosition2D& c)
{
    const double xa = a.x, ya = a.y, xb = b.x, yb = b.y, xc = c.x, yc = c.y;
    // k1 and k2 come from equating the squared distances from the centre to a and b, and to a and
    // c, which cancels the squares of the unknowns.
    const double k1 = xa * xa - xb * xb + ya * ya - yb * yb;
    const double k2 = xa * xa - xc * xc + ya * ya - yc * yc;
    TPosition2D centre;
    const double detX = (xc - xa) * (yb - ya) - (xb - xa) * (yc - ya);
    if (!FixedDecimalEqual(detX, 0.0, 8))
        centre.x = (k1 * (yc - ya) - k2 * (yb - ya)) / (2 * detX);
    const double detY = (yc - ya) * (xb - xa) - (yb - ya) * (xc - xa);
    if (!FixedDecimalEqual(detY, 0.0, 8))
        centre.y = (k1 * (xc - xa) - k2 * (xb - xa)) / (2 * detY);

    // Turning a to angle 0 makes the clockwise angles of b and c comparable. If c comes before b
    // clockwise, the counter-clockwise run from a to b would miss c, so the ends change places.
    const double t = VectorAngle(centre, a);
    const TPosition2D rb = RotatePoint(b, centre, -t);
    const TPosition2D rc = RotatePoint(c, centre, -t);
    if (ClockwiseAngle(centre, rc) < ClockwiseAngle(centre, rb))
        std::swap(a, b);
    return centre;
}

bool AngleInClockwiseSweep(double start, double end, double x)
{
    // Clockwise means falling angles, so this sweep passes through 0: from 1 to 5 it holds 0.5 and
    // 6 but not 3.
    if (start < end)
        return x < start || x > end;
    if (start > end)
        return end < x && x < start;
    return false;
}
