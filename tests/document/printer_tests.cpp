/*
 * Drives the printer wrapper in three situations: with no printer, with Qt's PDF printer standing
 * in where there are no print queues, and with a fixture's printer that answers. Page settings go
 * in through PreparePrinter or ApplyDevMode, which change the bound QPrinter; sizes, margins and
 * ReadDevMode then report what that printer holds. The reason for a failure stays in LastFailure
 * and LastError and is cleared by a later successful apply. ChoosePrinter adds dialogs on top,
 * which are scripted here or passed to an installed runner, and the messages meant for the user
 * are recorded instead of shown.
 */
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "document/printer.h"
#include "platform/user_messages.h"
#include "scripted_printer.h"

using platform::MessageIcon;
using platform::MessageRecorder;

// ---- no printer -----------------------------------------------------------

TEST(PrinterWithoutPrinter, PaperSizesComeFromTheTable)
{
    struct Case {
        const char* name;
        int orientation;
        double width;
        double height;
    };
    // Names the table lacks are measured as A4: Letter and " A3" give 210 x 297, and "a4" with
    // orientation 1 gives the same turned to 297 x 210. The table's B4 is 354 high, while a bound
    // printer reports 353 further down.
    const Case cases[] = {
        {"A3", 1, 420, 297},  {"A3", 0, 297, 420},  {"A0", 1, 1189, 841}, {"A6", 0, 105, 148},
        {"B4", 0, 250, 354},  {"B5", 1, 257, 182},  {"Letter", 0, 210, 297},
        {"a4", 1, 297, 210},  {" A3", 0, 210, 297},  // exact compare only
        {"A5", 7, 148, 210},  // only 1 swaps
    };
    TKvPrinter unbound;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.orientation));
        double w = -1, h = -1;
        // The id is 9 in each case, although the names differ, so this also shows that the name
        // decides the size when no printer is bound.
        unbound.GetPaperSizeMm(Mode(9, c.orientation, QString::fromLatin1(c.name)), w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The page for given settings is the same table.
        w = h = -1;
        unbound.PaperSizeForSettingsMm(Mode(9, c.orientation, QString::fromLatin1(c.name)), w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST(PrinterWithoutPrinter, WithoutAPrinterHasPrinterWarnsAndPrepareFails)
{
    ScriptedPrinter printer(nullptr);
    MessageRecorder messages;
    KvPrintDevMode mode;
    EXPECT_FALSE(printer.HasInstalledPrinter());
    EXPECT_FALSE(printer.PreparePrinter(mode));
    EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::NoPrinterInstalled);
    EXPECT_FALSE(printer.LastError().isEmpty());
    // The two calls above leave one warning between them, so asking HasInstalledPrinter and then
    // preparing does not tell the user twice.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("未安装打印机！"));
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages.Messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(mode, KvPrintDevMode());
    // Values no printer would report, so that a failed GetPrinterCaps is seen to leave its output
    // alone.
    int dx = -5, dy = -5, ox = -5, oy = -5;
    EXPECT_FALSE(printer.GetPrinterCaps(dx, dy, ox, oy));
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(printer.GetPaperCount(), 0);
    EXPECT_EQ(printer.FindPaperId(QStringLiteral("A4")), -1);
}

TEST(PrinterWithoutPrintQueue, ThePdfPrinterIsTheInstalledPrinter)
{
    // Qt's printer of a machine without queues: PDF, no file yet, default
    // margins, the paper of the locale.
    QPrinter pdf(QPrinter::HighResolution);
    // The format, Letter paper, portrait and 10-point margins are set explicitly so that the test
    // does not depend on the machine's locale. Each of them except the format has to be replaced
    // by PreparePrinter below.
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    ScriptedPrinter printer(&pdf);
    MessageRecorder messages;
    EXPECT_TRUE(printer.HasInstalledPrinter());
    EXPECT_EQ(printer.AvailablePrinters().size(), 1);
    EXPECT_TRUE(printer.HasPrinter());
    int dx = 0, dy = 0, ox = -1, oy = -1;
    ASSERT_TRUE(printer.GetPrinterCaps(dx, dy, ox, oy));
    // High resolution means 1200 dots per inch for Qt's PDF output, which is also the base of the
    // margin arithmetic in later tests.
    EXPECT_EQ(dx, 1200);
    EXPECT_EQ(printer.FindPaperId(QStringLiteral("A3")), 8);

    // The drawing's default page settings: A4 landscape on the whole paper.
    KvPrintDevMode mode;
    ASSERT_TRUE(printer.PreparePrinter(mode));
    EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::None);
    EXPECT_EQ(pdf.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(pdf.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(0, 0, 0, 0));
    double w = 0, h = 0;
    printer.GetPaperSizeMm(mode, w, h);
    EXPECT_NEAR(w, 297, 0.5);
    EXPECT_NEAR(h, 210, 0.5);
    // Asked again after preparing, because the offsets follow the margins: the 10 points set above
    // are gone, so the origin is now the paper's corner.
    ASSERT_TRUE(printer.GetPrinterCaps(dx, dy, ox, oy));
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);

    // The print queues win when there are any.
    ScriptedPrinter queued(&pdf, {QStringLiteral("queue")});
    // Above, with no queue, the list had one entry, the PDF printer. As soon as a queue is named
    // that entry gives way to it, even though the same PDF printer is still bound.
    EXPECT_EQ(queued.AvailablePrinters(), QStringList{QStringLiteral("queue")});
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(PrinterWithoutPrintQueue, TheMachineItselfPrintsToPdf)
{
    // Uses the real machine and not a scripted list, so the PDF expectations hold just where no
    // queue is installed.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    MessageRecorder messages;
    TKvPrinter& global = KvPrinter();
    // The global wrapper works on the one shared QPrinter. The A3 landscape page applied below
    // stays on it after this test, so a test that relies on the shared printer's paper has to set
    // it first.
    EXPECT_EQ(global.Printer(), &SharedPrinter());
    EXPECT_EQ(SharedPrinter().outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(global.HasPrinter());
    EXPECT_TRUE(messages.Messages().empty());
    KvPrintDevMode a3 = Mode(8, 1, QStringLiteral("A3"));
    ASSERT_TRUE(global.PreparePrinter(a3));
    double w = 0, h = 0;
    global.GetPaperSizeMm(a3, w, h);
    EXPECT_NEAR(w, 420, 0.5);
    EXPECT_NEAR(h, 297, 0.5);

    TKvPrinter second;
    // A wrapper built without a printer is bound by GetPrinter, and to the same shared object.
    // Settings applied through one such wrapper are therefore seen through the other.
    second.GetPrinter();
    EXPECT_EQ(second.Printer(), &SharedPrinter());
}

TEST(PrinterWithoutPrinter, InstalledQueueThatDoesNotAnswerFails)
{
    // A queue is listed but there is no QPrinter behind it. That is a different failure from
    // having nothing installed, and it comes without a message, so the caller has to look at
    // LastFailure.
    ScriptedPrinter printer(nullptr, {QStringLiteral("queue")});
    MessageRecorder messages;
    KvPrintDevMode mode;
    EXPECT_FALSE(printer.PreparePrinter(mode));
    EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::PrinterNotAnswering);
    EXPECT_TRUE(messages.Messages().empty());
}

// ---- a printer that answers -----------------------------------------------

TEST_F(FilePrinterTest, CapsAndSizeFollowThePrinterNotTheName)
{
    TKvPrinter printer(&printer_);
    int dx = 0, dy = 0, ox = -1, oy = -1;
    ASSERT_TRUE(printer.GetPrinterCaps(dx, dy, ox, oy));
    EXPECT_EQ(dx, 1200);
    EXPECT_EQ(dy, 1200);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);

    // The QPrinter is changed directly, behind the wrapper's back, to show that the wrapper asks
    // it anew on each call and keeps no copy of the page.
    printer_.setPageSize(QPageSize(QPageSize::A3));
    printer_.setPageOrientation(QPageLayout::Landscape);
    double w = 0, h = 0;
    // Neither the name nor the orientation of the settings plays a part.
    printer.GetPaperSizeMm(Mode(11, 0, QStringLiteral("A5")), w, h);
    EXPECT_NEAR(w, 420, 1e-9);
    EXPECT_NEAR(h, 297, 1e-9);

    // Margins shrink the printable area.
    printer_.setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
    ASSERT_TRUE(printer.GetPrinterCaps(dx, dy, ox, oy));
    // 10 mm is about 472.4 dots at 1200 dpi and 20 mm about 944.9. The tolerance is an integer
    // division, 1200 / 72 = 16 dots, a little less than one point, which leaves room for margins
    // rounded to points.
    EXPECT_NEAR(ox, 10 / 25.4 * 1200, 1200 / 72);
    EXPECT_NEAR(oy, 20 / 25.4 * 1200, 1200 / 72);
    printer.GetPaperSizeMm(Mode(11, 0, QStringLiteral("A5")), w, h);
    // The size is that of the printable area: 420 less 10 on both sides is 400, and 297 less 20 at
    // top and bottom is 257.
    EXPECT_NEAR(w, 400, 1e-9);
    EXPECT_NEAR(h, 257, 1e-9);
}

TEST_F(FilePrinterTest, PageSetupsPapersGiveTheirExactMillimetres)
{
    // The papers of the page-setup dialog, with the id it stores for each
    // (FindPaperId on this printer), in both orientations. The page in
    // pixels is rounded to whole points: A3 would be 420.16 x 297.03.
    struct Case {
        const char* name;
        int id;
        double width, height;  // portrait
    };
    // An id of -1 means FindPaperId does not know the short name, so A0, A1 and B5 have to be
    // applied by name. B5 has an id only under the printer's own name for it, as the ChoosePrinter
    // test shows with 13 and "B5 (JIS)".
    const Case cases[] = {
        {"A0", -1, 841, 1189}, {"A1", -1, 594, 841}, {"A2", 66, 420, 594},
        {"A3", 8, 297, 420},   {"A4", 9, 210, 297},  {"A5", 11, 148, 210},
        {"A6", 70, 105, 148},  {"B4", 42, 250, 353}, {"B5", -1, 182, 257},
    };
    TKvPrinter printer(&printer_);
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(printer.FindPaperId(name), c.id) << c.name;
        // One printer serves the whole table without a reset, so each pass has to replace both the
        // paper and the orientation left by the pass before.
        for (int orientation : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(orientation));
            KvPrintDevMode mode = Mode(c.id, orientation, name);
            EXPECT_TRUE(printer.ApplyDevMode(mode));
            double w = 0, h = 0;
            printer.GetPaperSizeMm(mode, w, h);
            // Widths and heights in the table are portrait, so orientation 1 expects them swapped:
            // A3 gives 420 x 297. The tight tolerance rules out a size worked back from whole
            // points.
            EXPECT_NEAR(w, orientation ? c.height : c.width, 1e-9);
            EXPECT_NEAR(h, orientation ? c.width : c.height, 1e-9);
        }
    }
}

TEST_F(FilePrinterTest, PaperSizeForSettingsLeavesThePrinterAsItWas)
{
    // A printer on A3 portrait with an unprintable border, and the reason a
    // paper failed before.
    TKvPrinter printer(&printer_);
    KvPrintDevMode failed = Mode(-1, 0, QStringLiteral("Foo"));
    // Leaves a known failure, NoPaper with "Foo" in its text, that the size queries below must not
    // overwrite.
    ASSERT_FALSE(printer.ApplyDevMode(failed));
    printer_.setPageSize(QPageSize(QPageSize::A3));
    printer_.setPageOrientation(QPageLayout::Portrait);
    printer_.setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
    // The whole layout is kept for comparison, margins included, since a query that tried a paper
    // on the printer would also have to put its margins back.
    const QPageLayout before = printer_.pageLayout();

    struct Case {
        const char* what;
        KvPrintDevMode mode;
        double width, height;
    };
    // The margins of 10 and 20 mm set above are not subtracted here, unlike in GetPaperSizeMm. A
    // paper that cannot be found falls back to the printer's A3: 420 x 297 when landscape is asked
    // for, 297 x 420 for portrait.
    const Case cases[] = {
        // The file printer takes the whole paper.
        {"A4 landscape", Mode(9, 1, QStringLiteral("A4")), 297, 210},
        {"B5 by name", Mode(-1, 0, QStringLiteral("B5")), 182, 257},
        // The printer's own paper, turned as the settings ask.
        {"unknown paper", Mode(-1, 1, QStringLiteral("Bar")), 420, 297},
        {"unknown number", Mode(30000, 0, QStringLiteral("Odd")), 297, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double w = 0, h = 0;
        printer.PaperSizeForSettingsMm(c.mode, w, h);
        EXPECT_NEAR(w, c.width, 1e-9);
        EXPECT_NEAR(h, c.height, 1e-9);
        EXPECT_EQ(printer_.pageLayout(), before);
        // Number 30000 would be reported as UnknownPaper if it were applied, and "Bar" would
        // replace "Foo" in the text. Both staying as they were shows that asking for a size
        // records no failure of its own.
        EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::NoPaper);
        EXPECT_TRUE(printer.LastError().contains(QStringLiteral("Foo")));
    }
}

TEST_F(FilePrinterTest, PaperListsAndFindPaperId)
{
    TKvPrinter printer(&printer_);
    const QStringList names = printer.GetPaperNames();
    const std::vector<int> ids = printer.GetPaperIds();
    ASSERT_GT(names.size(), 0);
    // Names and ids are parallel lists: entry i of one belongs to entry i of the other, so their
    // lengths must agree.
    EXPECT_EQ(qsizetype(ids.size()), names.size());
    EXPECT_EQ(printer.GetPaperCount(), names.size());

    struct Case {
        QString name;
        int id;
    };
    // Spaces around a name are trimmed but case counts, so " A4 " is found and "a4" is not. Letter
    // is known just by the printer's own name, kLetter, and the plain word gives -1, as an empty
    // name does.
    const Case cases[] = {
        {QStringLiteral("A4"), 9},  {QStringLiteral(" A4 "), 9}, {QStringLiteral("a4"), -1},
        {QStringLiteral("A3"), 8},  {QStringLiteral("A5"), 11},  {kLetter, 1}, {QStringLiteral("Letter"), -1},
        {QStringLiteral("Legal"), 5}, {QString(), -1},           {QStringLiteral("不存在"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(printer.FindPaperId(c.name), c.id);
    }
}

TEST_F(FilePrinterTest, ApplyDevModeMovesOrientationAndPaper)
{
    struct Case {
        const char* what;
        KvPrintDevMode mode;
        bool ok;
        TKvPrinter::Failure failure;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
    };
    using F = TKvPrinter::Failure;
    // An id wins over the name: "B4" with 12 is the JIS size, while "B4" with -1 is the ISO one.
    // Orientation is applied before the paper is looked up, so "Foo" fails with A4 kept but
    // already turned to landscape. An orientation other than 0 or 1 leaves the printer's portrait
    // as it is.
    const Case cases[] = {
        {"A3 landscape", Mode(8, 1, "A3"), true, F::None, QPageSize::A3, QPageLayout::Landscape},
        {"A5 portrait", Mode(11, 0, "A5"), true, F::None, QPageSize::A5, QPageLayout::Portrait},
        {"B4 is the JIS size", Mode(12, 0, "B4"), true, F::None, QPageSize::JisB4, QPageLayout::Portrait},
        {"other orientation kept", Mode(8, 2, "A3"), true, F::None, QPageSize::A3, QPageLayout::Portrait},
        // Without an id the paper goes by name; B5 is the one the table
        // without a printer measures, the JIS size.
        {"A1 by name", Mode(-1, 1, "A1"), true, F::None, QPageSize::A1, QPageLayout::Landscape},
        {"A0 by trimmed name", Mode(-1, 0, " A0 "), true, F::None, QPageSize::A0, QPageLayout::Portrait},
        {"B5 by name", Mode(-1, 0, "B5"), true, F::None, QPageSize::JisB5, QPageLayout::Portrait},
        // Stored without a printer: the B4 its paper number gives.
        {"B4 by name", Mode(-1, 1, "B4"), true, F::None, QPageSize::B4, QPageLayout::Landscape},
        {"Qt's own name", Mode(-1, 0, QPageSize::name(QPageSize::Tabloid)), true, F::None, QPageSize::Tabloid,
         QPageLayout::Portrait},
        // The paper stays, but the orientation is already applied.
        {"no paper", Mode(-1, 1, "Foo"), false, F::NoPaper, QPageSize::A4, QPageLayout::Landscape},
        {"no name", Mode(-1, 1, ""), false, F::NoPaper, QPageSize::A4, QPageLayout::Landscape},
        {"case counts", Mode(-1, 1, "a1"), false, F::NoPaper, QPageSize::A4, QPageLayout::Landscape},
        {"unknown id", Mode(30000, 0, "Odd"), false, F::UnknownPaper, QPageSize::A4, QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run again for each case to bring the printer back to A4 portrait. Without it the failing
        // cases would find the paper of the case before, such as Tabloid, and not the A4 they
        // expect.
        SetUp();
        TKvPrinter printer(&printer_);
        KvPrintDevMode mode = c.mode;
        EXPECT_EQ(printer.ApplyDevMode(mode), c.ok);
        EXPECT_EQ(printer.LastFailure(), c.failure);
        // The text and the result go together: there is an error text exactly when the call
        // returns false.
        EXPECT_EQ(printer.LastError().isEmpty(), c.ok);
        EXPECT_EQ(PaperOnPrinter(), c.paper);
        // The platform's own page, name and all: its print dialog keeps
        // only a page it knows.
        EXPECT_EQ(printer_.pageLayout().pageSize(), QPageSize(c.paper));
        EXPECT_EQ(OrientationOnPrinter(), c.orientation);
        // The settings are passed as a changeable object, but applying them must not rewrite them:
        // a paper found by name keeps its id of -1.
        EXPECT_EQ(mode, c.mode);
    }
}

// A print queue's papers as its driver description names them: B5 is
// "JIS B5", and "B5" is the ISO size or missing.
TEST(PrintQueuePapers, CommonPapersGoByTheirSizeOthersByTheQueuesName)
{
    auto paper = [](double w, double h, const char* name) {
        return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString::fromLatin1(name));
    };
    // The ISO B5 and the envelope have the same 176 x 250 mm and differ in name alone, which lets
    // the cases tell a match by size from a match by name.
    const QPageSize letter = paper(215.9, 279.4, "US Letter"), a4 = paper(210, 297, "A4"),
                    a0 = paper(841, 1189, "A0"), jisB5 = paper(182, 257, "JIS B5"),
                    isoB5 = paper(176, 250, "B5"), envelopeB5 = paper(176, 250, "Envelope B5"),
                    isoB4 = paper(250, 353, "B4"), jisB4 = paper(257, 364, "JIS B4");
    // This queue has both a JIS B5 and a paper actually called "B5", so a lookup that tried names
    // first would pick the wrong one.
    const QList<QPageSize> standardNames{letter, a0, a4, jisB4, jisB5, isoB4, isoB5};
    const QList<QPageSize> ippNames{letter, a4, jisB4, jisB5, isoB4, envelopeB5};
    const QList<QPageSize> noJisB5{letter, a4, isoB5};
    struct Case {
        const char* what;
        // A reference, so the lists above must outlive the table of cases.
        const QList<QPageSize>& queue;
        QString name;
        std::optional<QPageSize> paper;
    };
    // A common name is first turned into a size: "B5" stands for 182 x 257 and finds "JIS B5". If
    // the queue has no paper of that size, the trimmed name is compared with the queue's own
    // names, which gives the ISO B5 in the list without JIS B5. When both steps find nothing, as
    // for A0 in the second list, the result is empty.
    const Case cases[] = {
        {"B5 is JIS B5 by its size", standardNames, QStringLiteral("B5"), jisB5},
        {"B5 where no paper is named B5", ippNames, QStringLiteral(" B5 "), jisB5},
        {"B4 is the ISO size", standardNames, QStringLiteral("B4"), isoB4},
        {"A0", standardNames, QStringLiteral("A0"), a0},
        {"A0 the queue lacks", ippNames, QStringLiteral("A0"), std::nullopt},
        // Without a paper of that size the queue's name still counts.
        {"B5 by name without JIS B5", noJisB5, QStringLiteral("B5"), isoB5},
        {"the queue's own name", ippNames, QStringLiteral("JIS B4"), jisB4},
        {"the queue's own name trimmed", ippNames, QStringLiteral("US Letter "), letter},
        {"case counts", standardNames, QStringLiteral("a4"), std::nullopt},
        {"no name", standardNames, QString(), std::nullopt},
        {"unknown name", standardNames, QStringLiteral("自定义"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QPageSize> found = QueuePaperByName(c.queue, c.name);
        // Stops here on a mismatch, because the comparison below reads both values and needs the
        // expected one to be there.
        ASSERT_EQ(found.has_value(), c.paper.has_value());
        if (found) {
            EXPECT_EQ(*found, *c.paper) << found->name().toStdString();
        }
    }
}

TEST_F(FilePrinterTest, ReadDevModeTakesThePrintersSettings)
{
    TKvPrinter printer(&printer_);
    printer_.setPageSize(QPageSize(QPageSize::A5));
    printer_.setPageOrientation(QPageLayout::Landscape);
    KvPrintDevMode mode;
    printer.ReadDevMode(mode);
    // The settings started as A4 landscape, id 9, so the id and the name both had to come from the
    // printer.
    EXPECT_EQ(mode, Mode(11, 1, QStringLiteral("A5")));

    // What is applied reads back the same.
    KvPrintDevMode letter = Mode(1, 0, kLetter);
    ASSERT_TRUE(printer.ApplyDevMode(letter));
    printer.ReadDevMode(mode);
    // The name is compared too, so this round trip works with kLetter, the printer's own name, and
    // would not with a name it does not list.
    EXPECT_EQ(mode, letter);

    // Without a printer nothing changes.
    TKvPrinter unbound;
    KvPrintDevMode kept = Mode(8, 0, QStringLiteral("A3"));
    unbound.ReadDevMode(kept);
    EXPECT_EQ(kept, Mode(8, 0, QStringLiteral("A3")));
}

TEST_F(FilePrinterTest, PreparePrinterSucceedsOnAPaperThePrinterDoesNotKnow)
{
    // The printer is there: it keeps its paper, and the reason is told.
    ScriptedPrinter printer(&printer_, {QStringLiteral("queue")});
    KvPrintDevMode unknown = Mode(-1, 1, QStringLiteral("Foo"));
    // ApplyDevMode returns false for the same settings, but PreparePrinter answers whether there
    // is a printer to print on. A caller that cares about the paper has to read LastFailure after
    // a true result.
    EXPECT_TRUE(printer.PreparePrinter(unknown));
    EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::NoPaper);
    EXPECT_TRUE(printer.LastError().contains(QStringLiteral("Foo")));
    EXPECT_EQ(PaperOnPrinter(), QPageSize::A4);
    EXPECT_TRUE(messages_.Messages().empty());

    KvPrintDevMode a3 = Mode(8, 1, QStringLiteral("A3"));
    EXPECT_TRUE(printer.PreparePrinter(a3));
    // The failure left by "Foo" is cleared by this success, text included, so it is not mistaken
    // for one of the new paper.
    EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::None);
    EXPECT_TRUE(printer.LastError().isEmpty());
    EXPECT_EQ(PaperOnPrinter(), QPageSize::A3);
    EXPECT_EQ(OrientationOnPrinter(), QPageLayout::Landscape);

    // What page setup stores for A1: no id, the name.
    KvPrintDevMode a1 = Mode(-1, 1, QStringLiteral("A1"));
    EXPECT_TRUE(printer.PreparePrinter(a1));
    EXPECT_EQ(printer.LastFailure(), TKvPrinter::Failure::None);
    EXPECT_EQ(PaperOnPrinter(), QPageSize::A1);
    // The id stays -1 although the paper was found, so settings stored by name go on being looked
    // up by name.
    EXPECT_EQ(a1, Mode(-1, 1, QStringLiteral("A1")));
}

TEST_F(FilePrinterTest, ChoosePrinter)
{
    using D = TKvPrinter::Dialog;
    using R = TKvPrinter::DialogResult;
    const QStringList installed{QStringLiteral("queue")};
    struct Case {
        const char* what;
        QStringList installed;
        KvPrintDevMode mode;
        bool showSetup;
        R answer;
        bool result;
        std::vector<D> dialogs;
        KvPrintDevMode after;  // the dialog leaves the printer on B5 portrait
        QStringList messages;
    };
    const KvPrintDevMode a3 = Mode(8, 1, QStringLiteral("A3"));
    const KvPrintDevMode b5 = Mode(13, 0, QStringLiteral("B5 (JIS)"));
    const QString noPrinter = QStringLiteral("未安装打印机！");
    const QString again = QStringLiteral("请重新选择或设置打印机！");
    // With showSetup off and a printer bound, no dialog opens, whatever the paper and whether or
    // not a queue is listed. With it on, the page setup runs once and its answer becomes the
    // result.
    const Case cases[] = {
        {"ready, no setup", installed, a3, false, R::Accepted, true, {}, a3, {}},
        {"setup confirmed", installed, a3, true, R::Accepted, true, {D::PageSetup}, b5, {}},
        {"setup cancelled", installed, a3, true, R::Cancelled, false, {D::PageSetup}, a3, {}},
        // The printer is there, whatever paper it has: no dialog.
        {"unknown paper, no dialog", installed, Mode(-1, 1, "Foo"), false, R::Accepted, true, {}, Mode(-1, 1, "Foo"), {}},
        {"A1 by name, no dialog", installed, Mode(-1, 1, "A1"), false, R::Accepted, true, {}, Mode(-1, 1, "A1"), {}},
        {"unknown paper, setup", installed, Mode(-1, 1, "Foo"), true, R::Accepted, true, {D::PageSetup}, b5, {}},
        // Without a print queue the PDF printer is ready: no dialog.
        {"no queue, no setup", {}, a3, false, R::Accepted, true, {}, a3, {}},
        {"no queue, setup", {}, a3, true, R::Accepted, true, {D::PageSetup}, b5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        messages_.Clear();
        ScriptedPrinter printer(&printer_, c.installed);
        // The scripted dialog moves the printer to B5 portrait before it answers, even when the
        // answer is Cancelled. The cancelled case thus shows that settings are read back from the
        // printer just after an accepted dialog.
        printer.answer = [&](QPrinter* p, D) {
            p->setPageSize(QPageSize(QPageSize::JisB5));
            p->setPageOrientation(QPageLayout::Portrait);
            return c.answer;
        };
        KvPrintDevMode mode = c.mode;
        EXPECT_EQ(printer.ChoosePrinter(mode, c.showSetup), c.result);
        EXPECT_EQ(printer.dialogs, c.dialogs);
        // 13 is the id read back for JIS B5. Where no dialog ran, or it was cancelled, the
        // caller's settings must be exactly what was passed in.
        if (c.result && !c.dialogs.empty())
            EXPECT_EQ(mode.paperId, 13);
        else
            EXPECT_EQ(mode, c.mode);
        QStringList texts;
        for (const auto& m : messages_.Messages())
            texts << m.text;
        EXPECT_EQ(texts, c.messages);
    }

    // No printer at all: the warning, then the print dialog.
    struct Fallback {
        R answer;
        bool result;
        QStringList messages;
    };
    // The print dialog opens here even though no setup was asked for, since it is the way left to
    // get a printer. Cancelling it ends quietly after the first warning, while a dialog that fails
    // adds the second message asking to choose again.
    const Fallback fallbacks[] = {
        {R::Accepted, true, {noPrinter}},
        {R::Cancelled, false, {noPrinter}},
        {R::Failed, false, {noPrinter, again}},
    };
    for (const Fallback& f : fallbacks) {
        messages_.Clear();
        ScriptedPrinter none(nullptr);
        none.answer = [&](QPrinter*, D) { return f.answer; };
        KvPrintDevMode mode = a3;
        EXPECT_EQ(none.ChoosePrinter(mode, false), f.result);
        EXPECT_EQ(none.dialogs, std::vector<D>{D::Print});
        // There is no printer to read from, so the settings stay A3 even when the dialog was
        // accepted.
        EXPECT_EQ(mode, a3);
        QStringList texts;
        for (const auto& m : messages_.Messages())
            texts << m.text;
        EXPECT_EQ(texts, f.messages);
    }
}

// ---- the dialogs, run by whoever installed them ---------------------------

TEST_F(FilePrinterTest, DialogsGoThroughTheInstalledRunner)
{
    using D = TKvPrinter::Dialog;
    using R = TKvPrinter::DialogResult;
    TKvPrinter printer(&printer_);
    TKvPrinter unbound;
    // The runner is shared by all wrappers, not held by one. The call hands back the previous
    // runner, which is kept so that it can be installed again at the end.
    const TKvPrinter::DialogRunner before = TKvPrinter::SetDialogRunner(nullptr);
    EXPECT_EQ(printer.RunDialog(D::Print), R::Failed);

    std::vector<std::pair<QPrinter*, D>> calls;
    TKvPrinter::SetDialogRunner([&](QPrinter& p, D dialog, QWidget*) {
        calls.emplace_back(&p, dialog);
        return dialog == D::Print ? R::Accepted : R::Cancelled;
    });
    EXPECT_EQ(printer.RunDialog(D::Print), R::Accepted);
    EXPECT_EQ(printer.RunDialog(D::PageSetup), R::Cancelled);
    // A wrapper without a printer never reaches the runner.
    EXPECT_EQ(unbound.RunDialog(D::Print), R::Failed);
    const std::vector<std::pair<QPrinter*, D>> expected{{&printer_, D::Print}, {&printer_, D::PageSetup}};
    EXPECT_EQ(calls, expected);

    // ChoosePrinter's set-up dialog is the runner's too; a paper the
    // printer does not know asks for no printer.
    KvPrintDevMode mode = Mode(-1, 0, QStringLiteral("Foo"));
    // The count staying at 2 proves that no dialog was opened for the unknown paper. The next call
    // asks for setup, reaches the runner as a third call and returns false because the runner
    // cancels anything but Print.
    EXPECT_TRUE(printer.ChoosePrinter(mode, false));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(printer.ChoosePrinter(mode, true));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back().second, D::PageSetup);
    // The runner above refers to the local list of calls, so it must not stay installed once the
    // test has returned.
    TKvPrinter::SetDialogRunner(before);
}
