// The one range device coordinates live in, and regions kept to a device.
//
// Device (and canvas logical) coordinates stay within 27 bits, as the
// platform we stand in for kept them: the sum or difference of two such
// values still fits an int, so QRect widths, deltas and Qt's own fixed-point
// arithmetic never overflow. Every conversion of a computed position to an
// integer device point goes through ClampToDevice or RoundToDevice.
#pragma once

#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <cstdint>

namespace platform {

class Canvas;

inline constexpr int kDeviceLimit = 1 << 27;

// Toward zero, kept to [-kDeviceLimit, kDeviceLimit], NaN as 0.
int ClampToDevice(double v);
// To the nearest (halves away from zero), same range, NaN as 0.
int RoundToDevice(double v);
int ClampIntToDevice(std::int64_t v);

// The canvas's device area; without a canvas or a known size a wide fixed
// range about the origin.
QRect DeviceBox(const Canvas* canvas);

// QRegion(polygon, rule) & bounds, the same pixels, built row by row over
// the rows of bounds only: no limit on the polygon's extent (Qt's own
// conversion fails silently beyond 10^5 scanlines and is undefined for
// points near the int range), and the cost follows the bounds.
QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule, const QRect& bounds);

// The device region of the logical rectangle with corners (left, top) and
// (right, bottom), right and bottom exclusive, under a transform, kept to
// bounds. Axis-aligned mappings give the rounded rectangle; turned ones the
// rounded quadrilateral (odd-even), clipped to a wide window about bounds
// first when a corner leaves the device range.
QRegion TransformedRectRegion(const QTransform& t, double left, double top, double right, double bottom,
                              const QRect& bounds);

}  // namespace platform
