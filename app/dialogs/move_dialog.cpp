/*
 * Asks for a horizontal and a vertical offset and a copy count, and hands them back through the
 * caller's pointers. The constructor fills the fields from those variables; okbutClick parses all
 * three into locals before it writes the first, so a refused field leaves the caller's values as
 * they were. Cancel ends the dialog without touching them. The pointers are kept until OK, so the
 * variables must outlive the dialog's run.
 */
#include "app/dialogs/move_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/up_down.h"
#include "support/number_text.h"

using support::FloatToUString;
using support::IntToUString;
using support::ParseSignedNumber;

// Either pointer may be null: its fields then start at 0 and OK writes nothing for it.
Tmovefm::Tmovefm(TPosition2D* offset, int* count, QWidget* parent)
    : QDialog(parent), offset_(offset), count_(count)
{
    app::SetUpFixedDialog(this, QStringLiteral("movefm"), QStringLiteral("移动图元"), 322, 103);

    GroupBox1_ = new QGroupBox(QStringLiteral("偏移距离"), this);
    GroupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1_->setGeometry(8, 2, 206, 68);
    auto* xLabel = app::AddLabel(GroupBox1_, QStringLiteral("Label1"), QStringLiteral("水平方向:"),
                                 QRect(10, 21, 70, 20));
    edtX_ = app::AddEdit(GroupBox1_, QStringLiteral("edtX"), QRect(82, 20, 114, 21));
    xLabel->setBuddy(edtX_);
    auto* yLabel = app::AddLabel(GroupBox1_, QStringLiteral("Label2"), QStringLiteral("垂直方向:"),
                                 QRect(10, 44, 70, 20));
    edtY_ = app::AddEdit(GroupBox1_, QStringLiteral("edtY"), QRect(82, 43, 114, 21));
    yLabel->setBuddy(edtY_);

    auto* countLabel = app::AddLabel(this, QStringLiteral("Label3"), QStringLiteral("复制个数："),
                                     QRect(18, 77, 72, 20));
    edtCopynumber_ = app::AddEdit(this, QStringLiteral("edtCopynumber"), QRect(90, 76, 98, 21));
    countLabel->setBuddy(edtCopynumber_);
    ud1_ = new TUpDown(this);
    ud1_->setObjectName(QStringLiteral("ud1"));
    ud1_->setGeometry(188, 76, 16, 21);
    // The same two constants bound the count in okbutClick; change them there and here together.
    ud1_->SetRange(app::kMinCopyCount, app::kMaxCopyCount);

    okbut_ = app::AddButton(this, QStringLiteral("okbut"), QStringLiteral("确定"), QRect(226, 14, 84, 28));
    okbut_->setDefault(true);
    Button2_ = app::AddButton(this, QStringLiteral("Button2"), QStringLiteral("取消"), QRect(226, 58, 84, 28));

    edtX_->setText(FloatToUString(offset_ ? offset_->x : 0.0));
    edtY_->setText(FloatToUString(offset_ ? offset_->y : 0.0));
    edtCopynumber_->setText(IntToUString(count_ ? *count_ : 0));
    ud1_->Associate(edtCopynumber_);

    connect(okbut_, &QPushButton::clicked, this, &Tmovefm::okbutClick);
    connect(Button2_, &QPushButton::clicked, this, &Tmovefm::cancelbutClick);
}

void Tmovefm::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    // A spontaneous show comes from the window system, such as a restore from minimised; the focus
    // then stays where the user left it.
    if (!event->spontaneous())
        app::FocusForTyping(edtX_);
    QDialog::showEvent(event);
}

void Tmovefm::okbutClick()
{
    double x = 0;
    double y = 0;
    double count = 0;
    if (!ParseSignedNumber(edtX_->text(), x)) {
        app::RefuseField(edtX_, app::NumberRequiredMessage());
        return;
    }
    if (!ParseSignedNumber(edtY_->text(), y)) {
        app::RefuseField(edtY_, app::NumberRequiredMessage());
        return;
    }
    if (!ParseSignedNumber(edtCopynumber_->text(), count)) {
        app::RefuseField(edtCopynumber_, app::NumberRequiredMessage());
        return;
    }
    // The count is truncated like any whole number, but a negative or
    // oversized count is refused rather than clamped: 0 is a real choice
    // (move the originals) and 1e12 copies is a typing slip. The refusal
    // says what is accepted.
    if (count < app::kMinCopyCount || std::trunc(count) > app::kMaxCopyCount) {
        // The lower bound tests the number as typed, the upper one the truncated number: with
        // limits 0 and 100, 100.7 passes as 100 and 101 is refused, while -0.5 is refused although
        // it would truncate to 0.
        app::RefuseField(edtCopynumber_, app::CopyCountRangeMessage());
        return;
    }
    if (offset_) {
        offset_->x = x;
        offset_->y = y;
    }
    // The range test has to come before this cast, as 1e12 does not fit an int.
    if (count_)
        *count_ = int(std::trunc(count));
    accept();
}

void Tmovefm::cancelbutClick()
{
    reject();
}
