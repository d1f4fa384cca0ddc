/*
 * Draws, hit-tests, edits and stores a smooth curve through the vertices inherited from the
 * polyline. Painting builds a path from the device points in DrawGdiPlus and can close and fill
 * it, whereas the highlight and the hit test go through ToPathPoints into a CBezierLine and follow
 * the open curve. InsertVertex walks the flattened curve to find which two vertices the new point
 * belongs between. Conversions to and from a plain polyline share vertices and attributes but drop
 * or reset the closed flag.
 */
#include "entity/spline.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "entity/bezier.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/record_marker.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"

namespace {

constexpr std::int32_t kSplineMarker = -1;
constexpr TMarkerPolicy kMarkers{"CCurveline", kSplineMarker};
constexpr QRgb kDefaultPenBlue = 0xFF0000FF;

const QString& SplineCaption()
{
    static const QString caption = QStringLiteral("样条曲线");
    return caption;
}

// The curve cannot leave the box of its Bezier control points, and the
// cardinal handles reach at most a sixth of the vertex box beyond it (the
// tension 0.5 over 3). Two pixels cover the single-precision path and the
// truncation of its points. Only used to skip the costly outline test.
bool CurveBoxMayContain(const std::vector<TPosition2D>& vertices, const TDrawMode& mode, const TPosition2D& point)
{
    // Needs at least one vertex, which HitTest checks before calling.
    const TDeviceMapping toDevice(mode);
    const QPoint first = toDevice(vertices.front());
    double minX = first.x(), maxX = first.x(), minY = first.y(), maxY = first.y();
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const QPoint p = toDevice(vertices[i]);
        minX = std::min<double>(minX, p.x());
        maxX = std::max<double>(maxX, p.x());
        minY = std::min<double>(minY, p.y());
        maxY = std::max<double>(maxY, p.y());
    }
    // Device x from 0 to 600 gives 600 / 6 + 2 = 102, so points from -102 to 702 go on to the
    // exact test.
    const double growX = (maxX - minX) / 6 + 2;
    const double growY = (maxY - minY) / 6 + 2;
    const TPosition2D d = mode.DocToDevice(point);
    // NaN never rejects: the exact test decides.
    return !(d.x < minX - growX || d.x > maxX + growX || d.y < minY - growY || d.y > maxY + growY);
}

}  // namespace

static const EntityRegistrar registrar(EtCurveline, &MakeDefaultEntity<CCurveline>);

int CCurveline::ClassTypeCode() const
{
    return EtCurveline;
}

CCurveline::CCurveline()
{
    CCurveline::SetDefaults();
}

CCurveline::CCurveline(std::vector<TPosition2D> points) : CBreakLine(std::move(points))
{
    // Runs after the base has taken the points and leaves them in place, since it resets
    // attributes and the flag.
    CCurveline::SetDefaults();
}

CCurveline::CCurveline(const CCurveline& other) : CBreakLine(other), closed(other.closed)
{
    typeId = EtCurveline;
}

CCurveline& CCurveline::operator=(const CCurveline& other)
{
    CBreakLine::operator=(other);
    closed = other.closed;
    return *this;
}

CCurveline::~CCurveline() = default;

void CCurveline::CopyFrom(const CCurveline& other)
{
    CBreakLine::CopyFrom(other);
    closed = other.closed;
}

std::unique_ptr<CBreakLine> CCurveline::ToBreakLine() const
{
    auto polyline = std::make_unique<CBreakLine>(vertices);
    polyline->CopyAttributes(*this);
    return polyline;
}

std::unique_ptr<CCurveline> ToCurveline(const CBreakLine& polyline)
{
    auto spline = std::make_unique<CCurveline>(polyline.vertices);
    spline->CopyAttributes(polyline);
    return spline;
}

std::vector<TPosition2D> BezierPointsOfEntity(const CEntity& entity, TDrawMode mode)
{
    CBezierLine curve;
    entity.ToPathPoints(curve, mode);
    // A member of a local is not moved implicitly; without std::move the whole vector would be
    // copied.
    return std::move(curve.vertices);
}

void CCurveline::DrawPathAsBezier(const TDrawMode& mode) const
{
    // The path is taken in the caller's kind, and the highlight kind is set afterwards on the
    // copy, so the caller's mode stays as it was.
    TDrawMode copy = mode;
    CBezierLine curve;
    ToPathPoints(curve, copy);
    copy.drawKind = DrawXorHighlight;
    curve.DrawPolyBezier(copy);
}

std::unique_ptr<CEntity> CCurveline::Clone() const
{
    auto copy = std::make_unique<CCurveline>(vertices);
    copy->CopyFrom(*this);
    // The constructor gave the copy the code of a new spline; this carries over the one held here.
    copy->typeId = typeId;
    return copy;
}

bool CCurveline::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CCurveline*>(&other);
    return o && CBreakLine::IsEqual(other) && closed == o->closed;
}

void CCurveline::SetDefaults()
{
    // Calls the entity's version directly, passing over the polyline's, so the code, name and flag
    // below are set on top of plain entity defaults.
    CEntity::SetDefaults();
    typeId = EtCurveline;
    name = SplineCaption();
    closed = false;
}

void CCurveline::Draw(TDrawMode mode) const
{
    // Decided before the canvas and vertex checks, because the highlight takes a route of its own
    // and needs no pen or brush.
    if (mode.drawKind == DrawXorHighlight) {
        DrawPathAsBezier(mode);
        return;
    }
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas || vertices.empty())
        return;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    platform::Graphics graphics(*canvas);
    DrawGdiPlus(mode, graphics);
    // Grip marks keep their colours in every kind: erasing draws none.
    if (mode.drawKind == DrawOutline)
        DrawGrips(mode);
}

void CCurveline::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    const std::size_t n = vertices.size();
    if (n < 2)
        return;
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(n));
    for (const TPosition2D& v : vertices)
        points.append(QPointF(ToDevicePoint(mode, v)));
    // Open even when closed is set: the closing part exists just in DrawGdiPlus.
    path.AddCurve(points);
}

void CCurveline::DrawGdiPlus(const TDrawMode& mode, platform::Graphics& graphics) const
{
    const std::size_t n = vertices.size();
    if (n < 2)
        return;

    // Kept between paints: no allocation for the points once grown.
    thread_local QPolygonF points;
    thread_local platform::Path path;
    points.resize(static_cast<qsizetype>(n));
    QPointF* out = points.data();
    const TDeviceMapping toDevice(mode);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = QPointF(toDevice(vertices[i]));
    // The path outlives the call, so without this reset the curve drawn before on this thread
    // would be drawn again.
    path.Reset();
    // Two points close into no area: they draw as the open curve, unfilled.
    const bool closedFigure = closed && n >= 3;
    if (closedFigure)
        path.AddClosedCurve(points);
    else
        path.AddCurve(points);

    graphics.SetSmoothingMode(platform::SmoothingMode::AntiAlias);
    platform::GdiPen pen(kDefaultPenBlue, 1.0f);
    const std::optional<platform::GdiBrush> brush = MakeGdiPlusPenBrush(pen, mode);
    graphics.SetPageUnit(platform::Unit::Pixel);
    // Filled before it is stroked, so the outline lies on top of the fill. An absent brush leaves
    // the figure unfilled.
    if (closedFigure && brush)
        graphics.FillPath(*brush, path);
    if (!HasNoOutline())
        graphics.DrawPath(pen, path);
}

void CCurveline::DrawGrips(TDrawMode mode) const
{
    for (const TPosition2D& v : vertices)
        v.DrawSquareGrip(mode);
}

bool CCurveline::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (vertices.empty())
        return false;
    // SnapToVertex works on this copy, so the curve test below still sees the original point. A
    // single vertex can be hit here although it has no curve.
    TPosition2D p = point;
    if (SnapToVertex(mode, p, aperture))
        return true;
    // The box test spares building the Bezier points for points far from the curve.
    if (vertices.size() < 2 || !CurveBoxMayContain(vertices, mode, point))
        return false;
    CBezierLine curve;
    ToPathPoints(curve, mode);
    return curve.HitCurve(mode, point, aperture);
}

TQueryExtent CCurveline::GetQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    if (!q.bounded)
        return q;
    // A fifth, not a sixth: room for the truncated device points the curve
    // is built from, with the pixels below.
    const double growX = (q.box.maxX - q.box.minX) / 5;
    const double growY = (q.box.maxY - q.box.minY) / 5;
    q.box = TBox2D{q.box.minX - growX, q.box.minY - growY, q.box.maxX + growX, q.box.maxY + growY};
    q.pixels += 4;
    // Growing very large coordinates can overflow to infinity; such a box is reported as
    // unbounded.
    q.bounded = std::isfinite(q.box.minX) && std::isfinite(q.box.minY) && std::isfinite(q.box.maxX) &&
                std::isfinite(q.box.maxY);
    return q;
}

bool CCurveline::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    // A point this close to an existing vertex would add a near duplicate, so it is refused before
    // the costlier curve test.
    for (const TPosition2D& v : vertices)
        if (TPosition2D::IsNearInPixels(v, mode, point, PickAperture))
            return false;
    if (!HitTest(mode, point, PickAperture))
        return false;

    // Flattened in device pixels; the ends of each piece are converted back to drawing coordinates
    // for the hit test.
    const std::vector<QPoint> flat = FlattenPathToDevicePoints(*this, mode);
    const std::size_t n = vertices.size();
    // The last vertex the flattened curve has come past.
    std::size_t k = 0;
    CLine piece;
    for (std::size_t i = 0; i + 1 < flat.size(); ++i) {
        const TPosition2D a = mode.DeviceToDoc(TPosition2D(flat[i].x(), flat[i].y()));
        const TPosition2D b = mode.DeviceToDoc(TPosition2D(flat[i + 1].x(), flat[i + 1].y()));
        // Done before the piece is tested, so a hit on the piece that arrives at a vertex counts
        // as past it. The first bound stops k at the last vertex.
        if (k + 1 < n && TPosition2D::IsNearInPixels(b, mode, vertices[k + 1], PickAperture))
            ++k;
        piece.start = a;
        piece.end = b;
        if (piece.CLine::HitTest(mode, point, PickAperture)) {
            // Once the curve has passed vertex 1, k is 1 and the point goes in at index 2, ahead
            // of the old vertex 2. With k at the last vertex this appends.
            vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(k + 1), point);
            return true;
        }
    }
    return false;
}

void CCurveline::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kSplineMarker);
    CBreakLine::Save(out);
    out.WriteBool(closed);
}

void CCurveline::Load(platform::BinaryReader& in)
{
    // The returned layout is not needed: marked and older records are read the same way from here,
    // polyline part first and then the flag.
    ReadRecordMarker(in, kMarkers);
    CBreakLine::Load(in);
    closed = in.ReadBool();
}
