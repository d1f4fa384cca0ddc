// The select and move tool, played through the event harness: hover,
// click and window selection, grip and whole drags, the Shift gesture,
// Delete, the double click and the linear array.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "command/move.h"
#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/custom_brush.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/slanted_text.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/front_buffer.h"
#include "platform/screen_cursor.h"
#include "support/canvas_text.h"
#include "through_drags.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

constexpr int kNone = 0;
constexpr int kShift = 1;
constexpr int kCtrl = 2;

// The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The drawing
// owns the line; the pointer serves the checks while the drawing keeps the entity.
CLine* AddLine(Tpmtgra& drawing, TPosition2D a, TPosition2D b)
{
    auto line = std::make_unique<CLine>(a, b);
    CLine* raw = line.get();
    drawing.AddEntity(std::move(line));
    return raw;
}

// a and b become p1 and p2, two opposite corners; p3 is (a.x, b.y) and p4 is (b.x, a.y). With (10,
// 10) and (30, 25) that makes p3 (10, 25) and p4 (30, 10).
CRectangle* AddRectangle(Tpmtgra& drawing, TPosition2D a, TPosition2D b)
{
    auto rectangle = std::make_unique<CRectangle>(a, b);
    CRectangle* raw = rectangle.get();
    drawing.AddEntity(std::move(rectangle));
    return raw;
}

// Takes the points by value and moves them on, so a table can pass a shared vector without losing
// it.
CBreakLine* AddPolyline(Tpmtgra& drawing, std::vector<TPosition2D> points)
{
    auto polyline = std::make_unique<CBreakLine>(std::move(points));
    CBreakLine* raw = polyline.get();
    drawing.AddEntity(std::move(polyline));
    return raw;
}

// Compares by distance, the bound included. The default suits coordinates that are exact up to
// rounding; checks on grip and snap results pass a looser one.
bool Near(const TPosition2D& a, const TPosition2D& b, double tolerance = 1e-9)
{
    return a.DistanceTo(b) <= tolerance;
}

// A harness with the select tool current and replaced by a new one after
// every finished gesture, as the window does. Presses do not mark the
// drawing, so the tool's own marking shows.
class MoveTest : public ::testing::Test {
protected:
    MoveTest() : h(400, 300)
    {
        h.pressMarksModified = false;
        h.SetReplacement([] { return std::make_unique<CMove>(); });
        h.SetTool(std::make_unique<CMove>());
    }

    // Renders the drawing as it now stands and starts from a fresh screen.
    void Start()
    {
        // Called after a test has added and selected its entities, so the flag starts out false
        // and the back buffer already holds them.
        h.Drawing().SetModified(false);
        h.Render();
        h.Repaint();
    }

    // Asks the harness anew at each call, because the tool object is replaced when a gesture
    // finishes. The checks below test the result for null before they use it.
    CMove* Tool() { return h.ToolAs<CMove>(); }

    // The screen shows the back buffer plus exactly the preview of the
    // current drag: drawing that preview once more on a copy of the screen
    // gives the back buffer byte for byte.
    ::testing::AssertionResult OnlyCurrentPreviewOnScreen()
    {
        CMove* tool = Tool();
        if (!tool)
            return ::testing::AssertionFailure() << "no select tool";
        // Works on a copy, so the real screen keeps its preview and the next move can still erase
        // it. The check can therefore follow each move of a path.
        platform::FrontBuffer copy(h.FrontImage().width(), h.FrontImage().height());
        copy.CopyFrom(h.FrontImage());
        if (tool->cursorDrawn) {
            TDrawMode view = h.View();
            // Only the canvas is redirected; scale and origin stay those of the harness view, so
            // the second drawing hits the same pixels.
            view.canvas = &copy.GetCanvas();
            tool->DrawDragPreview(view, h.Drawing(), tool->pressPoint, tool->currentPoint);
        }
        if (!SameImage(copy.Image(), h.BackBuffer()))
            return ::testing::AssertionFailure() << "trace left on screen";
        return ::testing::AssertionSuccess();
    }

    // The same for the rubber window between point1 and the pointer (none
    // while the pointer is back within the pick distance).
    ::testing::AssertionResult OnlyCurrentFrameOnScreen()
    {
        CMove* tool = Tool();
        if (!tool)
            return ::testing::AssertionFailure() << "no select tool";
        platform::FrontBuffer copy(h.FrontImage().width(), h.FrontImage().height());
        copy.CopyFrom(h.FrontImage());
        // The tool sets currentPoint to pressPoint itself when the pointer is back near the press,
        // so an exact comparison tells whether a frame is up.
        if (tool->currentPoint.x != tool->pressPoint.x || tool->currentPoint.y != tool->pressPoint.y) {
            const TPosition2D a = h.DeviceOf(tool->point1);
            const TPosition2D b = h.DeviceOf(tool->currentPoint);
            // The corners are cut to whole device pixels. Rounded in another way, the second frame
            // could lie one pixel beside the first, and both would stay visible.
            support::DrawSelectionFrame(&copy.GetCanvas(), TruncateToDevice(a.x), TruncateToDevice(a.y),
                               TruncateToDevice(b.x), TruncateToDevice(b.y));
        }
        if (!SameImage(copy.Image(), h.BackBuffer()))
            return ::testing::AssertionFailure() << "trace left on screen";
        return ::testing::AssertionSuccess();
    }

    // Everything the tool has on screen, erased through its Paint, leaves
    // the back buffer.
    ::testing::AssertionResult PaintErasesAll()
    {
        CMove* tool = Tool();
        if (!tool)
            return ::testing::AssertionFailure() << "no select tool";
        // Paint works on the real screen and takes the preview off it, so this check belongs at
        // the end of a path, unlike the two above.
        tool->Paint(h.View());
        if (!SameImage(h.FrontImage(), h.BackBuffer()))
            return ::testing::AssertionFailure() << "trace left after Paint";
        return ::testing::AssertionSuccess();
    }

    ToolHarness h;
};

// ---------------------------------------------------------------------------
// Hover

TEST_F(MoveTest, HoverCursorTable)
{
    Tpmtgra& d = h.Drawing();
    CLine* selected = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    CLine* other = AddLine(d, {-20.0, 10.0}, {0.0, 10.0});
    CLine* locked = AddLine(d, {-20.0, -10.0}, {0.0, -10.0});
    // The number has to match the Tgralayer entry added below. With both in place the line cannot
    // be picked, though it is otherwise like the other two.
    locked->layer = 3;
    d.layers.push_back(Tgralayer{QStringLiteral("只显示"), 3});
    d.AddToSelection(selected);
    Start();

    // The grip row is 0.28 away from (0, 0) and gets the cross because that line is selected. The
    // end of the unselected line offers no grip and gives the same cursor as its body.
    struct Case {
        const char* what;
        TPosition2D point;
        int cursor;
        CEntity* hot;
    } cases[] = {
        {"empty paper", {20.0, 20.0}, platform::CursorArrow, nullptr},
        {"selected line body", {-10.0, 0.3}, platform::CursorSizeAll, selected},
        {"selected line grip", {0.2, -0.2}, platform::CursorCross, selected},
        {"unselected line body", {-10.0, 10.0}, platform::CursorSizeAll, other},
        {"unselected line end (no grip)", {0.0, 10.0}, platform::CursorSizeAll, other},
        {"display-only layer", {-10.0, -10.0}, platform::CursorArrow, nullptr},
    };
    // One tool goes through the rows in turn, so the last row also checks that the hot entity and
    // cursor of the row before are dropped.
    for (const Case& c : cases) {
        h.Play(Move(c.point));
        EXPECT_EQ(h.Cursor(), c.cursor) << c.what;
        EXPECT_EQ(d.HotEntity(), c.hot) << c.what;
        EXPECT_EQ(Tool()->idleCursor, c.cursor) << c.what;
        // Hovering keeps the raw pointer position: (0.2, -0.2) is not pulled onto the grip at (0,
        // 0).
        EXPECT_TRUE(Near(Tool()->currentPoint, c.point)) << c.what;
        EXPECT_EQ(h.StatusText(), QString()) << c.what;
    }
    EXPECT_FALSE(h.Finished());
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer())) << "hover draws nothing";
}

// ---------------------------------------------------------------------------
// Click selection

TEST_F(MoveTest, ClickSelectionTable)
{
    // before and after hold indices into the lines array, in selection order, since the two lists
    // are compared element by element.
    struct Case {
        const char* what;
        std::vector<int> before;  // indices of a and b
        TPosition2D click;
        int modifier;
        std::vector<int> after;
        bool finishes;
    } cases[] = {
        {"plain click selects", {}, {-10.0, 0.0}, kNone, {0}, true},
        {"plain click replaces", {0}, {-10.0, 10.0}, kNone, {1}, true},
        {"Ctrl adds", {0}, {-10.0, 10.0}, kCtrl, {0, 1}, true},
        {"Ctrl on selected keeps", {0, 1}, {-10.0, 0.0}, kCtrl, {0, 1}, true},
        {"plain on selected keeps the others", {0, 1}, {-10.0, 0.0}, kNone, {0, 1}, true},
        {"empty paper clears", {0}, {20.0, 20.0}, kNone, {}, true},
        {"Ctrl on empty paper keeps", {0}, {20.0, 20.0}, kCtrl, {0}, true},
        {"Shift selects like a plain click and arms", {0}, {-10.0, 10.0}, kShift, {1}, false},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.pressMarksModified = false;
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        Tpmtgra& d = g.Drawing();
        CEntity* lines[] = {AddLine(d, {-20.0, 0.0}, {0.0, 0.0}), AddLine(d, {-20.0, 10.0}, {0.0, 10.0})};
        for (int i : c.before)
            d.AddToSelection(lines[i]);
        d.SetModified(false);

        g.Play({Move(c.click, c.modifier), Press(c.click, c.modifier), Release(c.click, c.modifier)});

        TEntityList expected;
        for (int i : c.after)
            expected.push_back(lines[i]);
        EXPECT_EQ(d.GetSelection(), expected) << c.what;
        EXPECT_EQ(g.Finished(), c.finishes) << c.what;
        EXPECT_FALSE(d.modified) << c.what;
        EXPECT_TRUE(Near(static_cast<CLine*>(lines[0])->end, {0.0, 0.0})) << c.what << ": nothing moves";
    }
}

TEST_F(MoveTest, PressWithoutPriorMoveStartsAtThePress)
{
    // A fresh tool after a click has seen no move: a drag must start at the
    // press, not at the origin.
    Tpmtgra& d = h.Drawing();
    CLine* line = AddLine(d, {10.0, 10.0}, {30.0, 10.0});
    d.AddToSelection(line);
    Start();
    // The press at (20, 10) and the release at (20, 25) give an offset of (0, 15). Measured from
    // the origin the offset would be (20, 25), and the line would start at (30, 35).
    h.Play({Press({20.0, 10.0}), Move({20.0, 25.0}), Release({20.0, 25.0})});
    EXPECT_TRUE(Near(line->start, {10.0, 25.0}));
    EXPECT_TRUE(Near(line->end, {30.0, 25.0}));
}

// ---------------------------------------------------------------------------
// Window selection

TEST_F(MoveTest, WindowSelectionBothDirections)
{
    // An entity must lie wholly inside to be selected, whichever way the window is drawn. In all
    // three rows it covers x from -30 to 30 and y from -20 to 20.
    struct Case {
        const char* what;
        TPosition2D from, to;
    } cases[] = {
        {"left to right, bottom to top", {-30.0, -20.0}, {30.0, 20.0}},
        {"right to left, top to bottom", {30.0, 20.0}, {-30.0, -20.0}},
        {"right to left, bottom to top", {30.0, -20.0}, {-30.0, 20.0}},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.pressMarksModified = false;
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        Tpmtgra& d = g.Drawing();
        CLine* inside = AddLine(d, {-10.0, -5.0}, {10.0, 5.0});
        AddLine(d, {20.0, 0.0}, {40.0, 0.0});  // crosses the window's edge
        CLine* locked = AddLine(d, {-10.0, 8.0}, {10.0, 8.0});
        // Wholly inside the window, yet left out because of its layer, so the two excluded lines
        // are refused for different reasons.
        locked->layer = 1;
        d.layers.push_back(Tgralayer{QStringLiteral("只显示"), 1});
        CRectangle* box = AddRectangle(d, {-25.0, -15.0}, {-15.0, -10.0});
        d.SetModified(false);
        g.Render();
        g.Repaint();

        // The middle is (0, 0) in all three rows. This move draws a smaller frame, which the next
        // move has to erase before the Paint check.
        const TPosition2D mid = (c.from + c.to) * 0.5;
        g.Play({Move(c.from), Press(c.from), Move(mid), Move(c.to)});
        EXPECT_FALSE(SameImage(g.FrontImage(), g.BackBuffer())) << c.what << ": the window is shown";
        auto* tool = g.ToolAs<CMove>();
        ASSERT_NE(tool, nullptr);
        tool->Paint(g.View());
        EXPECT_TRUE(SameImage(g.FrontImage(), g.BackBuffer())) << c.what << ": one frame, erased by Paint";
        // The release selects from the tool's points, so it works although Paint has just taken
        // the frame off the screen.
        g.Play(Release(c.to));

        EXPECT_EQ(d.GetSelection(), (TEntityList{inside, box})) << c.what;
        EXPECT_TRUE(g.Finished()) << c.what;
        EXPECT_FALSE(d.modified) << c.what << ": a pure window selection changes nothing";
        EXPECT_TRUE(Near(inside->start, {-10.0, -5.0})) << c.what;
    }
}

TEST_F(MoveTest, RubberWindowLeavesNoTraceAcrossMovesAndRepaints)
{
    Tpmtgra& d = h.Drawing();
    AddLine(d, {-10.0, -5.0}, {10.0, 5.0});
    Start();
    h.Play({Move({-30.0, -20.0}), Press({-30.0, -20.0})});
    // Out, back within the pick distance, out again, on after a repaint.
    const TPosition2D path[] = {{-20.0, -10.0}, {0.0, 0.0}, {-29.9, -20.0}, {25.0, 15.0}, {-40.0, 30.0}, {5.0, -35.0}};
    for (int i = 0; i < int(std::size(path)); ++i) {
        // The repaint wipes the frame of the fourth move, so the fifth must draw its own without
        // erasing one that is gone.
        if (i == 4)
            h.Repaint();
        h.Play(Move(path[i]));
        EXPECT_TRUE(OnlyCurrentFrameOnScreen()) << "after move " << i;
    }
    EXPECT_TRUE(PaintErasesAll());
}

// ---------------------------------------------------------------------------
// Grip drags

TEST_F(MoveTest, GripDragTable)
{
    // Each case: the entity, selected; a press on one grip; a drag to a
    // place where nothing snaps; the entity's points afterwards.
    struct Case {
        const char* what;
        int kind;  // 0 line, 1 rectangle, 2 polyline
        TPosition2D grip, to;
        // Start and end for a line, p1 to p4 for a rectangle, vertex by vertex for a polyline. A
        // dragged corner takes p2 along and one coordinate each of p3 and p4. The midpoint of the
        // top edge takes only y, so a pointer at (21, 33) leaves the x values at 10 and 30.
        std::vector<TPosition2D> expected;
    } cases[] = {
        {"line end", 0, {0.0, 0.0}, {10.0, 15.0}, {{-20.0, 0.0}, {10.0, 15.0}}},
        {"line start", 0, {-20.0, 0.0}, {-25.0, -20.0}, {{-25.0, -20.0}, {0.0, 0.0}}},
        {"rectangle corner", 1, {30.0, 25.0}, {40.0, 35.0}, {{10.0, 10.0}, {40.0, 35.0}, {10.0, 35.0}, {40.0, 10.0}}},
        {"rectangle edge midpoint", 1, {20.0, 25.0}, {21.0, 33.0}, {{10.0, 10.0}, {30.0, 33.0}, {10.0, 33.0}, {30.0, 10.0}}},
        {"polyline inner vertex", 2, {-30.0, -10.0}, {-31.0, -33.0}, {{-40.0, -20.0}, {-31.0, -33.0}, {-20.0, -20.0}}},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.pressMarksModified = false;
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        Tpmtgra& d = g.Drawing();
        CEntity* e = nullptr;
        if (c.kind == 0)
            e = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
        else if (c.kind == 1)
            e = AddRectangle(d, {10.0, 10.0}, {30.0, 25.0});
        else
            e = AddPolyline(d, {{-40.0, -20.0}, {-30.0, -10.0}, {-20.0, -20.0}});
        d.AddToSelection(e);
        d.SetModified(false);
        g.Render();
        g.Repaint();

        // Pressed a little off the grip: the drag starts from the grip itself.
        const TPosition2D press = c.grip + TPosition2D(0.3, -0.2);
        // If the drag counted from the press point, the corner dragged to (40, 35) would end at
        // (39.7, 35.2).
        g.Play({Move(press), Press(press), Move((press + c.to) * 0.5), Move(c.to), Release(c.to)});

        std::vector<TPosition2D> got;
        if (auto* line = dynamic_cast<CLine*>(e))
            got = {line->start, line->end};
        else if (auto* rectangle = dynamic_cast<CRectangle*>(e))
            got = {rectangle->p1, rectangle->p2, rectangle->p3, rectangle->p4};
        else
            got = static_cast<CBreakLine*>(e)->vertices;
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(Near(got[i], c.expected[i], 1e-6)) << c.what << " point " << i;
        EXPECT_TRUE(d.modified) << c.what;
        EXPECT_EQ(d.GetSelection(), TEntityList{e}) << c.what;
    }
}

// Without a modifier the dragged end can catch a key point, the extension of its own segment or a
// 45 degree direction from the neighbour vertex. In the rows with Shift or Ctrl it stays where the
// pointer is, even when a mark is shown.
TEST_F(MoveTest, PolylineEndDragTable)
{
    // Polyline a ends along y = -10 (its extension is also a 45-degree
    // direction); polyline b's end segment slants at 26.57 degrees, off
    // every 45-degree direction. Both turn at (-30, -10).
    const std::vector<TPosition2D> a = {{-40.0, -20.0}, {-30.0, -10.0}, {-20.0, -10.0}};
    // The extension of b's last segment is y = 0.5 * x + 5. The pointer (0, 5.5) is half a unit
    // above it and drops at a right angle onto (0.2, 5.1).
    const std::vector<TPosition2D> b = {{-40.0, -20.0}, {-30.0, -10.0}, {-20.0, -5.0}};
    struct Case {
        const char* what;
        const std::vector<TPosition2D>* polyline;
        TPosition2D grip, to;
        int modifier;
        // In the 45 degree row, (-10, 9.5) is (20, 19.5) from the neighbour at (-30, -10).
        // Projected on the diagonal that is (19.75, 19.75), hence (-10.25, 9.75). The start row
        // works the same way: (-20.3, -20) becomes (-20.15, -20.15).
        TPosition2D expected;
        int vertex;
    } cases[] = {
        {"end snaps onto its slanted segment's extension", &b, {-20.0, -5.0}, {0.0, 5.5}, kNone, {0.2, 5.1}, 2},
        {"Shift switches the extension off", &b, {-20.0, -5.0}, {0.0, 5.5}, kShift, {0.0, 5.5}, 2},
        {"Ctrl switches it off too", &b, {-20.0, -5.0}, {0.0, 5.5}, kCtrl, {0.0, 5.5}, 2},
        {"end onto the horizontal extension", &a, {-20.0, -10.0}, {-5.0, -10.6}, kNone, {-5.0, -10.0}, 2},
        {"end bends onto 45 degrees from its neighbour", &a, {-20.0, -10.0}, {-10.0, 9.5}, kNone, {-10.25, 9.75}, 2},
        {"end catches a key point", &a, {-20.0, -10.0}, {-39.7, -19.8}, kNone, {-40.0, -20.0}, 2},
        {"alignment in one axis only marks", &a, {-20.0, -10.0}, {-40.4, 15.0}, kShift, {-40.4, 15.0}, 2},
        {"start keeps its segment's extension", &a, {-40.0, -20.0}, {-50.3, -30.0}, kNone, {-50.15, -30.15}, 0},
        {"inner vertex moves freely", &a, {-30.0, -10.0}, {-29.0, 3.6}, kNone, {-29.0, 3.6}, 1},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.pressMarksModified = false;
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        Tpmtgra& d = g.Drawing();
        CBreakLine* polyline = AddPolyline(d, *c.polyline);
        d.AddToSelection(polyline);
        g.Render();
        g.Repaint();

        g.Play({Move(c.grip), Press(c.grip, c.modifier), Move((c.grip + c.to) * 0.5, c.modifier),
                Move(c.to, c.modifier)});
        auto* tool = g.ToolAs<CMove>();
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(tool->gripDrag) << c.what;
        // Preview, guide ray and marks all come off again.
        tool->Paint(g.View());
        EXPECT_TRUE(SameImage(g.FrontImage(), g.BackBuffer())) << c.what;
        // Released without the modifier. The end lands at the point fixed by the last move, so the
        // Shift and Ctrl rows still give (0, 5.5).
        g.Play(Release(c.to));

        const TPosition2D got = polyline->vertices[size_t(c.vertex)];
        EXPECT_NEAR(got.x, c.expected.x, 1e-6) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 1e-6) << c.what;
        // In the key point row the end lands on the first vertex. That must not merge the two, so
        // the count stays at three.
        EXPECT_EQ(polyline->VertexCount(), 3) << c.what;
    }
}

// The select tool on a fresh screen with a selected polyline, pressed on
// the polyline's free end, ready to drag it.
void PressThePolylinesEnd(ToolHarness& g)
{
    g.SetReplacement([] { return std::make_unique<CMove>(); });
    g.SetTool(std::make_unique<CMove>());
    Tpmtgra& d = g.Drawing();
    // The free end at (-20, -5) is the grip pressed below. The callers choose their pointer
    // positions to fit these three vertices, so a change here shifts their snaps and guides.
    d.AddToSelection(AddPolyline(d, {{-40.0, -20.0}, {-30.0, -10.0}, {-20.0, -5.0}}));
    g.Render();
    g.Repaint();
    g.Play({Move({-20.0, -5.0}), Press({-20.0, -5.0})});
}

TEST_F(MoveTest, PolylineEndDragMarksLeaveNoTrace)
{
    // On the extension (guide ray), aligned in x (cross mark), free after
    // a repaint, on the extension again, on a key point after a repaint,
    // back at the press. Each prefix is played afresh and then erased through Paint,
    // so every step's erasing of the step before is checked.
    const TPosition2D path[] = {{0.0, 5.5}, {-40.4, 15.0}, {-12.0, 20.0}, {-10.0, -0.3}, {-39.8, -19.9}, {-20.1, -5.1}};
    for (int n = 1; n <= int(std::size(path)); ++n) {
        ToolHarness g(400, 300);
        PressThePolylinesEnd(g);
        for (int i = 0; i < n; ++i) {
            // The repaints come before the third and fifth moves and wipe the cross and the guide
            // of the move before. The next move must not erase them a second time, which would
            // draw them again.
            if (i == 2 || i == 4)
                g.Repaint();
            g.Play(Move(path[i]));
        }
        auto* tool = g.ToolAs<CMove>();
        ASSERT_NE(tool, nullptr);
        tool->Paint(g.View());
        EXPECT_TRUE(SameImage(g.FrontImage(), g.BackBuffer())) << "after " << n << " moves";
    }
}

// The grip is shared by position: a ends and b starts at (0, 0). Each selected line follows with
// that one point and keeps its other end.
TEST_F(MoveTest, SharedGripDragsEverySelectedEntityThatHasIt)
{
    Tpmtgra& d = h.Drawing();
    CLine* a = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    CLine* b = AddLine(d, {0.0, 0.0}, {0.0, 20.0});
    CLine* unselected = AddLine(d, {0.0, 0.0}, {20.0, 0.0});
    d.AddToSelection(a);
    d.AddToSelection(b);
    Start();
    h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({-10.0, -15.0}), Release({-10.0, -15.0})});
    EXPECT_TRUE(Near(a->end, {-10.0, -15.0}));
    EXPECT_TRUE(Near(b->start, {-10.0, -15.0}));
    EXPECT_TRUE(Near(a->start, {-20.0, 0.0}));
    EXPECT_TRUE(Near(b->end, {0.0, 20.0}));
    EXPECT_TRUE(Near(unselected->start, {0.0, 0.0})) << "unselected entities stay";
}

// ---------------------------------------------------------------------------
// Whole drags

TEST_F(MoveTest, WholeDragTable)
{
    // The selected line (-20, 0)-(0, 0) is pressed at (-10, 0) and dragged;
    // another line lies at (20, 10)-(30, 10).
    struct Case {
        const char* what;
        TPosition2D to;
        int modifier;
        // Landing point minus press point. A pointer at (20.4, 10.3) is pulled onto the line end
        // (20, 10), which from (-10, 0) makes (30, 10). At (25, 10.4) only the line's body is
        // near, so y drops to 10 and the offset is (35, 10).
        TPosition2D offset;
    } cases[] = {
        {"free", {-10.0, 20.0}, kNone, {0.0, 20.0}},
        {"snaps to a grip of another entity", {20.4, 10.3}, kNone, {30.0, 10.0}},
        {"snaps to the nearest point of another entity", {25.0, 10.4}, kNone, {35.0, 10.0}},
        {"Ctrl snaps as well", {20.4, 10.3}, kCtrl, {30.0, 10.0}},
        {"the unmoved selection is a target too", {-19.7, 0.3}, kNone, {-10.0, 0.0}},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.pressMarksModified = false;
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        Tpmtgra& d = g.Drawing();
        CLine* line = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
        AddLine(d, {20.0, 10.0}, {30.0, 10.0});
        d.AddToSelection(line);
        d.SetModified(false);
        g.Render();
        g.Repaint();

        // Released a little beside the last move: the move goes to the
        // constrained point of that move.
        g.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}, c.modifier), Move(c.to, c.modifier),
                Release(c.to + TPosition2D(0.5, 0.5), c.modifier)});
        EXPECT_TRUE(Near(line->start, TPosition2D(-20.0, 0.0) + c.offset, 1e-6)) << c.what;
        EXPECT_TRUE(Near(line->end, TPosition2D(0.0, 0.0) + c.offset, 1e-6)) << c.what;
        EXPECT_TRUE(d.modified) << c.what;
        EXPECT_FALSE(g.HintVisible()) << c.what;
    }
}

TEST_F(MoveTest, WhatADragMovesDependsOnThePress)
{
    // a (-20, 0)-(0, 0) is selected, b (-20, 10)-(0, 10) is not; each drag
    // runs 15 mm straight down from its press.
    struct Case {
        const char* what;
        TPosition2D press;
        int modifier;
        bool aMoves, bMoves;
        std::vector<int> selection;  // 0 a, 1 b
    } cases[] = {
        {"on the selection: it moves", {-10.0, 0.0}, kNone, true, false, {0}},
        {"on an unselected entity: it alone is selected and moves", {-10.0, 10.0}, kNone, false, true, {1}},
        {"Ctrl on an unselected entity: both move", {-10.0, 10.0}, kCtrl, true, true, {0, 1}},
        {"Ctrl on empty paper: the selection moves", {20.0, 20.0}, kCtrl, true, false, {0}},
        {"empty paper: a window selects nothing", {20.0, 20.0}, kNone, false, false, {}},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.pressMarksModified = false;
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        Tpmtgra& d = g.Drawing();
        CLine* lines[] = {AddLine(d, {-20.0, 0.0}, {0.0, 0.0}), AddLine(d, {-20.0, 10.0}, {0.0, 10.0})};
        d.AddToSelection(lines[0]);
        d.SetModified(false);
        // Straight down by 15, so the checks can read y alone: line a goes from 0 to -15, line b
        // from 10 to -5. For the plain press on empty paper the same events span a window without
        // width at x = 20.
        const TPosition2D to = c.press + TPosition2D(0.0, -15.0);
        g.Play({Move(c.press, c.modifier), Press(c.press, c.modifier), Move(to, c.modifier), Release(to, c.modifier)});

        EXPECT_DOUBLE_EQ(lines[0]->start.y, c.aMoves ? -15.0 : 0.0) << c.what;
        EXPECT_DOUBLE_EQ(lines[1]->start.y, c.bMoves ? -5.0 : 10.0) << c.what;
        TEntityList expected;
        for (int i : c.selection)
            expected.push_back(lines[i]);
        EXPECT_EQ(d.GetSelection(), expected) << c.what;
        // A changed selection alone does not count as a change of the drawing: the window row
        // clears the selection and the flag stays false.
        EXPECT_EQ(d.modified, c.aMoves || c.bMoves) << c.what;
    }
}

TEST_F(MoveTest, DragHintAndStatus)
{
    Tpmtgra& d = h.Drawing();
    d.SetUnitText(QStringLiteral("m"));
    CLine* line = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    d.AddToSelection(line);
    Start();
    h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}), Move({20.0, 10.0})});
    EXPECT_TRUE(h.HintVisible());
    // The offset is (30, 10): its length is the square root of 1000, 31.62, and its angle is
    // atan(10 / 30), 18.43 degrees. The unit text set above follows the length.
    EXPECT_EQ(h.HintText(), QStringLiteral("与移动距离：31.62 m，与水平线夹角：18.43"));
    EXPECT_EQ(h.StatusText(), QStringLiteral("按下Shift键以任意角度移动"));
}

TEST_F(MoveTest, DragPreviewLeavesNoTrace)
{
    Tpmtgra& d = h.Drawing();
    CLine* line = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    CRectangle* box = AddRectangle(d, {5.0, 5.0}, {15.0, 12.0});
    AddLine(d, {20.0, 10.0}, {30.0, 10.0});
    d.AddToSelection(line);
    d.AddToSelection(box);
    Start();
    h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0})});
    EXPECT_TRUE(OnlyCurrentPreviewOnScreen()) << "the press draws nothing";
    // Away, back within the pick distance, away again, onto a snap, and
    // on after a repaint.
    const TPosition2D path[] = {{-5.0, 8.0}, {0.0, 12.0}, {-10.2, 0.1}, {10.0, -10.0}, {20.3, 10.2}, {-30.0, 20.0}};
    for (int i = 0; i < int(std::size(path)); ++i) {
        if (i == 4)
            h.Repaint();
        h.Play(Move(path[i]));
        EXPECT_TRUE(OnlyCurrentPreviewOnScreen()) << "after move " << i;
    }
    EXPECT_TRUE(PaintErasesAll());
}

TEST_F(MoveTest, GripPreviewLeavesNoTrace)
{
    Tpmtgra& d = h.Drawing();
    CRectangle* box = AddRectangle(d, {10.0, 10.0}, {30.0, 25.0});
    d.AddToSelection(box);
    Start();
    h.Play({Move({30.0, 25.0}), Press({30.0, 25.0})});
    // Fatal, because a whole drag could pass the preview checks below as well, and the test would
    // then say nothing about grips.
    ASSERT_TRUE(Tool()->gripDrag);
    for (const TPosition2D& p : {TPosition2D(35.0, 30.0), TPosition2D(40.0, 20.0), TPosition2D(12.0, 12.0)}) {
        h.Play(Move(p));
        EXPECT_TRUE(OnlyCurrentPreviewOnScreen());
    }
}

// ---------------------------------------------------------------------------
// The Shift gesture

TEST_F(MoveTest, ShiftReleaseArmsAndTheSecondClickCompletes)
{
    Tpmtgra& d = h.Drawing();
    CLine* line = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    d.AddToSelection(line);
    Start();
    // The release with Shift held leaves the tool waiting instead of applying the offset of (0,
    // 10) reached so far.
    h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}, kShift), Move({-10.0, 10.0}, kShift),
            Release({-10.0, 10.0}, kShift)});
    EXPECT_FALSE(h.Finished()) << "armed";
    EXPECT_TRUE(Near(line->start, {-20.0, 0.0})) << "nothing applied yet";

    // Button up, the preview follows the pointer.
    h.Play(Move({-10.0, 20.0}));
    EXPECT_TRUE(OnlyCurrentPreviewOnScreen());
    EXPECT_EQ(Tool()->clickCount, 1);
    h.Play({Press({-10.0, 20.0}), Release({-10.0, 20.0})});
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(Near(line->start, {-20.0, 20.0}));
    EXPECT_TRUE(Near(line->end, {0.0, 20.0}));
    EXPECT_TRUE(d.modified);
}

// The second press lies 0.2 from the first, within the pick distance, so no offset is applied. The
// line keeps its place and the flag stays false although the preview had been 10 units away.
TEST_F(MoveTest, ShiftGestureEndingAtThePressIsAClick)
{
    Tpmtgra& d = h.Drawing();
    CLine* line = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    d.AddToSelection(line);
    Start();
    h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}, kShift), Move({-10.0, 10.0}, kShift),
            Release({-10.0, 10.0}, kShift), Move({-10.0, 0.2}), Press({-10.0, 0.2}), Release({-10.0, 0.2})});
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(Near(line->start, {-20.0, 0.0}));
    EXPECT_FALSE(d.modified);
}

// ---------------------------------------------------------------------------
// Delete key and double click

TEST_F(MoveTest, DeleteKeyAsksFirst)
{
    struct Case {
        platform::MessageResult answer;
        int remaining;
        bool finishes;
    } cases[] = {
        {platform::MessageResult::Yes, 1, true},
        {platform::MessageResult::No, 2, false},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        g.SetReplacement([] { return std::make_unique<CMove>(); });
        g.SetTool(std::make_unique<CMove>());
        g.Messages().SetAnswer(c.answer);
        Tpmtgra& d = g.Drawing();
        CLine* doomed = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
        AddLine(d, {-20.0, 10.0}, {0.0, 10.0});
        d.AddToSelection(doomed);
        g.Play(Key(VkDelete));
        ASSERT_EQ(g.Messages().Messages().size(), 1u);
        EXPECT_EQ(g.Messages().Messages()[0].text, QStringLiteral("真的要删除吗?"));
        EXPECT_EQ(g.Messages().Messages()[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(d.GetCount(), c.remaining);
        EXPECT_EQ(g.Finished(), c.finishes);
    }
}

TEST_F(MoveTest, DeleteWithoutSelectionAndOtherKeysDoNothing)
{
    Tpmtgra& d = h.Drawing();
    CLine* line = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    // Delete comes before anything is selected and Backspace after, so each key press lacks just
    // one of the two conditions for the question.
    h.Play(Key(VkDelete));
    d.AddToSelection(line);
    h.Play(Key(VkBack));
    EXPECT_TRUE(h.MessageTexts().empty());
    EXPECT_EQ(d.GetCount(), 1);
    EXPECT_FALSE(h.Finished());
}

// The recording host of the harness, answering which drawing is active.
class ActiveDrawingHost : public RecordingHost {
public:
    // Not owned. The double click test points it at the harness drawing before it installs this
    // host.
    Tpmtgra* active = nullptr;
    Tpmtgra* ActiveDrawing() override { return active; }
};

TEST_F(MoveTest, DoubleClickOpensPropertiesThenTheNextMoveFinishes)
{
    Tpmtgra& d = h.Drawing();
    CLine* a = AddLine(d, {-20.0, 0.0}, {0.0, 0.0});
    CLine* b = AddLine(d, {-20.0, 10.0}, {0.0, 10.0});
    // Selected in the reverse of the drawing order, so the request below shows that the properties
    // dialog gets the entities in selection order.
    d.AddToSelection(b);
    d.AddToSelection(a);
    ActiveDrawingHost host;
    host.active = &d;
    // This host lives on the stack while the installed one is global, so the previous host is kept
    // and put back at the end of the test.
    TToolHost* previous = SetToolHost(&host);

    // The double-click event stands for the second press.
    h.Play({DoubleClick({-10.0, 0.0}), Release({-10.0, 30.0})});
    ASSERT_EQ(host.propertiesRequests.size(), 1u);
    EXPECT_EQ(host.propertiesRequests[0], (TEntityList{b, a}));
    EXPECT_FALSE(h.Finished()) << "press and release after the double click are ignored";
    EXPECT_TRUE(Near(a->start, {-20.0, 0.0}));
    h.Play(Move({5.0, 5.0}));
    EXPECT_TRUE(h.Finished());

    // Nothing selected: no dialog.
    d.ClearSelection();
    h.Play(DoubleClick());
    EXPECT_EQ(host.propertiesRequests.size(), 1u);
    SetToolHost(previous);
}

// ---------------------------------------------------------------------------
// Linear array

// What a move leaves on the screen at the landing place: a polygon filled
// with a custom pattern shows the pattern, not an empty outline.
TEST(MoveApply, APatternedPolygonLandsWithItsPattern)
{
    std::vector<std::unique_ptr<CEntity>> pattern;
    pattern.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(4, 3)));
    pattern.push_back(std::make_unique<CLine>(TPosition2D(0, 3), TPosition2D(4, 0)));
    const TKvCusBrush brush{TOwnedEntitySpan(pattern)};
    Tpmtgra drawing;
    auto shape = std::make_unique<CPolygon>(
        std::vector<TPosition2D>{TPosition2D(-30, -20), TPosition2D(30, -20), TPosition2D(30, 20), TPosition2D(-30, 20)});
    shape->brushStyle = 1;
    shape->brushColor = 0x0000FF;  // red pattern lines
    // The low byte is red, so this outline is blue and cannot add to the red pixels counted below.
    shape->penColor = 0xFF0000;
    shape->SetCustomBrush(&brush);
    CPolygon* polygon = shape.get();
    drawing.AddEntity(std::move(shape));
    drawing.AddToSelection(polygon);

    platform::ImageCanvas canvas(400, 300);
    // The drawing's origin lies at pixel (120, 150), with one pixel per unit. After the move by
    // 150 the left edge, x = 120, falls on pixel 240, and y from -20 to 20 covers 130 to 170.
    const TDrawMode view = pixelprobes::PixelMode(&canvas, DrawNormal, 120, 150);
    CMove move;
    // Called directly, without a harness: ApplyMove shifts the selected polygon and also draws it
    // on the given view, which is why the pixels can be read right after it.
    ASSERT_EQ(move.ApplyMove(drawing, TPosition2D(0, 0), TPosition2D(150, 0), view), 1);
    ASSERT_TRUE(Near(polygon->vertices[0], TPosition2D(120, -20)));
    // Device x 240 .. 300, y 130 .. 170: the landed interior.
    int red = 0;
    const QImage& image = canvas.Image();
    // Four pixels are left out along each side, so the outline stays out of the count.
    for (int y = 134; y <= 166; ++y)
        for (int x = 244; x <= 296; ++x) {
            const QRgb c = image.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    // The bound asks for pattern lines, not for a full fill: the loops visit 53 by 33 pixels, 1749
    // in all.
    EXPECT_GT(red, 50);
}

TEST_F(MoveTest, TranslateCopyTable)
{
    struct Case {
        const char* what;
        bool answer;
        int count;
        bool selected;
        // All copies of the first line come before those of the second: with count 3 the list
        // holds both originals, then x = 10, 20, 30 twice. Count 0 adds nothing and shifts the
        // originals themselves to 10.
        std::vector<double> startXs;  // of every line in list order
        bool modified;
    } cases[] = {
        {"count 0 moves the originals", true, 0, true, {10.0, 10.0}, true},
        {"count 1", true, 1, true, {0.0, 0.0, 10.0, 10.0}, true},
        {"count 3", true, 3, true, {0.0, 0.0, 10.0, 20.0, 30.0, 10.0, 20.0, 30.0}, true},
        {"cancelled", false, 3, true, {0.0, 0.0}, false},
        {"negative count", true, -1, true, {0.0, 0.0}, false},
        {"count above 100 from a host that let it through", true, 101, true, {0.0, 0.0}, false},
        {"nothing selected", true, 3, false, {0.0, 0.0}, false},
    };
    for (const Case& c : cases) {
        ToolHarness g(400, 300);
        Tpmtgra& d = g.Drawing();
        CLine* first = AddLine(d, {0.0, 0.0}, {5.0, 0.0});
        CLine* second = AddLine(d, {0.0, 4.0}, {5.0, 4.0});
        if (c.selected) {
            d.AddToSelection(first);
            d.AddToSelection(second);
        }
        d.SetModified(false);
        g.Host().transformAnswer = c.answer;
        g.Host().moveOffset = TPosition2D(10.0, 1.0);
        g.Host().copyCount = c.count;

        CMove temporary;
        TDrawMode view = g.View();
        temporary.TranslateCopy(&d, view);

        // The host is asked in each row, even with nothing selected, unlike the polar array, which
        // refuses an empty selection before asking.
        EXPECT_EQ(g.Host().transformRequests, 1) << c.what;
        ASSERT_EQ(d.GetCount(), int(c.startXs.size())) << c.what;
        for (int i = 0; i < d.GetCount(); ++i) {
            const auto* line = dynamic_cast<const CLine*>(d.Entities()[size_t(i)].get());
            ASSERT_NE(line, nullptr);
            EXPECT_DOUBLE_EQ(line->start.x, c.startXs[size_t(i)]) << c.what << " entity " << i;
        }
        if (c.count == 3 && c.answer && c.selected) {
            // Copies at 1..3 times the offset in y too, taken from each other.
            const auto* third = static_cast<const CLine*>(d.Entities()[4].get());
            // Index 4 is the third copy of the first line, 0 + 3 * 1 in y, and index 7 the third
            // copy of the second, 4 + 3 * 1.
            EXPECT_DOUBLE_EQ(third->start.y, 3.0);
            EXPECT_DOUBLE_EQ(static_cast<const CLine*>(d.Entities()[7].get())->start.y, 7.0);
        }
        EXPECT_EQ(d.modified, c.modified) << c.what;
        EXPECT_EQ(d.GetSelectedCount(), c.selected ? 2 : 0) << c.what << ": copies are not selected";
    }
}

// With count 0 the originals themselves would move, but an offset of zero shifts nothing, so the
// drawing must not be marked as changed.
TEST_F(MoveTest, TranslateCopyZeroOffsetWithoutCopiesChangesNothing)
{
    Tpmtgra& d = h.Drawing();
    d.AddToSelection(AddLine(d, {0.0, 0.0}, {5.0, 0.0}));
    d.SetModified(false);
    h.Host().moveOffset = TPosition2D(0.0, 0.0);
    h.Host().copyCount = 0;
    CMove temporary;
    TDrawMode view = h.View();
    temporary.TranslateCopy(&d, view);
    EXPECT_FALSE(d.modified);
}

}  // namespace

namespace {

// Dragging a polyline's end: after a move bent onto the perpendicular guide
// at the fixed end, a move whose point is not the guide's (Shift or Ctrl
// held, or a key point caught) takes the guide off; the screen equals that
// of the same move made without the guide move first.
TEST(MoveGuide, TheGuideGoesWhenTheDraggedEndIsNotBentOntoIt)
{
    struct Case {
        const char* name;
        TPosition2D pointer;
        int modifier;
    };
    const Case cases[] = {
        {"Shift held at the guide", {-45.3, 5.0}, 1},
        {"Ctrl held at the guide", {-45.3, 5.0}, 2},
        {"a vertex of the polyline caught", {-40.2, -19.8}, 0},
    };
    // guideFirst adds the one extra move. Both harnesses then get the same last event, so a
    // difference on screen is a remainder of the guide.
    auto play = [](ToolHarness& g, bool guideFirst, const Case& c) {
        PressThePolylinesEnd(g);
        if (guideFirst)
            g.Play(Move({-45.3, 5.0}));
        g.Play(Move(c.pointer, c.modifier));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness withGuide(400, 300);
        play(withGuide, true, c);
        ToolHarness direct(400, 300);
        play(direct, false, c);
        auto* tool = withGuide.ToolAs<CMove>();
        ASSERT_NE(tool, nullptr);
        // Unequal points would make the images differ for a reason that has nothing to do with the
        // guide.
        EXPECT_TRUE(Near(tool->currentPoint, direct.ToolAs<CMove>()->currentPoint));
        EXPECT_TRUE(SameImage(withGuide.FrontImage(), direct.FrontImage()));
    }
    // The guide move itself bends the end onto the perpendicular at the
    // fixed end (x + y = -40 there).
    ToolHarness g(400, 300);
    // The fixed end is (-30, -10) and the segment before it runs along (1, 1), so the
    // perpendicular there has x + y = -40. The pointer's sum is -40.3; bending shifts it by 0.3 /
    // sqrt(2), about 0.21, which is more than the 0.1 asked for below.
    play(g, false, {"guide", {-45.3, 5.0}, 0});
    const TPosition2D bent = g.ToolAs<CMove>()->currentPoint;
    EXPECT_NEAR(bent.x + bent.y, -40.0, 1e-6);
    EXPECT_GT(bent.DistanceTo({-45.3, 5.0}), 0.1);
}

// The text boxes dragged through themselves read as the texts the tools
// would make there: upright, starting where a fresh one starts. A text is
// picked on its own text only, so each box is made the size of its text
// and all eight grips lie on it.
TEST(MoveThroughItself, TextBoxesAreTheTextsDrawnThere)
{
    using namespace throughdrags;
    platform::FontValue font;
    font.name = QStringLiteral("宋体");
    font.SetSize(12);
    font.color = platform::kBlack;
    const QString words = QStringLiteral("文本");
    // Each maker builds its text in a given rectangle with the same words and font, so one call
    // serves for the dragged text and for the one it is compared with.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CEntity>(const CRectangle&)> make;
    } kinds[] = {
        {"multi-line text", [&](const CRectangle& r) { return std::make_unique<CMText>(r, QStringList{words}, font); }},
        {"slanted text", [&](const CRectangle& r) { return std::make_unique<CRText>(r, words, font); }},
    };
    for (const auto& kind : kinds) {
        ToolHarness probe(400, 300);
        TTextLineBoxes boxes;
        // A throwaway text, used only to measure the words: its single line box gives the size of
        // the boxes that are dragged.
        CMText(CRectangle(TPosition2D(0, 0), TPosition2D(1, -1)), QStringList{words}, font)
            .LayoutLines(boxes, probe.View(DrawNormal));
        ASSERT_EQ(boxes.size(), 1u);
        const double w = boxes[0].p1.DistanceTo(boxes[0].p4);
        const double lh = boxes[0].p1.DistanceTo(boxes[0].p3);
        ASSERT_GT(w, 3.0);
        ASSERT_GT(lh, 3.0);
        const TPosition2D topLeft(-w / 2, lh / 2), bottomRight(w / 2, -lh / 2);
        // Fifteen pixels to the millimetre, every landing place in view. The
        // grip drag comes out a few nanometres off; a quarter pixel keeps
        // the corners clear of a pixel's edge.
        TDrawMode view = probe.View(DrawNormal);
        // The images below are 720 by 360, so the drawing's origin falls on their middle, (360,
        // 180), plus the quarter pixel.
        view.Init(nullptr, DrawNormal, 0.25, 1.0, 360.25, 180.25, 0, 0);

        for (const TThroughDrag& d : ThroughDrags(topLeft, bottomRight)) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << d.grip);
            ToolHarness h(400, 300);
            h.SetReplacement([] { return std::make_unique<CMove>(); });
            h.SetTool(std::make_unique<CMove>());
            std::unique_ptr<CEntity> owned = kind.make(CRectangle(topLeft, bottomRight));
            // Taken before the drawing receives the ownership. The cast to CRectangle gives the
            // checks the corner points of either kind of text.
            auto* text = static_cast<CRectangle*>(owned.get());
            h.Drawing().AddEntity(std::move(owned));
            PlayThroughDrag(h, text, d);
            ASSERT_TRUE(h.Finished());

            // Made directly at the landing corners that the drag should reach, never dragged
            // itself. Comparing all four points also catches a box that lies in the right place
            // with its corners swapped.
            const std::unique_ptr<CEntity> fresh = kind.make(CRectangle(d.topLeft, d.bottomRight));
            const auto& freshBox = static_cast<const CRectangle&>(*fresh);
            EXPECT_LT(text->p1.DistanceTo(freshBox.p1), 1e-5);
            EXPECT_LT(text->p2.DistanceTo(freshBox.p2), 1e-5);
            EXPECT_LT(text->p3.DistanceTo(freshBox.p3), 1e-5);
            EXPECT_LT(text->p4.DistanceTo(freshBox.p4), 1e-5);
            // Both texts are drawn through the same view, so an upside-down or mirrored text would
            // differ in pixels even if the corners agreed.
            const QImage drawn = DrawnIn(*text, view, 720, 360);
            EXPECT_TRUE(SameImage(drawn, DrawnIn(*fresh, view, 720, 360)));
            // Within the box, give or take a pixel of the glyphs' cell.
            const QRect ink = pixelprobes::InkBounds(drawn);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_TRUE(DeviceRect(view, d.topLeft, d.bottomRight).adjusted(-2, -2, 2, 2).contains(ink))
                << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        }
    }
}

}  // namespace
