/*
 * Plays scripted pointer and key events into the polyline tool and checks what it leaves in the
 * drawing, on the key-input panel and on the screen. A test puts a fresh tool into a harness,
 * plays its events, then reads the tool's own fields, the drawing or the front image. The rubber
 * segment, snap marks and guide are XOR-drawn over the front image, so several pixel tests toggle
 * them off before comparing with a clean picture. Entities the tool should snap to have to be in
 * the drawing before the events that use them. One test runs the polygon tool through the same
 * steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "command/create_break_line.h"
#include "command/create_polygon.h"
#include "command/shell_globals.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "platform/screen_cursor.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

std::unique_ptr<CCreateBreakLine> NewTool()
{
    return std::make_unique<CCreateBreakLine>();
}

// A vertex: the pointer moved there, then a click.
std::vector<ToolEvent> Vertex(TPosition2D p, int modifier = 0)
{
    // The move has to come first, because a press takes the point of the last move; p thus passes
    // the snapping and direction rules before it is fixed. Modifier 1 is Shift, which turns the
    // direction rule off, so callers pass it to put a vertex at a free angle; key points still
    // catch it.
    return {Move(p, modifier), Press(p, modifier), Release(p, modifier)};
}

void Append(std::vector<ToolEvent>& events, const std::vector<ToolEvent>& more)
{
    events.insert(events.end(), more.begin(), more.end());
}

// Gives nullptr both for an empty drawing and when the last entity is of another type. The drawing
// keeps ownership, so the pointer is good only while the entity stays in it.
const CBreakLine* LastPolyline(Tpmtgra& drawing)
{
    if (drawing.IsEmpty())
        return nullptr;
    return dynamic_cast<const CBreakLine*>(drawing.Entities().back().get());
}

// Callers widen the tolerance to 1e-5 where the expected point is a foot found on a drawing
// entity.
void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// XOR-draws every mark the tool has on screen: once erases, twice restores.
void ToggleMarks(ToolHarness& h, CCreateBreakLine& tool)
{
    // Goes by the Drawn flags, not the Wanted ones, since only what is really on screen may be
    // XORed off. No flag is changed here, so a call leaves screen and flags at odds until a second
    // call puts the marks back.
    TDrawMode view = h.View();
    if (tool.clickCount > 0)
        tool.DrawRubberSegment(tool.cursorPoint, view);
    if (tool.snapMarkDrawn)
        tool.snapPoint.DrawCrossMark(view);
    if (tool.guideDrawn)
        tool.guideLine.DrawGuideRay(view);
    if (tool.alignMarkYDrawn)
        tool.alignMarkY.DrawCrossMark(view);
    if (tool.alignMarkXDrawn)
        tool.alignMarkX.DrawCrossMark(view);
}

QImage FrontWithoutMarks(ToolHarness& h, CCreateBreakLine& tool)
{
    ToggleMarks(h, tool);
    // The deep copy keeps the picture without marks; the toggle that follows draws into the front
    // image again.
    QImage image = h.FrontImage().copy();
    ToggleMarks(h, tool);
    return image;
}

// The click at (99, 99) and the right click at (50, 50) both lie far from the expected vertices,
// so a tool that used either position would fail on the count or on vertex 2.
TEST(PolylineTool, ClicksBuildThePolylineOnTheRightClick)
{
    ToolHarness h;
    h.SetTool(NewTool());
    std::vector<ToolEvent> events;
    Append(events, Vertex({-30.0, -10.0}));
    Append(events, Vertex({10.0, -10.0}));
    // Clicking without a move takes the last move's point, not the click's.
    events.push_back(Move({10.0, 25.0}));
    Append(events, Click({99.0, 99.0}));
    events.push_back(RightPress({50.0, 50.0}, 0));
    h.Play(events);
    ASSERT_TRUE(h.Finished());
    const CBreakLine* line = LastPolyline(h.Drawing());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->VertexCount(), 3);
    ExpectPoint(line->vertices[0], {-30.0, -10.0});
    ExpectPoint(line->vertices[1], {10.0, -10.0});
    ExpectPoint(line->vertices[2], {10.0, 25.0});
    EXPECT_TRUE(h.Selection().empty());
    EXPECT_TRUE(h.Drawing().modified);
    EXPECT_FALSE(h.KeyInput().visible);
}

TEST(PolylineTool, AFirstClickWithNoMoveStartsAtTheClick)
{
    ToolHarness h;
    h.SetTool(NewTool());
    h.Play(Click({12.0, 7.0}));
    auto* tool = h.ToolAs<CCreateBreakLine>();
    ASSERT_EQ(tool->vertices.size(), 1u);
    ExpectPoint(tool->vertices[0], {12.0, 7.0});
    // The click point snaps as a move would have.
    ToolHarness g;
    // The line's end (-5, 5) is 0.5 from the click at (-5.3, 5.4), near enough to catch it.
    g.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-20.0, 5.0), TPosition2D(-5.0, 5.0)));
    g.SetTool(NewTool());
    g.Play(Click({-5.3, 5.4}));
    ExpectPoint(g.ToolAs<CCreateBreakLine>()->vertices.at(0), {-5.0, 5.0});
}

// One vertex makes no segment, so the right click ends the tool without building an entity.
TEST(PolylineTool, RightClickWithOneVertexAddsNothing)
{
    ToolHarness h;
    h.SetTool(NewTool());
    std::vector<ToolEvent> events = Vertex({0.0, 0.0});
    events.push_back(RightPress());
    h.Play(events);
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Drawing().IsEmpty());
}

TEST(PolylineTool, ConstraintTable)
{
    // The pointer (20, 20 * tan 3°) is about (20, 1.05), 3 degrees off the horizontal through the
    // origin, and is bent down to (20, 0).
    const double t3 = std::tan(3.0 * PI / 180.0);
    struct Case {
        const char* name;
        std::vector<TPosition2D> clicks;
        TPosition2D pointer;
        int modifier;
        TPosition2D expected;
        int cursor;
        bool guide;
        // What ConstrainVertex returns: 1 when the point was bent onto a direction or the guide, 0
        // when it was caught by a point or by both alignments, -1 otherwise. An answer of -1 does
        // not mean the point is unchanged: with only x aligned, (0.5, 12) becomes (0, 12) and the
        // answer is still -1.
        int answer;
    };
    // In the alignment rows x comes from the first vertex and y from the two at height 30, so
    // (0.5, 29.6) becomes (0, 30). In the perpendicular row the previous segment ends at (30, 0),
    // so its perpendicular is x = 30 and (30.5, 20) becomes (30, 20). The rows with modifier 1
    // show that Shift stops directions and guide but not points and alignments.
    const Case cases[] = {
        {"45-degree direction", {{0.0, 0.0}}, {20.0, 20.0 * t3}, 0, {20.0, 0.0}, 0, false, 1},
        {"Shift keeps the pointer", {{0.0, 0.0}}, {20.0, 20.0 * t3}, 1, {20.0, 20.0 * t3}, 0, false, -1},
        {"own first vertex", {{0.0, 0.0}, {30.0, 0.0}, {30.0, 25.0}}, {0.4, -0.3}, 1, {0.0, 0.0}, 6, false, 0},
        {"own segment midpoint", {{0.0, 0.0}, {30.0, 0.0}, {30.0, 25.0}}, {15.3, 0.4}, 1, {15.0, 0.0}, 6, false, 0},
        {"x and y of earlier vertices", {{0.0, 0.0}, {40.0, 0.0}, {40.0, 30.0}, {20.0, 30.0}},
         {0.5, 29.6}, 1, {0.0, 30.0}, 0, false, 0},
        {"only x of an earlier vertex", {{0.0, 0.0}, {40.0, 0.0}, {40.0, 30.0}, {20.0, 30.0}},
         {0.5, 12.0}, 1, {0.0, 12.0}, 0, false, -1},
        {"perpendicular of the previous segment", {{0.0, 0.0}, {30.0, 0.0}}, {30.5, 20.0}, 0, {30.0, 20.0}, 5, true, 1},
        {"no guide with Shift", {{0.0, 0.0}, {30.0, 0.0}}, {30.5, 20.0}, 1, {30.5, 20.0}, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.SetTool(NewTool());
        // Shift keeps the direction rule from bending the set-up vertices.
        for (const TPosition2D& p : c.clicks)
            h.Play(Vertex(p, 1));
        // Placing the vertices may have left a snap cursor; starting from the arrow, a snap cursor
        // seen below comes from the move under test.
        platform::SetScreenCursor(platform::CursorArrow);
        h.Play(Move(c.pointer, c.modifier));
        auto* tool = h.ToolAs<CCreateBreakLine>();
        ExpectPoint(tool->cursorPoint, c.expected);
        EXPECT_EQ(h.Cursor(), c.cursor);
        EXPECT_EQ(tool->guideWanted, c.guide);
        // The same through the family operation, with its answer.
        TDrawMode view = h.View();
        TPosition2D p = c.pointer;
        // The call changes p in place, so it starts from the raw pointer again and not from the
        // already bent cursorPoint. The drawing is empty in this test, hence the empty entity
        // list.
        EXPECT_EQ(tool->ConstrainVertex(view, TEntityList{}, c.modifier, p), c.answer);
        ExpectPoint(p, c.expected);
    }
}

TEST(PolylineTool, SnapsToTheFootOnADrawingSegmentUnderThePointer)
{
    ToolHarness h;
    h.Drawing().AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-50.0, 20.0}, {50.0, 20.0}}));
    h.SetTool(NewTool());
    h.Play(Vertex({10.0, -10.0}, 1));
    // The foot of the perpendicular from (10, -10) onto the segment at y = 20 is (10, 20), half a
    // unit from the pointer. The hint text follows the snapped point: length 30.00 at 90.00
    // degrees, not the raw pointer's values.
    h.Play(Move({10.3, 20.4}, 1));
    auto* tool = h.ToolAs<CCreateBreakLine>();
    ExpectPoint(tool->cursorPoint, {10.0, 20.0}, 1e-5);
    EXPECT_TRUE(tool->snapMarkWanted);
    EXPECT_TRUE(tool->snapMarkDrawn);
    EXPECT_EQ(h.Cursor(), platform::CursorSnapKeyPoint);
    EXPECT_EQ(h.HintText(), QStringLiteral("长度：30.00，与水平线夹角：90.00"));
}

TEST(PolylineTool, FirstSegmentFollowsThePerpendicularOfTheEntityUnderTheStart)
{
    ToolHarness h;
    h.Drawing().AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-50.0, 0.0}, {50.0, 0.0}}));
    h.SetTool(NewTool());
    // The press lands 0.2 above the segment and is pulled onto it at (10, 0). That segment then
    // gives the guide x = 10, as there is no previous segment to take a perpendicular from.
    h.Play(Vertex({10.0, 0.2}));
    auto* tool = h.ToolAs<CCreateBreakLine>();
    ASSERT_EQ(tool->vertices.size(), 1u);
    ExpectPoint(tool->vertices[0], {10.0, 0.0}, 1e-5);
    // The pointer is far from every entity; the guide comes from the one
    // under the start.
    h.Play(Move({10.6, 35.0}));
    ExpectPoint(tool->cursorPoint, {10.0, 35.0}, 1e-5);
    EXPECT_TRUE(tool->guideWanted);
    EXPECT_TRUE(tool->guideDrawn);
    EXPECT_EQ(h.Cursor(), platform::CursorSnapNearest);
}

TEST(PolylineTool, TypedLengthAndAngleTable)
{
    struct Case {
        const char* name;
        QString length;
        QString angle;
        TPosition2D expected;
    };
    // Angles run counter-clockwise from the positive x axis and the length is laid off from (10,
    // 10): 12.5 at 180 degrees gives (10 - 12.5, 10) = (-2.5, 10).
    const Case cases[] = {
        {"25 straight up", "25", "90", {10.0, 35.0}},
        {"an empty angle is 0 degrees", "25", "", {35.0, 10.0}},
        {"decimals", "12.5", "180", {-2.5, 10.0}},
        {"a trailing point", "5.", "270", {10.0, 5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.SetTool(NewTool());
        h.Play(Vertex({10.0, 10.0}));
        // The pointer is parked in a direction none of the rows uses, so a result that followed
        // the pointer instead of the typed angle would show.
        h.Play(Move({40.0, -20.0}, 1));
        h.Play(Type(c.length));
        h.Play(Key(VkReturn));
        // The first Enter only moves the panel from length to angle and keeps the length text; the
        // vertex is added by the second.
        EXPECT_TRUE(h.KeyInput().angleEnabled);
        EXPECT_FALSE(h.KeyInput().lengthEnabled);
        EXPECT_EQ(h.KeyInput().lengthText, c.length);
        h.Play(Type(c.angle));
        h.Play(Key(VkReturn));
        auto* tool = h.ToolAs<CCreateBreakLine>();
        ASSERT_EQ(tool->vertices.size(), 2u);
        ExpectPoint(tool->vertices[1], c.expected);
        ExpectPoint(tool->lastVertex, c.expected);
        // A typed vertex does not count as a click: there are two vertices now but clickCount
        // stays at 1.
        EXPECT_EQ(tool->clickCount, 1);
        // The panel starts again at the length step; the cursor and the
        // panel have moved on.
        EXPECT_TRUE(h.KeyInput().lengthEnabled);
        EXPECT_TRUE(h.KeyInput().lengthText.isEmpty());
        EXPECT_EQ(h.Host().cursorPos, QPoint(420, 320));
        // The panel sits 5 pixels right of and below the cursor.
        EXPECT_EQ(h.KeyInput().position, QPoint(425, 325));
        EXPECT_TRUE(h.MessageTexts().empty());
    }
}

TEST(PolylineTool, TypedTextThatIsNoNumberIsRefusedAndEmptied)
{
    // Made of characters the field accepts while typing; the check for a number comes with Enter,
    // so the text stands in the panel until then.
    const char* texts[] = {".", "..", "1.2.3", "0..5"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ToolHarness h;
        h.SetTool(NewTool());
        h.Play(Vertex({0.0, 0.0}));
        h.Play(Type(QString::fromLatin1(text)));
        EXPECT_EQ(h.KeyInput().lengthText, QString::fromLatin1(text));
        TDrawMode view = h.View(DrawNormal);
        std::uint16_t enter = VkReturn;
        // KeyDown is called directly to see its answer, -1 for refused text. The key is passed by
        // reference and so needs a variable.
        EXPECT_EQ(h.Tool()->KeyDown(view, &h.Drawing(), enter, 0), -1);
        ASSERT_EQ(h.Messages().Messages().size(), 1u);
        EXPECT_EQ(h.Messages().Messages()[0].text, QStringLiteral("请输入数字!"));
        EXPECT_EQ(h.Messages().Messages()[0].caption, QStringLiteral("警告"));
        EXPECT_TRUE(h.KeyInput().lengthText.isEmpty());
        EXPECT_TRUE(h.KeyInput().lengthEnabled);
        EXPECT_EQ(h.ToolAs<CCreateBreakLine>()->vertices.size(), 1u);
    }
    // The same in the angle step.
    ToolHarness h;
    h.SetTool(NewTool());
    h.Play(Vertex({0.0, 0.0}));
    h.Play(Type("7"));
    h.Play(Key(VkReturn));
    h.Play(Type("."));
    // Space confirms a field as Enter does. The refusal empties the angle alone; the length 7
    // accepted before stays, and so does the angle step.
    h.Play(Key(VkSpace));
    EXPECT_EQ(h.MessageTexts(), std::vector<QString>{QStringLiteral("请输入数字!")});
    EXPECT_TRUE(h.KeyInput().angleText.isEmpty());
    EXPECT_EQ(h.KeyInput().lengthText, QStringLiteral("7"));
    EXPECT_TRUE(h.KeyInput().angleEnabled);
}

TEST(PolylineTool, KeyEditing)
{
    ToolHarness h;
    h.SetTool(NewTool());
    // Keys before the first click reach no panel.
    h.Play(Type("3"));
    EXPECT_EQ(h.Host().keyInputUpdates, 0);
    h.Play(Vertex({0.0, 0.0}));
    EXPECT_TRUE(h.KeyInput().visible);
    // Enter with an empty length does nothing.
    h.Play(Key(VkReturn));
    EXPECT_TRUE(h.KeyInput().lengthEnabled);
    EXPECT_TRUE(h.MessageTexts().empty());
    // Keypad digits, the keypad point, Backspace, an ignored letter.
    h.Play({Key(97), Key(110), Key(101), Key(102), Key(VkBack), Key('A')});
    EXPECT_EQ(h.KeyInput().lengthText, QStringLiteral("1.5"));
    // Zero length is refused silently.
    h.Play({Key(VkEscape)});
    EXPECT_TRUE(h.KeyInput().lengthText.isEmpty());
    h.Play({Key('0'), Key(VkReturn)});
    EXPECT_TRUE(h.KeyInput().lengthEnabled);
    // Escape empties only the active field and does not end the tool.
    h.Play({Key(VkEscape), Key('4'), Key(VkReturn), Key('4'), Key('5'), Key(VkEscape)});
    EXPECT_TRUE(h.KeyInput().angleText.isEmpty());
    EXPECT_EQ(h.KeyInput().lengthText, QStringLiteral("4"));
    EXPECT_FALSE(h.Finished());
}

TEST(PolylineTool, RubberSegmentAndMarksLeaveNoTrace)
{
    ToolHarness h;
    h.Drawing().AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-50.0, 20.0}, {50.0, 20.0}}));
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-40.0, -30.0), TPosition2D(-40.0, 30.0)));
    // Render fills the back buffer and Repaint copies it to the front, so the entities are on
    // screen before the tool starts XOR-drawing over them.
    h.Render();
    h.Repaint();
    h.SetTool(NewTool());
    const ToolEvent moves[] = {
        Move({10.3, 20.4}),  Move({0.4, -0.3}),  Move({30.5, 19.0}), Move({30.4, -12.0}), Move({-39.7, 5.0}),
        Move({12.0, 0.5}),   Move({-20.0, -20.0}, 1), Move({0.3, 10.0}), Move({25.0, 24.6}), Move({-39.6, 19.7}),
    };
    const TPosition2D clicks[] = {{0.0, 0.0}, {30.0, 0.0}, {30.0, -15.0}};
    // Rounds 0 to 2 fix a vertex by clicking; round 3 types 20 at 135 degrees, so the typed path
    // has to leave the screen as consistent as a click does.
    for (int round = 0; round < 4; ++round) {
        auto* tool = h.ToolAs<CCreateBreakLine>();
        if (round < 3) {
            h.Play(Vertex(clicks[round]));
        } else {
            h.Play(Type("20"));
            h.Play(Key(VkReturn));
            h.Play(Type("135"));
            h.Play(Key(VkReturn));
        }
        // Taken anew in each round, since a new vertex adds a fixed segment. Within the round the
        // moves pass through snaps, guides and free points, and a mark erased at the wrong place
        // or twice would remain as a difference.
        const QImage clean = FrontWithoutMarks(h, *tool);
        for (const ToolEvent& move : moves) {
            h.Play(move);
            EXPECT_TRUE(SameImage(FrontWithoutMarks(h, *tool), clean))
                << "round " << round << " at " << move.point.x << ", " << move.point.y;
        }
    }
}

TEST(PolylineTool, AfterARepaintTheNextMoveRedrawsTheVerticesInTheNormalPen)
{
    ToolHarness h;
    h.SetTool(NewTool());
    std::vector<ToolEvent> events = Vertex({-40.0, 0.0});
    Append(events, Vertex({0.0, 0.0}));
    events.push_back(Move({0.0, 30.0}, 1));
    h.Play(events);
    auto* tool = h.ToolAs<CCreateBreakLine>();
    // Half-way along the first segment and away from the rubber segment, so this pixel shows the
    // fixed segment alone.
    const TPosition2D onFirst = h.DeviceOf({-20.0, 0.0});
    // The fixed segment is still the XOR rubber segment of its time.
    EXPECT_NE(h.FrontImage().pixel(int(onFirst.x), int(onFirst.y)) & 0xFFFFFF, 0u);
    h.Repaint();
    h.Play(Move({0.0, 20.0}, 1));
    // Now it is black, and one rubber segment is on screen.
    EXPECT_EQ(h.FrontImage().pixel(int(onFirst.x), int(onFirst.y)) & 0xFFFFFF, 0u);
    const QImage clean = FrontWithoutMarks(h, *tool);
    h.Play(Move({15.0, 25.0}, 1));
    EXPECT_TRUE(SameImage(FrontWithoutMarks(h, *tool), clean));
    const TPosition2D onRubber = h.DeviceOf({0.0, 10.0});
    // The point (0, 10) lies on the rubber segment from (0, 0) to (0, 20). Toggling once gives
    // back the background only if the segment was drawn once; after none or two draws its trace
    // would stay in the picture.
    EXPECT_EQ(clean.pixel(int(onRubber.x), int(onRubber.y)), h.BackBuffer().pixel(int(onRubber.x), int(onRubber.y)));
}

TEST(PolylineTool, PaintHidesThePanelAndErasesTheRubberSegment)
{
    ToolHarness h;
    h.SetTool(NewTool());
    h.Play(Vertex({0.0, 0.0}));
    h.Play(Move({20.0, 13.0}, 1));
    EXPECT_TRUE(h.KeyInput().visible);
    EXPECT_EQ(h.KeyInput().position, QPoint(410, 310));
    // From (0, 0) to (20, 13) the length is √569 = 23.85 and the angle atan(13/20) = 33.02
    // degrees.
    EXPECT_EQ(h.HintText(), QStringLiteral("长度：23.85，与水平线夹角：33.02"));
    EXPECT_EQ(h.StatusText(), QStringLiteral("按下Shift键以任意角度绘制"));
    h.Play(Release({20.0, 13.0}));
    EXPECT_FALSE(h.HintVisible());
    h.Tool()->Paint(h.View());
    EXPECT_FALSE(h.KeyInput().visible);
    // With a single vertex there is no fixed segment, so once the rubber segment is off the front
    // must equal the back buffer.
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    // The destroyed tool leaves no panel behind.
    h.Play(Move({5.0, 5.0}));
    EXPECT_TRUE(h.KeyInput().visible);
    h.SetTool(nullptr);
    EXPECT_FALSE(h.KeyInput().visible);
}

}  // namespace

namespace {

// After a move bent onto the perpendicular guide of the previous segment,
// a move whose point is not on the guide must take the guide off: the
// screen equals that of the same move made without the guide move first.
TEST(PolylineTool, TheGuideGoesWhenThePointIsNotBentOntoIt)
{
    struct Case {
        const char* name;
        TPosition2D pointer;
        int modifier;
    };
    const Case cases[] = {
        {"Shift held at the guide", {30.5, 20.0}, 1},
        {"Ctrl held at the guide", {30.5, 20.0}, 2},
        {"own first vertex caught", {0.4, -0.3}, 0},
        {"own segment midpoint caught", {15.3, 0.4}, 0},
        {"drawing's end point caught", {49.7, -20.3}, 0},
        {"foot on a drawing segment caught", {10.2, -19.7}, 1},
    };
    // Both runs share this set-up and differ only in the guide move, so a difference between their
    // screens can come only from that move.
    auto play = [](ToolHarness& h, bool guideFirst, const Case& c) {
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-50.0, -20.0), TPosition2D(50.0, -20.0)));
        h.Render();
        h.Repaint();
        h.SetTool(std::make_unique<CCreateBreakLine>());
        h.Play(Vertex({0.0, 0.0}, 1));
        h.Play(Vertex({30.0, 0.0}, 1));
        if (guideFirst) {
            h.Play(Move({30.5, 20.0}));
            auto* tool = h.ToolAs<CCreateBreakLine>();
            // Without this check the comparison would prove nothing if the guide had never
            // appeared.
            EXPECT_TRUE(tool->guideWanted && tool->guideDrawn) << "the guide move shows the guide";
        }
        h.Play(Move(c.pointer, c.modifier));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness withGuide;
        play(withGuide, true, c);
        ToolHarness direct;
        play(direct, false, c);
        auto* tool = withGuide.ToolAs<CCreateBreakLine>();
        EXPECT_FALSE(tool->guideWanted);
        EXPECT_FALSE(tool->guideDrawn);
        ExpectPoint(tool->cursorPoint, direct.ToolAs<CCreateBreakLine>()->cursorPoint);
        // The marks are left on for this comparison, so a guide ray that stayed behind would show.
        EXPECT_TRUE(SameImage(withGuide.FrontImage(), direct.FrontImage()));
    }
}

// The window turns the second press of a double click into the double-click
// event and hands the tool its double click and then the press: each press
// fixes a vertex, and the re-render between them wipes the XOR segments,
// which the next move draws again in the normal pen.
TEST(PolylineFamily, ADoubleClickAsTheWindowDeliversIt)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCreateBreakLine>()> make;
        int builtType;
    };
    const Case cases[] = {
        {"polyline", [] { return std::make_unique<CCreateBreakLine>(); }, EtBreakLine},
        {"polygon", [] { return std::make_unique<CCreatePolygon>(); }, EtPolygon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.SetTool(c.make());
        // Works for both makers, because the polygon tool derives from the polyline tool.
        auto* tool = h.ToolAs<CCreateBreakLine>();
        h.Play(Vertex({-30.0, 0.0}, 1));
        h.Play(Vertex({0.0, 0.0}, 1));
        h.Play(Move({0.0, 25.0}, 1));
        h.Play(DoubleClickAt({0.0, 25.0}, 1));
        EXPECT_TRUE(tool->dblClicked);
        EXPECT_EQ(tool->clickCount, 4);
        // Two vertices plus the two presses of the double click make four. The repeated (0, 25) is
        // kept as a vertex of its own and does not end the tool.
        const std::vector<TPosition2D> expected{{-30.0, 0.0}, {0.0, 0.0}, {0.0, 25.0}, {0.0, 25.0}};
        ASSERT_EQ(tool->vertices.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ExpectPoint(tool->vertices[i], expected[i]);
        EXPECT_FALSE(h.Finished());
        // The re-render took the fixed segments off; the next move brings
        // them back in the normal pen under the one rubber segment.
        h.Play(Move({20.0, 25.0}, 1));
        const QImage screen = FrontWithoutMarks(h, *tool);
        ToolHarness reference;
        // The reference is an open polyline for the polygon tool too: its closing side is not on
        // screen while it is being built.
        reference.Drawing().AddEntity(std::make_unique<CBreakLine>(tool->vertices));
        reference.Render();
        EXPECT_TRUE(SameImage(screen, reference.BackBuffer()));
        h.Play(RightPress());
        ASSERT_TRUE(h.Finished());
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        EXPECT_EQ(h.Drawing().Entities().front()->GetTypeId(), c.builtType);
    }
}

}  // namespace

namespace {

// A repaint between the last move and the hand-over has already wiped the
// rubber segment and the marks: Paint must not draw them back.
TEST(PolylineTool, PaintAfterARepaintDrawsNothingBack)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateBreakLine>());
    h.Play(Vertex({0.0, 0.0}, 1));
    h.Play(Vertex({30.0, 0.0}, 1));
    h.Play(Move({30.5, 20.0}));
    auto* tool = h.ToolAs<CCreateBreakLine>();
    // The guide must be on screen before the repaint. After it the front is a fresh copy of the
    // back buffer, where an XOR meant to erase would draw instead.
    ASSERT_TRUE(tool->guideDrawn);
    h.Repaint();
    tool->Paint(h.View());
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    EXPECT_FALSE(tool->guideDrawn);
}

}  // namespace
