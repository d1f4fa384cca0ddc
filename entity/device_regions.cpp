#include "entity/device_regions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_range.h"

namespace entity_regions {

namespace {

// Rows of one run each, top to bottom, merged into taller rectangles while
// the run stays the same: the banded, sorted form QRegion takes as is.
class RowRuns {
public:
    // One rectangle a row at most: room made once, not grown row by row.
    explicit RowRuns(int rows) { rects_.reserve(std::size_t(std::max(rows, 0))); }

    void Add(int y, int first, int last)
    {
        if (first > last)
            return;
        if (!rects_.empty()) {
            QRect& previous = rects_.back();
            if (previous.left() == first && previous.right() == last && previous.bottom() + 1 == y) {
                previous.setBottom(y);
                return;
            }
        }
        rects_.emplace_back(QPoint(first, y), QPoint(last, y));
    }

    QRegion Region() const
    {
        QRegion region;
        if (!rects_.empty())
            region.setRects(rects_.data(), static_cast<int>(rects_.size()));
        return region;
    }

private:
    std::vector<QRect> rects_;
};

// A double already known to lie in [low, high] as an int.
int Clamped(double v, int low, int high)
{
    if (!(v >= low))
        return low;
    if (!(v <= high))
        return high;
    return static_cast<int>(v);
}

// Pixels whose centres lie in [x0, x1], as an inclusive run inside bounds.
void AddCoveredRun(RowRuns& runs, int y, double x0, double x1, const QRect& bounds)
{
    const double first = std::ceil(x0 - 0.5);
    const double last = std::floor(x1 - 0.5);
    if (!(first <= last) || last < bounds.left() || first > bounds.right())
        return;
    runs.Add(y, Clamped(first, bounds.left(), bounds.right()), Clamped(last, bounds.left(), bounds.right()));
}

}  // namespace

QRect DeviceBounds(const platform::Canvas* canvas)
{
    return platform::DeviceBox(canvas);
}

QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule, const QRect& bounds)
{
    return platform::PolygonRegion(polygon, rule, bounds);
}

QRegion EllipseRegion(QPointF centre, QPointF u, QPointF v, double a, double b, const QRect& bounds)
{
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(centre.x()) ||
        !std::isfinite(centre.y()))
        return QRegion();
    // With d = (s, r) from the centre: (d.u / a)^2 + (d.v / b)^2 <= 1 is
    // A s^2 + 2 B r s + C r^2 - 1 <= 0 on each row r.
    const double a2 = a * a;
    const double b2 = b * b;
    const double A = u.x() * u.x() / a2 + v.x() * v.x() / b2;
    const double B = u.x() * u.y() / a2 + v.x() * v.y() / b2;
    const double C = u.y() * u.y() / a2 + v.y() * v.y() / b2;
    if (!(A > 0) || !std::isfinite(A) || !std::isfinite(B) || !std::isfinite(C))
        return QRegion();
    const double reach = std::hypot(a * u.y(), b * v.y());
    const int top = Clamped(std::floor(centre.y() - reach - 0.5), bounds.top(), bounds.bottom());
    const int bottom = Clamped(std::ceil(centre.y() + reach), bounds.top(), bounds.bottom());

    RowRuns runs(bottom - top + 1);
    for (int y = top; y <= bottom; ++y) {
        const double r = y + 0.5 - centre.y();
        const double disc = B * r * B * r - A * (C * r * r - 1.0);
        if (!(disc >= 0))
            continue;
        const double root = std::sqrt(disc);
        AddCoveredRun(runs, y, centre.x() + (-B * r - root) / A, centre.x() + (-B * r + root) / A, bounds);
    }
    return runs.Region();
}

QRegion ConvexPolygonRegion(const QPolygonF& polygon, const QRect& bounds)
{
    const int n = static_cast<int>(polygon.size());
    if (n < 3)
        return QRegion();
    const QRectF box = polygon.boundingRect();
    if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top()) ||
        !std::isfinite(box.bottom()))
        return QRegion();
    const int top = Clamped(std::floor(box.top()), bounds.top(), bounds.bottom());
    const int bottom = Clamped(std::ceil(box.bottom()), bounds.top(), bounds.bottom());
    const std::size_t rows = static_cast<std::size_t>(bottom - top + 1);

    // Each edge writes its crossing with the rows whose centre line it
    // spans (lower end in, upper end out); a convex outline is crossed at
    // most twice per row, so the extremes are the run.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> lows(rows, kNone);
    std::vector<double> highs(rows, -kNone);
    for (int i = 0; i < n; ++i) {
        const QPointF p = polygon[i];
        const QPointF q = polygon[(i + 1) % n];
        if (p.y() == q.y())
            continue;
        const QPointF& lower = p.y() < q.y() ? p : q;
        const QPointF& upper = p.y() < q.y() ? q : p;
        const double slope = (upper.x() - lower.x()) / (upper.y() - lower.y());
        const int first = Clamped(std::ceil(lower.y() - 0.5), top, bottom + 1);
        const int last = Clamped(std::ceil(upper.y() - 0.5) - 1, top - 1, bottom);
        for (int y = first; y <= last; ++y) {
            const double x = lower.x() + (y + 0.5 - lower.y()) * slope;
            const std::size_t k = static_cast<std::size_t>(y - top);
            lows[k] = std::min(lows[k], x);
            highs[k] = std::max(highs[k], x);
        }
    }

    RowRuns runs(static_cast<int>(rows));
    for (std::size_t k = 0; k < rows; ++k)
        if (lows[k] <= highs[k])
            AddCoveredRun(runs, top + static_cast<int>(k), lows[k], highs[k], bounds);
    return runs.Region();
}

}  // namespace entity_regions
