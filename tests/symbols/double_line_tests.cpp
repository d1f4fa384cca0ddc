/*
 * Checks CDBbreakLine, a band drawn as two sides at half its width from a stored centre line.
 * Wall() builds the lines; the geometry tests compare the computed sides with hand-worked points,
 * and DoubleLineView draws, picks and edits at one pixel to the millimetre, so that the same
 * numbers serve as coordinates and pixel distances. A recurring theme is which operations use the
 * sides and which the centre line alone. The record tests assemble the stored layouts from a
 * polyline part plus the double line's own fields, and the builders at the end supply samples for
 * the shared class checks.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/double_line.h"
#include "test_support.h"

namespace {

using Points = std::vector<TPosition2D>;
using pixelprobes::InkedNear;

// Has to remain a single statement: the key point test uses it under an if without braces. The
// copy in p_ keeps the argument from being evaluated twice.
#define EXPECT_POINT_NEAR(actual, ex, ey)   \
    do {                                    \
        const TPosition2D p_ = (actual);    \
        EXPECT_NEAR(p_.x, (ex), 1e-5);      \
        EXPECT_NEAR(p_.y, (ey), 1e-5);      \
    } while (0)

// A size mismatch leaves this helper at once, before the loop can index past the end of actual;
// the calling test carries on.
void ExpectPoints(const Points& actual, const Points& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_POINT_NEAR(actual[i], expected[i].x, expected[i].y);
    }
}

// Caps and brush keep the class defaults, caps on and brush style 1, so tests that need a fill or
// open ends say so themselves.
CDBbreakLine Wall(Points centre, double width = 2.0, bool closed = false)
{
    CDBbreakLine wall(std::move(centre));
    wall.width = width;
    wall.closed = closed;
    return wall;
}

// 200 x 200 pixels, one millimetre to the pixel, drawing (0, 0) in the
// middle, y up; a pick aperture of n pixels is a tolerance of n mm.
class DoubleLineView : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so the canvas starts blank; a test that draws
    // several pictures has to wipe it or use another canvas.
    platform::ImageCanvas canvas{200, 200};
    TDrawMode Mode(int kind = DrawNormal) { return pixelprobes::ApertureMode(&canvas, kind, 100, 100); }
    // Device pixel of a drawing point.
    static int X(double x) { return int(std::lround(100 + x)); }
    // Pixel rows run downwards, hence the minus: drawing y = 10 is row 90.
    static int Y(double y) { return int(std::lround(100 - y)); }
    // InkAt accepts ink close to the pixel, for thin lines; PixelAt reads the exact pixel, for
    // fill colours.
    bool InkAt(double x, double y) const { return InkedNear(canvas.Image(), X(x), Y(y)); }
    QRgb PixelAt(double x, double y) const { return canvas.Image().pixel(X(x), Y(y)); }
};

// ---------------------------------------------------------------------------
// Class, defaults, copies

TEST(DoubleLine, DefaultsConstructorsAndCopies)
{
    const CDBbreakLine empty;
    EXPECT_EQ(empty.GetTypeId(), 22);
    EXPECT_EQ(empty.name, QStringLiteral("平行线"));
    EXPECT_EQ(empty.width, 2.0);
    EXPECT_FALSE(empty.closed);
    EXPECT_TRUE(empty.startCap);
    EXPECT_TRUE(empty.endCap);
    EXPECT_EQ(empty.brushStyle, 1);
    EXPECT_EQ(empty.VertexCount(), 0);

    CDBbreakLine wall(Points{{0, 0}, {30, 0}, {30, 20}});
    EXPECT_EQ(wall.GetTypeId(), 22);
    EXPECT_EQ(wall.VertexCount(), 3);
    wall.width = 5.5;
    wall.closed = true;
    wall.SetCaps(false, true);
    wall.SetPenColor(0x0000FF);
    // Both variables start as the opposite of what is expected, so GetCaps has to write each of
    // them to pass.
    bool start = true, end = false;
    wall.GetCaps(start, end);
    EXPECT_FALSE(start);
    EXPECT_TRUE(end);

    const std::unique_ptr<CEntity> clone = wall.Clone();
    const auto* copy = dynamic_cast<const CDBbreakLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(wall));
    EXPECT_EQ(copy->width, 5.5);
    EXPECT_TRUE(copy->closed);
    EXPECT_FALSE(copy->startCap);
    EXPECT_EQ(copy->penColor, 0x0000FFu);

    CDBbreakLine assigned;
    assigned.CopyFrom(wall);
    EXPECT_TRUE(assigned.IsEqual(wall));

    const std::unique_ptr<CEntity> made = CreateEntityByType(EtDBbreakLine);
    ASSERT_NE(dynamic_cast<CDBbreakLine*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(CDBbreakLine()));
}

TEST(DoubleLine, EqualityComparesWidthToEightDecimalsAndEveryFlag)
{
    // The cases change one field on a copy of this line. Widths 1e-9 and 1e-8 away from 2 fall on
    // either side of the limit of eight decimals, and vertices have the much coarser tolerance of
    // 1e-4.
    const CDBbreakLine base = Wall({{0, 0}, {10, 0}});
    struct Case {
        const char* what;
        void (*change)(CDBbreakLine&);
        bool equal;
    };
    const Case cases[] = {
        {"same", [](CDBbreakLine&) {}, true},
        {"width 2.000000001", [](CDBbreakLine& w) { w.width = 2.000000001; }, true},
        {"width 2.00000001", [](CDBbreakLine& w) { w.width = 2.00000001; }, false},
        {"closed", [](CDBbreakLine& w) { w.closed = true; }, false},
        {"start cap", [](CDBbreakLine& w) { w.startCap = false; }, false},
        {"end cap", [](CDBbreakLine& w) { w.endCap = false; }, false},
        {"vertex within 1e-4", [](CDBbreakLine& w) { w.vertices[1].x += 5e-5; }, true},
        {"vertex moved", [](CDBbreakLine& w) { w.vertices[1].x += 1.0; }, false},
        {"pen", [](CDBbreakLine& w) { w.penWidth = 3; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDBbreakLine other = base;
        c.change(other);
        EXPECT_EQ(other.IsEqual(base), c.equal);
        // Asked both ways round, so the result cannot depend on which of the two lines makes the
        // comparison.
        EXPECT_EQ(base.IsEqual(other), c.equal);
    }
    // A plain polyline with the same vertices is not a double line.
    EXPECT_FALSE(base.IsEqual(CBreakLine(base.vertices)));
}

// ---------------------------------------------------------------------------
// Sides

TEST(DoubleLine, SidesFollowTheCentreLine)
{
    // Right and left are as seen when travelling from the first vertex to the last.
    struct Case {
        const char* what;
        CDBbreakLine wall;
        Points right;
        Points left;
    };
    // The sides are the segments moved by half the width, and a corner is where neighbouring moved
    // segments meet. With width 2, the right side of the corner case runs along y = -1 and then x
    // = 11, which gives (11, -1); the left side runs along y = 1 and x = 9, which gives (9, 1).
    const Case cases[] = {
        {"one segment", Wall({{0, 0}, {10, 0}}, 4), {{0, -2}, {10, -2}}, {{0, 2}, {10, 2}}},
        {"negative width swaps the sides", Wall({{0, 0}, {10, 0}}, -4), {{0, 2}, {10, 2}}, {{0, -2}, {10, -2}}},
        {"corner mitred", Wall({{0, 0}, {10, 0}, {10, 10}}, 2), {{0, -1}, {11, -1}, {11, 10}},
         {{0, 1}, {9, 1}, {9, 10}}},
        // The middle side vertex is the end of the first moved segment.
        {"collinear", Wall({{0, 0}, {10, 0}, {20, 0}}, 2), {{0, -1}, {10, -1}, {20, -1}}, {{0, 1}, {10, 1}, {20, 1}}},
        // The first and last side vertices meet the moved closing segment.
        {"closed square", Wall({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, true),
         {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
        {"one vertex", Wall({{5, 5}}, 2), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vectors start with a stray point, so results must replace what was there. The
        // one-vertex case depends on it, as it expects both to come back empty.
        Points right{{99, 99}}, left{{99, 99}};
        c.wall.ComputeSides(right, left);
        ExpectPoints(right, c.right);
        ExpectPoints(left, c.left);
    }
    // A sharp corner reaches out as far as the moved lines meet.
    Points right, left;
    // The second segment falls back almost on the first. Moved out by 1, it climbs from y = 1 at x
    // = 100 backwards and meets the first side's y = -1 only near x = 200, so the corner is not
    // cut short.
    Wall({{0, 0}, {100, 0}, {0, 2}}, 2).ComputeSides(right, left);
    EXPECT_GT(right[1].x, 150.0);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(DoubleLineView, AnOpenLineDrawsBothSidesAndTheCapsItHas)
{
    struct Case {
        bool startCap;
        bool endCap;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "caps " << c.startCap << c.endCap);
        // The four rounds share one canvas; a cap left from an earlier round would be taken for
        // this round's.
        canvas.FillRect(QRect(0, 0, 200, 200), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
        // Width 20 puts the sides at y = 10 and y = -10, so ink at y = 0 can come from a cap at x
        // = -50 or 50 but not from a side.
        CDBbreakLine wall = Wall({{-50, 0}, {50, 0}}, 20);
        wall.SetCaps(c.startCap, c.endCap);
        wall.Draw(Mode());
        EXPECT_TRUE(InkAt(0, 10));
        EXPECT_TRUE(InkAt(0, -10));
        EXPECT_FALSE(InkAt(0, 0));  // the centre line is not drawn
        EXPECT_EQ(InkAt(-50, 0), c.startCap);
        EXPECT_EQ(InkAt(50, 0), c.endCap);
    }
}

TEST_F(DoubleLineView, AClosedLineDrawsItsClosingLinesAndNoCaps)
{
    // Half the width is 5, so the outer square lies at 45 and the inner one at 35. Wall() leaves
    // both cap flags on, which a closed line has to disregard.
    CDBbreakLine ring = Wall({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}, 10, true);
    ring.Draw(Mode());
    // Both squares, the stretch along the closing segment included.
    for (const double x : {-45.0, -35.0, 45.0, 35.0})
        EXPECT_TRUE(InkAt(x, 0)) << x;
    EXPECT_TRUE(InkAt(0, 45));
    EXPECT_TRUE(InkAt(0, 35));
    // No cap across the band where the centre line starts and ends.
    EXPECT_FALSE(InkAt(-40, -20));
    EXPECT_FALSE(InkAt(-20, -40));
}

TEST_F(DoubleLineView, TheBandIsFilledAndTheClosedStretchToo)
{
    const platform::TColor blue = 0xFF0000;
    CDBbreakLine ring = Wall({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}, 10, true);
    // Style 0 switches the fill on; with the default style 1 the band would stay empty.
    ring.SetBrushStyle(0);
    ring.SetBrushColor(blue);
    ring.Draw(Mode());
    const QRgb fill = pixelprobes::Rgb(blue);
    // The three points lie on the centre line, 5 mm from either side, so an exact pixel read meets
    // fill and not pen.
    EXPECT_EQ(PixelAt(0, -40), fill);   // first segment
    EXPECT_EQ(PixelAt(40, 0), fill);    // an inner corner's neighbour
    EXPECT_EQ(PixelAt(-40, 0), fill);   // along the closing segment
    EXPECT_EQ(PixelAt(0, 0), pixelprobes::kWhiteRgb);  // the hole

    // The XOR highlight fills nothing.
    platform::ImageCanvas xorCanvas(200, 200);
    // The point at y = -40 lies inside the band and stays white, while the one at y = -45 lies on
    // the outer side and shows that the highlight drew at all.
    ring.Draw(pixelprobes::ApertureMode(&xorCanvas, DrawXorHighlight, 100, 100));
    EXPECT_EQ(xorCanvas.Image().pixel(X(0), Y(-40)), pixelprobes::kWhiteRgb);
    EXPECT_NE(xorCanvas.Image().pixel(X(0), Y(-45)), pixelprobes::kWhiteRgb);
}

// The fill is a polygon without an outline: kinds whose pen replaces the
// entity's must not stroke that outline across the open ends.
TEST_F(DoubleLineView, NoKindStrokesTheBandOutlineAcrossUncappedEnds)
{
    // The casts give the list one element type, as the named kinds are mixed with the bare number
    // 6.
    for (const int kind : {int(DrawNormal), int(DrawOutline), int(DrawDashed), int(DrawXorAqua), 6}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        platform::ImageCanvas c(200, 200);
        CDBbreakLine wall = Wall({{-50, 0}, {50, 0}}, 20);
        wall.SetCaps(false, false);
        wall.SetBrushStyle(0);
        // The fill is white like the canvas and so does not count as ink; any ink found at x = -50
        // or 50 must be a stroked line.
        wall.SetBrushColor(0xFFFFFF);
        wall.Draw(pixelprobes::ApertureMode(&c, kind, 100, 100));
        EXPECT_FALSE(InkedNear(c.Image(), X(-50), Y(0)));
        EXPECT_FALSE(InkedNear(c.Image(), X(50), Y(0)));
        // Two places 2 mm apart are tried, so a gap in a dashed line at one of them does not fail
        // the test.
        EXPECT_TRUE(InkedNear(c.Image(), X(0), Y(10)) || InkedNear(c.Image(), X(2), Y(10)));
    }
}

TEST_F(DoubleLineView, ZeroWidthDrawsThePlainCentreLine)
{
    // 4e-9 is zero to 8 decimals and has to behave just like 0.
    for (const double width : {0.0, 4e-9}) {
        SCOPED_TRACE(width);
        canvas.FillRect(QRect(0, 0, 200, 200), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
        // Closed and filled on purpose: at zero width both settings are ignored. The closing
        // segment would run from (40, 40) to (-40, -40) and leave ink at (0, 0).
        CDBbreakLine wall = Wall({{-40, -40}, {40, -40}, {40, 40}}, width, true);
        wall.SetBrushStyle(0);
        wall.SetBrushColor(0xFF0000);
        wall.Draw(Mode());
        EXPECT_TRUE(InkAt(0, -40));
        EXPECT_TRUE(InkAt(40, 0));
        // No closing segment, no fill.
        EXPECT_FALSE(InkAt(0, 0));
        EXPECT_EQ(pixelprobes::CountColour(canvas.Image(), pixelprobes::Rgb(0xFF0000)), 0);
        TBox2D box{};
        wall.GetExtent(box);
        EXPECT_NEAR(box.minX, -40.0, 1e-5);
        EXPECT_NEAR(box.maxY, 40.0, 1e-5);
    }
    // Zero to 8 decimals, not below some tolerance.
    EXPECT_TRUE(Wall({{0, 0}, {1, 0}}, 1e-9).HasZeroWidth());
    // A width of 2e-8 is far too thin to see, yet it counts as a width and is treated as a band.
    EXPECT_FALSE(Wall({{0, 0}, {1, 0}}, 2e-8).HasZeroWidth());
}

TEST_F(DoubleLineView, ANegativeWidthDrawsTheSamePicture)
{
    CDBbreakLine wall = Wall({{-50, -20}, {0, 30}, {50, -20}}, 12);
    wall.SetBrushStyle(0);
    wall.SetBrushColor(0x00FF00);
    wall.Draw(Mode());
    // Keeps the first picture for the comparison after the same wall is drawn again with its width
    // negated.
    const QImage positive = canvas.Image().copy();
    platform::ImageCanvas other(200, 200);
    wall.width = -12;
    wall.Draw(pixelprobes::ApertureMode(&other, DrawNormal, 100, 100));
    // The same sides and band, to a pixel of rounding: the sides' corners
    // are worked out from the other side of the centre line.
    int strays = 0;
    // Each picture is searched for ink that has no ink near it in the other. Both directions are
    // needed: one alone would miss lines that appear in just one picture. The conditions add 0 or
    // 1 to the count.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            strays += positive.pixel(x, y) != pixelprobes::kWhiteRgb && !InkedNear(other.Image(), x, y);
            strays += other.Image().pixel(x, y) != pixelprobes::kWhiteRgb && !InkedNear(positive, x, y);
        }
    EXPECT_EQ(strays, 0);
    const int green = pixelprobes::CountColour(positive, pixelprobes::Rgb(0x00FF00));
    // Makes sure there is a fill to compare; without this, two pictures with no green would agree.
    // The areas may then differ by a twentieth, 5 percent, for pixels along the edges.
    EXPECT_GT(green, 500);
    EXPECT_NEAR(pixelprobes::CountColour(other.Image(), pixelprobes::Rgb(0x00FF00)), green, green / 20);
}

TEST_F(DoubleLineView, FewerThanTwoVerticesDrawAndFindNothing)
{
    // An empty line and a single vertex, both marked closed. The canvas is not wiped between the
    // rounds, since neither may leave a mark on it.
    for (const Points& centre : {Points{}, Points{{3, 3}}}) {
        CDBbreakLine wall = Wall(centre, 4, true);
        wall.SetBrushStyle(0);
        wall.Draw(Mode());
        EXPECT_EQ(pixelprobes::InkedPixels(canvas.Image()), 0);
        TPosition2D out;
        EXPECT_FALSE(wall.HitTest(Mode(), {3, 3}, PickAperture));
        EXPECT_FALSE(wall.SnapKeyPoint(Mode(), {3, 3}, out, PickAperture));
        EXPECT_FALSE(wall.SnapNearest(Mode(), {3, 3}, out));
        // The box starts with recognisable values, and GetExtent has to leave them as they are,
        // not reset them to zero.
        TBox2D box{1, 2, 3, 4};
        wall.GetExtent(box);
        EXPECT_EQ(box.minX, 1.0);
        EXPECT_EQ(box.maxY, 4.0);
    }
}

TEST_F(DoubleLineView, GripsAreTheCentreLinesAndClosedAddsTheClosingMidpoint)
{
    // Round grips are white inside: probe their outline, 3 pixels out.
    const Points square{{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    // Grips sit on the centre vertices and segment midpoints. The bottom segment's midpoint is (0,
    // -40), so its outline is met at (3, -40).
    Wall(square, 10).DrawGrips(Mode());
    EXPECT_TRUE(InkAt(-40, -40));
    EXPECT_TRUE(InkAt(3, -40));
    EXPECT_FALSE(InkAt(-45, -45));  // no grip on a side
    EXPECT_FALSE(InkAt(-37, 0));
    // Drawn over the first picture: (-37, 0) was bare a moment ago, so ink there now must come
    // from the midpoint (-40, 0) of the closing segment.
    Wall(square, 10, true).DrawGrips(Mode());
    EXPECT_TRUE(InkAt(-37, 0));
}

// ---------------------------------------------------------------------------
// Hits and snaps

TEST_F(DoubleLineView, HitsOnTheSidesAndTheCentreButNotInBetween)
{
    const CDBbreakLine wall = Wall({{-50, 0}, {50, 0}}, 20);
    struct Case {
        TPosition2D point;
        bool hit;
    };
    // The lines that can be hit are y = 10, y = 0 and y = -10. Points 1 or 2 mm from one of them
    // are found, and those 5 or 6 mm away are not. (-50, 5) lies right on the start cap but 5 mm
    // from both the centre line and the side.
    const Case cases[] = {
        {{0, 10}, true}, {{0, -12}, true}, {{0, 1}, true}, {{0, 5}, false}, {{0, -5}, false}, {{0, 16}, false},
        // Caps are drawn, never hit.
        {{-50, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wall.HitTest(Mode(), c.point, PickAperture), c.hit) << c.point.x << "," << c.point.y;
    // A closed line's pieces are polygons, hit at PickAperture whatever the
    // aperture; an open one honours the aperture given.
    EXPECT_FALSE(wall.HitTest(Mode(), {0, 13}, 1.0));
    EXPECT_TRUE(Wall({{-50, 0}, {50, 0}, {50, 50}}, 20, true).HitTest(Mode(), {0, 13}, 1.0));
    // The closed centre line's closing segment is hit too.
    const CDBbreakLine ring = Wall({{-40, -40}, {40, -40}, {40, 40}}, 20, true);
    // The closing segment from (40, 40) to (-40, -40) passes through (0, 0); the same vertices
    // left open have nothing near that point.
    EXPECT_TRUE(ring.HitTest(Mode(), {0, 0}, PickAperture));
    EXPECT_FALSE(Wall({{-40, -40}, {40, -40}, {40, 40}}, 20).HitTest(Mode(), {0, 0}, PickAperture));
}

TEST_F(DoubleLineView, KeyPointsComeFromTheCentreFirstThenTheSides)
{
    const CDBbreakLine wall = Wall({{-50, 0}, {50, 0}}, 6);
    struct Case {
        const char* what;
        TPosition2D point;
        bool found;
        TPosition2D snapped;
    };
    // With width 6 the sides are at y = 3 and y = -3. (-50, 2) is 1 mm from the left side's vertex
    // and 2 mm from the centre's, yet the centre wins: order decides, not distance. (50, -4) is 4
    // mm from the centre vertex, too far, so the right side's vertex at (50, -3) is taken.
    const Case cases[] = {
        // Both a centre vertex and side vertices lie within the aperture.
        {"centre vertex first", {-50, 2}, true, {-50, 0}},
        {"right side vertex", {50, -4}, true, {50, -3}},
        {"left side midpoint", {1, 4}, true, {0, 3}},
        {"centre midpoint", {1.0, 0.5}, true, {0.0, 0.0}},
        {"nothing", {20.0, 20.0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a point that no case expects, so an output left unwritten cannot pass for a
        // snap.
        TPosition2D out(123, 456);
        EXPECT_EQ(wall.SnapKeyPoint(Mode(), c.point, out, PickAperture), c.found);
        if (c.found)
            EXPECT_POINT_NEAR(out, c.snapped.x, c.snapped.y);
        // HitGrip answers wherever a key point is found, the sides' vertices and midpoints
        // included, although DrawGrips puts no grip on a side.
        TPosition2D grip;
        EXPECT_EQ(wall.HitGrip(Mode(), c.point, grip, PickAperture), c.found);
    }
    // Closed: the sides' closing midpoints are offered, the centre's is not.
    const CDBbreakLine ring = Wall({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}, 10, true);
    TPosition2D out;
    // The outer side's closing stretch runs along x = -45 with its midpoint at (-45, 0), about 1.4
    // mm from the cursor.
    ASSERT_TRUE(ring.SnapKeyPoint(Mode(), {-44, 1}, out, PickAperture));
    EXPECT_POINT_NEAR(out, -45, 0);
    // One millimetre from the centre's closing midpoint (-40, 0), where a grip is drawn, but about
    // 5 mm from the midpoints on either side, so nothing is found.
    EXPECT_FALSE(ring.SnapKeyPoint(Mode(), {-40, 1}, out, PickAperture));
}

TEST_F(DoubleLineView, NearestAndPerpendicularAskTheRightSideFirst)
{
    // Width 4: a point 1.5 below the centre is within the aperture of the
    // right side (y = -2) and of the centre line.
    const CDBbreakLine wall = Wall({{-50, 0}, {50, 0}}, 4);
    TPosition2D out;
    ASSERT_TRUE(wall.SnapNearest(Mode(), {10.0, -1.5}, out));
    EXPECT_POINT_NEAR(out, 10.0, -2.0);
    // The left side at y = 2 is just 1 mm away and the right side at y = -2 is 3 mm away. The
    // right side still answers because it is asked first and lies within the aperture.
    ASSERT_TRUE(wall.SnapNearest(Mode(), {10.0, 1.0}, out));
    EXPECT_POINT_NEAR(out, 10.0, -2.0);  // the right side is still within reach
    // From y = 4.5 the right side is 6.5 mm off and out of reach, which lets the left side, 2.5 mm
    // off, answer.
    ASSERT_TRUE(wall.SnapNearest(Mode(), {10.0, 4.5}, out));
    EXPECT_POINT_NEAR(out, 10.0, 2.0);
    EXPECT_FALSE(wall.SnapNearest(Mode(), {10.0, 9.0}, out));

    // The first point is where the perpendicular starts and the second is the cursor. The same
    // point given for both yields no snap.
    EXPECT_FALSE(wall.SnapPerpendicular(Mode(), {10.0, -1.5}, {10.0, -1.5}, out));
    ASSERT_TRUE(wall.SnapPerpendicular(Mode(), {11.0, -30.0}, {10.0, -1.5}, out));
    EXPECT_POINT_NEAR(out, 11.0, -2.0);
    // The foot would be (40, -2), 30 mm from the cursor at x = 10: a foot counts only when it is
    // close to the cursor.
    EXPECT_FALSE(wall.SnapPerpendicular(Mode(), {40.0, -30.0}, {10.0, -1.5}, out));
}

TEST(DoubleLine, IntersectionsAreTheCentreLinesOnly)
{
    const CLine across({5, -100}, {5, 100});
    Points points;
    // Sides at half the width, 2, would have added crossings at (5, 2) and (5, -2); the single
    // point shows that they are left out.
    Wall({{0, 0}, {10, 0}, {10, 10}}, 4).IntersectWithLine(across, points);
    ExpectPoints(points, {{5, 0}});
    points.clear();
    // Closing the line adds the segment from (10, 10) back to (0, 0), which crosses x = 5 at (5,
    // 5).
    Wall({{0, 0}, {10, 0}, {10, 10}}, 4, true).IntersectWithLine(across, points);
    ExpectPoints(points, {{5, 0}, {5, 5}});
}

TEST(DoubleLine, ExtentHoldsBothSides)
{
    TBox2D box{};
    // The right side's corner (11, -1) sets minY and maxX. The open ends are square to the centre
    // line and do not stretch beyond it, so minX stays 0 and maxY stays 10.
    Wall({{0, 0}, {10, 0}, {10, 10}}, 2).GetExtent(box);
    EXPECT_NEAR(box.minX, 0.0, 1e-5);
    EXPECT_NEAR(box.minY, -1.0, 1e-5);
    EXPECT_NEAR(box.maxX, 11.0, 1e-5);
    EXPECT_NEAR(box.maxY, 10.0, 1e-5);
    // A negative width swaps the two sides, so the box around both is unchanged.
    Wall({{0, 0}, {10, 0}, {10, 10}}, -2).GetExtent(box);
    EXPECT_NEAR(box.minY, -1.0, 1e-5);
    EXPECT_NEAR(box.maxX, 11.0, 1e-5);
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(DoubleLineView, VerticesAreInsertedOnTheCentreLine)
{
    CDBbreakLine open = Wall({{-40, -40}, {40, -40}, {40, 40}}, 10);
    // The click 1 mm off the line is dropped onto it: (0, -39) becomes (0, -40), stored between
    // the two vertices of the segment it fell on.
    EXPECT_TRUE(open.InsertVertex(Mode(), {0, -39}));
    ExpectPoints(open.vertices, {{-40, -40}, {0, -40}, {40, -40}, {40, 40}});
    EXPECT_FALSE(open.InsertVertex(Mode(), {0, -40}));     // an existing vertex
    EXPECT_FALSE(open.InsertVertex(Mode(), {0, -45}));     // a side is no place
    EXPECT_FALSE(open.InsertVertex(Mode(), {0, 0}));       // nor an open end's gap

    CDBbreakLine ring = Wall({{-40, -40}, {40, -40}, {40, 40}}, 10, true);
    // The closing segment lies on y = x, and the point on it nearest to (1, 0) is (0.5, 0.5). The
    // new vertex goes to the end of the list, because that segment runs from the last vertex to
    // the first.
    EXPECT_TRUE(ring.InsertVertex(Mode(), {1, 0}));
    ExpectPoints(ring.vertices, {{-40, -40}, {40, -40}, {40, 40}, {0.5, 0.5}});
}

TEST_F(DoubleLineView, TheFilletLeavesADoubleLineAlone)
{
    CDBbreakLine wall = Wall({{-40, -40}, {40, -40}, {40, 40}}, 10);
    const CDBbreakLine before = wall;
    // The points would suit a fillet of the two segments at (40, -40). An empty result and an
    // unchanged wall together show that the request is turned down without a partial edit.
    EXPECT_TRUE(wall.Fillet(Mode(), {0, -40}, {40, 0}, {30, -30}).empty());
    EXPECT_TRUE(wall.IsEqual(before));
}

TEST_F(DoubleLineView, InheritedEditsWorkOnTheCentreLineAndKeepTheWidth)
{
    CDBbreakLine wall = Wall({{-40, -40}, {40, -40}, {40, 40}}, 10);
    wall.SetCaps(false, true);
    // Window selection looks at the centre vertices only.
    EXPECT_TRUE(wall.IsInsideRect(TBox2D{-41, -41, 41, 41}));
    // Scaling moves the centre vertices, -40 to -80, but leaves the width at 10; the pieces below
    // inherit that value.
    wall.Scale({0, 0}, 2, 2);
    EXPECT_POINT_NEAR(wall.vertices[0], -80, -80);
    EXPECT_EQ(wall.width, 10.0);
    // Pieces of a break are double lines with the same fields.
    const std::unique_ptr<CEntity> piece = wall.BreakAt(Mode(), {80, 0});
    // After scaling, the corner is (80, -80) and the break at (80, 0) splits the second segment.
    // The wall keeps (-80, -80), (80, -80) and the break point, three vertices, while the returned
    // piece starts at the break point and takes the rest.
    const auto* second = dynamic_cast<const CDBbreakLine*>(piece.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 10.0);
    EXPECT_FALSE(second->startCap);
    ExpectPoints(second->vertices, {{80, 0}, {80, 80}});
    EXPECT_EQ(wall.VertexCount(), 3);
}

// ---------------------------------------------------------------------------
// Record

// The polyline part as the polyline writes it: the double line adds its
// marker in front and its fields behind.
QByteArray PolylinePart(const Points& centre)
{
    // A polyline is saved under the double line's type code, since that is the code the embedded
    // part carries. Name and pen colour are fixed here, so callers have to expect these same
    // values.
    CBreakLine part(centre);
    part.typeId = EtDBbreakLine;
    part.SetName(QStringLiteral("墙"));
    part.SetPenColor(0x112233);
    platform::BinaryWriter out;
    part.Save(out);
    return out.Buffer();
}

TEST(DoubleLineRecord, TheCurrentLayout)
{
    CDBbreakLine wall = Wall({{1, 2}, {3, 4}}, 2.5, true);
    wall.SetName(QStringLiteral("墙"));
    wall.SetPenColor(0x112233);
    wall.SetCaps(true, false);
    platform::BinaryWriter expected;
    // The marker comes first and is negative; the polyline part, the width and three flag bytes
    // follow in the order closed, start cap, end cap.
    expected.WriteInt32(-2);
    expected.WriteBytes(PolylinePart(wall.vertices));
    expected.WriteDouble(2.5);
    // The length is passed because the last flag is a zero byte, which would otherwise end the
    // string early.
    expected.WriteBytes("\x01\x01\x00", 3);
    platform::BinaryWriter out;
    wall.Save(out);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), testsupport::HexBytes(expected.Buffer()));
}

TEST(DoubleLineRecord, OlderLayoutsKeepTheDefaultsTheyLack)
{
    const Points centre{{1, 2}, {3, 4}, {5, 0}};
    struct Case {
        const char* what;
        QByteArray bytes;
        bool closed;
        bool startCap;
        bool endCap;
    };
    // Puts a record together from a marker and a run of flag bytes, so the cases differ in just
    // those. The flag count is explicit because the flags contain zeros.
    auto record = [&](std::int32_t marker, const char* flags, int flagCount) {
        platform::BinaryWriter out;
        out.WriteInt32(marker);
        out.WriteBytes(PolylinePart(centre));
        out.WriteDouble(7.25);
        out.WriteBytes(flags, flagCount);
        return out.Buffer();
    };
    // In the first two cases the stored end cap is false, against a default of true, which proves
    // that it was read. The -1 case stores two flags, and the end cap keeps that default.
    const Case cases[] = {
        {"-2", record(-2, "\x01\x00\x00", 3), true, false, false},
        {"below -2 reads as -2", record(-9, "\x01\x00\x00", 3), true, false, false},
        {"-1 has no end cap", record(-1, "\x01\x00", 2), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::BinaryReader in(c.bytes);
        CDBbreakLine read;
        read.Load(in);
        // Shows that exactly as many flags were consumed as the layout has; a reader expecting a
        // third flag at -1 would run out of bytes.
        EXPECT_TRUE(in.AtEnd());
        ExpectPoints(read.vertices, centre);
        EXPECT_EQ(read.width, 7.25);
        EXPECT_EQ(read.name, QStringLiteral("墙"));
        EXPECT_EQ(read.penColor, 0x112233u);
        EXPECT_EQ(read.closed, c.closed);
        EXPECT_EQ(read.startCap, c.startCap);
        EXPECT_EQ(read.endCap, c.endCap);
    }
}

TEST(DoubleLineRecord, TheUnmarkedLayoutIsThePolylineAndWidthOnly)
{
    // Nothing carries a marker: the oldest entity record (narrow name, seven
    // ints), the vertex count and vertices, then the width.
    platform::BinaryWriter out;
    // The record opens with the length of the name, 2, which as a count is not negative and so
    // cannot be mistaken for a marker.
    out.WriteInt32(2);
    out.WriteBytes("AB", 2);
    // The first of these is the type code, the second the pen colour, the fourth the pen width and
    // the last the layer, as the expectations below confirm.
    for (const std::int32_t v : {22, 0x0000FF, 1, 3, 1, 0, 4})
        out.WriteInt32(v);
    out.WriteInt32(2);
    for (const double v : {0.0, 0.0, 10.0, 5.0})
        out.WriteDouble(v);
    out.WriteDouble(3.0);
    platform::BinaryReader in(out.Buffer());
    CDBbreakLine read;
    // Closed and the start cap are moved off their defaults before loading. This layout stores no
    // flags, so Load must leave them alone instead of resetting them.
    read.closed = true;  // as a derived class's defaults might say
    read.SetCaps(false, true);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read.name, QStringLiteral("AB"));
    EXPECT_EQ(read.penColor, 0x0000FFu);
    EXPECT_EQ(read.penWidth, 3);
    EXPECT_EQ(read.layer, 4);
    ExpectPoints(read.vertices, {{0, 0}, {10, 5}});
    EXPECT_EQ(read.width, 3.0);
    EXPECT_TRUE(read.closed);
    EXPECT_FALSE(read.startCap);
    EXPECT_TRUE(read.endCap);
}

TEST(DoubleLineRecord, ShortOrImpossibleRecordsAreReadErrors)
{
    CDBbreakLine wall = Wall({{1, 2}, {3, 4}}, 2.5);
    platform::BinaryWriter full;
    WriteEntityWithType(full, wall);
    const QByteArray bytes = full.Buffer();
    // Cut anywhere: a read error, never a crash.
    for (qsizetype cut = 4; cut < bytes.size(); cut += 3) {
        // The cuts start behind the type code and advance by 3, so over the record they fall both
        // between fields and inside them.
        platform::BinaryReader in(bytes.left(cut));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << cut;
    }
    // A vertex count of 2^31 - 1 is refused before anything is allocated.
    platform::BinaryWriter huge;
    huge.WriteInt32(EtDBbreakLine);
    huge.WriteInt32(-2);
    // The polyline part for no vertices ends in its vertex count of 0. Those last 4 bytes are cut
    // off and replaced by the huge count.
    const QByteArray part = PolylinePart({});
    huge.WriteBytes(part.left(part.size() - 4));
    huge.WriteInt32(0x7FFFFFFF);
    // Only 8 bytes follow a count that, at two doubles to a vertex, would call for some 32 GiB.
    huge.WriteDouble(1.0);
    platform::BinaryReader in(huge.Buffer());
    EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
}

// ---------------------------------------------------------------------------
// The checks every entity class passes

std::unique_ptr<CEntity> FilledWall()
{
    // A peak with two sloping segments, filled, so that the band and its mitred corner both take
    // part in the shared checks.
    auto wall = std::make_unique<CDBbreakLine>(Points{{-60, -30}, {0, 30}, {60, -30}});
    wall->width = 12;
    wall->SetBrushStyle(0);
    wall->SetBrushColor(0x33CC33);
    wall->SetPenWidth(2);
    return wall;
}

std::unique_ptr<CEntity> ClosedRing()
{
    auto ring = std::make_unique<CDBbreakLine>(Points{{-50, -40}, {50, -40}, {50, 40}, {-50, 40}});
    ring->width = 8;
    ring->closed = true;
    // The cap flags are off, unlike in the ring tests above, where they keep their default of on.
    ring->SetCaps(false, false);
    return ring;
}

std::unique_ptr<CEntity> ZeroWidth()
{
    // Has no band, so it covers the path that draws the bare centre line.
    auto wall = std::make_unique<CDBbreakLine>(Points{{-60, 0}, {60, 0}, {60, 50}});
    wall->width = 0;
    return wall;
}

// Two centre vertices: the closing lines would retrace the sides.
std::unique_ptr<CEntity> ClosedTwoVertices()
{
    auto wall = std::make_unique<CDBbreakLine>(Points{{-60, 10}, {60, 10}});
    wall->width = 10;
    wall->closed = true;
    return wall;
}

// The points lie on lines that hit tests find: (0, 15) on a side, 10 + 5; (30, 0) at the middle of
// the centre line's second segment; (0, -44) on the ring's outer side, -40 - 4; and (0, 0) on the
// bare centre line. Keep them there when changing a builder's vertices or width.
const classchecks::TEntitySample kDoubleLineSamples[] = {
    {"closed_two_vertices", ClosedTwoVertices, {0.0, 15.0}},
    {"filled", FilledWall, {30.0, 0.0}, false, classchecks::TXorRestore::Highlight},
    {"closed", ClosedRing, {0.0, -44.0}},
    {"zero_width", ZeroWidth, {0.0, 0.0}},
};

ENTITY_CLASS_CHECKS(DoubleLineClass, kDoubleLineSamples);

}  // namespace
