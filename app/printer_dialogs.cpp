#include "app/printer_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "app/dialogs/modal_runner.h"

namespace app {

TKvPrinter::DialogResult RunPrinterDialog(QPrinter& printer, TKvPrinter::Dialog dialog,
                                          QWidget* parent)
{
    int result;
    if (dialog == TKvPrinter::Dialog::Print) {
        QPrintDialog box(&printer, parent);
        result = RunModal(box);
    } else {
        QPageSetupDialog box(&printer, parent);
        result = RunModal(box);
    }
    return result == QDialog::Accepted ? TKvPrinter::DialogResult::Accepted
                                       : TKvPrinter::DialogResult::Cancelled;
}

QString SuggestedPdfPath(const QString& caption, const QString& previousFile)
{
    QString folder;
    if (!previousFile.isEmpty() && QFileInfo(previousFile).absoluteDir().exists())
        folder = QFileInfo(previousFile).absolutePath();
    if (folder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        folder = !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    }
    QString name = QFileInfo(caption).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("print");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void InstallPrinterDialogs()
{
    TKvPrinter::SetDialogRunner(&RunPrinterDialog);
}

}  // namespace app
