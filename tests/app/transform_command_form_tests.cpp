/*
 * Drives the transform command panel through app::RunTransformCommandPanel, with a callback in
 * place of a user, and checks the returned code and the id output for button clicks and for a
 * plain close.
 */
#include <gtest/gtest.h>

#include <QToolButton>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/transform_command_form.h"

namespace {

TEST(TransformCommandPanel, EachButtonGivesItsResultAndId)
{
    struct Case {
        QToolButton* (TfmTransformCmd::*button)() const;
        QString text;
        int result;
        int id;
    };
    const Case cases[] = {
        {&TfmTransformCmd::btn1, QStringLiteral("返回"), 2, -1},
        {&TfmTransformCmd::btn2, QStringLiteral("完成"), 1, -1},
        {&TfmTransformCmd::btn3, QStringLiteral("撤销"), 7, -1},
        {&TfmTransformCmd::btnBreakline, QStringLiteral("折线"), 6, 10},
        {&TfmTransformCmd::btnArc, QStringLiteral("圆弧"), 6, 5},
        {&TfmTransformCmd::btnBezierline, QStringLiteral("贝塞尔曲线"), 6, 15},
    };
    for (const Case& c : cases) {
        // Names the failing row by its button text, since all rows share the same assertions.
        SCOPED_TRACE(c.text.toStdString());
        QPoint at;
        QString caption;
        // Must exist before the call below, because this callback does the click; position and
        // caption are copied out here for checking after the call.
        app::ScopedModalRunner runner([&](QDialog& d) {
            // The reference cast throws std::bad_cast if a different dialog is shown.
            auto& panel = dynamic_cast<TfmTransformCmd&>(d);
            at = panel.pos();
            caption = panel.windowTitle();
            QToolButton* button = (panel.*c.button)();
            EXPECT_EQ(button->text(), c.text);
            button->click();
            return d.result();
        });
        int id = -1;
        EXPECT_EQ(app::RunTransformCommandPanel(QPoint(300, 200), id), c.result);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(at, QPoint(300, 200));
        EXPECT_EQ(caption, QStringLiteral("命令转换"));
    }
}

TEST(TransformCommandPanel, ClosingIsReturn)
{
    app::ScopedModalRunner runner([](QDialog& d) {
        d.reject();
        return d.result();
    });
    // 99 matches no id in the table above, so reading it back shows that closing left id alone.
    int id = 99;
    // Plain QDialog::reject() yields 0, yet callers must see 2, the same code as btn1.
    EXPECT_EQ(app::RunTransformCommandPanel(QPoint(0, 0), id), 2);
    EXPECT_EQ(id, 99);
}

}  // namespace
