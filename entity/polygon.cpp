/*
 * Treats the vertex list inherited from CBreakLine as a closed ring by adding one segment from the
 * last vertex to the first. The hit, snap and edit operations pair the inherited chain scan with a
 * temporary CLine for that segment, and which of the two goes first decides the answer near a
 * shared corner. Drawing fills through a path, then outlines with the device points that
 * CreateRegion also uses. OpenAt and ToPolygon convert between ring and chain by building a new
 * object and leave the source as it was.
 */
#include "entity/polygon.h"

#include <QPointF>
#include <QPolygon>

#include <cmath>
#include <optional>
#include <span>

#include "entity/device_regions.h"
#include "entity/entity_factory.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"

namespace {

const QString& PolygonCaption()
{
    static const QString caption = QStringLiteral("多边形");
    return caption;
}

// The first vertex, then every vertex: the device polygon of Draw and
// CreateRegion. One buffer per thread, so repeated paints do not allocate.
const QPolygon& RingDevicePoints(const std::vector<TPosition2D>& vertices, const TDrawMode& mode)
{
    // The result refers to this buffer, so the next call on the same thread overwrites it. The
    // list must not be empty, because vertex 0 is read unconditionally. Vertices A, B, C give A,
    // A, B, C.
    thread_local QPolygon points;
    const std::size_t n = vertices.size();
    points.resize(static_cast<qsizetype>(n + 1));
    QPoint* out = points.data();
    const TDeviceMapping toDevice(mode);
    out[0] = toDevice(vertices[0]);
    for (std::size_t i = 0; i < n; ++i)
        out[i + 1] = toDevice(vertices[i]);
    return points;
}

}  // namespace

static const EntityRegistrar registrar(EtPolygon, &MakeDefaultEntity<CPolygon>);

int CPolygon::ClassTypeCode() const
{
    return EtPolygon;
}

CPolygon::CPolygon(std::vector<TPosition2D> points) : CBreakLine(std::move(points))
{
    // The base constructor has already set the polyline's type code and caption; this replaces
    // both and leaves the vertices just stored.
    CPolygon::SetDefaults();
}

CPolygon::CPolygon(const CPolygon& other) : CBreakLine(other)
{
    // The polyline's copy constructor has just set EtBreakLine, so the polygon code is put back.
    typeId = EtPolygon;
}

CPolygon::~CPolygon() = default;

void CPolygon::SetDefaults()
{
    CBreakLine::SetDefaults();
    typeId = EtPolygon;
    name = PolygonCaption();
}

std::unique_ptr<CEntity> CPolygon::Clone() const
{
    auto copy = std::make_unique<CPolygon>(vertices);
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CPolygon::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas || vertices.size() < 2)
        return;
    const int kind = mode.drawKind;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    // Comes before the outline, which would otherwise be painted over.
    CPolygon::FillInterior(mode);

    const QPolygon& points = RingDevicePoints(vertices, mode);
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    // The path fill above did the hatches and pattern; the device polygon
    // fills only a solid brush, and never in the XOR kind.
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    if (brushStyle == 0 && kind != DrawXorHighlight) {
        canvas->SetBrushStyle(platform::BrushStyle::Solid);
        canvas->SetBrushColor(brushColor);
    }
    canvas->Polygon(points);
    EndStyledPen(canvas, kind, previous);
}

void CPolygon::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    if (vertices.empty())
        return;
    thread_local std::vector<QPointF> points;
    points.clear();
    const TDeviceMapping toDevice(mode);
    for (const TPosition2D& v : vertices)
        points.emplace_back(toDevice(v));
    // Like the figure it mimics, fewer than three points add nothing.
    path.AddPolygon(std::span<const QPointF>(points));
}

void CPolygon::FillInterior(const TDrawMode& mode) const
{
    if (!mode.canvas || vertices.size() < 3 || !MayFillRegion(mode.drawKind))
        return;
    // Alternate filling leaves an area enclosed twice unfilled, such as the middle of a
    // five-pointed star drawn in one stroke. CreateRegion uses the winding rule, under which that
    // middle is inside.
    platform::Path path(platform::FillMode::Alternate);
    AddToPath(mode, path);
    // The brush is the custom pattern's tile when there is one.
    platform::GdiPen pen;
    const std::optional<platform::GdiBrush> brush = MakeGdiPlusPenBrush(pen, mode);
    if (!brush)
        return;
    platform::Graphics graphics(*mode.canvas);
    graphics.SetPageUnit(platform::Unit::Pixel);
    graphics.FillPath(*brush, path);
}

void CPolygon::DrawGrips(TDrawMode mode) const
{
    CBreakLine::DrawGrips(mode);
    // With two vertices this circle would fall on the one the base has just drawn. For (0,0),
    // (10,0), (10,10) the base draws circles at (5,0) and (10,5), and this adds (5,5).
    if (vertices.size() >= 3)
        ((vertices.front() + vertices.back()) * 0.5).DrawCircleGrip(mode);
}

bool CPolygon::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (vertices.size() < 2)
        return false;
    const CLine closing(vertices.back(), vertices.front());
    if (closing.CLine::HitTest(mode, point, PickAperture))
        return true;
    return CBreakLine::HitTest(mode, point, PickAperture);
}

bool CPolygon::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    if (vertices.size() <= 2)
        return false;
    // The closing midpoint goes first, so it wins over a vertex within reach of the same point.
    // SnapKeyPoint then tries the vertices and, through the virtual SnapMidPoint, the midpoints at
    // the caller's aperture.
    const CLine closing(vertices.back(), vertices.front());
    if (closing.CLine::SnapMidPoint(mode, point, grip, PickAperture))
        return true;
    return SnapKeyPoint(mode, point, grip, aperture);
}

bool CPolygon::SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                            double aperture) const
{
    if (CBreakLine::SnapMidPoint(mode, point, snapped, aperture))
        return true;
    if (vertices.size() < 2)
        return false;
    return CLine(vertices.back(), vertices.front()).CLine::SnapMidPoint(mode, point, snapped, aperture);
}

bool CPolygon::HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                          TPosition2D& b) const
{
    if (CBreakLine::HitSegment(mode, point, aperture, a, b))
        return true;
    if (vertices.size() < 2)
        return false;
    const CLine closing(vertices.back(), vertices.front());
    if (!closing.CLine::HitTest(mode, point, aperture))
        return false;
    a = closing.start;
    b = closing.end;
    return true;
}

bool CPolygon::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    // The base calls HitSegment virtually, so the version above runs and the closing segment is
    // already included, after the chain.
    if (CBreakLine::SnapNearest(mode, point, snapped))
        return true;
    if (vertices.size() <= 2)
        return false;
    const CLine closing(vertices.back(), vertices.front());
    if (!closing.CLine::HitTest(mode, point, PickAperture))
        return false;
    snapped = closing.PerpendicularFoot(point);
    return true;
}

bool CPolygon::SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                                 TPosition2D& foot) const
{
    // The base gives up when the foot on the first segment hit is away from the point. At either
    // end of the closing segment that may be a chain segment, so the closing one gets a try of its
    // own.
    if (CBreakLine::SnapPerpendicular(mode, from, point, foot))
        return true;
    if (vertices.size() <= 2)
        return false;
    return CLine(vertices.back(), vertices.front()).CLine::SnapPerpendicular(mode, from, point, foot);
}

void CPolygon::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    CBreakLine::IntersectWithLine(line, points);
    // With two vertices the closing segment would report the chain's crossing a second time.
    if (vertices.size() <= 2)
        return;
    TPosition2D at;
    if (CLine(vertices.back(), vertices.front()).IntersectWith(line, at))
        points.push_back(at);
}

void CPolygon::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        CBreakLine::MoveGrip(mode, from, to, kind);
        return;
    }
    // The base's vertex scan is repeated here because its MoveGrip returns nothing, and the
    // closing segment may move only when no vertex and no chain segment took the drag.
    const double tol = mode.ApertureToDrawing(PickAperture);
    for (TPosition2D& v : vertices) {
        if (v.DistanceTo(from) < tol) {
            v = to;
            return;
        }
    }
    if (DragSegment(mode, from, to) || vertices.size() < 2)
        return;
    CLine closing(vertices.back(), vertices.front());
    if (!closing.CLine::HitTest(mode, from, PickAperture) || !(closing.MidPoint().DistanceTo(from) < tol))
        return;
    // Only the distance across the segment counts. In the ring (0,0), (10,0), (10,10), (0,10) the
    // closing midpoint is (0,5); dragging it to (-3,7) puts the last vertex at (-3,10) and the
    // first at (-3,0).
    closing.OffsetBy(closing.SignedDistance(to));
    vertices.back() = closing.start;
    vertices.front() = closing.end;
}

bool CPolygon::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    if (ContainsVertex(point))
        return false;
    // Here the closing segment goes before the chain, unlike in HitSegment. In the ring (0,0),
    // (10,0), (10,10), (0,10) a point near (0,4) becomes vertex 4, and no existing index changes.
    if (vertices.size() >= 2) {
        const CLine closing(vertices.back(), vertices.front());
        if (closing.CLine::HitTest(mode, point, PickAperture)) {
            vertices.push_back(closing.PerpendicularFoot(point));
            return true;
        }
    }
    return CBreakLine::InsertVertex(mode, point);
}

QRegion CPolygon::CreateRegion(TDrawMode mode) const
{
    if (vertices.empty())
        return QRegion();
    return entity_regions::PolygonRegion(RingDevicePoints(vertices, mode), Qt::WindingFill,
                                         entity_regions::DeviceBounds(mode.canvas));
}

bool CPolygon::SnapHitSegmentMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& out) const
{
    // The leading :: picks the free function, which the member of the same name hides. It judges
    // only the first segment hit, so near a corner the closing midpoint may still be found below.
    if (::SnapHitSegmentMidPoint(*this, mode, point, out))
        return true;
    if (vertices.size() <= 2)
        return false;
    return CLine(vertices.back(), vertices.front()).CLine::SnapMidPoint(mode, point, out, PickAperture);
}

std::unique_ptr<CBreakLine> CPolygon::OpenAt(const TDrawMode& mode, const TPosition2D& point) const
{
    const std::size_t n = vertices.size();
    if (n < 2)
        return nullptr;
    const double tol = mode.ApertureToDrawing(PickAperture);
    if (vertices.front().DistanceTo(point) < tol || vertices.back().DistanceTo(point) < tol)
        return nullptr;

    // k: the vertex after the hit segment, where the opened chain begins.
    std::size_t k = n;
    CLine segment;
    // k == n means no hit yet, since a real starting index is at most n - 1; the first hit ends
    // the loop.
    for (std::size_t i = 0; i + 1 < n && k == n; ++i) {
        segment.start = vertices[i];
        segment.end = vertices[i + 1];
        if (segment.CLine::HitTest(mode, point, PickAperture))
            k = i + 1;
    }
    if (k == n) {
        segment.start = vertices.back();
        segment.end = vertices.front();
        if (!segment.CLine::HitTest(mode, point, PickAperture))
            return nullptr;
        k = 0;
    }

    std::vector<TPosition2D> chain;
    chain.reserve(n);
    // Ring A, B, C, D hit between B and C has k = 2 and gives C, D, A, B: all vertices stay and
    // only the segment B-C is gone. A hit on the closing segment has k = 0 and gives the stored
    // order, the second insert adding nothing.
    chain.insert(chain.end(), vertices.begin() + static_cast<std::ptrdiff_t>(k), vertices.end());
    chain.insert(chain.end(), vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(k));
    auto opened = std::make_unique<CBreakLine>(std::move(chain));
    opened->CopyAttributes(*this);
    // Set after CopyAttributes, so the open chain cannot end up with the polygon's code or name.
    opened->SetTypeId(EtBreakLine);
    opened->SetName(QStringLiteral("折线"));
    return opened;
}

std::unique_ptr<CPolygon> ToPolygon(const CBreakLine& polyline)
{
    if (polyline.VertexCount() <= 2)
        return nullptr;
    auto polygon = std::make_unique<CPolygon>(polyline.vertices);
    polygon->CopyFrom(polyline);
    polygon->SetTypeId(EtPolygon);
    polygon->SetName(QStringLiteral("多边形"));
    return polygon;
}
