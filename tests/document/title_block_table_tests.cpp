/*
 * Exercises the plain table model used for editing: a list of cells with position and span, and
 * separate lists of column widths and row heights. Layout writes the cell list as one line of
 * text, so a test shows the positions, the texts and the list order in a single comparison. Order
 * matters because new, split and merged cells go to the end of the list and a lookup returns the
 * first match. Several tests write fields directly to get past the limits that the setters apply,
 * then check that the editing calls cope with the result.
 */
#include "document/title_block_table.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Cells in list order: "c,r WxH" plus ":text" when the cell has lines.
std::string Layout(const TKvTilanGrid& grid)
{
    QStringList parts;
    for (const TKvTilanCell& cell : grid.cells) {
        QString s = QStringLiteral("%1,%2 %3x%4")
                        .arg(cell.col)
                        .arg(cell.row)
                        .arg(cell.colSpan)
                        .arg(cell.rowSpan);
        // For example, a cell at column 1, row 0 that covers two columns and holds one line "a"
        // becomes "1,0 2x1:a". Several lines are joined with a bar.
        if (!cell.lines.isEmpty())
            s += QLatin1Char(':') + cell.lines.join(QLatin1Char('|'));
        parts << s;
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

// Uses SetCell and is therefore subject to its limits. An empty text gives a cell with no lines,
// not one with an empty line.
TKvTilanCell Cell(int c, int r, int cs = 1, int rs = 1, const QString& text = {})
{
    TKvTilanCell cell;
    cell.SetCell(text.isEmpty() ? QStringList() : QStringList{text}, c, r, cs, rs);
    return cell;
}

// Fills the lists directly and adds no cells by itself. Whether the cells cover the grid, overlap
// or reach past it is up to the caller.
TKvTilanGrid Grid(int cols, int rows, std::vector<TKvTilanCell> cells)
{
    TKvTilanGrid grid;
    grid.colWidths.assign(std::size_t(cols), 10.0);
    grid.rowHeights.assign(std::size_t(rows), 5.0);
    grid.cells = std::move(cells);
    return grid;
}

bool IsDefaultFont(const support::TKvFont& f)
{
    return f.font == TKvTilanCell::DefaultFont().font;
}

support::TKvFont OtherFont()
{
    support::TKvFont f;
    f.font.name = QStringLiteral("黑体");
    f.font.SetSize(20);
    f.font.color = 0x0000ff;
    f.font.style = platform::FontStyleBold;
    return f;
}

}  // namespace

TEST(TitleBlockTable, NewTableAndCellDefaults)
{
    const TKvTilanGrid grid;
    EXPECT_EQ(grid.ColCount(), 0);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_TRUE(grid.cells.empty());
    EXPECT_TRUE(grid.visible);
    EXPECT_EQ(grid.FirstRowHeight(), 0.0);
    EXPECT_EQ(grid.GetFont(), nullptr);
    EXPECT_EQ(grid.CellAt(0, 0), nullptr);

    const TKvTilanCell cell;
    EXPECT_TRUE(cell.lines.isEmpty());
    EXPECT_EQ(cell.font.font.name, QStringLiteral("宋体"));
    EXPECT_EQ(cell.font.font.Size(), 12);
    EXPECT_EQ(cell.font.font.color, 0u);
    EXPECT_EQ(cell.font.font.style, 0);
    // Starting at -1 shows that both outputs are really written, since 0 is one of the expected
    // answers.
    int a = -1, b = -1;
    cell.GetPos(a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 0));
    cell.GetSpan(a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(1, 1));
}

TEST(TitleBlockTable, SizeLookupsAnswerZeroOutsideTheTable)
{
    TKvTilanGrid grid;
    grid.SetColWidths({20.0, 30.0});
    grid.SetRowHeights({6.0, 7.0, 8.0});
    EXPECT_EQ(grid.ColWidth(1), 30.0);
    // The index equal to the count is the first one outside, and it answers zero just as negative
    // ones do.
    EXPECT_EQ(grid.ColWidth(grid.ColCount()), 0.0);
    EXPECT_EQ(grid.ColWidth(-1), 0.0);
    EXPECT_EQ(grid.RowHeight(2), 8.0);
    EXPECT_EQ(grid.RowHeight(3), 0.0);
    EXPECT_EQ(grid.RowHeight(INT_MIN), 0.0);
    EXPECT_EQ(grid.FirstRowHeight(), 6.0);

    // If the argument refers to the table's own list, a setter that cleared the list before
    // reading it would end up with nothing.
    grid.SetColWidths(grid.colWidths);  // its own list
    EXPECT_EQ(grid.colWidths, (std::vector<double>{20.0, 30.0}));
}

TEST(TitleBlockTable, NegativeAndNonFiniteSizesAreStoredAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TKvTilanGrid grid;
    // Unusable sizes become 0 instead of being dropped, so the number of columns and the indices
    // of the later ones stay the same.
    grid.SetColWidths({-5.0, 12.5, nan, inf});
    grid.SetRowHeights({-0.1, -inf});
    EXPECT_EQ(grid.colWidths, (std::vector<double>{0.0, 12.5, 0.0, 0.0}));
    EXPECT_EQ(grid.rowHeights, (std::vector<double>{0.0, 0.0}));
    grid.AddCol(-20.0);
    grid.AddRow(nan);
    EXPECT_EQ(grid.colWidths.back(), 0.0);
    EXPECT_EQ(grid.rowHeights.back(), 0.0);
}

TEST(TitleBlockTable, CellCountsAreClampedOnTheWayIn)
{
    TKvTilanCell cell;
    // Positions are raised to at least 0 and spans to at least 1.
    cell.SetCell({QStringLiteral("a"), QStringLiteral("b")}, -3, -1, 0, -7);
    EXPECT_EQ(cell.col, 0);
    EXPECT_EQ(cell.row, 0);
    EXPECT_EQ(cell.colSpan, 1);
    EXPECT_EQ(cell.rowSpan, 1);
    EXPECT_EQ(cell.GetLines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Direct assignment passes by SetCell, so SetCells has to apply the limits again. Row 4 stays
    // although the grid has no rows, because only the lower limit is enforced here.
    TKvTilanCell raw;
    raw.col = -2;
    raw.row = 4;
    raw.colSpan = -1;
    raw.rowSpan = 0;
    TKvTilanGrid grid;
    grid.SetCells({raw});
    EXPECT_EQ(Layout(grid), "0,4 1x1");
}

TEST(TitleBlockTable, EndAndContainsDoNotOverflow)
{
    TKvTilanCell cell;
    // Adding start and span would exceed the int range, so the end column is held at INT_MAX. The
    // row end is the ordinary case: 2 + 2 - 1 = 3.
    cell.col = INT_MAX - 1;
    cell.row = 2;
    cell.colSpan = INT_MAX;
    cell.rowSpan = 2;
    int c = 0, r = 0;
    cell.GetEnd(c, r);
    EXPECT_EQ(c, INT_MAX);  // saturated
    EXPECT_EQ(r, 3);
    EXPECT_TRUE(cell.Contains(INT_MAX, 3));
    EXPECT_FALSE(cell.Contains(INT_MAX, 4));
    EXPECT_FALSE(cell.Contains(0, 2));
}

TEST(TitleBlockTable, CellRemoveColAndRow)
{
    struct Case {
        int col, span, deleted;
        bool vanishes;
        int newCol, newSpan;
    };
    // A deletion before the cell moves it one to the left, one inside it takes one off the span,
    // and one behind it changes nothing. When the first covered column goes, the next one slides
    // into its index, so the start stays.
    const Case cases[] = {
        {1, 2, 3, false, 1, 2},   // wholly left of the deleted column
        {1, 2, 0, false, 0, 2},   // wholly right
        {1, 3, 2, false, 1, 2},   // covers it among others
        {1, 2, 1, false, 1, 1},   // first column deleted: keeps its index
        {1, 1, 1, true, 1, 0},    // one column on the deleted one
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.col << "+" << k.span << " del " << k.deleted);
        TKvTilanCell cell = Cell(k.col, 5, k.span, 1, QStringLiteral("x"));
        // True means that the span has dropped to 0. The cell does not remove itself, so whoever
        // calls this has to take it out of the list.
        EXPECT_EQ(cell.RemoveCol(k.deleted), k.vanishes);
        EXPECT_EQ(cell.col, k.newCol);
        EXPECT_EQ(cell.colSpan, k.newSpan);
        EXPECT_EQ(cell.row, 5);

        TKvTilanCell mirrored = Cell(5, k.col, 1, k.span);
        EXPECT_EQ(mirrored.RemoveRow(k.deleted), k.vanishes);
        EXPECT_EQ(mirrored.row, k.newCol);
        EXPECT_EQ(mirrored.rowSpan, k.newSpan);
        EXPECT_EQ(mirrored.col, 5);
    }
}

TEST(TitleBlockTable, SplitIntoMakesEmptyPiecesColumnMajor)
{
    TKvTilanCell merged = Cell(2, 1, 2, 2, QStringLiteral("t"));
    merged.font = OtherFont();
    std::vector<TKvTilanCell> pieces{Cell(9, 9)};
    // Pieces are added after what the list already holds, as the cell at 9,9 shows. They run down
    // each column before the next one: 2,1 and 2,2, then 3,1 and 3,2. Text and font of the merged
    // cell are not handed on.
    EXPECT_TRUE(merged.SplitInto(pieces));
    TKvTilanGrid view;
    view.cells = pieces;
    EXPECT_EQ(Layout(view), "9,9 1x1 2,1 1x1 2,2 1x1 3,1 1x1 3,2 1x1");
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_TRUE(IsDefaultFont(pieces[i].font));

    std::vector<TKvTilanCell> none;
    // A cell of one position adds nothing and returns false, so the caller has to keep the
    // original itself.
    EXPECT_FALSE(Cell(0, 0, 1, 1, QStringLiteral("t")).SplitInto(none));
    EXPECT_TRUE(none.empty());
}

TEST(TitleBlockTable, AddColAndAddRowAppendCellsAfterExistingOnes)
{
    TKvTilanGrid grid;
    grid.AddCol(20.0);  // no rows: a size entry and no cell
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_TRUE(grid.cells.empty());
    grid.AddCol(20.0);
    grid.AddCol(20.0);
    grid.AddRow(6.0);
    grid.AddRow(7.0);
    EXPECT_EQ(Layout(grid), "0,0 1x1 1,0 1x1 2,0 1x1 0,1 1x1 1,1 1x1 2,1 1x1");

    grid.cells[0].SetLines({QStringLiteral("keep")});
    // The cells of the new column go to the end, after those of row 1. The list is therefore not
    // sorted by row, and a cell has to be found by its position, not by a computed index.
    grid.AddCol(20.0);
    EXPECT_EQ(Layout(grid),
              "0,0 1x1:keep 1,0 1x1 2,0 1x1 0,1 1x1 1,1 1x1 2,1 1x1 3,0 1x1 3,1 1x1");
    EXPECT_EQ(grid.colWidths, (std::vector<double>{20.0, 20.0, 20.0, 20.0}));
    EXPECT_EQ(grid.rowHeights, (std::vector<double>{6.0, 7.0}));
}

TEST(TitleBlockTable, DelColShrinksMergedCellsAndMovesLaterOnes)
{
    TKvTilanGrid grid = Grid(4, 2, {Cell(0, 0), Cell(1, 0, 3, 1, QStringLiteral("合并")),
                                    Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1, 1, 1, QStringLiteral("d"))});
    grid.colWidths = {10.0, 11.0, 12.0, 13.0};
    // The merged cell shrinks from columns 1 to 3 down to 1 and 2. The single cell at 2,1
    // disappears, and "d" moves from column 3 to 2. The unequal widths show that 12 was the one
    // removed.
    grid.DelCol(2);
    EXPECT_EQ(Layout(grid), "0,0 1x1 1,0 2x1:合并 0,1 1x1 1,1 1x1 2,1 1x1:d");
    EXPECT_EQ(grid.colWidths, (std::vector<double>{10.0, 11.0, 13.0}));
}

TEST(TitleBlockTable, DelColRemovesEveryCellOnlyOnThatColumn)
{
    // Column 1 is covered by a 1x2 cell alone, and by a 3x1 cell in row 2.
    TKvTilanGrid grid = Grid(3, 3, {Cell(0, 0), Cell(1, 0, 1, 2, QStringLiteral("gone")), Cell(2, 0),
                                    Cell(0, 1), Cell(2, 1), Cell(0, 2, 3, 1, QStringLiteral("w"))});
    // The 1x2 cell covers no other column and goes together with its text, whereas the wide cell
    // in the last row just shrinks to two columns.
    grid.DelCol(1);
    EXPECT_EQ(Layout(grid), "0,0 1x1 1,0 1x1 0,1 1x1 1,1 1x1 0,2 2x1:w");
    EXPECT_EQ(grid.ColCount(), 2);
}

TEST(TitleBlockTable, DelRowShrinksTallCells)
{
    TKvTilanGrid grid = Grid(2, 3, {Cell(0, 0, 1, 3, QStringLiteral("tall")), Cell(1, 0), Cell(1, 1),
                                    Cell(1, 2, 1, 1, QStringLiteral("low"))});
    // Row 1 lies in the middle of the tall cell, which drops from three rows to two. "low" moves
    // up from row 2 to row 1.
    grid.DelRow(1);
    EXPECT_EQ(Layout(grid), "0,0 1x2:tall 1,0 1x1 1,1 1x1:low");
    EXPECT_EQ(grid.RowCount(), 2);

    // Deleting the first row of a two-row cell: it keeps its index.
    TKvTilanGrid two = Grid(1, 3, {Cell(0, 0), Cell(0, 1, 1, 2, QStringLiteral("t"))});
    two.DelRow(1);
    EXPECT_EQ(Layout(two), "0,0 1x1 0,1 1x1:t");
}

TEST(TitleBlockTable, DelColAndDelRowIgnoreIndicesOutsideTheTable)
{
    const TKvTilanGrid before = Grid(2, 2, {Cell(0, 0, 2, 1), Cell(0, 1), Cell(1, 1)});
    // Index 2 is the first one past the end. Sizes and cells must be left alone together, or the
    // two would no longer match.
    for (int index : {-1, 2, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        TKvTilanGrid grid = before;
        grid.DelCol(index);
        grid.DelRow(index);
        EXPECT_EQ(Layout(grid), Layout(before));
        EXPECT_EQ(grid.colWidths, before.colWidths);
        EXPECT_EQ(grid.rowHeights, before.rowHeights);
    }
}

TEST(TitleBlockTable, CellAtFirstInListOrderWinsAndOutsideIsNull)
{
    TKvTilanGrid grid = Grid(3, 2, {Cell(0, 0, 2, 2, QStringLiteral("first")),
                                    Cell(1, 1, 1, 1, QStringLiteral("hidden")), Cell(2, 0, 5, 9)});
    ASSERT_NE(grid.CellAt(1, 1), nullptr);
    // The result is not a copy. Adding or removing cells can invalidate it, as with any pointer
    // into a vector.
    EXPECT_EQ(grid.CellAt(1, 1), &grid.cells[0]);  // points into the table
    EXPECT_EQ(grid.CellAt(2, 1), &grid.cells[2]);
    // The third cell claims columns past the grid: no lookup reaches them.
    EXPECT_EQ(grid.CellAt(3, 0), nullptr);
    EXPECT_EQ(grid.CellAt(2, 2), nullptr);
    EXPECT_EQ(grid.CellAt(-1, 0), nullptr);

    grid.CellAt(0, 0)->SetLines({QStringLiteral("edited")});
    EXPECT_EQ(grid.cells[0].lines, QStringList{QStringLiteral("edited")});
}

TEST(TitleBlockTable, SplitRangeOverOnePositionSplitsTheWholeMergedCell)
{
    TKvTilanGrid grid = Grid(4, 1, {Cell(0, 0, 1, 1, QStringLiteral("a")), Cell(1, 0, 3, 1, QStringLiteral("m"))});
    // Any covered position is enough to name the cell: column 3 lies within the one that starts at
    // column 1. All three positions become separate cells and the text "m" is lost.
    grid.SplitRange(3, 0, 3, 0);
    EXPECT_EQ(Layout(grid), "0,0 1x1:a 1,0 1x1 2,0 1x1 3,0 1x1");
    EXPECT_EQ(grid.colWidths.size(), 4u);
}

TEST(TitleBlockTable, SplitRangeOverSingleCellsChangesNothing)
{
    TKvTilanGrid grid = Grid(2, 2, {Cell(0, 0, 1, 1, QStringLiteral("a")), Cell(1, 0, 1, 1, QStringLiteral("b")),
                                    Cell(0, 1), Cell(1, 1, 1, 1, QStringLiteral("d"))});
    grid.cells[1].font = OtherFont();
    const std::string before = Layout(grid);
    // Single cells stay where they are in the list with text and font, and are not replaced by
    // empty pieces.
    grid.SplitRange(0, 0, 1, 1);
    EXPECT_EQ(Layout(grid), before);
    EXPECT_EQ(grid.cells[1].font.font, OtherFont().font);
}

TEST(TitleBlockTable, SplitRangePiecesStayInsideTheGrid)
{
    // A cell read from a damaged file claims far more than the 2x2 grid.
    TKvTilanGrid grid = Grid(2, 2, {Cell(0, 0), Cell(1, 0, INT_MAX, INT_MAX), Cell(0, 1)});
    // Spans are limited to the grid before splitting, which leaves one column and two rows, so two
    // pieces. Without the limit the loop would set out to make INT_MAX times INT_MAX cells.
    grid.SplitRange(1, 1, 1, 1);
    EXPECT_EQ(Layout(grid), "0,0 1x1 0,1 1x1 1,0 1x1 1,1 1x1");

    // A range reaching past the grid, given back to front, is clipped.
    TKvTilanGrid other = Grid(2, 1, {Cell(0, 0, 2, 1)});
    // The ends are put in order first and then limited: columns -3 to 50 become 0 to 1, and rows
    // -9 to 7 become 0.
    other.SplitRange(50, 7, -3, -9);
    EXPECT_EQ(Layout(other), "0,0 1x1 1,0 1x1");

    TKvTilanGrid empty;
    empty.cells = {Cell(0, 0, 3, 3)};
    empty.SplitRange(0, 0, 0, 0);  // no columns or rows: nothing to split into
    EXPECT_EQ(Layout(empty), "0,0 3x3");
}

TEST(TitleBlockTable, MergeRangeReplacesCellsStartingInTheRange)
{
    TKvTilanGrid single = Grid(1, 1, {Cell(0, 0, 1, 1, QStringLiteral("text"))});
    single.cells[0].font = OtherFont();
    // Even a range of one position replaces its cell, so text and font are lost there too.
    single.MergeRange(0, 0, 0, 0);
    ASSERT_EQ(single.cells.size(), 1u);
    EXPECT_EQ(Layout(single), "0,0 1x1");
    EXPECT_TRUE(IsDefaultFont(single.cells[0].font));

    // Only top-left positions count: a cell starting outside stays.
    TKvTilanGrid grid = Grid(3, 1, {Cell(0, 0, 2, 1, QStringLiteral("out")), Cell(2, 0, 1, 1, QStringLiteral("in"))});
    // The cell starting at column 0 also covers column 1 but is kept, so it and the new cell
    // overlap there. To have each position covered once, the range must be split before it is
    // merged.
    grid.MergeRange(1, 0, 2, 0);
    EXPECT_EQ(Layout(grid), "0,0 2x1:out 1,0 2x1");
}

TEST(TitleBlockTable, MergeRangeIsClippedToTheGrid)
{
    TKvTilanGrid grid = Grid(3, 2, {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(0, 1), Cell(1, 1), Cell(2, 1)});
    // Columns 2 and 1 are swapped, and rows 1 to -4 become 0 to 1. The four cells starting in that
    // area give way to one 2x2 cell at the end of the list.
    grid.MergeRange(2, 1, 1, -4);  // back to front and above the top
    EXPECT_EQ(Layout(grid), "0,0 1x1 0,1 1x1 1,0 2x2");

    TKvTilanGrid wide = Grid(2, 1, {Cell(0, 0), Cell(1, 0)});
    wide.MergeRange(0, 0, 99, 99);
    EXPECT_EQ(Layout(wide), "0,0 2x1");

    const std::string before = Layout(wide);
    // A range wholly outside must not be pulled onto the last column and row, or it would wipe out
    // the cell there.
    wide.MergeRange(5, 5, 9, 9);  // wholly outside
    EXPECT_EQ(Layout(wide), before);
}

TEST(TitleBlockTable, SplitThenMergeKeepsTheTableTiled)
{
    TKvTilanGrid grid = Grid(4, 2, {Cell(0, 0), Cell(1, 0), Cell(2, 0, 2, 1, QStringLiteral("m")),
                                    Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1)});
    // Splitting breaks only "m" apart and appends 2,0 and 3,0. The merge then removes the four
    // cells in columns 1 and 2, and 3,0 survives as a cell of its own.
    grid.SplitRange(1, 0, 2, 1);
    grid.MergeRange(1, 0, 2, 1);
    EXPECT_EQ(Layout(grid), "0,0 1x1 0,1 1x1 3,1 1x1 3,0 1x1 1,0 2x2");
    // Checks that every position belongs to exactly one cell. The four single cells and the 2x2
    // one add up to the 8 positions of the grid.
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r) {
            int covering = 0;
            for (const TKvTilanCell& cell : grid.cells)
                covering += cell.Contains(c, r) ? 1 : 0;
            EXPECT_EQ(covering, 1) << c << "," << r;
        }
}

TEST(TitleBlockTable, SetFontReachesExistingCellsOnly)
{
    TKvTilanGrid grid;
    grid.AddCol(20.0);
    grid.AddCol(20.0);
    grid.AddRow(6.0);
    grid.SetFont(OtherFont());
    for (const TKvTilanCell& cell : grid.cells)
        EXPECT_EQ(cell.font.font, OtherFont().font);
    ASSERT_NE(grid.GetFont(), nullptr);
    EXPECT_EQ(grid.GetFont(), &grid.cells[0].font);

    // The argument may refer to the first cell's font while that cell is being written, so the
    // second cell is checked for the right value afterwards.
    grid.SetFont(*grid.GetFont());  // a font that lives in the table itself
    EXPECT_EQ(grid.cells[1].font.font, OtherFont().font);

    grid.AddCol(20.0);
    grid.AddRow(6.0);
    // The font is not remembered for cells made later. Cell 2 is the new column's cell, and the
    // last one comes from the new row.
    EXPECT_TRUE(IsDefaultFont(grid.cells[2].font));
    EXPECT_TRUE(IsDefaultFont(grid.cells.back().font));
    grid.SplitRange(0, 0, 0, 0);
    // The cells merged here carried the other font, yet the merged cell starts with the default.
    grid.MergeRange(0, 0, 1, 0);
    EXPECT_TRUE(IsDefaultFont(grid.cells.back().font));
}

TEST(TitleBlockTable, CopiesAreIndependent)
{
    TKvTilanGrid original = Grid(2, 1, {Cell(0, 0, 1, 1, QStringLiteral("a")), Cell(1, 0)});
    original.visible = false;
    // Cells, fonts and sizes are held by value, so changes to the copy leave the original alone.
    TKvTilanGrid copy = original;
    copy.cells[0].SetLines({QStringLiteral("changed")});
    copy.cells[0].font = OtherFont();
    copy.AddCol(5.0);
    EXPECT_EQ(Layout(original), "0,0 1x1:a 1,0 1x1");
    EXPECT_TRUE(IsDefaultFont(original.cells[0].font));
    EXPECT_EQ(original.ColCount(), 2);
    EXPECT_FALSE(copy.visible);

    std::vector<TKvTilanCell> got = original.GetCells();
    got[0].lines.clear();
    EXPECT_EQ(original.cells[0].lines, QStringList{QStringLiteral("a")});
}
