/*
 * Checks plane geometry routines against tables of worked results: angles, rotation, mirroring,
 * line intersection, the circle through three points and clockwise sweeps. Angles are in radians
 * with y pointing up, and run counterclockwise from the positive x axis except in ClockwiseAngle.
 * Degenerate inputs, such as a zero vector, parallel lines or collinear points, have fixed answers
 * here, so changing one of them changes what callers get.
 */
#include <gtest/gtest.h>

#include "geometry/plane_routines.h"

namespace {

struct AngleCase {
    const char* name;
    double (*routine)(const TPosition2D&, const TPosition2D&);
    TPosition2D p1, p2;
    double expected;  // in units of PI
};

TEST(PlaneRoutines, AngleTable)
{
    // The nearly horizontal line is really about 1e-10 radians off PI, far more than the 1e-12
    // allowed below, so LineAngle has to snap or round it. A clockwise angle is the full turn less
    // the counterclockwise one: upper right is 0.25 PI as a vector and 1.75 PI clockwise.
    const AngleCase cases[] = {
        {"vector left", VectorAngle, {0.0, 0.0}, {-5.0, 0.0}, 1.0},
        {"vector zero", VectorAngle, {0.0, 0.0}, {0.0, 0.0}, 0.0},
        {"vector down", VectorAngle, {0.0, 0.0}, {0.0, -1.0}, 1.5},
        {"vector diagonal", VectorAngle, {0.0, 0.0}, {1.0, 1.0}, 0.25},
        {"vector lower right", VectorAngle, {0.0, 0.0}, {1.0, -1.0}, 1.75},
        {"line nearly horizontal", LineAngle, {1000.0, 5.0}, {0.0, 5.0000001}, 1.0},
        {"line up", LineAngle, {2.0, 0.0}, {2.0, 3.0}, 0.5},
        {"line down", LineAngle, {2.0, 0.0}, {2.0, -3.0}, 1.5},
        {"line zero", LineAngle, {2.0, 0.0}, {2.0, 0.0}, 0.0},
        {"clockwise up", ClockwiseAngle, {0.0, 0.0}, {0.0, 1.0}, 1.5},
        {"clockwise down", ClockwiseAngle, {0.0, 0.0}, {0.0, -1.0}, 0.5},
        {"clockwise upper right", ClockwiseAngle, {0.0, 0.0}, {1.0, 1.0}, 1.75},
        {"clockwise lower right", ClockwiseAngle, {0.0, 0.0}, {1.0, -1.0}, 0.25},
    };
    for (const AngleCase& c : cases)
        EXPECT_NEAR(c.routine(c.p1, c.p2), c.expected * PI, 1e-12) << c.name;
}

TEST(PlaneRoutines, RotateMirrorPolar)
{
    const TPosition2D r = RotatePoint(TPosition2D(2.0, 1.0), TPosition2D(1.0, 1.0), PI / 2);
    EXPECT_NEAR(r.x, 1.0, 1e-12);
    EXPECT_NEAR(r.y, 2.0, 1e-12);
    const TPosition2D m = MirrorPoint(TPosition2D(1.0, 1.0), TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    EXPECT_NEAR(m.x, 1.0, 1e-12);
    EXPECT_NEAR(m.y, -1.0, 1e-12);
    const TPosition2D d = MirrorPoint(TPosition2D(3.0, 0.0), TPosition2D(0.0, 0.0), TPosition2D(1.0, 1.0));
    EXPECT_NEAR(d.x, 0.0, 1e-12);
    EXPECT_NEAR(d.y, 3.0, 1e-12);
    // An axis of zero length has no direction, so the point comes back unmirrored.
    EXPECT_EQ(MirrorPoint(TPosition2D(1.0, 1.0), TPosition2D(0.0, 0.0), TPosition2D(0.0, 0.0)), TPosition2D(1.0, 1.0));
    const TPosition2D p = PolarPoint(TPosition2D(1.0, 1.0), 2.0, PI);
    EXPECT_NEAR(p.x, -1.0, 1e-12);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
}

TEST(PlaneRoutines, LineIntersectionTable)
{
    struct Case {
        TPosition2D p1, p2, p3, p4, expected;
        // Crossing lines get 1e-6 because of the rounded angles; the parallel answers are plain
        // midpoints and get just the 1e-12 added below.
        double tolerance;
    };
    const Case cases[] = {
        // vertical second line: the 7-decimal angle rounding keeps tan finite
        {{0.0, 0.0}, {10.0, 0.0}, {5.0, 5.0}, {5.0, -5.0}, {5.0, 0.0}, 1e-6},
        // parallel lines: midpoint of the first line's end and the second's start
        {{0.0, 0.0}, {10.0, 0.0}, {0.0, 1.0}, {10.0, 1.0}, {5.0, 0.5}, 0.0},
        // anti-parallel
        {{0.0, 0.0}, {10.0, 10.0}, {10.0, 11.0}, {0.0, 1.0}, {10.0, 10.5}, 0.0},
        // general case
        {{0.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {10.0, 0.0}, {5.0, 5.0}, 1e-6},
        // first line horizontal
        {{0.0, 2.0}, {10.0, 2.0}, {0.0, 0.0}, {4.0, 4.0}, {2.0, 2.0}, 1e-6},
    };
    for (const Case& c : cases) {
        const TPosition2D r = LineIntersection(c.p1, c.p2, c.p3, c.p4);
        EXPECT_NEAR(r.x, c.expected.x, c.tolerance + 1e-12);
        EXPECT_NEAR(r.y, c.expected.y, c.tolerance + 1e-12);
    }
}

TEST(PlaneRoutines, CircleCentreOrientsArcCounterClockwise)
{
    struct Case {
        TPosition2D a, b, c;
        bool swapped;
    };
    // The counterclockwise arc from a to b must pass through c. From (10, 0) to (-10, 0) it goes
    // over (0, 10), so the first row stays as it is; with (0, -10) the ends have to be exchanged.
    const Case cases[] = {
        {{10.0, 0.0}, {-10.0, 0.0}, {0.0, 10.0}, false},
        {{10.0, 0.0}, {-10.0, 0.0}, {0.0, -10.0}, true},
        {{-10.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}, true},
    };
    for (const Case& k : cases) {
        TPosition2D a = k.a, b = k.b;
        const TPosition2D centre = CircleCentreThrough3Points(a, b, k.c);
        EXPECT_NEAR(centre.x, 0.0, 1e-12);
        EXPECT_NEAR(centre.y, 0.0, 1e-12);
        EXPECT_EQ(a, k.swapped ? k.b : k.a);
        EXPECT_EQ(b, k.swapped ? k.a : k.b);
    }
    TPosition2D a(11.0, 1.0), b(-9.0, 1.0);
    const TPosition2D shifted = CircleCentreThrough3Points(a, b, TPosition2D(1.0, 11.0));
    EXPECT_NEAR(shifted.x, 1.0, 1e-9);
    EXPECT_NEAR(shifted.y, 1.0, 1e-9);
}

TEST(PlaneRoutines, CollinearArcPointsAreDetected)
{
    TPosition2D a(1.0, 1.0), b(3.0, 3.0);
    EXPECT_TRUE(ArcPointsCollinear(a, b, TPosition2D(2.0, 2.0)));
    EXPECT_TRUE(ArcPointsCollinear(a, a, a));
    EXPECT_FALSE(ArcPointsCollinear(a, b, TPosition2D(2.0, 2.5)));
    // The routine itself answers (0, 0) for them, which callers must not use.
    const TPosition2D centre = CircleCentreThrough3Points(a, b, TPosition2D(2.0, 2.0));
    // The table above has real circles centred on (0, 0), so this answer cannot be told from a
    // valid one; ArcPointsCollinear has to be asked beforehand.
    EXPECT_EQ(centre, TPosition2D(0.0, 0.0));
}

TEST(PlaneRoutines, ClockwiseSweepTable)
{
    struct Case {
        double start, end, x;
        bool inside;
    };
    // Clockwise means falling angles: from 1 to 2 the sweep goes down through 0, wraps and comes
    // down to 2, so 0.5 and 2.5 are inside and 1.5 is not. The start is excluded, and equal start
    // and end sweep nothing.
    const Case cases[] = {
        {1, 1, 0.5, false}, {1, 1, 1.0, false}, {1, 2, 1.5, false}, {1, 2, 0.5, true},
        {1, 2, 2.5, true},  {2, 1, 1.5, true},  {2, 1, 2.0, false}, {2, 1, 0.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleInClockwiseSweep(c.start, c.end, c.x), c.inside) << c.start << " " << c.end << " " << c.x;
}

TEST(PlaneRoutines, InitAnglesSetsPiAndSnapTolerance)
{
    InitAngles();
    EXPECT_EQ(PI, std::acos(-1.0));
    // PI / 45 is 4 degrees.
    EXPECT_DOUBLE_EQ(AngleSnapTolerance, PI / 45);
}

}  // namespace
