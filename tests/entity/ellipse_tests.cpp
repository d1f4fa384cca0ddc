/*
 * Tests CEllipse, a shape stored as the four corners of a rectangle that may be turned, with the
 * curve inscribed in them. Construction, copying, factory and record tests come first, then line
 * intersection, picking and drawing. The expected geometry is worked out independently of the
 * class, by projecting points onto the turned axes and evaluating (x/a)^2 + (y/b)^2, which is 1 on
 * the curve. The picking and drawing fixtures own the canvas that their drawing modes point to,
 * and in both one drawing millimetre is one device pixel, so coordinates, apertures and pixels can
 * be compared directly.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/ellipse.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/read_error.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;

// The do/while wrapper makes the two checks one statement, so the macro can be the unbraced body
// of a loop, as in the intersection test. The point is copied into p_ first, so the argument is
// evaluated once.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-5) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-5) << (what); \
    } while (0)

// Expects the corners in member order p1 to p4, where p1 and p2 are the opposite corners given to
// the constructor. For (0, 10) and (20, 0), p3 is (0, 0) and p4 is (20, 10).
void ExpectCorners(const CRectangle& r, const Points& expected, const char* what)
{
    // A failed ASSERT leaves this helper but not the calling test. It must come first, because the
    // lines below index four elements.
    ASSERT_EQ(expected.size(), 4u) << what;
    EXPECT_POINT_NEAR(r.p1, expected[0].x, expected[0].y, what);
    EXPECT_POINT_NEAR(r.p2, expected[1].x, expected[1].y, what);
    EXPECT_POINT_NEAR(r.p3, expected[2].x, expected[2].y, what);
    EXPECT_POINT_NEAR(r.p4, expected[3].x, expected[3].y, what);
}

QByteArray Hex(const QString& hex)
{
    // The temporary byte array from toLatin1 lives until the end of the full expression, so the
    // pointer stays valid for the duration of the call.
    return BytesFromHex(hex.toLatin1().constData());
}

// Distance of p from the infinite line a-b, by the cross product.
double OffLine(const TPosition2D& p, const TPosition2D& a, const TPosition2D& b)
{
    const TPosition2D d = b - a;
    const TPosition2D q = p - a;
    // The cross product is the area spanned by d and q; dividing it by the length of d gives the
    // height of p over the line. a and b must differ, or this divides by zero.
    return std::fabs(d.x * q.y - d.y * q.x) / std::hypot(d.x, d.y);
}

// Centre (10, 5), semi-axes 10 (along x) and 5.
CEllipse Small()
{
    return CEllipse(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0));
}

// ---------------------------------------------------------------------------
// Construction, copies, factory

TEST(Ellipse, ConstructorsGiveTypeCodeEightAndTheBoxCorners)
{
    const CEllipse fresh;
    EXPECT_EQ(fresh.GetTypeId(), 8);
    EXPECT_EQ(fresh.name, QStringLiteral("椭圆"));
    EXPECT_EQ(fresh.penWidth, 1);
    EXPECT_EQ(fresh.brushStyle, 1);
    EXPECT_EQ(fresh.GetCustomBrush(), nullptr);
    ExpectCorners(fresh, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, "default");

    const CEllipse small = Small();
    EXPECT_EQ(small.GetTypeId(), 8);
    ExpectCorners(small, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}, "two corners");

    // Copies of a changed ellipse stay ellipses with every attribute.
    CEllipse source = Small();
    // After a turn the other two corners no longer follow from p1 and p2 alone, so a copy has to
    // carry all four corners to compare equal.
    source.Rotate(TPosition2D(3.0, 4.0), 0.3);
    source.SetName(QStringLiteral("用户改的名"));
    source.SetPenColor(0x00FF00);
    source.SetLayer(6);
    {
        // The local brush handle ends with this block, so the copies below are made when only the
        // ellipse's own brush is left.
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        source.SetCustomBrush(brush.get());
    }
    const CEllipse copied(source);
    const std::unique_ptr<CEntity> cloned = source.Clone();
    CEllipse assigned;
    assigned = source;
    // Copy construction, Clone and assignment are separate paths, checked here through the base
    // class pointer.
    const CEntity* const copies[] = {&copied, cloned.get(), &assigned};
    for (const CEntity* e : copies) {
        ASSERT_NE(dynamic_cast<const CEllipse*>(e), nullptr);
        EXPECT_EQ(e->GetTypeId(), 8);
        EXPECT_TRUE(e->IsEqual(source));
        ASSERT_NE(e->GetCustomBrush(), nullptr);
        // Equal values but different pointers: a copy has its own brush object and does not share
        // the one in source.
        EXPECT_NE(e->GetCustomBrush(), source.GetCustomBrush());
    }
    // A rectangle with the same corners is another class.
    EXPECT_FALSE(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0)).IsEqual(Small()));

    // By now the name, pen colour, layer, brush and corners all differ from a fresh ellipse, so
    // equality shows that the reset covers them together.
    source.SetDefaults();
    EXPECT_TRUE(source.IsEqual(CEllipse()));
}

TEST(Ellipse, FactoryMakesCodeEight)
{
    // The eighth of a turn and brush style 0 move the sample away from the default state, so
    // attributes lost on the way would show up as a difference.
    CEllipse sample = Small();
    sample.Rotate(TPosition2D(0.0, 0.0), PI / 4);
    sample.SetBrushStyle(0);
    ExpectFactoryAndListRoundTrip(8, QStringLiteral("椭圆"), sample);
}

// ---------------------------------------------------------------------------
// Record: the rectangle record under the ellipse's type code

// typeId 8, pen colour 0x0000FF, pen style 0, width 1, brush 1, brush colour
// 0, layer 3.
const char* const kFields = "08000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// (0, 10), (20, 0), (0, 0), (20, 10).
const char* const kCorners =
    "0000000000000000 0000000000002440 0000000000003440 0000000000000000 "
    "0000000000000000 0000000000000000 0000000000003440 0000000000002440";

// Builds in memory the ellipse that kFields and kCorners spell out in bytes. The three must change
// together: the pen colour 0x0000FF is the little-endian ff000000, and layer 3 is the closing
// 03000000.
CEllipse Sample()
{
    CEllipse e = Small();
    e.SetPenColor(0x0000FF);
    e.SetLayer(3);
    return e;
}

TEST(EllipseRecord, IsTheRectangleRecordAndReadsBack)
{
    platform::BinaryWriter out;
    // Save writes no leading type code: the record starts with the rectangle marker, and the 8
    // appears later among the fields. WriteEntityWithType and ReadEntityWithType handle the extra
    // code in front.
    Sample().Save(out);
    // Rectangle marker, entity layout -2 with "椭圆" as a text record.
    const QString expected =
        QStringLiteral("ffffffff feffffff 02000000 2d69 0657 0000 ") + kFields + " 00000000 " + kCorners;
    // The name is a count of 2, two UTF-16 units in little-endian order (692D, 5706) and a zero
    // unit. The 00000000 between the fields and the corners is the brush flag, zero because the
    // sample has no custom brush.
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));

    platform::BinaryReader in(out.Buffer());
    // The target starts with other corners, so it can only equal the sample if Load replaces them.
    CEllipse read(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0));
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(Sample()));
}

TEST(EllipseRecord, OlderLayoutsReadUnderCodeEight)
{
    struct Case {
        const char* what;
        QString hex;
    };
    // In both layouts the name is a count of 4 followed by four GBK bytes, where the newest layout
    // counts UTF-16 units. The oldest record starts directly with that count instead of -1, and
    // its corners follow the fields without a brush flag.
    const Case cases[] = {
        {"no rectangle marker, oldest entity layout (narrow name, no brush flag)",
         QStringLiteral("04000000 cdd6 d4b2 ") + kFields + " " + kCorners},
        {"rectangle marker, narrow-name entity layout",
         QStringLiteral("ffffffff ffffffff 04000000 cdd6 d4b2 ") + kFields + " 00000000 " + kCorners},
    };
    for (const Case& c : cases) {
        // ReadEntityWithType takes the class from the leading code, so 08000000 is put in front of
        // the record here.
        platform::BinaryReader in(Hex(QStringLiteral("08000000 ") + c.hex));
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        // Stops the test on a null or foreign object, because read is dereferenced two lines
        // further down.
        ASSERT_NE(dynamic_cast<CEllipse*>(read.get()), nullptr) << c.what;
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_TRUE(read->IsEqual(Sample())) << c.what;
    }
}

TEST(EllipseRecord, CutRecordsAreReadErrors)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, Sample());
    // Tries each proper prefix, from no bytes at all, where even the type code is missing, to one
    // byte short. The full length is left out because it is a valid record.
    for (qsizetype n = 0; n < out.Buffer().size(); ++n) {
        platform::BinaryReader in(out.Buffer().left(n));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << n << " bytes";
    }
}

// ---------------------------------------------------------------------------
// Line intersection

TEST(EllipseIntersect, InfiniteLinesMeetTheCurveTwiceOrNever)
{
    CEllipse quarter = Small();
    quarter.Rotate(TPosition2D(10.0, 5.0), PI / 2);  // width axis now vertical
    // Both ends share y = 5, so the height is zero; the next ellipse has zero width. Their curve
    // equations would divide by zero, and the expected result is no crossing at all.
    CEllipse flat(TPosition2D(0.0, 5.0), TPosition2D(20.0, 5.0));
    CEllipse thin(TPosition2D(10.0, 10.0), TPosition2D(10.0, 0.0));
    // The ellipse is held by reference. The table row that uses a temporary CEllipse() relies on
    // brace initialisation, which keeps the temporary alive as long as the array; the others refer
    // to locals declared above.
    struct Case {
        const char* what;
        const CEllipse& ellipse;
        CLine line;
        Points expected;
    };
    const CEllipse small = Small();
    // At x = 16 the offset from the centre is 6 of 10, so y is 5 ± 5 * 0.8, giving 9 and 1. The
    // order does not depend on the line's direction. It is decided in the ellipse's own frame:
    // after a quarter turn the height axis points to smaller x, so (5, 5) counts as the upper
    // point and comes first.
    const Case cases[] = {
        {"horizontal through the centre: larger x first", small, CLine({0.0, 5.0}, {1.0, 5.0}), {{20, 5}, {0, 5}}},
        {"the same line drawn backwards", small, CLine({1.0, 5.0}, {0.0, 5.0}), {{20, 5}, {0, 5}}},
        {"vertical: upper point first", small, CLine({10.0, -3.0}, {10.0, 20.0}), {{10, 10}, {10, 0}}},
        {"vertical off centre", small, CLine({16.0, 0.0}, {16.0, 1.0}), {{16, 9}, {16, 1}}},
        {"diagonal", small, CLine({0.0, 0.0}, {2.0, 1.0}),
         {{10 + 5 * std::sqrt(2.0), 5 + 2.5 * std::sqrt(2.0)}, {10 - 5 * std::sqrt(2.0), 5 - 2.5 * std::sqrt(2.0)}}},
        {"tangent: the touching point twice", small, CLine({0.0, 10.0}, {1.0, 10.0}), {{10, 10}, {10, 10}}},
        {"passing above", small, CLine({0.0, 20.0}, {1.0, 20.0}), {}},
        {"vertical, beyond the side", small, CLine({21.0, 0.0}, {21.0, 1.0}), {}},
        // In its own frame the horizontal line runs along the height axis.
        {"turned a quarter", quarter, CLine({0.0, 5.0}, {1.0, 5.0}), {{5, 5}, {15, 5}}},
        {"no height", flat, CLine({5.0, 0.0}, {5.0, 10.0}), {}},
        {"no width", thin, CLine({0.0, 5.0}, {20.0, 5.0}), {}},
        {"no size at all", CEllipse(), CLine({-1.0, 0.0}, {1.0, 0.0}), {}},
    };
    for (const Case& c : cases) {
        // The point already in the list must survive: IntersectWithLine appends its crossings and
        // does not clear the vector, so the results start at index 1.
        Points points{{-1.0, -1.0}};
        c.ellipse.IntersectWithLine(c.line, points);
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;
        EXPECT_POINT_NEAR(points[0], -1.0, -1.0, c.what);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i + 1], c.expected[i].x, c.expected[i].y, c.what);
    }
}

TEST(EllipseIntersect, FollowsATurnedBox)
{
    // Semi-axes 40 and 20 turned by 30 degrees about the centre (5, -3).
    const TPosition2D c(5.0, -3.0);
    // The corners are the centre (5, -3) plus (-40, 20) and plus (40, -20). Turning about that
    // same centre leaves it in place.
    CEllipse e(TPosition2D(-35.0, 17.0), TPosition2D(45.0, -23.0));
    const double t = PI / 6;
    e.Rotate(c, t);
    // u and v are the unit vectors of the turned width and height axes. Dot products with them
    // below bring a crossing back into the upright frame.
    const TPosition2D u(std::cos(t), std::sin(t));
    const TPosition2D v(-std::sin(t), std::cos(t));
    // Lines through the centre along each axis meet the curve at the axis
    // ends; any line's crossings lie on the turned curve.
    struct Case {
        const char* what;
        CLine line;
    };
    const Case cases[] = {
        {"width axis", CLine(c, c + u)},
        {"height axis", CLine(c - v, c + v * 2.0)},
        {"a chord", CLine(c + TPosition2D(-50.0, 4.0), c + TPosition2D(50.0, 12.0))},
        {"a vertical chord", CLine(c + TPosition2D(7.0, 0.0), c + TPosition2D(7.0, 1.0))},
    };
    for (const Case& k : cases) {
        Points points;
        e.IntersectWithLine(k.line, points);
        ASSERT_EQ(points.size(), 2u) << k.what;
        for (const TPosition2D& p : points) {
            const TPosition2D d = p - c;
            const double x = d.x * u.x + d.y * u.y;
            const double y = d.x * v.x + d.y * v.y;
            // 1600 and 400 are the squares of the semi-axes 40 and 20. The width axis end has x =
            // 40 and y = 0, which gives exactly 1.
            EXPECT_NEAR(x * x / 1600 + y * y / 400, 1.0, 1e-9) << k.what;
            EXPECT_NEAR(OffLine(p, k.line.start, k.line.end), 0.0, 1e-9) << k.what;
        }
    }
    // Uses the first row of the table, the width axis, so that row must stay first. Its crossings
    // are the two axis ends, 2 * 40 = 80 apart.
    Points ends;
    e.IntersectWithLine(cases[0].line, ends);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].DistanceTo(ends[1]), 80.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Picking and snapping

// One device pixel per millimetre: an aperture of n pixels is n mm. The
// ellipse: centre (40, 20), semi-axes 40 and 20, box (0, 0)-(80, 40).
class EllipsePick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    CEllipse ellipse{TPosition2D(0.0, 40.0), TPosition2D(80.0, 0.0)};

    // Runs before every test on a new fixture object, so a test may change the members freely. The
    // mode receives the canvas's address; canvas is declared before it and is therefore destroyed
    // after it.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

TEST_F(EllipsePick, HitTestFindsTheCurveAndTheBoxGripsButNotTheInside)
{
    // Turned about its own centre, the curve spans x from 20 to 60 and y from -20 to 60, which
    // gives the ends used by the last turned rows.
    CEllipse turned = ellipse;
    turned.Rotate(TPosition2D(40.0, 20.0), PI / 2);  // now 40 across, 80 high
    const CEllipse noHeight(TPosition2D(0.0, 20.0), TPosition2D(80.0, 20.0));
    struct Case {
        const char* what;
        const CEllipse& e;
        TPosition2D point;
        double aperture;
        bool hit;
    };
    // A hit comes either from the curve or from a corner grip. (0.5, 39.5) is about 0.7 from the
    // corner (0, 40) and hits, while (5, 35) is about 7.1 from it and too far from the curve as
    // well. Without height there is no curve to hit, so (20, 20) misses although it lies on the
    // collapsed box, and only the corners still answer.
    const Case cases[] = {
        {"right end of the width axis", ellipse, {80.5, 20.0}, 1.0, true},
        {"top of the height axis", ellipse, {40.0, 40.5}, 1.0, true},
        {"on the curve at 60 degrees", ellipse, {40 + 40 * 0.5, 20 - 20 * std::sqrt(0.75)}, 0.5, true},
        {"1.5 mm outside at aperture 1", ellipse, {81.5, 20.0}, 1.0, false},
        {"the same point at aperture 2", ellipse, {81.5, 20.0}, 2.0, true},
        {"the centre", ellipse, {40.0, 20.0}, 3.5, false},
        {"inside, 5 mm from the curve", ellipse, {40.0, 35.0}, 3.5, false},
        {"between the curve and a box corner", ellipse, {5.0, 35.0}, 3.5, false},
        {"a box corner, through the grip test", ellipse, {0.5, 39.5}, 3.5, true},
        {"a box edge midpoint", ellipse, {79.0, 20.0}, 0.5, false},
        {"far away", ellipse, {200.0, 200.0}, 3.5, false},
        {"turned: old right end is empty", turned, {80.5, 20.0}, 1.0, false},
        {"turned: new right end", turned, {60.5, 20.0}, 1.0, true},
        {"turned: new top", turned, {40.0, 60.5}, 1.0, true},
        {"no height: on the line, away from its grips", noHeight, {20.0, 20.0}, 3.5, false},
        {"no height: a corner grip", noHeight, {80.0, 20.0}, 3.5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.e.HitTest(mode, c.point, c.aperture), c.hit) << c.what;
}

TEST_F(EllipsePick, SnapNearestGoesAlongTheLineToTheCentre)
{
    struct Case {
        const char* what;
        TPosition2D point;
        bool snapped;
    };
    const double s = 1 / std::sqrt(2.0);
    // The distance that counts runs along the line to the centre: (82, 20) is 2 away from (80,
    // 20), and (84, 20) is 4 away, which is too far. From the box corner (0, 40) the curve is
    // about 13 away. At the centre itself no direction is defined, so nothing snaps.
    const Case cases[] = {
        {"outside the right end", {82.0, 20.0}, true},
        {"inside below the top", {40.0, 38.0}, true},
        {"outside on a diagonal", {40 + 41 * s, 20 + 21 * s}, true},
        {"beyond the pick aperture", {84.0, 20.0}, false},
        {"a box corner is no snap", {0.0, 40.0}, false},
        {"the centre", {40.0, 20.0}, false},
    };
    for (const Case& c : cases) {
        // The preset value shows that a refused snap leaves the output point untouched.
        TPosition2D out(-7.0, -7.0);
        ASSERT_EQ(ellipse.SnapNearest(mode, c.point, out), c.snapped) << c.what;
        if (!c.snapped) {
            EXPECT_POINT_NEAR(out, -7.0, -7.0, c.what);
            continue;
        }
        // On the curve and on the line from the point to the centre.
        const double x = (out.x - 40) / 40, y = (out.y - 20) / 20;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-9) << c.what;
        // The snapped point is in general not the nearest point of the curve, only the one in line
        // with the centre. OffLine needs two different points here, which holds because the centre
        // itself is a case without a snap.
        EXPECT_NEAR(OffLine(out, c.point, TPosition2D(40.0, 20.0)), 0.0, 1e-9) << c.what;
        EXPECT_LT(out.DistanceTo(c.point), PickAperture) << c.what;
    }
    TPosition2D out;
    ASSERT_TRUE(ellipse.SnapNearest(mode, TPosition2D(82.0, 20.0), out));
    EXPECT_POINT_NEAR(out, 80.0, 20.0, "right end");
    ASSERT_TRUE(ellipse.SnapNearest(mode, TPosition2D(40.0, 38.0), out));
    EXPECT_POINT_NEAR(out, 40.0, 40.0, "top");
}

TEST_F(EllipsePick, BoxOperationsAreTheRectangles)
{
    // Grips, midpoint snaps and drags work on the box, not on the curve.
    TPosition2D grip;
    ASSERT_TRUE(ellipse.HitGrip(mode, TPosition2D(1.0, 1.0), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, 0.0, 0.0, "corner p3");
    TPosition2D mid;
    ASSERT_TRUE(ellipse.SnapMidPoint(mode, TPosition2D(41.0, 40.5), mid, PickAperture));
    EXPECT_POINT_NEAR(mid, 40.0, 40.0, "top edge midpoint");

    // Reshaping from a corner keeps the opposite one.
    CEllipse dragged = ellipse;
    // Drags p2 while p1 stays at (0, 40); p3 and p4 follow so that the box stays a rectangle. The
    // new centre is (50, 15) with a half width of 50, so the line y = 15 below meets the curve at
    // x = 100 first.
    dragged.MoveGrip(mode, TPosition2D(80.0, 0.0), TPosition2D(100.0, -10.0), 0);
    ExpectCorners(dragged, {{0, 40}, {100, -10}, {0, -10}, {100, 40}}, "p2 dragged");
    EXPECT_EQ(dragged.GetTypeId(), 8);
    Points crossings;
    dragged.IntersectWithLine(CLine({0.0, 15.0}, {1.0, 15.0}), crossings);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_POINT_NEAR(crossings[0], 100.0, 15.0, "new right end");

    // Extent and window test use the four corners.
    CEllipse turned = ellipse;
    // A quarter turn about the origin maps (x, y) to (-y, x): (0, 40) goes to (-40, 0) and (80, 0)
    // to (0, 80), which gives the limits checked below.
    turned.Rotate(TPosition2D(0.0, 0.0), PI / 2);
    TBox2D box;
    turned.GetExtent(box);
    EXPECT_NEAR(box.minX, -40.0, 1e-9);
    EXPECT_NEAR(box.maxY, 80.0, 1e-9);
    EXPECT_TRUE(ellipse.IsInsideRect(TBox2D{-1.0, -1.0, 81.0, 41.0}));
    // The right corners at x = 80 lie outside a window that ends at 79.
    EXPECT_FALSE(ellipse.IsInsideRect(TBox2D{-1.0, -1.0, 79.0, 41.0}));
}

// ---------------------------------------------------------------------------
// Drawing

// 120 x 120 pixels, one drawing millimetre per device pixel, the drawing
// origin at the middle. The ellipse: centre (0, 0), semi-axes 40 and 20,
// upright at device (20, 40)-(100, 80).
class EllipseDrawing : public ::testing::Test {
protected:
    static constexpr int kSize = 120;
    platform::ImageCanvas canvas{kSize, kSize};
    CEllipse ellipse{TPosition2D(-40.0, 20.0), TPosition2D(40.0, -20.0)};

    // Colours keep red in the lowest byte, so 0x0000FF reads back as qRgb(255, 0, 0). The brush
    // style stays at the clear default of 1; tests that need a fill set it themselves.
    void SetUp() override { ellipse.SetBrushColor(0x0000FF); }
    TDrawMode Mode(int kind)
    {
        TDrawMode mode;
        mode.Init(&canvas, kind, 1.0, 1.0, kSize / 2, kSize / 2, 0, 0);
        // Must follow Init. With the same number of millimetres and pixels per inch, their ratio
        // is 1 and no fractional scale shifts the corners.
        mode.mmPerInch = canvas.LogPixelsX();  // exact device points
        return mode;
    }
    void Fill(platform::TColor colour)
    {
        canvas.FillRect(QRect(0, 0, kSize, kSize), platform::Brush{colour, platform::BrushStyle::Solid, {}});
    }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Ink is any colour other than white, so this only means something after the canvas was filled
    // with white.
    bool Inked(int x, int y) const { return At(x, y) != qRgb(255, 255, 255); }
    bool InkedNear(double x, double y) const
    {
        // Accepts ink in the 3 x 3 block around the point, which absorbs pixel rounding. The
        // points must stay at least one pixel inside the image; the curve reaches 40 from the
        // middle of 120, so they do.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Inked(int(std::floor(x)) + dx, int(std::floor(y)) + dy))
                    return true;
        return false;
    }
    // (x / a)^2 + (y / b)^2 of the pixel's centre in the frame of the
    // ellipse turned by t about the drawing origin.
    static double Level(int px, int py, double t, double a, double b)
    {
        // Device y grows downwards and drawing y upwards, hence the swapped subtraction. With t =
        // 0, a = 40 and b = 20, pixel (99, 59) has its centre at (39.5, 0.5) and gives about
        // 0.976, just inside.
        const double x = px + 0.5 - kSize / 2, y = kSize / 2 - (py + 0.5);
        const double u = x * std::cos(t) + y * std::sin(t);
        const double v = -x * std::sin(t) + y * std::cos(t);
        return u * u / (a * a) + v * v / (b * b);
    }
    // Device point of the drawing point at (u, v) of the turned frame.
    static QPointF DeviceAt(double u, double v, double t)
    {
        // Turns (u, v) by t, then moves the origin to the middle and flips y, the reverse of the
        // mapping in Level. (40, 0) at a quarter turn lands at (60, 20).
        return QPointF(kSize / 2 + u * std::cos(t) - v * std::sin(t), kSize / 2 - (u * std::sin(t) + v * std::cos(t)));
    }
};

TEST_F(EllipseDrawing, OutlineFollowsTheTurnedBox)
{
    for (const double t : {0.0, PI / 6, PI / 2, 2.0}) {
        SCOPED_TRACE(t);
        // Each angle starts from a fresh copy, so the turns do not add up. The clear default brush
        // leaves the inside white, so all ink belongs to the outline.
        CEllipse e = ellipse;
        e.Rotate(TPosition2D(0.0, 0.0), t);
        Fill(platform::kWhite);
        e.Draw(Mode(DrawNormal));
        // Every inked pixel lies on the turned curve, within the pixel
        // rounding of the corners.
        int inked = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (!Inked(x, y))
                    continue;
                ++inked;
                // The two checks confine ink to a band: inside the ellipse with semi-axes enlarged
                // by 2 and not inside the one with them reduced by 2.
                EXPECT_LE(Level(x, y, t, 42, 22), 1.0) << x << ", " << y;
                EXPECT_GE(Level(x, y, t, 38, 18), 1.0) << x << ", " << y;
            }
        // And the whole curve is drawn.
        for (int k = 0; k < 48; ++k) {
            // 48 steps of 7.5 degrees go once around the curve.
            const double g = k * PI / 24;
            const QPointF p = DeviceAt(40 * std::cos(g), 20 * std::sin(g), t);
            EXPECT_TRUE(InkedNear(p.x(), p.y())) << "angle " << g;
        }
        // The curve is about 194 long, and diagonal steps ink fewer pixels than that length, so
        // the limit is set lower.
        EXPECT_GT(inked, 150);
    }
}

TEST_F(EllipseDrawing, FillCoversExactlyTheRegionOfTheTurnedCurve)
{
    ellipse.SetBrushStyle(0);
    ellipse.SetPenStyle(5);  // no outline: only the fill inks
    for (const double t : {0.0, PI / 6, PI / 2}) {
        SCOPED_TRACE(t);
        CEllipse e = ellipse;
        e.Rotate(TPosition2D(0.0, 0.0), t);
        // CreateRegion and Draw get the same mode, so both round the corners alike and can be
        // compared pixel by pixel without tolerance.
        const QRegion region = e.CreateRegion(Mode(DrawNormal));
        Fill(platform::kWhite);
        e.Draw(Mode(DrawNormal));
        int inside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool in = region.contains(QPoint(x, y));
                inside += in;
                EXPECT_EQ(Inked(x, y), in) << x << ", " << y;
                if (in) {
                    EXPECT_EQ(At(x, y), qRgb(255, 0, 0)) << x << ", " << y;
                }
                // The region is the turned ellipse, to within the corners'
                // pixel rounding.
                if (Level(x, y, t, 38.5, 18.5) <= 1.0) {
                    EXPECT_TRUE(in) << x << ", " << y;
                }
                if (Level(x, y, t, 41.5, 21.5) > 1.0) {
                    EXPECT_FALSE(in) << x << ", " << y;
                }
            }
        // The area is pi * 40 * 20, about 2513 pixels; the tolerance allows for pixels cut by the
        // edge.
        EXPECT_NEAR(inside, PI * 40 * 20, 60);
    }
}

TEST_F(EllipseDrawing, RegionProbesOfATurnedEllipse)
{
    CEllipse e = ellipse;
    e.Rotate(TPosition2D(0.0, 0.0), PI / 6);
    const QRegion region = e.CreateRegion(Mode(DrawNormal));
    // Takes a point in a frame turned by t. With t = PI / 6 it is relative to the turned axes,
    // with t = 0 to the upright ones.
    const auto contains = [&](double u, double v, double t) {
        const QPointF p = DeviceAt(u, v, t);
        return region.contains(QPoint(int(p.x()), int(p.y())));
    };
    // Near the ends of the turned axes: inside.
    EXPECT_TRUE(contains(37.0, 0.0, PI / 6));
    EXPECT_TRUE(contains(-37.0, 0.0, PI / 6));
    EXPECT_TRUE(contains(0.0, 17.0, PI / 6));
    EXPECT_TRUE(contains(0.0, -17.0, PI / 6));
    // Where the upright ellipse would reach: outside.
    EXPECT_FALSE(contains(37.0, -2.0, 0.0));
    // An upright ellipse would contain (-37, 2), at a level of about 0.87. In the turned frame its
    // height offset is about 20.2, beyond the semi-axis of 20.
    EXPECT_FALSE(contains(-37.0, 2.0, 0.0));
    EXPECT_FALSE(contains(24.0, -15.0, 0.0));

    // No width or no height: no area.
    const CEllipse flat(TPosition2D(-40.0, 0.0), TPosition2D(40.0, 0.0));
    EXPECT_TRUE(flat.CreateRegion(Mode(DrawNormal)).isEmpty());
    EXPECT_TRUE(CEllipse().CreateRegion(Mode(DrawNormal)).isEmpty());
}

TEST_F(EllipseDrawing, FillDependsOnBrushAndKind)
{
    struct Case {
        const char* what;
        int brushStyle;
        int kind;
        bool filled;
    };
    // Only the inside depends on the brush and the kind: outline and XOR drawing skip even a solid
    // brush, while dashed drawing keeps it. The outline is expected in every row.
    const Case cases[] = {
        {"solid, normal", 0, DrawNormal, true},
        {"clear, normal", 1, DrawNormal, false},
        {"solid, outline kind", 0, DrawOutline, false},
        {"solid, XOR kind", 0, DrawXorHighlight, false},
        {"solid, dashed kind", 0, DrawDashed, true},
    };
    CEllipse e = ellipse;
    e.Rotate(TPosition2D(0.0, 0.0), PI / 5);
    for (const Case& c : cases) {
        Fill(platform::kWhite);
        e.SetBrushStyle(c.brushStyle);
        e.Draw(Mode(c.kind));
        EXPECT_EQ(At(60, 60), c.filled ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << c.what;
        // The end of the turned width axis. The angle is already in the coordinates, so DeviceAt
        // is given no turn.
        const QPointF end = DeviceAt(40 * std::cos(PI / 5), 40 * std::sin(PI / 5), 0.0);
        EXPECT_TRUE(InkedNear(end.x(), end.y())) << c.what << ": outline";
    }

    // A hatch inks part of the inside.
    Fill(platform::kWhite);
    e.SetBrushStyle(6);
    e.Draw(Mode(DrawNormal));
    int inked = 0;
    for (int y = 54; y < 66; ++y)
        for (int x = 54; x < 66; ++x)
            inked += Inked(x, y);
    EXPECT_GT(inked, 0);
    // The window is 12 x 12 = 144 pixels and lies well inside the curve, so a hatch must ink some
    // of them but not all.
    EXPECT_LT(inked, 144);
}

// Drawing twice restores the image: the class checks.
TEST_F(EllipseDrawing, XorKindLeavesTheInsideAlone)
{
    ellipse.SetBrushStyle(0);
    ellipse.SetPenWidth(3);
    for (const double t : {0.0, PI / 7}) {
        SCOPED_TRACE(t);
        Fill(0x336699);
        // The right half becomes white over the first colour, so the outline crosses two different
        // backgrounds.
        canvas.FillRect(QRect(60, 0, 60, kSize), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
        // A deep copy: later drawing on the canvas cannot change it.
        const QImage before = canvas.Image().copy();
        CEllipse e = ellipse;
        e.Rotate(TPosition2D(0.0, 0.0), t);
        const TDrawMode mode = Mode(DrawXorHighlight);
        e.Draw(mode);
        EXPECT_NE(canvas.Image(), before);
        // The centre is 20 from the nearest part of the curve, out of reach of the pen, so a
        // change here could only come from filling with the solid brush.
        EXPECT_EQ(At(60, 60), before.pixel(60, 60));
    }
}

TEST_F(EllipseDrawing, DrawingLeavesTheCanvasMappingAndPenAsSet)
{
    CEllipse e = ellipse;
    e.Rotate(TPosition2D(0.0, 0.0), PI / 3);
    e.SetPenWidth(4);
    const TDrawMode mode = Mode(DrawNormal);
    e.Draw(mode);
    // Whatever Draw sets up for a turned shape must be undone, or the next thing drawn on this
    // canvas would land in the wrong place. The pen is different: it stays selected with the
    // ellipse's width.
    EXPECT_EQ(canvas.GetMapMode(), platform::MapMode::Text);
    EXPECT_EQ(canvas.GetGraphicsMode(), platform::GraphicsMode::Compatible);
    EXPECT_TRUE(canvas.WorldTransform().isIdentity());
    EXPECT_EQ(canvas.GetPen().width, 4);

    // Degenerate boxes and a missing canvas draw nothing and do not fail.
    Fill(platform::kWhite);
    CEllipse flat(TPosition2D(-40.0, 0.0), TPosition2D(40.0, 0.0));
    flat.SetBrushStyle(0);
    // For these calls the check is that they return; a crash or an exception fails the test.
    flat.Draw(mode);
    CEllipse().Draw(mode);
    e.Draw(TDrawMode());
    e.FillInterior(TDrawMode());
}

TEST_F(EllipseDrawing, GdiPlusDrawingFollowsTheTurnedBox)
{
    CEllipse e = ellipse;
    e.Rotate(TPosition2D(0.0, 0.0), PI / 6);
    e.SetBrushStyle(0);
    Fill(platform::kWhite);
    platform::Graphics graphics(canvas);
    // Draws through the graphics object but takes its mapping from the same kind of mode, so the
    // device points from DeviceAt apply here too.
    e.DrawGdiPlus(Mode(DrawNormal), graphics);
    EXPECT_EQ(At(60, 60), qRgb(255, 0, 0));
    const QPointF inside = DeviceAt(36.0, 0.0, PI / 6);
    EXPECT_EQ(At(int(inside.x()), int(inside.y())), qRgb(255, 0, 0));
    // An upright ellipse would cover (37, -3), but in the turned frame the point is about 21 off
    // the width axis, beyond 20. Ink here would mean that the turn was ignored.
    const QPointF uprightEnd = DeviceAt(37.0, -3.0, 0.0);
    EXPECT_FALSE(Inked(int(uprightEnd.x()), int(uprightEnd.y())));
    const QPointF end = DeviceAt(40.0, 0.0, PI / 6);
    EXPECT_TRUE(InkedNear(end.x(), end.y()));
}

}  // namespace
