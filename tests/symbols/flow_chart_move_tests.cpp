/*
 * Drives the CMove tool over flowchart boxes and checks where the boxes and the connectors
 * attached to them end up. A connector here is a CBreakLine of type EtFlowLine with one end on a
 * side midpoint of the box, and nothing but that position ties the two together in these tests. A
 * drag that starts on a side's midpoint resizes the box, while one that starts elsewhere on its
 * edge moves it whole. The last test drags boxes through themselves and compares each with a box
 * built at the final place.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "command/move.h"
#include "entity/entity_factory.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/font_value.h"
#include "symbols/entities/flow_chart.h"
#include "through_drags.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

// The select tool dragging flowchart boxes: connector ends on the box's
// connection points follow it.
class FlowChartMoveTest : public ::testing::Test {
protected:
    FlowChartMoveTest() : h(400, 300)
    {
        // One test plays a second drag on the same harness after the first has finished, so a new
        // CMove has to follow the finished one.
        h.SetReplacement([] { return std::make_unique<CMove>(); });
        h.SetTool(std::make_unique<CMove>());
        platform::FontValue font;
        font.SetSize(12);
        box = new CFlowChart(CRectangle(TPosition2D(0, 50), TPosition2D(100, 0)), 0, QStringList{}, font);
        // The drawing owns the box from here on; the fixture keeps the raw pointer for selecting
        // the box and reading its corners.
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(box));
    }

    std::unique_ptr<CEntity> MakeConnector(std::vector<TPosition2D> points)
    {
        auto line = std::make_unique<CBreakLine>(std::move(points));
        line->SetTypeId(EtFlowLine);
        return line;
    }

    CBreakLine* AddConnector(std::vector<TPosition2D> points)
    {
        auto* line = static_cast<CBreakLine*>(MakeConnector(std::move(points)).release());
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(line));
        return line;
    }

    ToolHarness h;
    CFlowChart* box = nullptr;
};

TEST_F(FlowChartMoveTest, WholeMoveDragsTheUnselectedConnectorEnds)
{
    CBreakLine* right = AddConnector({{100, 25}, {160, 25}});
    CBreakLine* top = AddConnector({{50, 90}, {50, 50}});
    // Both selected and attached at (0, 25): following the box as well as the selection would
    // shift that end by twice the offset.
    CBreakLine* selected = AddConnector({{0, 25}, {-40, 25}});
    h.Drawing().AddToSelection(box);
    h.Drawing().AddToSelection(selected);
    // Pressed at (0, 40), on the left edge but away from its midpoint (0, 25), the box moves
    // whole.
    h.Play({Move({0.0, 40.0}), Press({0.0, 40.0}), Move({10.0, 33.0}), Move({20.0, 26.0}),
            Release({20.0, 26.0})});
    ASSERT_TRUE(h.Finished());
    // The offset is read from where the box landed, since lining up may shift it from the
    // pointer's (20, -14).
    const TPosition2D offset = box->p1 - TPosition2D(0, 50);
    // With a zero offset the checks below would pass even for connectors that did not follow.
    ASSERT_GT(offset.DistanceTo(TPosition2D(0, 0)), 5.0);
    EXPECT_EQ(right->vertices.front(), TPosition2D(100, 25) + offset);
    EXPECT_EQ(right->vertices.back(), TPosition2D(160, 25));
    EXPECT_EQ(top->vertices.back(), TPosition2D(50, 50) + offset);
    // A selected connector moves with the selection, once.
    EXPECT_EQ(selected->vertices.front(), TPosition2D(0, 25) + offset);
    EXPECT_EQ(selected->vertices.back(), TPosition2D(-40, 25) + offset);
}

TEST_F(FlowChartMoveTest, SideDragResizesAndKeepsConnections)
{
    CBreakLine* right = AddConnector({{100, 25}, {160, 25}});
    CBreakLine* top = AddConnector({{50, 90}, {50, 50}});
    CBreakLine* left = AddConnector({{-40, 25}, {0, 25}});
    h.Drawing().AddToSelection(box);
    h.Play({Move({100.0, 25.0}), Press({100.0, 25.0}), Move({115.0, 25.0}), Move({130.0, 25.0}),
            Release({130.0, 25.0})});
    ASSERT_TRUE(h.Finished());
    // The right side goes from x = 100 to 130, so the top midpoint shifts half as far, from 50 to
    // 65, while the left side and its connector stay.
    ASSERT_EQ(box->p4, TPosition2D(130, 50));
    EXPECT_EQ(right->vertices.front(), TPosition2D(130, 25));
    EXPECT_EQ(top->vertices.back(), TPosition2D(65, 50));
    EXPECT_EQ(left->vertices.back(), TPosition2D(0, 25));
}

TEST_F(FlowChartMoveTest, ADraggedBoxLinesUpItsCentreWithAnotherBox)
{
    platform::FontValue font;
    font.SetSize(12);
    auto* small = new CFlowChart(CRectangle(TPosition2D(-40, 10), TPosition2D(-20, 0)), 2, QStringList{}, font);
    auto* other = new CFlowChart(CRectangle(TPosition2D(10, 30), TPosition2D(30, 20)), 0, QStringList{}, font);
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(small));
    h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
    h.Drawing().AddToSelection(small);
    // The centre would pass 0.7 mm left of the other box's centre line.
    h.Play({Move({-40.0, 8.0}), Press({-40.0, 8.0}), Move({-10.0, 8.2}), Move({9.3, 8.2}), Release({9.3, 8.2})});
    ASSERT_TRUE(h.Finished());
    // The pointer goes 49.3 right and 0.2 up, which would take the centre from (-30, 5) to (19.3,
    // 5.2). The other box's centre is at x = 20, so x is pulled there; its y of 25 is too far away
    // to pull.
    EXPECT_NEAR(small->Centre().x, 20.0, 1e-9);
    EXPECT_NEAR(small->Centre().y, 5.2, 1e-9);

    // Far from any centre line the box goes where it is dragged.
    h.Drawing().ClearSelection();
    h.Drawing().AddToSelection(small);
    h.Play({Move({10.0, 8.0}), Press({10.0, 8.0}), Move({0.0, -10.0}), Move({-10.0, -25.0}), Release({-10.0, -25.0})});
    // From (20, 5.2) by the full drag of (-20, -33).
    EXPECT_NEAR(small->Centre().x, 0.0, 1e-9);
    EXPECT_NEAR(small->Centre().y, -27.8, 1e-9);
}

platform::FontValue Song12()
{
    platform::FontValue font;
    font.name = QStringLiteral("宋体");
    font.SetSize(12);
    font.color = platform::kBlack;
    return font;
}

// One millimetre to the pixel, (0, 0) in the middle of a 400 x 240 image.
// A grip drag comes out a few nanometres off; a quarter pixel keeps the
// corners clear of a pixel's edge.
TDrawMode Pixels()
{
    return pixelprobes::PixelMode(nullptr, DrawNormal, 200.25, 120.25);
}

QImage DrawnWhole(const CEntity& entity)
{
    return throughdrags::DrawnIn(entity, Pixels(), 400, 240);
}

// The text of a box drawn without its outline.
QImage TextOnly(const CFlowChart& box)
{
    // A clone is changed, so the box under test keeps its outline.
    const std::unique_ptr<CEntity> copy = box.Clone();
    copy->SetPenStyle(kPenStyleNone);
    return DrawnWhole(*copy);
}

TEST(FlowChartDragThrough, EveryShapeDraggedThroughItselfIsTheBoxDrawnThere)
{
    using namespace throughdrags;
    const QStringList lines{QStringLiteral("框1")};
    const TPosition2D topLeft(-60, 30), bottomRight(60, -30);
    for (int kind = 0; kind <= 4; ++kind) {
        for (const TThroughDrag& d : ThroughDrags(topLeft, bottomRight)) {
            SCOPED_TRACE(testing::Message() << "shape " << kind << ", " << d.grip);
            ToolHarness h(400, 300);
            h.SetReplacement([] { return std::make_unique<CMove>(); });
            h.SetTool(std::make_unique<CMove>());
            auto* box = new CFlowChart(CRectangle(topLeft, bottomRight), kind, lines, Song12());
            h.Drawing().AddEntity(std::unique_ptr<CEntity>(box));
            // A connector ending on each side: it follows its side wherever
            // that side went.
            std::array<CBreakLine*, 4> connectors{};
            // The side constants double as array indexes, in the order top, left, bottom, right
            // that landed below also follows.
            for (int side = FlowSideTop; side <= FlowSideRight; ++side) {
                auto* line = new CBreakLine(std::vector<TPosition2D>{box->SideMidPoint(side), TPosition2D(0, 200)});
                line->SetTypeId(EtFlowLine);
                h.Drawing().AddEntity(std::unique_ptr<CEntity>(line));
                connectors[side] = line;
            }
            PlayThroughDrag(h, box, d);
            ASSERT_TRUE(h.Finished());

            // The yardstick is a box built directly at the drag's final corners, so swapped
            // corners or mirrored text left by the drag show up as a difference.
            const CFlowChart fresh(CRectangle(d.topLeft, d.bottomRight), kind, lines, Song12());
            EXPECT_LT(box->p1.DistanceTo(fresh.p1), 1e-5);
            EXPECT_LT(box->p2.DistanceTo(fresh.p2), 1e-5);
            EXPECT_LT(box->p3.DistanceTo(fresh.p3), 1e-5);
            EXPECT_LT(box->p4.DistanceTo(fresh.p4), 1e-5);
            EXPECT_TRUE(SameImage(DrawnWhole(*box), DrawnWhole(fresh)));
            // Gives the side on which each connector must end up. Pulling the right side past the
            // left one swaps those two, so the left side's connector lands on the right, while top
            // and bottom keep theirs unless the drag also crosses in y.
            const int landed[4] = {d.acrossY ? FlowSideBottom : FlowSideTop, d.acrossX ? FlowSideRight : FlowSideLeft,
                                   d.acrossY ? FlowSideTop : FlowSideBottom, d.acrossX ? FlowSideLeft : FlowSideRight};
            for (int side = FlowSideTop; side <= FlowSideRight; ++side) {
                TPosition2D point;
                EXPECT_TRUE(ConnectorAtSide(*box, *connectors[side], landed[side], point)) << "side " << side;
                EXPECT_EQ(connectors[side]->vertices.front(), fresh.SideMidPoint(landed[side])) << "side " << side;
            }

            // The text's ink stands in the middle of the box, whole.
            const QImage text = TextOnly(*box);
            const QRect ink = pixelprobes::InkBounds(text);
            ASSERT_FALSE(ink.isEmpty());
            const QRect inside = DeviceRect(Pixels(), d.topLeft, d.bottomRight);
            EXPECT_TRUE(inside.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
            EXPECT_LE(std::abs(ink.center().x() - inside.center().x()), 2);
            EXPECT_LE(std::abs(ink.center().y() - inside.center().y()), 2);
            // An equal count of inked pixels shows that no part of the text was cut off by the
            // drag.
            EXPECT_EQ(pixelprobes::InkedPixels(text), pixelprobes::InkedPixels(TextOnly(fresh)));
        }
    }
}

}  // namespace
