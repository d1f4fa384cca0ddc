/*
 * Keeps one runner for the whole process, so an installed runner answers each later RunModal call
 * until another one replaces it.
 */
#include "app/dialogs/modal_runner.h"

#include <QDialog>

namespace app {

namespace {
TModalRunner& Runner()
{
    static TModalRunner runner;
    return runner;
}
}  // namespace

int RunModal(QDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

TModalRunner SetModalRunner(TModalRunner runner)
{
    TModalRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

}  // namespace app
