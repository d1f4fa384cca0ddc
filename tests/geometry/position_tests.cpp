/*
 * Checks points and boxes: comparison within a tolerance, distance, arithmetic, and the 16-byte
 * record that Save writes and Load reads. Point equality accepts differences below 0.0001, so
 * EXPECT_EQ on whole points is a near check, whereas on single coordinates it is exact. Box edges
 * count as outside.
 */
#include <gtest/gtest.h>

#include <limits>

#include "geometry/box.h"
#include "geometry/plane_routines.h"
#include "geometry/position.h"
#include "platform/binary_file.h"
#include "test_support.h"

namespace {

TEST(Position, EqualityIsStrictAndNotTransitive)
{
    EXPECT_FALSE(TPosition2D(0.0, 0.0) == TPosition2D(0.0001, 0.0));
    EXPECT_TRUE(TPosition2D(0.0, 0.0) == TPosition2D(0.000099, 0.0));
    // Neighbours are 0.00006 apart and the ends 0.00012, so a equals b and b equals c, but a does
    // not equal c; such an equality cannot serve for hashing or grouping.
    const TPosition2D a(0.0, 0.0), b(0.00006, 0.0), c(0.00012, 0.0);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == c);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(IsEqual(a, b));
}

TEST(Position, DistanceOverflowIsInfiniteNotOne)
{
    // Squaring 1e300 overflows a double, and the distance has to stay infinite so that far points
    // are not taken as near.
    const TPosition2D far(1e300, 1e300), origin;
    EXPECT_EQ(far.DistanceTo(origin), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(far == origin);
    EXPECT_FALSE(TPosition2D::IsNear(far, origin, 2.0));
    EXPECT_DOUBLE_EQ(TPosition2D(3.0, 4.0).DistanceTo(origin), 5.0);
}

TEST(Position, ArithmeticAndNearness)
{
    const TPosition2D p(1.5, -2.0), q(0.5, 4.0);
    EXPECT_EQ(p + q, TPosition2D(2.0, 2.0));
    EXPECT_EQ(p.Add(q), TPosition2D(2.0, 2.0));
    EXPECT_EQ(p - q, TPosition2D(1.0, -6.0));
    EXPECT_EQ(p * 2.0, TPosition2D(3.0, -4.0));
    EXPECT_TRUE(TPosition2D::IsNear(p, TPosition2D(1.5, -1.0), 1.0001));
    EXPECT_FALSE(TPosition2D::IsNear(p, TPosition2D(1.5, -1.0), 1.0));
    TPosition2D r(7, 8);
    EXPECT_EQ(r.Clear(), TPosition2D());
    EXPECT_EQ(TPosition2D(2, 3).x, 2.0);
}

TEST(Position, RecordIsTwoLittleEndianDoubles)
{
    platform::BinaryWriter out;
    TPosition2D(1.0, -2.0).Save(out);
    // In hex 1.0 is 3FF0000000000000 and -2.0 is C000000000000000, stored low byte first.
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), "00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 c0");
}

TEST(Position, LoadClearsHugeAndUndefinedCoordinates)
{
    struct Case {
        double stored;
        double expected;
    };
    // A magnitude of 2e30 is still kept; 3e30, infinity and NaN become 0.
    const Case cases[] = {
        {3e30, 0.0},
        {-2e30, -2e30},
        {2e30, 2e30},
        {-3e31, 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {12.5, 12.5},
    };
    for (const Case& c : cases) {
        platform::BinaryWriter out;
        out.WriteDouble(c.stored);
        out.WriteDouble(1.0);
        platform::BinaryReader in(out.Buffer());
        TPosition2D p;
        p.Load(in);
        EXPECT_EQ(p.x, c.expected) << c.stored;
        // The second coordinate survives a bad first one, so clearing works per coordinate.
        EXPECT_EQ(p.y, 1.0);
    }
}

TEST(Position, ShortRecordIsReadError)
{
    platform::BinaryWriter out;
    // The record has 8 + 4 = 12 bytes, so the first double reads in full and the second runs out
    // of data.
    out.WriteDouble(1.0);
    out.WriteInt32(0);
    platform::BinaryReader in(out.Buffer());
    TPosition2D p;
    EXPECT_THROW(p.Load(in), platform::ReadError);
}

TEST(Box, HelpersAndStrictInside)
{
    TBox2D box = BoxFromCorners(TPosition2D(5.0, -1.0), TPosition2D(1.0, 3.0));
    EXPECT_EQ(box.minX, 1.0);
    EXPECT_EQ(box.minY, -1.0);
    EXPECT_EQ(box.maxX, 5.0);
    EXPECT_EQ(box.maxY, 3.0);
    EXPECT_TRUE(BoxContains(box, 2.0, 0.0));
    EXPECT_FALSE(BoxContains(box, 1.0, 0.0));
    EXPECT_FALSE(TPosition2D::IsInsideBox(TPosition2D(5.0, 0.0), box));
    // Growing stretches the box to (-2, -1, 5, 10); the union then lowers minY to -4 and raises
    // maxX to 6.
    BoxGrow(box, TPosition2D(-2.0, 10.0));
    BoxUnion(box, TBox2D{0.0, -4.0, 6.0, 0.0});
    double a, b, c, d;
    BoxBounds(box, a, b, c, d);
    EXPECT_EQ(a, -2.0);
    EXPECT_EQ(b, -4.0);
    EXPECT_EQ(c, 6.0);
    EXPECT_EQ(d, 10.0);
}

}  // namespace
