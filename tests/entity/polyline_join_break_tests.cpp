/*
 * Checks how one polyline is joined to another, split at a vertex, broken at one or two points and
 * trimmed toward a target. Much of it is tables: a row builds a fresh CBreakLine, runs one
 * operation and compares the vertices left in the object with those of the returned piece. Where
 * an operation has to refuse, the saved bytes from before the call are compared with those after
 * it, so that a changed attribute shows up as well as a changed vertex. Tests that pick with the
 * mouse share a fixture that makes the tolerance 1 mm and records warnings. Small derived classes
 * show that breaking goes through the virtual InsertVertex and that pieces keep the derived class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/entity.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"
#include "test_support.h"

using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;

// Each vertex is followed by a space, so HasVertices can append its next word without a separator.
// An empty list gives an empty string.
QString Describe(const Points& points)
{
    QString text;
    for (const TPosition2D& p : points)
        text += QStringLiteral("(%1, %2) ").arg(p.x).arg(p.y);
    return text;
}

// Prints null both for a null pointer and for an entity of another class, since dynamic_cast
// yields null in either case.
QString Describe(const CEntity* entity)
{
    const auto* line = dynamic_cast<const CBreakLine*>(entity);
    return line ? Describe(line->vertices) : QStringLiteral("null");
}

// Vertices equal within 1e-6; the message names both lists.
::testing::AssertionResult HasVertices(const CEntity* entity, const Points& expected)
{
    // A null piece also ends here, because casting a null pointer gives null. Tests may therefore
    // pass piece.get() without checking it first.
    const auto* line = dynamic_cast<const CBreakLine*>(entity);
    if (!line)
        return ::testing::AssertionFailure() << "not a polyline";
    // The sizes are compared first and the loop runs only while same holds, so with lists of
    // different length no element is read and the index cannot run past the shorter one.
    bool same = line->vertices.size() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        same = std::abs(line->vertices[i].x - expected[i].x) < 1e-6 &&
               std::abs(line->vertices[i].y - expected[i].y) < 1e-6;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "has " << Describe(line).toStdString() << "expected "
                                         << Describe(expected).toStdString();
}

// Serialises the entity into memory. Equal bytes before and after a call mean that nothing Save
// writes has changed, which is stricter than HasVertices: that one looks at vertices only and
// allows 1e-6.
QByteArray Saved(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// A derived polyline with a field of its own, to see that pieces keep the
// class, the attributes and the field.
class TaggedPolyline : public CBreakLine {
public:
    // CBreakLine knows nothing of this field, so a piece can carry it only if it was made by
    // copying the whole derived object.
    int tag = 0;

    // The code 22 differs from the 9 that a plain polyline gets, so a piece that lost its class
    // code is noticed.
    TaggedPolyline(Points points, int t) : CBreakLine(std::move(points)), tag(t) { SetTypeId(22); }
    TaggedPolyline(const TaggedPolyline& other) : CBreakLine(other), tag(other.tag)
    {
        // Copying at the CBreakLine level sets the plain polyline code, so the source's code has
        // to be put back here. Without this line a copy would report 9 and not 22.
        SetTypeId(other.GetTypeId());
    }
    // Copies through the constructor above, so the clone has the derived class, the tag and the
    // type code. A Clone inherited from the base could not produce a TaggedPolyline.
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<TaggedPolyline>(*this); }
};

// Inserts the clicked point itself as the new vertex, as an anchor-based
// curve does, instead of the foot on the segment.
class PointInserting : public CBreakLine {
public:
    using CBreakLine::CBreakLine;
    // HitSegment delivers the ends a and b of the segment under the point, and inserting before b
    // puts the new vertex between them. For (0, 0)-(10, 0) and the point (5, 0.3), b has index 1
    // and the list becomes (0, 0), (5, 0.3), (10, 0). Without a hit the list is left alone.
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override
    {
        TPosition2D a, b;
        if (!HitSegment(mode, point, PickAperture, a, b))
            return false;
        vertices.insert(vertices.begin() + IndexOfVertex(b), point);
        return true;
    }
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<PointInserting>(*this); }
};

// Refuses every insertion.
class NoInsertion : public CBreakLine {
public:
    using CBreakLine::CBreakLine;
    bool InsertVertex(const TDrawMode&, const TPosition2D&) override { return false; }
};

// Pick tolerance (PickAperture pixels) of 1 mm.
class PolylineBreak : public ::testing::Test {
protected:
    // Declared before mode, which gets its address in SetUp. Members are destroyed in reverse
    // order, so the canvas outlives the mode that points to it.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    // Collects the warnings raised during a test, so that a test can prove either that one came or
    // that an operation refused silently.
    platform::MessageRecorder messages;

    // With the scale 96 / 25.4 an aperture of n pixels would reach n mm; dividing by PickAperture
    // brings the editing aperture to 1 mm. The tables rely on this: (10.5, 0.5) is 0.71 mm from
    // (10, 0) and counts as near, while (5, 2) is 2 mm off the x axis and misses.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4 / PickAperture, 1.0, 100, 100, 0, 0); }
};

// ---------------------------------------------------------------------------
// Join

TEST(PolylineJoin, CasesBuildTheTableOrder)
{
    // joinCase says which ends meet, this polyline's end first: 0 first/first, 1 first/last, 2
    // last/first, 3 last/last. Cases 0 and 2 put the other's vertices behind this list, 1 and 3
    // put them in front, and cases 0 and 3 also reverse this list. The other's order is never
    // reversed.
    struct Case {
        const char* what;
        Points mine;
        Points theirs;
        int joinCase;
        bool joined;
        Points result;
    };
    // When both lists have vertices, a join drops the other's vertex at the named end and keeps
    // this one's, so a shared point appears once. No distance is checked: in "ends need not meet",
    // case 2 drops (7, 7) and runs from (1, 0) straight to (8, 8). The caller has to pick a case
    // whose ends really meet.
    const Case cases[] = {
        {"last to first", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, 2, true, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}}},
        {"first to first reverses this", {{5.0, 0.0}, {0.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, 0, true, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}}},
        {"last to last", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 5.0}, {5.0, 0.0}}, 3, true, {{5.0, 5.0}, {5.0, 0.0}, {0.0, 0.0}}},
        {"first to last", {{5.0, 0.0}, {9.0, 0.0}}, {{0.0, 0.0}, {5.0, 0.0}}, 1, true, {{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}},
        {"longer chains, case 0", {{2.0, 0.0}, {1.0, 0.0}, {0.0, 0.0}}, {{2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}}, 0, true,
         {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}}},
        {"longer chains, case 3", {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}}, {{4.0, 0.0}, {3.0, 0.0}, {2.0, 0.0}}, 3, true,
         {{4.0, 0.0}, {3.0, 0.0}, {2.0, 0.0}, {1.0, 0.0}, {0.0, 0.0}}},
        {"ends need not meet", {{0.0, 0.0}, {1.0, 0.0}}, {{7.0, 7.0}, {8.0, 8.0}}, 2, true, {{0.0, 0.0}, {1.0, 0.0}, {8.0, 8.0}}},
        {"case 4 refused", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, 4, false, {{0.0, 0.0}, {5.0, 0.0}}},
        {"case -1 refused", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, -1, false, {{0.0, 0.0}, {5.0, 0.0}}},
        {"empty this takes the other whatever the case", {}, {{1.0, 2.0}, {3.0, 4.0}}, 9, true, {{1.0, 2.0}, {3.0, 4.0}}},
        // A partner without vertices has no end to meet: refused.
        {"empty other, case 1", {{0.0, 0.0}, {5.0, 0.0}}, {}, 1, false, {{0.0, 0.0}, {5.0, 0.0}}},
        {"empty other, case 3", {{0.0, 0.0}, {5.0, 0.0}}, {}, 3, false, {{0.0, 0.0}, {5.0, 0.0}}},
        {"empty other, case 0", {{0.0, 0.0}, {5.0, 0.0}}, {}, 0, false, {{0.0, 0.0}, {5.0, 0.0}}},
        {"both empty", {}, {}, 2, false, {}},
        // A one-vertex partner is its own meeting vertex, which is dropped.
        {"one-vertex other, case 0", {{5.0, 0.0}, {0.0, 0.0}}, {{5.0, 0.0}}, 0, true, {{0.0, 0.0}, {5.0, 0.0}}},
        {"one-vertex other, case 1", {{5.0, 0.0}, {9.0, 0.0}}, {{5.0, 0.0}}, 1, true, {{5.0, 0.0}, {9.0, 0.0}}},
        {"one-vertex other, case 2", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}}, 2, true, {{0.0, 0.0}, {5.0, 0.0}}},
        {"one-vertex other, case 3", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}}, 3, true, {{5.0, 0.0}, {0.0, 0.0}}},
        {"one-vertex this, case 2", {{5.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, 2, true, {{5.0, 0.0}, {5.0, 5.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBreakLine mine(c.mine);
        // Layer 4 against the other's 7, and a colour set on this side only, so that the checks
        // below show the joined polyline keeps its own attributes.
        mine.SetPenColor(0x00FF00);
        mine.SetLayer(4);
        CBreakLine theirs(c.theirs);
        theirs.SetLayer(7);
        // Both records are taken before the call; afterwards there would be nothing left to
        // compare with.
        const QByteArray theirsBefore = Saved(theirs);
        const QByteArray mineBefore = Saved(mine);

        EXPECT_EQ(mine.JoinPolyline(&theirs, c.joinCase), c.joined);
        EXPECT_TRUE(HasVertices(&mine, c.result));
        EXPECT_EQ(mine.penColor, 0x00FF00u);
        EXPECT_EQ(mine.layer, 4);
        EXPECT_EQ(HexBytes(Saved(theirs)), HexBytes(theirsBefore)) << "the other is never changed";
        // A refused join must leave the whole record as it was, attributes included, which the
        // vertex comparison above cannot show.
        if (!c.joined) {
            EXPECT_EQ(HexBytes(Saved(mine)), HexBytes(mineBefore));
        }
    }
}

// A null partner is refused, but a polyline may be joined to itself. In that case the list being
// read is also the one being rewritten.
TEST(PolylineJoin, NullOtherAndJoiningItself)
{
    CBreakLine line(Points{{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}});
    const QByteArray before = Saved(line);
    EXPECT_FALSE(line.JoinPolyline(nullptr, 2));
    EXPECT_EQ(HexBytes(Saved(line)), HexBytes(before));

    // The other's vertices are copied before this list is replaced.
    EXPECT_TRUE(line.JoinPolyline(&line, 2));
    // Case 2 drops the first of the copied vertices and appends the other two, (5, 0) and (5, 5),
    // behind the original three.
    EXPECT_TRUE(HasVertices(&line, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}, {5.0, 0.0}, {5.0, 5.0}}));
    CBreakLine again(Points{{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}});
    EXPECT_TRUE(again.JoinPolyline(&again, 3));
    // Case 3 puts the copied list without its last vertex in front, (0, 0), (5, 0), and then adds
    // this list reversed: (5, 5), (5, 0), (0, 0).
    EXPECT_TRUE(HasVertices(&again, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}, {5.0, 0.0}, {0.0, 0.0}}));
}

TEST(PolylineJoin, JoinCaseWithFindsTheMeetingEnds)
{
    // expected is the number that JoinPolyline takes as its case, or -1 when no ends meet. The
    // loop feeds one method's answer to the other, so the two numberings cannot drift apart
    // unnoticed.
    struct Case {
        const char* what;
        Points mine;
        Points theirs;
        int expected;
        Points joined;
    };
    // The ends are tried in the order of the case numbers. For (0, 0)-(5, 0) and (5, 0)-(0, 0),
    // case 0 compares (0, 0) with (5, 0) and fails, case 1 compares (0, 0) with (0, 0) and is
    // returned, although case 2 would fit too. A gap of 0.00005 counts as meeting, one of 0.001
    // does not.
    const Case cases[] = {
        {"first/first", {{5.0, 0.0}, {0.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, 0, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}}},
        {"first/last", {{5.0, 0.0}, {9.0, 0.0}}, {{0.0, 0.0}, {5.0, 0.0}}, 1, {{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}},
        {"last/first", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {5.0, 5.0}}, 2, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}}},
        {"last/last", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 5.0}, {5.0, 0.0}}, 3, {{5.0, 5.0}, {5.0, 0.0}, {0.0, 0.0}}},
        {"within 1e-4", {{0.0, 0.0}, {5.0, 0.0}}, {{5.00005, 0.0}, {5.0, 5.0}}, 2, {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}}},
        {"both ends meet: the first case wins", {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {0.0, 0.0}}, 1, {{5.0, 0.0}, {0.0, 0.0}, {5.0, 0.0}}},
        {"apart", {{0.0, 0.0}, {5.0, 0.0}}, {{5.001, 0.0}, {5.0, 5.0}}, -1, {}},
        {"only an inner vertex meets", {{0.0, 0.0}, {5.0, 0.0}, {9.0, 9.0}}, {{5.0, 0.0}, {5.0, 5.0}}, -1, {}},
        // An empty polyline reports (-1, -1) as its ends; that must not meet.
        {"empty other", {{-1.0, -1.0}, {5.0, 0.0}}, {}, -1, {}},
        {"empty this", {}, {{-1.0, -1.0}, {5.0, 0.0}}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBreakLine mine(c.mine);
        const CBreakLine theirs(c.theirs);
        const int joinCase = mine.JoinCaseWith(theirs);
        EXPECT_EQ(joinCase, c.expected);
        // The rows that expect -1 have no joined list, so joining is tried only when a case was
        // found.
        if (joinCase >= 0) {
            EXPECT_TRUE(mine.JoinPolyline(&theirs, joinCase));
            EXPECT_TRUE(HasVertices(&mine, c.joined));
        }
    }
}

// ---------------------------------------------------------------------------
// Split and break

TEST(PolylineSplit, SplitAtInnerVerticesOnly)
{
    struct Case {
        Points points;
        int k;
        Points kept;
        Points piece;  // empty: no piece
    };
    // Vertex k ends the kept part and also starts the piece, so four vertices split at 2 give
    // three and two. Index 0 and the last index are refused because one part would be a single
    // vertex; -1 and an index equal to the count lie outside the list.
    const Case cases[] = {
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, 1, {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {9.0, 0.0}}},
        {{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}}, 2, {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}}, {{2.0, 0.0}, {3.0, 0.0}}},
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, 0, {{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {}},
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, 2, {{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {}},
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, -1, {{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {}},
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, 3, {{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {}},
        {{{0.0, 0.0}, {5.0, 0.0}}, 1, {{0.0, 0.0}, {5.0, 0.0}}, {}},
        {{}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << Describe(c.points).toStdString() << "at " << c.k);
        CBreakLine line(c.points);
        const std::unique_ptr<CEntity> piece = line.SplitAtVertex(c.k);
        EXPECT_TRUE(HasVertices(&line, c.kept));
        // An empty list in the table stands for a null return, not for a piece without vertices.
        if (c.piece.empty())
            EXPECT_EQ(piece, nullptr);
        else
            EXPECT_TRUE(HasVertices(piece.get(), c.piece));
    }
}

TEST_F(PolylineBreak, BreakAtVertexOrInsertedFoot)
{
    struct Case {
        const char* what;
        Points points;
        TPosition2D at;
        Points kept;
        Points piece;  // empty: null, and the polyline unchanged
    };
    // An inner vertex in reach is used as it is; otherwise a vertex is inserted at the foot, as
    // (9.6, 4) gives (10, 4). The search takes the first vertex in reach, not the nearest: (5.3,
    // 0) is 0.3 from (5, 0) and 0.2 from (5.5, 0), yet the split is at (5, 0). In reach of an end
    // vertex nothing is broken, though the point also hits the segment.
    const Case cases[] = {
        {"middle of two vertices: the foot", {{0.0, 0.0}, {10.0, 0.0}}, {5.0, 0.3}, {{0.0, 0.0}, {5.0, 0.0}}, {{5.0, 0.0}, {10.0, 0.0}}},
        {"second segment", {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}, {9.6, 4.0}, {{0.0, 0.0}, {10.0, 0.0}, {10.0, 4.0}}, {{10.0, 4.0}, {10.0, 10.0}}},
        {"near an inner vertex", {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}, {10.5, 0.5}, {{0.0, 0.0}, {10.0, 0.0}}, {{10.0, 0.0}, {10.0, 10.0}}},
        {"first inner vertex in order", {{0.0, 0.0}, {5.0, 0.0}, {5.5, 0.0}, {9.0, 0.0}}, {5.3, 0.0}, {{0.0, 0.0}, {5.0, 0.0}},
         {{5.0, 0.0}, {5.5, 0.0}, {9.0, 0.0}}},
        {"near the first vertex", {{0.0, 0.0}, {10.0, 0.0}}, {0.9, 0.0}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
        {"near the last vertex", {{0.0, 0.0}, {10.0, 0.0}}, {9.2, 0.3}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
        {"off the polyline", {{0.0, 0.0}, {10.0, 0.0}}, {5.0, 2.0}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
        {"one vertex", {{3.0, 3.0}}, {3.0, 3.0}, {{3.0, 3.0}}, {}},
        {"empty", {}, {0.0, 0.0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBreakLine line(c.points);
        const QByteArray before = Saved(line);
        const std::unique_ptr<CEntity> piece = line.BreakAt(mode, c.at);
        if (c.piece.empty()) {
            EXPECT_EQ(piece, nullptr);
            // The byte comparison also catches a vertex that was inserted before the break was
            // given up.
            EXPECT_EQ(HexBytes(Saved(line)), HexBytes(before));
        } else {
            EXPECT_TRUE(HasVertices(piece.get(), c.piece));
            EXPECT_TRUE(HasVertices(&line, c.kept));
        }
    }
    // The recorder spans all the rows, so one check at the end covers them. BreakAt refuses
    // without a warning even for one vertex or none, unlike BreakBetween.
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PolylineBreak, BreakAtFollowsTheDerivedInsertion)
{
    // The derived class inserts the clicked point, so the split is there and
    // not at the foot.
    PointInserting anchor(Points{{0.0, 0.0}, {10.0, 0.0}});
    const std::unique_ptr<CEntity> piece = anchor.BreakAt(mode, TPosition2D(5.0, 0.3));
    // The cast succeeds only if the piece was created as the derived class. It looks at the raw
    // pointer, so piece stays the owner.
    ASSERT_NE(dynamic_cast<PointInserting*>(piece.get()), nullptr);
    // The y of 0.3 tells the two ways apart: a split at the foot would leave 0 here and at the
    // start of the piece.
    EXPECT_TRUE(HasVertices(&anchor, {{0.0, 0.0}, {5.0, 0.3}}));
    EXPECT_TRUE(HasVertices(piece.get(), {{5.0, 0.3}, {10.0, 0.0}}));

    // A refused insertion gives no break and no change.
    NoInsertion refusing(Points{{0.0, 0.0}, {10.0, 0.0}});
    const QByteArray before = Saved(refusing);
    EXPECT_EQ(refusing.BreakAt(mode, TPosition2D(5.0, 0.3)), nullptr);
    EXPECT_EQ(HexBytes(Saved(refusing)), HexBytes(before));
}

TEST_F(PolylineBreak, BreakBetweenCutsOutTheVerticesBetween)
{
    const Points five{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}};
    struct Case {
        const char* what;
        TPosition2D p1, p2;
        Points kept;
        Points piece;  // empty: null
    };
    // Both points must match a vertex within 1e-4, in either order. For (3, 0) and (1, 0) the
    // polyline keeps vertices 0 to 1 and the piece gets 3 to 4, so vertex 2 is lost. If the front
    // part would be a single vertex, the polyline itself becomes the back part and no piece is
    // returned, so a caller cannot assume that its start survives. Equal points lose nothing,
    // since both parts keep that vertex.
    const Case cases[] = {
        {"both sides", {3.0, 0.0}, {1.0, 0.0}, {{0.0, 0.0}, {1.0, 0.0}}, {{3.0, 0.0}, {4.0, 0.0}}},
        {"same the other way round", {1.0, 0.0}, {3.0, 0.0}, {{0.0, 0.0}, {1.0, 0.0}}, {{3.0, 0.0}, {4.0, 0.0}}},
        {"first side too short: keeps the second", {0.0, 0.0}, {3.0, 0.0}, {{3.0, 0.0}, {4.0, 0.0}}, {}},
        {"second side too short", {1.0, 0.0}, {4.0, 0.0}, {{0.0, 0.0}, {1.0, 0.0}}, {}},
        {"first and last: unchanged", {0.0, 0.0}, {4.0, 0.0}, five, {}},
        {"equal points split there", {2.0, 0.0}, {2.0, 0.0}, {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}}, {{2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}}},
        {"within 1e-4 of a vertex", {1.00005, 0.0}, {3.0, 0.00005}, {{0.0, 0.0}, {1.0, 0.0}}, {{3.0, 0.0}, {4.0, 0.0}}},
        {"a point that is no vertex", {1.0, 0.0}, {2.5, 0.0}, five, {}},
        {"pick tolerance is not enough", {1.0, 0.0}, {3.001, 0.0}, five, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBreakLine line(five);
        const std::unique_ptr<CEntity> piece = line.BreakBetween(mode, c.p1, c.p2);
        EXPECT_TRUE(HasVertices(&line, c.kept));
        if (c.piece.empty())
            EXPECT_EQ(piece, nullptr);
        else
            EXPECT_TRUE(HasVertices(piece.get(), c.piece));
    }
    EXPECT_TRUE(messages.Messages().empty()) << "a missing vertex is refused silently";
}

TEST_F(PolylineBreak, BreakBetweenWarnsBelowThreeVertices)
{
    // In the first list both points are vertices, so only the count can be the reason for the
    // refusal.
    for (const Points& points : {Points{{0.0, 0.0}, {1.0, 0.0}}, Points{{0.0, 0.0}}, Points{}}) {
        SCOPED_TRACE(Describe(points).toStdString());
        // The recorder belongs to the fixture and lives through the loop. Clearing it makes the
        // expected count of one hold for this polyline alone.
        messages.Clear();
        CBreakLine line(points);
        const QByteArray before = Saved(line);
        EXPECT_EQ(line.BreakBetween(mode, TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0)), nullptr);
        EXPECT_EQ(HexBytes(Saved(line)), HexBytes(before));
        // An ASSERT, because the next line reads element 0 and must not run on an empty list.
        ASSERT_EQ(messages.Messages().size(), 1u);
        const platform::MessageRequest& m = messages.Messages()[0];
        EXPECT_EQ(m.text, QStringLiteral("折线节点数太少，不能打断!"));
        EXPECT_EQ(m.caption, QStringLiteral("警告"));
        EXPECT_EQ(m.icon, platform::MessageIcon::Warning);
        EXPECT_EQ(m.buttons, platform::MessageButtons::Ok);
    }
}

TEST_F(PolylineBreak, PiecesKeepTheDerivedClassAndAttributes)
{
    // Builds a fresh polyline for each operation, since each one shortens the object it works on.
    // TaggedPolyline declares a copy constructor and so has no implicit move; the return is either
    // elided or goes through that copy, which keeps the tag and the code.
    auto make = [] {
        TaggedPolyline line(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}}, 42);
        line.SetPenColor(0x123456);
        line.SetLayer(5);
        line.SetName(QStringLiteral("墙"));
        return line;
    };
    auto expectTagged = [](const CEntity* piece, const Points& points) {
        const auto* tagged = dynamic_cast<const TaggedPolyline*>(piece);
        // This ASSERT leaves only the lambda, not the test, so the operations after it are still
        // checked.
        ASSERT_NE(tagged, nullptr);
        EXPECT_EQ(tagged->tag, 42);
        EXPECT_EQ(tagged->GetTypeId(), 22);
        EXPECT_EQ(tagged->penColor, 0x123456u);
        EXPECT_EQ(tagged->layer, 5);
        EXPECT_EQ(tagged->name, QStringLiteral("墙"));
        EXPECT_TRUE(HasVertices(piece, points));
    };

    TaggedPolyline atVertex = make();
    // The point is about 0.28 mm from the inner vertex (10, 0), so the split is made there and no
    // vertex is inserted.
    std::unique_ptr<CEntity> piece = atVertex.BreakAt(mode, TPosition2D(10.2, 0.2));
    expectTagged(piece.get(), {{10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}});

    TaggedPolyline onSegment = make();
    // Here no vertex is in reach, so (15, 10) is inserted on the last segment and becomes the end
    // of one part and the start of the other.
    piece = onSegment.BreakAt(mode, TPosition2D(15.0, 10.4));
    expectTagged(piece.get(), {{15.0, 10.0}, {20.0, 10.0}});
    EXPECT_TRUE(HasVertices(&onSegment, {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {15.0, 10.0}}));

    TaggedPolyline between = make();
    // The two points are neighbouring vertices, so no vertex is dropped, only the segment between
    // them.
    piece = between.BreakBetween(mode, TPosition2D(10.0, 0.0), TPosition2D(10.0, 10.0));
    expectTagged(piece.get(), {{10.0, 10.0}, {20.0, 10.0}});
    EXPECT_EQ(between.tag, 42);

    TaggedPolyline split = make();
    piece = split.SplitAtVertex(2);
    expectTagged(piece.get(), {{10.0, 10.0}, {20.0, 10.0}});

    TaggedPolyline trimmed = make();
    TPosition2D pick(3.0, 0.2);
    // The pick moves to (3, 0), which becomes a vertex. The stretch from there toward the target,
    // up to the next vertex (10, 0), is taken out and the rest is returned as the piece.
    piece = TrimTowardPoint(trimmed, pick, TPosition2D(8.0, 0.0), mode);
    expectTagged(piece.get(), {{10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}});
    EXPECT_TRUE(HasVertices(&trimmed, {{0.0, 0.0}, {3.0, 0.0}}));
}

// ---------------------------------------------------------------------------
// Trim toward a point

TEST_F(PolylineBreak, TrimTowardPointRemovesTheSegmentTowardTheTarget)
{
    struct Case {
        const char* what;
        Points points;
        TPosition2D pick;
        TPosition2D target;
        TPosition2D pickAfter;
        Points kept;
        Points piece;  // empty: null
    };
    // The pick moves to the foot (3, 0), and the target decides which neighbour of that new vertex
    // loses its connection: (20, 0) points to (10, 0), so (0, 0)-(3, 0) stays, and (-20, 0) keeps
    // the other side. The target (3, 20) is at right angles to the segment, so neither neighbour
    // lies toward it and both the insertion and the moved pick must be taken back.
    const Case cases[] = {
        {"toward the far end", {{0.0, 0.0}, {10.0, 0.0}}, {3.0, 0.1}, {20.0, 0.0}, {3.0, 0.0}, {{0.0, 0.0}, {3.0, 0.0}}, {}},
        {"toward the near end", {{0.0, 0.0}, {10.0, 0.0}}, {3.0, 0.1}, {-20.0, 0.0}, {3.0, 0.0}, {{3.0, 0.0}, {10.0, 0.0}}, {}},
        {"a piece after the gap", {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}, {3.0, 0.1}, {20.0, 0.0}, {3.0, 0.0}, {{0.0, 0.0}, {3.0, 0.0}},
         {{10.0, 0.0}, {10.0, 10.0}}},
        {"backward on the second segment", {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}, {10.1, 7.0}, {10.0, -50.0}, {10.0, 7.0},
         {{0.0, 0.0}, {10.0, 0.0}}, {{10.0, 7.0}, {10.0, 10.0}}},
        // Snaps only move the pick.
        {"on a vertex", {{0.0, 0.0}, {10.0, 0.0}}, {0.2, 0.1}, {20.0, 0.0}, {0.0, 0.0}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
        {"on a segment midpoint", {{0.0, 0.0}, {10.0, 0.0}}, {5.1, 0.1}, {20.0, 0.0}, {5.0, 0.0}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
        // Refusals leave the entity and the pick as they were.
        {"off the polyline", {{0.0, 0.0}, {10.0, 0.0}}, {3.0, 4.0}, {20.0, 0.0}, {3.0, 4.0}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
        {"no neighbour toward the target", {{0.0, 0.0}, {10.0, 0.0}}, {3.0, 0.1}, {3.0, 20.0}, {3.0, 0.1}, {{0.0, 0.0}, {10.0, 0.0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBreakLine line(c.points);
        // A copy, since the call rewrites its pick argument and the table is const.
        TPosition2D pick = c.pick;
        const std::unique_ptr<CEntity> piece = TrimTowardPoint(line, pick, c.target, mode);
        EXPECT_NEAR(pick.x, c.pickAfter.x, 1e-6);
        EXPECT_NEAR(pick.y, c.pickAfter.y, 1e-6);
        EXPECT_TRUE(HasVertices(&line, c.kept));
        // Null has three meanings here: nothing was left behind the gap, the pick was only
        // snapped, or the call refused. The pick and the kept vertices above tell them apart.
        if (c.piece.empty())
            EXPECT_EQ(piece, nullptr);
        else
            EXPECT_TRUE(HasVertices(piece.get(), c.piece));
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PolylineBreak, TrimTowardPointRefusalLeavesTheRecordAlone)
{
    CBreakLine line(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    line.SetPenColor(0xABCDEF);
    const QByteArray before = Saved(line);
    TPosition2D pick(3.0, 0.1);
    EXPECT_EQ(TrimTowardPoint(line, pick, TPosition2D(3.0, -20.0), mode), nullptr);
    EXPECT_EQ(HexBytes(Saved(line)), HexBytes(before)) << "no vertex left behind at (3, 0)";

    // Not of the polyline family: nothing happens.
    CLine segment(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    const QByteArray lineBefore = Saved(segment);
    // Set again so that the checks below do not depend on what the earlier refusal did to the
    // pick.
    pick = TPosition2D(3.0, 0.1);
    EXPECT_EQ(TrimTowardPoint(segment, pick, TPosition2D(20.0, 0.0), mode), nullptr);
    EXPECT_EQ(HexBytes(Saved(segment)), HexBytes(lineBefore));
    // Compared exactly and not within a tolerance, because this refusal must leave the pick
    // untouched.
    EXPECT_EQ(pick.x, 3.0);
    EXPECT_EQ(pick.y, 0.1);
}

TEST(PolylineNeighbours, CollectNeighboursOfEveryEqualVertex)
{
    struct Case {
        Points points;
        TPosition2D at;
        Points expected;
    };
    // In the closed chain (0, 0) is both the first and the last vertex, so the neighbours of both
    // places are collected: (5, 0) after the first and (5, 5) before the last. An end vertex of an
    // open chain has one neighbour, a lone vertex none.
    const Case cases[] = {
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {5.0, 0.0}, {{0.0, 0.0}, {9.0, 0.0}}},
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {0.0, 0.00005}, {{5.0, 0.0}}},
        {{{0.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}}, {9.0, 0.0}, {{5.0, 0.0}}},
        {{{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}, {0.0, 0.0}}, {0.0, 0.0}, {{5.0, 0.0}, {5.0, 5.0}}},
        {{{0.0, 0.0}, {5.0, 0.0}}, {7.0, 7.0}, {}},
        {{{0.0, 0.0}}, {0.0, 0.0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.points).toStdString());
        const CBreakLine line(c.points);
        // Starts with an entry of its own, so that a method that clears the list is found out.
        std::vector<TPosition2D> out{{-9.0, -9.0}};
        line.CollectNeighbours(c.at, out);
        Points expected{{-9.0, -9.0}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // Wrapped in a polyline only because HasVertices compares entities.
        CBreakLine got(out);
        EXPECT_TRUE(HasVertices(&got, expected)) << "appended after what was there";
    }
}

}  // namespace
