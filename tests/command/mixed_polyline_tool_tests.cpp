/*
 * Plays the tool that builds one mixed polyline out of polyline, arc and Bezier pieces, and checks
 * both the chain and the screen. A right press takes the next scripted answer from the host:
 * choosing a piece closes the current one and starts the next where the last ended, done adds the
 * chain as a single selected entity, and undo drops it. Until done, the pieces live in the tool
 * and the drawing stays empty. The last tests cross a table of on-screen marks with the possible
 * next pieces, and run it a second time over a plain line, where some rows must fail.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/create_all_entity.h"
#include "command/create_arc.h"
#include "command/create_bezier_line.h"
#include "command/create_break_line.h"
#include "entity/arc.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/polyline.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// The first half of a scripted answer. kChoose comes with the id of the next piece's command, the
// others with -1. The answers are used up in order, one for each right press.
constexpr int kDone = 1;
constexpr int kBack = 2;
constexpr int kChoose = 6;
constexpr int kUndo = 7;

void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// One click of the polyline piece. Its three events carry modifier 1, so a vertex is set with the
// same key held from the move to the release.
std::vector<ToolEvent> Vertex(TPosition2D p)
{
    return {Move(p, 1), Press(p, 1), Release(p, 1)};
}

void PlayAll(ToolHarness& h, std::initializer_list<std::vector<ToolEvent>> groups)
{
    for (const auto& g : groups)
        h.Play(g);
}

// With no vertex set there is no end to join to, so the arc takes the last pointer position as its
// start. That start already counts as the arc's first click, and no empty polyline is kept as a
// piece.
TEST(MixedPolylineTool, AnArcChosenBeforeAnythingStartsAtTheLastPointer)
{
    ToolHarness h;
    h.Host().transformCommandAnswers = {{kChoose, CmdCreateArc}};
    h.SetTool(std::make_unique<CCreateAllEntity>());
    EXPECT_EQ(h.Tool()->GetId(), CmdCreateAllEntity);
    h.Play({Move({7.0, -3.0}), RightPress()});
    auto* tool = h.ToolAs<CCreateAllEntity>();
    EXPECT_FALSE(h.Finished());
    auto* arc = dynamic_cast<CCreateArc*>(tool->subCommand.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->clickCount, 1);
    ExpectPoint(arc->startPoint, {7.0, -3.0});
    EXPECT_TRUE(tool->pieces.empty());
}

TEST(MixedPolylineTool, PiecesJoinWhereTheLastEndedAndDoneAddsTheChainSelected)
{
    ToolHarness h;
    h.Host().transformCommandAnswers = {{kChoose, CmdCreateArc}, {kChoose, CmdCreateBezierLine}, {kDone, -1}};
    h.SetTool(std::make_unique<CCreateAllEntity>());
    auto* tool = h.ToolAs<CCreateAllEntity>();
    // The move to (5, 9) stretches the polyline towards the pointer just before the right press.
    // That loose end is not a vertex, so the piece closes at (0, 0).
    PlayAll(h, {Vertex({-30.0, 0.0}), Vertex({0.0, 0.0}), {Move({5.0, 9.0}, 1), RightPress()}});
    // The polyline piece ends at its last vertex and the arc starts there.
    ASSERT_EQ(tool->pieces.size(), 1u);
    ExpectPoint(tool->pieces[0]->GetEndPoint(), {0.0, 0.0});
    ExpectPoint(tool->joinPoint, {0.0, 0.0});
    auto* arc = dynamic_cast<CCreateArc*>(tool->subCommand.get());
    ASSERT_NE(arc, nullptr);
    ExpectPoint(arc->startPoint, {0.0, 0.0});
    // Two more clicks finish the arc, and the next arc starts at its end.
    PlayAll(h, {{Move({20.0, 0.0}), Press({20.0, 0.0}), Release({20.0, 0.0})},
                {Move({10.0, 10.0}), Press({10.0, 10.0}), Release({10.0, 10.0})}});
    // The arc takes its end, (20, 0), before the third point, (10, 10). The third point closes the
    // piece without a right press, and another arc starts by itself.
    ASSERT_EQ(tool->pieces.size(), 2u);
    auto* piece = dynamic_cast<CArc*>(tool->pieces[1].get());
    ASSERT_NE(piece, nullptr);
    ExpectPoint(piece->start, {0.0, 0.0});
    ExpectPoint(piece->end, {20.0, 0.0});
    auto* next = dynamic_cast<CCreateArc*>(tool->subCommand.get());
    ASSERT_NE(next, nullptr);
    ExpectPoint(next->startPoint, {20.0, 0.0});
    EXPECT_EQ(next->clickCount, 1);
    // A Bezier piece starts at the arc's end: its first anchor is there.
    h.Play(RightPress());
    auto* bezier = dynamic_cast<CCreateBezierLine*>(tool->subCommand.get());
    ASSERT_NE(bezier, nullptr);
    ASSERT_EQ(bezier->pendingPoints.size(), 2u);
    ExpectPoint(bezier->pendingPoints[0], {20.0, 0.0});
    // The arc that had only its start when the Bezier was chosen is dropped, so the count stays at
    // two.
    EXPECT_EQ(tool->pieces.size(), 2u);
    PlayAll(h, {{Move({30.0, 10.0}), Press({30.0, 10.0}), Release({30.0, 10.0})}});
    EXPECT_TRUE(h.Drawing().IsEmpty());
    h.Play(RightPress());
    ASSERT_TRUE(h.Finished());
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    auto* mixed = dynamic_cast<CAllEntity*>(h.Drawing().Entities().front().get());
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(mixed->members.size(), 3u);
    EXPECT_NE(dynamic_cast<CBreakLine*>(mixed->members[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CArc*>(mixed->members[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<CBezierLine*>(mixed->members[2].get()), nullptr);
    ExpectPoint(mixed->members[2]->GetEndPoint(), {30.0, 10.0});
    EXPECT_EQ(h.Selection(), TEntityList{mixed});
    EXPECT_TRUE(h.Drawing().modified);
}

TEST(MixedPolylineTool, UndoBackAndDoneWithNothingDrawn)
{
    {
        // "撤销" after pieces: nothing added.
        ToolHarness h;
        h.Host().transformCommandAnswers = {{kChoose, CmdCreateBreakLine}, {kUndo, -1}};
        h.SetTool(std::make_unique<CCreateAllEntity>());
        // The first right press turns two vertices into a piece and the second one gives up the
        // whole chain, finished piece included.
        PlayAll(h, {Vertex({0.0, 0.0}), Vertex({10.0, 0.0}), {RightPress()}, Vertex({10.0, 10.0}), {RightPress()}});
        EXPECT_TRUE(h.Finished());
        EXPECT_TRUE(h.Drawing().IsEmpty());
    }
    {
        // "返回" changes nothing.
        ToolHarness h;
        h.Host().transformCommandAnswers = {{kBack, -1}};
        h.SetTool(std::make_unique<CCreateAllEntity>());
        PlayAll(h, {Vertex({0.0, 0.0}), Vertex({10.0, 0.0}), {RightPress()}});
        auto* tool = h.ToolAs<CCreateAllEntity>();
        EXPECT_FALSE(h.Finished());
        auto* polyline = dynamic_cast<CCreateBreakLine*>(tool->subCommand.get());
        ASSERT_NE(polyline, nullptr);
        // The vertices set before the right press are still there, so drawing can go on from them.
        EXPECT_EQ(polyline->vertices.size(), 2u);
        EXPECT_TRUE(tool->pieces.empty());
    }
    {
        // "完成" with one vertex and no piece adds nothing.
        ToolHarness h;
        h.Host().transformCommandAnswers = {{kDone, -1}};
        h.SetTool(std::make_unique<CCreateAllEntity>());
        PlayAll(h, {Vertex({0.0, 0.0}), {RightPress()}});
        EXPECT_TRUE(h.Finished());
        EXPECT_TRUE(h.Drawing().IsEmpty());
    }
}

// The panel flips to the left when its right edge would pass the screen: 1134 + 146 = 1280 still
// fits, 1135 gives 1135 - 146 = 989. Downwards it flips earlier: 802 + 197 = 999 stays, while 803
// + 197 = 1000 moves the top to 606, although the screen is 1024 high.
TEST(MixedPolylineTool, PanelStandsAtThePointerOrAboveAndLeftOfItNearTheEdges)
{
    const QSize panel(146, 197);
    const QSize screen(1280, 1024);
    struct Case {
        QPoint pointer;
        QPoint topLeft;
    };
    const Case cases[] = {
        {{400, 300}, {400, 300}},
        {{400, 802}, {400, 802}},
        {{400, 803}, {400, 606}},
        {{1134, 300}, {1134, 300}},
        {{1135, 300}, {989, 300}},
        {{1200, 1000}, {1054, 803}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCreateAllEntity::PanelPosition(c.pointer, panel, screen), c.topLeft)
            << c.pointer.x() << "," << c.pointer.y();
    // Through the host: its pointer, panel size and screen.
    ToolHarness h;
    h.Host().cursorPos = QPoint(1250, 1000);
    h.SetTool(std::make_unique<CCreateAllEntity>());
    h.Play(RightPress());
    ASSERT_EQ(h.Host().transformCommandPositions.size(), 1u);
    // Both sums, 1250 + 140 and 1000 + 171, pass the screen, so the panel of 140 by 171 flips in
    // both directions.
    EXPECT_EQ(h.Host().transformCommandPositions[0], QPoint(1250 - 140, 1000 - 171));
}

TEST(MixedPolylineTool, SubToolRubberBandLeavesNoTrace)
{
    ToolHarness h;
    h.Host().transformCommandAnswers = {{kChoose, CmdCreateArc}};
    h.SetTool(std::make_unique<CCreateAllEntity>());
    auto* tool = h.ToolAs<CCreateAllEntity>();
    h.Play({Move({-10.0, 0.0}), RightPress()});
    for (const TPosition2D p : {TPosition2D(10.0, 3.0), TPosition2D(20.0, -4.0)}) {
        h.Play(Move(p));
        TDrawMode view = h.View();
        tool->subCommand->Paint(view);
        EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
        // The first Paint took the rubber band off for the comparison. This one puts it back,
        // since the next move will erase it where it believes it to be.
        tool->subCommand->Paint(view);
    }
}

}  // namespace

namespace {

// The polyline piece's marks on screen when the user switches to another
// piece: the alignment cross, the snap cross on a drawing segment, the
// perpendicular guide. After the switch the screen holds the drawing and
// the fixed segments of the piece, nothing more.
struct Mark {
    const char* name;
    std::vector<TPosition2D> clicks;
    TPosition2D pointer;
    int modifier;
    // Selects the flag of the polyline tool that tells whether this row's mark is on screen.
    bool CCreateBreakLine::*drawn;
};

// Each pointer is close to what triggers its mark: (10.3, 40.4) to the target at y = 40, (0.5, 12)
// to the x of the first vertex, and (30.5, 20) to the perpendicular at the last vertex (30, 0).
// The guide row is the one without a modifier.
const Mark kMarks[] = {
    {"snap cross", {{10.0, -10.0}}, {10.3, 40.4}, 1, &CCreateBreakLine::snapMarkDrawn},
    {"alignment cross", {{0.0, 0.0}, {40.0, 0.0}, {40.0, 30.0}, {20.0, 30.0}}, {0.5, 12.0}, 1,
     &CCreateBreakLine::alignMarkXDrawn},
    {"guide ray", {{0.0, 0.0}, {30.0, 0.0}}, {30.5, 20.0}, 0, &CCreateBreakLine::guideDrawn},
};

const int kNextPieces[] = {CmdCreateBreakLine, CmdCreateArc, CmdCreateBezierLine};

// One case of the table in a function of its own: a fatal check ends this
// case only, so every case reports for itself.
void SwitchWithMarkShown(const Mark& m, int next, std::unique_ptr<CEntity> target)
{
    SCOPED_TRACE(std::string(m.name) + ", then piece " + std::to_string(next));
    ToolHarness h;
    h.Drawing().AddEntity(std::move(target));
    h.Render();
    h.Repaint();
    h.Host().transformCommandAnswers = {{kChoose, next}};
    h.SetTool(std::make_unique<CCreateAllEntity>());
    auto* tool = h.ToolAs<CCreateAllEntity>();
    for (const TPosition2D& p : m.clicks)
        h.Play(Vertex(p));
    h.Play(Move(m.pointer, m.modifier));
    auto* piece = dynamic_cast<CCreateBreakLine*>(tool->subCommand.get());
    ASSERT_NE(piece, nullptr);
    // Without this check a row whose mark never appeared would pass for nothing. The plain line
    // test searches for this message text, so the two must change together.
    ASSERT_TRUE(piece->*m.drawn) << "the mark is on screen before the switch";
    // Taken before the switch: the back buffer with the segments between the clicks drawn over it.
    // The single click of the snap row gives no segment.
    const QImage expected = h.BackWithXorSegments(m.clicks);
    h.Play(RightPress());
    ASSERT_NE(tool->subCommand->GetId(), CmdCreateAllEntity);
    EXPECT_EQ(tool->subCommand->GetId(), next);
    EXPECT_TRUE(SameImage(h.FrontImage(), expected));
}

std::unique_ptr<CEntity> PolylineTarget()
{
    return std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-60.0, 40.0}, {60.0, 40.0}});
}

TEST(MixedPolylineTool, ASwitchTakesThePolylinePiecesMarksOffTheScreen)
{
    for (const Mark& m : kMarks)
        for (const int next : kNextPieces)
            SwitchWithMarkShown(m, next, PolylineTarget());
}

// A plain line answers no segment hit, so the snap cross never shows over
// it, in each case on its own and whatever ran before; the other marks do
// not need a segment and still show. Each case of the table reports its own
// failure.
TEST(MixedPolylineTool, APlainLineShowsNoSnapCrossInAnyCaseOfTheSwitchTable)
{
    for (const Mark& m : kMarks) {
        const bool needsSegment = m.drawn == &CCreateBreakLine::snapMarkDrawn;
        for (const int next : kNextPieces) {
            SCOPED_TRACE(std::string(m.name) + ", then piece " + std::to_string(next));
            ::testing::TestPartResultArray failures;
            {
                ::testing::ScopedFakeTestPartResultReporter intercept(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                SwitchWithMarkShown(m, next, std::make_unique<CLine>(TPosition2D{-60.0, 40.0}, TPosition2D{60.0, 40.0}));
            }
            // Over a plain line the snap row must stop at the check for a drawn mark. That check
            // is fatal and returns from the function, hence exactly one failure. The inner block
            // has ended by now, so these checks report to the real test again.
            if (needsSegment) {
                ASSERT_EQ(failures.size(), 1);
                EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
                EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("the mark is on screen"),
                          std::string::npos);
            } else {
                EXPECT_EQ(failures.size(), 0);
            }
        }
    }
}

}  // namespace
