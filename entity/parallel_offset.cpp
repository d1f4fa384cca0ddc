#include "entity/parallel_offset.h"

#include <cmath>

#include "entity/arc.h"
#include "entity/line.h"
#include "geometry/plane_routines.h"

namespace {

// Segment a -> b moved right of its direction by h (OffsetBy moves left).
void OffsetSegment(CLine& line, const TPosition2D& a, const TPosition2D& b, double h)
{
    line.start = a;
    line.end = b;
    line.OffsetBy(-h);
}

bool IsFinite(const TPosition2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The mitre of two offset lines; false when they are parallel. A point
// beyond the range of doubles counts as parallel too, so that callers fall
// back to a finite point.
bool Mitre(const CLine& a, const CLine& b, TPosition2D& out)
{
    TPosition2D at;
    if (!a.IntersectWith(b, at) || !IsFinite(at))
        return false;
    out = at;
    return true;
}

}  // namespace

void OffsetPolyline(const std::vector<TPosition2D>& v, std::vector<TPosition2D>& side1,
                    std::vector<TPosition2D>& side2, double width, bool closed)
{
    side1.clear();
    const std::size_t n = v.size();
    if (n < 2)
        return;
    const double h = width / 2;

    // Scratch lines only: their attributes never matter.
    CLine a;
    CLine b;
    side1.reserve(n);
    OffsetSegment(a, v[0], v[1], h);
    side1.push_back(a.start);
    if (n == 2) {
        side1.push_back(a.end);
    } else {
        for (std::size_t i = 0; i + 2 < n; ++i) {
            OffsetSegment(a, v[i], v[i + 1], h);
            OffsetSegment(b, v[i + 1], v[i + 2], h);
            TPosition2D corner = a.end;
            Mitre(a, b, corner);
            side1.push_back(corner);
        }
        OffsetSegment(a, v[n - 2], v[n - 1], h);
        side1.push_back(a.end);

        if (closed) {
            CLine closing;
            OffsetSegment(closing, v[n - 1], v[0], h);
            OffsetSegment(a, v[n - 2], v[n - 1], h);
            Mitre(a, closing, side1[n - 1]);
            OffsetSegment(b, v[0], v[1], h);
            Mitre(closing, b, side1[0]);
        }
    }

    side2.clear();
    side2.reserve(side1.size());
    // The half-turn about the vertex, written out: 2 v - p.
    for (std::size_t i = 0; i < side1.size(); ++i)
        side2.emplace_back(2 * v[i].x - side1[i].x, 2 * v[i].y - side1[i].y);
}

std::unique_ptr<CArc> TangentArcAtCorner(const TPosition2D& tangent1, const TPosition2D& tangent2,
                                         const TPosition2D& corner)
{
    // A perpendicular through a point on the corner would be a zero-length
    // line, which the line code takes as horizontal: no real answer.
    if (::IsEqual(tangent1, corner) || ::IsEqual(tangent2, corner))
        return nullptr;
    const CLine l1(tangent1, RotatePoint(corner, tangent1, PI / 2));
    const CLine l2(tangent2, RotatePoint(corner, tangent2, PI / 2));
    TPosition2D centre;
    if (!l1.IntersectWith(l2, centre) || !IsFinite(centre))
        return nullptr;
    const double r = tangent1.DistanceTo(centre);
    const TPosition2D onArc = PolarPoint(centre, r, LineAngle(centre, corner));
    return std::make_unique<CArc>(tangent1, tangent2, onArc);
}
