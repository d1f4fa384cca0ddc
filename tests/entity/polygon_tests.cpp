/*
 * Checks the closed polygon entity, type code 13, against the open polyline whose vertices,
 * attributes and record it shares; what it adds is a closing segment from the last vertex back to
 * the first. The tests go from construction and file records through conversion, picking,
 * snapping, vertex edits and transforms to drawing and very short vertex lists. Two fixtures tie a
 * canvas to a draw mode at one pixel per millimetre, so distances in the case tables can be read
 * as pixels. Output points usually start at (-7, -7), which shows whether a miss has written to
 * them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "platform/read_error.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;

// Copies the point first, so a call passed as the argument runs once although two coordinates are
// compared. The do/while makes the macro a single statement, which the unbraced for loops below
// depend on.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-6) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-6) << (what); \
    } while (0)

// Takes the polyline type, so polygons and polylines are compared by the same code.
void ExpectVertices(const CBreakLine& line, const Points& expected, const char* what)
{
    // The count must match before the loop, or the loop could index past the end of a shorter
    // vertex list. A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(line.VertexCount(), static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_POINT_NEAR(line.vertices[i], expected[i].x, expected[i].y, what);
}

// Accepts a QString because the expected records are joined from several pieces. The Latin-1
// temporary lives until the end of the full expression, so its data pointer stays valid during the
// call.
QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// The square P0 (0, 0), P1 (40, 0), P2 (40, 40), P3 (0, 40): its closing
// segment P3 -> P0 is the left side x = 0.
const Points kSquare{{0.0, 0.0}, {40.0, 0.0}, {40.0, 40.0}, {0.0, 40.0}};

// At 96 dpi with this scale a device pixel is a millimetre and an aperture
// of n pixels a tolerance of n mm (PickAperture: 3.5 mm).
class PolygonPick : public ::testing::Test {
protected:
    // Declared before the mode that is initialised with its address, so the canvas is destroyed
    // after the mode.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    CPolygon square{kSquare};

    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

// ---------------------------------------------------------------------------
// Construction, copies, factory

TEST(Polygon, DefaultsCopiesAndFactory)
{
    const CPolygon empty;
    EXPECT_EQ(empty.GetTypeId(), 13);
    EXPECT_EQ(empty.name, QStringLiteral("多边形"));
    EXPECT_EQ(empty.brushStyle, 1);
    EXPECT_EQ(empty.penWidth, 1);
    EXPECT_EQ(empty.VertexCount(), 0);

    CPolygon source(kSquare);
    EXPECT_EQ(source.GetTypeId(), 13);
    ExpectVertices(source, kSquare, "constructed");
    // Changed from the default name, so the checks below can tell a copied name from one that a
    // constructor has set again.
    source.SetName(QStringLiteral("用户改的名"));
    source.SetPenColor(0x00FF00);
    {
        // The local owner of the brush ends with this block. The checks after it therefore need an
        // entity that does not depend on this pointer.
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        source.SetCustomBrush(brush.get());
    }
    const std::unique_ptr<CEntity> cloned = source.Clone();
    const CPolygon copied(source);
    // The clone and the copy-constructed polygon go through the same checks, so the two ways of
    // copying cannot drift apart.
    const CEntity* const copies[] = {cloned.get(), &copied};
    for (const CEntity* e : copies) {
        // Clone returns a plain CEntity pointer; the cast proves that the object behind it is
        // still a polygon and was not cut down to its base.
        ASSERT_NE(dynamic_cast<const CPolygon*>(e), nullptr);
        EXPECT_EQ(e->GetTypeId(), 13);
        EXPECT_EQ(e->name, QStringLiteral("用户改的名"));
        EXPECT_TRUE(e->IsEqual(source));
        ASSERT_NE(e->GetCustomBrush(), nullptr);
        // Different addresses: a copy has to hold a brush of its own and not share the source's
        // pointer.
        EXPECT_NE(e->GetCustomBrush(), source.GetCustomBrush());
    }

    // The same vertices and attributes as a polyline are not equal: the
    // type codes differ.
    CBreakLine asPolyline(kSquare);
    // With the attributes copied, the type code (9 against 13) is what is left to differ. Equality
    // is asked from both sides because each object answers for itself.
    asPolyline.CopyAttributes(source);
    EXPECT_FALSE(source.IsEqual(asPolyline));
    EXPECT_FALSE(asPolyline.IsEqual(source));

    // Fractions, a negative value and a layer other than the default make a swapped or dropped
    // field visible after the round trip.
    CPolygon sample(Points{{1.5, -2.0}, {3.0, 4.0}, {-7.25, 0.0}});
    sample.SetLayer(2);
    ExpectFactoryAndListRoundTrip(13, QStringLiteral("多边形"), sample);
}

// ---------------------------------------------------------------------------
// Record: the polyline record under code 13

// typeId 13, pen colour 0x0000FF, pen style 0, width 1, brush 1, brush colour
// 0, layer 3.
const char* const kFields = "0d000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// "多边形" as a text record.
const char* const kName = "03000000 1a59 b98f 625f 0000";
// Count 3: (1.5, -2), (3, 4), (0, 0).
const char* const kVertices =
    "03000000 000000000000f83f 00000000000000c0 0000000000000840 0000000000001040 0000000000000000 "
    "0000000000000000";

// Must stay in step with kFields and kVertices above. For example, pen colour 0x0000FF is stored
// low byte first as ff000000 and layer 3 as 03000000, so a change here needs the same change in
// the hex.
CPolygon SamplePolygon()
{
    CPolygon polygon(Points{{1.5, -2.0}, {3.0, 4.0}, {0.0, 0.0}});
    polygon.SetPenColor(0x0000FF);
    polygon.SetLayer(3);
    return polygon;
}

TEST(PolygonRecord, BytesUnderTheTypeCodeAndRoundTrip)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, SamplePolygon());
    // The type code appears twice: once in front of the record, where the reader picks the class,
    // and again as the first of kFields. Between them stand the two marker words and the name; a
    // zero word separates the fields from the vertices.
    const QString expected = QStringLiteral("0d000000 ffffffff feffffff ") + kName + " " + kFields + " 00000000 " +
                             kVertices;
    // Both sides pass through HexBytes, so the spaces in the literals do not matter and a mismatch
    // is printed as readable hex.
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));

    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_NE(dynamic_cast<CPolygon*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(SamplePolygon()));
    // Writing the entity that was read must give the same bytes again; this catches a field that
    // IsEqual might not compare.
    platform::BinaryWriter again;
    WriteEntityWithType(again, *read);
    EXPECT_EQ(HexBytes(again.Buffer()), HexBytes(out.Buffer()));

    // The older record without the polyline marker reads the same.
    platform::BinaryReader older(Hex(QStringLiteral("0d000000 06000000 b6e0 b1df d0ce ") + kFields + " " + kVertices));
    const std::unique_ptr<CEntity> old = ReadEntityWithType(older);
    EXPECT_TRUE(older.AtEnd());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetTypeId(), 13);
    EXPECT_EQ(old->name, QStringLiteral("多边形"));
    EXPECT_TRUE(old->IsEqual(SamplePolygon()));
}

TEST(PolygonRecord, DamagedCountsAndCutRecordsAreReadErrors)
{
    // Starts without the leading type code, because Load is called directly and that code belongs
    // to WriteEntityWithType and ReadEntityWithType.
    const QString head = QStringLiteral("ffffffff feffffff ") + kName + " " + kFields + " 00000000 ";
    // The first two counts are negative as signed 32-bit values and huge as unsigned ones. The
    // third is merely one too many: four vertices need 64 bytes of coordinates and 48 follow.
    for (const char* count : {"ffffffff", "00000080", "04000000"}) {
        // mid(8) drops the eight hex digits of the real count, 3, so that the damaged count takes
        // their place in front of unchanged coordinates.
        platform::BinaryReader in(Hex(head + count + QString::fromLatin1(kVertices).mid(8)));
        CPolygon polygon;
        EXPECT_THROW(polygon.Load(in), platform::ReadError) << count;
    }
    platform::BinaryWriter out;
    SamplePolygon().Save(out);
    // Tries every proper prefix, from no bytes up to one byte short, so each field of the record
    // is cut at least once. The full length is left out because it is a valid record.
    for (qsizetype n = 0; n < out.Buffer().size(); ++n) {
        platform::BinaryReader in(out.Buffer().left(n));
        CPolygon polygon;
        EXPECT_THROW(polygon.Load(in), platform::ReadError) << n << " bytes";
    }
}

// ---------------------------------------------------------------------------
// Conversions

TEST(PolygonConversion, ClosingAPolylineKeepsItsAttributesAndNamesThePolygon)
{
    // Three vertices are the fewest that ToPolygon accepts; the lists of two, one and none at the
    // end of this test give null.
    CBreakLine open(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    open.SetName(QStringLiteral("用户改的名"));
    open.SetPenColor(0x00FF00);
    open.SetPenStyle(2);
    open.SetLayer(7);
    open.SetBrushStyle(0);
    {
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        open.SetCustomBrush(brush.get());
    }
    const std::unique_ptr<CPolygon> closed = ToPolygon(open);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->GetTypeId(), 13);
    // The user's name is not carried over: the result has the polygon's default name, while
    // colour, pen style, layer, brush style and custom brush come from the polyline.
    EXPECT_EQ(closed->name, QStringLiteral("多边形"));
    EXPECT_EQ(closed->penColor, 0x00FF00u);
    EXPECT_EQ(closed->penStyle, 2);
    EXPECT_EQ(closed->layer, 7);
    EXPECT_EQ(closed->brushStyle, 0);
    ASSERT_NE(closed->GetCustomBrush(), nullptr);
    EXPECT_NE(closed->GetCustomBrush(), open.GetCustomBrush());
    ExpectVertices(*closed, open.vertices, "closed");
    // The conversion builds a new entity, so the source must still be a polyline under its own
    // name.
    EXPECT_EQ(open.GetTypeId(), 9);
    EXPECT_EQ(open.name, QStringLiteral("用户改的名"));

    EXPECT_EQ(ToPolygon(CBreakLine(Points{{0.0, 0.0}, {10.0, 0.0}})), nullptr);
    EXPECT_EQ(ToPolygon(CBreakLine(Points{{0.0, 0.0}})), nullptr);
    EXPECT_EQ(ToPolygon(CBreakLine()), nullptr);
}

TEST_F(PolygonPick, OpenAtCutsTheRingAtTheSegmentUnderThePoint)
{
    square.SetPenColor(0x00FF00);
    square.SetLayer(4);
    square.SetName(QStringLiteral("用户改的名"));
    const TPosition2D &p0 = kSquare[0], &p1 = kSquare[1], &p2 = kSquare[2], &p3 = kSquare[3];
    struct Case {
        const char* what;
        TPosition2D point;
        bool opened;
        Points chain;
    };
    // Cutting the segment from Pi to the next vertex gives a chain that starts at that next
    // vertex, runs round the ring and ends at Pi, with all four vertices kept. (20, 1) lies 1 mm
    // from (P0, P1), so the chain is P1, P2, P3, P0. (40, 3) is within 3.5 mm of two segments and
    // the earlier one is cut. (2, 38) is about 2.8 mm from P3 and is refused.
    const Case cases[] = {
        {"on (P0, P1)", {20.0, 1.0}, true, {p1, p2, p3, p0}},
        {"on (P1, P2)", {41.0, 20.0}, true, {p2, p3, p0, p1}},
        {"on (P2, P3)", {20.0, 39.0}, true, {p3, p0, p1, p2}},
        {"on the closing segment", {-1.0, 20.0}, true, {p0, p1, p2, p3}},
        {"near P1 is a cut too", {40.0, 3.0}, true, {p1, p2, p3, p0}},
        {"within the tolerance of P0", {0.0, 3.0}, false, {}},
        {"within the tolerance of P3", {2.0, 38.0}, false, {}},
        {"inside", {20.0, 20.0}, false, {}},
        {"outside", {60.0, 20.0}, false, {}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CBreakLine> opened = square.OpenAt(mode, c.point);
        // OpenAt must leave the polygon as it was; the next case also starts from the same square.
        ExpectVertices(square, kSquare, c.what);
        ASSERT_EQ(opened != nullptr, c.opened) << c.what;
        if (!opened)
            continue;
        // A polygon is a polyline too, so the returned pointer type alone would not reveal a
        // result that is still closed.
        EXPECT_EQ(dynamic_cast<CPolygon*>(opened.get()), nullptr) << c.what;
        EXPECT_EQ(opened->GetTypeId(), 9) << c.what;
        EXPECT_EQ(opened->name, QStringLiteral("折线")) << c.what;
        EXPECT_EQ(opened->penColor, 0x00FF00u) << c.what;
        EXPECT_EQ(opened->layer, 4) << c.what;
        ExpectVertices(*opened, c.chain, c.what);
    }
}

// ---------------------------------------------------------------------------
// Picking and snapping

TEST_F(PolygonPick, HitTestFindsTheOutlineWithTheClosingSegmentButNotTheInterior)
{
    // The same four vertices without the closing side, so a difference between the two answers
    // comes from that side or from the aperture.
    const CBreakLine asPolyline(kSquare);
    struct Case {
        const char* what;
        TPosition2D point;
        bool polygon, polyline;
    };
    // The caller's aperture is 1 throughout: the polygon always picks at
    // 3.5 px, the polyline at what it is given.
    const Case cases[] = {
        {"inside", {20.0, 20.0}, false, false},
        {"inside, near the centre of the closing side", {5.0, 20.0}, false, false},
        {"on a chain segment", {20.0, 0.5}, true, true},
        {"on the closing segment", {0.5, 20.0}, true, false},
        {"3 mm outside the closing segment", {-3.0, 20.0}, true, false},
        {"3 mm outside a chain segment", {43.0, 20.0}, true, false},
        {"4 mm outside the closing segment", {-4.0, 20.0}, false, false},
        {"outside, off a corner", {44.0, 44.0}, false, false},
        {"far outside", {500.0, -300.0}, false, false},
    };
    // At (43, 20) the point is 3 mm off the right side: inside the polygon's fixed 3.5, outside
    // the 1 that the polyline is given. At (0.5, 20) the polyline misses because its nearest
    // segment is 20 mm away.
    for (const Case& c : cases) {
        EXPECT_EQ(square.HitTest(mode, c.point, 1.0), c.polygon) << c.what;
        EXPECT_EQ(asPolyline.HitTest(mode, c.point, 1.0), c.polyline) << c.what;
    }
}

TEST_F(PolygonPick, HitSegmentScansTheRingWithTheCallersAperture)
{
    struct Case {
        const char* what;
        TPosition2D point;
        double aperture;
        bool hit;
        TPosition2D a, b;
    };
    // Unlike HitTest, HitSegment respects the aperture passed in: the same point 3 mm outside the
    // closing side misses with 1 and hits with 3.5. At (0.5, 0.5) the first and the closing
    // segment are equally near, and the ring order decides.
    const Case cases[] = {
        {"chain segment (P1, P2)", {40.5, 20.0}, 1.0, true, kSquare[1], kSquare[2]},
        {"closing segment runs from the last vertex to the first", {0.5, 20.0}, 1.0, true, kSquare[3], kSquare[0]},
        {"at P0 the chain comes first", {0.5, 0.5}, 1.0, true, kSquare[0], kSquare[1]},
        {"3 mm off the closing segment with aperture 1", {-3.0, 20.0}, 1.0, false, {}, {}},
        {"3 mm off the closing segment with aperture 3.5", {-3.0, 20.0}, 3.5, true, kSquare[3], kSquare[0]},
        {"inside", {20.0, 20.0}, 3.5, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Preset to a point that is in none of the cases: on a miss both ends must come back
        // untouched.
        TPosition2D a(-7.0, -7.0), b(-7.0, -7.0);
        ASSERT_EQ(square.HitSegment(mode, c.point, c.aperture, a, b), c.hit) << c.what;
        const TPosition2D ea = c.hit ? c.a : TPosition2D(-7.0, -7.0);
        const TPosition2D eb = c.hit ? c.b : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(a, ea.x, ea.y, c.what);
        EXPECT_POINT_NEAR(b, eb.x, eb.y, c.what);
    }

    // Two vertices: the closing segment is the chain reversed, still tested.
    const CPolygon two(Points{{0.0, 0.0}, {40.0, 0.0}});
    EXPECT_TRUE(two.HitTest(mode, TPosition2D(20.0, 1.0), 1.0));
}

TEST_F(PolygonPick, GripsAndKeyPointsReachTheClosingMidpoint)
{
    // A flat triangle whose closing midpoint (0, 2) lies next to P0.
    const CPolygon flat(Points{{0.0, 0.0}, {10.0, 0.0}, {0.0, 4.0}});
    struct Case {
        const char* what;
        // A reference, so the cases use the fixture's square and the local triangle directly; both
        // have to outlive the table.
        const CPolygon& polygon;
        TPosition2D point;
        bool grip;
        TPosition2D at;
        bool keyPoint;
        TPosition2D keyAt;
    };
    // In the last case (0, 0.5) is 1.5 mm from the closing midpoint (0, 2) and 0.5 mm from P0,
    // both within 3.5 mm. The grip search returns the midpoint and the key point snap the vertex,
    // so changing the search order in either one shows up here.
    const Case cases[] = {
        {"closing midpoint", square, {1.0, 21.0}, true, {0.0, 20.0}, true, {0.0, 20.0}},
        {"chain midpoint", square, {21.0, 1.0}, true, {20.0, 0.0}, true, {20.0, 0.0}},
        {"vertex", square, {39.0, 39.0}, true, {40.0, 40.0}, true, {40.0, 40.0}},
        {"inside", square, {20.0, 20.0}, false, {}, false, {}},
        // HitGrip tries the closing midpoint before the vertices; the key
        // point snap prefers the vertex.
        {"closing midpoint before a nearer vertex", flat, {0.0, 0.5}, true, {0.0, 2.0}, true, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        TPosition2D grip(-7.0, -7.0);
        EXPECT_EQ(c.polygon.HitGrip(mode, c.point, grip, PickAperture), c.grip) << c.what;
        const TPosition2D eg = c.grip ? c.at : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(grip, eg.x, eg.y, c.what);
        TPosition2D key(-7.0, -7.0);
        EXPECT_EQ(c.polygon.SnapKeyPoint(mode, c.point, key, PickAperture), c.keyPoint) << c.what;
        const TPosition2D ek = c.keyPoint ? c.keyAt : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(key, ek.x, ek.y, c.what);
    }

    // No grip on a polygon of two vertices, even on its midpoint.
    TPosition2D grip(-7.0, -7.0);
    EXPECT_FALSE(CPolygon(Points{{0.0, 0.0}, {40.0, 0.0}}).HitGrip(mode, TPosition2D(20.0, 0.0), grip, PickAperture));

    // The selection snapper's midpoint: the closing segment's too.
    TPosition2D mid(-7.0, -7.0);
    // (0.5, 21) is about 1.1 mm from the midpoint (0, 20). The second point, (0.5, 8), is just as
    // close to the segment but 12 mm from its midpoint, so touching the segment is not enough.
    EXPECT_TRUE(square.SnapHitSegmentMidPoint(mode, TPosition2D(0.5, 21.0), mid));
    EXPECT_POINT_NEAR(mid, 0.0, 20.0, "closing midpoint");
    // The call before has written to mid, so it is preset again before the miss is checked.
    mid = TPosition2D(-7.0, -7.0);
    EXPECT_FALSE(square.SnapHitSegmentMidPoint(mode, TPosition2D(0.5, 8.0), mid));
    EXPECT_POINT_NEAR(mid, -7.0, -7.0, "on the closing segment, far from its midpoint");
}

TEST_F(PolygonPick, NearestPerpendicularAndIntersectionIncludeTheClosingSegment)
{
    TPosition2D out(-7.0, -7.0);
    EXPECT_TRUE(square.SnapNearest(mode, TPosition2D(1.0, 10.0), out));
    EXPECT_POINT_NEAR(out, 0.0, 10.0, "nearest on the closing segment");
    out = TPosition2D(-7.0, -7.0);
    EXPECT_FALSE(square.SnapNearest(mode, TPosition2D(20.0, 20.0), out));
    EXPECT_POINT_NEAR(out, -7.0, -7.0, "nearest inside");

    // The first point is the one projected, the second selects the segment. The foot therefore has
    // y = 25 from (-30, 25) and not 25.5 from the picking point.
    EXPECT_TRUE(square.SnapPerpendicular(mode, TPosition2D(-30.0, 25.0), TPosition2D(0.5, 25.5), out));
    EXPECT_POINT_NEAR(out, 0.0, 25.0, "perpendicular foot on the closing segment");

    struct Case {
        const char* what;
        Points vertices;
        CLine line;
        Points expected;
    };
    // Line and segments are both extended without limit, and crossings come in ring order. For the
    // triangle, x = 20 meets the extended bottom at (20, 0), is parallel to the side x = 10, and
    // meets the extended closing diagonal at (20, 20). With two vertices a closing segment would
    // report (5, 5) a second time, so it is skipped.
    const Case cases[] = {
        // Bottom and top are parallel; the right side, then the closing side.
        {"square, horizontal line", kSquare, CLine({-5.0, 20.0}, {5.0, 20.0}), {{40.0, 20.0}, {0.0, 20.0}}},
        {"triangle, beyond the segments' ends too",
         {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}},
         CLine({20.0, -5.0}, {20.0, 5.0}),
         {{20.0, 0.0}, {20.0, 20.0}}},
        {"two vertices: the chain only", {{0.0, 0.0}, {10.0, 10.0}}, CLine({0.0, 5.0}, {1.0, 5.0}), {{5.0, 5.0}}},
        {"one vertex", {{0.0, 0.0}}, CLine({0.0, 5.0}, {1.0, 5.0}), {}},
    };
    for (const Case& c : cases) {
        // The list starts with one foreign point, which is why the results are read from index 1.
        Points points{{-1.0, -1.0}};
        CPolygon(c.vertices).IntersectWithLine(c.line, points);
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;  // appended, not cleared
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i + 1], c.expected[i].x, c.expected[i].y, c.what);
    }
}

// ---------------------------------------------------------------------------
// Vertex edits and transforms

TEST_F(PolygonPick, InsertVertexOnTheClosingSegmentAppends)
{
    struct Case {
        const char* what;
        TPosition2D point;
        bool inserted;
        Points after;
    };
    // The new vertex is the foot on the segment, not the picked point: (1, 10) becomes (0, 10) and
    // (41, 10) becomes (40, 10). One on the closing side goes to the end of the list, since that
    // keeps it between P3 and P0 in the ring. A point 0.00001 mm from a vertex is refused, which
    // avoids a practically zero-length segment.
    const Case cases[] = {
        {"closing segment: after the last vertex", {1.0, 10.0}, true, {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 10}}},
        {"chain segment: after its first vertex", {41.0, 10.0}, true, {{0, 0}, {40, 0}, {40, 10}, {40, 40}, {0, 40}}},
        {"an existing vertex", {40.0, 40.00001}, false, kSquare},
        {"inside", {20.0, 20.0}, false, kSquare},
    };
    for (const Case& c : cases) {
        // A fresh square for each case, because an insertion changes the polygon.
        CPolygon polygon(kSquare);
        EXPECT_EQ(polygon.InsertVertex(mode, c.point), c.inserted) << c.what;
        ExpectVertices(polygon, c.after, c.what);
    }
}

TEST_F(PolygonPick, MoveGripDragsTheClosingSegmentLikeTheChain)
{
    struct Case {
        const char* what;
        TPosition2D from, to;
        int kind;
        Points after;
    };
    // A midpoint grip shifts its side parallel until it passes through the target: dragging to
    // (-5, 27) sets x to -5 and ignores the movement along the side. A vertex lands exactly on the
    // target, (50, 45), whatever the offset of the pick. Kind 2 instead applies the difference of
    // the two points, here (1, 2), to all vertices, wherever the pick lies.
    const Case cases[] = {
        {"closing midpoint grip: P3 and P0 move parallel", {0.5, 20.0}, {-5.0, 27.0}, 0,
         {{-5, 0}, {40, 0}, {40, 40}, {-5, 40}}},
        {"chain midpoint grip", {20.0, 0.5}, {25.0, -3.0}, 0, {{0, -3}, {40, -3}, {40, 40}, {0, 40}}},
        {"vertex", {39.0, 39.0}, {50.0, 45.0}, 0, {{0, 0}, {40, 0}, {50, 45}, {0, 40}}},
        {"closing segment far from its midpoint: nothing", {0.5, 8.0}, {-5.0, 8.0}, 1, kSquare},
        {"inside: nothing", {20.0, 20.0}, {25.0, 25.0}, 0, kSquare},
        {"kind 2 translates", {20.0, 20.0}, {21.0, 22.0}, 2, {{1, 2}, {41, 2}, {41, 42}, {1, 42}}},
    };
    for (const Case& c : cases) {
        CPolygon polygon(kSquare);
        polygon.MoveGrip(mode, c.from, c.to, c.kind);
        ExpectVertices(polygon, c.after, c.what);
    }
}

TEST(PolygonTransforms, MoveEveryVertexAndKeepThePolygon)
{
    // The transforms build on one another, so a wrong rotation also spoils the expectations that
    // follow.
    CPolygon polygon(kSquare);
    polygon.Rotate(TPosition2D(0.0, 0.0), PI / 2);
    ExpectVertices(polygon, {{0, 0}, {0, 40}, {-40, 40}, {-40, 0}}, "rotated");
    polygon.Mirror(TPosition2D(0.0, 0.0), TPosition2D(0.0, 1.0));
    ExpectVertices(polygon, {{0, 0}, {0, 40}, {40, 40}, {40, 0}}, "mirrored");
    // Scaled about (40, 0) by 0.5 in x and 2 in y: x = 0 becomes 40 - 40 * 0.5 = 20 and y = 40
    // becomes 80, while points with x = 40 keep their x.
    polygon.Scale(TPosition2D(40.0, 0.0), 0.5, 2.0);
    ExpectVertices(polygon, {{20, 0}, {20, 80}, {40, 80}, {40, 0}}, "scaled");
    TBox2D box{};
    polygon.GetExtent(box);
    EXPECT_NEAR(box.minX, 20.0, 1e-9);
    EXPECT_NEAR(box.minY, 0.0, 1e-9);
    EXPECT_NEAR(box.maxX, 40.0, 1e-9);
    EXPECT_NEAR(box.maxY, 80.0, 1e-9);
    EXPECT_EQ(polygon.GetTypeId(), 13);
}

// ---------------------------------------------------------------------------
// Drawing

// 60 x 60 pixels, one drawing millimetre per device pixel, drawing origin in
// the middle: the square (-20, -20)..(20, 20) covers device 10..50, its
// closing side P3 -> P0 is the left side x = 10.
class PolygonDrawing : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{60, 60};
    // Device y grows downwards, so P0 (-20, -20) is the lower left corner at device (10, 50) and
    // P2 the upper right one at (50, 10).
    CPolygon square{Points{{-20.0, -20.0}, {20.0, -20.0}, {20.0, 20.0}, {-20.0, 20.0}}};

    // The low byte of a colour is red, so a solid fill reads back as qRgb(255, 0, 0). The brush
    // style is left to the tests.
    void SetUp() override { square.SetBrushColor(0x0000FF); }
    TDrawMode Mode(int kind, double origin = 30)
    {
        TDrawMode mode;
        mode.Init(&canvas, kind, 1.0, 1.0, origin, origin, 0, 0);
        // Equal to the canvas resolution, which makes a millimetre one pixel. It is assigned after
        // Init so that this value is the one that stands.
        mode.mmPerInch = canvas.LogPixelsX();
        return mode;
    }
    // The canvas keeps what was drawn before, so tests with several drawings call this between
    // them.
    void Clear() { canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}}); }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Looks at the 3 x 3 block around the point, so a line rasterised one pixel to the side still
    // counts. The whole block has to lie within the image, as there is no bounds check.
    bool InkedNear(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) != qRgb(255, 255, 255))
                    return true;
        return false;
    }
    int Inked(const QRect& area) const
    {
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
        // A 12 x 12 area gives at most 144.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += At(x, y) != qRgb(255, 255, 255);
        return n;
    }
};

TEST_F(PolygonDrawing, FillDependsOnBrushAndKindAndTheOutlineIsClosed)
{
    struct Case {
        const char* what;
        int brushStyle;
        int kind;
        bool filled;
    };
    const Case cases[] = {
        {"solid, normal", 0, DrawNormal, true},
        {"clear, normal", 1, DrawNormal, false},
        {"solid, outline kind: the device polygon still fills", 0, DrawOutline, true},
        {"hatched, outline kind", 4, DrawOutline, false},
        {"solid, XOR kind: outline only", 0, DrawXorHighlight, false},
    };
    for (const Case& c : cases) {
        Clear();
        square.SetBrushStyle(c.brushStyle);
        square.Draw(Mode(c.kind));
        EXPECT_EQ(At(30, 30) == qRgb(255, 0, 0), c.filled) << c.what;
        // Not being red is too weak for an unfilled interior: it has to be untouched white, so
        // that a fill in some other colour fails as well.
        if (!c.filled) {
            EXPECT_EQ(At(30, 30), qRgb(255, 255, 255)) << c.what;
        }
        // Every side, the closing one (left) included.
        EXPECT_TRUE(InkedNear(10, 30)) << c.what;
        EXPECT_TRUE(InkedNear(50, 30)) << c.what;
        EXPECT_TRUE(InkedNear(30, 10)) << c.what;
        EXPECT_TRUE(InkedNear(30, 50)) << c.what;
        EXPECT_FALSE(InkedNear(5, 5)) << c.what;
        EXPECT_FALSE(InkedNear(55, 30)) << c.what;
    }

    // A hatch in the normal kind inks part of the interior, not all of it.
    Clear();
    square.SetBrushStyle(6);
    square.Draw(Mode(DrawNormal));
    // The window covers device 24 to 35, well clear of the outline at 10 and 50, so the ink
    // counted here comes from the hatch.
    const int inked = Inked(QRect(24, 24, 12, 12));
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 144);
}

TEST_F(PolygonDrawing, FillInteriorFillsWithoutAnOutline)
{
    square.SetBrushStyle(0);
    square.FillInterior(Mode(DrawNormal));
    EXPECT_EQ(At(30, 30), qRgb(255, 0, 0));
    // Two pixels inside the closing side: the fill has to reach the edge region, not just the
    // centre.
    EXPECT_EQ(At(12, 30), qRgb(255, 0, 0));
    EXPECT_EQ(At(5, 30), qRgb(255, 255, 255));
    // No black pixel: the pen is not used.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_NE(At(x, y), qRgb(0, 0, 0)) << x << ", " << y;

    // FillInterior paints nothing in these two kinds even with a solid brush, whereas Draw in the
    // outline kind does fill, as tested above.
    for (const int kind : {int(DrawXorHighlight), int(DrawOutline)}) {
        Clear();
        square.FillInterior(Mode(kind));
        EXPECT_EQ(Inked(QRect(0, 0, 60, 60)), 0) << kind;
    }
    Clear();
    square.SetBrushStyle(1);
    square.FillInterior(Mode(DrawNormal));
    EXPECT_EQ(Inked(QRect(0, 0, 60, 60)), 0);
}

// Drawing twice restores the image: the class checks.
TEST_F(PolygonDrawing, XorKindDrawsTheOutlineOnly)
{
    // Colours the left half only, so the closing side at x = 10 is XORed over a colour and the
    // right side at x = 50 over white.
    canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
    // A deep copy, so that the drawing below cannot alter the reference image.
    const QImage before = canvas.Image().copy();
    square.SetBrushStyle(0);
    square.SetPenWidth(3);
    const TDrawMode mode = Mode(DrawXorHighlight);
    square.Draw(mode);
    EXPECT_EQ(At(30, 30), before.pixel(30, 30));
    EXPECT_EQ(At(20, 30), before.pixel(20, 30));
    EXPECT_NE(At(10, 30), before.pixel(10, 30));  // the closing side
    EXPECT_NE(At(50, 30), before.pixel(50, 30));
    // XORing a pixel twice restores it. The corner where the outline starts and ends must
    // therefore be inked once overall, or it would vanish.
    EXPECT_NE(At(10, 50), before.pixel(10, 50));  // P0, passed twice
}

TEST_F(PolygonDrawing, PathIsOneClosedFigureOfTruncatedDevicePoints)
{
    // Origin 30.7: the device x of -20 is 10.7, truncated to 10.
    platform::Path path;
    // In y, 30.7 + 20 = 50.7 gives 50 and 30.7 - 20 = 10.7 gives 10; rounding to the nearest pixel
    // would give 51 and 11.
    square.AddToPath(Mode(DrawNormal, 30.7), path);
    ASSERT_EQ(path.PointCount(), 4);
    const QPointF expected[] = {{10, 50}, {50, 50}, {50, 10}, {10, 10}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(path.Points()[i], expected[i]) << i;
    EXPECT_EQ(path.Types()[0], platform::PathPointType::Start);
    // The figure is closed by a flag on the fourth point, not by repeating the first one, which is
    // why the count above is 4.
    EXPECT_EQ(path.Types()[3], platform::PathPointType::Line | platform::PathPointType::CloseSubpath);

    // Two vertices make no figure.
    platform::Path none;
    CPolygon(Points{{0.0, 0.0}, {1.0, 1.0}}).AddToPath(Mode(DrawNormal), none);
    EXPECT_TRUE(none.IsEmpty());

    // Drawn through the GDI+ path the closing side is there; an open
    // polyline of the same vertices lacks it.
    Clear();
    square.DrawPathGdiPlus(Mode(DrawNormal), false);
    EXPECT_TRUE(InkedNear(10, 30));
    EXPECT_EQ(At(30, 30), qRgb(255, 255, 255));
    Clear();
    CBreakLine(square.vertices).DrawPathGdiPlus(Mode(DrawNormal), false);
    EXPECT_FALSE(InkedNear(10, 30));
    EXPECT_TRUE(InkedNear(50, 30));
}

TEST_F(PolygonDrawing, RegionUsesTheWindingRule)
{
    const QRegion region = square.CreateRegion(Mode(DrawNormal));
    EXPECT_TRUE(region.contains(QPoint(30, 30)));
    EXPECT_FALSE(region.contains(QPoint(5, 30)));
    EXPECT_FALSE(region.contains(QPoint(55, 30)));

    // A five-pointed star drawn in one stroke: its centre is covered twice,
    // inside by the winding rule (outside by the alternate one).
    Points star;
    // Each step turns by 4 * PI / 5, or 144 degrees, so the five sides go round 5 * 144 = 720
    // degrees, twice about the centre. A winding number of 2 is inside by the winding rule, while
    // two crossings are even and so outside by the alternate one.
    for (int k = 0; k < 5; ++k) {
        const double a = PI / 2 + k * 4 * PI / 5;
        star.emplace_back(20 * std::cos(a), 20 * std::sin(a));
    }
    EXPECT_TRUE(CPolygon(star).CreateRegion(Mode(DrawNormal)).contains(QPoint(30, 30)));
    EXPECT_TRUE(CPolygon().CreateRegion(Mode(DrawNormal)).isEmpty());
}

TEST_F(PolygonDrawing, GripsMarkTheClosingMidpoint)
{
    // Marks reach 3.5 px around their point.
    const auto marked = [this](int x, int y) { return Inked(QRect(x - 4, y - 4, 9, 9)) > 0; };
    square.DrawGrips(Mode(DrawNormal));
    EXPECT_TRUE(marked(10, 30));  // closing midpoint
    EXPECT_TRUE(marked(30, 50));  // a chain midpoint
    EXPECT_TRUE(marked(10, 50));  // a vertex
    EXPECT_FALSE(marked(30, 30));
    // (10, 40) lies on the closing side between two grips. Its window spans 36 to 44, which the
    // marks at 30 and 50 do not reach, so ink there would mean that the side itself was drawn.
    EXPECT_FALSE(marked(10, 40));

    // Three vertices: the closing midpoint (30, 10) is marked too.
    Clear();
    CPolygon(Points{{-20.0, -20.0}, {20.0, -20.0}, {0.0, 20.0}}).DrawGrips(Mode(DrawNormal));
    // The closing side runs from (0, 20) to (-20, -20); its midpoint (-10, 0) is device (20, 30).
    EXPECT_TRUE(marked(20, 30));
}

// ---------------------------------------------------------------------------
// Short vertex lists

TEST(PolygonShortLists, EveryOperationAnswersWithoutReadingPastTheList)
{
    platform::ImageCanvas canvas(20, 20);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 10, 10, 0, 0);
    const TPosition2D at(1.0, 1.0);
    // No vertex, one vertex, and two that coincide at the picking point, which gives a segment of
    // zero length.
    for (const Points& points : {Points{}, Points{{1.0, 1.0}}, Points{{1.0, 1.0}, {1.0, 1.0}}}) {
        const std::size_t n = points.size();
        CPolygon polygon(points);
        polygon.SetBrushStyle(0);
        // Walks through the draw kinds on a copy, leaving mode in the normal kind for the calls
        // below. Nothing is asserted here: the calls have to return without touching a vertex that
        // does not exist.
        for (int kind = DrawNormal; kind <= DrawXorAqua; ++kind) {
            TDrawMode m = mode;
            m.drawKind = kind;
            polygon.Draw(m);
            polygon.FillInterior(m);
            polygon.DrawGrips(m);
            polygon.DrawPathGdiPlus(m, true);
        }
        platform::Path path;
        polygon.AddToPath(mode, path);
        EXPECT_TRUE(path.IsEmpty()) << n;
        EXPECT_EQ(polygon.CreateRegion(mode).isEmpty(), true) << n;

        TPosition2D out(-7.0, -7.0), a(-7.0, -7.0), b(-7.0, -7.0);
        // A hit needs a segment, and the zero-length one counts because its distance from the
        // point is 0. The grip search refuses all three lists although the point lies on a vertex,
        // while the key point snap needs just one vertex.
        EXPECT_EQ(polygon.HitTest(mode, at, PickAperture), n == 2) << n;
        EXPECT_EQ(polygon.HitSegment(mode, at, PickAperture, a, b), n == 2) << n;
        EXPECT_FALSE(polygon.HitGrip(mode, at, out, PickAperture)) << n;
        EXPECT_EQ(polygon.SnapKeyPoint(mode, at, out, PickAperture), n >= 1) << n;
        polygon.SnapMidPoint(mode, at, out, PickAperture);
        polygon.SnapNearest(mode, at, out);
        polygon.SnapPerpendicular(mode, TPosition2D(5.0, 5.0), at, out);
        polygon.SnapHitSegmentMidPoint(mode, at, out);
        Points crossings;
        polygon.IntersectWithLine(CLine(TPosition2D(0.0, 0.0), TPosition2D(5.0, 5.0)), crossings);
        // Two coincident vertices define no direction, so the result for n == 2 is left open.
        if (n < 2) {
            EXPECT_TRUE(crossings.empty()) << n;
        }
        EXPECT_EQ(polygon.OpenAt(mode, TPosition2D(30.0, 30.0)), nullptr) << n;
        EXPECT_TRUE(polygon.Fillet(mode, at, at, at).empty()) << n;
        EXPECT_EQ(ToPolygon(polygon), nullptr) << n;

        // (30, 30) is far from the vertices, so neither the drag nor the insertion may change the
        // list; the count check and the saved record below rely on that.
        polygon.MoveGrip(mode, TPosition2D(30.0, 30.0), TPosition2D(31.0, 31.0), 0);
        EXPECT_FALSE(polygon.InsertVertex(mode, TPosition2D(30.0, 30.0))) << n;
        EXPECT_EQ(polygon.VertexCount(), static_cast<int>(n));

        platform::BinaryWriter saved;
        polygon.Save(saved);
        platform::BinaryReader in(saved.Buffer());
        // Starts with four vertices, so Load has to replace the old list. Leftover vertices would
        // make the comparison fail, even for the empty polygon.
        CPolygon read(kSquare);
        read.Load(in);
        EXPECT_TRUE(read.IsEqual(polygon)) << n;
    }
}

}  // namespace
