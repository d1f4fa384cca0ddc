// The platform's print and page-setup dialogs for the printer wrapper, which
// lives below the widget layer and reaches them through its dialog runner.
#pragma once

#include "document/printer.h"

class QPrinter;
class QWidget;

namespace app {

// Runs QPrintDialog or QPageSetupDialog modally on the printer.
TKvPrinter::DialogResult RunPrinterDialog(QPrinter& printer, TKvPrinter::Dialog dialog,
                                          QWidget* parent);

// Makes every TKvPrinter run its dialogs through RunPrinterDialog; called
// once by the shell at start.
void InstallPrinterDialogs();

}  // namespace app
