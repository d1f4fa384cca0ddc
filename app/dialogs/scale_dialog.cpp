/*
 * Asks for a horizontal and a vertical scale factor and hands them to the caller through two
 * pointers. Both fields start at "1", whatever the caller's variables hold. OK parses the
 * horizontal field, takes the vertical one from it or from its own field depending on the check
 * box, and writes only after all needed texts have passed.
 */
#include "app/dialogs/scale_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/dialogs/dialog_parts.h"
#include "app/number_entry.h"
#include "support/number_text.h"

// A null pointer is allowed and just drops that factor; the others must stay valid until the
// dialog closes.
TfmZoomOutSet::TfmZoomOutSet(double* xFactor, double* yFactor, QWidget* parent)
    : QDialog(parent), xFactor_(xFactor), yFactor_(yFactor)
{
    app::SetUpFixedDialog(this, QStringLiteral("fmZoomOutSet"), QStringLiteral("缩放参数设置"), 277, 111);

    chkZoom_ = new QCheckBox(QStringLiteral("横纵设置相同"), this);
    chkZoom_->setObjectName(QStringLiteral("chkZoom"));
    chkZoom_->setGeometry(14, 10, 160, 22);
    // Checked from the start, so filling in the horizontal field alone is enough for an even
    // scaling.
    chkZoom_->setChecked(true);

    auto* xLabel = app::AddLabel(this, QStringLiteral("lbl1"), QStringLiteral("横向："), QRect(14, 44, 44, 20));
    edtBili_x_ = app::AddEdit(this, QStringLiteral("edtBili_x"), QRect(58, 43, 110, 21));
    xLabel->setBuddy(edtBili_x_);
    auto* yLabel = app::AddLabel(this, QStringLiteral("lbl2"), QStringLiteral("纵向："), QRect(14, 76, 44, 20));
    edtBili_y_ = app::AddEdit(this, QStringLiteral("edtBili_y"), QRect(58, 75, 110, 21));
    yLabel->setBuddy(edtBili_y_);

    btnOk_ = app::AddButton(this, QStringLiteral("btnOk"), QStringLiteral("确定"), QRect(188, 40, 76, 28));
    btnOk_->setDefault(true);
    btnCancel_ = app::AddButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"), QRect(188, 74, 76, 28));

    edtBili_x_->setText(QStringLiteral("1"));
    edtBili_y_->setText(QStringLiteral("1"));
    app::WatchNumberEntry(edtBili_x_, app::NumberEntryKind::Decimal, true);
    app::WatchNumberEntry(edtBili_y_, app::NumberEntryKind::Decimal, true);

    connect(btnOk_, &QPushButton::clicked, this, &TfmZoomOutSet::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TfmZoomOutSet::btnCancelClick);
}

void TfmZoomOutSet::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    // The cursor is placed only when the program shows the dialog; a show sent by the window
    // system, such as a restore, keeps the user's focus.
    if (!event->spontaneous())
        app::FocusForTyping(edtBili_x_);
    QDialog::showEvent(event);
}

void TfmZoomOutSet::btnOkClick()
{
    // The field checks let an emptied field or a lone "." stand while typing.
    bool ok = false;
    const double x = support::TextToFloat(edtBili_x_->text(), &ok);
    if (!ok) {
        app::RefuseField(edtBili_x_, app::NumberRequiredMessage());
        return;
    }
    // Default for the checked box: "2" in the horizontal field gives 2 and 2. With the box
    // unchecked and "0.5" below it, the result is 2 and 0.5.
    double y = x;
    // With both directions the same, the vertical field is not used.
    if (!chkZoom_->isChecked()) {
        // Parsed only in this branch, so unfinished text in an unused vertical field cannot hold
        // up OK.
        y = support::TextToFloat(edtBili_y_->text(), &ok);
        if (!ok) {
            app::RefuseField(edtBili_y_, app::NumberRequiredMessage());
            return;
        }
    }
    // Both writes come after the last refusal, so the caller does not get one new factor beside an
    // old one.
    if (xFactor_)
        *xFactor_ = x;
    if (yFactor_)
        *yFactor_ = y;
    accept();
}

void TfmZoomOutSet::btnCancelClick()
{
    reject();
}
