/*
 * Keeps axis-aligned boxes as minimum and maximum bounds, built from two corners in either order
 * and widened by points or other boxes. Widening only moves bounds outward, so a default box, all
 * zeros, keeps the origin in its extent.
 */
#include "geometry/box.h"

#include <algorithm>
#include <cmath>

TBox2D BoxFromCorners(TPosition2D a, TPosition2D b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void BoxUnion(TBox2D& box, TBox2D other)
{
    box.minX = std::min(box.minX, other.minX);
    box.minY = std::min(box.minY, other.minY);
    box.maxX = std::max(box.maxX, other.maxX);
    box.maxY = std::max(box.maxY, other.maxY);
}

void BoxGrow(TBox2D& box, TPosition2D p)
{
    box.minX = std::min(box.minX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.maxX = std::max(box.maxX, p.x);
    box.maxY = std::max(box.maxY, p.y);
}

bool BoxContains(const TBox2D& box, double x, double y)
{
    return box.minX < x && x < box.maxX && box.minY < y && y < box.maxY;
}

void BoxBounds(const TBox2D& box, double& minX, double& minY, double& maxX, double& maxY)
{
    minX = box.minX;
    minY = box.minY;
    maxX = box.maxX;
    maxY = box.maxY;
}

bool BoxIsFinite(const TBox2D& box)
{
    return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY);
}

bool BoxMayReach(const TBox2D& box, const TPosition2D& p, double reach)
{
    // The margin follows the size of the coordinates, as rounding does. Box 0..10 on both axes, p
    // (12, 5), reach 2: magnitude is 37, r about 2.00000024, so p stays a candidate.
    const double magnitude = std::fabs(p.x) + std::fabs(p.y) + std::fabs(box.minX) + std::fabs(box.minY) +
                             std::fabs(box.maxX) + std::fabs(box.maxY);
    const double r = std::fabs(reach) * (1 + 1e-7) + magnitude * 1e-9;
    return !(p.x < box.minX - r || p.x > box.maxX + r || p.y < box.minY - r || p.y > box.maxY + r);
}
