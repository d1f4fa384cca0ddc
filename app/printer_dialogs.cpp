#include "app/printer_dialogs.h"

#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace app {

TKvPrinter::DialogResult RunPrinterDialog(QPrinter& printer, TKvPrinter::Dialog dialog,
                                          QWidget* parent)
{
    int result;
    if (dialog == TKvPrinter::Dialog::Print) {
        QPrintDialog box(&printer, parent);
        result = box.exec();
    } else {
        QPageSetupDialog box(&printer, parent);
        result = box.exec();
    }
    return result == QDialog::Accepted ? TKvPrinter::DialogResult::Accepted
                                       : TKvPrinter::DialogResult::Cancelled;
}

void InstallPrinterDialogs()
{
    TKvPrinter::SetDialogRunner(&RunPrinterDialog);
}

}  // namespace app
