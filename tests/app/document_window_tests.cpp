// The document window driven through its paint box offscreen: routing, the
// paint step, zoom, fit and pan figures, undo through the window, the
// content rule, the close question, autosave at open and the pop-up menu.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/document_window.h"
#include "command/create_line.h"
#include "command/move.h"
#include "command/shell_globals.h"
#include "command/tool_host.h"
#include "document/autosave.h"
#include "document/drawing.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "platform/binary_file.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"

namespace {

// What every event handed to a tool looked like.
struct ToolCall {
    QString name;
    // Stays -1 for a double click, which brings no modifier; 0 is a real value, meaning no
    // modifier key.
    int modifier = -1;
    TPosition2D point;
    int drawKind = -1;
    // 0 for the mouse events.
    std::uint16_t key = 0;
};

// A tool that only records; finishes when told.
class RecordingTool : public CCommand {
public:
    // The list belongs to the owner, so the entries survive when the tool is replaced.
    std::vector<ToolCall>* calls;
    bool finishOnPress = false;
    explicit RecordingTool(std::vector<ToolCall>* c) : calls(c) {}
    // An id that RenewCurrentTool has no case for, which makes its default branch build another
    // recorder; tests also recognise the tool by it.
    std::int32_t GetId() const override { return CmdCreateRect; }
    int LButtonDown(TDrawMode& v, Tpmtgra*, int m, TPosition2D& p) override
    {
        calls->push_back({"LButtonDown", m, p, v.drawKind});
        finished = finishOnPress;
        return 0;
    }
    int MouseMove(TDrawMode& v, Tpmtgra*, int m, TPosition2D& p) override
    {
        calls->push_back({"MouseMove", m, p, v.drawKind});
        return 0;
    }
    int RButtonDown(TDrawMode& v, Tpmtgra*, int m, TPosition2D& p) override
    {
        calls->push_back({"RButtonDown", m, p, v.drawKind});
        return 0;
    }
    int KeyDown(TDrawMode& v, Tpmtgra*, std::uint16_t& key, int m) override
    {
        // A key event has no position, so a default point is stored and the tests leave it
        // uncompared.
        calls->push_back({"KeyDown", m, {}, v.drawKind, key});
        return 0;
    }
    int LButtonUp(TDrawMode& v, Tpmtgra*, int m, TPosition2D& p) override
    {
        calls->push_back({"LButtonUp", m, p, v.drawKind});
        return 0;
    }
    void DblClick() override { calls->push_back({"DblClick", -1, {}, -1, 0}); }
};

// The main window as the document window sees it.
class FakeOwner : public TDocumentWindowOwner {
public:
    // Owned here; the window sees it only through the raw pointer from CurrentTool, which dies
    // with each replacement.
    std::unique_ptr<CCommand> tool;
    std::vector<ToolCall> calls;
    bool selectDown = true;
    bool select1Down = true;
    int chooseSelect = 0;
    int renewals = 0;
    int hintHides = 0;
    // Gate and saver are borrowed. Both are null unless a test sets them, and the test must set
    // them back before its own objects go.
    TAutoSaveGate* gate = nullptr;
    TAutoSaver* saver = nullptr;
    // An empty path means that the save dialog was cancelled.
    QString savePathAnswer;
    int saveDialogs = 0;
    bool saveAsWrites = true;
    std::set<TPopupCommand> available;
    std::vector<TPopupCommand> ran;
    std::function<void(Tpmtfm&)> onRun;

    CCommand* CurrentTool() override { return tool.get(); }
    // Counted, so a test can tell that the window asked for the select tool instead of finding it
    // already there.
    void ChooseSelectTool() override
    {
        ++chooseSelect;
        tool = std::make_unique<CMove>();
        selectDown = true;
    }
    // Replaces the tool with an unused one of the same kind, which drops any half-finished input.
    // A call without a tool is not counted. The new object is built before the old one is freed,
    // so within one renewal their addresses differ and a pointer comparison can tell them apart.
    void RenewCurrentTool() override
    {
        if (!tool)
            return;
        ++renewals;
        switch (tool->GetId()) {
        case CmdCreateLine: tool = std::make_unique<CCreateLine>(); break;
        case CmdMove: tool = std::make_unique<CMove>(); break;
        default: tool = std::make_unique<RecordingTool>(&calls); break;
        }
    }
    void DropCurrentTool() override { tool.reset(); }
    bool SelectButtonDown() const override { return selectDown; }
    bool SelectButton1Down() const override { return select1Down; }
    void HideHintPanel() override { ++hintHides; }
    TAutoSaveGate* AutoSaveGate() override { return gate; }
    TAutoSaver* AutoSaver() override { return saver; }
    QString AskSavePath(const QString&) override
    {
        ++saveDialogs;
        return savePathAnswer;
    }
    bool SaveDrawingAs(Tpmtgra& drawing, const QString& path) override
    {
        // With saveAsWrites off the drawing is not asked to save at all, so the failure leaves no
        // file behind.
        return saveAsWrites && drawing.SaveAs(path);
    }
    bool HasPopupCommand(TPopupCommand c) const override { return available.count(c) > 0; }
    void RunPopupCommand(TPopupCommand c, Tpmtfm& window) override
    {
        ran.push_back(c);
        // Recording comes first; the callback is optional and plays the part of the command's
        // effect on the drawing.
        if (onRun)
            onRun(window);
    }
};

// The property dialog of the tests: writes a pen colour into what it gets.
class EditingHost : public TToolHost {
public:
    Tpmtgra* active = nullptr;
    int propertyDialogs = 0;
    void SetHintText(const QString&) override {}
    void SetHintVisible(bool) override {}
    void SetStatusText(const QString&) override {}
    QPoint CursorPos() const override { return {}; }
    void SetCursorPos(const QPoint&) override {}
    QSize ScreenSize() const override { return {1280, 1024}; }
    void PressSelectButton() override {}
    // Changes each entity it is given and reports acceptance, so a test expects exactly one
    // changed content per call.
    bool ShowEntityProperties(TEntityList& entities) override
    {
        ++propertyDialogs;
        for (CEntity* e : entities)
            e->penColor = 0x0000FF;
        return true;
    }
    // Answers as an accepted dialog with two copies, 20 apart, so one selected line becomes three
    // entities.
    bool AskMoveOffset(TPosition2D& offset, int& count, const QString&) override
    {
        offset = TPosition2D(20, 0);
        count = 2;
        return true;
    }
    // False is the answer of a cancelled dialog; ScalingHost overrides only the scale question.
    bool AskRotation(double&, int&) override { return false; }
    bool AskScale(double&, double&) override { return false; }
    void UpdateKeyInput(const TKeyInputPanel&) override {}
    QString AskOpenFileName(const QString&, const QString&) override { return {}; }
    Tpmtgra* ActiveDrawing() override { return active; }
};

// Size of the paint box, not of the window. The pixel positions and canvas figures in the tests
// are worked out from these two numbers.
constexpr int kViewW = 400;
constexpr int kViewH = 300;

class DocumentWindowTest : public ::testing::Test {
protected:
    // Declared before the window, which holds a pointer to it, so that it is destroyed after the
    // window.
    FakeOwner owner;
    // Answers Yes to each message box until a test calls SetAnswer, so no test blocks on a
    // question.
    platform::MessageRecorder messages{platform::MessageResult::Yes};
    std::unique_ptr<Tpmtfm> window;

    // The window takes over the drawing; without one it gets an empty drawing. Tests call this for
    // further windows too, and those share the one owner and therefore its current tool.
    std::unique_ptr<Tpmtfm> Open(std::unique_ptr<Tpmtgra> drawing = nullptr)
    {
        if (!drawing)
            drawing = std::make_unique<Tpmtgra>();
        auto w = std::make_unique<Tpmtfm>(&owner, std::move(drawing));
        // The window's surroundings take 16 pixels in each direction, so 416 by 316 leaves a paint
        // box of 400 by 300.
        w->resize(kViewW + 16, kViewH + 16);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_EQ(w->PaintBox()->size(), QSize(kViewW, kViewH));
        return w;
    }
    void SetUp() override { window = Open(); }
    void TearDown() override
    {
        // The window goes first, while the tool it reaches through the owner still exists.
        window.reset();
        owner.tool.reset();
    }

    // Fetched anew at each call because undo and redo replace the drawing; it must not be used
    // after ReleaseDocument, when there is none.
    Tpmtgra& Drawing() { return *window->GetDrawing(); }
    QWidget* Box() { return window->PaintBox(); }

    // Pixel of a drawing point in the window's view.
    QPoint PixelOf(const TPosition2D& p)
    {
        // The view is asked for at each call, so zoom and scroll changes count. Rounding to whole
        // pixels can lose up to half a pixel each way.
        const TPosition2D d = window->ViewMode(DrawNormal).DocToDevice(p);
        return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
    }
    TPosition2D PointAt(QPoint pixel)
    {
        return window->ViewMode(DrawNormal).DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
    }

    // Sends the event straight to the paint box and returns when its handlers have run, so tests
    // can check the result on the next line. A null target means the fixture's own window.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos,
               Qt::KeyboardModifiers mods = Qt::NoModifier, Tpmtfm* target = nullptr)
    {
        QWidget* box = (target ? target : window.get())->PaintBox();
        QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, buttons, mods);
        QApplication::sendEvent(box, &event);
    }
    void Press(QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // In Qt a press lists its own button among the held ones, while the release below no
        // longer does.
        Mouse(QEvent::MouseButtonPress, b, b, pos, mods);
    }
    void Release(QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton, pos, mods);
    }
    void MoveTo(QPoint pos, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
                Tpmtfm* target = nullptr)
    {
        // A move is caused by no button; the buttons held during a drag go into the second set.
        Mouse(QEvent::MouseMove, Qt::NoButton, held, pos, mods, target);
    }
    void Click(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(pos, Qt::LeftButton, mods);
        Release(pos, Qt::LeftButton, mods);
    }
    void Wheel(int delta)
    {
        // The angle is in eighths of a degree, so 120 is one notch, positive when turned up. The
        // position is the middle of the view, but the zoom goes by the last mouse move.
        const QPointF pos(kViewW / 2.0, kViewH / 2.0);
        QWheelEvent event(pos, Box()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Box(), &event);
    }
    CLine* AddLine(TPosition2D a, TPosition2D b)
    {
        auto line = std::make_unique<CLine>(a, b);
        // Taken before the move empties the pointer. It stays usable only while this drawing
        // object lives, so not across an undo. Adding the line takes no snapshot; tests call
        // AfterCommand for that.
        CLine* raw = line.get();
        Drawing().AddEntity(std::move(line));
        return raw;
    }
};

// ---------------------------------------------------------------------------
// Routing

TEST_F(DocumentWindowTest, EventsReachTheToolWithModifierViewKindAndPoint)
{
    owner.tool = std::make_unique<RecordingTool>(&owner.calls);
    const QPoint at(120, 80);
    // Worked out before any event is sent, so it cannot depend on what the events do to the view.
    const TPosition2D point = PointAt(at);

    Press(at, Qt::LeftButton, Qt::ShiftModifier);
    Release(at, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    Press(at, Qt::RightButton, Qt::ControlModifier);
    Release(at, Qt::RightButton);
    MoveTo(at, Qt::NoButton, Qt::ControlModifier);
    QTest::keyClick(Box(), Qt::Key_5);
    QTest::keyClick(Box(), Qt::Key_Period);
    QTest::keyClick(Box(), Qt::Key_Delete, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);

    // Modifiers reach the tool as 0 for none, 1 for Shift and 2 for Ctrl. Ctrl wins when both are
    // held, as the left release shows, and the right press passes 0 although Ctrl is down. Keys
    // arrive as codes: 5 as 53 and the period as 190. Mouse events come with the highlight view,
    // keys with the normal one.
    struct Expected {
        const char* name;
        int modifier;
        int drawKind;
        std::uint16_t key;
    };
    // The right release reaches no tool; Shift itself is a key (16); a
    // double click is the tool's double click followed by the press it
    // came with.
    const Expected expected[] = {
        {"LButtonDown", 1, DrawXorHighlight, 0}, {"LButtonUp", 2, DrawXorHighlight, 0},
        {"RButtonDown", 0, DrawXorHighlight, 0}, {"MouseMove", 2, DrawXorHighlight, 0},
        {"KeyDown", 0, DrawNormal, 53},          {"KeyDown", 0, DrawNormal, 190},
        {"KeyDown", 1, DrawNormal, 16},          {"KeyDown", 1, DrawNormal, VkDelete},
        {"DblClick", -1, -1, 0},
        {"LButtonDown", 0, DrawXorHighlight, 0},
    };
    // Fatal on a mismatch, because the loop indexes both lists by the same counter.
    ASSERT_EQ(owner.calls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(owner.calls[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(owner.calls[i].modifier, expected[i].modifier);
        EXPECT_EQ(owner.calls[i].drawKind, expected[i].drawKind);
        EXPECT_EQ(owner.calls[i].key, expected[i].key);
        // Only the mouse events with a position carry this kind; keys and the double click hold a
        // default point.
        if (owner.calls[i].drawKind == DrawXorHighlight) {
            EXPECT_TRUE(IsEqual(owner.calls[i].point, point)) << owner.calls[i].point.x << " " << point.x;
        }
    }
}

TEST_F(DocumentWindowTest, WithoutToolPressAndReleaseDoNothingAndTheFirstMoveChoosesSelect)
{
    // Opening the window has already rendered, so the test compares against this count and not
    // against zero.
    const int renders = window->RenderCount();
    Click(QPoint(50, 50));
    EXPECT_EQ(owner.tool, nullptr);
    EXPECT_EQ(window->RenderCount(), renders);
    // The single entry is the snapshot taken when the window opened.
    EXPECT_EQ(window->UndoRing().Count(), 1);

    // A move, unlike a press, makes the window ask its owner for the select tool when there is
    // none.
    MoveTo(QPoint(60, 60));
    ASSERT_NE(owner.tool, nullptr);
    EXPECT_EQ(owner.tool->GetId(), CmdMove);
    EXPECT_EQ(owner.chooseSelect, 1);
}

TEST_F(DocumentWindowTest, LineToolFinishingOnPressReturnsToSelectAndPushesOnce)
{
    owner.tool = std::make_unique<CCreateLine>();
    owner.selectDown = false;
    Click(QPoint(100, 100));
    MoveTo(QPoint(200, 150));
    // The second press alone completes the line, so the checks come before the release.
    Press(QPoint(200, 150));
    EXPECT_EQ(Drawing().GetCount(), 1);
    EXPECT_EQ(owner.tool->GetId(), CmdMove);
    EXPECT_GE(owner.hintHides, 1);
    // One snapshot from opening and one for the line.
    EXPECT_EQ(window->UndoRing().Count(), 2);
    EXPECT_TRUE(Drawing().modified);
    // The new line is in the picture the window shows.
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
    Release(QPoint(200, 150));
    // This release already goes to the select tool that replaced the line tool; it must not push
    // the same change again.
    EXPECT_EQ(window->UndoRing().Count(), 2);
}

TEST_F(DocumentWindowTest, PureSelectionClickNeitherMarksNorPushes)
{
    CLine* line = AddLine({-40, 0}, {40, 0});
    window->AfterCommand();
    // Together with MarkDrawingSaved this gives the state after a save, so any later mark can only
    // come from the clicks.
    Drawing().modified = false;
    window->MarkDrawingSaved();
    const int count = window->UndoRing().Count();

    owner.tool = std::make_unique<CMove>();
    // The middle of the line from -40 to 40; the point used further down lies 60 units away from
    // it.
    const QPoint on = PixelOf({0, 0});
    MoveTo(on);
    Click(on);
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);
    EXPECT_EQ(Drawing().Selection()[0], line);
    EXPECT_FALSE(Drawing().modified);
    EXPECT_EQ(window->UndoRing().Count(), count);
    // A click on empty paper: the selection goes, still nothing changed.
    const QPoint off = PixelOf({0, 60});
    MoveTo(off);
    Click(off);
    EXPECT_FALSE(Drawing().modified);
    EXPECT_EQ(window->UndoRing().Count(), count);
}

TEST_F(DocumentWindowTest, SelectToolDragPushesOnReleaseAndGetsAFreshTool)
{
    AddLine({-40, 0}, {40, 0});
    window->AfterCommand();
    owner.tool = std::make_unique<CMove>();
    const QPoint on = PixelOf({0, 0});
    MoveTo(on);
    Click(on);
    // Kept for comparison only; the object is gone once the owner has replaced the tool.
    CCommand* before = owner.tool.get();
    MoveTo(on);
    Press(on);
    // Twelve steps of 5 pixels with the button held, as a real drag sends many moves before its
    // release.
    for (int dx = 5; dx <= 60; dx += 5)
        MoveTo(on + QPoint(dx, 0), Qt::LeftButton);
    Release(on + QPoint(60, 0));
    EXPECT_NE(owner.tool.get(), before);
    EXPECT_EQ(owner.tool->GetId(), CmdMove);
    // Opening, the added line and the finished drag make three; the moves on the way push nothing.
    EXPECT_EQ(window->UndoRing().Count(), 3);
    EXPECT_TRUE(Drawing().modified);
    TBox2D box;
    Drawing().Entities()[0]->GetExtent(box);
    // More than one unit to the right is enough; the exact distance would depend on the scale of
    // the view.
    EXPECT_GT(box.minX, -40.0 + 1.0);
}

TEST_F(DocumentWindowTest, RightPressShowsThePopupOnReleaseOnlyWithTheSelectButtonsDown)
{
    struct Case {
        bool selectDown;
        bool select1Down;
        bool shows;
    };
    // Both buttons have to be down; either one up is enough to keep the menu away.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        owner.tool = std::make_unique<RecordingTool>(&owner.calls);
        owner.selectDown = c.selectDown;
        owner.select1Down = c.select1Down;
        Press(QPoint(30, 30), Qt::RightButton);
        // The press only prepares the menu, which must not appear before the button is let go.
        EXPECT_FALSE(window->PopupMenu()->isVisible());
        Release(QPoint(30, 30), Qt::RightButton);
        EXPECT_EQ(window->PopupMenu()->isVisible(), c.shows);
        // Hidden again so that the next case starts without a menu on screen.
        window->PopupMenu()->hide();
    }
}

TEST_F(DocumentWindowTest, EventsFromAnotherWindowGiveTheToolAFreshObject)
{
    // Both windows share one owner and so one tool, which holds the points of the window that used
    // it last.
    auto other = Open();
    owner.tool = std::make_unique<CCreateLine>();
    Click(QPoint(100, 100));
    MoveTo(QPoint(180, 120));
    ASSERT_EQ(owner.tool->clickCount, 1);
    ASSERT_NE(window->FrontImage(), window->BackBuffer());  // the rubber line
    CCommand* first = owner.tool.get();

    // Kept as it was, the tool would join a first point from one drawing to a second point in
    // another.
    MoveTo(QPoint(50, 50), Qt::NoButton, Qt::NoModifier, other.get());
    EXPECT_NE(owner.tool.get(), first);
    EXPECT_EQ(owner.tool->GetId(), CmdCreateLine);
    EXPECT_EQ(owner.tool->clickCount, 0);
    // One change of window costs one renewal, made at the first event from the other window.
    EXPECT_EQ(owner.renewals, 1);
    // The rubber line left in the first window is gone.
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
    EXPECT_EQ(Drawing().GetCount(), 0);
    EXPECT_EQ(other->GetDrawing()->GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Paint step

TEST_F(DocumentWindowTest, OnlyTheRepaintCopiesAndCountsAndAQtExposeNeither)
{
    // Leaves a fresh picture waiting, which the first Repaint below may copy without rendering
    // again.
    window->RenderBackBuffer();
    const int renders = window->RenderCount();
    // PaintCount is shared by all windows and tests, so only its difference means something.
    const int paints = PaintCount;
    window->Repaint();  // after a render: a copy only
    EXPECT_EQ(window->RenderCount(), renders);
    EXPECT_EQ(PaintCount, paints + 1);
    window->Repaint();  // nothing rendered since: renders
    EXPECT_EQ(window->RenderCount(), renders + 1);
    EXPECT_EQ(PaintCount, paints + 2);
    // Qt's own paint event just shows the front image again, so uncovering the window costs no
    // render and is not counted.
    Box()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(window->RenderCount(), renders + 1);
    EXPECT_EQ(PaintCount, paints + 2);
}

TEST_F(DocumentWindowTest, AScrollRendersTheNewlyVisiblePart)
{
    // At 0.25 the page is about 4490 pixels wide, which leaves room to scroll to 700 in a view of
    // 400.
    window->SetZoom(0.25);
    window->RenderBackBuffer();
    window->Repaint();
    const int renders = window->RenderCount();
    // A deep copy, since the buffer itself is drawn over by the scroll.
    const QImage before = window->BackBuffer().copy();
    window->ScrollBox()->horizontalScrollBar()->setValue(700);
    EXPECT_EQ(window->RenderCount(), renders + 1);
    EXPECT_NE(window->BackBuffer(), before);
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
}

TEST_F(DocumentWindowTest, AResizeRendersAtTheNewSize)
{
    const int renders = window->RenderCount();
    // Less the 16 pixels around the paint box this gives the 300 by 200 expected below.
    window->resize(316, 216);
    QApplication::processEvents();
    EXPECT_EQ(window->BackBuffer().size(), QSize(300, 200));
    // At least one more render; a resize may arrive as several events, so the exact number is left
    // open.
    EXPECT_GT(window->RenderCount(), renders);
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
}

TEST_F(DocumentWindowTest, CrosshairFollowsThePointerAndAFreshCopyWipesIt)
{
    owner.tool = std::make_unique<CMove>();
    BigCursorOption = true;
    MoveTo(QPoint(100, 120));
    EXPECT_TRUE(window->Crosshair().crossDrawn);
    // A reference, so later reads see the current front image.
    const QImage& front = window->FrontImage();
    // Pixel (10, 120) lies on the horizontal arm and (100, 10) on the vertical one, both 90 pixels
    // or more from the pointer. The cross is drawn on the front image only; the back buffer stays
    // free of it.
    EXPECT_NE(front.pixel(10, 120), window->BackBuffer().pixel(10, 120));
    EXPECT_NE(front.pixel(100, 10), window->BackBuffer().pixel(100, 10));
    window->RenderBackBuffer();
    window->Repaint();
    // The flag has to fall together with the picture, or it would claim a cross that the copy has
    // already wiped.
    EXPECT_FALSE(window->Crosshair().crossDrawn);
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
}

// ---------------------------------------------------------------------------
// Zoom, fit, pan

TEST_F(DocumentWindowTest, CanvasFollowsThePageAndNeverShrinksBelowTheVisibleArea)
{
    struct Case {
        double zoom;
        int width;
        int height;
    };
    // trunc(96 x 297 / 25.4 / zoom), trunc(96 x 210 / 25.4 / zoom).
    for (const Case c : {Case{1.0, 1122, 793}, Case{0.5, 2245, 1587}, Case{4.0, kViewW, kViewH}}) {
        // At 1 the page is 1122.5 by 793.7 pixels, cut to 1122 by 793. At 4 it would be only 280
        // by 198, so the canvas takes the 400 by 300 of the view instead.
        window->SetZoom(c.zoom);
        window->SizeCanvasToPage();
        EXPECT_EQ(window->CanvasWidth(), c.width) << c.zoom;
        EXPECT_EQ(window->CanvasHeight(), c.height) << c.zoom;
    }
}

TEST_F(DocumentWindowTest, WheelZoomsAboutThePointerByTenNinths)
{
    AddLine({-100, -50}, {100, 50});
    window->AfterCommand();
    // Scrolled into the page, so that the scroll positions can follow.
    window->SetZoom(0.5);
    window->RenderBackBuffer();
    window->ScrollBox()->horizontalScrollBar()->setValue(900);
    window->ScrollBox()->verticalScrollBar()->setValue(600);
    const QPoint at(130, 170);
    MoveTo(at);  // the wheel zooms about the last pointer position
    const TPosition2D anchor = window->LastMousePoint();

    Wheel(-120);  // down: a smaller picture
    // The zoom divides, so a larger number means a smaller picture: 0.5 becomes about 0.556 and
    // the canvas shrinks from 2245 to 2020 pixels.
    EXPECT_DOUBLE_EQ(window->Zoom(), 0.5 * 10.0 / 9.0);
    EXPECT_DOUBLE_EQ(window->PreviousZoom(), 0.5);
    EXPECT_EQ(window->CanvasWidth(), int(96 * 297 / 25.4 / (0.5 * 10.0 / 9.0)));
    QPoint still = PixelOf(anchor);
    // Scroll positions are whole pixels, so the anchor may land one pixel off.
    EXPECT_LE(std::abs(still.x() - at.x()), 1);
    EXPECT_LE(std::abs(still.y() - at.y()), 1);

    Wheel(120);
    Wheel(120);  // up twice: larger
    // Each step up multiplies by 0.9, so two give 0.81 and the zoom ends at 0.45.
    EXPECT_NEAR(window->Zoom(), 0.5 * 10.0 / 9.0 * 0.81, 1e-12);
    still = PixelOf(anchor);
    EXPECT_LE(std::abs(still.x() - at.x()), 1);
    EXPECT_LE(std::abs(still.y() - at.y()), 1);
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
}

TEST_F(DocumentWindowTest, ZoomAndCanvasStayBoundedWhateverTheSteps)
{
    // Unbounded, 400 steps would multiply the zoom by 0.9 to the power 400, about 5e-19, and the
    // canvas would outgrow any integer size.
    for (int i = 0; i < 400; ++i)
        window->EnlargeViewAt({0, 0});
    EXPECT_GE(window->Zoom(), Tpmtfm::kMinZoom);
    EXPECT_LE(window->CanvasWidth(), Tpmtfm::kMaxCanvasSide);
    EXPECT_LE(window->CanvasHeight(), Tpmtfm::kMaxCanvasSide);
    // The scroll range is the canvas less the visible part, so both must have been updated
    // together.
    EXPECT_EQ(window->ScrollBox()->horizontalScrollBar()->maximum(), window->CanvasWidth() - kViewW);

    // Twice as many steps as before, enough to go back past the start and up to the other limit.
    for (int i = 0; i < 800; ++i)
        window->ShrinkViewAt({0, 0});
    EXPECT_LE(window->Zoom(), Tpmtfm::kMaxZoom);
    EXPECT_EQ(window->CanvasWidth(), kViewW);

    // A huge page: the canvas limit decides before the zoom limit.
    Drawing().pageWidth = Tpmtgra::kMaxPageSide;
    for (int i = 0; i < 400; ++i)
        window->EnlargeViewAt({0, 0});
    EXPECT_LE(window->CanvasWidth(), Tpmtfm::kMaxCanvasSide);
    // The steps must still come near the limit, not stop early: one step enlarges by about a
    // ninth, so more than half the limit is within reach.
    EXPECT_GT(window->CanvasWidth(), Tpmtfm::kMaxCanvasSide / 2);
    // Set directly and not by steps, so the size calculation itself has to keep the canvas within
    // its limit.
    window->SetZoom(1e-9);
    window->SizeCanvasToPage();
    EXPECT_LE(window->CanvasWidth(), Tpmtfm::kMaxCanvasSide);
}

TEST_F(DocumentWindowTest, RestoreSwapsWithThePreviousZoomAndDoesNothingBeforeAnyStep)
{
    const int renders = window->RenderCount();
    // Nothing to go back to yet, so the call neither changes the zoom nor renders.
    window->RestorePreviousZoom();
    EXPECT_EQ(window->Zoom(), 1.0);
    EXPECT_EQ(window->RenderCount(), renders);

    // From 1 to 10/9. The first restore exchanges the two values and the second exchanges them
    // back, so repeated calls alternate between two views.
    window->ShrinkViewAt({0, 0});
    window->RestorePreviousZoom();
    EXPECT_DOUBLE_EQ(window->Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(window->PreviousZoom(), 10.0 / 9.0);
    window->RestorePreviousZoom();
    EXPECT_DOUBLE_EQ(window->Zoom(), 10.0 / 9.0);
}

TEST_F(DocumentWindowTest, FitToWindowTakesTheLargerDivisorAndSkipsTinyAreas)
{
    window->FitToWindow();
    const double zx = 96 * (297 / 25.4) / kViewW;
    const double zy = 96 * (210 / 25.4) / kViewH;
    // The width needs 1122.5 / 400 = 2.81 and the height 793.7 / 300 = 2.65. With the smaller
    // divisor the page would be 424 pixels wide and stick out of the view.
    EXPECT_DOUBLE_EQ(window->Zoom(), std::max(zx, zy));
    // Fitting also forgets the previous zoom; 0 is the value for none.
    EXPECT_EQ(window->PreviousZoom(), 0.0);

    // A side of 16 pixels still counts as too small, even when the other side is large. The zoom
    // of 2 set before each fit must then survive.
    for (const QSize size : {QSize(16, 300), QSize(300, 16), QSize(10, 10)}) {
        window->SetZoom(2.0);
        window->ScrollBox()->setMinimumSize(0, 0);
        window->ScrollBox()->setFixedSize(size);
        window->FitToWindow();
        EXPECT_EQ(window->Zoom(), 2.0) << size.width() << "x" << size.height();
    }
}

TEST_F(DocumentWindowTest, MiddleButtonPansByThreeQuartersAndNeverReachesTheTool)
{
    owner.tool = std::make_unique<RecordingTool>(&owner.calls);
    window->SetZoom(0.25);
    window->RenderBackBuffer();
    // Scrolled well into the page so that neither end of the range cuts the pan short.
    window->ScrollBox()->horizontalScrollBar()->setValue(1000);
    window->ScrollBox()->verticalScrollBar()->setValue(500);
    owner.calls.clear();
    // A cursor other than the default, so that the check after the release proves that it was
    // restored and not merely reset.
    platform::SetScreenCursor(platform::CursorSnapKeyPoint);

    Press(QPoint(100, 100), Qt::MiddleButton);
    EXPECT_EQ(window->Panner().pressCount, 1);
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::CursorHandPoint);
    MoveTo(QPoint(140, 100), Qt::MiddleButton);
    // 40 pixels to the right scroll back by three quarters of that: 1000 - 30 = 970. Moving up by
    // 40 then raises the vertical position from 500 to 530.
    EXPECT_EQ(window->HorizontalPosition(), 970);
    EXPECT_EQ(window->VerticalPosition(), 500);
    MoveTo(QPoint(140, 60), Qt::MiddleButton);
    EXPECT_EQ(window->VerticalPosition(), 530);
    Wheel(-120);  // no zoom while panning
    EXPECT_EQ(window->Zoom(), 0.25);

    const int renders = window->RenderCount();
    Release(QPoint(140, 60), Qt::MiddleButton);
    EXPECT_EQ(window->Panner().pressCount, 0);
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::CursorSnapKeyPoint);
    // Letting go renders the view at its new position.
    EXPECT_GT(window->RenderCount(), renders);
    EXPECT_TRUE(owner.calls.empty());
}

// ---------------------------------------------------------------------------
// Undo through the window and the content rule

TEST_F(DocumentWindowTest, UndoAndRedoReplaceTheDrawingAndRenewTheTool)
{
    owner.tool = std::make_unique<CCreateLine>();
    Click(QPoint(100, 100));
    Click(QPoint(200, 100));
    ASSERT_EQ(Drawing().GetCount(), 1);
    // The finished line handed control to the select tool, so a new line tool is needed for the
    // half-drawn line.
    owner.tool = std::make_unique<CCreateLine>();
    Click(QPoint(120, 150));  // a half-drawn line keeps its first point
    const int renewals = owner.renewals;

    // The single click took no snapshot, so one step back removes the first line.
    EXPECT_TRUE(window->UndoStep());
    EXPECT_EQ(Drawing().GetCount(), 0);
    EXPECT_EQ(owner.renewals, renewals + 1);
    EXPECT_EQ(owner.tool->GetId(), CmdCreateLine);
    // The tool must not keep a point placed in the drawing that was just replaced.
    EXPECT_EQ(owner.tool->clickCount, 0);
    // At either end of the ring the step returns false and leaves the drawing as it is.
    EXPECT_FALSE(window->UndoStep());  // at the oldest
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());

    EXPECT_TRUE(window->RedoStep());
    EXPECT_EQ(Drawing().GetCount(), 1);
    EXPECT_FALSE(window->RedoStep());  // at the newest
    EXPECT_EQ(Drawing().GetCount(), 1);
}

TEST_F(DocumentWindowTest, ChangesWithoutSnapshotSurviveRedoAndUndoStepsBackOverThem)
{
    AddLine({0, 0}, {10, 0});  // a command that took no snapshot
    // Without a newer snapshot redo must not fall back to the newest stored one, which lacks the
    // line.
    EXPECT_FALSE(window->RedoStep());
    EXPECT_EQ(Drawing().GetCount(), 1);
    // The undo has to store the current state before it steps back; otherwise the redo below could
    // not return the line.
    EXPECT_TRUE(window->UndoStep());
    EXPECT_EQ(Drawing().GetCount(), 0);
    EXPECT_TRUE(window->RedoStep());
    EXPECT_EQ(Drawing().GetCount(), 1);
}

TEST_F(DocumentWindowTest, CommandsPushOnlyWhenTheContentChanged)
{
    CLine* line = AddLine({0, 0}, {10, 0});
    window->AfterCommand();
    ASSERT_EQ(window->UndoRing().Count(), 2);

    window->AfterCommand();  // nothing changed
    EXPECT_EQ(window->UndoRing().Count(), 2);

    Drawing().modified = false;
    window->MarkDrawingSaved();
    // The change is written straight into the entity and the flag stays clear, so only a
    // comparison of the contents can find it.
    line->penWidth = 3;  // in place, no mark
    window->AfterCommand();
    EXPECT_EQ(window->UndoRing().Count(), 3);
    EXPECT_TRUE(Drawing().modified);

    Drawing().modified = false;
    window->MarkDrawingSaved();
    // The opposite case: the flag is set but the content equals the saved state, so the flag is
    // taken back and nothing is pushed.
    Drawing().SetModified(true);  // a mark without a change
    window->AfterCommand();
    EXPECT_FALSE(Drawing().modified);
    EXPECT_EQ(window->UndoRing().Count(), 3);
}

TEST_F(DocumentWindowTest, PropertyEditByDoubleClickPushesOne)
{
    EditingHost host;
    // The tool host is global. The previous one is put back at the end, because this host is a
    // local object.
    TToolHost* previous = SetToolHost(&host);
    host.active = &Drawing();
    AddLine({-40, 0}, {40, 0});
    window->AfterCommand();
    const int count = window->UndoRing().Count();
    owner.tool = std::make_unique<CMove>();
    const QPoint on = PixelOf({0, 0});
    MoveTo(on);
    Click(on);
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);
    // Qt sends this event in place of the second press, so only a release follows it.
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, on);
    Release(on);
    EXPECT_EQ(host.propertyDialogs, 1);
    // The double click also passes a press and a release to the tool, yet the edit counts as one
    // change.
    EXPECT_EQ(window->UndoRing().Count(), count + 1);
    EXPECT_TRUE(Drawing().modified);
    SetToolHost(previous);
}

TEST_F(DocumentWindowTest, PropertyEditThroughThePopupPushesOne)
{
    EditingHost host;
    TToolHost* previous = SetToolHost(&host);
    host.active = &Drawing();
    AddLine({0, 0}, {10, 0});
    window->AfterCommand();
    const int count = window->UndoRing().Count();

    // Refused with a message before any dialog opens.
    window->EntityShuxingpopmClick();  // nothing selected
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("至少选择一个图元!"));
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(window->UndoRing().Count(), count);

    Drawing().AddToSelection(Drawing().Entities()[0].get());
    // Triggering the action runs what the menu entry runs, without having to open the menu.
    window->PopupMenu()->findChild<QAction*>(QStringLiteral("EntityShuxingpopm"))->trigger();
    EXPECT_EQ(host.propertyDialogs, 1);
    EXPECT_EQ(window->UndoRing().Count(), count + 1);
    EXPECT_TRUE(Drawing().modified);
    SetToolHost(previous);
}

// ---------------------------------------------------------------------------
// Close question and release

TEST_F(DocumentWindowTest, CloseQuestionAnswers)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("a.pmt"));
    const QString chosen = dir.filePath(QStringLiteral("b.pmt"));
    enum class Failure { None, Write, DialogCancelled, SaveAsFails };
    struct Case {
        const char* name;
        platform::MessageResult answer;
        bool hasFile;
        Failure failure;
        bool closes;
        // Empty when no file may exist afterwards; the two checks below compare it with each path.
        QString writtenPath;
        // A failed save adds a second message after the question, while a cancelled save dialog
        // adds none.
        bool warns;
    };
    const Case cases[] = {
        {"no", platform::MessageResult::No, true, Failure::None, true, {}, false},
        {"cancel", platform::MessageResult::Cancel, true, Failure::None, false, {}, false},
        {"yes with file", platform::MessageResult::Yes, true, Failure::None, true, existing, false},
        {"yes, write fails", platform::MessageResult::Yes, true, Failure::Write, false, {}, true},
        {"yes, dialog", platform::MessageResult::Yes, false, Failure::None, true, chosen, false},
        {"yes, dialog cancelled", platform::MessageResult::Yes, false, Failure::DialogCancelled, false, {}, false},
        {"yes, save as fails", platform::MessageResult::Yes, false, Failure::SaveAsFails, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go before each case, so a file found afterwards was written by that case.
        QFile::remove(existing);
        QFile::remove(chosen);
        auto drawing = std::make_unique<Tpmtgra>();
        drawing->hasFile = c.hasFile;
        auto w = Open(std::move(drawing));
        // Without a file the path is only a title, so saving has to ask the owner for a real one.
        w->SetDocumentPath(c.hasFile ? existing : QStringLiteral("平面图1"));
        owner.savePathAnswer = c.failure == Failure::DialogCancelled ? QString() : chosen;
        owner.saveAsWrites = c.failure != Failure::SaveAsFails;
        messages.Clear();
        messages.SetAnswer(c.answer);
        // Held by pointer so that the failure lasts just for the close call, and exists only in
        // the case that needs it.
        std::unique_ptr<platform::ScopedAtomicWriteFailure> failing;
        if (c.failure == Failure::Write)
            failing = std::make_unique<platform::ScopedAtomicWriteFailure>(platform::AtomicWriteStep::Commit);
        // Read before closing, because the question quotes the title as it stood then.
        const QString caption = w->windowTitle();

        const bool closed = w->close();
        failing.reset();
        EXPECT_EQ(closed, c.closes);
        ASSERT_GE(messages.Messages().size(), 1u);
        const platform::MessageRequest& q = messages.Messages()[0];
        EXPECT_EQ(q.text, QStringLiteral("是否保存") + caption + QStringLiteral("?"));
        EXPECT_EQ(q.caption, QStringLiteral("退出"));
        EXPECT_EQ(q.buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_EQ(q.icon, platform::MessageIcon::Question);
        EXPECT_EQ(messages.Messages().size(), c.warns ? 2u : 1u);
        EXPECT_EQ(QFile::exists(existing), c.writtenPath == existing);
        EXPECT_EQ(QFile::exists(chosen), c.writtenPath == chosen);
        // The drawing is released only when the window really closes; after a cancel or a failed
        // save the user still has it.
        EXPECT_EQ(w->GetDrawing() == nullptr, c.closes);
        if (c.writtenPath == chosen) {
            EXPECT_EQ(w->DocumentPath(), chosen);
        }
        if (!c.closes) {
            EXPECT_EQ(w->GetDrawing()->GetCount(), 0);
        }
    }
}

TEST_F(DocumentWindowTest, ReleaseDropsDrawingSnapshotsToolAndBuffer)
{
    owner.tool = std::make_unique<CMove>();
    // The current tool goes as well, since it may refer to the drawing being released.
    window->ReleaseDocument();
    EXPECT_EQ(window->GetDrawing(), nullptr);
    EXPECT_EQ(window->UndoRing().Count(), 0);
    EXPECT_EQ(owner.tool, nullptr);
    EXPECT_TRUE(window->BackBuffer().isNull());
    const int paints = PaintCount;
    // Later paints and mouse moves can still arrive at a window without a drawing and must pass
    // without effect, as must an undo.
    window->Repaint();
    MoveTo(QPoint(10, 10));
    EXPECT_EQ(PaintCount, paints);
    EXPECT_FALSE(window->UndoStep());
}

// ---------------------------------------------------------------------------
// Autosave of the first snapshot

TEST_F(DocumentWindowTest, OpeningAutosavesWhenTheGateIsOpenWithoutTouchingTheDrawing)
{
    QTemporaryDir dir;
    // The gate reads this variable through the callback, so the test moves time on by assigning to
    // it.
    qint64 now = 0;
    TAutoSaveGate gate([&now] { return now; });
    TAutoSaver saver(dir.filePath(QStringLiteral("auto")));
    owner.gate = &gate;
    owner.saver = &saver;

    auto closed = Open();  // the gate is closed from the start
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("auto/pmtbaktmp1.pmt"))));

    // Exactly one full period after the start is enough to open the gate.
    now = TAutoSaveGate::kPeriodMs;
    auto opened = Open();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("auto/pmtbaktmp1.pmt"))));
    // The save closes the gate again, so the next period counts from this moment.
    EXPECT_FALSE(gate.IsOpen());
    // The backup must not become the drawing's own file, or a later save would go to the backup
    // path.
    EXPECT_FALSE(opened->GetDrawing()->hasFile);
    EXPECT_TRUE(opened->GetDrawing()->filePath.isEmpty());

    // A later change pushes, but the gate is closed again: no second file.
    opened->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));
    opened->AfterCommand();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("auto/pmtbaktmp2.pmt"))));
    // One period after the last save the gate lets the next change through, and the saver moves on
    // to its second file name.
    now = 2 * TAutoSaveGate::kPeriodMs;
    opened->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(6, 5)));
    opened->AfterCommand();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("auto/pmtbaktmp2.pmt"))));
    EXPECT_FALSE(opened->GetDrawing()->hasFile);
    // The fixture's window lives longer than the local gate and saver, so the owner must not keep
    // pointers to them.
    owner.gate = nullptr;
    owner.saver = nullptr;
}

// ---------------------------------------------------------------------------
// Pop-up menu

TEST_F(DocumentWindowTest, PopupHasItsNineteenItemsInOrder)
{
    QStringList names;
    // A std::function, because the lambda calls itself. A submenu's title is listed first and its
    // items follow, so titles count among the nineteen. A separator would add an entry without a
    // name and fail the comparison.
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            names << a->objectName() + QLatin1Char('=') + a->text();
            if (a->menu())
                collect(a->menu());
        }
    };
    collect(window->PopupMenu());
    const QStringList expected = {
        "Copy1=复制",         "popmCopybmpToClip=复制为图片", "N1=剪切",         "N2=粘贴",
        "N3=删除",            "N4=全选",                     "mniMovecopy=平移、旋转、缩放",
        "N5=平移复制",        "N9=旋转图元",                 "N7=缩放图元",     "N6=组合与合成",
        "popmzuhe=组合",      "popmcancelzuhe=取消组合",     "popmHecheng=合成", "popnFenjie=分解",
        "popsavetuku=存为图块", "mniSavecusbrush=存为填充样式", "popentiyilist=图元与图层",
        "EntityShuxingpopm=属性",
    };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(window->PopupMenu()->findChild<QAction*>("Copy1")->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(window->PopupMenu()->findChild<QAction*>("N3")->shortcut(), QKeySequence("Ctrl+Del"));
}

TEST_F(DocumentWindowTest, PopupEnablingFollowsSelectionAndAvailableCommands)
{
    auto group = std::make_unique<CZuhe>();
    auto mixed = std::make_unique<CAllEntity>();
    // Taken before the move, which leaves the unique pointers empty.
    CEntity* g = group.get();
    CEntity* m = mixed.get();
    Drawing().AddEntity(std::move(group));
    Drawing().AddEntity(std::move(mixed));
    auto enabled = [&](const char* name) {
        return window->PopupMenu()->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
    };
    owner.available = {TPopupCommand::Group, TPopupCommand::Ungroup, TPopupCommand::Combine,
                       TPopupCommand::Explode};
    struct Case {
        std::vector<CEntity*> selection;
        bool group;
        bool ungroup;
        bool explode;
    };
    // Group and combine need at least two entities. Ungroup looks for a group anywhere in the
    // selection, but explode goes by the first entity: {g, m} leaves it off and {m, g} turns it
    // on.
    const Case cases[] = {
        {{g}, false, true, false},
        {{g, m}, true, true, false},
        {{m, g}, true, true, true},
        {{m}, false, false, true},
        {{}, false, false, false},
    };
    for (const Case& c : cases) {
        Drawing().ClearSelection();
        for (CEntity* e : c.selection)
            Drawing().AddToSelection(e);
        // Enabling is worked out when the menu is about to open, so the handler is called after
        // each change of selection.
        window->pmtfmpopupPopup();
        EXPECT_EQ(enabled("popmzuhe"), c.group);
        EXPECT_EQ(enabled("popmHecheng"), c.group);
        EXPECT_EQ(enabled("popmcancelzuhe"), c.ungroup);
        EXPECT_EQ(enabled("popnFenjie"), c.explode);
    }
    // Commands not there yet stay present but disabled; the window's own are on.
    owner.available.clear();
    window->pmtfmpopupPopup();
    for (const char* name : {"Copy1", "N1", "N2", "N3", "N4", "popmzuhe", "popmcancelzuhe",
                             "popsavetuku", "mniSavecusbrush", "popentiyilist"})
        EXPECT_FALSE(enabled(name)) << name;
    for (const char* name : {"popmCopybmpToClip", "N5", "N9", "N7", "EntityShuxingpopm"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(DocumentWindowTest, TranslateCopyFromThePopupRunsOnATemporaryToolAndPushesOnce)
{
    EditingHost host;
    TToolHost* previous = SetToolHost(&host);
    // A current tool of another kind shows that the command does not depend on the select tool
    // being chosen.
    owner.tool = std::make_unique<RecordingTool>(&owner.calls);
    Drawing().AddToSelection(AddLine({0, 0}, {10, 0}));
    window->AfterCommand();
    const int count = window->UndoRing().Count();
    const int renewals = owner.renewals;
    window->PopupMenu()->findChild<QAction*>("N5")->trigger();
    // The original and the two copies the host asks for; both copies together make one snapshot.
    EXPECT_EQ(Drawing().GetCount(), 3);
    EXPECT_EQ(window->UndoRing().Count(), count + 1);
    EXPECT_EQ(window->FrontImage(), window->BackBuffer());
    // The changed drawing gets the current tool a fresh object of its kind.
    EXPECT_EQ(owner.renewals, renewals + 1);
    EXPECT_EQ(owner.tool->GetId(), CmdCreateRect);
    SetToolHost(previous);
}

TEST_F(DocumentWindowTest, OwnerCommandsFromThePopupRunAndApplyTheContentRule)
{
    owner.available = {TPopupCommand::Paste};
    // Adds a line without calling AfterCommand, so the snapshot and the mark have to come from the
    // window.
    owner.onRun = [](Tpmtfm& w) {
        w.GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(1, 1)));
    };
    // Refreshes the enabling first, because Qt ignores a trigger on a disabled action.
    window->pmtfmpopupPopup();
    window->PopupMenu()->findChild<QAction*>("N2")->trigger();
    ASSERT_EQ(owner.ran.size(), 1u);
    EXPECT_EQ(owner.ran[0], TPopupCommand::Paste);
    EXPECT_EQ(window->UndoRing().Count(), 2);
    EXPECT_TRUE(Drawing().modified);
}

}  // namespace

// A stored drawing scale of 0, below 0 or not a number is viewed as 1 and
// stays stored as it was.
TEST_F(DocumentWindowTest, OddDrawingScalesAreViewedAsOne)
{
    // The view of the unchanged drawing, which the odd scales must reproduce exactly.
    const TDrawMode plain = window->ViewMode(DrawNormal);
    for (const double odd : {0.0, -50.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(odd);
        Drawing().settings.drawingScale = odd;
        const TDrawMode mode = window->ViewMode(DrawNormal);
        EXPECT_EQ(mode.scale, plain.scale);
        EXPECT_EQ(mode.drawingScale, 1.0);
        EXPECT_EQ(mode.DocToDevice(TPosition2D(10, 5)).x, plain.DocToDevice(TPosition2D(10, 5)).x);
        // Compared bit by bit because a NaN is not equal to itself.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Drawing().settings.drawingScale), std::bit_cast<std::uint64_t>(odd));
    }
}

namespace {

// Scale and polar array from the pop-up: run on temporary tools; a change
// pushes one snapshot, a cancelled dialog pushes nothing.
class ScalingHost : public EditingHost {
public:
    // Answers as an accepted dialog with the factor 2 both ways; rotation keeps the inherited
    // refusal.
    bool AskScale(double& x, double& y) override
    {
        x = 2.0;
        y = 2.0;
        return true;
    }
};

TEST_F(DocumentWindowTest, ScaleAndRotateFromThePopupPushOnlyWhatChanged)
{
    ScalingHost host;
    TToolHost* previous = SetToolHost(&host);
    Drawing().AddToSelection(AddLine({0, 0}, {10, 0}));
    window->AfterCommand();
    const int count = window->UndoRing().Count();

    // The command still runs to its end after the cancel, but the content is equal and no snapshot
    // is pushed.
    window->PopupMenu()->findChild<QAction*>("N9")->trigger();  // dialog cancelled
    EXPECT_EQ(window->UndoRing().Count(), count);
    window->PopupMenu()->findChild<QAction*>("N7")->trigger();
    EXPECT_EQ(window->UndoRing().Count(), count + 1);
    TBox2D box;
    Drawing().Entities().front()->GetExtent(box);
    // The line was 10 long and is doubled. The width is compared, not the ends, so the centre of
    // scaling does not matter.
    EXPECT_NEAR(box.maxX - box.minX, 20.0, 1e-9);
    SetToolHost(previous);
}

}  // namespace
