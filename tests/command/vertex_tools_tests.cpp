// Delete-vertex, add-vertex and break tools through the event harness.
// None of them marks the drawing itself: the window's content check gives
// each its undo step.
#include <gtest/gtest.h>

#include <memory>

#include "command/addpoint.h"
#include "command/breakpoint.h"
#include "command/delpoint.h"
#include "document/undo_ring.h"
#include "entity/entity_factory.h"
#include "entity/polygon.h"
#include "entity/rectangle.h"
#include "platform/screen_cursor.h"
#include "edit_test_support.h"

using namespace toolharness;
using namespace edittest;

namespace {

constexpr int kShift = 1;

// Start must come after the entities are added, because it takes the state that later checks
// compare against. A test adds its entities through h, calls Start with the tool and the
// selection, plays events, then asks either Unchanged or ring.PushIfChanged.
struct Fixture {
    ToolHarness h{400, 300};
    TUndoRing ring;
    QByteArray before;

    // With this flag off the harness does not count a press as a modification, so a modified
    // drawing in these tests can come from the tool or the ring but not from the harness.
    Fixture() { h.pressMarksModified = false; }
    // Selects the entity, renders and records the state before the tool.
    void Start(std::unique_ptr<CCommand> tool, std::vector<CEntity*> selected)
    {
        for (CEntity* e : selected)
            h.Drawing().AddToSelection(e);
        // Adding entities marks the drawing modified; clearing the mark here lets a test show that
        // the tool leaves it clear.
        h.Drawing().SetModified(false);
        h.Render();
        h.Repaint();
        // This push is the baseline for PushIfChanged, which then answers whether the tool changed
        // the content. The tool is installed last, so nothing it does can slip into the baseline.
        ring.Push(h.Drawing());
        before = SavedBytes(h.Drawing());
        h.SetTool(std::move(tool));
    }
    // Compares the saved form, not the look: a vertex left over on a straight stretch changes no
    // pixel but still counts as a change.
    bool Unchanged() { return SavedBytes(h.Drawing()) == before; }
};

using Points = std::vector<TPosition2D>;

}  // namespace

TEST(DeleteVertexTool, OneClickRemovesTheVertexAndTheContentCheckPushes)
{
    Fixture f;
    auto* polyline = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {0.0, 10.0}, {20.0, 0.0}});
    f.Start(std::make_unique<CDelpoint>(), {polyline});
    // The pointer is about 0.28 away from the vertex at (0, 10), so the hit depends on the tool's
    // tolerance.
    f.h.Play(Move({0.2, 9.8}));
    EXPECT_EQ(f.h.Cursor(), platform::CursorDeletePoint);
    f.h.Play(Move({10.0, 20.0}));
    EXPECT_EQ(f.h.Cursor(), platform::CursorArrow);
    // No move precedes this press, and the last one was at (10, 20), so the vertex has to be found
    // from the position of the press itself. The add-vertex tool does the opposite.
    f.h.Play(Press({0.2, 9.8}));
    EXPECT_TRUE(f.h.Finished());
    EXPECT_EQ(polyline->vertices, (Points{{-20.0, 0.0}, {20.0, 0.0}}));
    EXPECT_FALSE(f.h.Drawing().modified) << "the tool marks nothing";
    // The push finds the missing vertex against the baseline, and it is this call that sets the
    // modified mark, which was still clear one line earlier.
    EXPECT_TRUE(f.ring.PushIfChanged(f.h.Drawing()));
    EXPECT_TRUE(f.h.Drawing().modified);
}

TEST(DeleteVertexTool, OtherSelectionsEndAtTheFirstMoveUnchanged)
{
    // With no entity or with two selected there is no single subject, although the pointer goes
    // exactly onto a vertex of the first polyline.
    for (int selected : {0, 2}) {
        Fixture f;
        auto* a = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {0.0, 10.0}, {20.0, 0.0}});
        auto* b = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, -10.0}, {0.0, -5.0}, {20.0, -10.0}});
        std::vector<CEntity*> list;
        if (selected == 2)
            list = {a, b};
        f.Start(std::make_unique<CDelpoint>(), list);
        f.h.Play(Move({0.0, 10.0}));
        EXPECT_TRUE(f.h.Finished()) << selected;
        // The tool has already ended at the move; a click arriving afterwards must not delete the
        // vertex under it.
        f.h.Play(Press({0.0, 10.0}));
        EXPECT_TRUE(f.Unchanged()) << selected;
        EXPECT_FALSE(f.ring.PushIfChanged(f.h.Drawing()));
    }
}

TEST(AddVertexTool, InsertsAtTheCrossingOrAtThePointer)
{
    // Both cases use the same pointer, (5.5, 0.3). A crossing line at x = 5.3 pulls the new vertex
    // to (5.3, 0); without it the vertex lands straight below the pointer at (5.5, 0). The cursor
    // tells the two apart before the click.
    struct Case {
        const char* what;
        bool crossing;
        TPosition2D pointer;
        int cursor;
        TPosition2D inserted;
    } cases[] = {
        {"near a crossing: exactly on it", true, {5.5, 0.3}, platform::CursorSnapKeyPoint, {5.3, 0.0}},
        {"no crossing: the foot of the pointer", false, {5.5, 0.3}, platform::CursorAddPoint, {5.5, 0.0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        auto* polyline = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {20.0, 0.0}});
        // The crossing line is added before Start, so it belongs to the baseline, and it stays
        // unselected: snapping has to look beyond the selected polyline.
        if (c.crossing)
            Add<CBreakLine>(f.h.Drawing(), Points{{5.3, -10.0}, {5.3, 10.0}});
        f.Start(std::make_unique<CAddpoint>(), {polyline});
        f.h.Play(Move({0.0, 20.0}));
        EXPECT_EQ(f.h.Cursor(), platform::CursorArrow) << c.what;
        f.h.Play(Move(c.pointer));
        EXPECT_EQ(f.h.Cursor(), c.cursor) << c.what;
        f.h.Play(Press({0.0, 25.0}));  // the point of the last move counts
        EXPECT_TRUE(f.h.Finished());
        // Fatal, because the next check reads vertices[1], which has to be the new vertex between
        // the two old ends.
        ASSERT_EQ(polyline->vertices.size(), 3u) << c.what;
        EXPECT_TRUE(Near(polyline->vertices[1], c.inserted, 1e-6))
            << c.what << ": " << polyline->vertices[1].x << "," << polyline->vertices[1].y;
        EXPECT_FALSE(f.h.Drawing().modified) << c.what;
        EXPECT_TRUE(f.ring.PushIfChanged(f.h.Drawing())) << c.what;
    }
}

TEST(AddVertexTool, EmptySelectionIsRefusedWithAMessage)
{
    Fixture f;
    Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {20.0, 0.0}});
    f.Start(std::make_unique<CAddpoint>(), {});
    f.h.Play({Move({5.0, 0.0}), Press({5.0, 0.0})});
    EXPECT_TRUE(f.h.Finished());
    // A move and a press are both played, yet the refusal must be reported once.
    ASSERT_EQ(f.h.Messages().Messages().size(), 1u);
    EXPECT_EQ(f.h.Messages().Messages()[0].text, QStringLiteral("请先选中一个要加点的图元!"));
    EXPECT_EQ(f.h.Messages().Messages()[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(f.Unchanged());
}

TEST(BreakTool, ShiftClickSplitsAPolyline)
{
    Fixture f;
    auto* polyline = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {0.0, 0.0}, {20.0, 0.0}});
    f.Start(std::make_unique<CBreakpoint>(), {polyline});
    // The pointer is 0.3 off the line and falls on the second segment, so the cut is at (13, 0)
    // and the old vertex at (0, 0) stays in the first part.
    f.h.Play({Move({13.0, 0.3}), Press({13.0, 0.3}, kShift)});
    EXPECT_TRUE(f.h.Finished());
    ASSERT_EQ(f.h.Drawing().GetCount(), 2);
    // The original entity keeps the front part, (-20, 0), (0, 0), (13, 0); the new entity behind
    // it in the list gets (13, 0), (20, 0).
    ASSERT_EQ(polyline->vertices.size(), 3u);
    EXPECT_TRUE(Near(polyline->vertices[2], {13.0, 0.0}, 1e-6));
    const auto* second = static_cast<const CBreakLine*>(f.h.Drawing().Entities()[1].get());
    ASSERT_EQ(second->vertices.size(), 2u);
    // Compared exactly, not with Near: both parts must end on the same point, leaving no gap.
    EXPECT_EQ(second->vertices[0], polyline->vertices[2]);
    EXPECT_EQ(second->vertices[1], TPosition2D(20.0, 0.0));
    EXPECT_EQ(f.h.Selection(), TEntityList{polyline}) << "the second part is not selected";
    EXPECT_TRUE(f.ring.PushIfChanged(f.h.Drawing()));
}

TEST(BreakTool, TwoPointBreakTable)
{
    enum Kind { Polyline, Polygon, Rectangle };
    struct Case {
        const char* what;
        Kind kind;
        TPosition2D p1, p2;
        // Empty for the rectangle, whose result may run in either direction and is checked by its
        // ends instead. The polygon's result starts at the second break point, passes the four
        // corners and ends at the first.
        std::vector<Points> result;  // vertex lists of the entities afterwards, in order
    } cases[] = {
        {"polyline: the middle goes", Polyline, {-10.0, 0.2}, {10.0, -0.2},
         {{{-20.0, 0.0}, {-10.0, 0.0}}, {{10.0, 0.0}, {20.0, 0.0}}}},
        {"polygon: one side opens", Polygon, {-5.0, -10.0}, {5.0, -10.0},
         {{{5.0, -10.0}, {20.0, -10.0}, {20.0, 10.0}, {-20.0, 10.0}, {-20.0, -10.0}, {-5.0, -10.0}}}},
        {"rectangle: one side opens", Rectangle, {-5.0, -10.0}, {5.0, -10.0}, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        CEntity* subject = nullptr;
        if (c.kind == Polyline)
            subject = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {20.0, 0.0}});
        else if (c.kind == Polygon)
            subject = Add<CPolygon>(f.h.Drawing(), Points{{-20.0, -10.0}, {20.0, -10.0}, {20.0, 10.0}, {-20.0, 10.0}});
        else
            subject = Add<CRectangle>(f.h.Drawing(), TPosition2D(-20.0, 10.0), TPosition2D(20.0, -10.0));
        f.Start(std::make_unique<CBreakpoint>(), {subject});
        // The stop at (0, 5) draws a rubber line that the move to p2 has to replace; if it were
        // left behind, the screen check below would fail.
        f.h.Play({Move(c.p1), Press(c.p1), Move({0.0, 5.0}), Move(c.p2)});
        auto* tool = f.h.ToolAs<CBreakpoint>();
        ASSERT_NE(tool, nullptr);
        std::vector<std::unique_ptr<CEntity>> rubber;
        // The expected line uses the tool's own break points rather than p1 and p2, which lie 0.2
        // off the line in the polyline case.
        rubber.push_back(std::make_unique<CLine>(tool->breakPoint1, tool->breakPoint2));
        EXPECT_TRUE(OnlyImagesOnScreen(f.h, rubber)) << c.what;
        f.h.Play(Press(c.p2));
        ASSERT_TRUE(f.h.Finished()) << c.what;
        const auto& list = f.h.Drawing().Entities();
        if (c.kind == Rectangle) {
            ASSERT_EQ(list.size(), 1u) << c.what;
            // The result is read from the drawing's list and not through subject, since the
            // rectangle must have been replaced by an entity of another class.
            const auto* open = dynamic_cast<const CBreakLine*>(list[0].get());
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(open->GetTypeId(), EtBreakLine);
            // Four corners plus the two break points.
            ASSERT_EQ(open->vertices.size(), 6u) << c.what;
            // Once round from one break point to the other, the piece between them gone.
            const TPosition2D s = open->vertices.front(), e = open->vertices.back();
            EXPECT_TRUE((Near(s, {5.0, -10.0}) && Near(e, {-5.0, -10.0})) ||
                        (Near(s, {-5.0, -10.0}) && Near(e, {5.0, -10.0})))
                << c.what;
        } else {
            // The sizes must agree before the loop, which uses the same index in both lists.
            ASSERT_EQ(list.size(), c.result.size()) << c.what;
            for (std::size_t i = 0; i < list.size(); ++i)
                EXPECT_EQ(static_cast<const CBreakLine*>(list[i].get())->vertices, c.result[i]) << c.what << " " << i;
            if (c.kind == Polygon) {
                EXPECT_EQ(list[0]->GetTypeId(), EtBreakLine);
            }
        }
        EXPECT_TRUE(f.ring.PushIfChanged(f.h.Drawing())) << c.what;
    }
}

TEST(BreakTool, RefusedBreaksChangeNothing)
{
    // In the polyline cases one point lies 15 above the line. In the polygon case both points are
    // on the outline, but on the bottom and the top side, so no single side holds the piece to
    // remove.
    enum Kind { Polyline, Polygon };
    struct Case {
        const char* what;
        Kind kind;
        TPosition2D p1, p2;
    } cases[] = {
        {"second point off the polyline", Polyline, {-10.0, 0.0}, {10.0, 15.0}},
        {"first point off the polyline", Polyline, {-10.0, 15.0}, {10.0, 0.0}},
        {"polygon: points on different sides", Polygon, {-5.0, -10.0}, {5.0, 10.0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The cast gives both branches of the conditional the common type CEntity*.
        CEntity* subject = c.kind == Polyline
                               ? static_cast<CEntity*>(Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {20.0, 0.0}}))
                               : Add<CPolygon>(f.h.Drawing(),
                                               Points{{-20.0, -10.0}, {20.0, -10.0}, {20.0, 10.0}, {-20.0, 10.0}});
        f.Start(std::make_unique<CBreakpoint>(), {subject});
        f.h.Play({Move(c.p1), Press(c.p1), Move(c.p2), Press(c.p2)});
        // A refusal still ends the tool; it does not wait for a better second point.
        EXPECT_TRUE(f.h.Finished()) << c.what;
        EXPECT_TRUE(f.Unchanged()) << "no vertex kept without a cut: " << c.what;
        EXPECT_FALSE(f.ring.PushIfChanged(f.h.Drawing())) << c.what;
        EXPECT_TRUE(ScreenClean(f.h)) << c.what;
    }
}

TEST(BreakTool, SelectionOfOtherThanOneIsRefusedAndRightClickCancels)
{
    {
        Fixture f;
        Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {20.0, 0.0}});
        f.Start(std::make_unique<CBreakpoint>(), {});
        // The click is right on the polyline, but it is not selected, and the tool must not pick
        // it up by itself.
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0})});
        EXPECT_TRUE(f.h.Finished());
        EXPECT_EQ(f.h.MessageTexts(), std::vector<QString>{QStringLiteral("请先选中一个要打断的图元!")});
        EXPECT_TRUE(f.Unchanged());
    }
    {
        Fixture f;
        auto* polyline = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {20.0, 0.0}});
        f.Start(std::make_unique<CBreakpoint>(), {polyline});
        // The right click comes when the first point is set and the rubber line is showing, so
        // cancelling has to undo both.
        f.h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}), Move({10.0, 0.0}), RightPress()});
        EXPECT_TRUE(f.h.Finished());
        EXPECT_TRUE(f.Unchanged());
        EXPECT_TRUE(ScreenClean(f.h));
    }
}
