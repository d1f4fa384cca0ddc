/*
 * Drives the drawing settings dialog as a user would, typing into fields and clicking buttons,
 * then reads back the drawing and the two globals the dialog can change. Many tests start from one
 * awkward drawing, serialise it before the dialog opens and compare the bytes afterwards, which
 * shows that a refused, cancelled or untouched dialog stored nothing. Modal sub-dialogs and
 * messages are answered by scoped runners, a replaceable table editor and a message recorder,
 * which have to be installed before the click that needs them. A further group reaches the dialog
 * through main window commands and a popup menu, and checks undo snapshots as well.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstring>

#include "app/dialogs/drawing_settings_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/shape_swatch.h"
#include "app/dialogs/style_chooser.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/page_setup_dialog.h"
#include "command/shell_globals.h"
#include "dialog_test_support.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "entity/line.h"
#include "platform/binary_file.h"
#include "platform/user_messages.h"
#include "scripted_printer.h"

using namespace dialogtest;

namespace {

// The layer states serve both as the text stored in Tgralayer::state and as the text expected in
// the second column of the layer list. A stored text outside these three, such as "odd" in
// OddDrawing, is shown as kEditable.
const QString kEditable = QStringLiteral("可编辑");
const QString kShowOnly = QStringLiteral("只显示");
const QString kHidden = QStringLiteral("隐藏");

// Uses the drawing's own file record writer, so one comparison covers whatever the record holds.
// The selection and the globals are compared separately where a test cares about them.
QByteArray Bytes(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.Buffer();
}

// Compares the stored bits and not the value, so 0.0 and -0.0 differ. It proves that a double made
// no trip through its text: 1234.56789 is shown as 1234.5700 and would come back as 1234.57.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Places a horizontal line ten units long at the height of its layer number. The drawing takes
// ownership, so the raw pointer is fetched before the move and is valid only while the drawing
// keeps the entity.
CEntity* AddLine(Tpmtgra& drawing, int layer, const QString& name)
{
    auto line = std::make_unique<CLine>(TPosition2D(0, layer), TPosition2D(10, layer));
    line->layer = layer;
    line->name = name;
    CEntity* raw = line.get();
    drawing.AddEntity(std::move(line));
    return raw;
}

// A drawing whose values do not survive a trip through their texts, with
// layer records out of text order and layers in use without records.
std::unique_ptr<Tpmtgra> OddDrawing()
{
    auto drawing = std::make_unique<Tpmtgra>();
    drawing->pageWidth = 297.123456789;
    drawing->pageHeight = 210.0;
    // The scale field shows four decimals, 1234.5700, so reading the field back would change this
    // value.
    drawing->settings.drawingScale = 1234.56789;
    // The sum is 0.30000000000000004 as a double, not 0.3, so a text with fewer digits would give
    // back another number.
    drawing->settings.gridX = 0.1 + 0.2;
    drawing->settings.gridY = 7.0 / 3.0;
    drawing->settings.gridShown = 2;  // any non-zero byte means shown
    // The line sample shows this as pen style 2, the value of its low byte. The higher bits have
    // no place in the dialog and must still survive an OK.
    drawing->settings.gridPenStyle = 0x7F02;
    drawing->settings.marginTop = -3;
    drawing->settings.frameWidth = 7;
    drawing->SetUnitText(QStringLiteral("m"));
    // Records exist for layers 10, 2 and 5, while the entities below lie on 1, 2, 10 and 3. Layer
    // 5 is thus a record without entities, and 1 and 3 are used without records, which makes five
    // rows in the layer list.
    drawing->layers = {Tgralayer{kHidden, 10}, Tgralayer{QStringLiteral("odd"), 2}, Tgralayer{kShowOnly, 5}};
    AddLine(*drawing, 1, QStringLiteral("塔吊😀"));
    CEntity* second = AddLine(*drawing, 2, QStringLiteral("é名"));
    CEntity* third = AddLine(*drawing, 10, QString());
    AddLine(*drawing, 3, QStringLiteral("道路"));
    // Two entities are selected, but the dialog's list highlights just the last one. Writing the
    // list back without the user having touched it would therefore lose one of them.
    drawing->AddToSelection(second);
    drawing->AddToSelection(third);
    // Starts from an unmodified drawing, so a test that later finds the flag set knows the dialog
    // caused it.
    drawing->SetModified(false);
    return drawing;
}

// Reads the top-level rows in display order, so comparing the result checks the sorting as well as
// the texts.
QStringList Column(QTreeWidget* view, int column)
{
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts << view->topLevelItem(i)->text(column);
    return texts;
}

// Matches the whole text of column 0, so "1" does not find the row of layer 10. The result is null
// when there is no such row; RowPoint passes it on unchecked, so callers must name a layer that is
// listed.
QTreeWidgetItem* LayerRow(Tsetpmtgrafm& dialog, const QString& number)
{
    const auto rows = dialog.gralayerlist()->findItems(number, Qt::MatchExactly, 0);
    return rows.isEmpty() ? nullptr : rows.constFirst();
}

// Releases a button over the point of the layer list, as the user does.
void ClickLayerList(Tsetpmtgrafm& dialog, const QPoint& point, Qt::MouseButton button = Qt::RightButton,
                    Qt::KeyboardModifiers modifiers = {})
{
    // An item view takes mouse events on its viewport, and visualItemRect, used by RowPoint, gives
    // viewport coordinates too, so the point needs no mapping.
    QTest::mouseClick(dialog.gralayerlist()->viewport(), button, modifiers, point);
}

QPoint RowPoint(Tsetpmtgrafm& dialog, const QString& number)
{
    return dialog.gralayerlist()->visualItemRect(LayerRow(dialog, number)).center();
}

// The result has the fixed order edit, show, hide. It is empty when nothing is checked, and two
// entries would reveal that the choices are not exclusive.
QStringList CheckedItems(Tsetpmtgrafm& dialog)
{
    QStringList checked;
    for (QAction* action : {dialog.editpopm(), dialog.showpopm(), dialog.hidepopm()})
        if (action->isChecked())
            checked << action->text();
    return checked;
}

// Puts the two process-wide settings back when the test scope ends, also when an ASSERT returns
// early. Declare it before changing either of them, since it saves the values found at
// construction.
class GlobalsGuard {
public:
    GlobalsGuard() : move_(MicroMoveDistance), cursor_(BigCursorOption) {}
    ~GlobalsGuard()
    {
        MicroMoveDistance = move_;
        BigCursorOption = cursor_;
    }

private:
    double move_;
    bool cursor_;
};

// ---------------------------------------------------------------------------

TEST(DrawingSettingsDialog, ControlsPagesAndShownValues)
{
    GlobalsGuard globals;
    // The field shows two decimals, 0.13, so this third decimal reveals whether an untouched field
    // is written back.
    MicroMoveDistance = 0.126;
    BigCursorOption = false;
    auto drawing = OddDrawing();
    Tsetpmtgrafm dialog(drawing.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("总图设置"));

    const char* edits[] = {"editgridx", "editgridy", "editmoveinv", "editpmtwidth", "editpmtheight", "editbilichi",
                           "editdanwei", "editframetop", "editframeleft", "editframebottom", "editframeright",
                           "editframelinewidth"};
    for (const char* name : edits)
        EXPECT_TRUE(dialog.Edit(name)) << name;
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "颜色"},    {"Button2", "线形"},       {"Button3", "图框颜色"}, {"btnpageset", "页面设置"},
        {"btn1", "题栏设置"},   {"btnHuiqianlan", "会签栏设置"}, {"okbut", "确定"},    {"cancelbut", "取消"},
    };
    for (const auto& [name, caption] : buttons) {
        auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
        // Stops the test on a missing button, because the next line dereferences the pointer.
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    }
    for (const char* name : {"blgridlineckb", "CKBblcursor", "chkblframe"})
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QLatin1String(name))) << name;
    for (const char* name : {"spgridcl", "spgridps", "spclframe"})
        EXPECT_TRUE(dialog.findChild<TShape*>(QLatin1String(name))) << name;
    EXPECT_TRUE(dialog.okbut()->isDefault());
    // Without a printer its button cannot run; the table editor is ours.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnpageset")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btn1")->isEnabled());
    {
        // SetTableEditor returns the editor it replaces, which is kept here and put back after the
        // check. The second dialog has to be built while the empty editor is installed, since that
        // is the state its button reflects.
        const app::TTableEditor ours = app::SetTableEditor({});
        Tsetpmtgrafm without(drawing.get());
        EXPECT_FALSE(without.findChild<QPushButton*>("btn1")->isEnabled());
        app::SetTableEditor(ours);
    }

    QTabWidget* tabs = dialog.PagepmtSet();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("图形设置"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("图框、题栏"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("图元列表"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("图层设置"));

    // Shortest texts for sides and grid, four decimals for the scale, two
    // for the micro move, whole numbers for the frame.
    const std::pair<const char*, const char*> shown[] = {
        {"editpmtwidth", "297.123456789"}, {"editpmtheight", "210"}, {"editgridx", "0.30000000000000004"},
        {"editgridy", "2.3333333333333335"}, {"editbilichi", "1234.5700"}, {"editmoveinv", "0.13"},
        {"editdanwei", "m"}, {"editframetop", "-3"}, {"editframeleft", "20"}, {"editframelinewidth", "7"},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(dialog.Edit(name)->text(), QLatin1String(text)) << name;
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("blgridlineckb")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("CKBblcursor")->isChecked());
    EXPECT_EQ(dialog.spgridps()->PenStyle(), 2);
    // OddDrawing sets no grid colour, so the sample shows the one a new drawing starts with.
    EXPECT_EQ(dialog.spgridcl()->BrushColor(), 0xC0C0C0u);

    // Names as their UTF-16 texts; the last selected entity is the one row.
    EXPECT_EQ(dialog.listentity()->headerItem()->text(0), QStringLiteral("图元名称"));
    EXPECT_EQ(Column(dialog.listentity(), 0),
              (QStringList{QStringLiteral("塔吊😀"), QStringLiteral("é名"), QString(), QStringLiteral("道路")}));
    ASSERT_EQ(dialog.listentity()->selectedItems().size(), 1);
    // Row 2 is the unnamed line on layer 10, the last one OddDrawing added to the selection.
    EXPECT_EQ(dialog.listentity()->indexOfTopLevelItem(dialog.listentity()->selectedItems().constFirst()), 2);

    // Layer rows in caption text order, states normalised; layers in use
    // without a record show as editable.
    EXPECT_EQ(dialog.gralayerlist()->headerItem()->text(0), QStringLiteral("图层"));
    EXPECT_EQ(dialog.gralayerlist()->headerItem()->text(1), QStringLiteral("显示方式"));
    // The numbers are sorted as texts, which puts "10" before "2".
    EXPECT_EQ(Column(dialog.gralayerlist(), 0), (QStringList{"1", "10", "2", "3", "5"}));
    // Layer 2 holds the text "odd", and layers 1 and 3 have no record; these three rows read as
    // editable. Layers 10 and 5 show their stored states.
    EXPECT_EQ(Column(dialog.gralayerlist(), 1), (QStringList{kEditable, kHidden, kEditable, kEditable, kShowOnly}));
    // Opening adds no layer record.
    EXPECT_EQ(drawing->layers.size(), 3u);
}

// Several fields show rounded values, so an OK that parsed every text back would alter the
// drawing: 1234.56789 would become 1234.57, and the micro move 0.126 would become 0.13. Equal
// bytes show that OK writes just what was edited, whichever set of pages is shown.
TEST(DrawingSettingsDialog, OkWithoutEditsKeepsEveryByteOnEveryRoad)
{
    const TSettingsPages roads[] = {TSettingsPages::All(), TSettingsPages::NewDrawing(),
                                    TSettingsPages::EntitiesAndLayers()};
    for (const TSettingsPages& pages : roads) {
        GlobalsGuard globals;
        MicroMoveDistance = 0.126;
        auto drawing = OddDrawing();
        const QByteArray before = Bytes(*drawing);
        const TEntityList selection = drawing->GetSelection();
        {
            // The dialog lives in an inner block, so the comparisons below also cover its
            // destruction.
            Tsetpmtgrafm dialog(drawing.get());
            dialog.ShowPages(pages);
            ShowActive(&dialog);
            // Visiting every page changes nothing either.
            for (int i = 0; i < 4; ++i)
                if (pages.shown[std::size_t(i)])
                    dialog.PagepmtSet()->setCurrentIndex(i);
            dialog.okbut()->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        EXPECT_EQ(Bytes(*drawing), before);
        EXPECT_TRUE(SameBits(drawing->settings.drawingScale, 1234.56789));
        EXPECT_TRUE(SameBits(MicroMoveDistance, 0.126));
        EXPECT_EQ(drawing->layers.size(), 3u);
        // The list shows this layer as editable, but that reading must not replace the stored
        // text.
        EXPECT_EQ(drawing->layers[1].state, QStringLiteral("odd"));
        EXPECT_FALSE(drawing->modified);
        // A selection of two survives: the list was not used.
        EXPECT_EQ(drawing->GetSelection(), selection);
    }
}

TEST(DrawingSettingsDialog, RefusalsActivateThePageFocusTheFieldAndStoreNothing)
{
    struct Case {
        const char* field;
        const char* text;
        int page;
        const char* message;
    };
    // Some texts are numbers and still fail. "1e9" parses but exceeds the range of a page side,
    // "1e2" is refused in a whole-number field although it equals 100, and 99999999999 does not
    // fit a 32-bit integer. The scale is judged by value, so "0.0" and "-0" count as zero. The
    // messages are compared exactly: some end in a full-width exclamation mark and others in the
    // ASCII one.
    const Case cases[] = {
        {"editpmtwidth", "abc", PageGraphics, "请输入数字！"},
        {"editpmtwidth", "0", PageGraphics, "请输入大于0且不超过100000的数字！"},
        {"editpmtheight", "", PageGraphics, "请输入数字！"},
        {"editpmtheight", "1e9", PageGraphics, "请输入大于0且不超过100000的数字！"},
        {"editbilichi", "1:100", PageGraphics, "请输入数字！"},
        {"editbilichi", "0", PageGraphics, "比例尺不能为0!"},
        {"editbilichi", "0.0", PageGraphics, "比例尺不能为0!"},
        {"editbilichi", "-5", PageGraphics, "比例尺不能为0!"},
        {"editbilichi", "-0", PageGraphics, "比例尺不能为0!"},
        {"editgridx", "1,5", PageGraphics, "请输入数字！"},
        {"editgridy", "abc", PageGraphics, "请输入数字!"},
        {"editframetop", "2.5", PageFrame, "请输入整型数字!"},
        {"editframeleft", "x", PageFrame, "请输入整型数字!"},
        {"editframeright", "1e2", PageFrame, "请输入整型数字!"},
        {"editframebottom", "99999999999", PageFrame, "请输入整型数字!"},
        {"editframelinewidth", "2.5", PageFrame, "请输入整型数字!"},
        {"editmoveinv", "abc", PageGraphics, "请输入数字!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        GlobalsGuard globals;
        auto drawing = OddDrawing();
        const QByteArray before = Bytes(*drawing);
        const double move = MicroMoveDistance;
        // Records each message request with its text, caption and icon, so the test can inspect
        // what the refusal said.
        platform::MessageRecorder recorder;
        Tsetpmtgrafm dialog(drawing.get());
        ShowActive(&dialog);
        QLineEdit* edit = dialog.Edit(c.field);
        TypeInto(edit, QString::fromUtf8(c.text));
        // A field the user edited and an option, both valid, store nothing
        // either when another field is refused.
        TypeInto(dialog.Edit("editdanwei"), QStringLiteral("km"));
        dialog.findChild<QCheckBox*>("CKBblcursor")->click();
        // Read after the click and before OK, so the comparison below shows that the refused OK
        // leaves the option alone.
        const bool cursor = BigCursorOption;
        // Moves to a page that holds none of the tested fields. The later checks on page and focus
        // can then succeed only if the refusal itself brought the field's page back.
        dialog.PagepmtSet()->setCurrentIndex(PageLayers);
        dialog.okbut()->click();

        EXPECT_TRUE(dialog.isVisible());
        // An unfinished dialog has the result 0, the same number as QDialog::Rejected, so it is
        // the visibility check above that shows the dialog stayed open.
        EXPECT_EQ(dialog.result(), 0);
        // Stops the case unless there is exactly one message, as front() needs one.
        ASSERT_EQ(recorder.Messages().size(), 1u);
        const platform::MessageRequest& message = recorder.Messages().front();
        EXPECT_EQ(message.text, QString::fromUtf8(c.message));
        EXPECT_EQ(message.caption, QStringLiteral("警告"));
        EXPECT_EQ(message.icon, platform::MessageIcon::Warning);
        EXPECT_EQ(dialog.PagepmtSet()->currentIndex(), c.page);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(Bytes(*drawing), before);
        EXPECT_EQ(MicroMoveDistance, move);
        EXPECT_EQ(BigCursorOption, cursor);
        dialog.close();
    }
}

TEST(DrawingSettingsDialog, APageSideOutOfRangeIsRefusedNamingTheRangeNotAsNoNumber)
{
    const QString range = QStringLiteral("请输入大于0且不超过100000的数字！");
    // The upper limit is inclusive: 100000 is stored, while 100000.5 is refused. "-420" is a valid
    // number and gets the range message, whereas "42o" ends in a letter and gets the message about
    // numbers. The stored value is compared just in the accepted rows.
    const struct {
        const char* field;
        const char* text;
        QString message;  // empty: accepted
        double stored;
    } cases[] = {
        {"editpmtwidth", "-420", range, 0},
        {"editpmtwidth", "0", range, 0},
        {"editpmtwidth", "99999999", range, 0},
        {"editpmtheight", "100000.5", range, 0},
        {"editpmtwidth", "42o", QStringLiteral("请输入数字！"), 0},
        {"editpmtwidth", "420", QString(), 420},
        {"editpmtheight", "100000", QString(), 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        GlobalsGuard globals;
        auto drawing = OddDrawing();
        const QByteArray before = Bytes(*drawing);
        platform::MessageRecorder recorder;
        Tsetpmtgrafm dialog(drawing.get());
        ShowActive(&dialog);
        QLineEdit* edit = dialog.Edit(c.field);
        TypeInto(edit, QString::fromUtf8(c.text));
        dialog.PagepmtSet()->setCurrentIndex(PageLayers);
        dialog.okbut()->click();
        const double side = std::strcmp(c.field, "editpmtwidth") == 0 ? drawing->pageWidth : drawing->pageHeight;
        // An accepted dialog has closed itself, so the checks on page, focus and visibility
        // further down do not apply to it.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(recorder.Messages().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(side, c.stored);
            continue;
        }
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_EQ(recorder.Messages().front().text, c.message);
        EXPECT_EQ(recorder.Messages().front().caption, QStringLiteral("警告"));
        EXPECT_EQ(dialog.PagepmtSet()->currentIndex(), PageGraphics);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Bytes(*drawing), before);
        dialog.close();
    }
}

TEST(DrawingSettingsDialog, TheFirstBadFieldInTheFixedOrderIsRefused)
{
    // Order: width, height, scale, grid x, grid y, top, left, right,
    // bottom, frame width, micro move.
    auto drawing = OddDrawing();
    platform::MessageRecorder recorder;
    Tsetpmtgrafm dialog(drawing.get());
    ShowActive(&dialog);
    // Width, height, scale and grid x keep their valid texts, so grid y is the first to be
    // refused. The fields are spoiled in a different order from the expected one, which shows that
    // the order of refusals does not come from the order of typing.
    for (const char* name : {"editmoveinv", "editframelinewidth", "editframebottom", "editframeright", "editframeleft",
                             "editframetop", "editgridy"})
        TypeInto(dialog.Edit(name), QStringLiteral("?"));
    const char* expected[] = {"editgridy", "editframetop", "editframeleft", "editframeright", "editframebottom",
                              "editframelinewidth", "editmoveinv"};
    for (const char* name : expected) {
        dialog.okbut()->click();
        EXPECT_EQ(QApplication::focusWidget(), dialog.Edit(name)) << name;
        // "1" is valid both as a decimal and as a whole number. Repairing just the refused field
        // lets the next OK get as far as the next bad one.
        TypeInto(dialog.Edit(name), QStringLiteral("1"));
    }
    // Seven bad fields give seven messages; the eighth OK finds nothing left to refuse.
    EXPECT_EQ(recorder.Messages().size(), 7u);
    dialog.okbut()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DrawingSettingsDialog, EditedFieldsAreStoredAndOnlyThose)
{
    GlobalsGuard globals;
    MicroMoveDistance = 0.126;
    // Set before the dialog is built, so the check box starts ticked and the click below turns the
    // option off.
    BigCursorOption = true;
    auto drawing = OddDrawing();
    Tsetpmtgrafm dialog(drawing.get());
    ShowActive(&dialog);
    TypeInto(dialog.Edit("editpmtheight"), QStringLiteral("420"));
    // Grid spacing and frame line width accept negative numbers, unlike the page sides and the
    // scale, which must be greater than zero.
    TypeInto(dialog.Edit("editgridy"), QStringLiteral("-5"));
    TypeInto(dialog.Edit("editframeleft"), QStringLiteral("25"));
    TypeInto(dialog.Edit("editframelinewidth"), QStringLiteral("-2"));
    TypeInto(dialog.Edit("editdanwei"), QStringLiteral("mm"));
    dialog.findChild<QCheckBox*>("chkblframe")->click();
    dialog.findChild<QCheckBox*>("CKBblcursor")->click();
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(drawing->pageHeight, 420.0);
    EXPECT_EQ(drawing->settings.gridY, -5.0);  // a grid that does not draw
    EXPECT_EQ(drawing->settings.marginLeft, 25);
    EXPECT_EQ(drawing->settings.frameWidth, -2);
    EXPECT_EQ(drawing->unitText, QStringLiteral("mm"));
    EXPECT_EQ(drawing->settings.frameShown, 0);
    EXPECT_FALSE(BigCursorOption);
    EXPECT_TRUE(drawing->modified);
    // Untouched: every bit as before.
    EXPECT_TRUE(SameBits(drawing->pageWidth, 297.123456789));
    EXPECT_TRUE(SameBits(drawing->settings.drawingScale, 1234.56789));
    EXPECT_TRUE(SameBits(drawing->settings.gridX, 0.1 + 0.2));
    EXPECT_TRUE(SameBits(MicroMoveDistance, 0.126));
    // The grid check box was not clicked, so the 2 stays and is not reduced to the 1 a ticked box
    // would suggest.
    EXPECT_EQ(drawing->settings.gridShown, 2);
    EXPECT_EQ(drawing->settings.gridPenStyle, 0x7F02);
    EXPECT_EQ(drawing->settings.marginTop, -3);
    EXPECT_EQ(drawing->layers.size(), 3u);

    // A scale of 100 is 1:100; the micro move takes its number.
    Tsetpmtgrafm again(drawing.get());
    ShowActive(&again);
    TypeInto(again.Edit("editbilichi"), QStringLiteral("100"));
    TypeInto(again.Edit("editmoveinv"), QStringLiteral("1.5"));
    again.okbut()->click();
    EXPECT_EQ(drawing->settings.drawingScale, 100.0);
    EXPECT_EQ(MicroMoveDistance, 1.5);
}

// Sub-dialogs answered through their widgets: the page dialog picks A3
// portrait, the colour dialog green, the style chooser dash-dot, and the
// table editor adds a row.
struct SubDialogAnswers {
    int pages = 0;
    int colours = 0;
    int styles = 0;

    // Called by the modal runner in place of a modal loop. It finds the kind of sub-dialog by
    // cast, works its widgets and returns the result the opener is to see. The counters let a test
    // prove how many dialogs of each kind came up.
    int operator()(QDialog& sub)
    {
        if (auto* page = qobject_cast<TfmPrtdevSet*>(&sub)) {
            ++pages;
            page->findChild<QComboBox*>("cbbPageSize")->setCurrentText(QStringLiteral("A3"));
            page->findChild<QRadioButton*>("rbPortrait")->click();
            page->findChild<QPushButton*>("btnOk")->click();
            return page->result();
        }
        if (auto* colour = qobject_cast<QColorDialog*>(&sub)) {
            ++colours;
            colour->setCurrentColor(QColor(0, 255, 0));
            // No button of the colour dialog is pressed: the current colour is set, and the
            // returned code alone reports acceptance.
            return int(QDialog::Accepted);
        }
        if (auto* chooser = qobject_cast<Tsetstylefm*>(&sub)) {
            ++styles;
            // The chooser is opened for a line style here, so its page of brush styles has to be
            // hidden.
            EXPECT_FALSE(chooser->PageStyleSet()->isTabVisible(chooser->PageStyleSet()->indexOf(chooser->tabbrushstyle())));
            // Sample 3 leads to pen style 3, which the tests later expect in the dialog and in the
            // drawing.
            QTest::mouseClick(chooser->Sample(3), Qt::LeftButton);
            chooser->okbut()->click();
            return chooser->result();
        }
        // An unexpected dialog fails the test under its class name and is rejected, so the opener
        // carries on.
        ADD_FAILURE() << sub.metaObject()->className();
        return int(QDialog::Rejected);
    }
};

// Needs a dialog built with a printer, and a modal runner and a table editor already installed.
// The title block button is clicked twice, so the second edit must start from the first one's
// pending result. The countersign button comes last, which makes it the third call of the editor,
// the one the tests cancel.
void EditEverythingThroughSubDialogs(Tsetpmtgrafm& dialog)
{
    dialog.findChild<QPushButton*>("btnpageset")->click();
    dialog.findChild<QPushButton*>("Button1")->click();
    dialog.findChild<QPushButton*>("Button2")->click();
    dialog.findChild<QPushButton*>("Button3")->click();
    dialog.findChild<QPushButton*>("btn1")->click();
    dialog.findChild<QPushButton*>("btn1")->click();
    dialog.findChild<QPushButton*>("btnHuiqianlan")->click();
    // The click selects row 10 as well as opening the popup, and the action then applies to that
    // row: layer 10 goes from hidden to display-only.
    ClickLayerList(dialog, RowPoint(dialog, "10"));
    dialog.showpopm()->trigger();
    // Triggering the action from code does not close the menu as a mouse choice would, so it is
    // closed by hand.
    dialog.gralayerpopm()->close();
    TypeInto(dialog.Edit("editbilichi"), QStringLiteral("50"));
}

TEST(DrawingSettingsDialog, CancelAfterSubDialogEditsLeavesEverythingAsItWas)
{
    GlobalsGuard globals;
    auto drawing = OddDrawing();
    const QByteArray before = Bytes(*drawing);
    const int titleRows = drawing->titleBlock.RowCount();
    std::vector<int> rowsSeen;
    int tableEdits = 0;
    const app::TTableEditor previous = app::SetTableEditor([&](TKvTilanGrid& grid) {
        // The count is taken before the row is added, so it tells which state of the table each
        // edit started from.
        rowsSeen.push_back(grid.RowCount());
        grid.AddRow(7.5);
        ++tableEdits;
        // The countersign editor is cancelled after its change.
        return tableEdits <= 2;
    });
    TKvPrinter printer;
    SubDialogAnswers answers;
    // With std::ref the runner counts in this object; passed by value, it would count in a copy
    // and the checks below would see zeros. The object is declared first so that it outlives the
    // runner.
    app::ScopedModalRunner runner(std::ref(answers));
    {
        Tsetpmtgrafm dialog(drawing.get(), &printer);
        ShowActive(&dialog);
        EditEverythingThroughSubDialogs(dialog);
        EXPECT_EQ(answers.pages, 1);
        // One colour dialog belongs to the grid and one to the frame.
        EXPECT_EQ(answers.colours, 2);
        EXPECT_EQ(answers.styles, 1);
        // The page's size went into the sheet fields; the settings wait.
        EXPECT_EQ(dialog.Edit("editpmtwidth")->text(), QStringLiteral("297.00"));
        EXPECT_EQ(dialog.Edit("editpmtheight")->text(), QStringLiteral("420.00"));
        EXPECT_EQ(dialog.StagedPageSettings().paperName, QStringLiteral("A3"));
        EXPECT_EQ(dialog.StagedPageSettings().orientation, 0);
        EXPECT_EQ(dialog.spgridcl()->BrushColor(), 0x00FF00u);
        EXPECT_EQ(dialog.spgridps()->PenStyle(), 3);
        dialog.cancelbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // The installed editor captures local variables by reference, so the previous one has to be
    // back before this test returns.
    app::SetTableEditor(previous);
    // The second edit of the title block started from the first one's result.
    EXPECT_EQ(rowsSeen, (std::vector<int>{titleRows, titleRows + 1, drawing->countersignTable.RowCount()}));
    // The sub-dialogs were confirmed, yet their results were held in the dialog: cancelling it
    // drops them, and the drawing's bytes show no trace.
    EXPECT_EQ(Bytes(*drawing), before);
    EXPECT_EQ(drawing->layers.size(), 3u);
    EXPECT_FALSE(drawing->modified);
}

TEST(DrawingSettingsDialog, OkAfterSubDialogEditsAppliesThem)
{
    GlobalsGuard globals;
    auto drawing = OddDrawing();
    const int titleRows = drawing->titleBlock.RowCount();
    const int countersignRows = drawing->countersignTable.RowCount();
    int tableEdits = 0;
    const app::TTableEditor previous = app::SetTableEditor([&](TKvTilanGrid& grid) {
        grid.AddRow(7.5);
        ++tableEdits;
        // Calls one and two, both for the title block, are accepted. Call three adds its row as
        // well but returns false, so that row must be dropped.
        return tableEdits <= 2;
    });
    TKvPrinter printer;
    SubDialogAnswers answers;
    app::ScopedModalRunner runner(std::ref(answers));
    {
        Tsetpmtgrafm dialog(drawing.get(), &printer);
        ShowActive(&dialog);
        EditEverythingThroughSubDialogs(dialog);
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    app::SetTableEditor(previous);
    EXPECT_EQ(drawing->GetPrintDevMode().paperName, QStringLiteral("A3"));
    EXPECT_EQ(drawing->settings.orientation, 0);
    // Comes from the field text "297.00" that the page dialog filled in, which replaces the odd
    // 297.123456789.
    EXPECT_EQ(drawing->pageWidth, 297.0);
    EXPECT_EQ(drawing->pageHeight, 420.0);
    EXPECT_EQ(drawing->settings.gridColor, 0x00FF00);
    EXPECT_EQ(drawing->settings.frameColor, 0x00FF00);
    EXPECT_EQ(drawing->settings.gridPenStyle, 3);
    EXPECT_EQ(drawing->settings.drawingScale, 50.0);
    // Each of the two accepted edits added one row. Had the second started from the stored table,
    // there would be just one more row.
    EXPECT_EQ(drawing->titleBlock.RowCount(), titleRows + 2);
    EXPECT_EQ(drawing->countersignTable.RowCount(), countersignRows);  // its editor was cancelled
    EXPECT_TRUE(drawing->modified);
    // One row changed: the stored records keep their order and texts, and
    // the layers in use without a record follow in the order found.
    ASSERT_EQ(drawing->layers.size(), 5u);
    // Layer 10 was hidden and is changed in place, so it keeps its position at the front.
    EXPECT_EQ(drawing->layers[0], (Tgralayer{kShowOnly, 10}));
    EXPECT_EQ(drawing->layers[1], (Tgralayer{QStringLiteral("odd"), 2}));
    EXPECT_EQ(drawing->layers[2], (Tgralayer{kShowOnly, 5}));
    // Layer 1 belongs to the first entity and layer 3 to the fourth. The entities between them lie
    // on 2 and 10, which already have records, so these are the two records appended.
    EXPECT_EQ(drawing->layers[3], (Tgralayer{kEditable, 1}));
    EXPECT_EQ(drawing->layers[4], (Tgralayer{kEditable, 3}));
}

class DrawingSettingsOnAPrinter : public FilePrinterTest {};

TEST_F(DrawingSettingsOnAPrinter, PageSetupShowsThePrintersPageAndLeavesThePrinterAsItWas)
{
    // Wraps the fixture's own printer, so a change made through the dialog would show in
    // PaperOnPrinter and OrientationOnPrinter.
    TKvPrinter wrapper(&printer_);
    auto drawing = OddDrawing();
    SubDialogAnswers answers;
    app::ScopedModalRunner runner(std::ref(answers));
    Tsetpmtgrafm dialog(drawing.get(), &wrapper);
    dialog.findChild<QPushButton*>("btnpageset")->click();
    // The printer's own A3 page in two decimals: exactly A3, not the
    // 297.03 x 420.16 of its size in whole points.
    const QString width = dialog.Edit("editpmtwidth")->text();
    const QString height = dialog.Edit("editpmtheight")->text();
    EXPECT_EQ(width, QStringLiteral("297.00"));
    EXPECT_EQ(height, QStringLiteral("420.00"));
    // 8 is the number that goes with the A3 paper picked in SubDialogAnswers. It is staged in the
    // dialog here and reaches the drawing's paperCode only after OK.
    EXPECT_EQ(dialog.StagedPageSettings().paperId, 8);
    // Nothing is confirmed yet: the printer keeps its paper.
    EXPECT_EQ(PaperOnPrinter(), QPageSize::A4);
    EXPECT_EQ(OrientationOnPrinter(), QPageLayout::Portrait);
    dialog.okbut()->click();
    EXPECT_EQ(drawing->settings.paperCode, 8);
    EXPECT_EQ(drawing->settings.orientation, 0);
    // The side is stored as the number the field shows, so it is compared with the field's text
    // and not with a size from the printer.
    EXPECT_EQ(drawing->pageHeight, height.toDouble());
}

TEST(DrawingSettingsDialog, LayerPopupStates)
{
    auto drawing = OddDrawing();
    Tsetpmtgrafm dialog(drawing.get());
    dialog.ShowPages(TSettingsPages::EntitiesAndLayers());
    ShowActive(&dialog);
    QTabWidget* tabs = dialog.PagepmtSet();
    EXPECT_FALSE(tabs->isTabVisible(PageGraphics));
    EXPECT_FALSE(tabs->isTabVisible(PageFrame));
    EXPECT_TRUE(tabs->isTabVisible(PageEntities));
    // With the first two pages hidden, the dialog opens on the layers and not on the first visible
    // page, which is the entity list.
    EXPECT_EQ(tabs->currentIndex(), PageLayers);
    QMenu* menu = dialog.gralayerpopm();
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->isCheckable());
    EXPECT_EQ(menu->actions().size(), 3);

    struct Case {
        const char* row;
        Qt::MouseButton button;
        QStringList checked;
    };
    const Case cases[] = {
        {"10", Qt::RightButton, {kHidden}},
        {"5", Qt::LeftButton, {kShowOnly}},
        {"2", Qt::RightButton, {kEditable}},  // a record with an odd text reads as editable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Either button opens the popup. A plain click also replaces the earlier selection, so the
        // check marks describe just the clicked row.
        ClickLayerList(dialog, RowPoint(dialog, c.row), c.button);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(CheckedItems(dialog), c.checked);
        EXPECT_EQ(dialog.gralayerlist()->selectedItems(), QList<QTreeWidgetItem*>{LayerRow(dialog, c.row)});
        menu->close();
    }

    // Below the rows: nothing selected, nothing checked, a choice does nothing.
    const QPoint below(20, dialog.gralayerlist()->viewport()->height() - 4);
    ClickLayerList(dialog, below);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(dialog.gralayerlist()->selectedItems().isEmpty());
    EXPECT_TRUE(CheckedItems(dialog).isEmpty());
    dialog.hidepopm()->trigger();
    menu->close();
    EXPECT_EQ(Column(dialog.gralayerlist(), 1), (QStringList{kEditable, kHidden, kEditable, kEditable, kShowOnly}));

    // A choice applies to every selected row.
    ClickLayerList(dialog, RowPoint(dialog, "1"), Qt::LeftButton);
    menu->close();
    // The Ctrl click adds row 3 to the selection of row 1, where a plain click would have replaced
    // it.
    ClickLayerList(dialog, RowPoint(dialog, "3"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(dialog.gralayerlist()->selectedItems().size(), 2);
    dialog.hidepopm()->trigger();
    menu->close();
    // Rows 1 and 3 become hidden, row 10 already was, and rows 2 and 5 keep their states because
    // they were not selected.
    EXPECT_EQ(Column(dialog.gralayerlist(), 1), (QStringList{kHidden, kHidden, kEditable, kHidden, kShowOnly}));
    EXPECT_EQ(drawing->layers.size(), 3u);  // the drawing changes only on OK

    // Rows set back to what they showed leave the table as stored.
    ClickLayerList(dialog, RowPoint(dialog, "3"), Qt::RightButton);
    EXPECT_EQ(CheckedItems(dialog), QStringList{kHidden});
    dialog.editpopm()->trigger();
    menu->close();
    ClickLayerList(dialog, RowPoint(dialog, "1"), Qt::RightButton);
    dialog.editpopm()->trigger();
    menu->close();
    // The drawing has not changed since the dialog opened, so these bytes still describe its first
    // state. Layers 1 and 3 went from editable to hidden and back; OK must see no difference and
    // must add no records for them.
    const QByteArray before = Bytes(*drawing);
    dialog.okbut()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(*drawing), before);
}

TEST(DrawingSettingsDialog, HiddenLayerHidesItsEntitiesAfterOk)
{
    auto drawing = OddDrawing();
    Tsetpmtgrafm dialog(drawing.get());
    ShowActive(&dialog);
    dialog.PagepmtSet()->setCurrentIndex(PageLayers);
    ClickLayerList(dialog, RowPoint(dialog, "3"));
    dialog.hidepopm()->trigger();
    dialog.gralayerpopm()->close();
    // The choice waits in the dialog: the layer stays visible in the drawing until OK.
    EXPECT_TRUE(drawing->IsLayerVisible(3));
    dialog.okbut()->click();
    EXPECT_FALSE(drawing->IsLayerVisible(3));
    EXPECT_TRUE(drawing->IsLayerVisible(1));
}

TEST(DrawingSettingsDialog, EntityListPicksOnlyEditableEntities)
{
    struct Case {
        int row;
        int selected;  // list position of the selected entity, -1 none
    };
    // Rows: layer 1 (editable), 2 (editable), 10 (hidden), 3 (display-only
    // here). Row 2 is the one selected on opening: clicking it still picks.
    const Case cases[] = {{0, 0}, {1, 1}, {3, -1}, {2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto drawing = OddDrawing();
        // Replaces the record of layer 5 with one for layer 3. Without a record, layer 3 would
        // count as editable and row 3 could be picked.
        drawing->layers[2] = Tgralayer{kShowOnly, 3};
        Tsetpmtgrafm dialog(drawing.get());
        ShowActive(&dialog);
        dialog.PagepmtSet()->setCurrentIndex(PageEntities);
        EXPECT_EQ(QApplication::focusWidget(), dialog.listentity());
        QTreeWidget* list = dialog.listentity();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(c.row)).center());
        // The list highlights the clicked row even if its entity cannot be picked; the layer's
        // state matters only once OK is pressed.
        EXPECT_EQ(list->selectedItems().size(), 1);
        dialog.okbut()->click();
        if (c.selected < 0) {
            // Picking an entity on a hidden or display-only layer leaves the selection empty. The
            // two entities selected before are not kept, because the click counts as using the
            // list.
            EXPECT_EQ(drawing->GetSelectedCount(), 0);
        } else {
            ASSERT_EQ(drawing->GetSelectedCount(), 1);
            // The list shows the entities in the order they were added, so a row number is also an
            // index into Entities().
            EXPECT_EQ(drawing->Selection().front(), drawing->Entities()[std::size_t(c.selected)].get());
        }
    }
}

// ---------------------------------------------------------------------------
// Roads of the main window

class DrawingSettingsRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_ = std::make_unique<Tmainfm>();
        main_->show();
    }
    void TearDown() override
    {
        // Set before the window goes, so a question raised while it is torn down is answered with
        // No.
        messages_.SetAnswer(platform::MessageResult::No);
        // Members are destroyed in reverse order, which would end messages_ before main_.
        // Resetting the window here keeps the recorder alive for as long as the window can raise a
        // message.
        main_.reset();
    }

    std::unique_ptr<Tmainfm> main_;
    platform::MessageRecorder messages_;
    QTemporaryDir files_;
};

TEST_F(DrawingSettingsRoads, NewDrawingShowsTheDialogWithoutEntityListAndCancelAbandonsIt)
{
    // Makes new drawings go through the settings dialog. The other tests of this fixture leave
    // this call out, and filenew gives them a document at once.
    app::InstallNewDrawingSettings(*main_);
    std::vector<std::array<bool, 4>> shown;
    int active = -1;
    // Captured by reference, so changing it later steers the runner that is already installed.
    int answer = QDialog::Rejected;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        // The cast to a reference throws if a different dialog comes up, which fails the test.
        auto& settings = dynamic_cast<Tsetpmtgrafm&>(dialog);
        std::array<bool, 4> tabs{};
        for (int i = 0; i < 4; ++i)
            tabs[std::size_t(i)] = settings.PagepmtSet()->isTabVisible(i);
        shown.push_back(tabs);
        active = settings.PagepmtSet()->currentIndex();
        settings.show();
        if (answer == QDialog::Accepted) {
            TypeInto(settings.Edit("editbilichi"), QStringLiteral("200"));
            settings.okbut()->click();
        } else {
            settings.cancelbut()->click();
        }
        return settings.result();
    });

    main_->RunCommand(QStringLiteral("filenew"));
    EXPECT_TRUE(main_->Documents().isEmpty());
    // A name without a file takes the same road.
    main_->OpenDrawingFile(files_.filePath(QStringLiteral("无此文件.pmt")));
    EXPECT_TRUE(main_->Documents().isEmpty());
    ASSERT_EQ(shown.size(), 2u);
    // In page order: graphics, frame, entities, layers. The entity list is the one left out.
    EXPECT_EQ(shown[0], (std::array<bool, 4>{true, true, false, true}));
    EXPECT_EQ(active, PageGraphics);

    answer = QDialog::Accepted;
    main_->RunCommand(QStringLiteral("filenew"));
    // The two cancelled attempts left no document behind, so the accepted one is alone.
    ASSERT_EQ(main_->Documents().size(), 1);
    EXPECT_EQ(main_->Documents().front()->GetDrawing()->settings.drawingScale, 200.0);
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(DrawingSettingsRoads, SettingsCommandsOpenEveryPageAndFeedTheChangeCheck)
{
    main_->RunCommand(QStringLiteral("filenew"));
    ASSERT_EQ(main_->Documents().size(), 1);
    Tpmtfm* window = main_->Documents().front();
    const int snapshots = window->UndoRing().Count();

    QString typed;
    std::vector<bool> allShown;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        auto& settings = dynamic_cast<Tsetpmtgrafm&>(dialog);
        bool all = true;
        for (int i = 0; i < 4; ++i)
            all = all && settings.PagepmtSet()->isTabVisible(i);
        allShown.push_back(all);
        settings.show();
        // An empty text means that the dialog is confirmed without touching a field.
        if (!typed.isEmpty())
            TypeInto(settings.Edit("editframetop"), typed);
        settings.okbut()->click();
        return settings.result();
    });
    // Three commands lead to the same dialog with its four pages shown, and each has to pass the
    // check that an unchanged OK leaves no trace.
    for (const char* key : {"pagesetup", "drawingsettings", "pmtsettings"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(main_->Action(QLatin1String(key))->isEnabled());
        // Nothing changed: no snapshot, no modified mark.
        typed.clear();
        main_->RunCommand(QLatin1String(key));
        EXPECT_EQ(window->UndoRing().Count(), snapshots);
        EXPECT_FALSE(window->GetDrawing()->modified);
    }
    typed = QStringLiteral("33");
    main_->RunCommand(QStringLiteral("pmtsettings"));
    EXPECT_EQ(window->GetDrawing()->settings.marginTop, 33);
    EXPECT_EQ(window->UndoRing().Count(), snapshots + 1);
    EXPECT_TRUE(window->GetDrawing()->modified);
    // Three openings in the loop and one with the typed margin.
    EXPECT_EQ(allShown, std::vector<bool>(4, true));
    // The change is one undo step.
    main_->RunCommand(QStringLiteral("undo"));
    EXPECT_EQ(main_->Documents().front()->GetDrawing()->settings.marginTop, 10);
}

TEST_F(DrawingSettingsRoads, PopupEntitiesAndLayersOpensTheLayerPage)
{
    main_->RunCommand(QStringLiteral("filenew"));
    Tpmtfm* window = main_->Documents().front();
    AddLine(*window->GetDrawing(), 4, QStringLiteral("线"));
    // Run before the snapshots are counted, so the line added by hand is not taken for part of the
    // dialog's undo step.
    window->AfterCommand();
    const int snapshots = window->UndoRing().Count();
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        auto& settings = dynamic_cast<Tsetpmtgrafm&>(dialog);
        EXPECT_FALSE(settings.PagepmtSet()->isTabVisible(PageGraphics));
        EXPECT_EQ(settings.PagepmtSet()->currentIndex(), PageLayers);
        ShowActive(&settings);
        ClickLayerList(settings, RowPoint(settings, "4"));
        settings.hidepopm()->trigger();
        settings.gralayerpopm()->close();
        settings.okbut()->click();
        return settings.result();
    });
    // Called directly because no menu is opened on screen here; the item's enabled state is
    // checked right after it.
    window->pmtfmpopupPopup();
    QAction* item = window->PopupMenu()->findChild<QAction*>(QStringLiteral("popentiyilist"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    // The runner answers the dialog while this call runs, so the drawing already holds the result
    // on the next line.
    item->trigger();
    EXPECT_FALSE(window->GetDrawing()->IsLayerVisible(4));
    // Hiding layer 4 adds one snapshot, so the change can be undone as a single step.
    EXPECT_EQ(window->UndoRing().Count(), snapshots + 1);
}

}  // namespace

// Leaves the installed table editor in place, unlike the tests that put in their own, and checks
// that both table buttons bring up its dialog. Each one is rejected, so the OK that follows has
// nothing to store.
TEST(DrawingSettingsDialog, TheTableButtonsOpenTheTableEditor)
{
    GlobalsGuard globals;
    auto drawing = OddDrawing();
    const QByteArray before = Bytes(*drawing);
    QStringList opened;
    TKvPrinter printer;
    {
        Tsetpmtgrafm dialog(drawing.get(), &printer);
        ShowActive(&dialog);
        // Notes the object name of each dialog that opens and rejects it at once, so nothing waits
        // for input.
        app::ScopedModalRunner runner([&](QDialog& d) {
            opened << d.objectName();
            return int(QDialog::Rejected);
        });
        // Goes through the dialog's buttons and clicks the two wanted ones; the count of opened
        // names below also proves that both were found.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->objectName() == QLatin1String("btn1") || button->objectName() == QLatin1String("btnHuiqianlan")) {
                EXPECT_TRUE(button->isEnabled());
                button->click();
            }
        dialog.okbut()->click();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("fmEditTilanGrid"), QStringLiteral("fmEditTilanGrid")}));
    EXPECT_EQ(Bytes(*drawing), before);
}
