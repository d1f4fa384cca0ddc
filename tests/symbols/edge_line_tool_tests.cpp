/*
 * Feeds scripted pointer events to the edge line tool through a ToolHarness, then reads back the
 * drawing, the selection and the tool's own vertex list. A left click enters a vertex and a right
 * press ends the entry: with two or more vertices it leaves one new CBYBreakLine in the drawing,
 * with fewer it leaves nothing. The tool has to be set on the harness before events are played.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "symbols/entities/edge_line.h"
#include "symbols/tools/create_by_break_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// A vertex: the pointer moved there, then a click.
std::vector<ToolEvent> Vertex(TPosition2D p)
{
    return {Move(p), Press(p), Release(p)};
}

void PlayVertices(ToolHarness& h, const std::vector<TPosition2D>& points)
{
    for (const TPosition2D& p : points)
        h.Play(Vertex(p));
}

TEST(EdgeLineTool, IsMadeByItsCommandId)
{
    const auto it = SymbolToolFactories().find(CmdCreateBYBreakLine);
    ASSERT_NE(it, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateBYBreakLine*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 17);
}

TEST(EdgeLineTool, TheRightButtonTurnsTheVerticesIntoAnEdgeLineAndSelectsIt)
{
    ToolHarness h;
    h.pressMarksModified = false;
    h.Drawing().AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{60, 60}, {80, 60}}));
    CEntity* before = h.Drawing().Entities().front().get();
    // An older entity is selected first, so the single selected entity found at the end shows that
    // the new line replaced the selection instead of joining it.
    h.Drawing().AddToSelection(before);
    h.SetTool(std::make_unique<CCreateBYBreakLine>());
    const std::vector<TPosition2D> points = {{-30.0, -10.0}, {10.0, -10.0}, {10.0, 25.0}};
    PlayVertices(h, points);
    // The pointer rests at (40, 25) without a click: this must not become a fourth vertex, and the
    // drawing still holds just the older entity.
    h.Play(Move({40.0, 25.0}));
    EXPECT_EQ(h.Drawing().GetCount(), 1);
    // Taken before the right press and read after it, so the tool object has to outlive its own
    // finish.
    auto* tool = h.ToolAs<CCreateBYBreakLine>();
    ASSERT_NE(tool, nullptr);
    h.Play(RightPress({40.0, 25.0}));
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(tool->vertices.empty());
    EXPECT_EQ(tool->clickCount, 0);
    ASSERT_EQ(h.Drawing().GetCount(), 2);
    const auto* line = dynamic_cast<const CBYBreakLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->VertexCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(line->vertices[std::size_t(i)] == points[std::size_t(i)]) << i;
    EXPECT_EQ(line->tickSpacing, 4.0);
    ASSERT_EQ(h.Selection().size(), 1u);
    EXPECT_EQ(h.Selection()[0], line);
    EXPECT_TRUE(h.Drawing().modified);
    EXPECT_FALSE(h.KeyInput().visible);
}

TEST(EdgeLineTool, FewerThanTwoVerticesMakeNothing)
{
    // Zero plays a bare move and one a single click; both must end with the tool finished and its
    // vertices cleared.
    for (const int count : {0, 1}) {
        ToolHarness h;
        h.pressMarksModified = false;
        h.SetTool(std::make_unique<CCreateBYBreakLine>());
        if (count == 1)
            PlayVertices(h, {{5.0, 5.0}});
        h.Play(Move({30.0, 5.0}));
        auto* tool = h.ToolAs<CCreateBYBreakLine>();
        ASSERT_NE(tool, nullptr);
        h.Play(RightPress());
        EXPECT_TRUE(h.Finished()) << count;
        EXPECT_TRUE(h.Drawing().IsEmpty()) << count;
        EXPECT_TRUE(tool->vertices.empty()) << count;
        EXPECT_FALSE(h.Drawing().modified) << count;
    }
}

// Vertex entry is the polyline tool's: the 45-degree constraint bends the
// second vertex onto the horizontal.
TEST(EdgeLineTool, EntersVerticesAsThePolylineToolDoes)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateBYBreakLine>());
    // (30, 1) lies about 2 degrees off the horizontal, so the nearest 45-degree direction is 0 and
    // y becomes 0.
    PlayVertices(h, {{0.0, 0.0}, {30.0, 1.0}});
    h.Play(RightPress());
    const auto* line = dynamic_cast<const CBYBreakLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->VertexCount(), 2);
    EXPECT_NEAR(line->vertices[1].y, 0.0, 1e-9);
}

}  // namespace
