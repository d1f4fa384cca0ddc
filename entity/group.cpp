/*
 * Treats a list of owned entities as one object: edits, drawing and transforms go through the
 * group to the members, and nested groups pass them on in turn. The group stores no geometry. Its
 * frame is worked out anew by FrameOf from the members' extent whenever grips are drawn, hit or
 * dragged, so it depends on the mode passed in. A grip drag enters at MoveGrip, which tries
 * DragFrameGrip first and otherwise moves the whole group. Members come in as clones or from a
 * record, and Load reads fields in the order Save writes them.
 */
#include "entity/group.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "entity/rectangle.h"
#include "geometry/numeric_compare.h"
#include "platform/binary_file.h"

namespace {

// Both markers are negative so that they can't be taken for the start of a record without a
// marker. Save writes only -2; Load still accepts -1.
constexpr std::int32_t kGroupMarker = -2;
constexpr std::int32_t kRectangleLayoutMarker = -1;
constexpr TMarkerPolicy kMarkers{"CZuhe", kGroupMarker};
// Twice the pick aperture: the frame stands clear of the members' grips.
constexpr double kFrameMargin = 2 * PickAperture;

// The string is built on the first call, so a group made while other static objects are being
// initialised still gets its caption.
const QString& GroupCaption()
{
    static const QString caption = QStringLiteral("组合");
    return caption;
}

// The frame corners of an entity; attributes are left to the callers that
// need them.
struct FrameCorners {
    TPosition2D p1;  // top left
    TPosition2D p2;  // bottom right
    TPosition2D p3;  // bottom left
    TPosition2D p4;  // top right
};

// The margin is a number of pixels, so the extent goes to device coordinates, grows there and
// comes back; the frame therefore looks equally wide at any zoom. With one unit to a pixel and a 7
// pixel margin, an extent of 0..100 by 0..50 gives a frame of -7..107 by -7..57.
FrameCorners FrameOf(const CEntity& entity, const TDrawMode& mode)
{
    TBox2D extent;
    entity.GetExtent(extent);
    TPosition2D topLeft = mode.DocToDevice(TPosition2D(extent.minX, extent.maxY));
    TPosition2D bottomRight = mode.DocToDevice(TPosition2D(extent.maxX, extent.minY));
    // Device y runs downwards, so subtracting the margin lifts the top edge and adding it lowers
    // the bottom one.
    topLeft = mode.DeviceToDoc(TPosition2D(topLeft.x - kFrameMargin, topLeft.y - kFrameMargin));
    bottomRight = mode.DeviceToDoc(TPosition2D(bottomRight.x + kFrameMargin, bottomRight.y + kFrameMargin));
    const TBox2D box = BoxFromCorners(topLeft, bottomRight);
    return {{box.minX, box.maxY}, {box.maxX, box.minY}, {box.minX, box.minY}, {box.maxX, box.maxY}};
}

CRectangle FrameRectangle(const FrameCorners& f)
{
    return CRectangle(f.p1, f.p2, f.p3, f.p4);
}

// (to - origin) / (from - origin) along one axis; 1 when from lies on the
// origin's line, where no factor can be taken.
double AxisFactor(double from, double to, double origin)
{
    // This test keeps the division below from dividing by zero or by a rounding remainder.
    // Otherwise, with origin 10, a drag from 20 to 25 gives 15 / 10 = 1.5.
    if (geometry::FixedDecimalEqual(from, origin, 10))
        return 1.0;
    return (to - origin) / (from - origin);
}

// A zero factor would collapse the members (and their fonts) for good; a
// factor that is not a number would spoil every coordinate.
bool IsUsableFactor(double f)
{
    return std::isfinite(f) && !geometry::FixedDecimalEqual(f, 0.0, 10);
}

}  // namespace

// Registers the class with the entity factory during static initialisation, under the type code
// that SetDefaults gives a group.
static const EntityRegistrar registrar(EtZuhe, &MakeDefaultEntity<CZuhe>);

int CZuhe::ClassTypeCode() const
{
    return EtZuhe;
}

// The frame starts with a rectangle's default attributes, so the entity's own are copied onto it
// before it is handed over.
void EntityFrameRectangle(const CEntity& entity, CRectangle& out, const TDrawMode& mode)
{
    CRectangle frame = FrameRectangle(FrameOf(entity, mode));
    frame.CopyAttributes(entity);
    out.CopyFrom(frame);
}

CZuhe::CZuhe()
{
    CZuhe::SetDefaults();
}

CZuhe::CZuhe(TEntitySpan list)
{
    CZuhe::SetDefaults();
    SetMembersFromClones(list);
}

CZuhe::CZuhe(TOwnedEntitySpan list)
{
    CZuhe::SetDefaults();
    SetMembersFromClones(list);
}

// The two steps can't be swapped: the scaling keeps p1 fixed, so p1 must already be on corner1.
// The frame is computed again for the second call because the move has shifted it.
CZuhe::CZuhe(const TDrawMode& mode, const TPosition2D& corner1, const TPosition2D& corner2, const CZuhe& source)
{
    CZuhe::SetDefaults();
    CopyFrom(source);
    CZuhe::MoveGrip(mode, FrameOf(*this, mode).p1, corner1, 2);
    // Exactly the frame's p2: the drag scales about p1, now on corner1.
    CZuhe::MoveGrip(mode, FrameOf(*this, mode).p2, corner2, 1);
}

CZuhe::CZuhe(const CZuhe& other) : CEntity()
{
    CZuhe::SetDefaults();
    CopyFrom(other);
}

CZuhe::~CZuhe()
{
    DeleteMembers();
}

// Members are reset one by one because clearing a vector doesn't promise the order in which its
// elements are destroyed.
void CZuhe::DeleteMembers()
{
    for (std::unique_ptr<CEntity>& member : members)
        member.reset();
    members.clear();
}

void CZuhe::SetMembersFromClones(TEntitySpan list)
{
    // Defaults leave the member list alone, so present members survive, but the group's caption
    // and groupId are reset.
    SetDefaults();
    members.reserve(members.size() + list.size());
    for (const CEntity* entity : list) {
        if (entity)
            members.push_back(entity->Clone());
    }
}

void CZuhe::SetMembersFromClones(TOwnedEntitySpan list)
{
    SetDefaults();
    members.reserve(members.size() + list.size());
    for (const std::unique_ptr<CEntity>& entity : list) {
        if (entity)
            members.push_back(entity->Clone());
    }
}

void CZuhe::CopyFrom(const CZuhe& source)
{
    // Without this test, copying a group onto itself would delete the members before they could be
    // cloned.
    if (&source == this)
        return;
    CopyAttributes(source);
    DeleteMembers();
    members.reserve(source.members.size());
    for (const std::unique_ptr<CEntity>& member : source.members)
        members.push_back(member->Clone());
    groupId = source.groupId;
}

// The result tells MoveGrip whether the drag was taken. The corners p3 and p4 are not matched
// here, so a drag from them returns false unless another grip is within tolerance.
bool CZuhe::DragFrameGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to)
{
    double tol = 0.0;
    if (!mode.PickTolerance(PickAperture, tol))
        return false;
    const FrameCorners f = FrameOf(*this, mode);
    const auto near = [&](const TPosition2D& p) { return TPosition2D::IsNear(p, from, tol); };
    const auto scaleAll = [&](const TPosition2D& origin, double fx, double fy) {
        // Both factors are checked before the first member is touched, so either all members scale
        // or none do. The drag still counts as taken, which keeps MoveGrip from moving the group
        // instead.
        if (!IsUsableFactor(fx) || !IsUsableFactor(fy))
            return;
        for (const std::unique_ptr<CEntity>& member : members)
            member->Scale(origin, fx, fy);
    };
    const auto proportional = [&](const TPosition2D& origin) {
        const double fx = AxisFactor(from.x, to.x, origin.x);
        const double fy = AxisFactor(from.y, to.y, origin.y);
        // One factor serves both axes, so proportions are kept. A 40 by 20 frame dragged towards
        // 80 by 60 gives factors 2 and 3, and 2 is used, which stays within the target.
        const double factor = fy < fx ? fy : fx;
        scaleAll(origin, factor, factor);
    };
    const TPosition2D top = (f.p1 + f.p4) * 0.5;
    const TPosition2D bottom = (f.p3 + f.p2) * 0.5;
    const TPosition2D right = (f.p4 + f.p2) * 0.5;
    const TPosition2D left = (f.p1 + f.p3) * 0.5;

    // The order decides when the frame is so small on screen that several grips lie within
    // tolerance: p2 wins, then p1, then the edge midpoints.
    if (near(f.p2))
        proportional(f.p1);
    else if (near(f.p1))
        proportional(f.p2);
    else if (near(top))
        scaleAll(bottom, 1.0, AxisFactor(from.y, to.y, bottom.y));
    else if (near(bottom))
        scaleAll(top, 1.0, AxisFactor(from.y, to.y, top.y));
    else if (near(right))
        scaleAll(left, AxisFactor(from.x, to.x, left.x), 1.0);
    else if (near(left))
        scaleAll(right, AxisFactor(from.x, to.x, right.x), 1.0);
    else
        return false;
    return true;
}

std::unique_ptr<CEntity> CZuhe::Clone() const
{
    auto copy = std::make_unique<CZuhe>();
    copy->CopyFrom(*this);
    // Carries over the type code the source holds, which may differ from the default the new group
    // was built with.
    copy->typeId = typeId;
    return copy;
}

// Members are compared pairwise by position, so the same members in another order make the groups
// unequal. The size check comes first and keeps the index valid in both lists.
bool CZuhe::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CZuhe*>(&other);
    if (!o || !CEntity::IsEqual(other) || members.size() != o->members.size())
        return false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!EntitiesEqual(members[i].get(), o->members[i].get()))
            return false;
    }
    return groupId == o->groupId;
}

void CZuhe::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtZuhe;
    name = GroupCaption();
    groupId = -1;
}

// This and the other pen, brush and layer setters overwrite the members' own values, so
// differences between members are lost.
void CZuhe::SetPenWidth(int width)
{
    CEntity::SetPenWidth(width);
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetPenWidth(width);
}

void CZuhe::SetLayer(int number)
{
    CEntity::SetLayer(number);
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetLayer(number);
}

void CZuhe::SetPenColor(platform::TColor colour)
{
    CEntity::SetPenColor(colour);
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetPenColor(colour);
}

void CZuhe::SetPenStyle(int style)
{
    CEntity::SetPenStyle(style);
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetPenStyle(style);
}

void CZuhe::SetBrushStyle(int style)
{
    CEntity::SetBrushStyle(style);
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetBrushStyle(style);
}

void CZuhe::SetBrushColor(platform::TColor colour)
{
    CEntity::SetBrushColor(colour);
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetBrushColor(colour);
}

void CZuhe::SetFont(const platform::FontValue* font)
{
    for (const std::unique_ptr<CEntity>& member : members)
        member->SetFont(font);
}

void CZuhe::Draw(TDrawMode mode) const
{
    if (!mode.canvas)
        return;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    // Every known kind, so that a selected group shows its outline and an
    // erased one leaves the screen; unknown kinds paint nothing.
    if (mode.drawKind < DrawNormal || mode.drawKind > DrawXorAqua)
        return;
    for (const std::unique_ptr<CEntity>& member : members)
        member->Draw(mode);
}

void CZuhe::DrawGrips(TDrawMode mode) const
{
    // Grip marks paint blue whatever the kind: erasing must not leave them.
    if (mode.drawKind == DrawErase)
        return;
    // The frame is built from the mode before the mode is moved into the call, as C++17 evaluates
    // the object before the arguments.
    FrameRectangle(FrameOf(*this, mode)).CRectangle::DrawGrips(std::move(mode));
}

bool CZuhe::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (AnyHitTest(members, mode, point, aperture))
        return true;
    return FrameRectangle(FrameOf(*this, mode)).CRectangle::HitTest(mode, point, aperture);
}

// The frame comes first, so its grip wins where a member's grip lies at the same place. A member's
// grip can be hit too, but dragging it moves the whole group unless a frame grip is near.
bool CZuhe::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    if (FrameRectangle(FrameOf(*this, mode)).CRectangle::HitGrip(mode, point, grip, aperture))
        return true;
    return AnyHitGrip(members, mode, point, grip, aperture);
}

bool CZuhe::IsInsideRect(TBox2D box) const
{
    for (const std::unique_ptr<CEntity>& member : members) {
        if (!member->IsInsideRect(box))
            return false;
    }
    return true;
}

// The frame margin is left out on purpose of the frame's own calculation: FrameOf starts from this
// extent and would otherwise add the margin twice.
void CZuhe::GetExtent(TBox2D& box) const
{
    UnionExtent(members, box);
}

TQueryExtent CZuhe::GetQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    // The frame can be picked outside the members' extent, so the query must reach at least as far
    // in pixels.
    q.pixels = std::max(q.pixels, kFrameMargin);
    for (const std::unique_ptr<CEntity>& member : members)
        if (member)
            q.Unite(member->GetQueryExtent());
    return q;
}

// The group's extent is made up of its members' extents, so they are the ones that need the scale.
void CZuhe::NoteExtentDrawingScale(double drawingScale) const
{
    for (const std::unique_ptr<CEntity>& member : members)
        if (member)
            member->NoteExtentDrawingScale(drawingScale);
}

void CZuhe::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind < 2) {
        if (DragFrameGrip(mode, from, to))
            return;
        // Members must get a plain move. With the original kind, each would test its own grips
        // against the point, and a nested group could scale itself.
        kind = 2;
    }
    for (const std::unique_ptr<CEntity>& member : members)
        member->MoveGrip(mode, from, to, kind);
}

// Every member turns about the same given centre, not its own, which keeps the arrangement of the
// group intact.
void CZuhe::Rotate(const TPosition2D& centre, double angle)
{
    for (const std::unique_ptr<CEntity>& member : members)
        member->Rotate(centre, angle);
}

void CZuhe::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    for (const std::unique_ptr<CEntity>& member : members)
        member->Mirror(axis1, axis2);
}

void CZuhe::Scale(const TPosition2D& origin, double fx, double fy)
{
    for (const std::unique_ptr<CEntity>& member : members)
        member->Scale(origin, fx, fy);
}

void CZuhe::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kGroupMarker);
    CEntity::Save(out);
    out.WriteInt32(groupId);
    out.WriteInt32(static_cast<std::int32_t>(members.size()));
    // The type code goes ahead of each member so that Load knows which class to create before
    // reading its fields.
    for (const std::unique_ptr<CEntity>& member : members)
        WriteEntityWithType(out, *member);
}

void CZuhe::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = ReadRecordMarker(in, kMarkers);
    if (marker == kUnmarkedLayout || marker == kRectangleLayoutMarker) {
        // Older layouts carry a whole rectangle; only its attributes count.
        CRectangle rectangle;
        // The corners are read although they are dropped, because groupId follows them in the
        // record.
        rectangle.Load(in);
        CopyAttributes(rectangle);
    } else {
        CEntity::Load(in);
    }
    groupId = in.ReadInt32();
    // The count is checked before the cast below, since a negative number would turn into a huge
    // size and be reserved.
    const qint64 n = CheckEntityCount(in, in.ReadInt32(), "group member count");
    members.reserve(members.size() + static_cast<std::size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        members.push_back(ReadEntityWithType(in));
}
