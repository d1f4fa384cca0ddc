// The join tool: the select tool's press and drag, released on the end of
// another polyline of the same kind.
#include <gtest/gtest.h>

#include <memory>

#include "command/linkbreakline.h"
#include "document/undo_ring.h"
#include "entity/bezier.h"
#include "edit_test_support.h"

using namespace toolharness;
using namespace edittest;

namespace {

// T is the kind of polyline under test, built from a vertex list. The drawing owns both entities;
// after a successful join source is gone from it, so read just target from then on.
template <class T>
struct JoinFixture {
    ToolHarness h{400, 300};
    T* source = nullptr;
    T* target = nullptr;

    JoinFixture()
    {
        h.pressMarksModified = false;
        // Three vertices apiece give both an inner vertex, and a join yields 3 + 3 - 1 = 5.
        source = Add<T>(h.Drawing(), std::vector<TPosition2D>{{-30.0, 10.0}, {-20.0, 10.0}, {-10.0, 10.0}});
        target = Add<T>(h.Drawing(), std::vector<TPosition2D>{{0.0, -10.0}, {10.0, -10.0}, {20.0, -10.0}});
        h.Render();
        h.Repaint();
        h.SetTool(std::make_unique<CLinkbreakline>());
    }

    // Hover, press on `from`, drag and release on `to`.
    void Drag(TPosition2D from, TPosition2D to)
    {
        // The halfway move makes the preview redraw before the release; from (-10,10) to (0,-10)
        // it stops at (-5,0).
        h.Play({Move(from), Press(from), Move((from + to) * 0.5), Move(to), Release(to)});
    }
};

// The target takes the joined list, the source's matching end dropped:
// target (0,-10) (10,-10) (20,-10), source (-30,10) (-20,10) (-10,10).
template <class T>
void CheckAllPairings(const char* kind)
{
    struct Case {
        bool sourceLast;
        bool targetLast;
        // One for the source's last end plus two for the target's last end, so last to last is 3.
        // Where two first ends or two last ends meet, the target is reversed to bring them
        // together.
        int joinCase;
        std::vector<TPosition2D> joined;
    } cases[] = {
        // Target reversed, then the source after its first vertex.
        {false, false, 0, {{20.0, -10.0}, {10.0, -10.0}, {0.0, -10.0}, {-20.0, 10.0}, {-10.0, 10.0}}},
        // The source up to its last vertex, then the target.
        {true, false, 1, {{-30.0, 10.0}, {-20.0, 10.0}, {0.0, -10.0}, {10.0, -10.0}, {20.0, -10.0}}},
        // The target, then the source after its first vertex.
        {false, true, 2, {{0.0, -10.0}, {10.0, -10.0}, {20.0, -10.0}, {-20.0, 10.0}, {-10.0, 10.0}}},
        // The source up to its last vertex, then the target reversed.
        {true, true, 3, {{-30.0, 10.0}, {-20.0, 10.0}, {20.0, -10.0}, {10.0, -10.0}, {0.0, -10.0}}},
    };
    for (const Case& c : cases) {
        JoinFixture<T> f;
        // Both points are copied before the drag, because the source's vertices must not be read
        // after the join.
        const TPosition2D from = c.sourceLast ? f.source->vertices.back() : f.source->vertices.front();
        const TPosition2D to = c.targetLast ? f.target->vertices.back() : f.target->vertices.front();
        EXPECT_EQ(CLinkbreakline::JoinCase(*f.target, to, *f.source, from), c.joinCase);
        f.Drag(from, to);
        ASSERT_TRUE(f.h.Finished()) << kind << " case " << c.joinCase;
        ASSERT_EQ(f.h.Drawing().GetCount(), 1) << kind << " case " << c.joinCase;
        // The target object itself survives with the longer list, so pointers to it stay valid
        // while those to the source do not.
        EXPECT_EQ(f.h.Drawing().Entities()[0].get(), f.target);
        EXPECT_EQ(f.target->vertices, c.joined) << kind << " case " << c.joinCase;
        EXPECT_TRUE(f.h.Drawing().modified);
        EXPECT_TRUE(f.h.Selection().empty()) << "the source left the selection with the drawing";
    }
}

}  // namespace

TEST(JoinTool, PolylinesAtAllFourEndPairings)
{
    CheckAllPairings<CBreakLine>("polyline");
}

// A bezier chain is joined by its vertex list exactly as a polyline is, so the same table holds.
TEST(JoinTool, BezierChainsAtAllFourEndPairings)
{
    CheckAllPairings<CBezierLine>("bezier");
}

// Each row spoils one condition. The last adds a bezier chain whose first vertex is at (0,20), so
// the release does hit an end and the differing kind is the sole reason to refuse.
TEST(JoinTool, RefusedJoinsChangeNothing)
{
    struct Case {
        const char* what;
        TPosition2D from, to;
        bool otherKind;
    } cases[] = {
        {"release on an inner vertex", {-10.0, 10.0}, {10.0, -10.0}, false},
        {"press on an inner vertex", {-20.0, 10.0}, {0.0, -10.0}, false},
        {"release on empty paper", {-10.0, 10.0}, {30.0, 20.0}, false},
        {"both ends of one polyline", {-30.0, 10.0}, {-10.0, 10.0}, false},
        {"kinds differ", {-10.0, 10.0}, {0.0, 20.0}, true},
    };
    for (const Case& c : cases) {
        JoinFixture<CBreakLine> f;
        if (c.otherKind)
            Add<CBezierLine>(f.h.Drawing(), std::vector<TPosition2D>{{0.0, 20.0}, {20.0, 20.0}});
        // Cleared after the last entity is added, so the flag and the undo baseline describe the
        // same untouched drawing.
        f.h.Drawing().SetModified(false);
        TUndoRing ring;
        // The ring holds the state before the drag; PushIfChanged returning false afterwards shows
        // that a refused join adds no undo step.
        ring.Push(f.h.Drawing());
        const QByteArray before = SavedBytes(f.h.Drawing());
        f.Drag(c.from, c.to);
        EXPECT_TRUE(f.h.Finished()) << c.what;
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before) << c.what;
        EXPECT_FALSE(f.h.Drawing().modified) << "a join that joined nothing: " << c.what;
        EXPECT_FALSE(ring.PushIfChanged(f.h.Drawing())) << c.what;
    }
}

TEST(JoinTool, DragPreviewLeavesNoTraceAndIsNotApplied)
{
    JoinFixture<CBreakLine> f;
    f.h.Play({Move({-10.0, 10.0}), Press({-10.0, 10.0}), Move({-5.0, 0.0})});
    // Makes sure a preview was on screen, without which the clean screen after the release would
    // prove little.
    EXPECT_FALSE(ScreenClean(f.h)) << "the drag is previewed";
    f.h.Play(Move({0.0, -10.0}));
    f.h.Play(Release({0.0, -10.0}));
    EXPECT_TRUE(ScreenClean(f.h));
    EXPECT_EQ(f.h.Drawing().GetCount(), 1);
    // The target began at (0,-10). Joining the source's last end to it puts the source's vertices
    // in front, and the first of them is still (-30,10), unmoved by the drag.
    EXPECT_EQ(f.target->vertices.front(), TPosition2D(-30.0, 10.0));
}
