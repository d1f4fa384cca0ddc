/*
 * Checks the L-shaped stirrup from its geometry up to the tool that places it. Most tests build
 * one from two box corners, which gives legs of half the box, and compare its corners, key points
 * or exploded pieces as short strings. The side, 0 or 1, picks which way the L faces; other values
 * leave the box but no bar and no grips. Further tests cover the leg limits, dragging, the byte
 * layout of the record and its refusals. The last part plays mouse input through the tool, with
 * the properties dialog accepted and cancelled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "command/create_rect.h"
#include "entity/entity_factory.h"
#include "entity/rectangle.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "rebar_test_support.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/tools/create_l_stirrup.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "test_support.h"
#include "tool_harness.h"

using rebartest::Describe;
using rebartest::Pt;
using Pieces = std::vector<std::string>;

namespace {

// As the tool makes it from two corners: legs half the length and width.
CLGangjin LStirrup(TPosition2D a, TPosition2D b, int side = 0)
{
    // The corners may come in any order, since the box is normalised before the stirrup is built
    // from it. A 40 by 30 box gives a vertical leg 20 wide and a horizontal leg 15 high. The side
    // is set afterwards because the constructor takes just the box.
    const std::unique_ptr<CEntity> box = NormalisedRectangle(a, b);
    CLGangjin stirrup(static_cast<const CRectangle&>(*box));
    stirrup.side = side;
    return stirrup;
}

Pieces PiecesOf(const CLGangjin& stirrup)
{
    TRebarPieces pieces;
    stirrup.ExplodeGangjin(pieces);
    return Describe(pieces);
}

// Joins the key points without a separator, so a side that has no points gives an empty string.
// The side is passed in and need not be the stirrup's own.
std::string KeyPointsOf(const CLGangjin& stirrup, int side)
{
    std::vector<TPosition2D> points;
    stirrup.GetKeyPoints(points, side);
    std::string s;
    for (const TPosition2D& p : points)
        s += Pt(p);
    return s;
}

TEST(LStirrup, DefaultsFactoryAndTheBoxConstructor)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtLGangjin);
    const auto* stirrup = dynamic_cast<const CLGangjin*>(made.get());
    ASSERT_NE(stirrup, nullptr);
    EXPECT_EQ(stirrup->typeId, EtLGangjin);
    EXPECT_EQ(stirrup->name, QStringLiteral("L形箍筋"));
    EXPECT_EQ(stirrup->penWidth, 2);
    EXPECT_EQ(stirrup->verticalLegWidth, 10.0);
    EXPECT_EQ(stirrup->horizontalLegHeight, 10.0);
    EXPECT_EQ(stirrup->hookRadius, 2.0);
    EXPECT_EQ(stirrup->side, 0);

    const CLGangjin fromBox = LStirrup({0, 0}, {40, 30});
    EXPECT_EQ(fromBox.verticalLegWidth, 20.0);
    EXPECT_EQ(fromBox.horizontalLegHeight, 15.0);
    EXPECT_EQ(fromBox.hookRadius, 2.0);
    EXPECT_EQ(fromBox.typeId, EtLGangjin);
    // The corners are listed as p1 top left, p2 bottom right, p3 bottom left and p4 top right. The
    // other rect strings in these tests read the same way.
    EXPECT_EQ(Describe(fromBox), "rect (0,30)(40,0)(0,0)(40,30)");
}

TEST(LStirrup, KeyPointsAndPiecesOfBothSides)
{
    const CLGangjin left = LStirrup({0, 0}, {40, 30});
    // The seven points follow the bar from one end to the other. It starts at the leg width of 20,
    // raised by the hook radius of 2, runs round the box's left and bottom edges and ends at
    // height 15, again 2 short of the edge.
    EXPECT_EQ(KeyPointsOf(left, 0), "(20,2)(20,30)(0,30)(0,0)(40,0)(40,15)(2,15)");
    // The right L is the left one reflected about the middle of the box, x to 40 - x, so the last
    // point moves from x = 2 to x = 38.
    EXPECT_EQ(KeyPointsOf(left, 1), "(20,2)(20,30)(40,30)(40,0)(0,0)(0,15)(38,15)");
    EXPECT_EQ(KeyPointsOf(left, 2), "");
    EXPECT_EQ(KeyPointsOf(left, -1), "");

    struct Case {
        const char* name;
        CLGangjin stirrup;
        // The bar lies between two half-circle hooks. An arc reads as start, end and a point it
        // passes through: from (20,2) to (16,2) by way of (18,0) is a half circle of radius 2
        // about (18,2), touching the bottom edge.
        Pieces pieces;
    } cases[] = {
        {"left", LStirrup({0, 0}, {40, 30}),
         {"arc (20,2)>(16,2)~(18,0)", "polyline (20,2)(20,30)(0,30)(0,0)(40,0)(40,15)(2,15)", "arc (2,15)>(2,11)~(0,13)"}},
        {"right", LStirrup({0, 0}, {40, 30}, 1),
         {"arc (20,2)>(24,2)~(22,0)", "polyline (20,2)(20,30)(40,30)(40,0)(0,0)(0,15)(38,15)",
          "arc (38,15)>(38,11)~(40,13)"}},
        {"no side, no bar", LStirrup({0, 0}, {40, 30}, 3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PiecesOf(c.stirrup), c.pieces);
    }

    // Negative sizes count by their magnitude; a zero hook leaves the bar.
    CLGangjin negative = left;
    negative.verticalLegWidth = -20;
    negative.horizontalLegHeight = -15;
    negative.hookRadius = -2;
    EXPECT_EQ(PiecesOf(negative), PiecesOf(left));
    CLGangjin noHooks = left;
    noHooks.hookRadius = 0;
    // Without hooks both arcs are left out and the bar's ends reach the box edges: (20,2) becomes
    // (20,0) and (2,15) becomes (0,15).
    EXPECT_EQ(PiecesOf(noHooks), (Pieces{"polyline (20,0)(20,30)(0,30)(0,0)(40,0)(40,15)(0,15)"}));

    // Turned a quarter: the L turns with its corners.
    CLGangjin turned = left;
    turned.Rotate({0, 0}, PI / 2);
    // A quarter turn about the origin maps (x, y) to (-y, x), so the start (20,2) goes to (-2,20).
    // Index 1 is the bar between the two hooks.
    EXPECT_EQ(PiecesOf(turned)[1], "polyline (-2,20)(-30,20)(-30,0)(0,0)(0,40)(-15,40)(-15,2)");
}

TEST(LStirrup, MirrorMakesTheOtherSide)
{
    CLGangjin mirrored = LStirrup({0, 0}, {40, 30});
    // The axis x = 20 halves the box, so the box maps onto itself. The corners come back in their
    // usual order and the reflection is carried by the side, which changes from 0 to 1; a second
    // mirror restores it.
    mirrored.Mirror({20, 0}, {20, 1});
    const CLGangjin right = LStirrup({0, 0}, {40, 30}, 1);
    EXPECT_TRUE(mirrored.IsEqual(right));
    EXPECT_EQ(Describe(mirrored), "rect (0,30)(40,0)(0,0)(40,30)");
    mirrored.Mirror({20, 0}, {20, 1});
    EXPECT_TRUE(mirrored.IsEqual(LStirrup({0, 0}, {40, 30})));

    CLGangjin odd = LStirrup({0, 0}, {40, 30}, 4);
    odd.Mirror({20, 0}, {20, 1});
    // A side that is neither 0 nor 1 has no counterpart and is kept as it is.
    EXPECT_EQ(odd.side, 4);
}

TEST(LStirrup, SettersKeepTheLegsWithinTheBox)
{
    CLGangjin s = LStirrup({0, 0}, {40, 30});
    // A leg larger than the box is cut to it, not refused: 50 becomes the length of 40, and 31
    // below becomes the width of 30.
    s.SetVerticalLegWidth(50);
    EXPECT_EQ(s.verticalLegWidth, 40.0);
    s.SetVerticalLegWidth(12);
    EXPECT_EQ(s.verticalLegWidth, 12.0);
    s.SetHorizontalLegHeight(31);
    EXPECT_EQ(s.horizontalLegHeight, 30.0);

    CLGangjin shorter = LStirrup({0, 0}, {40, 30});
    shorter.SetLength(15);
    EXPECT_EQ(shorter.verticalLegWidth, 15.0);
    EXPECT_EQ(Describe(shorter), "rect (0,30)(15,0)(0,0)(15,30)");
    // Shrinking the box cuts the leg from 20 to 15, and growing it again does not bring the old
    // size back.
    shorter.SetLength(60);
    EXPECT_EQ(shorter.verticalLegWidth, 15.0);
    // Width() reports the horizontal side, the one SetLength changes. SetWidth, used below, works
    // on the vertical side.
    EXPECT_DOUBLE_EQ(shorter.Width(), 60.0);

    CLGangjin narrower = LStirrup({0, 0}, {40, 30});
    narrower.SetWidth(10);
    EXPECT_EQ(narrower.horizontalLegHeight, 10.0);
    // The top edge stays at y = 30 and the bottom edge rises to 20, so the change in width is
    // taken up at the bottom.
    EXPECT_EQ(Describe(narrower), "rect (0,30)(40,20)(0,20)(40,30)");
    narrower.SetWidth(12);
    EXPECT_EQ(narrower.horizontalLegHeight, 10.0);
}

TEST(LStirrup, LegGrips)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);  // 3.5 pixels = 3.5 mm

    struct Case {
        const char* name;
        int side;
        TPosition2D from;
        TPosition2D to;
        double vertical;
        double horizontal;
    } cases[] = {
        {"vertical leg 12 inside", 0, {20, 30}, {12, 33}, 12, 15},
        {"vertical leg 12 outside the edge", 0, {20, 30}, {-12, 10}, 12, 15},
        {"vertical leg too far", 0, {20, 30}, {60, 0}, 40, 15},
        {"right L's vertical leg", 1, {20, 30}, {33, 5}, 7, 15},
        {"horizontal leg", 0, {40, 15}, {10, 8}, 20, 8},
        {"horizontal leg too far", 1, {0, 15}, {5, 90}, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLGangjin s = LStirrup({0, 0}, {40, 30}, c.side);
        TPosition2D grip;
        // The press is one unit off in both directions, and HitGrip must still report the exact
        // key point.
        ASSERT_TRUE(s.HitGrip(mode, c.from + TPosition2D(1, -1), grip, PickAperture));
        EXPECT_TRUE(::IsEqual(grip, c.from));
        // The leg follows the target itself, not the distance moved: a drag from (21, 29) to (12,
        // 33) gives 12, where the difference would have given 11.
        s.MoveGrip(mode, c.from + TPosition2D(1, -1), c.to, 1);
        // Distances go through angles rounded to 7 decimals.
        EXPECT_NEAR(s.verticalLegWidth, c.vertical, 1e-5);
        EXPECT_NEAR(s.horizontalLegHeight, c.horizontal, 1e-5);
        EXPECT_EQ(Describe(s), "rect (0,30)(40,0)(0,0)(40,30)");
    }

    // A corner drag moves the box and leaves the leg sizes as they are,
    // even where they no longer fit.
    CLGangjin s = LStirrup({0, 0}, {40, 30});
    TPosition2D grip;
    ASSERT_TRUE(s.HitGrip(mode, {40, 30}, grip, PickAperture));  // p4 has no mark but still grips
    // The box narrows from 40 to 10 while the leg stays 20 wide, so the bar now reaches x = 20,
    // outside the box. This differs from SetLength, which cuts the leg.
    s.MoveGrip(mode, {40, 30}, {10, 30}, 1);
    EXPECT_EQ(Describe(s), "rect (0,30)(10,0)(0,0)(10,30)");
    EXPECT_EQ(s.verticalLegWidth, 20.0);
    EXPECT_EQ(KeyPointsOf(s, 0), "(20,2)(20,30)(0,30)(0,0)(10,0)(10,15)(2,15)");
    // Translation.
    s.MoveGrip(mode, {5, 5}, {6, 7}, 2);
    EXPECT_EQ(Describe(s), "rect (1,32)(11,2)(1,2)(11,32)");

    // Without a side there are no grips of its own and no leg editing.
    CLGangjin none = LStirrup({0, 0}, {40, 30}, 7);
    EXPECT_FALSE(none.HitGrip(mode, {0, 0}, grip, PickAperture));
    none.MoveGrip(mode, {0, 0}, {5, 5}, 1);
    EXPECT_EQ(Describe(none), "rect (0,30)(40,0)(0,0)(40,30)");
}

TEST(LStirrup, DrawsGripsOnlyAtTheInnerKeyPoints)
{
    platform::ImageCanvas canvas(800, 600);
    // The legs are 100 wide and 80 high, half of the box. That puts the seven key points far
    // enough apart on the canvas to tell a mark at one from a mark at another.
    const CLGangjin s = LStirrup({-100, -80}, {100, 80});
    s.DrawGrips(pixelprobes::PixelMode(&canvas, DrawNormal, 400, 300));
    const QImage& image = canvas.Image();
    // Device (x, y) = (400 + x, 300 - y). K2..K6 of the left L.
    for (const QPoint& p : {QPoint(400, 220), QPoint(300, 220), QPoint(300, 380), QPoint(500, 380), QPoint(500, 300)})
        EXPECT_TRUE(pixelprobes::InkedNear(image, p.x(), p.y())) << p.x() << "," << p.y();
    // Not at the bar's ends, not at the fourth corner.
    for (const QPoint& p : {QPoint(400, 378), QPoint(302, 300), QPoint(500, 220)})
        EXPECT_FALSE(pixelprobes::InkedNear(image, p.x(), p.y())) << p.x() << "," << p.y();

    platform::ImageCanvas blank(800, 600);
    LStirrup({-100, -80}, {100, 80}, 9).DrawGrips(pixelprobes::PixelMode(&blank, DrawNormal, 400, 300));
    EXPECT_EQ(pixelprobes::InkedPixels(blank.Image()), 0);
}

TEST(LStirrup, HitAndWindowTests)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);  // 3.5 pixels = 3.5 mm
    const CLGangjin s = LStirrup({0, 0}, {100, 80});
    EXPECT_TRUE(s.HitTest(mode, {50, 60}, PickAperture));   // vertical leg's inner side
    EXPECT_TRUE(s.HitTest(mode, {70, 40}, PickAperture));   // top of the horizontal leg
    EXPECT_FALSE(s.HitTest(mode, {75, 80}, PickAperture));  // top edge right of the leg: no bar there
    EXPECT_FALSE(s.HitTest(mode, {100, 60}, PickAperture)); // right edge above the leg
    EXPECT_TRUE(s.IsInsideRect(TBox2D{-1, -1, 101, 81}));
    EXPECT_FALSE(s.IsInsideRect(TBox2D{-1, -1, 99, 81}));

    // With no bar to pick, the left edge is not hit, yet the stirrup keeps the extent of its box
    // and can still be caught by a window.
    const CLGangjin none = LStirrup({0, 0}, {100, 80}, 2);
    EXPECT_FALSE(none.HitTest(mode, {0, 40}, PickAperture));
    EXPECT_TRUE(none.IsInsideRect(TBox2D{-1, -1, 101, 81}));
    TBox2D extent{};
    none.GetExtent(extent);
    EXPECT_EQ(extent.maxX, 100);
}

TEST(LStirrup, ScaleEqualityAndRecord)
{
    CLGangjin scaled = LStirrup({0, 0}, {40, 30});
    scaled.Scale({0, 0}, 2, 1);
    EXPECT_EQ(scaled.verticalLegWidth, 40.0);
    EXPECT_EQ(scaled.horizontalLegHeight, 15.0);
    // The vertical leg follows the x factor and the horizontal leg the y factor. The hook stays
    // round, so it takes the mean of the two: 2 x (2 + 1) / 2 = 3.
    EXPECT_EQ(scaled.hookRadius, 3.0);
    EXPECT_EQ(Describe(scaled), "rect (0,30)(80,0)(0,0)(80,30)");

    const CLGangjin a = LStirrup({0, 0}, {40, 30});
    CLGangjin b = a;
    EXPECT_TRUE(a.IsEqual(b));
    b.hookRadius += 1e-10;
    EXPECT_TRUE(a.IsEqual(b));
    // One field is changed at a time, by 1e-6 or by switching the side, so a comparison that
    // forgets a field fails under its number. The clone is checked with the changed value, so a
    // field it failed to copy shows as well.
    for (int field = 0; field < 4; ++field) {
        CLGangjin c = a;
        if (field == 0)
            c.verticalLegWidth += 1e-6;
        else if (field == 1)
            c.horizontalLegHeight += 1e-6;
        else if (field == 2)
            c.hookRadius += 1e-6;
        else
            c.side = 1;
        EXPECT_FALSE(a.IsEqual(c)) << field;
        EXPECT_TRUE(c.Clone()->IsEqual(c)) << field;
    }

    CLGangjin saved = LStirrup({-5, 0}, {40, 30}, 1);
    saved.hookRadius = 1.75;
    saved.brushStyle = 3;
    // The nested part is produced by a plain rectangle with the same corners and attributes. It
    // needs the stirrup's type id, because the expected bytes are compared with those of the whole
    // record.
    CRectangle rect(saved.p1, saved.p2, saved.p3, saved.p4);
    rect.CopyAttributes(saved);
    rect.typeId = EtLGangjin;
    platform::BinaryWriter rectRecord;
    rect.Save(rectRecord);
    platform::BinaryWriter expected;
    expected.WriteInt32(0);
    expected.WriteBytes(rectRecord.Buffer());
    // The box runs from -5 to 40, so the leg is 45 / 2 = 22.5 wide. After the three sizes comes
    // the side as a 32-bit integer, the last field of the record.
    expected.WriteDouble(22.5);
    expected.WriteDouble(15.0);
    expected.WriteDouble(1.75);
    expected.WriteInt32(1);
    platform::BinaryWriter out;
    saved.Save(out);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), testsupport::HexBytes(expected.Buffer()));
    CLGangjin read;
    platform::BinaryReader in(expected.Buffer());
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(saved));

    // The marker is checked before anything else is read: the reader stops after its four bytes
    // and the stirrup still equals a new one.
    for (const std::int32_t marker : {-1, 1}) {
        QByteArray bytes = expected.Buffer();
        platform::BinaryWriter head;
        head.WriteInt32(marker);
        bytes.replace(0, 4, head.Buffer());
        CLGangjin refused;
        platform::BinaryReader refusedIn(bytes);
        EXPECT_THROW(refused.Load(refusedIn), platform::ReadError) << marker;
        EXPECT_EQ(refusedIn.Position(), 4);
        EXPECT_TRUE(refused.IsEqual(CLGangjin()));
    }
    CLGangjin shortRead;
    // Two bytes are missing from the end, which cuts the side in half; the load has to fail there
    // although all the sizes were readable.
    platform::BinaryReader shortIn(expected.Buffer().chopped(2));
    EXPECT_THROW(shortRead.Load(shortIn), platform::ReadError);
}

// Takes the stirrup by value, so the caller's object keeps its pen and position. The turn is about
// the origin, and a sample that is turned must have its probe point turned by the same angle.
std::unique_ptr<CEntity> Styled(CLGangjin s, platform::TColor colour, int width, double turn = 0)
{
    s.penColor = colour;
    s.penWidth = width;
    s.Rotate({0, 0}, turn);
    return std::make_unique<CLGangjin>(s);
}

constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;

const std::vector<classchecks::TEntitySample> kLSamples = {
    {"Left", [] { return Styled(LStirrup({-60, -40}, {60, 40}), 0, 2); }, {-60, 0}, false, kHighlightOnly},
    {"RightTurned", [] { return Styled(LStirrup({-60, -40}, {60, 40}, 1), 0xFF, 3, PI / 5); },
     RotatePoint({60, 0}, {0, 0}, PI / 5), false, kHighlightOnly},
    // The box shrunk after the legs were set: the bar reaches out of it.
    {"LegsBeyondTheBox", [] {
         // The box is 120 by 80, so the legs end at x = -60 + 150 = 90 and y = -40 + 120 = 80,
         // beyond its right edge at 60 and top edge at 40.
         CLGangjin s = LStirrup({-60, -40}, {60, 40});
         s.verticalLegWidth = 150;
         s.horizontalLegHeight = 120;
         return Styled(s, 0x008000, 2);
     }, {-60, 0}, false, kHighlightOnly},
};

ENTITY_CLASS_CHECKS(LStirrupClass, kLSamples);

// The tool.

using namespace toolharness;

TEST(LStirrupTool, IsRegisteredUnderItsId)
{
    const auto it = SymbolToolFactories().find(CmdCreateLGangjin);
    // The entry must exist before its factory is called on the next line, so this check has to
    // stop the test.
    ASSERT_NE(it, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateLGangjin*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 28);
}

TEST(LStirrupTool, TwoCornersThenTheDialog)
{
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        ToolHarness h;
        h.Host().propertiesAnswer = answer;
        h.SetTool(std::make_unique<CCreateLGangjin>());
        // The first corner is the top right one and the second the bottom left, which shows that
        // the order of the clicks does not matter for the finished box.
        h.Play(Click({40, 30}));
        h.Play(Move({0, 0}));
        h.Play(Press({0, 0}));
        // The dialog has already been asked for at the press of the second corner, before the
        // button is released, and for exactly one entity.
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        EXPECT_TRUE(h.Tool()->finished);
        if (!answer) {
            EXPECT_EQ(h.Drawing().GetCount(), 0);
            // After a cancelled dialog nothing of the preview may remain, so the visible image has
            // to match the back buffer again.
            EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
        } else {
            ASSERT_EQ(h.Drawing().GetCount(), 1);
            const auto* s = dynamic_cast<const CLGangjin*>(h.Drawing().Entities().front().get());
            ASSERT_NE(s, nullptr);
            // The entity shown in the dialog is the very object that ends up in the drawing and in
            // the selection, not a copy.
            EXPECT_EQ(h.Host().propertiesRequests[0][0], s);
            EXPECT_EQ(Describe(*s), "rect (0,30)(40,0)(0,0)(40,30)");
            EXPECT_EQ(s->verticalLegWidth, 20.0);
            EXPECT_EQ(s->horizontalLegHeight, 15.0);
            EXPECT_EQ(s->side, 0);
            EXPECT_EQ(h.Selection(), TEntityList{const_cast<CLGangjin*>(s)});
        }
        h.Play(Release({0, 0}));
        EXPECT_TRUE(h.Finished());
    }
}

}  // namespace
