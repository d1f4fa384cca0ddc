/*
 * Builds, draws, picks, edits and stores a circular arc that is held as three points, with centre,
 * direction and sweep worked out from them when asked. Geometry queries usually split on
 * IsDegenerate: a straight arc is handled as two segments, and others go through Frame, whose
 * angles feed SweepOf and AngleOnArc. Picking runs from cheap to costly: MayReach tests a
 * remembered box, PickTolerance turns the aperture into a distance, and only then is the curve
 * measured. The points are public and written directly, so remembered results are matched against
 * the current points instead of being reset. Editing therefore only has to change points.
 */
#include "entity/arc.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "entity/bezier.h"
#include "entity/circle.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/record_marker.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/device_range.h"
#include "platform/path.h"
#include "platform/user_messages.h"
#include "support/number_text.h"

namespace {

// Save writes this first and Load tells the layouts apart by it. It has to stay below -2, because
// a first value of -2 or more means the older record.
constexpr std::int32_t kArcMarker = -3;
constexpr TMarkerPolicy kMarkers{"CArc", kArcMarker, kArcMarker};

// Device coordinates beyond the device range are clamped; an arc whose
// circle reaches that far is drawn through its points instead.
constexpr double kDeviceLimit = platform::kDeviceLimit;

// A function-local static is built on first use, so an arc created during the static
// initialisation of another source file still finds its caption ready.
const QString& ArcCaption()
{
    static const QString caption = QStringLiteral("圆弧");
    return caption;
}

using ArcFrame = CArc::TFrame;

TPosition2D CentreOf(const CArc& arc)
{
    // The routine may swap its first two arguments: copies only.
    TPosition2D a = arc.start;
    TPosition2D b = arc.end;
    return CircleCentreThrough3Points(a, b, arc.onArc);
}

// The direction is not stored anywhere: it comes from asking whether the third point's angle lies
// on the clockwise way from start to end. Call it only for arcs that span a circle, as the angles
// are taken about the centre.
ArcFrame ComputeFrame(const CArc& arc)
{
    ArcFrame f;
    f.centre = CentreOf(arc);
    f.as = LineAngle(f.centre, arc.start);
    f.ae = LineAngle(f.centre, arc.end);
    f.am = LineAngle(f.centre, arc.onArc);
    f.clockwise = AngleInClockwiseSweep(f.as, f.ae, f.am);
    return f;
}

ArcFrame FrameOf(const CArc& arc)
{
    return arc.Frame();
}

// Takes the angle difference in the arc's own direction and adds a full turn when it wraps past 0.
// From PI/2 to 0, clockwise gives PI/2, while counter-clockwise gives -(2 PI - PI/2) = -3 PI/2.
double SweepOf(const ArcFrame& f)
{
    if (f.clockwise)
        return f.as >= f.ae ? f.as - f.ae : 2 * PI - (f.ae - f.as);
    const double s = f.ae > f.as ? f.ae - f.as : 2 * PI - (f.as - f.ae);
    return -s;
}

// AngleInClockwiseSweep only answers for the clockwise way, so a counter-clockwise arc owns the
// points for which it says no. For such an arc from 0 to PI/2, a point at PI/4 gives false ==
// false and is on the arc; one at PI gives true and is not.
bool AngleOnArc(const ArcFrame& f, const TPosition2D& point)
{
    return AngleInClockwiseSweep(f.as, f.ae, LineAngle(f.centre, point)) == f.clockwise;
}

// Goes back from the end by half the sweep. RotatePoint turns counter-clockwise for positive
// angles and the sweep is positive clockwise, so the sign fits both directions: start at PI/2, end
// at 0, sweep PI/2 puts the midpoint at PI/4.
TPosition2D MidPointOf(const CArc& arc, const ArcFrame& f)
{
    return RotatePoint(arc.end, f.centre, SweepOf(f) / 2);
}

// Nearest point of the segment ab; a zero-length segment answers a.
TPosition2D NearestOnSegment(const TPosition2D& p, const TPosition2D& a, const TPosition2D& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSq = dx * dx + dy * dy;
    // Written as a negation so that a NaN length also ends here instead of reaching the division.
    if (!(lengthSq > 0))
        return a;
    // The projection of p as a fraction of ab, held to the segment. With a = (0, 0), b = (10, 0)
    // and p = (12, 3) the fraction 1.2 becomes 1, which answers b.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq, 0.0, 1.0);
    return TPosition2D(a.x + dx * t, a.y + dy * t);
}

// A degenerate arc's nearest point on start -> onArc -> end.
TPosition2D NearestOnStraightArc(const CArc& arc, const TPosition2D& p)
{
    const TPosition2D n1 = NearestOnSegment(p, arc.start, arc.onArc);
    const TPosition2D n2 = NearestOnSegment(p, arc.onArc, arc.end);
    // On a tie the point on the first segment wins.
    return p.DistanceTo(n2) < p.DistanceTo(n1) ? n2 : n1;
}

// The halfway point along start -> onArc -> end.
TPosition2D StraightMidPoint(const CArc& arc)
{
    // Measured along the path, not between the ends: with start (0, 0), onArc (10, 0) and end (4,
    // 0) the legs are 10 and 6, so the halfway point is 8 along the first leg, at (8, 0).
    const double l1 = arc.start.DistanceTo(arc.onArc);
    const double l2 = arc.onArc.DistanceTo(arc.end);
    const double half = (l1 + l2) / 2;
    if (half <= l1)
        return l1 > 0 ? arc.start + (arc.onArc - arc.start) * (half / l1) : arc.start;
    // Here l2 > l1 >= 0.
    return arc.onArc + (arc.end - arc.onArc) * ((half - l1) / l2);
}

// Where the infinite line through p along d crosses the segment ab; false
// for a parallel or zero-length segment, or a crossing beyond its ends.
bool CrossSegment(const TPosition2D& p, const TPosition2D& d, const TPosition2D& a, const TPosition2D& b,
                  TPosition2D& out)
{
    const TPosition2D s = b - a;
    // Cross products with d remove the unknown position along the line. For p = (0, 1), d = (1,
    // 0), a = (2, 0), b = (2, 4): denom is -4 and t is -1 / -4 = 0.25, giving the crossing (2, 1).
    const double denom = s.x * d.y - s.y * d.x;
    const double scale = std::hypot(s.x, s.y) * std::hypot(d.x, d.y);
    // Dividing denom by scale would give the sine of the angle between the two directions, so the
    // limit means the same for short and long segments. A zero-length d is refused here as well.
    if (!(scale > 0) || !(std::fabs(denom) > 1e-12 * scale))
        return false;
    const double t = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / denom;
    if (!(t >= 0 && t <= 1))
        return false;
    out = a + s * t;
    return true;
}

// The segments start -> onArc -> end as straight cubic pieces (control
// points on their ends), so that the path reads back as Bezier points like
// any arc's and a Bezier polyline draws exactly the segments.
void AppendStraightPath(const CArc& arc, const TDrawMode& mode, platform::Path& path)
{
    const QPointF s(arc.ToDevicePoint(mode, arc.start));
    const QPointF m(arc.ToDevicePoint(mode, arc.onArc));
    const QPointF e(arc.ToDevicePoint(mode, arc.end));
    // Two cubics share the middle m, which makes 3 * 2 + 1 = 7 points, a count that AddBeziers
    // chains need.
    const std::array<QPointF, 7> points = {s, s, m, m, m, e, e};
    path.AddBeziers(points);
}

}  // namespace

// Constructed during static initialisation, it ties the arc's type code to a function that makes a
// default arc.
static const EntityRegistrar registrar(EtArc, &MakeDefaultEntity<CArc>);

int CArc::ClassTypeCode() const
{
    return EtArc;
}

// ---------------------------------------------------------------------------
// Free functions

double ArcSweep(const CArc& arc)
{
    // Has to come before the frame: without a circle the centre is meaningless, and so would be
    // the angles about it.
    if (arc.IsDegenerate())
        return 0.0;
    return SweepOf(FrameOf(arc));
}

TPosition2D ArcMidPoint(const CArc& arc)
{
    if (arc.IsDegenerate())
        return StraightMidPoint(arc);
    return MidPointOf(arc, FrameOf(arc));
}

void ArcFromCentre(CArc& arc, const TPosition2D& centre, const TPosition2D& startPoint, const TPosition2D& endPoint)
{
    arc.start = startPoint;
    arc.end = endPoint;
    const double ts = LineAngle(centre, startPoint);
    const double te = LineAngle(centre, endPoint);
    // Plain averaging of the angles is right only while start comes before end. When the arc
    // passes angle 0 the mean lies on the opposite side, which the extra PI below corrects: from 3
    // PI/2 to PI/2 the mean is PI, and turning the end by PI - PI/2 - PI = -PI/2 puts the third
    // point at 0.
    const double m = (ts + te) * 0.5;
    if (ts < te)
        arc.onArc = RotatePoint(startPoint, centre, m - ts);
    else if (ts > te)
        arc.onArc = RotatePoint(endPoint, centre, m - te - PI);
}

// ---------------------------------------------------------------------------
// Construction

CArc::CArc()
{
    CArc::SetDefaults();
}

CArc::CArc(const TPosition2D& startPoint, const TPosition2D& endPoint, const TPosition2D& pointOnArc)
{
    CArc::SetDefaults();
    SetPoints(startPoint, endPoint, pointOnArc);
}

// Not the base copy: a copy made as an arc carries the arc's type code even
// when other is a derived shape.
CArc::CArc(const CArc& other) : CEntity(other), start(other.start), end(other.end), onArc(other.onArc)
{
    // The base copy constructor has run by now, so this overrides whatever code it brought along.
    // Clone relies on this order and puts the original code back afterwards.
    typeId = EtArc;
}

CArc& CArc::operator=(const CArc& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

CArc::~CArc() = default;

// The remembered frame and extents are left alone: they are looked up by the points' values, so
// stale ones are simply not matched.
void CArc::CopyFrom(const CArc& other)
{
    CopyAttributes(other);
    start = other.start;
    end = other.end;
    onArc = other.onArc;
}

void CArc::SetPoints(const TPosition2D& startPoint, const TPosition2D& endPoint, const TPosition2D& pointOnArc)
{
    start = startPoint;
    end = endPoint;
    onArc = pointOnArc;
}

void CArc::GetEnds(TPosition2D& startOut, TPosition2D& endOut) const
{
    startOut = start;
    endOut = end;
}

bool CArc::IsDegenerate() const
{
    return ArcPointsCollinear(start, end, onArc);
}

CArc::TFrame CArc::Frame() const
{
    // Bits are compared instead of doubles so that NaN matches itself and is not recomputed each
    // time, while 0.0 and -0.0 count as different and merely cost one more computation.
    const std::uint64_t key[6] = {std::bit_cast<std::uint64_t>(start.x), std::bit_cast<std::uint64_t>(start.y),
                                  std::bit_cast<std::uint64_t>(end.x),   std::bit_cast<std::uint64_t>(end.y),
                                  std::bit_cast<std::uint64_t>(onArc.x), std::bit_cast<std::uint64_t>(onArc.y)};
    TFrameMemo& m = frameMemo_;
    if (m.valid && std::equal(key, key + 6, m.key))
        return m.frame;
    m.frame = ComputeFrame(*this);
    // The key is stored with the frame it belongs to; a field added to ComputeFrame's input must
    // also join the key, or an outdated frame would be returned.
    std::copy(key, key + 6, m.key);
    m.valid = true;
    return m.frame;
}

// Works the centre out afresh instead of using the remembered frame. The editing methods take it
// once into a local before they move points, since it changes with them.
TPosition2D CArc::GetCentre() const
{
    return CentreOf(*this);
}

double CArc::GetRadius() const
{
    return GetCentre().DistanceTo(start);
}

bool CArc::IsAngleOnArc(const TPosition2D& point) const
{
    if (IsDegenerate())
        return false;
    return AngleOnArc(FrameOf(*this), point);
}

void CArc::SetRadiusAboutCentre(double r)
{
    if (!std::isfinite(r) || IsDegenerate())
        return;
    // The centre has to be fixed before start is overwritten, because it is derived from the three
    // points. Each point then keeps its direction from that centre, so direction and sweep
    // survive.
    const TPosition2D c = GetCentre();
    const double radius = std::fabs(r);
    start = PolarPoint(c, radius, LineAngle(c, start));
    end = PolarPoint(c, radius, LineAngle(c, end));
    onArc = PolarPoint(c, radius, LineAngle(c, onArc));
}

bool CArc::SetRadiusKeepChord(double r)
{
    r = std::fabs(r);
    const double h = std::fabs(start.DistanceTo(end) * 0.5);
    // NaN fails this comparison and passes on without a warning, to be refused by the next test.
    if (r < h) {
        platform::ShowWarning(QStringLiteral("半径不能小于") + support::FormatSixDigits(h) + QStringLiteral("!"));
        return false;
    }
    // r >= h here, so a zero radius means a zero chord: no arc to make. The
    // test also keeps NaN out of acos.
    if (!(r > 0) || !std::isfinite(r))
        return false;
    // Distance from the chord to the new centre, that is sqrt(r * r - h * h): half chord 3 and
    // radius 5 give 4. The min keeps the ratio within what acos accepts.
    const double d = std::fabs(std::sin(std::acos(std::min(1.0, h / r))) * r);
    const TPosition2D q = (start + end) * 0.5;
    TPosition2D newCentre;
    // The direction from the new centre to the new third point. Each branch sets it together with
    // the centre, which lies d from the chord's middle q: along t for an arc of half a circle or
    // more, against t for a smaller one.
    double t = 0;
    if (IsDegenerate()) {
        // A straight arc has no side: the new one bulges to the left of
        // start -> end, as a minor arc.
        t = LineAngle(start, end) + PI / 2;
        newCentre = PolarPoint(q, d, t + PI);
    } else {
        const TPosition2D c = GetCentre();
        const TPosition2D m = ArcMidPoint(*this);
        // On a minor arc the radius is longer than the distance from chord to midpoint; on a major
        // arc it is shorter. The comparison with q settles the half circle, where both are equal
        // and rounding could tip either way.
        const bool halfOrMore = ::IsEqual(c, q) || !(c.DistanceTo(m) > q.DistanceTo(m));
        if (halfOrMore) {
            // The centre lies on the arc's side of the chord, as the midpoint
            // does; the midpoint is the longer, so the better, direction, and
            // the only one for a half circle.
            t = LineAngle(q, m);
            newCentre = PolarPoint(q, d, t);
        } else {
            // Centre across the chord: C -> Q and Q -> M point the same way;
            // take the longer of the two.
            t = c.DistanceTo(q) >= q.DistanceTo(m) ? LineAngle(c, q) : LineAngle(q, m);
            newCentre = PolarPoint(q, d, t + PI);
        }
    }
    // For a chord from (-3, 0) to (3, 0), radius 5 and t = PI/2, a minor arc has its centre at (0,
    // -4) and its third point at (0, 1); a major one has them at (0, 4) and (0, 9).
    onArc = PolarPoint(newCentre, r, t);
    return true;
}

// ---------------------------------------------------------------------------
// Virtual operations

std::unique_ptr<CEntity> CArc::Clone() const
{
    auto copy = std::make_unique<CArc>(*this);
    // The copy constructor has set the plain arc code; a clone must keep the code this object
    // really carries.
    copy->typeId = typeId;
    return copy;
}

bool CArc::IsEqual(const CEntity& other) const
{
    // A null result means other is no arc. The leading :: below is needed because this member
    // hides the free IsEqual. Ends are compared in order, so the same curve stored from end to
    // start is not equal.
    const auto* arc = dynamic_cast<const CArc*>(&other);
    return arc && CEntity::IsEqual(other) && ::IsEqual(start, arc->start) && ::IsEqual(end, arc->end) &&
           ::IsEqual(onArc, arc->onArc);
}

void CArc::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtArc;
    name = ArcCaption();
}

void CArc::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    if (mode.drawKind == DrawXorHighlight) {
        DrawPathAsBezier(mode);
        return;
    }
    DrawPathGdiPlus(mode, false);
}

void CArc::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    // Coinciding ends add nothing, whatever the third point is. This comes before the straight
    // case, so an out-and-back path is not added either.
    if (::IsEqual(start, end))
        return;
    if (IsDegenerate()) {
        AppendStraightPath(*this, mode, path);
        return;
    }
    const ArcFrame f = FrameOf(*this);
    const double r = f.centre.DistanceTo(start);
    // The circle's bounding box, with the top at the larger y because document y grows upward.
    const TPosition2D topLeft(f.centre.x - r, f.centre.y + r);
    const TPosition2D bottomRight(f.centre.x + r, f.centre.y - r);
    // A nearly straight arc of a circle too large for device integers.
    const TPosition2D a = mode.DocToDevice(topLeft);
    const TPosition2D b = mode.DocToDevice(bottomRight);
    // Checked on the unclamped coordinates, since clamped corners would describe another circle.
    // The negated form sends NaN to the straight path too.
    if (!(std::fabs(a.x) < kDeviceLimit && std::fabs(a.y) < kDeviceLimit && std::fabs(b.x) < kDeviceLimit &&
          std::fabs(b.y) < kDeviceLimit)) {
        AppendStraightPath(*this, mode, path);
        return;
    }
    const QPoint p1 = ToDevicePoint(mode, topLeft);
    const QPoint p2 = ToDevicePoint(mode, bottomRight);
    // Document angles grow counter-clockwise and device angles clockwise, so the start is
    // mirrored: PI/2, straight up, becomes 270 degrees. The sweep keeps its sign because SweepOf
    // already counts clockwise as positive.
    const double startAngle = 360 - f.as / PI * 180;
    const double sweepAngle = SweepOf(f) / PI * 180;
    // The path keeps the status to itself: a refused arc adds nothing.
    path.AddArc(QRectF(p1.x(), p1.y(), p2.x() - p1.x(), p2.y() - p1.y()), startAngle, sweepAngle);
}

void CArc::DrawPathAsBezier(const TDrawMode& mode) const
{
    // A copy, because the draw kind is set on it once the path points have been collected.
    TDrawMode copy = mode;
    CBezierLine curve;
    // Through the table: a chord's or sector's path brings its lines along.
    ToPathPoints(curve, copy);
    copy.drawKind = DrawXorHighlight;
    curve.DrawPolyBezier(copy);
}

void CArc::DrawGrips(TDrawMode mode) const
{
    ArcMidPoint(*this).DrawSquareGrip(mode);
    start.DrawSquareGrip(mode);
    end.DrawSquareGrip(mode);
}

bool CArc::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (!MayReach(mode, point, aperture))
        return false;
    double tol = 0;
    if (!mode.PickTolerance(aperture, tol))
        return false;
    if (IsDegenerate()) {
        if (point.DistanceTo(NearestOnStraightArc(*this, point)) <= tol)
            return true;
    } else {
        const ArcFrame f = FrameOf(*this);
        // The point must lie in a ring of tol either side of the circle: radius 10 and tol 0.5
        // accept distances from 9.5 to 10.5. Returning here loses no end, as a point within tol of
        // an end is in the ring, and it keeps the centre from counting as a hit unless the radius
        // itself is within tol.
        if (std::fabs(f.centre.DistanceTo(start) - f.centre.DistanceTo(point)) > tol)
            return false;
        if (AngleOnArc(f, point))
            return true;
    }
    // Near the circle beyond an end: the end's aperture still counts.
    TPosition2D scratch;
    return SnapKeyPoint(mode, point, scratch, aperture);
}

bool CArc::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    return SnapKeyPoint(mode, point, grip, aperture);
}

bool CArc::SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                        double aperture) const
{
    if (!MayReach(mode, point, aperture))
        return false;
    double tol = 0;
    if (!mode.PickTolerance(aperture, tol))
        return false;
    const bool degenerate = IsDegenerate();
    // The order of filling is the order of preference: on an arc so small that several keys are
    // within tol, the centre wins, then the midpoint, start and end. The output is written only on
    // success.
    std::array<TPosition2D, 4> keys;
    size_t n = 0;
    if (degenerate) {
        keys[n++] = StraightMidPoint(*this);
    } else {
        const ArcFrame f = FrameOf(*this);
        keys[n++] = f.centre;
        keys[n++] = MidPointOf(*this, f);
    }
    keys[n++] = start;
    keys[n++] = end;
    for (size_t i = 0; i < n; ++i) {
        if (keys[i].DistanceTo(point) < tol) {
            snapped = keys[i];
            return true;
        }
    }
    return false;
}

bool CArc::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    // Qualified so that a derived class's own HitTest is not used; the projection below only makes
    // sense for the curve.
    if (!CArc::HitTest(mode, point, PickAperture))
        return false;
    if (IsDegenerate()) {
        snapped = NearestOnStraightArc(*this, point);
        return true;
    }
    const TPosition2D c = GetCentre();
    snapped = PolarPoint(c, c.DistanceTo(start), LineAngle(c, point));
    return true;
}

void CArc::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    if (IsDegenerate()) {
        const TPosition2D d = line.end - line.start;
        TPosition2D p1, p2;
        const bool first = CrossSegment(line.start, d, start, onArc, p1);
        if (first)
            points.push_back(p1);
        // A line through onArc crosses both segments there: once is enough.
        if (CrossSegment(line.start, d, onArc, end, p2) &&
            !(first && ::IsEqual(p1, onArc) && ::IsEqual(p2, onArc)))
            points.push_back(p2);
        return;
    }
    const ArcFrame f = FrameOf(*this);
    const CCircle circle(f.centre, f.centre.DistanceTo(start));
    // The circle's crossings are gathered apart, so that filtering by the sweep does not touch
    // points the caller's list already holds. Results are appended; the list is not cleared.
    std::vector<TPosition2D> scratch;
    circle.IntersectWithLine(line, scratch);
    for (const TPosition2D& p : scratch)
        if (AngleOnArc(f, p))
            points.push_back(p);
}

bool CArc::IsInsideRect(TBox2D box) const
{
    const TPosition2D third = IsDegenerate() ? onArc : ArcMidPoint(*this);
    return TPosition2D::IsInsideBox(start, box) && TPosition2D::IsInsideBox(end, box) &&
           TPosition2D::IsInsideBox(third, box);
}

void CArc::GetExtent(TBox2D& box) const
{
    // The exact coordinates serve as the lookup key, which makes direct writes to the points safe
    // without any notification.
    const TExactPoints3 inputs{{start.x, start.y, end.x, end.y, onArc.x, onArc.y}};
    if (const std::optional<TBox2D>* known = extentMemo_.Find(inputs)) {
        box = **known;
        return;
    }
    ComputeExtent(box);
    extentMemo_.Store(inputs, box);
}

TBox2D CArc::ReachBox() const
{
    const TExactPoints3 inputs{{start.x, start.y, end.x, end.y, onArc.x, onArc.y}};
    if (const std::optional<TBox2D>* known = reachMemo_.Find(inputs))
        return **known;
    TBox2D box;
    // Qualified to get the arc's own extent, even for a derived class. With the centre added, the
    // box also holds a chord's closing line and a sector's radii, since a box contains the
    // straight line between any two of its points.
    CArc::GetExtent(box);
    if (!IsDegenerate())
        BoxGrow(box, GetCentre());
    reachMemo_.Store(inputs, box);
    return box;
}

bool CArc::MayReach(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // Chords and sectors test their lines at the pick aperture whatever
    // they are asked with.
    const double reach = mode.PickReach(std::max(std::fabs(aperture), PickAperture));
    // A reach that is not a number cannot rule anything out, so the full tests decide.
    return std::isnan(reach) || BoxMayReach(ReachBox(), point, reach);
}

TQueryExtent CArc::GetQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    if (q.bounded) {
        const TBox2D reach = ReachBox();
        BoxUnion(q.box, reach);
        // A box with an infinite or NaN side cannot be searched by, so the entity is reported as
        // unbounded instead.
        q.bounded = std::isfinite(q.box.minX) && std::isfinite(q.box.minY) && std::isfinite(q.box.maxX) &&
                    std::isfinite(q.box.maxY);
    }
    return q;
}

void CArc::ComputeExtent(TBox2D& box) const
{
    if (IsDegenerate()) {
        box.minX = std::min({start.x, end.x, onArc.x});
        box.minY = std::min({start.y, end.y, onArc.y});
        box.maxX = std::max({start.x, end.x, onArc.x});
        box.maxY = std::max({start.y, end.y, onArc.y});
        return;
    }
    // Ordered so that the arc runs counter-clockwise from s through onArc to e.
    TPosition2D s = start;
    TPosition2D e = end;
    // This call may swap s and e, which is what establishes the order; hence r and the angles are
    // taken only afterwards, and start and end themselves stay untouched.
    const TPosition2D c = CircleCentreThrough3Points(s, e, onArc);
    const double r = c.DistanceTo(s);
    const double a1 = VectorAngle(c, s);
    const double a2 = VectorAngle(c, e);
    double minX = std::min(s.x, e.x);
    double minY = std::min(s.y, e.y);
    double maxX = std::max(s.x, e.x);
    double maxY = std::max(s.y, e.y);
    auto add = [&](const TPosition2D& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    // The sweep passes angle 0.
    if (a1 >= a2)
        add(TPosition2D(c.x + r, c.y));
    const TPosition2D axis[] = {{c.x, c.y + r}, {c.x - r, c.y}, {c.x, c.y - r}};
    for (int k = 1; k <= 3; ++k) {
        const double t = k * PI / 2;
        // An arc with a1 >= a2 wraps past angle 0, so it covers the angles up to a2 and from a1
        // on. From 7 PI/4 to 3 PI/4, PI/2 is on the sweep while PI and 3 PI/2 are not, so the box
        // reaches c.x + r and c.y + r only.
        const bool onSweep = a1 < a2 ? (a1 < t && t < a2) : (t <= a2 || t >= a1);
        if (onSweep)
            add(axis[k - 1]);
    }
    box.minX = minX;
    box.minY = minY;
    box.maxX = maxX;
    box.maxY = maxY;
}

TPosition2D CArc::GetStartPoint() const
{
    return start;
}

TPosition2D CArc::GetEndPoint() const
{
    return end;
}

void CArc::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    // Grips move by this offset and are not set to the target, so a pick slightly beside a grip
    // does not make it jump.
    const TPosition2D d = to - from;
    if (kind >= 2) {
        start = start + d;
        end = end + d;
        onArc = onArc + d;
        return;
    }
    double tol = 0;
    if (!mode.PickTolerance(PickAperture, tol))
        return;
    // Start is tried before end, and end before the midpoint, so only one point moves where grips
    // overlap. The other two stay, and the circle follows from the new three.
    if (start.DistanceTo(from) < tol) {
        start = start + d;
    } else if (end.DistanceTo(from) < tol) {
        end = end + d;
    } else {
        // The grip is shown at the midpoint while onArc may lie anywhere on the arc, so the new
        // third point is built from the midpoint; shifting onArc itself would make the curve miss
        // the dragged grip.
        const TPosition2D mid = ArcMidPoint(*this);
        if (mid.DistanceTo(from) < tol)
            onArc = mid + d;
    }
}

void CArc::Rotate(const TPosition2D& centre, double angle)
{
    onArc = RotatePoint(onArc, centre, angle);
    end = RotatePoint(end, centre, angle);
    start = RotatePoint(start, centre, angle);
}

void CArc::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    // Too short an axis has no direction to mirror about. The negated test also refuses NaN.
    if (!(axis1.DistanceTo(axis2) > Epsilon))
        return;
    // Mirroring reverses the way round, yet no flag needs turning: the direction is read from the
    // mirrored points.
    onArc = MirrorPoint(onArc, axis1, axis2);
    end = MirrorPoint(end, axis1, axis2);
    start = MirrorPoint(start, axis1, axis2);
}

void CArc::Scale(const TPosition2D& origin, double fx, double fy)
{
    // A zero factor flattens the points onto a line, and the arc is then treated as straight
    // segments.
    auto scaled = [&](const TPosition2D& p) {
        return TPosition2D(origin.x + (p.x - origin.x) * fx, origin.y + (p.y - origin.y) * fy);
    };
    onArc = scaled(onArc);
    start = scaled(start);
    end = scaled(end);
}

// An arc is made of exactly three points, so none can be added, and DeleteVertex likewise does
// nothing.
bool CArc::InsertVertex(const TDrawMode&, const TPosition2D&)
{
    return false;
}

void CArc::DeleteVertex(const TDrawMode&, const TPosition2D&) {}

void CArc::EmptyHook() {}

// The order written here is the file format: Load reads the fields back in the same sequence, so
// the two must change together.
void CArc::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kArcMarker);
    CEntity::Save(out);
    start.Save(out);
    end.Save(out);
    onArc.Save(out);
}

void CArc::Load(platform::BinaryReader& in)
{
    if (ReadRecordMarker(in, kMarkers) != kUnmarkedLayout) {
        CEntity::Load(in);
        start.Load(in);
        end.Load(in);
        onArc.Load(in);
        return;
    }
    // Older record without the arc marker, stored by its centre.
    CEntity::Load(in);
    // Locals, because the stored centre is not a field of the arc and the ends must reach
    // ArcFromCentre together with it.
    TPosition2D centre, s, e;
    centre.Load(in);
    s.Load(in);
    e.Load(in);
    ArcFromCentre(*this, centre, s, e);
    // The point worked out may lie beyond the range of a stored point; it
    // must read back as it will be saved.
    onArc = TPosition2D(SaneCoordinate(onArc.x), SaneCoordinate(onArc.y));
}
