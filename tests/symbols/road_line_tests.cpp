// The road line: corner triples, drawing of kerbs and fill, grips, grip
// dragging, corner insertion and deletion, and its record.
#include <gtest/gtest.h>

#include <cmath>

#include "class_checks.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "road_symbol_support.h"
#include "symbols/entities/road_line.h"

using namespace roadtests;

namespace {

// One corner at (100, 0) with distance 8: (0,0) (92,0) (100,0) (100,8) (100,100).
CDBLineArc OneCorner()
{
    // The constructor turns each inner point of the centre line into three vertices: tangent
    // point, corner, tangent point. The two ends stay single, so a road with k corners holds 3k +
    // 2 vertices and its corners sit at indices 2, 5, 8 and so on.
    return CDBLineArc({{0, 0}, {100, 0}, {100, 100}}, 8.0);
}

TEST(RoadLine, DefaultsAndConstruction)
{
    const CDBLineArc road;
    EXPECT_EQ(road.GetTypeId(), EtDBLineArc);
    EXPECT_EQ(road.name, QStringLiteral("道路线"));
    EXPECT_EQ(road.width, 8.0);
    EXPECT_FALSE(road.closed);
    EXPECT_FALSE(road.startCap);
    EXPECT_FALSE(road.endCap);
    EXPECT_EQ(road.VertexCount(), 0);

    CDBLineArc corner = OneCorner();
    ExpectVertices(corner.vertices, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {100, 100}});
    // Setting the defaults keeps the centre line.
    corner.width = 3.0;
    // Width goes back from 3 to 8, while the five vertices stay.
    corner.SetDefaults();
    EXPECT_EQ(corner.width, 8.0);
    EXPECT_EQ(corner.VertexCount(), 5);

    // Index 2 is the middle of the triple, 8 away from (92, 0) and from (100, 8). The ends 0 and 4
    // have no corner and answer 0.
    EXPECT_EQ(corner.CornerDistance(2), 8.0);
    EXPECT_EQ(corner.CornerDistance(0), 0.0);
    EXPECT_EQ(corner.CornerDistance(4), 0.0);
    // Both tangent points move along their own legs: 100 - 20 = 80 on the incoming one, 0 + 20 on
    // the outgoing one.
    corner.SetCornerDistance(2, 20.0);
    ExpectVertices(corner.vertices, {{0, 0}, {80, 0}, {100, 0}, {100, 20}, {100, 100}});
    // Not a corner index: nothing.
    corner.SetCornerDistance(3, 50.0);
    // Index 3 is a tangent point and index 4 the end of the road, so neither call may move a
    // vertex.
    corner.SetCornerDistance(4, 50.0);
    ExpectVertices(corner.vertices, {{0, 0}, {80, 0}, {100, 0}, {100, 20}, {100, 100}});
}

TEST(RoadLine, DrawsKerbsWithArcsOverTheFill)
{
    // Corner at (100,-100), distance 60, width 40: the inner kerb arc has
    // radius 40 about (40,-40), the outer 80.
    CDBLineArc road({{-150, -100}, {100, -100}, {100, 150}}, 60.0);
    road.width = 40.0;
    road.penColor = 0x0000FF;
    road.brushStyle = 0;
    road.brushColor = 0x00FF00;
    platform::ImageCanvas canvas(400, 400);
    road.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 200, 200));
    const QImage& image = canvas.Image();
    // Document y grows upwards and image rows grow downwards, so y is subtracted: (0, -100) is
    // read at column 200, row 300.
    const auto at = [&](double x, double y) { return image.pixel(int(std::lround(200 + x)), int(std::lround(200 - y))); };
    const QRgb red = pixelprobes::Rgb(0x0000FF);
    const QRgb green = pixelprobes::Rgb(0x00FF00);
    EXPECT_EQ(at(0, -100), green);     // on the centre line
    // Half the width is 20, so the kerbs of the straight part run at y = -80 and y = -120, and y =
    // -60 is already outside the road.
    EXPECT_EQ(at(0, -80), red);        // inner kerb
    EXPECT_EQ(at(0, -120), red);       // outer kerb
    EXPECT_EQ(at(0, -60), pixelprobes::kWhiteRgb);
    // The inner arc rounds the corner: road between the arc and the mitre
    // point (80,-80), where no straight kerb runs; none inside the arc.
    EXPECT_EQ(at(77, -77), green);
    // This point lies on the line y = -80 but past the tangent point at x = 40. It is 50 from the
    // arc centre, between the radii 40 and 80, so it must show fill; a straight kerb running on to
    // the mitre point would make it red.
    EXPECT_EQ(at(70, -80), green);
    // About 28.3 from the arc centre, less than the inner radius 40, so outside the road.
    EXPECT_EQ(at(60, -60), pixelprobes::kWhiteRgb);
    // The middle of the inner arc lies at 45 degrees: 40 * 0.7071 = 28.284 right of and below the
    // centre (40, -40). A search near the pixel allows for rounding.
    EXPECT_TRUE(pixelprobes::InkedNear(image, int(std::lround(200 + 40 + 28.284)), int(std::lround(200 + 40 + 28.284))));

    // XOR highlight: kerbs only, no fill.
    platform::ImageCanvas xorCanvas(400, 400);
    road.Draw(pixelprobes::PixelMode(&xorCanvas, DrawXorHighlight, 200, 200));
    // Row 300 is the centre line, green in the normal drawing and blank here; row 280 is the inner
    // kerb and must be inked.
    EXPECT_EQ(xorCanvas.Image().pixel(200, 300), pixelprobes::kWhiteRgb);
    EXPECT_NE(xorCanvas.Image().pixel(200, 280), pixelprobes::kWhiteRgb);
}

TEST(RoadLine, GripsSquareOnKeyPointsRoundOnTangentPoints)
{
    const CDBLineArc road({{-150, -100}, {100, -100}, {100, 150}}, 60.0);
    platform::ImageCanvas canvas(400, 400);
    road.DrawGrips(pixelprobes::PixelMode(&canvas, DrawNormal, 200, 200));
    const QImage& image = canvas.Image();
    // The start (-150, -100) falls on column 50, row 300. The pixel read is the middle of each
    // grip, which tells a filled square from an open circle.
    const QRgb start = image.pixel(200 - 150, 300);
    const QRgb tangent = image.pixel(200 + 40, 300);
    const QRgb corner = image.pixel(300, 300);
    const QRgb end = image.pixel(300, 200 - 150);
    EXPECT_NE(start, pixelprobes::kWhiteRgb);  // a filled square
    EXPECT_EQ(corner, start);
    EXPECT_EQ(end, start);
    EXPECT_EQ(tangent, pixelprobes::kWhiteRgb);  // a circle's white middle
    // The white middle alone would also fit a missing grip, so ink is looked for 3 pixels to the
    // side, on the ring.
    EXPECT_TRUE(pixelprobes::InkedNear(image, 200 + 40 + 3, 300));
    // Nothing at a segment midpoint.
    EXPECT_FALSE(pixelprobes::InkedNear(image, 200 - 55, 300));
}

// One drag from a grip to a drop point, with all the vertices expected afterwards, so that a
// change to a neighbour that should have stayed also shows.
struct DragCase {
    const char* name;
    TPosition2D from;
    TPosition2D to;
    Points expected;
};

TEST(RoadLine, GripDragging)
{
    // Two corners: (0,0) | (92,0) (100,0) (100,8) | (100,92) (100,100) (108,100) | (200,100).
    const Points start{{0, 0}, {100, 0}, {100, 100}, {200, 100}};
    // A tangent grip measures the drop along its leg, not straight to the corner: (92, 0) dragged
    // to (70, 30) gives 100 - 70 = 30, and (120, 5) gives the absolute value 20. The other tangent
    // point of the corner takes the same distance. A moved end or corner turns the legs beside it,
    // so the tangent points on those legs are laid out again at their old distance: with the start
    // at (100, -100) the first one lands on (100, -8).
    const DragCase cases[] = {
        {"start re-aims the first corner", {0, 0}, {100, -100}, {{100, -100}, {100, -8}, {100, 0}, {100, 8}, {100, 92}, {100, 100}, {108, 100}, {200, 100}}},
        {"end re-aims the last corner", {200, 100}, {100, 200}, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {100, 92}, {100, 100}, {100, 108}, {100, 200}}},
        {"incoming tangent sets the distance", {92, 0}, {70, 30}, {{0, 0}, {70, 0}, {100, 0}, {100, 30}, {100, 92}, {100, 100}, {108, 100}, {200, 100}}},
        {"beyond the corner still positive", {92, 0}, {120, 5}, {{0, 0}, {80, 0}, {100, 0}, {100, 20}, {100, 92}, {100, 100}, {108, 100}, {200, 100}}},
        {"outgoing tangent sets the distance", {100, 8}, {95, 15}, {{0, 0}, {85, 0}, {100, 0}, {100, 15}, {100, 92}, {100, 100}, {108, 100}, {200, 100}}},
        {"corner keeps its distance, neighbours re-aimed", {100, 0}, {0, 100}, {{0, 0}, {0, 92}, {0, 100}, {8, 100}, {92, 100}, {100, 100}, {108, 100}, {200, 100}}},
        {"drop on a vertex changes nothing", {92, 0}, {100, 8}, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {100, 92}, {100, 100}, {108, 100}, {200, 100}}},
        {"a segment midpoint changes nothing", {46, 0}, {46, 30}, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {100, 92}, {100, 100}, {108, 100}, {200, 100}}},
    };
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new road, so no drag builds on the result of an earlier one.
        CDBLineArc road(start, 8.0);
        road.MoveGrip(mode, c.from, c.to, 1);
        ExpectVertices(road.vertices, c.expected);
    }
    CDBLineArc moved(start, 8.0);
    // With 2 as the last argument the whole road shifts by the drag, here (10, -10), and the first
    // and last vertices both follow.
    moved.MoveGrip(mode, {3, 3}, {13, -7}, 2);
    ExpectPoint(moved.vertices[0], {10, -10});
    ExpectPoint(moved.vertices[7], {210, 90});
}

TEST(RoadLine, InsertingACorner)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);

    CDBLineArc two({{0, 0}, {100, 0}}, 8.0);
    // The new corner takes its distance from the road's width, not from the 8 given to the
    // constructor, so a width of 10 puts the tangent points at 40 and 60. The picked point (50, 1)
    // is first brought onto the line.
    two.width = 10.0;
    EXPECT_TRUE(two.InsertVertex(mode, {50, 1}));
    ExpectVertices(two.vertices, {{0, 0}, {40, 0}, {50, 0}, {60, 0}, {100, 0}});
    // 40 away from the line is too far to pick it, and the refusal is reported as false.
    EXPECT_FALSE(two.InsertVertex(mode, {50, 40}));

    // On the line between the two corners and on the last line.
    CDBLineArc road({{0, 0}, {100, 0}, {100, 100}, {200, 100}}, 8.0);
    // The point goes to (100, 50), between the two triples, with tangent points 8 before and after
    // it; the count rises from 8 to 11.
    EXPECT_TRUE(road.InsertVertex(mode, {101, 50}));
    ExpectVertices(road.vertices, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {100, 42}, {100, 50}, {100, 58},
                                   {100, 92}, {100, 100}, {108, 100}, {200, 100}});
    EXPECT_TRUE(road.InsertVertex(mode, {150, 99}));
    // The size is asserted first because the checks below index up to 13. The new triple takes 10
    // to 12, just before the end.
    ASSERT_EQ(road.VertexCount(), 14);
    ExpectPoint(road.vertices[10], {142, 100});
    ExpectPoint(road.vertices[11], {150, 100});
    ExpectPoint(road.vertices[12], {158, 100});
    ExpectPoint(road.vertices[13], {200, 100});

    CDBLineArc empty;
    EXPECT_FALSE(empty.InsertVertex(mode, {0, 0}));
}

TEST(RoadLine, DeletingACorner)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    const Points centre{{0, 0}, {100, 0}, {100, 100}, {200, 100}};

    CDBLineArc corner(centre, 8.0);
    // The three vertices of the picked corner go as one; the others keep their places, (100, 8)
    // included.
    corner.DeleteVertex(mode, {101, 101});
    ExpectVertices(corner.vertices, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {200, 100}});

    CDBLineArc first(centre, 8.0);
    // Without the start, the first corner (100, 0) becomes the new start and loses both its
    // tangent points, so again three vertices go.
    first.DeleteVertex(mode, {1, 0});
    ExpectVertices(first.vertices, {{100, 0}, {100, 92}, {100, 100}, {108, 100}, {200, 100}});

    CDBLineArc last(centre, 8.0);
    // The mirror case: the corner (100, 100) becomes the end, without its tangent points.
    last.DeleteVertex(mode, {200, 101});
    ExpectVertices(last.vertices, {{0, 0}, {92, 0}, {100, 0}, {100, 8}, {100, 100}});

    // Deleting the start of a one-corner road leaves the old corner to the end.
    CDBLineArc one = OneCorner();
    one.DeleteVertex(mode, {0, 0});
    ExpectVertices(one.vertices, {{100, 0}, {100, 100}});
    // Two vertices are the least a deletion leaves, so picking the end now changes nothing.
    one.DeleteVertex(mode, {100, 100});
    EXPECT_EQ(one.VertexCount(), 2);

    // A tangent point is no corner: nothing.
    CDBLineArc tangent(centre, 8.0);
    tangent.DeleteVertex(mode, {92, 0});
    EXPECT_EQ(tangent.VertexCount(), 8);
}

TEST(RoadLine, NeverBrokenIntersectedOrFilleted)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    CDBLineArc road = OneCorner();
    EXPECT_EQ(road.BreakAt(mode, {50, 0}), nullptr);
    EXPECT_EQ(road.BreakBetween(mode, {0, 0}, {100, 100}), nullptr);
    EXPECT_EQ(road.VertexCount(), 5);
    std::vector<TPosition2D> points;
    // The line x = 50 crosses the road at (50, 0), yet no intersection point may be reported.
    road.IntersectWithLine(CLine({50, -50}, {50, 50}), points);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(road.Fillet(mode, {50, 0}, {100, 50}, {95, 5}).empty());
}

TEST(RoadLine, ScalingKeepsTheWidthAndScalesTheCorners)
{
    CDBLineArc road = OneCorner();
    road.Scale({0, 0}, 2.0, 2.0);
    EXPECT_EQ(road.width, 8.0);
    // The corner moves to (200, 0) and its tangent point to (184, 0), which are 16 apart.
    EXPECT_NEAR(road.CornerDistance(2), 16.0, 1e-9);
}

TEST(RoadLine, RecordIsTheDoubleLinesAndOlderLayoutsKeepRoadDefaults)
{
    CDBLineArc road = OneCorner();
    road.width = 6.5;
    // The flags alternate 1, 0, 1, so start cap bytes swapped with either neighbour would show in
    // the comparison.
    road.closed = true;
    road.startCap = false;
    road.endCap = true;
    road.penColor = 0x123456;
    EXPECT_EQ(SaveBytes(road).toHex(), DoubleLineRecord(road, road.vertices, 6.5, -2, true, false, true).toHex());

    // Marker -1 lacks endCap; no marker lacks every flag: the road's defaults
    // (false) stay, not the double line's.
    bool atEnd = false;
    const CDBLineArc defaults;
    const std::unique_ptr<CEntity> older =
        LoadRecord(EtDBLineArc, DoubleLineRecord(defaults, road.vertices, 6.5, -1, false, true, false), &atEnd);
    // Having reached the end of the bytes shows that the load took exactly the fields of this
    // layout, neither one more nor one less.
    EXPECT_TRUE(atEnd);
    const auto& olderRoad = dynamic_cast<const CDBLineArc&>(*older);
    // True differs from the road's default, so it can only come from the record.
    EXPECT_TRUE(olderRoad.startCap);
    EXPECT_FALSE(olderRoad.endCap);
    EXPECT_EQ(olderRoad.width, 6.5);

    // All flags are passed as true, but marker 0 writes none of them; the false values below must
    // therefore be the road's own defaults.
    const std::unique_ptr<CEntity> oldest =
        LoadRecord(EtDBLineArc, DoubleLineRecord(defaults, road.vertices, 6.5, 0, true, true, true), &atEnd);
    EXPECT_TRUE(atEnd);
    const auto& oldestRoad = dynamic_cast<const CDBLineArc&>(*oldest);
    EXPECT_FALSE(oldestRoad.closed);
    EXPECT_FALSE(oldestRoad.startCap);
    EXPECT_FALSE(oldestRoad.endCap);
    ExpectVertices(oldestRoad.vertices, road.vertices);
}

// A damaged file may hold any vertex count. Whatever is drawn lies in the
// query extent, the kerb is hit where it is drawn, and edits add or remove
// whole corners.
TEST(RoadLine, OffPatternVertexCountsDrawAndHitSafely)
{
    platform::ImageCanvas canvas(400, 400);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas, DrawNormal, 200, 200);
    // The left kerb at the start: width / 2 to the left of (-150, 0) -> (-120, 40).
    const TPosition2D kerbStart(-150.0 - 0.8 * 4, 0.6 * 4);
    const TPosition2D blank(0.0, -150.0);
    // Counts 2, 5 and 8 fit the corner pattern; the rest leave an incomplete triple or, at 0 and
    // 1, no line at all.
    for (int n = 0; n <= 9; ++n) {
        SCOPED_TRACE(testing::Message() << n << " vertices");
        Points points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(-150.0 + 30.0 * i, (i % 2) * 40.0);
        CDBLineArc road;
        road.vertices = points;
        const QRect ink = classchecks::ExpectInkInsideExtent(road, mode, canvas);
        const QImage drawn = canvas.Image().copy();
        if (n >= 2) {
            ASSERT_FALSE(ink.isNull());
            const TPosition2D at = mode.DocToDevice(kerbStart);
            // A window of 5 by 5 pixels allows for rounding of the kerb's position.
            EXPECT_GT(pixelprobes::CountNot(drawn, pixelprobes::kWhiteRgb, QRect(int(at.x) - 2, int(at.y) - 2, 5, 5)), 0);
            EXPECT_TRUE(road.HitTest(mode, kerbStart, PickAperture));
        }
        const TPosition2D away = mode.DocToDevice(blank);
        EXPECT_FALSE(pixelprobes::InkedNear(drawn, int(away.x), int(away.y)));
        EXPECT_FALSE(road.HitTest(mode, blank, PickAperture));
        road.DrawGrips(mode);

        // The road is captured by reference, so each call looks at the vertices as the latest edit
        // left them.
        const auto finite = [&road] {
            for (const TPosition2D& v : road.vertices)
                if (!std::isfinite(v.x) || !std::isfinite(v.y))
                    return false;
            return true;
        };
        road.MoveGrip(mode, {-120, 40}, {-100, 60}, 1);
        EXPECT_EQ(road.VertexCount(), n);
        EXPECT_TRUE(finite());
        // Halfway along the original first segment. For n = 2 the drag has moved the end to (-100,
        // 60), and the point is still only about 1.3 from the line, so the insertion must succeed.
        const bool inserted = road.InsertVertex(mode, {-135, 20});
        EXPECT_EQ(road.VertexCount(), n + (inserted ? 3 : 0));
        if (n == 2)
            EXPECT_TRUE(inserted);
        const int before = road.VertexCount();
        road.DeleteVertex(mode, {-150, 0});
        // Either nothing was picked or a whole triple went; one or two missing vertices would
        // shift the corners that follow.
        EXPECT_TRUE(road.VertexCount() == before || road.VertexCount() == before - 3) << road.VertexCount();
        EXPECT_TRUE(finite());
        SCOPED_TRACE("after the edits");
        const QRect edited = classchecks::ExpectInkInsideExtent(road, mode, canvas);
        // Ink must be there exactly when at least two vertices are left.
        EXPECT_EQ(edited.isNull(), road.VertexCount() < 2);
    }
}

}  // namespace
