/*
 * Runs the block name dialog on a line entity and checks the name it shows and the name it leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/dialogs/block_name_dialog.h"
#include "dialog_test_support.h"
#include "entity/line.h"

using namespace dialogtest;

TEST(BlockNameDialog, ShowsTheNameAndOkWritesAnyTextCancelNothing)
{
    // Each row holds the name before, the text typed, the button pressed and the name expected
    // after. The second row accepts an empty text, which clears the name; the last types a new
    // name, but Cancel keeps the old one.
    const struct {
        QString before, typed;
        bool ok;
        QString after;
    } cases[] = {
        {QStringLiteral("大门"), QStringLiteral("工地大门"), true, QStringLiteral("工地大门")},
        {QStringLiteral("大门"), QString(), true, QString()},
        {QString(), QStringLiteral("树"), true, QStringLiteral("树")},
        {QStringLiteral("大门"), QStringLiteral("别的"), false, QStringLiteral("大门")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CLine line(TPosition2D(0, 0), TPosition2D(1, 1));
        line.SetName(c.before);
        Tfmedittuku dialog(nullptr, &line);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改图块名"));
        EXPECT_EQ(dialog.edtzuhename()->text(), c.before);
        // Stops the test here if the label is missing, since the next line dereferences it.
        ASSERT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("lbl1")));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("图块名："));
        ShowActive(&dialog);
        // With everything selected the insert replaces the old name; otherwise the typed text
        // would be added to it.
        dialog.edtzuhename()->selectAll();
        dialog.edtzuhename()->insert(c.typed);  // as an input method commits it
        (c.ok ? dialog.btnok() : dialog.btncancel())->click();
        EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(line.name, c.after);
    }
    // Made without an entity: OK only closes.
    Tfmedittuku bare;
    EXPECT_TRUE(bare.edtzuhename()->text().isEmpty());
    bare.btnok()->click();
    EXPECT_EQ(bare.result(), QDialog::Accepted);
}
