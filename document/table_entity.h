// The ruled tables of the drawing sheet (title block and countersign table)
// and their cells. Tables are laid out in paper millimetres, never stand in
// an entity list and are read and written only by the drawing file and by
// themselves, so the factory makes neither class.
//
// Every column takes its width plus one device pixel of the draw context,
// and every row its height plus one pixel: neighbouring cells share their
// edges exactly, and a table measures a little wider on a coarse device.
//
// Table record: int32 marker 0, the rectangle record, int32 n and n cell
// records (no type codes), int32 m and m doubles (column widths), int32 k
// and k doubles (row heights), 4 bytes whose first one is the visible flag.
//
// Cell record (marker 2): int32 marker, the entity record, int32 line count
// and that many text records, the font record (tag 5), int32 col, row,
// colSpan, rowSpan. Marker 1 holds narrow (code page 936) lines instead;
// marker 0 holds one slanted-text record in place of the lines and the font;
// a negative marker ends the record.
//
// Readers refuse with platform::ReadError: a table marker other than 0,
// counts that are negative, impossibly large or do not fit in the data,
// sizes that are not finite or lie outside 0 .. kMaxTableSizeMm, and cells
// that start outside the grid or span fewer than one column or row. A table
// whose read fails is left as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/rectangle.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"
#include "support/font_records.h"

class TKvTilanGrid;

// Largest counts and sizes a table record may hold; far beyond any sheet.
inline constexpr std::int32_t kMaxTableCells = 1 << 20;
inline constexpr std::int32_t kMaxTableLines = 1 << 20;
inline constexpr std::int32_t kMaxTableColumns = 1 << 16;
inline constexpr std::int32_t kMaxTableRows = 1 << 16;
inline constexpr double kMaxTableSizeMm = 100000.0;

class TPmtCell : public CEntity {
public:
    QStringList lines;
    support::TKvFont font;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::int32_t colSpan = 1;
    std::int32_t rowSpan = 1;

    TPmtCell();
    // Cell fields only: the entity part keeps its defaults, so a table's
    // cells never carry pen, brush, name or layer.
    TPmtCell(const TPmtCell& other);
    TPmtCell& operator=(const TPmtCell& other);
    ~TPmtCell() override;

    // "宋体", 12 pt, black, no style.
    static platform::FontValue DefaultFont();

    // `lines` becomes the single given line.
    void SetCell(const QString& line, int newCol, int newRow, int newColSpan, int newRowSpan);

    // The cell's unturned rectangle: p1 top-left, p2 bottom-right, p3
    // bottom-left, p4 top-right, with y up. Spans are cut at the table's
    // edge; a cell outside the grid gets an empty box and the lists are
    // never indexed past their ends.
    static CRectangle GetCellRect(const TPmtCell& cell, const TPosition2D& anchor,
                                  const std::vector<double>& widths, const std::vector<double>& heights,
                                  const TDrawMode& mode);
    // The cell's lines, centred vertically, then (with drawFrame) its
    // outline, both turned about the anchor. Cells outside the grid are
    // skipped.
    static void PaintInTable(const TPmtCell& cell, const TPosition2D& anchor, double angle,
                             const std::vector<double>& widths, const std::vector<double>& heights,
                             bool drawFrame, const TDrawMode& mode);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    platform::FontValue* GetFont() const override;
    void SetFont(const platform::FontValue* value) override;
    // Cells are painted only by their table.
    void Draw(TDrawMode mode) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};

class TPmtGrid : public CRectangle {
public:
    std::vector<TPmtCell> cells;
    std::vector<double> colWidths;   // paper mm
    std::vector<double> rowHeights;  // paper mm
    bool visible = true;

    TPmtGrid();
    TPmtGrid(const TPmtGrid& other);
    // Rectangle part (type code kept), cells, sizes and flag.
    TPmtGrid& operator=(const TPmtGrid& other);
    ~TPmtGrid() override;

    int ColCount() const { return int(colWidths.size()); }
    int RowCount() const { return int(rowHeights.size()); }
    // Sums of (size + one device pixel), in mm.
    double GetTotalWidth(const TDrawMode& mode) const;
    double GetTotalHeight(const TDrawMode& mode) const;
    // Top-left corner at the anchor (mm), turned counter-clockwise by the
    // angle (radians) about it; nothing when not visible.
    void DrawAt(const TPosition2D& anchor, double angle, const TDrawMode& mode) const;

    // New cells hold one empty line and the default font.
    void AddCol(double width);
    void AddRow(double height);
    // Removes the cells starting in the range and appends one merged cell;
    // nothing is split first.
    void MergeRange(int c1, int r1, int c2, int r2);

    TKvTilanGrid GetTilanGrid() const;
    // Cells, sizes and flag from the model; the rectangle part stays.
    void SetTilanGrid(const TKvTilanGrid& model);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // Type code and visible only; the rectangle defaults are the
    // constructor's.
    void SetDefaults() override;
    platform::FontValue* GetFont() const override;
    void SetFont(const platform::FontValue* value) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
