#include "app/dialogs/modal_runner.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace app {

namespace {
TModalRunner& Runner()
{
    static TModalRunner runner;
    return runner;
}
constexpr int kLongestHoldMs = 3000;

// Lets the release (and moves) through, so every widget learns the press is
// over, and holds back input that could start anything meanwhile.
class TReleaseWait final : public QObject {
public:
    explicit TReleaseWait(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The application's button state already counts this release.
            if (QGuiApplication::mouseButtons() == Qt::NoButton)
                QTimer::singleShot(0, &loop_, &QEventLoop::quit);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    QEventLoop& loop_;
};
}  // namespace

void WaitForPointerRelease()
{
    if (!qApp || QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    QEventLoop loop;
    TReleaseWait wait(loop);
    qApp->installEventFilter(&wait);
    QTimer::singleShot(kLongestHoldMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    qApp->removeEventFilter(&wait);
}

int RunModal(QDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    WaitForPointerRelease();
    return dialog.exec();
}

TModalRunner SetModalRunner(TModalRunner runner)
{
    TModalRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

}  // namespace app
