// Thin wrapper of the application's printer: moves a drawing's page settings
// into and out of the printer, lists its papers and tells the page size.
//
// Paper ids are Windows paper numbers (9 A4, 8 A3, ...), translated through
// QPageSize. Where the system has no print queue, Qt's PDF printer is the
// installed printer, as a print-to-file printer always is on the platform
// this stands in for. Without a printer object sizes come from a fixed
// table.
#pragma once

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "document/page_settings.h"

class QPrinter;
class QWidget;

class TKvPrinter {
public:
    enum class Dialog { Print, PageSetup };
    enum class DialogResult { Accepted, Cancelled, Failed };
    // Why the last PreparePrinter or ApplyDevMode call failed.
    enum class Failure {
        None,
        NoPrinterInstalled,
        PrinterNotAnswering,
        OrientationRejected,
        NoPaper,
        UnknownPaper,
        PaperRejected,
    };

    explicit TKvPrinter(QPrinter* printer = nullptr);
    virtual ~TKvPrinter();
    TKvPrinter(const TKvPrinter&) = delete;
    TKvPrinter& operator=(const TKvPrinter&) = delete;

    // Binds the wrapper to the application's shared printer.
    void GetPrinter();
    QPrinter* Printer() const { return printer_; }

    // Pixels per inch and the printable area's offset from the paper edge,
    // in printer pixels. False when the printer does not answer.
    bool GetPrinterCaps(int& dpiX, int& dpiY, int& offsetX, int& offsetY) const;
    // Warns "未安装打印机！" when no printer is installed.
    bool HasPrinter();
    // The same question without the warning.
    bool HasInstalledPrinter() const { return !AvailablePrinters().isEmpty(); }
    // The print queues, or the PDF printer's name when there are none and
    // the bound printer writes PDF.
    QStringList AvailablePrinters() const;
    // HasPrinter, then ApplyDevMode; false only when there is no printer.
    // A paper that could not be applied shows in LastFailure()/LastError().
    bool PreparePrinter(KvPrintDevMode& mode);
    bool ChoosePrinter(KvPrintDevMode& mode, bool showSetup);
    void ReadDevMode(KvPrintDevMode& mode) const;
    // Orientation first, then the paper; an orientation outside 0/1 leaves
    // the printer's. A paper id of -1 applies the paper by name where the
    // printer takes that name (a PDF printer takes any size); otherwise, or
    // for an id the platform does not know, the printer's paper stays and
    // the call fails.
    bool ApplyDevMode(KvPrintDevMode& mode);
    // The printer's printable area, exact millimetres for a named paper;
    // without a printer the table by name, swapped for landscape.
    void GetPaperSizeMm(KvPrintDevMode mode, double& width, double& height) const;
    // The printable area the printer gives for these settings, as printing
    // applies them, with the printer and LastFailure() left as they were.
    // A paper the printer cannot take gives its own paper, as it prints.
    // Without a printer the table, as GetPaperSizeMm.
    void PaperSizeForSettingsMm(const KvPrintDevMode& mode, double& width, double& height);

    int GetPaperCount() const;
    QStringList GetPaperNames() const;
    std::vector<int> GetPaperIds() const;
    // Trimmed, case-sensitive compare; -1 when not found.
    int FindPaperId(const QString& name) const;

    Failure LastFailure() const { return failure_; }
    const QString& LastError() const { return error_; }

    // The print and page-setup dialogs are widgets: the app installs the
    // function that runs them; parent is the window to centre on, or null.
    using DialogRunner = std::function<DialogResult(QPrinter& printer, Dialog dialog, QWidget* parent)>;
    // Installs the runner for every wrapper and returns the previous one.
    static DialogRunner SetDialogRunner(DialogRunner runner);

    // Runs the print or page-setup dialog on the printer through the
    // installed runner; Failed without a runner or a printer.
    virtual DialogResult RunDialog(Dialog dialog, QWidget* parent = nullptr);

protected:
    // Names of the installed print queues.
    virtual QStringList InstalledPrinters() const;

private:
    bool Answers() const;
    bool Fail(Failure failure, const QString& text);
    void ClearFailure();

    QPrinter* printer_ = nullptr;
    Failure failure_ = Failure::None;
    QString error_;
};

// The paper a name stands for among a print queue's papers (trimmed, exact):
// one of page setup's common papers is the queue's paper of its size, under
// whatever name the queue gives it; any other name, the queue's paper of that
// name. None when the queue has neither.
std::optional<QPageSize> QueuePaperByName(const QList<QPageSize>& papers, const QString& name);

// Size of a paper by name when no printer answers, portrait, in millimetres;
// names outside the table give A4.
void paperSizeFallback(const QString& paperName, double& width, double& height);

// The application's one printer, created on first use (a QApplication must
// exist), and the wrapper bound to it.
QPrinter& SharedPrinter();
TKvPrinter& KvPrinter();
