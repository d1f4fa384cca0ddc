#include "entity/bezier.h"

#include <QPointF>

#include <array>
#include <cmath>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "geometry/box.h"
#include "geometry/plane_routines.h"
#include "platform/canvas.h"
#include "platform/path.h"

namespace {

// Handle lines are dotted; the rest of their attributes are the defaults.
constexpr std::int32_t kHandlePenStyle = 2;

const QString& BezierCaption()
{
    static const QString caption = QStringLiteral("曲线");
    return caption;
}

bool IsAnchorIndex(std::size_t i)
{
    return i % 3 == 0;
}

// The points truncated to device pixels as one chain of cubic segments; a
// count other than 3k + 1 adds nothing, as the platform refuses it.
void AddBezierChain(const TDrawMode& mode, const TPosition2D* v, std::size_t count, platform::Path& path)
{
    if (count < 4 || (count - 1) % 3 != 0)
        return;
    const TDeviceMapping toDevice(mode);
    if (count == 4) {
        const std::array<QPointF, 4> points{QPointF(toDevice(v[0])), QPointF(toDevice(v[1])),
                                            QPointF(toDevice(v[2])), QPointF(toDevice(v[3]))};
        path.AddBeziers(points);
        return;
    }
    std::vector<QPointF> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(toDevice(v[i]));
    path.AddBeziers(points);
}

// The outline of the chain, stroked penWidth x aperture x 2 pixels wide,
// covers the point. The pen-widened box of the path comes first: the
// outline test is the costly part.
bool OutlineCovers(const TDrawMode& mode, const TPosition2D* v, std::size_t count, std::int32_t penWidth,
                   const TPosition2D& point, double aperture)
{
    platform::Path path;
    AddBezierChain(mode, v, count, path);
    if (path.IsEmpty())
        return false;
    const float width = static_cast<float>(penWidth * aperture * 2);
    const QPoint device = TDeviceMapping(mode)(point);
    // Whole pixels, grown outward so that no point the outline covers is
    // turned away; right and bottom are exclusive.
    const QRectF bounds = path.GetBounds(width);
    const double left = std::floor(bounds.left());
    const double top = std::floor(bounds.top());
    const double right = std::ceil(bounds.right());
    const double bottom = std::ceil(bounds.bottom());
    if (!(device.x() >= left && device.x() < right && device.y() >= top && device.y() < bottom))
        return false;
    return path.IsOutlineVisible(QPointF(device), width);
}

// The point lies strictly inside the box of the segment's four points; a
// segment flat along x or y has no inside.
bool SegmentBoxContains(const TPosition2D* v, const TPosition2D& point)
{
    TBox2D box{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < 4; ++i)
        BoxGrow(box, v[i]);
    return BoxContains(box, point.x, point.y);
}

// A segment as a curve of its own with default attributes (pen width 1),
// tested without making the curve.
bool SegmentHit(const TDrawMode& mode, const TPosition2D* v, const TPosition2D& point, double aperture)
{
    static const std::int32_t defaultPenWidth = CBezierLine().penWidth;
    return SegmentBoxContains(v, point) && OutlineCovers(mode, v, 4, defaultPenWidth, point, aperture);
}

void DrawHandleLine(CLine& line, const TDrawMode& mode, const TPosition2D& a, const TPosition2D& b)
{
    line.start = a;
    line.end = b;
    line.CLine::Draw(mode);
}

CLine MakeHandleLine()
{
    CLine line;
    line.SetPenStyle(kHandlePenStyle);
    return line;
}

}  // namespace

static const EntityRegistrar registrar(EtBezierLine, &MakeDefaultEntity<CBezierLine>);

int CBezierLine::ClassTypeCode() const
{
    return EtBezierLine;
}

CBezierLine::CBezierLine()
{
    CBezierLine::SetDefaults();
}

CBezierLine::CBezierLine(std::vector<TPosition2D> points) : CBreakLine(std::move(points))
{
    CBezierLine::SetDefaults();
}

CBezierLine::CBezierLine(const CBezierLine& other) : CBreakLine(other)
{
    CBezierLine::SetDefaults();
    vertices = other.vertices;
}

CBezierLine::~CBezierLine() = default;

std::vector<TPosition2D> CBezierLine::GetAnchorPoints() const
{
    std::vector<TPosition2D> anchors;
    anchors.reserve((vertices.size() + 2) / 3);
    for (std::size_t i = 0; i < vertices.size(); i += 3)
        anchors.push_back(vertices[i]);
    return anchors;
}

void CBezierLine::SplitIntoSegments(std::vector<CBezierLine>& out) const
{
    const std::size_t n = vertices.size();
    if (n <= 4) {
        out.push_back(*this);
        return;
    }
    for (std::size_t i = 0; i + 4 <= n; i += 3)
        out.emplace_back(std::vector<TPosition2D>(vertices.begin() + i, vertices.begin() + i + 4));
}

bool CBezierLine::HitCurve(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // The pieces SplitIntoSegments would make, tested in place: a chain
    // shorter than one segment has no outline to hit.
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i + 4 <= n; i += 3)
        if (SegmentHit(mode, vertices.data() + i, point, aperture))
            return true;
    return false;
}

bool CBezierLine::IsOnOutline(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return OutlineCovers(mode, vertices.data(), vertices.size(), penWidth, point, aperture);
}

bool CBezierLine::SnapToAnchor(TPosition2D& point, double distance) const
{
    for (std::size_t i = 0; i < vertices.size(); i += 3) {
        if (vertices[i].DistanceTo(point) < distance) {
            point = vertices[i];
            return true;
        }
    }
    return false;
}

void CBezierLine::DrawWithHandles(TDrawMode mode) const
{
    const std::size_t n = vertices.size();
    if (!mode.GetCanvas() || n == 0)
        return;
    DrawPolyBezier(mode);
    CLine handle = MakeHandleLine();
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 1)
            DrawHandleLine(handle, mode, vertices[0], vertices[1]);
        // With two vertices this is the leg just drawn; a second XOR would erase it.
        if (i + 2 == n && n > 2)
            DrawHandleLine(handle, mode, vertices[i], vertices[i + 1]);
        // The two handles of anchor i + 1, through the anchor.
        if ((i + 1) % 3 == 0 && i + 2 < n)
            DrawHandleLine(handle, mode, vertices[i], vertices[i + 2]);
    }
}

std::unique_ptr<CEntity> CBezierLine::Clone() const
{
    auto copy = std::make_unique<CBezierLine>(vertices);
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CBezierLine::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtBezierLine;
    name = BezierCaption();
}

void CBezierLine::Draw(TDrawMode mode) const
{
    if (mode.drawKind == DrawXorHighlight) {
        DrawWithHandles(mode);
        return;
    }
    // Nothing reaches the path unless the count is 3k + 1.
    const std::size_t n = vertices.size();
    if (!mode.GetCanvas() || n < 4 || (n - 1) % 3 != 0)
        return;
    DrawPathGdiPlus(mode, false);
}

void CBezierLine::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    AddBezierChain(mode, vertices.data(), vertices.size(), path);
}

void CBezierLine::DrawGrips(TDrawMode mode) const
{
    const std::size_t n = vertices.size();
    if (!mode.GetCanvas() || n == 0)
        return;
    CLine handle = MakeHandleLine();
    for (std::size_t i = 0; i < n; ++i) {
        vertices[i].DrawSquareGrip(mode);
        if ((i + 1) % 3 == 0 && i + 2 < n)
            DrawHandleLine(handle, mode, vertices[i], vertices[i + 2]);
        if (i == 1 || (i + 1 == n && i >= 1))
            DrawHandleLine(handle, mode, vertices[i - 1], vertices[i]);
    }
}

bool CBezierLine::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // The vertex snap is cheap; the outline test is not.
    TPosition2D p = point;
    if (SnapToVertex(mode, p, aperture))
        return true;
    return HitCurve(mode, point, aperture);
}

bool CBezierLine::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                          double aperture) const
{
    TPosition2D p = point;
    if (!SnapToVertex(mode, p, aperture))
        return false;
    grip = p;
    return true;
}

TPosition2D CBezierLine::GetStartPoint() const
{
    return vertices.empty() ? TPosition2D() : vertices.front();
}

TPosition2D CBezierLine::GetEndPoint() const
{
    return vertices.empty() ? TPosition2D() : vertices[(vertices.size() - 1) / 3 * 3];
}

void CBezierLine::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        const TPosition2D d = to - from;
        for (TPosition2D& v : vertices)
            v = v + d;
        return;
    }
    const std::size_t n = vertices.size();
    const double tol = mode.ApertureToDrawing(PickAperture);
    std::size_t i = 0;
    while (i < n && !(vertices[i].DistanceTo(from) < tol))
        ++i;
    if (i == n)
        return;

    switch (i % 3) {
    case 2:
        // Incoming handle of anchor i + 1: the outgoing one mirrors it.
        vertices[i] = to;
        if (i + 2 < n)
            vertices[i + 2] = RotatePoint(vertices[i], vertices[i + 1], PI);
        break;
    case 1:
        // Outgoing handle of anchor i - 1: the incoming one mirrors it.
        vertices[i] = to;
        if (i >= 2)
            vertices[i - 2] = RotatePoint(vertices[i], vertices[i - 1], PI);
        break;
    default: {
        // An anchor carries its handles, except those lying on it.
        const TPosition2D d = to - from;
        const TPosition2D anchor = vertices[i];
        if (i >= 1 && !::IsEqual(vertices[i - 1], anchor))
            vertices[i - 1] = vertices[i - 1] + d;
        if (i + 1 < n && !::IsEqual(vertices[i + 1], anchor))
            vertices[i + 1] = vertices[i + 1] + d;
        vertices[i] = to;
        break;
    }
    }
}

bool CBezierLine::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    for (const TPosition2D& v : vertices)
        if (TPosition2D::IsNearInPixels(v, mode, point, PickAperture))
            return false;

    // The new handles sit 3.5 px right of and below the point on screen, and
    // opposite that across it.
    double hx = point.x;
    double hy = point.y;
    mode.DocToDevice(hx, hy);
    hx += PickAperture;
    hy += PickAperture;
    mode.DeviceToDoc(hx, hy);
    const TPosition2D after(hx, hy);
    const TPosition2D before = RotatePoint(after, point, PI);

    const std::size_t n = vertices.size();
    for (std::size_t s = 0; s + 4 <= n; s += 3) {
        if (!SegmentHit(mode, vertices.data() + s, point, PickAperture))
            continue;
        const TPosition2D added[] = {before, point, after};
        vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(s + 2), std::begin(added), std::end(added));
        return true;
    }
    return false;
}

void CBezierLine::DeleteVertex(const TDrawMode& mode, const TPosition2D& point)
{
    const std::size_t n = vertices.size();
    // Removing three must leave a whole segment.
    if (n < 7)
        return;
    const double tol = mode.ApertureToDrawing(PickAperture);
    for (std::size_t i = 0; i < n; i += 3) {
        if (!(vertices[i].DistanceTo(point) < tol))
            continue;
        const std::size_t first = i == 0 ? 0 : i + 1 == n ? n - 3 : i - 1;
        const auto at = vertices.begin() + static_cast<std::ptrdiff_t>(first);
        vertices.erase(at, at + 3);
        return;
    }
}

std::unique_ptr<CEntity> CBezierLine::BreakAt(const TDrawMode& mode, const TPosition2D& point)
{
    // The vertex the polyline would split at must be an anchor.
    const double tol = mode.ApertureToDrawing(PickAperture);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (vertices[i].DistanceTo(point) < tol) {
            if (!IsAnchorIndex(i))
                return nullptr;
            break;
        }
    }
    // Off the vertices the polyline inserts through InsertVertex above: a
    // new anchor, where it splits.
    return CBreakLine::BreakAt(mode, point);
}

std::unique_ptr<CEntity> CBezierLine::BreakBetween(const TDrawMode& mode, const TPosition2D& p1,
                                                   const TPosition2D& p2)
{
    // Anchors only: a handle left on its anchor (the usual case for a
    // corner) must not hide the anchor it sits on.
    const auto anchorAt = [this](const TPosition2D& p) {
        for (std::size_t i = 0; i < vertices.size(); i += 3)
            if (::IsEqual(vertices[i], p))
                return int(i);
        return -1;
    };
    const int a = anchorAt(p1);
    const int b = anchorAt(p2);
    if (a < 0 || b < 0)
        return nullptr;
    return BreakBetweenVertices(a, b);
}
