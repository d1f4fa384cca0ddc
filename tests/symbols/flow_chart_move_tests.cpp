#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "command/move.h"
#include "entity/entity_factory.h"
#include "entity/polyline.h"
#include "platform/font_value.h"
#include "symbols/entities/flow_chart.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// The select tool dragging flowchart boxes: connector ends on the box's
// connection points follow it.
class FlowChartMoveTest : public ::testing::Test {
protected:
    FlowChartMoveTest() : h(400, 300)
    {
        h.SetReplacement([] { return std::make_unique<CMove>(); });
        h.SetTool(std::make_unique<CMove>());
        platform::FontValue font;
        font.SetSize(12);
        box = new CFlowChart(CRectangle(TPosition2D(0, 50), TPosition2D(100, 0)), 0, QStringList{}, font);
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(box));
    }

    std::unique_ptr<CEntity> MakeConnector(std::vector<TPosition2D> points)
    {
        auto line = std::make_unique<CBreakLine>(std::move(points));
        line->SetTypeId(EtFlowLine);
        return line;
    }

    CBreakLine* AddConnector(std::vector<TPosition2D> points)
    {
        auto* line = static_cast<CBreakLine*>(MakeConnector(std::move(points)).release());
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(line));
        return line;
    }

    ToolHarness h;
    CFlowChart* box = nullptr;
};

TEST_F(FlowChartMoveTest, WholeMoveDragsTheUnselectedConnectorEnds)
{
    CBreakLine* right = AddConnector({{100, 25}, {160, 25}});
    CBreakLine* top = AddConnector({{50, 90}, {50, 50}});
    CBreakLine* selected = AddConnector({{0, 25}, {-40, 25}});
    h.Drawing().AddToSelection(box);
    h.Drawing().AddToSelection(selected);
    h.Play({Move({0.0, 40.0}), Press({0.0, 40.0}), Move({10.0, 33.0}), Move({20.0, 26.0}),
            Release({20.0, 26.0})});
    ASSERT_TRUE(h.Finished());
    const TPosition2D offset = box->p1 - TPosition2D(0, 50);
    ASSERT_GT(offset.DistanceTo(TPosition2D(0, 0)), 5.0);
    EXPECT_EQ(right->vertices.front(), TPosition2D(100, 25) + offset);
    EXPECT_EQ(right->vertices.back(), TPosition2D(160, 25));
    EXPECT_EQ(top->vertices.back(), TPosition2D(50, 50) + offset);
    // A selected connector moves with the selection, once.
    EXPECT_EQ(selected->vertices.front(), TPosition2D(0, 25) + offset);
    EXPECT_EQ(selected->vertices.back(), TPosition2D(-40, 25) + offset);
}

TEST_F(FlowChartMoveTest, SideDragResizesAndKeepsConnections)
{
    CBreakLine* right = AddConnector({{100, 25}, {160, 25}});
    CBreakLine* top = AddConnector({{50, 90}, {50, 50}});
    CBreakLine* left = AddConnector({{-40, 25}, {0, 25}});
    h.Drawing().AddToSelection(box);
    h.Play({Move({100.0, 25.0}), Press({100.0, 25.0}), Move({115.0, 25.0}), Move({130.0, 25.0}),
            Release({130.0, 25.0})});
    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(box->p4, TPosition2D(130, 50));
    EXPECT_EQ(right->vertices.front(), TPosition2D(130, 25));
    EXPECT_EQ(top->vertices.back(), TPosition2D(65, 50));
    EXPECT_EQ(left->vertices.back(), TPosition2D(0, 25));
}

TEST_F(FlowChartMoveTest, ADraggedBoxLinesUpItsCentreWithAnotherBox)
{
    platform::FontValue font;
    font.SetSize(12);
    auto* small = new CFlowChart(CRectangle(TPosition2D(-40, 10), TPosition2D(-20, 0)), 2, QStringList{}, font);
    auto* other = new CFlowChart(CRectangle(TPosition2D(10, 30), TPosition2D(30, 20)), 0, QStringList{}, font);
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(small));
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
    h.Drawing().AddToSelection(small);
    // The centre would pass 0.7 mm left of the other box's centre line.
    h.Play({Move({-40.0, 8.0}), Press({-40.0, 8.0}), Move({-10.0, 8.2}), Move({9.3, 8.2}), Release({9.3, 8.2})});
    ASSERT_TRUE(h.Finished());
    EXPECT_NEAR(small->Centre().x, 20.0, 1e-9);
    EXPECT_NEAR(small->Centre().y, 5.2, 1e-9);

    // Far from any centre line the box goes where it is dragged.
    h.Drawing().ClearSelection();
    h.Drawing().AddToSelection(small);
    h.Play({Move({10.0, 8.0}), Press({10.0, 8.0}), Move({0.0, -10.0}), Move({-10.0, -25.0}), Release({-10.0, -25.0})});
    EXPECT_NEAR(small->Centre().x, 0.0, 1e-9);
    EXPECT_NEAR(small->Centre().y, -27.8, 1e-9);
}

}  // namespace
