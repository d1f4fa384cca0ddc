/*
 * Implements a rectangle entity stored as four explicit corners, so it can stand at any angle: p1
 * and p2 are opposite, and the sides are p1-p4, p4-p2, p2-p3 and p3-p1. Since no corner is
 * recomputed from the others on use, an edit must write each corner it affects. Drawing and most
 * segment snaps go to a CPolygon filled from Outline(): a reused per-thread one for short calls, a
 * fresh one from ToPolygon() where vertices are inserted. Hit tests, grips and grip moves work on
 * the corners directly. Records hold the marker, the base part, then p1 to p4.
 */
#include "entity/rectangle.h"

#include <QPolygon>

#include <algorithm>
#include <optional>

#include "entity/device_regions.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/record_marker.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr std::int32_t kRectangleMarker = -1;
constexpr TMarkerPolicy kMarkers{"CRectangle", kRectangleMarker};
// Blue as a stored colour (0x00BBGGRR).
constexpr platform::TColor kBoxFrameColor = 0xFF0000;
constexpr std::int32_t kBoxFramePenStyle = 4;

const QString& RectangleCaption()
{
    static const QString caption = QStringLiteral("矩形");
    return caption;
}

TPosition2D ScalePoint(const TPosition2D& p, const TPosition2D& origin, double fx, double fy)
{
    return {origin.x + (p.x - origin.x) * fx, origin.y + (p.y - origin.y) * fy};
}

// The outline polygon for the length of one call. Every rectangle of a paint
// or a pick needs one, so a per-thread polygon is reused rather than built
// (and its vertex vector allocated) each time. A use nested inside another
// (a custom brush whose tile holds rectangles) gets a polygon of its own.
class OutlinePolygon {
public:
    // Geometry only: the polygon's attributes are whatever they were, which
    // none of the hit and snap operations looks at.
    explicit OutlinePolygon(const CRectangle& rectangle) : polygon_(Acquire())
    {
        const std::array<TPosition2D, 4> ring = rectangle.Outline();
        polygon_->vertices.assign(ring.begin(), ring.end());
    }
    // Geometry and the rectangle's attributes, for drawing.
    OutlinePolygon(const CRectangle& rectangle, bool withAttributes) : OutlinePolygon(rectangle)
    {
        // Without this copy the polygon would draw with the pen and brush left by an earlier use.
        if (withAttributes)
            polygon_->CopyAttributes(rectangle);
    }
    ~OutlinePolygon()
    {
        // An own polygon means the shared one belongs to an outer use, whose busy flag must stay
        // set.
        if (own_)
            return;
        // A pattern brush is not kept alive by the shared polygon.
        polygon_->SetCustomBrush(nullptr);
        Shared().busy = false;
    }
    // A copy would clear the busy flag twice, and its pointer could aim into the other object's
    // own_.
    OutlinePolygon(const OutlinePolygon&) = delete;
    OutlinePolygon& operator=(const OutlinePolygon&) = delete;

    CPolygon& operator*() { return *polygon_; }
    CPolygon* operator->() { return polygon_; }

private:
    struct SharedPolygon {
        CPolygon polygon;
        bool busy = false;
    };
    static SharedPolygon& Shared()
    {
        thread_local SharedPolygon shared;
        return shared;
    }
    CPolygon* Acquire()
    {
        SharedPolygon& shared = Shared();
        if (!shared.busy) {
            shared.busy = true;
            return &shared.polygon;
        }
        own_.emplace();
        return &*own_;
    }

    // Must stay declared before polygon_: members are built in declaration order, and Acquire may
    // fill own_ while polygon_ is being initialised.
    std::optional<CPolygon> own_;
    CPolygon* polygon_;
};

}  // namespace

static const EntityRegistrar registrar(EtRectangle, &MakeDefaultEntity<CRectangle>);

int CRectangle::ClassTypeCode() const
{
    return EtRectangle;
}

CRectangle::CRectangle()
{
    CRectangle::SetDefaults();
}

CRectangle::CRectangle(const TPosition2D& a, const TPosition2D& b)
{
    // Defaults come first because they reset all four corners. For a (0, 0) and b (4, 3), p3
    // becomes (0, 3) and p4 (4, 0), so p1-p4 runs along x and p1-p3 along y.
    CRectangle::SetDefaults();
    p1 = a;
    p2 = b;
    p3 = TPosition2D(a.x, b.y);
    p4 = TPosition2D(b.x, a.y);
}

CRectangle::CRectangle(const TPosition2D& c1, const TPosition2D& c2, const TPosition2D& c3, const TPosition2D& c4)
{
    CRectangle::SetDefaults();
    SetCorners(c1, c2, c3, c4);
}

CRectangle::CRectangle(const TBox2D& box)
{
    CRectangle::SetDefaults();
    p1 = TPosition2D(box.minX, box.maxY);
    p2 = TPosition2D(box.maxX, box.minY);
    p3 = TPosition2D(box.minX, box.minY);
    p4 = TPosition2D(box.maxX, box.maxY);
}

// The base is built plain: CopyFrom copies every attribute (and the custom
// brush) once anyway.
// Member by member, the cheap road of every bulk copy; the same result as
// the defaults followed by CopyFrom.
CRectangle::CRectangle(const CRectangle& other)
    : CEntity(other), p1(other.p1), p2(other.p2), p3(other.p3), p4(other.p4)
{
    // A copy is a plain rectangle whatever type id the source carries.
    typeId = EtRectangle;
}

CRectangle& CRectangle::operator=(const CRectangle& other)
{
    CopyFrom(other);
    return *this;
}

CRectangle::~CRectangle() = default;

void CRectangle::CopyFrom(const CRectangle& other)
{
    CopyAttributes(other);
    SetCorners(other.p1, other.p2, other.p3, other.p4);
}

// The arguments are references read one after another, so passing this rectangle's own corners in
// another order would read values already overwritten.
void CRectangle::SetCorners(const TPosition2D& c1, const TPosition2D& c2, const TPosition2D& c3,
                            const TPosition2D& c4)
{
    p1 = c1;
    p2 = c2;
    p3 = c3;
    p4 = c4;
}

namespace {
// As LineAngle judges it: too short to give a direction.
bool NoDirection(const TPosition2D& a, const TPosition2D& b)
{
    // Negated rather than written with < so that a NaN distance also counts as no direction.
    return !(a.DistanceTo(b) >= Epsilon);
}

// Kept in [0, 2 pi) as LineAngle gives it.
double Turned(double angle, double by)
{
    // One correction is enough because the angle starts in [0, 2 pi) and the turns used are a
    // quarter circle: 3 pi / 2 + pi / 2 wraps to 0, and 0 - pi / 2 wraps to 3 pi / 2.
    const double a = angle + by;
    return a >= 2 * PI ? a - 2 * PI : (a < 0 ? a + 2 * PI : a);
}
}  // namespace

double CRectangle::FirstSideAngle() const
{
    // With zero width p1-p4 has no direction, so it is taken a quarter turn on from p1-p3, which
    // lets SetWidth open a collapsed rectangle square to its other side. With both sides collapsed
    // the answer is whatever LineAngle gives for p1 and p4.
    if (NoDirection(p1, p4) && !NoDirection(p1, p3))
        return Turned(LineAngle(p1, p3), PI / 2);
    return LineAngle(p1, p4);
}

double CRectangle::SecondSideAngle() const
{
    // The reverse of the fallback above: a quarter turn back from the first side. FirstSideAngle
    // does not call this method, so the two cannot recurse.
    if (NoDirection(p1, p3))
        return Turned(FirstSideAngle(), -PI / 2);
    return LineAngle(p1, p3);
}

void CRectangle::SetWidth(double w)
{
    // The angle is read before p4 is overwritten. p1 and p3 stay, so the rectangle grows or
    // shrinks on the p4-p2 side.
    const double a = FirstSideAngle();
    p4 = PolarPoint(p1, w, a);
    p2 = PolarPoint(p3, w, a);
}

void CRectangle::SetHeight(double h)
{
    // Here p1 and p4 stay and the p3-p2 side moves.
    const double a = SecondSideAngle();
    p3 = PolarPoint(p1, h, a);
    p2 = PolarPoint(p4, h, a);
}

void CRectangle::Translate(const TPosition2D& from, const TPosition2D& to)
{
    const TPosition2D d = to - from;
    p1 = p1 + d;
    p2 = p2 + d;
    p3 = p3 + d;
    p4 = p4 + d;
}

void CRectangle::MoveEdge(TPosition2D& a, TPosition2D& b, const TPosition2D& to)
{
    // Shifts the edge parallel to itself until its line passes through the target; both ends are
    // written back, which lets MoveGrip chain two calls that share a corner.
    CLine edge(a, b);
    edge.OffsetBy(edge.SignedDistance(to));
    a = edge.start;
    b = edge.end;
}

std::unique_ptr<CPolygon> CRectangle::ToPolygon() const
{
    const std::array<TPosition2D, 4> ring = Outline();
    auto polygon = std::make_unique<CPolygon>(std::vector<TPosition2D>(ring.begin(), ring.end()));
    polygon->CopyAttributes(*this);
    return polygon;
}

bool CRectangle::SnapHitSegmentMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& out) const
{
    OutlinePolygon polygon(*this);
    return polygon->SnapHitSegmentMidPoint(mode, point, out);
}

std::unique_ptr<CBreakLine> CRectangle::BreakBetweenPoints(const TDrawMode& mode, const TPosition2D& a,
                                                           const TPosition2D& b) const
{
    // Its own polygon: the inserted feet must not leak into other calls.
    const std::unique_ptr<CPolygon> polygon = ToPolygon();
    // Both picks must lie on the outline. Once they are vertices, the stretch between them on one
    // side is a segment of its own, and its midpoint picks it for OpenAt: (1, 0) and (3, 0) give
    // (2, 0).
    for (const TPosition2D& p : {a, b}) {
        if (!polygon->HitTest(mode, p, PickAperture))
            return nullptr;
        polygon->InsertVertex(mode, p);
    }
    return polygon->OpenAt(mode, (a + b) * 0.5);
}

void CRectangle::DrawDiagonals(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(mode);
    const TDeviceMapping toDevice(mode);
    const QPoint d1 = toDevice(p1), d2 = toDevice(p2), d3 = toDevice(p3), d4 = toDevice(p4);
    canvas->MoveTo(d1.x(), d1.y());
    canvas->LineTo(d2.x(), d2.y());
    canvas->MoveTo(d4.x(), d4.y());
    canvas->LineTo(d3.x(), d3.y());
}

QRegion CRectangle::CreateRegion(TDrawMode mode) const
{
    const TDeviceMapping toDevice(mode);
    QPolygon points(4);
    const std::array<TPosition2D, 4> ring = Outline();
    for (int i = 0; i < 4; ++i)
        points[i] = toDevice(ring[static_cast<std::size_t>(i)]);
    return entity_regions::PolygonRegion(points, Qt::WindingFill, entity_regions::DeviceBounds(mode.canvas));
}

TDeviceBox CRectangle::DeviceBox(const TDrawMode& mode) const
{
    const QPoint a = ToDevicePoint(mode, p1);
    const QPoint b = ToDevicePoint(mode, p2);
    return {a.x(), a.y(), b.x(), b.y()};
}

std::unique_ptr<CEntity> CRectangle::Clone() const
{
    auto copy = std::make_unique<CRectangle>(*this);
    // The copy constructor has set EtRectangle, so the source's id is restored here.
    copy->typeId = typeId;
    return copy;
}

bool CRectangle::IsEqual(const CEntity& other) const
{
    const auto* r = dynamic_cast<const CRectangle*>(&other);
    // Corners are compared by name, so the same shape with its corners stored in another order is
    // not equal. The :: reaches the free function that the member hides.
    return r && CEntity::IsEqual(other) && ::IsEqual(p1, r->p1) && ::IsEqual(p2, r->p2) && ::IsEqual(p3, r->p3) &&
           ::IsEqual(p4, r->p4);
}

void CRectangle::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtRectangle;
    name = RectangleCaption();
    p1 = p2 = p3 = p4 = TPosition2D();
}

void CRectangle::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    OutlinePolygon polygon(*this, true);
    polygon->CPolygon::Draw(std::move(mode));
}

void CRectangle::DrawGrips(TDrawMode mode) const
{
    for (const TPosition2D& c : {p1, p2, p3, p4})
        c.DrawSquareGrip(mode);
    for (const TPosition2D& m : {(p1 + p4) * 0.5, (p1 + p3) * 0.5, (p3 + p2) * 0.5, (p4 + p2) * 0.5})
        m.DrawCircleGrip(mode);
}

void CRectangle::DrawBoxFrame(const TDrawMode& mode) const
{
    TDrawMode normal = mode;
    normal.drawKind = DrawNormal;
    CLine edge;
    edge.SetPenColor(kBoxFrameColor);
    edge.SetPenStyle(kBoxFramePenStyle);
    edge.SetPenWidth(1);
    const TPosition2D ends[][2] = {{p1, p3}, {p3, p2}, {p2, p4}, {p4, p1}};
    for (const auto& e : ends) {
        edge.start = e[0];
        edge.end = e[1];
        edge.CLine::Draw(normal);
    }
}

bool CRectangle::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    CLine edge;
    // Just the four sides are tested, not the interior or its fill.
    const TPosition2D ends[][2] = {{p1, p4}, {p4, p2}, {p3, p2}, {p1, p3}};
    for (const auto& e : ends) {
        edge.start = e[0];
        edge.end = e[1];
        if (edge.CLine::HitTest(mode, point, aperture))
            return true;
    }
    return false;
}

bool CRectangle::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    const double tol = mode.ApertureToDrawing(aperture);
    // Corners come before side midpoints, so a corner wins when both lie within tolerance, as on a
    // very small rectangle.
    const TPosition2D candidates[] = {p1, p2, p3, p4, (p1 + p4) * 0.5, (p1 + p3) * 0.5, (p3 + p2) * 0.5,
                                      (p4 + p2) * 0.5};
    for (const TPosition2D& c : candidates) {
        if (TPosition2D::IsNear(c, point, tol)) {
            grip = c;
            return true;
        }
    }
    return false;
}

bool CRectangle::SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                              double aperture) const
{
    OutlinePolygon polygon(*this);
    return polygon->CPolygon::SnapMidPoint(mode, point, snapped, aperture);
}

bool CRectangle::HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                            TPosition2D& b) const
{
    OutlinePolygon polygon(*this);
    return polygon->CPolygon::HitSegment(mode, point, aperture, a, b);
}

bool CRectangle::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    OutlinePolygon polygon(*this);
    return polygon->CPolygon::SnapNearest(mode, point, snapped);
}

bool CRectangle::SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                                   TPosition2D& foot) const
{
    OutlinePolygon polygon(*this);
    return polygon->CPolygon::SnapPerpendicular(mode, from, point, foot);
}

void CRectangle::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    OutlinePolygon polygon(*this);
    polygon->CPolygon::IntersectWithLine(line, points);
}

bool CRectangle::IsInsideRect(TBox2D box) const
{
    // An axis-parallel box is convex, so four corners inside put the whole rectangle inside.
    return TPosition2D::IsInsideBox(p1, box) && TPosition2D::IsInsideBox(p2, box) &&
           TPosition2D::IsInsideBox(p3, box) && TPosition2D::IsInsideBox(p4, box);
}

void CRectangle::GetExtent(TBox2D& box) const
{
    // Overwrites the box rather than growing it. All four corners are needed, since a turned
    // rectangle can have its extremes at any of them.
    box.minX = std::min({p1.x, p2.x, p3.x, p4.x});
    box.minY = std::min({p1.y, p2.y, p3.y, p4.y});
    box.maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    box.maxY = std::max({p1.y, p2.y, p3.y, p4.y});
}

void CRectangle::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        Translate(from, to);
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    const auto near = [&](const TPosition2D& p) { return p.DistanceTo(from) < tol; };

    // A corner moves with both its edges, so the opposite corner stays and
    // the sides keep their directions.
    if (near(p1)) {
        // With p1 (0, 0), p4 (4, 0), p3 (0, 3) and a drag to (1, 1), the first call gives p1 (0,
        // 1) and p4 (4, 1), the second p1 (1, 1) and p3 (1, 3); p2 is untouched.
        MoveEdge(p1, p4, to);
        MoveEdge(p1, p3, to);
    } else if (near(p2)) {
        MoveEdge(p3, p2, to);
        MoveEdge(p4, p2, to);
    } else if (near(p4)) {
        MoveEdge(p1, p4, to);
        MoveEdge(p4, p2, to);
    } else if (near(p3)) {
        MoveEdge(p3, p2, to);
        MoveEdge(p1, p3, to);
    } else if (near((p1 + p4) * 0.5)) {
        MoveEdge(p1, p4, to);
    } else if (near((p1 + p3) * 0.5)) {
        MoveEdge(p1, p3, to);
    } else if (near((p3 + p2) * 0.5)) {
        MoveEdge(p3, p2, to);
    } else if (near((p4 + p2) * 0.5)) {
        MoveEdge(p4, p2, to);
    } else {
        // Unlike the polyline, a point on no grip moves the whole rectangle.
        Translate(from, to);
    }
}

void CRectangle::Rotate(const TPosition2D& centre, double angle)
{
    p1 = RotatePoint(p1, centre, angle);
    p2 = RotatePoint(p2, centre, angle);
    p3 = RotatePoint(p3, centre, angle);
    p4 = RotatePoint(p4, centre, angle);
}

void CRectangle::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    // Each corner keeps its name, so the ring p1, p4, p2, p3 runs the other way round after a
    // mirror.
    p1 = MirrorPoint(p1, axis1, axis2);
    p2 = MirrorPoint(p2, axis1, axis2);
    p3 = MirrorPoint(p3, axis1, axis2);
    p4 = MirrorPoint(p4, axis1, axis2);
}

void CRectangle::Scale(const TPosition2D& origin, double fx, double fy)
{
    p1 = ScalePoint(p1, origin, fx, fy);
    p2 = ScalePoint(p2, origin, fx, fy);
    p3 = ScalePoint(p3, origin, fx, fy);
    p4 = ScalePoint(p4, origin, fx, fy);
}

// Works on a temporary polygon, so the rectangle itself is left as it was and the caller gets the
// pieces.
std::vector<std::unique_ptr<CEntity>> CRectangle::Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                         const TPosition2D& tangent2, const TPosition2D& onArc)
{
    // The fillet command gives the pieces their attributes.
    return ToPolygon()->Fillet(mode, tangent1, tangent2, onArc);
}

void CRectangle::EmptyHook() {}

bool CRectangle::MatchKeyPoint(TPosition2D& point) const
{
    const TPosition2D a(p1.x, p2.y);
    const TPosition2D b(p2.x, p1.y);
    CLine side;
    const TPosition2D ends[][2] = {{p1, a}, {p1, b}, {p2, a}, {p2, b}};
    for (const auto& e : ends) {
        side.start = e[0];
        side.end = e[1];
        if (side.CLine::MatchKeyPoint(point))
            return true;
    }
    return false;
}

void CRectangle::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kRectangleMarker);
    CEntity::Save(out);
    p1.Save(out);
    p2.Save(out);
    p3.Save(out);
    p4.Save(out);
}

void CRectangle::Load(platform::BinaryReader& in)
{
    // The returned layout is not needed, because the corners follow the base record either way. A
    // -1 is consumed, a 7 is handed back for CEntity::Load to read, and a -5 is taken as -1.
    ReadRecordMarker(in, kMarkers);
    CEntity::Load(in);
    p1.Load(in);
    p2.Load(in);
    p3.Load(in);
    p4.Load(in);
}
