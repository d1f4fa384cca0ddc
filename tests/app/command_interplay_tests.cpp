// How the main window's parts meet: tools, commands, document windows and
// files, driven as a user drives them on an offscreen main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

#include <functional>
#include <vector>

#include "app/dialogs/key_input_form.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "command/tool_host.h"
#include "command_window_fixture.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"

namespace {

void SendMouse(QWidget* box, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

void Click(QWidget* box, QPoint pos)
{
    SendMouse(box, QEvent::MouseMove, pos);
    SendMouse(box, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

// The main window as the tools' host, except that showing a hint also
// resizes the window, as a bar reflowing around the hint would.
class ReflowingHost : public TToolHost {
public:
    ReflowingHost(Tmainfm& main, std::function<void()> reflow) : main_(main), reflow_(std::move(reflow)) {}
    void SetHintText(const QString& text) override { main_.SetHintText(text); }
    void SetHintVisible(bool visible) override
    {
        main_.SetHintVisible(visible);
        if (visible)
            reflow_();
    }
    void SetStatusText(const QString& text) override { main_.SetStatusText(text); }
    QPoint CursorPos() const override { return main_.CursorPos(); }
    void SetCursorPos(const QPoint& pos) override { main_.SetCursorPos(pos); }
    QSize ScreenSize() const override { return main_.ScreenSize(); }
    void PressSelectButton() override { main_.PressSelectButton(); }
    bool ShowEntityProperties(TEntityList& entities) override { return main_.ShowEntityProperties(entities); }
    bool AskMoveOffset(TPosition2D& offset, int& count, const QString& caption) override
    {
        return main_.AskMoveOffset(offset, count, caption);
    }
    bool AskRotation(double& angle, int& count) override { return main_.AskRotation(angle, count); }
    bool AskScale(double& x, double& y) override { return main_.AskScale(x, y); }
    void UpdateKeyInput(const TKeyInputPanel& panel) override { main_.UpdateKeyInput(panel); }
    QString AskOpenFileName(const QString& caption, const QString& filter) override
    {
        return main_.AskOpenFileName(caption, filter);
    }

private:
    Tmainfm& main_;
    std::function<void()> reflow_;
};

class ScopedToolHost {
public:
    explicit ScopedToolHost(TToolHost* host) : previous_(SetToolHost(host)) {}
    ~ScopedToolHost() { SetToolHost(previous_); }

private:
    TToolHost* previous_;
};

using CommandInterplayTest = CommandWindowTest;

// The polyline tool shows its hint in the middle of a mouse move and then
// goes on drawing (rubber line, snap marks, the crosshair) on the view it
// was handed. A window that resizes on the way must not pull the canvas
// from under it; the new size is taken once the event is over.
TEST_F(CommandInterplayTest, AResizeDuringAToolsEventWaitsForTheEventsEnd)
{
    int step = 0;
    ReflowingHost host(*main_, [this, &step] {
        ++step;
        main_->resize(main_->width() + 40 * step, main_->height() + 30 * step);
    });
    ScopedToolHost scoped(&host);
    main_->RunCommand(QStringLiteral("breakline"));
    QWidget* box = Window()->PaintBox();
    Click(box, QPoint(100, 100));
    for (const QPoint p : {QPoint(200, 150), QPoint(220, 170), QPoint(260, 120)}) {
        const QSize before = box->size();
        SendMouse(box, QEvent::MouseMove, p);
        EXPECT_NE(box->size(), before);
        // After the event the buffers follow the paint box.
        EXPECT_EQ(Window()->FrontImage().size(), box->size());
        EXPECT_EQ(Window()->BackBuffer().size(), box->size());
    }
    EXPECT_GT(step, 0);
    Click(box, QPoint(300, 200));
    // A right click ends the polyline: it is in the drawing.
    SendMouse(box, QEvent::MouseButtonPress, QPoint(300, 200), Qt::RightButton);
    SendMouse(box, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::RightButton);
    ASSERT_EQ(Drawing().GetCount(), 1);
    EXPECT_EQ(Drawing().Entities().front()->ClassTypeCode(), EtBreakLine);
}

// A polyline under way shows its hint and its typed-input panel; whatever
// ends the tool takes both with it.
TEST_F(CommandInterplayTest, AToolsHintGoesWithTheTool)
{
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"another tool", [this] { main_->RunCommand(QStringLiteral("rectangle")); }},
        {"undo", [this] { main_->RunCommand(QStringLiteral("undo")); }},
        {"closing the window", [this] { main_->RunCommand(QStringLiteral("fileclose")); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        if (!Window())
            main_->FileNew1Execute();
        // Something to undo.
        Add(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 10)));
        Window()->AfterCommand();
        main_->RunCommand(QStringLiteral("breakline"));
        QWidget* box = Window()->PaintBox();
        Click(box, QPoint(100, 100));
        SendMouse(box, QEvent::MouseMove, QPoint(200, 150));
        ASSERT_TRUE(main_->paneltishi()->isVisibleTo(main_.get()));
        ASSERT_FALSE(main_->lbtishi()->text().isEmpty());
        auto* typed = main_->findChild<TfmKeyInput*>();
        ASSERT_TRUE(typed);
        ASSERT_TRUE(typed->isVisible());
        end();
        QApplication::processEvents();
        EXPECT_FALSE(main_->paneltishi()->isVisibleTo(main_.get()));
        // The typed-input panel goes with the tool as well.
        EXPECT_FALSE(typed->isVisible());
    }
}

// Closing a window that is not the active one activates nothing; the
// 窗口 list still drops it, and what is left activates its window.
TEST_F(CommandInterplayTest, AWindowClosedBehindTheActiveOneLeavesTheWindowList)
{
    Tpmtfm* first = Window();
    main_->FileNew1Execute();
    main_->FileNew1Execute();
    Tpmtfm* third = Window();
    ASSERT_EQ(main_->Documents().size(), 3);
    qobject_cast<QMdiSubWindow*>(first->parentWidget())->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(main_->Documents().size(), 2);
    ASSERT_EQ(Window(), third);

    QList<QAction*> items;
    QStringList listed;
    for (QAction* a : main_->WindowMenu()->actions())
        if (a->isCheckable()) {
            items << a;
            listed << a->text();
        }
    EXPECT_EQ(listed, QStringList({QStringLiteral("平面图2"), QStringLiteral("平面图3")}));
    ASSERT_EQ(items.size(), 2);
    items.front()->trigger();
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("平面图2"));
}

// A polyline abandoned half-way (another tool chosen, an undo or a close in
// another window) leaves no rubber band on the window it was drawn on.
TEST_F(CommandInterplayTest, AnAbandonedStepLeavesNoTraceOnScreen)
{
    Tpmtfm* drawn = Window();
    main_->FileNew1Execute();
    Tpmtfm* other = Window();
    ASSERT_NE(drawn, other);
    auto activate = [this](Tpmtfm* window) {
        main_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"another tool", [this] { main_->RunCommand(QStringLiteral("rectangle")); }},
        {"the select tool", [this] { main_->RunCommand(QStringLiteral("move")); }},
        {"an undo in another window",
         [&] {
             other->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));
             other->AfterCommand();
             activate(other);
             main_->RunCommand(QStringLiteral("undo"));
         }},
        {"closing another window", [&] { qobject_cast<QMdiSubWindow*>(other->parentWidget())->close(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        activate(drawn);
        main_->RunCommand(QStringLiteral("breakline"));
        QWidget* box = drawn->PaintBox();
        Click(box, QPoint(100, 100));
        SendMouse(box, QEvent::MouseMove, QPoint(200, 100));
        Click(box, QPoint(200, 100));
        SendMouse(box, QEvent::MouseMove, QPoint(260, 160));
        ASSERT_NE(drawn->FrontImage(), drawn->BackBuffer());
        end();
        QApplication::processEvents();
        EXPECT_EQ(drawn->FrontImage(), drawn->BackBuffer());
        EXPECT_EQ(drawn->GetDrawing()->GetCount(), 0);
    }
}

// 旋转图元 draws the rotated copies on the view it built before its dialog.
// A window resized while that dialog is up keeps the canvas the command
// holds until the command is over, then takes the new size.
TEST_F(CommandInterplayTest, AResizeWhileACommandsDialogIsUpWaitsForTheCommand)
{
    class RotatingHost : public ReflowingHost {
    public:
        RotatingHost(Tmainfm& main, std::function<void()> duringDialog)
            : ReflowingHost(main, [] {}), duringDialog_(std::move(duringDialog))
        {
        }
        bool AskRotation(double& angle, int& count) override
        {
            duringDialog_();
            angle = 1.0;
            count = 1;
            return true;
        }

    private:
        std::function<void()> duringDialog_;
    };
    Drawing().AddToSelection(Add(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(30, 10))));
    Window()->AfterCommand();
    QSize inDialog;
    const QSize before = Window()->FrontImage().size();
    RotatingHost host(*main_, [&] {
        main_->resize(main_->width() + 60, main_->height() + 40);
        QApplication::processEvents();
        inDialog = Window()->FrontImage().size();
    });
    ScopedToolHost scoped(&host);
    Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("N9"))->trigger();
    EXPECT_EQ(inDialog, before);
    EXPECT_EQ(Drawing().GetCount(), 2);
    EXPECT_NE(Window()->PaintBox()->size(), before);
    EXPECT_EQ(Window()->FrontImage().size(), Window()->PaintBox()->size());
    EXPECT_EQ(Window()->BackBuffer().size(), Window()->PaintBox()->size());
}

}  // namespace
