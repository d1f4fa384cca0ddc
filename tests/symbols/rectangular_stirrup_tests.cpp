/*
 * Checks the rectangular stirrup, a rectangle with two straight hooks at its corner p4, and the
 * tool that draws it from two corners. Stirrup builds the shape from a normalised box and PiecesOf
 * lists its outline and hooks as short texts, on which the geometry and transform tests rely.
 * Selection and extent are tested against the outline alone, while drawing and the query extent
 * must take in the hooks. The record test builds its expected bytes from CRectangle's own record,
 * and the tool test plays both answers of the properties dialog.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "entity/rectangle.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "rebar_test_support.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/tools/create_rectangular_stirrup.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "test_support.h"
#include "tool_harness.h"

using rebartest::Describe;
using Pieces = std::vector<std::string>;

namespace {

// As the box tool makes it from two corners.
CRectangleGangjin Stirrup(TPosition2D a, TPosition2D b, double length = 5.0, double setback = 2.0)
{
    // Normalising fixes the order of the corners whichever way the box was dragged: p1 top left,
    // p2 bottom right, p3 bottom left, p4 top right. The hooks depend on it because they hang on
    // p4.
    const std::unique_ptr<CEntity> box = NormalisedRectangle(a, b);
    CRectangleGangjin stirrup(static_cast<const CRectangle&>(*box));
    stirrup.hookLength = length;
    stirrup.hookSetback = setback;
    return stirrup;
}

Pieces PiecesOf(const CRectangleGangjin& stirrup)
{
    TRebarPieces pieces;
    stirrup.ExplodeGangjin(pieces);
    return Describe(pieces);
}

TEST(RectangularStirrup, DefaultsAndFactory)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtRectangleGangjin);
    const auto* stirrup = dynamic_cast<const CRectangleGangjin*>(made.get());
    ASSERT_NE(stirrup, nullptr);
    EXPECT_EQ(stirrup->typeId, EtRectangleGangjin);
    EXPECT_EQ(stirrup->name, QStringLiteral("矩形箍筋"));
    EXPECT_EQ(stirrup->penWidth, 2);
    EXPECT_EQ(stirrup->hookLength, 5.0);
    EXPECT_EQ(stirrup->hookSetback, 2.0);

    // The corners are deliberately not a real rectangle, which shows that the constructor takes
    // them as they are. Type and pen width must still be the stirrup's.
    const CRectangle corners({1, 2}, {3, 4}, {5, 6}, {7, 8});
    const CRectangleGangjin taken(corners);
    EXPECT_EQ(Describe(taken), "rect (1,2)(3,4)(5,6)(7,8)");
    EXPECT_EQ(taken.typeId, EtRectangleGangjin);
    EXPECT_EQ(taken.penWidth, 2);
}

TEST(RectangularStirrup, OutlineAndHooks)
{
    // One hook starts at the setback from p4 towards p1, the other at the same distance towards
    // p2, and both run into the box at 45 degrees. For 40 x 30 the starts are (38,30) and (40,28);
    // a length of 5 covers 5 * 0.7071 = 3.536 on each axis, so the first ends at (34.464,26.464).
    // The setback is not limited to the side: 15 on a side of 10 starts at x = -5. At zero size
    // the two hooks coincide.
    struct Case {
        const char* name;
        CRectangleGangjin stirrup;
        Pieces pieces;
    } cases[] = {
        {"40 x 30", Stirrup({0, 0}, {40, 30}),
         {"rect (0,30)(40,0)(0,0)(40,30)", "line (38,30)-(34.464,26.464)", "line (40,28)-(36.464,24.464)"}},
        {"square", Stirrup({0, 0}, {20, 20}),
         {"rect (0,20)(20,0)(0,0)(20,20)", "line (18,20)-(14.464,16.464)", "line (20,18)-(16.464,14.464)"}},
        {"tall", Stirrup({0, 0}, {10, 40}, 10.0, 1.0),
         {"rect (0,40)(10,0)(0,0)(10,40)", "line (9,40)-(1.929,32.929)", "line (10,39)-(2.929,31.929)"}},
        {"setback beyond the neighbouring corner", Stirrup({0, 0}, {10, 10}, 5.0, 15.0),
         {"rect (0,10)(10,0)(0,0)(10,10)", "line (-5,10)-(-8.536,6.464)", "line (10,-5)-(6.464,-8.536)"}},
        {"zero size", Stirrup({3, 3}, {3, 3}), {"rect (3,3)(3,3)(3,3)(3,3)", "line (1,3)-(6,3)", "line (1,3)-(6,3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PiecesOf(c.stirrup), c.pieces);
    }
}

// No angle is stored for the hooks; they follow from where the corners lie. After the mirror p4 is
// at (0,30), and the hooks start at (2,30) and (0,28), pointing into the box again.
TEST(RectangularStirrup, HooksFollowTheCorner)
{
    CRectangleGangjin rotated = Stirrup({0, 0}, {40, 30});
    rotated.Rotate({0, 0}, PI / 2);
    EXPECT_EQ(PiecesOf(rotated), (Pieces{"rect (-30,0)(0,40)(0,0)(-30,40)", "line (-30,38)-(-26.464,34.464)",
                                         "line (-28,40)-(-24.464,36.464)"}));

    CRectangleGangjin mirrored = Stirrup({0, 0}, {40, 30});
    mirrored.Mirror({20, 0}, {20, 1});
    EXPECT_EQ(PiecesOf(mirrored), (Pieces{"rect (40,30)(0,0)(40,0)(0,30)", "line (2,30)-(5.536,26.464)",
                                          "line (0,28)-(3.536,24.464)"}));
    // Unlike the rebar's radius, the length keeps its sign in a mirror, since the moved corners
    // already carry the side.
    EXPECT_EQ(mirrored.hookLength, 5.0);

    // Both hook measures grow by the mean of the factors: 2 and 1 give 1.5, so 5 becomes 7.5 and 2
    // becomes 3.
    struct Case {
        double fx, fy, length, setback;
    } cases[] = {{2, 2, 10, 4}, {2, 1, 7.5, 3}, {0.5, 0.5, 2.5, 1}};
    for (const Case& c : cases) {
        CRectangleGangjin scaled = Stirrup({0, 0}, {40, 30});
        scaled.Scale({0, 0}, c.fx, c.fy);
        EXPECT_DOUBLE_EQ(scaled.hookLength, c.length) << c.fx << "," << c.fy;
        EXPECT_DOUBLE_EQ(scaled.hookSetback, c.setback) << c.fx << "," << c.fy;
        EXPECT_TRUE(::IsEqual(scaled.p4, TPosition2D(40 * c.fx, 30 * c.fy)));
    }
}

TEST(RectangularStirrup, SelectionUsesTheOutlineAlone)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);  // 3.5 pixels = 3.5 mm
    const CRectangleGangjin stirrup = Stirrup({0, 0}, {100, 80}, 40.0, 10.0);
    EXPECT_TRUE(stirrup.HitTest(mode, {50, 0}, PickAperture));
    EXPECT_TRUE(stirrup.HitTest(mode, {100, 40}, PickAperture));
    // The middle of a hook, well inside the outline.
    EXPECT_FALSE(stirrup.HitTest(mode, PolarPoint({90, 80}, 20, PI * 5 / 4), PickAperture));

    // Hooks that reach out of the outline change neither the window test
    // nor the extent.
    const CRectangleGangjin wild = Stirrup({0, 0}, {20, 20}, 5.0, 40.0);
    EXPECT_TRUE(wild.IsInsideRect(TBox2D{-1, -1, 21, 21}));
    TBox2D extent{};
    wild.GetExtent(extent);
    EXPECT_EQ(extent.minX, 0);
    EXPECT_EQ(extent.maxY, 20);
    // The query extent holds them, so that redraws and searches find them.
    const TQueryExtent q = wild.GetQueryExtent();
    // The box is read only once the extent is known to be bounded. The hooks of length 5 reach
    // 3.536 further than their starts, so the limit of 20 + 3.5 fails if just the starts are
    // covered.
    ASSERT_TRUE(q.bounded);
    EXPECT_LE(q.box.minX, -20 - 3.5);
    EXPECT_LE(q.box.minY, -20 - 3.5);
}

TEST(RectangularStirrup, DrawsOutlineAndHooks)
{
    platform::ImageCanvas canvas(800, 600);
    const CRectangleGangjin stirrup = Stirrup({-100, -80}, {100, 80}, 40.0, 10.0);
    stirrup.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 400, 300));
    const QImage& image = canvas.Image();
    // Device (x, y) = (400 + x, 300 - y).
    EXPECT_TRUE(pixelprobes::InkedNear(image, 300, 300));  // left edge
    // These are the middles of the two hooks, which start 10 from the corner (100,80) along its
    // two sides and are 40 long.
    const TPosition2D mid1 = PolarPoint({90, 80}, 20, PI * 5 / 4);
    const TPosition2D mid2 = PolarPoint({100, 70}, 20, PI * 5 / 4);
    EXPECT_TRUE(pixelprobes::InkedNear(image, int(400 + mid1.x), int(300 - mid1.y)));
    EXPECT_TRUE(pixelprobes::InkedNear(image, int(400 + mid2.x), int(300 - mid2.y)));
    EXPECT_FALSE(pixelprobes::InkedNear(image, 400, 300));
    // No hooks at the other corners.
    const TPosition2D other = PolarPoint({-90, -80}, 20, PI / 4);
    EXPECT_FALSE(pixelprobes::InkedNear(image, int(400 + other.x), int(300 - other.y)));
}

// Both hook measures are compared with a tolerance that lets 1e-10 pass but not 1e-6. A plain
// rectangle with the same corners is unequal.
TEST(RectangularStirrup, EqualityAndRecord)
{
    const CRectangleGangjin a = Stirrup({0, 0}, {40, 30}, 5.0, 2.0);
    CRectangleGangjin b = a;
    b.hookLength += 1e-10;
    EXPECT_TRUE(a.IsEqual(b));
    b.hookSetback += 1e-6;
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(CRectangle(a.p1, a.p2, a.p3, a.p4)));

    // The negative setback makes sure that the sign survives storage. In the record the length
    // comes before the setback, after the marker and the rectangle's part.
    CRectangleGangjin saved = Stirrup({0, 0}, {40, 30}, 6.5, -1.25);
    saved.penColor = 0x00FF00;
    CRectangle rect(saved.p1, saved.p2, saved.p3, saved.p4);
    rect.CopyAttributes(saved);
    rect.typeId = EtRectangleGangjin;
    platform::BinaryWriter rectRecord;
    rect.Save(rectRecord);
    platform::BinaryWriter expected;
    expected.WriteInt32(0);
    expected.WriteBytes(rectRecord.Buffer());
    expected.WriteDouble(6.5);
    expected.WriteDouble(-1.25);
    platform::BinaryWriter out;
    saved.Save(out);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), testsupport::HexBytes(expected.Buffer()));
    CRectangleGangjin read;
    platform::BinaryReader in(expected.Buffer());
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(saved));

    // Load is called directly, without a type code in front, so the position after a refused
    // marker is 4. The object must still equal a new one, which shows that nothing was filled in
    // before the throw.
    for (const std::int32_t marker : {-1, 2}) {
        QByteArray bytes = expected.Buffer();
        platform::BinaryWriter head;
        head.WriteInt32(marker);
        bytes.replace(0, 4, head.Buffer());
        CRectangleGangjin refused;
        platform::BinaryReader refusedIn(bytes);
        EXPECT_THROW(refused.Load(refusedIn), platform::ReadError) << marker;
        EXPECT_EQ(refusedIn.Position(), 4);
        EXPECT_TRUE(refused.IsEqual(CRectangleGangjin()));
    }
    CRectangleGangjin shortRead;
    // Four bytes less cuts the last double, the setback, in half.
    platform::BinaryReader shortIn(expected.Buffer().chopped(4));
    EXPECT_THROW(shortRead.Load(shortIn), platform::ReadError);
}

// Works on its own copy of the stirrup. The turn is about the origin, on which the sample boxes
// are centred, and its default of 0 leaves the corners where they are.
std::unique_ptr<CEntity> Styled(CRectangleGangjin stirrup, platform::TColor colour, int width, int brushStyle = 1,
                                double turn = 0)
{
    stirrup.penColor = colour;
    stirrup.penWidth = width;
    stirrup.brushStyle = brushStyle;
    stirrup.brushColor = 0xFFC000;
    stirrup.Rotate({0, 0}, turn);
    return std::make_unique<CRectangleGangjin>(stirrup);
}

constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;

// Each sample's point lies on the outline, since the hooks cannot be picked: the middle of the top
// edge, of the left edge turned along with the box, and of the right edge. In the last sample the
// setback of 70 starts the hooks at (-50,20) and (20,-50).
const std::vector<classchecks::TEntitySample> kStirrupSamples = {
    {"Default", [] { return Styled(Stirrup({-60, -40}, {60, 40}), 0, 2); }, {0, 40}},
    {"FilledTurned", [] { return Styled(Stirrup({-60, -40}, {60, 40}, 12.0, 4.0), 0xFF, 3, 0, PI / 6); },
     RotatePoint({-60, 0}, {0, 0}, PI / 6), false, kHighlightOnly},
    // Hooks far outside the corners: the query extent must still hold them.
    {"HooksOutside", [] { return Styled(Stirrup({-20, -20}, {20, 20}, 30.0, 70.0), 0x800000, 2); }, {20, 0}},
};

ENTITY_CLASS_CHECKS(RectangularStirrupClass, kStirrupSamples);

// The tool.

using namespace toolharness;

TEST(RectangularStirrupTool, IsRegisteredUnderItsId)
{
    const auto it = SymbolToolFactories().find(CmdCreateRectangleGangjin);
    ASSERT_NE(it, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateRectangleGangjin*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 29);
}

// The box is dragged from lower right to upper left, so the result also shows the corners being
// put in order. The hint gives 30 - (-10) = 40 by 20 - (-10) = 30, with the drawing's own unit
// text.
TEST(RectangularStirrupTool, TwoCornersThenTheDialog)
{
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        ToolHarness h;
        h.Host().propertiesAnswer = answer;
        h.SetTool(std::make_unique<CCreateRectangleGangjin>());
        h.Drawing().SetUnitText(QStringLiteral("m"));
        h.Play(Click({30, -10}));
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
        h.Play(Move({-10, 20}));
        EXPECT_EQ(h.HintText(), QStringLiteral("长：40.00 m，宽：30.00 m"));
        h.Play(Press({-10, 20}));
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        EXPECT_TRUE(h.Tool()->finished);
        EXPECT_EQ(h.Tool()->clickCount, 0);
        // Cancel must leave no trace: no entity in the drawing, and the screen equal to the back
        // buffer, so the rubber box is gone as well.
        if (!answer) {
            EXPECT_EQ(h.Drawing().GetCount(), 0);
            EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
        } else {
            ASSERT_EQ(h.Drawing().GetCount(), 1);
            const auto* stirrup = dynamic_cast<const CRectangleGangjin*>(h.Drawing().Entities().front().get());
            ASSERT_NE(stirrup, nullptr);
            // As with the rebar, the dialog gets the same object that the drawing keeps and the
            // selection then holds.
            EXPECT_EQ(h.Host().propertiesRequests[0][0], stirrup);
            EXPECT_EQ(Describe(*stirrup), "rect (-10,20)(30,-10)(-10,-10)(30,20)");
            EXPECT_EQ(stirrup->hookLength, 5.0);
            EXPECT_EQ(h.Selection(), TEntityList{const_cast<CRectangleGangjin*>(stirrup)});
            EXPECT_TRUE(h.Drawing().modified);
        }
        // The tool was finished by the press, but the release still has to be played before the
        // harness is checked, whichever answer the dialog gave.
        h.Play(Release({-10, 20}));
        EXPECT_TRUE(h.Finished());
    }
}

}  // namespace
