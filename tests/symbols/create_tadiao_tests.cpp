#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "symbols/entities/tower_crane.h"
#include "symbols/tools/create_tadiao.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// The front buffer with a crane for the tool's centre and last point
// XOR-drawn once more.
QImage FrontWithCraneErased(ToolHarness& h, const CCreateTadiao& tool)
{
    TDrawMode view = h.View();
    const CTadiao crane(tool.craneCentre, tool.lastPoint, h.Drawing().settings.drawingScale);
    crane.Draw(view);
    QImage copy = h.FrontImage().copy();
    crane.Draw(view);
    return copy;
}

TEST(CraneTool, IsRegisteredUnderItsCommand)
{
    const auto it = SymbolToolFactories().find(CmdCreateTadiao);
    ASSERT_NE(it, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateTadiao*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 41);
}

TEST(CraneTool, TwoClicksPlaceASelectedCraneSizedByTheDrawingScale)
{
    ToolHarness h;
    h.pressMarksModified = false;
    h.Drawing().settings.drawingScale = 0.5;
    h.SetTool(std::make_unique<CCreateTadiao>());
    auto* tool = h.ToolAs<CCreateTadiao>();
    h.Play(Move({-20.0, -10.0}));
    h.Play(Click({-19.0, -9.0}));  // the click takes the move's point
    EXPECT_EQ(tool->craneCentre, TPosition2D(-20.0, -10.0));
    // Mast and counterweight are on screen at once.
    EXPECT_FALSE(SameImage(h.FrontImage(), h.BackBuffer()));
    EXPECT_TRUE(SameImage(FrontWithCraneErased(h, *tool), h.BackBuffer()));
    for (const TPosition2D p : {TPosition2D(0.0, 10.0), TPosition2D(20.0, 15.0), TPosition2D(-20.0, 30.0)}) {
        h.Play(Move(p));
        EXPECT_TRUE(SameImage(FrontWithCraneErased(h, *tool), h.BackBuffer())) << p.x << "," << p.y;
    }
    // After a repaint the move draws without erasing: still one crane.
    h.Repaint();
    h.Play(Move({-20.0, 40.0}));
    EXPECT_TRUE(SameImage(FrontWithCraneErased(h, *tool), h.BackBuffer()));
    EXPECT_FALSE(h.Drawing().modified);
    h.Play(Click({5.0, 5.0}));
    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    const auto* crane = dynamic_cast<const CTadiao*>(h.Drawing().Entities().front().get());
    ASSERT_NE(crane, nullptr);
    EXPECT_TRUE(crane->IsEqual(CTadiao({-20.0, -10.0}, {-20.0, 40.0}, 0.5)));
    EXPECT_NEAR(crane->mast.Width(), 10.0, 1e-9);
    EXPECT_EQ(h.Selection(), TEntityList{const_cast<CTadiao*>(crane)});
    EXPECT_TRUE(h.Drawing().modified);
}

// A drawing scale a damaged file left unusable sizes the crane as the views
// draw that drawing: at 1:1.
TEST(CraneTool, AnUnusableDrawingScaleSizesTheCraneAsTheViewsDo)
{
    for (const double scale : {std::numeric_limits<double>::quiet_NaN(), 0.0, -2.0}) {
        SCOPED_TRACE(scale);
        ToolHarness h;
        h.Drawing().settings.drawingScale = scale;
        h.SetTool(std::make_unique<CCreateTadiao>());
        h.Play(Move({0.0, 0.0}));
        h.Play(Click({0.0, 0.0}));
        h.Play(Move({60.0, 0.0}));
        h.Play(Click({60.0, 0.0}));
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        const auto* crane = dynamic_cast<const CTadiao*>(h.Drawing().Entities().front().get());
        ASSERT_NE(crane, nullptr);
        EXPECT_TRUE(crane->IsEqual(CTadiao({0.0, 0.0}, {60.0, 0.0}, 1.0)));
        EXPECT_NEAR(crane->mast.Width(), 20.0, 1e-9);
    }
}

// A repaint before the first click: the crane that click draws is still
// erased by the next move.
TEST(CraneTool, RepaintBeforeTheFirstClickLeavesNoCraneBehind)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateTadiao>());
    auto* tool = h.ToolAs<CCreateTadiao>();
    h.Play(Move({-20.0, -10.0}));
    h.Repaint();
    h.Play(Click({-20.0, -10.0}));
    h.Play(Move({30.0, 10.0}));
    EXPECT_TRUE(SameImage(FrontWithCraneErased(h, *tool), h.BackBuffer()));
}

TEST(CraneTool, ClicksWithoutMovesAndButtonsThatDoNothing)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateTadiao>());
    auto* tool = h.ToolAs<CCreateTadiao>();
    // No move yet: the clicks take (0, 0).
    h.Play(Click({30.0, 30.0}));
    h.Play(RightPress({30.0, 30.0}));
    h.Play(Key(VkEscape));
    EXPECT_FALSE(h.Finished());
    EXPECT_EQ(tool->clickCount, 1);
    h.Play(Click({40.0, 30.0}));
    ASSERT_TRUE(h.Finished());
    const auto* crane = dynamic_cast<const CTadiao*>(h.Drawing().Entities().front().get());
    ASSERT_NE(crane, nullptr);
    // Radius 0, facing +x.
    EXPECT_EQ(crane->jibTip, TPosition2D(0.0, 0.0));
    EXPECT_EQ(crane->counterweightCentre, TPosition2D(-30.0, 0.0));
}

}  // namespace
