// Mirror and rotate tools, the polar array and the scale command, played
// through the event harness.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "command/mirror.h"
#include "command/rotate.h"
#include "command/zoom_out.h"
#include "document/undo_ring.h"
#include "entity/rectangle.h"
#include "geometry/plane_routines.h"
#include "platform/screen_cursor.h"
#include "edit_test_support.h"

using namespace toolharness;
using namespace edittest;

namespace {

// The tables pass these as the second argument of Move and Press. Holding one frees the angle: the
// kCtrl row of the mirror table and the kShift row of the rotate table expect the pointer's own
// direction instead of a locked one.
constexpr int kNone = 0;
constexpr int kShift = 1;
constexpr int kCtrl = 2;

// One line from (10, 0) to (20, 10), whose box has its middle at (15, 5), for the mirror, rotate
// and polar array tests. A test can read the line again after a rotate answered with Yes, because
// the entity itself is turned.
struct Fixture {
    ToolHarness h{400, 300};
    CLine* line = nullptr;

    explicit Fixture(std::unique_ptr<CCommand> tool, bool select = true)
    {
        // A press must not set the modified flag by itself, or the checks on that flag would say
        // nothing about the tool.
        h.pressMarksModified = false;
        line = Add<CLine>(h.Drawing(), TPosition2D(10.0, 0.0), TPosition2D(20.0, 10.0));
        if (select)
            h.Drawing().AddToSelection(line);
        h.Drawing().SetModified(false);
        h.Render();
        h.Repaint();
        h.SetTool(std::move(tool));
    }
};

}  // namespace

// The first click sets the axis start and the second its end; then the tool asks whether to delete
// the originals. Yes leaves the mirrored line alone in the drawing, No adds a mirrored copy.
TEST(MirrorTool, AxisAndAnswerTable)
{
    struct Case {
        const char* what;
        TPosition2D axisEnd;  // pointer of the move before the second click
        int modifier;
        platform::MessageResult answer;
        // Written out for the locked axes only. Across the vertical axis x changes sign, (20, 10)
        // to (-20, 10); across the 45 degree axis x and y swap, (10, 0) to (0, 10). The kCtrl row
        // holds zeros, since its points are computed in the loop.
        TPosition2D a, b;  // the mirrored line
    } cases[] = {
        {"vertical axis, Yes", {0.3, 20.0}, kNone, platform::MessageResult::Yes, {-10.0, 0.0}, {-20.0, 10.0}},
        {"vertical axis, No", {0.3, 20.0}, kNone, platform::MessageResult::No, {-10.0, 0.0}, {-20.0, 10.0}},
        {"diagonal axis locks to 45", {20.0, 20.6}, kNone, platform::MessageResult::Yes, {0.0, 10.0}, {10.0, 20.0}},
        {"horizontal axis", {20.0, -0.5}, kCtrl, platform::MessageResult::Yes, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Fixture f(std::make_unique<CMirror>());
        // The question comes up within the second press, so the answer has to be waiting before
        // the events are played.
        f.h.Messages().SetAnswer(c.answer);
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0})});
        EXPECT_EQ(f.h.Cursor(), platform::CursorRotate) << c.what;
        f.h.Play(Move({5.0, 7.0}, c.modifier));
        f.h.Play(Move(c.axisEnd, c.modifier));
        auto* tool = f.h.ToolAs<CMirror>();
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(OnlyImagesOnScreen(f.h, tool->PreviewImages(f.h.Drawing(), tool->currentPoint))) << c.what;
        // Copied while the gesture is still under way, because the second click ends it and the
        // checks further down need the point.
        const TPosition2D axisEnd = tool->currentPoint;
        f.h.Play(Press(c.axisEnd));
        ASSERT_TRUE(f.h.Finished()) << c.what;
        ASSERT_EQ(f.h.MessageTexts().size(), 1u) << c.what;
        EXPECT_EQ(f.h.Messages().Messages()[0].text, QStringLiteral("是否删除原对象?"));
        EXPECT_EQ(f.h.Messages().Messages()[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(f.h.Messages().Messages()[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_TRUE(f.h.Drawing().modified) << c.what;
        EXPECT_EQ(f.h.Cursor(), platform::CursorArrow) << c.what;

        TPosition2D a = c.a, b = c.b;
        if (c.modifier != kNone) {
            // The axis follows the pointer freely: mirror across it.
            CLine expected({10.0, 0.0}, {20.0, 10.0});
            // (20, -0.5) is only 1.4 degrees off the horizontal. An axis locked to the horizontal
            // would give (10, 0) and (20, -10), which the comparison below would reject.
            expected.Mirror({0.0, 0.0}, c.axisEnd);
            a = expected.start;
            b = expected.end;
            EXPECT_TRUE(Near(axisEnd, c.axisEnd)) << c.what;
        }
        const auto& list = f.h.Drawing().Entities();
        const bool copies = c.answer == platform::MessageResult::No;
        ASSERT_EQ(list.size(), copies ? 2u : 1u) << c.what;
        // The last entity is the mirrored line for both answers: with Yes it is the only one, with
        // No the copy stands behind the original.
        const auto* mirrored = static_cast<const CLine*>(list.back().get());
        EXPECT_TRUE(Near(mirrored->start, a, 1e-5) && Near(mirrored->end, b, 1e-5))
            << c.what << ": " << mirrored->start.x << "," << mirrored->start.y << " axis " << axisEnd.x << ","
            << axisEnd.y;
        if (copies) {
            EXPECT_TRUE(Near(f.line->start, {10.0, 0.0}) && Near(f.line->end, {20.0, 10.0})) << c.what;
            ASSERT_EQ(f.h.Selection().size(), 1u);
            EXPECT_EQ(f.h.Selection()[0], f.line) << "the originals stay selected";
        }
    }
}

TEST(MirrorTool, RightClickAndEmptySelectionChangeNothing)
{
    {
        Fixture f(std::make_unique<CMirror>());
        const QByteArray before = SavedBytes(f.h.Drawing());
        // Two moves after the first click put a preview on screen, so the right press ends a
        // gesture that is under way, before the question is asked.
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({3.0, 20.0}), Move({6.0, 20.0})});
        f.h.Play(RightPress());
        EXPECT_TRUE(f.h.Finished());
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before);
        EXPECT_FALSE(f.h.Drawing().modified);
        EXPECT_TRUE(f.h.MessageTexts().empty());
    }
    {
        Fixture f(std::make_unique<CMirror>(), false);
        const QByteArray before = SavedBytes(f.h.Drawing());
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({0.0, 20.0}), Press({0.0, 20.0})});
        EXPECT_TRUE(f.h.Finished());
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before);
        EXPECT_FALSE(f.h.Drawing().modified) << "an empty selection leaves the drawing unmodified";
    }
}

TEST(MirrorTool, PreviewLeavesNoTraceAcrossARepaint)
{
    Fixture f(std::make_unique<CMirror>());
    f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({4.0, 20.0}, kShift)});
    // The screen is replaced while a preview stands. The next move must leave only its own images,
    // so the tool's record of what is drawn has to agree with the repainted screen.
    f.h.Repaint();
    f.h.Play(Move({8.0, 20.0}, kShift));
    auto* tool = f.h.ToolAs<CMirror>();
    EXPECT_TRUE(OnlyImagesOnScreen(f.h, tool->PreviewImages(f.h.Drawing(), tool->currentPoint)));
    tool->Paint(f.h.View());
    EXPECT_TRUE(ScreenClean(f.h));
}

// The angle is taken at the first click, from the x axis to the pointer, and locks when close to 0
// or 45 degrees. (20, 0.9) is 2.6 degrees and becomes 0; (20, 21) is 46.4 degrees and becomes 45.
TEST(RotateTool, AngleFromThePointerTable)
{
    struct Case {
        const char* what;
        TPosition2D pointer;
        int modifier;
        double angle;  // expected turn
    } cases[] = {
        {"straight above: 90", {0.0, 20.0}, kNone, PI / 2},
        {"straight right: 0", {20.0, 0.0}, kNone, 0.0},
        {"within 4 degrees of 0 locks", {20.0, 0.9}, kNone, 0.0},
        {"within 4 degrees of 45 locks", {20.0, 21.0}, kNone, PI / 4},
        {"Shift turns freely", {20.0, 0.9}, kShift, std::atan2(0.9, 20.0)},
        {"left: 180", {-20.0, 0.0}, kNone, PI},
    };
    for (const Case& c : cases) {
        Fixture f(std::make_unique<CRotate>());
        f.h.Messages().SetAnswer(platform::MessageResult::Yes);
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({3.0, 5.0}, c.modifier), Move(c.pointer, c.modifier)});
        auto* tool = f.h.ToolAs<CRotate>();
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(OnlyImagesOnScreen(f.h, tool->PreviewImages(f.h.Drawing(), tool->currentPoint))) << c.what;
        f.h.Play(Press(c.pointer));
        ASSERT_TRUE(f.h.Finished()) << c.what;
        // The question comes even for a turn of 0 degrees, which two rows of the table give.
        EXPECT_EQ(f.h.MessageTexts(), std::vector<QString>{QStringLiteral("是否删除原对象?")}) << c.what;
        CLine expected({10.0, 0.0}, {20.0, 10.0});
        expected.Rotate({0.0, 0.0}, c.angle);
        EXPECT_TRUE(Near(f.line->start, expected.start, 1e-6) && Near(f.line->end, expected.end, 1e-6))
            << c.what << ": " << f.line->start.x << "," << f.line->start.y;
        EXPECT_FALSE(f.h.HintVisible()) << c.what;
    }
}

TEST(RotateTool, NoAddsTurnedCopiesAndEmptySelectionChangesNothing)
{
    {
        Fixture f(std::make_unique<CRotate>());
        f.h.Messages().SetAnswer(platform::MessageResult::No);
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({0.0, 20.0}), Press({0.0, 20.0})});
        ASSERT_EQ(f.h.Drawing().GetCount(), 2);
        const auto* copy = static_cast<const CLine*>(f.h.Drawing().Entities().back().get());
        // A quarter turn about the origin sends (x, y) to (-y, x): (10, 0) to (0, 10) and (20, 10)
        // to (-10, 20).
        EXPECT_TRUE(Near(copy->start, {0.0, 10.0}) && Near(copy->end, {-10.0, 20.0}));
        EXPECT_TRUE(Near(f.line->start, {10.0, 0.0}));
        EXPECT_EQ(f.h.Selection(), TEntityList{f.line});
    }
    {
        Fixture f(std::make_unique<CRotate>(), false);
        const QByteArray before = SavedBytes(f.h.Drawing());
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({0.0, 20.0}), Press({0.0, 20.0})});
        EXPECT_TRUE(f.h.Finished());
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before);
        EXPECT_FALSE(f.h.Drawing().modified);
    }
    {
        Fixture f(std::make_unique<CRotate>());
        const QByteArray before = SavedBytes(f.h.Drawing());
        f.h.Play({Move({0.0, 0.0}), Press({0.0, 0.0}), Move({0.0, 20.0}), RightPress()});
        EXPECT_TRUE(f.h.Finished());
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before);
        EXPECT_TRUE(ScreenClean(f.h));
    }
}

// Copy i is turned by i steps about (15, 5), the middle of the line's box, not about a clicked
// point. Five steps of 60 degrees and the line itself fill the circle; the third copy, at 180
// degrees, has its ends swapped.
TEST(PolarArray, CopiesAboutTheMiddleOfTheSelectionsBox)
{
    Fixture f(std::make_unique<CRotate>());
    f.h.Host().rotationAngle = PI / 3;
    f.h.Host().copyCount = 5;
    TDrawMode view = f.h.View();
    CRotate().RotateCopies(&f.h.Drawing(), view);
    const auto& list = f.h.Drawing().Entities();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_TRUE(Near(f.line->start, {10.0, 0.0})) << "the entity stays";
    for (int i = 1; i <= 5; ++i) {
        CLine expected({10.0, 0.0}, {20.0, 10.0});
        expected.Rotate({15.0, 5.0}, i * PI / 3);
        const auto* copy = static_cast<const CLine*>(list[std::size_t(i)].get());
        EXPECT_TRUE(Near(copy->start, expected.start) && Near(copy->end, expected.end)) << "copy " << i;
    }
    EXPECT_TRUE(f.h.Drawing().modified);
    EXPECT_EQ(f.h.Selection(), TEntityList{f.line});
}

// Count 0 adds no copy and turns the entity itself. Half a turn about (15, 5) maps (10, 0) to (20,
// 10) and back, so the ends trade places.
TEST(PolarArray, CountZeroTurnsTheSelection)
{
    Fixture f(std::make_unique<CRotate>());
    f.h.Host().rotationAngle = PI;
    f.h.Host().copyCount = 0;
    TDrawMode view = f.h.View();
    CRotate().RotateCopies(&f.h.Drawing(), view);
    EXPECT_EQ(f.h.Drawing().GetCount(), 1);
    EXPECT_TRUE(Near(f.line->start, {20.0, 10.0}) && Near(f.line->end, {10.0, 0.0}));
}

// Cancel and a count out of range are refused after the host was asked; the empty selection is
// refused before that, with a message instead of the dialog.
TEST(PolarArray, RefusedCasesChangeNothing)
{
    struct Case {
        const char* what;
        bool select;
        bool answer;
        int count;
        bool asked;
        const char* message;
    } cases[] = {
        {"Cancel", true, false, 3, true, nullptr},
        {"count above 100", true, true, 101, true, nullptr},
        {"negative count", true, true, -1, true, nullptr},
        {"empty selection", false, true, 3, false, "请先选中图元！"},
    };
    for (const Case& c : cases) {
        Fixture f(std::make_unique<CRotate>(), c.select);
        f.h.Host().transformAnswer = c.answer;
        f.h.Host().rotationAngle = 0.5;
        f.h.Host().copyCount = c.count;
        TUndoRing ring;
        // The ring gets the state before the command, so PushIfChanged returning false shows that
        // a refusal makes no undo step.
        ring.Push(f.h.Drawing());
        const QByteArray before = SavedBytes(f.h.Drawing());
        TDrawMode view = f.h.View();
        CRotate().RotateCopies(&f.h.Drawing(), view);
        EXPECT_EQ(SavedBytes(f.h.Drawing()), before) << c.what;
        EXPECT_FALSE(f.h.Drawing().modified) << c.what;
        EXPECT_FALSE(ring.PushIfChanged(f.h.Drawing())) << c.what;
        EXPECT_EQ(f.h.Host().transformRequests, c.asked ? 1 : 0) << c.what;
        if (c.message) {
            ASSERT_EQ(f.h.Messages().Messages().size(), 1u) << c.what;
            EXPECT_EQ(f.h.Messages().Messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(f.h.Messages().Messages()[0].caption, QStringLiteral("提示"));
        } else {
            EXPECT_TRUE(f.h.MessageTexts().empty()) << c.what;
        }
    }
}

// The rectangle is centred on the origin, so each factor multiplies a half size: 10 by 2 gives 20,
// and 5 by 0.5 gives 2.5. A zero in either factor refuses the whole scale, along the other axis
// too.
TEST(ScaleSelection, FactorsTable)
{
    struct Case {
        const char* what;
        bool answer;
        double fx, fy;  // what the host writes (the box checked writes y := x)
        bool changes;
        TBox2D box;  // the rectangle's extent afterwards
    } cases[] = {
        {"2 and 0.5", true, 2.0, 0.5, true, {-20.0, -2.5, 20.0, 2.5}},
        {"横纵设置相同 with 2: both 2", true, 2.0, 2.0, true, {-20.0, -10.0, 20.0, 10.0}},
        {"zero x", true, 0.0, 3.0, false, {-10.0, -5.0, 10.0, 5.0}},
        {"zero y", true, 3.0, 0.0, false, {-10.0, -5.0, 10.0, 5.0}},
        {"ones", true, 1.0, 1.0, false, {-10.0, -5.0, 10.0, 5.0}},
        {"Cancel", false, 2.0, 2.0, false, {-10.0, -5.0, 10.0, 5.0}},
    };
    for (const Case& c : cases) {
        ToolHarness h(400, 300);
        auto* rect = Add<CRectangle>(h.Drawing(), TPosition2D(-10.0, -5.0), TPosition2D(10.0, 5.0));
        h.Drawing().AddToSelection(rect);
        h.Drawing().SetModified(false);
        h.Host().transformAnswer = c.answer;
        h.Host().xFactor = c.fx;
        h.Host().yFactor = c.fy;
        TUndoRing ring;
        ring.Push(h.Drawing());
        const QByteArray before = SavedBytes(h.Drawing());
        TDrawMode view = h.View();
        CZoomOut().ScaleSelection(&h.Drawing(), view);
        TBox2D box;
        rect->GetExtent(box);
        EXPECT_NEAR(box.minX, c.box.minX, 1e-9) << c.what;
        EXPECT_NEAR(box.minY, c.box.minY, 1e-9) << c.what;
        EXPECT_NEAR(box.maxX, c.box.maxX, 1e-9) << c.what;
        EXPECT_NEAR(box.maxY, c.box.maxY, 1e-9) << c.what;
        EXPECT_FALSE(h.Drawing().modified) << "the scale marks nothing itself";
        // Factors of 1 and 1 are accepted but give the same bytes, so they count as no change here
        // and in the ring.
        EXPECT_EQ(SavedBytes(h.Drawing()) != before, c.changes) << c.what;
        EXPECT_EQ(ring.PushIfChanged(h.Drawing()), c.changes) << "the content check gives the undo step: " << c.what;
    }
}

// The two lines together span (0, 0) to (30, 10), so the fixed point is (15, 5). For the start of
// a, 15 + 2 * (0 - 15) gives x = -15 and 5 + 2 * (0 - 5) gives y = -5. Scaling each line about its
// own middle would leave both centres in place.
TEST(ScaleSelection, AboutTheMiddleOfTheWholeSelection)
{
    ToolHarness h(400, 300);
    auto* a = Add<CLine>(h.Drawing(), TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    auto* b = Add<CLine>(h.Drawing(), TPosition2D(20.0, 10.0), TPosition2D(30.0, 10.0));
    h.Drawing().AddToSelection(a);
    h.Drawing().AddToSelection(b);
    h.Host().xFactor = 2.0;
    h.Host().yFactor = 2.0;
    TDrawMode view = h.View();
    CZoomOut().ScaleSelection(&h.Drawing(), view);
    EXPECT_TRUE(Near(a->start, {-15.0, -5.0}) && Near(a->end, {5.0, -5.0}));
    EXPECT_TRUE(Near(b->start, {25.0, 15.0}) && Near(b->end, {45.0, 15.0}));
    EXPECT_EQ(CZoomOut().GetId(), CmdRotate);
}
