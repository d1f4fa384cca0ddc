#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/font_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/table_editor.h"
#include "app/dialogs/up_down.h"
#include "dialog_test_support.h"
#include "document/drawing.h"
#include "document/table_entity.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "support/canvas_text.h"

using namespace dialogtest;

namespace {

// ---------------------------------------------------------------------------
// Tables and what they hold

TKvTilanGrid Table(const std::vector<double>& widths, const std::vector<double>& heights)
{
    TKvTilanGrid t;
    for (double w : widths)
        t.AddCol(w);
    for (double h : heights)
        t.AddRow(h);
    return t;
}

void Put(TKvTilanGrid& t, int c, int r, const QStringList& lines)
{
    TKvTilanCell* cell = t.CellAt(c, r);
    ASSERT_TRUE(cell);
    cell->SetLines(lines);
}

support::TKvFont BoldFont()
{
    support::TKvFont f;
    f.font.name = QStringLiteral("黑体");
    f.font.SetSize(10);
    f.font.color = 0x0000FF;
    f.font.style = platform::FontStyleBold;
    return f;
}

// The table as the drawing stores it.
QByteArray Bytes(const TKvTilanGrid& t)
{
    TPmtGrid grid;
    grid.SetTilanGrid(t);
    platform::BinaryWriter out;
    grid.Save(out);
    return out.Buffer();
}

TKvTilanGrid DefaultTitleBlock()
{
    return Tpmtgra().titleBlock.GetTilanGrid();
}

// The cells in position order: "c,r wxh [lines] font", font "" for the
// default one, "B" for BoldFont.
std::string Dump(const TKvTilanGrid& t)
{
    std::vector<std::string> out;
    for (const TKvTilanCell& cell : t.cells) {
        std::string s = std::to_string(cell.col) + "," + std::to_string(cell.row) + " " +
                        std::to_string(cell.colSpan) + "x" + std::to_string(cell.rowSpan) + " [" +
                        cell.lines.join(QStringLiteral("|")).toStdString() + "]";
        if (cell.font.font == BoldFont().font)
            s += " B";
        else if (!(cell.font.font == TKvTilanCell::DefaultFont().font))
            s += " ?";
        out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        int ac, ar, bc, br;
        std::sscanf(a.c_str(), "%d,%d", &ac, &ar);
        std::sscanf(b.c_str(), "%d,%d", &bc, &br);
        return std::pair(ar, ac) < std::pair(br, bc);
    });
    std::string joined;
    for (const std::string& s : out)
        joined += s + "; ";
    return joined;
}

// ---------------------------------------------------------------------------
// Driving the editor through its widgets

QPoint PositionCentre(TfmEditTilanGrid& f, int c, int r)
{
    return f.sgTilan()->visualRect(f.sgTilan()->model()->index(r, c)).center();
}

void ClickCell(TfmEditTilanGrid& f, int c, int r, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(f.sgTilan()->viewport(), Qt::LeftButton, modifiers, PositionCentre(f, c, r));
}

// A range as the user drags it: a click, then a Shift-click.
void SelectRange(TfmEditTilanGrid& f, int c1, int r1, int c2, int r2)
{
    ClickCell(f, c1, r1);
    if (c1 != c2 || r1 != r2)
        ClickCell(f, c2, r2, Qt::ShiftModifier);
}

// Runs the editor on the table; `steps` acts on the shown form, then OK.
bool EditAndOk(TKvTilanGrid& table, const std::function<void(TfmEditTilanGrid&)>& steps)
{
    return app::EditTitleBlockTable(nullptr, table, [&](QDialog& d) {
        auto& f = static_cast<TfmEditTilanGrid&>(d);
        ShowActive(&f);
        steps(f);
        f.btnOk()->click();
        return f.result();
    });
}

// Types text key by key as a keyboard with an input method does; "\n"
// presses Return.
void TypeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        if (ch == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void TypeHeight(TfmEditTilanGrid& f, const QString& text)
{
    TypeInto(f.edtRowHeight(), text);
}

// ---------------------------------------------------------------------------

TEST(TableEditor, ControlsAndTheGridOfTheDefaultTitleBlock)
{
    const TKvTilanGrid table = DefaultTitleBlock();
    TfmEditTilanGrid f(table);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("表格编辑"));
    struct Button {
        const char* name;
        const char16_t* caption;
    };
    const Button buttons[] = {{"btnAddRow", u"增加行"},    {"btnAddCol", u"增加列"},      {"btnDelRow", u"删除行"},
                              {"btnDelCol", u"删除列"},    {"btnHebing", u"合并单元格"}, {"btnChaifen", u"拆分单元格"},
                              {"btnFont", u"字体"},        {"btnOk", u"确定"},           {"btnCancel", u"取消"}};
    for (const Button& b : buttons) {
        auto* button = f.findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf16(b.caption));
    }
    EXPECT_TRUE(f.btnOk()->isDefault());
    EXPECT_EQ(f.findChild<QCheckBox*>(QStringLiteral("chkShowTilan"))->text(), QStringLiteral("显示该题栏"));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("行高："));
    for (const char* name : {"pnlBot", "pnlRight", "pnlCenter"})
        EXPECT_TRUE(f.findChild<QWidget*>(QLatin1String(name))) << name;
    EXPECT_EQ(f.findChild<QTableView*>(QStringLiteral("sgTilan")), f.sgTilan());
    EXPECT_EQ(f.findChild<QPlainTextEdit*>(QStringLiteral("mmoEditcell")), f.mmoEditcell());
    EXPECT_FALSE(f.mmoEditcell()->isVisibleTo(&f));
    EXPECT_EQ(f.findChild<TUpDown*>(QStringLiteral("udHeight"))->Associated(), f.edtRowHeight());
    EXPECT_EQ(f.udHeight()->Min(), 1);
    EXPECT_EQ(f.udHeight()->Max(), 30);

    // 20 mm columns are 75 pixels, 6 mm rows 22, each with its grid line;
    // the strips are 10 pixels and their line.
    QTableView* grid = f.sgTilan();
    ASSERT_EQ(grid->model()->columnCount(), 4);
    ASSERT_EQ(grid->model()->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->columnWidth(i), 76);
        EXPECT_EQ(grid->rowHeight(i), 23);
    }
    EXPECT_EQ(grid->horizontalHeader()->height(), 11);
    EXPECT_EQ(grid->verticalHeader()->width(), 11);
    EXPECT_EQ(f.edtRowHeight()->text(), QStringLiteral("6"));
    EXPECT_TRUE(f.chkShowTilan()->isChecked());
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_TRUE(grid->tabKeyNavigation());
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

// OK without an edit gives the table back byte for byte, whatever its
// millimetres: no height is forced to whole millimetres, no width to pixels.
TEST(TableEditor, OkWithoutEditsKeepsTheTablesBytes)
{
    struct Case {
        const char* what;
        std::vector<double> widths, heights;
        bool visible;
        bool openCells;  // click cells open and leave them without typing
    };
    const Case cases[] = {
        {"default title block", {20, 20, 20, 20}, {6, 6, 6, 6}, true, false},
        {"uneven rows", {20, 33.3, 7.25}, {5.6, 8.0, 9.0}, true, false},
        {"dragged widths of an earlier edit", {19.84375, 19.84375}, {6.0}, true, false},
        {"hidden, a row under a millimetre", {12.7}, {0.5, 40.0}, false, false},
        {"no rows", {20, 20}, {}, true, false},
        {"wider than the grid shows", {1e6, 20}, {6.0}, true, false},
        {"cells opened and left", {20, 33.3, 7.25}, {5.6, 8.0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKvTilanGrid table = Table(c.widths, c.heights);
        table.visible = c.visible;
        if (!c.heights.empty()) {
            Put(table, 0, 0, {QStringLiteral("设计"), QStringLiteral("")});
            table.MergeRange(1, 0, 2, 0);
        }
        const QByteArray before = Bytes(table);
        EXPECT_TRUE(EditAndOk(table, [&](TfmEditTilanGrid& f) {
            if (c.openCells) {
                ClickCell(f, 0, 0);
                ASSERT_TRUE(f.mmoEditcell()->isVisible());
                ClickCell(f, 1, 0);
                ClickCell(f, 2, 1);
            }
        }));
        EXPECT_EQ(Bytes(table), before);
    }
    // The default title block's cells each hold one empty line.
    TKvTilanGrid title = DefaultTitleBlock();
    const QByteArray before = Bytes(title);
    EXPECT_TRUE(EditAndOk(title, [](TfmEditTilanGrid& f) { ClickCell(f, 2, 0); }));
    EXPECT_EQ(Bytes(title), before);
}

TEST(TableEditor, CancelAndClosingLeaveTheTableAsItWas)
{
    TKvTilanGrid table = DefaultTitleBlock();
    Put(table, 0, 0, {QStringLiteral("图名")});
    const QByteArray before = Bytes(table);
    for (bool viaCancel : {true, false}) {
        SCOPED_TRACE(viaCancel);
        const bool ok = app::EditTitleBlockTable(nullptr, table, [&](QDialog& d) {
            auto& f = static_cast<TfmEditTilanGrid&>(d);
            ShowActive(&f);
            f.btnAddRow()->click();
            SelectRange(f, 0, 2, 3, 3);
            f.btnHebing()->click();
            TypeHeight(f, QStringLiteral("12"));
            f.chkShowTilan()->setChecked(false);
            if (viaCancel)
                f.btnCancel()->click();
            else
                f.close();
            return f.result();
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(Bytes(table), before);
    }
}

// Each command on the model, through the buttons and a selection made with
// the mouse; texts and fonts of the cells not involved stay.
TEST(TableEditor, CommandsChangeTheModelAndKeepTexts)
{
    // 4 x 2: texts in three cells, a bold one, and (2,1)-(3,1) merged "合".
    auto start = [] {
        TKvTilanGrid t = Table({20, 20, 20, 20}, {6, 6});
        Put(t, 0, 0, {QStringLiteral("甲"), QStringLiteral("一")});
        Put(t, 1, 0, {QStringLiteral("乙")});
        Put(t, 3, 0, {QStringLiteral("丁")});
        t.CellAt(0, 0)->font = BoldFont();
        t.MergeRange(2, 1, 3, 1);
        t.CellAt(2, 1)->SetLines({QStringLiteral("合")});
        t.CellAt(2, 1)->font = BoldFont();
        return t;
    };
    struct Case {
        const char* what;
        int c1, r1, c2, r2;  // selection made before the button
        QPushButton* (TfmEditTilanGrid::*button)() const;
        std::string cells;
        std::vector<double> widths, heights;
    };
    const std::vector<double> w4{20, 20, 20, 20}, h2{6, 6};
    const Case cases[] = {
        {"add row at the field's height", 1, 1, 1, 1, &TfmEditTilanGrid::btnAddRow,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 0,1 1x1 []; 1,1 1x1 []; 2,1 2x1 [合] B; "
         "0,2 1x1 []; 1,2 1x1 []; 2,2 1x1 []; 3,2 1x1 []; ",
         w4, {6, 6, 6}},
        {"add column", 0, 0, 0, 0, &TfmEditTilanGrid::btnAddCol,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 4,0 1x1 []; 0,1 1x1 []; 1,1 1x1 []; "
         "2,1 2x1 [合] B; 4,1 1x1 []; ",
         {20, 20, 20, 20, 20}, h2},
        {"delete the current row", 1, 0, 1, 0, &TfmEditTilanGrid::btnDelRow,
         "0,0 1x1 []; 1,0 1x1 []; 2,0 2x1 [合] B; ", w4, {6}},
        {"delete the current column", 3, 0, 3, 0, &TfmEditTilanGrid::btnDelCol,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 0,1 1x1 []; 1,1 1x1 []; 2,1 1x1 [合] B; ",
         {20, 20, 20}, h2},
        {"merge 2 x 2 keeps the top-left text and font", 0, 0, 1, 1, &TfmEditTilanGrid::btnHebing,
         "0,0 2x2 [甲|一] B; 2,0 1x1 []; 3,0 1x1 [丁]; 2,1 2x1 [合] B; ", w4, h2},
        {"merge cutting a merged cell", 1, 1, 2, 1, &TfmEditTilanGrid::btnHebing,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 0,1 1x1 []; 1,1 2x1 []; 3,1 1x1 []; ",
         w4, h2},
        {"merging a merged cell again keeps its text and font", 2, 1, 3, 1, &TfmEditTilanGrid::btnHebing,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 0,1 1x1 []; 1,1 1x1 []; 2,1 2x1 [合] B; ",
         w4, h2},
        {"merge of one position changes nothing", 0, 0, 0, 0, &TfmEditTilanGrid::btnHebing,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 0,1 1x1 []; 1,1 1x1 []; 2,1 2x1 [合] B; ",
         w4, h2},
        {"split keeps text and font in the first piece", 3, 1, 3, 1, &TfmEditTilanGrid::btnChaifen,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 0,1 1x1 []; 1,1 1x1 []; 2,1 1x1 [合] B; "
         "3,1 1x1 []; ",
         w4, h2},
        {"split of single cells changes nothing", 0, 0, 1, 0, &TfmEditTilanGrid::btnChaifen,
         "0,0 1x1 [甲|一] B; 1,0 1x1 [乙]; 2,0 1x1 []; 3,0 1x1 [丁]; 0,1 1x1 []; 1,1 1x1 []; 2,1 2x1 [合] B; ",
         w4, h2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKvTilanGrid table = start();
        EXPECT_TRUE(EditAndOk(table, [&](TfmEditTilanGrid& f) {
            SelectRange(f, c.c1, c.r1, c.c2, c.r2);
            f.sgTilan()->setFocus();
            (f.*c.button)()->click();
        }));
        EXPECT_EQ(Dump(table), c.cells);
        EXPECT_EQ(table.colWidths, c.widths);
        EXPECT_EQ(table.rowHeights, c.heights);
    }
    // A merge of one position leaves even the bytes alone.
    TKvTilanGrid table = start();
    const QByteArray before = Bytes(table);
    EXPECT_TRUE(EditAndOk(table, [](TfmEditTilanGrid& f) {
        SelectRange(f, 2, 1, 2, 1);
        f.btnHebing()->click();
        f.btnHebing()->click();
    }));
    EXPECT_EQ(Bytes(table), before);
}

// The grid follows the structural commands: sizes, counts and the current
// position.
TEST(TableEditor, AddAndDeleteRebuildTheGridAndMoveTheCurrentPosition)
{
    TKvTilanGrid table = Table({20, 20}, {6, 6});
    TfmEditTilanGrid f(table);
    ShowActive(&f);
    QTableView* grid = f.sgTilan();
    ClickCell(f, 1, 0);
    f.btnAddRow()->click();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_TRUE(grid->hasFocus());
    ClickCell(f, 0, 1);
    f.btnAddCol()->click();
    EXPECT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->columnWidth(2), 76);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    f.btnDelRow()->click();
    f.btnDelRow()->click();
    f.btnDelRow()->click();
    EXPECT_EQ(f.Grid().RowCount(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // Nothing left to delete: no current position, nothing changes.
    f.btnDelRow()->click();
    f.btnDelCol()->click();
    EXPECT_EQ(f.Grid().ColCount(), 3);
    f.btnAddRow()->click();
    EXPECT_EQ(f.Grid().RowCount(), 1);
    EXPECT_EQ(f.Grid().cells.size(), 3u);
}

TEST(TableEditor, RowHeightFieldSetsEveryRowAndRefusesWhatIsNoHeight)
{
    struct Case {
        const char* typed;
        QString message;  // empty: accepted
        // Every row takes each whole height 1 to 30 as it is typed.
        std::vector<double> heights;
    };
    const std::vector<double> kept{5.6, 8.0, 9.0};
    const QString range = QStringLiteral("行高应为1到30之间的整数!");
    const Case cases[] = {
        {"8", {}, {8, 8, 8}},
        {"30", {}, {30, 30, 30}},
        {"1", {}, {1, 1, 1}},
        {"0", range, kept},
        {"31", range, {3, 3, 3}},
        {"-2", range, kept},
        {"2.5", kInteger, {2, 2, 2}},
        {"", kInteger, kept},
        {"abc", kInteger, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::MessageRecorder recorder;
        TKvTilanGrid table = Table({20}, {5.6, 8.0, 9.0});
        TfmEditTilanGrid f(table);
        ShowActive(&f);
        EXPECT_EQ(f.edtRowHeight()->text(), QStringLiteral("5"));
        TypeHeight(f, QLatin1String(c.typed));
        f.btnOk()->setFocus();
        f.btnOk()->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(Texts(recorder).isEmpty());
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(f.Grid().rowHeights, c.heights);
            EXPECT_EQ(f.sgTilan()->rowHeight(0), TfmEditTilanGrid::MmToGridPixels(c.heights[0]) + 1);
        } else {
            EXPECT_EQ(Texts(recorder), QStringList{c.message});
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.edtRowHeight()->hasFocus());
            EXPECT_EQ(f.Grid().rowHeights, c.heights);
        }
    }
}

TEST(TableEditor, UpDownStepsTheHeightAndNewRowsTakeIt)
{
    TKvTilanGrid table = DefaultTitleBlock();
    // "字体" gave the cells another font: new rows still get the default one.
    table.SetFont(BoldFont());
    EXPECT_TRUE(EditAndOk(table, [](TfmEditTilanGrid& f) {
        f.udHeight()->UpButton()->click();
        f.udHeight()->UpButton()->click();
        EXPECT_EQ(f.edtRowHeight()->text(), QStringLiteral("8"));
        EXPECT_TRUE(f.sgTilan()->hasFocus());
        f.btnAddRow()->click();
    }));
    ASSERT_EQ(table.RowCount(), 5);
    EXPECT_EQ(table.rowHeights, std::vector<double>(5, 8.0));
    for (int c = 0; c < 4; ++c) {
        const TKvTilanCell* cell = table.CellAt(c, 4);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->lines.isEmpty());
        EXPECT_EQ(cell->font.font, TKvTilanCell::DefaultFont().font);
    }
    EXPECT_EQ(table.CellAt(0, 0)->font.font, BoldFont().font);
    // The column widths were not dragged: still exactly 20 mm.
    EXPECT_EQ(table.colWidths, std::vector<double>(4, 20.0));
}

// A dragged column takes its pixel width in millimetres; the others keep
// theirs, also across a rebuild of the grid.
TEST(TableEditor, DraggedColumnWidthIsTheOnlyWidthThatChanges)
{
    TKvTilanGrid table = Table({20, 33.3, 7.25}, {6});
    EXPECT_TRUE(EditAndOk(table, [](TfmEditTilanGrid& f) {
        QHeaderView* strip = f.sgTilan()->horizontalHeader();
        // Drag the right edge of column 1 (at its grid line) 20 pixels right.
        const int edge = strip->sectionViewportPosition(1) + strip->sectionSize(1) - 1;
        const int y = strip->height() / 2;
        QTest::mousePress(strip->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(strip->viewport(), QPoint(edge + 10, y));
        QTest::mouseMove(strip->viewport(), QPoint(edge + 20, y));
        QTest::mouseRelease(strip->viewport(), Qt::LeftButton, {}, QPoint(edge + 20, y));
        EXPECT_EQ(strip->sectionSize(1), 125 + 1 + 20);
        // Rebuilding the grid keeps the drag.
        f.btnAddRow()->click();
        EXPECT_EQ(strip->sectionSize(1), 146);
    }));
    EXPECT_EQ(table.colWidths, (std::vector<double>{20, TfmEditTilanGrid::GridPixelsToMm(145), 7.25}));

    // A width that came from pixels shows as those pixels again, so a later
    // edit neither shrinks it nor takes it for a drag.
    for (int px = 0; px <= 2000; ++px)
        ASSERT_EQ(TfmEditTilanGrid::MmToGridPixels(TfmEditTilanGrid::GridPixelsToMm(px)), px);
    EXPECT_EQ(TfmEditTilanGrid::MmToGridPixels(20.0), 75);
    EXPECT_EQ(TfmEditTilanGrid::MmToGridPixels(6.0), 22);
    EXPECT_EQ(TfmEditTilanGrid::MmToGridPixels(5.99), 22);
    EXPECT_EQ(TfmEditTilanGrid::MmToGridPixels(-3.0), 0);
    EXPECT_EQ(TfmEditTilanGrid::MmToGridPixels(1e300), 1 << 19);
}

// The memo opens over the clicked cell (the whole merged box), in its
// font, grows with its text and stores the non-blank lines when left.
TEST(TableEditor, InPlaceEditorWritesTheCellsLines)
{
    TKvTilanGrid table = DefaultTitleBlock();
    table.CellAt(1, 0)->font = BoldFont();
    table.CellAt(1, 0)->SetLines({QStringLiteral("旧")});
    EXPECT_TRUE(EditAndOk(table, [](TfmEditTilanGrid& f) {
        QPlainTextEdit* memo = f.mmoEditcell();
        // A position inside the merged cell (1,0)-(3,0).
        ClickCell(f, 2, 0);
        ASSERT_TRUE(memo->isVisible());
        EXPECT_TRUE(memo->hasFocus());
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("旧"));
        EXPECT_EQ(memo->font().family(), platform::ToQFont(BoldFont().font.ToCanvasFont()).family());
        EXPECT_TRUE(memo->font().bold());
        // Three positions of 75 pixels and the two grid lines between them.
        const QRect over = f.MergedCellRect(*f.Grid().CellAt(2, 0));
        EXPECT_EQ(over.width(), 3 * 75 + 2);
        EXPECT_EQ(over.height(), 22);
        EXPECT_EQ(memo->geometry(),
                  QRect(f.sgTilan()->viewport()->mapTo(memo->parentWidget(), over.topLeft()), over.size()));

        memo->selectAll();
        TypeText(memo, QStringLiteral("工程\n\n   \n 名称 \n\n末"));
        // Six lines no longer fit in 22 pixels: 2 + each line's height + 1.
        double needed = 2;
        for (const QString& line : memo->toPlainText().split(u'\n'))
            needed += support::MeasureTextHeight(line, BoldFont().font) + 1;
        EXPECT_EQ(memo->height(), int(needed));
        EXPECT_GT(memo->height(), 22);

        // Leaving the memo for another cell stores the lines there.
        ClickCell(f, 0, 3);
        EXPECT_EQ(f.Grid().CellAt(1, 0)->lines,
                  (QStringList{QStringLiteral("工程"), QStringLiteral(" 名称 "), QStringLiteral("末")}));
        // The memo is now open on the new cell; OK stores what it holds.
        ASSERT_TRUE(memo->isVisible());
        TypeText(memo, QStringLiteral("校对"));
    }));
    EXPECT_EQ(table.CellAt(1, 0)->lines,
              (QStringList{QStringLiteral("工程"), QStringLiteral(" 名称 "), QStringLiteral("末")}));
    EXPECT_EQ(table.CellAt(1, 0)->font.font, BoldFont().font);
    EXPECT_EQ(table.CellAt(0, 3)->lines, QStringList{QStringLiteral("校对")});
}

// A merged cell scrolled partly out of view opens from its first column,
// and the memo covers its whole box; it follows the grid when it scrolls.
TEST(TableEditor, MemoOpensOnAMergedCellFromItsFirstColumnAndFollowsScrolling)
{
    TKvTilanGrid table = Table(std::vector<double>(12, 20.0), {6, 6});
    table.MergeRange(2, 0, 4, 0);
    table.cells.back().SetLines({QStringLiteral("合")});
    TfmEditTilanGrid f(table);
    ShowActive(&f);
    QTableView* grid = f.sgTilan();
    grid->horizontalScrollBar()->setValue(3);
    ASSERT_EQ(grid->columnAt(0), 3);
    ClickCell(f, 3, 0);
    EXPECT_EQ(grid->columnAt(0), 2);
    ASSERT_TRUE(f.mmoEditcell()->isVisible());
    auto expectOver = [&](const QRect& box) {
        const QPoint at = grid->viewport()->mapTo(f.mmoEditcell()->parentWidget(), box.topLeft());
        EXPECT_EQ(f.mmoEditcell()->geometry(), QRect(at, box.size()));
    };
    expectOver(QRect(0, 0, 3 * 75 + 2, 22));
    // Scrolled on by one column: the box starts at the first column in view.
    grid->horizontalScrollBar()->setValue(3);
    grid->viewport()->repaint();
    expectOver(QRect(0, 0, 2 * 75 + 1, 22));
    QTest::keyClick(f.mmoEditcell(), Qt::Key_Tab);
    EXPECT_FALSE(f.mmoEditcell()->isVisible());
    EXPECT_EQ(f.Grid().CellAt(3, 0)->lines, QStringList{QStringLiteral("合")});
}

TEST(TableEditor, NoMemoForARangeAndCommandsStoreAnOpenMemoFirst)
{
    TKvTilanGrid table = Table({20, 20, 20}, {6, 6});
    EXPECT_TRUE(EditAndOk(table, [](TfmEditTilanGrid& f) {
        SelectRange(f, 0, 0, 1, 1);
        EXPECT_FALSE(f.mmoEditcell()->isVisible());
        ClickCell(f, 0, 0);
        TypeText(f.mmoEditcell(), QStringLiteral("甲"));
        // Clicked again: stored, and open again with the caret at the start.
        SelectRange(f, 0, 0, 0, 0);
        EXPECT_EQ(f.Grid().CellAt(0, 0)->lines, QStringList{QStringLiteral("甲")});
        TypeText(f.mmoEditcell(), QStringLiteral("乙"));
        // Pressed without moving the focus: the text still reaches its cell
        // before the merge takes it over.
        f.sgTilan()->selectionModel()->select(
            QItemSelection(f.sgTilan()->model()->index(0, 0), f.sgTilan()->model()->index(1, 2)),
            QItemSelectionModel::ClearAndSelect);
        f.btnHebing()->click();
        EXPECT_FALSE(f.mmoEditcell()->isVisible());
    }));
    EXPECT_EQ(Dump(table), "0,0 3x2 [乙甲]; ");
}

TEST(TableEditor, FontCommandSetsEveryCellsFontThroughTheFontDialog)
{
    TKvTilanGrid table = DefaultTitleBlock();
    table.CellAt(0, 0)->font = BoldFont();
    const QByteArray before = Bytes(table);
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        TKvTilanGrid edited = table;
        QFont seen;
        QString seenColour;
        EXPECT_TRUE(EditAndOk(edited, [&](TfmEditTilanGrid& f) {
            app::ScopedModalRunner answer([&](QDialog& d) {
                auto* dialog = dynamic_cast<TFontColorDialog*>(&d);
                EXPECT_NE(dialog, nullptr);
                if (!dialog)
                    return int(QDialog::Rejected);
                EXPECT_EQ(dialog->objectName(), QStringLiteral("fontdlg"));
                seen = dialog->FontPanel()->currentFont();
                seenColour = dialog->ColorList()->currentText();
                QFont chosen = seen;
                chosen.setItalic(true);
                chosen.setBold(false);
                chosen.setPointSize(14);
                dialog->FontPanel()->setCurrentFont(chosen);
                dialog->ColorList()->setCurrentIndex(dialog->ColorList()->findText(QStringLiteral("蓝色")));
                return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            f.btnFont()->click();
        }));
        // The dialog starts from the first cell's font (10 points, not the
        // default 12).
        EXPECT_EQ(seen.pointSize(), 10);
        EXPECT_EQ(seenColour, QStringLiteral("红色"));
        if (!confirm) {
            EXPECT_EQ(Bytes(edited), before);
            continue;
        }
        for (const TKvTilanCell& cell : edited.cells) {
            EXPECT_EQ(cell.font.font.name, QStringLiteral("黑体"));
            EXPECT_EQ(cell.font.font.Size(), 14);
            EXPECT_EQ(cell.font.font.style, int(platform::FontStyleItalic));
            EXPECT_EQ(cell.font.font.color, 0xFF0000u);
        }
    }
}

TEST(TableEditor, ShowCheckBoxSetsVisible)
{
    for (bool shown : {false, true}) {
        TKvTilanGrid table = DefaultTitleBlock();
        table.visible = !shown;
        EXPECT_TRUE(EditAndOk(table, [&](TfmEditTilanGrid& f) {
            EXPECT_EQ(f.chkShowTilan()->isChecked(), !shown);
            f.chkShowTilan()->click();
        }));
        EXPECT_EQ(table.visible, shown);
    }
}

// What the grid shows: merged cells as one box, selected positions in the
// selection colour, the text of a cell drawn into its whole box.
TEST(TableEditor, GridPaintsMergedCellsAsOneBox)
{
    TKvTilanGrid table = DefaultTitleBlock();
    table.CellAt(1, 0)->SetLines({QStringLiteral("一二三四五六七八九十一二三四五六七八九十")});
    TfmEditTilanGrid f(table);
    ShowActive(&f);
    SelectRange(f, 0, 2, 1, 3);
    const QImage image = f.sgTilan()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb line = pixelprobes::Rgb(0xC0C0C0);
    const QRgb selected = pixelprobes::Rgb(0xC0DCC0);
    // Grid lines at x = 75 + 76k and y = 22 + 23k.
    const int x1 = 75, x2 = 75 + 76, y1 = 22;
    // Row 0: the merged cell (1..3) has no line at x2; plain row 2 does.
    EXPECT_EQ(image.pixel(x1, 5), line);
    EXPECT_NE(image.pixel(x2, 20), line);
    EXPECT_EQ(image.pixel(x2 + 76, 23 + 23 + 20), pixelprobes::Rgb(0xC0C0C0));
    EXPECT_EQ(image.pixel(5, y1), line);
    // Its text runs on past the first position into the next ones.
    EXPECT_GT(pixelprobes::CountWhere(image, [](QRgb p) { return qGray(p) < 100; }, QRect(x2 + 1, 0, 75, 22)), 10);
    EXPECT_GT(pixelprobes::CountWhere(image, [](QRgb p) { return qGray(p) < 100; }, QRect(x1 + 1, 0, 75, 22)), 10);
    // Selected positions (0..1, 2..3), with the line between them kept.
    EXPECT_EQ(image.pixel(10, 2 * 23 + 5), selected);
    EXPECT_EQ(image.pixel(76 + 10, 3 * 23 + 5), selected);
    EXPECT_EQ(image.pixel(2 * 76 + 10, 3 * 23 + 5), pixelprobes::kWhiteRgb);
    EXPECT_EQ(image.pixel(x1, 2 * 23 + 5), line);
}

// An edited title block is drawn on the sheet where the frame puts it: its
// new top row above the old ones, the merged row as one box with its text.
TEST(TableEditor, EditedTitleBlockIsDrawnInItsPlaceOnTheSheet)
{
    Tpmtgra drawing;
    TKvTilanGrid table = drawing.titleBlock.GetTilanGrid();
    EXPECT_TRUE(EditAndOk(table, [](TfmEditTilanGrid& f) {
        TypeHeight(f, QStringLiteral("8"));
        f.btnAddRow()->click();
        SelectRange(f, 0, 4, 3, 4);
        f.btnHebing()->click();
        ClickCell(f, 1, 4);
        TypeText(f.mmoEditcell(), QStringLiteral("施工平面图"));
    }));
    drawing.titleBlock.SetTilanGrid(table);
    ASSERT_EQ(table.rowHeights, std::vector<double>(5, 8.0));
    const QImage image = drawing.RenderPreviewBitmap(297, 210);
    ASSERT_EQ(image.size(), QSize(1122, 793));

    // The same table built with the model directly draws the same sheet.
    Tpmtgra expected;
    TKvTilanGrid built = expected.titleBlock.GetTilanGrid();
    built.SetRowHeights(std::vector<double>(4, 8.0));
    built.AddRow(8.0);
    built.MergeRange(0, 4, 3, 4);
    built.cells.back().SetLines({QStringLiteral("施工平面图")});
    expected.titleBlock.SetTilanGrid(built);
    EXPECT_EQ(image, expected.RenderPreviewBitmap(297, 210));

    // Sheet centre (561, 396), 96 / 25.4 pixels per millimetre; the frame's
    // bottom-right corner at (138.5, -95) mm. Every row is 8 mm and a pixel;
    // the added row is the bottom one.
    auto px = [](double mm) { return mm * 96 / 25.4; };
    const double pixelMm = 25.4 / 96;
    const int right = int(561 + px(138.5));
    const int left = int(561 + px(138.5 - 4 * (20 + pixelMm)));
    const int bottom = int(396 + px(95));
    const int top = int(396 + px(95 - 5 * (8 + pixelMm)));
    const int addedTop = int(396 + px(95 - (8 + pixelMm)));
    const int column1 = int(left + px(20 + pixelMm));
    auto dark = [](QRgb p) { return qGray(p) < 128; };
    // The table's top edge, five rows up, and nothing above it.
    EXPECT_GT(pixelprobes::CountWhere(image, dark, QRect(left + 5, top - 1, right - left - 10, 3)), right - left - 20);
    EXPECT_EQ(pixelprobes::CountWhere(image, dark, QRect(left - 20, top - 30, right - left + 10, 26)), 0);
    // The added row is one box with its text: no column line inside it
    // (the text's strokes may cross where the line was).
    const int inside = bottom - addedTop - 6;
    for (int x = column1 - 1; x <= column1 + 1; ++x)
        EXPECT_LT(pixelprobes::CountWhere(image, dark, QRect(x, addedTop + 3, 1, inside)), inside / 2) << x;
    EXPECT_GT(pixelprobes::CountWhere(image, dark, QRect(left + 3, addedTop + 3, right - left - 6, bottom - addedTop - 6)),
              30);
    // The old rows above it keep their column line.
    EXPECT_GT(pixelprobes::CountWhere(image, dark, QRect(column1 - 1, addedTop - 25, 3, 20)), 15);
}

// A table as large as a drawing file may hold opens and paints only what is
// in view.
TEST(TableEditor, LargestTableOpensAndPaintsWhatIsInView)
{
    TKvTilanGrid table;
    table.SetColWidths(std::vector<double>(std::size_t(kMaxTableColumns), 20.0));
    table.SetRowHeights(std::vector<double>(std::size_t(kMaxTableRows), 6.0));
    TKvTilanCell merged;
    merged.SetCell({QStringLiteral("甲")}, 0, 0, 2, 1);
    TKvTilanCell single;
    single.SetCell({}, 2, 0, 1, 1);
    table.SetCells({merged, single});
    TfmEditTilanGrid f(table);
    ShowActive(&f);
    EXPECT_EQ(f.sgTilan()->model()->columnCount(), kMaxTableColumns);
    EXPECT_EQ(f.sgTilan()->model()->rowCount(), kMaxTableRows);
    const QImage image = f.sgTilan()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb line = pixelprobes::Rgb(0xC0C0C0);
    EXPECT_NE(image.pixel(75, 5), line);
    EXPECT_EQ(image.pixel(151, 5), line);
    EXPECT_EQ(image.pixel(227, 5), line);
    EXPECT_EQ(image.pixel(10, 22), line);
}

}  // namespace
