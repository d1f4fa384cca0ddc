// Turning an entity's GDI+ outline back into points, and drawing a point
// chain as Bezier segments: arcs, sectors and splines draw their XOR preview
// this way, through a temporary Bezier curve.
#include <QPolygon>

#include "entity/polyline.h"
#include "platform/canvas.h"
#include "platform/path.h"

void CEntity::ToPathPoints(CBreakLine& out, const TDrawMode& mode) const
{
    platform::Path path;
    AddToPath(mode, path);
    // Curves give their control points; the point types do not matter here.
    std::vector<TPosition2D> points;
    points.reserve(path.Points().size());
    for (const QPointF& p : path.Points()) {
        double x = TruncateToDevice(p.x());
        double y = TruncateToDevice(p.y());
        mode.DeviceToDoc(x, y);
        points.emplace_back(x, y);
    }
    // The points are complete before out changes, so out may be this entity.
    out.CopyAttributes(*this);
    out.SetVertices(std::move(points));
}

void CBreakLine::DrawPolyBezier(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    const std::size_t n = vertices.size();
    // A lone point is no curve.
    if (!canvas || n < 2)
        return;
    // GDI wants 3k + 1 points: short chains are padded with the last point.
    // A chain already of that form other than one segment gains a segment
    // collapsed onto its last point.
    const std::size_t m = n == 4 ? 4 : n - (n - 1) % 3 + 3;

    // Kept between paints, like the polyline's buffer: no allocation once grown.
    thread_local QPolygon points;
    points.resize(static_cast<qsizetype>(m));
    QPoint* out = points.data();
    const TDeviceMapping toDevice(mode);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = toDevice(vertices[i]);
    for (std::size_t i = n; i < m; ++i)
        out[i] = out[n - 1];

    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    const platform::Pen previous = BeginStyledPen(canvas, mode.drawKind);
    canvas->PolyBezier(points);
    EndStyledPen(canvas, mode.drawKind, previous);
}
