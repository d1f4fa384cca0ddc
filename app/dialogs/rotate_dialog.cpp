/*
 * Asks for a rotation angle and a number of copies and hands them to the caller through two
 * pointers. The constructor builds the fields with the starting text "0" and attaches the typing
 * checks. OK then parses both texts again, and only when both pass does it write the results and
 * close the dialog. A refused field leaves the dialog open and the caller's variables untouched.
 */
#include "app/dialogs/rotate_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <numbers>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/up_down.h"
#include "app/number_entry.h"
#include "support/number_text.h"

// Either pointer may be null, in which case OK leaves that result out. Pointers that are given
// must stay valid until the dialog closes.
TfmRotateSet::TfmRotateSet(double* angle, int* count, QWidget* parent)
    : QDialog(parent), angle_(angle), count_(count)
{
    app::SetUpFixedDialog(this, QStringLiteral("fmRotateSet"), QStringLiteral("旋转设置"), 307, 152);

    lbl2_ = app::AddLabel(this, QStringLiteral("lbl2"), QStringLiteral("提示：顺时针旋转请输入负值"),
                          QRect(14, 10, 200, 20));
    auto* angleLabel = app::AddLabel(this, QStringLiteral("lbl1"), QStringLiteral("逆时针旋转角度："),
                                     QRect(14, 40, 112, 20));
    edtAngle_ = app::AddEdit(this, QStringLiteral("edtAngle"), QRect(126, 39, 90, 21));
    angleLabel->setBuddy(edtAngle_);

    grpCopynumber_ = new QGroupBox(QStringLiteral("复制后旋转："), this);
    grpCopynumber_->setObjectName(QStringLiteral("grpCopynumber"));
    grpCopynumber_->setGeometry(8, 72, 214, 64);
    auto* countLabel = app::AddLabel(grpCopynumber_, QStringLiteral("lbl3"), QStringLiteral("复制个数："),
                                     QRect(10, 29, 72, 20));
    edtNumber_ = app::AddEdit(grpCopynumber_, QStringLiteral("edtNumber"), QRect(82, 28, 98, 21));
    countLabel->setBuddy(edtNumber_);
    udNumber_ = new TUpDown(grpCopynumber_);
    udNumber_->setObjectName(QStringLiteral("udNumber"));
    udNumber_->setGeometry(180, 28, 16, 21);
    // The same two limits are tested again in btnOkClick, because a number can also be typed into
    // the field.
    udNumber_->SetRange(app::kMinCopyCount, app::kMaxCopyCount);

    btnOk_ = app::AddButton(this, QStringLiteral("btnOk"), QStringLiteral("确定"), QRect(232, 38, 64, 28));
    btnOk_->setDefault(true);
    btnCancel_ = app::AddButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"), QRect(232, 84, 64, 28));

    edtAngle_->setText(QStringLiteral("0"));
    edtNumber_->setText(QStringLiteral("0"));
    udNumber_->Associate(edtNumber_);
    // The angle has to accept a minus sign, which the hint at the top asks for when turning
    // clockwise; the copy count is a whole number.
    app::WatchNumberEntry(edtAngle_, app::NumberEntryKind::Decimal, false);
    app::WatchNumberEntry(edtNumber_, app::NumberEntryKind::Integer, true);

    connect(btnOk_, &QPushButton::clicked, this, &TfmRotateSet::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TfmRotateSet::btnCancelClick);
}

void TfmRotateSet::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window. The focus then stays where the user left it.
    if (!event->spontaneous())
        app::FocusForTyping(edtAngle_);
    QDialog::showEvent(event);
}

void TfmRotateSet::btnOkClick()
{
    // The field checks let through what a user is still typing ("", "-",
    // "."); OK must not take it for a number.
    bool ok = false;
    const double degrees = support::TextToFloat(edtAngle_->text(), &ok);
    if (!ok) {
        app::RefuseField(edtAngle_, app::NumberRequiredMessage());
        return;
    }
    // Reuses ok, which from here on tells whether the count fits an int; the angle has already
    // passed.
    const int count = support::TextToInt(edtNumber_->text(), &ok);
    // A whole number, even one beyond an int, is told the range.
    const bool whole = ok || support::IsIntegerString(edtNumber_->text().trimmed().toLatin1(), false);
    // An empty field ends here with the message for whole numbers. "99999999999" does not fit an
    // int but is made of digits, so it passes and is refused by the range test below.
    if (!whole) {
        app::RefuseField(edtNumber_, app::IntegerRequiredMessage());
        return;
    }
    // At this point !ok means a whole number too large for an int; count is then not to be used,
    // so ok is tested first.
    if (!ok || count < app::kMinCopyCount || count > app::kMaxCopyCount) {
        app::RefuseField(edtNumber_, app::CopyCountRangeMessage());
        return;
    }
    // Degrees become radians without being reduced to one turn: 90 gives about 1.571, -90 about
    // -1.571 and 450 about 7.854.
    if (angle_)
        *angle_ = degrees * std::numbers::pi / 180;
    if (count_)
        *count_ = count;
    accept();
}

void TfmRotateSet::btnCancelClick()
{
    reject();
}
