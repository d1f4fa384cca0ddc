// Dialogs opened by a pointer gesture on the drawing area, driven through
// the real main window with events handed to its platform window, so Qt
// blocks the window below a modal dialog as it does on a screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/message_boxes.h"
#include "app/update_check.h"
#include "command_window_fixture.h"
#include "command/command.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "scripted_printer.h"

namespace {

// Steps run from inside the modal loops a gesture starts, as a user acts on
// what is on the screen: each waits until the active modal dialog is one it
// takes, then acts on it. Past the deadline every dialog still up is closed
// and every held button let go, so a dialog that takes no input fails the
// test instead of hanging it.
class TDialogSteps : public QObject {
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    explicit TDialogSteps(int deadlineMs = 5000)
    {
        connect(&tick_, &QTimer::timeout, this, [this] { Tick(); });
        tick_.start(5);
        deadline_.start();
        deadlineMs_ = deadlineMs;
    }
    void Then(Match match, Act act) { steps_.push_back({std::move(match), std::move(act)}); }
    bool AllDone() const { return steps_.empty(); }
    void Stop() { tick_.stop(); }
    bool TimedOut() const { return timedOut_; }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (deadline_.elapsed() > deadlineMs_) {
            timedOut_ = true;
            if (modal)
                modal->close();
            for (QWindow* window : QGuiApplication::topLevelWindows())
                if (QGuiApplication::mouseButtons() & Qt::LeftButton)
                    QTest::mouseRelease(window, Qt::LeftButton);
            return;
        }
        if (steps_.empty() || !modal || !modal->isVisible() || !steps_.front().match(modal))
            return;
        const Act act = std::move(steps_.front().act);
        steps_.pop_front();
        act(modal);
    }

    struct Step {
        Match match;
        Act act;
    };
    std::deque<Step> steps_;
    QTimer tick_;
    QElapsedTimer deadline_;
    qint64 deadlineMs_ = 0;
    bool timedOut_ = false;
};

// The running program's message boxes instead of the test's recorder.
class ScopedRealMessageBoxes {
public:
    ScopedRealMessageBoxes() : previous_(platform::SetMessageHandler(&app::ShowMessageBox)) {}
    ~ScopedRealMessageBoxes() { platform::SetMessageHandler(std::move(previous_)); }

private:
    platform::MessageHandler previous_;
};

template <class T>
bool Is(QWidget* w)
{
    return qobject_cast<T*>(w) != nullptr;
}

// A point of a widget in its dialog's platform window.
QPoint InDialog(QWidget* dialog, const QWidget* widget)
{
    return widget->mapTo(dialog, widget->rect().center());
}

// A click on a dialog's button through the dialog's platform window.
void ClickIn(QWidget* dialog, const QWidget* button)
{
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, InDialog(dialog, button));
}

// Keys typed where the platform sends them: to a modal dialog as soon as
// it is up (it takes the focus when shown), else to the focused window.
QWindow* KeyTarget()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->windowHandle();
    return QGuiApplication::focusWindow();
}
void TypeKey(Qt::Key key)
{
    QWindow* target = KeyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}
void TypeText(const QString& text)
{
    for (QChar c : text) {
        QWindow* target = KeyTarget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
    }
}

// A tool whose press asks questions in turn and records every pointer
// step it gets: its kind (d, m, u, c for press, move, release, double
// click), whether its press was still running then, and the last point.
class TQuestionsTool : public CCommand {
public:
    explicit TQuestionsTool(int questions) : questions_(questions) {}
    std::int32_t GetId() const override { return 0; }
    int LButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D& point) override
    {
        Record('d', point);
        inPress_ = true;
        for (int i = 0; i < questions_; ++i) {
            platform::MessageRequest question;
            question.text = QStringLiteral("question %1").arg(i + 1);
            platform::ShowMessage(question);
        }
        inPress_ = false;
        return 0;
    }
    int LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D& point) override
    {
        releases.push_back(point);
        return Record('u', point);
    }
    int MouseMove(TDrawMode&, Tpmtgra*, int, TPosition2D& point) override { return Record('m', point); }
    int RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D& point) override { return Record('d', point); }
    void DblClick() override { Record('c', last); }

    QString steps;
    QString stepsInPress;
    TPosition2D last;
    std::vector<TPosition2D> releases;

private:
    int Record(char kind, const TPosition2D& point)
    {
        steps += QLatin1Char(kind);
        if (inPress_)
            stepsInPress += QLatin1Char(kind);
        last = point;
        return 0;
    }
    int questions_;
    bool inPress_ = false;
};

class DialogAfterPressTest : public CommandWindowTest {
protected:
    void SetUp() override
    {
        device_.setOutputFormat(QPrinter::PdfFormat);
        device_.setOutputFileName(files_.filePath(QStringLiteral("print.pdf")));
        auto printer = std::make_unique<ScriptedPrinter>(&device_, QStringList{QStringLiteral("test")});
        printer_ = printer.get();
        printer_->answer = [](QPrinter*, TKvPrinter::Dialog) { return TKvPrinter::DialogResult::Cancelled; };
        Build(std::move(printer));
        main_->activateWindow();
        Add(std::make_unique<CLine>(TPosition2D(-40, 0), TPosition2D(40, 0)));
        Window()->AfterCommand();
    }

    QWindow* Screen() const { return main_->windowHandle(); }
    QPoint PixelOf(TPosition2D p) const
    {
        const TPosition2D d = Window()->ViewMode(DrawNormal).DocToDevice(p);
        return InWindow(Window()->PaintBox(), QPoint(int(std::lround(d.x)), int(std::lround(d.y))));
    }
    // A point of a widget in the main window's platform window.
    QPoint InWindow(const QWidget* widget, QPoint p) const { return widget->mapTo(main_.get(), p); }
    QPoint OnLine() const
    {
        const TPosition2D d = Window()->ViewMode(DrawNormal).DocToDevice(TPosition2D(0, 0));
        return InWindow(Window()->PaintBox(), QPoint(int(std::lround(d.x)), int(std::lround(d.y))));
    }
    QWidget* ToolBarButton(const QString& key) const
    {
        for (QToolBar* bar : main_->findChildren<QToolBar*>())
            if (QWidget* button = bar->widgetForAction(main_->Action(key)))
                return button;
        return nullptr;
    }
    int PrintDialogs() const
    {
        return int(std::count(printer_->dialogs.begin(), printer_->dialogs.end(), TKvPrinter::Dialog::Print));
    }

    // Clicks the tool bar's print button: the print dialog opens, the
    // round-th time, and nothing is left holding the pointer.
    void ClickPrintFor(int round)
    {
        QWidget* print = ToolBarButton(QStringLiteral("print"));
        ASSERT_NE(print, nullptr);
        const QPoint printAt = InWindow(print, print->rect().center());
        QTest::mouseMove(Screen(), printAt);
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, printAt);
        EXPECT_EQ(PrintDialogs(), round);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    // A recording tool made current, asking its questions on each press.
    TQuestionsTool* UseQuestionsTool(int questions)
    {
        auto owned = std::make_unique<TQuestionsTool>(questions);
        TQuestionsTool* tool = owned.get();
        main_->SetCurrentTool(std::move(owned), {});
        return tool;
    }
    // The update notice as the update check shows it, with two addresses.
    static void ShowUpdateNotice()
    {
        app::ShowUpdateDialog(QStringLiteral("https://example.invalid/"),
                              QStringLiteral("https://example.invalid/setup.exe"),
                              [](const QString&) { return true; });
    }
    // The release of a press held on the drawing area, where the platform
    // sends it while a dialog is up: to the main window, which it blocks.
    void ReleaseBelow(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Screen(), button, Qt::NoModifier, at);
    }

    QPrinter device_{QPrinter::HighResolution};
    ScriptedPrinter* printer_ = nullptr;
};

// Select a line, double click it, close its property dialog from the
// keyboard, click the tool bar's print button: every time the print
// dialog opens, and the property dialog never opens with the button down.
TEST_F(DialogAfterPressTest, APropertyDialogClosedFromTheKeyboardLeavesTheToolBarAnswering)
{

    std::vector<Qt::Key> closers(10, Qt::Key_Escape);
    closers.push_back(Qt::Key_Return);
    Qt::Key closer = Qt::Key_Escape;
    std::vector<Qt::MouseButtons> heldAtDialog;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        if (!qobject_cast<Tshuxingfm*>(&dialog))
            return int(QDialog::Rejected);
        heldAtDialog.push_back(QGuiApplication::mouseButtons());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QApplication::processEvents();
        // The release that comes while the dialog is up goes where the
        // platform sends it: to the main window, which the dialog blocks.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine());
        QTest::keyClick(&dialog, closer);
        return dialog.result();
    });

    int round = 0;
    for (Qt::Key key : closers) {
        SCOPED_TRACE(round);
        closer = key;
        ++round;
        QTest::mouseMove(Screen(), OnLine());
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine());
        ASSERT_EQ(Drawing().GetSelectedCount(), 1);
        QTest::mouseDClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine());
        ASSERT_EQ(int(heldAtDialog.size()), round);
        EXPECT_EQ(heldAtDialog.back(), Qt::NoButton);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        ClickPrintFor(round);
    }
}

// The text tool asks for its text on the press that ends its box: Qt
// ends the blocked window's press itself when the dialog opens, so the tool
// bar answers after it too, and the tool's steps stay as they were.
TEST_F(DialogAfterPressTest, ADialogOpenedByAToolsPressLeavesTheToolBarAnswering)
{
    const std::size_t entities = Drawing().Entities().size();
    std::vector<Qt::MouseButtons> heldAtDialog;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        heldAtDialog.push_back(QGuiApplication::mouseButtons());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QApplication::processEvents();
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine() + QPoint(60, 40));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        main_->RunCommand(QStringLiteral("mtext"));
        QTest::mouseMove(Screen(), OnLine() + QPoint(0, 40));
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine() + QPoint(0, 40));
        QTest::mouseMove(Screen(), OnLine() + QPoint(60, 40));
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine() + QPoint(60, 40));
        ASSERT_EQ(int(heldAtDialog.size()), round);
        // Opened while the press is down: its release went to the dialog.
        EXPECT_EQ(heldAtDialog.back(), Qt::LeftButton);
        EXPECT_EQ(Drawing().Entities().size(), entities);
        EXPECT_TRUE(main_->SelectButtonDown());

        ClickPrintFor(round);
    }
}


// A message box asked for by a tool's press (加点 with nothing selected)
// opens while the button is still held and takes keys and clicks: Return
// typed at once while the press is held, Escape or a click on its button
// after the release, the release over the box itself. Then the tool bar
// answers.
TEST_F(DialogAfterPressTest, AMessageBoxOpenedOnAHeldPressTakesKeysAndClicks)
{
    const ScopedRealMessageBoxes boxes;
    enum class Answer { ReturnAtOnceWhileHeld, EscapeAfterRelease, ClickAfterRelease, ReleaseOverTheBoxThenClick };
    const Answer answers[] = {Answer::ReturnAtOnceWhileHeld, Answer::EscapeAfterRelease, Answer::ClickAfterRelease,
                              Answer::ReleaseOverTheBoxThenClick};
    const QPoint at = OnLine() + QPoint(0, 60);
    int round = 0;
    for (Answer answer : answers) {
        SCOPED_TRACE(int(answer));
        ++round;
        main_->RunCommand(QStringLiteral("addpoint"));
        QTest::mouseMove(Screen(), at);
        QString text;
        auto read = [&text](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                text = box->text();
        };
        TDialogSteps steps;
        if (answer == Answer::ReturnAtOnceWhileHeld) {
            // Typed before anything else happens, as a hand does.
            QTimer::singleShot(0, main_.get(), [&] {
                read(QApplication::activeModalWidget());
                TypeKey(Qt::Key_Return);
            });
        } else {
            steps.Then(Is<QMessageBox>, [&](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                read(box);
                if (answer == Answer::ReleaseOverTheBoxThenClick)
                    QTest::mouseRelease(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                else
                    ReleaseBelow(at);
                if (answer == Answer::EscapeAfterRelease)
                    TypeKey(Qt::Key_Escape);
                else
                    ClickIn(box, box->button(QMessageBox::Ok));
            });
        }
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_FALSE(steps.TimedOut());
        EXPECT_EQ(text, QStringLiteral("请先选中一个要加点的图元!"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();

        ClickPrintFor(round);
    }
}

// The update notice arriving while the text tool's last press is held
// opens over the text dialog that press asked for; both take keys and
// clicks, the release coming before, while or after them.
TEST_F(DialogAfterPressTest, TheUpdateNoticeOnAHeldPressTakesKeysAndClicks)
{
    enum class Answer { EscapeWhileHeld, ClickAfterRelease, EscapeThenReleaseAfterAll };
    const Answer answers[] = {Answer::EscapeWhileHeld, Answer::ClickAfterRelease, Answer::EscapeThenReleaseAfterAll};
    const std::size_t entities = Drawing().Entities().size();
    const QPoint corner = OnLine() + QPoint(60, 40);
    int round = 0;
    for (Answer answer : answers) {
        SCOPED_TRACE(int(answer));
        ++round;
        main_->RunCommand(QStringLiteral("mtext"));
        QTest::mouseMove(Screen(), OnLine() + QPoint(0, 40));
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine() + QPoint(0, 40));
        QTest::mouseMove(Screen(), corner);

        // The check's answer comes in while the press is down.
        QTimer::singleShot(0, main_.get(), [] { ShowUpdateNotice(); });
        TDialogSteps steps;
        steps.Then(Is<TfmSoftUpdate>, [&](QWidget* notice) {
            if (answer == Answer::ClickAfterRelease) {
                ReleaseBelow(corner);
                ClickIn(notice, notice->findChild<QToolButton*>(QStringLiteral("btnOk")));
            } else {
                TypeKey(Qt::Key_Escape);
            }
        });
        steps.Then(Is<Tshuxingfm>, [&](QWidget* w) {
            auto* dialog = static_cast<Tshuxingfm*>(w);
            if (answer == Answer::EscapeWhileHeld)
                ReleaseBelow(corner);
            if (answer == Answer::ClickAfterRelease)
                ClickIn(dialog, dialog->findChild<QPushButton*>(QStringLiteral("cancelbut")));
            else
                TypeKey(Qt::Key_Escape);
        });
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, corner);
        EXPECT_FALSE(steps.TimedOut());
        EXPECT_TRUE(steps.AllDone());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Released after both dialogs closed: the window below takes it.
        if (answer == Answer::EscapeThenReleaseAfterAll) {
            EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
            QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, corner);
        }
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
        EXPECT_EQ(Drawing().Entities().size(), entities);
        EXPECT_TRUE(main_->SelectButtonDown());

        ClickPrintFor(round);
    }
}

// Keys typed while the press that asked for a dialog is still held go to
// that dialog: the text typed before the release is the text drawn.
TEST_F(DialogAfterPressTest, KeysTypedDuringAHeldPressReachTheDialogItOpened)
{
    const std::size_t entities = Drawing().Entities().size();
    const QPoint corner = OnLine() + QPoint(60, 40);
    const QString typed[] = {QStringLiteral("Gate"), QStringLiteral("B2"), QStringLiteral("x")};
    int round = 0;
    for (const QString& text : typed) {
        SCOPED_TRACE(text.toStdString());
        ++round;
        main_->RunCommand(QStringLiteral("mtext"));
        QTest::mouseMove(Screen(), OnLine() + QPoint(0, 40));
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine() + QPoint(0, 40));
        QTest::mouseMove(Screen(), corner);

        // Typed at once, before anything else happens, as a hand does.
        bool typed = false;
        QTimer::singleShot(0, main_.get(), [&] {
            TypeText(text);
            typed = true;
        });
        TDialogSteps steps;
        Qt::MouseButtons heldAtDialog = Qt::NoButton;
        steps.Then([&](QWidget* w) { return typed && Is<Tshuxingfm>(w); }, [&](QWidget* w) {
            heldAtDialog = QGuiApplication::mouseButtons();
            ReleaseBelow(corner);
            ClickIn(w, w->findChild<QPushButton*>(QStringLiteral("okbut")));
        });
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, corner);
        EXPECT_FALSE(steps.TimedOut());
        EXPECT_EQ(heldAtDialog, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
        ASSERT_EQ(Drawing().Entities().size(), entities + std::size_t(round));
        const auto* drawn = dynamic_cast<const CMText*>(Drawing().Entities().back().get());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->lines, QStringList{text});
        EXPECT_TRUE(main_->SelectButtonDown());

        ClickPrintFor(round);
    }
}

// While a tool's press has its dialog up, pointer events that still reach
// the drawing area (sent to it straight, past the dialog's modality, as
// synthesized events come) are over for the tool: none reaches it while
// its press runs, so it cannot start a second step or dialog inside it.
TEST_F(DialogAfterPressTest, PointerEventsReachingTheAreaInsideAnEventAreOverForTheTool)
{
    const ScopedRealMessageBoxes boxes;
    TQuestionsTool* tool = UseQuestionsTool(1);
    const QPoint at = OnLine() + QPoint(30, 30);
    QTest::mouseMove(Screen(), at);

    QWidget* box = Window()->PaintBox();
    auto send = [box](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint local = box->mapFrom(box->window(), p);
        QMouseEvent event(type, QPointF(local), box->mapToGlobal(QPointF(local)), button, held, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    };
    TDialogSteps steps;
    steps.Then(Is<QMessageBox>, [&](QWidget*) {
        // Delivered by the box's own loop, as they would come.
        QTimer::singleShot(0, main_.get(), [&] {
            const QPoint p = at + QPoint(40, 20);
            send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
            send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
            send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
            ReleaseBelow(p);
            TypeKey(Qt::Key_Escape);
        });
    });
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(steps.TimedOut());
    QApplication::processEvents();
    EXPECT_EQ(tool->stepsInPress, QString());
    // A move, its press, then the release the box kept, ended once it
    // closed.
    EXPECT_EQ(tool->steps, QStringLiteral("mdu"));
    main_->ChooseSelectTool();
    ClickPrintFor(1);
}

// A dialog that comes up while a press on the drawing area is held (the
// update notice) keeps that press's release from the area; once it
// closes, the area ends the press where it last saw the pointer: a window
// selection is made, a pan ends (the wheel zooms again), a right button's
// release opens no pop-up. A release after the dialog reaches the area
// itself and ends it once.
TEST_F(DialogAfterPressTest, APressTheAreaMissedUnderADialogEndsWhenTheDialogCloses)
{
    enum class Road { SelectionReleasedBelow, SelectionReleasedOverTheNotice, SelectionReleasedAfter, Pan, RightPress };
    const Road roads[] = {Road::SelectionReleasedBelow, Road::SelectionReleasedOverTheNotice,
                          Road::SelectionReleasedAfter, Road::Pan, Road::RightPress};
    const QPoint from = PixelOf(TPosition2D(-60, 20));
    const QPoint to = PixelOf(TPosition2D(60, -20));
    int round = 0;
    for (Road road : roads) {
        SCOPED_TRACE(int(road));
        ++round;
        Drawing().ClearSelection();
        main_->ChooseSelectTool();
        const Qt::MouseButton button = road == Road::Pan          ? Qt::MiddleButton
                                       : road == Road::RightPress ? Qt::RightButton
                                                                  : Qt::LeftButton;
        QTest::mouseMove(Screen(), from);
        QTest::mousePress(Screen(), button, Qt::NoModifier, from);
        QTest::mouseMove(Screen(), (from + to) / 2);
        QTest::mouseMove(Screen(), to);

        TDialogSteps steps;
        steps.Then(Is<TfmSoftUpdate>, [&](QWidget* notice) {
            if (road == Road::SelectionReleasedOverTheNotice)
                QTest::mouseRelease(notice->windowHandle(), button, Qt::NoModifier, QPoint(5, 5));
            else if (road != Road::SelectionReleasedAfter)
                ReleaseBelow(to, button);
            TypeKey(Qt::Key_Escape);
        });
        ShowUpdateNotice();
        EXPECT_FALSE(steps.TimedOut());
        if (road == Road::SelectionReleasedAfter)
            QTest::mouseRelease(Screen(), button, Qt::NoModifier, to);
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);

        switch (road) {
        case Road::Pan: {
            const double zoom = Window()->Zoom();
            QWidget* box = Window()->PaintBox();
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
            EXPECT_NE(Window()->Zoom(), zoom);
            break;
        }
        case Road::RightPress:
            for (QMenu* menu : Window()->findChildren<QMenu*>())
                EXPECT_FALSE(menu->isVisible());
            break;
        default:
            EXPECT_EQ(Drawing().GetSelectedCount(), 1);
            break;
        }
        // The select tool holds no press: a move with no button changes
        // nothing, a click on empty paper clears the selection.
        QTest::mouseMove(Screen(), from);
        EXPECT_EQ(Drawing().GetSelectedCount(), road == Road::Pan || road == Road::RightPress ? 0 : 1);
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, from);
        EXPECT_EQ(Drawing().GetSelectedCount(), 0);

        ClickPrintFor(round);
    }
}

// The window is resized while a dialog keeps a press from the drawing area
// (a window manager resizes a window that a dialog blocks): the press ends
// at the drawing point the tool last saw, not at the pixel that point had
// before the view moved, so a window selection takes what its band showed.
TEST_F(DialogAfterPressTest, APressCutOffEndsAtTheDrawingPointLastSeenAlsoAfterAResize)
{
    const QSize before = main_->size();
    const QSize sizes[] = {before, QSize(760, 540), QSize(1240, 780)};
    // The notice comes while the press is held; under it the window takes
    // its new size and the button goes up, then Escape closes it.
    auto noticeWhileResizedTo = [&](const QSize& size, QPoint releaseAt) {
        TDialogSteps steps;
        steps.Then(Is<TfmSoftUpdate>, [&](QWidget*) {
            main_->resize(size);
            QApplication::processEvents();
            ReleaseBelow(releaseAt);
            TypeKey(Qt::Key_Escape);
        });
        ShowUpdateNotice();
        EXPECT_FALSE(steps.TimedOut());
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    };
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        main_->resize(before);
        QApplication::processEvents();
        TQuestionsTool* tool = UseQuestionsTool(0);
        const QPoint at = OnLine() + QPoint(-70, 40);
        QTest::mouseMove(Screen(), at);
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(Screen(), at + QPoint(25, -15));
        const TPosition2D seen = tool->last;
        noticeWhileResizedTo(size, at + QPoint(25, -15));
        ASSERT_EQ(tool->steps, QStringLiteral("mdmu"));
        const double pixel = Window()->ViewMode(DrawNormal).PixelSize();
        EXPECT_NEAR(tool->last.x, seen.x, pixel);
        EXPECT_NEAR(tool->last.y, seen.y, pixel);

        // A band drawn over the line.
        main_->resize(before);
        QApplication::processEvents();
        Drawing().ClearSelection();
        main_->ChooseSelectTool();
        const QPoint from = PixelOf(TPosition2D(-60, 20));
        const QPoint to = PixelOf(TPosition2D(60, -20));
        QTest::mouseMove(Screen(), from);
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Screen(), (from + to) / 2);
        QTest::mouseMove(Screen(), to);
        noticeWhileResizedTo(size, to);
        EXPECT_EQ(Drawing().GetSelectedCount(), 1);
    }
    ClickPrintFor(1);
}

// A dialog closed while the button is still held: the area ends the press
// then, and the release that follows (after more dragging) reaches no tool,
// so a tool that acts on every release (a Bezier anchor) acts once.
TEST_F(DialogAfterPressTest, APressCutOffEndsOnceWhenTheButtonGoesUpAfterTheDialog)
{
    TQuestionsTool* tool = UseQuestionsTool(0);
    const QPoint at = OnLine() + QPoint(30, 30);
    QTest::mouseMove(Screen(), at);
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(Screen(), at + QPoint(10, 0));
    TDialogSteps steps;
    steps.Then(Is<TfmSoftUpdate>, [&](QWidget*) { TypeKey(Qt::Key_Escape); });
    ShowUpdateNotice();
    EXPECT_FALSE(steps.TimedOut());
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    EXPECT_EQ(tool->steps, QStringLiteral("mdmu"));

    QTest::mouseMove(Screen(), at + QPoint(20, 0));
    QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 0));
    QTest::mouseMove(Screen(), at + QPoint(30, 0));
    QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 0));
    EXPECT_EQ(tool->steps, QStringLiteral("mdmumdu"));
    main_->ChooseSelectTool();
    ClickPrintFor(1);
}

// The window whose press a dialog kept is closed while the dialog is up:
// nothing reaches it afterwards, and the other window's tool bar answers.
TEST_F(DialogAfterPressTest, AWindowClosedUnderTheDialogIsLeftAlone)
{
    main_->FileNew1Execute();
    QPointer<Tpmtfm> second = Window();
    ASSERT_NE(second.data(), nullptr);
    const QPoint at = OnLine();
    QTest::mouseMove(Screen(), at);
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(Screen(), at + QPoint(40, 30));

    TDialogSteps steps;
    steps.Then(Is<TfmSoftUpdate>, [&](QWidget*) {
        main_->FileClose1Execute();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseBelow(at + QPoint(40, 30));
        TypeKey(Qt::Key_Escape);
    });
    ShowUpdateNotice();
    EXPECT_FALSE(steps.TimedOut());
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    ASSERT_NE(Window(), nullptr);
    ClickPrintFor(1);
}

// A press whose dialogs come one after another: the first one's closing
// ends the press only once the press itself has returned, never inside it
// (the second question's loop), and at the point the area last saw.
TEST_F(DialogAfterPressTest, APressEndsOnlyAfterItsToolStepReturns)
{
    const ScopedRealMessageBoxes boxes;
    TQuestionsTool* tool = UseQuestionsTool(2);
    const QPoint at = OnLine() + QPoint(30, 30);
    QTest::mouseMove(Screen(), at);

    TDialogSteps steps;
    steps.Then(Is<QMessageBox>, [&](QWidget*) {
        ReleaseBelow(at + QPoint(50, 50));
        TypeKey(Qt::Key_Escape);
    });
    steps.Then(Is<QMessageBox>, [&](QWidget*) { TypeKey(Qt::Key_Escape); });
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(steps.TimedOut());
    EXPECT_TRUE(steps.AllDone());
    QApplication::processEvents();
    ASSERT_EQ(main_->CurrentTool(), tool);
    EXPECT_EQ(tool->stepsInPress, QString());
    EXPECT_EQ(tool->steps, QStringLiteral("mdu"));
    const QPoint pixel = Window()->PaintBox()->mapFrom(main_.get(), at);
    const TPosition2D pressed = Window()->ViewMode(DrawNormal).DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
    EXPECT_NEAR(tool->last.x, pressed.x, 1e-6);
    EXPECT_NEAR(tool->last.y, pressed.y, 1e-6);
    main_->ChooseSelectTool();
    ClickPrintFor(1);
}


// The user's next press can reach the drawing area before the end of the
// press the dialog cut off, which waits for the event loop: that press is
// ended first, at its own point, and the new one runs to its own release.
TEST_F(DialogAfterPressTest, APressCutOffEndsBeforeTheNextPressTheAreaTakes)
{
    TQuestionsTool* tool = UseQuestionsTool(0);
    const QPoint at = OnLine() + QPoint(30, 30);
    const QPoint next = at + QPoint(40, 0);
    QTest::mouseMove(Screen(), at);
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
    const TPosition2D pressed = tool->last;
    QString stepsAtNext;
    TDialogSteps steps;
    steps.Then(Is<TfmSoftUpdate>, [&](QWidget* notice) {
        ReleaseBelow(at);
        static_cast<QDialog*>(notice)->reject();
        // Delivered at once, as when it came in with the closing key.
        QTestPrivate::qtestMouseButtons = Qt::LeftButton;
        qt_handleMouseEvent(Screen(), next, Screen()->mapToGlobal(next), Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, int(++QTest::lastMouseTimestamp));
        stepsAtNext = tool->steps;
    });
    const QString before = tool->steps;
    ShowUpdateNotice();
    EXPECT_FALSE(steps.TimedOut());
    QApplication::processEvents();
    // The old press's release, then the pointer's move and the new press.
    EXPECT_EQ(stepsAtNext, before + QStringLiteral("umd"));
    EXPECT_EQ(tool->steps, before + QStringLiteral("umd"));
    ASSERT_EQ(tool->releases.size(), 1u);
    EXPECT_NEAR(tool->releases[0].x, pressed.x, 1e-6);
    EXPECT_NEAR(tool->releases[0].y, pressed.y, 1e-6);
    QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, next);
    EXPECT_EQ(tool->steps, before + QStringLiteral("umdu"));
    main_->ChooseSelectTool();
    ClickPrintFor(1);
}

// The next press or double click comes at the very point the area last saw
// the pointer, so no move runs before it: the press or the double click
// ends the press the dialog cut off first. The press comes from the
// platform, long enough after to be no double click; the double click
// reaches the area without its press (sent to it straight).
TEST_F(DialogAfterPressTest, APressCutOffEndsBeforeTheNextPressAtThePointLastSeen)
{
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "press");
        TQuestionsTool* tool = UseQuestionsTool(0);
        const QPoint at = OnLine() + QPoint(30, 30);
        QTest::mouseMove(Screen(), at);
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
        const TPosition2D pressed = tool->last;
        QString stepsAtNext;
        TDialogSteps steps;
        steps.Then(Is<TfmSoftUpdate>, [&](QWidget* notice) {
            ReleaseBelow(at);
            static_cast<QDialog*>(notice)->reject();
            // Delivered at once, as when it came in with the closing key.
            if (doubleClick) {
                QWidget* box = Window()->PaintBox();
                const QPointF local = box->mapFrom(main_.get(), QPointF(at));
                QMouseEvent click(QEvent::MouseButtonDblClick, local, box->mapToGlobal(local), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(box, &click);
            } else {
                QTestPrivate::qtestMouseButtons = Qt::LeftButton;
                QTest::lastMouseTimestamp += 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
                qt_handleMouseEvent(Screen(), at, Screen()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                    QEvent::MouseButtonPress, Qt::NoModifier, int(QTest::lastMouseTimestamp));
            }
            stepsAtNext = tool->steps;
        });
        const QString before = tool->steps;
        ShowUpdateNotice();
        EXPECT_FALSE(steps.TimedOut());
        QApplication::processEvents();
        // The old press's release, then the new press (or the double click
        // and its press).
        const QString next = doubleClick ? QStringLiteral("ucd") : QStringLiteral("ud");
        EXPECT_EQ(stepsAtNext, before + next);
        EXPECT_EQ(tool->steps, before + next);
        ASSERT_EQ(tool->releases.size(), 1u);
        EXPECT_NEAR(tool->releases[0].x, pressed.x, 1e-6);
        EXPECT_NEAR(tool->releases[0].y, pressed.y, 1e-6);
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(tool->steps, before + next + (doubleClick ? QString() : QStringLiteral("u")));
        main_->ChooseSelectTool();
    }
    ClickPrintFor(1);
}

// The release of a press a dialog cut off reaches the area itself while the
// dialog is up (sent to it straight, past the dialog's modality, as
// synthesized events come): the press is over there, and the next drag
// runs whole to its own release, with no end made up in its middle.
TEST_F(DialogAfterPressTest, APressCutOffAndReleasedOnTheAreaLeavesTheNextDragWhole)
{
    TQuestionsTool* tool = UseQuestionsTool(0);
    const QPoint at = OnLine() + QPoint(30, 30);
    QTest::mouseMove(Screen(), at);
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(Screen(), at + QPoint(10, 0));
    TDialogSteps steps;
    steps.Then(Is<TfmSoftUpdate>, [&](QWidget* notice) {
        const QPoint up = at + QPoint(10, 0);
        ReleaseBelow(up);
        QWidget* box = Window()->PaintBox();
        const QPointF local = box->mapFrom(main_.get(), QPointF(up));
        QMouseEvent release(QEvent::MouseButtonRelease, local, box->mapToGlobal(local), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
        static_cast<QDialog*>(notice)->reject();
    });
    ShowUpdateNotice();
    EXPECT_FALSE(steps.TimedOut());
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    ASSERT_EQ(tool->steps, QStringLiteral("mdmu"));

    const QPoint from = at + QPoint(0, 30);
    QTest::mouseMove(Screen(), from);
    QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(Screen(), from + QPoint(20, 0));
    QTest::mouseMove(Screen(), from + QPoint(40, 0));
    QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
    EXPECT_EQ(tool->steps, QStringLiteral("mdmu") + QStringLiteral("mdmmu"));
    main_->ChooseSelectTool();
    ClickPrintFor(1);
}

}  // namespace
