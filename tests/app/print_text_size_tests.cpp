// Texts printed to a 1200-dpi PDF printer come out at the size the print
// preview shows them, also where their font is far larger than a font is
// realised at: the site sample's office names (scaled with the drawing)
// printed through the real main window and its print dialog, read back by
// poppler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

#include "app/dialogs/modal_runner.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/printer_dialogs.h"
#include "app_test_support.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/multiline_text.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/user_messages.h"
#include "support/canvas_text.h"

#ifdef SPE_MAKE_SAMPLES_PATH
namespace {

// The system lists no print queue: Qt's printer writes PDF.
class NoQueues : public TKvPrinter {
public:
    explicit NoQueues(QPrinter* printer) : TKvPrinter(printer) {}

protected:
    QStringList InstalledPrinters() const override { return {}; }
};

// Sets an environment variable for a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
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

// A text's place and width on the paper, millimetres from the paper's
// centre (x right, y down).
struct TPaperText {
    QString text;
    double x = 0, y = 0, width = 0;
    bool office = false;  // an office block's name
};

class PrintedTextSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(samples_.isValid() && home_.isValid());
        QProcess make;
        make.start(QStringLiteral(SPE_MAKE_SAMPLES_PATH), {samples_.path()});
        ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0);
        device_.setOutputFormat(QPrinter::PdfFormat);
        previousRunner_ = TKvPrinter::SetDialogRunner(nullptr);
        app::InstallPrinterDialogs();
        main_ = std::make_unique<Tmainfm>(nullptr, std::make_unique<NoQueues>(&device_));
        main_->resize(1000, 700);
        main_->show();
        ASSERT_NE(main_->OpenDrawingFile(samples_.filePath(QStringLiteral("施工平面图示例.pmt"))), nullptr);
    }
    void TearDown() override
    {
        messages_.SetAnswer(platform::MessageResult::No);
        main_.reset();
        TKvPrinter::SetDialogRunner(previousRunner_);
    }

    Tpmtgra& Drawing() { return *main_->ActiveDocument()->GetDrawing(); }

    // The print command, its print dialog accepted as it comes; the PDF.
    QString Print()
    {
        app::ScopedModalRunner modal([&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->show();
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->reject();
            });
            watch.start(20);
            print->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return print->result();
        });
        const QString pdf = home_.filePath(QStringLiteral("施工平面图示例.pdf"));
        QFile::remove(pdf);
        main_->RunCommand(QStringLiteral("print"));
        EXPECT_TRUE(QFile::exists(pdf));
        return pdf;
    }

    // The one-line texts without spaces (pdftotext's words), in the drawing
    // and in the office blocks, as the preview lays them out: its canvas is
    // a screen-resolution picture of the paper, the drawing at its scale.
    std::vector<TPaperText> PreviewedTexts()
    {
        const Tpmtgra& drawing = Drawing();
        const double scale = drawing.settings.ScaleInUse();
        platform::ImageCanvas canvas(1, 1, platform::kWhite, support::kScreenPixelsPerInch);
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, scale, scale, 0.0, 0.0, 0.0, 0.0);
        std::vector<TPaperText> texts;
        const auto add = [&](const CEntity& e, bool office) {
            const auto* text = dynamic_cast<const CMText*>(&e);
            if (!text || text->ClassTypeCode() != EtMText || text->lines.size() != 1 ||
                text->lines.front().contains(QLatin1Char(' ')))
                return;
            TTextLineBoxes boxes;
            text->LayoutLines(boxes, mode);
            const TTextLineBox& b = boxes.front();
            // Paper millimetres are drawing units over the scale.
            texts.push_back({text->lines.front(), (b.p1.x + b.p2.x) / 2 / scale, -(b.p1.y + b.p2.y) / 2 / scale,
                             b.p1.DistanceTo(b.p4) / scale, office});
        };
        for (const auto& e : drawing.Entities()) {
            add(*e, false);
            if (const auto* office = dynamic_cast<const CZuhe*>(e.get()); office && office->name == QStringLiteral("办公室"))
                for (const auto& member : office->members)
                    add(*member, true);
        }
        return texts;
    }

    // The words in the PDF, about the page's centre.
    static std::vector<TPaperText> PrintedWords(const QString& pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(60000));
        const QString html = QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")).match(html);
        EXPECT_TRUE(page.hasMatch());
        const double cx = page.captured(1).toDouble() / 2, cy = page.captured(2).toDouble() / 2;
        const double mm = 25.4 / 72;
        std::vector<TPaperText> words;
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
            const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
            words.push_back({m.captured(5), ((x0 + x1) / 2 - cx) * mm, ((y0 + y1) / 2 - cy) * mm, (x1 - x0) * mm});
        }
        return words;
    }

    // Each previewed text printed where the preview shows it and as wide,
    // within 5 %.
    static void ExpectPrintedAsPreviewed(const std::vector<TPaperText>& previewed,
                                         const std::vector<TPaperText>& printed)
    {
        for (const TPaperText& text : previewed) {
            SCOPED_TRACE(testing::Message() << text.text.toStdString() << " at " << text.x << ", " << text.y
                                            << " mm, " << text.width << " mm wide");
            const TPaperText* match = nullptr;
            for (const TPaperText& word : printed)
                if (word.text == text.text && std::hypot(word.x - text.x, word.y - text.y) < 1.5)
                    match = &word;
            ASSERT_NE(match, nullptr) << "not printed there";
            EXPECT_NEAR(match->width, text.width, text.width * 0.05);
        }
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir samples_;
    QTemporaryDir home_;
    ScopedVariable home_env_{"HOME", home_.path().toUtf8()};
    ScopedVariable config_env_{"XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8()};
    QPrinter device_{QPrinter::HighResolution};
    TKvPrinter::DialogRunner previousRunner_;
    platform::MessageRecorder messages_{platform::MessageResult::No};
    std::unique_ptr<Tmainfm> main_;
};

// The names' font (3,543 points, scaled with the drawing) is far beyond
// the largest font realised at 1200 dpi (491 points): printed, each name
// stands where the preview shows it and as wide, within 5 %, at the
// sample's 1:500 and at 1:2000.
TEST_F(PrintedTextSize, TheSitePlansOfficeNamesPrintAtTheSizeThePreviewShows)
{
    for (const double scale : {500.0, 2000.0}) {
        SCOPED_TRACE(testing::Message() << "1:" << scale);
        Drawing().settings.drawingScale = scale;
        std::vector<TPaperText> names = PreviewedTexts();
        std::erase_if(names, [](const TPaperText& t) { return !t.office; });
        ASSERT_EQ(names.size(), 2u);
        for (const TPaperText& name : names)
            ASSERT_GT(name.width, 1.5);
        ExpectPrintedAsPreviewed(names, PrintedWords(Print()));
        ASSERT_EQ(device_.resolution(), 1200);
    }
}

// So is every other one-line text of the sample, on paper or scaled with
// the drawing.
TEST_F(PrintedTextSize, TheSitePlansTextsPrintAtTheSizeThePreviewShows)
{
    std::vector<TPaperText> texts = PreviewedTexts();
    std::erase_if(texts, [](const TPaperText& t) { return t.office; });
    ASSERT_GE(texts.size(), 5u);
    ExpectPrintedAsPreviewed(texts, PrintedWords(Print()));
}

}  // namespace
#endif
