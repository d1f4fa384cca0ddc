/*
 * Implements a chain entity that holds little of its own beyond the closed flag and answers mostly
 * by asking the members it owns. Hit tests, snaps and vertex edits run over those members in chain
 * order, and the pick queries leave their outputs alone when no member answers. The outline takes
 * another route: each member writes its path in device pixels into a scratch path, which is turned
 * if needed and appended to the growing chain. That turning affects paths only, so a member keeps
 * its stored direction, and the end point queries must work out which end of the outer pieces is
 * free.
 */
#include "entity/mixed_polyline.h"

#include <cmath>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "platform/binary_file.h"
#include "platform/path.h"

namespace {

constexpr std::int32_t kMixedPolylineMarker = -1;
constexpr TMarkerPolicy kMarkers{"CAllEntity", kMixedPolylineMarker};

const QString& MixedPolylineCaption()
{
    static const QString caption = QStringLiteral("多段线");
    return caption;
}

// The two overloads let one template loop over raw pointers and owning pointers alike; ownership
// stays with the list.
const CEntity* Get(const CEntity* e)
{
    return e;
}

const CEntity* Get(const std::unique_ptr<CEntity>& e)
{
    return e.get();
}

double Distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Turns piece or chain round so that the piece continues the chain, then
// joins it on. Joints are compared in device pixels against the pick
// aperture itself.
void JoinPiece(platform::Path& chain, platform::Path& piece)
{
    // An empty path has no first or last point to read, so the first piece of a chain is appended
    // in its own direction.
    if (!chain.IsEmpty() && !piece.IsEmpty()) {
        const QPointF a = piece.Points().front();
        const QPointF b = piece.Points().back();
        const QPointF d = chain.Points().front();
        const QPointF c = chain.Points().back();
        // Turning the piece is tried before turning the chain, so the direction built up so far is
        // kept where possible. Example with an aperture below 50: chain (0,0) to (100,0), piece
        // (200,0) to (100,0). The piece's start is 100 away from the chain's end but its end is 0
        // away, so the piece is reversed and the chain runs on to (200,0).
        if (Distance(a, c) > PickAperture) {
            if (Distance(b, c) < PickAperture) {
                piece.Reverse();
            } else if (Distance(a, d) < PickAperture) {
                chain.Reverse();
            } else if (Distance(b, d) < PickAperture) {
                // The chain's start meets the piece's end, so both turn. Chain (0,0) to (100,0)
                // with piece (0,80) to (0,0) becomes (100,0) to (0,0), then on to (0,80).
                chain.Reverse();
                piece.Reverse();
            }
        }
    }
    chain.AddPath(piece, true);
}

template <class Span>
void JoinMemberPathsOf(Span list, const TDrawMode& mode, platform::Path& path)
{
    // One scratch path for the whole chain; a nested mixed polyline makes
    // its own.
    platform::Path piece(platform::FillMode::Alternate);
    for (const auto& item : list) {
        const CEntity* e = Get(item);
        // Null entries are skipped and leave no gap of their own.
        if (!e)
            continue;
        // Without the reset, the points of earlier members would be appended again with each new
        // one.
        piece.Reset();
        piece.SetFillMode(platform::FillMode::Alternate);
        e->AddToPath(mode, piece);
        JoinPiece(path, piece);
    }
}

}  // namespace

static const EntityRegistrar registrar(EtAllEntity, &MakeDefaultEntity<CAllEntity>);

int CAllEntity::ClassTypeCode() const
{
    return EtAllEntity;
}

void JoinMemberPaths(TEntitySpan list, const TDrawMode& mode, platform::Path& path)
{
    JoinMemberPathsOf(list, mode, path);
}

void JoinMemberPaths(TOwnedEntitySpan list, const TDrawMode& mode, platform::Path& path)
{
    JoinMemberPathsOf(list, mode, path);
}

CAllEntity::CAllEntity()
{
    CAllEntity::SetDefaults();
}

CAllEntity::CAllEntity(TEntitySpan list)
{
    CAllEntity::SetDefaults();
    SetMembersFromClones(list);
    // Resets the attributes again, so the chain ends up with defaults whatever the cloning step
    // set; the reset does not touch the member list.
    CAllEntity::SetDefaults();
}

CAllEntity::CAllEntity(TOwnedEntitySpan list)
{
    CAllEntity::SetDefaults();
    SetMembersFromClones(list);
    CAllEntity::SetDefaults();
}

CAllEntity::CAllEntity(const CAllEntity& other) : CZuhe()
{
    CAllEntity::SetDefaults();
    CopyFrom(other);
}

CAllEntity::~CAllEntity() = default;

void CAllEntity::CopyFrom(const CAllEntity& source)
{
    CZuhe::CopyFrom(source);
    closed = source.closed;
}

std::unique_ptr<CEntity> CAllEntity::Clone() const
{
    auto copy = std::make_unique<CAllEntity>();
    copy->CopyFrom(*this);
    // The constructor has set the default type code, so a differing one on the source has to be
    // carried over explicitly.
    copy->typeId = typeId;
    return copy;
}

bool CAllEntity::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CAllEntity*>(&other);
    return o && CZuhe::IsEqual(other) && closed == o->closed;
}

void CAllEntity::SetDefaults()
{
    // Calls the root entity's reset directly, not the group's, which is why groupId is set here.
    CEntity::SetDefaults();
    typeId = EtAllEntity;
    name = MixedPolylineCaption();
    groupId = -1;
    closed = false;
}

void CAllEntity::Draw(TDrawMode mode) const
{
    if (!mode.canvas)
        return;
    if (mode.drawKind == DrawXorHighlight) {
        // The members draw no fill in this kind by themselves; their fills
        // and pattern brushes are theirs to keep.
        for (const std::unique_ptr<CEntity>& member : members)
            member->Draw(mode);
        return;
    }
    DrawPathGdiPlus(mode, closed);
}

void CAllEntity::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    // A nested chain comes through here from its parent's loop: its pieces are joined first, then
    // the parent turns the result as a single piece.
    JoinMemberPaths(members, mode, path);
}

void CAllEntity::DrawGrips(TDrawMode mode) const
{
    // Not when erasing: the marks would paint blue where white is wanted.
    if (mode.drawKind != DrawOutline)
        return;
    for (const std::unique_ptr<CEntity>& member : members)
        member->DrawGrips(mode);
}

bool CAllEntity::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return AnyHitTest(members, mode, point, aperture);
}

bool CAllEntity::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    return AnyHitGrip(members, mode, point, grip, aperture);
}

bool CAllEntity::SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                              double aperture) const
{
    for (const std::unique_ptr<CEntity>& member : members) {
        // A local result keeps the caller's point unchanged unless a member really snaps.
        TPosition2D found;
        if (member->SnapMidPoint(mode, point, found, aperture)) {
            snapped = found;
            return true;
        }
    }
    return false;
}

bool CAllEntity::HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                            TPosition2D& b) const
{
    return AnyHitSegment(members, mode, point, aperture, a, b);
}

bool CAllEntity::FindMatchingSegment(const CEntity& other, int& i, int& j) const
{
    for (const std::unique_ptr<CEntity>& member : members) {
        int foundI = 0;
        int foundJ = 0;
        if (member->FindMatchingSegment(other, foundI, foundJ)) {
            i = foundI;
            j = foundJ;
            return true;
        }
    }
    return false;
}

TPosition2D CAllEntity::GetStartPoint() const
{
    if (members.empty())
        return TPosition2D();
    const CEntity& first = *members.front();
    if (members.size() == 1)
        return first.GetStartPoint();
    // Side 1 leaves the piece's end free, side -1 its start. If the first piece runs (10,0) to
    // (0,0) and the second begins at (10,0), they touch at the first one's start, so the chain
    // starts at (0,0).
    switch (EndTouchSide(first, *members[1])) {
    case 1: return first.GetEndPoint();
    case -1: return first.GetStartPoint();
    default: return TPosition2D();
    }
}

TPosition2D CAllEntity::GetEndPoint() const
{
    if (members.empty())
        return TPosition2D();
    const CEntity& last = *members.back();
    if (members.size() == 1)
        return last.GetEndPoint();
    // Same reading of the side, with the neighbour now being the last piece but one.
    switch (EndTouchSide(last, *members[members.size() - 2])) {
    case 1: return last.GetEndPoint();
    case -1: return last.GetStartPoint();
    default: return TPosition2D();
    }
}

void CAllEntity::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    bool grabbed = false;
    if (kind < 2) {
        TPosition2D grip;
        // A segment midpoint is a grip too, but it drags nothing.
        grabbed = HitGrip(mode, from, grip, PickAperture) && !SnapMidPoint(mode, from, grip, PickAperture);
        // Forces a plain move on every member. With a lower kind, each would run its own grip
        // test, and a single piece could be reshaped while the rest moved.
        if (!grabbed)
            kind = 2;
    }
    for (const std::unique_ptr<CEntity>& member : members) {
        if (!grabbed) {
            member->MoveGrip(mode, from, to, kind);
            continue;
        }
        TPosition2D grip;
        // Each member is tested against the original point, so with a joint at (10,0) dragged to
        // (12,3) both neighbours match and follow, while members without a grip there stay put.
        if (member->HitGrip(mode, from, grip, PickAperture))
            member->MoveGrip(mode, from, to, 1);
    }
}

void CAllEntity::Scale(const TPosition2D& origin, double fx, double fy)
{
    for (const std::unique_ptr<CEntity>& member : members)
        member->Scale(origin, fx, fy);
}

bool CAllEntity::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    for (const std::unique_ptr<CEntity>& member : members) {
        // Stops at the first member that accepts, so a point near a joint adds a vertex to one
        // piece only.
        if (member->InsertVertex(mode, point))
            return true;
    }
    return false;
}

void CAllEntity::DeleteVertex(const TDrawMode& mode, const TPosition2D& point)
{
    for (const std::unique_ptr<CEntity>& member : members)
        member->DeleteVertex(mode, point);
}

void CAllEntity::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kMixedPolylineMarker);
    CZuhe::Save(out);
    out.WriteBool(closed);
}

void CAllEntity::Load(platform::BinaryReader& in)
{
    ReadRecordMarker(in, kMarkers);
    CZuhe::Load(in);
    // Must stay last, since Save writes this byte after the complete group record.
    closed = in.ReadBool();
}
