/*
 * Keeps a road as one vertex list with three vertices per corner and derives two kerbs from it for
 * drawing, paths and extent. Edits change that list directly and then re-aim tangent points
 * through SetCornerDistance, which reads the neighbouring key points, so a moved key point has to
 * be stored before its corners are updated. The kerb pieces and the query extent are remembered in
 * mutable memos that compare their inputs on each use, so edits need not announce themselves.
 */
#include "symbols/entities/road_line.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "geometry/draw_mode.h"
#include "geometry/plane_routines.h"
#include "symbols/entities/crossroad.h"

static const EntityRegistrar registrar(EtDBLineArc, &MakeDefaultEntity<CDBLineArc>);

CDBLineArc::CDBLineArc()
{
    CDBLineArc::SetDefaults();
}

CDBLineArc::CDBLineArc(const std::vector<TPosition2D>& centre, double distance)
{
    CDBLineArc::SetDefaults();
    vertices = RoadVerticesFromCentre(centre, distance);
}

CDBLineArc::CDBLineArc(const CDBLineArc& other) : CDBbreakLine(other)
{
    typeId = EtDBLineArc;
}

CDBLineArc::~CDBLineArc() = default;

// Measures the incoming side alone. UpdateCorner feeds this value back for both sides, so after it
// the outgoing tangent point stands at the incoming one's distance.
double CDBLineArc::CornerDistance(int index) const
{
    if (index <= 0 || index >= VertexCount() - 1)
        return 0.0;
    return vertices[std::size_t(index)].DistanceTo(vertices[std::size_t(index) - 1]);
}

void CDBLineArc::SetCornerDistance(int index, double distance)
{
    const int count = VertexCount();
    if (!IsRoadCornerIndex(count, index))
        return;
    const int prev = PrevKeyIndex(index);
    const int next = NextKeyIndex(index);
    if (prev < 0 || next < 0)
        return;
    // Both tangent points are aimed from the corner at the neighbouring key points, not at the
    // tangent points in between. With start (0,0), corner (10,0), end (10,10) and distance 2 they
    // land on (8,0) and (10,2).
    const TPosition2D corner = vertices[std::size_t(index)];
    vertices[std::size_t(index) - 1] = PolarPoint(corner, distance, LineAngle(corner, vertices[std::size_t(prev)]));
    vertices[std::size_t(index) + 1] = PolarPoint(corner, distance, LineAngle(corner, vertices[std::size_t(next)]));
}

// Callers may pass whatever the key navigation returns: for -1, the start or the end the distance
// reads as 0 and SetCornerDistance rejects the index.
void CDBLineArc::UpdateCorner(int index)
{
    SetCornerDistance(index, CornerDistance(index));
}

std::unique_ptr<CEntity> CDBLineArc::Clone() const
{
    auto copy = std::make_unique<CDBLineArc>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

int CDBLineArc::ClassTypeCode() const
{
    return EtDBLineArc;
}

void CDBLineArc::SetDefaults()
{
    // Goes straight to the entity defaults, past the double line's, so width, closing and caps
    // have to be set here.
    CEntity::SetDefaults();
    typeId = EtDBLineArc;
    name = EntityCaption(EtDBLineArc);
    width = 8.0;
    closed = false;
    startCap = false;
    endCap = false;
}

void CDBLineArc::DrawRoad(TRoadPieces& pieces) const
{
    RoadKerbPieces(pieces, vertices, width);
}

namespace {

// Compares representations, not values: 0.0 and -0.0 count as different, while a NaN matches
// itself. A road with a NaN coordinate therefore still finds its remembered pieces instead of
// rebuilding them each time.
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameBits(const std::vector<TPosition2D>& a, const std::vector<TPosition2D>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i].x, b[i].x) || !SameBits(a[i].y, b[i].y))
            return false;
    }
    return true;
}

}  // namespace

// Zero for a plain road, whose corner distances already lie in the vertices that the memo
// compares.
double CDBLineArc::KerbCornerDistance() const
{
    // The junctions' kerb corners stand at their corner distance.
    if (const auto* junction = dynamic_cast<const CDBCross*>(this))
        return junction->cornerDistance;
    return 0.0;
}

// The reference points into the memo: a later call after a changed vertex, width or corner
// distance replaces the pieces behind it.
const TRoadPieces& CDBLineArc::KerbPieces() const
{
    TPiecesMemo& m = piecesMemo_;
    const double corner = KerbCornerDistance();
    if (m.valid && SameBits(m.width, width) && SameBits(m.cornerDistance, corner) && SameBits(m.vertices, vertices))
        return m.pieces;
    // Cleared before the rebuild and set again as the last step, so an exception in between leaves
    // a memo that is rebuilt, not half-filled pieces taken as current.
    m.valid = false;
    m.pieces.clear();
    DrawRoad(m.pieces);
    m.vertices = vertices;
    m.width = width;
    m.cornerDistance = corner;
    m.valid = true;
    return m.pieces;
}

void CDBLineArc::Draw(TDrawMode mode) const
{
    DrawRoadPieces(*this, KerbPieces(), mode);
}

void CDBLineArc::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    JoinMemberPaths(TOwnedEntitySpan(KerbPieces()), mode, path);
}

void CDBLineArc::DrawGrips(TDrawMode mode) const
{
    const int count = VertexCount();
    for (int i = 0; i < count; ++i) {
        const TPosition2D& v = vertices[std::size_t(i)];
        // Key points get squares and tangent points circles, which tells a point that can be moved
        // freely from one that only sets a distance.
        if (i == 0 || i == count - 1 || IsRoadCornerIndex(count, i))
            v.DrawSquareGrip(mode);
        else
            v.DrawCircleGrip(mode);
    }
}

void CDBLineArc::IntersectWithLine(const CLine&, std::vector<TPosition2D>&) const {}

void CDBLineArc::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        CBreakLine::MoveGrip(mode, from, to, kind);
        return;
    }
    const double t = mode.ApertureToDrawing(PickAperture);
    // The dragged vertex is among those tested, so a drag shorter than the pick aperture is
    // ignored as well.
    for (const TPosition2D& v : vertices) {
        if (v.DistanceTo(to) < t)
            return;
    }
    const int count = VertexCount();
    if (count == 0)
        return;
    if (vertices.front().DistanceTo(from) < t) {
        vertices.front() = to;
        // The start is already stored, so the first corner aims at its new place. On a two-vertex
        // road the next key point is the end, which is no corner, and nothing more happens.
        UpdateCorner(NextKeyIndex(0));
        return;
    }
    if (vertices.back().DistanceTo(from) < t) {
        vertices.back() = to;
        UpdateCorner(PrevKeyIndex(count - 1));
        return;
    }
    for (int c = 2; c < count - 1; c += 3) {
        const std::size_t ci = std::size_t(c);
        const TPosition2D corner = vertices[ci];
        if (vertices[ci - 1].DistanceTo(from) < t) {
            // Only the position along the arm counts. For corner (10,0), tangent point (8,0) and a
            // drop at (5,3), the foot is (5,0) and the distance becomes 5 on both arms.
            const TPosition2D foot = CLine(corner, vertices[ci - 1]).PerpendicularFoot(to);
            SetCornerDistance(c, corner.DistanceTo(foot));
            return;
        }
        if (corner.DistanceTo(from) < t) {
            // Read before the corner moves, because the distance is measured from the stored
            // corner position.
            const double distance = CornerDistance(c);
            vertices[ci] = to;
            SetCornerDistance(c, distance);
            UpdateCorner(PrevKeyIndex(c));
            UpdateCorner(NextKeyIndex(c));
            return;
        }
        if (ci + 1 < vertices.size() && vertices[ci + 1].DistanceTo(from) < t) {
            const TPosition2D foot = CLine(corner, vertices[ci + 1]).PerpendicularFoot(to);
            SetCornerDistance(c, corner.DistanceTo(foot));
            return;
        }
    }
}

bool CDBLineArc::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    const int count = VertexCount();
    if (count < 2)
        return false;
    const double distance = std::abs(width);
    // Key points in order: start, corner points, end.
    std::vector<int> keys{0};
    for (int c = 2; c < count - 1; c += 3)
        keys.push_back(c);
    keys.push_back(count - 1);
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        const TPosition2D a = vertices[std::size_t(keys[k])];
        const TPosition2D b = vertices[std::size_t(keys[k + 1])];
        const CLine line(a, b);
        if (!line.HitTest(mode, point, PickAperture))
            continue;
        // The new corner lies on the straight line between its two key points, so the neighbouring
        // corners keep their aim and need no update.
        const TPosition2D f = line.PerpendicularFoot(point);
        const TPosition2D before = PolarPoint(f, distance, LineAngle(f, a));
        const TPosition2D after = PolarPoint(f, distance, LineAngle(f, b));
        const int later = keys[k + 1];
        // The triple goes before the end, or before the incoming tangent point of the later
        // corner, so no existing triple is split. With five vertices the keys are 0, 2, 4: a hit
        // on the first span inserts at 1, on the second at 4.
        const int at = later == count - 1 ? count - 1 : later - 1;
        vertices.insert(vertices.begin() + at, {before, f, after});
        return true;
    }
    return false;
}

void CDBLineArc::DeleteVertex(const TDrawMode& mode, const TPosition2D& point)
{
    if (VertexCount() <= 2)
        return;
    const double t = mode.ApertureToDrawing(PickAperture);
    for (int c = 2; c < VertexCount() - 1; c += 3) {
        if (vertices[std::size_t(c)].DistanceTo(point) < t) {
            // Removes c - 1 to c + 1, the whole triple, which keeps the count at 2 + 3k.
            vertices.erase(vertices.begin() + c - 1, vertices.begin() + c + 2);
            return;
        }
    }
    if (vertices.front().DistanceTo(point) < t && VertexCount() >= 5) {
        // The first corner becomes the start and its triple goes: five vertices shrink to two.
        vertices.front() = vertices[2];
        vertices.erase(vertices.begin() + 1, vertices.begin() + 4);
    }
    // Counted again, since the start may just have lost a triple. The last corner then stands at
    // count - 3.
    const int count = VertexCount();
    if (count >= 5 && vertices.back().DistanceTo(point) < t) {
        vertices.back() = vertices[std::size_t(count) - 3];
        vertices.erase(vertices.end() - 4, vertices.end() - 1);
    }
}

std::unique_ptr<CEntity> CDBLineArc::BreakAt(const TDrawMode&, const TPosition2D&)
{
    return nullptr;
}

std::unique_ptr<CEntity> CDBLineArc::BreakBetween(const TDrawMode&, const TPosition2D&, const TPosition2D&)
{
    return nullptr;
}

// Holds what the extent is made from. A further field that affects the extent has to be added here
// too, or GetQueryExtent would return an outdated one.
CDBLineArc::TQueryInputs CDBLineArc::QueryInputs() const
{
    TQueryInputs in;
    in.vertices = vertices;
    in.width = width;
    in.cornerDistance = KerbCornerDistance();
    in.penWidth = penWidth;
    in.closed = closed;
    in.startCap = startCap;
    in.endCap = endCap;
    return in;
}

TQueryExtent CDBLineArc::GetQueryExtent() const
{
    TQueryInputs inputs = QueryInputs();
    if (queryMemo_.entry && queryMemo_.entry->inputs == inputs)
        return queryMemo_.entry->extent;
    TQueryExtent q = CDBbreakLine::GetQueryExtent();
    for (const std::unique_ptr<CEntity>& piece : KerbPieces()) {
        // The remembered pieces carry whatever attributes their last user gave them, so the road's
        // are copied in before each piece is asked for its reach.
        piece->CopyAttributes(*this);
        const TQueryExtent reach = piece->GetQueryExtent();
        // An empty kerb (a road of fewer than two vertices) draws nothing.
        if (reach.bounded)
            q.Unite(reach);
    }
    if (!queryMemo_.entry)
        queryMemo_.entry = std::make_unique<TQueryMemo::Entry>();
    // The inputs are moved only now, after their last comparison.
    queryMemo_.entry->inputs = std::move(inputs);
    queryMemo_.entry->extent = q;
    return q;
}
