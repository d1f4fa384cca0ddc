/*
 * Checks path geometry, hatch patterns and the painting built on them. The path cases build a Path
 * from arcs, lines, curves and shapes, then compare its point list and the parallel list of type
 * bytes, or ask it for bounds and hits. The hatch cases count bits in 8 x 8 cells, one byte per
 * row. The painting cases draw through a Graphics onto an ImageCanvas and read single pixels back,
 * so their expected values depend on half-open pixel coverage and on the page unit, transform and
 * smoothing mode set before the draw call.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <bit>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"

using namespace platform;

namespace {

// Control arm length of a cubic that approximates a quarter circle of radius 1, 4/3 * (sqrt(2) -
// 1). Multiply by the radius on each axis to get the arms of an ellipse.
constexpr double kKappa = 0.5522847498;
constexpr std::uint8_t S = PathPointType::Start;
constexpr std::uint8_t L = PathPointType::Line;
constexpr std::uint8_t B = PathPointType::Bezier;
// Unlike the three kinds above, this is a flag: it is ORed onto the kind of a figure's last point,
// as in L | C, and has to be masked off before kinds are compared.
constexpr std::uint8_t C = PathPointType::CloseSubpath;

void ExpectPoints(const Path& path, const std::vector<QPointF>& expected, double tol = 1e-4)
{
    // A failed ASSERT leaves this helper only, which keeps the loop from indexing past the shorter
    // list; the calling test carries on with its next line.
    ASSERT_EQ(path.PointCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(path.Points()[i].x(), expected[i].x(), tol) << "point " << i;
        EXPECT_NEAR(path.Points()[i].y(), expected[i].y(), tol) << "point " << i;
    }
}

// Takes ints because S, L and L | C mix plain bytes with promoted ints; the iterator constructor
// then narrows each value to a byte, which a braced byte list would reject for non-constant
// values.
std::vector<std::uint8_t> T(std::initializer_list<int> v) { return std::vector<std::uint8_t>(v.begin(), v.end()); }

}  // namespace

// ---- Arcs ----------------------------------------------------------------

struct ArcCase {
    const char* name;
    QRectF rect;
    // Degrees, with positive sweeps turning from +x towards +y. On the circle around (100, 100),
    // start 0 and sweep 90 run from (150, 100) to (100, 150).
    double start, sweep;
    // The start point followed by three points per cubic: two controls and an end. A half circle
    // is two cubics, hence 7 points.
    std::vector<QPointF> points;
};

TEST(PathArc, ControlPointsOfCircleAndEllipseArcs)
{
    // About 27.61, so the first control point of the quarter arc is expected near (150, 127.61).
    const double k50 = kKappa * 50;  // circle: centre (100, 100), r 50
    const std::vector<ArcCase> cases = {
        {"quarter", QRectF(50, 50, 100, 100), 0, 90,
         {{150, 100}, {150, 100 + k50}, {100 + k50, 150}, {100, 150}}},
        {"quarter backwards", QRectF(50, 50, 100, 100), 0, -90,
         {{150, 100}, {150, 100 - k50}, {100 + k50, 50}, {100, 50}}},
        {"half", QRectF(50, 50, 100, 100), 0, 180,
         {{150, 100}, {150, 100 + k50}, {100 + k50, 150}, {100, 150},
          {100 - k50, 150}, {50, 100 + k50}, {50, 100}}},
        {"full from 90", QRectF(50, 50, 100, 100), 90, 360,
         {{100, 150}, {100 - k50, 150}, {50, 100 + k50}, {50, 100}, {50, 100 - k50}, {100 - k50, 50}, {100, 50},
          {100 + k50, 50}, {150, 100 - k50}, {150, 100}, {150, 100 + k50}, {100 + k50, 150}, {100, 150}}},
        // Ellipse a = 100, b = 50 centred at (100, 50).
        {"ellipse quarter", QRectF(0, 0, 200, 100), 0, 90,
         {{200, 50}, {200, 50 + 50 * kKappa}, {100 + 100 * kKappa, 100}, {100, 100}}},
        {"ellipse half from 180", QRectF(0, 0, 200, 100), 180, 180,
         {{0, 50}, {0, 50 - 50 * kKappa}, {100 - 100 * kKappa, 0}, {100, 0},
          {100 + 100 * kKappa, 0}, {200, 50 - 50 * kKappa}, {200, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        ASSERT_TRUE(p.AddArc(c.rect, c.start, c.sweep));
        ExpectPoints(p, c.points);
        // An arc stays an open figure even at a sweep of 360: the last point repeats the first but
        // carries a plain Bezier type with no close flag.
        EXPECT_EQ(p.Types()[0], S);
        for (int i = 1; i < p.PointCount(); ++i)
            EXPECT_EQ(p.Types()[i], B);
    }
}

TEST(PathArc, AxisEndsAreExactForIntegerTruncation)
{
    // Readers truncate the points to integers; an end on an axis must not
    // come out a hair below its whole value.
    Path p;
    // Centre (27, 43) with radii 20 and 30, so the four axis ends are (27, 73), (7, 43), (27, 13)
    // and (47, 43), all whole numbers.
    p.AddArc(QRectF(7, 13, 40, 60), 0, 360);
    // Every third point ends a cubic. The control points between them are left out because they
    // may be fractional.
    for (const QPointF& pt : {p.Points()[3], p.Points()[6], p.Points()[9], p.Points()[12]}) {
        // Exact comparison on purpose: a value such as 6.9999999 would pass a tolerance check yet
        // truncate to 6.
        EXPECT_EQ(pt.x(), std::trunc(pt.x()));
        EXPECT_EQ(pt.y(), std::trunc(pt.y()));
    }
    EXPECT_EQ(p.Points()[6], QPointF(7, 43));
    EXPECT_EQ(p.Points()[9], QPointF(27, 13));
}

TEST(PathArc, AnglesAreTrueAnglesOnTheEllipse)
{
    // On an ellipse of a = 100, b = 50 the arc ending at 45 degrees must end on
    // the diagonal through the centre, not at parametric 45 degrees.
    const QPointF centre(100, 50);
    // For 45 degrees the end must have equal offsets, about (44.7, 44.7) from the centre.
    // Parametric 45 degrees would give (70.7, 35.4), which is seen at only about 26.6 degrees.
    for (double end : {30.0, 45.0, 120.0, -60.0}) {
        Path p;
        p.AddArc(QRectF(0, 0, 200, 100), 0, end);
        const QPointF d = p.LastPoint() - centre;
        const double r = end * std::numbers::pi / 180.0;
        // The expected angle goes through sin, cos and atan2 as well, so both sides fall in the
        // same range whatever the size or sign of the sweep.
        EXPECT_NEAR(std::atan2(d.y(), d.x()), std::atan2(std::sin(r), std::cos(r)), 1e-5) << end;
        // The ellipse equation with a squared = 10000 and b squared = 2500. The angle alone would
        // also accept a point on the right ray but off the curve.
        EXPECT_NEAR(d.x() * d.x() / 1e4 + d.y() * d.y() / 2500, 1.0, 1e-5) << end;
    }
}

TEST(PathArc, PiecesAndLimits)
{
    struct Case {
        double sweep;
        int points;
    };
    // One cubic covers up to 90 degrees, counted from the start angle and not from the axes: 90
    // from 30 is still one piece. So 100 needs two pieces (7 points) and 359 needs four (13). A
    // zero sweep still yields one piece, and sweeps beyond a full turn either way are held to 360.
    for (const Case& c : std::vector<Case>{{0, 4}, {45, 4}, {90, 4}, {100, 7}, {270, 10}, {359, 13}, {360, 13},
                                           {400, 13}, {-720, 13}}) {
        Path p;
        ASSERT_TRUE(p.AddArc(QRectF(0, 0, 10, 10), 30, c.sweep));
        EXPECT_EQ(p.PointCount(), c.points) << c.sweep;
    }
    Path full;
    full.AddArc(QRectF(0, 0, 10, 10), 30, 400);
    EXPECT_NEAR(full.LastPoint().x(), full.Points()[0].x(), 1e-5);
    EXPECT_NEAR(full.LastPoint().y(), full.Points()[0].y(), 1e-5);

    // Zero or negative extents are refused before anything is stored, so a failed call leaves the
    // path as it was.
    Path bad;
    EXPECT_FALSE(bad.AddArc(QRectF(0, 0, 0, 10), 0, 90));
    EXPECT_FALSE(bad.AddArc(QRectF(0, 0, 10, -5), 0, 90));
    EXPECT_EQ(bad.PointCount(), 0);
}

// ---- Figures -------------------------------------------------------------

TEST(PathFigure, OpenFigureContinuesAndSharedPointsAreNotRepeated)
{
    Path p;
    p.AddLine({0, 0}, {10, 0});
    p.AddLine({10, 0}, {10, 10});  // shares its start
    p.AddLine({20, 10}, {20, 20});  // joined by a line
    EXPECT_EQ(p.Types(), T({S, L, L, L, L}));
    // The current point is (20, 20), so a joining line to (20, 40) comes first and adds one L
    // before the arc's three Bezier points.
    p.AddArc(QRectF(0, 0, 40, 40), 90, 90);  // starts at (20, 40)
    EXPECT_EQ(p.Types(), T({S, L, L, L, L, L, B, B, B}));

    p.CloseFigure();
    p.AddLine({0, 0}, {1, 1});
    // Closing adds no point; it flags the existing last one, index 8. The following line therefore
    // opens a new figure at index 9.
    EXPECT_EQ(p.Types()[8], B | C);
    EXPECT_EQ(p.Types()[9], S);

    // Without this the Bezier would be joined by a line from (1, 1), and index 11 would be that
    // line's end instead of a start.
    p.StartFigure();
    p.AddBezier({5, 5}, {6, 6}, {7, 7}, {8, 8});
    EXPECT_EQ(p.Types()[11], S);
    EXPECT_EQ(p.PointCount(), 15);
}

TEST(PathFigure, ClosedShapesAndBezierCounts)
{
    Path p;
    p.AddLine({0, 0}, {5, 0});
    // A rectangle is a figure of its own even while another is open, so no line joins (5, 0) to
    // (10, 20). Its fourth edge comes from the close flag, not from a fifth point.
    ASSERT_TRUE(p.AddRectangle(QRectF(10, 20, 30, 40)));
    ExpectPoints(p, {{0, 0}, {5, 0}, {10, 20}, {40, 20}, {40, 60}, {10, 60}});
    EXPECT_EQ(p.Types(), T({S, L, S, L, L, L | C}));

    Path e;
    ASSERT_TRUE(e.AddEllipse(QRectF(0, 0, 20, 10)));
    ASSERT_EQ(e.PointCount(), 13);
    EXPECT_EQ(e.Points()[0], QPointF(20, 5));
    EXPECT_EQ(e.Points()[3], QPointF(10, 10));
    EXPECT_EQ(e.Types().back(), B | C);

    Path pie;
    // The pie starts at the centre, runs a line to the start of the arc, and lets the close flag
    // draw the second radius back.
    ASSERT_TRUE(pie.AddPie(QRectF(0, 0, 20, 20), 0, 90));
    ExpectPoints(pie, {{10, 10}, {20, 10}, {20, 10 + 10 * kKappa}, {10 + 10 * kKappa, 20}, {10, 20}});
    EXPECT_EQ(pie.Types(), T({S, L, B, B, B | C}));

    Path poly;
    EXPECT_FALSE(poly.AddPolygon(QPolygonF({QPointF(0, 0), QPointF(1, 1)})));
    ASSERT_TRUE(poly.AddPolygon(QPolygon({QPoint(0, 0), QPoint(4, 0), QPoint(4, 4)})));
    EXPECT_EQ(poly.Types(), T({S, L, L | C}));

    Path bz;
    // A Bezier run needs 3n + 1 points. Five do not fit and nothing is added, not even the one
    // complete segment; seven make two segments.
    EXPECT_FALSE(bz.AddBeziers(QPolygonF({QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(3, 3), QPointF(4, 4)})));
    EXPECT_EQ(bz.PointCount(), 0);
    EXPECT_TRUE(bz.AddBeziers(QPolygon({QPoint(0, 0), QPoint(1, 1), QPoint(2, 2), QPoint(3, 3), QPoint(4, 4),
                                        QPoint(5, 5), QPoint(6, 6)})));
    EXPECT_EQ(bz.Types(), T({S, B, B, B, B, B, B}));
}

// ---- Cardinal splines ----------------------------------------------------

TEST(PathCurve, OpenCurveControlPoints)
{
    const QPolygonF pts({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
    struct Case {
        double tension;
        std::vector<QPointF> points;
    };
    // Each control lies tension / 3 times (next - previous) from its anchor. At the middle point
    // that difference is (10, 10), so tension 0.5 gives 10/6 on both axes and tension 1 gives
    // 10/3. An end point uses itself in place of the missing neighbour.
    const double a = 10.0 / 6, b = 10.0 / 3;
    const std::vector<Case> cases = {
        {0.5, {{0, 0}, {a, 0}, {10 - a, -a}, {10, 0}, {10 + a, a}, {10, 10 - a}, {10, 10}}},
        {1.0, {{0, 0}, {b, 0}, {10 - b, -b}, {10, 0}, {10 + b, b}, {10, 10 - b}, {10, 10}}},
        // No tension: the control points sit on the anchors, a polyline.
        {0.0, {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tension);
        Path p;
        ASSERT_TRUE(p.AddCurve(pts, c.tension));
        ExpectPoints(p, c.points);
        EXPECT_EQ(p.Types(), T({S, B, B, B, B, B, B}));
    }
    Path one;
    EXPECT_FALSE(one.AddCurve(QPolygonF({QPointF(1, 1)})));
}

TEST(PathCurve, ClosedCurveWrapsAround)
{
    Path p;
    ASSERT_TRUE(p.AddClosedCurve(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)})));
    // The call above names no tension, so these values hold only while its default matches 0.5. At
    // P0 the difference is P1 - P2 = (10, -10), which puts the controls at (a, -a) after it and
    // (-a, a) before it.
    const double a = 10.0 / 6;
    // Segment 0 uses the last point as its predecessor, segment 2 ends on P0.
    ExpectPoints(p, {{0, 0}, {a, -a}, {10, -a}, {10, 0}, {10, a}, {a, 10}, {0, 10}, {-a, 10}, {-a, a}, {0, 0}});
    EXPECT_EQ(p.Types(), T({S, B, B, B, B, B, B, B, B, B | C}));
}

// ---- Combining and editing -----------------------------------------------

TEST(PathEdit, AddPathConnectJoinsFirstFigure)
{
    // Two figures, so the cases can show that connecting affects the first one and leaves the
    // rectangle separate.
    Path other;
    other.AddLine({20, 0}, {20, 10});
    other.AddRectangle(QRectF(0, 0, 5, 5));

    struct Case {
        bool connect;
        bool closeFirst;
        std::vector<std::uint8_t> types;
    };
    // Connecting turns the first added point from S into L and adds none, so all cases have 8
    // points. A closed figure has no open end to join, so the connect flag then changes nothing.
    for (const Case& c : std::vector<Case>{{true, false, T({S, L, L, L, S, L, L, L | C})},
                                           {false, false, T({S, L, S, L, S, L, L, L | C})},
                                           {true, true, T({S, L | C, S, L, S, L, L, L | C})}}) {
        Path p;
        p.AddLine({0, 0}, {10, 0});
        if (c.closeFirst)
            p.CloseFigure();
        p.AddPath(other, c.connect);
        EXPECT_EQ(p.Types(), c.types) << c.connect << c.closeFirst;
        EXPECT_EQ(p.PointCount(), 8);
    }
    // A shared joining point is kept once.
    Path p;
    p.AddLine({0, 0}, {20, 0});
    p.AddPath(other, true);
    EXPECT_EQ(p.Types(), T({S, L, L, S, L, L, L | C}));
}

TEST(PathEdit, ReverseKeepsSegmentKindsAndClosure)
{
    // The line comes before the curve in an open figure, which makes an uneven order of kinds that
    // a plain copy of the type list would get wrong.
    Path p;
    p.AddLine({0, 0}, {10, 0});
    p.AddBezier({10, 0}, {20, 0}, {20, 10}, {10, 10});
    p.AddRectangle(QRectF(100, 100, 10, 10));
    ASSERT_EQ(p.Types(), T({S, L, B, B, B, S, L, L, L | C}));
    p.Reverse();
    ExpectPoints(p, {{100, 110}, {110, 110}, {110, 100}, {100, 100}, {10, 10}, {20, 10}, {20, 0}, {10, 0}, {0, 0}});
    // Figures swap order as well as points. The close flag moves to the new last point of its
    // figure, and the line that came first now comes after the cubic.
    EXPECT_EQ(p.Types(), T({S, L, L, L | C, S, B, B, B, L}));
    p.Reverse();
    EXPECT_EQ(p.Types(), T({S, L, B, B, B, S, L, L, L | C}));
    EXPECT_EQ(p.Points()[0], QPointF(0, 0));
}

TEST(PathEdit, TransformAndFlattenStayWithinFlatness)
{
    for (double flatness : {0.25, 0.05, 1.0}) {
        Path p;
        p.AddEllipse(QRectF(-50, -50, 100, 100));
        // The transform applies before the flatness is measured: radius 50 doubles to 100, and the
        // tolerance is in transformed units.
        p.Flatten(QTransform::fromScale(2, 2), flatness);
        ASSERT_GT(p.PointCount(), 13);
        EXPECT_EQ(p.Types()[0], S);
        EXPECT_EQ(p.Types().back(), L | C);
        const auto& pts = p.Points();
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(p.Types()[i] & PathPointType::TypeMask, i == 0 ? S : L);
            // Points lie on the curve (radius 100), chords stay within flatness
            // (plus the 0.03% by which four cubics miss a true circle).
            EXPECT_NEAR(std::hypot(pts[i].x(), pts[i].y()), 100.0, 0.03);
            // The middle of a chord is where it strays furthest from the circle. The modulo pairs
            // the last point with the first to cover the closing edge too.
            const QPointF mid = (pts[i] + pts[(i + 1) % pts.size()]) / 2;
            EXPECT_GE(std::hypot(mid.x(), mid.y()), 100.0 - flatness - 0.03);
        }
    }
    // Lines only: the transform still applies.
    Path lines;
    lines.AddLine({1, 2}, {3, 4});
    lines.Flatten(QTransform::fromTranslate(10, 0));
    ExpectPoints(lines, {{11, 2}, {13, 4}});
}

TEST(PathQuery, BoundsWithAndWithoutPen)
{
    Path empty;
    EXPECT_TRUE(empty.GetBounds().isNull());
    Path p;
    p.AddEllipse(QRectF(10, 20, 100, 50));
    EXPECT_EQ(p.GetBounds(), QRectF(10, 20, 100, 50));
    // The box grows by half the pen width on each side: 2 units, so 100 x 50 becomes 104 x 54.
    EXPECT_EQ(p.GetBounds(4.0), QRectF(8, 18, 104, 54));
    EXPECT_EQ(p.GetBounds(QTransform::fromScale(2, 1)), QRectF(20, 20, 200, 50));
    // Control points count: this curve bulges only to y = 7.5 but its box reaches 10.
    Path bz;
    bz.AddBezier({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_EQ(bz.GetBounds(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(bz.LastPoint(), QPointF(10, 0));
}

TEST(PathQuery, IsVisibleHonoursFillMode)
{
    // A pentagram in one figure: its centre is wound twice.
    QPolygonF star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees visit every second corner of a pentagon, starting at the top since
        // y runs down. Five steps make 720 degrees, the two turns around the centre that separate
        // the fill modes.
        const double a = (-90 + 144 * i) * std::numbers::pi / 180;
        star << QPointF(100 * std::cos(a), 100 * std::sin(a));
    }
    Path alt(FillMode::Alternate);
    alt.AddPolygon(star);
    Path wind(FillMode::Winding);
    wind.AddPolygon(star);
    EXPECT_FALSE(alt.IsVisible({0, 0}));
    EXPECT_TRUE(wind.IsVisible({0, 0}));
    EXPECT_TRUE(alt.IsVisible({0, -70}));  // a tip
    EXPECT_TRUE(wind.IsVisible({0, -70}));
    // Below the whole star: its two lower tips reach only y = 80.9.
    EXPECT_FALSE(alt.IsVisible({0, 90}));
    EXPECT_FALSE(wind.IsVisible({0, 90}));

    // Open figures fill as if closed; curves are followed, not their control points.
    Path open;
    open.AddLines(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)}));
    EXPECT_TRUE(open.IsVisible({2, 2}));
    EXPECT_FALSE(open.IsVisible({8, 8}));
    Path circle;
    circle.AddEllipse(QRectF(0, 0, 100, 100));
    EXPECT_TRUE(circle.IsVisible({50, 99}));
    // Inside the bounding box but about 66 from the centre, with a radius of 50.
    EXPECT_FALSE(circle.IsVisible({3, 3}));
}

TEST(PathQuery, IsOutlineVisibleWithinHalfWidthPlusTolerance)
{
    Path line;
    line.AddLine({0, 0}, {100, 0});
    struct Case {
        QPointF point;
        double width, tolerance;
        bool hit;
    };
    // The reach is width / 2 + tolerance: for width 2 and tolerance 1 it is 2, so 1.9 hits and 2.1
    // misses. The last case sits exactly on the limit, 7 = 14 / 2, and counts as a hit.
    for (const Case& c : std::vector<Case>{{{50, 1.9}, 2, 1, true},
                                           {{50, -2.1}, 2, 1, false},
                                           {{50, 0.4}, 1, 0, true},
                                           {{50, 0.6}, 1, 0, false},
                                           {{101.5, 0}, 2, 1, true},
                                           {{103, 0}, 2, 1, false},
                                           {{50, 7}, 14, 0, true}}) {
        EXPECT_EQ(line.IsOutlineVisible(c.point, c.width, c.tolerance), c.hit)
            << c.point.x() << "," << c.point.y() << " w " << c.width << " tol " << c.tolerance;
    }

    // The closing segment counts for closed figures only.
    const QPolygonF tri({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
    Path open;
    open.AddLines(tri);
    Path closed;
    closed.AddPolygon(tri);
    // (5, 5) lies on the edge from (10, 10) back to (0, 0), which exists only in the closed
    // figure.
    EXPECT_FALSE(open.IsOutlineVisible({5, 5}, 1));
    EXPECT_TRUE(closed.IsOutlineVisible({5, 5}, 1));
    EXPECT_FALSE(closed.IsOutlineVisible({7, 3}, 1));  // inside, far from every edge

    // Arcs are tested on the curve.
    Path arc;
    arc.AddArc(QRectF(0, 0, 200, 200), 0, 90);
    // About 170.7, the arc's point at 45 degrees. The straight chord between the arc's ends passes
    // through (150, 150), so a test against it would miss.
    const double c45 = 100 + 100 * std::cos(std::numbers::pi / 4);
    EXPECT_TRUE(arc.IsOutlineVisible({c45, c45}, 1, 0.2));
    EXPECT_FALSE(arc.IsOutlineVisible({c45 - 3, c45 - 3}, 1, 0.5));
}

TEST(PathQuery, ToQPainterPathFollowsTypes)
{
    Path p(FillMode::Winding);
    p.AddLine({0, 0}, {10, 0});
    p.AddBezier({10, 0}, {20, 0}, {20, 10}, {10, 10});
    p.CloseFigure();
    const QPainterPath q = p.ToQPainterPath();
    EXPECT_EQ(q.fillRule(), Qt::WindingFill);
    // QPainterPath stores a cubic as one CurveTo element plus two data elements. The close flag
    // becomes an explicit line back to the start.
    ASSERT_EQ(q.elementCount(), 6);  // move, line, cubic (3), close line
    EXPECT_TRUE(q.elementAt(0).isMoveTo());
    EXPECT_TRUE(q.elementAt(1).isLineTo());
    EXPECT_TRUE(q.elementAt(2).isCurveTo());
    EXPECT_EQ(QPointF(q.elementAt(5)), QPointF(0, 0));
}

// ---- Hatch patterns ------------------------------------------------------

TEST(HatchPatterns, TableSanity)
{
    auto bits = [](int style) {
        int n = 0;
        for (auto row : HatchPattern(style))
            n += std::popcount(row);
        return n;
    };
    std::set<std::array<std::uint8_t, 8>> seen;
    for (int s = 0; s < kHatchStyleCount; ++s) {
        // A count of 0 or 64 would be a plain fill and not a pattern.
        EXPECT_GT(bits(s), 0) << s;
        EXPECT_LT(bits(s), 64) << s;
        EXPECT_TRUE(seen.insert(HatchPattern(s)).second) << "style " << s << " repeats another";
    }
    const auto h = HatchPattern(int(HatchStyle::Horizontal));
    EXPECT_EQ(h[0], 0xFF);
    // Together with the full first row, a total of 8 bits proves that the other seven rows are
    // empty.
    EXPECT_EQ(bits(int(HatchStyle::Horizontal)), 8);
    for (auto row : HatchPattern(int(HatchStyle::Vertical)))
        EXPECT_EQ(row, 0x80);
    const auto cross = HatchPattern(int(HatchStyle::Cross));
    EXPECT_EQ(cross[0], 0xFF);
    EXPECT_EQ(cross[5], 0x80);
    // Forward diagonal runs from top-left to bottom-right.
    const auto fd = HatchPattern(int(HatchStyle::ForwardDiagonal));
    // The highest bit is the leftmost pixel, so shifting right by the row number moves the dot one
    // pixel right per row.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(fd[y], 0x80 >> y);
    const auto bd = HatchPattern(int(HatchStyle::BackwardDiagonal));
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(bd[y], 0x01 << y);

    EXPECT_EQ(bits(int(HatchStyle::Percent50)), 32);
    const int percents[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
    for (int i = 0; i < 12; ++i) {
        // Relies on the twelve percentage styles having consecutive values in the order of the
        // table above.
        const int style = int(HatchStyle::Percent05) + i;
        // The share of 64 pixels, within one: 25 percent means 16 bits, while 5 percent means 3.2
        // and so allows 3 or 4.
        EXPECT_NEAR(bits(style), percents[i] * 64 / 100.0, 1.0) << style;
        // Evenly spread: each quarter of the cell holds a quarter of the bits.
        const auto rows = HatchPattern(style);
        for (int q = 0; q < 4; ++q) {
            int n = 0;
            // q / 2 picks the upper or lower four rows and q % 2 the left or right half of each
            // byte: quarter 3 is rows 4 to 7 under mask 0x0F.
            for (int y = (q / 2) * 4; y < (q / 2) * 4 + 4; ++y)
                n += std::popcount(std::uint8_t(rows[y] & (q % 2 ? 0x0F : 0xF0)));
            EXPECT_NEAR(n, bits(style) / 4.0, 1.0) << style << " quarter " << q;
        }
    }
    EXPECT_EQ(bits(int(HatchStyle::LargeCheckerBoard)), 32);
    // Styles outside the table give an empty cell.
    EXPECT_EQ(HatchPattern(-1), (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(HatchPattern(53), (std::array<std::uint8_t, 8>{}));
}

TEST(HatchPatterns, TileUsesForeAndBackColours)
{
    const QImage tile = MakeHatchTile(int(HatchStyle::Cross), 0xFFFF0000, 0x8000FF00);
    ASSERT_EQ(tile.size(), QSize(8, 8));
    EXPECT_EQ(tile.pixel(5, 0), 0xFFFF0000u);
    EXPECT_EQ(tile.pixel(0, 6), 0xFFFF0000u);
    // The gap pixel keeps the back colour's alpha of 0x80.
    EXPECT_EQ(tile.pixel(3, 3), 0x8000FF00u);
}

// ---- Graphics on an image canvas -----------------------------------------

class GraphicsPaint : public ::testing::Test {
protected:
    ImageCanvas canvas{100, 100};
    // Forces the alpha byte to opaque so that comparisons depend on the colour alone.
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y) | 0xFF000000u; }
    static constexpr QRgb kWhite = 0xFFFFFFFF;
    static constexpr QRgb kRed = 0xFFFF0000;
    static constexpr QRgb kBlue = 0xFF0000FF;
};

TEST_F(GraphicsPaint, FillSamplesPixelsAtTheirIntegerPoint)
{
    Graphics g(canvas);
    g.SetPageUnit(Unit::Pixel);
    Path p;
    p.AddRectangle(QRectF(10, 10, 20, 20));
    g.FillPath(GdiBrush::Solid(kRed), p);
    // A pixel is filled when its integer coordinate lies in the half-open range from 10 to 30, so
    // 10 and 29 are in and 30 is out.
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(29, 29), kRed);
    EXPECT_EQ(At(30, 20), kWhite);
    EXPECT_EQ(At(20, 30), kWhite);
    EXPECT_EQ(At(9, 20), kWhite);

    // A fractional edge: pixel 40 lies left of 40.3, pixel 45 inside 45.3.
    g.FillRectangle(GdiBrush::Solid(kBlue), QRectF(40.3, 40.3, 5, 5));
    EXPECT_EQ(At(40, 42), kWhite);
    EXPECT_EQ(At(41, 42), kBlue);
    EXPECT_EQ(At(45, 42), kBlue);
    EXPECT_EQ(At(46, 42), kWhite);
}

TEST_F(GraphicsPaint, PenWidthsDashesAndTransform)
{
    Graphics g(canvas);
    g.SetPageUnit(Unit::Pixel);
    Path line;
    line.AddLine({10, 20}, {90, 20});
    // Centred on y = 20, the stroke spans 17.5 to 22.5 and covers rows 18 to 22.
    g.DrawPath(GdiPen(kRed, 5.0f), line);
    for (int y = 18; y <= 22; ++y)
        EXPECT_EQ(At(50, y), kRed) << y;
    EXPECT_EQ(At(50, 17), kWhite);
    EXPECT_EQ(At(50, 23), kWhite);

    // Under one pixel wide: a one-pixel line.
    Path thin;
    thin.AddLine({10, 40}, {90, 40});
    g.DrawPath(GdiPen(kBlue, 0.3f), thin);
    EXPECT_EQ(At(50, 40), kBlue);
    EXPECT_EQ(At(50, 39), kWhite);
    EXPECT_EQ(At(50, 41), kWhite);

    // Dash 3,1 of a width-2 pen: 6 on, 2 off, flat ends.
    GdiPen dash(kRed, 2.0f);
    dash.dashStyle = DashStyle::Dash;
    Path dl;
    dl.AddLine({0, 60}, {40, 60});
    g.DrawPath(dash, dl);
    // Dash lengths are multiples of the pen width: on from 0 to 6, off to 8, on again to 14.
    EXPECT_EQ(At(2, 60), kRed);
    EXPECT_EQ(At(7, 60), kWhite);
    EXPECT_EQ(At(10, 60), kRed);

    // The world transform scales geometry and pen width alike.
    g.SetTransform(QTransform::fromScale(2, 2));
    Path wl;
    wl.AddLine({5, 40}, {45, 40});
    g.DrawPath(GdiPen(kBlue, 2.0f), wl);
    // The line lands on y = 80 with a width of 4, spanning 78 to 82 with the last row left out.
    EXPECT_EQ(At(50, 78), kBlue);
    EXPECT_EQ(At(50, 81), kBlue);
    EXPECT_EQ(At(50, 77), kWhite);
    EXPECT_EQ(At(50, 82), kWhite);
}

TEST_F(GraphicsPaint, HatchIsAlignedToTheDeviceOrigin)
{
    Graphics g(canvas);
    g.FillRectangle(GdiBrush::Hatch(int(HatchStyle::Horizontal), kRed, kWhite), QRectF(3, 5, 20, 20));
    // Red rows are the multiples of 8 on the device. A pattern anchored at the rectangle's top
    // would put them at 5, 13 and 21 instead.
    EXPECT_EQ(At(3, 8), kRed);
    EXPECT_EQ(At(10, 16), kRed);
    EXPECT_EQ(At(3, 5), kWhite);
    EXPECT_EQ(At(3, 9), kWhite);
    EXPECT_EQ(At(3, 24), kRed);
    EXPECT_EQ(At(3, 25), kWhite);  // outside the fill

    // Back colour fills the gaps; transparent back leaves them.
    g.FillRegion(GdiBrush::Hatch(int(HatchStyle::Vertical), kBlue, 0x00000000), QRegion(40, 40, 10, 10));
    EXPECT_EQ(At(40, 45), kBlue);
    EXPECT_EQ(At(48, 45), kBlue);
    EXPECT_EQ(At(41, 45), kWhite);
    EXPECT_EQ(At(50, 45), kWhite);
}

TEST_F(GraphicsPaint, UnevenScaleWidensThePenAlongTheStretchedAxis)
{
    Graphics g(canvas);
    g.SetTransform(QTransform::fromScale(2, 1));
    Path p;
    p.AddLine({10, 0}, {10, 30});
    // Keeps the two lines apart; otherwise a joining line from (10, 30) to (20, 50) would be
    // stroked as well.
    p.StartFigure();
    p.AddLine({20, 50}, {40, 50});
    g.DrawPath(GdiPen(kRed, 2.0f), p);
    // The vertical line moves to x = 20 and its width doubles to 4, giving columns 18 to 21. The
    // horizontal line keeps a height of 2, rows 49 and 50, because y is not scaled.
    for (int x = 18; x <= 21; ++x)
        EXPECT_EQ(At(x, 15), kRed) << x;
    EXPECT_EQ(At(17, 15), kWhite);
    EXPECT_EQ(At(22, 15), kWhite);
    EXPECT_EQ(At(60, 49), kRed);
    EXPECT_EQ(At(60, 50), kRed);
    EXPECT_EQ(At(60, 48), kWhite);
    EXPECT_EQ(At(60, 51), kWhite);
}

TEST_F(GraphicsPaint, TextureFollowsTheWorldOriginAndFlips)
{
    QImage tex(2, 1, QImage::Format_RGB32);
    tex.setPixel(0, 0, kRed);
    tex.setPixel(1, 0, kBlue);
    Graphics g(canvas);
    g.SetTransform(QTransform::fromTranslate(10, 0));
    g.FillRectangle(GdiBrush::Texture(tex, WrapMode::TileFlipX), QRectF(0, 0, 8, 2));
    // Every second tile is mirrored, a period of 4 pixels. The shift of 10 is no multiple of 4, so
    // tiling from the device origin would start with blue and fail here.
    const QRgb expected[8] = {kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue, kRed};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(At(10 + i, 1), expected[i]) << i;
}

TEST(GraphicsPrinter, HatchCellGrowsWithResolution)
{
    // At 192 dots per inch each hatch pixel becomes 2 device pixels, so the red line fills rows 0
    // and 1 and returns at row 16, not at row 8.
    ImageCanvas canvas(64, 64, kWhite, 192);
    canvas.SetPrinter(true);
    Graphics g(canvas);
    g.SetPageUnit(Unit::Pixel);
    g.FillRectangle(GdiBrush::Hatch(int(HatchStyle::Horizontal), 0xFFFF0000, 0xFFFFFFFF), QRectF(0, 0, 64, 64));
    auto at = [&](int x, int y) { return canvas.Image().pixel(x, y) | 0xFF000000u; };
    EXPECT_EQ(at(5, 0), 0xFFFF0000u);
    EXPECT_EQ(at(5, 1), 0xFFFF0000u);
    EXPECT_EQ(at(5, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(5, 8), 0xFFFFFFFFu);
    EXPECT_EQ(at(5, 16), 0xFFFF0000u);
}

TEST_F(GraphicsPaint, AntialiasingBlendsPartialPixels)
{
    Graphics g(canvas);
    g.FillRectangle(GdiBrush::Solid(0xFF000000), QRectF(10.25, 10, 10, 10));
    EXPECT_EQ(At(10, 15), kWhite);  // aliased: pixel 10 is outside
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    g.FillRectangle(GdiBrush::Solid(0xFF000000), QRectF(30.25, 10, 10, 10));
    // Three quarters of pixel 30 are covered, which would give a grey near 64. The wide limits
    // only demand a blend and leave the exact coverage steps open.
    const int grey = qRed(At(30, 15));
    EXPECT_GT(grey, 20);
    EXPECT_LT(grey, 235);
    EXPECT_EQ(At(32, 15), 0xFF000000u);
}
