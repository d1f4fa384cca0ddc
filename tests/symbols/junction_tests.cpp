// The crossroad and the T-junction: kerb corners, hit and grip tests, grip
// dragging, refusals and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "class_checks.h"
#include "entity/arc.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "road_symbol_support.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/t_junction.h"

using namespace roadtests;

namespace {

// The tool's junctions for the rectangle (0,100)-(100,0).
CDBCross Cross()
{
    // The order is west end, north end, centre, east end, south end, which makes the two axes y =
    // 50 and x = 50 with four arms of 50. Later tests index into this list: vertex 2 is the centre
    // and vertex 4 the south end.
    return CDBCross(Points{{0, 50}, {50, 100}, {50, 50}, {100, 50}, {50, 0}});
}

CDBThreefork Tee()
{
    // The order is west end, east end, centre, side road end, so the centre keeps index 2 but the
    // side road's end is index 3. The through road lies on y = 92; with half the default width of
    // 8 added, its far kerb is at y = 96. The arms are 50, 50 and 92 long.
    return CDBThreefork(Points{{0, 92}, {100, 92}, {50, 92}, {50, 0}});
}

TDrawMode Mode(platform::ImageCanvas& canvas)
{
    return pixelprobes::ApertureMode(&canvas);
}

TEST(Crossroad, DefaultsAndPointCounts)
{
    const CDBCross cross;
    EXPECT_EQ(cross.GetTypeId(), EtDBCross);
    EXPECT_EQ(cross.name, QStringLiteral("十字路口"));
    EXPECT_EQ(cross.cornerDistance, 8.0);
    EXPECT_EQ(cross.width, 8.0);
    EXPECT_FALSE(cross.startCap || cross.endCap || cross.closed);
    // A point list of the wrong length is dropped as a whole: four points leave a crossroad with
    // no vertices, not with a partial junction. The T-junction below does the same with five, as
    // it needs exactly four.
    EXPECT_EQ(CDBCross(Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}}).VertexCount(), 0);
    EXPECT_EQ(Cross().VertexCount(), 5);

    const CDBThreefork tee;
    EXPECT_EQ(tee.GetTypeId(), EtDBThreefork);
    EXPECT_EQ(tee.name, QStringLiteral("三岔路口"));
    EXPECT_EQ(tee.cornerDistance, 8.0);
    EXPECT_EQ(CDBThreefork(Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}).VertexCount(), 0);
    EXPECT_EQ(Tee().VertexCount(), 4);
}

TEST(Crossroad, FourKerbCornersInOrder)
{
    TRoadPieces pieces;
    Cross().DrawRoad(pieces);
    // Each of the four corners adds three pieces in a row: a straight kerb, the arc and the next
    // straight kerb. The arc of corner k is therefore piece 3k + 1, and a change in the number or
    // order of pieces would break the indexing below.
    ASSERT_EQ(pieces.size(), 12u);
    // Every corner's arc has radius cornerDistance - width / 2, centred
    // cornerDistance from both axes.
    const TPosition2D centres[] = {{42, 58}, {58, 58}, {58, 42}, {42, 42}};
    // The corners run clockwise from the north-west one. For k = 0 the centre is (50 - 8, 50 + 8)
    // = (42, 58), and the radius is 8 - 8 / 2 = 4.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto* arc = dynamic_cast<const CArc*>(pieces[std::size_t(3 * k + 1)].get());
        ASSERT_NE(arc, nullptr);
        ExpectPoint(arc->GetCentre(), centres[k], 1e-5);
        EXPECT_NEAR(arc->GetRadius(), 4.0, 1e-5);
    }
    // The first corner begins at the west arm's open end, half a width above the axis (50 + 4 =
    // 54), and leaves at the north arm's end, half a width to the left of it (50 - 4 = 46).
    ExpectPoint(pieces[0]->GetStartPoint(), {0, 54});
    ExpectPoint(pieces[2]->GetEndPoint(), {46, 100});
}

TEST(Tjunction, ThreeKerbCornersWithAStraightFarKerb)
{
    TRoadPieces pieces;
    Tee().DrawRoad(pieces);
    // Three groups of three pieces, laid out as for the crossroad. The first group is the side
    // without a road: its middle piece is a line instead of an arc, so the kerb runs straight
    // along y = 96 from x = 0 to x = 100.
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_NE(dynamic_cast<const CBreakLine*>(pieces[1].get()), nullptr);
    ExpectPoint(pieces[0]->GetStartPoint(), {0, 96});
    ExpectPoint(pieces[2]->GetEndPoint(), {100, 96});
    const auto* east = dynamic_cast<const CArc*>(pieces[4].get());
    ASSERT_NE(east, nullptr);
    // The two real corners lie on the side road's side, 8 from both axes: (50 + 8, 92 - 8) for the
    // east one and (50 - 8, 92 - 8) for the west one. Their arcs are again the middle pieces of
    // their groups, 4 and 7.
    ExpectPoint(east->GetCentre(), {58, 84}, 1e-5);
    const auto* west = dynamic_cast<const CArc*>(pieces[7].get());
    ASSERT_NE(west, nullptr);
    ExpectPoint(west->GetCentre(), {42, 84}, 1e-5);
}

TEST(Crossroad, DrawsFillBetweenTheKerbCorners)
{
    // The arms reach 150 from the origin, which the mode below puts at pixel (200, 200). With
    // width and corner distance both 40, the kerbs run 20 from the axes and the corner arcs have
    // radius 40 - 20 = 20, so points 100 out along an arm are well clear of the arcs.
    CDBCross cross(Points{{-150, 0}, {0, 150}, {0, 0}, {150, 0}, {0, -150}});
    cross.width = 40;
    cross.cornerDistance = 40;
    cross.brushStyle = 0;
    cross.brushColor = 0x00FF00;
    platform::ImageCanvas canvas(400, 400);
    cross.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 200, 200));
    const QImage& image = canvas.Image();
    const QRgb green = pixelprobes::Rgb(0x00FF00);
    EXPECT_EQ(image.pixel(200, 200), green);        // centre
    EXPECT_EQ(image.pixel(200 - 100, 200), green);  // west arm
    EXPECT_EQ(image.pixel(200, 200 - 100), green);  // north arm
    // This point is 100 west and 100 north of the centre, between two arms. White here shows that
    // the fill follows the kerbs and does not spill over the rectangle around the junction.
    EXPECT_EQ(image.pixel(200 - 100, 200 - 100), pixelprobes::kWhiteRgb);
    EXPECT_EQ(image.pixel(200 - 100, 200 - 20), pixelprobes::Rgb(0));  // kerb
}

TEST(Crossroad, HitsKerbsAndAxesButNotOpenArmEnds)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = Mode(canvas);
    const CDBCross cross = Cross();
    // The upper kerb of the west arm is at y = 54, so this point misses it by 0.5, within the pick
    // aperture. The next point lies about 4.0 from the arc centre (42, 58), as 2.83 on both axes
    // gives, which puts it on the arc itself.
    EXPECT_TRUE(cross.HitTest(mode, {20.0, 54.5}, PickAperture));        // kerb
    EXPECT_TRUE(cross.HitTest(mode, {44.83, 55.17}, PickAperture));    // kerb arc
    EXPECT_TRUE(cross.HitTest(mode, {20.0, 50.5}, PickAperture));        // road axis
    // The west arm's kerb ends at (0, 54), 6 below this point, which is more than the aperture
    // allows.
    EXPECT_FALSE(cross.HitTest(mode, {0, 60}, PickAperture));          // beyond the arm end's kerb
    EXPECT_FALSE(cross.HitTest(mode, {20, 30}, PickAperture));
    const CDBThreefork tee = Tee();
    // With the side road along x = 50, its kerbs are at 46 and 54. The point is 0.5 from the axis
    // and 3.5 or more from both kerbs, so the axis itself is what answers.
    EXPECT_TRUE(tee.HitTest(mode, {50.5, 40.0}, PickAperture));          // side road axis
    EXPECT_TRUE(tee.HitTest(mode, {20.0, 96.0}, PickAperture));            // far kerb
    EXPECT_FALSE(tee.HitTest(mode, {20, 70}, PickAperture));
}

TEST(Crossroad, GripsAreVerticesThenDistanceGrips)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = Mode(canvas);
    const CDBCross cross = Cross();
    const Points grips = cross.CornerGripPoints();
    // The distance grips sit cornerDistance from the centre on each arm, in the order west, south,
    // east, north. That differs from the order of the vertices, so the two lists can't be matched
    // by index.
    ExpectVertices(grips, {{42, 50}, {50, 42}, {58, 50}, {50, 58}});
    TPosition2D out;
    // The point is 1.4 from the centre vertex and more than 7 from every distance grip. HitGrip
    // writes the exact grip position to out, not the point that was probed.
    EXPECT_TRUE(cross.HitGrip(mode, {51, 51}, out, PickAperture));
    ExpectPoint(out, {50, 50});
    EXPECT_TRUE(cross.HitGrip(mode, {58.5, 50.5}, out, PickAperture));
    ExpectPoint(out, {58, 50});
    EXPECT_FALSE(cross.HitGrip(mode, {30, 30}, out, PickAperture));

    // The T-junction's grips follow the true arm directions.
    CDBThreefork tee(Points{{0, 0}, {100, 100}, {50, 50}, {50, 0}});
    // The arms run diagonally, so the 8 units along them split into 8 / sqrt(2), about 5.66, on
    // each axis. The first grip is near (44.34, 44.34), while the side road's grip stays straight
    // below the centre at (50, 42).
    const double s = 8.0 / std::sqrt(2.0);
    ExpectVertices(tee.CornerGripPoints(), {{50 - s, 50 - s}, {50 + s, 50 + s}, {50, 42}});
}

TEST(Crossroad, GripDragging)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = Mode(canvas);
    struct Case {
        const char* name;
        TPosition2D from, to;
        double distance;
        Points vertices;
    };
    const Points start{{0, 50}, {50, 100}, {50, 50}, {100, 50}, {50, 0}};
    // The drag target is projected onto the grip's axis. (30, 53) becomes (30, 50), a distance of
    // 20, and (40, 200) would give 150 but is cut to the arm length of 50. For an arm end, (55,
    // 60) projects to 5 from the centre, less than the corner distance of 8, so the drag is
    // refused; (30, 60) lands 20 away on the far side and is accepted.
    const Case cases[] = {
        {"distance grip", {42, 50}, {30, 53}, 20, start},
        {"distance grip beyond the shortest arm", {50, 58}, {40, 200}, 50, start},
        {"arm end slides on its axis", {100, 50}, {80, 60}, 8, {{0, 50}, {50, 100}, {50, 50}, {80, 50}, {50, 0}}},
        {"arm end within the corner distance", {100, 50}, {55, 60}, 8, start},
        {"arm end across the centre", {100, 50}, {30, 60}, 8, {{0, 50}, {50, 100}, {50, 50}, {30, 50}, {50, 0}}},
        {"the centre stays", {50, 50}, {70, 70}, 8, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBCross cross = Cross();
        // The last argument selects the kind of move: 1 drags a single grip, while 2, used after
        // the loop, shifts all the vertices by the difference of the two points.
        cross.MoveGrip(mode, c.from, c.to, 1);
        EXPECT_NEAR(cross.cornerDistance, c.distance, 1e-5);
        ExpectVertices(cross.vertices, c.vertices);
    }
    CDBCross moved = Cross();
    moved.MoveGrip(mode, {50, 50}, {70, 70}, 2);
    ExpectPoint(moved.vertices[2], {70, 70});
    ExpectPoint(moved.vertices[4], {70, 20});
}

TEST(Tjunction, GripDragging)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = Mode(canvas);
    CDBThreefork free = Tee();
    // Unlike the crossroad's arm ends, those of the T-junction go exactly where they are dragged,
    // so its arms may turn to any direction.
    free.MoveGrip(mode, {50, 0}, {80, 10}, 1);  // no projection
    ExpectPoint(free.vertices[3], {80, 10});
    CDBThreefork onto = Tee();
    onto.MoveGrip(mode, {0, 92}, {50, 92}, 1);  // even onto the centre
    ExpectPoint(onto.vertices[0], {50, 92});

    CDBThreefork grip = Tee();
    // The distance grip still projects onto its arm: (45, 70) counts as (50, 70), which is 92 - 70
    // = 22 from the centre.
    grip.MoveGrip(mode, {50, 84}, {45, 70}, 1);
    EXPECT_NEAR(grip.cornerDistance, 22.0, 1e-5);
    // The grip has moved with the new distance, so the next drag has to start at x = 50 - 22. The
    // target projects to 350 along the west arm and is cut to 50.
    grip.MoveGrip(mode, {50 - 22.0, 92.0}, {-300, 0}, 1);
    EXPECT_NEAR(grip.cornerDistance, 50.0, 1e-5);  // the shortest arm
    // A drag of the centre is ignored here too. The comparison with a fresh T-junction also shows
    // that the two distance drags before it moved no vertex.
    grip.MoveGrip(mode, {50, 92}, {0, 0}, 1);
    ExpectVertices(grip.vertices, Tee().vertices);
}

TEST(Crossroad, NoVertexEditingBreakingOrFillet)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = Mode(canvas);
    // Both kinds go through the base type, so the refusals are checked as virtual behaviour. The
    // casts give the list one element type, and each pointer passes to owned at the start of its
    // turn.
    for (CDBCross* junction : {static_cast<CDBCross*>(new CDBCross(Cross())), static_cast<CDBCross*>(new CDBThreefork(Tee()))}) {
        std::unique_ptr<CDBCross> owned(junction);
        const Points before = junction->vertices;
        EXPECT_FALSE(junction->InsertVertex(mode, {20, 50}));
        junction->DeleteVertex(mode, {50, 50});
        junction->DeleteVertex(mode, {0, 50});
        EXPECT_EQ(junction->BreakAt(mode, {20, 50}), nullptr);
        EXPECT_TRUE(junction->Fillet(mode, {20, 50}, {50, 70}, {45, 55}).empty());
        ExpectVertices(junction->vertices, before);
    }
}

TEST(Crossroad, TransformsKeepWidthAndCornerDistance)
{
    CDBCross cross = Cross();
    // Even an uneven scale changes nothing but the vertices: (50, 100) becomes (100, 300), while
    // the two road sizes keep their values.
    cross.Scale({0, 0}, 2.0, 3.0);
    EXPECT_EQ(cross.width, 8.0);
    EXPECT_EQ(cross.cornerDistance, 8.0);
    ExpectPoint(cross.vertices[1], {100, 300});
}

TEST(Crossroad, EqualityComparesTheCornerDistanceTo8Decimals)
{
    CDBCross a = Cross();
    CDBCross b = Cross();
    // A difference of 1e-9 vanishes at eight decimals, whereas 2e-8 still shows. The last check
    // gives a plain double line the same vertices and width, which does not make it equal to a
    // junction.
    b.cornerDistance = 8.0 + 1e-9;
    EXPECT_TRUE(a.IsEqual(b));
    b.cornerDistance = 8.00000002;
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(CDBLineArc(a.vertices, 8.0)));
}

TEST(Crossroad, RecordAndRefusedMarkers)
{
    CDBCross cross = Cross();
    cross.cornerDistance = 12.5;
    // The record is a marker of 0, the nested double-line record and then the corner distance. The
    // marker takes the first four bytes, which the refusal loop below relies on when it swaps it.
    const QByteArray expected = Int32Bytes(0) + DoubleLineRecord(cross, cross.vertices, 8.0, -2, false, false, false) +
                                DoubleBytes(12.5);
    EXPECT_EQ(SaveBytes(cross).toHex(), expected.toHex());
    CDBThreefork tee = Tee();
    EXPECT_EQ(SaveBytes(tee).left(4), Int32Bytes(0));

    // An older double-line layout inside the junction record.
    bool atEnd = false;
    // The nested record is written with 0 where the current layout has -2. Reading to the very end
    // shows that the corner distance is taken from the right place after the older layout; 3.0 and
    // 9.0 differ from the defaults, so neither can be a leftover.
    const std::unique_ptr<CEntity> older = LoadRecord(
        EtDBCross, Int32Bytes(0) + DoubleLineRecord(cross, cross.vertices, 9.0, 0, false, false, false) + DoubleBytes(3.0),
        &atEnd);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(dynamic_cast<const CDBCross&>(*older).cornerDistance, 3.0);
    EXPECT_EQ(dynamic_cast<const CDBCross&>(*older).width, 9.0);

    // Any other marker is refused, and so is the list holding it.
    for (const int code : {int(EtDBCross), int(EtDBThreefork)}) {
        for (const std::int32_t marker : {-1, -2, 1}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " marker " << marker);
            // The type code goes in front for ReadEntityWithType, and mid(4) drops the valid
            // marker so that the bad one replaces it. Note that -2, which is valid inside the
            // nested record, is refused in this place.
            const QByteArray bytes = Int32Bytes(code) + Int32Bytes(marker) + expected.mid(4);
            platform::BinaryReader in(bytes);
            EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
        }
    }
}

TEST(Crossroad, OtherVertexCountsShowNothingAndReadNothingPast)
{
    platform::ImageCanvas canvas(200, 200);
    const TDrawMode mode = pixelprobes::PixelMode(&canvas, DrawNormal, 100, 100);
    for (int n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        Points points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(10.0 * i, 20.0 * (i % 2));
        for (CDBCross* junction : {static_cast<CDBCross*>(new CDBCross), static_cast<CDBCross*>(new CDBThreefork)}) {
            std::unique_ptr<CDBCross> owned(junction);
            // The vertices are assigned directly because the constructor would empty a list of the
            // wrong length. Counts that do form a junction are skipped below, as the no-hit and
            // no-grip checks don't hold for them.
            junction->vertices = points;
            if (junction->HasJunctionPoints())
                continue;
            junction->Draw(mode);
            junction->DrawGrips(mode);
            EXPECT_FALSE(junction->HitTest(mode, {10, 0}, PickAperture));
            TPosition2D out;
            // The answer is left open; what counts is that the call returns with any number of
            // vertices, as with the drag and the extent below.
            junction->HitGrip(mode, {10, 0}, out, PickAperture);
            junction->MoveGrip(mode, {10, 0}, {30, 30}, 1);
            EXPECT_TRUE(junction->CornerGripPoints().empty());
            junction->GetQueryExtent();
        }
    }
}

}  // namespace

namespace {

// Whether every piece of the kerbs has a finite extent.
bool FinitePieces(const CDBLineArc& junction, std::size_t* count = nullptr)
{
    // The pieces are measured one by one, so a single NaN or infinite corner fails the junction.
    // An empty list passes, which is why callers that expect kerbs also check for ink.
    TRoadPieces pieces;
    junction.DrawRoad(pieces);
    if (count)
        *count = pieces.size();
    for (const auto& piece : pieces) {
        TBox2D box{};
        piece->GetExtent(box);
        if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) || !std::isfinite(box.maxY))
            return false;
    }
    return true;
}

// Values a damaged record may carry: every operation answers; with values
// a drawing can show, the kerbs are finite, lie in the query extent and
// are hit where they are drawn.
TEST(Crossroad, ExtremeValuesDrawHitAndDragWithoutFault)
{
    const double nan = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    platform::ImageCanvas canvas(200, 200);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas, DrawNormal, 100, 100);
    for (const double v : {nan, kInf, 1e300, -5.0, 0.0, 2e30}) {
        SCOPED_TRACE(v);
        std::vector<std::unique_ptr<CDBLineArc>> all;
        auto cross = std::make_unique<CDBCross>(Cross());
        cross->cornerDistance = v;
        cross->width = v;
        all.push_back(std::move(cross));
        // Here the value goes into the coordinates as well. With 0 the east end falls on the west
        // end, and with -5 it lies beyond it, so both arms of the through road point the same way.
        auto tee = std::make_unique<CDBThreefork>(Points{{0.0, 92.0}, {v, 92.0}, {50.0, 92.0}, {50.0, v}});
        tee->cornerDistance = v;
        all.push_back(std::move(tee));
        auto road = std::make_unique<CDBLineArc>(Points{{0.0, 0.0}, {v, 0.0}, {50.0, 50.0}, {60.0, 0.0}}, v);
        road->width = v;
        all.push_back(std::move(road));
        for (const auto& e : all) {
            SCOPED_TRACE(e->name.toStdString());
            // Values too extreme to draw skip the geometric checks, but still go through all the
            // calls below, which must return.
            if (classchecks::Drawable(v)) {
                const QRect ink = classchecks::ExpectInkInsideExtent(*e, mode, canvas);
                EXPECT_TRUE(FinitePieces(*e));
                EXPECT_TRUE(e->GetQueryExtent().bounded);
                ASSERT_FALSE(ink.isNull());
                // The kerb is found by its pen colour in the picture and the pixel is turned back
                // into drawing units, so drawing and hit testing are held against each other
                // without computing a kerb position here.
                const QPoint kerb = classchecks::FirstPixelOf(canvas.Image(), pixelprobes::Rgb(e->penColor));
                ASSERT_GE(kerb.x(), 0);
                EXPECT_TRUE(e->HitTest(mode, mode.DeviceToDoc(TPosition2D(kerb.x(), kerb.y())), PickAperture))
                    << "ink at " << kerb.x() << "," << kerb.y();
            }
            for (const int kind : {int(DrawNormal), int(DrawXorHighlight)}) {
                TDrawMode m = mode;
                m.drawKind = kind;
                e->Draw(m);
                e->DrawGrips(m);
            }
            e->HitTest(mode, {10, 10}, PickAperture);
            TPosition2D out;
            e->HitGrip(mode, {42, 50}, out, PickAperture);
            e->MoveGrip(mode, {42, 50}, {30, 40}, 1);
            e->InsertVertex(mode, {5, 0});
            e->DeleteVertex(mode, {50, 50});
            // The drag and the vertex edits may have changed the shape, so the extent and the
            // pieces are checked again on the result.
            if (classchecks::Drawable(v)) {
                SCOPED_TRACE("after the edits");
                classchecks::ExpectInkInsideExtent(*e, mode, canvas);
                EXPECT_TRUE(FinitePieces(*e));
            }
        }
    }
}

}  // namespace

namespace {

// A distance grip dragged onto the centre: the tangent points meet the
// centre. The kerbs stay finite pieces within the arms' reach, are found
// through the query extent and hit where they are drawn.
TEST(Crossroad, ZeroCornerDistanceKeepsFiniteKerbs)
{
    CDBCross cross = Cross();
    cross.cornerDistance = 0;
    CDBThreefork tee = Tee();
    tee.cornerDistance = 0;
    struct Case {
        const CDBCross* junction;
        // The piece counts stay those of a normal junction, 4 x 3 and 3 x 3: corners that shrink
        // to nothing still yield their three pieces.
        std::size_t pieces;
    } cases[] = {{&cross, 12}, {&tee, 9}};
    platform::ImageCanvas canvas(200, 200);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas, DrawNormal, 50, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.junction->name.toStdString());
        TRoadPieces pieces;
        c.junction->DrawRoad(pieces);
        ASSERT_EQ(pieces.size(), c.pieces);
        for (const auto& piece : pieces) {
            TBox2D box{};
            piece->GetExtent(box);
            // The kerbs lie within width / 2 of the arms' rectangle.
            EXPECT_GE(box.minX, -4.0 - 1e-9);
            EXPECT_GE(box.minY, -4.0 - 1e-9);
            EXPECT_LE(box.maxX, 104.0 + 1e-9);
            EXPECT_LE(box.maxY, 104.0 + 1e-9);
        }
        const QRect ink = classchecks::ExpectInkInsideExtent(*c.junction, mode, canvas);
        ASSERT_FALSE(ink.isNull());
        const QPoint kerb = classchecks::FirstPixelOf(canvas.Image(), pixelprobes::Rgb(c.junction->penColor));
        // The pixel comes from the picture just drawn, so even with the corners collapsed the kerb
        // has to be pickable where it appears.
        EXPECT_TRUE(c.junction->HitTest(mode, mode.DeviceToDoc(TPosition2D(kerb.x(), kerb.y())), PickAperture));
    }
}

}  // namespace
