// Device-pixel regions of entity shapes (ellipses, rounded rectangles,
// polygons), for fills and clip regions. A pixel belongs to a region when
// its centre lies inside the shape, the rule the canvas's own figure fills
// follow, so a region and a figure with the same outline cover the same
// pixels.
//
// Regions are kept to the given bounds (normally the device): a shape far
// larger than the screen at a high zoom must not cost one rectangle per row
// of its whole height.
#pragma once

#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QRegion>

namespace platform {
class Canvas;
}

namespace entity_regions {

// The canvas's device area; without a canvas or a known size a wide fixed
// range.
QRect DeviceBounds(const platform::Canvas* canvas);

// The ellipse centre + x u + y v with (x / a)^2 + (y / b)^2 <= 1, for unit
// vectors u and v at right angles. Empty when a or b is not above 0.
QRegion EllipseRegion(QPointF centre, QPointF u, QPointF v, double a, double b, const QRect& bounds);

// A closed convex polygon (the last point joins the first).
QRegion ConvexPolygonRegion(const QPolygonF& polygon, const QRect& bounds);

// Any closed integer polygon by the fill rule: the pixels of
// QRegion(polygon, rule) within bounds, at a cost that follows the bounds.
QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule, const QRect& bounds);

}  // namespace entity_regions
