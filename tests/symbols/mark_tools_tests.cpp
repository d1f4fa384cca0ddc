/*
 * Drives the mark-drawing tools through a harness with scripted mouse events and checks what
 * reaches the drawing, the selection and the property dialog. The elevation and axis tools share
 * one parameterised suite fed from kTools, because both take two clicks and add the mark only once
 * the dialog is accepted. The lettered-line tool collects vertices until a right click and has its
 * own tests, since it adds the line first and keeps it whatever the dialog answers. The harness
 * host records dialog requests and supplies the answer, which has to be set before the events are
 * played.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "entity/line.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/tools/create_axis_line.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/tools/create_lettered_line.h"
#include "symbols/tools/create_elevation_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// The tools that take two clicks like the line tool and then ask the
// property dialog about the new mark.
struct TwoClickTool {
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // characters googletest accepts there.
    const char* name;
    int id;
    std::function<std::unique_ptr<CCommand>()> make;
    std::function<bool(const CEntity*)> isMark;
};

const TwoClickTool kTools[] = {
    {"elevation", CmdCreateBiaoGaoLine, [] { return std::make_unique<CCreateBiaoGaoLine>(); },
     [](const CEntity* e) { return dynamic_cast<const CBiaoGaoLine*>(e) != nullptr; }},
    {"axis", CmdCreateZhouXian, [] { return std::make_unique<CCreateZhouXian>(); },
     [](const CEntity* e) { return dynamic_cast<const CZhouXian*>(e) != nullptr; }},
};

// Found by googletest through argument-dependent lookup; without it a failing parameter would be
// printed as a dump of its bytes.
void PrintTo(const TwoClickTool& t, std::ostream* os)
{
    *os << t.name;
}

class TwoClickMarkTool : public testing::TestWithParam<TwoClickTool> {};

TEST_P(TwoClickMarkTool, RegisteredUnderItsId)
{
    const TwoClickTool& t = GetParam();
    const auto found = SymbolToolFactories().find(t.id);
    // Has to be fatal, because the next step dereferences the iterator.
    ASSERT_NE(found, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = found->second(0);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetId(), t.id);
    EXPECT_EQ(t.make()->GetId(), t.id);
}

TEST_P(TwoClickMarkTool, OkAddsTheMarkTheDialogWasShownAlone)
{
    const TwoClickTool& t = GetParam();
    ToolHarness h;
    // Cleared in the tests here that go on to check the drawing's modified flag, so that the flag
    // tells what the tool did.
    h.pressMarksModified = false;
    h.SetTool(t.make());
    // 1.4 degrees off the horizontal: turned onto it.
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({20.0, 0.5})});
    // After the first click and the move nothing has been asked yet; the dialog belongs to the
    // second press.
    EXPECT_TRUE(h.Host().propertiesRequests.empty());
    EXPECT_FALSE(h.Finished());
    h.Play(Press({20.0, 0.5}));
    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
    ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    const CEntity* mark = h.Drawing().Entities().front().get();
    // Compares addresses: the dialog was given the very object that ends up in the drawing, not a
    // copy, so edits made there reach the stored mark.
    EXPECT_EQ(h.Host().propertiesRequests[0][0], mark);
    EXPECT_TRUE(t.isMark(mark));
    const auto* line = dynamic_cast<const CLine*>(mark);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start, TPosition2D(0.0, 0.0));
    // The tolerance tells a projection from a turn that keeps the length: the pointer is
    // sqrt(400.25) = 20.00625 from the start, so a turn would miss 20 by far more than 1e-6.
    EXPECT_NEAR(line->end.x, 20.0, 1e-6);  // the foot on the horizontal
    EXPECT_NEAR(line->end.y, 0.0, 1e-9);
    EXPECT_EQ(h.Selection(), TEntityList{const_cast<CEntity*>(mark)});
    EXPECT_TRUE(h.Drawing().modified);
    EXPECT_FALSE(h.HintVisible());
}

TEST_P(TwoClickMarkTool, CancelAddsNothingAndStillFinishes)
{
    const TwoClickTool& t = GetParam();
    ToolHarness h;
    h.pressMarksModified = false;
    // Makes the host answer the dialog with a refusal; the request is still counted, but the mark
    // must not reach the drawing.
    h.Host().propertiesAnswer = false;
    h.SetTool(t.make());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({30.0, 10.0}), Press({30.0, 10.0})});
    EXPECT_TRUE(h.Finished());
    EXPECT_EQ(h.Host().propertiesRequests.size(), 1u);
    EXPECT_EQ(h.Drawing().GetCount(), 0);
    EXPECT_TRUE(h.Selection().empty());
    EXPECT_FALSE(h.Drawing().modified);
}

TEST_P(TwoClickMarkTool, ModifierKeepsTheAngleButAKeyPointStillWins)
{
    const TwoClickTool& t = GetParam();
    // A slope of 3 degrees, near enough to the horizontal to be turned. At x = 20 it puts the
    // pointer at y = 1.048, well apart from the turned result of 0.
    const double t3 = std::tan(3.0 * PI / 180.0);
    struct Case {
        const char* name;
        TPosition2D pointer;
        int modifier;
        TPosition2D end;
    };
    // The pointer (40.2, 40.7) lies at about 45.4 degrees, so the diagonal would attract it too.
    // It is also 0.36 away from the line end (40, 41), and that point has to win with and without
    // Shift.
    const Case cases[] = {
        {"no modifier turns", {20.0, 20.0 * t3}, 0, {20.0, 0.0}},
        {"Shift keeps", {20.0, 20.0 * t3}, 1, {20.0, 20.0 * t3}},
        {"Ctrl keeps", {20.0, 20.0 * t3}, 2, {20.0, 20.0 * t3}},
        {"key point beats the diagonal", {40.2, 40.7}, 0, {40.0, 41.0}},
        {"key point with Shift", {40.2, 40.7}, 1, {40.0, 41.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(40.0, 41.0), TPosition2D(80.0, 41.0)));
        h.SetTool(t.make());
        h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move(c.pointer, c.modifier), Press(c.pointer, c.modifier)});
        // The plain line that offers the key point is already there, so the new mark is the second
        // entity and the last in the list.
        ASSERT_EQ(h.Drawing().GetCount(), 2);
        const auto* line = dynamic_cast<const CLine*>(h.Drawing().Entities().back().get());
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(t.isMark(line));
        EXPECT_NEAR(line->end.x, c.end.x, 1e-3);
        EXPECT_NEAR(line->end.y, c.end.y, 1e-6);
    }
}

TEST_P(TwoClickMarkTool, RightClickBetweenThePressesMakesNothing)
{
    const TwoClickTool& t = GetParam();
    ToolHarness h;
    h.SetTool(t.make());
    // The right press comes where the second click would, so the tool ends without making a mark
    // or opening the dialog.
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({30.0, 10.0}), RightPress()});
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Host().propertiesRequests.empty());
    EXPECT_EQ(h.Drawing().GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Marks, TwoClickMarkTool, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<TwoClickTool>& i) { return std::string(i.param.name); });

// The lettered-line tool collects vertices as the polyline tool does.
std::vector<ToolEvent> ThreeVertices()
{
    std::vector<ToolEvent> events;
    for (const TPosition2D p : {TPosition2D(0.0, 0.0), TPosition2D(30.0, 0.0), TPosition2D(30.0, 30.0)}) {
        events.push_back(Move(p));
        events.push_back(Press(p));
        events.push_back(Release(p));
    }
    // Moves the pointer on without a press: the right click must end the line at the third vertex
    // and not take (50, 40) as a fourth.
    events.push_back(Move({50.0, 40.0}));
    events.push_back(RightPress());
    return events;
}

TEST(LetteredLineTool, RegisteredUnderItsId)
{
    const auto found = SymbolToolFactories().find(CmdCreateZBreakLine);
    ASSERT_NE(found, SymbolToolFactories().end());
    EXPECT_EQ(found->second(0)->GetId(), CmdCreateZBreakLine);
}

TEST(LetteredLineTool, RightButtonAddsTheLineThenAsksAndKeepsItEitherWay)
{
    // Unlike the two-click tools, a refused dialog leaves the line in the drawing, selected and
    // with the drawing marked modified, so both answers share the same expectations.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        ToolHarness h;
        h.pressMarksModified = false;
        h.Host().propertiesAnswer = answer;
        h.SetTool(std::make_unique<CCreateZBreakLine>());
        h.Play(ThreeVertices());
        ASSERT_TRUE(h.Finished());
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        auto* line = dynamic_cast<CZBreakLine*>(h.Drawing().Entities().front().get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->vertices, (std::vector<TPosition2D>{{0.0, 0.0}, {30.0, 0.0}, {30.0, 30.0}}));
        EXPECT_EQ(line->GetText(), QStringLiteral("字线"));
        EXPECT_EQ(h.Selection(), TEntityList{line});
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        EXPECT_EQ(h.Host().propertiesRequests[0], TEntityList{line});
        EXPECT_TRUE(h.Drawing().modified);
        EXPECT_FALSE(h.HintVisible());
        // The harness may have let go of the finished tool. If it still holds it, the vertices
        // must be gone, or the next line would start with old ones.
        EXPECT_TRUE(h.ToolAs<CCreateZBreakLine>() == nullptr || h.ToolAs<CCreateZBreakLine>()->vertices.empty());
    }
}

TEST(LetteredLineTool, OneVertexMakesNothingAndAsksNothing)
{
    ToolHarness h;
    h.pressMarksModified = false;
    h.SetTool(std::make_unique<CCreateZBreakLine>());
    // A single vertex gives no segment, so the right click ends the tool without a line, a dialog
    // or a modified drawing.
    h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Release({0.0, 0.0}), Move({20.0, 10.0}), RightPress()});
    EXPECT_TRUE(h.Finished());
    EXPECT_EQ(h.Drawing().GetCount(), 0);
    EXPECT_TRUE(h.Host().propertiesRequests.empty());
    EXPECT_FALSE(h.Drawing().modified);
}

}  // namespace
