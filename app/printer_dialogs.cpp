#include "app/printer_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/dialogs/modal_runner.h"

namespace app {

namespace {

// The paper a print queue starts on; none for a file.
QPageSize QueueDefaultPaper(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return QPageSize();
    return QPrinterInfo(printer).defaultPageSize();
}

}  // namespace

TKvPrinter::DialogResult RunPrinterDialog(QPrinter& printer, TKvPrinter::Dialog dialog,
                                          QWidget* parent)
{
    int result;
    if (dialog == TKvPrinter::Dialog::Print) {
        // Qt's print dialog puts a print queue's default paper in place of
        // the one the printer holds (the drawing's) and hands it back on OK,
        // also when another printer is picked: that paper goes back. A paper
        // picked in the dialog that is not a queue's default stays.
        const QPageSize held = printer.pageLayout().pageSize();
        const QPageSize defaultBefore = QueueDefaultPaper(printer);
        QPrintDialog box(&printer, parent);
        result = RunModal(box);
        if (result == QDialog::Accepted) {
            const QPageSize given = printer.pageLayout().pageSize();
            const QPageSize defaultAfter = QueueDefaultPaper(printer);
            const auto isDefault = [&given](const QPageSize& paper) {
                return paper.isValid() && given.isEquivalentTo(paper);
            };
            if (!given.isEquivalentTo(held) && (isDefault(defaultBefore) || isDefault(defaultAfter)))
                printer.setPageSize(held);
        }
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
