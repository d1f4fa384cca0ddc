// Corner triples, key navigation and kerb pieces of roads and junctions.
#include <gtest/gtest.h>

#include <cmath>

#include "entity/arc.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "symbols/entities/road_kerbs.h"

namespace {

using Points = std::vector<TPosition2D>;

// The default tolerance only absorbs rounding; callers with less exact values pass their own.
void ExpectPoint(const TPosition2D& actual, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, x, tol);
    EXPECT_NEAR(actual.y, y, tol);
}

// The direction counts: a line running from b to a fails. A null piece or one of another class
// gives a null cast and fails at the ASSERT, which leaves this helper but not the test that called
// it.
void ExpectLine(const CEntity* piece, TPosition2D a, TPosition2D b)
{
    const auto* line = dynamic_cast<const CLine*>(piece);
    ASSERT_NE(line, nullptr);
    ExpectPoint(line->start, a.x, a.y);
    ExpectPoint(line->end, b.x, b.y);
}

// The end points are fields and are held to the tight default, while the centre and radius come
// from the arc's own calculations and get 1e-5.
void ExpectArc(const CEntity* piece, TPosition2D from, TPosition2D to, TPosition2D centre, double radius)
{
    const auto* arc = dynamic_cast<const CArc*>(piece);
    ASSERT_NE(arc, nullptr);
    ExpectPoint(arc->start, from.x, from.y);
    ExpectPoint(arc->end, to.x, to.y);
    ExpectPoint(arc->GetCentre(), centre.x, centre.y, 1e-5);
    EXPECT_NEAR(arc->GetRadius(), radius, 1e-5);
}

TEST(RoadVertices, CornerTriplesAtTheDistance)
{
    // The corner (100, 0) becomes three vertices: 8 before it on the incoming segment, the corner
    // itself, and 8 after it on the outgoing one. With the two ends that makes five.
    const Points v = RoadVerticesFromCentre({{0, 0}, {100, 0}, {100, 100}}, 8.0);
    ASSERT_EQ(v.size(), 5u);
    ExpectPoint(v[0], 0, 0);
    ExpectPoint(v[1], 92, 0);
    ExpectPoint(v[2], 100, 0);
    ExpectPoint(v[3], 100, 8);
    ExpectPoint(v[4], 100, 100);

    // 3n - 4 vertices; short lists are copied.
    EXPECT_EQ(RoadVerticesFromCentre({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2.0).size(), 8u);
    // Two points have no corner to expand, and 3 * 2 - 4 = 2 agrees with the plain copy.
    EXPECT_EQ(RoadVerticesFromCentre({{0, 0}, {10, 0}}, 2.0).size(), 2u);
    EXPECT_TRUE(RoadVerticesFromCentre({}, 2.0).empty());
    // Not clamped: a distance beyond the segment passes the neighbour.
    ExpectPoint(RoadVerticesFromCentre({{0, 0}, {10, 0}, {10, 10}}, 15.0)[1], -5, 0);
}

TEST(RoadVertices, KeyNavigation)
{
    // Key vertices are the start, the middle of each corner triple and the end; -1 means there is
    // none or the index is out of range. From index 0 the next key is 2 even when the count is 2,
    // so a caller must compare the result with the count before using it.
    struct Case {
        int count, index, prev, next;
    };
    // count 8: start 0, corners 2 and 5, end 7.
    const Case cases[] = {
        {8, 0, -1, 2}, {8, 2, 0, 5}, {8, 5, 2, 7}, {8, 7, 5, -1}, {5, 2, 0, 4}, {5, 4, 2, -1},
        {2, 0, -1, 2}, {2, 1, -1, -1}, {1, 0, -1, -1}, {8, 1, -1, 4}, {8, -1, -1, -1}, {8, 9, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index);
        EXPECT_EQ(RoadPrevKeyIndex(c.count, c.index), c.prev);
        EXPECT_EQ(RoadNextKeyIndex(c.count, c.index), c.next);
    }
    // With 8 vertices the triples are 1 to 3 and 4 to 6, so only their middles 2 and 5 are
    // corners. Index 7 is the end, 3 belongs to a triple without being its middle, and index 2
    // lies outside a list of two.
    EXPECT_TRUE(IsRoadCornerIndex(8, 2));
    EXPECT_TRUE(IsRoadCornerIndex(8, 5));
    EXPECT_FALSE(IsRoadCornerIndex(8, 7));
    EXPECT_FALSE(IsRoadCornerIndex(8, 3));
    EXPECT_FALSE(IsRoadCornerIndex(2, 2));
}

// With width 8 the kerbs lie 4 to either side. Both arcs turn about (92, 8), so their radii are
// the corner distance less and plus the half width: 8 - 4 = 4 inside and 8 + 4 = 12 outside.
TEST(RoadKerbs, RightAngleCornerSharesOneCentre)
{
    TRoadPieces pieces;
    RoadKerbPieces(pieces, RoadVerticesFromCentre({{0, 0}, {100, 0}, {100, 100}}, 8.0), 8.0);
    // Left kerb start to end, right kerb end to start.
    ASSERT_EQ(pieces.size(), 6u);
    ExpectLine(pieces[0].get(), {0, 4}, {92, 4});
    ExpectArc(pieces[1].get(), {92, 4}, {96, 8}, {92, 8}, 4.0);
    ExpectLine(pieces[2].get(), {96, 8}, {96, 100});
    ExpectLine(pieces[3].get(), {104, 100}, {104, 8});
    ExpectArc(pieces[4].get(), {104, 8}, {92, -4}, {92, 8}, 12.0);
    ExpectLine(pieces[5].get(), {92, -4}, {0, -4});
}

TEST(RoadKerbs, StraightRoadsAndStraightCorners)
{
    TRoadPieces two;
    RoadKerbPieces(two, {{0, 0}, {50, 0}}, 8.0);
    ASSERT_EQ(two.size(), 2u);
    const auto* left = dynamic_cast<const CBreakLine*>(two[0].get());
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->VertexCount(), 2);
    ExpectPoint(left->vertices[0], 0, 4);
    const auto* right = dynamic_cast<const CBreakLine*>(two[1].get());
    ASSERT_NE(right, nullptr);
    // The right kerb runs back from the end of the road, so its first vertex lies beside (50, 0)
    // and not beside the start.
    ExpectPoint(right->vertices[0], 50, -4);

    // Collinear corner: the corner piece is the three-point polyline.
    TRoadPieces straight;
    // No circle passes through three points in a line, so the corner cannot be an arc. The count
    // stays at six pieces, which keeps the corner at index 1.
    RoadKerbPieces(straight, RoadVerticesFromCentre({{0, 0}, {50, 0}, {100, 0}}, 8.0), 8.0);
    ASSERT_EQ(straight.size(), 6u);
    const auto* corner = dynamic_cast<const CBreakLine*>(straight[1].get());
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->VertexCount(), 3);
    ExpectPoint(corner->vertices[1], 50, 4);

    // Width 0: both kerbs on the centre line.
    TRoadPieces flat;
    RoadKerbPieces(flat, RoadVerticesFromCentre({{0, 0}, {100, 0}, {100, 100}}, 8.0), 0.0);
    ExpectLine(flat[0].get(), {0, 0}, {92, 0});
    ExpectLine(flat[5].get(), {92, 0}, {0, 0});

    // Fewer than two vertices: empty polylines, nothing to read.
    TRoadPieces none;
    RoadKerbPieces(none, {{3, 3}}, 8.0);
    for (const auto& p : none)
        EXPECT_EQ(dynamic_cast<const CBreakLine*>(p.get())->VertexCount(), 0);
}

TEST(RoadKerbs, OffPatternCountsStayInsideTheSide)
{
    // The counts from 0 to 12 cover every remainder by 3 several times, so incomplete corner
    // triples are met at different lengths.
    for (int q = 0; q <= 12; ++q) {
        SCOPED_TRACE(testing::Message() << "points " << q);
        Points side;
        // The y values alternate between 0 and 5, so no three successive points are in line and a
        // corner is never straight by accident.
        for (int i = 0; i < q; ++i)
            side.emplace_back(10.0 * i, (i % 2) * 5.0);
        TRoadPieces pieces;
        BuildRoadSidePieces(pieces, side);
        ASSERT_FALSE(pieces.empty());
        // With two points or more the last piece must end at the last point, whatever the
        // remainder, so none is dropped at the end. Below two there is no such end to compare.
        if (q >= 2)
            ExpectPoint(pieces.back()->GetEndPoint(), side.back().x, side.back().y);
    }
}

TEST(JunctionKerbs, CrossAndThroughCorners)
{
    // North-west corner of the crossroad from (0,100)-(100,0).
    TRoadPieces nw;
    // The kerb lies 4 to the left of the way travelled. It runs at y = 54 until 8 before the
    // corner, x = 42, then turns about (42, 58) with radius 8 - 4 = 4 and goes on at x = 46.
    JunctionKerbCorner(nw, {0, 50}, {50, 50}, {50, 100}, 8.0, 8.0);
    ASSERT_EQ(nw.size(), 3u);
    ExpectLine(nw[0].get(), {0, 54}, {42, 54});
    ExpectArc(nw[1].get(), {42, 54}, {46, 58}, {42, 58}, 4.0);
    ExpectLine(nw[2].get(), {46, 58}, {46, 100});

    // T-junction's far kerb: straight through, a polyline corner.
    TRoadPieces far;
    JunctionKerbCorner(far, {0, 92}, {50, 92}, {100, 92}, 8.0, 8.0);
    ASSERT_EQ(far.size(), 3u);
    ExpectLine(far[0].get(), {0, 96}, {42, 96});
    ASSERT_NE(dynamic_cast<const CBreakLine*>(far[1].get()), nullptr);
    ExpectLine(far[2].get(), {58, 96}, {100, 96});

    // East of the side road.
    TRoadPieces east;
    // Travelling towards smaller x puts the left side below the road, so the kerb lies at 92 - 4 =
    // 88 and then at x = 50 + 4 = 54. Swapping the first and last points would give the kerb on
    // the other side.
    JunctionKerbCorner(east, {100, 92}, {50, 92}, {50, 0}, 8.0, 8.0);
    ExpectLine(east[0].get(), {100, 88}, {58, 88});
    ExpectArc(east[1].get(), {58, 88}, {54, 84}, {58, 84}, 4.0);
    ExpectLine(east[2].get(), {54, 84}, {54, 0});

    // A corner distance of 0 stays finite: a polyline corner.
    TRoadPieces zero;
    JunctionKerbCorner(zero, {0, 50}, {50, 50}, {50, 100}, 0.0, 8.0);
    ASSERT_EQ(zero.size(), 3u);
    for (const auto& p : zero) {
        TBox2D box{1e300, 1e300, -1e300, -1e300};
        p->GetExtent(box);
        // isfinite rejects both infinity and NaN, the results a division by a zero length would
        // leave in the coordinates.
        EXPECT_TRUE(std::isfinite(box.minX) && std::isfinite(box.maxY));
    }
}

TEST(RoadKerbs, DrawFillsBetweenKerbsWithTheOwnersPen)
{
    TRoadPieces pieces;
    // A road along y = -50 with width 40 has its kerbs at y = -30 and -70, which fall on pixel
    // rows 30 and 70. Row 50 is then inside the road and row 10 outside it.
    RoadKerbPieces(pieces, {{20, -50}, {180, -50}}, 40.0);
    CBreakLine owner;
    owner.penColor = 0x0000FF;  // red
    owner.brushStyle = 0;
    owner.brushColor = 0x00FF00;  // green
    platform::ImageCanvas canvas(200, 100);
    DrawRoadPieces(owner, pieces, pixelprobes::PixelMode(&canvas));
    const QImage& image = canvas.Image();
    EXPECT_EQ(image.pixel(100, 50), pixelprobes::Rgb(0x00FF00));
    EXPECT_EQ(image.pixel(100, 30), pixelprobes::Rgb(0x0000FF));
    EXPECT_EQ(image.pixel(100, 70), pixelprobes::Rgb(0x0000FF));
    EXPECT_EQ(image.pixel(100, 10), pixelprobes::kWhiteRgb);
    // The pieces lost their fill: the owner keeps its own.
    EXPECT_EQ(pieces[0]->brushStyle, kBrushStyleClear);

    // XOR highlight: no fill.
    platform::ImageCanvas xorCanvas(200, 100);
    // The same pieces are drawn again on a new canvas, because the first already has paint on it.
    // The kerb row must still show something, so a highlight that drew nothing at all would not
    // pass.
    DrawRoadPieces(owner, pieces, pixelprobes::PixelMode(&xorCanvas, DrawXorHighlight));
    EXPECT_EQ(xorCanvas.Image().pixel(100, 50), pixelprobes::kWhiteRgb);
    EXPECT_NE(xorCanvas.Image().pixel(100, 30), pixelprobes::kWhiteRgb);
}

}  // namespace
