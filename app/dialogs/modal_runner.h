// Every modal sub-dialog the property dialogs open (colour, font, style
// chooser) runs through one call, so tests can answer it through its
// widgets instead of an event loop waiting for a user.
#pragma once

#include <functional>

class QDialog;

namespace app {

using TModalRunner = std::function<int(QDialog&)>;

// The dialog's result: QDialog::exec() unless a runner is installed.
int RunModal(QDialog& dialog);
// Installs a runner (empty: exec again) and returns the previous one.
TModalRunner SetModalRunner(TModalRunner runner);

// Installs a runner for a scope.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(TModalRunner runner) : previous_(SetModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { SetModalRunner(std::move(previous_)); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    TModalRunner previous_;
};

}  // namespace app
