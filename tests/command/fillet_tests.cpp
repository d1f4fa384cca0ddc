// The fillet tool through the event harness: one entity, two polylines
// (key points, corner, parallel), the rubber line and arc, and picked
// entities that left the drawing between clicks.
#include <gtest/gtest.h>

#include <memory>

#include "command/fillet_cmd.h"
#include "entity/arc.h"
#include "entity/entity_factory.h"
#include "platform/screen_cursor.h"
#include "edit_test_support.h"

using namespace toolharness;
using namespace edittest;

namespace {

using Points = std::vector<TPosition2D>;

// Declare one per case, add the entities to h.Drawing(), then call Start() before playing events.
// The refusal test expects the modified flag still false after its presses, which is why
// pressMarksModified is turned off for the whole fixture.
struct Fixture {
    ToolHarness h{400, 300};
    Fixture() { h.pressMarksModified = false; }
    void Start()
    {
        // Clears the flag after the entities went in, so a true seen later comes from the played
        // events. The render and repaint put the entities into both buffers before the tool draws;
        // the screen checks compare against that back buffer.
        h.Drawing().SetModified(false);
        h.Render();
        h.Repaint();
        h.SetTool(std::make_unique<CFilletCmd>());
    }
    CFilletCmd* Tool() { return h.ToolAs<CFilletCmd>(); }
    // Keeps the order of the drawing's list, which the corner table relies on when it reads result
    // 0 as the first polyline and result 1 as the second.
    std::vector<const CEntity*> OfType(int code)
    {
        std::vector<const CEntity*> found;
        for (const auto& e : h.Drawing().Entities())
            if (e->GetTypeId() == code)
                found.push_back(e.get());
        return found;
    }
};

}  // namespace

// Both picks hit the segment from (0,0) to (20,0), away from its vertices, so the fillet points
// become the segment's two ends. The third click at (10,5) bends it: chord 20 and height 5 give a
// radius of 12.5.
TEST(FilletTool, TwoClicksOnOneSegmentTurnItIntoAnArc)
{
    Fixture f;
    auto* polyline = Add<CBreakLine>(f.h.Drawing(), Points{{-20.0, 0.0}, {0.0, 0.0}, {20.0, 0.0}});
    // Gives the polyline a colour of its own, so the loop at the end can tell that the pieces took
    // over its attributes.
    polyline->penColor = 0x0000FF;
    f.Start();
    f.h.Play({Move({6.0, 0.2}), Press({6.0, 0.2})});
    f.h.Play(Move({6.1, 0.2}));
    EXPECT_TRUE(OnlyImagesOnScreen(f.h, f.Tool()->PreviewImages()));
    f.h.Play(Press({6.1, 0.2}));
    EXPECT_TRUE(Near(f.Tool()->filletPoint1, {0.0, 0.0}) && Near(f.Tool()->filletPoint2, {20.0, 0.0}))
        << "the whole segment";
    // Two moves in a row: the arc drawn for (10,4) has to be erased before the one for (10,5), or
    // the image check finds a leftover.
    f.h.Play({Move({10.0, 4.0}), Move({10.0, 5.0})});
    EXPECT_TRUE(OnlyImagesOnScreen(f.h, f.Tool()->PreviewImages()));
    f.h.Play(Press({10.0, 5.0}));
    ASSERT_TRUE(f.h.Finished());
    EXPECT_TRUE(f.h.Drawing().modified);
    const auto arcs = f.OfType(EtArc);
    ASSERT_EQ(arcs.size(), 1u);
    // The three-point constructor works out the expected arc, so the test need not know which end
    // it takes as the start.
    const CArc expected({0.0, 0.0}, {20.0, 0.0}, {10.0, 5.0});
    EXPECT_TRUE(Near(arcs[0]->GetStartPoint(), expected.GetStartPoint(), 1e-6) &&
                Near(arcs[0]->GetEndPoint(), expected.GetEndPoint(), 1e-6));
    for (const auto& e : f.h.Drawing().Entities()) {
        // The old pointer is compared and not dereferenced, because the picked polyline is no
        // longer in the drawing.
        EXPECT_NE(e.get(), polyline) << "the picked entity is replaced by its pieces";
        EXPECT_EQ(e->penColor, 0x0000FFu) << "pieces carry the picked entity's attributes";
    }
}

// The two polylines lie on the axes and stop 5 short of the corner at (0,0). Picks at (-10,0) and
// (0,10) cut both back to the picked points. A first pick at (-5,0), the polyline's own end
// vertex, leaves both vertex lists as they were, even though the second pick is still (0,10), and
// adds the arc between the picks.
TEST(FilletTool, TwoPolylinesCornerAndKeyPointTable)
{
    struct Case {
        const char* what;
        TPosition2D pick1, pick2, through;
        // Two polylines and the arc make 3 in both rows.
        int entities;  // afterwards
        bool changes;
        Points first, second;  // the polylines afterwards
        TPosition2D arcStart, arcEnd;
    } cases[] = {
        {"cut back to the corner", {-10.0, 0.0}, {0.0, 10.0}, {-3.0, 3.0}, 3, true,
         {{-30.0, 0.0}, {-10.0, 0.0}}, {{0.0, 30.0}, {0.0, 10.0}}, {-10.0, 0.0}, {0.0, 10.0}},
        {"key point: only an arc", {-5.0, 0.0}, {0.0, 10.0}, {-3.0, 3.0}, 3, true,
         {{-30.0, 0.0}, {-5.0, 0.0}}, {{0.0, 30.0}, {0.0, 5.0}}, {-5.0, 0.0}, {0.0, 10.0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        Add<CBreakLine>(f.h.Drawing(), Points{{-30.0, 0.0}, {-5.0, 0.0}});
        Add<CBreakLine>(f.h.Drawing(), Points{{0.0, 30.0}, {0.0, 5.0}});
        f.Start();
        f.h.Play({Move(c.pick1), Press(c.pick1), Move(c.pick2)});
        // The second point is hovered but not yet pressed here, so this checks the image shown
        // between the two picks.
        EXPECT_TRUE(OnlyImagesOnScreen(f.h, f.Tool()->PreviewImages())) << c.what;
        f.h.Play({Press(c.pick2), Move(c.through), Press(c.through)});
        ASSERT_TRUE(f.h.Finished()) << c.what;
        ASSERT_EQ(f.h.Drawing().GetCount(), c.entities) << c.what;
        const auto polylines = f.OfType(EtBreakLine);
        ASSERT_EQ(polylines.size(), 2u) << c.what;
        EXPECT_EQ(static_cast<const CBreakLine*>(polylines[0])->vertices, c.first) << c.what;
        EXPECT_EQ(static_cast<const CBreakLine*>(polylines[1])->vertices, c.second) << c.what;
        const auto arcs = f.OfType(EtArc);
        ASSERT_EQ(arcs.size(), 1u) << c.what;
        const CArc expected(c.arcStart, c.arcEnd, c.through);
        EXPECT_TRUE(Near(arcs[0]->GetStartPoint(), expected.GetStartPoint(), 1e-6) &&
                    Near(arcs[0]->GetEndPoint(), expected.GetEndPoint(), 1e-6))
            << c.what;
        // All three count as new pieces, also in the key point row where the polylines keep their
        // vertices.
        EXPECT_EQ(f.h.Selection().size(), 3u) << "exactly the new pieces are selected: " << c.what;
        EXPECT_TRUE(f.h.Drawing().modified) << c.what;
    }
}

// Each row breaks one need of the fillet: parallel segments have no corner, (-10,25) lies 15 above
// the nearest entity, and a polyline does not pair with a plain line.
TEST(FilletTool, RefusedFilletsChangeNothing)
{
    struct Case {
        const char* what;
        TPosition2D pick1, pick2;
    } cases[] = {
        {"parallel segments", {-10.0, 0.0}, {-10.0, 10.0}},
        {"second click off any entity", {-10.0, 0.0}, {-10.0, 25.0}},
        {"polyline and line", {-10.0, 0.0}, {-10.0, -10.0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        Add<CBreakLine>(f.h.Drawing(), Points{{-30.0, 0.0}, {30.0, 0.0}});
        Add<CBreakLine>(f.h.Drawing(), Points{{-30.0, 10.0}, {30.0, 10.0}});
        Add<CLine>(f.h.Drawing(), TPosition2D(-30.0, -10.0), TPosition2D(30.0, -10.0));
        f.Start();
        // Taken after Start(), so any difference in the saved record comes from the clicks.
        const QByteArray before = SavedBytes(f.h.Drawing());
        f.h.Play({Move(c.pick1), Press(c.pick1), Move(c.pick2), Press(c.pick2)});
        // A refusal may end the tool at the second click or leave it waiting for the arc point;
        // the third click is played just in the latter case, so both ways end in the same checks.
        if (!f.h.Finished())
            f.h.Play({Move({-8.0, 5.0}), Press({-8.0, 5.0})});
        EXPECT_TRUE(f.h.Finished()) << c.what;
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before) << c.what;
        EXPECT_FALSE(f.h.Drawing().modified) << c.what;
        EXPECT_TRUE(ScreenClean(f.h)) << c.what;
    }
}

// A click at (0,20) is 20 away from the polyline, so the count stays 0 and the tool goes on
// waiting. The right click then comes after a real first pick, with a rubber image following the
// pointer.
TEST(FilletTool, FirstClickOffEverythingWaitsAndRightClickEnds)
{
    Fixture f;
    Add<CBreakLine>(f.h.Drawing(), Points{{-30.0, 0.0}, {30.0, 0.0}});
    f.Start();
    f.h.Play({Move({0.0, 20.0}), Press({0.0, 20.0})});
    EXPECT_EQ(f.Tool()->clickCount, 0);
    EXPECT_FALSE(f.h.Finished());
    f.h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}), Move({5.0, 5.0})});
    EXPECT_EQ(f.Tool()->clickCount, 1);
    const QByteArray before = SavedBytes(f.h.Drawing());
    f.h.Play(RightPress());
    EXPECT_TRUE(f.h.Finished());
    EXPECT_TRUE(ScreenClean(f.h));
    EXPECT_EQ(SavedBytes(f.h.Drawing()), before);
}

// With gone = 1 the first polyline vanishes while the tool waits for the second pick; with gone =
// 2 the second one vanishes while it waits for the arc point. The tool must not go on with a
// pointer to an entity that has left the drawing.
TEST(FilletTool, APickedEntityGoneFromTheDrawingStartsOver)
{
    for (int gone : {1, 2}) {
        Fixture f;
        auto* a = Add<CBreakLine>(f.h.Drawing(), Points{{-30.0, 0.0}, {-5.0, 0.0}});
        auto* b = Add<CBreakLine>(f.h.Drawing(), Points{{0.0, 30.0}, {0.0, 5.0}});
        // Lies well apart from the other two, so the click at (20,-20) can pick nothing else.
        auto* c = Add<CBreakLine>(f.h.Drawing(), Points{{10.0, -20.0}, {30.0, -20.0}});
        f.Start();
        f.h.Play({Move({-10.0, 0.0}), Press({-10.0, 0.0}), Move({0.0, 10.0})});
        if (gone == 2)
            f.h.Play({Press({0.0, 10.0}), Move({-3.0, 3.0})});
        // Undo or a delete in between: the window repaints and the entity is gone.
        f.h.Drawing().DeleteEntity(gone == 1 ? static_cast<CEntity*>(a) : b);
        f.h.Render();
        f.h.Repaint();
        // Taken after the deletion, so the comparison covers the last click alone.
        const QByteArray before = SavedBytes(f.h.Drawing());
        f.h.Play({Move({20.0, -20.0}), Press({20.0, -20.0})});
        EXPECT_FALSE(f.h.Finished()) << gone;
        EXPECT_EQ(f.Tool()->clickCount, 1) << "this click is a new first click: " << gone;
        EXPECT_EQ(f.Tool()->filletEntity1, c) << gone;
        EXPECT_EQ(f.Tool()->filletEntity2, nullptr) << gone;
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before) << gone;
    }
}
