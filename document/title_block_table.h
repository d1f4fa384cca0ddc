// Editing model of a ruled table whose cells may be merged over several
// columns and rows (the drawing's title block and countersign table).
//
// Column and row counts live only in colWidths / rowHeights; the cells are a
// separate list that the operations keep in step. Where cells overlap, the
// first one in list order wins every lookup.
//
// Guards (the model is fed from files, so it trusts neither counts nor
// positions):
// - sizes: a negative or non-finite width or height is stored as 0;
// - cells: SetCell and SetCells clamp a negative col/row to 0 and a span
//   below 1 to 1; end positions are computed without overflow;
// - positions outside the grid are refused: CellAt answers null, ColWidth /
//   RowHeight answer 0, DelCol / DelRow ignore the index;
// - ranges of SplitRange / MergeRange are put in order and clipped to the
//   grid; a range wholly outside it changes nothing. Split pieces are made
//   only for positions inside the grid, so a cell reaching past the edge
//   cannot make more cells than the grid has positions.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "support/font_records.h"

class TKvTilanCell {
public:
    // Empty, the default cell font, at (0, 0), span 1 x 1.
    TKvTilanCell();

    QStringList lines;
    support::TKvFont font;
    int col = 0;
    int row = 0;
    int colSpan = 1;
    int rowSpan = 1;

    // "宋体", 12 pt, black, no style.
    static support::TKvFont DefaultFont();

    void SetCell(const QStringList& newLines, int newCol, int newRow, int newColSpan,
                 int newRowSpan);
    void GetPos(int& c, int& r) const;
    void GetSpan(int& cs, int& rs) const;
    // Last column and row covered (saturated at the int range).
    void GetEnd(int& c, int& r) const;
    void SetLines(const QStringList& newLines);
    QStringList GetLines() const;
    bool Contains(int c, int r) const;
    // Adjust for a deleted column / row; true when the cell vanishes.
    bool RemoveCol(int i);
    bool RemoveRow(int i);
    // Appends empty 1 x 1 pieces over every position of a merged cell
    // (column-major); false and nothing appended for a 1 x 1 cell. The
    // caller bounds the span (TKvTilanGrid clips to the grid first).
    bool SplitInto(std::vector<TKvTilanCell>& pieces) const;
};

class TKvTilanGrid {
public:
    TKvTilanGrid() = default;

    std::vector<TKvTilanCell> cells;
    std::vector<double> colWidths;   // mm
    std::vector<double> rowHeights;  // mm
    bool visible = true;

    int ColCount() const;
    int RowCount() const;
    double ColWidth(int index) const;
    double RowHeight(int index) const;
    double FirstRowHeight() const;
    void SetColWidths(const std::vector<double>& widths);
    void SetRowHeights(const std::vector<double>& heights);
    void SetCells(const std::vector<TKvTilanCell>& newCells);
    std::vector<TKvTilanCell> GetCells() const;

    // First cell in list order covering (c, r), pointing into the table;
    // null when none does or (c, r) is outside the grid.
    TKvTilanCell* CellAt(int c, int r);
    const TKvTilanCell* CellAt(int c, int r) const;

    // Font of the first cell, pointing into it; null without cells.
    support::TKvFont* GetFont();
    const support::TKvFont* GetFont() const;
    void SetFont(const support::TKvFont& newFont);

    void AddCol(double width);
    void AddRow(double height);
    void DelCol(int index);
    void DelRow(int index);
    void SplitRange(int c1, int r1, int c2, int r2);
    void MergeRange(int c1, int r1, int c2, int r2);

private:
    // Orders the range and clips it to the grid; false when nothing is left.
    bool ClipRange(int& c1, int& r1, int& c2, int& r2) const;
};
