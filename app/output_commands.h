// The output commands of the main window: picture export, the selection as
// a picture on the clipboard, print preview and printing (the printing
// members of Tmainfm live in output_commands.cpp as well).
#pragma once

#include <QString>

namespace app {

// The export dialog's filters, the bmp one first chosen.
inline const QString kPictureFilters =
    QStringLiteral("wmf (*.wmf);;emf (*.emf);;bmp (*.bmp);;jpg (*.jpg)");

// Registers saveemf, copytobmp, preview and print.
void RegisterOutputCommands();

}  // namespace app
