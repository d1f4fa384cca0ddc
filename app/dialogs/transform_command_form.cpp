/*
 * Builds a fixed-size modal panel of flat buttons stacked in one column and turns the button
 * pressed into a modal result. Back, finish and abandon end the dialog directly, while the three
 * piece buttons go through Choose, which stores a command id and then ends with ResultYes.
 * RunTransformCommandPanel wraps a single run and passes the id on for that result alone.
 */
#include "app/dialogs/transform_command_form.h"

#include <QFrame>
#include <QToolButton>

#include "app/dialogs/modal_runner.h"

namespace {

QToolButton* MakeButton(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setGeometry(x, y, w, h);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TfmTransformCmd::TfmTransformCmd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("命令转换"));
    // Single border with only the close icon.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(140, 171);
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(11);
    setFont(face);

    pnl1_ = new QFrame(this);
    pnl1_->setFrameShape(QFrame::NoFrame);
    pnl1_->setGeometry(0, 0, 140, 171);

    btn1_ = MakeButton(pnl1_, QStringLiteral("返回"), 10, 4, 120, 25);
    btn2_ = MakeButton(pnl1_, QStringLiteral("完成"), 10, 29, 120, 25);
    btn3_ = MakeButton(pnl1_, QStringLiteral("撤销"), 10, 54, 120, 25);
    // A disabled row of dashes acts as the separator: it covers y 79 to 86 and leaves two pixels
    // before the next button at 88.
    btn4_ = MakeButton(pnl1_, QString(56, QLatin1Char('-')), 10, 79, 120, 7);
    btn4_->setEnabled(false);
    btnBreakline_ = MakeButton(pnl1_, QStringLiteral("折线"), 10, 88, 120, 25);
    btnArc_ = MakeButton(pnl1_, QStringLiteral("圆弧"), 10, 113, 120, 25);
    btnBezierline_ = MakeButton(pnl1_, QStringLiteral("贝塞尔曲线"), 10, 138, 120, 25);

    connect(btn1_, &QToolButton::clicked, this, [this] { done(ResultCancel); });
    connect(btn2_, &QToolButton::clicked, this, [this] { done(ResultOk); });
    connect(btn3_, &QToolButton::clicked, this, [this] { done(ResultNo); });
    connect(btnBreakline_, &QToolButton::clicked, this, [this] { Choose(10); });
    connect(btnArc_, &QToolButton::clicked, this, [this] { Choose(5); });
    connect(btnBezierline_, &QToolButton::clicked, this, [this] { Choose(15); });
}

void TfmTransformCmd::Choose(int commandId)
{
    // Stored before done(), so a ResultYes comes with its id already set.
    selectedCommandId = commandId;
    done(ResultYes);
}

namespace app {

int RunTransformCommandPanel(const QPoint& topLeft, int& selectedCommandId, QWidget* parent)
{
    TfmTransformCmd panel(parent);
    panel.move(topLeft);
    int result = RunModal(panel);
    // The close icon rejects with 0.
    if (result != TfmTransformCmd::ResultOk && result != TfmTransformCmd::ResultNo &&
        result != TfmTransformCmd::ResultYes)
        result = TfmTransformCmd::ResultCancel;
    // Any other result leaves the caller's id as it was. The id is read here because the panel is
    // destroyed on return.
    if (result == TfmTransformCmd::ResultYes)
        selectedCommandId = panel.selectedCommandId;
    return result;
}

}  // namespace app
