// Dialogs opened by a pointer gesture on the drawing area, driven through
// the real main window with events handed to its platform window, so Qt
// blocks the window below a modal dialog as it does on a screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <vector>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "command_window_fixture.h"
#include "entity/line.h"
#include "scripted_printer.h"

namespace {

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

// Without a test runner the dialog really runs modal: opened by the text
// tool's last press, it waits for that press's release, which reaches the
// window below and ends the press there; the tool sees nothing of it.
TEST_F(DialogAfterPressTest, ADialogAskedForOnAPressOpensOnceThePressIsReleased)
{
    const std::size_t entities = Drawing().Entities().size();
    const QPoint corner = OnLine() + QPoint(60, 40);

    // Answers the property dialog from inside its own modal loop.
    struct Watch : QObject {
        std::vector<Qt::MouseButtons> heldAtShow;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* dialog = qobject_cast<Tshuxingfm*>(watched);
            if (dialog && event->type() == QEvent::Show) {
                heldAtShow.push_back(QGuiApplication::mouseButtons());
                QTimer::singleShot(150, dialog, [dialog] { dialog->reject(); });
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        main_->RunCommand(QStringLiteral("mtext"));
        QTest::mouseMove(Screen(), OnLine() + QPoint(0, 40));
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, OnLine() + QPoint(0, 40));
        QTest::mouseMove(Screen(), corner);
        // The release comes a moment after the press, as a hand lifts.
        bool released = false;
        QTimer::singleShot(50, main_.get(), [&] {
            released = true;
            QTest::mouseRelease(Screen(), Qt::LeftButton, Qt::NoModifier, corner);
        });
        QTest::mousePress(Screen(), Qt::LeftButton, Qt::NoModifier, corner);
        ASSERT_TRUE(released);
        ASSERT_EQ(int(watch.heldAtShow.size()), round);
        EXPECT_EQ(watch.heldAtShow.back(), Qt::NoButton);
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
        EXPECT_EQ(Drawing().Entities().size(), entities);
        EXPECT_TRUE(main_->SelectButtonDown());

        ClickPrintFor(round);
    }
    qApp->removeEventFilter(&watch);
}

}  // namespace
