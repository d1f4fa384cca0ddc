// The mixed polyline: a chain of pieces of different kinds (polylines,
// arcs, Bezier and spline curves, other mixed polylines) held as owned
// members and drawn as one joined figure with one pen and one fill. The
// member order is the chain order; a piece may run either way, and the
// outline turns it round where its end, not its start, meets the chain.
//
// From the group it takes the member list, the setters that also set every
// member, the extent, the window test, rotation and mirroring, and the group
// record that its own record wraps.
//
// Record: int32 marker -1, the whole group record (marker -2 first), one
// byte `closed`. A first int32 >= 0 is a record without marker that starts
// with the group part.
#pragma once

#include "entity/group.h"

namespace platform {
class Path;
}

class CAllEntity : public CZuhe {
public:
    // The joined figure is closed from its last point back to its first.
    bool closed = false;

    CAllEntity();
    // Clones of the pieces in list order, default attributes; the caller
    // keeps its entities.
    explicit CAllEntity(TEntitySpan list);
    explicit CAllEntity(TOwnedEntitySpan list);
    CAllEntity(const CAllEntity& other);
    ~CAllEntity() override;

    void SetClosed(bool value) { closed = value; }
    // The group part, then closed.
    void CopyFrom(const CAllEntity& source);
    // From a plain group: its members and attributes; closed stays.
    using CZuhe::CopyFrom;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // XOR highlight: every member's own outline, the members left as they
    // are. Any other kind: the joined outline filled and stroked with this
    // entity's brush and pen.
    void Draw(TDrawMode mode) const override;
    // The joined outline of the members (JoinMemberPaths).
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // The members' grips, in the outline kind only.
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    bool SnapMidPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                      double aperture) const override;
    bool HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                    TPosition2D& b) const override;
    // The indices are those of the first member that answers.
    bool FindMatchingSegment(const CEntity& other, int& i, int& j) const override;
    // The free end of the first piece, respectively of the last one; (0, 0)
    // when that piece does not touch its neighbour or there is no member.
    TPosition2D GetStartPoint() const override;
    TPosition2D GetEndPoint() const override;
    // kind >= 2 translates. Else a grip (not a segment midpoint) drags that
    // point in every member that has it, so shared joints stay joined; any
    // other point translates the chain.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};

// Appends the outlines of the entities to the path as one chain, in device
// pixels. When a piece's start is not already at the chain's end (within the
// pick aperture), the piece is turned round if its end is there; else the
// chain is turned round if its start meets the piece's start, or both are
// turned if the chain's start meets the piece's end. Remaining gaps become
// straight joins. The entities are not changed.
void JoinMemberPaths(TEntitySpan list, const TDrawMode& mode, platform::Path& path);
void JoinMemberPaths(TOwnedEntitySpan list, const TDrawMode& mode, platform::Path& path);
