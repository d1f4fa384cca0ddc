// Printing on a machine whose only printer is Qt's PDF printer: the sample
// site plan opened in the real main window, the print command run there, the
// app's own print dialog answered with its defaults, and the PDF read back
// by poppler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/dialogs/drawing_settings_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/page_setup_dialog.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/printer_dialogs.h"
#include "app_test_support.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "pdf_pages.h"
#include "pixel_probes.h"
#include "platform/user_messages.h"
#include "scripted_printer.h"

#ifdef SPE_MAKE_SAMPLES_PATH
namespace {

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class PrintToPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(samples_.isValid() && home_.isValid());
        QProcess make;
        make.start(QStringLiteral(SPE_MAKE_SAMPLES_PATH), {samples_.path()});
        ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0);
        sample_ = samples_.filePath(QStringLiteral("施工平面图示例.pmt"));
        ASSERT_TRUE(QFile::exists(sample_));

        // A machine without print queues: Qt's printer writes PDF, with the
        // margins and paper it starts with.
        device_.setOutputFormat(QPrinter::PdfFormat);
        device_.setPageSize(QPageSize(QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Portrait);
        previousRunner_ = TKvPrinter::SetDialogRunner(nullptr);
        app::InstallPrinterDialogs();

        main_ = std::make_unique<Tmainfm>(nullptr, std::make_unique<NoPrintQueues>(&device_));
        main_->resize(1000, 700);
        main_->show();
        ASSERT_NE(main_->OpenDrawingFile(sample_), nullptr);
    }
    void TearDown() override
    {
        messages_.SetAnswer(platform::MessageResult::No);
        main_.reset();
        TKvPrinter::SetDialogRunner(previousRunner_);
    }

    // Presses the print dialog's default button. A question the dialog asks
    // itself (a missing file name, say) is recorded and closed, not waited
    // for.
    int PrintWithDefaults(QPrintDialog& dialog)
    {
        dialog.show();
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        EXPECT_NE(buttons, nullptr);
        if (!buttons || !buttons->button(QDialogButtonBox::Ok))
            return int(QDialog::Rejected);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked_ << box->text();
                box->reject();
            }
        });
        watch.start(20);
        buttons->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const platform::MessageRequest& request : messages_.Messages())
            texts << request.text;
        return texts;
    }

    // The print command with one print dialog, answered with its defaults,
    // asking and saying nothing else; the pdfinfo of the file it writes,
    // which must hold one page of width x height mm (whole points).
    QString PrintOnOnePage(QStringList& dialogs, double widthMm, double heightMm)
    {
        dialogs.clear();
        main_->RunCommand(QStringLiteral("print"));
        EXPECT_EQ(dialogs, QStringList{QStringLiteral("QPrintDialog")});
        EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u' ').toStdString();
        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(u' ').toStdString();

        // The default answer: the drawing's name in the home folder.
        const QString pdf = home_.filePath(QStringLiteral("施工平面图示例.pdf"));
        apptest::ExpectOnePdfPage(pdf, widthMm, heightMm);
        return pdf;
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir samples_;
    QTemporaryDir home_;
    // The print dialog offers a file in the user's folders.
    ScopedEnv home_env_{"HOME", home_.path().toUtf8()};
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8()};
    QString sample_;
    QStringList asked_;
    QPrinter device_{QPrinter::HighResolution};
    TKvPrinter::DialogRunner previousRunner_;
    platform::MessageRecorder messages_{platform::MessageResult::No};
    std::unique_ptr<Tmainfm> main_;
};

TEST_F(PrintToPdfTest, TheSitePlanPrintsOnLandscapeA4WithTheWholeFrame)
{
    // Every modal dialog is recorded; a print dialog is answered with its
    // default (its print button), anything else cancelled.
    QStringList dialogs;
    app::ScopedModalRunner modal([&](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        return print ? PrintWithDefaults(*print) : int(QDialog::Rejected);
    });

    // A4 landscape: 297 x 210 mm.
    const QString pdf = PrintOnOnePage(dialogs, 297, 210);
    ASSERT_TRUE(QFile::exists(pdf));

    // The frame whole on the page: each of its four sides is inked where
    // the drawing puts it, the sheet centre on the page centre.
    const QString prefix = home_.filePath(QStringLiteral("page"));
    apptest::RunPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"),
                                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    const Tpmtgra& drawing = *main_->ActiveDocument()->GetDrawing();
    const TDrawingSettings& s = drawing.settings;
    auto px = [](double mm) { return int(std::lround(mm / 25.4 * 50)); };
    const double cx = 297 / 2.0, cy = 210 / 2.0;
    const int left = px(cx - drawing.pageWidth / 2 + s.marginLeft);
    const int right = px(cx + drawing.pageWidth / 2 - s.marginRight);
    const int top = px(cy - drawing.pageHeight / 2 + s.marginTop);
    const int bottom = px(cy + drawing.pageHeight / 2 - s.marginBottom);
    ASSERT_GT(left, 2);
    ASSERT_LT(right, page.width() - 3);
    ASSERT_GT(top, 2);
    ASSERT_LT(bottom, page.height() - 3);
    auto dark = [](QRgb p) { return qGray(p) < 160; };
    struct Side {
        const char* name;
        QRect probe;
    };
    // Probes a third of the way along each side, clear of the title block.
    const Side sides[] = {
        {"left", QRect(left - 2, top + (bottom - top) / 3, 5, 1)},
        {"right", QRect(right - 2, top + (bottom - top) / 3, 5, 1)},
        {"top", QRect(left + (right - left) / 3, top - 2, 1, 5)},
        {"bottom", QRect(left + (right - left) / 3, bottom - 2, 1, 5)},
    };
    for (const Side& side : sides)
        EXPECT_GT(pixelprobes::CountWhere(page, dark, side.probe), 0) << side.name;
    // Nothing runs off the paper: its edges are blank, and nothing lies
    // right of the frame.
    const int w = page.width(), h = page.height();
    for (const QRect& edge : {QRect(0, 0, w, 2), QRect(0, h - 2, w, 2), QRect(0, 0, 2, h), QRect(w - 2, 0, 2, h)})
        EXPECT_EQ(pixelprobes::CountWhere(page, dark, edge), 0) << edge.x() << "," << edge.y();
    EXPECT_EQ(pixelprobes::CountWhere(page, dark, QRect(right + 3, 0, w - right - 3, h)), 0);

    // The drawing's page settings went to the printer.
    EXPECT_EQ(device_.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(device_.pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(PrintToPdfTest, AnA1LandscapeDrawingPrintsOnOneA1PageAfterOneDialog)
{
    // The drawing settings' page setup picks A1 landscape: a paper without
    // a Windows number, stored with id -1.
    QStringList dialogs;
    app::ScopedModalRunner modal([&](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        if (auto* page = qobject_cast<TfmPrtdevSet*>(&dialog)) {
            page->show();
            page->findChild<QComboBox*>(QStringLiteral("cbbPageSize"))->setCurrentText(QStringLiteral("A1"));
            page->findChild<QRadioButton*>(QStringLiteral("rbLandscape"))->click();
            page->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return page->result();
        }
        if (auto* settings = qobject_cast<Tsetpmtgrafm*>(&dialog)) {
            settings->show();
            settings->findChild<QPushButton*>(QStringLiteral("btnpageset"))->click();
            EXPECT_EQ(settings->Edit("editpmtwidth")->text(), QStringLiteral("841.00"));
            EXPECT_EQ(settings->Edit("editpmtheight")->text(), QStringLiteral("594.00"));
            settings->okbut()->click();
            return settings->result();
        }
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        return print ? PrintWithDefaults(*print) : int(QDialog::Rejected);
    });
    main_->RunCommand(QStringLiteral("drawingsettings"));
    const Tpmtgra& drawing = *main_->ActiveDocument()->GetDrawing();
    ASSERT_EQ(drawing.GetPrintDevMode(), (KvPrintDevMode{-1, 1, QStringLiteral("A1")}));
    EXPECT_EQ(drawing.pageWidth, 841.0);
    EXPECT_EQ(drawing.pageHeight, 594.0);

    // 841 x 594 mm; the file holds whole points.
    PrintOnOnePage(dialogs, 841, 594);
    EXPECT_EQ(device_.pageLayout().pageSize().id(), QPageSize::A1);
    EXPECT_EQ(device_.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PrintToPdfTest, CancellingTheOnePrintDialogWritesNothing)
{
    int shown = 0;
    app::ScopedModalRunner modal([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    main_->RunCommand(QStringLiteral("print"));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages_.Messages().empty());
    EXPECT_FALSE(QFile::exists(home_.filePath(QStringLiteral("施工平面图示例.pdf"))));
}

}  // namespace
#endif
