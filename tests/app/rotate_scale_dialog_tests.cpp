/*
 * Drives the rotate and scale dialogs through their own fields and buttons, and checks what
 * reaches the two caller variables each dialog is given by pointer. OK writes both values or, if a
 * field is bad, neither; Cancel writes nothing. A number is checked at three points: while it is
 * typed, when its field loses the focus, and at OK. The tests keep these apart by choosing where
 * the focus sits, since a field that is left mends itself and OK would then find nothing to
 * refuse. Message recorders collect the texts, so each table row can state exactly which messages
 * it expects.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <numbers>

#include "app/dialogs/rotate_dialog.h"
#include "app/dialogs/scale_dialog.h"
#include "app/dialogs/up_down.h"
#include "dialog_test_support.h"

using namespace dialogtest;

namespace {

// The rotate field takes degrees but the caller receives radians, so 90 typed is expected back as
// kPi / 2.
constexpr double kPi = std::numbers::pi;

// findChildren searches all levels, so captions inside a group box are included. Callers only ask
// whether a text is present and do not depend on the order.
QStringList LabelTexts(const QWidget& dialog)
{
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(RotateDialog, ControlsCaptionsAndNoCallerValuesShown)
{
    // Values other than 0 on purpose: the fields must still open with "0", which shows that the
    // dialog does not display what the caller passes in.
    double angle = 1.0;
    int count = 5;
    TfmRotateSet dialog(&angle, &count);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("旋转设置"));
    EXPECT_EQ(dialog.size(), QSize(307, 152));
    const QStringList labels = LabelTexts(dialog);
    EXPECT_TRUE(labels.contains(QStringLiteral("提示：顺时针旋转请输入负值")));
    EXPECT_TRUE(labels.contains(QStringLiteral("逆时针旋转角度：")));
    EXPECT_TRUE(labels.contains(QStringLiteral("复制个数：")));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("lbl2")));
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("grpCopynumber"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral("复制后旋转："));
    // The accessor and the object name must lead to the same widget, because the tests below use
    // both ways.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtAngle")), dialog.edtAngle());
    // Searched from the group box rather than the dialog, so the count field has to sit inside it.
    EXPECT_EQ(group->findChild<QLineEdit*>(QStringLiteral("edtNumber")), dialog.edtNumber());
    EXPECT_EQ(dialog.edtAngle()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.edtNumber()->text(), QStringLiteral("0"));
    auto* upDown = dialog.findChild<TUpDown*>(QStringLiteral("udNumber"));
    ASSERT_TRUE(upDown);
    EXPECT_EQ(upDown->Associated(), dialog.edtNumber());
    // The same limit that OK enforces in the next test, where 100 copies are taken and 101
    // refused.
    EXPECT_EQ(upDown->Max(), 100);
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->text(), QStringLiteral("确定"));
    EXPECT_TRUE(dialog.btnOk()->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), QStringLiteral("取消"));
}

TEST(RotateDialog, OkWritesRadiansAndCountOrRefuses)
{
    struct Case {
        const char* what;
        const char* angle;  // typed
        const char* count;  // typed, or set directly when it starts with '='
        QString message;
        const char* focused;
        double wantAngle;
        int wantCount;
    };
    // Some rows worth tracing: 22.5 degrees is 22.5 * pi / 180 = pi / 8. 99999999999 does not fit
    // a 32-bit int, yet it must be reported as out of range, not as a bad integer. In "angle
    // first" both fields are bad and only the angle's message may appear.
    const Case cases[] = {
        {"quarter turn", "90", "0", {}, nullptr, kPi / 2, 0},
        {"clockwise", "-90", "3", {}, nullptr, -kPi / 2, 3},
        {"fraction", "22.5", "100", {}, nullptr, kPi / 8, 100},
        {"emptied angle", "", "1", kNumber, "edtAngle", 0, 0},
        {"lone minus", "-", "1", kNumber, "edtAngle", 0, 0},
        {"lone point", ".", "1", kNumber, "edtAngle", 0, 0},
        {"minus point", "-.", "1", kNumber, "edtAngle", 0, 0},
        {"too many copies", "45", "150", kCopyRange, "edtNumber", 0, 0},
        {"one too many", "45", "101", kCopyRange, "edtNumber", 0, 0},
        {"emptied count", "45", "", kInteger, "edtNumber", 0, 0},
        {"no whole number set", "45", "=2.5", kInteger, "edtNumber", 0, 0},
        {"negative count set", "45", "=-3", kCopyRange, "edtNumber", 0, 0},
        {"count beyond int", "45", "99999999999", kCopyRange, "edtNumber", 0, 0},
        {"angle first", "-", "500", kNumber, "edtAngle", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MessageRecorder recorder;
        double angle = 0;
        int count = 0;
        TfmRotateSet dialog(&angle, &count);
        ShowActive(&dialog);
        // The focus stays in the other field: leaving the bad one would let
        // its exit check mend it before OK sees it.
        const bool angleBad = c.focused && QLatin1String(c.focused) == QLatin1String("edtAngle");
        (angleBad ? dialog.edtNumber() : dialog.edtAngle())->setFocus();
        TypeInto(dialog.edtAngle(), QLatin1String(c.angle));
        // Text marked with '=' is set directly, without the mark, because key by key it would not
        // survive: a point or minus typed into the count field is taken out again at once.
        if (c.count[0] == '=')
            dialog.edtNumber()->setText(QLatin1String(c.count + 1));
        else
            TypeInto(dialog.edtNumber(), QLatin1String(c.count));
        // Nothing may have been reported so far, so the messages compared below all come from OK.
        EXPECT_TRUE(Texts(recorder).isEmpty());
        // click() presses the button without moving the focus, so no exit check runs in between as
        // it could with a real mouse press.
        dialog.btnOk()->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(Texts(recorder).isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // Compared with a small tolerance, since the conversion from degrees may round in the
            // last digits.
            EXPECT_DOUBLE_EQ(angle, c.wantAngle);
            EXPECT_EQ(count, c.wantCount);
        } else {
            EXPECT_EQ(Texts(recorder), QStringList{c.message});
            EXPECT_TRUE(dialog.isVisible());
            // Stops here when nothing has the focus, as the next line would go through a null
            // pointer.
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focused));
            // The good value is held back as well: 45 degrees with 150 copies must leave the angle
            // at 0.
            EXPECT_EQ(angle, 0);
            EXPECT_EQ(count, 0);
        }
    }
}

TEST(RotateDialog, CancelLeavesThePresets)
{
    double angle = 0;
    int count = 0;
    TfmRotateSet dialog(&angle, &count);
    ShowActive(&dialog);
    // Both entries are valid, so only Cancel can be what keeps them from the caller.
    TypeInto(dialog.edtAngle(), QStringLiteral("90"));
    TypeInto(dialog.edtNumber(), QStringLiteral("4"));
    dialog.btnCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(count, 0);
}

// The fields check every key and change as the number entry rules say.
TEST(RotateScaleDialogs, FieldsKeepThemselvesNumeric)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* after;
        QStringList messages;
    };
    // Letters and a second point vanish silently, so "1.2.3" becomes "1.23". A misplaced minus or
    // point in the count is removed with a message. A lone "-" in a scale field falls back to "1"
    // at once, whereas the rotate angle keeps it until the field is left.
    const Case cases[] = {
        {"edtAngle", "1a2", "12", {}},
        {"edtAngle", "-1.5", "-1.5", {}},
        {"edtAngle", "1.2.3", "1.23", {}},
        {"edtNumber", "12", "12", {}},
        {"edtNumber", "4-", "4", {kFieldInteger}},
        {"edtNumber", "3.", "3", {kFieldInteger}},
        {"edtBili_x", "2.5", "2.5", {}},
        {"edtBili_x", "-", "1", {kFieldDecimal}},
        {"edtBili_y", "0.5x", "0.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        platform::MessageRecorder recorder;
        // One variable can serve both dialogs because OK is never pressed in this test.
        double a = 0, b = 0;
        int n = 0;
        TfmRotateSet rotate(&a, &n);
        TfmZoomOutSet scale(&a, &b);
        // The rotate dialog is asked first and the scale dialog only if it has no such field, so
        // the field names must differ between the two.
        QLineEdit* edit = rotate.findChild<QLineEdit*>(QLatin1String(c.field));
        if (!edit)
            edit = scale.findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_TRUE(edit);
        TypeInto(edit, QLatin1String(c.typed));
        EXPECT_EQ(edit->text(), QLatin1String(c.after));
        EXPECT_EQ(Texts(recorder), c.messages);
    }
}

// Leaving a field runs its exit check: the usual road never reaches OK with
// an unfinished number.
TEST(RotateScaleDialogs, LeavingAFieldMendsIt)
{
    struct Case {
        const char* typed;
        const char* after;
        QStringList messages;
    };
    // An emptied field turns into "0" without a word, a lone minus does so with a message, and a
    // complete number is left as it is.
    const Case cases[] = {
        {"", "0", {}},
        {"-", "0", {kFieldDecimal}},
        {"7", "7", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::MessageRecorder recorder;
        double angle = 0;
        int count = 0;
        TfmRotateSet dialog(&angle, &count);
        ShowActive(&dialog);
        dialog.edtAngle()->setFocus();
        TypeInto(dialog.edtAngle(), QLatin1String(c.typed));
        // While the focus stays in the field the unfinished text stands, so the change seen below
        // comes from leaving it.
        EXPECT_EQ(dialog.edtAngle()->text(), QLatin1String(c.typed));
        dialog.btnOk()->setFocus();
        EXPECT_EQ(dialog.edtAngle()->text(), QLatin1String(c.after));
        EXPECT_EQ(Texts(recorder), c.messages);
        dialog.btnOk()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The caller gets the mended text in radians: 7 gives 7 * pi / 180, about 0.122, and both
        // mended rows give 0.
        EXPECT_DOUBLE_EQ(angle, QString::fromLatin1(c.after).toDouble() * kPi / 180);
    }
}

TEST(ScaleDialog, ControlsAndPresets)
{
    // Neither value is 1, so the "1" expected in both fields shows that the caller's factors are
    // not displayed.
    double x = 3, y = 4;
    TfmZoomOutSet dialog(&x, &y);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("缩放参数设置"));
    EXPECT_EQ(dialog.size(), QSize(277, 111));
    auto* same = dialog.findChild<QCheckBox*>(QStringLiteral("chkZoom"));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->text(), QStringLiteral("横纵设置相同"));
    EXPECT_TRUE(same->isChecked());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtBili_x"))->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtBili_y"))->text(), QStringLiteral("1"));
    const QStringList labels = LabelTexts(dialog);
    EXPECT_TRUE(labels.contains(QStringLiteral("横向：")));
    EXPECT_TRUE(labels.contains(QStringLiteral("纵向：")));
    EXPECT_TRUE(dialog.btnOk()->isDefault());
    EXPECT_EQ(dialog.btnOk()->objectName(), QStringLiteral("btnOk"));
    EXPECT_EQ(dialog.btnCancel()->objectName(), QStringLiteral("btnCancel"));
    EXPECT_EQ(dialog.btnCancel()->text(), QStringLiteral("取消"));
}

TEST(ScaleDialog, OkWritesTheFactorsOrRefuses)
{
    struct Case {
        const char* what;
        bool same;
        const char* x;
        const char* y;
        QString message;
        const char* focused;
        double wantX, wantY;
    };
    // With the box ticked the horizontal factor serves for both, so "2" and "3" give 2 and 2;
    // unticked they give 2 and 3. Refused rows expect 1 and 1, the values the variables start
    // with.
    const Case cases[] = {
        {"same", true, "2", "3", {}, nullptr, 2, 2},
        {"apart", false, "2", "3", {}, nullptr, 2, 3},
        {"untouched", true, "1", "1", {}, nullptr, 1, 1},
        {"emptied x", true, "", "3", kNumber, "edtBili_x", 1, 1},
        {"lone point x", false, ".", "3", kNumber, "edtBili_x", 1, 1},
        {"emptied y apart", false, "2", "", kNumber, "edtBili_y", 1, 1},
        // The vertical field is not used while both are the same.
        {"emptied y same", true, "2", "", {}, nullptr, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MessageRecorder recorder;
        double x = 1, y = 1;
        TfmZoomOutSet dialog(&x, &y);
        ShowActive(&dialog);
        dialog.chkZoom()->setChecked(c.same);
        // As in the rotate test, the focus waits in the field that is not at fault, so the bad
        // text is still there when OK reads it.
        const bool xBad = c.focused && QLatin1String(c.focused) == QLatin1String("edtBili_x");
        (xBad ? dialog.edtBili_y() : dialog.edtBili_x())->setFocus();
        TypeInto(dialog.edtBili_x(), QLatin1String(c.x));
        TypeInto(dialog.edtBili_y(), QLatin1String(c.y));
        dialog.btnOk()->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(Texts(recorder).isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(Texts(recorder), QStringList{c.message});
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focused));
        }
        // Checked for accepted and refused rows alike. No conversion takes place, so the factors
        // must match exactly.
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST(ScaleDialog, CancelLeavesThePresets)
{
    double x = 1, y = 1;
    TfmZoomOutSet dialog(&x, &y);
    ShowActive(&dialog);
    // One field is enough: the box starts ticked, so an OK would have changed both factors to 2.
    TypeInto(dialog.edtBili_x(), QStringLiteral("2"));
    dialog.btnCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

}  // namespace
