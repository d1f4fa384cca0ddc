/*
 * Keeps a five-point junction of two roads and builds its kerbs by walking the arm ends in order,
 * making one corner from each neighbouring pair about the centre. HasJunctionPoints guards the
 * code that reads vertices by index, so a junction without its full set of points draws no kerbs
 * and gives no hits or corner grips. One corner distance serves the kerbs and the round grips
 * alike, and dragging keeps it in step with the arm lengths. ArmEnds, HitAxes, CornerGripPoints
 * and JunctionPointCount are virtual, so a derived junction can change its layout and keep the
 * rest.
 */
#include "symbols/entities/crossroad.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_factory.h"
#include "entity/entity_list.h"
#include "entity/line.h"
#include "geometry/draw_mode.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

static const EntityRegistrar registrar(EtDBCross, &MakeDefaultEntity<CDBCross>);

namespace {
constexpr std::int32_t kJunctionMarker = 0;
}  // namespace

CDBCross::CDBCross()
{
    CDBCross::SetDefaults();
}

CDBCross::CDBCross(const std::vector<TPosition2D>& points)
{
    CDBCross::SetDefaults();
    // Any other number of points is dropped without an error, leaving the vertices as the defaults
    // have them.
    if (points.size() == 5)
        vertices = points;
}

CDBCross::CDBCross(const CDBCross& other) : CDBLineArc(other), cornerDistance(other.cornerDistance)
{
    // A copy made here takes this class's type code whatever the source held; Clone carries the
    // source's code over instead.
    typeId = EtDBCross;
}

CDBCross::~CDBCross() = default;

void CDBCross::CopyFrom(const CDBCross& source)
{
    CDBbreakLine::CopyFrom(source);
    cornerDistance = source.cornerDistance;
}

void CDBCross::BuildKerbCorner(TRoadPieces& pieces, const TPosition2D& a, const TPosition2D& b) const
{
    JunctionKerbCorner(pieces, a, Centre(), b, cornerDistance, width);
}

std::vector<TPosition2D> CDBCross::CornerGripPoints() const
{
    // The centre is vertices[2], so it may be read only once the count is known to be right.
    if (!HasJunctionPoints())
        return {};
    // With the centre at (0,0), p0 at (-20,0) and distance 8, the grips are (-8,0), (0,-8), (8,0)
    // and (0,8). They are quarter turns from p0's arm, so on a skew crossing two of them lie off
    // the second road.
    const TPosition2D first = PolarPoint(Centre(), std::abs(cornerDistance), LineAngle(Centre(), vertices[0]));
    return {first, RotatePoint(first, Centre(), PI / 2), RotatePoint(first, Centre(), PI),
            RotatePoint(first, Centre(), 3 * PI / 2)};
}

std::unique_ptr<CEntity> CDBCross::Clone() const
{
    auto copy = std::make_unique<CDBCross>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

int CDBCross::ClassTypeCode() const
{
    return EtDBCross;
}

bool CDBCross::IsEqual(const CEntity& other) const
{
    const auto* cross = dynamic_cast<const CDBCross*>(&other);
    return cross && CDBbreakLine::IsEqual(other) && geometry::AlmostEqual(cornerDistance, cross->cornerDistance, 8);
}

void CDBCross::SetDefaults()
{
    CDBLineArc::SetDefaults();
    typeId = EtDBCross;
    name = EntityCaption(EtDBCross);
    cornerDistance = 8.0;
}

void CDBCross::DrawGrips(TDrawMode mode) const
{
    for (const TPosition2D& v : vertices)
        v.DrawSquareGrip(mode);
    for (const TPosition2D& g : CornerGripPoints())
        g.DrawCircleGrip(mode);
}

bool CDBCross::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (!HasJunctionPoints())
        return false;
    return AnyHitTest(TOwnedEntitySpan(KerbPieces()), mode, point, aperture) || HitAxes(mode, point, aperture);
}

bool CDBCross::HitAxes(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // Reads up to vertices[4]; HitTest checks the point count before calling.
    return CLine(vertices[0], vertices[3]).HitTest(mode, point, aperture) ||
           CLine(vertices[1], vertices[4]).HitTest(mode, point, aperture);
}

bool CDBCross::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    // The snap works on a copy, and grip is written only when something is hit.
    TPosition2D p = point;
    if (SnapToVertex(mode, p, aperture)) {
        grip = p;
        return true;
    }
    for (const TPosition2D& g : CornerGripPoints()) {
        if (TPosition2D::IsNearInPixels(point, mode, g, aperture)) {
            grip = g;
            return true;
        }
    }
    return false;
}

double CDBCross::ShortestArm() const
{
    // Starting at infinity lets the first arm set the minimum.
    double m = INFINITY;
    for (const int i : ArmEnds())
        m = std::min(m, Centre().DistanceTo(vertices[std::size_t(i)]));
    return m;
}

bool CDBCross::DragCornerGrip(double tolerance, const TPosition2D& from, const TPosition2D& to)
{
    const double m = ShortestArm();
    for (const TPosition2D& g : CornerGripPoints()) {
        if (g.DistanceTo(from) < tolerance) {
            // For a grip at (-8,0) about a centre at (0,0), a drag to (-12,5) has its foot at
            // (-12,0), giving 12, cut to 10 if the shortest arm is 10. The result is a distance
            // and so never negative.
            const TPosition2D foot = CLine(g, Centre()).PerpendicularFoot(to);
            cornerDistance = std::min(m, Centre().DistanceTo(foot));
            return true;
        }
    }
    return false;
}

void CDBCross::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    // Handled before the point check, so a whole move works for any number of vertices.
    if (kind >= 2) {
        CBreakLine::MoveGrip(mode, from, to, kind);
        return;
    }
    if (!HasJunctionPoints())
        return;
    const double t = mode.ApertureToDrawing(PickAperture);
    // Distance grips are tried first, so one lying on top of an arm end wins.
    if (DragCornerGrip(t, from, to))
        return;
    for (const int i : ArmEnds()) {
        TPosition2D& end = vertices[std::size_t(i)];
        if (end.DistanceTo(from) < t) {
            const TPosition2D foot = CLine(end, Centre()).PerpendicularFoot(to);
            // A drag that would bring the arm end to the corner distance or nearer is dropped, and
            // the end stays where it was.
            if (Centre().DistanceTo(foot) > std::abs(cornerDistance))
                end = foot;
            // Returns even when the move was refused, so one drag never falls through to another
            // arm.
            return;
        }
    }
}

bool CDBCross::InsertVertex(const TDrawMode&, const TPosition2D&)
{
    // One vertex more would break the exact count that HasJunctionPoints asks for, and the kerbs
    // would vanish; DeleteVertex does nothing for the same reason.
    return false;
}

void CDBCross::DeleteVertex(const TDrawMode&, const TPosition2D&) {}

void CDBCross::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kJunctionMarker);
    CDBbreakLine::Save(out);
    out.WriteDouble(cornerDistance);
}

void CDBCross::Load(platform::BinaryReader& in)
{
    // Checked before anything is loaded, so a refused record leaves the fields as they were.
    if (in.ReadInt32() != kJunctionMarker)
        throw platform::ReadError("junction record: unknown marker");
    CDBbreakLine::Load(in);
    cornerDistance = in.ReadDouble();
}

void CDBCross::DrawRoad(TRoadPieces& pieces) const
{
    if (!HasJunctionPoints())
        return;
    const std::vector<int> arms = ArmEnds();
    // The remainder wraps the last arm to the first: the corners join 0-1, 1-3, 3-4 and 4-0.
    for (std::size_t i = 0; i < arms.size(); ++i)
        BuildKerbCorner(pieces, vertices[std::size_t(arms[i])], vertices[std::size_t(arms[(i + 1) % arms.size()])]);
}
