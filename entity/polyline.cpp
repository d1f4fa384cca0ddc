/*
 * Keeps an open chain as one vertex list, in which segment i runs from vertex i to vertex i + 1,
 * and draws, picks, edits, stores, joins and breaks it. Hit tests go through FirstSegmentHit,
 * which rules out distant segments by their boxes before the exact line test. Snapping calls
 * HitSegment and SnapMidPoint virtually, so a derived class can add segments of its own. Breaking
 * at a point finds or inserts a vertex, splits there, and puts the old list back if no split
 * results. JoinPolyline relies on the case that JoinCaseWith works out.
 */
#include "entity/polyline.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "platform/user_messages.h"

namespace {

// Save writes this value and Load expects it through kMarkers, so both sides change together.
constexpr std::int32_t kPolylineMarker = -1;
constexpr TMarkerPolicy kMarkers{"CBreakLine", kPolylineMarker};

const QString& PolylineCaption()
{
    static const QString caption = QStringLiteral("折线");
    return caption;
}

// How far from the point (per axis, drawing units) a segment end can lie and
// still be hit by CLine::HitTest: the distance tolerance or the pixel square
// of the end grips, whichever is larger, grown a little so that rounding in
// the device mapping can never reject a real hit. Only used to skip the exact
// test, never to decide a hit.
double HitReach(const TDrawMode& mode, double dpi, double aperture, const TPosition2D& p)
{
    const double a = std::fabs(aperture);
    // With scale 1, 96 dpi and aperture 5 this is 25.4 / 96 * 5, about 1.32 drawing units. The
    // pixel term below gives the same when mmPerInch is 25.4.
    const double tol = std::fabs(mode.scale / dpi * 25.4 * a);
    const double perPixel = mode.mmPerInch / dpi * std::fabs(mode.scale);
    // Rounding error grows with the size of the coordinates, so the margin follows the point and
    // the offsets: a point at (1000, 500) with no offsets adds 1500 * 1e-12, or 1.5e-9.
    const double magnitude = std::fabs(p.x) + std::fabs(p.y) +
                             (std::fabs(mode.docOffsetX) + std::fabs(mode.docOffsetY)) * mode.mmPerInch / dpi +
                             (std::fabs(mode.deviceOriginX) + std::fabs(mode.deviceOriginY)) * perPixel;
    return std::max(tol, a * perPixel) * (1 + 1e-9) + magnitude * 1e-12;
}

// False only when the point is certainly farther than reach from the box of
// a and b (NaN never rejects: the exact test decides).
bool MayReach(const TPosition2D& a, const TPosition2D& b, const TPosition2D& p, double reach)
{
    // Written as a negated "outside" test because comparisons with NaN are false: a NaN point or
    // reach therefore yields true. For a segment from (0,0) to (10,0) and a reach of 1.32, the
    // point (5,1) passes and (5,2) does not.
    return !(p.x < std::min(a.x, b.x) - reach || p.x > std::max(a.x, b.x) + reach ||
             p.y < std::min(a.y, b.y) - reach || p.y > std::max(a.y, b.y) + reach);
}

// Index of the first segment CLine::HitTest accepts, or -1. The box of the
// whole chain, then each segment's box, keep the exact test (and the
// temporary line) away from everything not near the point.
int FirstSegmentHit(const std::vector<TPosition2D>& v, const TDrawMode& mode, const TPosition2D& point,
                    double aperture)
{
    const std::size_t n = v.size();
    if (n < 2)
        return -1;
    // Depends only on the mode, the aperture and the point, so one value serves the chain box and
    // all the segment boxes.
    const double reach = HitReach(mode, mode.LogPixelsX(), aperture, point);
    double minX = v[0].x, minY = v[0].y, maxX = v[0].x, maxY = v[0].y;
    for (std::size_t i = 1; i < n; ++i) {
        minX = std::min(minX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxX = std::max(maxX, v[i].x);
        maxY = std::max(maxY, v[i].y);
    }
    if (point.x < minX - reach || point.x > maxX + reach || point.y < minY - reach || point.y > maxY + reach)
        return -1;
    std::optional<CLine> segment;
    // The lowest index wins. Around a shared vertex both neighbours may accept the point, and the
    // earlier one is reported.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!MayReach(v[i], v[i + 1], point, reach))
            continue;
        if (!segment)
            segment.emplace();
        segment->start = v[i];
        segment->end = v[i + 1];
        if (segment->CLine::HitTest(mode, point, aperture))
            return static_cast<int>(i);
    }
    return -1;
}

const TPosition2D* FindAlignedVertex(const TDrawMode& mode, const std::vector<TPosition2D>& vertices,
                                     const TPosition2D& point, double aperture, bool horizontal)
{
    if (vertices.size() < 2)
        return nullptr;
    CLine probe;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const TPosition2D& v = vertices[i];
        // A vertex at the point itself would give a probe without length.
        if (::IsEqual(v, point))
            continue;
        probe.start = point;
        // The probe runs from the point, along one axis, to the place level with the vertex. For
        // point (2,3) and vertex (10,3.1) the horizontal probe ends at (10,3), and the vertex is
        // 0.1 away from it. The pointer returned goes into the caller's vector and is valid only
        // until that vector changes.
        probe.end = horizontal ? TPosition2D(v.x, point.y) : TPosition2D(point.x, v.y);
        if (probe.CLine::HitTest(mode, v, aperture))
            return &v;
    }
    return nullptr;
}

}  // namespace

static const EntityRegistrar registrar(EtBreakLine, &MakeDefaultEntity<CBreakLine>);

int CBreakLine::ClassTypeCode() const
{
    return EtBreakLine;
}

CBreakLine::CBreakLine()
{
    CBreakLine::SetDefaults();
}

CBreakLine::CBreakLine(std::vector<TPosition2D> points)
{
    CBreakLine::SetDefaults();
    vertices = std::move(points);
}

// The base copy carries the source's type code; a copy made at this level is
// a plain polyline until a derived constructor says otherwise.
CBreakLine::CBreakLine(const CBreakLine& other) : CEntity(other), vertices(other.vertices)
{
    typeId = EtBreakLine;
}

// Unlike the copy constructor, this does not set typeId back to EtBreakLine.
CBreakLine& CBreakLine::operator=(const CBreakLine& other)
{
    if (&other == this)
        return *this;
    CEntity::Assign(other);
    vertices = other.vertices;
    return *this;
}

CBreakLine::~CBreakLine() = default;

// Takes any CBreakLine, so a polygon can be filled from a polyline. Callers that need a particular
// type code set it afterwards, as CPolygon::Clone and ToPolygon do.
void CBreakLine::CopyFrom(const CBreakLine& other)
{
    if (&other != this)
        vertices = other.vertices;
    CopyAttributes(other);
}

// Returns the first match, so a later vertex at the same place cannot be reached by its
// coordinates. The :: is needed because the member IsEqual hides the free function.
int CBreakLine::IndexOfVertex(const TPosition2D& point) const
{
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (::IsEqual(vertices[i], point))
            return static_cast<int>(i);
    return -1;
}

// The lines are copies, so changing them does not move the polyline. A chain of n vertices gives n
// - 1 lines; a polygon's closing segment is not among them.
std::vector<CLine> CBreakLine::ToSegments() const
{
    std::vector<CLine> segments;
    if (vertices.size() < 2)
        return segments;
    segments.reserve(vertices.size() - 1);
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        segments.emplace_back(vertices[i], vertices[i + 1]);
    return segments;
}

// Appends the vertices before the point, leaving the point itself out; if it is no vertex, the
// whole list is appended. For A, B, C, D and point C this gives A, B, while CollectVerticesFromEnd
// gives D. The point is passed by value, so it may come from the output vector even though that
// can reallocate.
void CBreakLine::CollectVerticesFromStart(TPosition2D point, std::vector<TPosition2D>& out) const
{
    if (vertices.size() < 2)
        return;
    for (const TPosition2D& v : vertices) {
        if (::IsEqual(v, point))
            return;
        out.push_back(v);
    }
}

void CBreakLine::CollectVerticesFromEnd(TPosition2D point, std::vector<TPosition2D>& out) const
{
    if (vertices.size() < 2)
        return;
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
        if (::IsEqual(*it, point))
            return;
        out.push_back(*it);
    }
}

// Takes the first vertex in list order within the tolerance, not the nearest one. The point is
// overwritten only on success.
bool CBreakLine::SnapToVertex(const TDrawMode& mode, TPosition2D& point, double aperture) const
{
    if (vertices.empty())
        return false;
    const double tol = mode.ApertureToDrawing(aperture);
    for (const TPosition2D& v : vertices) {
        if (v.DistanceTo(point) < tol) {
            point = v;
            return true;
        }
    }
    return false;
}

std::unique_ptr<CEntity> CBreakLine::Clone() const
{
    auto copy = std::make_unique<CBreakLine>(*this);
    // The copy constructor has reset the code to EtBreakLine; a source carrying another code hands
    // it on here.
    copy->typeId = typeId;
    return copy;
}

// Vertices are compared in stored order, so the same chain running the other way is not equal. The
// cast also lets derived classes through, which leaves telling the types apart to the base
// comparison.
bool CBreakLine::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CBreakLine*>(&other);
    if (!o || !CEntity::IsEqual(other) || o->vertices.size() != vertices.size())
        return false;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!::IsEqual(vertices[i], o->vertices[i]))
            return false;
    return true;
}

// Must leave the vertices alone: CPolygon's constructor calls its own version, and with it this
// one, after the points have been stored.
void CBreakLine::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtBreakLine;
    name = PolylineCaption();
}

void CBreakLine::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    const std::size_t n = vertices.size();
    if (!canvas || n < 2)
        return;

    // One buffer per thread, kept between paints: a drawing of long chains
    // maps its points without allocating once the buffer has grown.
    thread_local QPolygon points;
    points.resize(static_cast<qsizetype>(n));
    QPoint* out = points.data();
    const TDeviceMapping toDevice(mode);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = toDevice(vertices[i]);

    const int kind = mode.drawKind;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    // One Polyline call inks every shared vertex once, so an XOR drawing
    // erases itself when repeated.
    if (penStyle == 0 && kind != DrawDashed) {
        canvas->Polyline(points);
        return;
    }
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    canvas->Polyline(points);
    EndStyledPen(canvas, kind, previous);
}

void CBreakLine::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    if (vertices.empty())
        return;
    QPolygon points;
    points.reserve(static_cast<qsizetype>(vertices.size()));
    for (const TPosition2D& v : vertices)
        points.append(ToDevicePoint(mode, v));
    path.AddLines(points);
}

// Draws a square on each vertex and a circle on each segment midpoint, the places where MoveGrip
// takes hold of a vertex or a whole segment.
void CBreakLine::DrawGrips(TDrawMode mode) const
{
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        vertices[i].DrawSquareGrip(mode);
        if (i + 1 < n)
            ((vertices[i] + vertices[i + 1]) * 0.5).DrawCircleGrip(mode);
    }
}

bool CBreakLine::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return FirstSegmentHit(vertices, mode, point, aperture) >= 0;
}

bool CBreakLine::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                         double aperture) const
{
    return SnapKeyPoint(mode, point, grip, aperture);
}

bool CBreakLine::SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                              double aperture) const
{
    // SnapToVertex overwrites its argument, so it gets a copy. Vertices win over midpoints, and on
    // failure the original point goes on to SnapMidPoint, which a derived class may extend.
    TPosition2D p = point;
    if (SnapToVertex(mode, p, aperture)) {
        snapped = p;
        return true;
    }
    return SnapMidPoint(mode, point, snapped, aperture);
}

bool CBreakLine::SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                              double aperture) const
{
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const TPosition2D mid = (vertices[i] + vertices[i + 1]) * 0.5;
        if (TPosition2D::IsNearInPixels(mid, mode, point, aperture)) {
            snapped = mid;
            return true;
        }
    }
    return false;
}

bool CBreakLine::HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                            TPosition2D& b) const
{
    // An index that is not negative is at most n - 2, so reading vertex i + 1 is within the list.
    const int i = FirstSegmentHit(vertices, mode, point, aperture);
    if (i < 0)
        return false;
    a = vertices[i];
    b = vertices[i + 1];
    return true;
}

bool CBreakLine::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    TPosition2D a, b;
    // The call is virtual, so in a derived class the ends may belong to a segment this chain does
    // not store.
    if (!HitSegment(mode, point, PickAperture, a, b))
        return false;
    snapped = CLine(a, b).PerpendicularFoot(point);
    return true;
}

bool CBreakLine::SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                                   TPosition2D& foot) const
{
    if (::IsEqual(from, point))
        return false;
    TPosition2D a, b;
    if (!HitSegment(mode, point, PickAperture, a, b))
        return false;
    // The foot is dropped from the starting point, not from the cursor, and must then lie near the
    // cursor. On the segment (0,0) to (10,0) with the start at (4,7) the foot is (4,0): a cursor
    // there is accepted, one at (8,0) is not unless the aperture spans the gap.
    const TPosition2D f = CLine(a, b).PerpendicularFoot(from);
    if (!TPosition2D::IsNearInPixels(f, mode, point, PickAperture))
        return false;
    foot = f;
    return true;
}

// Appends to whatever the caller's list holds, in chain order rather than in order along the line.
void CBreakLine::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    if (vertices.size() < 2)
        return;
    CLine segment;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        segment.start = vertices[i];
        segment.end = vertices[i + 1];
        TPosition2D at;
        if (segment.IntersectWith(line, at))
            points.push_back(at);
    }
}

// On success j is i + 1; without a match both outputs keep their old values.
bool CBreakLine::FindMatchingSegment(const CEntity& other, int& i, int& j) const
{
    if (vertices.size() < 2)
        return false;
    CLine segment;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        segment.start = vertices[k];
        segment.end = vertices[k + 1];
        if (segment.HasSameEnds(other)) {
            i = static_cast<int>(k);
            j = static_cast<int>(k + 1);
            return true;
        }
    }
    return false;
}

bool CBreakLine::IsInsideRect(TBox2D box) const
{
    // Testing the vertices is enough because a segment between two points of a box stays inside
    // it. With no vertices the answer is true.
    return std::all_of(vertices.begin(), vertices.end(),
                       [&box](const TPosition2D& v) { return TPosition2D::IsInsideBox(v, box); });
}

void CBreakLine::GetExtent(TBox2D& box) const
{
    if (vertices.empty())
        return;
    // Starts from the first vertex rather than from zero, which would pull the origin into the
    // box. For an empty list the caller's box is left as it was.
    TBox2D b{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        b.minX = std::min(b.minX, vertices[i].x);
        b.minY = std::min(b.minY, vertices[i].y);
        b.maxX = std::max(b.maxX, vertices[i].x);
        b.maxY = std::max(b.maxY, vertices[i].y);
    }
    box = b;
}

TPosition2D CBreakLine::GetStartPoint() const
{
    // The value for an empty list is an ordinary coordinate that a real vertex may also have, so
    // check the vertex count to tell the two apart.
    return vertices.empty() ? TPosition2D(-1.0, -1.0) : vertices.front();
}

TPosition2D CBreakLine::GetEndPoint() const
{
    return vertices.empty() ? TPosition2D(-1.0, -1.0) : vertices.back();
}

void CBreakLine::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    // From kind 2 on, the whole chain shifts by the drag vector and the grips are not looked at.
    if (kind >= 2) {
        const TPosition2D d = to - from;
        for (TPosition2D& v : vertices)
            v = v + d;
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    // Vertices go before segments, and only the first one in reach moves; a second vertex at the
    // same place stays behind.
    for (TPosition2D& v : vertices) {
        if (v.DistanceTo(from) < tol) {
            v = to;
            return;
        }
    }
    DragSegment(mode, from, to);
}

// Tells the caller whether a segment took the drag; CPolygon::MoveGrip goes on to its closing
// segment only when none did.
bool CBreakLine::DragSegment(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to)
{
    if (vertices.size() < 2)
        return false;
    const double tol = mode.ApertureToDrawing(PickAperture);
    CLine segment;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        segment.start = vertices[i];
        segment.end = vertices[i + 1];
        if (!segment.CLine::HitTest(mode, from, PickAperture) || !(segment.MidPoint().DistanceTo(from) < tol))
            continue;
        // Parallel to itself: the neighbours turn and stretch, this segment
        // keeps its direction and length.
        segment.OffsetBy(segment.SignedDistance(to));
        vertices[i] = segment.start;
        vertices[i + 1] = segment.end;
        return true;
    }
    return false;
}

void CBreakLine::Rotate(const TPosition2D& centre, double angle)
{
    for (TPosition2D& v : vertices)
        v = RotatePoint(v, centre, angle);
}

void CBreakLine::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    for (TPosition2D& v : vertices)
        v = MirrorPoint(v, axis1, axis2);
}

void CBreakLine::Scale(const TPosition2D& origin, double fx, double fy)
{
    // The axes scale separately about the origin: with origin (2,2) and factors 3 and 2, the
    // vertex (4,3) goes to (8,4).
    for (TPosition2D& v : vertices)
        v = TPosition2D(origin.x + (v.x - origin.x) * fx, origin.y + (v.y - origin.y) * fy);
}

bool CBreakLine::InsertVertexAt(const TDrawMode& mode, TPosition2D& point)
{
    // Checked first, so that no second vertex is put at the same place. False thus has two
    // meanings: the point was moved onto an existing vertex, or no segment was hit and it is
    // unchanged.
    const int existing = IndexOfVertex(point);
    if (existing >= 0) {
        point = vertices[existing];
        return false;
    }
    const int i = FirstSegmentHit(vertices, mode, point, PickAperture);
    if (i < 0)
        return false;
    const TPosition2D foot = CLine(vertices[i], vertices[i + 1]).PerpendicularFoot(point);
    // The foot goes in, not the point: (4,0.2) on the segment (0,0) to (10,0) becomes the vertex
    // (4,0) at index 1. Indices from i + 1 on move up by one.
    vertices.insert(vertices.begin() + i + 1, foot);
    point = foot;
    return true;
}

bool CBreakLine::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    // The adjusted point is lost with this copy; InsertVertexReporting below recovers it.
    TPosition2D p = point;
    return InsertVertexAt(mode, p);
}

void CBreakLine::DeleteVertex(const TDrawMode& mode, const TPosition2D& point)
{
    // Three vertices are required so that a deletion leaves at least one segment.
    if (vertices.size() < 3) {
        platform::ShowWarning(QStringLiteral("折线节点数小于3，不能删除该该点!"));
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    for (auto it = vertices.begin(); it != vertices.end(); ++it) {
        if (it->DistanceTo(point) < tol) {
            // Erasing invalidates the iterator, so the loop must end here.
            vertices.erase(it);
            return;
        }
    }
}

void CBreakLine::EmptyHook() {}

bool CBreakLine::MatchKeyPoint(TPosition2D& point) const
{
    if (vertices.size() < 2)
        return false;
    // The order matters when the candidates lie close together: with vertices (0,0) and (0.6,0),
    // the point (0.3,0) goes to the start, although it is exactly the midpoint. The limit is in
    // drawing units and does not follow the zoom.
    const TPosition2D candidates[] = {vertices[0], vertices[1], (vertices[0] + vertices[1]) * 0.5};
    for (const TPosition2D& c : candidates) {
        if (c.DistanceTo(point) < 0.5) {
            point = c;
            return true;
        }
    }
    return false;
}

// Load reads in this same order: marker, base record, count, vertices. A change here needs its
// counterpart there.
void CBreakLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kPolylineMarker);
    CEntity::Save(out);
    out.WriteInt32(static_cast<std::int32_t>(vertices.size()));
    for (const TPosition2D& v : vertices)
        v.Save(out);
}

void CBreakLine::Load(platform::BinaryReader& in)
{
    ReadRecordMarker(in, kMarkers);
    CEntity::Load(in);
    // The count passes CheckCount before it sizes the vector.
    const qint64 n = in.CheckCount(in.ReadInt32(), 16, kMaxPolylineVertices, "polyline vertex count");
    std::vector<TPosition2D> read(static_cast<std::size_t>(n));
    for (TPosition2D& v : read)
        v.Load(in);
    // Replaces the list only after the last vertex has been read, so an exception on the way
    // leaves the old vertices in place.
    vertices = std::move(read);
}

bool SnapHitSegmentMidPoint(const CEntity& entity, const TDrawMode& mode, const TPosition2D& point,
                            TPosition2D& out)
{
    TPosition2D a, b;
    // Only the segment hit is considered: a point on a segment but far from its middle gives
    // false.
    if (!entity.HitSegment(mode, point, PickAperture, a, b))
        return false;
    return CLine(a, b).CLine::SnapMidPoint(mode, point, out, PickAperture);
}

const TPosition2D* FindVertexAlignedHorizontally(const TDrawMode& mode, const std::vector<TPosition2D>& vertices,
                                                 const TPosition2D& point, double aperture)
{
    return FindAlignedVertex(mode, vertices, point, aperture, true);
}

const TPosition2D* FindVertexAlignedVertically(const TDrawMode& mode, const std::vector<TPosition2D>& vertices,
                                               const TPosition2D& point, double aperture)
{
    return FindAlignedVertex(mode, vertices, point, aperture, false);
}

std::vector<QPoint> FlattenPathToDevicePoints(const CEntity& entity, const TDrawMode& mode)
{
    platform::Path path;
    entity.AddToPath(mode, path);
    const int m = path.PointCount();
    // An empty path must stop here, since the value passed to Flatten divides by the point count.
    // Four points give 0.25, and more points give a smaller value.
    if (m == 0)
        return {};
    path.Flatten(QTransform(), static_cast<float>(1.0 / m));
    std::vector<QPoint> points;
    points.reserve(path.Points().size());
    for (const QPointF& p : path.Points())
        points.emplace_back(TruncateToDevice(p.x()), TruncateToDevice(p.y()));
    return points;
}

// ---------------------------------------------------------------------------
// Join and break

namespace {

// The virtual insertion with the point in/out: afterwards the point is the
// vertex inserted or found. A derived class may insert the point as it stands
// (a Bezier anchor) or, as the polyline does, the foot on the segment hit, so
// the foot is worked out beforehand on the same segment.
bool InsertVertexReporting(CBreakLine& line, const TDrawMode& mode, TPosition2D& point)
{
    std::optional<TPosition2D> foot;
    TPosition2D a, b;
    // Must run before the insertion, which splits the segment the foot is measured on. The
    // qualified call looks at the stored chain only.
    if (line.CBreakLine::HitSegment(mode, point, PickAperture, a, b))
        foot = CLine(a, b).PerpendicularFoot(point);
    const bool inserted = line.InsertVertex(mode, point);
    // Looks for the point as given, then for the foot if something was inserted. When neither is a
    // vertex, the point stays unchanged.
    int at = line.IndexOfVertex(point);
    if (at < 0 && inserted && foot)
        at = line.IndexOfVertex(*foot);
    if (at >= 0)
        point = line.vertices[static_cast<std::size_t>(at)];
    return inserted;
}

bool SameVertices(const std::vector<TPosition2D>& a, const std::vector<TPosition2D>& b)
{
    // Compares coordinates exactly, as the question is whether the list was altered at all.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const TPosition2D& p, const TPosition2D& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

PolylineJoinCase CBreakLine::JoinCaseWith(const CBreakLine& other) const
{
    if (vertices.empty() || other.vertices.empty())
        return -1;
    const TPosition2D ends[] = {vertices.front(), vertices.back()};
    const TPosition2D otherEnds[] = {other.vertices.front(), other.vertices.back()};
    for (int mine = 0; mine < 2; ++mine)
        for (int theirs = 0; theirs < 2; ++theirs)
            if (::IsEqual(ends[mine], otherEnds[theirs]))
                return mine * 2 + theirs;
    return -1;
}

bool CBreakLine::JoinPolyline(const CBreakLine* other, PolylineJoinCase joinCase)
{
    // With no vertex the other has no end to meet; the cases that drop its
    // last vertex would have nothing to drop.
    if (!other || other->vertices.empty())
        return false;
    // A copy first: the other may be this polyline.
    const std::vector<TPosition2D> theirs = other->vertices;
    // An empty polyline takes over the other's vertices whatever the join case, even -1.
    if (vertices.empty()) {
        vertices = theirs;
        return true;
    }
    if (joinCase < JoinFirstToFirst || joinCase > JoinLastToLast)
        return false;

    std::vector<TPosition2D> joined;
    joined.reserve(vertices.size() + theirs.size() - 1);
    // The case is taken at its word; the ends are not compared here. Each branch drops the other's
    // vertex at the joint, so the shared point appears once. With A, B, C here: other A, X gives
    // C, B, A, X; other X, A gives X, A, B, C; other C, X gives A, B, C, X; other X, C gives X, C,
    // B, A.
    switch (joinCase) {
    case JoinFirstToFirst:
        joined.assign(vertices.rbegin(), vertices.rend());
        joined.insert(joined.end(), theirs.begin() + 1, theirs.end());
        break;
    case JoinFirstToLast:
        joined.assign(theirs.begin(), theirs.end() - 1);
        joined.insert(joined.end(), vertices.begin(), vertices.end());
        break;
    case JoinLastToFirst:
        joined = vertices;
        joined.insert(joined.end(), theirs.begin() + 1, theirs.end());
        break;
    case JoinLastToLast:
        joined.assign(theirs.begin(), theirs.end() - 1);
        joined.insert(joined.end(), vertices.rbegin(), vertices.rend());
        break;
    }
    vertices = std::move(joined);
    return true;
}

std::unique_ptr<CEntity> CBreakLine::SplitAtVertex(int k)
{
    const int n = VertexCount();
    // Keeps at least two vertices on either side and also turns away the -1 of a failed
    // IndexOfVertex. With five vertices and k = 2, this polyline keeps 0 to 2 and the piece gets 2
    // to 4, both holding vertex 2.
    if (k < 1 || k > n - 2)
        return nullptr;
    // Clone, not a plain polyline: the piece keeps a derived class and its fields.
    std::unique_ptr<CEntity> piece = Clone();
    auto* line = dynamic_cast<CBreakLine*>(piece.get());
    if (!line)
        return nullptr;
    // The piece takes its vertices before this list is cut short, because the tail is gone
    // afterwards.
    line->SetVertices(std::vector<TPosition2D>(vertices.begin() + k, vertices.end()));
    vertices.resize(static_cast<std::size_t>(k) + 1);
    return piece;
}

void CBreakLine::CollectNeighbours(TPosition2D point, std::vector<TPosition2D>& out) const
{
    const std::size_t n = vertices.size();
    if (n < 2)
        return;
    // Looks at each occurrence of the point, so a chain passing through it twice can yield four
    // neighbours. An end vertex has only one.
    for (std::size_t i = 0; i < n; ++i) {
        if (!::IsEqual(vertices[i], point))
            continue;
        if (i >= 1)
            out.push_back(vertices[i - 1]);
        if (i + 1 < n)
            out.push_back(vertices[i + 1]);
    }
}

std::unique_ptr<CEntity> CBreakLine::BreakAt(const TDrawMode& mode, const TPosition2D& point)
{
    const std::size_t n = vertices.size();
    if (n < 2)
        return nullptr;
    const double tol = mode.ApertureToDrawing(PickAperture);
    if (point.DistanceTo(vertices.front()) < tol || point.DistanceTo(vertices.back()) < tol)
        return nullptr;
    // An existing vertex in reach is used as it is, so no new one appears beside it. Index 0
    // cannot come up, as the test above has returned for the first vertex.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (vertices[i].DistanceTo(point) < tol)
            return SplitAtVertex(static_cast<int>(i));
    if (!HitTest(mode, point, PickAperture))
        return nullptr;

    // The inserted vertex must not outlive a split that fails.
    std::vector<TPosition2D> before = vertices;
    TPosition2D q = point;
    InsertVertexReporting(*this, mode, q);
    // If q is no vertex, the index is -1 and SplitAtVertex returns null, which leads to the
    // restore below.
    std::unique_ptr<CEntity> piece = SplitAtVertex(IndexOfVertex(q));
    if (!piece)
        vertices = std::move(before);
    return piece;
}

std::unique_ptr<CEntity> CBreakLine::BreakBetween(const TDrawMode&, const TPosition2D& p1, const TPosition2D& p2)
{
    // Both points have to be vertices; otherwise an index is -1 and nothing is cut.
    return BreakBetweenVertices(IndexOfVertex(p1), IndexOfVertex(p2));
}

std::unique_ptr<CEntity> CBreakLine::BreakBetweenVertices(int a, int b)
{
    const int n = VertexCount();
    if (n < 3) {
        platform::ShowWarning(QStringLiteral("折线节点数太少，不能打断!"));
        return nullptr;
    }
    if (a < 0 || b < 0 || a >= n || b >= n)
        return nullptr;
    // The stretch from lo to hi is removed. Of six vertices, 2 and 3 leave 0 to 2 here and 3 to 5
    // in the piece; 0 and 2 leave 2 to 5 here without a piece; 2 and 5 leave 0 to 2 without a
    // piece; 0 and 5 change nothing. Null therefore does not mean that the polyline is unchanged.
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // A side is a piece only with two vertices or more: 0..lo and hi..n-1.
    const bool keepsFirstSide = lo >= 1;
    const bool hasSecondSide = hi <= n - 2;

    if (keepsFirstSide) {
        // The piece is made before this polyline changes.
        std::unique_ptr<CEntity> piece;
        if (hasSecondSide) {
            piece = Clone();
            auto* line = dynamic_cast<CBreakLine*>(piece.get());
            if (!line)
                return nullptr;
            line->SetVertices(std::vector<TPosition2D>(vertices.begin() + hi, vertices.end()));
        }
        vertices.resize(static_cast<std::size_t>(lo) + 1);
        return piece;
    }
    if (hasSecondSide)
        vertices.erase(vertices.begin(), vertices.begin() + hi);
    return nullptr;
}

std::unique_ptr<CEntity> TrimTowardPoint(CEntity& entity, TPosition2D& pick, const TPosition2D& target,
                                         const TDrawMode& mode)
{
    auto* line = dynamic_cast<CBreakLine*>(&entity);
    if (!line)
        return nullptr;
    TPosition2D key;
    // A pick on a vertex or midpoint is only moved onto it; nothing is cut.
    if (entity.SnapKeyPoint(mode, pick, key, PickAperture)) {
        pick = key;
        return nullptr;
    }
    TPosition2D a, b;
    if (!entity.HitSegment(mode, pick, PickAperture, a, b))
        return nullptr;

    // Until a segment is actually cut the inserted vertex is provisional.
    std::vector<TPosition2D> before = line->vertices;
    TPosition2D r = pick;
    InsertVertexReporting(*line, mode, r);
    // The list with the new vertex is kept for comparison, since a null from BreakBetween does not
    // tell whether a cut took place.
    const std::vector<TPosition2D> inserted = line->vertices;

    std::vector<TPosition2D> neighbours;
    line->CollectNeighbours(r, neighbours);
    const CLine toward(r, target);
    // The cut goes to the first neighbour found in line with the target, and the stretch between
    // it and r is removed.
    for (const TPosition2D& neighbour : neighbours) {
        if (!toward.IsCollinearPoint(neighbour))
            continue;
        std::unique_ptr<CEntity> piece = entity.BreakBetween(mode, r, neighbour);
        // In the chain A, r, B, cutting from r to B leaves A, r and returns null, yet the list has
        // changed, so it counts as a cut. Only a null with an unchanged list leads to the restore
        // below.
        if (!piece && SameVertices(line->vertices, inserted))
            break;
        pick = r;
        return piece;
    }
    line->vertices = std::move(before);
    return nullptr;
}
