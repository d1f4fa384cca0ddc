/*
 * Plays clicks, moves and right presses into the legend tool through a harness, then checks the
 * drawing, the selection and the front image. The tool is handed over with SetTool before its
 * events are played: the first click fixes one corner, moves redraw a preview, and the second
 * click makes the entity and ends the tool. The preview tests compare the screen with a copy taken
 * before the first click, so any leftover of a preview shows as a difference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entity/line.h"
#include "symbols/entities/legend.h"
#include "symbols/tools/create_tuli.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

const CTuli* LastLegend(Tpmtgra& drawing)
{
    // back() on an empty container is undefined, so the empty case must leave first.
    if (drawing.IsEmpty())
        return nullptr;
    // A last entity of another type also gives null, so callers assert before they read. The
    // drawing keeps ownership.
    return dynamic_cast<const CTuli*>(drawing.Entities().back().get());
}

TEST(LegendTool, IsMadeByItsCommandId)
{
    const auto it = SymbolToolFactories().find(CmdCreatetuli);
    ASSERT_NE(it, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreatetuli*>(tool.get()), nullptr);
    // Compared with a plain number rather than the constant used for the lookup, so a renumbering
    // cannot slip by on both sides.
    EXPECT_EQ(tool->GetId(), 24);
}

struct DragCase {
    // Becomes part of the generated test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    std::string name;
    TPosition2D first;
    TPosition2D second;
};

class LegendToolDrag : public testing::TestWithParam<DragCase> {};

// The first click is the first corner whatever the direction; two clicks on
// one spot make a legend of no size.
TEST_P(LegendToolDrag, MakesTheLegendFromTheTwoClicksAndSelectsIt)
{
    const DragCase& c = GetParam();
    ToolHarness h;
    h.pressMarksModified = false;
    h.SetTool(std::make_unique<CCreatetuli>());
    h.Play(Click(c.first));
    h.Play(Move(c.second));
    EXPECT_TRUE(h.Drawing().IsEmpty());
    EXPECT_FALSE(h.Finished());
    h.Play(Click(c.second));
    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    const CTuli* legend = LastLegend(h.Drawing());
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->p1 == c.first);
    EXPECT_TRUE(legend->p2 == c.second);
    // The other two corners mix the clicks: for (-40, 30) and (20, -10), p3 is (-40, -10) and p4
    // is (20, 30).
    EXPECT_TRUE(legend->p3 == TPosition2D(c.first.x, c.second.y));
    EXPECT_TRUE(legend->p4 == TPosition2D(c.second.x, c.first.y));
    EXPECT_EQ(legend->columnCount, 2);
    ASSERT_EQ(h.Selection().size(), 1u);
    EXPECT_EQ(h.Selection()[0], legend);
    EXPECT_TRUE(h.Drawing().modified);
}

INSTANTIATE_TEST_SUITE_P(Directions, LegendToolDrag,
                         testing::Values(DragCase{"DownRight", {-40, 30}, {20, -10}},
                                         DragCase{"UpLeft", {20, -10}, {-40, 30}},
                                         DragCase{"DownLeft", {30, 20}, {-10, -25}},
                                         DragCase{"OneSpot", {5, 5}, {5, 5}}),
                         [](const testing::TestParamInfo<DragCase>& i) { return i.param.name; });

// Points are taken as they come: a click beside a line's end stays where it
// was, where a snapping tool would move it onto the end.
TEST(LegendTool, DoesNotSnap)
{
    ToolHarness h;
    // The line's end lies about 0.42 from the first click, at (10.3, 10.3) against (10, 10).
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(10.3, 10.3), TPosition2D(40, 40)));
    h.Render();
    h.Repaint();
    h.SetTool(std::make_unique<CCreatetuli>());
    h.Play(Click({10.0, 10.0}));
    h.Play(Click({-20.0, -20.0}));
    const CTuli* legend = LastLegend(h.Drawing());
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->p1 == TPosition2D(10.0, 10.0));
}

TEST(LegendTool, ThePreviewFollowsThePointerAndARightClickErasesIt)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreatetuli>());
    const QImage blank = h.FrontImage().copy();
    h.Play(Click({-30, 20}));
    h.Play(Move({10, -10}));
    EXPECT_FALSE(SameImage(h.FrontImage(), blank));
    h.Play(Move({30, -25}));
    // Only the newest preview is on screen: drawing it once more erases it.
    auto* tool = h.ToolAs<CCreatetuli>();
    ASSERT_NE(tool, nullptr);
    tool->DrawRubberShape(h.View(), TPosition2D(30, -25));
    EXPECT_TRUE(SameImage(h.FrontImage(), blank));
    // Puts the preview back, so that the erasing draw of the right press cancels it instead of
    // leaving a fresh one.
    tool->DrawRubberShape(h.View(), TPosition2D(30, -25));

    h.Play(RightPress());
    EXPECT_TRUE(SameImage(h.FrontImage(), blank));
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Drawing().IsEmpty());
}

TEST(LegendTool, ARightClickBeforeTheFirstCornerOnlyEndsTheTool)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreatetuli>());
    const QImage blank = h.FrontImage().copy();
    h.Play(RightPress({5, 5}));
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Drawing().IsEmpty());
    EXPECT_TRUE(SameImage(h.FrontImage(), blank));
}

TEST(LegendTool, CancelErasesThePreviewAndLeavesTheToolRunning)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreatetuli>());
    const QImage blank = h.FrontImage().copy();
    h.Play(Click({-30, 20}));
    h.Play(Move({10, -10}));
    TDrawMode view = h.View();
    h.Tool()->Cancel(view);
    EXPECT_TRUE(SameImage(h.FrontImage(), blank));
    EXPECT_FALSE(h.Tool()->finished);
    // Back to 0 although one corner had been given, so that corner is forgotten.
    EXPECT_EQ(h.Tool()->clickCount, 0);
}

}  // namespace
