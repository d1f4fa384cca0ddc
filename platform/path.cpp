/*
 * Builds figures from two parallel arrays, a point and a type byte for each, and then transforms,
 * flattens, measures, hit-tests or converts them. The shape methods hand their points to Append,
 * while AddPath splices another path's arrays directly; newFigure_ tells both whether the next
 * point starts a figure or joins the open one. The close flag sits on a figure's last point, so
 * closing adds no point. Both hit tests share the polyline that Flattened() keeps while flatValid_
 * is set, and edits to points or close flags end in Changed().
 */
#include "platform/path.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;

// Points are kept at single precision.
inline double F(double v) { return static_cast<double>(static_cast<float>(v)); }
inline QPointF F(QPointF p) { return QPointF(F(p.x()), F(p.y())); }

// Exact values at multiples of 90 degrees, so that arc ends on the axes land
// on whole coordinates instead of a hair beside them.
void SinCosDeg(double deg, double& s, double& c)
{
    const double q = deg / 90.0;
    if (q == std::floor(q) && std::abs(q) < 1e9) {
        static constexpr double kSin[4] = {0, 1, 0, -1};
        static constexpr double kCos[4] = {1, 0, -1, 0};
        // The second fmod brings negative quarter turns into 0..3: -90 degrees has q = -1, which
        // becomes 3, giving sine -1 and cosine 0.
        const int i = static_cast<int>(std::fmod(std::fmod(q, 4.0) + 4.0, 4.0));
        s = kSin[i];
        c = kCos[i];
        return;
    }
    const double r = deg * kPi / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}

// True angle on the ellipse -> parametric angle, both in degrees, kept in
// the same turn as the true angle.
double ParametricAngle(double trueDeg, double a, double b)
{
    // The two angles agree on a circle and on the axes, and returning early there keeps axis
    // angles exact for SinCosDeg.
    if (a == b || trueDeg / 90.0 == std::floor(trueDeg / 90.0))
        return trueDeg;
    double s, c;
    SinCosDeg(trueDeg, s, c);
    const double t = std::atan2(s * a, c * b) * 180.0 / kPi;
    // atan2 answers within half a turn of zero, so whole turns are added back. For 405 degrees
    // with a = 2 and b = 1 it gives about 63.4, and one turn makes 423.4. Without this,
    // differences between successive angles in AppendArc could jump by 360.
    return t + 360.0 * std::round((trueDeg - t) / 360.0);
}

// Squared distance, so callers compare with a squared radius and need no root. A segment of no
// length is measured as the point a.
double Distance2ToSegment(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double px = p.x() - a.x();
    double py = p.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        // The clamp keeps the nearest point on the segment instead of on the endless line through
        // it.
        const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
        px -= t * dx;
        py -= t * dy;
    }
    return px * px + py * py;
}

QRectF BoundsOf(const std::vector<QPointF>& points)
{
    if (points.empty())
        return QRectF();
    double l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (const QPointF& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

}  // namespace

// Appends to out without p0, which the caller must already have emitted. p3 is appended as given
// rather than computed, so the next segment starts exactly where this one ends.
void FlattenBezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double flatness, std::vector<QPointF>& out)
{
    // The chord error of n equal steps is at most max|B''| / (8 n^2), and
    // |B''| <= 6 * max of the two second differences.
    const QPointF d1 = p0 - 2 * p1 + p2;
    const QPointF d2 = p1 - 2 * p2 + p3;
    const double m = std::sqrt(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)));
    // Zero, negative and NaN flatness all fall back to 0.25, which keeps the division below valid.
    if (!(flatness > 0))
        flatness = 0.25;
    // The 0.75 is 6 / 8 from the bound above. With m = 100 and a flatness of 0.25 the root of 300
    // is 17.3, so 18 steps are used.
    double steps = std::ceil(std::sqrt(0.75 * m / flatness));
    // Evenly spaced control points on a line give m = 0 and no steps; the negated test also
    // catches NaN.
    if (!(steps >= 1))
        steps = 1;
    // The cap is applied before the conversion, since a double too large for int must not be cast.
    const int n = static_cast<int>(std::min(steps, 4096.0));
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1 - t;
        out.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
    }
    out.push_back(p3);
}

void Path::Reset()
{
    points_.clear();
    types_.clear();
    newFigure_ = true;
    Changed();
}

void Path::CloseFigure()
{
    // Only a flag is set, so closing twice changes nothing and an empty path has nothing to mark.
    if (!types_.empty())
        types_.back() |= PathPointType::CloseSubpath;
    newFigure_ = true;
    Changed();
}

void Path::CloseAllFigures()
{
    // The loop looks one past each candidate and runs to size() so that the last figure is closed
    // too. For Start, Line, Line, Start, Line it marks points 2 and 4.
    for (size_t i = 1; i <= types_.size(); ++i) {
        if (i == types_.size() || (types_[i] & PathPointType::TypeMask) == PathPointType::Start)
            types_[i - 1] |= PathPointType::CloseSubpath;
    }
    newFigure_ = true;
    Changed();
}

void Path::SetMarker()
{
    // No Changed() here: the flattened form holds no markers, so it stays valid.
    if (!types_.empty())
        types_.back() |= PathPointType::Marker;
}

void Path::ClearMarkers()
{
    for (auto& t : types_)
        t &= ~PathPointType::Marker;
}

// rest is the type of the points after the first. The first becomes a Start, a Line that joins the
// open figure, or nothing when the figure already ends there.
void Path::Append(std::span<const QPointF> points, std::uint8_t rest)
{
    if (points.empty())
        return;
    // At most one growth per call, still doubling for paths built of many
    // small calls.
    const std::size_t need = points_.size() + points.size();
    if (need > points_.capacity()) {
        points_.reserve(std::max(need, 2 * points_.capacity()));
        types_.reserve(std::max(need, 2 * types_.capacity()));
    }
    // Rounded before the comparison below, because stored points are rounded. An unrounded 0.1
    // would never equal its stored self, and each join would gain a needless line.
    const QPointF first = F(points[0]);
    if (newFigure_ || points_.empty()) {
        points_.push_back(first);
        types_.push_back(PathPointType::Start);
    } else if (first != points_.back()) {
        points_.push_back(first);
        types_.push_back(PathPointType::Line);
    }
    for (size_t i = 1; i < points.size(); ++i) {
        points_.push_back(F(points[i]));
        types_.push_back(rest);
    }
    newFigure_ = false;
    Changed();
}

bool Path::AddLine(QPointF p1, QPointF p2)
{
    const QPointF pts[2] = {p1, p2};
    Append(pts, PathPointType::Line);
    return true;
}

bool Path::AddLines(std::span<const QPointF> points)
{
    if (points.empty())
        return false;
    Append(points, PathPointType::Line);
    return true;
}

bool Path::AddBezier(QPointF p1, QPointF c1, QPointF c2, QPointF p2)
{
    const QPointF pts[4] = {p1, c1, c2, p2};
    Append(pts, PathPointType::Bezier);
    return true;
}

bool Path::AddBeziers(std::span<const QPointF> points)
{
    // A chain has one start point and three more for each curve, so 4, 7 or 10 points pass and 6
    // do not.
    if (points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    Append(points, PathPointType::Bezier);
    return true;
}

void Path::AppendArc(const QRectF& rect, double startAngle, double sweepAngle)
{
    const double a = rect.width() / 2.0;
    const double b = rect.height() / 2.0;
    const double cx = rect.x() + a;
    const double cy = rect.y() + b;
    // More than a full turn would only retrace the ellipse, and the limit also holds the pieces to
    // four.
    sweepAngle = std::clamp(sweepAngle, -360.0, 360.0);

    // Pieces of 90 degrees and a remainder; a remainder of a hair is folded
    // into the last piece instead of making a degenerate one.
    const double span = std::abs(sweepAngle);
    // A sweep of 270 makes three pieces. A sweep of 0 still makes one, with all its points in the
    // same place.
    const int pieces = std::max(1, static_cast<int>(std::ceil(span / 90.0 - 1e-6)));
    const double dir = sweepAngle < 0 ? -1.0 : 1.0;

    // At most four pieces of a turn: no allocation.
    QVarLengthArray<QPointF, 16> pts;
    pts.reserve(3 * pieces + 1);
    auto at = [&](double t, double& s, double& c) {
        SinCosDeg(t, s, c);
        return QPointF(cx + a * c, cy + b * s);
    };
    double t1 = ParametricAngle(startAngle, a, b);
    double s1, c1;
    pts.push_back(at(t1, s1, c1));
    for (int i = 1; i <= pieces; ++i) {
        // The last piece ends at the requested angle itself, so neither the remainder nor the
        // folded hair is lost.
        const double g2 = i == pieces ? startAngle + sweepAngle : startAngle + dir * 90.0 * i;
        const double t2 = ParametricAngle(g2, a, b);
        double s2, c2;
        const QPointF p0 = pts.back();
        const QPointF p3 = at(t2, s2, c2);
        // The usual handle length for a cubic arc, about 0.5523 for a quarter circle. It uses
        // parametric angles, whose difference need not be 90 on an ellipse even when the true
        // angles differ by 90. A negative sweep makes k negative, which turns both handles round.
        const double k = 4.0 / 3.0 * std::tan((t2 - t1) * kPi / 180.0 / 4.0);
        // The tangent at an angle is (-a sin, b cos): the first handle runs forward from the
        // start, the second back from the end.
        pts.push_back(QPointF(p0.x() - k * a * s1, p0.y() + k * b * c1));
        pts.push_back(QPointF(p3.x() + k * a * s2, p3.y() - k * b * c2));
        pts.push_back(p3);
        t1 = t2;
        s1 = s2;
        c1 = c2;
    }
    Append(std::span<const QPointF>(pts.data(), std::size_t(pts.size())), PathPointType::Bezier);
}

bool Path::AddArc(const QRectF& rect, double startAngle, double sweepAngle)
{
    // The negated comparisons refuse NaN sizes along with zero and negative ones. No figure is
    // started here, so an arc added to an open figure is joined to it by a line.
    if (!(rect.width() > 0) || !(rect.height() > 0) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return false;
    AppendArc(rect, startAngle, sweepAngle);
    return true;
}

bool Path::AddCurve(std::span<const QPointF> points, double tension)
{
    const size_t n = points.size();
    if (n < 2)
        return false;
    // The tangent at a point is tension times the span between its neighbours, and a Bezier handle
    // is a third of the tangent. A tension of 0 puts the handles on the points and gives straight
    // segments.
    const double k = tension / 3.0;
    std::vector<QPointF> pts;
    pts.reserve(3 * (n - 1) + 1);
    pts.push_back(points[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        // At both ends the missing neighbour is replaced by the end point itself. For x values 0,
        // 30, 60 and tension 0.5, k is 1/6 and the first segment gets handles at 5 and 20.
        const QPointF prev = points[i == 0 ? 0 : i - 1];
        const QPointF next2 = points[std::min(i + 2, n - 1)];
        pts.push_back(points[i] + k * (points[i + 1] - prev));
        pts.push_back(points[i + 1] - k * (next2 - points[i]));
        pts.push_back(points[i + 1]);
    }
    Append(pts, PathPointType::Bezier);
    return true;
}

bool Path::AddClosedCurve(std::span<const QPointF> points, double tension)
{
    const size_t n = points.size();
    if (n < 3)
        return false;
    const double k = tension / 3.0;
    std::vector<QPointF> pts;
    pts.reserve(3 * n + 1);
    pts.push_back(points[0]);
    for (size_t i = 0; i < n; ++i) {
        // The indices wrap, so n points give n segments, the last of which returns to points[0]
        // with a smooth tangent there.
        const QPointF prev = points[(i + n - 1) % n];
        const QPointF next = points[(i + 1) % n];
        const QPointF next2 = points[(i + 2) % n];
        pts.push_back(points[i] + k * (next - prev));
        pts.push_back(next - k * (next2 - points[i]));
        pts.push_back(next);
    }
    StartFigure();
    Append(pts, PathPointType::Bezier);
    CloseFigure();
    return true;
}

bool Path::AddPolygon(std::span<const QPointF> points)
{
    if (points.size() < 3)
        return false;
    // Without this the first vertex would be joined by a line to whatever figure is still open.
    StartFigure();
    Append(points, PathPointType::Line);
    CloseFigure();
    return true;
}

bool Path::AddRectangle(const QRectF& rect)
{
    // Only a zero side is refused. A rectangle with one negative side is accepted and its corners
    // run the other way round, which matters to a winding fill.
    if (rect.width() == 0 || rect.height() == 0)
        return false;
    const QPointF pts[4] = {rect.topLeft(), QPointF(rect.right(), rect.top()), rect.bottomRight(),
                            QPointF(rect.left(), rect.bottom())};
    StartFigure();
    Append(pts, PathPointType::Line);
    CloseFigure();
    return true;
}

bool Path::AddEllipse(const QRectF& rect)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return false;
    StartFigure();
    // Both 0 and 360 degrees take the exact values of SinCosDeg, so the last of the 13 points
    // meets the first.
    AppendArc(rect, 0.0, 360.0);
    CloseFigure();
    return true;
}

bool Path::AddPie(const QRectF& rect, double startAngle, double sweepAngle)
{
    if (!(rect.width() > 0) || !(rect.height() > 0) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return false;
    StartFigure();
    const QPointF centre[1] = {rect.center()};
    // The centre starts the figure, AppendArc then joins its first point by a line, and closing
    // draws the second radius.
    Append(centre, PathPointType::Line);
    AppendArc(rect, startAngle, sweepAngle);
    CloseFigure();
    return true;
}

void Path::AddPath(const Path& other, bool connect)
{
    if (other.points_.empty())
        return;
    size_t i = 0;
    if (connect && !newFigure_ && !points_.empty()) {
        // The other's first point joins the open figure by a line.
        const std::uint8_t flags = other.types_[0] & ~PathPointType::TypeMask;
        // A shared point is not stored twice, but its close and marker flags still have to move to
        // the point already there.
        if (other.points_[0] != points_.back()) {
            points_.push_back(other.points_[0]);
            types_.push_back(PathPointType::Line | flags);
        } else {
            types_.back() |= flags;
        }
        i = 1;
    }
    points_.insert(points_.end(), other.points_.begin() + i, other.points_.end());
    types_.insert(types_.end(), other.types_.begin() + i, other.types_.end());
    // After a closed figure the next point must start a new one, whatever state the other path was
    // left in.
    newFigure_ = other.newFigure_ || (types_.back() & PathPointType::CloseSubpath) != 0;
    Changed();
}

void Path::Reverse()
{
    const size_t n = points_.size();
    if (n == 0)
        return;
    std::vector<std::uint8_t> types(n);
    size_t s = 0;
    while (s < n) {
        size_t e = s + 1;
        while (e < n && (types_[e] & PathPointType::TypeMask) != PathPointType::Start)
            ++e;
        // Figure [s, e): the segment that ended at point j now ends at j - 1.
        const bool closed = (types_[e - 1] & PathPointType::CloseSubpath) != 0;
        // Types describe the segment that ends at a point, so reversing shifts them by one while
        // markers stay with their points. Start, Line, Bezier x 3 becomes Start, Bezier x 3, Line
        // once the arrays are turned round.
        for (size_t j = s; j < e; ++j) {
            std::uint8_t t = j == e - 1 ? PathPointType::Start : (types_[j + 1] & PathPointType::TypeMask);
            t |= types_[j] & PathPointType::Marker;
            types[j] = t;
        }
        // The figure's first point is its last after the reversal, so the close flag goes there.
        if (closed)
            types[s] |= PathPointType::CloseSubpath;
        s = e;
    }
    std::reverse(points_.begin(), points_.end());
    std::reverse(types.begin(), types.end());
    types_ = std::move(types);
    if (types_.back() & PathPointType::CloseSubpath)
        newFigure_ = true;
    Changed();
}

void Path::Transform(const QTransform& matrix)
{
    if (matrix.isIdentity())
        return;
    for (QPointF& p : points_)
        p = F(matrix.map(p));
    Changed();
}

void Path::Flatten(const QTransform& matrix, double flatness)
{
    // Transforming first means that flatness is measured in the units of the result, not in those
    // of the stored path.
    Transform(matrix);
    if (std::none_of(types_.begin(), types_.end(), [](std::uint8_t t) {
            return (t & PathPointType::TypeMask) == PathPointType::Bezier;
        }))
        return;
    std::vector<QPointF> pts;
    std::vector<std::uint8_t> types;
    pts.reserve(points_.size() * 4);
    types.reserve(points_.size() * 4);
    std::vector<QPointF> line;
    const size_t n = points_.size();
    for (size_t i = 0; i < n;) {
        const std::uint8_t kind = types_[i] & PathPointType::TypeMask;
        // The curve starts at the point before it, which is read from the untouched source arrays.
        // A Bezier point without two more after it falls to the other branch and becomes a Line.
        if (kind == PathPointType::Bezier && i + 2 < n && i > 0) {
            line.clear();
            FlattenBezier(points_[i - 1], points_[i], points_[i + 1], points_[i + 2], flatness, line);
            for (const QPointF& p : line) {
                pts.push_back(F(p));
                types.push_back(PathPointType::Line);
            }
            // The end point's flags (close, marker) stay on the end point.
            types.back() |= types_[i + 2] & ~PathPointType::TypeMask;
            // The control points vanish, so a marker on one of them is carried over to the end
            // point.
            types.back() |= (types_[i] | types_[i + 1]) & PathPointType::Marker;
            i += 3;
        } else {
            pts.push_back(points_[i]);
            types.push_back(kind == PathPointType::Start ? types_[i]
                                                         : std::uint8_t((types_[i] & ~PathPointType::TypeMask) |
                                                                        PathPointType::Line));
            ++i;
        }
    }
    points_ = std::move(pts);
    types_ = std::move(types);
    Changed();
}

QRectF Path::GetBounds(double penWidth) const
{
    QRectF r = BoundsOf(points_);
    // The box is that of the control points, which may be larger than the curve itself. Half the
    // pen width is added on each side.
    if (!points_.empty() && penWidth > 0)
        r.adjust(-penWidth / 2, -penWidth / 2, penWidth / 2, penWidth / 2);
    return r;
}

QRectF Path::GetBounds(const QTransform& matrix, double penWidth) const
{
    if (matrix.isIdentity())
        return GetBounds(penWidth);
    std::vector<QPointF> mapped;
    mapped.reserve(points_.size());
    // Mapping each point gives a tighter box under rotation than mapping the finished box would.
    // The pen width is added afterwards and so is not scaled by the matrix.
    for (const QPointF& p : points_)
        mapped.push_back(matrix.map(p));
    QRectF r = BoundsOf(mapped);
    if (!mapped.empty() && penWidth > 0)
        r.adjust(-penWidth / 2, -penWidth / 2, penWidth / 2, penWidth / 2);
    return r;
}

const Path::Flat& Path::Flattened() const
{
    // The reference returned points at the cache itself, so its contents are replaced when the
    // path is changed and flattened again.
    if (flatValid_)
        return flat_;
    flat_.points.clear();
    flat_.starts.clear();
    flat_.closed.clear();
    flat_.points.reserve(points_.size());
    const size_t n = points_.size();
    for (size_t i = 0; i < n;) {
        const std::uint8_t kind = types_[i] & PathPointType::TypeMask;
        // The first point opens a figure whatever its type, so closed.back() below always has an
        // element.
        if (kind == PathPointType::Start || i == 0) {
            flat_.starts.push_back(static_cast<int>(flat_.points.size()));
            flat_.closed.push_back(false);
        }
        if (kind == PathPointType::Bezier && i > 0 && i + 2 < n) {
            // Hit tests want a little more precision than drawing.
            FlattenBezier(points_[i - 1], points_[i], points_[i + 1], points_[i + 2], 0.125, flat_.points);
            // Moves to the curve's end point, where the close flag is looked for; the increment
            // below then leaves the curve.
            i += 2;
        } else {
            flat_.points.push_back(points_[i]);
        }
        if (types_[i] & PathPointType::CloseSubpath)
            flat_.closed.back() = true;
        ++i;
    }
    // A closing entry, so that figure f covers starts[f] up to starts[f + 1]. Figures of 4 and 3
    // points give 0, 4, 7, and loops over figures must stop one entry early.
    flat_.starts.push_back(static_cast<int>(flat_.points.size()));
    flat_.bounds = BoundsOf(flat_.points);
    flatValid_ = true;
    return flat_;
}

bool Path::IsVisible(QPointF point) const
{
    // The control points' box encloses the curves, so most misses are answered without flattening.
    if (points_.size() < 3 || !BoundsOf(points_).contains(point))
        return false;
    const Flat& flat = Flattened();
    const double px = point.x();
    const double py = point.y();
    int winding = 0;
    int crossings = 0;
    for (size_t f = 0; f + 1 < flat.starts.size(); ++f) {
        const int s = flat.starts[f];
        const int e = flat.starts[f + 1];
        if (e - s < 2)
            continue;
        for (int j = s; j < e; ++j) {
            const QPointF& a = flat.points[j];
            // The last point connects back to the first even in an open figure, since filling
            // treats every figure as closed.
            const QPointF& b = flat.points[j + 1 < e ? j + 1 : s];
            // One end counts as on the line and the other does not, so a vertex at exactly py is
            // not counted twice. Level edges are skipped as well, which keeps the division below
            // from having a zero divisor.
            if ((a.y() <= py) == (b.y() <= py))
                continue;
            const double x = a.x() + (py - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (px < x) {
                ++crossings;
                winding += b.y() > a.y() ? 1 : -1;
            }
        }
    }
    // Inside two nested squares drawn the same way, winding is 2 and crossings is 2: the point is
    // inside for Winding and outside for the alternate rule.
    return fillMode_ == FillMode::Winding ? winding != 0 : (crossings & 1) != 0;
}

bool Path::IsOutlineVisible(QPointF point, double penWidth, double tolerance) const
{
    if (points_.empty())
        return false;
    // A negative tolerance can outweigh the pen, and squaring a negative d would turn it into a
    // reach again.
    const double d = std::max(0.0, penWidth / 2.0 + tolerance);
    // Control points enclose the curve, so the raw box is a safe first test.
    const QRectF box = BoundsOf(points_).adjusted(-d, -d, d, d);
    // A level line with d = 0 has a box of no height, for which QRectF::contains answers false;
    // these comparisons still accept points on it.
    if (point.x() < box.left() || point.x() > box.right() || point.y() < box.top() || point.y() > box.bottom())
        return false;
    const Flat& flat = Flattened();
    const double d2 = d * d;
    for (size_t f = 0; f + 1 < flat.starts.size(); ++f) {
        const int s = flat.starts[f];
        const int e = flat.starts[f + 1];
        // A figure of one point has no segment, so it is tested as a dot of radius d.
        if (e - s == 1) {
            if (Distance2ToSegment(point, flat.points[s], flat.points[s]) <= d2)
                return true;
            continue;
        }
        for (int j = s; j + 1 < e; ++j) {
            if (Distance2ToSegment(point, flat.points[j], flat.points[j + 1]) <= d2)
                return true;
        }
        // Unlike the fill test, the edge back to the start counts only when the figure was closed.
        if (flat.closed[f] && Distance2ToSegment(point, flat.points[e - 1], flat.points[s]) <= d2)
            return true;
    }
    return false;
}

QPainterPath Path::ToQPainterPath() const { return ToQPainterPath(QTransform()); }

QPainterPath Path::ToQPainterPath(const QTransform& matrix) const
{
    QPainterPath path;
    path.setFillRule(fillMode_ == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    path.reserve(int(points_.size()) + 1);
    const bool identity = matrix.isIdentity();
    auto map = [&](size_t i) { return identity ? points_[i] : matrix.map(points_[i]); };
    const size_t n = points_.size();
    for (size_t i = 0; i < n;) {
        const std::uint8_t kind = types_[i] & PathPointType::TypeMask;
        // Index of the segment's end point: the close flag is read there, and the next segment
        // follows it.
        size_t last = i;
        if (kind == PathPointType::Start || i == 0) {
            path.moveTo(map(i));
        } else if (kind == PathPointType::Bezier && i + 2 < n) {
            // Curves stay cubic here, and mapped points are not rounded to single precision as
            // Transform does.
            path.cubicTo(map(i), map(i + 1), map(i + 2));
            last = i + 2;
        } else {
            path.lineTo(map(i));
        }
        if (types_[last] & PathPointType::CloseSubpath)
            path.closeSubpath();
        i = last + 1;
    }
    return path;
}

}  // namespace platform
