// Keys a user types into a dialog that a gesture on the real main window
// opens: the dialog runs its own modal loop, the keys go to whatever widget
// has the focus, as a keyboard's do, and 确定 is clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/dialogs/move_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "command_window_fixture.h"
#include "dialog_test_support.h"
#include "entity/line.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/rectangular_stirrup.h"

namespace {

using dialogtest::TypeKeys;

// Runs its action once, on the first modal dialog that shows, after the
// show.
struct TShowWatch : QObject {
    std::function<void(QDialog*)> act;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && dialog->isModal() && act) {
            QTimer::singleShot(0, dialog, [dialog, run = std::move(act)] { run(dialog); });
            act = nullptr;
        }
        return false;
    }
};

class RealWindowTypingTest : public CommandWindowTest {
protected:
    // Once the next dialog shows, runs `act` on it inside the dialog's own
    // loop, when it is active; the name of the widget that had the focus
    // then goes to focused_. A dialog left open is cancelled.
    void WhenTheDialogIsUp(std::function<void(QDialog&)> act)
    {
        watch_ = std::make_unique<TShowWatch>();
        watch_->act = [this, act](QDialog* dialog) {
            // The offscreen platform has no window manager to activate it.
            dialog->activateWindow();
            if (!QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000)) {
                dialog->reject();
                return;
            }
            QWidget* focus = QApplication::focusWidget();
            focused_ = focus ? focus->objectName().toStdString() : std::string("(none)");
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        };
        qApp->installEventFilter(watch_.get());
    }
    void TearDown() override
    {
        watch_.reset();
        CommandWindowTest::TearDown();
    }

    static void ClickOk(QDialog& dialog)
    {
        QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("okbut"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    std::string focused_;
    std::unique_ptr<TShowWatch> watch_;
};

// A double click on a stirrup opens its sheet with its first number
// focused and selected: the digits typed at once replace it.
TEST_F(RealWindowTypingTest, DigitsTypedRightAfterADoubleClickOnAStirrupBecomeItsFirstNumber)
{
    struct Case {
        const char* what;
        std::function<CEntity*()> add;
        TPosition2D on;  // a point of its outline
        std::string field;
        std::function<double(const CEntity&)> value;
    };
    const Case cases[] = {
        {"circular",
         [this] { return Add(std::make_unique<CCircleGangjin>(TPosition2D(0, 0), TPosition2D(30, 0))); },
         {0, -30}, "edtGangjinRadius",
         [](const CEntity& e) { return dynamic_cast<const CCircleGangjin&>(e).GetRadius(); }},
        {"rectangular",
         [this] {
             return Add(std::make_unique<CRectangleGangjin>(CRectangle(TPosition2D(-30, 20), TPosition2D(30, -20))));
         },
         {-30, 0}, "edtRectWgLength",
         [](const CEntity& e) { return dynamic_cast<const CRectangleGangjin&>(e).hookLength; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main_->FileNew1Execute();
        CEntity* stirrup = c.add();
        Window()->AfterCommand();
        focused_.clear();
        bool accepted = false;
        WhenTheDialogIsUp([&](QDialog& dialog) {
            ASSERT_NE(qobject_cast<Tshuxingfm*>(&dialog), nullptr);
            TypeKeys(QStringLiteral("7"));
            ClickOk(dialog);
            accepted = dialog.result() == QDialog::Accepted;
        });
        DoubleClickAt(PixelOf(c.on));
        EXPECT_EQ(focused_, c.field);
        EXPECT_TRUE(accepted);
        EXPECT_DOUBLE_EQ(c.value(*stirrup), 7.0);
    }
}

// "Start", Enter, 确定 in a box's text: one line, laid out about the box's
// middle, not half a line above it.
TEST_F(RealWindowTypingTest, ABoxTypedStartEnterOkHoldsOneLineAboutItsMiddle)
{
    platform::FontValue font;
    font.name = QStringLiteral("宋体");
    font.SetSize(16);
    CFlowChart* box = Add(std::make_unique<CFlowChart>(CRectangle(TPosition2D(-60, 25), TPosition2D(60, -25)), 0,
                                                       QStringList{QStringLiteral("技术负责人审核")}, font));
    Window()->AfterCommand();
    TTextLineBoxes before;
    box->LayoutLines(before, Window()->ViewMode(DrawNormal));
    ASSERT_EQ(before.size(), 1u);

    WhenTheDialogIsUp([](QDialog& dialog) {
        TypeKeys(QStringLiteral("Start\n"));
        ClickOk(dialog);
    });
    DoubleClickAt(PixelOf((before[0].p1 + before[0].p2) * 0.5));
    EXPECT_EQ(focused_, "memomtext");
    EXPECT_EQ(box->lines, QStringList{QStringLiteral("Start")}) << box->lines.join(u'|').toStdString();
    // The view of now: the window's canvas may have been made anew.
    TTextLineBoxes lines;
    box->LayoutLines(lines, Window()->ViewMode(DrawNormal));
    ASSERT_FALSE(lines.empty());
    const TTextLineBox& line = lines.front();
    EXPECT_FALSE(line.blank);
    const double middle = (line.p1.y + line.p2.y) * 0.5;
    EXPECT_NEAR(middle, box->Centre().y, 1e-6);
}

// A copy count typed outside 0 to 100 is refused with the range; the
// count typed over it then makes the copies.
TEST_F(RealWindowTypingTest, ACopyCountOutOfRangeIsToldTheRangeAndTheNextCountIsTaken)
{
    CLine* line = Add(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 0)));
    Window()->AfterCommand();
    Drawing().AddToSelection(line);
    std::string refocused;
    WhenTheDialogIsUp([&](QDialog& dialog) {
        auto* move = qobject_cast<Tmovefm*>(&dialog);
        ASSERT_NE(move, nullptr);
        TypeKeys(QStringLiteral("5"));
        dialogtest::TypeInto(move->edtCopynumber(), QStringLiteral("150"));
        ClickOk(dialog);
        ASSERT_TRUE(dialog.isVisible());
        QWidget* focus = QApplication::focusWidget();
        refocused = focus ? focus->objectName().toStdString() : std::string("(none)");
        TypeKeys(QStringLiteral("3"));
        ClickOk(dialog);
    });
    main_->RunCommand("copymove");
    EXPECT_EQ(focused_, "edtX");
    EXPECT_EQ(dialogtest::Texts(messages_), QStringList{dialogtest::kCopyRange});
    EXPECT_EQ(refocused, "edtCopynumber");
    ASSERT_EQ(Drawing().GetCount(), 4);
    EXPECT_EQ(dynamic_cast<const CLine&>(*Drawing().Entities()[3]).start, TPosition2D(15, 0));
}

}  // namespace
