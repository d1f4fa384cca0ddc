#include "entity/line.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"

namespace {

constexpr std::int32_t kLineMarker = -1;
constexpr TMarkerPolicy kMarkers{"CLine", kLineMarker};

// Half-size in drawing units of a square of `aperture` device pixels around
// p, grown a little so that rounding in the device mapping can never put a
// point that IsNearInPixels accepts outside it. Only used to skip the exact
// test, never to decide a hit.
double PixelSquareReach(const TDrawMode& mode, double dpi, double aperture, const TPosition2D& p)
{
    const double perPixel = mode.mmPerInch / dpi * std::fabs(mode.scale);
    const double magnitude = std::fabs(p.x) + std::fabs(p.y) +
                             (std::fabs(mode.docOffsetX) + std::fabs(mode.docOffsetY)) * mode.mmPerInch / dpi +
                             (std::fabs(mode.deviceOriginX) + std::fabs(mode.deviceOriginY)) * perPixel;
    return aperture * perPixel * (1 + 1e-9) + magnitude * 1e-12;
}

bool WithinReach(const TPosition2D& a, const TPosition2D& b, double reach)
{
    return std::fabs(a.x - b.x) <= reach && std::fabs(a.y - b.y) <= reach;
}

const QString& LineCaption()
{
    static const QString caption = QStringLiteral("直线");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtLine, &MakeDefaultEntity<CLine>);

int CLine::ClassTypeCode() const
{
    return EtLine;
}

CLine::CLine()
{
    CLine::SetDefaults();
}

CLine::CLine(const TPosition2D& p1, const TPosition2D& p2)
{
    CLine::SetDefaults();
    start = p1;
    end = p2;
}

// The base copy already carries every attribute, so only the ends remain.
CLine::CLine(const CLine& other) : CEntity(other), start(other.start), end(other.end) {}

CLine& CLine::operator=(const CLine& other)
{
    if (&other == this)
        return *this;
    CEntity::Assign(other);
    start = other.start;
    end = other.end;
    return *this;
}

CLine::~CLine() = default;

void CLine::CopyFrom(const CLine& other)
{
    start = other.start;
    end = other.end;
    CopyAttributes(other);
}

double CLine::Angle() const
{
    return LineAngle(start, end);
}

void CLine::Translate(const TPosition2D& from, const TPosition2D& to)
{
    const TPosition2D d = to - from;
    start = start + d;
    end = end + d;
}

void CLine::PerpendicularThrough(const TPosition2D& point, CLine& out) const
{
    out.start = point;
    out.end = PolarPoint(point, Length(), Angle() + PI / 2);
}

bool CLine::IntersectWith(const CLine& other, TPosition2D& out) const
{
    if (IsParallelTo(other))
        return false;
    out = LineIntersection(start, end, other.start, other.end);
    return true;
}

bool CLine::IsParallelTo(const CLine& other) const
{
    const double a = Angle();
    return geometry::AlmostEqual(a, other.Angle(), 6) || geometry::AlmostEqual(a, LineAngle(other.end, other.start), 6);
}

TPosition2D CLine::PerpendicularFoot(const TPosition2D& point) const
{
    TPosition2D q = PolarPoint(point, Length(), Angle());
    q = RotatePoint(q, point, PI / 2);
    return LineIntersection(point, q, start, end);
}

double CLine::SignedDistance(const TPosition2D& point) const
{
    const double dist = point.DistanceTo(PerpendicularFoot(point));
    const TPosition2D r = RotatePoint(point, start, -Angle());
    const double b = LineAngle(start, r);
    return (b > 0 && b < PI) ? dist : -dist;
}

void CLine::OffsetBy(double d)
{
    // A quarter turn left of the line's direction; a zero-length line points
    // along +x, so it moves along +y.
    const double c = Angle() + PI / 2;
    const TPosition2D moved = PolarPoint(start, d, c);
    end = end + (moved - start);
    start = moved;
}

void CLine::ExtendEnd(double d, int which)
{
    const double a = Angle();
    if (which == 1)
        start = PolarPoint(start, -d, a);
    else if (which == 2)
        end = PolarPoint(end, d, a);
}

bool CLine::HasSameEnds(const CEntity& entity) const
{
    const TPosition2D s = entity.GetStartPoint();
    const TPosition2D e = entity.GetEndPoint();
    return (::IsEqual(s, start) && ::IsEqual(e, end)) || (::IsEqual(s, end) && ::IsEqual(e, start));
}

bool CLine::IsCollinearPoint(TPosition2D point) const
{
    return geometry::AlmostEqual(Angle(), LineAngle(start, point), 6);
}

void CLine::DrawGuideRay(TDrawMode mode) const
{
    mode.drawKind = DrawXorHighlight;
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    canvas->SetPen({0xFFFF00, platform::PenStyle::Dot, 1, platform::PenMode::Xor, false});

    // Every visible point lies within `reach` of start, so a ray longer than
    // that leaves the visible area wherever the view is panned or zoomed.
    TPosition2D topLeft, bottomRight;
    mode.GetClipRectDoc(topLeft, bottomRight);
    const TPosition2D corners[] = {topLeft, bottomRight, {topLeft.x, bottomRight.y}, {bottomRight.x, topLeft.y}};
    double reach = 0;
    for (const TPosition2D& c : corners)
        reach = std::max(reach, start.DistanceTo(c));
    double diagonal = topLeft.DistanceTo(bottomRight);
    if (!(diagonal > 0)) {
        // Nothing clipped in: fall back on the whole device.
        const platform::DeviceCaps caps = canvas->Caps();
        diagonal = std::hypot(double(caps.horzRes), double(caps.vertRes)) * mode.PixelsToMm(std::fabs(mode.scale));
    }
    const double length = reach + diagonal;

    const TPosition2D far = PolarPoint(start, length, Angle());
    const QPoint d1 = ToDevicePoint(mode, start);
    const QPoint d2 = ToDevicePoint(mode, far);
    canvas->MoveTo(d1.x(), d1.y());
    canvas->LineTo(d2.x(), d2.y());
}

void CLine::PlaceTextBox(const TDrawMode& mode, double width, double height, int placement, TPosition2D& a,
                         TPosition2D& b) const
{
    const double s = mode.scale;
    const double a0 = Angle();
    const double half = Length() / 2;
    double dy = 0;
    if (placement == 0)
        dy = height * s;
    else if (placement == 1)
        dy = height * s / 2;
    // Placement 2 hangs below the line; others (no label) get no height.
    TPosition2D f(start.x + half - width * s / 2, start.y + dy);
    TPosition2D g(f.x + width * s, start.y + dy);
    if (a0 >= PI / 2 && a0 < 3 * PI / 2) {
        // Pointing leftwards: turn the box so the text does not stand on its head.
        const TPosition2D m(start.x + half, start.y);
        f = RotatePoint(f, m, PI);
        g = RotatePoint(g, m, PI);
    }
    a = RotatePoint(f, start, a0);
    b = RotatePoint(g, start, a0);
}

std::unique_ptr<CEntity> CLine::Clone() const
{
    auto copy = std::make_unique<CLine>(*this);
    copy->typeId = typeId;
    return copy;
}

bool CLine::IsEqual(const CEntity& other) const
{
    const auto* line = dynamic_cast<const CLine*>(&other);
    return line && CEntity::IsEqual(other) && ::IsEqual(start, line->start) && ::IsEqual(end, line->end);
}

void CLine::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtLine;
    name = LineCaption();
    start = TPosition2D();
    end = TPosition2D();
}

void CLine::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    const int kind = mode.drawKind;
    // One resolution query for both ends: going through the mapping call per
    // point costs a good part of drawing the line itself.
    const TDeviceMapping toDevice(mode);
    const QPoint d1 = toDevice(start);
    const QPoint d2 = toDevice(end);
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    // A solid pen has no gaps for the background to fill and needs no
    // geometric pen: the styled-pen pair has nothing to do.
    if (penStyle == 0 && kind != DrawDashed) {
        canvas->MoveTo(d1.x(), d1.y());
        canvas->LineTo(d2.x(), d2.y());
        return;
    }
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    canvas->MoveTo(d1.x(), d1.y());
    canvas->LineTo(d2.x(), d2.y());
    EndStyledPen(canvas, kind, previous);
}

void CLine::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    path.AddLine(QPointF(ToDevicePoint(mode, start)), QPointF(ToDevicePoint(mode, end)));
}

void CLine::DrawGrips(TDrawMode mode) const
{
    start.DrawSquareGrip(mode);
    end.DrawSquareGrip(mode);
}

bool CLine::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    TPosition2D grip;
    if (HitGrip(mode, point, grip, aperture))
        return true;
    const double tol = mode.ApertureToDrawing(aperture);
    // The grown box rejects almost every line before any distance is computed.
    const TBox2D box{std::min(start.x, end.x) - tol, std::min(start.y, end.y) - tol, std::max(start.x, end.x) + tol,
                     std::max(start.y, end.y) + tol};
    if (!TPosition2D::IsInsideBox(point, box))
        return false;
    // SignedDistance goes through angles rounded to 7 decimals and strays
    // from the true distance by up to about 1e-6 of the coordinates' size.
    // The plain cross product decides every point clear of ten times that,
    // and only the rest pays for the exact rule.
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length >= Epsilon) {
        const double distance = std::fabs(dx * (point.y - start.y) - dy * (point.x - start.x)) / length;
        const double band = 1e-5 * (std::fabs(start.x) + std::fabs(start.y) + std::fabs(end.x) + std::fabs(end.y) +
                                    std::fabs(point.x) + std::fabs(point.y)) +
                            1e-9;
        if (distance > tol + band)
            return false;
        if (distance < tol - band)
            return true;
    }
    return std::fabs(SignedDistance(point)) < tol;
}

bool CLine::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    // Most lines are nowhere near the point: skip the device mapping.
    const double reach = PixelSquareReach(mode, mode.LogPixelsX(), aperture, point);
    if (WithinReach(start, point, reach) && TPosition2D::IsNearInPixels(start, mode, point, aperture)) {
        grip = start;
        return true;
    }
    if (WithinReach(end, point, reach) && TPosition2D::IsNearInPixels(end, mode, point, aperture)) {
        grip = end;
        return true;
    }
    return false;
}

bool CLine::SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                         double aperture) const
{
    return CLine::HitGrip(mode, point, snapped, aperture);
}

bool CLine::SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                         double aperture) const
{
    const TPosition2D mid = MidPoint();
    if (!TPosition2D::IsNearInPixels(mid, mode, point, aperture))
        return false;
    snapped = mid;
    return true;
}

bool CLine::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    if (!CLine::HitTest(mode, point, PickAperture))
        return false;
    snapped = PerpendicularFoot(point);
    return true;
}

bool CLine::SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                              TPosition2D& foot) const
{
    if (::IsEqual(from, point))
        return false;
    if (!HitTest(mode, point, PickAperture))
        return false;
    const TPosition2D f = PerpendicularFoot(from);
    // The foot must be where the user points, i.e. on the visible part.
    if (!TPosition2D::IsNearInPixels(f, mode, point, PickAperture))
        return false;
    foot = f;
    return true;
}

bool CLine::IsInsideRect(TBox2D box) const
{
    return TPosition2D::IsInsideBox(start, box) && TPosition2D::IsInsideBox(end, box);
}

void CLine::GetExtent(TBox2D& box) const
{
    box.minX = std::min(start.x, end.x);
    box.minY = std::min(start.y, end.y);
    box.maxX = std::max(start.x, end.x);
    box.maxY = std::max(start.y, end.y);
}

TPosition2D CLine::GetStartPoint() const
{
    return start;
}

TPosition2D CLine::GetEndPoint() const
{
    return end;
}

void CLine::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        Translate(from, to);
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    // Ends before the midpoint: on a very short line the ends win.
    if (start.DistanceTo(from) < tol)
        start = to;
    else if (end.DistanceTo(from) < tol)
        end = to;
    else if (MidPoint().DistanceTo(from) < tol)
        OffsetBy(SignedDistance(to));
    else
        Translate(from, to);
}

void CLine::Rotate(const TPosition2D& centre, double angle)
{
    start = RotatePoint(start, centre, angle);
    end = RotatePoint(end, centre, angle);
}

void CLine::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    start = MirrorPoint(start, axis1, axis2);
    end = MirrorPoint(end, axis1, axis2);
}

void CLine::Scale(const TPosition2D& origin, double fx, double fy)
{
    start = TPosition2D(origin.x + (start.x - origin.x) * fx, origin.y + (start.y - origin.y) * fy);
    end = TPosition2D(origin.x + (end.x - origin.x) * fx, origin.y + (end.y - origin.y) * fy);
}

void CLine::EmptyHook() {}

bool CLine::MatchKeyPoint(TPosition2D& point) const
{
    const TPosition2D candidates[] = {start, end, MidPoint()};
    for (const TPosition2D& c : candidates) {
        if (c.DistanceTo(point) < 0.5) {
            point = c;
            return true;
        }
    }
    return false;
}

void CLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kLineMarker);
    CEntity::Save(out);
    start.Save(out);
    end.Save(out);
}

void CLine::Load(platform::BinaryReader& in)
{
    ReadRecordMarker(in, kMarkers);
    CEntity::Load(in);
    start.Load(in);
    end.Load(in);
}
