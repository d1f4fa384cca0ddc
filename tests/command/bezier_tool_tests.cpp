/*
 * Plays mouse events through a tool harness into the Bezier tool and checks the curve it adds, its
 * pending state and the preview on the screen. A press and release set an anchor, a drag between
 * them sets its handles, and a right press ends the tool. The vertices run anchor, handle, handle,
 * anchor, so n segments have 3n + 1 of them: two anchors give 4 and three give 7, with the anchors
 * at 0, 3 and 6.
 */
#include <gtest/gtest.h>

#include <memory>

#include "command/create_bezier_line.h"
#include "entity/bezier.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// An anchor: move there, press, optionally drag to `to`, release.
std::vector<ToolEvent> Anchor(TPosition2D at, TPosition2D to)
{
    return {Move(at), Press(at), Move(to), Release(to)};
}
// No move comes between press and release, so the tool sees a plain click.
std::vector<ToolEvent> Anchor(TPosition2D at)
{
    return {Move(at), Press(at), Release(at)};
}

// Null unless the drawing holds exactly one entity and it is a Bezier curve. The drawing keeps
// ownership, so the pointer is good only while the harness lives.
const CBezierLine* AddedCurve(Tpmtgra& drawing)
{
    if (drawing.GetCount() != 1)
        return nullptr;
    return dynamic_cast<const CBezierLine*>(drawing.Entities().front().get());
}

// Relies on the preview cancelling itself when drawn twice: the first Draw takes it off the front
// image, and the second puts it back. The copy in between is a deep one, so the second Draw does
// not change it. Without that second Draw the tool's next move would erase a preview that is no
// longer there and leave a trace.
QImage FrontWithoutPreview(ToolHarness& h, const CCreateBezierLine& tool)
{
    TDrawMode view = h.View();
    CBezierLine(tool.previewPoints).Draw(view);
    QImage copy = h.FrontImage().copy();
    CBezierLine(tool.previewPoints).Draw(view);
    return copy;
}

TEST(BezierTool, TwoAnchorsWithoutDragMakeOneSmoothSegment)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateBezierLine>());
    EXPECT_EQ(h.Tool()->GetId(), CmdCreateBezierLine);
    h.Play(Anchor({-20.0, 0.0}));
    h.Play(Anchor({20.0, 0.0}));
    h.Play(RightPress());
    ASSERT_TRUE(h.Finished());
    const CBezierLine* curve = AddedCurve(h.Drawing());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->VertexCount(), 4);
    ExpectPoint(curve->vertices[0], {-20.0, 0.0});
    ExpectPoint(curve->vertices[3], {20.0, 0.0});
    // Handles of the spline through collinear anchors lie between them.
    for (int i : {1, 2}) {
        // The handles need not lie exactly on the line, hence the wide tolerance. Together with
        // the order check below, it rules out a loop or an overshoot.
        EXPECT_NEAR(curve->vertices[i].y, 0.0, 0.3);
        EXPECT_GT(curve->vertices[i].x, -20.0);
        EXPECT_LT(curve->vertices[i].x, 20.0);
    }
    EXPECT_LT(curve->vertices[1].x, curve->vertices[2].x);
    // The new curve is also left selected. The cast is needed because the list takes non-const
    // pointers.
    EXPECT_EQ(h.Selection(), TEntityList{const_cast<CBezierLine*>(curve)});
}

TEST(BezierTool, ADraggedAnchorTakesThePressWithTheReleaseAsItsHandle)
{
    struct Case {
        const char* name;
        double dx, dy;  // drag in device pixels
        bool drag;
    };
    // The last case shows that a drag is not judged by straight distance: 10 and 10 pixels are
    // about 14.1 apart, more than the 12 that count as a drag, yet neither axis alone reaches 12.
    const Case cases[] = {
        {"30 pixels right", 30, 0, true},
        {"12 pixels up", 0, -12, true},
        {"10 pixels in x and y is no drag", 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateBezierLine>());
        // Both points come from device pixels, so the drag keeps its size in pixels whatever the
        // scale of the view.
        const TPosition2D a = h.PointAt(200, 150);
        const TPosition2D d = h.PointAt(200 + c.dx, 150 + c.dy);
        h.Play(Anchor({-20.0, 0.0}));
        h.Play(Anchor(a, d));
        h.Play(Anchor({20.0, 5.0}));
        auto* tool = h.ToolAs<CCreateBezierLine>();
        // The third release commits the first segment.
        ASSERT_EQ(tool->committedCurve.VertexCount(), 4);
        h.Play(RightPress());
        const CBezierLine* curve = AddedCurve(h.Drawing());
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->VertexCount(), 7);
        if (c.drag) {
            ExpectPoint(curve->vertices[3], a);
            ExpectPoint(curve->vertices[4], d);
            // The incoming handle mirrors the outgoing one about the anchor, which keeps the curve
            // smooth there. In pixels, a press at (200, 150) released at (230, 150) puts it at
            // (170, 150).
            ExpectPoint(curve->vertices[2], TPosition2D(2 * a.x - d.x, 2 * a.y - d.y));
        } else {
            // Without a drag the anchor is the release point.
            ExpectPoint(curve->vertices[3], d);
        }
        ExpectPoint(curve->vertices[6], {20.0, 5.0});
    }
}

TEST(BezierTool, RightClickAfterOneAnchorAddsNothingAndAPressWithNoMoveIsTheAnchor)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateBezierLine>());
    // Without a move beforehand the tool has to take the position from the press itself.
    h.Play({Press({12.0, 7.0}), Release({12.0, 7.0})});
    auto* tool = h.ToolAs<CCreateBezierLine>();
    ASSERT_EQ(tool->pendingPoints.size(), 2u);
    ExpectPoint(tool->pendingPoints[0], {12.0, 7.0});
    // One anchor makes no segment, so there is no entity to give, and the right press ends the
    // tool with the drawing still empty.
    EXPECT_EQ(tool->NewEntity(), nullptr);
    h.Play(RightPress());
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Drawing().IsEmpty());
}

TEST(BezierTool, NewEntityClosesThePendingSegment)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateBezierLine>());
    h.Play(Anchor({-20.0, 0.0}));
    h.Play(Anchor({0.0, 10.0}));
    auto* tool = h.ToolAs<CCreateBezierLine>();
    // Called while the curve is still being drawn, with no right press. The caller owns the
    // result, and the drawing stays empty.
    std::unique_ptr<CEntity> e = tool->NewEntity();
    auto* curve = dynamic_cast<CBezierLine*>(e.get());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->VertexCount(), 4);
    ExpectPoint(curve->vertices[0], {-20.0, 0.0});
    ExpectPoint(curve->vertices[3], {0.0, 10.0});
    // The end handle points back at the start at the start handle's length.
    const double startHandle = curve->vertices[0].DistanceTo(curve->vertices[1]);
    EXPECT_NEAR(curve->vertices[3].DistanceTo(curve->vertices[2]), startHandle, 1e-9);
    EXPECT_TRUE(h.Drawing().IsEmpty());
}

TEST(BezierTool, PreviewLeavesNoTraceWithTheButtonUpOrHeldAndAfterARepaint)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateBezierLine>());
    auto* tool = h.ToolAs<CCreateBezierLine>();
    h.Play(Anchor({-30.0, -10.0}));
    for (const TPosition2D p : {TPosition2D(0.0, 20.0), TPosition2D(10.0, -5.0), TPosition2D(11.0, -5.5)}) {
        h.Play(Move(p));
        // Once the current preview is taken off, the front image must equal the back buffer;
        // anything left of an earlier preview would show as a difference.
        EXPECT_TRUE(SameImage(FrontWithoutPreview(h, *tool), h.BackBuffer()));
    }
    // From here the button is held, so the moves drag the handle of the second anchor and the
    // preview changes shape with it.
    h.Play(Press({11.0, -5.5}));
    for (const TPosition2D p : {TPosition2D(20.0, -5.0), TPosition2D(25.0, 5.0)}) {
        h.Play(Move(p));
        EXPECT_TRUE(SameImage(FrontWithoutPreview(h, *tool), h.BackBuffer()));
    }
    h.Play(Release({25.0, 5.0}));
    // The repaint renews the screen under the tool. If the tool's idea of what is drawn no longer
    // matched, the next move would draw a stale preview instead of erasing it.
    h.Repaint();
    h.Play(Move({30.0, 20.0}));
    EXPECT_TRUE(SameImage(FrontWithoutPreview(h, *tool), h.BackBuffer()));
    // Paint erases the preview and draws the curve so far in the normal pen.
    TDrawMode view = h.View();
    tool->Paint(view);
    // The points are cleared along with the preview, so a later move has nothing old to erase. The
    // images differ now because the curve so far is on the front image only.
    EXPECT_TRUE(tool->previewPoints.empty());
    EXPECT_FALSE(SameImage(h.FrontImage(), h.BackBuffer()));
}

}  // namespace
