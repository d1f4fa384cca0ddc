// A printer wrapper with a scripted printer list and dialogs, and a fixture
// around a PDF printer, shared by the printer and page-setup tests.
#pragma once

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include "document/printer.h"
#include "platform/user_messages.h"

// Readable failures.
inline void PrintTo(const KvPrintDevMode& mode, std::ostream* os)
{
    *os << "{" << mode.paperId << ", " << mode.orientation << ", \"" << mode.paperName.toStdString()
        << "\"}";
}

// The platform's own name of the Letter paper.
inline const QString kLetter = QPageSize::name(QPageSize::Letter);

inline KvPrintDevMode Mode(int paperId, int orientation, const QString& name)
{
    KvPrintDevMode mode;
    mode.Set(paperId, orientation, name);
    return mode;
}

// A wrapper whose installed-printer list and dialogs are scripted.
class ScriptedPrinter : public TKvPrinter {
public:
    using Answer = std::function<DialogResult(QPrinter*, Dialog)>;

    explicit ScriptedPrinter(QPrinter* printer, QStringList installed = {})
        : TKvPrinter(printer), installed_(std::move(installed))
    {
    }

    DialogResult RunDialog(Dialog dialog, QWidget*) override
    {
        dialogs.push_back(dialog);
        return answer ? answer(Printer(), dialog) : DialogResult::Cancelled;
    }

    std::vector<Dialog> dialogs;
    Answer answer;

protected:
    QStringList InstalledPrinters() const override { return installed_; }

private:
    QStringList installed_;
};

// The system lists no print queue, whatever this machine has.
class NoPrintQueues : public TKvPrinter {
public:
    explicit NoPrintQueues(QPrinter* printer) : TKvPrinter(printer) {}

protected:
    QStringList InstalledPrinters() const override { return {}; }
};

// A PDF printer writing to a file: a printer that answers on any machine.
class FilePrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(dir_.filePath(QStringLiteral("out.pdf")));
        printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setPageOrientation(QPageLayout::Portrait);
    }

    QPageSize::PageSizeId PaperOnPrinter() const { return printer_.pageLayout().pageSize().id(); }
    QPageLayout::Orientation OrientationOnPrinter() const { return printer_.pageLayout().orientation(); }

    QTemporaryDir dir_;
    QPrinter printer_{QPrinter::HighResolution};
    platform::MessageRecorder messages_;
};
