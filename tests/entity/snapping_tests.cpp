/*
 * Exercises the snapping helpers that move a pointer position onto nearby geometry, and the search
 * for a polyline-like entity that owns a given vertex. The entity tests build a list of owned
 * entities, null entries included, and pass a CLine whose first end is the fixed point and whose
 * second end is the pointer. They then compare the returned flag, the output point and the screen
 * cursor. That cursor outlives a single call, so tests that depend on a change set it to the arrow
 * first. The direction tests need no entities: they project a point onto a ray and check it in
 * place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entity/bezier.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/snapping.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"
#include "platform/screen_cursor.h"

namespace {

// One drawing millimetre is one device pixel, origin at (0, 200), y up.
struct PixelView {
    platform::ImageCanvas canvas{300, 300};
    TDrawMode mode;
    PixelView() { mode.Init(&canvas, 0, 96 / 25.4, 1.0, 0, 200, 0, 0); }
};

using Owned = std::vector<std::unique_ptr<CEntity>>;

// Perpendicular feet go through the line's rounded angles (7 decimals).
constexpr double kFootTolerance = 1e-5;

TEST(SnapToEntities, EmptyListSnapsNothingAndLeavesTheCursor)
{
    PixelView view;
    platform::SetScreenCursor(platform::CursorArrow);
    // Starts away from both ends of the line passed in, so a write of either end into the output
    // would show up even though the call returns false.
    TPosition2D out(7.0, 7.0);
    const Owned none;
    EXPECT_FALSE(SnapToEntities(none, view.mode, CLine(TPosition2D(0.0, 0.0), TPosition2D(5.0, 5.0)), out));
    EXPECT_EQ(out, TPosition2D(7.0, 7.0));
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::CursorArrow);
}

TEST(SnapToEntities, OrderAndCursorTable)
{
    struct Case {
        const char* name;
        // The first is the fixed end of the line being drawn, the second its moving end, and the
        // third the point the pointer must be pulled to.
        TPosition2D from, pointer, expected;
        int cursor;
    };
    // A line along y = 0 from 0 to 100 and, later in the list, a vertical
    // polyline through x = 100 and x = 60.
    const Case cases[] = {
        {"end grip wins over a later entity's foot", {100.0, 50.0}, {101.5, 1.0}, {100.0, 0.0}, 6},
        {"perpendicular foot of the fixed point", {40.0, 50.0}, {40.0, 1.0}, {40.0, 0.0}, 6},
        {"nearest point when no foot is near", {90.0, 50.0}, {25.0, 2.0}, {25.0, 0.0}, 5},
        {"polyline segment midpoint", {0.0, 150.0}, {61.0, 50.0}, {60.0, 50.0}, 6},
    };
    // In the second row the foot and the nearest point are both (40, 0), so the cursor value 6 is
    // what shows that the foot was chosen. In the third row the foot (90, 0) lies 65 mm from the
    // pointer, which leaves the nearest point (25, 0) and cursor 5.
    for (const Case& c : cases) {
        PixelView view;
        Owned list;
        list.push_back(std::make_unique<CLine>(TPosition2D(0.0, 0.0), TPosition2D(100.0, 0.0)));
        // A null entry has to be skipped without ending the search: the midpoint row can succeed
        // only through the polyline stored behind it.
        list.push_back(nullptr);
        list.push_back(std::make_unique<CBreakLine>(
            std::vector<TPosition2D>{TPosition2D(60.0, 0.0), TPosition2D(60.0, 100.0)}));
        // Reset for each row, because three rows expect 6 and a value left by an earlier row would
        // otherwise pass.
        platform::SetScreenCursor(platform::CursorArrow);
        TPosition2D out;
        ASSERT_TRUE(SnapToEntities(list, view.mode, CLine(c.from, c.pointer), out)) << c.name;
        EXPECT_NEAR(out.x, c.expected.x, kFootTolerance) << c.name;
        EXPECT_NEAR(out.y, c.expected.y, kFootTolerance) << c.name;
        EXPECT_EQ(platform::CurrentScreenCursor(), c.cursor) << c.name;
    }
}

TEST(SnapToEntities, RectangleAndPolygonEdgeMidpoints)
{
    PixelView view;
    Owned list;
    // The top edge runs from (0, 40) to (80, 40), so its midpoint is about 1.4 mm from the pointer
    // at (41, 41). The foot from (0, 150) would be (0, 40), too far off to compete.
    list.push_back(std::make_unique<CRectangle>(TPosition2D(0.0, 0.0), TPosition2D(80.0, 40.0)));
    list.push_back(std::make_unique<CPolygon>(
        std::vector<TPosition2D>{TPosition2D(100.0, 0.0), TPosition2D(180.0, 0.0), TPosition2D(140.0, 90.0)}));
    TPosition2D out;
    ASSERT_TRUE(SnapToEntities(list, view.mode, CLine(TPosition2D(0.0, 150.0), TPosition2D(41.0, 41.0)), out));
    EXPECT_EQ(out, TPosition2D(40.0, 40.0));  // top edge midpoint
    // The polygon's closing side, from (140, 90) back to (100, 0).
    ASSERT_TRUE(SnapToEntities(list, view.mode, CLine(TPosition2D(0.0, 150.0), TPosition2D(121.0, 45.0)), out));
    // Half way between (140, 90) and (100, 0) is (120, 45). That side joins the last vertex to the
    // first, so a loop over consecutive stored vertices alone would miss it.
    EXPECT_EQ(out, TPosition2D(120.0, 45.0));
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::CursorSnapKeyPoint);
}

TEST(DirectionSnaps, AngleTable)
{
    struct Case {
        TPosition2D start, point;
        bool snapped;
        TPosition2D expected;
    };
    // A snapped point is projected onto the direction, not rotated: (50, 52) becomes ((50 + 52) /
    // 2, same) = (51, 51). The point (100, 30) lies at about 16.7 degrees, too far from both 0 and
    // 45, and must come back unchanged. A point equal to the start has no direction and still
    // counts as snapped.
    const Case cases[] = {
        // just below +x: LineAngle near 2 pi, only the 2 pi direction matches
        {{0.0, 0.0}, {100.0, -3.0}, true, {100.0, 0.0}},
        {{0.0, 0.0}, {50.0, 52.0}, true, {51.0, 51.0}},
        {{0.0, 0.0}, {-1.0, 40.0}, true, {0.0, 40.0}},
        {{0.0, 0.0}, {100.0, 30.0}, false, {100.0, 30.0}},
        {{5.0, 5.0}, {5.0, 5.0}, true, {5.0, 5.0}},
    };
    for (const Case& c : cases) {
        // The snap functions change their argument in place, so each row works on a copy of its
        // constant input.
        TPosition2D p = c.point;
        EXPECT_EQ(SnapTo45Degrees(c.start, p), c.snapped) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(p.x, c.expected.x, kFootTolerance);
        EXPECT_NEAR(p.y, c.expected.y, kFootTolerance);
    }
    // The same point snaps in the table above. A single direction is compared without wrapping at
    // 2 pi, so a caller that wants the positive x axis from below has to try 2 pi as well as 0.
    TPosition2D below(100.0, -3.0);
    EXPECT_FALSE(SnapToAngle(TPosition2D(0.0, 0.0), 0.0, below, AngleSnapTolerance)) << "no wrap-around";
    TPosition2D atStart(3.0, 4.0);
    EXPECT_TRUE(SnapToAngle(TPosition2D(3.0, 4.0), 0.0, atStart, AngleSnapTolerance));
    EXPECT_EQ(atStart, TPosition2D(3.0, 4.0));
}

TEST(DirectionSnaps, LineExtensionOnBothSidesWithinTheDirectionAperture)
{
    PixelView view;
    const TPosition2D p1(0.0, 0.0), p2(10.0, 10.0);
    // The foot on the line y = x is the mean of the coordinates, (-20 - 19) / 2 = -19.5. It lies
    // behind p1, so the extension must be tried in both directions.
    TPosition2D behind(-20.0, -19.0);
    ASSERT_TRUE(SnapToLineExtension(p1, p2, view.mode, behind));
    EXPECT_NEAR(behind.x, -19.5, kFootTolerance);
    EXPECT_NEAR(behind.y, -19.5, kFootTolerance);
    TPosition2D ahead(30.0, 31.0);
    ASSERT_TRUE(SnapToLineExtension(p1, p2, view.mode, ahead));
    EXPECT_NEAR(ahead.x, 30.5, kFootTolerance);
    // About 21 mm from the line, well outside the aperture, so the point must be refused and left
    // as it was.
    TPosition2D far(0.0, 30.0);
    EXPECT_FALSE(SnapToLineExtension(p1, p2, view.mode, far));
    EXPECT_EQ(far, TPosition2D(0.0, 30.0));
    // The aperture is 8 device pixels (here 8 mm) either side of the ray.
    const double h = std::sqrt(0.5);
    // h is the length of each component of a unit vector at 45 degrees, so this point lies 7 mm
    // square to the ray, with its foot at (50, 50). The next one lies 9 mm off, and the pair
    // brackets the limit of 8.
    TPosition2D seven(50.0 - 7.0 * h, 50.0 + 7.0 * h);
    EXPECT_TRUE(SnapToRay(p1, PI / 4, seven, view.mode));
    EXPECT_NEAR(seven.x, 50.0, kFootTolerance);
    TPosition2D nine(50.0 - 9.0 * h, 50.0 + 9.0 * h);
    EXPECT_FALSE(SnapToRay(p1, PI / 4, nine, view.mode));
}

TEST(FindPolylineWithVertex, PolylineFamilyOnlyInListOrder)
{
    const TPosition2D shared(10.0, 10.0);
    Owned list;
    list.push_back(std::make_unique<CBezierLine>(std::vector<TPosition2D>{
        shared, TPosition2D(20.0, 20.0), TPosition2D(30.0, 20.0), TPosition2D(40.0, 10.0)}));
    list.push_back(nullptr);
    list.push_back(std::make_unique<CLine>(shared, TPosition2D(0.0, 0.0)));
    list.push_back(std::make_unique<CPolygon>(
        std::vector<TPosition2D>{TPosition2D(0.0, 0.0), shared, TPosition2D(20.0, 0.0)}));
    list.push_back(std::make_unique<CBreakLine>(std::vector<TPosition2D>{shared, TPosition2D(5.0, 5.0)}));
    // The Bezier curve and the line hold the shared vertex earlier in the list but do not qualify.
    // The polygon and the polyline both do, and the first in list order wins. The null entry still
    // takes up an index, hence 3. The result is a plain pointer to an entity that the list keeps
    // owning.
    EXPECT_EQ(FindPolylineWithVertex(list, shared), list[3].get());
    EXPECT_EQ(FindPolylineWithVertex(list, TPosition2D(5.0, 5.0)), list[4].get());
    EXPECT_EQ(FindPolylineWithVertex(list, TPosition2D(30.0, 20.0)), nullptr) << "curves are not polylines here";
}

}  // namespace
