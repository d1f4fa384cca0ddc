/*
 * Exercises CCircle from construction through storage, picking, intersection and transforms down
 * to painted pixels. Storage tests feed what Save wrote into Load and compare values and bytes,
 * with fixed hex where the layout itself matters. Picking tests share a fixture whose mode turns
 * aperture pixels into millimetres one to one; some halve that scale midway, so the order of their
 * checks counts. Drawing tests share a small canvas and read its pixels back, which is why it is
 * repainted white between cases. Tables of cases drive the geometry, with expected numbers that
 * can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "class_checks.h"
#include "entity/circle.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::PixelMode;

namespace {

constexpr double kNear = 1e-9;
constexpr double kHalfRoot3x10 = 8.660254037844386;
// Both coordinates of the 45 degree point on a circle of radius 10: 10 / sqrt(2) = 7.071.
constexpr double kHalfRoot2x10 = 7.0710678118654755;

// Evaluates the point once and checks both coordinates, naming the expression on failure. The
// do-while makes it a single statement, so it can stand as an unbraced if or else branch, as the
// grip and snap loops use it. A tolerance of 0.0 demands exact equality.
#define EXPECT_POINT_NEAR(actual, ex, ey, tol)      \
    do {                                            \
        const TPosition2D p_ = (actual);            \
        EXPECT_NEAR(p_.x, (ex), (tol)) << #actual;  \
        EXPECT_NEAR(p_.y, (ey), (tol)) << #actual;  \
    } while (0)

QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// Attributes after the name as stored: typeId 4, pen colour 0x0000FF, pen
// style 0, width 1, brush style 1, brush colour 0, layer 3.
const char* const kFields = "04000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// Centre (1.5, -2), radius 2.5.
const char* const kGeometry = "000000000000f83f 00000000000000c0 0000000000000440";

// Sets just the pen colour and the layer; the other values in kFields are the defaults of a new
// circle. Changing a default therefore breaks the byte comparison in the record test too.
CCircle SampleCircle()
{
    CCircle circle(TPosition2D(1.5, -2.0), 2.5);
    circle.SetPenColor(0x0000FF);
    circle.SetLayer(3);
    return circle;
}

// 96 dpi with the scale that makes an aperture of n pixels a tolerance of
// exactly n millimetres: the pick aperture is 3.5 mm.
class CirclePick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    CCircle circle{TPosition2D(0.0, 0.0), 10.0};

    // The test library builds a new fixture for each test, so a test may change the scale or the
    // circle's brush without affecting the next one.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

// ---------------------------------------------------------------------------
// Construction, equality, factory

TEST(Circle, DefaultsConstructorsAndEquality)
{
    const CCircle circle;
    EXPECT_EQ(circle.GetTypeId(), 4);
    EXPECT_EQ(circle.name, QStringLiteral("圆"));
    EXPECT_EQ(circle.brushStyle, 1);
    EXPECT_EQ(circle.centre.x, 0.0);
    EXPECT_EQ(circle.centre.y, 0.0);
    EXPECT_EQ(circle.GetRadius(), 0.0);

    // The second point lies on the circle, so the radius is the distance between the two: sqrt(3 *
    // 3 + 4 * 4) = 5.
    const CCircle tool(TPosition2D(1.0, 1.0), TPosition2D(4.0, 5.0));
    EXPECT_EQ(tool.GetRadius(), 5.0);
    EXPECT_EQ(tool.GetTypeId(), 4);
    const CCircle negative(TPosition2D(0.0, 0.0), -3.0);
    EXPECT_EQ(negative.GetRadius(), -3.0);  // kept as given

    // Centre within point tolerance, radius within 1e-8.
    const CCircle base(TPosition2D(2.0, 3.0), 4.0);
    // The offsets bracket the tolerances: 5e-5 passes and 2e-4 fails for the centre, 5e-9 passes
    // and 2e-8 fails for the radius.
    EXPECT_TRUE(base.IsEqual(CCircle(TPosition2D(2.0 + 5e-5, 3.0), 4.0 + 5e-9)));
    EXPECT_FALSE(base.IsEqual(CCircle(TPosition2D(2.0 + 2e-4, 3.0), 4.0)));
    EXPECT_FALSE(base.IsEqual(CCircle(TPosition2D(2.0, 3.0), 4.0 + 2e-8)));
    // The line starts at the circle's centre and is 4 long, like the radius, so the numbers agree
    // and the difference in class has to decide.
    EXPECT_FALSE(base.IsEqual(CLine(TPosition2D(2.0, 3.0), TPosition2D(6.0, 3.0))));
    CCircle recoloured = base;
    recoloured.SetPenColor(0x00FF00);
    EXPECT_FALSE(base.IsEqual(recoloured));

    // Clone and SetDefaults.
    CCircle named = SampleCircle();
    named.SetName(QStringLiteral("井"));
    const std::unique_ptr<CEntity> clone = named.Clone();
    ASSERT_NE(dynamic_cast<CCircle*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(named));
    EXPECT_EQ(clone->name, QStringLiteral("井"));
    // Has to undo everything SampleCircle set, geometry included, since the result is compared
    // with a new circle at the origin with radius 0.
    named.SetDefaults();
    EXPECT_TRUE(named.IsEqual(CCircle()));
}

TEST(Circle, FactoryMakesTheDefaultCircleForCodeFour)
{
    // The sample differs from a default circle, so the helper's final comparison fails if reading
    // leaves the new object untouched. The helper also expects code 4 and then -1 at the front,
    // the latter being the first integer of the circle's own record.
    ExpectFactoryAndListRoundTrip(4, QStringLiteral("圆"), SampleCircle());
}

// ---------------------------------------------------------------------------
// Record

TEST(CircleRecord, IsMarkerEntityRecordCentreAndRadius)
{
    // Pins the current layout to literal bytes, which a round trip cannot do: if Save and Load
    // changed together, they would still agree with each other but no longer with stored data.
    // Integers are little-endian, so ffffffff is the marker -1 and feffffff is -2.
    platform::BinaryWriter out;
    SampleCircle().Save(out);
    const QString expected =
        QStringLiteral("ffffffff ") + "feffffff 01000000 0657 0000 " + kFields + " 00000000 " + kGeometry;
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));
}

// The first integer tells the layouts apart. A value of 0 or more is already the name length of
// the oldest entity part, while -1 announces a circle record with an entity part behind it. In
// these layouts the length 2 counts the bytes of d4b2, where the current layout stores length 1
// for the same character.
TEST(CircleRecord, ReadsOlderLayouts)
{
    struct Case {
        const char* what;
        QString bytes;
        // An empty stored name must replace the default caption that a new circle carries, so the
        // second case expects an empty string and not the caption.
        QString name;
    };
    const QString fields = QString::fromLatin1(kFields);
    const QString geometry = QString::fromLatin1(kGeometry);
    const Case cases[] = {
        {"no circle marker, oldest entity part", "02000000 d4b2 " + fields + " " + geometry, QStringLiteral("圆")},
        {"no circle marker, oldest entity part with empty name", "00000000 " + fields + " " + geometry, QString()},
        {"circle marker, narrow-name entity part", "ffffffff ffffffff 02000000 d4b2 " + fields + " 00000000 " + geometry,
         QStringLiteral("圆")},
    };
    for (const Case& c : cases) {
        platform::BinaryReader in(Hex(c.bytes));
        CCircle circle;
        circle.Load(in);
        // Correct values alone would not show a field left unread at the end; in a longer file
        // that would shift every record after it.
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_EQ(circle.name, c.name) << c.what;
        EXPECT_EQ(circle.GetTypeId(), 4) << c.what;
        EXPECT_EQ(circle.penColor, 0x0000FFu) << c.what;
        EXPECT_EQ(circle.layer, 3) << c.what;
        EXPECT_EQ(circle.centre.x, 1.5) << c.what;
        EXPECT_EQ(circle.centre.y, -2.0) << c.what;
        EXPECT_EQ(circle.radius, 2.5) << c.what;
    }
}

TEST(CircleRecord, RoundTripIsByteForByte)
{
    // The sum is 0.30000000000000004 and not 0.3, so the radius survives the exact comparison
    // below only if all eight bytes of the double are kept.
    CCircle circle(TPosition2D(-123.456, 1e-7), 0.1 + 0.2);
    circle.SetPenStyle(3);
    circle.SetPenWidth(4);
    circle.SetBrushStyle(5);
    circle.SetBrushColor(0x00FF00);
    circle.SetName(QStringLiteral("检查井"));
    {
        // The tile, the array and the brush end with this block, before the circle is saved. The
        // circle must therefore hold its own copy of the pattern.
        const CCircle tile(TPosition2D(0.5, 0.5), 0.25);
        const CEntity* entities[] = {&tile};
        const TKvCusBrush brush(entities);
        circle.SetCustomBrush(&brush);
    }
    platform::BinaryWriter first;
    circle.Save(first);

    platform::BinaryReader in(first.Buffer());
    CCircle read;
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(circle));
    // Stricter than IsEqual, which lets the radius differ by up to 1e-8.
    EXPECT_EQ(read.radius, circle.radius);

    platform::BinaryWriter second;
    read.Save(second);
    EXPECT_EQ(HexBytes(second.Buffer()), HexBytes(first.Buffer()));
}

TEST(CircleRecord, EveryCutShortRecordIsAReadError)
{
    platform::BinaryWriter out;
    SampleCircle().Save(out);
    const QByteArray bytes = out.Buffer();
    // Runs from the empty input to one byte short of the full record. Load may not fill in a
    // default for a missing tail at any of these lengths, not even when just the last byte of the
    // radius is gone.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        platform::BinaryReader in(bytes.left(n));
        CCircle circle;
        EXPECT_THROW(circle.Load(in), platform::ReadError) << n << " bytes";
    }
}

TEST(CircleRecord, HugeCentreReadsAsZeroButTheRadiusIsKept)
{
    platform::BinaryWriter out;
    CCircle(TPosition2D(3e30, 1.0), 5e30).Save(out);
    platform::BinaryReader in(out.Buffer());
    CCircle circle;
    circle.Load(in);
    // Each coordinate is judged by itself: 3e30 becomes 0 while the y of 1 beside it stays, and
    // the even larger radius passes through unchanged.
    EXPECT_EQ(circle.centre.x, 0.0);
    EXPECT_EQ(circle.centre.y, 1.0);
    EXPECT_EQ(circle.radius, 5e30);
}

// ---------------------------------------------------------------------------
// Picking

TEST_F(CirclePick, HitTestOnTheOutlineAndAtTheCentre)
{
    struct Case {
        TPosition2D point;
        double aperture;
        bool hit;
    };
    // With an aperture of 3.5 the outline is hit from 6.5 to 13.5 and the centre up to 3.5. The
    // point at 13.4 hits and 13.6 misses; at 5 and at 6 both regions are out of reach. The point
    // (6, 8) is exactly 10 from the centre and so hits even with a zero aperture.
    const Case cases[] = {
        {{10.0, 0.0}, PickAperture, true},      {{0.0, -13.4}, PickAperture, true},
        {{6.6, 0.0}, PickAperture, true},       {{0.0, 13.6}, PickAperture, false},
        {{0.0, 0.0}, PickAperture, true},       {{5.0, 0.0}, PickAperture, false},
        {{3.0, 0.0}, PickAperture, true},       {{0.0, 6.0}, PickAperture, false},
        {{6.0, 8.0}, 0.0, true},                {{10.5, 0.0}, 1.0, true},
        {{11.5, 0.0}, 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(circle.HitTest(mode, c.point, c.aperture), c.hit) << c.point.x << ", " << c.point.y;

    // A filled circle is hit on its outline and centre only, as a clear one.
    circle.SetBrushStyle(0);
    EXPECT_FALSE(circle.HitTest(mode, TPosition2D(5.0, 0.0), PickAperture));
    // The distance from the centre is sqrt(101), about 10.05, which is well inside the outline
    // band.
    EXPECT_TRUE(circle.HitTest(mode, TPosition2D(-10.0, 1.0), PickAperture));

    // The tolerance follows the zoom: at half the scale, 3.5 pixels are 1.75 mm.
    mode.scale /= 2;
    // The point is 2 mm off the outline, more than 1.75, while 11.7 in the next check is 1.7 mm
    // off and still hits.
    EXPECT_FALSE(circle.HitTest(mode, TPosition2D(12.0, 0.0), PickAperture));
    EXPECT_TRUE(circle.HitTest(mode, TPosition2D(11.7, 0.0), PickAperture));

    // A zero radius divides nothing: only the centre region hits.
    const CCircle dot(TPosition2D(5.0, 5.0), 0.0);
    // The scale is still halved here, so the reach is 1.75 mm: 0.5 hits and 3 misses. At the
    // fixture's full scale the second point would hit as well.
    EXPECT_TRUE(dot.HitTest(mode, TPosition2D(5.0, 5.5), PickAperture));
    EXPECT_FALSE(dot.HitTest(mode, TPosition2D(5.0, 8.0), PickAperture));
}

// Grips sit at the four axis points and the centre, not all along the outline. The point (7.07,
// 7.07) lies on the circle but is about 7.7 from the nearest axis grip, so it misses although
// HitTest would accept it.
TEST_F(CirclePick, GripsAreTestedWestEastNorthSouthCentre)
{
    struct Case {
        TPosition2D point;
        bool hit;
        TPosition2D grip;
    };
    const Case cases[] = {
        {{-9.0, 1.0}, true, {-10.0, 0.0}}, {{12.0, -2.0}, true, {10.0, 0.0}},
        {{0.5, 8.0}, true, {0.0, 10.0}},   {{0.0, -13.0}, true, {0.0, -10.0}},
        {{1.0, 1.0}, true, {0.0, 0.0}},    {{7.07, 7.07}, false, {}},
        {{13.5, 0.0}, false, {}},  // strict: exactly the tolerance misses
    };
    for (const Case& c : cases) {
        // The value 99 lies far from every grip, so the miss branch can tell that HitGrip leaves
        // its output alone when it returns false.
        TPosition2D grip(99.0, 99.0);
        EXPECT_EQ(circle.HitGrip(mode, c.point, grip, PickAperture), c.hit) << c.point.x << ", " << c.point.y;
        if (c.hit)
            EXPECT_POINT_NEAR(grip, c.grip.x, c.grip.y, kNear);
        else
            EXPECT_POINT_NEAR(grip, 99.0, 99.0, 0.0);
    }

    // A zero radius puts W, E, N, S on the centre: W answers first, same point.
    const CCircle dot(TPosition2D(2.0, 2.0), 0.0);
    TPosition2D grip;
    ASSERT_TRUE(dot.HitGrip(mode, TPosition2D(2.5, 2.0), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, 2.0, 2.0, kNear);
}

TEST_F(CirclePick, NearestSnapsOntoTheOutline)
{
    struct Case {
        TPosition2D point;
        bool hit;
        TPosition2D snapped;
    };
    // A hit moves the point along its ray from the centre. The point (6, 6) is 8.485 out, 1.515
    // short of the outline, and is stretched by 10 / 8.485 to 7.071 on both axes. The centre has
    // no ray but counts as a hit, so it needs a fixed angle; (5, 0) is 5 away from both.
    const Case cases[] = {
        {{12.0, 0.0}, true, {10.0, 0.0}},
        {{0.0, -9.0}, true, {0.0, -10.0}},
        {{6.0, 6.0}, true, {kHalfRoot2x10, kHalfRoot2x10}},
        {{0.0, 0.0}, true, {10.0, 0.0}},  // at the centre: angle 0
        {{5.0, 0.0}, false, {}},
    };
    for (const Case& c : cases) {
        TPosition2D out(99.0, 99.0);
        EXPECT_EQ(circle.SnapNearest(mode, c.point, out), c.hit) << c.point.x << ", " << c.point.y;
        if (c.hit)
            EXPECT_POINT_NEAR(out, c.snapped.x, c.snapped.y, 1e-6);
        else
            EXPECT_POINT_NEAR(out, 99.0, 99.0, 0.0);
    }
}

TEST_F(CirclePick, KeyPointMatchUsesThePickApertureInPixels)
{
    // With a context: 3.5 pixels are 3.5 mm here, 1.75 mm at half the scale.
    TPosition2D p(3.0, 1.0);
    EXPECT_TRUE(circle.MatchKeyPoint(mode, p));
    EXPECT_POINT_NEAR(p, 0.0, 0.0, 0.0);
    // The match above overwrote the point with the centre, so it has to be set again. Now 2 mm is
    // too far for a reach of 1.75, and a miss leaves the point as given.
    p = TPosition2D(2.0, 0.0);
    mode.scale /= 2;
    EXPECT_FALSE(circle.MatchKeyPoint(mode, p));
    EXPECT_POINT_NEAR(p, 2.0, 0.0, 0.0);

    // Without one: 3.5 pixels at 96 dpi and scale 1, about 0.93 mm, not 3.5 mm.
    p = TPosition2D(0.9, 0.0);
    EXPECT_TRUE(circle.MatchKeyPoint(p));
    EXPECT_POINT_NEAR(p, 0.0, 0.0, 0.0);
    // At 2 mm this point would match under the fixture's original 3.5 mm, so the miss shows that
    // the overload without a mode works from its own fixed scale.
    p = TPosition2D(0.0, 2.0);
    EXPECT_FALSE(circle.MatchKeyPoint(p));
    EXPECT_POINT_NEAR(p, 0.0, 2.0, 0.0);
}

// ---------------------------------------------------------------------------
// Intersections

TEST(CircleIntersection, WithInfiniteLines)
{
    struct Case {
        const char* what;
        TPosition2D centre;
        double radius;
        TPosition2D a, b;
        std::vector<TPosition2D> expected;
    };
    // The order of the two points is part of the contract and does not depend on the line's
    // direction. For y = 5 the nearest point of the line lies at 90 degrees and the half angle is
    // acos(5 / 10) = 60, so the point at 150 degrees comes first and the one at 30 second. A
    // tangent gives its point twice, so callers get two points or none.
    const TPosition2D o(0.0, 0.0);
    const Case cases[] = {
        {"secant, counter-clockwise turn first", o, 10, {-20.0, 5.0}, {20.0, 5.0},
         {{-kHalfRoot3x10, 5.0}, {kHalfRoot3x10, 5.0}}},
        {"secant given the other way round", o, 10, {20.0, 5.0}, {-20.0, 5.0},
         {{-kHalfRoot3x10, 5.0}, {kHalfRoot3x10, 5.0}}},
        {"short segment still counts as infinite", o, 10, {0.0, 5.0}, {1.0, 5.0},
         {{-kHalfRoot3x10, 5.0}, {kHalfRoot3x10, 5.0}}},
        {"tangent twice", o, 10, {-20.0, 10.0}, {20.0, 10.0}, {{0.0, 10.0}, {0.0, 10.0}}},
        {"miss", o, 10, {-20.0, 11.0}, {20.0, 11.0}, {}},
        {"diagonal through the centre", o, 10, {-20.0, -20.0}, {20.0, 20.0},
         {{kHalfRoot2x10, kHalfRoot2x10}, {-kHalfRoot2x10, -kHalfRoot2x10}}},
        {"vertical secant", o, 10, {5.0, -20.0}, {5.0, 20.0}, {{5.0, kHalfRoot3x10}, {5.0, -kHalfRoot3x10}}},
        {"vertical through the centre", o, 10, {0.0, -20.0}, {0.0, 20.0}, {{0.0, 10.0}, {0.0, -10.0}}},
        {"vertical tangent", o, 10, {-10.0, 3.0}, {-10.0, 4.0}, {{-10.0, 0.0}, {-10.0, 0.0}}},
        {"vertical miss", o, 10, {10.5, -1.0}, {10.5, 1.0}, {}},
        {"away from the origin", {100.0, -50.0}, 2, {90.0, -49.0}, {110.0, -49.0},
         {{100.0 - std::sqrt(3.0), -49.0}, {100.0 + std::sqrt(3.0), -49.0}}},
        {"zero-length line", o, 10, {3.0, 3.0}, {3.0, 3.0}, {}},
        {"zero radius, line through the centre", o, 0, {-1.0, 0.0}, {1.0, 0.0}, {}},
        {"negative radius", o, -10, {-1.0, 0.0}, {1.0, 0.0}, {}},
    };
    for (const Case& c : cases) {
        const CCircle circle(c.centre, c.radius);
        std::vector<TPosition2D> points{{-1.0, -1.0}};  // appended to, not replaced
        circle.IntersectWithLine(CLine(c.a, c.b), points);
        // The extra one is the point already in the vector. This must be an assertion that ends
        // the test, because the loop below indexes by the expected count.
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;
        EXPECT_POINT_NEAR(points[0], -1.0, -1.0, 0.0);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(points[i + 1].x, c.expected[i].x, 1e-9) << c.what << " #" << i;
            EXPECT_NEAR(points[i + 1].y, c.expected[i].y, 1e-9) << c.what << " #" << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Extent, drags and transforms

TEST(CircleTransforms, ExtentAndInsideRect)
{
    const CCircle circle(TPosition2D(0.0, 0.0), 10.0);
    // The starting values differ from all four expected edges, so an edge that GetExtent failed to
    // write would show.
    TBox2D box{1, 2, 3, 4};
    circle.GetExtent(box);
    EXPECT_EQ(box.minX, -10.0);
    EXPECT_EQ(box.minY, -10.0);
    EXPECT_EQ(box.maxX, 10.0);
    EXPECT_EQ(box.maxY, 10.0);

    EXPECT_TRUE(circle.IsInsideRect(TBox2D{-11, -11, 11, 11}));
    // This and the next three checks pull in one side at a time to 9, short of the circle's 10, so
    // each side is tested alone.
    EXPECT_FALSE(circle.IsInsideRect(TBox2D{-11, -11, 9, 11}));
    EXPECT_FALSE(circle.IsInsideRect(TBox2D{-9, -11, 11, 11}));
    EXPECT_FALSE(circle.IsInsideRect(TBox2D{-11, -9, 11, 11}));
    EXPECT_FALSE(circle.IsInsideRect(TBox2D{-11, -11, 11, 9}));
}

TEST_F(CirclePick, MoveGripResizesOrTranslates)
{
    struct Case {
        const char* what;
        TPosition2D from, to;
        int kind;
        TPosition2D centre;
        double radius;
    };
    // A resize takes the distance from the centre along the grip's own axis and ignores the other
    // coordinate: the west grip dragged to (-4, 30) gives 4, the north grip dragged across to y =
    // -6 gives 6. Anything else shifts the centre by to minus from, so (5, 5) to (6, 7) moves it
    // by (1, 2), although that start is near enough to the outline to be picked.
    const Case cases[] = {
        {"east grip", {10.0, 0.0}, {15.0, 3.0}, 0, {0.0, 0.0}, 15},
        {"west grip near", {-9.0, 1.0}, {-4.0, 30.0}, 1, {0.0, 0.0}, 4},
        {"north grip", {0.0, 10.0}, {4.0, -6.0}, 0, {0.0, 0.0}, 6},
        {"south grip", {0.0, -10.0}, {2.0, -12.5}, 0, {0.0, 0.0}, 12.5},
        {"centre", {0.5, 0.5}, {3.5, -1.5}, 0, {3.0, -2.0}, 10},
        {"empty spot", {5.0, 5.0}, {6.0, 7.0}, 0, {1.0, 2.0}, 10},
        {"kind 2 moves even from a grip", {10.0, 0.0}, {15.0, 3.0}, 2, {5.0, 3.0}, 10},
    };
    for (const Case& c : cases) {
        CCircle moved(TPosition2D(0.0, 0.0), 10.0);
        moved.MoveGrip(mode, c.from, c.to, c.kind);
        EXPECT_POINT_NEAR(moved.centre, c.centre.x, c.centre.y, kNear);
        EXPECT_NEAR(moved.radius, c.radius, kNear) << c.what;
    }
}

TEST(CircleTransforms, RotateMirrorScale)
{
    CCircle circle(TPosition2D(10.0, 0.0), 3.0);
    circle.Rotate(TPosition2D(0.0, 0.0), PI / 2);
    EXPECT_POINT_NEAR(circle.centre, 0.0, 10.0, 1e-12);
    EXPECT_EQ(circle.radius, 3.0);

    // Continues from the rotated circle: the mirror line is y = 5, so the centre at (0, 10) lands
    // on the origin.
    circle.Mirror(TPosition2D(0.0, 5.0), TPosition2D(1.0, 5.0));
    EXPECT_POINT_NEAR(circle.centre, 0.0, 0.0, 1e-12);
    EXPECT_EQ(circle.radius, 3.0);

    // The centre follows both factors, but the radius takes one, without its sign. Factors 2 and
    // 0.5 put the centre at (1 + 1 * 2, 1 + 3 * 0.5) = (3, 2.5) and double the radius; for -3 and
    // 0.5 the smaller is -3, giving 30.
    struct Case {
        double fx, fy;
        TPosition2D centre;
        double radius;
    };
    // Centre (2, 4), radius 10, scaled about (1, 1). With no factor above 1
    // the smaller one counts, negative or not.
    const Case cases[] = {
        {2.0, 0.5, {3.0, 2.5}, 20.0},   {0.5, 0.8, {1.5, 3.4}, 5.0},  {-1.0, 1.0, {0.0, 4.0}, 10.0},
        {-3.0, 0.5, {-2.0, 2.5}, 30.0}, {-2.0, -3.0, {-1.0, -8.0}, 30.0}, {1.0, 1.0, {2.0, 4.0}, 10.0},
    };
    for (const Case& c : cases) {
        CCircle s(TPosition2D(2.0, 4.0), 10.0);
        s.Scale(TPosition2D(1.0, 1.0), c.fx, c.fy);
        EXPECT_POINT_NEAR(s.centre, c.centre.x, c.centre.y, 1e-12);
        EXPECT_NEAR(s.radius, c.radius, 1e-12) << c.fx << ", " << c.fy;
    }
}

// ---------------------------------------------------------------------------
// Drawing

class CircleDrawing : public ::testing::Test {
protected:
    // 60 x 60 pixels, drawing origin in the middle: centre (30, 30), the
    // square of radius 20 runs from 10 to 50.
    platform::ImageCanvas canvas{60, 60};
    CCircle circle{TPosition2D(0.0, 0.0), 20.0};

    // Colours keep red in the low byte, so this brush shows up as qRgb(255, 0, 0) in the image.
    void SetUp() override { circle.SetBrushColor(0x0000FF); }
    QRgb Centre() const { return canvas.Image().pixel(30, 30); }
    // Looks at the 3 x 3 block around the pixel, so a line one pixel off through rounding still
    // counts. White is taken as the background, and the point must stay at least one pixel inside
    // the image.
    bool InkedNear(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Image().pixel(x + dx, y + dy) != qRgb(255, 255, 255))
                    return true;
        return false;
    }
};

TEST_F(CircleDrawing, FillDependsOnBrushAndKind)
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
        {"solid, outline kind keeps the solid brush", 0, DrawOutline, true},
        {"hatched, outline kind", 4, DrawOutline, false},
    };
    for (const Case& c : cases) {
        // The canvas is shared by all cases; without this the fill of an earlier case would still
        // be there for the clear one.
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
        circle.SetBrushStyle(c.brushStyle);
        circle.Draw(PixelMode(&canvas, c.kind, 30, 30));
        EXPECT_EQ(Centre() == qRgb(255, 0, 0), c.filled) << c.what;
        // The outline in black at the four axis points.
        EXPECT_TRUE(InkedNear(10, 30)) << c.what;
        // The far edges are probed at 49, one less than 30 + 20, and the block around that covers
        // 48 to 50.
        EXPECT_TRUE(InkedNear(49, 30)) << c.what;
        EXPECT_TRUE(InkedNear(30, 10)) << c.what;
        EXPECT_TRUE(InkedNear(30, 49)) << c.what;
        // Nothing outside the square.
        EXPECT_FALSE(InkedNear(5, 5)) << c.what;
        EXPECT_FALSE(InkedNear(54, 30)) << c.what;
    }

    // A hatch in the normal kind inks part of the interior, not all of it.
    canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
    circle.SetBrushStyle(6);
    circle.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    // Counts inside a 12 x 12 block well within the circle, hence the limit of 144. Single pixels
    // would depend on where the hatch lines happen to fall.
    int inked = 0;
    for (int y = 24; y < 36; ++y)
        for (int x = 24; x < 36; ++x)
            inked += canvas.Image().pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 144);
}

// Drawing twice restores the image: the class checks.
TEST_F(CircleDrawing, XorKindDrawsTheOutlineOnly)
{
    canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
    // A deep copy, so that later drawing on the canvas cannot change the reference image.
    const QImage before = canvas.Image().copy();
    circle.SetBrushStyle(0);
    circle.SetPenWidth(3);
    const TDrawMode mode = PixelMode(&canvas, DrawXorHighlight, 30, 30);
    circle.Draw(mode);
    EXPECT_NE(canvas.Image(), before);
    EXPECT_EQ(Centre(), before.pixel(30, 30));
    // This pixel is inside the circle on the coloured half, the centre one on the white half, so a
    // fill would be noticed over either background.
    EXPECT_EQ(canvas.Image().pixel(20, 30), before.pixel(20, 30));
    EXPECT_NE(canvas.Image().pixel(10, 30), before.pixel(10, 30));
}

TEST_F(CircleDrawing, RegionAndGrips)
{
    const QRegion region = circle.CreateRegion(PixelMode(&canvas, DrawNormal, 30, 30));
    // Pixels 10 to 49, which makes 40 each way. The point (12, 12) is in that square but about
    // 25.5 from the centre, so it separates a round region from a rectangular one.
    EXPECT_EQ(region.boundingRect(), QRect(10, 10, 40, 40));
    EXPECT_TRUE(region.contains(QPoint(30, 30)));
    EXPECT_FALSE(region.contains(QPoint(12, 12)));

    // The circle itself has not been drawn on this canvas, so any ink found below comes from the
    // grips. They appear at the same five places that HitGrip answers to.
    circle.DrawGrips(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_TRUE(InkedNear(10, 30));
    EXPECT_TRUE(InkedNear(50, 30));
    EXPECT_TRUE(InkedNear(30, 10));
    EXPECT_TRUE(InkedNear(30, 50));
    EXPECT_TRUE(InkedNear(30, 30));
    EXPECT_FALSE(InkedNear(20, 20));
}

}  // namespace
