/*
 * Checks the rounding of corners on polylines, polygons and Bezier curves, given two tangent
 * points and a point on the arc. On success Fillet returns new pieces, with the arc second, after
 * the part in front of it. A polyline or Bezier curve is itself trimmed to match the first piece,
 * while a polygon stays as it was. A refusal returns no pieces and must leave the saved record
 * unchanged, which the tests check byte for byte. The fixture supplies a draw mode with a pick
 * tolerance in millimetres and records user messages, so that silence can be checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/entity.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"
#include "test_support.h"

using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;
using Pieces = std::vector<std::unique_ptr<CEntity>>;

QString Describe(const Points& points)
{
    QString text;
    for (const TPosition2D& p : points)
        text += QStringLiteral("(%1, %2) ").arg(p.x).arg(p.y);
    return text;
}

// Each axis has its own limit of 1e-6, which absorbs the rounding in points projected onto a
// segment.
bool Near(const TPosition2D& a, const TPosition2D& b)
{
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6;
}

::testing::AssertionResult SamePoints(const Points& actual, const Points& expected)
{
    // Comparing the sizes first keeps actual[i] in range, and the loop ends at the first point
    // that differs.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        same = Near(actual[i], expected[i]);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "has " << Describe(actual).toStdString() << "expected "
                                         << Describe(expected).toStdString();
}

// One expected piece: an arc (start, end, point on it) or a polyline.
struct Piece {
    bool arc;
    Points points;
};

Piece Arc(TPosition2D s, TPosition2D e, TPosition2D on) { return {true, {s, e, on}}; }
Piece Chain(Points p) { return {false, std::move(p)}; }

// The pieces in order, each of the right kind with the right points.
void ExpectPieces(const Pieces& actual, const std::vector<Piece>& expected, const char* what)
{
    // A failed ASSERT leaves this helper but not the calling test, so callers that index the
    // pieces afterwards check the size again themselves.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NE(actual[i], nullptr) << what << " piece " << i;
        if (expected[i].arc) {
            const auto* arc = dynamic_cast<const CArc*>(actual[i].get());
            ASSERT_NE(arc, nullptr) << what << " piece " << i << " is no arc";
            EXPECT_TRUE(SamePoints({arc->start, arc->end, arc->onArc}, expected[i].points))
                << what << " arc " << i;
        } else {
            // The cast lets subclasses through, Bezier pieces among them, so tests that care about
            // the exact class check it separately.
            const auto* line = dynamic_cast<const CBreakLine*>(actual[i].get());
            ASSERT_NE(line, nullptr) << what << " piece " << i << " is no polyline";
            EXPECT_TRUE(SamePoints(line->vertices, expected[i].points)) << what << " piece " << i;
        }
    }
}

// The record as a hex dump, for byte-for-byte comparisons.
std::string Saved(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return HexBytes(out.Buffer()).toStdString();
}

// A derived polyline with a field of its own: the pieces must keep it.
class TaggedPolyline : public CBreakLine {
public:
    int tag = 0;

    TaggedPolyline(Points points, int t) : CBreakLine(std::move(points)), tag(t) { SetTypeId(22); }
    TaggedPolyline(const TaggedPolyline& other) : CBreakLine(other), tag(other.tag)
    {
        SetTypeId(other.GetTypeId());
    }
    // Fillet knows nothing of this class, so a piece can come out as a TaggedPolyline with its tag
    // through this virtual copy.
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<TaggedPolyline>(*this); }
};

// The scale that makes the pick tolerance (PickAperture at 96 dpi) `mm`.
double ScaleForTolerance(double mm)
{
    // At scale 1 a pixel is 25.4 / 96 mm wide, so PickAperture pixels cover PickAperture * 25.4 /
    // 96 * scale mm. This is that equation solved for the scale; a tolerance of 3 mm therefore
    // needs three times the scale of 1 mm.
    return mm * 96 / 25.4 / PickAperture;
}

// Each test gets a new fixture, so messages and tolerance never carry over from one test to the
// next.
class Fillet : public ::testing::Test {
protected:
    // The mode is given a pointer to this canvas. Members are destroyed in reverse order, so
    // declaring the canvas first keeps it alive longer than the mode.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    platform::MessageRecorder messages;

    void SetUp() override { UseTolerance(1.0); }
    // Initialises the whole mode again, so a test may call it repeatedly and the last tolerance
    // applies.
    void UseTolerance(double mm) { mode.Init(&canvas, DrawNormal, ScaleForTolerance(mm), 1.0, 100, 100, 0, 0); }
};

// The expected arcs carry this point unchanged wherever the tangent points lie, so it need not sit
// on a circle that touches the segments.
const TPosition2D kBulge(8.0, 2.0);

// ---------------------------------------------------------------------------
// Polyline

TEST_F(Fillet, PolylineCornersAreCutAndBridgedByTheArc)
{
    // "trimmed" is what the polyline itself holds after the call. In each row it equals the first
    // piece, but it is checked separately because the two are different objects.
    struct Case {
        const char* what;
        Points start;
        TPosition2D t1, t2;
        Points trimmed;
        std::vector<Piece> pieces;
    };
    // The square repeats its first vertex at the end, which is how a polyline closes; the corner
    // and the stair are open.
    const Points corner{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}};
    const Points square{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}};
    const Points stair{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}, {20.0, 20.0}};
    // In the first row (5, 0) and (10, 5) become vertices, the corner (10, 0) between them drops
    // out and the arc takes its place. Reversed picks swap the arc's start and end but not the
    // order of the chains. When the picks fall on the first and last segment of a longer chain,
    // the ends go instead: the square with (3, 0) and (0, 3) loses (0, 0) at both ends and stays
    // one chain, so there are two pieces and not three.
    const Case cases[] = {
        // Three vertices: one corner; the ends stay even though the tangent
        // points lie on the first and last segment.
        {"open corner", corner, {5.0, 0.0}, {10.0, 5.0}, {{0.0, 0.0}, {5.0, 0.0}},
         {Chain({{0.0, 0.0}, {5.0, 0.0}}), Arc({5.0, 0.0}, {10.0, 5.0}, kBulge), Chain({{10.0, 5.0}, {10.0, 10.0}})}},
        {"tangent points picked in reverse", corner, {10.0, 5.0}, {5.0, 0.0}, {{0.0, 0.0}, {5.0, 0.0}},
         {Chain({{0.0, 0.0}, {5.0, 0.0}}), Arc({10.0, 5.0}, {5.0, 0.0}, kBulge), Chain({{10.0, 5.0}, {10.0, 10.0}})}},
        {"picks off the segments move to their feet", corner, {5.0, 0.6}, {9.4, 5.0}, {{0.0, 0.0}, {5.0, 0.0}},
         {Chain({{0.0, 0.0}, {5.0, 0.0}}), Arc({5.0, 0.0}, {10.0, 5.0}, kBulge), Chain({{10.0, 5.0}, {10.0, 10.0}})}},
        {"picks near vertices snap onto them", stair, {10.3, 0.2}, {9.8, 9.7}, {{0.0, 0.0}, {10.0, 0.0}},
         {Chain({{0.0, 0.0}, {10.0, 0.0}}), Arc({10.0, 0.0}, {10.0, 10.0}, kBulge), Chain({{10.0, 10.0}, {20.0, 10.0}, {20.0, 20.0}})}},
        {"closed chain at its ends", square, {3.0, 0.0}, {0.0, 3.0},
         {{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}},
         {Chain({{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}}), Arc({3.0, 0.0}, {0.0, 3.0}, kBulge)}},
        {"closed chain, picks reversed", square, {0.0, 3.0}, {3.0, 0.0},
         {{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}},
         {Chain({{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}}), Arc({0.0, 3.0}, {3.0, 0.0}, kBulge)}},
        {"closed chain, inner corner", square, {10.0, 7.0}, {7.0, 10.0},
         {{0.0, 0.0}, {10.0, 0.0}, {10.0, 7.0}},
         {Chain({{0.0, 0.0}, {10.0, 0.0}, {10.0, 7.0}}), Arc({10.0, 7.0}, {7.0, 10.0}, kBulge),
          Chain({{7.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}})}},
        // The end rule does not ask whether the ends meet.
        {"open chain on its first and last segment", {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 1.0}},
         {3.0, 0.0}, {0.0, 3.0}, {{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}},
         {Chain({{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}}), Arc({3.0, 0.0}, {0.0, 3.0}, kBulge)}},
    };
    for (const Case& c : cases) {
        CBreakLine line(c.start);
        // Colour and layer are set so that a copy of this polyline can be told from a newly made
        // default one.
        line.SetPenColor(platform::TColor(0x0000ff));
        line.SetLayer(4);
        const Pieces pieces = line.Fillet(mode, c.t1, c.t2, kBulge);
        EXPECT_TRUE(SamePoints(line.vertices, c.trimmed)) << c.what;
        ExpectPieces(pieces, c.pieces, c.what);
        if (pieces.size() < 2)
            continue;
        // Polyline pieces are copies of this polyline; the arc is a new default arc.
        for (const std::unique_ptr<CEntity>& piece : pieces) {
            // The comparison is limited to the base attributes, because the chain behind the arc
            // has other vertices than the trimmed polyline.
            if (dynamic_cast<const CBreakLine*>(piece.get())) {
                EXPECT_TRUE(piece->CEntity::IsEqual(line)) << c.what;
            }
        }
        const auto* arc = dynamic_cast<const CArc*>(pieces[1].get());
        ASSERT_NE(arc, nullptr);
        // An arc built directly from the same three points must be equal, which shows that the
        // colour and layer set above do not reach it.
        EXPECT_TRUE(arc->IsEqual(CArc(arc->start, arc->end, arc->onArc))) << c.what;
        EXPECT_NE(pieces[0].get(), static_cast<CEntity*>(&line));
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Fillet, PolylinePiecesKeepADerivedClassAndItsFields)
{
    TaggedPolyline line({{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}, 7);
    const Pieces pieces = line.Fillet(mode, TPosition2D(5.0, 0.0), TPosition2D(10.0, 5.0), kBulge);
    ASSERT_EQ(pieces.size(), 3u);
    // Pieces 0 and 2 are the chains on either side; piece 1 is the arc and has no tag.
    for (const std::size_t i : {0u, 2u}) {
        const auto* tagged = dynamic_cast<const TaggedPolyline*>(pieces[i].get());
        ASSERT_NE(tagged, nullptr) << i;
        EXPECT_EQ(tagged->tag, 7) << i;
        EXPECT_EQ(tagged->GetTypeId(), 22) << i;
    }
}

TEST_F(Fillet, RefusalsLeaveThePolylineAsItWas)
{
    struct Case {
        const char* what;
        Points start;
        TPosition2D t1, t2;
    };
    const Points corner{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}};
    // With the tolerance at 1 mm, (5, 3) lies 3 mm off the first segment and (8.9, 5) lies 1.1 mm
    // off the second. In the vertex row both picks are about 0.36 mm from (10, 0) and snap onto
    // it; in the foot row both drop onto (5, 0). Either way the tangent points coincide.
    const Case cases[] = {
        {"first tangent point away", corner, {5.0, 3.0}, {10.0, 5.0}},
        // The vertex inserted for the first point must not stay.
        {"second tangent point away", corner, {5.0, 0.0}, {20.0, 20.0}},
        {"just beyond the pick tolerance", corner, {5.0, 0.0}, {8.9, 5.0}},
        // An arc from a point back to itself rounds nothing.
        {"both picks on one vertex", corner, {10.3, 0.2}, {9.8, -0.3}},
        {"both picks at one foot", corner, {5.0, 0.5}, {5.0, -0.5}},
        {"one vertex", {{1.0, 1.0}}, {1.0, 1.0}, {1.0, 1.0}},
        {"empty", {}, {0.0, 0.0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        CBreakLine line(c.start);
        // The saved record covers vertices and attributes together, so a vertex inserted and not
        // taken out again would change it.
        const std::string before = Saved(line);
        EXPECT_TRUE(line.Fillet(mode, c.t1, c.t2, kBulge).empty()) << c.what;
        EXPECT_EQ(Saved(line), before) << c.what;
    }
    // Refusals are silent.
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Fillet, ACornerOfAClosedTriangleLeavesTheOppositeSideAndWarnsOfTheBreak)
{
    // Tangent points on the two inner vertices of a closed triangle: the ends
    // go, two vertices remain and the break between them is refused with its
    // warning; the side and the arc are still the result.
    CBreakLine line(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 0.0}});
    // Both picks are about 0.36 mm from their vertices and snap onto them, so no vertex is
    // inserted and the chain goes from four vertices to two.
    const Pieces pieces = line.Fillet(mode, TPosition2D(10.2, 0.3), TPosition2D(9.8, 9.7), kBulge);
    EXPECT_TRUE(SamePoints(line.vertices, {{10.0, 0.0}, {10.0, 10.0}}));
    ExpectPieces(pieces, {Chain({{10.0, 0.0}, {10.0, 10.0}}), Arc({10.0, 0.0}, {10.0, 10.0}, kBulge)}, "triangle");
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("折线节点数太少，不能打断!"));
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages.Messages()[0].icon, platform::MessageIcon::Warning);
}

TEST_F(Fillet, PolylineToleranceFollowsTheScale)
{
    const Points corner{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}};
    // 2 mm off the first segment: a refusal at a 1 mm tolerance, the foot at 3 mm.
    CBreakLine line(corner);
    // The same polyline is used for both calls, which works because the refused one leaves it
    // untouched.
    EXPECT_TRUE(line.Fillet(mode, TPosition2D(5.0, 2.0), TPosition2D(10.0, 5.0), kBulge).empty());
    UseTolerance(3.0);
    ExpectPieces(line.Fillet(mode, TPosition2D(5.0, 2.0), TPosition2D(10.0, 5.0), kBulge),
                 {Chain({{0.0, 0.0}, {5.0, 0.0}}), Arc({5.0, 0.0}, {10.0, 5.0}, kBulge),
                  Chain({{10.0, 5.0}, {10.0, 10.0}})},
                 "3 mm");
}

// ---------------------------------------------------------------------------
// Polygon

TEST_F(Fillet, PolygonCornersGiveOpenPolylinesAndTheArc)
{
    // Four vertices are enough here: the side from (0, 10) back to (0, 0) is implied, whereas the
    // polyline square has to store its first vertex twice.
    const Points square{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}};
    struct Case {
        const char* what;
        TPosition2D t1, t2;
        std::vector<Piece> pieces;
    };
    // The opened outline ends in a repeated first vertex, as in the inner corner row, where the
    // second chain runs on to (0, 0). Picks on the implied side work like those on any other: for
    // the last vertex, (3, 10) and (0, 7) enclose (0, 10), which drops out. For the first vertex
    // the picks lie on the first and the implied side, so the repeated (0, 0) goes at both ends
    // and one chain remains.
    const Case cases[] = {
        {"corner at the first vertex", {3.0, 0.0}, {0.0, 3.0},
         {Chain({{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}}), Arc({3.0, 0.0}, {0.0, 3.0}, kBulge)}},
        {"corner at the first vertex, picks reversed", {0.0, 3.0}, {3.0, 0.0},
         {Chain({{3.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 3.0}}), Arc({0.0, 3.0}, {3.0, 0.0}, kBulge)}},
        {"inner corner", {10.0, 7.0}, {7.0, 10.0},
         {Chain({{0.0, 0.0}, {10.0, 0.0}, {10.0, 7.0}}), Arc({10.0, 7.0}, {7.0, 10.0}, kBulge),
          Chain({{7.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}})}},
        {"corner at the last vertex", {3.0, 10.0}, {0.0, 7.0},
         {Chain({{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {3.0, 10.0}}), Arc({3.0, 10.0}, {0.0, 7.0}, kBulge),
          Chain({{0.0, 7.0}, {0.0, 0.0}})}},
        {"corner at the second vertex", {7.0, 0.0}, {10.0, 3.0},
         {Chain({{0.0, 0.0}, {7.0, 0.0}}), Arc({7.0, 0.0}, {10.0, 3.0}, kBulge),
          Chain({{10.0, 3.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}})}},
    };
    for (const Case& c : cases) {
        CPolygon polygon(square);
        // This colour belongs to the polygon alone; the pieces are compared with a default
        // polyline further down and must not have taken it over.
        polygon.SetPenColor(platform::TColor(0x00ff00));
        polygon.SetBrushStyle(0);
        const std::string before = Saved(polygon);
        const Pieces pieces = polygon.Fillet(mode, c.t1, c.t2, kBulge);
        ExpectPieces(pieces, c.pieces, c.what);
        // Unlike a polyline, the polygon is not trimmed on success, so its record must be the same
        // before and after.
        EXPECT_EQ(Saved(polygon), before) << c.what;
        // Never a polygon: default open polylines, which the command dresses.
        for (const std::unique_ptr<CEntity>& piece : pieces) {
            if (dynamic_cast<const CArc*>(piece.get()))
                continue;
            EXPECT_EQ(dynamic_cast<const CPolygon*>(piece.get()), nullptr) << c.what;
            EXPECT_TRUE(piece->CEntity::IsEqual(CBreakLine())) << c.what;
        }
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Fillet, PolygonRefusals)
{
    struct Case {
        const char* what;
        Points start;
        TPosition2D t1, t2;
    };
    const Points square{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}};
    // The point (5, 5) is 5 mm from each side of the square, and (3, -4) is 4 mm below the lowest
    // one, both far beyond the 1 mm tolerance.
    const Case cases[] = {
        {"second tangent point inside", square, {3.0, 0.0}, {5.0, 5.0}},
        {"first tangent point outside", square, {3.0, -4.0}, {0.0, 3.0}},
        // Too short to have a corner, even with picks on the vertices.
        {"two vertices", {{0.0, 0.0}, {10.0, 0.0}}, {0.0, 0.0}, {10.0, 0.0}},
        {"one vertex", {{1.0, 1.0}}, {1.0, 1.0}, {1.0, 1.0}},
        {"empty", {}, {0.0, 0.0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        CPolygon polygon(c.start);
        const std::string before = Saved(polygon);
        EXPECT_TRUE(polygon.Fillet(mode, c.t1, c.t2, kBulge).empty()) << c.what;
        EXPECT_EQ(Saved(polygon), before) << c.what;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// ---------------------------------------------------------------------------
// Bezier

// Three arches on the x axis, anchors at x = 0, 30, 60, 90.
const Points kArches{{0.0, 0.0},  {10.0, 10.0}, {20.0, 10.0}, {30.0, 0.0}, {40.0, 10.0},
                     {50.0, 10.0}, {60.0, 0.0},  {70.0, 10.0}, {80.0, 10.0}, {90.0, 0.0}};

TEST_F(Fillet, BezierSnapDistanceFollowsTheZoom)
{
    // Picks d mm below the anchors at 30 and 60 (off the curve, which rises
    // from both): within the pick tolerance they snap onto the anchors; else
    // the insertion refuses them (near an anchor in pixels, or off the curve).
    struct Case {
        double tolerance;  // mm
        double d;
        bool made;
    };
    // The result turns on whether d is within the tolerance. A pick 2 mm away fails at 0.5 and 1
    // mm but snaps at 3 mm, and 3.2 mm against 3 mm is a narrow miss.
    const Case cases[] = {
        {0.5, 2.0, false}, {1.0, 2.0, false}, {3.0, 2.0, true},
        {4.0, 5.0, false}, {8.0, 5.0, true},  {3.0, 3.2, false},
    };
    for (const Case& c : cases) {
        // The tolerance is set again for each row, since the mode would otherwise keep the value
        // of the row before.
        UseTolerance(c.tolerance);
        CBezierLine curve(kArches);
        curve.SetPenColor(platform::TColor(0xff0000));
        const std::string before = Saved(curve);
        const Pieces pieces = curve.Fillet(mode, TPosition2D(30.0, -c.d), TPosition2D(60.0, -c.d), kBulge);
        const std::string what = "tolerance " + std::to_string(c.tolerance) + " d " + std::to_string(c.d);
        if (!c.made) {
            EXPECT_TRUE(pieces.empty()) << what;
            EXPECT_EQ(Saved(curve), before) << what;
            continue;
        }
        // Anchors sit at the indexes 0, 3, 6 and 9, with two handles between neighbours. The head
        // is vertices 0 to 3 and the tail 6 to 9; handles 4 and 5 of the middle arch vanish, and
        // the arc from x = 30 to x = 60 replaces it.
        const Points head(kArches.begin(), kArches.begin() + 4);
        const Points tail(kArches.begin() + 6, kArches.end());
        EXPECT_TRUE(SamePoints(curve.vertices, head)) << what;
        ExpectPieces(pieces, {Chain(head), Arc({30.0, 0.0}, {60.0, 0.0}, kBulge), Chain(tail)}, what.c_str());
        if (pieces.size() != 3)
            continue;
        for (const std::size_t i : {0u, 2u}) {
            // ExpectPieces would accept a plain polyline here, so the curve class is checked as
            // well.
            ASSERT_NE(dynamic_cast<const CBezierLine*>(pieces[i].get()), nullptr) << what;
            EXPECT_TRUE(pieces[i]->CEntity::IsEqual(curve)) << what;
        }
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Fillet, BezierPicksOnTheCurveBecomeAnchors)
{
    // Tolerance 1 mm = 3.5 px: the new handles sit 1 mm right of and below
    // each new anchor, and opposite across it.
    const Points& a = kArches;
    CBezierLine curve(kArches);
    // At parameter 0.5 a cubic weighs its points 1, 3, 3, 1 over 8: x = (0 + 30 + 60 + 30) / 8 =
    // 15 and y = (0 + 30 + 30 + 0) / 8 = 7.5.
    const TPosition2D p(15.0, 7.5);   // middle of the first arch
    const TPosition2D q(45.0, 7.5);   // middle of the second
    const Pieces pieces = curve.Fillet(mode, p, q, kBulge);
    // An insertion puts handle, anchor, handle between the two handles of the arch, so p arrives
    // with (14, 8.5) before it and (16, 6.5) after it. The head ends at p and keeps the first of
    // these; the tail starts at q and keeps the second, (46, 6.5). Both keep the form of 3n + 1
    // vertices, 4 and 7, that a chain of cubics needs.
    const Points head{a[0], a[1], {14.0, 8.5}, p};
    const Points tail{q, {46.0, 6.5}, a[5], a[6], a[7], a[8], a[9]};
    EXPECT_TRUE(SamePoints(curve.vertices, head));
    ExpectPieces(pieces, {Chain(head), Arc(p, q, kBulge), Chain(tail)}, "on the curve");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Fillet, BezierRefusalsLeaveTheCurveAsItWas)
{
    struct Case {
        const char* what;
        TPosition2D t1, t2;
    };
    // The handle picks are about 0.36 mm from (10, 10) and 0.28 mm from (50, 10), within the
    // tolerance. In the last row both picks lie within 0.5 mm of the anchor (30, 0) and would give
    // an arc without length.
    const Case cases[] = {
        // Near a handle but not an anchor: the insertion refuses it.
        {"first pick on a handle", {10.3, 9.8}, {60.0, 0.0}},
        // The anchor inserted for the first pick must not stay.
        {"second pick away", {15.0, 7.5}, {45.0, -20.0}},
        {"second pick near a handle", {15.0, 7.5}, {50.2, 10.2}},
        {"both picks on one anchor", {30.2, 0.3}, {29.7, -0.4}},
    };
    for (const Case& c : cases) {
        CBezierLine curve(kArches);
        const std::string before = Saved(curve);
        EXPECT_TRUE(curve.Fillet(mode, c.t1, c.t2, kBulge).empty()) << c.what;
        EXPECT_EQ(Saved(curve), before) << c.what;
    }
    // A curve without vertices has nothing to snap to or to split; the call must return no pieces
    // and add no vertex.
    CBezierLine empty;
    EXPECT_TRUE(empty.Fillet(mode, TPosition2D(0.0, 0.0), TPosition2D(0.0, 0.0), kBulge).empty());
    EXPECT_EQ(empty.VertexCount(), 0);
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
