// Message boxes of the running program: platform::ShowMessage requests shown
// as modal QMessageBoxes over the active window.
#pragma once

#include "platform/user_messages.h"

class QMessageBox;
class QWidget;

namespace app {

// The message box a request asks for, not yet shown; an empty caption takes
// the application's display name.
QMessageBox* NewMessageBox(const platform::MessageRequest& request, QWidget* parent);
platform::MessageResult ShowMessageBox(const platform::MessageRequest& request);

// Installs ShowMessageBox as the message handler; the shell calls it once.
void InstallMessageBoxes();

}  // namespace app
