/*
 * Works the marks' tools through the real main window, from menu action to finished entity. One
 * test triggers the actions and looks at the current command and the tool button; the other goes
 * on to a new document, two synthetic clicks and the property dialog, which a scoped modal runner
 * answers. Messages go to a recorder instead of the screen. Its answer is set to No just before
 * the window is destroyed, so that a question asked at that point has a reply.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <memory>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "document/drawing.h"
#include "symbols/entities/elevation_line.h"
#include "command/command.h"
#include "platform/user_messages.h"

namespace {

// The palette buttons and menu items of the marks make their tools current.
TEST(MarkToolsInTheMainWindow, MenuItemsMakeTheToolCurrentAndPressItsButton)
{
    platform::MessageRecorder messages;
    auto main = std::make_unique<Tmainfm>(nullptr, nullptr);
    main->show();
    struct Case {
        const char* key;
        const char* button;
        int id;
    };
    // The cases share one window, so the second and third start with the previous mark's tool
    // current and also cover switching between tools.
    for (const Case c : {Case{"biaogaoline", "BiaoGaoLinebut", CmdCreateBiaoGaoLine},
                         Case{"zhouxian", "ZhouXianbut", CmdCreateZhouXian},
                         Case{"zbreakline", "ZBreaklinebut", CmdCreateZBreakLine}}) {
        SCOPED_TRACE(c.key);
        QAction* action = main->Action(c.key);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        ASSERT_NE(main->currentCommand(), nullptr);
        EXPECT_EQ(main->currentCommand()->GetId(), c.id);
        auto* button = main->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isChecked());
    }
    // Has to come before the reset, since the window may ask its question while it is being
    // destroyed.
    messages.SetAnswer(platform::MessageResult::No);
    main.reset();
}

// Qt reports the buttons held after the event, so a release carries none while a press includes
// its own button. sendEvent delivers at once, so the effects are in place when this returns.
void SendMouse(QWidget* box, QEvent::Type type, Qt::MouseButton button, QPoint pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

// The move comes first so that the tool has seen the cursor at this position before the button
// goes down.
void ClickAt(QWidget* box, QPoint pos)
{
    SendMouse(box, QEvent::MouseMove, Qt::NoButton, pos);
    SendMouse(box, QEvent::MouseButtonPress, Qt::LeftButton, pos);
    SendMouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
}

// From the menu item to the mark in the drawing: two clicks in the window,
// the property dialog on its own tab, the typed text stored.
TEST(MarkToolsInTheMainWindow, ElevationMarkIsDrawnAndLabelledThroughTheDialog)
{
    platform::MessageRecorder messages;
    auto main = std::make_unique<Tmainfm>(nullptr, nullptr);
    main->show();
    main->FileNew1Execute();
    Tpmtfm* window = main->ActiveDocument();
    ASSERT_NE(window, nullptr);
    QWidget* box = window->PaintBox();
    main->Action("biaogaoline")->trigger();

    int dialogs = 0;
    // Called in place of running the property dialog, which opens while the second click is being
    // handled.
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        ++dialogs;
        auto* properties = dynamic_cast<Tshuxingfm*>(&dialog);
        EXPECT_NE(properties, nullptr);
        // The cast to int makes this return agree with dialog.result() below; a lambda without a
        // declared return type needs one type throughout.
        if (!properties)
            return int(QDialog::Rejected);
        EXPECT_EQ(properties->pageshuxing()->currentIndex(), int(PageBiaoGaoLine));
        auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("edtBiaoGaoLineText"));
        EXPECT_NE(text, nullptr);
        if (text) {
            // Selects the text a new mark starts with, so that typing replaces it instead of
            // adding to it.
            text->selectAll();
            QTest::keyClicks(text, QStringLiteral("+1.500"));
        }
        properties->okbut()->click();
        return dialog.result();
    });
    const QPoint a(100, 200);
    const QPoint b(300, 203);  // a little off the horizontal: turned onto it
    ClickAt(box, a);
    ClickAt(box, b);
    EXPECT_EQ(dialogs, 1);
    Tpmtgra* drawing = window->GetDrawing();
    ASSERT_EQ(drawing->GetCount(), 1);
    const auto* mark = dynamic_cast<const CBiaoGaoLine*>(drawing->Entities().front().get());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetText(), QStringLiteral("+1.500"));
    // The clicks were 3 pixels apart in height, so equal ends show that the line was levelled.
    EXPECT_NEAR(mark->start.y, mark->end.y, 1e-6);
    // The selection list holds non-const pointers, hence the cast. The new mark must be the only
    // thing selected.
    EXPECT_EQ(drawing->GetSelection(), TEntityList{const_cast<CBiaoGaoLine*>(mark)});
    // Back to the select tool.
    EXPECT_EQ(main->currentCommand()->GetId(), CmdMove);
    messages.SetAnswer(platform::MessageResult::No);
    main.reset();
}

}  // namespace
