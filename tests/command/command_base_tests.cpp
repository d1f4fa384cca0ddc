/*
 * Checks the operations that drawing tools inherit from their common base: snapping to entities,
 * keeping snap marks on screen, asking the host for properties, and the default answers. A
 * do-nothing tool gives access to them, and the tests set its fields directly instead of playing
 * events. Marks work through pairs of Wanted and Drawn flags: a caller states its wish, and
 * DrawSnapMarks brings the screen into line by XOR. Measure formatting, the repaint watch and the
 * crosshair tool are covered as well.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>

#include "command/command.h"
#include "command/create_cursor.h"
#include "command/shell_globals.h"
#include "entity/arc.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/snapping.h"
#include "platform/screen_cursor.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// A tool with nothing of its own, to reach the base's operations.
class ProbeTool : public CCommand {
public:
    std::int32_t GetId() const override { return 999; }
    // The handlers answer 0 and touch nothing, so any change a test sees comes from the base
    // operation it called.
    int LButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    int MouseMove(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    int RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    int LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
};

TEST(FormatMeasure, FixedTwoDecimalsWithSixSignificantDigits)
{
    // Six significant digits win over the two decimals: 12345.678 keeps only 12345.7 and is padded
    // to 12345.70, and 123456.78 becomes 123457.00. With seven digits before the point the text
    // changes to exponent form.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.00"},          {5.0, "5.00"},          {0.005, "0.01"},         {12.344999, "12.34"},
        {359.999, "360.00"},    {1234.5678, "1234.57"}, {12345.678, "12345.70"}, {123456.78, "123457.00"},
        {1234567.8, "1.23457E+06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMeasure(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(CommandBase, DefaultsOfTheBase)
{
    ProbeTool tool;
    EXPECT_FALSE(tool.finished);
    EXPECT_EQ(tool.started, 0);
    EXPECT_EQ(tool.idleCursor, 0);
    EXPECT_EQ(tool.NewEntity(), nullptr);
    tool.DblClick();
    EXPECT_TRUE(tool.dblClicked);
    ToolHarness h;
    TDrawMode view = h.View(DrawNormal);
    std::uint16_t key = VkEscape;
    // The base leaves Escape unhandled and answers 0. Neither this nor Cancel sets finished, so a
    // tool that should end on them has to do so itself.
    EXPECT_EQ(tool.KeyDown(view, &h.Drawing(), key, 0), 0);
    EXPECT_EQ(tool.Cancel(view), 0);
    EXPECT_FALSE(tool.finished);
}

TEST(CommandBase, SnapToKeyPointOnAnEmptyDrawingSetsTheIdleCursor)
{
    ToolHarness h;
    ProbeTool tool;
    tool.idleCursor = platform::CursorAddPoint;
    // Starts from a different cursor, so the check at the end proves that a failed snap sets the
    // tool's idleCursor rather than leaving the old cursor.
    platform::SetScreenCursor(platform::CursorSnapNearest);
    TDrawMode view = h.View();
    TPosition2D p(3.25, -4.5);
    EXPECT_FALSE(tool.SnapToKeyPoint(view, &h.Drawing(), p));
    EXPECT_EQ(p, TPosition2D(3.25, -4.5));
    EXPECT_EQ(p.x, 3.25);
    EXPECT_EQ(h.Cursor(), platform::CursorAddPoint);
}

TEST(CommandBase, SnapNearCatchesThePerpendicularFootFromItsStart)
{
    ToolHarness h;
    ProbeTool tool;
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(0.0, 0.0), TPosition2D(50.0, 0.0)));
    TDrawMode view = h.View();
    const TEntityList list = EntitiesNearPoint(h.Drawing(), view, {30.3, 0.5});
    TPosition2D p(30.3, 0.5);
    // The perpendicular from (30, 40) meets the line at (30, 0), close to the pointer (30.3, 0.5).
    // The point is passed by reference and moved onto the foot.
    ASSERT_TRUE(tool.SnapNear({30.0, 40.0}, p, view, list));
    EXPECT_NEAR(p.x, 30.0, 1e-5);
    EXPECT_NEAR(p.y, 0.0, 1e-5);
    EXPECT_EQ(h.Cursor(), platform::CursorSnapKeyPoint);
}

TEST(CommandBase, SnapToEntityTable)
{
    // A segment from (0, 0) to (40, 0); the aperture is about 0.93 mm here.
    const struct {
        // The pointer must be near the segment, not near the foot: from (10, 30) the foot is (10,
        // 0) although the pointer is at x = 25. From (60, 30) it would be (60, 0), past the end at
        // x = 40, so nothing is caught. In the last row the pointer is 3 units off, outside the
        // aperture.
        const char* name;
        TPosition2D from, point;
        bool caught;
        TPosition2D foot;
    } cases[] = {
        {"foot from a point above", {10.0, 30.0}, {25.0, 0.5}, true, {10.0, 0.0}},
        {"from equal to the point: nearest point", {12.0, 0.6}, {12.0, 0.6}, true, {12.0, 0.0}},
        {"foot beyond the segment's end", {60.0, 30.0}, {25.0, 0.5}, false, {}},
        {"pointer off the segment", {10.0, 30.0}, {25.0, 3.0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        ProbeTool tool;
        // Starts as true so that a miss has to clear it; a mark wanted by an earlier move must not
        // outlive that move.
        tool.snapMarkWanted = true;
        // The entity list holds plain pointers, so this vector has to keep the entity alive while
        // the list is used.
        std::vector<std::unique_ptr<CEntity>> owned;
        owned.push_back(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{0.0, 0.0}, {40.0, 0.0}}));
        const TEntityList list{owned[0].get()};
        TDrawMode view = h.View();
        EXPECT_EQ(tool.SnapToEntity(c.from, c.point, list, view), c.caught);
        EXPECT_EQ(tool.snapMarkWanted, c.caught);
        if (c.caught) {
            EXPECT_NEAR(tool.snapPoint.x, c.foot.x, 1e-5);
            EXPECT_NEAR(tool.snapPoint.y, c.foot.y, 1e-5);
        }
    }
}

TEST(CommandBase, DrawSnapMarksDrawsEachMarkOnceAndErasesItOnce)
{
    ToolHarness h;
    ProbeTool tool;
    TDrawMode view = h.View();
    const QImage clean = h.FrontImage().copy();
    tool.snapPoint = TPosition2D(5.0, 5.0);
    tool.snapMarkWanted = true;
    tool.guideLine = CLine(TPosition2D(-10.0, -10.0), TPosition2D(20.0, 0.0));
    tool.guideWanted = true;
    // The first argument tells whether the screen was wiped since the last call. With false the
    // Drawn flags are believed, and only a change is drawn.
    tool.DrawSnapMarks(false, view);
    const QImage drawn = h.FrontImage().copy();
    EXPECT_FALSE(SameImage(drawn, clean));
    // Same wishes again: nothing more is drawn.
    tool.DrawSnapMarks(false, view);
    EXPECT_TRUE(SameImage(h.FrontImage(), drawn));
    tool.snapMarkWanted = false;
    tool.guideWanted = false;
    tool.DrawSnapMarks(false, view);
    EXPECT_TRUE(SameImage(h.FrontImage(), clean));
    EXPECT_FALSE(tool.snapMarkDrawn);
    EXPECT_FALSE(tool.guideDrawn);
    // After a repaint wiped them, reset draws the wanted marks once.
    tool.snapMarkWanted = tool.guideWanted = true;
    tool.DrawSnapMarks(false, view);
    h.Repaint();
    // Passing false here would leave the marks missing: the Drawn flags still say they are on
    // screen, and unchanged wishes draw nothing.
    tool.DrawSnapMarks(true, view);
    EXPECT_TRUE(SameImage(h.FrontImage(), drawn));
}

TEST(CommandBase, DrawSnapMarksFollowAMarkThatMovesWhileWanted)
{
    ToolHarness h;
    ProbeTool tool;
    TDrawMode view = h.View();
    const QImage clean = h.FrontImage().copy();
    tool.snapMarkWanted = tool.guideWanted = true;
    tool.snapPoint = TPosition2D(5.0, 5.0);
    tool.guideLine = CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 3.0));
    tool.DrawSnapMarks(false, view);
    // The point and guide are overwritten while their marks are still on screen, so the next call
    // has to erase them at the places where they were drawn, not at the new ones. Otherwise the
    // old marks would remain in the final comparison.
    tool.snapPoint = TPosition2D(-20.0, 12.0);
    tool.guideLine = CLine(TPosition2D(0.0, 0.0), TPosition2D(-4.0, 10.0));
    tool.DrawSnapMarks(false, view);
    tool.snapMarkWanted = tool.guideWanted = false;
    tool.DrawSnapMarks(false, view);
    EXPECT_TRUE(SameImage(h.FrontImage(), clean));
}

TEST(CommandBase, ShowEntityPropertiesGoesThroughTheHost)
{
    CLine line(TPosition2D(0.0, 0.0), TPosition2D(1.0, 1.0));
    TEntityList list{&line};
    {
        ToolHarness h;
        h.Host().propertiesAnswer = true;
        EXPECT_TRUE(CCommand::ShowEntityProperties(list));
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        EXPECT_EQ(h.Host().propertiesRequests[0], list);
        h.Host().propertiesAnswer = false;
        EXPECT_FALSE(CCommand::ShowEntityProperties(list));
    }
    // With no host set the answer is false instead of a failed call. The host is global, so the
    // previous one is put back for the tests that follow.
    TToolHost* previous = SetToolHost(nullptr);
    EXPECT_FALSE(CCommand::ShowEntityProperties(list));
    SetToolHost(previous);
}

TEST(PaintWatch, ReportsARepaintOnceAndNothingOnTheFirstCall)
{
    // PaintCount is global and may already be above zero from other tests; a new watch must not
    // report those earlier repaints.
    TPaintWatch watch;
    EXPECT_FALSE(watch.Check());
    EXPECT_FALSE(watch.Check());
    ++PaintCount;
    EXPECT_TRUE(watch.Check());
    EXPECT_FALSE(watch.Check());
}

// Snapping through the drawing's spatial query answers like the whole list,
// on a random drawing of mixed entities and random pointers.
TEST(CommandBase, KeyPointSnapThroughTheQueryEqualsTheWholeList)
{
    // Zoom and drawing scale both widen the aperture in drawing units.
    const struct {
        double zoom;
        double drawingScale;
    } views[] = {{1.0, 1.0}, {0.25, 1.0}, {2.0, 50.0}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.drawingScale);
        ToolHarness h(400, 300, v.zoom);
        h.Drawing().settings.drawingScale = v.drawingScale;
        // Coordinates grow with the drawing scale, so at scale 50 the entities spread over 50
        // times the range.
        const double k = v.drawingScale;
        // The fixed seed makes a failing index repeatable from run to run.
        QRandomGenerator random(1234);
        // Maps the generator's 0 to 1 onto -range to range, times the drawing scale.
        auto coord = [&](double range) { return (random.generateDouble() * 2 - 1) * range * k; };
        for (int i = 0; i < 300; ++i) {
            const TPosition2D a(coord(50), coord(40));
            const TPosition2D b = a + TPosition2D(coord(8), coord(8));
            switch (i % 4) {
            case 0:
                h.Drawing().AddEntity(std::make_unique<CLine>(a, b));
                break;
            case 1:
                h.Drawing().AddEntity(std::make_unique<CRectangle>(a, b));
                break;
            case 2:
                h.Drawing().AddEntity(
                    std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, b + TPosition2D(3 * k, -2 * k)}));
                break;
            default:
                h.Drawing().AddEntity(std::make_unique<CArc>(a, b, a + TPosition2D(coord(3), 4.0 * k)));
                break;
            }
        }
        // Brings the spatial index up to date after the 300 additions and before the first query.
        h.Drawing().RefreshIndex();
        ProbeTool tool;
        TDrawMode view = h.View();
        int snapped = 0;
        for (int i = 0; i < 2000; ++i) {
            // Pointers range a little wider than the entities' first points (55 by 45 against 50
            // by 40), so the drawing's border is tried too.
            const TPosition2D pointer(coord(55), coord(45));
            TPosition2D viaQuery = pointer;
            platform::SetScreenCursor(platform::CursorArrow);
            const bool a = tool.SnapToKeyPoint(view, &h.Drawing(), viaQuery);
            const int cursorA = h.Cursor();
            TPosition2D viaList;
            platform::SetScreenCursor(platform::CursorArrow);
            // The pointer is passed as a line of zero length. Coordinates are then compared
            // exactly, without tolerance, so picking a different entity or point shows up even
            // when the two lie close together.
            const bool b = SnapToEntities(h.Drawing().Entities(), view, CLine(pointer, pointer), viaList);
            ASSERT_EQ(a, b) << i;
            if (a) {
                ++snapped;
                EXPECT_EQ(viaQuery.x, viaList.x);
                EXPECT_EQ(viaQuery.y, viaList.y);
                EXPECT_EQ(cursorA, h.Cursor());
            }
        }
        // Guards against an empty success: if hardly any of the 2000 pointers snapped, the two
        // ways would agree without having been tested.
        EXPECT_GT(snapped, 100);
    }
}

TEST(Crosshair, TrackKeepsOneCrosshairAndAPaintForgetsIt)
{
    ToolHarness h;
    CCreatecursor cross;
    EXPECT_EQ(cross.GetId(), CmdCreatecursor);
    TDrawMode view = h.View(DrawNormal);
    const TVisibleRect visible{10.0, 20.0, 300.7, 250.9};
    const QImage clean = h.FrontImage().copy();
    cross.Track(view, visible, 100.6, 80.2);
    // Repeating the same position must not leave the crosshair erased, as a bare second XOR would.
    cross.Track(view, visible, 100.6, 80.2);
    const QImage once = h.FrontImage().copy();
    // The lines span exactly the visible rectangle, at the truncated pixel.
    EXPECT_NE(once.pixel(100, 150), clean.pixel(100, 150));
    EXPECT_NE(once.pixel(10, 80), clean.pixel(10, 80));
    EXPECT_EQ(once.pixel(9, 80), clean.pixel(9, 80));
    EXPECT_EQ(once.pixel(100, 19), clean.pixel(100, 19));
    EXPECT_EQ(once.pixel(101, 150), clean.pixel(101, 150));
    EXPECT_EQ(cross.lastX, 100);
    EXPECT_EQ(cross.lastY, 80);
    cross.Track(view, visible, 50.0, 60.0);
    EXPECT_EQ(h.FrontImage().pixel(100, 150), clean.pixel(100, 150));
    // A paint that copied the back buffer wiped it: the next Track only draws.
    h.Repaint();
    // Makes the tool forget the crosshair at (50, 60). Without this, Track would XOR it as if to
    // erase it and so draw it onto the fresh screen.
    cross.Wiped();
    cross.Track(view, visible, 70.0, 90.0);
    // Redraw XORs the current crosshair at (70, 90) once more, which takes it off, so the screen
    // must be clean again.
    cross.Redraw(view, visible);
    EXPECT_TRUE(SameImage(h.FrontImage(), clean));
    TPosition2D p;
    EXPECT_EQ(cross.LButtonDown(view, &h.Drawing(), 0, p), 0);
    cross.Cancel(view);
    // Unlike the base's Cancel, this one ends the tool.
    EXPECT_TRUE(cross.finished);
}

}  // namespace
