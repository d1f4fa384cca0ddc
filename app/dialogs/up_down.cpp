/*
 * Steps the whole number in a line edit from two auto-repeating arrow buttons or from the edit's
 * own Up and Down keys. Both routes end in Step, which starts from the typed number and hands the
 * sum to SetPosition to be stored and written back. Associate watches the edit through an event
 * filter and adopts its number without touching the text.
 */
#include "app/dialogs/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "support/number_text.h"

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("up"));
    up_->setArrowType(Qt::UpArrow);
    up_->setAutoRepeat(true);
    up_->setFocusPolicy(Qt::NoFocus);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("down"));
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    down_->setFocusPolicy(Qt::NoFocus);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::Associate(QLineEdit* edit)
{
    // The former edit must stop sending its keys here.
    if (edit_)
        edit_->removeEventFilter(this);
    edit_ = edit;
    if (!edit_)
        return;
    edit_->installEventFilter(this);
    bool ok = false;
    const int value = support::TextToInt(edit_->text(), &ok);
    if (ok)
        position_ = std::clamp(value, min_, max_);
}

void TUpDown::SetRange(int min, int max)
{
    // Bounds given in reverse order are swapped, since std::clamp needs min not above max.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    if (edit_)
        edit_->setText(support::IntToUString(position_));
}

void TUpDown::Step(int delta)
{
    // A typed number counts even outside the range: with 0 to 100, a typed 150 steps to 100 either
    // way.
    int from = position_;
    if (edit_) {
        bool ok = false;
        const int typed = support::TextToInt(edit_->text(), &ok);
        if (ok)
            from = typed;
    }
    // 64-bit so a typed extreme does not wrap.
    SetPosition(int(std::clamp<long long>((long long)from + delta, min_, max_)));
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the edit does not act on the key too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event)
{
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: height 21 splits into 10 and 11.
    down_->setGeometry(0, half, width(), height() - half);
    QWidget::resizeEvent(event);
}
