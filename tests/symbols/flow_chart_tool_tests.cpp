/*
 * Plays mouse events into the box tool through a harness and checks what is left in the drawing,
 * the selection and the recorded property requests. The tool comes from the symbol tool table,
 * takes one corner by a click and finishes on the press for the opposite corner, when the host is
 * asked about properties. The host's answer decides whether the box stays. A right press ends the
 * tool at either stage without asking the host.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "command/move.h"
#include "entity/line.h"
#include "platform/font_value.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/tools/create_flow_chart.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// Going through the table instead of naming the tool class means a wrong registration under
// CmdCreateFlowChart fails these tests too. The shape kind is handed to the factory and must come
// back later in the box's shapeKind.
std::unique_ptr<CCommand> MadeByTheTable(int shapeKind)
{
    const auto found = SymbolToolFactories().find(CmdCreateFlowChart);
    EXPECT_NE(found, SymbolToolFactories().end());
    return found->second(shapeKind);
}

void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(FlowChartTool, OkAppendsTheBoxOfTheButtonsShapeAsTheOnlySelection)
{
    // The corners are pressed in all four diagonal orders, yet the expected p1 to p4 below are the
    // same. Shape 1 presses (30, -10) first and p1 must still be the top left (-10, 20).
    const struct {
        int shape;
        TPosition2D a, b;
    } cases[] = {
        {0, {-10.0, 20.0}, {30.0, -10.0}},
        {1, {30.0, -10.0}, {-10.0, 20.0}},  // bottom right first
        {2, {30.0, 20.0}, {-10.0, -10.0}},
        {3, {-10.0, -10.0}, {30.0, 20.0}},
        {4, {-10.0, 20.0}, {30.0, -10.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape);
        ToolHarness h;
        // The drawing takes ownership on the next line; the raw pointer is kept only to select the
        // line.
        auto* earlier = new CLine(TPosition2D(0, 0), TPosition2D(5, 5));
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(earlier));
        h.Drawing().AddToSelection(earlier);
        h.SetTool(MadeByTheTable(c.shape));
        ASSERT_EQ(h.Tool()->GetId(), 21);
        // The hint measures the rubber box: 30 - (-10) = 40 long and 20 - (-10) = 30 wide. The
        // host must not have been asked yet, because the second corner is still open.
        h.Play({Press(c.a), Release(c.a), Move(c.b)});
        EXPECT_EQ(h.HintText(), QStringLiteral("长：40.00 ，宽：30.00 "));
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
        h.Play(Press(c.b));
        ASSERT_TRUE(h.Finished());
        EXPECT_EQ(h.Tool()->clickCount, 0);
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        auto* box = dynamic_cast<CFlowChart*>(h.Host().propertiesRequests[0][0]);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->shapeKind, c.shape);
        // Two entities are the earlier line and the box. The box must come last and replace the
        // line in the selection, not join it.
        ASSERT_EQ(h.Drawing().GetCount(), 2);
        EXPECT_EQ(h.Drawing().Entities().back().get(), box);
        EXPECT_EQ(h.Selection(), TEntityList{box});
        ExpectPoint(box->p1, {-10.0, 20.0});
        ExpectPoint(box->p2, {30.0, -10.0});
        ExpectPoint(box->p3, {-10.0, -10.0});
        ExpectPoint(box->p4, {30.0, 20.0});
        EXPECT_EQ(box->lines, QStringList{QStringLiteral("文本")});
        EXPECT_EQ(box->font->name, QStringLiteral("宋体"));
        EXPECT_EQ(box->font->Size(), 12);
        EXPECT_EQ(box->GetAlignment(), 1);
        EXPECT_TRUE(h.Drawing().modified);
    }
}

TEST(FlowChartTool, CancelLeavesTheDrawingAndItsSelection)
{
    ToolHarness h;
    // Supplies the tool that takes over once the box tool finishes, which the last check relies
    // on.
    h.SetReplacement([] { return std::make_unique<CMove>(); });
    auto* earlier = new CLine(TPosition2D(0, 0), TPosition2D(5, 5));
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(earlier));
    h.Drawing().AddToSelection(earlier);
    // The host now refuses the properties. One request is still recorded, so the refusal comes
    // after the question, and the count stays at the one earlier line.
    h.Host().propertiesAnswer = false;
    h.SetTool(MadeByTheTable(2));
    h.Play(Click({0.0, 0.0}));
    h.Play(Press({40.0, 30.0}));
    EXPECT_TRUE(h.Finished());
    EXPECT_EQ(h.Host().propertiesRequests.size(), 1u);
    EXPECT_EQ(h.Drawing().GetCount(), 1);
    EXPECT_EQ(h.Selection(), TEntityList{earlier});
    // The next click belongs to the select tool.
    EXPECT_EQ(h.Tool()->GetId(), CmdMove);
}

TEST(FlowChartTool, BothClicksOnOnePointGiveABoxOfNoSize)
{
    ToolHarness h;
    h.SetTool(MadeByTheTable(0));
    // Equal corners are not rejected: the box is still added, with zero width and height.
    h.Play(Click({12.0, 7.0}));
    h.Play(Press({12.0, 7.0}));
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    const auto* box = dynamic_cast<const CFlowChart*>(h.Drawing().Entities().front().get());
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->Width(), 0.0);
    EXPECT_DOUBLE_EQ(box->Height(), 0.0);
}

TEST(FlowChartTool, RightClickEndsWithoutABox)
{
    // Covers a right press before any corner is set and one while the rubber box is being
    // stretched.
    for (const bool afterFirstCorner : {false, true}) {
        SCOPED_TRACE(afterFirstCorner);
        ToolHarness h;
        h.SetTool(MadeByTheTable(3));
        if (afterFirstCorner)
            h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({20.0, 20.0})});
        h.Play(RightPress());
        EXPECT_TRUE(h.Finished());
        EXPECT_TRUE(h.Drawing().IsEmpty());
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
    }
}

}  // namespace
