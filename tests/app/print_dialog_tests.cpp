// Page setup, preview and printing through the real main window with every
// dialog in its own nested loop, Qt's print dialog included, answered from a
// timer as a user would; the printer is Qt's PDF printer or a print queue of
// a print server of the test's own, and poppler reads what they were given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/dialogs/drawing_settings_dialog.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/page_setup_dialog.h"
#include "app/print_preview.h"
#include "app/printer_dialogs.h"
#include "app_test_support.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "pdf_pages.h"
#include "pixel_probes.h"
#include "platform/user_messages.h"
#include "scripted_printer.h"

namespace {

// Runs a piece of a user's answer from the event loop, after the timer
// that found the dialog has returned: a click that opens another dialog
// then runs its nested loop as the user's click would.
void Later(QObject* context, std::function<void()> action)
{
    QTimer::singleShot(0, context, std::move(action));
}

void ClickLater(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    Later(button, [button] { button->click(); });
}

// Watches for the modal dialog on top and hands it to the answer each time
// it comes on top (visit 1, and again after a dialog it opened has closed).
// A dialog left open for seconds is cancelled and noted, so a fault never
// hangs the test.
class ModalAnswers : public QObject {
public:
    using Answer = std::function<void(QDialog& dialog, int visit)>;

    explicit ModalAnswers(Answer answer) : answer_(std::move(answer))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(10);
    }

    // Class names of the dialogs as they came on top, in order, and of
    // those left open.
    QStringList shown;
    QStringList stuck;
    std::string Shown() const { return shown.join(u' ').toStdString(); }

private:
    void Look()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (dialog != top_) {
            top_ = dialog;
            since_.start();
            int visit = 1;
            for (auto& [seen, visits] : visits_)
                if (seen == dialog)
                    visit = ++visits;
            if (visit == 1)
                visits_.emplace_back(dialog, 1);
            shown << QString::fromLatin1(dialog->metaObject()->className());
            answer_(*dialog, visit);
            return;
        }
        if (since_.elapsed() > 5000) {
            stuck << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    }

    Answer answer_;
    QTimer timer_;
    QPointer<QDialog> top_;
    QElapsedTimer since_;
    std::vector<std::pair<QPointer<QDialog>, int>> visits_;
};

struct Paper {
    const char* name;
    double width, height;  // portrait, millimetres
};

// The common papers of page setup; B4 is the printer's B4 (the paper id it
// stores), B5 the size the paper table gives.
constexpr Paper kPageSetupPapers[] = {
    {"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594}, {"A3", 297, 420}, {"A4", 210, 297},
    {"A5", 148, 210},  {"A6", 105, 148}, {"B4", 250, 353}, {"B5", 182, 257},
};

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid() && files_.isValid());
        SetUpPrinter();
        previousRunner_ = TKvPrinter::SetDialogRunner(nullptr);
        app::InstallPrinterDialogs();
        main_ = std::make_unique<Tmainfm>(nullptr, MakeWrapper());
        main_->resize(1000, 700);
        main_->show();
        // What the start says once the window is up (this data folder has
        // no symbol library) is not the test's.
        QCoreApplication::processEvents();
        messages_.Clear();
        main_->FileNew1Execute();
        ASSERT_NE(main_->ActiveDocument(), nullptr);
    }
    void TearDown() override
    {
        messages_.SetAnswer(platform::MessageResult::No);
        main_.reset();
        TKvPrinter::SetDialogRunner(previousRunner_);
    }

    // Qt's PDF printer on A4 portrait, standing in for the print queues.
    virtual void SetUpPrinter()
    {
        device_.setOutputFormat(QPrinter::PdfFormat);
        device_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        device_.setPageSize(QPageSize(QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Portrait);
        // The file of a print before: the next one is offered in its folder.
        device_.setOutputFileName(files_.filePath(QStringLiteral("before.pdf")));
    }
    virtual std::unique_ptr<TKvPrinter> MakeWrapper() { return std::make_unique<NoPrintQueues>(&device_); }

    Tpmtgra& Drawing() const { return *main_->ActiveDocument()->GetDrawing(); }

    // The file the print dialog offers: the drawing's name in the folder of
    // the print before.
    QString Pdf() const
    {
        return app::SuggestedPdfPath(main_->ActiveDocument()->windowTitle(), files_.filePath(QStringLiteral("x.pdf")));
    }

    // Page setup's answer: the paper from its list and the orientation.
    static void PickPaper(QDialog& dialog, const QString& paper, int orientation)
    {
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbPageSize"));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(paper);
        ASSERT_GE(index, 0) << paper.toStdString();
        combo->setCurrentIndex(index);
        dialog.findChild<QRadioButton*>(orientation ? QStringLiteral("rbLandscape") : QStringLiteral("rbPortrait"))
            ->click();
        ClickLater(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")));
    }

    // 总图设置, 页面设置 with the paper and orientation, 确定 in both.
    // In: the drawing settings dialog on top.
    static void SetPaperInSettings(QDialog& dialog, int visit, const QString& paper, int orientation)
    {
        if (qobject_cast<TfmPrtdevSet*>(&dialog)) {
            PickPaper(dialog, paper, orientation);
        } else if (auto* settings = qobject_cast<Tsetpmtgrafm*>(&dialog)) {
            // First the page setup, then, back on top, its 确定.
            ClickLater(visit == 1 ? settings->findChild<QPushButton*>(QStringLiteral("btnpageset")) : settings->okbut());
        } else {
            dialog.reject();
        }
    }

    // The print dialog answered as it comes: Return where the focus is.
    static void PressReturn(QDialog& dialog)
    {
        QPointer<QDialog> guard(&dialog);
        Later(&dialog, [guard] {
            if (!guard)
                return;
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && guard->isAncestorOf(focus) ? focus : guard.data(), Qt::Key_Return);
        });
    }

    // 总图设置, its 页面设置 with the paper and orientation, 确定 in both.
    void SetPaper(const QString& paper, int orientation)
    {
        ModalAnswers settings(
            [&](QDialog& dialog, int visit) { SetPaperInSettings(dialog, visit, paper, orientation); });
        main_->RunCommand(QStringLiteral("drawingsettings"));
        ASSERT_EQ(settings.Shown(), "Tsetpmtgrafm TfmPrtdevSet Tsetpmtgrafm");
        ASSERT_EQ(Drawing().GetPrintDevMode().paperName, paper);
        ASSERT_EQ(Drawing().GetPrintDevMode().orientation, orientation);
    }

    // 打印: one print dialog, accepted as it comes, and nothing asked besides.
    void Print()
    {
        ModalAnswers print([](QDialog& dialog, int visit) {
            if (qobject_cast<QPrintDialog*>(&dialog) && visit == 1)
                PressReturn(dialog);
            else
                dialog.reject();
        });
        main_->RunCommand(QStringLiteral("print"));
        EXPECT_EQ(print.Shown(), "QPrintDialog");
        EXPECT_TRUE(print.stuck.isEmpty()) << print.stuck.join(u' ').toStdString();
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir home_;
    QTemporaryDir files_;
    QPrinter device_{QPrinter::HighResolution};
    TKvPrinter::DialogRunner previousRunner_;
    platform::MessageRecorder messages_{platform::MessageResult::No};
    std::unique_ptr<Tmainfm> main_;
};

TEST_F(PrintDialogTest, EveryPaperOfPageSetupPrintsOnItsPaperThroughQtsPrintDialog)
{
    for (const Paper& paper : kPageSetupPapers) {
        for (int orientation : {0, 1}) {
            SCOPED_TRACE(std::string(paper.name) + (orientation ? " landscape" : " portrait"));
            ASSERT_NO_FATAL_FAILURE(SetPaper(QString::fromLatin1(paper.name), orientation));
            QFile::remove(Pdf());
            Print();
            const double w = orientation ? paper.height : paper.width;
            const double h = orientation ? paper.width : paper.height;
            apptest::ExpectOnePdfPage(Pdf(), w, h);
        }
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

bool Dark(QRgb rgb)
{
    return qGray(rgb) < 128;
}

// A3 drawing, page setup A1 横向: the preview is the A1 page with the frame
// on it, also after its own 总图设置 turns it to A3 纵向, and its 打印 prints
// the page it shows.
TEST_F(PrintDialogTest, ThePreviewShowsTheDrawingsPaperAfterPageSetup)
{
    KvPrintDevMode a3;
    a3.Set(8, 1, QStringLiteral("A3"));
    Drawing().SetPrintDevMode(a3);
    Drawing().pageWidth = 420;
    Drawing().pageHeight = 297;
    ASSERT_NO_FATAL_FAILURE(SetPaper(QStringLiteral("A1"), 1));
    ASSERT_EQ(Drawing().pageWidth, 841.0);
    ASSERT_EQ(Drawing().pageHeight, 594.0);

    struct Look {
        QSizeF mm;
        QSize bitmap;
        int frameLeft = 0, frameTop = 0;  // inked pixels of the frame's sides
        int inkedInView = 0;
    };
    std::vector<Look> looks;
    auto look = [&](Tpreviewfm& preview) {
        Look l;
        l.mm = QSizeF(preview.PageWidthMm(), preview.PageHeightMm());
        const QImage& page = preview.PageBitmap();
        l.bitmap = page.size();
        // The frame 20 mm from the left and 10 mm from the top of the sheet,
        // which fills the page.
        const int x = int(20 / 25.4 * 96), y = int(10 / 25.4 * 96);
        l.frameLeft = pixelprobes::CountWhere(page, Dark, QRect(x - 4, page.height() / 2, 9, 1));
        l.frameTop = pixelprobes::CountWhere(page, Dark, QRect(page.width() / 2, y - 4, 1, 9));
        l.inkedInView = pixelprobes::CountWhere(preview.ViewImage(), Dark, preview.PageRectInView());
        looks.push_back(l);
    };
    QFile::remove(Pdf());
    ModalAnswers answers([&](QDialog& dialog, int visit) {
        if (auto* preview = qobject_cast<Tpreviewfm*>(&dialog)) {
            look(*preview);
            // 总图设置 first, then 打印, then 退出.
            const char* next[] = {"tuxingsetbut", "btnprint", "quitbut"};
            ClickLater(preview->Button(next[std::min(visit, 3) - 1]));
        } else if (qobject_cast<QPrintDialog*>(&dialog)) {
            PressReturn(dialog);
        } else {
            SetPaperInSettings(dialog, visit, QStringLiteral("A3"), 0);
        }
    });
    main_->RunCommand(QStringLiteral("preview"));
    EXPECT_EQ(answers.Shown(),
              "Tpreviewfm Tsetpmtgrafm TfmPrtdevSet Tsetpmtgrafm Tpreviewfm QPrintDialog Tpreviewfm");
    EXPECT_TRUE(answers.stuck.isEmpty()) << answers.stuck.join(u' ').toStdString();
    ASSERT_EQ(looks.size(), 3u);
    const QSizeF pages[] = {{841, 594}, {297, 420}, {297, 420}};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(looks[i].mm.width(), pages[i].width(), 1e-6);
        EXPECT_NEAR(looks[i].mm.height(), pages[i].height(), 1e-6);
        EXPECT_EQ(looks[i].bitmap,
                  QSize(int(pages[i].width() / 25.4 * 96), int(pages[i].height() / 25.4 * 96)));
        EXPECT_GT(looks[i].frameLeft, 0);
        EXPECT_GT(looks[i].frameTop, 0);
        // The whole page fitted in the view shows the frame.
        EXPECT_GT(looks[i].inkedInView, 0);
    }
    EXPECT_EQ(Drawing().GetPrintDevMode().paperName, QStringLiteral("A3"));
    apptest::ExpectOnePdfPage(Pdf(), 297, 420);
    EXPECT_TRUE(messages_.Messages().empty());
}

// A drawing made for a paper this printer does not know (a form of another
// machine's printer, by number or only by name): the printer is there, so
// the one print dialog of the command comes up, and the page is the
// printer's paper in the drawing's orientation.
TEST_F(PrintDialogTest, APaperThePrinterDoesNotKnowPrintsOnItsPaperAfterOneDialog)
{
    struct Case {
        KvPrintDevMode mode;
        double widthMm, heightMm;
    };
    KvPrintDevMode byNumber, byName;
    byNumber.Set(257, 1, QStringLiteral("施工图纸"));
    byName.Set(-1, 0, QStringLiteral("自定义"));
    const Case cases[] = {{byNumber, 297, 210}, {byName, 210, 297}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.paperName.toStdString());
        device_.setPageSize(QPageSize(QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Portrait);
        Drawing().SetPrintDevMode(c.mode);
        QFile::remove(Pdf());
        Print();
        apptest::ExpectOnePdfPage(Pdf(), c.widthMm, c.heightMm);
        EXPECT_EQ(Drawing().GetPrintDevMode(), c.mode);
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

// ---------------------------------------------------------------------------
// A real print queue: a print server of the test's own (cupsd on a socket in
// a temporary folder) with one stopped queue that keeps each job's file. Its
// papers are named as the print system names a driverless printer's: JIS B5
// is "JIS B5", ISO B5 "Envelope B5", B4 the ISO size; US Letter is its
// default, and its pages have an unprintable border. Qt's printing reads the
// server once per process, so each test runs again in a child process
// pointed at the server.

constexpr char kQueueSpoolVariable[] = "KV_TEST_PRINT_QUEUE_SPOOL";
constexpr char kQueueName[] = "office";

struct QueuePaper {
    const char* key;
    const char* name;
    int width, height;  // points
};

constexpr QueuePaper kQueuePapers[] = {
    {"Letter", "US Letter", 612, 792}, {"A0", "A0", 2384, 3370},     {"A1", "A1", 1684, 2384},
    {"A2", "A2", 1191, 1684},          {"A3", "A3", 842, 1191},      {"A4", "A4", 595, 842},
    {"A5", "A5", 420, 595},            {"A6", "A6", 297, 420},       {"ISOB4", "B4", 709, 1001},
    {"B4", "JIS B4", 729, 1032},       {"B5", "JIS B5", 516, 729},   {"EnvISOB5", "Envelope B5", 499, 709},
};
constexpr int kQueueBorder = 12;  // points on each side

// The queue's printer description; it takes PDF as it comes.
QByteArray QueueDescription()
{
    QByteArray text =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"OFFICE.PPD\"\n"
        "*Manufacturer: \"Test\"\n*Product: \"(Office)\"\n*ModelName: \"Office\"\n"
        "*ShortNickName: \"Office\"\n*NickName: \"Office\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n"
        "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n";
    auto options = [&](const char* option, bool named) {
        text += QByteArray("*OpenUI *") + option + ": PickOne\n*OrderDependency: 10 AnySetup *" + option +
                "\n*Default" + option + ": Letter\n";
        for (const QueuePaper& paper : kQueuePapers) {
            text += QByteArray("*") + option + " " + paper.key + (named ? QByteArray("/") + paper.name : "") +
                    ": \"<</PageSize[" + QByteArray::number(paper.width) + " " + QByteArray::number(paper.height) +
                    "]>>setpagedevice\"\n";
        }
        text += QByteArray("*CloseUI: *") + option + "\n";
    };
    options("PageSize", true);
    options("PageRegion", true);
    text += "*DefaultImageableArea: Letter\n*DefaultPaperDimension: Letter\n";
    for (const QueuePaper& paper : kQueuePapers) {
        const QByteArray w = QByteArray::number(paper.width), h = QByteArray::number(paper.height);
        text += QByteArray("*ImageableArea ") + paper.key + ": \"" + QByteArray::number(kQueueBorder) + " " +
                QByteArray::number(kQueueBorder) + " " + QByteArray::number(paper.width - kQueueBorder) + " " +
                QByteArray::number(paper.height - kQueueBorder) + "\"\n";
        text += QByteArray("*PaperDimension ") + paper.key + ": \"" + w + " " + h + "\"\n";
    }
    return text;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class PrivatePrintServer {
public:
    ~PrivatePrintServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }

    QString Socket() const { return dir_.filePath(QStringLiteral("socket")); }
    QString Spool() const { return dir_.filePath(QStringLiteral("spool")); }

    // False with the reason when the server does not come up.
    bool Start(QString& error)
    {
        if (!dir_.isValid())
            return Fail(error, QStringLiteral("no temporary folder"));
        // A local socket's name has room for 107 bytes.
        if (Socket().toLocal8Bit().size() > 100)
            return Fail(error, QStringLiteral("temporary folder too long for a socket: ") + dir_.path());
        const QDir root(dir_.path());
        for (const char* folder : {"etc/ppd", "spool", "cache", "state", "log"}) {
            if (!root.mkpath(QString::fromLatin1(folder)))
                return Fail(error, QStringLiteral("cannot make ") + QString::fromLatin1(folder));
        }
        const QByteArray path = dir_.path().toLocal8Bit();
        const group* own = getgrgid(getgid());
        const QByteArray files = "ServerRoot " + path + "/etc\nRequestRoot " + path + "/spool\nTempDir " + path +
                                 "/spool\nCacheDir " + path + "/cache\nStateDir " + path + "/state\nErrorLog " +
                                 path + "/log/error_log\nAccessLog " + path + "/log/access_log\nPageLog " + path +
                                 "/log/page_log\nSystemGroup " + QByteArray(own ? own->gr_name : "root") +
                                 "\nSandboxing relaxed\n";
        const QByteArray server = "Listen " + Socket().toLocal8Bit() +
                                  "\nBrowsing No\nWebInterface No\nPreserveJobFiles Yes\nLogLevel warn\n"
                                  "<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
        const QByteArray printers = QByteArray("<DefaultPrinter ") + kQueueName +
                                    ">\nDeviceURI file:///dev/null\nState Stopped\nAccepting Yes\n</DefaultPrinter>\n";
        if (!WriteFile(root.filePath(QStringLiteral("cups-files.conf")), files) ||
            !WriteFile(root.filePath(QStringLiteral("cupsd.conf")), server) ||
            !WriteFile(root.filePath(QStringLiteral("etc/printers.conf")), printers) ||
            !WriteFile(root.filePath(QStringLiteral("etc/ppd/%1.ppd").arg(QLatin1String(kQueueName))),
                       QueueDescription()))
            return Fail(error, QStringLiteral("cannot write the configuration"));
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                       QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
        if (!server_.waitForStarted(10000))
            return Fail(error, QStringLiteral("cupsd does not start: ") + server_.errorString());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (server_.state() == QProcess::NotRunning)
                break;
            QLocalSocket probe;
            probe.connectToServer(Socket());
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(20);
        }
        QFile log(root.filePath(QStringLiteral("log/error_log")));
        log.open(QIODevice::ReadOnly);
        return Fail(error, QStringLiteral("cupsd does not answer: ") + QString::fromLocal8Bit(server_.readAll()) +
                               QString::fromLocal8Bit(log.readAll()));
    }

private:
    static bool Fail(QString& error, const QString& text)
    {
        error = text;
        return false;
    }

    // In /tmp, not TMPDIR: its socket must fit a local socket's address
    // whatever temporary folder the run was given.
    QTemporaryDir dir_{QStringLiteral("/tmp/spe-print-XXXXXX")};
    QProcess server_;
};

// Page setup, preview and printing through the real main window and Qt's
// print dialog, on the queue of a print server of the test's own.
class PrintQueueTest : public PrintDialogTest {
protected:
    static bool InChild() { return !qEnvironmentVariableIsEmpty(kQueueSpoolVariable); }

    // The parent only starts the server and the child.
    void SetUp() override
    {
        if (InChild())
            PrintDialogTest::SetUp();
    }
    void TearDown() override
    {
        if (InChild())
            PrintDialogTest::TearDown();
    }

    void SetUpPrinter() override
    {
        device_.setPrinterName(QString::fromLatin1(kQueueName));
        ASSERT_EQ(device_.outputFormat(), QPrinter::NativeFormat);
        ASSERT_EQ(device_.printerName(), QString::fromLatin1(kQueueName));
        device_.setPageSize(QPageSize(QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Portrait);
    }
    std::unique_ptr<TKvPrinter> MakeWrapper() override { return std::make_unique<TKvPrinter>(&device_); }

    // Runs the current test again in a child process printing to the queue.
    static void RunWithPrintServer()
    {
        PrivatePrintServer server;
        QString error;
        ASSERT_TRUE(server.Start(error)) << error.toStdString();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), server.Socket());
        environment.insert(QString::fromLatin1(kQueueSpoolVariable), server.Spool());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
        const bool finished = child.waitForFinished(120000);
        const std::string output = child.readAll().toStdString();
        ASSERT_TRUE(finished) << output;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    }

    // The jobs' files the queue kept, oldest first.
    static QStringList Jobs()
    {
        QStringList jobs;
        const QDir spool(qEnvironmentVariable(kQueueSpoolVariable));
        for (const QString& name : spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name))
            jobs << spool.filePath(name);
        return jobs;
    }
};

// Each paper once, the orientations taking turns: the queue prints every
// paper of page setup on that paper, not on its default.
TEST_F(PrintQueueTest, EveryPaperOfPageSetupPrintsOnItsPaperThroughQtsPrintDialog)
{
    if (!InChild())
        return RunWithPrintServer();
    int orientation = 0;
    for (const Paper& paper : kPageSetupPapers) {
        SCOPED_TRACE(std::string(paper.name) + (orientation ? " landscape" : " portrait"));
        ASSERT_NO_FATAL_FAILURE(SetPaper(QString::fromLatin1(paper.name), orientation));
        const qsizetype jobsBefore = Jobs().size();
        Print();
        const QStringList jobs = Jobs();
        ASSERT_EQ(jobs.size(), jobsBefore + 1);
        const double w = orientation ? paper.height : paper.width;
        const double h = orientation ? paper.width : paper.height;
        apptest::ExpectOnePdfPage(jobs.last(), w, h);
        orientation = 1 - orientation;
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

// A paper picked in the print dialog's properties is printed on, not put
// back: only the queue's default handed back in place of the drawing's is.
TEST_F(PrintQueueTest, APaperPickedInQtsPrintDialogIsPrintedOn)
{
    if (!InChild())
        return RunWithPrintServer();
    KvPrintDevMode a3;
    a3.Set(8, 0, QStringLiteral("A3"));
    Drawing().SetPrintDevMode(a3);
    const qsizetype jobsBefore = Jobs().size();
    ModalAnswers print([](QDialog& dialog, int visit) {
        if (qobject_cast<QPrintDialog*>(&dialog)) {
            if (visit == 1)
                ClickLater(dialog.findChild<QPushButton*>(QStringLiteral("properties")));
            else
                PressReturn(dialog);
        } else if (auto* size = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
            const int a5 = size->findText(QStringLiteral("A5"));
            ASSERT_GE(a5, 0);
            size->setCurrentIndex(a5);
            PressReturn(dialog);
        } else {
            dialog.reject();
        }
    });
    main_->RunCommand(QStringLiteral("print"));
    EXPECT_EQ(print.Shown(), "QPrintDialog QPrintPropertiesDialog QPrintDialog");
    EXPECT_TRUE(print.stuck.isEmpty()) << print.stuck.join(u' ').toStdString();
    const QStringList jobs = Jobs();
    ASSERT_EQ(jobs.size(), jobsBefore + 1);
    apptest::ExpectOnePdfPage(jobs.last(), 148, 210);
    EXPECT_EQ(Drawing().GetPrintDevMode(), a3);
}

// The queue holds a paper it does not list (the print before set it); the
// preview of a B5 drawing shows the queue's JIS B5 within its border and
// leaves the queue's paper as it was.
TEST_F(PrintQueueTest, ThePreviewShowsTheQueuesPaperAndLeavesThePrinterAsItWas)
{
    if (!InChild())
        return RunWithPrintServer();
    device_.setPageSize(QPageSize(QPageSize::Tabloid));
    device_.setPageOrientation(QPageLayout::Landscape);
    const QPageLayout before = device_.pageLayout();
    ASSERT_TRUE(before.pageSize().isEquivalentTo(QPageSize(QPageSize::Tabloid)));
    KvPrintDevMode b5;
    b5.Set(-1, 0, QStringLiteral("B5"));
    Drawing().SetPrintDevMode(b5);
    QSizeF shown;
    ModalAnswers answers([&](QDialog& dialog, int) {
        if (auto* preview = qobject_cast<Tpreviewfm*>(&dialog)) {
            shown = QSizeF(preview->PageWidthMm(), preview->PageHeightMm());
            ClickLater(preview->Button("quitbut"));
        } else {
            dialog.reject();
        }
    });
    main_->RunCommand(QStringLiteral("preview"));
    EXPECT_EQ(answers.Shown(), "Tpreviewfm");
    const double border = 2 * kQueueBorder / 72.0 * 25.4;
    EXPECT_NEAR(shown.width(), 182 - border, 0.02);
    EXPECT_NEAR(shown.height(), 257 - border, 0.02);
    EXPECT_TRUE(device_.pageLayout().pageSize().isEquivalentTo(before.pageSize()))
        << device_.pageLayout().pageSize().name().toStdString();
    EXPECT_EQ(device_.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(device_.pageLayout().isEquivalentTo(before));
}

}  // namespace
