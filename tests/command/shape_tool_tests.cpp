/*
 * Plays mouse presses, moves and right clicks into the box, circle, arc and polygon drawing tools
 * and checks what each leaves behind. A test gives a fresh harness one tool, plays the clicks,
 * then looks at the entity added to the drawing, the selection, the hint text and the screen
 * images. Rubber bands are XOR-drawn on the front buffer, so drawing one a second time removes it;
 * the no-trace tests rely on this, expecting the front buffer without its band to equal the back
 * buffer. The box tools and the arc tools each run from a table, with branches where one member of
 * the family behaves differently.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "command/create_arc.h"
#include "command/create_chord.h"
#include "command/create_circle.h"
#include "command/create_ellipse.h"
#include "command/create_pie.h"
#include "command/create_polygon.h"
#include "command/create_rect.h"
#include "command/create_round_rect.h"
#include "entity/arc.h"
#include "entity/chord.h"
#include "entity/circle.h"
#include "entity/ellipse.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/sector.h"
#include "platform/screen_cursor.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// Checks each axis separately, so a failure shows which coordinate is off. The default tolerance
// allows only for floating-point rounding, not for a snap or a pointer offset.
void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

CEntity* LastEntity(Tpmtgra& drawing)
{
    // Calling back() on an empty container is undefined, hence the null result for an empty
    // drawing. The pointer is borrowed: the drawing still owns the entity.
    return drawing.IsEmpty() ? nullptr : drawing.Entities().back().get();
}

// The front buffer with the tool's rubber band XOR-drawn once more.
QImage FrontErased(ToolHarness& h, const std::function<void(TDrawMode)>& toggle)
{
    TDrawMode view = h.View();
    // The first toggle takes the band off and the second puts it back, so the tool's idea of what
    // is on screen still holds for the next move. The pixels are copied in between, before the
    // band returns.
    toggle(view);
    QImage copy = h.FrontImage().copy();
    toggle(view);
    return copy;
}

struct BoxTool {
    const char* name;
    // A factory rather than an instance, because SetTool takes ownership and each case needs a
    // tool with no clicks behind it.
    std::function<std::unique_ptr<CCreateRect>()> make;
    int id;
};

const BoxTool kBoxTools[] = {
    {"rectangle", [] { return std::make_unique<CCreateRect>(); }, CmdCreateRect},
    {"ellipse", [] { return std::make_unique<CCreateEllipse>(); }, CmdCreateEllipse},
    {"rounded rectangle", [] { return std::make_unique<CCreateRoundRect>(); }, CmdCreateRoundRect},
};

TEST(BoxTools, EveryDragDirectionGivesTheSameNormalisedBoxAndHint)
{
    // Both diagonals of one box, each dragged both ways. x runs from -20 to 30 and y from -15 to
    // 10, so the hint must read 50.00 by 25.00 with no negative size whichever corner comes first.
    const std::pair<TPosition2D, TPosition2D> drags[] = {
        {{-20.0, 10.0}, {30.0, -15.0}},
        {{30.0, -15.0}, {-20.0, 10.0}},
        {{-20.0, -15.0}, {30.0, 10.0}},
        {{30.0, 10.0}, {-20.0, -15.0}},
    };
    for (const BoxTool& tool : kBoxTools) {
        for (const auto& [a, b] : drags) {
            SCOPED_TRACE(std::string(tool.name) + " from " + std::to_string(a.x) + "," + std::to_string(a.y));
            ToolHarness h;
            h.Drawing().SetUnitText(QStringLiteral("m"));
            h.SetTool(tool.make());
            EXPECT_EQ(h.Tool()->GetId(), tool.id);
            h.Play({Press(a), Release(a)});
            // One click fixes a corner but gives no size yet; the hint appears only with the first
            // move after it.
            EXPECT_FALSE(h.HintVisible());
            h.Play(Move(b));
            EXPECT_TRUE(h.HintVisible());
            EXPECT_EQ(h.HintText(), QStringLiteral("长：50.00 m，宽：25.00 m"));
            h.Play(Press(b));
            ASSERT_TRUE(h.Finished());
            ASSERT_EQ(h.Drawing().GetCount(), 1);
            auto* box = dynamic_cast<CRectangle*>(LastEntity(h.Drawing()));
            ASSERT_NE(box, nullptr);
            if (tool.id == CmdCreateRect) {
                // The rectangle is normalised with y pointing up: p1 is top left, p2 bottom right,
                // p3 bottom left and p4 top right. A drag from (30, 10) to (-20, -15) therefore
                // still gives p1 = (-20, 10).
                ExpectPoint(box->p1, {-20.0, 10.0});
                ExpectPoint(box->p2, {30.0, -15.0});
                ExpectPoint(box->p3, {-20.0, -15.0});
                ExpectPoint(box->p4, {30.0, 10.0});
            } else {
                // The inscribed shapes keep the corners as clicked.
                ExpectPoint(box->p1, a);
                ExpectPoint(box->p2, b);
            }
            if (tool.id == CmdCreateEllipse) {
                EXPECT_NE(dynamic_cast<CEllipse*>(box), nullptr);
            }
            if (tool.id == CmdCreateRoundRect) {
                auto* round = dynamic_cast<CRoudRect*>(box);
                ASSERT_NE(round, nullptr);
                EXPECT_EQ(round->cornerWidth, 48);
                EXPECT_EQ(round->cornerHeight, 48);
            }
            EXPECT_EQ(h.Selection(), TEntityList{box});
            EXPECT_TRUE(h.Drawing().modified);
        }
    }
}

TEST(BoxTools, RubberShapeLeavesNoTraceAndARepaintIsNotErasedAgain)
{
    for (const BoxTool& tool : kBoxTools) {
        SCOPED_TRACE(tool.name);
        ToolHarness h;
        // Puts a line under the band's path, so erasing has to restore drawn pixels and not just
        // blank background.
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-40.0, -20.0), TPosition2D(40.0, 25.0)));
        h.Render();
        h.Repaint();
        h.SetTool(tool.make());
        h.Play(Click({-10.0, 5.0}));
        auto erased = [&] {
            auto* t = h.ToolAs<CCreateRect>();
            // endPoint is read when the lambda runs, so the toggle redraws the band at its latest
            // corner and cancels the one on screen.
            return FrontErased(h, [t](TDrawMode v) { t->DrawRubberShape(v, t->endPoint); });
        };
        // The fourth point is the first click again, which shrinks the box to nothing; a band of
        // no size must erase as exactly as the others.
        for (const TPosition2D p : {TPosition2D(10.0, 6.0), TPosition2D(40.0, 25.2), TPosition2D(-30.0, -40.0),
                                    TPosition2D(-10.0, 5.0), TPosition2D(60.0, 3.0)}) {
            h.Play(Move(p));
            EXPECT_TRUE(SameImage(erased(), h.BackBuffer())) << p.x << "," << p.y;
        }
        h.Repaint();
        // If this move XORed the old outline after the repaint had already cleared it, the outline
        // would be drawn back instead of erased.
        h.Play(Move({20.0, -20.0}));
        EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
        // The right click erases what is out and adds nothing.
        TDrawMode view = h.View();
        TPosition2D p(0.0, 0.0);
        h.Tool()->RButtonDown(view, &h.Drawing(), 0, p);
        EXPECT_TRUE(h.Tool()->finished);
        EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
        // The one entity is the line added at the start.
        EXPECT_EQ(h.Drawing().GetCount(), 1);
        EXPECT_FALSE(h.HintVisible());
    }
}

TEST(BoxTools, OnlyTheRoundedRectangleIgnoresKeyPoints)
{
    for (const BoxTool& tool : kBoxTools) {
        SCOPED_TRACE(tool.name);
        ToolHarness h;
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-40.0, -20.0), TPosition2D(10.0, 10.0)));
        h.SetTool(tool.make());
        // Starts every round from the arrow, so the check below sees only what this move did to
        // the cursor.
        platform::SetScreenCursor(platform::CursorArrow);
        // About 0.36 units from the line's end at (10, 10), near enough for the snapping tools to
        // take that end instead of the pointer.
        h.Play(Move({10.3, 10.2}));
        const bool snaps = tool.id != CmdCreateRoundRect;
        EXPECT_EQ(h.Cursor(), snaps ? platform::CursorSnapKeyPoint : platform::CursorArrow);
        h.Play({Press({10.3, 10.2}), Release({10.3, 10.2}), Move({30.0, 30.0}), Press({30.0, 30.0})});
        auto* box = dynamic_cast<CRectangle*>(LastEntity(h.Drawing()));
        ASSERT_NE(box, nullptr);
        // The drag goes up and to the right, so the first click is the bottom left corner. The
        // rectangle's normalising puts that in p3, while the other two shapes keep the first click
        // in p1.
        const TPosition2D corner = tool.id == CmdCreateRect ? box->p3 : box->p1;
        ExpectPoint(corner, snaps ? TPosition2D(10.0, 10.0) : TPosition2D(10.3, 10.2));
    }
}

// A box-family tool whose dialog is cancelled after the second click.
class CancelledBoxTool : public CCreateRect {
public:
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override
    {
        // The base still does its work, but its entity is freed here and the caller gets null, the
        // same result as a cancelled dialog.
        CCreateRect::BuildEntity(view, drawing, modifier, point);
        return nullptr;
    }
};

TEST(BoxTools, ASecondClickEndsTheToolEvenWhenNothingIsBuilt)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CancelledBoxTool>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0})});
    EXPECT_FALSE(h.Finished());
    h.Play({Move({5.0, 5.0}), Press({5.0, 5.0})});
    EXPECT_TRUE(h.Finished());
    EXPECT_EQ(h.Tool()->clickCount, 0);
    EXPECT_TRUE(h.Drawing().IsEmpty());
    // The band must come off the screen even though no entity takes its place.
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
}

TEST(CircleTool, RadiusHintMatchesTheCircleAlsoWhenSnapped)
{
    struct Case {
        const char* name;
        TPosition2D pointer;
        QString hint;
        double radius;
    };
    // (3, 4) is 5 from the centre. (20.3, 0.2) is about 20.30 away but snaps to the line's end at
    // (20, 0), so both the hint and the circle must say 20. A second click on the centre still
    // makes a circle, of radius 0.
    const Case cases[] = {
        {"free", {3.0, 4.0}, "半径：5.00 m", 5.0},
        {"snapped to a line end", {20.3, 0.2}, "半径：20.00 m", 20.0},
        {"on the centre", {0.0, 0.0}, "半径：0.00 m", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.Drawing().SetUnitText(QStringLiteral("m"));
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(20.0, 0.0), TPosition2D(20.0, 40.0)));
        h.SetTool(std::make_unique<CCreateCircle>());
        h.Play({Press({0.0, 0.0}), Release({0.0, 0.0})});
        EXPECT_FALSE(h.HintVisible());
        h.Play(Move(c.pointer));
        EXPECT_EQ(h.HintText(), c.hint);
        auto* tool = h.ToolAs<CCreateCircle>();
        EXPECT_TRUE(SameImage(FrontErased(h, [tool](TDrawMode v) { tool->DrawRubberBand(v, tool->endPoint); }),
                              h.BackBuffer()));
        // Presses where the pointer was, not where it snapped, so the circle's radius matches the
        // hint only if the click uses the snapped point too.
        h.Play(Press(c.pointer));
        ASSERT_TRUE(h.Finished());
        auto* circle = dynamic_cast<CCircle*>(LastEntity(h.Drawing()));
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->radius, c.radius, 1e-9);
        EXPECT_EQ(h.Selection(), TEntityList{circle});
    }
}

TEST(CircleTool, RubberBandAfterARepaintAndTheRightClickLeaveNoTrace)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateCircle>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Move({10.0, 0.0}), Move({12.0, 5.0})});
    h.Repaint();
    // The first move after the repaint has no old band to erase, while the second does; both cases
    // are covered before the comparison.
    h.Play({Move({-8.0, 3.0}), Move({-9.0, 3.0})});
    auto* tool = h.ToolAs<CCreateCircle>();
    EXPECT_TRUE(SameImage(FrontErased(h, [tool](TDrawMode v) { tool->DrawRubberBand(v, tool->endPoint); }),
                          h.BackBuffer()));
    TDrawMode view = h.View();
    TPosition2D p;
    tool->RButtonDown(view, &h.Drawing(), 0, p);
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    EXPECT_TRUE(h.Drawing().IsEmpty());
}

struct ArcTool {
    const char* name;
    std::function<std::unique_ptr<CCreateArc>()> make;
    int id;
};

const ArcTool kArcTools[] = {
    {"arc", [] { return std::make_unique<CCreateArc>(); }, CmdCreateArc},
    {"chord", [] { return std::make_unique<CCreateChord>(); }, CmdCreateChord},
    {"sector", [] { return std::make_unique<CCreatePie>(); }, CmdCreatePie},
};

TEST(ArcTools, ThreeClicksLandOnTheTrackedPoints)
{
    for (const ArcTool& tool : kArcTools) {
        SCOPED_TRACE(tool.name);
        ToolHarness h;
        h.SetTool(tool.make());
        EXPECT_EQ(h.Tool()->GetId(), tool.id);
        // Presses report points a little off the last move: the moves win
        // (the chord's first click is the press itself).
        h.Play({Move({-20.0, 0.0}), Press({-20.4, 0.3}), Release({-20.4, 0.3})});
        h.Play({Move({20.0, 0.0}), Press({20.4, 0.3}), Release({20.4, 0.3})});
        h.Play({Move({0.0, 20.0}), Press({0.4, 20.3})});
        ASSERT_TRUE(h.Finished());
        auto* arc = dynamic_cast<CArc*>(LastEntity(h.Drawing()));
        ASSERT_NE(arc, nullptr);
        // For the others the 0.4 by 0.3 offset of the press is dropped in favour of the last move.
        ExpectPoint(arc->start, tool.id == CmdCreateChord ? TPosition2D(-20.4, 0.3) : TPosition2D(-20.0, 0.0));
        ExpectPoint(arc->end, {20.0, 0.0});
        ExpectPoint(arc->onArc, {0.0, 20.0});
        // The cast to CArc also succeeds for chords and sectors, so the type code is what tells
        // the three apart.
        EXPECT_EQ(arc->ClassTypeCode(), tool.id == CmdCreateArc     ? CArc().ClassTypeCode()
                                        : tool.id == CmdCreateChord ? CChord().ClassTypeCode()
                                                                    : CPie().ClassTypeCode());
        EXPECT_EQ(h.Selection(), TEntityList{arc});
        // The chord tool resets its count on finishing, while the other two leave it at 3.
        EXPECT_EQ(h.Tool()->clickCount, tool.id == CmdCreateChord ? 0 : 3);
    }
}

TEST(ArcTools, APressWithNoMoveStartsAtThePressNotAtTheOrigin)
{
    for (const ArcTool& tool : kArcTools) {
        SCOPED_TRACE(tool.name);
        ToolHarness h;
        h.SetTool(tool.make());
        h.Play({Press({12.0, 7.0}), Release({12.0, 7.0})});
        // Without a move there is no tracked point to use, so the start has to come from the press
        // itself.
        ExpectPoint(h.ToolAs<CCreateArc>()->startPoint, {12.0, 7.0});
    }
}

TEST(ArcTools, NewEntityAfterTheThirdClickAndTheRightClick)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateArc>());
    auto* tool = h.ToolAs<CCreateArc>();
    // NewEntity gives null until all three points are set; it is checked here with no clicks and
    // again after two.
    EXPECT_EQ(tool->NewEntity(), nullptr);
    h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}), Move({10.0, 0.0}), Press({10.0, 0.0})});
    EXPECT_EQ(tool->NewEntity(), nullptr);
    TDrawMode view = h.View();
    TPosition2D p(0.0, 10.0);
    tool->MouseMove(view, &h.Drawing(), 0, p);
    tool->LButtonDown(view, &h.Drawing(), 0, p);
    std::unique_ptr<CEntity> copy = tool->NewEntity();
    ASSERT_NE(copy, nullptr);
    // The copy must be a separate object: the caller owns it and the drawing owns its own, so
    // sharing one would free it twice.
    EXPECT_NE(copy.get(), LastEntity(h.Drawing()));
    EXPECT_TRUE(copy->IsEqual(*LastEntity(h.Drawing())));
    // A right click in any state ends without adding.
    for (int clicks = 0; clicks < 3; ++clicks) {
        // A fresh harness for each count, stopping the tool before the start point, while it
        // tracks the end, and while it tracks the point on the arc.
        ToolHarness g;
        g.SetTool(std::make_unique<CCreateArc>());
        for (int i = 0; i < clicks; ++i)
            g.Play({Move({double(i) * 10.0, 5.0}), Press({double(i) * 10.0, 5.0})});
        g.Play(RightPress());
        EXPECT_TRUE(g.Finished());
        EXPECT_TRUE(g.Drawing().IsEmpty());
    }
}

TEST(ArcTools, RubberLineAndArcLeaveNoTrace)
{
    for (const ArcTool& tool : kArcTools) {
        SCOPED_TRACE(tool.name);
        ToolHarness h;
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-40.0, -20.0), TPosition2D(40.0, 25.0)));
        h.Render();
        h.Repaint();
        h.SetTool(tool.make());
        auto* t = h.ToolAs<CCreateArc>();
        // Paint toggles whichever band the current stage shows, the line after one click or the
        // arc after two, so one lambda serves both halves of the test.
        auto erased = [&] { return FrontErased(h, [t](TDrawMode v) { t->Paint(v); }); };
        h.Play({Move({-25.0, 0.0}), Press({-25.0, 0.0}), Release({-25.0, 0.0})});
        for (const TPosition2D p : {TPosition2D(10.0, 6.0), TPosition2D(25.0, 0.0), TPosition2D(25.0, 1.0)}) {
            h.Play(Move(p));
            EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
        }
        h.Play({Press({25.0, 1.0}), Release({25.0, 1.0})});
        // Checked straight after the second click, before any move, because this is where the band
        // changes from line to arc.
        EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
        // The points fall on both sides of the line from start to end, so the arc flips over
        // between moves and the old curve must still be erased exactly.
        for (const TPosition2D p : {TPosition2D(0.0, 20.0), TPosition2D(3.0, -18.0), TPosition2D(40.0, 25.0)}) {
            h.Play(Move(p));
            EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
        }
        h.Repaint();
        h.Play(Move({0.0, 15.0}));
        EXPECT_TRUE(SameImage(erased(), h.BackBuffer()));
    }
}

TEST(PolygonTool, ThreeClicksCloseIntoTheOnlySelectionFewerAddNothing)
{
    for (int clicks : {2, 3, 4}) {
        SCOPED_TRACE(clicks);
        ToolHarness h;
        h.SetTool(std::make_unique<CCreatePolygon>());
        EXPECT_EQ(h.Tool()->GetId(), CmdCreatePolygon);
        const TPosition2D points[] = {{0.0, 0.0}, {30.0, 0.0}, {30.0, 25.0}, {5.0, 40.0}};
        for (int i = 0; i < clicks; ++i)
            h.Play({Move(points[i], 1), Press(points[i], 1), Release(points[i], 1)});
        // Leaves the band out at a point that is never clicked. The vertex count below shows that
        // it does not become a corner of the polygon.
        h.Play(Move({-20.0, 30.0}, 1));
        TDrawMode view = h.View();
        TPosition2D p;
        h.Tool()->RButtonDown(view, &h.Drawing(), 0, p);
        EXPECT_TRUE(h.Tool()->finished);
        EXPECT_FALSE(h.KeyInput().visible);
        // Two points enclose nothing, so the right click ends the tool without adding an entity.
        if (clicks < 3) {
            EXPECT_TRUE(h.Drawing().IsEmpty());
            continue;
        }
        auto* polygon = dynamic_cast<CPolygon*>(LastEntity(h.Drawing()));
        ASSERT_NE(polygon, nullptr);
        // Must stop the test on a mismatch, since the loop below indexes the vertices by click
        // number.
        ASSERT_EQ(polygon->vertices.size(), size_t(clicks));
        for (int i = 0; i < clicks; ++i)
            ExpectPoint(polygon->vertices[i], points[i]);
        EXPECT_EQ(h.Selection(), TEntityList{polygon});
        EXPECT_FALSE(h.HintVisible());
    }
}

}  // namespace

namespace {

TEST(ArcTools, PressesWithoutMovesBetweenThemLeaveNoTrace)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateArc>());
    auto* t = h.ToolAs<CCreateArc>();
    // The second press falls on the first with no move between, so start and end coincide and the
    // arc stage begins without a tracked third point.
    h.Play({Move({-25.0, 0.0}), Press({-25.0, 0.0}), Release({-25.0, 0.0}), Press({-25.0, 0.0}),
            Release({-25.0, 0.0})});
    TDrawMode view = h.View();
    t->Paint(view);
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    // Puts the band state back after the check, so the next move erases what the tool believes is
    // on screen. Without this call the move's erase would itself leave a mark.
    t->Paint(view);
    h.Play(Move({10.0, 10.0}));
    t->Paint(view);
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
}

}  // namespace
