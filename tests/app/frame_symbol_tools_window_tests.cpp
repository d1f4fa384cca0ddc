// The beam, portal frame, scissor brace and break symbol tools in the
// editor: the menu item makes the tool current and presses its button, two
// clicks in a document window make the symbol (after the property dialog
// where the tool shows one), and the select tool comes back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <typeinfo>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "command/command.h"
#include "command_window_fixture.h"
#include "symbols/entities/beam.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/scissor_brace.h"

namespace {

// Delivers one mouse event straight to the widget and returns when it has been handled. A press
// reports its own button as held; moves and releases report none, because Qt's button state
// describes the moment after the event.
void SendMouse(QWidget* box, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

// Moves to the point first, as a real mouse does, so the tool has seen the position before the
// press.
void Click(QWidget* box, QPoint pos)
{
    SendMouse(box, QEvent::MouseMove, pos);
    SendMouse(box, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

class FrameSymbolToolsInWindow : public CommandWindowTest {};

TEST_F(FrameSymbolToolsInWindow, EachToolMakesItsSymbolInTheDrawing)
{
    // The tool's command key, its button, the id it has while current, the exact type it makes,
    // and whether it shows the property dialog before the symbol is added.
    struct Case {
        const char* key;
        const char* button;
        int toolId;
        const std::type_info& made;
        bool dialog;
    };
    const Case cases[] = {
        {"liang", "Liangbut", CmdCreateLiang, typeid(CLiang), true},
        {"menjia", "Menjiabut", CmdCreateMenjia, typeid(CMenjia), true},
        {"jiandaocheng", "JianDaoChengbut", CmdCreateJianDaoCheng, typeid(CJianDaoCheng), true},
        {"zheduanline", "ZheDuanLinebut", CmdCreateZheDuanLine, typeid(CZheDuanLine), false},
    };
    for (const Case& c : cases) {
        // The break symbol shows no dialog, so for it both passes must add a symbol.
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.key << (ok ? " OK" : " Cancel"));
            const int before = Drawing().GetCount();
            int dialogs = 0;
            // Answers modal dialogs without a user, and has to be in place before the clicks that
            // open one. A dialog of another type fails the check and is rejected, so the test
            // doesn't hang on it.
            app::ScopedModalRunner runner([&](QDialog& d) {
                ++dialogs;
                auto* properties = dynamic_cast<Tshuxingfm*>(&d);
                EXPECT_NE(properties, nullptr);
                if (properties && ok)
                    properties->okbut()->click();
                else
                    d.reject();
                return d.result();
            });
            main_->RunCommand(QLatin1String(c.key));
            ASSERT_NE(main_->currentCommand(), nullptr);
            EXPECT_EQ(main_->currentCommand()->GetId(), c.toolId);
            auto* button = main_->findChild<QToolButton*>(QLatin1String(c.button));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isChecked());

            QWidget* box = Window()->PaintBox();
            // The first click sets the start point, the move drags the preview area, and the
            // second click ends the symbol.
            Click(box, QPoint(120, 100));
            SendMouse(box, QEvent::MouseMove, QPoint(260, 180));
            Click(box, QPoint(260, 180));
            QApplication::processEvents();

            EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
            // The select tool returns after Cancel as well as after OK.
            EXPECT_EQ(main_->currentCommand()->GetId(), CmdMove);
            const bool added = ok || !c.dialog;
            // The drawing keeps the symbols of earlier passes, so the count is compared with the
            // one taken at the start of this pass.
            ASSERT_EQ(Drawing().GetCount(), before + (added ? 1 : 0));
            if (added) {
                // The new symbol is the last in the list, and it alone is selected.
                const CEntity& made = *Drawing().Entities().back();
                EXPECT_EQ(typeid(made), c.made);
                EXPECT_EQ(Drawing().GetSelection(), TEntityList{Drawing().Entities().back().get()});
            }
        }
    }
}

}  // namespace
