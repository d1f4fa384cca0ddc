/*
 * Drives the double-line tools through synthetic mouse events on the paint box of a real main
 * window and checks what ends up in the drawing. One table-driven test runs each tool twice, once
 * accepting the property dialog and once cancelling it. A scoped modal runner plays the user
 * inside the dialog, and the variables it captures carry its findings back to the checks after the
 * clicks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "command_window_fixture.h"
#include "dialog_test_support.h"
#include "document/drawing.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"

namespace {

void SendMouse(QWidget* box, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    // Qt reports the buttons still down after the event, so a press includes its own button while
    // a release or a plain move has none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

void Click(QWidget* box, QPoint pos)
{
    // The move comes first so the tool sees the cursor at the point before the press arrives.
    SendMouse(box, QEvent::MouseMove, pos);
    SendMouse(box, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

using DoubleLineToolsInWindow = CommandWindowTest;

// From the palette to the drawing: the clicks of the centre line, the
// property dialog on the right click with its spacing or shaft width typed,
// then the select tool again and no XOR trace left on screen.
TEST_F(DoubleLineToolsInWindow, TheDialogDecidesWhatIsAdded)
{
    struct Case {
        const char* key;
        const char* widthField;
        bool ok;
        bool arrow;
    };
    const Case cases[] = {
        {"dbline", "editlength", true, false},
        {"dbline", "editlength", false, false},
        {"arrowdbline", "edtArrowdbLine_inv", true, true},
        {"arrowdbline", "edtArrowdbLine_inv", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.ok ? " OK" : " cancelled"));
        // A new document for each case keeps the expected count of 0 or 1 free of entities from
        // the previous one.
        main_->FileNew1Execute();
        int dialogs = 0;
        bool unitsHidden = false;
        const app::ScopedModalRunner runner([&](QDialog& dialog) {
            ++dialogs;
            auto* properties = dynamic_cast<Tshuxingfm*>(&dialog);
            // An unexpected dialog is still counted, but unitsHidden stays false, so the check
            // after the clicks fails.
            if (!properties)
                return int(QDialog::Rejected);
            unitsHidden = properties->lbdanwei()->isHidden() && properties->lbdanwei1()->isHidden();
            auto* width = properties->findChild<QLineEdit*>(QLatin1String(c.widthField));
            // ASSERT_NE cannot be used here because it returns void and this lambda returns int;
            // hence the separate null test.
            EXPECT_NE(width, nullptr);
            if (width)
                dialogtest::TypeInto(width, QStringLiteral("5"));
            if (c.ok)
                properties->okbut()->click();
            else
                properties->cancelbut()->click();
            return properties->result();
        });
        main_->RunCommand(QLatin1String(c.key));
        QWidget* box = Window()->PaintBox();
        Click(box, QPoint(100, 100));
        SendMouse(box, QEvent::MouseMove, QPoint(220, 100));
        Click(box, QPoint(220, 100));
        SendMouse(box, QEvent::MouseMove, QPoint(220, 180));
        SendMouse(box, QEvent::MouseButtonPress, QPoint(220, 180), Qt::RightButton);
        SendMouse(box, QEvent::MouseButtonRelease, QPoint(220, 180), Qt::RightButton);
        QApplication::processEvents();

        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(unitsHidden);
        EXPECT_EQ(main_->CurrentToolKey(), QStringLiteral("move"));
        EXPECT_EQ(Window()->FrontImage(), Window()->BackBuffer());
        if (!c.ok) {
            EXPECT_EQ(Drawing().GetCount(), 0);
            continue;
        }
        // Must stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ(Drawing().GetCount(), 1);
        auto* line = dynamic_cast<CDBbreakLine*>(Drawing().Entities().front().get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(dynamic_cast<CArrowDBLine*>(line) != nullptr, c.arrow);
        // Only the left clicks at (100, 100) and (220, 100) become vertices; the right click at
        // (220, 180) adds none.
        EXPECT_EQ(line->VertexCount(), 2);
        EXPECT_EQ(line->width, 5.0);
        EXPECT_EQ(Drawing().GetSelection(), TEntityList{line});
    }
}

}  // namespace
