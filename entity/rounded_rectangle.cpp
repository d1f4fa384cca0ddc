/*
 * Draws a rectangle with elliptical corners, builds its clip region, and adds corner-size editing
 * and storage to what the rectangle does. Drawing and region building share one path:
 * PrepareFigure turns p1 and p2 into canvas points, switching the canvas space for a turned box,
 * and FigureRegion makes device pixels from them. Both must run between SaveDC and RestoreDC. The
 * corner size is two integers in canvas units, so MoveGrip converts a drag from drawing
 * millimetres. Hit tests, grips and records do their own small part and leave the rest to
 * CRectangle.
 */
#include "entity/rounded_rectangle.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

#include "entity/device_regions.h"
#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "support/canvas_text.h"

namespace {

constexpr std::int32_t kRoudRectMarker = -1;
constexpr TMarkerPolicy kMarkers{"CRoudRect", kRoudRectMarker};
// Equal to the member initialisers in the header, but SetDefaults assigns this one in the
// constructors, so it decides what a new entity starts with.
constexpr std::int32_t kDefaultCornerSize = 48;

const QString& RoudRectCaption()
{
    static const QString caption = QStringLiteral("圆矩");
    return caption;
}

// The device points of p1 and p2 as canvas coordinates for the figure.
// Only a box turned away from exactly 0 switches the canvas to the turned
// low-metric space (where the corner size becomes tenths of a millimetre)
// and re-expresses the points there; the caller saves and restores the
// canvas state around it.
void PrepareFigure(const CRoudRect& r, const TDrawMode& mode, QPoint& a, QPoint& b)
{
    a = r.ToDevicePoint(mode, r.p1);
    b = r.ToDevicePoint(mode, r.p2);
    const double t = LineAngle(r.p1, r.p4);
    if (t != 0.0)
        support::SetRotatedTransformKeepPoints(mode, t, 1.0, a, b);
}

// The rounded box a-b in the canvas's current space, as device pixels.
QRegion FigureRegion(const platform::Canvas& canvas, QPoint a, QPoint b, std::int32_t w, std::int32_t h)
{
    const QRectF box = QRectF(QPointF(a), QPointF(b)).normalized();
    // A box without width or height, such as p1 equal to p2, encloses no area and gives an empty
    // region.
    if (box.width() <= 0 || box.height() <= 0)
        return QRegion();
    QPainterPath path;
    // The corner size is the whole corner ellipse; the path keeps the radii
    // within half of each side.
    path.addRoundedRect(box, std::fabs(double(w)) / 2, std::fabs(double(h)) / 2, Qt::AbsoluteSize);
    // The canvas's current transform turns the path into device pixels, so this has to happen
    // before the caller restores the canvas.
    return entity_regions::ConvexPolygonRegion(path.toFillPolygon(canvas.LogicalToDevice()),
                                               entity_regions::DeviceBounds(&canvas));
}

}  // namespace

static const EntityRegistrar registrar(EtRoudRect, &MakeDefaultEntity<CRoudRect>);

int CRoudRect::ClassTypeCode() const
{
    return EtRoudRect;
}

CRoudRect::CRoudRect()
{
    CRoudRect::SetDefaults();
}

CRoudRect::CRoudRect(const TPosition2D& a, const TPosition2D& b, std::int32_t w, std::int32_t h)
{
    // Defaults come first because they set both corner sizes to 48; called later they would
    // overwrite w and h.
    CRoudRect::SetDefaults();
    p1 = a;
    p2 = b;
    cornerWidth = w;
    cornerHeight = h;
    p3 = TPosition2D(a.x, b.y);
    p4 = TPosition2D(b.x, a.y);
}

CRoudRect::CRoudRect(const CRoudRect& other) : CRectangle()
{
    CRoudRect::SetDefaults();
    CopyFrom(other);
}

CRoudRect& CRoudRect::operator=(const CRoudRect& other)
{
    CopyFrom(other);
    return *this;
}

CRoudRect::~CRoudRect() = default;

void CRoudRect::CopyFrom(const CRoudRect& other)
{
    // The qualified name matters: a plain CopyFrom(other) would pick this overload again and
    // recurse without end.
    CRectangle::CopyFrom(other);
    cornerWidth = other.cornerWidth;
    cornerHeight = other.cornerHeight;
}

QRegion CRoudRect::CreateRegion(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return QRegion();
    const int level = canvas->SaveDC();
    QPoint a, b;
    PrepareFigure(*this, mode, a, b);
    QRegion region = FigureRegion(*canvas, a, b, cornerWidth, cornerHeight);
    canvas->RestoreDC(level);
    return region;
}

std::unique_ptr<CEntity> CRoudRect::Clone() const
{
    auto copy = std::make_unique<CRoudRect>(p1, p2, cornerWidth, cornerHeight);
    // The constructor laid p3 and p4 out upright from p1 and p2; this brings over the real corners
    // of a turned box. CopyFrom skips typeId, hence the next assignment.
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CRoudRect::IsEqual(const CEntity& other) const
{
    const auto* r = dynamic_cast<const CRoudRect*>(&other);
    return r && CRectangle::IsEqual(other) && cornerWidth == r->cornerWidth && cornerHeight == r->cornerHeight;
}

void CRoudRect::SetDefaults()
{
    CRectangle::SetDefaults();
    typeId = EtRoudRect;
    name = RoudRectCaption();
    cornerWidth = kDefaultCornerSize;
    cornerHeight = kDefaultCornerSize;
}

void CRoudRect::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    const int kind = mode.drawKind;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    const int level = canvas->SaveDC();
    QPoint a, b;
    PrepareFigure(*this, mode, a, b);
    if (MayFillRegion(kind))
        FillRegion(FigureRegion(*canvas, a, b, cornerWidth, cornerHeight), mode);
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    // With any brush style but 0 the figure stays hollow, so the outline does not paint over the
    // area filled above.
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    if (brushStyle == 0 && kind != DrawXorHighlight) {
        canvas->SetBrushStyle(platform::BrushStyle::Solid);
        canvas->SetBrushColor(brushColor);
    }
    canvas->RoundRect(a.x(), a.y(), b.x(), b.y(), cornerWidth, cornerHeight);
    EndStyledPen(canvas, kind, previous);
    canvas->RestoreDC(level);
}

void CRoudRect::DrawGrips(TDrawMode mode) const
{
    CRectangle::DrawGrips(mode);
    Centre().DrawSquareGrip(mode);
}

bool CRoudRect::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    TPosition2D grip;
    return HitGrip(mode, point, grip, aperture) || CRectangle::HitTest(mode, point, aperture);
}

bool CRoudRect::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    double tol = 0;
    if (!mode.PickTolerance(aperture, tol))
        return false;
    const TPosition2D centre = Centre();
    // Tested before the corners, so on a box small enough for both to be in reach the centre wins,
    // the same order as in MoveGrip.
    if (TPosition2D::IsNear(centre, point, tol)) {
        grip = centre;
        return true;
    }
    return CRectangle::HitGrip(mode, point, grip, aperture);
}

void CRoudRect::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    // Without this a click on the centre grip with no movement would set both corner sizes to 0.
    if (::IsEqual(from, to))
        return;
    if (kind >= 2) {
        CRectangle::MoveGrip(mode, from, to, kind);
        return;
    }
    // Drawing millimetres per device pixel. Without a usable resolution no
    // distance is below the tolerance, so nothing divides by it.
    const int dpi = mode.LogPixelsX();
    const double perPixel = dpi > 0 ? mode.scale / dpi * 25.4 : 0.0;
    const double tol = perPixel * PickAperture;
    if (Centre().DistanceTo(from) < tol) {
        // At scale 96 and 96 dpi a pixel is 25.4 mm, so a drag of (260, -130) is about 10.2 by 5.1
        // pixels and stores 10 and 5; its direction does not matter.
        cornerWidth = TruncateToDevice(std::fabs(to.x - from.x) / perPixel);
        cornerHeight = TruncateToDevice(std::fabs(to.y - from.y) / perPixel);
        return;
    }
    CRectangle::MoveGrip(mode, from, to, kind);
}

void CRoudRect::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kRoudRectMarker);
    // Writes the rectangle's own marker next, so a record opens with -1, -1. Load must read in
    // this same order.
    CRectangle::Save(out);
    out.WriteInt32(cornerWidth);
    out.WriteInt32(cornerHeight);
}

void CRoudRect::Load(platform::BinaryReader& in)
{
    ReadRecordMarker(in, kMarkers);
    CRectangle::Load(in);
    cornerWidth = in.ReadInt32();
    cornerHeight = in.ReadInt32();
}
