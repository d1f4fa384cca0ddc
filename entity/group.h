// The group: an entity that owns an ordered list of member entities of any
// class (groups included) and acts on them as one object. Drawing, hit
// tests, extent and transforms go to the members; the group adds its frame,
// the members' extent grown by 7 device pixels on every side, whose corners
// and edge midpoints are its grips. Dragging the corner p1 or p2 scales the
// members proportionally about the opposite corner, dragging an edge
// midpoint stretches them about the opposite edge.
//
// Ownership: members are owned, never null, and always clones of what a
// caller passed in. The drawing, the tools and the symbol library read and
// fill `members` directly.
//
// Record (Save writes marker -2): int32 marker, the entity record, int32
// groupId, int32 n, then n x (int32 type code + member record). Marker -1
// and the oldest layout (no marker) carry a whole rectangle record instead
// of the entity record; the group keeps the rectangle's attributes and
// drops its corners. A marker below -2 reads as -2.
#pragma once

#include <cstdint>
#include <memory>

#include "entity/entity.h"
#include "entity/entity_list.h"

class CRectangle;

class CZuhe : public CEntity {
public:
    TOwnedEntityList members;
    // Library symbol number; -1 when the group is not a library symbol.
    std::int32_t groupId = -1;

    CZuhe();
    // SetMembersFromClones: the caller keeps its entities.
    explicit CZuhe(TEntitySpan list);
    explicit CZuhe(TOwnedEntitySpan list);
    // A copy of source fitted into the box corner1 (top left) - corner2
    // (bottom right): its frame's p1 goes to corner1, then the members are
    // scaled about it by the tighter of the two directions.
    CZuhe(const TDrawMode& mode, const TPosition2D& corner1, const TPosition2D& corner2, const CZuhe& source);
    CZuhe(const CZuhe& other);
    ~CZuhe() override;

    // Back to the defaults (virtually, so a derived class keeps its own type
    // code), then appends a clone of every listed entity; members already
    // present stay. Null entries are skipped.
    void SetMembersFromClones(TEntitySpan list);
    void SetMembersFromClones(TOwnedEntitySpan list);
    // Attributes, clones of the source's members in place of the present
    // ones, and groupId.
    void CopyFrom(const CZuhe& source);
    // Deletes every member, in list order.
    void DeleteMembers();
    // Scales the members when `from` is near one of the frame grips p2, p1
    // or an edge midpoint; false (nothing changed) otherwise. A factor that
    // is zero or not finite is refused: true, nothing changed.
    bool DragFrameGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // The group's own field, then every member (nested groups pass it on).
    void SetPenWidth(int width) override;
    void SetLayer(int number) override;
    void SetPenColor(platform::TColor colour) override;
    void SetPenStyle(int style) override;
    void SetBrushStyle(int style) override;
    void SetBrushColor(platform::TColor colour) override;
    // Every member; the group keeps no font.
    void SetFont(const platform::FontValue* font) override;
    // The members, each with a copy of the mode, in the draw kinds 0 to 5.
    void Draw(TDrawMode mode) const override;
    // The frame's corner and edge-midpoint grips; none when erasing.
    void DrawGrips(TDrawMode mode) const override;
    // A member, else an edge of the frame.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // A frame grip, else the first member grip.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // Every member inside; an empty group is inside every window.
    bool IsInsideRect(TBox2D box) const override;
    void GetExtent(TBox2D& box) const override;
    void NoteExtentDrawingScale(double drawingScale) const override;
    // The members' query extents with the frame's pixels around them.
    TQueryExtent GetQueryExtent() const override;
    // kind < 2: a frame grip drag, else the whole group moves by to - from.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    // Appends the members read to those present.
    void Load(platform::BinaryReader& in) override;
};

// The frame of any entity: its extent (a zero box when it has none) grown by
// 7 device pixels of the mode on every side, as a rectangle with p1 top
// left, p2 bottom right, p3 bottom left, p4 top right and the entity's
// attributes.
void EntityFrameRectangle(const CEntity& entity, CRectangle& out, const TDrawMode& mode);
