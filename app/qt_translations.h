// Qt's own dialogs (file, print, colour, font, message-box buttons) speak
// the program's language: Chinese, whatever the system locale.
#pragma once

#include <QString>

namespace app {

// Loads Qt's Chinese translation from `folder` (Qt's translations folder
// when empty) into the application; false, quietly, when it is missing.
// Calling it again replaces the translation loaded before.
bool InstallQtTranslations(const QString& folder = QString());
// Takes the loaded translation out again (tests).
void RemoveQtTranslations();

}  // namespace app
