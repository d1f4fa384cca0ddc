#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "command/move.h"
#include "entity/line.h"
#include "platform/font_value.h"
#include "platform/screen_cursor.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"
#include "symbols/tools/create_flow_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

using Points = std::vector<TPosition2D>;

void ExpectRoute(const Points& actual, const Points& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "vertex " << i;
    }
}

CFlowChart* AddBox(Tpmtgra& drawing, TPosition2D topLeft, TPosition2D bottomRight, int shape = 0)
{
    platform::FontValue font;
    font.SetSize(12);
    auto* box = new CFlowChart(CRectangle(topLeft, bottomRight), shape, QStringList{}, font);
    drawing.AddEntity(std::unique_ptr<CEntity>(box));
    return box;
}

class FlowLineToolTest : public ::testing::Test {
protected:
    FlowLineToolTest() : h(400, 300)
    {
        const auto found = SymbolToolFactories().find(CmdCreateFlowLine);
        EXPECT_NE(found, SymbolToolFactories().end());
        h.SetTool(found->second(0));
    }

    CCreateFlowLine* Tool() { return h.ToolAs<CCreateFlowLine>(); }
    // One millimetre of the harness view in device pixels.
    double Pixels(double mm) { return h.DeviceOf(TPosition2D(mm, 0.0)).x - h.DeviceOf(TPosition2D(0, 0)).x; }

    ToolHarness h;
};

TEST_F(FlowLineToolTest, RouteFromABoxRunsOrthogonally)
{
    // The right connection point of the box is (40, 25) in the drawing.
    AddBox(h.Drawing(), {0.0, 35.0}, {40.0, 15.0});
    ASSERT_EQ(Tool()->GetId(), 22);
    h.Play({Move({40.2, 25.1}), Press({40.2, 25.1}), Release({40.2, 25.1})});
    ExpectRoute(Tool()->vertices, {{40, 25}});
    h.Play(Move({48.0, 27.0}));
    ExpectRoute({Tool()->cursorPoint}, {{48, 25}});  // horizontal
    h.Play({Press({48.0, 27.0}), Release({48.0, 27.0}), Move({47.0, -20.0})});
    ExpectRoute({Tool()->cursorPoint}, {{48, -20}});  // vertical
    h.Play({Press({47.0, -20.0}), Release({47.0, -20.0})});
    // No hint and no typed input in this tool.
    EXPECT_TRUE(h.HintText().isEmpty());
    EXPECT_FALSE(h.KeyInput().visible);
    h.Play(RightPress());
    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(h.Drawing().GetCount(), 2);
    auto* line = dynamic_cast<CFlowLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(line, nullptr);
    ExpectRoute(line->vertices, {{40, 25}, {48, 25}, {48, -20}});
    // The new connector is drawn, not selected.
    EXPECT_TRUE(h.Selection().empty());
    EXPECT_TRUE(h.Drawing().modified);
}

TEST_F(FlowLineToolTest, ClicksKeepThePreviousCornerOrthogonal)
{
    // Points placed straight by moves (no snapping targets but the route).
    const struct {
        const char* name;
        Points route;     // the vertices before the click
        TPosition2D next; // the rubber end at the click
        Points expected;
    } cases[] = {
        {"straight on", {{0, 0}, {10, 0}}, {25, 0}, {{0, 0}, {25, 0}}},
        {"snapped off the constraint", {{0, 0}, {10, 0}}, {30, 40}, {{0, 0}, {30, 0}, {30, 40}}},
        {"vertical last segment", {{0, 0}, {0, 10}}, {-20, 30}, {{0, 0}, {0, 30}, {-20, 30}}},
        {"second click: nothing adjusted", {{0, 0}}, {30, 40}, {{0, 0}, {30, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCreateFlowLine tool;
        tool.vertices = c.route;
        tool.clickCount = int(c.route.size());
        tool.lastVertex = c.route.back();
        tool.cursorPoint = c.next;
        TDrawMode view = h.View();
        TPosition2D ignored(999, 999);
        tool.LButtonDown(view, &h.Drawing(), 0, ignored);
        ExpectRoute(tool.vertices, c.expected);
        EXPECT_EQ(tool.lastVertex, c.next);
    }
}

TEST_F(FlowLineToolTest, RightAngleConstraint)
{
    CCreateFlowLine tool;
    tool.lastVertex = TPosition2D(10, 10);
    const struct {
        TPosition2D in, out;
        bool bent;
    } cases[] = {
        {{30, 14}, {30, 10}, true},    // horizontal, right
        {{-5, 2}, {-5, 10}, true},     // horizontal, left
        {{12, 40}, {10, 40}, true},    // vertical, up
        {{8, -30}, {10, -30}, true},   // vertical, down
        {{40, 9}, {40, 10}, true},     // just below the axis: near 2 pi
        {{20, 20}, {20, 20}, false},   // exactly 45 degrees: no direction
        {{10, 10}, {10, 10}, true},    // on lastVertex: horizontal
    };
    for (const auto& c : cases) {
        TPosition2D p = c.in;
        EXPECT_EQ(tool.SnapToRightAngle(p), c.bent) << c.in.x << "," << c.in.y;
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

TEST_F(FlowLineToolTest, SnapsToConnectionPointsOnlyNearThem)
{
    // Top side y = 35 from x = 0 to 40: connection point (20, 35).
    AddBox(h.Drawing(), {0.0, 35.0}, {40.0, 15.0}, 2);
    CCreateFlowLine* tool = Tool();
    TDrawMode view = h.View();
    const double aperture = 3.5 / Pixels(1.0);  // the pick aperture in millimetres

    // On the side, far from its midpoint: the mark shows the midpoint, the
    // point stays, the cursor is the plain one.
    TPosition2D p(28, 35);
    EXPECT_FALSE(tool->SnapToKeyPoint(view, &h.Drawing(), p));
    EXPECT_EQ(p, TPosition2D(28, 35));
    EXPECT_TRUE(tool->snapMarkWanted);
    EXPECT_EQ(tool->snapPoint, TPosition2D(20, 35));
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::CursorArrow);

    // Within the aperture of the midpoint: the point jumps there.
    p = TPosition2D(20 + aperture * 0.6, 35.0);
    EXPECT_TRUE(tool->SnapToKeyPoint(view, &h.Drawing(), p));
    EXPECT_EQ(p, TPosition2D(20, 35));
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::CursorSnapKeyPoint);

    // A corner of the box is a grip.
    p = TPosition2D(0.2, 15.1);
    EXPECT_TRUE(tool->SnapToKeyPoint(view, &h.Drawing(), p));
    EXPECT_EQ(p, TPosition2D(0, 15));

    // Other entities' segments give no midpoint, only their grips.
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-40, -20), TPosition2D(0, -20)));
    p = TPosition2D(-20.1, -20.0);
    EXPECT_FALSE(tool->SnapToKeyPoint(view, &h.Drawing(), p));
    EXPECT_FALSE(tool->snapMarkWanted);
}

TEST_F(FlowLineToolTest, ModifiersChangeNothingAndShortRoutesMakeNothing)
{
    h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Release({0.0, 0.0}), Move({30.0, 12.0}, 1)});
    ExpectRoute({Tool()->cursorPoint}, {{30, 0}});
    h.Play(Move({30.0, 12.0}, 2));
    ExpectRoute({Tool()->cursorPoint}, {{30, 0}});
    h.Play(RightPress());
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Drawing().IsEmpty());

    ToolHarness g(400, 300);
    g.SetTool(std::make_unique<CCreateFlowLine>());
    g.Play(RightPress());
    EXPECT_TRUE(g.Finished());
    EXPECT_TRUE(g.Drawing().IsEmpty());
}

TEST(FlowChartConnectors, AnAttachedRouteStaysOrthogonalWhenTheBoxMoves)
{
    platform::ImageCanvas canvas(400, 300);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 200, 150, 0, 0);
    Tpmtgra drawing;
    CFlowChart* box = AddBox(drawing, {0.0, 50.0}, {100.0, 0.0}, 3);
    CFlowLine route(Points{{100, 25}, {130, 25}, {130, 60}});
    CFlowLine straight(Points{{50, 0}, {50, -40}});
    box->DragConnectors(TEntityList{&route, &straight}, TPosition2D(10, 10), TPosition2D(30, 0), 2, mode);
    ExpectRoute(route.vertices, {{120, 15}, {130, 15}, {130, 60}});
    // A two-vertex connector only moves its end: it may turn slanted.
    ExpectRoute(straight.vertices, {{70, -10}, {50, -40}});
}

TEST(FlowLineToolSelect, ADraggedConnectorEndSnapsOntoAConnectionPoint)
{
    ToolHarness h(400, 300);
    h.SetReplacement([] { return std::make_unique<CMove>(); });
    h.SetTool(std::make_unique<CMove>());
    CFlowChart* box = AddBox(h.Drawing(), {0.0, 35.0}, {40.0, 15.0});
    auto* line = new CFlowLine(Points{{-30, 10}, {-10, 10}, {-10, 25}});
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(line));
    h.Drawing().AddToSelection(line);
    // The last end dragged near the box's left connection point (0, 25).
    h.Play({Move({-10.0, 25.0}), Press({-10.0, 25.0}), Move({-5.0, 25.3}), Move({-0.3, 25.2}),
            Release({-0.3, 25.2})});
    ASSERT_TRUE(h.Finished());
    EXPECT_EQ(line->vertices.back().x, 0.0);
    EXPECT_EQ(line->vertices.back().y, 25.0);
    // Now attached: moving the box takes the end along.
    h.Drawing().ClearSelection();
    h.Drawing().AddToSelection(box);
    h.Play({Move({30.0, 35.0}), Press({30.0, 35.0}), Move({30.0, 37.0}), Move({30.0, 39.0}), Release({30.0, 39.0})});
    const TPosition2D moved = box->SideMidPoint(FlowSideLeft);
    ASSERT_GT(moved.DistanceTo(TPosition2D(0, 25)), 1.0);
    EXPECT_EQ(line->vertices.back(), moved);
}

}  // namespace
