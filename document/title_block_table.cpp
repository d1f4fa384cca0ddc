/*
 * Edits a table held as three separate lists: column widths, row heights, and cells that each
 * carry their own position and span. Sizes and cells passed to the setters are cleaned on the way
 * in, so the editing operations can work with plain comparisons. Adding or deleting a column or
 * row changes the size list first and then the cells; merging and splitting touch the cells alone,
 * after the range has been clipped. Cells are found by a linear search from the front, so the
 * place where an operation puts new cells in the list decides which of two overlapping cells is
 * seen.
 */
#include "document/title_block_table.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

int Saturate(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Inclusive end: first 2 with span 3 gives 4. The sum is made in 64 bits because first and span
// may both be near INT_MAX.
std::int64_t LastOf(int first, int span)
{
    return std::int64_t(first) + span - 1;
}

double CheckedSize(double v)
{
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

std::vector<double> CheckedSizes(const std::vector<double>& sizes)
{
    std::vector<double> out;
    out.reserve(sizes.size());
    for (double v : sizes)
        out.push_back(CheckedSize(v));
    return out;
}

// Each field is clamped by itself, so the far end can move: col -3 with colSpan 5 ended at column
// 1 and afterwards covers 0 to 4.
void Normalise(TKvTilanCell& cell)
{
    cell.col = std::max(cell.col, 0);
    cell.row = std::max(cell.row, 0);
    cell.colSpan = std::max(cell.colSpan, 1);
    cell.rowSpan = std::max(cell.rowSpan, 1);
}

// Does not clamp, so callers pass a position of at least 0 and spans of at least 1. The cell
// starts with no lines and the default font.
TKvTilanCell NewCell(int c, int r, int colSpan = 1, int rowSpan = 1)
{
    TKvTilanCell cell;
    cell.col = c;
    cell.row = r;
    cell.colSpan = colSpan;
    cell.rowSpan = rowSpan;
    return cell;
}

}  // namespace

// ---------------------------------------------------------------- cell

TKvTilanCell::TKvTilanCell() : font(DefaultFont()) {}

support::TKvFont TKvTilanCell::DefaultFont()
{
    support::TKvFont f;
    f.font.name = QStringLiteral("宋体");
    f.font.SetSize(12);
    f.font.color = platform::kBlack;
    f.font.style = 0;
    return f;
}

void TKvTilanCell::SetCell(const QStringList& newLines, int newCol, int newRow, int newColSpan,
                           int newRowSpan)
{
    lines = newLines;
    col = newCol;
    row = newRow;
    colSpan = newColSpan;
    rowSpan = newRowSpan;
    Normalise(*this);
}

void TKvTilanCell::GetPos(int& c, int& r) const
{
    c = col;
    r = row;
}

void TKvTilanCell::GetSpan(int& cs, int& rs) const
{
    cs = colSpan;
    rs = rowSpan;
}

void TKvTilanCell::GetEnd(int& c, int& r) const
{
    c = Saturate(LastOf(col, colSpan));
    r = Saturate(LastOf(row, rowSpan));
}

void TKvTilanCell::SetLines(const QStringList& newLines)
{
    lines = newLines;
}

QStringList TKvTilanCell::GetLines() const
{
    return lines;
}

// LastOf returns 64 bits, so the comparison stays right even where GetEnd would have to saturate.
bool TKvTilanCell::Contains(int c, int r) const
{
    return col <= c && c <= LastOf(col, colSpan) && row <= r && r <= LastOf(row, rowSpan);
}

// Three cases, shown for a cell over columns 2 to 4: deleting 5 leaves it alone, deleting 1 moves
// it to start at 1, and deleting 2, 3 or 4 cuts the span to 2 while col stays 2, since the columns
// behind move up. A cell one column wide drops to span 0 and reports that it is gone.
bool TKvTilanCell::RemoveCol(int i)
{
    if (LastOf(col, colSpan) < i)
        return false;
    if (i < col) {
        --col;
        return false;
    }
    --colSpan;
    return colSpan < 1;
}

bool TKvTilanCell::RemoveRow(int i)
{
    if (LastOf(row, rowSpan) < i)
        return false;
    if (i < row) {
        --row;
        return false;
    }
    --rowSpan;
    return rowSpan < 1;
}

bool TKvTilanCell::SplitInto(std::vector<TKvTilanCell>& pieces) const
{
    if (colSpan <= 1 && rowSpan <= 1)
        return false;
    const std::int64_t lastCol = LastOf(col, colSpan);
    const std::int64_t lastRow = LastOf(row, rowSpan);
    // The counters are 64-bit so that the loop also ends when the last column or row is INT_MAX,
    // which an int counter could not step past.
    for (std::int64_t c = col; c <= lastCol; ++c)
        for (std::int64_t r = row; r <= lastRow; ++r)
            pieces.push_back(NewCell(int(c), int(r)));
    return true;
}

// ---------------------------------------------------------------- grid

int TKvTilanGrid::ColCount() const
{
    return int(colWidths.size());
}

int TKvTilanGrid::RowCount() const
{
    return int(rowHeights.size());
}

double TKvTilanGrid::ColWidth(int index) const
{
    return index >= 0 && index < ColCount() ? colWidths[std::size_t(index)] : 0.0;
}

double TKvTilanGrid::RowHeight(int index) const
{
    return index >= 0 && index < RowCount() ? rowHeights[std::size_t(index)] : 0.0;
}

double TKvTilanGrid::FirstRowHeight() const
{
    return RowHeight(0);
}

void TKvTilanGrid::SetColWidths(const std::vector<double>& widths)
{
    colWidths = CheckedSizes(widths);
}

void TKvTilanGrid::SetRowHeights(const std::vector<double>& heights)
{
    rowHeights = CheckedSizes(heights);
}

void TKvTilanGrid::SetCells(const std::vector<TKvTilanCell>& newCells)
{
    // Cells are cleaned in a copy and then moved in, so the argument may even be this grid's own
    // list.
    std::vector<TKvTilanCell> copy = newCells;
    for (TKvTilanCell& cell : copy)
        Normalise(cell);
    cells = std::move(copy);
}

std::vector<TKvTilanCell> TKvTilanGrid::GetCells() const
{
    return cells;
}

const TKvTilanCell* TKvTilanGrid::CellAt(int c, int r) const
{
    // Tested before the search because a cell may reach past the grid edge and would otherwise
    // answer for a position that has no column or row.
    if (c < 0 || c >= ColCount() || r < 0 || r >= RowCount())
        return nullptr;
    for (const TKvTilanCell& cell : cells)
        if (cell.Contains(c, r))
            return &cell;
    return nullptr;
}

TKvTilanCell* TKvTilanGrid::CellAt(int c, int r)
{
    // as_const selects the const overload; without it this method would call itself. Casting const
    // away is allowed because this object is not const here.
    return const_cast<TKvTilanCell*>(std::as_const(*this).CellAt(c, r));
}

const support::TKvFont* TKvTilanGrid::GetFont() const
{
    return cells.empty() ? nullptr : &cells.front().font;
}

support::TKvFont* TKvTilanGrid::GetFont()
{
    return cells.empty() ? nullptr : &cells.front().font;
}

void TKvTilanGrid::SetFont(const support::TKvFont& newFont)
{
    const support::TKvFont copy = newFont;  // newFont may live in one of the cells
    for (TKvTilanCell& cell : cells)
        cell.font = copy;
}

// Adds one cell for each existing row, so on a grid without rows only the width is stored and a
// later AddRow makes the cells. Merged cells are not widened. The new cells go to the back of the
// list, so an older cell that already reached past the edge still wins the lookup there.
void TKvTilanGrid::AddCol(double width)
{
    colWidths.push_back(CheckedSize(width));
    const int c = ColCount() - 1;
    for (int r = 0; r < RowCount(); ++r)
        cells.push_back(NewCell(c, r));
}

void TKvTilanGrid::AddRow(double height)
{
    rowHeights.push_back(CheckedSize(height));
    const int r = RowCount() - 1;
    for (int c = 0; c < ColCount(); ++c)
        cells.push_back(NewCell(c, r));
}

void TKvTilanGrid::DelCol(int index)
{
    if (index < 0 || index >= ColCount())
        return;
    colWidths.erase(colWidths.begin() + index);
    // The predicate edits the cell while testing it, so it has to run exactly once for each cell,
    // as erase_if does.
    std::erase_if(cells, [index](TKvTilanCell& cell) { return cell.RemoveCol(index); });
}

void TKvTilanGrid::DelRow(int index)
{
    if (index < 0 || index >= RowCount())
        return;
    rowHeights.erase(rowHeights.begin() + index);
    std::erase_if(cells, [index](TKvTilanCell& cell) { return cell.RemoveRow(index); });
}

// Ordering comes before clipping. In a grid of 4 columns, 5 to -1 becomes -1 to 5 and then 0 to 3,
// while 6 to 8 becomes 6 to 3 and is refused. A grid with no columns or no rows has a last index
// of -1, so every range is refused.
bool TKvTilanGrid::ClipRange(int& c1, int& r1, int& c2, int& r2) const
{
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, ColCount() - 1);
    r2 = std::min(r2, RowCount() - 1);
    return c1 <= c2 && r1 <= r2;
}

void TKvTilanGrid::SplitRange(int c1, int r1, int c2, int r2)
{
    if (!ClipRange(c1, r1, c2, r2))
        return;
    // Pieces wait in their own list, so the searches below see just the cells that were there
    // before the split.
    std::vector<TKvTilanCell> pieces;
    for (int c = c1; c <= c2; ++c) {
        for (int r = r1; r <= r2; ++r) {
            auto it = std::find_if(cells.begin(), cells.end(),
                                   [c, r](const TKvTilanCell& cell) { return cell.Contains(c, r); });
            // A 1 x 1 cell keeps its text and font; only merged cells are replaced by empty ones.
            if (it == cells.end() || (it->colSpan <= 1 && it->rowSpan <= 1))
                continue;
            // Pieces only where the grid has positions: the found cell covers
            // (c, r), so the clipped part is never empty.
            int endCol = 0;
            int endRow = 0;
            it->GetEnd(endCol, endRow);
            // A merged cell is split whole even if the range touches only one of its positions: a
            // 2 x 2 cell at (1, 1) gives four pieces for the range (1, 1) to (1, 1). The lower
            // bound is checked again because cells is public and can be filled without SetCells.
            const int firstCol = std::max(it->col, 0);
            const int firstRow = std::max(it->row, 0);
            endCol = std::min(endCol, ColCount() - 1);
            endRow = std::min(endRow, RowCount() - 1);
            for (int pc = firstCol; pc <= endCol; ++pc)
                for (int pr = firstRow; pr <= endRow; ++pr)
                    pieces.push_back(NewCell(pc, pr));
            // Erasing invalidates iterators, so the next position searches afresh.
            cells.erase(it);
        }
    }
    cells.insert(cells.end(), pieces.begin(), pieces.end());
}

void TKvTilanGrid::MergeRange(int c1, int r1, int c2, int r2)
{
    if (!ClipRange(c1, r1, c2, r2))
        return;
    // A cell is removed when its first column and row lie in the range; how far it spans is not
    // looked at. The text and font of the removed cells are not carried over.
    std::erase_if(cells, [=](const TKvTilanCell& cell) {
        return c1 <= cell.col && cell.col <= c2 && r1 <= cell.row && cell.row <= r2;
    });
    // Both ends are inclusive, hence the + 1: columns 1 to 2 give a colSpan of 2.
    cells.push_back(NewCell(c1, r1, c2 - c1 + 1, r2 - r1 + 1));
}
