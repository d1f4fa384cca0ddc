/*
 * Checks the functions that work on whole lists of entities: the union of extents, the touching of
 * piece ends, null-safe equality, and the searches that stop at the first entity to answer. They
 * are run on lists of plain pointers and, for extents and searches, on owning lists as well. A
 * scripted entity answers from its public fields and counts the hit queries it receives. The
 * search fixture lines up one piece that misses and two that hit, so the last piece's counter
 * shows whether a search went on too long.
 */
#include <gtest/gtest.h>

#include <optional>

#include "entity/entity.h"
#include "entity/entity_list.h"
#include "platform/canvas.h"
#include "probe_entities.h"

namespace {

// A piece with scripted answers; it counts the questions it is asked and
// scribbles on the out values when it does not answer, so that the list
// operations must not pass those on.
class ScriptedPiece : public CEntity {
public:
    TPosition2D start, end;
    // Left empty, GetExtent does not touch the caller's box, which is how an entity without extent
    // behaves.
    std::optional<TBox2D> extent;
    bool hits = false;
    std::optional<TPosition2D> grip;
    bool segment = false;
    // Mutable because the queries are const. HitTest, HitGrip and HitSegment share this one
    // counter, so several searches over the same piece add up.
    mutable int asked = 0;
    // Starts at -1, a value no test passes as aperture, so an unasked piece cannot look like a
    // matching one.
    mutable double lastAperture = -1;

    ScriptedPiece() = default;
    ScriptedPiece(TPosition2D s, TPosition2D e) : start(s), end(e) {}

    // The copy takes the script and the counters along; a clone of a piece not yet asked therefore
    // starts at zero.
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<ScriptedPiece>(*this); }
    void Draw(TDrawMode) const override {}
    bool IsEqual(const CEntity& other) const override
    {
        // The cast gives null for an entity of another class, which makes it unequal before any
        // field is read.
        const auto* o = dynamic_cast<const ScriptedPiece*>(&other);
        return o && CEntity::IsEqual(other) && start == o->start && end == o->end;
    }
    TPosition2D GetStartPoint() const override { return start; }
    TPosition2D GetEndPoint() const override { return end; }
    void GetExtent(TBox2D& box) const override
    {
        if (extent)
            box = *extent;
    }
    bool HitTest(const TDrawMode&, const TPosition2D&, double aperture) const override
    {
        ++asked;
        lastAperture = aperture;
        return hits;
    }
    bool HitGrip(const TDrawMode&, const TPosition2D&, TPosition2D& out, double aperture) const override
    {
        ++asked;
        lastAperture = aperture;
        // Writes (-999, -999) even when answering false. A search that hands its caller's variable
        // straight to each entity would let that value through.
        out = grip.value_or(TPosition2D(-999, -999));
        return grip.has_value();
    }
    bool HitSegment(const TDrawMode&, const TPosition2D&, double aperture, TPosition2D& a,
                    TPosition2D& b) const override
    {
        ++asked;
        lastAperture = aperture;
        a = segment ? start : TPosition2D(-999, -999);
        b = segment ? end : TPosition2D(-999, -999);
        return segment;
    }
};

TBox2D Box(double minX, double minY, double maxX, double maxY)
{
    return TBox2D{minX, minY, maxX, maxY};
}

void ExpectBox(const TBox2D& box, const TBox2D& expected)
{
    EXPECT_DOUBLE_EQ(box.minX, expected.minX);
    EXPECT_DOUBLE_EQ(box.minY, expected.minY);
    EXPECT_DOUBLE_EQ(box.maxX, expected.maxX);
    EXPECT_DOUBLE_EQ(box.maxY, expected.maxY);
}

std::unique_ptr<ScriptedPiece> WithExtent(TBox2D box)
{
    auto e = std::make_unique<ScriptedPiece>();
    e->extent = box;
    return e;
}

// ---------------------------------------------------------------------------

TEST(EntityList, UnionExtentOfNothingLeavesTheBox)
{
    TBox2D box = Box(1, 2, 3, 4);
    UnionExtent(TEntityList(), box);
    ExpectBox(box, Box(1, 2, 3, 4));
    // An empty list has no first entity to start from, so the box stays as it was, for the owning
    // list as for the view.
    UnionExtent(TOwnedEntityList(), box);
    ExpectBox(box, Box(1, 2, 3, 4));
}

TEST(EntityList, UnionExtentStartsFromTheFirstEntityNotFromTheCallersBox)
{
    TOwnedEntityList owned;
    owned.push_back(WithExtent(Box(0, 0, 1, 1)));
    owned.push_back(WithExtent(Box(5, -2, 6, 0.5)));
    owned.push_back(WithExtent(Box(2, 2, 3, 8)));

    // This box encloses every piece, so a union that began with it would stay at -100 to 100.
    // Starting from the first piece gives minimum y -2 from the second, maximum x 6 from the
    // second and maximum y 8 from the third.
    TBox2D box = Box(-100, -100, 100, 100);
    UnionExtent(owned, box);
    ExpectBox(box, Box(0, -2, 6, 8));

    // The same through a view, in another order.
    const TEntityList view = {owned[2].get(), owned[0].get()};
    // The view leaves out the second piece: (2, 2, 3, 8) joined with (0, 0, 1, 1) gives (0, 0, 3,
    // 8). The box is reset first because the previous union overwrote it.
    box = Box(-100, -100, 100, 100);
    UnionExtent(view, box);
    ExpectBox(box, Box(0, 0, 3, 8));
}

TEST(EntityList, EntitiesWithoutExtentLeaveTheBoxAlone)
{
    const auto none = std::make_unique<ScriptedPiece>();
    // Placed away from the origin, so that an empty extent counted as a zero box would pull the
    // minimum down to 0.
    const auto some = WithExtent(Box(4, 4, 5, 5));

    TBox2D box = Box(1, 1, 2, 2);
    UnionExtent(TEntityList{none.get()}, box);
    ExpectBox(box, Box(1, 1, 2, 2));

    // After the first, an entity without extent does not drag in the origin.
    UnionExtent(TEntityList{some.get(), none.get()}, box);
    ExpectBox(box, Box(4, 4, 5, 5));
}

struct TouchCase {
    const char* what;
    TPosition2D bStart, bEnd;
    // 1 when the start of the first piece touches, -1 when its end does, 0 when neither does.
    int side;
};

TEST(EntityList, EndTouchSideSaysWhichEndOfTheFirstPieceMeetsTheSecond)
{
    // Fixed for all rows: start (0, 0), end (10, 0). Only the second piece varies.
    const ScriptedPiece a(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    // The reversed copy of the first piece touches at both ends and must give 1, so the start is
    // preferred. The last two rows bracket the tolerance: a distance of 5e-5 still touches, 2e-4
    // no longer does.
    const TouchCase cases[] = {
        {"start meets start", {0.0, 0.0}, {5.0, 5.0}, 1},
        {"start meets end", {5.0, 5.0}, {0.0, 0.0}, 1},
        {"end meets start", {10.0, 0.0}, {20.0, 0.0}, -1},
        {"end meets end", {20.0, 0.0}, {10.0, 0.0}, -1},
        {"both ends meet: the start wins", {10.0, 0.0}, {0.0, 0.0}, 1},
        {"apart", {1.0, 1.0}, {2.0, 2.0}, 0},
        {"within the point tolerance", {10.0 + 5e-5, 0.0}, {20.0, 0.0}, -1},
        {"just beyond the point tolerance", {10.0 + 2e-4, 0.0}, {20.0, 0.0}, 0},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptedPiece b(c.bStart, c.bEnd);
        EXPECT_EQ(EndTouchSide(a, b), c.side);
    }
    // Compared with itself a piece also touches at both ends, and again the start decides.
    EXPECT_EQ(EndTouchSide(a, a), 1);
}

TEST(EntityList, EntitiesEqualIsNullSafe)
{
    const ScriptedPiece a(TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    const ScriptedPiece same(a);
    const ScriptedPiece other(TPosition2D(0.0, 0.0), TPosition2D(2.0, 0.0));
    // An entity of another class, to show that two valid pointers are not enough to be equal.
    const probe::ProbeShape foreign;

    EXPECT_TRUE(EntitiesEqual(nullptr, nullptr));
    EXPECT_FALSE(EntitiesEqual(&a, nullptr));
    EXPECT_FALSE(EntitiesEqual(nullptr, &a));
    EXPECT_TRUE(EntitiesEqual(&a, &same));
    EXPECT_FALSE(EntitiesEqual(&a, &other));
    EXPECT_FALSE(EntitiesEqual(&a, &foreign));
}

// ---------------------------------------------------------------------------
// The hit tests stop at the first entity that answers.

class ListHits : public testing::Test {
protected:
    platform::ImageCanvas canvas{4, 4};
    TDrawMode mode;
    // Keeps the script's defaults, so it answers no to each query but still counts it.
    ScriptedPiece miss{TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0)};
    ScriptedPiece first{TPosition2D(2.0, 0.0), TPosition2D(3.0, 0.0)};
    ScriptedPiece second{TPosition2D(4.0, 0.0), TPosition2D(5.0, 0.0)};
    // Order matters: the miss proves that a search goes on after a no, and the last piece proves
    // that it stops after a yes.
    TEntityList list{&miss, &first, &second};
    const TPosition2D at{2.5, 0.0};

    void SetUp() override
    {
        mode.canvas = &canvas;
        // Both pieces would answer, with different points, (2, 0) and (4, 0), so picking the wrong
        // one shows in the result as well as in the counters.
        for (ScriptedPiece* e : {&first, &second}) {
            e->hits = true;
            e->grip = e->start;
            e->segment = true;
        }
    }
    // Holds only after exactly one search in a test, since the counters are never reset;
    // googletest builds a new fixture for each test.
    void ExpectSecondNeverAsked()
    {
        EXPECT_EQ(miss.asked, 1);
        EXPECT_EQ(first.asked, 1);
        EXPECT_EQ(second.asked, 0);
    }
};

TEST_F(ListHits, AnyHitTestStopsAtTheFirstHit)
{
    EXPECT_TRUE(AnyHitTest(list, mode, at, 2.0));
    ExpectSecondNeverAsked();
    EXPECT_DOUBLE_EQ(first.lastAperture, 2.0);
}

TEST_F(ListHits, AnyHitGripGivesTheGripOfTheFirstInListOrder)
{
    TPosition2D grip;
    EXPECT_TRUE(AnyHitGrip(list, mode, at, grip, 6.0));
    EXPECT_EQ(grip, first.start);
    ExpectSecondNeverAsked();
    EXPECT_DOUBLE_EQ(first.lastAperture, 6.0);
}

TEST_F(ListHits, AnyHitSegmentGivesTheEndsOfTheFirstSegmentHit)
{
    TPosition2D a, b;
    EXPECT_TRUE(AnyHitSegment(list, mode, at, 3.5, a, b));
    EXPECT_EQ(a, first.start);
    EXPECT_EQ(b, first.end);
    ExpectSecondNeverAsked();
}

TEST_F(ListHits, SnapToAnyGripSkipsNullEntriesAndUsesThePickAperture)
{
    // Null entries sit before and between the pieces; they must be passed over without ending the
    // search or changing who is asked.
    const TEntityList withGaps{nullptr, &miss, nullptr, &first, &second};
    TPosition2D grip;
    EXPECT_TRUE(SnapToAnyGrip(withGaps, mode, at, grip));
    EXPECT_EQ(grip, first.start);
    ExpectSecondNeverAsked();
    // The caller gives no aperture here, so the value that reached the piece shows which one the
    // function chose.
    EXPECT_DOUBLE_EQ(first.lastAperture, PickAperture);
}

TEST_F(ListHits, NoAnswerLeavesEveryOutValueAlone)
{
    // Listing the same miss twice forces a step past the first refusal, and each refusal writes
    // -999 into the out values it was given.
    const TEntityList misses{&miss, &miss};
    const TPosition2D untouched(7.0, 8.0);
    TPosition2D grip = untouched, a = untouched, b = untouched;
    EXPECT_FALSE(AnyHitTest(misses, mode, at, 3.5));
    EXPECT_FALSE(AnyHitGrip(misses, mode, at, grip, 3.5));
    EXPECT_FALSE(SnapToAnyGrip(misses, mode, at, grip));
    EXPECT_FALSE(AnyHitSegment(misses, mode, at, 3.5, a, b));
    EXPECT_EQ(grip, untouched);
    EXPECT_EQ(a, untouched);
    EXPECT_EQ(b, untouched);

    const TEntityList empty;
    EXPECT_FALSE(AnyHitTest(empty, mode, at, 3.5));
    EXPECT_FALSE(AnyHitGrip(empty, mode, at, grip, 3.5));
    EXPECT_FALSE(SnapToAnyGrip(empty, mode, at, grip));
    EXPECT_FALSE(AnyHitSegment(empty, mode, at, 3.5, a, b));
    EXPECT_EQ(grip, untouched);
}

TEST_F(ListHits, OwningListsAnswerTheSame)
{
    TOwnedEntityList owned;
    owned.push_back(miss.Clone());
    owned.push_back(first.Clone());
    owned.push_back(second.Clone());
    // The lists hold base pointers; the downcast is needed to read the clones' own counters, which
    // are separate from those of the fixture's pieces.
    const auto& firstOwned = static_cast<const ScriptedPiece&>(*owned[1]);
    const auto& secondOwned = static_cast<const ScriptedPiece&>(*owned[2]);

    TPosition2D grip, a, b;
    EXPECT_TRUE(AnyHitTest(owned, mode, at, 3.5));
    EXPECT_TRUE(AnyHitGrip(owned, mode, at, grip, 3.5));
    EXPECT_TRUE(SnapToAnyGrip(owned, mode, at, grip));
    EXPECT_TRUE(AnyHitSegment(owned, mode, at, 3.5, a, b));
    EXPECT_EQ(grip, first.start);
    EXPECT_EQ(b, first.end);
    // Four searches, each asking this piece once, and none of them reaching the next.
    EXPECT_EQ(firstOwned.asked, 4);
    EXPECT_EQ(secondOwned.asked, 0);
}

}  // namespace
