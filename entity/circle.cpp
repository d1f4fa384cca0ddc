/*
 * Keeps a circle as centre and radius alone and derives its axis points, box and device corners
 * from those two whenever they are needed. Queries that take a draw mode first turn their pixel
 * aperture into a drawing distance with PickTolerance and answer false when that fails. Draw and
 * CreateRegion both start from DeviceSquare, so fill and outline rest on the same two device
 * points. Intersection, box tests and transforms work purely in drawing coordinates. Save and Load
 * are a pair whose field order must match.
 */
#include "entity/circle.h"

#include <QRect>

#include <algorithm>
#include <cmath>

#include "entity/device_regions.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/record_marker.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr std::int32_t kCircleMarker = -1;
// Save writes this marker and Load hands the policy to ReadRecordMarker, so a changed value would
// no longer match records already written.
constexpr TMarkerPolicy kMarkers{"CCircle", kCircleMarker};

const QString& CircleCaption()
{
    static const QString caption = QStringLiteral("圆");
    return caption;
}

// Device square of the circle for Draw and CreateRegion: corners
// (left, top) and (right, bottom) as the entity maps them.
void DeviceSquare(const CCircle& circle, const TDrawMode& mode, QPoint& a, QPoint& b)
{
    const TPosition2D& c = circle.centre;
    const double r = circle.radius;
    // A negative radius swaps the two corners and a zero radius makes them one point, so a caller
    // that needs left before right has to sort them, as CreateRegion does.
    a = circle.ToDevicePoint(mode, TPosition2D(c.x - r, c.y + r));
    b = circle.ToDevicePoint(mode, TPosition2D(c.x + r, c.y - r));
}

}  // namespace

// Constructed during static initialisation, which ties the type code to the function that makes a
// default circle without any explicit call.
static const EntityRegistrar registrar(EtCircle, &MakeDefaultEntity<CCircle>);

int CCircle::ClassTypeCode() const
{
    return EtCircle;
}

CCircle::CCircle()
{
    CCircle::SetDefaults();
}

CCircle::CCircle(const TPosition2D& c, double r)
{
    CCircle::SetDefaults();
    // Has to follow SetDefaults, which resets centre and radius to zero.
    centre = c;
    radius = r;
}

CCircle::CCircle(const TPosition2D& c, const TPosition2D& pointOnCircle)
{
    CCircle::SetDefaults();
    centre = c;
    radius = c.DistanceTo(pointOnCircle);
}

CCircle::CCircle(const CCircle& other) : CEntity(other), centre(other.centre), radius(other.radius) {}

CCircle& CCircle::operator=(const CCircle& other)
{
    if (&other == this)
        return *this;
    CEntity::Assign(other);
    centre = other.centre;
    radius = other.radius;
    return *this;
}

CCircle::~CCircle() = default;

void CCircle::CopyFrom(const CCircle& other)
{
    CopyAttributes(other);
    centre = other.centre;
    radius = other.radius;
}

QRegion CCircle::CreateRegion(const TDrawMode& mode) const
{
    QPoint a, b;
    DeviceSquare(*this, mode, a, b);
    // The ellipse inscribed in the device box, right and bottom edges
    // excluded as for the canvas ellipse, kept to the device: a circle far
    // larger than the screen costs one run per device row.
    const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const double t = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    // The edges were stored as doubles so that the halves survive: edges 10 and 13 give centre
    // 11.5 and half width 1.5, where integer division would shift the ellipse.
    return entity_regions::EllipseRegion(QPointF((l + r) / 2, (t + bottom) / 2), QPointF(1, 0), QPointF(0, 1),
                                         (r - l) / 2, (bottom - t) / 2, entity_regions::DeviceBounds(mode.canvas));
}

bool CCircle::MatchKeyPoint(const TDrawMode& mode, TPosition2D& point) const
{
    double tol = 0;
    if (!mode.PickTolerance(PickAperture, tol))
        return false;
    // Strictly closer than the tolerance; on a miss the caller's point is left as it was.
    if (centre.DistanceTo(point) < tol) {
        point = centre;
        return true;
    }
    return false;
}

std::unique_ptr<CEntity> CCircle::Clone() const
{
    auto copy = std::make_unique<CCircle>(centre, radius);
    copy->CopyFrom(*this);
    // CopyFrom leaves typeId alone, so without this line the clone would carry the constructor's
    // default code instead of the source's.
    copy->typeId = typeId;
    return copy;
}

bool CCircle::IsEqual(const CEntity& other) const
{
    // The cast gives null for an entity that is not a circle, and the && chain then stops before
    // circle is dereferenced.
    const auto* circle = dynamic_cast<const CCircle*>(&other);
    return circle && CEntity::IsEqual(other) && ::IsEqual(centre, circle->centre) &&
           geometry::AlmostEqual(radius, circle->radius, 8);
}

void CCircle::SetDefaults()
{
    CEntity::SetDefaults();
    // Set after the entity defaults so that the circle's own code and caption are the ones that
    // remain.
    typeId = EtCircle;
    name = CircleCaption();
    centre = TPosition2D();
    radius = 0.0;
}

void CCircle::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    const int kind = mode.drawKind;
    QPoint a, b;
    DeviceSquare(*this, mode, a, b);
    // The region is only worth building when something will fill it.
    if (MayFillRegion(kind))
        FillRegion(CreateRegion(mode), mode);
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    // The pen returned here must reach EndStyledPen after the ellipse is drawn; an early return in
    // between would skip that closing call.
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    if (brushStyle == 0 && kind != DrawXorHighlight) {
        canvas->SetBrushStyle(platform::BrushStyle::Solid);
        canvas->SetBrushColor(brushColor);
    }
    canvas->Ellipse(a.x(), a.y(), b.x(), b.y());
    EndStyledPen(canvas, kind, previous);
}

void CCircle::DrawGrips(TDrawMode mode) const
{
    West().DrawSquareGrip(mode);
    East().DrawSquareGrip(mode);
    North().DrawSquareGrip(mode);
    South().DrawSquareGrip(mode);
    centre.DrawSquareGrip(mode);
}

bool CCircle::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    double tol = 0;
    if (!mode.PickTolerance(aperture, tol))
        return false;
    const double distance = centre.DistanceTo(point);
    // Only the rim and the centre respond, not the interior. With radius 10 and tolerance 1,
    // distances from 9 to 11 hit, as do those below 1, while 5 misses.
    return std::fabs(distance - radius) <= tol || distance < tol;
}

bool CCircle::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    double tol = 0;
    if (!mode.PickTolerance(aperture, tol))
        return false;
    // The first grip within tolerance wins, not the nearest, so on a very small circle an axis
    // point is returned before the centre.
    const TPosition2D grips[] = {West(), East(), North(), South(), centre};
    for (const TPosition2D& g : grips) {
        if (g.DistanceTo(point) < tol) {
            grip = g;
            return true;
        }
    }
    return false;
}

bool CCircle::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    if (!CCircle::HitTest(mode, point, PickAperture))
        return false;
    // HitTest also accepts points near the centre, and those are projected out to the rim too.
    // Exactly at the centre there is no direction to follow, so angle 0 is used.
    const double angle = ::IsEqual(point, centre) ? 0.0 : LineAngle(centre, point);
    snapped = PolarPoint(centre, radius, angle);
    return true;
}

void CCircle::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    // Plain vector arithmetic rather than the line's angle-based helpers:
    // the only divisions are by the line's length and the radius, both
    // tested first, so vertical and zero-length lines are safe.
    const double dx = line.end.x - line.start.x;
    const double dy = line.end.y - line.start.y;
    const double length = std::hypot(dx, dy);
    // The negated comparisons also reject NaN, which a plain "less than" test would let through.
    if (!(length >= Epsilon) || !(radius > 0) || !std::isfinite(radius))
        return;
    const double ux = dx / length;
    const double uy = dy / length;
    // Dot product with the unit direction: the signed distance from the line's start to the foot
    // of the perpendicular. For centre (0, 0) and a line from (-10, 3) to (10, 3) it is 10, so the
    // foot is (0, 3) and d is 3.
    const double along = (centre.x - line.start.x) * ux + (centre.y - line.start.y) * uy;
    const TPosition2D foot(line.start.x + ux * along, line.start.y + uy * along);
    const double d = centre.DistanceTo(foot);
    if (!(d <= radius))
        return;
    if (d < Epsilon) {
        // Through the centre: the radial direction is undefined, so take the
        // line's own, forward first.
        points.emplace_back(centre.x + ux * radius, centre.y + uy * radius);
        points.emplace_back(centre.x - ux * radius, centre.y - uy * radius);
        return;
    }
    // Half the angle the chord spans at the centre. Continuing with radius 5, d = 3 gives
    // acos(0.6), about 53.13 degrees; p is (0, 5), and turning it both ways yields (-4, 3) and (4,
    // 3). The clamp keeps acos within its domain.
    const double a = std::fabs(std::acos(std::min(1.0, d / radius)));
    const TPosition2D p = centre + (foot - centre) * (radius / d);
    points.push_back(RotatePoint(p, centre, a));
    points.push_back(RotatePoint(p, centre, -a));
}

bool CCircle::IsInsideRect(TBox2D box) const
{
    // For an upright box, testing the circle's bounding square is exact, since the circle touches
    // all four sides of that square.
    const TPosition2D corners[] = {{centre.x - radius, centre.y - radius},
                                   {centre.x + radius, centre.y - radius},
                                   {centre.x + radius, centre.y + radius},
                                   {centre.x - radius, centre.y + radius}};
    for (const TPosition2D& c : corners)
        if (!TPosition2D::IsInsideBox(c, box))
            return false;
    return true;
}

void CCircle::GetExtent(TBox2D& box) const
{
    // Overwrites the box instead of widening it, so a caller gathering several extents has to
    // merge them itself.
    box.minX = centre.x - radius;
    box.minY = centre.y - radius;
    box.maxX = centre.x + radius;
    box.maxY = centre.y + radius;
}

void CCircle::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    const TPosition2D d = to - from;
    if (kind >= 2) {
        centre = centre + d;
        return;
    }
    // Without a usable tolerance no grip is grabbed and the drag translates.
    double tol = 0;
    const bool canPick = mode.PickTolerance(PickAperture, tol);
    auto near = [&](const TPosition2D& p) { return canPick && p.DistanceTo(from) < tol; };
    // The centre is tried first, the reverse of HitGrip, so when the radius is below the tolerance
    // a drag that starts on an axis point moves the circle instead of resizing it.
    if (near(centre))
        centre = centre + d;
    else if (near(West()) || near(East()))
        radius = std::fabs(centre.x - to.x);
    else if (near(North()) || near(South()))
        radius = std::fabs(centre.y - to.y);
    else
        centre = centre + d;
}

void CCircle::Rotate(const TPosition2D& about, double angle)
{
    centre = RotatePoint(centre, about, angle);
}

void CCircle::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    centre = MirrorPoint(centre, axis1, axis2);
}

void CCircle::Scale(const TPosition2D& origin, double fx, double fy)
{
    // The centre follows both factors separately, although the radius can take only one.
    centre = TPosition2D(origin.x + (centre.x - origin.x) * fx, origin.y + (centre.y - origin.y) * fy);
    const double larger = std::max(fx, fy);
    // Factors 2 and 3 give 3, factors 0.5 and 0.8 give 0.5, and a mixed 0.5 and 2 gives 2. Factors
    // -1 and 1 give -1, which the absolute value below turns into an unchanged radius.
    const double s = larger > 1 ? larger : std::min(fx, fy);
    radius = std::fabs(radius * s);
}

void CCircle::EmptyHook() {}

bool CCircle::MatchKeyPoint(TPosition2D& point) const
{
    // A default context: scale 1 at the 96 dpi a context without a canvas
    // converts with (computed here to keep that context's log line quiet).
    const double tol = PickAperture * 25.4 / 96 * TDrawMode().scale;
    if (centre.DistanceTo(point) < tol) {
        point = centre;
        return true;
    }
    return false;
}

void CCircle::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kCircleMarker);
    CEntity::Save(out);
    centre.Save(out);
    out.WriteDouble(radius);
}

void CCircle::Load(platform::BinaryReader& in)
{
    // Reads in the order Save writes: marker, entity record, centre, radius. A step moved on one
    // side alone would shift every later field.
    ReadRecordMarker(in, kMarkers);
    CEntity::Load(in);
    centre.Load(in);
    radius = in.ReadDouble();
}
