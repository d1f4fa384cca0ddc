#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "symbols/entities/dimension_line.h"
#include "symbols/tools/create_arrow_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

const CArrowLine* OnlyDimension(Tpmtgra& drawing)
{
    if (drawing.GetCount() != 1)
        return nullptr;
    return dynamic_cast<const CArrowLine*>(drawing.Entities().front().get());
}

// The front buffer with the tool's preview XOR-drawn once more: the back
// buffer again when the preview is all the tool left on screen.
QImage FrontWithPreviewErased(ToolHarness& h, const CCreateArrowLine& tool)
{
    TDrawMode view = h.View();
    const CArrowLine preview(tool.startPoint, tool.measuredEnd, tool.endPoint, tool.shownOrientation);
    preview.Draw(view);
    QImage copy = h.FrontImage().copy();
    preview.Draw(view);
    return copy;
}

TEST(DimensionTool, IsRegisteredUnderItsCommand)
{
    const auto& factories = SymbolToolFactories();
    const auto it = factories.find(CmdCreateArrowLine);
    ASSERT_NE(it, factories.end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateArrowLine*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 13);
}

TEST(DimensionTool, OrientationFollowsThePlacePointAndTheThirdClickPlaces)
{
    ToolHarness h;
    h.pressMarksModified = false;
    h.Drawing().SetUnitText(QStringLiteral("m"));
    h.SetTool(std::make_unique<CCreateArrowLine>());
    auto* tool = h.ToolAs<CCreateArrowLine>();
    const TPosition2D a(-30.0, -10.0), b(20.0, 15.0);
    h.Play(Move(a));
    h.Play(Click(a));
    h.Play(Move(b, 1));
    EXPECT_EQ(h.HintText(), QStringLiteral("长度：55.90 m，与水平线夹角：26.57"));
    EXPECT_EQ(h.StatusText(), QStringLiteral("按下Shift键以任意角度绘制"));
    h.Play(Click(b, 1));
    ASSERT_EQ(tool->clickCount, 2);
    EXPECT_EQ(tool->measuredEnd, b);
    EXPECT_EQ(tool->orientation, DimensionVertical);
    // Inside the box, then out through its top: horizontal; a step that
    // stays beside the top edge keeps it; square to the segment and outside
    // the box: aligned.
    struct Step {
        TPosition2D point;
        int orientation;
    };
    const Step steps[] = {
        {{0.0, 5.0}, DimensionVertical},
        {{0.0, 25.0}, DimensionHorizontal},
        {{-15.0, 22.5}, DimensionHorizontal},
        {{-15.0, 25.0}, DimensionAligned},
    };
    for (const Step& s : steps) {
        h.Play(Move(s.point));
        EXPECT_EQ(tool->orientation, s.orientation) << s.point.x << "," << s.point.y;
        EXPECT_EQ(tool->shownOrientation, s.orientation);
    }
    EXPECT_FALSE(h.Drawing().modified);
    // The third click takes the place point of the last move.
    h.Play(Click({30.0, -40.0}));
    ASSERT_TRUE(h.Finished());
    const CArrowLine* d = OnlyDimension(h.Drawing());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->measuredPoint1, a);
    EXPECT_EQ(d->measuredPoint2, b);
    EXPECT_EQ(d->placement, 0x00);
    const CLine measured(a, b);
    EXPECT_NEAR(measured.SignedDistance(d->start), measured.SignedDistance(TPosition2D(-15.0, 25.0)), 1e-6);
    EXPECT_NEAR(d->Length(), a.DistanceTo(b), 1e-6);
    EXPECT_EQ(h.Selection(), TEntityList{const_cast<CArrowLine*>(d)});
    EXPECT_TRUE(h.Drawing().modified);
    EXPECT_FALSE(h.HintVisible());
}

TEST(DimensionTool, SecondClickConstraintAndStartingOrientation)
{
    struct Case {
        const char* name;
        TPosition2D click;
        int modifier;
        TPosition2D measuredEnd;
        int orientation;
    };
    const Case cases[] = {
        // 2.9 degrees off the horizontal: turned onto it (x kept), so equal y.
        {"near horizontal", {20.0, 1.0}, 0, {20.0, 0.0}, DimensionHorizontal},
        {"Shift keeps the point", {20.0, 1.0}, 1, {20.0, 1.0}, DimensionVertical},
        {"Ctrl keeps the point", {20.0, 1.0}, 2, {20.0, 1.0}, DimensionVertical},
        {"equal x stays vertical", {0.0, -25.0}, 0, {0.0, -25.0}, DimensionVertical},
        {"slanted", {20.0, 30.0}, 0, {20.0, 30.0}, DimensionVertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateArrowLine>());
        auto* tool = h.ToolAs<CCreateArrowLine>();
        h.Play(Click({0.0, 0.0}));
        h.Play(Move(c.click, c.modifier));
        h.Play(Click(c.click, c.modifier));
        EXPECT_NEAR(tool->measuredEnd.x, c.measuredEnd.x, 1e-3);
        EXPECT_NEAR(tool->measuredEnd.y, c.measuredEnd.y, 1e-6);
        EXPECT_EQ(tool->orientation, c.orientation);
        // Placed right where the second point is, with no move: the
        // dimension keeps that orientation.
        h.Play(Click({50.0, 50.0}));
        const CArrowLine* d = OnlyDimension(h.Drawing());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetOrientation(), c.orientation);
    }
}

TEST(DimensionTool, OrientationRuleTable)
{
    struct Case {
        const char* name;
        TPosition2D a, b;
        int before;
        TPosition2D previous, current;
        int after;
    };
    // Measured (0, 0)-(40, 20): box [0, 40] x [0, 20], midpoint (20, 10),
    // segment direction 26.6 degrees.
    const TPosition2D a(0.0, 0.0), b(40.0, 20.0);
    const Case cases[] = {
        {"out through the top", a, b, 1, {30.0, 12.0}, {30.0, 21.0}, 2},
        {"onto the top edge", a, b, 1, {30.0, 12.0}, {30.0, 20.0}, 2},
        {"out through the right", a, b, 2, {30.0, 12.0}, {41.0, 12.0}, 1},
        {"out through the bottom while horizontal", a, b, 2, {30.0, 12.0}, {30.0, -1.0}, 2},
        {"still inside", a, b, 1, {30.0, 12.0}, {30.0, 15.0}, 1},
        {"from outside the box", a, b, 1, {30.0, 22.0}, {30.0, 25.0}, 1},
        {"square above, outside", a, b, 2, {10.0, 40.0}, {9.0, 41.0}, 0},
        {"square below, outside", a, b, 1, {25.0, -20.0}, {25.0, -21.0}, 0},
        {"square, but inside", a, b, 1, {20.0, 12.0}, {20.0, 14.0}, 1},
        // A flat box holds no point: only the aligned rule switches.
        {"flat, beside", a, {40.0, 0.0}, 2, {30.0, 5.0}, {30.0, -5.0}, 2},
        {"flat, square", a, {40.0, 0.0}, 2, {20.0, 5.0}, {20.0, 6.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCreateArrowLine tool;
        tool.startPoint = c.a;
        tool.measuredEnd = c.b;
        int o = c.before;
        tool.UpdateOrientation(o, c.previous, c.current);
        EXPECT_EQ(o, c.after);
    }
}

TEST(DimensionTool, PreviewLeavesNoTraceAndGuidesGoAtTheFirstMove)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateArrowLine>());
    auto* tool = h.ToolAs<CCreateArrowLine>();
    h.Play(Click({-20.0, -10.0}));
    h.Play(Move({25.0, 12.0}, 1));
    h.Play(Click({25.0, 12.0}, 1));
    // The preview and the guides are on screen before any move.
    {
        const QImage erased = FrontWithPreviewErased(h, *tool);
        EXPECT_FALSE(SameImage(erased, h.BackBuffer()));
        TDrawMode view = h.View();
        tool->DrawOrientationGuides(view);
        EXPECT_TRUE(SameImage(FrontWithPreviewErased(h, *tool), h.BackBuffer()));
        tool->DrawOrientationGuides(view);
    }
    // Every later move leaves exactly its own preview, the guides gone for good.
    for (const TPosition2D p : {TPosition2D(0.0, 5.0), TPosition2D(0.0, 30.0), TPosition2D(-10.0, 28.0),
                                TPosition2D(40.0, 0.0)}) {
        h.Play(Move(p));
        EXPECT_TRUE(SameImage(FrontWithPreviewErased(h, *tool), h.BackBuffer())) << p.x << "," << p.y;
    }
    // After a repaint the next move draws without erasing.
    h.Repaint();
    h.Play(Move({10.0, 30.0}));
    EXPECT_TRUE(SameImage(FrontWithPreviewErased(h, *tool), h.BackBuffer()));
    h.Play(Move({12.0, 30.0}));
    EXPECT_TRUE(SameImage(FrontWithPreviewErased(h, *tool), h.BackBuffer()));
}

// A repaint between the last move and the second click has wiped the
// rubber line: the click must not draw it back.
TEST(DimensionTool, RepaintBeforeTheSecondClickLeavesNoRubberLine)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateArrowLine>());
    auto* tool = h.ToolAs<CCreateArrowLine>();
    h.Play(Click({-20.0, -10.0}));
    h.Play(Move({25.0, 12.0}, 1));
    h.Repaint();
    h.Play(Click({25.0, 12.0}, 1));
    TDrawMode view = h.View();
    tool->DrawOrientationGuides(view);
    EXPECT_TRUE(SameImage(FrontWithPreviewErased(h, *tool), h.BackBuffer()));
    tool->DrawOrientationGuides(view);
    h.Play(Move({0.0, 30.0}));
    EXPECT_TRUE(SameImage(FrontWithPreviewErased(h, *tool), h.BackBuffer()));
}

TEST(DimensionTool, RightClickEndsWithoutADimension)
{
    for (const int clicks : {1, 2}) {
        SCOPED_TRACE(clicks);
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateArrowLine>());
        h.Play(Click({0.0, 0.0}));
        h.Play(Move({20.0, 30.0}));
        if (clicks == 2)
            h.Play({Press({20.0, 30.0}), Release({20.0, 30.0}), Move({30.0, 10.0})});
        else
            EXPECT_FALSE(SameImage(h.FrontImage(), h.BackBuffer()));
        h.Play(RightPress());
        h.Play(Release({0.0, 0.0}));
        EXPECT_TRUE(h.Finished());
        EXPECT_EQ(h.Drawing().GetCount(), 0);
        EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    }
}

}  // namespace
