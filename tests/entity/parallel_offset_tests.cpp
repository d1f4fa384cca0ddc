#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <vector>

#include "entity/arc.h"
#include "entity/entity_factory.h"
#include "entity/parallel_offset.h"

namespace {

using Points = std::vector<TPosition2D>;

// The line code rounds angles to seven decimals before intersecting.
constexpr double kTol = 1e-5;

void ExpectPoints(const Points& actual, const Points& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, kTol) << what << ", point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, kTol) << what << ", point " << i;
    }
}

const double kRoot2 = std::sqrt(2.0);

TEST(OffsetPolyline, RightSideMitresLeftSideMirrorsThroughTheVertices)
{
    struct Case {
        const char* what;
        Points vertices;
        double width;
        bool closed;
        Points right;
        Points left;
    };
    const Case cases[] = {
        {"one segment", {{0, 0}, {10, 0}}, 2, false, {{0, -1}, {10, -1}}, {{0, 1}, {10, 1}}},
        {"one segment closed", {{0, 0}, {10, 0}}, 2, true, {{0, -1}, {10, -1}}, {{0, 1}, {10, 1}}},
        {"left turn", {{0, 0}, {10, 0}, {10, 10}}, 2, false, {{0, -1}, {11, -1}, {11, 10}}, {{0, 1}, {9, 1}, {9, 10}}},
        // The closing segment (10, 10) -> (0, 0) offset right is y = x + sqrt 2.
        {"left turn closed",
         {{0, 0}, {10, 0}, {10, 10}},
         2,
         true,
         {{-1 - kRoot2, -1.0}, {11, -1}, {11.0, 11 + kRoot2}},
         {{1 + kRoot2, 1.0}, {9, 1}, {9.0, 9 - kRoot2}}},
        {"right turn", {{0, 0}, {10, 0}, {10, -10}}, 4, false, {{0, -2}, {8, -2}, {8, -10}}, {{0, 2}, {12, 2}, {12, -10}}},
        // Parallel neighbours: the end of the first offset segment.
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, 2, false, {{0, -1}, {5, -1}, {10, -1}}, {{0, 1}, {5, 1}, {10, 1}}},
        {"hairpin", {{0, 0}, {10, 0}, {0, 0}}, 2, false, {{0, -1}, {10, -1}, {0, 1}}, {{0, 1}, {10, 1}, {0, -1}}},
        {"square closed",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         2,
         true,
         {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}},
         {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
        {"zero width", {{0, 0}, {10, 0}, {10, 10}}, 0, true, {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        // A negative width swaps the sides.
        {"negative width", {{0, 0}, {10, 0}, {10, 10}}, -2, false, {{0, 1}, {9, 1}, {9, 10}}, {{0, -1}, {11, -1}, {11, 10}}},
    };
    for (const Case& c : cases) {
        Points right{{7, 7}};
        Points left{{7, 7}, {8, 8}, {9, 9}, {1, 1}, {2, 2}};
        OffsetPolyline(c.vertices, right, left, c.width, c.closed);
        ExpectPoints(right, c.right, c.what);
        ExpectPoints(left, c.left, c.what);
    }
}

TEST(OffsetPolyline, ASharpCornerGivesAFarMitreWithoutLimit)
{
    // Turning back by all but 2 degrees: the mitre lies about 1 / sin(1 deg) away.
    const double a = PI - 2 * PI / 180;
    const Points v{{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}};
    Points right, left;
    OffsetPolyline(v, right, left, 2, false);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_NEAR(right[1].DistanceTo(v[1]), 1 / std::sin(PI / 180), 1e-3);
    EXPECT_NEAR(left[1].DistanceTo(v[1]), 1 / std::sin(PI / 180), 1e-3);
}

TEST(OffsetPolyline, FewerThanTwoVerticesEmptySideOneAndLeaveSideTwo)
{
    for (const Points& v : {Points{}, Points{{3, 4}}}) {
        Points right{{1, 1}, {2, 2}};
        Points left{{5, 6}};
        OffsetPolyline(v, right, left, 2, true);
        EXPECT_TRUE(right.empty()) << v.size();
        ExpectPoints(left, {{5, 6}}, "left untouched");
    }
}

TEST(OffsetPolyline, DegenerateInputStaysFiniteWithoutFloatingPointFaults)
{
    const Points cases[] = {
        {{5, 5}, {5, 5}},                             // one point twice
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},             // all coincident
        {{0, 0}, {10, 10}, {10, 10}, {20, 0}},        // a repeated corner
        {{0, 0}, {0, 0}, {0, 10}},                    // a repeated start
        {{0, 0}, {10, 0}, {20, 0}, {0, 0}},           // collinear, closing back along itself
        {{0, 0}, {0, 10}, {0, 20}},                   // vertical collinear
    };
    for (const double width : {0.0, 2.0}) {
        for (const bool closed : {false, true}) {
            for (const Points& v : cases) {
                Points right, left;
                std::feclearexcept(FE_ALL_EXCEPT);
                OffsetPolyline(v, right, left, width, closed);
                EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID)) << v.size() << " " << width;
                ASSERT_EQ(right.size(), v.size());
                ASSERT_EQ(left.size(), v.size());
                for (std::size_t i = 0; i < v.size(); ++i) {
                    EXPECT_TRUE(std::isfinite(right[i].x) && std::isfinite(right[i].y)) << i;
                    // Every pair is symmetric about its vertex.
                    EXPECT_NEAR((right[i].x + left[i].x) / 2, v[i].x, 1e-9);
                    EXPECT_NEAR((right[i].y + left[i].y) / 2, v[i].y, 1e-9);
                }
            }
        }
    }
    // Coincident points: a zero-length segment moves along +y, as the line code
    // gives it the direction of +x.
    Points right, left;
    OffsetPolyline({{5, 5}, {5, 5}}, right, left, 2, false);
    ExpectPoints(right, {{5, 4}, {5, 4}}, "coincident");
}

TEST(TangentArcAtCorner, RoundsTheCornerBetweenEquidistantTangentPoints)
{
    struct Case {
        TPosition2D p1, p2, corner, centre;
    };
    // 60 degrees at the origin, tangent points 10 away: the centre on the
    // bisector, 10 / cos 30 deg from the corner.
    const double d = 10 / std::cos(PI / 6);
    const Case cases[] = {
        {{0, 5}, {5, 0}, {0, 0}, {5, 5}},
        {{10, 0}, {10 * std::cos(PI / 3), 10 * std::sin(PI / 3)}, {0, 0}, {d * std::cos(PI / 6), d * std::sin(PI / 6)}},
        {{20, 15}, {25, 10}, {20, 10}, {25, 15}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CArc> arc = TangentArcAtCorner(c.p1, c.p2, c.corner);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->start.x, c.p1.x, 1e-12);
        EXPECT_NEAR(arc->start.y, c.p1.y, 1e-12);
        EXPECT_NEAR(arc->end.x, c.p2.x, 1e-12);
        EXPECT_NEAR(arc->end.y, c.p2.y, 1e-12);
        const TPosition2D centre = arc->GetCentre();
        EXPECT_NEAR(centre.x, c.centre.x, kTol);
        EXPECT_NEAR(centre.y, c.centre.y, kTol);
        const double r = c.p1.DistanceTo(c.centre);
        // The on-arc point is on the circle, towards the corner.
        EXPECT_NEAR(arc->onArc.DistanceTo(c.centre), r, kTol);
        EXPECT_NEAR(arc->onArc.DistanceTo(c.corner), c.centre.DistanceTo(c.corner) - r, kTol);
        // Tangent: the radius at each tangent point is perpendicular to the leg.
        for (const TPosition2D& t : {c.p1, c.p2})
            EXPECT_NEAR((t.x - centre.x) * (c.corner.x - t.x) + (t.y - centre.y) * (c.corner.y - t.y), 0, 1e-4);
        EXPECT_EQ(arc->GetTypeId(), EtArc);
        EXPECT_EQ(arc->name, CArc().name);
        EXPECT_EQ(arc->penWidth, 1);
    }
    // The worked corner: on-arc point 5 - 5 / sqrt 2 along each axis.
    const std::unique_ptr<CArc> arc = TangentArcAtCorner({0, 5}, {5, 0}, {0, 0});
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->onArc.x, 5 - 5 / kRoot2, kTol);
    EXPECT_NEAR(arc->onArc.y, 5 - 5 / kRoot2, kTol);
}

TEST(TangentArcAtCorner, UnequalLegsKeepBothEndsAndTheRadiusAtTheFirst)
{
    // The perpendicular at (0, 5) to the leg along the y axis is y = 5, the
    // one at (8, 0) is x = 8: they meet at (8, 5), 8 from the first point, and
    // the on-arc point lies 8 from there towards the corner.
    const std::unique_ptr<CArc> arc = TangentArcAtCorner({0, 5}, {8, 0}, {0, 0});
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->start.x, 0, 1e-12);
    EXPECT_NEAR(arc->start.y, 5, 1e-12);
    EXPECT_NEAR(arc->end.x, 8, 1e-12);
    EXPECT_NEAR(arc->end.y, 0, 1e-12);
    const double k = 1 - 8 / std::sqrt(89.0);
    EXPECT_NEAR(arc->onArc.x, 8 * k, kTol);
    EXPECT_NEAR(arc->onArc.y, 5 * k, kTol);
}

TEST(TangentArcAtCorner, NoArcWithoutACornerAndNoFloatingPointFault)
{
    struct Case {
        const char* what;
        TPosition2D p1, p2, corner;
    };
    const Case cases[] = {
        {"corner between on one line", {0, 0}, {10, 0}, {5, 0}},
        {"corner beyond on one line", {0, 0}, {5, 5}, {10, 10}},
        {"one tangent point", {3, 4}, {3, 4}, {0, 0}},
        {"first point on the corner", {0, 0}, {5, 0}, {0, 0}},
        {"second point on the corner", {0, 5}, {0, 0}, {0, 0}},
        {"all three on one point", {2, 2}, {2, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(TangentArcAtCorner(c.p1, c.p2, c.corner), nullptr) << c.what;
        EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID)) << c.what;
    }
}

}  // namespace
