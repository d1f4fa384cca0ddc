/*
 * Plays pointer, key and right-button events into the parallel-line tool and the wide-arrow tool
 * and checks the entity, the dialog request, the selection and the pixels that result. The loops
 * over kTools run both tools through one script, with MakeTool fetching each from the command
 * registry. Vertices turns a list of points into events, and ExpectVertices compares the finished
 * centre line with the same list. The right press ends the input and opens the property dialog
 * inside that call, so the dialog's answer and callback have to be set on the host before it is
 * played.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/edit_operations.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "geometry/box.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"
#include "symbols/tools/create_arrow_db_line.h"
#include "symbols/tools/create_db_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

using Points = std::vector<TPosition2D>;

// Each point gives a move, a press and a release at the same place, so two points give six events
// and an empty list gives none.
std::vector<ToolEvent> Vertices(const Points& points)
{
    std::vector<ToolEvent> events;
    for (const TPosition2D& p : points) {
        events.push_back(Move(p, 1));  // Shift: no 45-degree bend
        events.push_back(Press(p, 1));
        events.push_back(Release(p, 1));
    }
    return events;
}

// The count is asserted first so that the loop cannot index past the line's vertices. A failed
// ASSERT returns from this helper only; the calling test goes on.
void ExpectVertices(const CBreakLine& line, const Points& expected)
{
    ASSERT_EQ(line.VertexCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(line.vertices[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(line.vertices[i].y, expected[i].y, 1e-9) << i;
    }
}

// The parallel-line tool and the arrow tool built on it: what each makes.
struct TTool {
    const char* name;
    int id;
    int typeCode;
    // Expected value of both startCap and endCap on the finished entity.
    bool caps;
};
// The order matters: the registration test picks the arrow tool as kTools[1].
const TTool kTools[] = {
    {"parallel line", CmdCreateDBline, EtDBbreakLine, true},
    {"wide arrow", CmdCreateArrowdbLine, EtArrowDBLine, false},
};

std::unique_ptr<CCommand> MakeTool(const TTool& tool)
{
    // The map's at() throws for an id that is not registered, so a lost registration fails the
    // test instead of handing back a null tool.
    return SymbolToolFactories().at(tool.id)(0);
}

TEST(ParallelLineTool, EachToolIsRegisteredUnderItsCommand)
{
    for (const TTool& t : kTools) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(SymbolToolFactories().count(t.id), 1u);
        const std::unique_ptr<CCommand> tool = MakeTool(t);
        ASSERT_NE(dynamic_cast<CCreateDBline*>(tool.get()), nullptr);
        EXPECT_EQ(tool->GetId(), t.id);
    }
    // The cast in the loop succeeds for both tools because the arrow tool derives from
    // CCreateDBline. This one tells them apart.
    EXPECT_NE(dynamic_cast<CCreateArrowdbLine*>(MakeTool(kTools[1]).get()), nullptr);
}

TEST(ParallelLineTool, OkAddsTheNewEntityAsTheOnlySelection)
{
    for (const TTool& t : kTools) {
        SCOPED_TRACE(t.name);
        ToolHarness h;
        // A line that is already selected, so the test can see the selection being replaced and
        // not extended. The drawing owns it; the raw pointer is kept only for selecting it.
        auto* other = new CLine(TPosition2D(-90, 90), TPosition2D(-80, 90));
        h.Drawing().AddEntity(std::unique_ptr<CEntity>(other));
        h.Drawing().AddToSelection(other);
        h.SetTool(MakeTool(t));
        const Points centre{{-40.0, -20.0}, {10.0, -20.0}, {10.0, 30.0}};
        h.Play(Vertices(centre));
        // The press lies far from the last vertex, and the vertex check below still expects three
        // points: the right press adds none.
        h.Play(RightPress({70.0, 70.0}));

        ASSERT_TRUE(h.Finished());
        ASSERT_EQ(h.Drawing().Entities().size(), 2u);
        auto* made = dynamic_cast<CDBbreakLine*>(h.Drawing().Entities().back().get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassTypeCode(), t.typeCode);
        EXPECT_EQ(made->GetTypeId(), t.typeCode);
        ExpectVertices(*made, centre);
        EXPECT_EQ(made->width, 2.0);
        EXPECT_EQ(made->startCap, t.caps);
        EXPECT_EQ(made->endCap, t.caps);
        EXPECT_FALSE(made->closed);
        // The dialog was shown on the new entity alone, before it was added.
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        // Compares addresses: the object the dialog edited is the very one that ends up in the
        // drawing, so edits made there are kept.
        EXPECT_EQ(h.Host().propertiesRequests[0][0], made);
        EXPECT_EQ(h.Selection(), TEntityList{made});
        EXPECT_TRUE(h.Drawing().modified);
        EXPECT_FALSE(h.HintVisible());
        EXPECT_FALSE(h.KeyInput().visible);
    }
}

TEST(ParallelLineTool, CancelOrTooFewVerticesAddNothingButEndTheTool)
{
    struct Case {
        const char* what;
        Points clicks;
        bool answer;
        // How many times the property dialog must have been requested.
        std::size_t dialogs;
    };
    // Two vertices are enough to reach the dialog, whose refusal then discards the line. With one
    // vertex or none the dialog is not requested, so the answer true in those rows has no effect.
    const Case cases[] = {
        {"cancelled", {{0.0, 0.0}, {30.0, 0.0}}, false, 1},
        {"one vertex", {{0.0, 0.0}}, true, 0},
        {"no vertex", {}, true, 0},
    };
    for (const TTool& t : kTools) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ", " + c.what);
            ToolHarness h;
            h.Host().propertiesAnswer = c.answer;
            h.SetTool(MakeTool(t));
            h.Play(Vertices(c.clicks));
            h.Play(RightPress());
            EXPECT_TRUE(h.Finished());
            EXPECT_TRUE(h.Drawing().IsEmpty());
            EXPECT_EQ(h.Host().propertiesRequests.size(), c.dialogs);
            EXPECT_FALSE(h.HintVisible());
        }
    }
}

TEST(ParallelLineTool, TypedSegmentsBecomeVerticesToo)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateDBline>());
    h.Play(Vertices({{0.0, 0.0}}));
    // The first entry is the length and the second the angle in degrees, each confirmed by key 13.
    // From (0, 0), 25 at 90 degrees gives the vertex (0, 25).
    h.Play(Type(QStringLiteral("25")));
    h.Play(Key(13));
    h.Play(Type(QStringLiteral("90")));
    h.Play(Key(13));
    h.Play(RightPress());
    ASSERT_EQ(h.Drawing().Entities().size(), 1u);
    const auto* wall = dynamic_cast<const CDBbreakLine*>(h.Drawing().Entities().back().get());
    ASSERT_NE(wall, nullptr);
    ExpectVertices(*wall, {{0.0, 0.0}, {0.0, 25.0}});
}

TEST(ParallelLineTool, CloseSetsTheFlagOfSelectedParallelLines)
{
    Tpmtgra drawing;
    auto* wall = new CDBbreakLine(Points{{0, 0}, {10, 0}, {10, 10}});
    drawing.AddEntity(std::unique_ptr<CEntity>(wall));
    drawing.AddToSelection(wall);
    // Clears the flag after the setup so that the check below sees only what CloseSelected does.
    drawing.SetModified(false);
    EXPECT_TRUE(edit::CloseSelected(drawing));
    EXPECT_TRUE(wall->closed);
    EXPECT_TRUE(drawing.modified);
    ASSERT_EQ(drawing.Entities().size(), 1u);  // closed in place, not replaced
    EXPECT_EQ(drawing.Selection(), TEntityList{wall});
    drawing.SetModified(false);
    // The wall is already closed, so the second call reports no change and leaves the drawing
    // unmodified.
    EXPECT_FALSE(edit::CloseSelected(drawing));
    EXPECT_FALSE(drawing.modified);
    // A wide arrow is a class of its own: 闭合 leaves it open.
    auto* arrow = new CArrowDBLine(Points{{0, 20}, {10, 20}, {10, 30}});
    drawing.AddEntity(std::unique_ptr<CEntity>(arrow));
    drawing.ClearSelection();
    drawing.AddToSelection(arrow);
    EXPECT_FALSE(edit::CloseSelected(drawing));
    EXPECT_FALSE(arrow->closed);
}

}  // namespace

namespace {

// Under the property dialog the screen holds the drawing and the fixed
// segments only: the rubber segment, the alignment cross, the snap cross
// and the guide ray are gone before the dialog opens.
TEST(ParallelLineTool, NoRubberSegmentOrMarkStaysUnderTheDialog)
{
    struct Mark {
        const char* name;
        Points clicks;
        TPosition2D pointer;
        int modifier;
        // Pointer to the tool's flag that tells whether this mark is on screen; it lets one
        // routine test three different marks.
        bool CCreateBreakLine::*drawn;
    };
    // Each pointer position provokes one mark. (0.5, 12) is half a unit off the first vertex in x,
    // (10.3, 40.4) is 0.4 above the line drawn at y 40, and (30.5, 20) is nearly straight above
    // the last vertex, played without the Shift modifier.
    const Mark marks[] = {
        {"alignment cross", {{0.0, 0.0}, {40.0, 0.0}, {40.0, 30.0}, {20.0, 30.0}}, {0.5, 12.0}, 1,
         &CCreateBreakLine::alignMarkXDrawn},
        {"snap cross", {{10.0, -10.0}, {20.0, -10.0}}, {10.3, 40.4}, 1, &CCreateBreakLine::snapMarkDrawn},
        {"guide ray", {{0.0, 0.0}, {30.0, 0.0}}, {30.5, 20.0}, 0, &CCreateBreakLine::guideDrawn},
    };
    // Each case in a call of its own: a fatal check ends that case only.
    const auto runCase = [](const TTool& t, const Mark& m) {
        SCOPED_TRACE(std::string(t.name) + ", " + m.name);
        ToolHarness h;
        h.Drawing().AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-60.0, 40.0}, {60.0, 40.0}}));
        h.Render();
        h.Repaint();
        h.SetTool(MakeTool(t));
        h.Play(Vertices(m.clicks));
        h.Play(Move(m.pointer, m.modifier));
        auto* tool = h.ToolAs<CCreateBreakLine>();
        // Without this check the case would also pass when the mark had never been drawn.
        ASSERT_TRUE(tool->*m.drawn) << "the mark is on screen before the right click";
        const QImage expected = h.BackWithXorSegments(m.clicks);
        QImage underDialog;
        h.Host().propertiesAnswer = false;
        // Runs while the dialog is up. The copy keeps that moment, since the front image goes on
        // changing afterwards.
        h.Host().onModal = [&] { underDialog = h.FrontImage().copy(); };
        h.Play(RightPress());
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        EXPECT_TRUE(SameImage(underDialog, expected));
    };
    for (const TTool& t : kTools)
        for (const Mark& m : marks)
            runCase(t, m);
}

// The window's double click: the second press is the double-click event,
// and the tool gets both presses, so the vertex is fixed twice. The wide
// line built from it is whole and drawn where its centre line runs.
TEST(ParallelLineTool, ADoubleClickAsTheWindowDeliversIt)
{
    for (const TTool& t : kTools) {
        SCOPED_TRACE(t.name);
        ToolHarness h;
        h.SetTool(MakeTool(t));
        h.Play(Vertices({{-40.0, 0.0}, {0.0, 0.0}}));
        h.Play(Move({0.0, 30.0}, 1));
        h.Play(DoubleClickAt({0.0, 30.0}, 1));
        auto* tool = h.ToolAs<CCreateBreakLine>();
        // Two vertices come from the clicks and two from the double click, one for each of its
        // presses.
        ASSERT_EQ(tool->vertices.size(), 4u);
        EXPECT_FALSE(h.Finished());
        h.Play(RightPress());
        ASSERT_TRUE(h.Finished());
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        auto* made = dynamic_cast<CBreakLine*>(h.Drawing().Entities().front().get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTypeId(), t.typeCode);
        ExpectVertices(*made, {{-40.0, 0.0}, {0.0, 0.0}, {0.0, 30.0}, {0.0, 30.0}});
        // Ink on the centre line of both segments, none far off it.
        const QImage& screen = h.BackBuffer();
        // The probes are the midpoints of the two segments with length. Each looks at 13 by 13
        // pixels, which leaves room for edges drawn beside the centre line; the mask leaves alpha
        // out of the comparison with white.
        for (const TPosition2D p : {TPosition2D(-20.0, 0.0), TPosition2D(0.0, 15.0)}) {
            const TPosition2D d = h.DeviceOf(p);
            int ink = 0;
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx)
                    ink += (screen.pixel(int(d.x) + dx, int(d.y) + dy) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
            EXPECT_GT(ink, 0) << p.x << "," << p.y;
        }
        TBox2D box;
        // The repeated last vertex makes a segment of length zero, which has no direction to
        // offset the edges by. The extent must still come out finite.
        made->GetExtent(box);
        EXPECT_TRUE(BoxIsFinite(box));
    }
}

}  // namespace
