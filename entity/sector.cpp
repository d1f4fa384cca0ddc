#include "entity/sector.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

#include "entity/bezier.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "platform/device_range.h"
#include "platform/path.h"

namespace {

// The device range, where device points are clamped.
constexpr double kDeviceLimit = platform::kDeviceLimit;

const QString& PieCaption()
{
    static const QString caption = QStringLiteral("扇型");
    return caption;
}

bool HasDirection(const CLine& line)
{
    return line.Length() >= Epsilon;
}

// Where the drawn radii meet. The centre of a nearly straight arc may lie
// beyond device integers, and truncating each coordinate on its own would
// bend the radii towards a corner; they stop instead where the way from the
// chord's midpoint to the centre reaches the limit, in the same directions.
TPosition2D DrawnApex(const CPie& pie, const TPosition2D& centre, const TDrawMode& mode)
{
    const TPosition2D c = mode.DocToDevice(centre);
    if (std::fabs(c.x) <= kDeviceLimit && std::fabs(c.y) <= kDeviceLimit)
        return centre;
    const TPosition2D from = (pie.start + pie.end) * 0.5;
    if (!std::isfinite(c.x) || !std::isfinite(c.y))
        return from;
    // Device points follow drawing points affinely, so the fraction found on
    // the device holds in the drawing too.
    const TPosition2D m = mode.DocToDevice(from);
    double t = 1.0;
    auto limit = [&t](double a, double b) {
        if (std::fabs(b) <= kDeviceLimit)
            return;
        const double bound = b > 0 ? kDeviceLimit : -kDeviceLimit;
        t = std::min(t, std::clamp((bound - a) / (b - a), 0.0, 1.0));
    };
    limit(m.x, c.x);
    limit(m.y, c.y);
    return from + (centre - from) * t;
}

}  // namespace

static const EntityRegistrar registrar(EtPie, &MakeDefaultEntity<CPie>);

int CPie::ClassTypeCode() const
{
    return EtPie;
}

CPie::CPie()
{
    CPie::SetDefaults();
}

CPie::CPie(const TPosition2D& p1, const TPosition2D& p2, const TPosition2D& p3)
{
    CPie::SetDefaults();
    SetPoints(p1, p2, p3);
}

// Not the arc's copy, which would leave the arc's type code behind.
CPie::CPie(const CPie& other) : CArc()
{
    CPie::SetDefaults();
    CopyFrom(other);
}

CPie::~CPie() = default;

std::unique_ptr<CEntity> CPie::Clone() const
{
    auto copy = std::make_unique<CPie>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CPie::SetDefaults()
{
    CArc::SetDefaults();
    typeId = EtPie;
    name = PieCaption();
}

void CPie::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    // Added straight to the caller's path: the radii continue the arc's
    // figure just as an appended, connected path would, without a
    // temporary path per paint.
    CArc::AddToPath(mode, path);
    if (!HasRadii())
        return;
    const TPosition2D apex = DrawnApex(*this, GetCentre(), mode);
    const QPointF radii[3] = {QPointF(ToDevicePoint(mode, end)), QPointF(ToDevicePoint(mode, apex)),
                              QPointF(ToDevicePoint(mode, start))};
    path.AddLines(radii);
}

void CPie::DrawPathAsBezier(const TDrawMode& mode) const
{
    if (!mode.GetCanvas())
        return;
    TDrawMode copy = mode;
    copy.drawKind = DrawXorHighlight;
    // A plain arc: its path is the arc alone, as Bezier points; the radii are
    // straight and go separately.
    const CArc arc(*this);
    CBezierLine curve;
    arc.ToPathPoints(curve, copy);
    curve.DrawPolyBezier(copy);
    if (!HasRadii())
        return;
    CBreakLine radii({end, DrawnApex(*this, GetCentre(), copy), start});
    radii.CopyAttributes(*this);
    radii.Draw(copy);
}

bool CPie::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (!MayReach(mode, point, aperture))
        return false;
    if (HasRadii()) {
        const TPosition2D c = GetCentre();
        if (CLine(start, c).HitTest(mode, point, aperture) || CLine(end, c).HitTest(mode, point, aperture))
            return true;
    }
    return CArc::HitTest(mode, point, aperture);
}

bool CPie::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    if (!MayReach(mode, point, PickAperture))
        return false;
    if (CArc::SnapNearest(mode, point, snapped))
        return true;
    if (!HasRadii())
        return false;
    const TPosition2D c = GetCentre();
    return CLine(c, start).SnapNearest(mode, point, snapped) || CLine(c, end).SnapNearest(mode, point, snapped);
}

void CPie::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    CArc::IntersectWithLine(line, points);
    if (!HasRadii() || !HasDirection(line))
        return;
    const TPosition2D c = GetCentre();
    for (const TPosition2D& p : {start, end}) {
        const CLine radius(c, p);
        TPosition2D at;
        if (HasDirection(radius) && radius.IntersectWith(line, at))
            points.push_back(at);
    }
}

bool CPie::IsInsideRect(TBox2D box) const
{
    // The arc's test covers both ends; of the radii only the centre is left.
    if (!CArc::IsInsideRect(box))
        return false;
    return !HasRadii() || TPosition2D::IsInsideBox(GetCentre(), box);
}

void CPie::GetExtent(TBox2D& box) const
{
    CArc::GetExtent(box);
    if (!HasRadii())
        return;
    const TPosition2D c = GetCentre();
    box.minX = std::min(box.minX, c.x);
    box.minY = std::min(box.minY, c.y);
    box.maxX = std::max(box.maxX, c.x);
    box.maxY = std::max(box.maxY, c.y);
}
