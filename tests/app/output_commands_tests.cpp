/*
 * Runs the window's output commands (picture export, copy as picture, page settings, print,
 * preview) and judges them by what comes out: files decoded again, the clipboard image, a PDF
 * rendered back to pixels, or the preview's own bitmaps. Dialogs are answered by script: file
 * names are queued in answers_, modal_ drives a dialog from inside the command, and
 * ScriptedPrinter answers the printer's dialogs. Expected positions start as millimetres from the
 * sheet centre with y upwards, and become pixels by mm / 25.4 * dpi, with 96 dpi for screen
 * pictures and 50 for rendered PDF pages. Several tables carry the drawing or printer state from
 * one row to the next.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QWheelEvent>

#include <cmath>

#include "app/branding.h"
#include "app/dialogs/modal_runner.h"
#include "app/output_commands.h"
#include "app/page_setup_dialog.h"
#include "app/print_preview.h"
#include "command_window_fixture.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "pixel_probes.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "scripted_printer.h"

namespace {

using pixelprobes::CountWhere;

// Half grey as the limit keeps JPEG noise and softened edges from tipping the result.
bool Dark(QRgb rgb)
{
    return qGray(rgb) < 128;
}

// A black filled rectangle of 20 x 20 drawing units about (70, 50).
CRectangle* AddMarker(Tpmtgra& drawing)
{
    auto rect = std::make_unique<CRectangle>(TPosition2D(60, 40), TPosition2D(80, 60));
    rect->brushStyle = 0;
    rect->brushColor = platform::kBlack;
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. The
    // drawing owns the rectangle from then on.
    CRectangle* raw = rect.get();
    drawing.AddEntity(std::move(rect));
    return raw;
}

// ---------------------------------------------------------------------------
// Export

using ExportCommandTest = CommandWindowTest;

// Chooses the reader by the extension and checks that the content is of the matching kind, so a
// BMP saved under a .jpg name fails. Metafiles hold drawing commands, not pixels, and are played
// into a canvas of the given size; for them the size of the result therefore says nothing about
// the file.
QImage ReadBack(const QString& path, QSize size)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf")) {
        const platform::Metafile metafile = platform::Metafile::FromFile(path);
        EXPECT_EQ(metafile.Kind(), ext == QLatin1String("wmf") ? platform::MetafileKind::Placeable
                                                                : platform::MetafileKind::Enhanced);
        platform::ImageCanvas canvas(size.width(), size.height());
        platform::PlayMetafile(canvas, metafile, QRectF(QPointF(0, 0), QSizeF(size)));
        // copy() gives the result its own pixels, as the canvas is destroyed on return.
        return canvas.Image().copy();
    }
    const platform::PictureFile picture = platform::PictureFile::FromFile(path);
    EXPECT_EQ(picture.Kind(), ext == QLatin1String("bmp") ? platform::PictureKind::Bmp : platform::PictureKind::Jpeg);
    return picture.Image();
}

TEST_F(ExportCommandTest, EachFilterOfTheDialogWritesItsFormat)
{
    AddMarker(Drawing());
    // The A4 sheet at the screen's 96 pixels per inch.
    const QSize sheet(1122, 793);
    // The drawing's origin is the sheet centre, pixel (561, 396), and its y axis points up, hence
    // the minus. 70 mm make 264 pixels and 50 mm make 188, so the marker's centre is at (825,
    // 208). Fractions are cut off, as in the sheet size: 297 mm are 1122.5 pixels and count as
    // 1122.
    const QPoint marker(561 + int(70 / 25.4 * 96), 396 - int(50 / 25.4 * 96));
    for (const char* name : {"plan.wmf", "plan.emf", "plan.bmp", "plan.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = files_.filePath(QString::fromLatin1(name));
        // The queued name is used up by the next file dialog, so one is needed per export.
        answers_.push_back(path);
        main_->RunCommand(QStringLiteral("saveemf"));
        ASSERT_FALSE(requests_.empty());
        const TFileDialogRequest& request = requests_.back();
        EXPECT_EQ(request.kind, TFileDialogRequest::Save);
        EXPECT_EQ(request.filter.split(QStringLiteral(";;")),
                  QStringList({"wmf (*.wmf)", "emf (*.emf)", "bmp (*.bmp)", "jpg (*.jpg)"}));
        EXPECT_EQ(request.defaultSuffix, QStringLiteral("bmp"));
        EXPECT_TRUE(request.overwritePrompt);
        ASSERT_TRUE(QFile::exists(path));
        const QImage image = ReadBack(path, sheet);
        ASSERT_EQ(image.size(), sheet);
        EXPECT_TRUE(Dark(image.pixel(marker)));
        // The marker reaches 10 mm, about 38 pixels, from its centre; 75 pixels to the right is
        // clear paper.
        EXPECT_FALSE(Dark(image.pixel(marker + QPoint(int(20 / 25.4 * 96), 0))));
        // The frame's left edge, 20 mm in.
        EXPECT_GT(CountWhere(image, Dark, QRect(int(20 / 25.4 * 96) - 3, 396, 7, 1)), 0);
    }
    EXPECT_TRUE(messages_.Messages().empty());

    // Cancelled: nothing written.
    const int files = QDir(files_.path()).entryList(QDir::Files).size();
    // No name is queued this time, so the dialog comes back cancelled.
    main_->RunCommand(QStringLiteral("saveemf"));
    EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files).size(), files);
}

TEST(FileNameForFilter, ANameWithoutExtensionTakesThePickedFilters)
{
    struct Case {
        const char* path;
        const char* filter;
        const char* expected;
    };
    // An extension already typed wins over the filter, even one that is not offered, such as .png.
    // Without a filter the default suffix is used, a trailing dot is not doubled, the dot in the
    // folder "a.b" does not count as an extension, and an empty path stays empty.
    const std::vector<Case> cases = {
        {"/d/plan", "emf (*.emf)", "/d/plan.emf"},   {"/d/plan", "wmf (*.wmf)", "/d/plan.wmf"},
        {"/d/plan", "jpg (*.jpg)", "/d/plan.jpg"},   {"/d/plan", "", "/d/plan.bmp"},
        {"/d/plan.", "emf (*.emf)", "/d/plan.emf"},  {"/d/plan.wmf", "emf (*.emf)", "/d/plan.wmf"},
        {"/d/plan.png", "jpg (*.jpg)", "/d/plan.png"}, {"", "emf (*.emf)", ""},
        {"/d/a.b/plan", "emf (*.emf)", "/d/a.b/plan.emf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameForFilter(QString::fromLatin1(c.path), QString::fromLatin1(c.filter), QStringLiteral("bmp")),
                  QString::fromLatin1(c.expected))
            << c.path << " " << c.filter;
}

TEST_F(ExportCommandTest, CopyAsPictureHandsTheSelectionAtPaperSizeToTheClipboard)
{
    CRectangle* marker = AddMarker(Drawing());
    // The clipboard is shared by the whole process; an image left by another test would spoil the
    // check that nothing was copied.
    QGuiApplication::clipboard()->clear();
    main_->RunCommand(QStringLiteral("copytobmp"));
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, QStringLiteral("至少选择一个图元!"));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    Drawing().AddToSelection(marker);
    // The 20 unit marker at scale 2 is 10 mm on paper, 12 mm with its margins, and 12 / 25.4 * 96
    // gives 45 pixels each way.
    Drawing().settings.drawingScale = 2.0;  // paper size: 10 mm and a 1 mm margin each side
    main_->RunCommand(QStringLiteral("copytobmp"));
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(int(12 / 25.4 * 96), int(12 / 25.4 * 96)));
    EXPECT_TRUE(Dark(image.pixel(image.width() / 2, image.height() / 2)));
}

TEST_F(ExportCommandTest, PageSettingsAreStoredOnlyWhenConfirmed)
{
    Tpmtgra& drawing = Drawing();
    const KvPrintDevMode start = drawing.GetPrintDevMode();
    // Cancel comes first: that pass compares with the starting mode, and the second still expects
    // the dialog to open on A4. After a confirmed pass neither would hold.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Clears the flag so that it tells about this pass alone.
        drawing.SetModified(false);
        QString shownPaper;
        // Runs while EditPageSettings() waits on its dialog, so capturing the locals by reference
        // is fine. The button clicked at the end decides the result.
        modal_ = [&](QDialog& d) {
            auto& dialog = dynamic_cast<TfmPrtdevSet&>(d);
            dialog.show();
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbPageSize"));
            shownPaper = combo->currentText();
            combo->setCurrentIndex(combo->findText(QStringLiteral("A3")));
            // The orientation button is found by its caption, the word for portrait, which is
            // stored as orientation 0.
            for (QRadioButton* b : dialog.findChild<QGroupBox*>(QStringLiteral("rgPagefx"))->findChildren<QRadioButton*>())
                if (b->text() == QStringLiteral("纵向"))
                    b->click();
            dialog.findChild<QPushButton*>(confirm ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"))->click();
        };
        EXPECT_EQ(main_->EditPageSettings(drawing), confirm);
        EXPECT_EQ(shownPaper, QStringLiteral("A4"));
        if (confirm) {
            // No printer answers here: the name is not found, the id is -1.
            EXPECT_EQ(drawing.GetPrintDevMode(), Mode(-1, 0, QStringLiteral("A3")));
            EXPECT_TRUE(drawing.modified);
        } else {
            EXPECT_EQ(drawing.GetPrintDevMode(), start);
            EXPECT_FALSE(drawing.modified);
        }
    }
}

// ---------------------------------------------------------------------------
// Printing to a PDF file, read back through poppler's renderer

class PrintCommandTest : public CommandWindowTest {
protected:
    // The device gets its format, file name and paper before BuildWith() passes its address on, so
    // the window is built on an A4 portrait PDF printer.
    void SetUp() override
    {
        device_.setOutputFormat(QPrinter::PdfFormat);
        // A file chosen before: the next one goes to its folder.
        device_.setOutputFileName(files_.filePath(QStringLiteral("print.pdf")));
        device_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        device_.setPageSize(QPageSize(QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Portrait);
        BuildWith({QStringLiteral("test")});
    }
    // May be called again within a test to start over with another list of printers. Build() takes
    // the wrapper over, so printer_ is just a view of the newest one, whose list of dialogs starts
    // empty.
    void BuildWith(QStringList installed)
    {
        auto printer = std::make_unique<ScriptedPrinter>(&device_, installed);
        printer_ = printer.get();
        // printAnswer_ is read when a dialog opens, not when the printer is built, so a test can
        // change the answer later.
        printer_->answer = [this](QPrinter*, TKvPrinter::Dialog) { return printAnswer_; };
        Build(std::move(printer));
    }
    void TearDown() override
    {
        CommandWindowTest::TearDown();
    }
    // The file the print dialog offered.
    QString PdfPath() const { return device_.outputFileName(); }
    // The printed page at 50 pixels per inch.
    QImage Rendered()
    {
        // With -singlefile pdftoppm renders one page and adds no page number, so the result is
        // exactly the prefix plus ".png". A later call in the same test writes over it.
        const QString prefix = files_.filePath(QStringLiteral("page"));
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                        PdfPath(), prefix});
        // Also false when the program could not be started, so a machine without pdftoppm on its
        // path fails here.
        EXPECT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        return QImage(prefix + QStringLiteral(".png"));
    }

    // The wrapper gets a pointer to this device. As a member of the derived class it lives through
    // TearDown() but is destroyed before the members of CommandWindowTest.
    QPrinter device_{QPrinter::HighResolution};
    ScriptedPrinter* printer_ = nullptr;
    TKvPrinter::DialogResult printAnswer_ = TKvPrinter::DialogResult::Accepted;
};

TEST_F(PrintCommandTest, PageSetupsA3SheetExportsAtTheA3Size)
{
    // The settings' page setup on the PDF printer picks A3 landscape; the
    // sheet and the pictures made of it are A3, not the paper in whole
    // points (420.16 mm, a pixel more at 96 per inch).
    app::ScopedModalRunner modal([](QDialog& dialog) {
        // The same runner is called for both dialogs, the settings and the page setup opened from
        // them, and the cast tells them apart.
        if (auto* page = qobject_cast<TfmPrtdevSet*>(&dialog)) {
            page->findChild<QComboBox*>(QStringLiteral("cbbPageSize"))->setCurrentText(QStringLiteral("A3"));
            page->findChild<QRadioButton*>(QStringLiteral("rbLandscape"))->click();
            page->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return page->result();
        }
        // This click opens the page setup, so the runner is entered again and takes the branch
        // above before the click returns. The settings are confirmed after that, with the new
        // paper already chosen.
        dialog.findChild<QPushButton*>(QStringLiteral("btnpageset"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("okbut"))->click();
        return dialog.result();
    });
    main_->RunCommand(QStringLiteral("drawingsettings"));
    EXPECT_EQ(Drawing().pageWidth, 420.0);
    EXPECT_EQ(Drawing().pageHeight, 297.0);
    // 420 mm are 1587.4 pixels, cut to 1587. The paper in whole points, 420.16 mm, would come to
    // 1588, which is why the exact size matters.
    const QSize a3(int(420 / 25.4 * 96), int(297 / 25.4 * 96));
    ASSERT_EQ(a3, QSize(1587, 1122));
    for (const char* name : {"a3.bmp", "a3.jpg", "a3.emf"}) {
        SCOPED_TRACE(name);
        const QString path = files_.filePath(QString::fromLatin1(name));
        answers_.push_back(path);
        main_->RunCommand(QStringLiteral("saveemf"));
        ASSERT_TRUE(QFile::exists(path));
        // A metafile's own logical size is compared, because ReadBack() would play it into
        // whatever size it was asked for.
        if (QFileInfo(path).suffix() == QLatin1String("emf")) {
            const platform::Metafile metafile = platform::Metafile::FromFile(path);
            EXPECT_EQ(metafile.LogicalSize(), a3);
        } else {
            EXPECT_EQ(ReadBack(path, a3).size(), a3);
        }
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

// Millimetres to pixels of the page made by Rendered(), rounded to the nearest: 25.4 mm give 50,
// and half an A4 width of 148.5 mm gives 292.
int Px(double mm)
{
    return int(std::lround(mm / 25.4 * 50));
}

TEST_F(PrintCommandTest, OnePageOnTheDrawingsPaperWithFrameAndEntitiesInPlace)
{
    // Orientation 1 is landscape and 0 portrait. The width and height are those of the paper
    // already turned, and scale is the number of drawing units per printed millimetre.
    struct Case {
        int paperId;
        int orientation;
        const char* name;
        double scale;
        double widthMm, heightMm;
    };
    const std::vector<Case> cases = {
        {9, 1, "A4", 1.0, 297, 210},
        {9, 0, "A4", 1.0, 210, 297},
        {8, 1, "A3", 2.0, 420, 297},
        // No paper number: the paper goes by its name.
        {-1, 1, "A1", 4.0, 841, 594},
    };
    AddMarker(Drawing());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.orientation));
        // Takes away the PDF of the row before, so the existence check below can only be met by
        // this print.
        QFile::remove(PdfPath());
        KvPrintDevMode mode;
        mode.Set(c.paperId, c.orientation, QString::fromLatin1(c.name));
        Drawing().SetPrintDevMode(mode);
        Drawing().settings.drawingScale = c.scale;
        main_->RunCommand(QStringLiteral("print"));
        // Offered: the drawing's name, in the folder of the file before.
        EXPECT_EQ(PdfPath(), files_.filePath(QFileInfo(Window()->windowTitle()).completeBaseName() + ".pdf"));
        ASSERT_TRUE(QFile::exists(PdfPath()));
        EXPECT_EQ(device_.docName(), app::ProductTitle());
        // Printing changes nothing in the drawing's page settings.
        EXPECT_EQ(Drawing().GetPrintDevMode(), mode);
        const QImage page = Rendered();
        ASSERT_FALSE(page.isNull());
        // 1.5 pixels are about 0.76 mm, room enough for rounding but far less than the difference
        // between paper sizes.
        EXPECT_NEAR(page.width(), c.widthMm / 25.4 * 50, 1.5);
        EXPECT_NEAR(page.height(), c.heightMm / 25.4 * 50, 1.5);
        // The sheet centre on the page centre; entities at 1:scale.
        const double cx = c.widthMm / 2, cy = c.heightMm / 2;
        // The marker spans 60 to 80 units across, so 70 is inside it, with 90 and 55 clear on
        // either side. On A3 at scale 2 its centre lies 35 mm right of and 25 mm above the page
        // centre, which is pixel (482, 243).
        EXPECT_TRUE(Dark(page.pixel(Px(cx + 70 / c.scale), Px(cy - 50 / c.scale))));
        EXPECT_FALSE(Dark(page.pixel(Px(cx + 90 / c.scale), Px(cy - 50 / c.scale))));
        EXPECT_FALSE(Dark(page.pixel(Px(cx + 55 / c.scale), Px(cy - 50 / c.scale))));
        // The frame's top edge 10 mm inside the 297 x 210 sheet (a sheet
        // wider than the page is cut at its edges), widened by the pen scale
        // (5 screen pixels, about 1.3 mm).
        const int frameY = Px(cy - 105 + 10);
        // A column one pixel wide and nine high around the expected edge: a 1.3 mm line is about
        // 2.6 pixels thick, so at least two must be dark. The next check looks nearer the sheet's
        // edge, where a frame drawn without its inset would show.
        EXPECT_GE(CountWhere(page, Dark, QRect(Px(cx), frameY - 4, 1, 9)), 2);
        EXPECT_EQ(CountWhere(page, Dark, QRect(Px(cx), Px(cy - 105 + 2), 1, 4)), 0);
        // No grid: a vertical grid line would run 150 mm right of the
        // sheet's left edge.
        EXPECT_EQ(CountWhere(page, [](QRgb p) { return qGray(p) < 230; }, QRect(Px(cx + 1.5) - 1, Px(cy - 30), 3, 1)), 0);
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(PrintCommandTest, CancelledOrNoPrinterPrintsNothing)
{
    printAnswer_ = TKvPrinter::DialogResult::Cancelled;
    main_->RunCommand(QStringLiteral("print"));
    EXPECT_FALSE(QFile::exists(PdfPath()));
    // The dialog did open, once; it was its answer that stopped the print.
    EXPECT_EQ(printer_->dialogs, std::vector<TKvPrinter::Dialog>{TKvPrinter::Dialog::Print});

    // No print queue: the PDF printer is the printer, and the one print
    // dialog is the command's.
    BuildWith({});
    // printAnswer_ is still Cancelled, and the new printer's list has to hold this one dialog and
    // no more.
    main_->RunCommand(QStringLiteral("print"));
    EXPECT_FALSE(QFile::exists(PdfPath()));
    EXPECT_EQ(printer_->dialogs, std::vector<TKvPrinter::Dialog>{TKvPrinter::Dialog::Print});
    EXPECT_TRUE(messages_.Messages().empty());

    // No printer at all: the wrapper warns and offers its print dialog;
    // cancelled there, the print dialog of the command does not follow.
    auto none = std::make_unique<ScriptedPrinter>(nullptr);
    // Kept because Build() takes the unique_ptr. printer_ is not updated on this path, so the
    // checks below go through this pointer.
    ScriptedPrinter* wrapper = none.get();
    none->answer = [](QPrinter*, TKvPrinter::Dialog) { return TKvPrinter::DialogResult::Cancelled; };
    Build(std::move(none));
    main_->RunCommand(QStringLiteral("print"));
    // One dialog, the wrapper's own offer. A second entry would mean the command asked again after
    // the user had cancelled.
    EXPECT_EQ(wrapper->dialogs.size(), 1u);
    ASSERT_FALSE(messages_.Messages().empty());
    EXPECT_EQ(messages_.Messages().back().text, QStringLiteral("未安装打印机！"));
}

TEST_F(PrintCommandTest, ThePreviewsPrintButtonPrints)
{
    AddMarker(Drawing());
    modal_ = [](QDialog& d) {
        auto& preview = dynamic_cast<Tpreviewfm&>(d);
        preview.show();
        // Prints while the preview is still open; the print dialog is answered by printAnswer_,
        // which is Accepted by default.
        preview.Button("btnprint")->click();
        preview.Button("quitbut")->click();
    };
    main_->RunCommand(QStringLiteral("preview"));
    ASSERT_TRUE(QFile::exists(PdfPath()));
    const QImage page = Rendered();
    // A4 landscape has its centre at (148.5, 105) mm, so the marker is looked for at 218.5 mm
    // across and 55 mm down, pixel (430, 108).
    EXPECT_TRUE(Dark(page.pixel(Px(297 / 2.0 + 70), Px(105 - 50))));
}

TEST_F(PrintCommandTest, ThePreviewShowsTheDrawingsPaperNotThePrinters)
{
    // The printer holds A3 portrait, left there by another window or a
    // print before; the preview shows what printing the drawing gives.
    struct Case {
        const char* what;
        KvPrintDevMode mode;
        double widthMm, heightMm;
    };
    const Case cases[] = {
        {"A4 landscape", Mode(9, 1, QStringLiteral("A4")), 297, 210},
        {"A1 landscape, no paper number", Mode(-1, 1, QStringLiteral("A1")), 841, 594},
        {"B5 portrait", Mode(-1, 0, QStringLiteral("B5")), 182, 257},
        // A paper the printer cannot take prints on its own paper, turned
        // as the drawing asks.
        {"unknown paper", Mode(-1, 1, QStringLiteral("Foo")), 420, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for every row, since the print at the end of a row may leave the printer on
        // that row's paper. A3 portrait also differs from all the expected sizes; the unknown
        // paper comes out as A3, but turned to 420 x 297.
        device_.setPageSize(QPageSize(QPageSize::A3));
        device_.setPageOrientation(QPageLayout::Portrait);
        const QPageLayout before = device_.pageLayout();
        Drawing().SetPrintDevMode(c.mode);
        Tpreviewfm preview(*main_, &Drawing());
        EXPECT_NEAR(preview.PageWidthMm(), c.widthMm, 1e-6);
        EXPECT_NEAR(preview.PageHeightMm(), c.heightMm, 1e-6);
        // Cut off, not rounded, as for the exported pictures: 841 mm are 3178.6 pixels and give
        // 3178.
        EXPECT_EQ(preview.PageWidthPx(), int(c.widthMm / 25.4 * 96));
        EXPECT_EQ(preview.PageHeightPx(), int(c.heightMm / 25.4 * 96));
        EXPECT_EQ(preview.PageBitmap().size(), QSize(preview.PageWidthPx(), preview.PageHeightPx()));
        // Looking changes nothing on the printer.
        EXPECT_TRUE(device_.pageLayout().isEquivalentTo(before));
        EXPECT_EQ(device_.pageLayout().pageSize(), before.pageSize());

        // Printing gives the page the preview showed.
        QFile::remove(PdfPath());
        // Has to come after the comparison with the layout before, because printing may itself
        // change the printer's paper.
        main_->RunCommand(QStringLiteral("print"));
        const QImage page = Rendered();
        EXPECT_NEAR(page.width(), c.widthMm / 25.4 * 50, 1.5);
        EXPECT_NEAR(page.height(), c.heightMm / 25.4 * 50, 1.5);
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(PrintCommandTest, EachWindowsPreviewShowsItsOwnPaper)
{
    // Two windows on different papers; opening the second put the printer
    // on its paper.
    Tpmtfm* first = Window();
    Drawing().SetPrintDevMode(Mode(-1, 1, QStringLiteral("A1")));
    main_->FileNew1Execute();
    Tpmtfm* second = Window();
    ASSERT_NE(first, second);
    Drawing().SetPrintDevMode(Mode(11, 0, QStringLiteral("A5")));
    struct Case {
        Tpmtfm* window;
        double widthMm, heightMm;
    };
    // The first window is visited twice, so a paper size kept over from the second window's
    // preview would show.
    for (const Case& c : {Case{first, 841, 594}, Case{second, 148, 210}, Case{first, 841, 594}}) {
        // A drawing window sits inside a QMdiSubWindow, its parent widget, and it is the subwindow
        // that must be activated for the command to work on that drawing.
        main_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c.window->parentWidget()));
        ASSERT_EQ(Window(), c.window);
        // Zero is no paper size, so the checks fail if the preview never opened.
        double width = 0, height = 0;
        modal_ = [&](QDialog& d) {
            auto& preview = dynamic_cast<Tpreviewfm&>(d);
            width = preview.PageWidthMm();
            height = preview.PageHeightMm();
            preview.reject();
        };
        main_->RunCommand(QStringLiteral("preview"));
        EXPECT_NEAR(width, c.widthMm, 1e-6);
        EXPECT_NEAR(height, c.heightMm, 1e-6);
    }
}

// ---------------------------------------------------------------------------
// Print preview

class PreviewTest : public CommandWindowTest {
protected:
    // Without a printer the page is the paper table's: A4 landscape.
    static constexpr int kPageW = 1122;
    static constexpr int kPageH = 793;

    // The zoom factor is a divisor, page pixels per view pixel, so a larger factor shows a smaller
    // page. The larger of the two ratios makes both sides fit within the box less 48 pixels. For a
    // box of 900 x 600 they are 1122 / 852 = 1.32 and 793 / 552 = 1.44, so 1.44 is taken.
    double FitFactor(const Tpreviewfm& preview) const
    {
        const QSize box = preview.ScrollBox()->size();
        return std::max(double(kPageW) / (box.width() - 48), double(kPageH) / (box.height() - 48));
    }
};

TEST_F(PreviewTest, FullPageFitsAndTheZoomStepsStopAtTheFloorAndAlwaysRedraw)
{
    AddMarker(Drawing());
    Tpreviewfm preview(*main_, &Drawing());
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("预览"));
    EXPECT_EQ(preview.PageWidthPx(), kPageW);
    EXPECT_EQ(preview.PageHeightPx(), kPageH);
    // The preview opens maximised; it is put back to a normal window so that the fixed size below
    // can take effect.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(900, 640);
    preview.show();
    // Lets pending resize and layout events through, so the box has its final size before the fit
    // is worked out from it.
    QCoreApplication::processEvents();
    // Shown: 整页 was pressed.
    const double fit = FitFactor(preview);
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), fit);
    const QRect page = preview.PageRectInView();
    const QSize view = preview.PaintBox()->size();
    EXPECT_NEAR(page.center().x(), view.width() / 2, 1);
    EXPECT_NEAR(page.center().y(), view.height() / 2, 1);
    // In a fitted page one side just fills the box less 48 pixels while the other falls short, so
    // the larger of the two differences is about zero.
    EXPECT_NEAR(std::max(page.width() - (preview.ScrollBox()->width() - 48),
                         page.height() - (preview.ScrollBox()->height() - 48)),
                0, 2);
    const QImage shown = preview.ViewImage();
    EXPECT_EQ(shown.pixel(page.left() + 30, page.top() + 30), 0xFFFFFFFFu);  // white paper
    // Looks left of the page, or right of it where the left has no room.
    EXPECT_EQ(shown.pixel(page.left() - 3 >= 0 ? page.left() - 3 : page.right() + 3, page.center().y()),
              QColor(0x80, 0x80, 0x80).rgb());  // grey beside it
    // The marker, scaled down with the page.
    const QPoint marker = preview.PageToView(70 / 25.4 * 96, 50 / 25.4 * 96);
    // PageToView() is given pixel offsets from the page centre with y upwards, here the marker's
    // 70 and 50 mm.
    EXPECT_TRUE(Dark(shown.pixel(marker)));

    struct Step {
        const char* button;
        double before;
        double after;
    };
    // A step is 0.05. "zoominshowbut" lowers the divisor and so enlarges, down to a floor of 0.5:
    // 0.52 goes to 0.5, not 0.47. A factor already below the floor, such as 0.3, stays and is not
    // pulled up to it.
    const std::vector<Step> steps = {
        {"zoominshowbut", 1.0, 0.95}, {"zoomoutshowbut", 1.0, 1.05}, {"zoominshowbut", 0.52, 0.5},
        {"zoominshowbut", 0.5, 0.5},  {"zoominshowbut", 0.3, 0.3},   {"zoomoutshowbut", 3.0, 3.05},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " from " + std::to_string(s.before));
        preview.SetZoomFactor(s.before);
        // Compared after the click: a step composes the view once even where the factor stays the
        // same, as from 0.5 to 0.5.
        const int composed = preview.ComposeCount();
        preview.Button(s.button)->click();
        EXPECT_NEAR(preview.ZoomFactor(), s.after, 1e-12);
        EXPECT_GE(preview.ZoomFactor(), std::min(s.before, Tpreviewfm::kMinZoomFactor));
        EXPECT_EQ(preview.ComposeCount(), composed + 1);
        // The paint box is as wide as the scaled page but no narrower than the box less 48 pixels.
        // At 0.5 the page needs 2244 pixels; at 3.05 it needs just 367, and the lower limit can
        // take over.
        EXPECT_EQ(preview.PaintBox()->width(),
                  std::max(int(kPageW / preview.ZoomFactor()), preview.ScrollBox()->width() - 48));
    }

    // The wheel zooms as the buttons do.
    preview.SetZoomFactor(1.0);
    // An angle delta of 120 is one notch of a usual wheel. The events go to the viewport, the
    // widget on which a scroll area receives its wheel input.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(preview.ScrollBox()->viewport(), &up);
    EXPECT_NEAR(preview.ZoomFactor(), 0.95, 1e-12);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(preview.ScrollBox()->viewport(), &down);
    EXPECT_NEAR(preview.ZoomFactor(), 1.0, 1e-12);

    preview.Button("fullpagebut")->click();
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), fit);
    // Zooming the view alters how the page is shown, not the drawing, so the window has nothing to
    // record.
    EXPECT_FALSE(preview.ChangedDrawing());
}

TEST_F(PreviewTest, PrintScaleButtonsChangeTheDrawingAndTheWindowTakesASnapshot)
{
    AddMarker(Drawing());
    // The marker was added to the drawing directly. The window catches up here, before the
    // snapshots are counted.
    Window()->AfterCommand();
    struct Case {
        std::vector<const char*> buttons;
        double scale;
        bool snapshot;
    };
    // The print scale is multiplied by 10 / 9.5 on "zoominbut" and by 0.95 on "zoomoutbut", which
    // undo each other exactly.
    const double up = 10 / 9.5;
    // Each row starts from the scale the row before left, so the order matters: 1, then two steps
    // up to about 1.108, then one step down to about 1.053.
    const std::vector<Case> cases = {
        {{}, 1.0, false},
        {{"zoominbut", "zoominbut"}, up * up, true},
        {{"zoomoutbut"}, up * up * 0.95, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.size());
        const double start = Drawing().settings.drawingScale;
        const int snapshots = Window()->UndoRing().Count();
        int inked = 0, inkedAfter = 0;
        modal_ = [&](QDialog& d) {
            auto& preview = dynamic_cast<Tpreviewfm&>(d);
            preview.show();
            inked = CountWhere(preview.PageBitmap(), Dark);
            for (const char* button : c.buttons)
                preview.Button(button)->click();
            inkedAfter = CountWhere(preview.PageBitmap(), Dark);
            EXPECT_EQ(preview.ChangedDrawing(), !c.buttons.empty());
            preview.Button("quitbut")->click();
        };
        main_->RunCommand(QStringLiteral("preview"));
        EXPECT_NEAR(Drawing().settings.drawingScale, c.scale, 1e-12);
        // One snapshot for a whole preview session, however many buttons were pressed, and none
        // when the scale was not touched.
        EXPECT_EQ(Window()->UndoRing().Count(), snapshots + (c.snapshot ? 1 : 0));
        // The page image follows the print scale: larger scale, smaller marker.
        if (Drawing().settings.drawingScale > start) {
            EXPECT_LT(inkedAfter, inked);
        } else if (Drawing().settings.drawingScale < start) {
            EXPECT_GT(inkedAfter, inked);
        }
    }
    EXPECT_TRUE(Drawing().modified);
}

TEST_F(PreviewTest, SettingsButtonRunsTheRunnerAndFitsTheNewPage)
{
    Tpreviewfm preview(*main_, &Drawing());
    // Without a runner the button has nothing to open, so it stays disabled until one is set.
    EXPECT_FALSE(preview.Button("tuxingsetbut")->isEnabled());
    int runs = 0;
    // Stands in for the settings dialog: it turns the page and returns true to report a change,
    // upon which the preview has to build its page anew.
    preview.SetSettingsRunner([&](Tpmtgra& drawing) {
        ++runs;
        KvPrintDevMode mode = drawing.GetPrintDevMode();
        mode.orientation = 0;  // portrait
        drawing.SetPrintDevMode(mode);
        return true;
    });
    EXPECT_TRUE(preview.Button("tuxingsetbut")->isEnabled());
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(900, 640);
    preview.show();
    preview.Button("tuxingsetbut")->click();
    EXPECT_EQ(runs, 1);
    // Portrait swaps the sides, 793 wide and 1122 high.
    EXPECT_EQ(preview.PageWidthPx(), kPageH);
    EXPECT_EQ(preview.PageHeightPx(), kPageW);
    EXPECT_EQ(preview.PageBitmap().size(), QSize(kPageH, kPageW));
    const QSize box = preview.ScrollBox()->size();
    // Written out because FitFactor() is fixed to the landscape page.
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), std::max(double(kPageH) / (box.width() - 48), double(kPageW) / (box.height() - 48)));
    EXPECT_TRUE(preview.ChangedDrawing());
}

TEST_F(PreviewTest, ShrinkingKeepsEveryOnePixelLineVisible)
{
    // One-pixel vertical lines 2 mm (about 7.6 page pixels) apart.
    for (int x = -100; x <= 100; x += 2)
        Add(std::make_unique<CLine>(TPosition2D(x, -40), TPosition2D(x, 40)));
    Tpreviewfm preview(*main_, &Drawing());
    preview.setWindowState(Qt::WindowNoState);
    // Small on purpose: a page of 1122 pixels in a box of at most 400, less 48, needs a factor of
    // about 3.2 or more.
    preview.resize(400, 320);
    preview.show();
    QCoreApplication::processEvents();
    // Shrunk about four times: a sampling shrink misses most lines.
    ASSERT_GT(preview.ZoomFactor(), 3.0);
    const QImage& pageImage = preview.PageBitmap();
    const int row = pageImage.height() / 2;
    std::vector<int> lines;
    // Collects the columns where a line begins, taken from the full-size page so that the view is
    // compared with what is really there. Two dark columns side by side count as one line.
    for (int x = 0; x < pageImage.width(); ++x)
        if (qGray(pageImage.pixel(x, row)) < 128 && (lines.empty() || x > lines.back() + 1))
            lines.push_back(x);
    // 101 lines were drawn; the limit makes sure the check below has nearly all of them to look
    // for.
    ASSERT_GE(lines.size(), 95u);
    const QImage view = preview.ViewImage();
    const QRect page = preview.PageRectInView();
    const int viewRow = page.top() + int(row / preview.ZoomFactor());
    int missing = 0;
    for (int x : lines) {
        // A page column maps to the view by dividing by the factor, so column 640 at 3.2 falls on
        // view column 200. Neighbours are searched too, as the cut-off fraction can shift it by
        // one.
        const int v = page.left() + int(x / preview.ZoomFactor());
        // When a shrink averages, one black column over 3.2 page columns leaves a grey of about
        // 175, and about 215 if it is split between two view columns. Both are below the limit of
        // 235, while a line that was skipped stays white.
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, qGray(view.pixel(v + dx, viewRow)));
        // At least a light grey where the line falls.
        if (darkest > 235)
            ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << lines.size() << " lines";
    // Between the lines the paper stays lighter than the lines' grey.
    EXPECT_EQ(view.pixel(page.left() + 2, page.top() + 2), 0xFFFFFFFFu);
}

TEST_F(PreviewTest, OpensMaximisedAndKeepsThePageFittedUntilAZoomStep)
{
    QSize opened;
    bool maximised = false;
    // Filled while the preview is open and compared after the command has returned.
    std::vector<std::pair<double, double>> fits;  // factor shown, fit of the box
    modal_ = [&](QDialog& d) {
        auto& preview = dynamic_cast<Tpreviewfm&>(d);
        preview.show();
        QCoreApplication::processEvents();
        opened = preview.frameGeometry().size();
        maximised = preview.isMaximized();
        fits.emplace_back(preview.ZoomFactor(), FitFactor(preview));
        // A window manager maximising late, or the user resizing.
        preview.setWindowState(Qt::WindowNoState);
        // No zoom step has been taken yet, so the factor must follow this resize.
        preview.resize(500, 380);
        QCoreApplication::processEvents();
        fits.emplace_back(preview.ZoomFactor(), FitFactor(preview));
        // After a zoom step the user's zoom stays.
        preview.Button("zoomoutshowbut")->click();
        // The user's own zoom must now outlast a resize, up to the next press of "fullpagebut".
        const double zoomed = preview.ZoomFactor();
        preview.resize(700, 600);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(preview.ZoomFactor(), zoomed);
        // 整页 fits again, and resizes follow once more.
        preview.Button("fullpagebut")->click();
        preview.resize(450, 640);
        QCoreApplication::processEvents();
        fits.emplace_back(preview.ZoomFactor(), FitFactor(preview));
        preview.Button("quitbut")->click();
    };
    main_->RunCommand(QStringLiteral("preview"));
    const QRect screen = main_->screen()->availableGeometry();
    EXPECT_EQ(opened, screen.size());
    EXPECT_TRUE(maximised);
    // Three entries show that the handler ran to its end; with an empty list the loop below would
    // pass without checking anything.
    ASSERT_EQ(fits.size(), 3u);
    for (const auto& [shown, fit] : fits)
        EXPECT_DOUBLE_EQ(shown, fit);
}

}  // namespace

// PreviewTest belongs to the unnamed namespace closed above, whose names stay visible in the rest
// of the source, so this test joins the same suite.
TEST_F(PreviewTest, TheCommandsPreviewOpensTheDrawingSettings)
{
    QStringList opened;
    // Two hooks share the work: the preview itself goes to modal_, and the settings dialog opened
    // from it comes here. One recorded name therefore means one settings dialog.
    app::ScopedModalRunner settings([&](QDialog& d) {
        opened << d.objectName();
        // Answers as if the user had cancelled, so the drawing's settings are left alone.
        return int(QDialog::Rejected);
    });
    bool enabled = false;
    modal_ = [&](QDialog& d) {
        auto& preview = dynamic_cast<Tpreviewfm&>(d);
        preview.show();
        QPushButton* button = preview.Button("tuxingsetbut");
        // ASSERT leaves just this handler, not the test, which is allowed because the lambda
        // returns void.
        ASSERT_TRUE(button);
        enabled = button->isEnabled();
        button->click();
        preview.Button("quitbut")->click();
    };
    main_->RunCommand(QStringLiteral("preview"));
    EXPECT_TRUE(enabled);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QStringLiteral("setpmtgrafm"));
}
