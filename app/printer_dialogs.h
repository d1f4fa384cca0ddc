// The platform's print and page-setup dialogs for the printer wrapper, which
// lives below the widget layer and reaches them through its dialog runner.
#pragma once

#include "document/printer.h"

class QPrinter;
class QWidget;

namespace app {

// Runs QPrintDialog or QPageSetupDialog modally on the printer, through the
// modal runner (tests answer them there).
TKvPrinter::DialogResult RunPrinterDialog(QPrinter& printer, TKvPrinter::Dialog dialog,
                                          QWidget* parent);

// The file the print dialog offers for a drawing printed to PDF: the
// drawing's name with ".pdf", in the folder of the last PDF written, else
// the user's documents folder, else the home folder.
QString SuggestedPdfPath(const QString& caption, const QString& previousFile);

// Makes every TKvPrinter run its dialogs through RunPrinterDialog; called
// once by the shell at start.
void InstallPrinterDialogs();

}  // namespace app
