/*
 * Plays mouse events into the line tool and checks the line it adds, its hint, its snapping and
 * the pixels it leaves. The first click fixes startPoint, a move draws a rubber line to endPoint,
 * and the second click adds the line, selects it and finishes the tool; a right click or Cancel
 * ends it with no line. The pixel checks rest on XOR drawing: the same line drawn twice restores
 * what was beneath, so the front buffer with the current rubber line drawn once more must equal
 * the back buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "command/create_cursor.h"
#include "command/create_line.h"
#include "command/shell_globals.h"
#include "entity/line.h"
#include "platform/screen_cursor.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// Null when the drawing holds no entity, more than one, or one of another type, so callers assert
// the result before reading it.
const CLine* OnlyLine(Tpmtgra& drawing)
{
    if (drawing.GetCount() != 1)
        return nullptr;
    return dynamic_cast<const CLine*>(drawing.Entities().front().get());
}

// The front buffer with the rubber line of the tool XOR-drawn once more.
QImage FrontWithRubberErased(ToolHarness& h, const CCreateLine& tool)
{
    TDrawMode view = h.View();
    // This draw removes the line, the deep copy keeps that picture, and the second draw puts the
    // line back so that the tool's next erase still finds it.
    CLine(tool.startPoint, tool.endPoint).Draw(view);
    QImage copy = h.FrontImage().copy();
    CLine(tool.startPoint, tool.endPoint).Draw(view);
    return copy;
}

// Without a modifier, 3 degrees off the horizontal snaps and 5 degrees does not. A snapped end is
// the pointer projected onto the direction: (10,10.5) becomes (10.25,10.25), as 20.5 / 2 = 10.25.
// The hint measures the snapped line, so the 3 degree row reads 20.00, and 20.03 with Shift.
// Angles run anticlockwise from the right, which makes straight down 270.
TEST(LineTool, HintAndEndAfterTheMoveTable)
{
    const double t3 = std::tan(3.0 * PI / 180.0);
    const double t5 = std::tan(5.0 * PI / 180.0);
    struct Case {
        const char* name;
        TPosition2D pointer;
        // 1 stands for Shift and 2 for Ctrl.
        int modifier;
        QString unit;
        QString hint;
        TPosition2D end;
    };
    const Case cases[] = {
        {"3 degrees off snaps to the horizontal", {20.0, 20.0 * t3}, 0, "",
         "长度：20.00 ，与水平线夹角：0.00", {20.0, 0.0}},
        {"Shift keeps the true angle", {20.0, 20.0 * t3}, 1, "",
         "长度：20.03 ，与水平线夹角：3.00", {20.0, 20.0 * t3}},
        {"Ctrl keeps the true angle", {20.0, 20.0 * t3}, 2, "",
         "长度：20.03 ，与水平线夹角：3.00", {20.0, 20.0 * t3}},
        {"5 degrees off is not snapped", {20.0, 20.0 * t5}, 0, "",
         "长度：20.08 ，与水平线夹角：5.00", {20.0, 20.0 * t5}},
        {"straight down", {0.0, -30.0}, 0, "m", "长度：30.00 m，与水平线夹角：270.00", {0.0, -30.0}},
        {"straight left", {-12.5, 0.0}, 0, "mm", "长度：12.50 mm，与水平线夹角：180.00", {-12.5, 0.0}},
        {"near 45 degrees", {10.0, 10.5}, 0, "", "长度：14.50 ，与水平线夹角：45.00", {10.25, 10.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.Drawing().SetUnitText(c.unit);
        h.SetTool(std::make_unique<CCreateLine>());
        h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move(c.pointer, c.modifier)});
        EXPECT_EQ(h.HintText(), c.hint);
        EXPECT_TRUE(h.HintVisible());
        EXPECT_EQ(h.StatusText(), QStringLiteral("按下Shift键以任意角度绘制"));
        // The press repeats the modifier, as a key still held down would.
        h.Play(Press(c.pointer, c.modifier));
        ASSERT_TRUE(h.Finished());
        const CLine* line = OnlyLine(h.Drawing());
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->start.x, 0.0, 1e-9);
        EXPECT_NEAR(line->start.y, 0.0, 1e-9);
        // Directions go through angles rounded to 7 decimals.
        EXPECT_NEAR(line->end.x, c.end.x, 1e-6);
        EXPECT_NEAR(line->end.y, c.end.y, 1e-6);
        EXPECT_EQ(h.Selection(), TEntityList{const_cast<CLine*>(line)});
        EXPECT_TRUE(h.Drawing().modified);
        EXPECT_FALSE(h.HintVisible());
    }
}

TEST(LineTool, KeyPointBeatsTheDiagonalAndEmptyDrawingKeepsThePoint)
{
    ToolHarness h;
    // The modified check at the end is meant to see the flag set by adding the line, not by the
    // press.
    h.pressMarksModified = false;
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(20.0, 21.0), TPosition2D(60.0, 21.0)));
    h.SetTool(std::make_unique<CCreateLine>());
    // Before the first click a move only shows the snap in the cursor.
    h.Play(Move({20.2, 20.7}));
    // The pointer is about 0.36 from the grip at (20,21), near enough to snap.
    EXPECT_EQ(h.Cursor(), platform::CursorSnapKeyPoint);
    h.Play(Move({5.0, 3.0}));
    EXPECT_EQ(h.Cursor(), platform::CursorArrow);
    // The pointer runs 45.6 degrees from the start: the diagonal would take
    // it, but the line's end grip lies within the aperture.
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({20.2, 20.7}), Press({20.2, 20.7})});
    ASSERT_EQ(h.Drawing().GetCount(), 2);
    const auto* line = dynamic_cast<const CLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start, TPosition2D(0.0, 0.0));
    // The diagonal would have given (20.45,20.45). The tight tolerance fits because the grip's
    // coordinates are taken over directly, without going through a rounded angle.
    EXPECT_NEAR(line->end.x, 20.0, 1e-12);
    EXPECT_NEAR(line->end.y, 21.0, 1e-12);
    EXPECT_TRUE(h.Drawing().modified);
}

// The grip at (10,10) is about 0.78 from the click, while the vertical line at x = 10.6 is at
// distance 0 but has its own ends far away. The grip wins although the other entity is closer and
// later in the list.
TEST(LineTool, FirstClickSnapsToAGripOverAnythingCloser)
{
    ToolHarness h;
    // A line whose end grip is 0.8 mm away, and later in the list a line
    // passing right under the pointer.
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-30.0, 10.0), TPosition2D(10.0, 10.0)));
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(10.6, -30.0), TPosition2D(10.6, 40.0)));
    h.SetTool(std::make_unique<CCreateLine>());
    h.Play(Click({10.6, 10.5}));
    auto* tool = h.ToolAs<CCreateLine>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->clickCount, 1);
    EXPECT_NEAR(tool->startPoint.x, 10.0, 1e-12);
    EXPECT_NEAR(tool->startPoint.y, 10.0, 1e-12);
}

TEST(LineTool, SecondClickOnTheFirstPointMakesAZeroLengthLine)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateLine>());
    // There is no move between the presses, and the two points give no direction to snap to; the
    // tool must still add the line and finish.
    h.Play({Press({7.0, 7.0}), Release({7.0, 7.0}), Press({7.0, 7.0})});
    ASSERT_TRUE(h.Finished());
    const CLine* line = OnlyLine(h.Drawing());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Length(), 0.0);
}

TEST(LineTool, RightClickFinishesWithoutCreatingAndErasesTheRubberLine)
{
    {
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateLine>());
        h.Play(RightPress({3.0, 3.0}));
        EXPECT_TRUE(h.Finished());
        EXPECT_EQ(h.Drawing().GetCount(), 0);
    }
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateLine>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({30.0, 12.0})});
    // Proves that a rubber line is on screen, so the equality after the right click means it was
    // erased.
    ASSERT_FALSE(SameImage(h.FrontImage(), h.BackBuffer()));
    // Straight to the tool, so that no re-render hides what it leaves.
    TDrawMode view = h.View();
    TPosition2D p(30.0, 12.0);
    h.Tool()->RButtonDown(view, &h.Drawing(), 0, p);
    EXPECT_TRUE(h.Tool()->finished);
    EXPECT_EQ(h.Tool()->clickCount, 0);
    EXPECT_FALSE(h.HintVisible());
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    EXPECT_EQ(h.Drawing().GetCount(), 0);
}

// Unlike a right click, Cancel leaves the hint showing, so a caller that wants it gone has to hide
// it.
TEST(LineTool, CancelErasesWithoutTouchingTheHint)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateLine>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({-20.0, 8.0})});
    TDrawMode view = h.View();
    h.Tool()->Cancel(view);
    EXPECT_TRUE(h.Tool()->finished);
    EXPECT_TRUE(h.HintVisible());
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
}

TEST(LineTool, RubberLineLeavesNoTraceAfterAnyMove)
{
    ToolHarness h;
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-40.0, -20.0), TPosition2D(40.0, 25.0)));
    // Puts the existing line into both buffers before the first rubber line is drawn over it.
    h.Render();
    h.Repaint();
    h.SetTool(std::make_unique<CCreateLine>());
    h.Play(Click({-10.0, 5.0}));
    // Mixes ends that snap and ends that do not: (10,6) is under 3 degrees off the horizontal,
    // (40,25.2) is next to the line's end grip, (-10,5) is the start point itself, and two moves
    // hold a modifier.
    const ToolEvent moves[] = {Move({10.0, 6.0}),  Move({11.0, 30.0}),   Move({0.0, 0.0}, 1),
                               Move({-30.0, 2.0}), Move({40.0, 25.2}),   Move({-10.0, 5.0}),
                               Move({25.0, 40.0}), Move({-60.0, -50.0}, 2)};
    for (const ToolEvent& move : moves) {
        h.Play(move);
        auto* tool = h.ToolAs<CCreateLine>();
        // An XOR line goes away just when it is redrawn with the same two ends, so endPoint must
        // hold the end last drawn, after snapping, and not the raw pointer.
        EXPECT_TRUE(SameImage(FrontWithRubberErased(h, *tool), h.BackBuffer()))
            << move.point.x << ", " << move.point.y;
    }
}

TEST(LineTool, CrosshairAndRubberLineTogetherLeaveNoTrace)
{
    ToolHarness h;
    h.withCrosshair = true;
    // The crosshair depends on this global option; were it off, the checks below would not
    // exercise it.
    ASSERT_TRUE(BigCursorOption);
    h.SetTool(std::make_unique<CCreateLine>());
    const TVisibleRect visible{0.0, 0.0, 400.0, 300.0};
    // Takes away the crosshair at its last pixel position and then the rubber line, if one is up,
    // copies the image and puts the crosshair back. XOR makes the order of the two irrelevant, and
    // the screen ends as the tool left it.
    auto erased = [&] {
        TDrawMode view = h.View();
        auto* tool = h.ToolAs<CCreateLine>();
        h.Crosshair().DrawCrosshair(view, visible, h.Crosshair().lastX, h.Crosshair().lastY);
        QImage image = tool->clickCount == 1 ? FrontWithRubberErased(h, *tool) : h.FrontImage().copy();
        h.Crosshair().DrawCrosshair(view, visible, h.Crosshair().lastX, h.Crosshair().lastY);
        return image;
    };
    h.Play(Move({-10.0, 4.0}));
    EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
    h.Play({Press({-10.0, 4.0}), Release({-10.0, 4.0})});
    for (const TPosition2D p : {TPosition2D(12.0, 30.0), TPosition2D(13.0, 31.5), TPosition2D(-40.0, -2.0)}) {
        h.Play(Move(p));
        EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
    }
    // A repaint wipes both the crosshair and the rubber line, so the next move must draw them
    // without first erasing the old ones.
    h.Repaint();
    h.Play(Move({5.0, 5.0}));
    EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
    const TPosition2D pixel = h.DeviceOf({5.0, 5.0});
    EXPECT_EQ(h.Crosshair().lastX, int(pixel.x));
    // With the option off, a move leaves the stored crosshair position at the pixel of x = 5. The
    // option is set back right after the move because it is global and other tests share it.
    BigCursorOption = false;
    h.Play(Move({25.0, 5.0}));
    BigCursorOption = true;
    EXPECT_EQ(h.Crosshair().lastX, int(pixel.x));
}

// A repaint removes the rubber line. Erasing it again on the next move would draw the old line to
// (20,7) onto the clean picture and leave it there. The second move then checks that normal
// erasing has resumed.
TEST(LineTool, MoveAfterARepaintDrawsWithoutErasing)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateLine>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({20.0, 7.0})});
    const int before = PaintCount;
    h.Repaint();
    EXPECT_EQ(PaintCount, before + 1);
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    h.Play(Move({-15.0, 22.0}));
    // Exactly one rubber line on screen: the new one.
    EXPECT_TRUE(SameImage(FrontWithRubberErased(h, *h.ToolAs<CCreateLine>()), h.BackBuffer()));
    h.Play(Move({5.0, -25.0}));
    EXPECT_TRUE(SameImage(FrontWithRubberErased(h, *h.ToolAs<CCreateLine>()), h.BackBuffer()));
}

TEST(LineTool, FinishedLineIsRenderedSelectedAfterTheFinishedSteps)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateLine>());
    const int before = PaintCount;
    h.Play({Press({-20.0, -10.0}), Release({-20.0, -10.0}), Move({30.0, 15.0}, 1), Press({30.0, 15.0}, 1)});
    ASSERT_TRUE(h.Finished());
    // The whole sequence from first press to finished line costs a single repaint.
    EXPECT_EQ(PaintCount, before + 1);
    // The front buffer is the freshly rendered drawing, with the line in it.
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    // (5,2.5) is halfway between (-20,-10) and (30,15), so the new line must cover that pixel. The
    // mask drops the alpha byte before the comparison with white.
    const TPosition2D mid = h.DeviceOf({5.0, 2.5});
    EXPECT_NE(h.BackBuffer().pixel(int(mid.x), int(mid.y)) & 0xFFFFFF, 0xFFFFFFu);
    // Events after the finished tool reach nothing.
    h.Play(Move({0.0, 0.0}));
    // The harness counts the move as dropped, which shows that it was not passed to the finished
    // tool.
    EXPECT_EQ(h.DroppedEvents(), 1);
}

}  // namespace
