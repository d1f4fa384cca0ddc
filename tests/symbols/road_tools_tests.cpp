// The road, junction and railway tools played through the tool harness.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/line.h"
#include "road_symbol_support.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/t_junction.h"
#include "symbols/tools/create_db_cross.h"
#include "symbols/tools/create_db_line_arc.h"
#include "symbols/tools/create_db_threefork.h"
#include "symbols/tools/create_tielu.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;
using namespace roadtests;

namespace {

// Each point becomes a full click, with the pointer moved there before the button goes down. The
// right click that ends the input is left to the caller.
std::vector<ToolEvent> Vertices(const Points& points)
{
    std::vector<ToolEvent> events;
    for (const TPosition2D& p : points) {
        events.push_back(Move(p, 1));  // Shift: no 45-degree bend
        events.push_back(Press(p, 1));
        events.push_back(Release(p, 1));
    }
    return events;
}

// Two separate clicks, not a drag: the button is released at the first corner before the pointer
// moves to the second.
std::vector<ToolEvent> Box(TPosition2D a, TPosition2D b)
{
    return {Move(a), Press(a), Release(a), Move(b), Press(b), Release(b)};
}

TEST(RoadTools, RegisteredUnderTheirCommands)
{
    const std::pair<int, std::int32_t> ids[] = {
        {CmdCreateDBLineArc, 38}, {CmdCreateDBCross, 39}, {CmdCreateDBThreefork, 40}, {CmdCreateTielu, 37}};
    for (const auto& [command, id] : ids) {
        const auto found = SymbolToolFactories().find(command);
        // Asserted rather than expected, because the iterator is dereferenced on the next line.
        ASSERT_NE(found, SymbolToolFactories().end()) << id;
        EXPECT_EQ(found->second(0)->GetId(), id);
    }
}

TEST(RoadTool, RightClickBuildsTheRoadAfterTheDialog)
{
    ToolHarness h;
    // A selected line is there beforehand, so the test can tell a selection that was replaced from
    // one that was added to. The drawing owns the line; the raw pointer only serves to select it.
    auto* other = new CLine(TPosition2D(-90, 90), TPosition2D(-80, 90));
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
    h.Drawing().AddToSelection(other);
    h.SetTool(std::make_unique<CCreateDBLineArc>());
    h.Play(Vertices({{-40.0, -20.0}, {10.0, -20.0}, {10.0, 30.0}}));
    h.Play(RightPress({30.0, 30.0}));

    ASSERT_TRUE(h.Finished());
    // Exactly one dialog, and below it is checked that the dialog was given the same object that
    // ends up in the drawing, not a copy.
    ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
    ASSERT_EQ(h.Drawing().Entities().size(), 2u);
    const auto* road = dynamic_cast<const CDBLineArc*>(h.Drawing().Entities().back().get());
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(h.Host().propertiesRequests[0].front(), road);
    // The right-click point is no vertex; corners at 8.
    ExpectVertices(road->vertices, {{-40, -20}, {2, -20}, {10, -20}, {10, -12}, {10, 30}});
    EXPECT_EQ(road->width, 8.0);
    ASSERT_EQ(h.Selection().size(), 1u);
    EXPECT_EQ(h.Selection().front(), road);
    EXPECT_TRUE(h.Drawing().modified);
}

TEST(RoadTool, FewClicksOrCancelLeaveTheDrawingAlone)
{
    {
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateDBLineArc>());
        // One point makes no line, so the tool ends without asking for properties or adding
        // anything.
        h.Play(Vertices({{-40.0, -20.0}}));
        h.Play(RightPress({30.0, 30.0}));
        EXPECT_TRUE(h.Finished());
        EXPECT_TRUE(h.Drawing().IsEmpty());
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
    }
    {
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateDBLineArc>());
        // Two points are the least that make a road; having no corner, it gets no tangent points.
        h.Play(Vertices({{-40.0, -20.0}, {10.0, -20.0}}));
        h.Host().propertiesAnswer = true;
        h.Play(RightPress());
        const auto* road = dynamic_cast<const CDBLineArc*>(h.Drawing().Entities().back().get());
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(road->VertexCount(), 2);  // straight
    }
    {
        ToolHarness h;
        auto* other = new CLine(TPosition2D(-90, 90), TPosition2D(-80, 90));
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
        h.Drawing().AddToSelection(other);
        h.SetTool(std::make_unique<CCreateDBLineArc>());
        // A refused dialog must undo everything: the drawing holds just the old line again, and
        // that line is still the only selected entity.
        h.Host().propertiesAnswer = false;
        h.Play(Vertices({{-40.0, -20.0}, {10.0, -20.0}}));
        h.Play(RightPress());
        EXPECT_TRUE(h.Finished());
        EXPECT_EQ(h.Drawing().Entities().size(), 1u);
        ASSERT_EQ(h.Selection().size(), 1u);
        EXPECT_EQ(h.Selection().front(), other);
    }
}

// The tool is given as a function because each case needs a new one. The type code is listed since
// T-junctions also pass the cast to CDBCross, so the cast alone can't tell the two kinds apart.
struct JunctionCase {
    const char* name;
    std::function<std::unique_ptr<CCommand>()> make;
    TPosition2D a, b;
    Points expected;
    int typeId;
};

TEST(JunctionTools, TwoCornersGiveTheJunctionAfterTheDialog)
{
    // The crossroad's vertices are left, top, centre, right and bottom, taken from the middles of
    // the box's sides, so the order of the two clicks doesn't matter. The T-junction's are the
    // through road's two ends, the joint and the foot of the side road. Its through road lies 8
    // below the top edge: 30 - 8 = 22, and in the flat box 5 - 8 = -3.
    const JunctionCase cases[] = {
        {"crossroad", [] { return std::make_unique<CCreateDBCross>(); }, {-40, 30}, {40, -30},
         {{-40, 0}, {0, 30}, {0, 0}, {40, 0}, {0, -30}}, EtDBCross},
        {"crossroad dragged backwards", [] { return std::make_unique<CCreateDBCross>(); }, {40, -30}, {-40, 30},
         {{-40, 0}, {0, 30}, {0, 0}, {40, 0}, {0, -30}}, EtDBCross},
        {"T-junction", [] { return std::make_unique<CCreateDBThreefork>(); }, {-40, 30}, {40, -30},
         {{-40, 22}, {40, 22}, {0, 22}, {0, -30}}, EtDBThreefork},
        // Less than 8 high: the through road runs below the bottom edge.
        {"flat T-junction", [] { return std::make_unique<CCreateDBThreefork>(); }, {-40, 5}, {40, 0},
         {{-40, -3}, {40, -3}, {0, -3}, {0, 0}}, EtDBThreefork},
    };
    for (const JunctionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.SetTool(c.make());
        h.Play(Box(c.a, c.b));
        ASSERT_TRUE(h.Finished());
        // The second click alone opens the dialog; no right click is needed as it is for the road.
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Drawing().Entities().size(), 1u);
        const auto* junction = dynamic_cast<const CDBCross*>(h.Drawing().Entities().front().get());
        ASSERT_NE(junction, nullptr);
        EXPECT_EQ(junction->GetTypeId(), c.typeId);
        ExpectVertices(junction->vertices, c.expected);
        EXPECT_EQ(junction->width, 8.0);
        EXPECT_EQ(junction->cornerDistance, 8.0);
        ASSERT_EQ(h.Selection().size(), 1u);
        EXPECT_EQ(h.Selection().front(), junction);
    }
}

TEST(JunctionTools, CancelAndRightClickMakeNothing)
{
    for (const bool threefork : {false, true}) {
        SCOPED_TRACE(threefork);
        // The return type is spelled out because the two branches return pointers to different
        // classes, and a lambda can't deduce one common type from them.
        const auto make = [threefork]() -> std::unique_ptr<CCommand> {
            if (threefork)
                return std::make_unique<CCreateDBThreefork>();
            return std::make_unique<CCreateDBCross>();
        };
        ToolHarness cancelled;
        cancelled.Host().propertiesAnswer = false;
        cancelled.SetTool(make());
        cancelled.Play(Box({-40, 30}, {40, -30}));
        EXPECT_TRUE(cancelled.Finished());
        // The dialog did come up, so the empty drawing is due to its answer and not to a tool that
        // stopped early.
        EXPECT_EQ(cancelled.Host().propertiesRequests.size(), 1u);
        EXPECT_TRUE(cancelled.Drawing().IsEmpty());
        EXPECT_TRUE(cancelled.Selection().empty());

        ToolHarness right;
        right.SetTool(make());
        // The right button comes where the second corner would have been clicked, so the tool ends
        // before it has a box and no dialog is asked for.
        right.Play({Move({-40, 30}), Press({-40, 30}), Release({-40, 30}), Move({40, -30}), RightPress({40, -30})});
        EXPECT_TRUE(right.Finished());
        EXPECT_TRUE(right.Drawing().IsEmpty());
        EXPECT_TRUE(right.Host().propertiesRequests.empty());
    }
}

TEST(RailwayTool, RightClickAddsTheRailwayWithoutADialog)
{
    ToolHarness h;
    auto* other = new CLine(TPosition2D(-90, 90), TPosition2D(-80, 90));
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
    h.Drawing().AddToSelection(other);
    h.SetTool(std::make_unique<CCreateTielu>());
    h.Play(Vertices({{-40.0, -20.0}, {10.0, -20.0}, {10.0, 30.0}}));
    h.Play(RightPress({30.0, 30.0}));
    ASSERT_TRUE(h.Finished());
    // Unlike the road, the railway goes straight into the drawing with its default width and
    // segment length.
    EXPECT_TRUE(h.Host().propertiesRequests.empty());
    ASSERT_EQ(h.Drawing().Entities().size(), 2u);
    const auto* rail = dynamic_cast<const CTielu*>(h.Drawing().Entities().back().get());
    ASSERT_NE(rail, nullptr);
    // The clicked points are kept as they are; a bend gets no tangent points. The right-click
    // point is left out here too.
    ExpectVertices(rail->vertices, {{-40, -20}, {10, -20}, {10, 30}});
    EXPECT_EQ(rail->width, 1.5);
    EXPECT_EQ(rail->segmentLength, 6.0);
    ASSERT_EQ(h.Selection().size(), 1u);
    EXPECT_EQ(h.Selection().front(), rail);
    EXPECT_FALSE(h.HintVisible());

    // A single point ends the tool with nothing added, as with the road.
    ToolHarness one;
    one.SetTool(std::make_unique<CCreateTielu>());
    one.Play(Vertices({{-40.0, -20.0}}));
    one.Play(RightPress());
    EXPECT_TRUE(one.Finished());
    EXPECT_TRUE(one.Drawing().IsEmpty());
}

}  // namespace
