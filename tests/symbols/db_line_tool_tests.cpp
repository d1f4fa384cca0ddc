#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/edit_operations.h"
#include "entity/line.h"
#include "symbols/entities/double_line.h"
#include "symbols/tools/create_db_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

using Points = std::vector<TPosition2D>;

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

void ExpectVertices(const CBreakLine& line, const Points& expected)
{
    ASSERT_EQ(line.VertexCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(line.vertices[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(line.vertices[i].y, expected[i].y, 1e-9) << i;
    }
}

TEST(ParallelLineTool, IsRegisteredUnderItsCommand)
{
    const auto found = SymbolToolFactories().find(CmdCreateDBline);
    ASSERT_NE(found, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = found->second(0);
    ASSERT_NE(dynamic_cast<CCreateDBline*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 9);
}

TEST(ParallelLineTool, OkAddsTheDoubleLineAsTheOnlySelection)
{
    ToolHarness h;
    auto* other = new CLine(TPosition2D(-90, 90), TPosition2D(-80, 90));
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
    h.Drawing().AddToSelection(other);
    h.SetTool(std::make_unique<CCreateDBline>());
    const Points centre{{-40.0, -20.0}, {10.0, -20.0}, {10.0, 30.0}};
    h.Play(Vertices(centre));
    h.Play(RightPress({70.0, 70.0}));

    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(h.Drawing().Entities().size(), 2u);
    const auto* wall = dynamic_cast<const CDBbreakLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(wall, nullptr);
    ExpectVertices(*wall, centre);
    EXPECT_EQ(wall->GetTypeId(), 22);
    EXPECT_EQ(wall->width, 2.0);
    EXPECT_TRUE(wall->startCap && wall->endCap);
    EXPECT_FALSE(wall->closed);
    // The dialog was shown on the new entity alone, before it was added.
    ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
    ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
    EXPECT_EQ(h.Host().propertiesRequests[0][0], wall);
    EXPECT_EQ(h.Selection(), TEntityList{const_cast<CDBbreakLine*>(wall)});
    EXPECT_TRUE(h.Drawing().modified);
    EXPECT_FALSE(h.HintVisible());
    EXPECT_FALSE(h.KeyInput().visible);
}

TEST(ParallelLineTool, CancelOrTooFewVerticesAddNothingButEndTheTool)
{
    struct Case {
        const char* what;
        Points clicks;
        bool answer;
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"cancelled", {{0.0, 0.0}, {30.0, 0.0}}, false, 1},
        {"one vertex", {{0.0, 0.0}}, true, 0},
        {"no vertex", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHarness h;
        h.Host().propertiesAnswer = c.answer;
        h.SetTool(std::make_unique<CCreateDBline>());
        h.Play(Vertices(c.clicks));
        h.Play(RightPress());
        EXPECT_TRUE(h.Finished());
        EXPECT_TRUE(h.Drawing().IsEmpty());
        EXPECT_EQ(h.Host().propertiesRequests.size(), c.dialogs);
        EXPECT_FALSE(h.HintVisible());
    }
}

TEST(ParallelLineTool, TypedSegmentsBecomeVerticesToo)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateDBline>());
    h.Play(Vertices({{0.0, 0.0}}));
    h.Play(Type(QStringLiteral("25")));
    h.Play(Key(13));
    h.Play(Type(QStringLiteral("90")));
    h.Play(Key(13));
    h.Play(RightPress());
    ASSERT_EQ(h.Drawing().Entities().size(), 1u);
    const auto* wall = dynamic_cast<const CDBbreakLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(wall, nullptr);
    ExpectVertices(*wall, {{0.0, 0.0}, {0.0, 25.0}});
}

TEST(ParallelLineTool, CloseSetsTheFlagOfSelectedParallelLines)
{
    Tpmtgra drawing;
    auto* wall = new CDBbreakLine(Points{{0, 0}, {10, 0}, {10, 10}});
    drawing.AddEntity(std::unique_ptr<CEntity>(wall));
    drawing.AddToSelection(wall);
    drawing.SetModified(false);
    EXPECT_TRUE(edit::CloseSelected(drawing));
    EXPECT_TRUE(wall->closed);
    EXPECT_TRUE(drawing.modified);
    ASSERT_EQ(drawing.Entities().size(), 1u);  // closed in place, not replaced
    EXPECT_EQ(drawing.Selection(), TEntityList{wall});
    drawing.SetModified(false);
    EXPECT_FALSE(edit::CloseSelected(drawing));
    EXPECT_FALSE(drawing.modified);
}

}  // namespace
