#include "entity/ellipse.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

#include "entity/device_regions.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"
#include "support/canvas_text.h"

namespace {

const QString& EllipseCaption()
{
    static const QString caption = QStringLiteral("椭圆");
    return caption;
}

// LineAngle answers these exactly for (nearly) horizontal and vertical
// sides; the box is then upright on the device and needs no transform.
bool IsQuarterTurn(double angle)
{
    return angle == 0.0 || angle == PI / 2 || angle == PI || angle == 3 * PI / 2;
}

// The ellipse on the device: centre, the unit vectors of the width and
// height axes (y down) and the semi-axes in pixels, from the device points
// of p1 and p2 in the frame turned by the angle of p1 -> p4.
struct DeviceEllipse {
    QPointF centre;
    QPointF u;
    QPointF v;
    double a = 0.0;
    double b = 0.0;
};

DeviceEllipse ToDevice(const CEllipse& e, const TDrawMode& mode)
{
    const TDeviceBox box = e.DeviceBox(mode);
    const double t = LineAngle(e.p1, e.p4);
    double c = std::cos(t);
    double s = std::sin(t);
    if (IsQuarterTurn(t)) {
        // No 6e-17 leftovers: upright boxes stay exactly upright.
        c = std::round(c);
        s = std::round(s);
    }
    DeviceEllipse d;
    // The drawing's y runs up, the device's down.
    d.u = QPointF(c, -s);
    d.v = QPointF(-s, -c);
    const QPointF diagonal(double(box.right) - box.left, double(box.bottom) - box.top);
    d.centre = QPointF((double(box.left) + box.right) / 2, (double(box.top) + box.bottom) / 2);
    d.a = std::fabs(QPointF::dotProduct(diagonal, d.u)) / 2;
    d.b = std::fabs(QPointF::dotProduct(diagonal, d.v)) / 2;
    return d;
}

// The curve and the box's extent lie inside the box, so a point farther
// than tol outside the extent is near neither.
bool NearExtent(const CRectangle& r, const TPosition2D& point, double tol)
{
    TBox2D box;
    r.GetExtent(box);
    return point.x > box.minX - tol && point.x < box.maxX + tol && point.y > box.minY - tol &&
           point.y < box.maxY + tol;
}

bool IsFinite(const TPosition2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

static const EntityRegistrar registrar(EtEllipse, &MakeDefaultEntity<CEllipse>);

int CEllipse::ClassTypeCode() const
{
    return EtEllipse;
}

CEllipse::CEllipse()
{
    CEllipse::SetDefaults();
}

CEllipse::CEllipse(const TPosition2D& a, const TPosition2D& b)
{
    CEllipse::SetDefaults();
    p1 = a;
    p2 = b;
    p3 = TPosition2D(a.x, b.y);
    p4 = TPosition2D(b.x, a.y);
}

CEllipse::CEllipse(const CEllipse& other) : CRectangle()
{
    CEllipse::SetDefaults();
    CopyFrom(other);
}

CEllipse& CEllipse::operator=(const CEllipse& other)
{
    CopyFrom(other);
    return *this;
}

CEllipse::~CEllipse() = default;

QRegion CEllipse::CreateRegion(TDrawMode mode) const
{
    const DeviceEllipse d = ToDevice(*this, mode);
    return entity_regions::EllipseRegion(d.centre, d.u, d.v, d.a, d.b, entity_regions::DeviceBounds(mode.canvas));
}

std::unique_ptr<CEntity> CEllipse::Clone() const
{
    auto copy = std::make_unique<CEllipse>(p1, p2);
    copy->CRectangle::CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CEllipse::SetDefaults()
{
    CRectangle::SetDefaults();
    typeId = EtEllipse;
    name = EllipseCaption();
    p1 = p2 = TPosition2D();
}

void CEllipse::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    FillInterior(mode);
    const int kind = mode.drawKind;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    const TDeviceBox box = DeviceBox(mode);
    QPoint a(box.left, box.top);
    QPoint b(box.right, box.bottom);
    const double t = LineAngle(p1, p4);

    // A turned box is drawn upright in a turned low-metric space, its two
    // corners re-expressed there; the saved state brings the pixel mapping
    // and the pen width back.
    const bool turned = !IsQuarterTurn(t);
    const int level = turned ? canvas->SaveDC() : 0;
    if (turned)
        support::SetRotatedTransformKeepPoints(mode, t, 1.0, a, b);
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    canvas->Ellipse(a.x(), a.y(), b.x(), b.y());
    EndStyledPen(canvas, kind, previous);
    if (turned)
        canvas->RestoreDC(level);
}

void CEllipse::FillInterior(const TDrawMode& mode) const
{
    // The region is only worth building when something will fill it.
    if (!mode.canvas || !MayFillRegion(mode.drawKind))
        return;
    FillRegion(CreateRegion(mode), mode);
}

void CEllipse::DrawGdiPlus(const TDrawMode& mode, platform::Graphics& graphics) const
{
    const DeviceEllipse d = ToDevice(*this, mode);
    platform::Path path;
    if (!path.AddEllipse(QRectF(-d.a, -d.b, 2 * d.a, 2 * d.b)))
        return;
    path.Transform(QTransform(d.u.x(), d.u.y(), d.v.x(), d.v.y(), d.centre.x(), d.centre.y()));
    platform::GdiPen pen;
    const std::optional<platform::GdiBrush> brush = MakeGdiPlusPenBrush(pen, mode);
    graphics.SetSmoothingMode(platform::SmoothingMode::AntiAlias);
    graphics.SetPageUnit(platform::Unit::Pixel);
    // Fill first so that the whole pen stays visible on top of it.
    if (brush)
        graphics.FillPath(*brush, path);
    if (!HasNoOutline())
        graphics.DrawPath(pen, path);
}

bool CEllipse::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    double tol = 0;
    if (!mode.PickTolerance(aperture, tol) || !NearExtent(*this, point, tol))
        return false;
    TPosition2D grip;
    if (CRectangle::HitGrip(mode, point, grip, aperture))
        return true;
    TPosition2D found;
    return NearCrossing(point, tol, found);
}

bool CEllipse::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    double tol = 0;
    if (!mode.PickTolerance(PickAperture, tol) || !NearExtent(*this, point, tol))
        return false;
    return NearCrossing(point, tol, snapped);
}

void CEllipse::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    TPosition2D found[2];
    const int n = Crossings(line.start, line.end, found);
    points.insert(points.end(), found, found + n);
}

bool CEllipse::NearCrossing(const TPosition2D& point, double tol, TPosition2D& found) const
{
    TPosition2D crossings[2];
    const int n = Crossings(point, Centre(), crossings);
    for (int i = 0; i < n; ++i) {
        if (TPosition2D::IsNear(crossings[i], point, tol)) {
            found = crossings[i];
            return true;
        }
    }
    return false;
}

int CEllipse::Crossings(const TPosition2D& from, const TPosition2D& to, TPosition2D (&out)[2]) const
{
    // Semi-axes along p1 -> p4 and p1 -> p3. Without both there is no
    // curve, and the formulas below would divide by zero.
    const double a = p1.DistanceTo(p4) / 2;
    const double b = p1.DistanceTo(p3) / 2;
    if (!(a >= Epsilon) || !(b >= Epsilon) || !std::isfinite(a) || !std::isfinite(b))
        return 0;

    // Work in the ellipse's own frame: the width axis (centre to the
    // midpoint of p4-p2) along x, the centre at the origin. Direction
    // cosines rather than an angle keep the points on the line to the last
    // digits.
    const TPosition2D c = Centre();
    const TPosition2D axis = (p4 + p2) * 0.5 - c;
    const double length = axis.DistanceTo(TPosition2D());
    const double cs = length >= Epsilon ? axis.x / length : 1.0;
    const double sn = length >= Epsilon ? axis.y / length : 0.0;
    const auto toFrame = [&](const TPosition2D& p) {
        const TPosition2D d = p - c;
        return TPosition2D(d.x * cs + d.y * sn, d.y * cs - d.x * sn);
    };
    const TPosition2D i = toFrame(from);
    const TPosition2D j = toFrame(to);
    const double a2 = a * a;
    const double b2 = b * b;

    TPosition2D q[2];
    if (geometry::AlmostEqual(i.x, j.x, 8)) {
        // Along the height axis: x is fixed.
        const double x = i.x;
        const double v = b2 - b2 * x * x / a2;
        if (!(v >= 0))
            return 0;
        const double y = std::sqrt(v);
        q[0] = TPosition2D(x, y);
        q[1] = TPosition2D(x, -y);
    } else {
        // y = k x + m into x^2 / a^2 + y^2 / b^2 = 1; A >= b^2 > 0.
        const double k = (j.y - i.y) / (j.x - i.x);
        const double m = i.y - k * i.x;
        const double A = b2 + a2 * k * k;
        const double B = 2 * a2 * k * m;
        const double C = a2 * m * m - a2 * b2;
        const double D = B * B - 4 * A * C;
        if (!(D >= 0) || !(A > 0))
            return 0;
        const double root = std::sqrt(D);
        const double x1 = (root - B) / (2 * A);
        const double x2 = (-root - B) / (2 * A);
        q[0] = TPosition2D(x1, k * x1 + m);
        q[1] = TPosition2D(x2, k * x2 + m);
    }
    for (int n = 0; n < 2; ++n) {
        out[n] = TPosition2D(c.x + q[n].x * cs - q[n].y * sn, c.y + q[n].x * sn + q[n].y * cs);
        if (!IsFinite(out[n]))
            return 0;
    }
    return 2;
}
