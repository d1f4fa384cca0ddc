/*
 * Checks CZuhe, an entity made of other entities: ownership of its members, attributes and
 * transforms passed down to them, the frame with its grips, drawing, and the stored record. Groups
 * are built by GroupOf or from spans, and because the group clones what it is given, the tests
 * look at results through group.members and not through the objects they passed in. The GroupFrame
 * tests depend on a mode where one pixel is one millimetre, which makes the frame's corners whole
 * numbers. Record tests compare Save with a separately assembled byte string and then feed older,
 * damaged and too deeply nested records to Load.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "entity/circle.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/rectangle.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/read_error.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::ApertureMode;

namespace {

// Evaluates the point expression once, which matters here because arguments such as
// nestedLine().end search the group anew on every evaluation.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-9) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-9) << (what); \
    } while (0)

// Writes only the entity part, to assemble expected group records.
class EntityPart : public CEntity {
public:
    // Returns a default part without the attributes. EntityPartBytes uses neither this nor Draw;
    // it needs only an object on which the base record can be saved.
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<EntityPart>(); }
    void Draw(TDrawMode) const override {}
};

QByteArray EntityPartBytes(const CEntity& entity)
{
    // The attributes are moved onto a bare entity so that saving stops after the common part; a
    // group would go on with its id and members. The type code is set by itself, because it is
    // stored in that part too and has to be the source entity's.
    EntityPart part;
    part.CopyAttributes(entity);
    part.SetTypeId(entity.GetTypeId());
    platform::BinaryWriter out;
    part.CEntity::Save(out);
    return out.Buffer();
}

// Four bytes, lowest first: -2 becomes fe ff ff ff and 21 becomes 15 00 00 00.
QByteArray Int32Bytes(std::int32_t v)
{
    platform::BinaryWriter out;
    out.WriteInt32(v);
    return out.Buffer();
}

QByteArray SaveBytes(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// The group record assembled field by field, nested groups likewise.
QByteArray ExpectedGroupRecord(const CZuhe& group)
{
    // The head of a group record is the marker -2, the entity part, the group id and the number of
    // members. Each member follows as its type code and its own record.
    QByteArray bytes = Int32Bytes(-2) + EntityPartBytes(group) + Int32Bytes(group.groupId) +
                       Int32Bytes(std::int32_t(group.members.size()));
    for (const std::unique_ptr<CEntity>& member : group.members) {
        bytes += Int32Bytes(member->GetTypeId());
        const auto* inner = dynamic_cast<const CZuhe*>(member.get());
        // A nested group is assembled by recursion and not by its own Save, so a wrong layout
        // cannot slip into the expected bytes at a lower level.
        bytes += inner ? ExpectedGroupRecord(*inner) : SaveBytes(*member);
    }
    return bytes;
}

// A member that records what the group passes on and answers its point as
// its extent.
class Recorder : public CEntity {
public:
    TPosition2D point;
    // Kept as a bare address, neither owned nor read, so a test can tell whether the very same
    // font object arrived.
    const platform::FontValue* font = nullptr;
    int scaleCalls = 0;
    double lastFx = 0;
    double lastFy = 0;

    explicit Recorder(TPosition2D p = {}) : point(p) {}
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<Recorder>(*this); }
    void Draw(TDrawMode) const override {}
    void SetFont(const platform::FontValue* f) override { font = f; }
    void GetExtent(TBox2D& box) const override { box = TBox2D{point.x, point.y, point.x, point.y}; }
    // Counts the call and keeps the factors as they came, sign included, then moves the point by
    // origin + (point - origin) * factor, separately for x and y.
    void Scale(const TPosition2D& origin, double fx, double fy) override
    {
        ++scaleCalls;
        lastFx = fx;
        lastFy = fy;
        point = {origin.x + (point.x - origin.x) * fx, origin.y + (point.y - origin.y) * fy};
    }
};

std::unique_ptr<CZuhe> GroupOf(std::vector<std::unique_ptr<CEntity>> entities)
{
    // The vector dies when the function returns, while the group lives on with clones. A pointer
    // to an entity taken before the call is therefore useless afterwards; reach the member through
    // the group.
    return std::make_unique<CZuhe>(TOwnedEntitySpan(entities));
}

CLine& LineAt(const CZuhe& group, std::size_t i)
{
    // Both steps fail loudly: at() throws for an index out of range, and the reference cast throws
    // when the member is no line. The result can be modified even though the group is const, since
    // constness does not pass through the owning pointers.
    return dynamic_cast<CLine&>(*group.members.at(i));
}

// ---------------------------------------------------------------------------
// Construction, ownership, copies

TEST(Group, DefaultsAndFactory)
{
    const CZuhe group;
    EXPECT_EQ(group.GetTypeId(), 21);
    EXPECT_EQ(group.name, QStringLiteral("组合"));
    // A group that was given no number carries -1, not 0.
    EXPECT_EQ(group.groupId, -1);
    EXPECT_TRUE(group.members.empty());
    EXPECT_EQ(group.brushStyle, 1);
    EXPECT_EQ(EntityCaption(21), QStringLiteral("组合"));

    const std::unique_ptr<CEntity> made = CreateEntityByType(21);
    ASSERT_NE(dynamic_cast<CZuhe*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(group));
}

TEST(Group, MembersAreClonesOwnedAndDeletedByTheGroup)
{
    // The counter is global and counts living probe shapes, so it is set to zero before this test
    // makes its own.
    probe::g_alive = 0;
    {
        const std::unique_ptr<probe::ProbeShape> a = probe::MakeShape(1, 2);
        const std::unique_ptr<probe::ProbeShape> b = probe::MakeShape(3, 4);
        const CEntity* list[] = {a.get(), nullptr, b.get()};
        auto group = std::make_unique<CZuhe>(TEntitySpan(list));
        ASSERT_EQ(group->members.size(), 2u);  // the null entry is skipped
        // Two shapes outside and two clones inside the group. From here on every further group
        // adds two.
        EXPECT_EQ(probe::g_alive, 4);
        EXPECT_NE(group->members[0].get(), a.get());
        EXPECT_TRUE(group->members[0]->IsEqual(*a));
        EXPECT_TRUE(group->members[1]->IsEqual(*b));

        // A clone and a copy have members of their own.
        const std::unique_ptr<CEntity> clone = group->Clone();
        EXPECT_EQ(probe::g_alive, 6);
        CZuhe copy;
        copy.CopyFrom(*group);
        EXPECT_EQ(probe::g_alive, 8);
        // CopyFrom deletes what was there before.
        copy.CopyFrom(*group);
        // Still eight: the second CopyFrom made two new clones and deleted the two from the first.
        // Ten would mean that the old members were left behind.
        EXPECT_EQ(probe::g_alive, 8);
        group.reset();
        // Only the two members of the original group are gone. The shapes a and b, the clone and
        // the copy keep two each, so the members were not shared.
        EXPECT_EQ(probe::g_alive, 6);
        EXPECT_TRUE(dynamic_cast<CZuhe&>(*clone).members[1]->IsEqual(*b));
    }
    EXPECT_EQ(probe::g_alive, 0);
}

TEST(Group, SetMembersFromClonesResetsAttributesAndAppends)
{
    CZuhe group;
    group.members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(1, 1)));
    // Set after the line was added, so the colour reaches the line as well. That is what the later
    // check on members[0] relies on.
    group.SetPenColor(0x0000FF);
    group.SetName(QStringLiteral("自定"));
    group.groupId = 7;
    const CLine extra(TPosition2D(5, 5), TPosition2D(6, 6));
    const CEntity* list[] = {&extra};
    // Puts the group's own attributes and id back to their defaults, but adds to the member list
    // without emptying it: one line before, two after.
    group.SetMembersFromClones(TEntitySpan(list));
    EXPECT_EQ(group.groupId, -1);
    EXPECT_EQ(group.name, QStringLiteral("组合"));
    EXPECT_EQ(group.penColor, platform::kBlack);
    ASSERT_EQ(group.members.size(), 2u);
    // The member that was there keeps its colour: the reset is the group's.
    EXPECT_EQ(group.members[0]->penColor, 0x0000FF);
    EXPECT_TRUE(group.members[1]->IsEqual(extra));
}

TEST(Group, GroupIdIsCopiedComparedAndStored)
{
    CZuhe group;
    group.members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(1, 1)));
    group.groupId = 7;

    const std::unique_ptr<CEntity> clone = group.Clone();
    EXPECT_EQ(dynamic_cast<CZuhe&>(*clone).groupId, 7);
    CZuhe copy;
    copy.CopyFrom(group);
    EXPECT_EQ(copy.groupId, 7);
    EXPECT_TRUE(copy.IsEqual(group));
    // Members and attributes are still the same, so the id alone decides. This differs from a
    // graphic block, whose number takes no part in equality.
    copy.groupId = 8;
    EXPECT_FALSE(copy.IsEqual(group));

    platform::BinaryWriter out;
    group.Save(out);
    CZuhe read;
    platform::BinaryReader in(out.Buffer());
    read.Load(in);
    EXPECT_EQ(read.groupId, 7);
    EXPECT_TRUE(read.IsEqual(group));
}

TEST(Group, EqualityNeedsTheSameMembersInOrder)
{
    const CLine a(TPosition2D(0, 0), TPosition2D(1, 1));
    const CLine b(TPosition2D(2, 2), TPosition2D(3, 3));
    // The three lists use the same two lines. The second differs from the first only in order and
    // the third only in length.
    const CEntity* ab[] = {&a, &b};
    const CEntity* ba[] = {&b, &a};
    const CEntity* justA[] = {&a};
    const CZuhe g1{TEntitySpan(ab)};
    EXPECT_TRUE(g1.IsEqual(CZuhe(TEntitySpan(ab))));
    EXPECT_FALSE(g1.IsEqual(CZuhe(TEntitySpan(ba))));
    EXPECT_FALSE(g1.IsEqual(CZuhe(TEntitySpan(justA))));
    EXPECT_FALSE(g1.IsEqual(a));
}

// ---------------------------------------------------------------------------
// Setters

TEST(Group, SettersReachEveryLevelAndSetFontOnlyTheMembers)
{
    // One row per setter: a call that changes the attribute and a question that tells whether an
    // entity has the new value. The lambdas capture nothing and so convert to plain function
    // pointers.
    struct Case {
        const char* what;
        void (*set)(CEntity&);
        bool (*holds)(const CEntity&);
    };
    const Case cases[] = {
        {"pen width", [](CEntity& e) { e.SetPenWidth(4); }, [](const CEntity& e) { return e.penWidth == 4; }},
        {"layer", [](CEntity& e) { e.SetLayer(9); }, [](const CEntity& e) { return e.layer == 9; }},
        {"pen colour", [](CEntity& e) { e.SetPenColor(0x00FF00); },
         [](const CEntity& e) { return e.penColor == 0x00FF00; }},
        {"pen style", [](CEntity& e) { e.SetPenStyle(3); }, [](const CEntity& e) { return e.penStyle == 3; }},
        {"brush style", [](CEntity& e) { e.SetBrushStyle(0); }, [](const CEntity& e) { return e.brushStyle == 0; }},
        {"brush colour", [](CEntity& e) { e.SetBrushColor(0x0000FF); },
         [](const CEntity& e) { return e.brushColor == 0x0000FF; }},
    };
    for (const Case& c : cases) {
        // The group has two levels, a line next to a group with a line in it. It is built anew for
        // each row, so no value set by an earlier row is left over.
        std::vector<std::unique_ptr<CEntity>> inner;
        inner.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(1, 1)));
        std::vector<std::unique_ptr<CEntity>> outer;
        outer.push_back(std::make_unique<CLine>(TPosition2D(2, 2), TPosition2D(3, 3)));
        outer.push_back(GroupOf(std::move(inner)));
        const std::unique_ptr<CZuhe> group = GroupOf(std::move(outer));
        c.set(*group);
        EXPECT_TRUE(c.holds(*group)) << c.what;
        EXPECT_TRUE(c.holds(*group->members[0])) << c.what;
        const auto& nested = dynamic_cast<const CZuhe&>(*group->members[1]);
        EXPECT_TRUE(c.holds(nested)) << c.what;
        EXPECT_TRUE(c.holds(*nested.members[0])) << c.what;
    }

    // The same two-level shape with recorders, since only they keep the address of the font they
    // were given.
    std::vector<std::unique_ptr<CEntity>> inner;
    inner.push_back(std::make_unique<Recorder>());
    std::vector<std::unique_ptr<CEntity>> outer;
    outer.push_back(std::make_unique<Recorder>());
    outer.push_back(GroupOf(std::move(inner)));
    const std::unique_ptr<CZuhe> group = GroupOf(std::move(outer));
    platform::FontValue font;
    group->SetFont(&font);
    // The group hands the font on and keeps none for itself, unlike the attributes above, which it
    // stores as well.
    EXPECT_EQ(group->GetFont(), nullptr);
    EXPECT_EQ(dynamic_cast<Recorder&>(*group->members[0]).font, &font);
    const auto& nested = dynamic_cast<const CZuhe&>(*group->members[1]);
    EXPECT_EQ(dynamic_cast<Recorder&>(*nested.members[0]).font, &font);

    // The custom brush stays the group's own.
    const std::unique_ptr<TKvCusBrush> brush = probe::MakeBrush(1, 1, 0, 0xFFFFFF);
    group->SetCustomBrush(brush.get());
    EXPECT_NE(group->GetCustomBrush(), nullptr);
    EXPECT_EQ(group->members[0]->GetCustomBrush(), nullptr);
}

// ---------------------------------------------------------------------------
// Extent, window, transforms

TEST(Group, ExtentWindowAndEmptyGroup)
{
    CZuhe empty;
    TBox2D box{1, 2, 3, 4};
    // With no members there is no extent, and the box keeps what the caller had in it. Callers
    // have to give it a sensible value beforehand.
    empty.GetExtent(box);
    EXPECT_EQ(box.minX, 1);
    EXPECT_EQ(box.maxY, 4);
    // No member lies outside, so an empty group counts as inside, even for a rectangle of size
    // zero.
    EXPECT_TRUE(empty.IsInsideRect(TBox2D{0, 0, 0, 0}));

    CZuhe group;
    group.members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 5)));
    group.members.push_back(std::make_unique<CCircle>(TPosition2D(20, 0), 2.0));
    // The line covers (0, 0) to (10, 5) and the circle (18, -2) to (22, 2); together they reach
    // from 0 to 22 in x and from -2 to 5 in y.
    group.GetExtent(box);
    EXPECT_NEAR(box.minX, 0, 1e-9);
    EXPECT_NEAR(box.minY, -2, 1e-9);
    EXPECT_NEAR(box.maxX, 22, 1e-9);
    EXPECT_NEAR(box.maxY, 5, 1e-9);
    EXPECT_TRUE(group.IsInsideRect(TBox2D{-1, -3, 23, 6}));
    EXPECT_FALSE(group.IsInsideRect(TBox2D{-1, -3, 21, 6}));  // the circle sticks out
}

TEST(Group, TransformsGoToEveryMember)
{
    std::vector<std::unique_ptr<CEntity>> inner;
    inner.push_back(std::make_unique<CLine>(TPosition2D(2, 0), TPosition2D(4, 0)));
    std::vector<std::unique_ptr<CEntity>> outer;
    outer.push_back(std::make_unique<CLine>(TPosition2D(1, 0), TPosition2D(1, 2)));
    outer.push_back(GroupOf(std::move(inner)));
    const std::unique_ptr<CZuhe> group = GroupOf(std::move(outer));
    // Looks the line up again on each call, down through the nested group, so every check sees the
    // state after the latest transform.
    const auto nestedLine = [&]() -> CLine& { return LineAt(dynamic_cast<CZuhe&>(*group->members[1]), 0); };

    // A quarter turn sends (x, y) to (-y, x): (1, 0) becomes (0, 1), (1, 2) becomes (-2, 1), and
    // the nested end (4, 0) becomes (0, 4). The steps that follow build on these positions.
    group->Rotate(TPosition2D(0, 0), std::acos(-1.0) / 2);
    EXPECT_POINT_NEAR(LineAt(*group, 0).start, 0, 1, "rotate");
    EXPECT_POINT_NEAR(LineAt(*group, 0).end, -2, 1, "rotate");
    EXPECT_POINT_NEAR(nestedLine().end, 0, 4, "rotate nested");

    // The axis is the y axis, so only the sign of x changes. The nested end (0, 4) lies on the
    // axis and stays.
    group->Mirror(TPosition2D(0, 0), TPosition2D(0, 1));
    EXPECT_POINT_NEAR(LineAt(*group, 0).end, 2, 1, "mirror");
    EXPECT_POINT_NEAR(nestedLine().end, 0, 4, "mirror nested");

    // About (0, 1): x grows from 2 to 6, while y = 1 is the centre and stays. The nested end goes
    // from 4 to 1 + 3 * 0.5 = 2.5.
    group->Scale(TPosition2D(0, 1), 3, 0.5);
    EXPECT_POINT_NEAR(LineAt(*group, 0).end, 6, 1, "scale");
    EXPECT_POINT_NEAR(nestedLine().end, 0, 2.5, "scale nested");

    platform::ImageCanvas canvas(10, 10);
    // Kind 2 shifts by to - from = (1, -2), wherever the drag begins; (100, 100) is far from every
    // member.
    group->MoveGrip(ApertureMode(&canvas), TPosition2D(100, 100), TPosition2D(101, 98), 2);
    EXPECT_POINT_NEAR(LineAt(*group, 0).end, 7, -1, "translate");
    EXPECT_POINT_NEAR(nestedLine().end, 1, 0.5, "translate nested");
}

// ---------------------------------------------------------------------------
// Frame, grips, frame drags

// The line (7, 7)-(13, 13) has the frame p1 (0, 20), p2 (20, 0); the edge
// midpoints are (10, 20) top, (10, 0) bottom, (20, 10) right, (0, 10) left.
class GroupFrame : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{60, 60};
    // Initialised with the address of the canvas, so the canvas has to be declared before it. The
    // last two numbers place the drawing origin at pixel (5, 50).
    TDrawMode mode = ApertureMode(&canvas, DrawNormal, 5, 50);
    CZuhe group;

    void SetUp() override
    {
        // Seven millimetres on each side turn the extent 7 to 13 into a frame from 0 to 20. Other
        // coordinates here would shift every expected grip in the tests below.
        group.members.push_back(std::make_unique<CLine>(TPosition2D(7, 7), TPosition2D(13, 13)));
        group.SetPenColor(0x123456);
    }
    const CLine& Line() const { return LineAt(group, 0); }
};

TEST_F(GroupFrame, FrameRectangleIsTheExtentGrownBySevenPixels)
{
    CRectangle frame;
    EntityFrameRectangle(group, frame, mode);
    EXPECT_POINT_NEAR(frame.p1, 0, 20, "p1");
    EXPECT_POINT_NEAR(frame.p2, 20, 0, "p2");
    EXPECT_POINT_NEAR(frame.p3, 0, 0, "p3");
    EXPECT_POINT_NEAR(frame.p4, 20, 20, "p4");
    // The frame borrows colour and name from the group but remains a rectangle, with type code 3.
    EXPECT_EQ(frame.penColor, 0x123456);
    EXPECT_EQ(frame.name, QStringLiteral("组合"));
    EXPECT_EQ(frame.GetTypeId(), 3);

    // Seven pixels are 14 mm at scale 2.
    TDrawMode zoomed = mode;
    zoomed.scale *= 2;
    EntityFrameRectangle(group, frame, zoomed);
    // At the doubled scale the line's extent grows by 14 on each side: 7 - 14 = -7 and 13 + 14 =
    // 27.
    EXPECT_POINT_NEAR(frame.p1, -7, 27, "zoomed p1");
    EXPECT_POINT_NEAR(frame.p2, 27, -7, "zoomed p2");

    // No extent: the frame of the zero box.
    EntityFrameRectangle(CZuhe(), frame, mode);
    // The rectangle is reused from the previous call, so this also shows that its old corners are
    // replaced and not merged with the new ones.
    EXPECT_POINT_NEAR(frame.p1, -7, 7, "empty p1");
    EXPECT_POINT_NEAR(frame.p2, 7, -7, "empty p2");
}

TEST_F(GroupFrame, DragsScaleTheMembersAboutTheOppositeGrip)
{
    struct Case {
        const char* what;
        TPosition2D from;
        TPosition2D to;
        TPosition2D origin;
        double fx;
        double fy;
    };
    // A factor is (to - origin) / (from - origin), with the origin at the opposite grip. It is
    // measured from where the drag began, not from the grip itself: starting at (19, 1), x gives
    // 38 / 19 = 2, where the grip's 20 would give 1.9. Corners use the smaller factor both ways:
    // 40 / 20 = 2 against (10 - 20) / (0 - 20) = 0.5 gives 0.5. Edges scale along one axis and
    // ignore movement along the other.
    const Case cases[] = {
        {"p2 both ways x2", {20, 0}, {40, -20}, {0, 20}, 2, 2},
        {"p2 takes the smaller factor", {20, 0}, {40, 10}, {0, 20}, 0.5, 0.5},
        {"p2 near, not on the grip", {19, 1}, {38, -18}, {0, 20}, 2, 2},
        {"p1 about p2", {0, 20}, {-20, 40}, {20, 0}, 2, 2},
        {"p2 past p1 mirrors", {20, 0}, {-20, 40}, {0, 20}, -1, -1},
        {"top edge", {10, 20}, {10, 40}, {10, 0}, 1, 2},
        {"bottom edge", {10, 0}, {12, -10}, {10, 20}, 1, 1.5},
        {"right edge", {20, 10}, {30, 14}, {0, 10}, 1.5, 1},
        {"left edge", {0, 10}, {-10, 10}, {20, 10}, 1.5, 1},
    };
    for (const Case& c : cases) {
        // The drag works on a copy, because the expected ends are calculated from the fixture's
        // own line, which must stay unscaled.
        CZuhe copy;
        copy.CopyFrom(group);
        EXPECT_TRUE(copy.DragFrameGrip(mode, c.from, c.to)) << c.what;
        const auto expect = [&](const TPosition2D& p) {
            return TPosition2D(c.origin.x + (p.x - c.origin.x) * c.fx, c.origin.y + (p.y - c.origin.y) * c.fy);
        };
        const TPosition2D s = expect(Line().start);
        const TPosition2D e = expect(Line().end);
        EXPECT_POINT_NEAR(LineAt(copy, 0).start, s.x, s.y, c.what);
        EXPECT_POINT_NEAR(LineAt(copy, 0).end, e.x, e.y, c.what);
    }
}

TEST_F(GroupFrame, ZeroFactorsAreRefusedAndOtherPointsTranslate)
{
    struct Case {
        const char* what;
        TPosition2D from;
        TPosition2D to;
        // True means that the point belonged to a scaling grip, not that anything was scaled.
        // MoveGrip must not fall back to moving the group then, which is why the refused rows
        // expect no shift at all.
        bool taken;  // DragFrameGrip answers true
        TPosition2D shift;
    };
    // In the first row fx = (0 - 0) / 20 = 0 and fy = (-10 - 20) / (0 - 20) = 1.5; the smaller one
    // is 0 and would crush the members to a point. The rows answered with false move the whole
    // group by to - from, even when the drag starts on the end of a member.
    const Case cases[] = {
        {"p2 onto p1's vertical: factor 0", {20, 0}, {0, -10}, true, {0, 0}},
        {"top edge onto the bottom edge", {10, 20}, {10, 0}, true, {0, 0}},
        {"right edge onto the left edge", {20, 10}, {0, 10}, true, {0, 0}},
        {"p4 is no scaling grip", {20, 20}, {25, 22}, false, {5, 2}},
        {"p3 is no scaling grip", {0, 0}, {-1, -3}, false, {-1, -3}},
        {"a member's own grip", {13, 13}, {14, 15}, false, {1, 2}},
    };
    for (const Case& c : cases) {
        CZuhe copy;
        copy.CopyFrom(group);
        EXPECT_EQ(copy.DragFrameGrip(mode, c.from, c.to), c.taken) << c.what;
        EXPECT_TRUE(copy.IsEqual(group)) << c.what;  // a refused or missed drag changes nothing

        // Given the same points, MoveGrip either stops at the refused scaling or translates. For
        // the last row the shift (1, 2) takes the line to (8, 9) and (14, 15).
        copy.MoveGrip(mode, c.from, c.to, 1);
        const CLine& line = LineAt(copy, 0);
        EXPECT_POINT_NEAR(line.start, 7 + c.shift.x, 7 + c.shift.y, c.what);
        EXPECT_POINT_NEAR(line.end, 13 + c.shift.x, 13 + c.shift.y, c.what);
    }
}

TEST_F(GroupFrame, NegativeFactorsReachTheMembersWithTheirSign)
{
    // Text members size their fonts by the factor's magnitude; the group
    // passes the factor on unchanged.
    CZuhe texts;
    // Two points at the ends of the fixture's line give the same extent, so the grip p2 is again
    // at (20, 0).
    texts.members.push_back(std::make_unique<Recorder>(TPosition2D(7, 7)));
    texts.members.push_back(std::make_unique<Recorder>(TPosition2D(13, 13)));
    // fx = 1e-12 / 20: as good as zero, refused.
    EXPECT_TRUE(texts.DragFrameGrip(mode, TPosition2D(20, 0), TPosition2D(1e-12, 0.0)));
    for (const std::unique_ptr<CEntity>& m : texts.members)
        EXPECT_EQ(dynamic_cast<const Recorder&>(*m).scaleCalls, 0) << "a vanishing factor is refused";
    // Both factors are -1: x goes from 20 to -20 as seen from 0, and y from -20 to 20 as seen from
    // 20.
    EXPECT_TRUE(texts.DragFrameGrip(mode, TPosition2D(20, 0), TPosition2D(-20, 40)));
    for (const std::unique_ptr<CEntity>& m : texts.members) {
        const auto& r = dynamic_cast<const Recorder&>(*m);
        // Exactly one call: the refused drag before added none, and the accepted one reaches each
        // member once.
        EXPECT_EQ(r.scaleCalls, 1);
        EXPECT_NEAR(r.lastFx, -1, 1e-12);
        EXPECT_NEAR(r.lastFy, -1, 1e-12);
    }
}

TEST_F(GroupFrame, HitTestsAndGrips)
{
    // On the member, on the frame's edge, inside the frame but on nothing.
    EXPECT_TRUE(group.HitTest(mode, TPosition2D(10, 10), PickAperture));
    // Half a millimetre below the top edge at y = 20 and far from the line, so only the frame can
    // be what was hit.
    EXPECT_TRUE(group.HitTest(mode, TPosition2D(2.0, 19.5), PickAperture));
    // The nearest part of the line is its start (7, 7), about 1.41 away and beyond the reach of
    // 1.0. The lower edge of the frame is 6 away, and the area inside the frame does not count.
    EXPECT_FALSE(group.HitTest(mode, TPosition2D(8, 6), 1.0));

    // A value that no grip has, so a result can be told from a variable that was never written.
    TPosition2D grip(-1, -1);
    EXPECT_TRUE(group.HitGrip(mode, TPosition2D(19, 1), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, 20, 0, "frame p2");
    EXPECT_TRUE(group.HitGrip(mode, TPosition2D(10.5, 20.5), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, 10, 20, "top midpoint");
    EXPECT_TRUE(group.HitGrip(mode, TPosition2D(12.5, 12.5), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, 13, 13, "member end");
    // Within reach of both the frame corner and the member's start: the frame's.
    EXPECT_TRUE(group.HitGrip(mode, TPosition2D(3.5, 13.5), grip, 8.0));
    // The corner (0, 20) and the line's start (7, 7) are equally far from the point, about 7.38,
    // and the left midpoint (0, 10) is nearer at about 4.95. The corner is returned all the same:
    // the first grip in reach wins, not the closest, and the order is frame corners, then
    // midpoints, then members.
    EXPECT_POINT_NEAR(grip, 0, 20, "frame before member");
    // Restored so that a failed search can be seen to leave the caller's point alone.
    grip = TPosition2D(-1, -1);
    EXPECT_FALSE(group.HitGrip(mode, TPosition2D(3, 8), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, -1, -1, "untouched");
}

TEST(GroupFit, CopyFittedIntoABoxKeepsItsProportions)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = ApertureMode(&canvas);
    CZuhe source;
    source.members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(100, 50)));
    source.groupId = 3;
    source.SetPenColor(0x00FF00);

    // Frame (-7, 57)-(107, -7) moves to p1 = (0, 100), then scales by
    // min(200 / 114, -100 / -64) = 1.5625 about (0, 100).
    const CZuhe fitted(mode, TPosition2D(0, 100), TPosition2D(200, 0), source);
    EXPECT_EQ(fitted.groupId, 3);
    EXPECT_EQ(fitted.penColor, 0x00FF00);
    EXPECT_EQ(fitted.GetTypeId(), 21);
    ASSERT_EQ(fitted.members.size(), 1u);
    // Moving the frame's p1 from (-7, 57) to (0, 100) shifts everything by (7, 43), so the start
    // is at (7, 43) before scaling. Scaled about (0, 100) it lands at (10.9375, 10.9375).
    EXPECT_POINT_NEAR(LineAt(fitted, 0).start, 7 * 1.5625, 100 - 57 * 1.5625, "start");
    EXPECT_POINT_NEAR(LineAt(fitted, 0).end, 107 * 1.5625, 100 - 7 * 1.5625, "end");
    EXPECT_POINT_NEAR(LineAt(source, 0).end, 100, 50, "source untouched");

    // A box without width scales by nothing: the copy is only moved.
    const CZuhe flat(mode, TPosition2D(0, 100), TPosition2D(0, 0), source);
    // The width gives the factor 0 / 114 = 0, which is refused as in a drag. What remains is the
    // shift by (7, 43), and the end (100, 50) becomes (107, 93).
    EXPECT_POINT_NEAR(LineAt(flat, 0).start, 7, 43, "flat start");
    EXPECT_POINT_NEAR(LineAt(flat, 0).end, 107, 93, "flat end");

    // An empty source gives an empty group.
    EXPECT_TRUE(CZuhe(mode, TPosition2D(0, 10), TPosition2D(10, 0), CZuhe()).members.empty());
}

// ---------------------------------------------------------------------------
// Drawing

// 60 x 60 pixels on grey, drawing origin in the middle: a diagonal line and
// a filled square of side 20 round the centre.
class GroupDrawing : public ::testing::Test {
protected:
    static constexpr platform::TColor kGrey = 0x808080;
    platform::ImageCanvas canvas{60, 60, kGrey};
    // Kept next to the group made from them. The group holds clones, so a test can draw these
    // parts one by one and compare the image with the group's.
    std::vector<std::unique_ptr<CEntity>> parts;
    std::unique_ptr<CZuhe> group;

    void SetUp() override
    {
        // The order counts: the line passes under the filled square, so a group that painted its
        // members in another order would give a different image. The circle sits in a nested group
        // to bring in a second level.
        parts.push_back(std::make_unique<CLine>(TPosition2D(-25, -25), TPosition2D(25, 20)));
        auto square = std::make_unique<CPolygon>(
            std::vector<TPosition2D>{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
        square->SetBrushStyle(0);
        square->SetBrushColor(0x0000FF);
        square->SetPenWidth(2);
        parts.push_back(std::move(square));
        std::vector<std::unique_ptr<CEntity>> inner;
        inner.push_back(std::make_unique<CCircle>(TPosition2D(15.0, -15.0), 5.0));
        parts.push_back(GroupOf(std::move(inner)));
        group = std::make_unique<CZuhe>(TOwnedEntitySpan(parts));
    }
    // The drawing origin is at pixel (30, 30), the middle of the canvas. Since y points up, a
    // point (x, y) lands at pixel (30 + x, 30 - y).
    TDrawMode Mode(int kind) { return ApertureMode(&canvas, kind, 30, 30); }
    void Fill(platform::TColor colour)
    {
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{colour, platform::BrushStyle::Solid, {}});
    }
};

TEST_F(GroupDrawing, EveryKnownKindDrawsTheMembersAsTheyDrawThemselves)
{
    const QImage blank = canvas.Image().copy();
    for (const int kind : {0, 1, 2, 3, 4, 5}) {
        Fill(kGrey);
        for (const std::unique_ptr<CEntity>& part : parts)
            part->Draw(Mode(kind));
        // A separate copy of the pixels, because the same canvas is painted over right afterwards.
        const QImage direct = canvas.Image().copy();
        // Two blank images would be equal as well, so the parts must have left a mark for this
        // kind first.
        ASSERT_NE(direct, blank) << kind;

        // Back to the same grey before the second pass; whatever the first pass painted would
        // otherwise lie under the group and spoil the comparison.
        Fill(kGrey);
        group->Draw(Mode(kind));
        EXPECT_EQ(canvas.Image(), direct) << "kind " << kind;
    }
    // An unknown kind paints nothing.
    Fill(kGrey);
    group->Draw(Mode(7));
    EXPECT_EQ(canvas.Image(), blank);
}

// XOR drawn twice restores the image: the class checks.
TEST_F(GroupDrawing, ErasingAfterDrawingLeavesNothing)
{
    // Outlines only: a solid polygon erases its fill in its own colour.
    group->SetBrushStyle(1);
    // SetUp leaves the canvas grey. The test needs a white page, since the image after erasing is
    // compared with it pixel by pixel.
    Fill(platform::kWhite);
    const QImage white = canvas.Image().copy();
    group->Draw(Mode(DrawNormal));
    ASSERT_NE(canvas.Image(), white);
    group->Draw(Mode(DrawErase));
    EXPECT_EQ(canvas.Image(), white);
}

TEST_F(GroupDrawing, FrameGripsExceptWhenErasing)
{
    // The extent (-25, -25)..(25, 20) grows to (-32, 27)..(32, -32): device
    // corners (-2, 3) and (62, 62) fall off the canvas; the top edge's
    // midpoint (0, 27) lands at (30, 3).
    const QImage blank = canvas.Image().copy();
    // Must come before the visible grips are drawn: it is compared with the untouched canvas.
    group->DrawGrips(Mode(DrawErase));
    EXPECT_EQ(canvas.Image(), blank);
    group->DrawGrips(Mode(DrawNormal));
    // DrawGrips paints no members, so a change at this pixel can come only from the grip of the
    // upper edge.
    EXPECT_NE(canvas.Image().pixel(30, 3), blank.pixel(30, 3));
    // The members' own grips are not drawn: the line's middle (0, -2.5).
    EXPECT_EQ(canvas.Image().pixel(30, 32), blank.pixel(30, 32));
}

TEST(GroupDrawingEmpty, AnEmptyGroupDrawsNothing)
{
    platform::ImageCanvas canvas(20, 20);
    const QImage blank = canvas.Image().copy();
    for (const int kind : {0, 1, 2, 3, 4, 5})
        CZuhe().Draw(ApertureMode(&canvas, kind, 10, 10));
    EXPECT_EQ(canvas.Image(), blank);
}

// ---------------------------------------------------------------------------
// Records

std::unique_ptr<CZuhe> NestedSample()
{
    std::vector<std::unique_ptr<CEntity>> inner;
    inner.push_back(std::make_unique<CLine>(TPosition2D(1, 2), TPosition2D(3, 4)));
    inner.push_back(std::make_unique<CCircle>(TPosition2D(5, 6), 7.0));
    std::unique_ptr<CZuhe> innerGroup = GroupOf(std::move(inner));
    // Id and name have to be set before the outer group is made, because GroupOf clones this group
    // and later changes would not reach the clone.
    innerGroup->groupId = 7;
    innerGroup->SetName(QStringLiteral("内组"));

    std::vector<std::unique_ptr<CEntity>> outer;
    outer.push_back(std::make_unique<CLine>(TPosition2D(-1, -2), TPosition2D(8, 9)));
    outer.push_back(std::move(innerGroup));
    outer.push_back(std::make_unique<CPolygon>(std::vector<TPosition2D>{{0, 0}, {4, 0}, {4, 4}}));
    std::unique_ptr<CZuhe> group = GroupOf(std::move(outer));
    group->SetPenColor(0x010203);
    group->SetLayer(2);
    group->SetName(QStringLiteral("外组"));
    const std::unique_ptr<TKvCusBrush> brush = probe::MakeBrush(0, 0, 0x0000FF, 0xFFFFFF);
    // Puts a line into the brush's pattern, so the record also contains an entity inside the
    // brush, apart from the members.
    brush->pattern.front() = std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(1, 1));
    // The brush is destroyed when this function returns, while the group is saved later; the group
    // therefore has to keep a brush of its own.
    group->SetCustomBrush(brush.get());
    return group;
}

TEST(GroupRecord, NestedGroupsRoundTripByteForByte)
{
    const std::unique_ptr<CZuhe> group = NestedSample();
    const QByteArray bytes = SaveBytes(*group);
    EXPECT_EQ(HexBytes(bytes), HexBytes(ExpectedGroupRecord(*group)));
    EXPECT_EQ(HexBytes(bytes.left(4)), QStringLiteral("fe ff ff ff"));

    CZuhe read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(*group));
    // Saving again compares every stored field, also those that IsEqual may pass over, such as the
    // names and ids further down.
    EXPECT_EQ(HexBytes(SaveBytes(read)), HexBytes(bytes));
    ASSERT_NE(read.GetCustomBrush(), nullptr);

    // In a list, behind its type code.
    platform::BinaryWriter out;
    WriteEntityWithType(out, *group);
    // The type code 21 is 15 in hexadecimal. Load, used above, expects the record without it;
    // ReadEntityWithType consumes it first and picks the class by it.
    EXPECT_EQ(HexBytes(out.Buffer().left(4)), QStringLiteral("15 00 00 00"));
    platform::BinaryReader listIn(out.Buffer());
    const std::unique_ptr<CEntity> listed = ReadEntityWithType(listIn);
    EXPECT_TRUE(listed->IsEqual(*group));
    EXPECT_TRUE(listIn.AtEnd());
}

TEST(GroupRecord, EmptyGroupEndsWithItsIdAndACountOfZero)
{
    CZuhe group;
    group.groupId = 7;
    const QByteArray bytes = SaveBytes(group);
    // The last eight bytes are the id 7 and the count 0; nothing follows for an empty group.
    EXPECT_EQ(HexBytes(bytes.right(8)), QStringLiteral("07 00 00 00 00 00 00 00"));
    CZuhe read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(read.members.empty());
    EXPECT_TRUE(read.IsEqual(group));
}

TEST(GroupRecord, OlderLayouts)
{
    const CLine member(TPosition2D(1, 1), TPosition2D(2, 3));
    // The end shared by the two older layouts below: group id 5, one member, type code 2 for a
    // line, and the line's record.
    const QByteArray tail = Int32Bytes(5) + Int32Bytes(1) + Int32Bytes(2) + SaveBytes(member);

    // Marker -3 reads like -2.
    {
        CZuhe group;
        group.SetPenColor(0x0000FF);
        group.members.push_back(member.Clone());
        QByteArray bytes = SaveBytes(group);
        // Overwrites only the four marker bytes; the rest of the record stays as Save wrote it.
        bytes.replace(0, 4, Int32Bytes(-3));
        CZuhe read;
        platform::BinaryReader in(bytes);
        read.Load(in);
        EXPECT_TRUE(read.IsEqual(group));
        EXPECT_TRUE(in.AtEnd());
    }
    // Marker -1: a whole rectangle record gives its attributes, not its type.
    {
        CRectangle rectangle(TPosition2D(0, 10), TPosition2D(20, 0));
        rectangle.SetPenColor(0x123456);
        rectangle.SetBrushStyle(0);
        rectangle.SetBrushColor(0x00FF00);
        rectangle.SetPenWidth(3);
        rectangle.SetLayer(4);
        rectangle.SetName(QStringLiteral("旧矩形"));
        // After the marker comes the complete record of a rectangle, then the usual tail. The
        // rectangle's corners are read past, and its type code 3 must not replace the group's 21.
        const QByteArray bytes = Int32Bytes(-1) + SaveBytes(rectangle) + tail;
        CZuhe read;
        platform::BinaryReader in(bytes);
        read.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(read.GetTypeId(), 21);
        EXPECT_EQ(read.penColor, 0x123456);
        EXPECT_EQ(read.brushStyle, 0);
        EXPECT_EQ(read.brushColor, 0x00FF00);
        EXPECT_EQ(read.penWidth, 3);
        EXPECT_EQ(read.layer, 4);
        EXPECT_EQ(read.name, QStringLiteral("旧矩形"));
        EXPECT_EQ(read.groupId, 5);
        ASSERT_EQ(read.members.size(), 1u);
        EXPECT_TRUE(read.members[0]->IsEqual(member));
    }
    // No marker: the oldest rectangle (narrow name "AB", seven fields, four
    // corners) starts the record.
    {
        // The first number is 2, not negative, so it is the length of the name and not a marker.
        // The seven fields are type code 3, pen colour, pen style 2, pen width 3, brush style 0,
        // brush colour and layer 6. The 64 zero bytes are four corners of two doubles each.
        const QByteArray bytes = BytesFromHex("02 00 00 00 41 42"
                                              "03 00 00 00 ff 00 00 00 02 00 00 00 03 00 00 00"
                                              "00 00 00 00 00 ff 00 00 06 00 00 00") +
                                 QByteArray(64, '\0') + tail;
        CZuhe read;
        platform::BinaryReader in(bytes);
        read.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(read.GetTypeId(), 21);
        EXPECT_EQ(read.name, QStringLiteral("AB"));
        EXPECT_EQ(read.penColor, 0x0000FF);
        EXPECT_EQ(read.penStyle, 2);
        EXPECT_EQ(read.penWidth, 3);
        EXPECT_EQ(read.brushStyle, 0);
        EXPECT_EQ(read.brushColor, 0x00FF00);
        EXPECT_EQ(read.layer, 6);
        EXPECT_EQ(read.groupId, 5);
        ASSERT_EQ(read.members.size(), 1u);
    }
}

TEST(GroupRecord, DamagedRecordsAreReadErrors)
{
    CZuhe group;
    group.members.push_back(std::make_unique<CLine>(TPosition2D(1, 1), TPosition2D(2, 3)));
    const QByteArray good = SaveBytes(group);
    // The member count stands behind the marker (4 bytes), the entity part and the group id (4
    // bytes). The first member's type code is the next number, at countAt + 4.
    const qsizetype countAt = 4 + EntityPartBytes(group).size() + 4;
    // Guards the calculated offset. If the layout changed, the cases would damage some other field
    // and their errors would prove nothing.
    ASSERT_EQ(good.mid(countAt, 4), Int32Bytes(1));

    struct Case {
        const char* what;
        qsizetype at;
        std::int32_t value;
    };
    const Case cases[] = {
        {"negative count", countAt, -1},
        {"count above the members stored", countAt, 2},
        {"huge count", countAt, 0x7FFFFFFF},
        {"member code without class", countAt + 4, 26},
        {"member code out of range", countAt + 4, 99},
        {"member code 0", countAt + 4, 0},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        bytes.replace(c.at, 4, Int32Bytes(c.value));
        CZuhe read;
        platform::BinaryReader in(bytes);
        // The kind of exception matters: for the count 0x7FFFFFFF a failed attempt to reserve that
        // much memory would throw something else and fail the test.
        EXPECT_THROW(read.Load(in), platform::ReadError) << c.what;
    }
    // Tries every shorter length, from no bytes at all to one byte missing. Each field is thereby
    // cut once at its start and at every place within it, and none of these records may load.
    for (qsizetype n = 0; n < good.size(); ++n) {
        CZuhe read;
        platform::BinaryReader in(good.left(n));
        EXPECT_THROW(read.Load(in), platform::ReadError) << "cut at " << n;
    }
}

TEST(GroupRecord, NestingDeeperThanTheLimitIsAReadError)
{
    // Starts with a line and wraps it in one more group per round, then writes the outermost
    // entity with its type code.
    const auto chain = [](int groups) {
        std::unique_ptr<CEntity> e = std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(1, 1));
        for (int i = 0; i < groups; ++i) {
            std::vector<std::unique_ptr<CEntity>> one;
            one.push_back(std::move(e));
            e = GroupOf(std::move(one));
        }
        platform::BinaryWriter out;
        WriteEntityWithType(out, *e);
        return out.Buffer();
    };
    // The innermost line is at level groups + 1.
    platform::BinaryReader ok(chain(kMaxEntityNesting - 1));
    // With kMaxEntityNesting - 1 groups the line is exactly at the limit, which is still allowed;
    // one more group below puts it one level beyond.
    EXPECT_NE(ReadEntityWithType(ok), nullptr);
    platform::BinaryReader deep(chain(kMaxEntityNesting));
    EXPECT_THROW(ReadEntityWithType(deep), platform::ReadError);
    // The level has to be back at 0 although the read ended with an exception. If it stayed
    // raised, later reads would begin with part of the allowance used up.
    EXPECT_EQ(EntityNestingGuard::Depth(), 0);
}

}  // namespace
