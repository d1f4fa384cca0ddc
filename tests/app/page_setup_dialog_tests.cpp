/*
 * Drives the page setup dialog without a user: the tests build a TfmPrtdevSet from a paper id, an
 * orientation, a paper name and a printer wrapper, show it, find its controls by object name and
 * click or type into them. What comes out is read from the controls, from result() and from
 * Settings(). The last two tests put a ScriptedPrinter behind the dialog, so the printer's own
 * dialogs are answered by a lambda and the requests are recorded. In the orientation argument 0 is
 * portrait and 1 is landscape.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>

#include <functional>

#include "app/page_setup_dialog.h"
#include "document/printer.h"
#include "platform/user_messages.h"
#include "scripted_printer.h"

using platform::MessageIcon;
using platform::MessageRecorder;

// ---- page-setup dialog ----------------------------------------------------

namespace {

// The pointers are borrowed: the widgets belong to the dialog, so a DialogParts must not be used
// after its dialog is gone.
struct DialogParts {
    QComboBox* combo;
    QRadioButton* portrait;
    QRadioButton* landscape;
    QPushButton* other;
    QToolButton* choose;
    QPushButton* ok;
    QPushButton* cancel;
};

// Sends the press and the release straight to the target, so the result does not depend on which
// widget has the focus. The text is what an edit field would insert; it stays empty for keys such
// as Down.
void PressKey(QObject* target, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// The radio buttons are told apart by their captions inside the group box, the other controls by
// object name. Whatever is not found stays null, because the struct starts zeroed.
DialogParts PartsOf(TfmPrtdevSet& dialog)
{
    DialogParts parts{};
    parts.combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbPageSize"));
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("rgPagefx"));
    if (group) {
        const auto buttons = group->findChildren<QRadioButton*>();
        for (QRadioButton* b : buttons) {
            if (b->text() == QStringLiteral("纵向"))
                parts.portrait = b;
            if (b->text() == QStringLiteral("横向"))
                parts.landscape = b;
        }
    }
    parts.other = dialog.findChild<QPushButton*>(QStringLiteral("btnPrtSet"));
    parts.choose = dialog.findChild<QToolButton*>(QStringLiteral("btnPrtSel"));
    parts.ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
    parts.cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    return parts;
}

}  // namespace

TEST(PageSetupDialog, ControlsCaptionsAndShownValues)
{
    TKvPrinter printer;
    TfmPrtdevSet dialog(nullptr, 11, 1, QStringLiteral("A5"), &printer);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印设置"));
    const DialogParts p = PartsOf(dialog);
    // Fatal on purpose: the lines below dereference these pointers.
    ASSERT_TRUE(p.combo && p.portrait && p.landscape && p.other && p.choose && p.ok && p.cancel);
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("rgPagefx"))->title(),
              QStringLiteral("纸张方向："));
    EXPECT_EQ(p.other->text(), QStringLiteral("其它纸张"));
    EXPECT_EQ(p.choose->text(), QStringLiteral("选择打印机"));
    EXPECT_FALSE(p.choose->icon().isNull());
    EXPECT_EQ(p.ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(p.cancel->text(), QStringLiteral("取消"));
    QStringList items;
    for (int i = 0; i < p.combo->count(); ++i)
        items << p.combo->itemText(i);
    EXPECT_EQ(items, QStringList({"A0", "A1", "A2", "A3", "A4", "A5", "A6", "B4", "B5"}));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);

    dialog.show();
    EXPECT_EQ(p.combo->currentText(), QStringLiteral("A5"));
    EXPECT_TRUE(p.landscape->isChecked());
    EXPECT_FALSE(p.portrait->isChecked());
}

TEST(PageSetupDialog, TypingIntoThePaperBoxIsDiscarded)
{
    TKvPrinter printer;
    TfmPrtdevSet dialog(nullptr, 9, 0, QStringLiteral("A4"), &printer);
    dialog.show();
    const DialogParts p = PartsOf(dialog);
    // The combo box and its line edit are separate widgets, so both get keys. Unfiltered, Down
    // would move on to A5, Y would add a letter and Backspace would remove one.
    PressKey(p.combo, Qt::Key_X, QStringLiteral("X"));
    PressKey(p.combo, Qt::Key_Down);
    PressKey(p.combo->lineEdit(), Qt::Key_Y, QStringLiteral("Y"));
    PressKey(p.combo->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(p.combo->currentText(), QStringLiteral("A4"));
}

TEST(PageSetupDialog, OkWritesBackWithThePrintersId)
{
    QTemporaryDir dir;
    QPrinter filePrinter(QPrinter::HighResolution);
    filePrinter.setOutputFormat(QPrinter::PdfFormat);
    filePrinter.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    TKvPrinter withPrinter(&filePrinter);
    TKvPrinter withoutPrinter;
    // The dialog opens with id 9, landscape and A4, and OK must replace all three. The id comes
    // from the printer: 8 for A3 when there is a QPrinter, and -1 when the wrapper has none or is
    // null.
    struct Case {
        const char* what;
        TKvPrinter* printer;
        int id;
    };
    const Case cases[] = {
        {"printer", &withPrinter, 8}, {"no printer", &withoutPrinter, -1}, {"no wrapper", nullptr, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfmPrtdevSet dialog(nullptr, 9, 1, QStringLiteral("A4"), c.printer);
        dialog.show();
        const DialogParts p = PartsOf(dialog);
        p.combo->setCurrentIndex(p.combo->findText(QStringLiteral("A3")));
        p.portrait->click();
        p.ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Settings(), Mode(c.id, 0, QStringLiteral("A3")));
    }
}

TEST(PageSetupDialog, CancelKeepsTheValues)
{
    TKvPrinter printer;
    TfmPrtdevSet dialog(nullptr, 11, 1, QStringLiteral("A5"), &printer);
    dialog.show();
    const DialogParts p = PartsOf(dialog);
    // Both values are changed first, so a Cancel that wrote anything back would show in
    // Settings().
    p.combo->setCurrentIndex(p.combo->findText(QStringLiteral("A0")));
    p.portrait->click();
    p.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Settings(), Mode(11, 1, QStringLiteral("A5")));
}

TEST_F(FilePrinterTest, OtherPaperTakesAnyPaperOfThePrinter)
{
    using D = TKvPrinter::Dialog;
    ScriptedPrinter printer(&printer_);
    // Starts as landscape, like the printer below, so the portrait seen later can only come from
    // the dialog's radio group, and only if the answer ran.
    QPageLayout::Orientation seen = QPageLayout::Landscape;
    // Plays the user in the printer's dialog: notes the orientation it was opened with, then picks
    // Letter in landscape.
    printer.answer = [&](QPrinter* p, D) {
        seen = p->pageLayout().orientation();
        p->setPageSize(QPageSize(QPageSize::Letter));
        p->setPageOrientation(QPageLayout::Landscape);
        return TKvPrinter::DialogResult::Accepted;
    };
    printer_.setPageOrientation(QPageLayout::Landscape);
    TfmPrtdevSet dialog(nullptr, 9, 0, QStringLiteral("A4"), &printer);
    dialog.show();
    const DialogParts p = PartsOf(dialog);
    p.other->click();
    EXPECT_EQ(printer.dialogs, std::vector<D>{D::PageSetup});
    // The radio group's portrait went to the printer before its dialog ran.
    EXPECT_EQ(seen, QPageLayout::Portrait);
    // Letter is not among the nine papers of the list, yet the box shows it. Settings() already
    // holds the new paper, id and orientation before OK is pressed.
    EXPECT_EQ(p.combo->currentText(), kLetter);
    EXPECT_TRUE(p.landscape->isChecked());
    EXPECT_EQ(dialog.Settings(), Mode(1, 1, kLetter));

    // A cancelled set-up changes nothing.
    printer.answer = [](QPrinter*, D) { return TKvPrinter::DialogResult::Cancelled; };
    // A click on a radio button alone does not reach Settings(): it still says landscape after the
    // cancelled set-up, and turns to portrait only with OK below.
    p.portrait->click();
    p.other->click();
    EXPECT_EQ(p.combo->currentText(), kLetter);
    EXPECT_EQ(dialog.Settings(), Mode(1, 1, kLetter));

    p.ok->click();
    EXPECT_EQ(dialog.Settings(), Mode(1, 0, kLetter));
}

TEST_F(FilePrinterTest, ChoosingThePrinterLeavesTheValues)
{
    using D = TKvPrinter::Dialog;
    ScriptedPrinter printer(&printer_);
    // The answer changes the printer's paper to A0 and then reports failure. The dialog must
    // neither take over that paper nor show a message.
    printer.answer = [](QPrinter* p, D) {
        p->setPageSize(QPageSize(QPageSize::A0));
        return TKvPrinter::DialogResult::Failed;
    };
    TfmPrtdevSet dialog(nullptr, 11, 1, QStringLiteral("A5"), &printer);
    dialog.show();
    const DialogParts p = PartsOf(dialog);
    p.choose->click();
    EXPECT_EQ(printer.dialogs, std::vector<D>{D::Print});
    EXPECT_EQ(p.combo->currentText(), QStringLiteral("A5"));
    EXPECT_EQ(dialog.Settings(), Mode(11, 1, QStringLiteral("A5")));
    EXPECT_TRUE(messages_.Messages().empty());
}
