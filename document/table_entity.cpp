/*
 * Lays out, paints, edits and stores ruled tables whose cells sit at a column and row and may span
 * several. The table holds the cell list, the column widths and the row heights; a cell has no
 * geometry of its own, so the table passes both size lists to the cell's static functions, which
 * work out a box and paint text and outline about a common anchor. Layout and the table's total
 * size go through one summing helper that adds a device pixel per column or row, which keeps them
 * in step. Saving and loading mirror each other field by field, and a loaded table is checked as a
 * whole before it replaces the current contents. The cells, sizes and flag can also be copied to
 * and from a title block model.
 */
#include "document/table_entity.h"

#include <algorithm>
#include <cmath>

#include "document/title_block_table.h"
#include "entity/entity_factory.h"
#include "entity/multiline_text.h"
#include "entity/slanted_text.h"
#include "platform/binary_file.h"
#include "support/string_records.h"

namespace {

// Load compares these by order as well as by value: below 0 is an empty record, 0 is slanted text,
// and 1 or more is a list of lines. Save writes only 2.
constexpr std::int32_t kCellMarker = 2;
constexpr std::int32_t kCellNarrowMarker = 1;
constexpr std::int32_t kCellSlantedMarker = 0;
constexpr std::int32_t kTableMarker = 0;

// Smallest stored forms, for checking counts against the bytes left: a cell
// record may be its marker alone, a text record its count alone.
constexpr qint64 kMinCellBytes = 4;
constexpr qint64 kMinTextBytes = 4;

// Sum of (size + pixel) over the indexes first .. last - 1, clipped to the
// list: indexes outside it add nothing.
double SumWithPixel(const std::vector<double>& sizes, std::int64_t first, std::int64_t last, double pixel)
{
    // Clipping both ends lets callers pass a span that runs past the edge. With three sizes, first
    // 2 and last 5 add only index 2; first at or beyond last gives 0.
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, std::int64_t(sizes.size()));
    double sum = 0.0;
    for (std::int64_t i = first; i < last; ++i)
        sum += sizes[std::size_t(i)] + pixel;
    return sum;
}

// The count is checked against 8 bytes per double and the given maximum before memory is reserved,
// so a damaged count cannot cause a huge allocation.
std::vector<double> ReadSizes(platform::BinaryReader& in, std::int32_t maxCount, const char* what)
{
    const qint64 count = in.CheckCount(in.ReadInt32(), 8, maxCount, what);
    std::vector<double> sizes;
    sizes.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const double v = in.ReadDouble();
        // NaN compares false with both limits, so it needs the separate finite test.
        if (!std::isfinite(v) || v < 0.0 || v > kMaxTableSizeMm)
            in.Fail(what);
        sizes.push_back(v);
    }
    return sizes;
}

void WriteSizes(platform::BinaryWriter& out, const std::vector<double>& sizes)
{
    out.WriteInt32(std::int32_t(sizes.size()));
    for (double v : sizes)
        out.WriteDouble(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// TPmtCell

TPmtCell::TPmtCell()
{
    TPmtCell::SetDefaults();
}

// The base is default-constructed on purpose: copying a cell leaves the source's entity attributes
// behind, which TPmtGrid::Load relies on.
TPmtCell::TPmtCell(const TPmtCell& other) : CEntity()
{
    TPmtCell::SetDefaults();
    *this = other;
}

TPmtCell& TPmtCell::operator=(const TPmtCell& other)
{
    lines = other.lines;
    font.font = other.font.font;
    col = other.col;
    row = other.row;
    colSpan = other.colSpan;
    rowSpan = other.rowSpan;
    return *this;
}

TPmtCell::~TPmtCell() = default;

platform::FontValue TPmtCell::DefaultFont()
{
    platform::FontValue value;
    value.name = QStringLiteral("宋体");
    value.color = platform::kBlack;
    value.style = 0;
    value.SetSize(12);
    return value;
}

void TPmtCell::SetCell(const QString& line, int newCol, int newRow, int newColSpan, int newRowSpan)
{
    lines = QStringList{line};
    col = newCol;
    row = newRow;
    colSpan = newColSpan;
    rowSpan = newRowSpan;
}

CRectangle TPmtCell::GetCellRect(const TPmtCell& cell, const TPosition2D& anchor, const std::vector<double>& widths,
                                 const std::vector<double>& heights, const TDrawMode& mode)
{
    const double p = mode.PixelsToMm(1.0);
    // 64-bit ends: a span near the int32 limit must not wrap.
    const std::int64_t c = cell.col;
    const std::int64_t r = cell.row;
    const double w = SumWithPixel(widths, c, c + cell.colSpan, p);
    const double h = SumWithPixel(heights, r, r + cell.rowSpan, p);
    const double x0 = anchor.x + SumWithPixel(widths, 0, c, p);
    const double y0 = anchor.y - SumWithPixel(heights, 0, r, p);
    return CRectangle(TPosition2D(x0, y0), TPosition2D(x0 + w, y0 - h), TPosition2D(x0, y0 - h),
                      TPosition2D(x0 + w, y0));
}

void TPmtCell::PaintInTable(const TPmtCell& cell, const TPosition2D& anchor, double angle,
                            const std::vector<double>& widths, const std::vector<double>& heights, bool drawFrame,
                            const TDrawMode& mode)
{
    // The negative tests must come before the casts, since a negative index cast to size_t becomes
    // a huge number.
    if (cell.col < 0 || cell.row < 0 || std::size_t(cell.col) >= widths.size() ||
        std::size_t(cell.row) >= heights.size())
        return;

    const double p = mode.PixelsToMm(1.0);
    CRectangle box = GetCellRect(cell, anchor, widths, heights, mode);

    CMText text(box, cell.lines, cell.font.font);
    // The text height is measured in the full cell box first, then the box is replaced by one
    // whose top lies half that height above the middle. For a cell from 0 down to -10 and text 4
    // high, the middle is -5 and the text starts at -3, leaving 2 above and below. Text taller
    // than the cell starts above its top edge. The sides are drawn in by one pixel to clear the
    // outline.
    const double t = text.TotalLineHeight(mode);
    const double left = box.p1.x;
    const double right = box.p4.x;
    const double top = box.p1.y;
    const double bottom = box.p3.y;
    const double yc = (top + bottom) / 2.0;
    text.SetCorners(TPosition2D(left + p, yc + t / 2.0), TPosition2D(right - p, bottom),
                    TPosition2D(left + p, bottom), TPosition2D(right - p, yc + t / 2.0));
    // Turning comes last, about the table's anchor and not the cell's corner, so the cells stay
    // joined at any angle.
    text.Rotate(anchor, angle);
    text.Draw(mode);

    if (drawFrame) {
        box.Rotate(anchor, angle);
        box.Draw(mode);
    }
}

int TPmtCell::ClassTypeCode() const
{
    return EtPmtCell;
}

std::unique_ptr<CEntity> TPmtCell::Clone() const
{
    return std::make_unique<TPmtCell>(*this);
}

void TPmtCell::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtPmtCell;
    font.font = DefaultFont();
    col = 0;
    row = 0;
    colSpan = 1;
    rowSpan = 1;
}

platform::FontValue* TPmtCell::GetFont() const
{
    // Lent to callers that assign into it, as for every text-bearing entity.
    return const_cast<platform::FontValue*>(&font.font);
}

// Null leaves the font as it is.
void TPmtCell::SetFont(const platform::FontValue* value)
{
    if (value)
        font.font = *value;
}

void TPmtCell::Draw(TDrawMode) const {}

void TPmtCell::Save(platform::BinaryWriter& out) const
{
    // The order of these writes is the file format; Load reads the same sequence, so a change here
    // needs a matching one there.
    out.WriteInt32(kCellMarker);
    CEntity::Save(out);
    out.WriteInt32(std::int32_t(lines.size()));
    for (const QString& line : lines)
        support::WriteUString(out, line);
    support::SaveFont(font, out);
    out.WriteInt32(col);
    out.WriteInt32(row);
    out.WriteInt32(colSpan);
    out.WriteInt32(rowSpan);
}

void TPmtCell::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = in.ReadInt32();
    // Such a record is the marker alone, and the cell keeps the values it had. In a table that
    // means the defaults: column 0, row 0, span 1 by 1.
    if (marker < 0)
        return;
    CEntity::Load(in);
    QStringList newLines;
    if (marker >= kCellNarrowMarker) {
        const qint64 count = in.CheckCount(in.ReadInt32(), kMinTextBytes, kMaxTableLines, "cell line count");
        newLines.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            newLines.append(marker == kCellNarrowMarker ? support::NarrowToRecordText(support::ReadStdString(in))
                                                        : support::ReadUString(in));
        // The font goes straight into the member, and the lines are set before the position is
        // read, so a record that fails midway leaves this cell partly changed. TPmtGrid::Load
        // reads into a scratch cell for that reason.
        support::LoadFont(font, in);
    } else {
        // This branch is reached by marker 0 alone. It takes only the text, as a single line; the
        // cell's font stays as it was.
        static_assert(kCellSlantedMarker == 0);
        CRText scratch;
        scratch.Load(in);
        newLines.append(scratch.GetText());
    }
    lines = newLines;
    col = in.ReadInt32();
    row = in.ReadInt32();
    colSpan = in.ReadInt32();
    rowSpan = in.ReadInt32();
}

// ---------------------------------------------------------------------------
// TPmtGrid

TPmtGrid::TPmtGrid()
{
    TPmtGrid::SetDefaults();
}

TPmtGrid::TPmtGrid(const TPmtGrid& other) : CRectangle(other)
{
    // Must come before the copies below, because it sets visible to true and would overwrite the
    // copied flag.
    TPmtGrid::SetDefaults();
    cells = other.cells;
    colWidths = other.colWidths;
    rowHeights = other.rowHeights;
    visible = other.visible;
}

TPmtGrid& TPmtGrid::operator=(const TPmtGrid& other)
{
    if (this == &other)
        return *this;
    CRectangle::operator=(other);
    cells = other.cells;
    colWidths = other.colWidths;
    rowHeights = other.rowHeights;
    visible = other.visible;
    return *this;
}

TPmtGrid::~TPmtGrid() = default;

// Equals the right edge GetCellRect gives a cell ending in the last column, measured from the
// anchor. The result depends on the draw context, so it should not be kept for use with another
// one.
double TPmtGrid::GetTotalWidth(const TDrawMode& mode) const
{
    return SumWithPixel(colWidths, 0, std::int64_t(colWidths.size()), mode.PixelsToMm(1.0));
}

double TPmtGrid::GetTotalHeight(const TDrawMode& mode) const
{
    return SumWithPixel(rowHeights, 0, std::int64_t(rowHeights.size()), mode.PixelsToMm(1.0));
}

void TPmtGrid::DrawAt(const TPosition2D& anchor, double angle, const TDrawMode& mode) const
{
    if (!visible)
        return;
    for (const TPmtCell& cell : cells)
        TPmtCell::PaintInTable(cell, anchor, angle, colWidths, rowHeights, true, mode);
}

void TPmtGrid::AddCol(double width)
{
    // The width goes in first because the new index is taken from the column count. A table
    // without rows gains no cells here; AddRow later creates one for each existing column, so
    // either may be called first.
    colWidths.push_back(width);
    const int c = ColCount() - 1;
    for (int r = 0; r < RowCount(); ++r) {
        TPmtCell cell;
        cell.SetCell(QString(), c, r, 1, 1);
        cells.push_back(cell);
    }
}

void TPmtGrid::AddRow(double height)
{
    rowHeights.push_back(height);
    const int r = RowCount() - 1;
    for (int c = 0; c < ColCount(); ++c) {
        TPmtCell cell;
        cell.SetCell(QString(), c, r, 1, 1);
        cells.push_back(cell);
    }
}

// Columns 1 to 2 and rows 0 to 1 give a cell at (1, 0) spanning 2 by 2. The text and fonts of the
// removed cells are lost, and a cell that starts before the range but reaches into it stays. The
// caller passes c1 <= c2 and r1 <= r2, or the spans come out below 1, which Load refuses. The
// merged cell goes to the end, so list order is not grid order.
void TPmtGrid::MergeRange(int c1, int r1, int c2, int r2)
{
    std::erase_if(cells, [&](const TPmtCell& cell) {
        return cell.col >= c1 && cell.col <= c2 && cell.row >= r1 && cell.row <= r2;
    });
    TPmtCell merged;
    merged.SetCell(QString(), c1, r1, c2 - c1 + 1, r2 - r1 + 1);
    cells.push_back(merged);
}

// Copies field by field between two separate cell types; a field added to either must be added
// here and in SetTilanGrid. The table's rectangle part is not carried over.
TKvTilanGrid TPmtGrid::GetTilanGrid() const
{
    TKvTilanGrid model;
    model.cells.reserve(cells.size());
    for (const TPmtCell& cell : cells) {
        TKvTilanCell piece;
        piece.lines = cell.lines;
        piece.font.font = cell.font.font;
        piece.col = cell.col;
        piece.row = cell.row;
        piece.colSpan = cell.colSpan;
        piece.rowSpan = cell.rowSpan;
        model.cells.push_back(piece);
    }
    model.colWidths = colWidths;
    model.rowHeights = rowHeights;
    model.visible = visible;
    return model;
}

void TPmtGrid::SetTilanGrid(const TKvTilanGrid& model)
{
    std::vector<TPmtCell> newCells;
    newCells.reserve(model.cells.size());
    for (const TKvTilanCell& piece : model.cells) {
        TPmtCell cell;
        cell.lines = piece.lines;
        cell.font.font = piece.font.font;
        cell.col = piece.col;
        cell.row = piece.row;
        cell.colSpan = piece.colSpan;
        cell.rowSpan = piece.rowSpan;
        newCells.push_back(cell);
    }
    cells = std::move(newCells);
    colWidths = model.colWidths;
    rowHeights = model.rowHeights;
    visible = model.visible;
}

int TPmtGrid::ClassTypeCode() const
{
    return EtPmtGrid;
}

std::unique_ptr<CEntity> TPmtGrid::Clone() const
{
    return std::make_unique<TPmtGrid>(*this);
}

void TPmtGrid::SetDefaults()
{
    typeId = EtPmtGrid;
    visible = true;
}

// The first cell in the list speaks for the whole table, while SetFont changes every cell. The
// pointer refers into the cell list and is invalid once cells are added, removed or replaced.
platform::FontValue* TPmtGrid::GetFont() const
{
    if (cells.empty())
        return nullptr;
    return cells.front().GetFont();
}

void TPmtGrid::SetFont(const platform::FontValue* value)
{
    for (TPmtCell& cell : cells)
        cell.SetFont(value);
}

void TPmtGrid::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kTableMarker);
    CRectangle::Save(out);
    out.WriteInt32(std::int32_t(cells.size()));
    for (const TPmtCell& cell : cells)
        cell.Save(out);
    WriteSizes(out, colWidths);
    WriteSizes(out, rowHeights);
    // The flag takes four bytes, the last three zero; Load skips those three.
    out.WriteByte(visible ? 1 : 0);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteByte(0);
}

void TPmtGrid::Load(platform::BinaryReader& in)
{
    // Records carry no length: a table of another layout cannot be stepped
    // over, so the file reading it cannot go on either.
    if (in.ReadInt32() != kTableMarker)
        in.Fail("table marker");

    // Everything is read aside first, so a damaged record leaves the table
    // as it was.
    CRectangle frame;
    frame.Load(in);

    const qint64 cellCount = in.CheckCount(in.ReadInt32(), kMinCellBytes, kMaxTableCells, "table cell count");
    std::vector<TPmtCell> newCells;
    newCells.reserve(std::size_t(cellCount));
    for (qint64 i = 0; i < cellCount; ++i) {
        // A fresh cell each time, so a record that is only a negative marker gets defaults and not
        // the previous cell's values.
        TPmtCell scratch;
        scratch.Load(in);
        // The copy drops the entity attributes the record carried.
        newCells.push_back(TPmtCell(scratch));
    }
    std::vector<double> widths = ReadSizes(in, kMaxTableColumns, "table column widths");
    std::vector<double> heights = ReadSizes(in, kMaxTableRows, "table row heights");
    const bool shown = in.ReadBool();
    in.Skip(3);

    // The cells precede the sizes in the record, so their positions can be checked only now. Only
    // the start must lie inside the grid; a span past the edge is accepted because drawing cuts
    // it.
    for (const TPmtCell& cell : newCells) {
        if (cell.col < 0 || cell.row < 0 || std::size_t(cell.col) >= widths.size() ||
            std::size_t(cell.row) >= heights.size())
            in.Fail("table cell outside the grid");
        if (cell.colSpan < 1 || cell.rowSpan < 1)
            in.Fail("table cell span");
    }

    // All reading and checking is done by this point, so a refused record never reaches these
    // assignments.
    CRectangle::operator=(frame);
    typeId = frame.typeId;
    cells = std::move(newCells);
    colWidths = std::move(widths);
    rowHeights = std::move(heights);
    visible = shown;
}
