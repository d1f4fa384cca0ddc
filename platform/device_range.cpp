/*
 * Turns computed positions into bounded integer device coordinates and rasterises polygons into
 * regions. PolygonRegion lists the polygon's non-horizontal sides, sorts them by top row and
 * sweeps down the rows with a set of active edges; their crossings are paired into spans by the
 * fill rule and handed to Bands, which joins equal neighbouring rows into taller rectangles.
 * TransformedRectRegion maps an unturned rectangle directly and sends other shapes through
 * clipping, rounding and PolygonRegion. Nothing is kept between calls.
 */
#include "platform/device_range.h"

#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/canvas.h"

namespace platform {

namespace {

// Device coordinates far beyond any screen or printer page.
constexpr int kWideRange = 1 << 15;

constexpr double kLimit = kDeviceLimit;

__int128 CeilDiv(__int128 a, std::int64_t b)  // b > 0
{
    // Division truncates toward zero, which is already the ceiling for a negative quotient, so
    // just a positive remainder steps up: 7 / 2 gives 4, -7 / 2 gives -3.
    __int128 q = a / b;
    if (a % b != 0 && a > 0)
        ++q;
    return q;
}

struct Edge {
    int top;     // first row crossed
    int bottom;  // first row no longer crossed
    int dir;     // +1 downward, -1 upward
    std::int64_t x;  // the top end
    std::int64_t y;
    std::int64_t dx;
    std::int64_t dy;  // > 0

    // Qt's rule: the first whole x at or right of the edge on row `row`.
    std::int64_t CrossingAt(int row) const
    {
        // Both factors can need 33 bits, so the product is formed in 128. An edge from (0, 0) to
        // (3, 2) crosses row 1 at 1.5, giving 2.
        return x + std::int64_t(CeilDiv(__int128(row - y) * dx, dy));
    }
};

struct Crossing {
    std::int64_t x;
    int dir;
    bool operator<(const Crossing& o) const { return x < o.x; }
};

// Rows of spans, top to bottom; equal neighbouring rows share one band, the
// banded, sorted form QRegion::setRects takes as is.
class Bands {
public:
    void AddRow(int y, const std::vector<std::pair<int, int>>& spans)
    {
        if (spans.empty())
            return;
        // Widened before subtracting, so y - 1 cannot overflow at INT_MIN. A gap between rows
        // starts a new band even when the spans are equal.
        if (lastRow_ == qint64(y) - 1 && spans == lastSpans_) {
            for (std::size_t i = bandStart_; i < rects_.size(); ++i)
                rects_[i].setBottom(y);
            lastRow_ = y;
            return;
        }
        bandStart_ = rects_.size();
        // Spans exclude their end while QRect includes its right column: span (2, 5) covers
        // columns 2 to 4.
        for (const auto& [first, end] : spans)
            rects_.emplace_back(QPoint(first, y), QPoint(end - 1, y));
        lastSpans_ = spans;
        lastRow_ = y;
    }

    QRegion Region() const
    {
        QRegion region;
        if (!rects_.empty())
            region.setRects(rects_.data(), int(rects_.size()));
        return region;
    }

private:
    std::vector<QRect> rects_;
    std::vector<std::pair<int, int>> lastSpans_;
    std::size_t bandStart_ = 0;
    // Lower than y - 1 can be for any int y, so the first row never counts as a continuation.
    qint64 lastRow_ = qint64(INT_MIN) - 2;
};

// One half-plane pass of Sutherland-Hodgman: keeps the side where
// inside(p) holds, cutting edges at the boundary.
template <typename Inside, typename Cut>
QPolygonF ClipHalfPlane(const QPolygonF& in, Inside inside, Cut cut)
{
    QPolygonF out;
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& p = in[i];
        // The last point wraps round to the first, closing the ring; an empty polygon never
        // reaches the modulo.
        const QPointF& q = in[(i + 1) % n];
        const bool pin = inside(p);
        const bool qin = inside(q);
        if (pin)
            out << p;
        if (pin != qin)
            out << cut(p, q);
    }
    return out;
}

QPolygonF ClipToDeviceRange(const QPolygonF& polygon)
{
    const auto atX = [](double bound) {
        return [bound](const QPointF& p, const QPointF& q) {
            // Called just for a side with one end inside and one outside, so the two x values
            // differ and the divisor is not zero.
            const double k = (bound - p.x()) / (q.x() - p.x());
            return QPointF(bound, p.y() + k * (q.y() - p.y()));
        };
    };
    const auto atY = [](double bound) {
        return [bound](const QPointF& p, const QPointF& q) {
            const double k = (bound - p.y()) / (q.y() - p.y());
            return QPointF(p.x() + k * (q.x() - p.x()), bound);
        };
    };
    // Each pass clips the result of the one before. A polygon wholly outside one limit comes out
    // empty, which PolygonRegion answers with an empty region.
    QPolygonF r = polygon;
    r = ClipHalfPlane(r, [](const QPointF& p) { return p.x() >= -kLimit; }, atX(-kLimit));
    r = ClipHalfPlane(r, [](const QPointF& p) { return p.x() <= kLimit; }, atX(kLimit));
    r = ClipHalfPlane(r, [](const QPointF& p) { return p.y() >= -kLimit; }, atY(-kLimit));
    r = ClipHalfPlane(r, [](const QPointF& p) { return p.y() <= kLimit; }, atY(kLimit));
    return r;
}

bool InDeviceRange(const QPointF& p)
{
    return std::fabs(p.x()) <= kLimit && std::fabs(p.y()) <= kLimit;
}

}  // namespace

int ClampToDevice(double v)
{
    // NaN alone differs from itself. It has to be caught here, since std::clamp would let it
    // through and converting it to int is undefined.
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

int RoundToDevice(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit)));
}

int ClampIntToDevice(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -kDeviceLimit, kDeviceLimit));
}

QRect DeviceBox(const Canvas* canvas)
{
    if (canvas) {
        const DeviceCaps caps = canvas->Caps();
        if (caps.horzRes > 0 && caps.vertRes > 0)
            return QRect(0, 0, std::min(caps.horzRes, kDeviceLimit), std::min(caps.vertRes, kDeviceLimit));
    }
    return QRect(-kWideRange, -kWideRange, 2 * kWideRange, 2 * kWideRange);
}

QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule, const QRect& bounds)
{
    const qsizetype n = polygon.size();
    if (n < 3 || bounds.isEmpty())
        return QRegion();
    std::vector<Edge> edges;
    edges.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QPoint p = polygon[i];
        const QPoint q = polygon[(i + 1) % n];
        // A horizontal side crosses no row under the half-open rule, and its dy of 0 would be a
        // division by zero in CrossingAt.
        if (p.y() == q.y())
            continue;
        const bool down = p.y() < q.y();
        const QPoint& upper = down ? p : q;
        const QPoint& lower = down ? q : p;
        // Rows upper.y .. lower.y - 1: the lower end's row is left out.
        if (lower.y() <= bounds.top() || upper.y() > bounds.bottom())
            continue;
        edges.push_back({upper.y(), lower.y(), down ? 1 : -1, upper.x(), upper.y(),
                         std::int64_t(lower.x()) - upper.x(), std::int64_t(lower.y()) - upper.y()});
    }
    if (edges.empty())
        return QRegion();
    // Sorted by top row, the edges can enter the sweep through one index that just moves forward.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    int first = bounds.bottom();
    int last = bounds.top();
    for (const Edge& e : edges) {
        first = std::min(first, e.top);
        last = std::max(last, e.bottom - 1);
    }
    first = std::max(first, bounds.top());
    last = std::min(last, bounds.bottom());

    const std::int64_t left = bounds.left();
    const std::int64_t end = std::int64_t(bounds.right()) + 1;
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::vector<std::pair<int, int>> spans;
    Bands bands;
    std::size_t next = 0;
    // Clips a half-open span to the bounds and joins it to the previous one when they touch or
    // overlap: (2, 5) then (5, 8) become (2, 8). This relies on spans arriving from left to right,
    // and gives Bands separate rectangles within a row.
    const auto addSpan = [&](std::int64_t a, std::int64_t b) {
        a = std::max(a, left);
        b = std::min(b, end);
        if (a >= b)
            return;
        if (!spans.empty() && spans.back().second >= a)
            spans.back().second = int(std::max<std::int64_t>(spans.back().second, b));
        else
            spans.emplace_back(int(a), int(b));
    };
    for (int y = first; y <= last; ++y) {
        while (next < edges.size() && edges[next].top <= y)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->bottom <= y; }),
                     active.end());
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back({e->CrossingAt(y), e->dir});
        // Crossings at the same x may end up in either order; that does no harm, as addSpan drops
        // empty spans and joins touching ones.
        std::sort(crossings.begin(), crossings.end());
        spans.clear();
        if (rule == Qt::OddEvenFill) {
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                addSpan(crossings[k].x, crossings[k + 1].x);
        } else {
            // A span opens when the winding leaves zero and closes when it returns. Directions +1,
            // +1, -1, -1 at x = 2, 4, 6, 9 give one span 2 to 9, where odd-even gives 2 to 4 and 6
            // to 9.
            int winding = 0;
            std::int64_t start = 0;
            for (const Crossing& c : crossings) {
                const int before = winding;
                winding += c.dir;
                if (before == 0 && winding != 0)
                    start = c.x;
                else if (before != 0 && winding == 0)
                    addSpan(start, c.x);
            }
        }
        bands.AddRow(y, spans);
    }
    return bands.Region();
}

QRegion TransformedRectRegion(const QTransform& t, double left, double top, double right, double bottom,
                              const QRect& bounds)
{
    // Covers scaling and moving without rotation or shear; even a quarter turn takes the polygon
    // path. mapRect returns a normalised rectangle, so mirrored mappings work too.
    if (t.type() <= QTransform::TxScale) {
        const QRectF d = t.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
        const QPoint tl(RoundToDevice(d.left()), RoundToDevice(d.top()));
        const QPoint br(RoundToDevice(d.right()), RoundToDevice(d.bottom()));
        return QRegion(QRect(tl, br - QPoint(1, 1))) & bounds;
    }
    QPolygonF corners = t.map(QPolygonF(QVector<QPointF>{{left, top}, {right, top}, {right, bottom}, {left, bottom}}));
    for (const QPointF& p : corners)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return QRegion();
    // Cutting the sides keeps their slope within the range, whereas clamping single corners would
    // tilt them. It also lets the rounding below fit an int.
    if (!std::all_of(corners.begin(), corners.end(), InDeviceRange))
        corners = ClipToDeviceRange(corners);
    QPolygon points;
    points.reserve(corners.size());
    for (const QPointF& p : corners)
        points << QPoint(qRound(p.x()), qRound(p.y()));
    return PolygonRegion(points, Qt::OddEvenFill, bounds);
}

}  // namespace platform
