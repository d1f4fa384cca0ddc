/*
 * Covers the dialog that edits a caller's offset and copy count, and the arrows that step the
 * count. Tmovefm takes pointers to both values, fills its fields from them when built, and writes
 * back only when OK finds the fields good, checking X, then Y, then the count. A refusal shows one
 * message, focuses the field at fault and leaves the dialog open. The tests click or press keys
 * directly and then read the caller's variables, which have to outlive the dialog.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/dialogs/move_dialog.h"
#include "app/dialogs/up_down.h"
#include "dialog_test_support.h"

using namespace dialogtest;

namespace {

TEST(MoveDialog, ControlsCaptionsAndTheCallersValues)
{
    // The fields show the shortest form: 12.5 stays "12.5" and -3.0 becomes "-3".
    TPosition2D offset(12.5, -3.0);
    int count = 7;
    Tmovefm dialog(&offset, &count);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("移动图元"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("movefm"));
    EXPECT_EQ(dialog.size(), QSize(322, 103));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral("偏移距离"));
    struct Field {
        const char* name;
        const char16_t* label;
        const char* text;
    };
    const Field fields[] = {
        {"edtX", u"水平方向:", "12.5"}, {"edtY", u"垂直方向:", "-3"}, {"edtCopynumber", u"复制个数：", "7"}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(f.name));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), QLatin1String(f.text));
        bool labelled = false;
        // The caption must sit on the label that is this field's buddy; the right text on some
        // other label does not count.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labelled |= label->buddy() == edit && label->text() == QString::fromUtf16(f.label);
        EXPECT_TRUE(labelled);
    }
    auto* upDown = dialog.findChild<TUpDown*>(QStringLiteral("ud1"));
    ASSERT_TRUE(upDown);
    EXPECT_EQ(upDown->Associated(), dialog.edtCopynumber());
    EXPECT_EQ(upDown->Min(), 0);
    EXPECT_EQ(upDown->Max(), 100);
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okbut"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("Button2"));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
}

TEST(MoveDialog, InitialTextsGiveTheCallersValuesBackExactly)
{
    // A third has no finite decimal form, so reading back a rounded text would change it. That is
    // why the comparisons below are exact and allow no tolerance.
    TPosition2D offset{0.1, -1.0 / 3};
    int count = 0;
    Tmovefm dialog(&offset, &count);
    const TPosition2D before = offset;
    dialog.okbut()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(offset.x, before.x);
    EXPECT_EQ(offset.y, before.y);
}

TEST(MoveDialog, OkParsesTheFieldsOrRefusesTheFirstBadOne)
{
    struct Case {
        const char* x;
        const char* y;
        const char* count;
        // Refused: the message and the field that gets the focus.
        const QString message;
        const char* focused;
        // Read only for accepted rows. In refused rows the zeros are fillers, and the caller's
        // starting values are checked instead.
        double wantX, wantY;
        int wantCount;
    };
    // The count loses its fraction, so "2.9" gives 2 and "100.9" still passes as 100. The lower
    // limit applies before that: "-0.5" is refused although cutting it would give 0. Two leading
    // minus signs cancel, so "--5" is 5. When several fields are bad, as in "-", "x", "z", only
    // the first is reported.
    const Case cases[] = {
        {"10", "20", "3", {}, nullptr, 10, 20, 3},
        {"-12.5", "0", "0", {}, nullptr, -12.5, 0, 0},
        {"1", "2", "2.9", {}, nullptr, 1, 2, 2},
        {"--5", "-.5", "100", {}, nullptr, 5, -0.5, 100},
        {"1", "2", "100.9", {}, nullptr, 1, 2, 100},
        {"1e3", "+2", "-0", {}, nullptr, 1000, 2, 0},
        {"abc", "2", "1", kNumber, "edtX", 0, 0, 0},
        {"1", "", "1", kNumber, "edtY", 0, 0, 0},
        {"1", "2", "", kNumber, "edtCopynumber", 0, 0, 0},
        {"1", "2", "-", kNumber, "edtCopynumber", 0, 0, 0},
        {"-", "x", "z", kNumber, "edtX", 0, 0, 0},
        // Numbers outside 0 to 100: the refusal names the range.
        {"1", "2", "150", kCopyRange, "edtCopynumber", 0, 0, 0},
        {"1", "2", "101", kCopyRange, "edtCopynumber", 0, 0, 0},
        {"1", "2", "-1", kCopyRange, "edtCopynumber", 0, 0, 0},
        {"1", "2", "-0.5", kCopyRange, "edtCopynumber", 0, 0, 0},
        {"1", "2", "1e12", kCopyRange, "edtCopynumber", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " | " + c.y + " | " + c.count);
        platform::MessageRecorder recorder;
        // The starting values 7, 8 and 9 are no accepted row's result, so a value that was not
        // written cannot pass for a right one.
        TPosition2D offset(7.0, 8.0);
        int count = 9;
        Tmovefm dialog(&offset, &count);
        // The dialog has to be in the active window, or QApplication::focusWidget() could not
        // report its field.
        ShowActive(&dialog);
        TypeInto(dialog.edtX(), QLatin1String(c.x));
        TypeInto(dialog.edtY(), QLatin1String(c.y));
        TypeInto(dialog.edtCopynumber(), QLatin1String(c.count));
        // Focus elsewhere, so a refusal must move it.
        dialog.okbut()->setFocus();
        dialog.okbut()->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(Texts(recorder).isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(offset.x, c.wantX);
            EXPECT_EQ(offset.y, c.wantY);
            EXPECT_EQ(count, c.wantCount);
        } else {
            // The list must hold exactly this one message, so a second complaint from the same
            // click would fail.
            EXPECT_EQ(Texts(recorder), QStringList{c.message});
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focused));
            EXPECT_EQ(offset.x, 7);
            EXPECT_EQ(offset.y, 8);
            EXPECT_EQ(count, 9);
        }
    }
}

TEST(MoveDialog, CorrectingAFieldLetsOkGoOnToTheNext)
{
    platform::MessageRecorder recorder;
    TPosition2D offset;
    int count = 0;
    Tmovefm dialog(&offset, &count);
    ShowActive(&dialog);
    // The second character is the letter O, not a zero, so the field is not a number.
    TypeInto(dialog.edtX(), QStringLiteral("1O"));
    TypeInto(dialog.edtY(), QStringLiteral("y"));
    dialog.okbut()->click();
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtX());
    TypeInto(dialog.edtX(), QStringLiteral("10"));
    dialog.okbut()->click();
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtY());
    TypeInto(dialog.edtY(), QStringLiteral("-4"));
    // Enter in the field presses the default button.
    QTest::keyClick(dialog.edtY(), Qt::Key_Return);
    // One refusal for X and one for Y. The final attempt adds none, as the untouched count is
    // valid.
    EXPECT_EQ(Texts(recorder), QStringList({kNumber, kNumber}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(offset.x, 10);
    EXPECT_EQ(offset.y, -4);
}

TEST(MoveDialog, CancelWritesNothing)
{
    // Both ways of leaving must discard the typed values.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "取消");
        TPosition2D offset(1.0, 2.0);
        int count = 3;
        Tmovefm dialog(&offset, &count);
        ShowActive(&dialog);
        TypeInto(dialog.edtX(), QStringLiteral("50"));
        TypeInto(dialog.edtCopynumber(), QStringLiteral("5"));
        if (byEscape)
            QTest::keyClick(dialog.edtX(), Qt::Key_Escape);
        else
            dialog.Button2()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Rejected is also the result of a dialog that has not been closed yet, so visibility is
        // what shows that it did close.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(offset.x, 1);
        EXPECT_EQ(count, 3);
    }
}

// The arrows step the count within 0 to 100 from whatever the field holds.
TEST(UpDown, StepsWithinItsRangeFromTheFieldsText)
{
    struct Case {
        const char* text;
        bool up;
        const char* after;
    };
    // The step is taken first and then limited: "500" up gives 501, cut to 100, and "-7" up gives
    // -6, raised to 0. Text that is no usable integer, whether empty, "x" or too big for 32 bits,
    // is replaced by the initial 7, so up gives 8 and down gives 6.
    const Case cases[] = {
        {"5", true, "6"},     {"5", false, "4"},    {"0", false, "0"},    {"100", true, "100"},
        {"500", true, "100"}, {"-7", false, "0"},   {"-7", true, "0"},    {"", true, "8"},
        {"x", false, "6"},    {"99999999999", true, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.up ? " up" : " down"));
        TPosition2D offset;
        int count = 7;
        Tmovefm dialog(&offset, &count);
        TypeInto(dialog.edtCopynumber(), QLatin1String(c.text));
        if (c.up)
            dialog.ud1()->UpButton()->click();
        else
            dialog.ud1()->DownButton()->click();
        EXPECT_EQ(dialog.edtCopynumber()->text(), QLatin1String(c.after));
    }
}

TEST(UpDown, ArrowKeysInTheFieldStepToo)
{
    TPosition2D offset;
    // Starts one below the top, so that the second Up meets the limit.
    int count = 99;
    Tmovefm dialog(&offset, &count);
    QTest::keyClick(dialog.edtCopynumber(), Qt::Key_Up);
    QTest::keyClick(dialog.edtCopynumber(), Qt::Key_Up);
    EXPECT_EQ(dialog.edtCopynumber()->text(), QStringLiteral("100"));
    // Reaching 99 shows that the second Up was not remembered: a hidden 101 would have stepped
    // down to 100.
    QTest::keyClick(dialog.edtCopynumber(), Qt::Key_Down);
    EXPECT_EQ(dialog.edtCopynumber()->text(), QStringLiteral("99"));
}

}  // namespace
