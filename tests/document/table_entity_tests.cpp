/*
 * Checks a table entity from its byte record to its drawn pixels. The helpers at the top build
 * records by hand in the order the reader expects: table marker, rectangle part, cells, column
 * widths, row heights and a four-byte visible flag. Saved turns a table into bytes, so many tests
 * compare whole records instead of single fields. Layout and drawing tests rest on one rule: a
 * column or row takes its size plus one device pixel. The last tests pass a table through the
 * separate editing model and back.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "pixel_probes.h"
#include "document/table_entity.h"
#include "document/title_block_table.h"
#include "entity/entity_factory.h"
#include "entity/slanted_text.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// ---------------------------------------------------------------------------
// Hand-assembled record pieces.

QByteArray Hex(const char* hex)
{
    return BytesFromHex(hex);
}

// Appends the value low byte first. The cast to unsigned makes the shifts well defined for
// negative input, so -1 comes out as ff ff ff ff and 28 as 1c 00 00 00.
QByteArray I32(std::int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((std::uint32_t(v) >> (8 * i)) & 0xff);
    return b;
}

// Entity record (layout -2) with an empty name and the entity defaults.
QByteArray EntityDefaults(std::int32_t type)
{
    // A zero name length is followed directly by the type code, without a terminator. Seven 32-bit
    // fields come after the type.
    return Hex("fe ff ff ff  00 00 00 00") + I32(type) +
           Hex("00 00 00 00  00 00 00 00  01 00 00 00  01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
}

// Entity record with a name "x", red pen of width 3, dashed, layer 7.
QByteArray EntityDressed(std::int32_t type)
{
    // The name length counts UTF-16 units and leaves out the terminator: length 1, then 78 00 for
    // "x", then 00 00. Of the seven fields after the type, the first, second, third and sixth
    // differ from EntityDefaults, so a reader that skips or swaps one of them is noticed.
    return Hex("fe ff ff ff  01 00 00 00 78 00 00 00") + I32(type) +
           Hex("ff 00 00 00  01 00 00 00  03 00 00 00  01 00 00 00  00 00 00 00  07 00 00 00  00 00 00 00");
}

// Font record: tag 5, "宋体" 12 pt (height -16), black, no style.
const char* const kDefaultFontHex =
    "05 00 00 00  00 00 00 00  01  00 00 00 00  02 00 00 00 8b 5b 53 4f 00 00"
    "00 00 00 00  00  00  0c 00 00 00  f0 ff ff ff"
    "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";

// Font record: "黑体" 10 pt (height -13), colour 0x0000ff, bold.
const char* const kBoldFontHex =
    "05 00 00 00  00 00 00 00  01  ff 00 00 00  02 00 00 00 d1 9e 53 4f 00 00"
    "00 00 00 00  00  00  0a 00 00 00  f3 ff ff ff"
    "01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";

// The four placement numbers close a cell record, after its font. Values are written unchecked,
// which lets the damaged-record cases pass negative positions and zero spans.
QByteArray Place(int col, int row, int colSpan, int rowSpan)
{
    return I32(col) + I32(row) + I32(colSpan) + I32(rowSpan);
}

// Cell record holding one empty line and the default font.
QByteArray EmptyCell(int col, int row, int colSpan = 1, int rowSpan = 1)
{
    // Marker 2 selects the layout with wide text. After the entity part come a line count of 1 and
    // a text length of 0, which is one empty line and not the same as a line count of 0.
    return Hex("02 00 00 00") + EntityDefaults(27) + Hex("01 00 00 00  00 00 00 00") + Hex(kDefaultFontHex) +
           Place(col, row, colSpan, rowSpan);
}

// Table marker, then the rectangle record of a new table: name "矩形",
// type 28, corners at the origin.
QByteArray TableHead()
{
    // The leading zero is the table marker that the damaged-record cases overwrite. The 64 zero
    // bytes at the end are eight doubles, the x and y of four corners.
    return Hex("00 00 00 00  ff ff ff ff  fe ff ff ff  02 00 00 00 e9 77 62 5f 00 00  1c 00 00 00"
               "00 00 00 00  00 00 00 00  01 00 00 00  01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00") +
           QByteArray(64, '\0');
}

// Doubles with the low byte first. Read from the high end, 40 34 gives exponent 4 and mantissa
// 1.25, so 16 * 1.25 = 20. In the same way 40 18 gives 4 * 1.5 = 6.
const char* const k20 = "00 00 00 00 00 00 34 40";
const char* const k6 = "00 00 00 00 00 00 18 40";

// The countersign table a new drawing gets: 4 columns of 20, 1 row of 6.
QByteArray CountersignRecord()
{
    // Each of the three lists is preceded by its own count, and the cells come before the sizes. A
    // reader can therefore check cell positions against the grid only after it has read the whole
    // cell list.
    QByteArray b = TableHead() + I32(4);
    for (int c = 0; c < 4; ++c)
        b += EmptyCell(c, 0);
    b += I32(4);
    for (int c = 0; c < 4; ++c)
        b += Hex(k20);
    // The visible flag takes four bytes, of which the first carries the value and the rest are
    // padding.
    b += I32(1) + Hex(k6) + Hex("01 00 00 00");
    return b;
}

// Serves as a full comparison of two tables: equal bytes mean equal cells, fonts, sizes, rectangle
// part and visibility.
QByteArray Saved(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// While there are no rows, AddCol only stores a width. The single AddRow then appends four cells
// from left to right, the same order CountersignRecord writes them in.
TPmtGrid DefaultCountersign()
{
    TPmtGrid grid;
    for (int i = 0; i < 4; ++i)
        grid.AddCol(20.0);
    grid.AddRow(6.0);
    return grid;
}

// The grid starts with 16 cells. Each MergeRange takes out three cells and appends one, so 16 - 3
// + 1 - 3 + 1 leaves 12, with the two merged cells at the end of the list.
TPmtGrid DefaultTitleBlock()
{
    TPmtGrid grid;
    for (int i = 0; i < 4; ++i)
        grid.AddCol(20.0);
    for (int i = 0; i < 4; ++i)
        grid.AddRow(6.0);
    grid.MergeRange(1, 0, 3, 0);
    grid.MergeRange(1, 1, 3, 1);
    return grid;
}

// Writes the fields directly and checks nothing, so tests can place cells at negative positions or
// beyond the grid.
TPmtCell Cell(QStringList lines, int col, int row, int colSpan = 1, int rowSpan = 1)
{
    TPmtCell cell;
    cell.lines = std::move(lines);
    cell.col = col;
    cell.row = row;
    cell.colSpan = colSpan;
    cell.rowSpan = rowSpan;
    return cell;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the default tables

// A cell's text drawn smaller than a pixel is not drawn at the canvas's
// default size: at every drawing scale and zoom its ink stays within a
// pixel of the cell, straight or turned.
TEST(TableEntity, CellTextInkKeepsToItsCellAtEveryScale)
{
    for (const double n : {1.0, 100.0, 500.0}) {
        for (const double angle : {0.0, 0.5}) {
            for (const double zoom : {1.0, 2.0, 4.0, 8.0, 15.0, 17.0, 32.0, 100.0, 1024.0}) {
                SCOPED_TRACE(testing::Message() << "1:" << n << " angle " << angle << " zoom " << zoom);
                // Mixes wide characters, Latin letters and a descender over two lines, so ink that
                // strays upward, downward or sideways has a chance to show.
                TPmtCell cell = Cell({QStringLiteral("设计 AB"), QStringLiteral("Wy")}, 0, 0);
                cell.font.font.SetSize(12);
                const std::vector<double> widths = {40.0 * n};
                // Tall enough for both lines below the middle, where the block
                // starts at a drawing scale.
                const std::vector<double> heights = {24.0 * n};
                platform::ImageCanvas canvas(600, 400);
                TDrawMode mode;
                // The document origin lands in the middle of the 600 by 400 canvas. A cell turned
                // about it, and ink that strays left or above, therefore still falls on the image
                // where it can be measured.
                mode.Init(&canvas, DrawNormal, zoom * n, n, 300, 200, 0, 0);
                const TPosition2D anchor(0.0, 0.0);
                TPmtCell::PaintInTable(cell, anchor, angle, widths, heights, false, mode);

                CRectangle box = TPmtCell::GetCellRect(cell, anchor, widths, heights, mode);
                // The cell rectangle is computed unturned, so it has to be turned about the same
                // anchor and by the same angle as the painted text before the two can be compared.
                box.Rotate(anchor, angle);
                // The starting values lie far outside any device coordinate used here, so the
                // first corner replaces all four. Every corner is examined because after a turn
                // any of them may be the outermost.
                double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
                for (const TPosition2D& p : {box.p1, box.p2, box.p3, box.p4}) {
                    const TPosition2D d = mode.DocToDevice(p);
                    minX = std::min(minX, d.x);
                    maxX = std::max(maxX, d.x);
                    minY = std::min(minY, d.y);
                    maxY = std::max(maxY, d.y);
                }
                // A QRect built from two points includes both of them. Rounding outward and then
                // adding one gives the allowed pixel of slack: a left edge at 300.0 allows ink
                // from 299, and a right edge at 451.2 allows it up to 453.
                const QRect bounds = QRect(QPoint(int(std::floor(minX)) - 1, int(std::floor(minY)) - 1),
                                           QPoint(int(std::ceil(maxX)) + 1, int(std::ceil(maxY)) + 1));
                const QRect ink = pixelprobes::InkBounds(canvas.Image());
                EXPECT_TRUE(ink.isNull() || bounds.contains(ink))
                    << "ink " << ink.width() << "x" << ink.height() << " cell " << bounds.width() << "x"
                    << bounds.height();
                // The check above also accepts a blank canvas, because text that is too small may
                // be left out. Requiring ink at zoom 1 keeps the test from passing when nothing is
                // ever painted.
                if (zoom == 1.0) {
                    EXPECT_FALSE(ink.isNull());
                }
            }
        }
    }
}

TEST(TableEntity, NewCellAndTableHaveTheirDefaults)
{
    // A fresh cell has no lines at all, while the cells that AddCol and AddRow make in a table
    // hold one empty line. The two states are saved with different line counts.
    const TPmtCell cell;
    EXPECT_EQ(cell.GetTypeId(), 27);
    EXPECT_TRUE(cell.lines.isEmpty());
    EXPECT_EQ(cell.font.font.name, QStringLiteral("宋体"));
    EXPECT_EQ(cell.font.font.Size(), 12);
    EXPECT_EQ(cell.font.font.color, platform::kBlack);
    EXPECT_EQ(cell.font.font.style, 0);
    EXPECT_EQ(cell.colSpan, 1);
    EXPECT_EQ(cell.rowSpan, 1);

    const TPmtGrid grid;
    EXPECT_EQ(grid.GetTypeId(), 28);
    EXPECT_EQ(grid.name, QStringLiteral("矩形"));
    EXPECT_TRUE(grid.visible);
    EXPECT_EQ(grid.ColCount(), 0);
    EXPECT_EQ(grid.RowCount(), 0);
    // The table has no font of its own and answers with that of its first cell, so an empty table
    // has none to give.
    EXPECT_EQ(grid.GetFont(), nullptr);

    // Tables are never made from a stored type code.
    EXPECT_EQ(CreateEntityByType(27), nullptr);
    EXPECT_EQ(CreateEntityByType(28), nullptr);
}

TEST(TableEntity, DefaultTitleBlockHasItsCellsInOrder)
{
    const TPmtGrid grid = DefaultTitleBlock();
    EXPECT_EQ(grid.colWidths, std::vector<double>(4, 20.0));
    EXPECT_EQ(grid.rowHeights, std::vector<double>(4, 6.0));
    // Each entry is column, row, column span, row span. Rows 0 and 1 keep only their first cell in
    // the original order, since columns 1 to 3 were merged there. The replacements stand last, at
    // indices 10 and 11, and the order matters because records store cells in list order.
    const std::vector<std::array<int, 4>> expected = {
        {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1},
        {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}, {1, 0, 3, 1}, {1, 1, 3, 1},
    };
    ASSERT_EQ(grid.cells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TPmtCell& c = grid.cells[i];
        EXPECT_EQ((std::array<int, 4>{c.col, c.row, c.colSpan, c.rowSpan}), expected[i]) << "cell " << i;
        EXPECT_EQ(c.lines, QStringList{QString()}) << "cell " << i;
    }
}

TEST(TableEntity, AddColOnATableWithRowsAppendsOneCellPerRow)
{
    TPmtGrid grid;
    grid.AddRow(5.0);  // no columns: a size entry and no cell
    EXPECT_TRUE(grid.cells.empty());
    grid.AddRow(7.0);
    // Here the rows exist first, so the column supplies the cells: one for each row, from the top
    // down. Whichever of the two is added second creates the cells.
    grid.AddCol(12.0);
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_EQ(grid.cells[0].col, 0);
    EXPECT_EQ(grid.cells[0].row, 0);
    EXPECT_EQ(grid.cells[1].row, 1);
    EXPECT_EQ(grid.cells[1].lines.size(), 1);
}

TEST(TableEntity, CopiesKeepCellFieldsButNotCellAttributes)
{
    // Sets table attributes and cell attributes apart. The table's pen colour, corners and
    // visibility must survive a copy, while a cell's own pen colour and name fall back to the
    // defaults and only its lines, font and placement travel along.
    TPmtGrid grid = DefaultCountersign();
    grid.SetPenColor(0x00ff00);
    grid.p2 = TPosition2D(3.0, -4.0);
    grid.visible = false;
    grid.cells[1].lines = {QStringLiteral("审核"), QStringLiteral("b")};
    grid.cells[1].SetPenColor(0xff);
    grid.cells[1].SetName(QStringLiteral("x"));

    auto clone = grid.Clone();
    auto* copy = dynamic_cast<TPmtGrid*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeId(), 28);
    EXPECT_EQ(copy->penColor, 0x00ff00u);
    EXPECT_EQ(copy->p2.y, -4.0);
    EXPECT_FALSE(copy->visible);
    EXPECT_EQ(copy->colWidths, grid.colWidths);
    ASSERT_EQ(copy->cells.size(), 4u);
    EXPECT_EQ(copy->cells[1].lines, grid.cells[1].lines);
    EXPECT_EQ(copy->cells[1].penColor, platform::kBlack);
    EXPECT_TRUE(copy->cells[1].name.isEmpty());
    EXPECT_EQ(copy->cells[1].GetTypeId(), 27);

    // Assignment is checked separately from Clone, since it writes into an existing table that
    // must keep its type code.
    TPmtGrid assigned;
    assigned = grid;
    EXPECT_EQ(assigned.GetTypeId(), 28);
    EXPECT_FALSE(assigned.visible);
    EXPECT_EQ(assigned.cells.size(), 4u);
    EXPECT_EQ(assigned.rowHeights, grid.rowHeights);
}

TEST(TableEntity, FontsGoToEveryCellAndComeFromTheFirst)
{
    TPmtGrid grid = DefaultCountersign();
    platform::FontValue bold;
    bold.name = QStringLiteral("黑体");
    bold.style = platform::FontStyleBold;
    grid.SetFont(&bold);
    for (const TPmtCell& cell : grid.cells)
        EXPECT_EQ(cell.font.font, bold);
    // A null font is ignored, so the cells keep the bold one set before.
    grid.SetFont(nullptr);
    EXPECT_EQ(grid.cells[3].font.font, bold);
    ASSERT_NE(grid.GetFont(), nullptr);
    // The pointer leads into the first cell and is not a copy. It stops being valid once the cell
    // list reallocates or that cell is removed.
    EXPECT_EQ(grid.GetFont(), &grid.cells.front().font.font);
}

// ---------------------------------------------------------------------------
// Records

TEST(TableRecord, DefaultCountersignTableWritesTheHandBuiltBytes)
{
    // Pins the writer to bytes that were not produced by it. A round trip alone would also succeed
    // if reader and writer shared the same mistake.
    EXPECT_EQ(HexBytes(Saved(DefaultCountersign())), HexBytes(CountersignRecord()));
}

TEST(TableRecord, HandBuiltRecordsReadBackAndRewriteByteForByte)
{
    // A hidden 3 x 2 table with a merged cell of two lines in a bold font,
    // a dressed rectangle part and odd corners.
    QByteArray rect = Hex("00 00 00 00  ff ff ff ff") + EntityDressed(28);
    // Eight doubles give four corners, all at (1.5, -2.0). A real rectangle would not look like
    // this, which shows that the corners are stored as they are and not derived from the sizes.
    for (double v : {1.5, -2.0, 1.5, -2.0, 1.5, -2.0, 1.5, -2.0}) {
        platform::BinaryWriter d;
        d.WriteDouble(v);
        rect += d.Buffer();
    }
    // Two lines, each with its own length and terminator, in a cell that covers columns 0 and 1 of
    // both rows.
    const QByteArray merged = Hex("02 00 00 00") + EntityDefaults(27) +
                              Hex("02 00 00 00  02 00 00 00 be 8b a1 8b 00 00  01 00 00 00 41 00 00 00") +
                              Hex(kBoldFontHex) + Place(0, 0, 2, 2);
    // A line count of 0 has to come back as 0 and must not turn into one empty line, or the
    // rewritten record would be four bytes longer. This cell fills column 2 of both rows, so the
    // two cells together cover all 3 x 2 positions.
    const QByteArray noLines = Hex("02 00 00 00") + EntityDefaults(27) + Hex("00 00 00 00") + Hex(kDefaultFontHex) +
                               Place(2, 0, 1, 2);
    const QByteArray record = rect + I32(2) + merged + noLines + I32(3) + Hex(k20) + Hex(k20) + Hex(k6) + I32(2) +
                              Hex(k6) + Hex(k20) + Hex("00 00 00 00");

    // AtEnd shows that the reader took every byte, which the rewrite comparison alone could not
    // tell.
    for (const QByteArray& bytes : {CountersignRecord(), record}) {
        TPmtGrid grid;
        platform::BinaryReader in(bytes);
        grid.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(HexBytes(Saved(grid)), HexBytes(bytes));
    }

    // Reads the record once more to check what the values mean. Fields swapped alike in reader and
    // writer would still pass the byte comparison.
    TPmtGrid grid;
    platform::BinaryReader in(record);
    grid.Load(in);
    EXPECT_FALSE(grid.visible);
    EXPECT_EQ(grid.penColor, 0xffu);
    EXPECT_EQ(grid.p4.x, 1.5);
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_EQ(grid.cells[0].lines, (QStringList{QStringLiteral("设计"), QStringLiteral("A")}));
    EXPECT_EQ(grid.cells[0].font.font.name, QStringLiteral("黑体"));
    EXPECT_EQ(grid.cells[0].font.font.Size(), 10);
    EXPECT_TRUE(grid.cells[0].font.font.Bold());
    EXPECT_EQ(grid.cells[0].colSpan, 2);
    EXPECT_TRUE(grid.cells[1].lines.isEmpty());
    EXPECT_EQ(grid.colWidths, (std::vector<double>{20.0, 20.0, 6.0}));
    EXPECT_EQ(grid.rowHeights, (std::vector<double>{6.0, 20.0}));
}

TEST(TableRecord, CellAttributesAndPaddingAreDroppedOnTheWayThrough)
{
    // The stored cell is named "x" and has its own pen, and the flag's three padding bytes are
    // filled. All of that is lost on saving, so the result is also shorter than the input: the
    // name's character and terminator are gone.
    QByteArray stored = TableHead() + I32(1) + Hex("02 00 00 00") + EntityDressed(27) + Hex("01 00 00 00 00 00 00 00") +
                        Hex(kDefaultFontHex) + Place(0, 0, 1, 1) + I32(1) + Hex(k20) + I32(1) + Hex(k6) +
                        Hex("01 ab cd ef");
    TPmtGrid grid;
    platform::BinaryReader in(stored);
    grid.Load(in);
    // Only the first flag byte, 01, decides. The value of all four bytes taken together has no
    // influence.
    EXPECT_TRUE(grid.visible);
    EXPECT_EQ(grid.cells.at(0).penColor, platform::kBlack);

    const QByteArray expected = TableHead() + I32(1) + EmptyCell(0, 0) + I32(1) + Hex(k20) + I32(1) + Hex(k6) +
                                Hex("01 00 00 00");
    EXPECT_EQ(HexBytes(Saved(grid)), HexBytes(expected));
}

TEST(TableRecord, OlderCellLayoutsRead)
{
    // Marker 1: narrow lines ("ab" and "宋" in code page 936).
    {
        // In this layout the text length counts bytes and no terminator follows. Both lines have
        // length 2, yet the first gives two characters, 61 62, and the second gives one, cb ce.
        const QByteArray bytes = Hex("01 00 00 00") + EntityDefaults(27) +
                                 Hex("02 00 00 00  02 00 00 00 61 62  02 00 00 00 cb ce") + Hex(kBoldFontHex) +
                                 Place(1, 2, 3, 1);
        TPmtCell cell;
        platform::BinaryReader in(bytes);
        cell.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(cell.lines, (QStringList{QStringLiteral("ab"), QStringLiteral("宋")}));
        EXPECT_EQ(cell.font.font.name, QStringLiteral("黑体"));
        EXPECT_EQ((std::array<int, 4>{cell.col, cell.row, cell.colSpan, cell.rowSpan}),
                  (std::array<int, 4>{1, 2, 3, 1}));
    }
    // Marker 0: one slanted text (written by its own writer) gives the only
    // line; the font stays the default whatever the text's font is.
    for (const QString& text : {QStringLiteral("校对"), QString()}) {
        platform::FontValue other;
        other.name = QStringLiteral("黑体");
        CRText slanted(TPosition2D(0.0, 0.0), TPosition2D(10.0, -5.0), TPosition2D(0.0, -5.0),
                       TPosition2D(10.0, 0.0), QStringLiteral("x"), other);
        // The text is assigned after construction, so the empty case reaches the writer in the
        // same way as the filled one.
        slanted.text = text;
        platform::BinaryWriter out;
        // This layout has no line count and no font record of its own. The slanted text record
        // stands between the entity part and the placement.
        out.WriteInt32(0);
        out.WriteBytes(EntityDefaults(27));
        slanted.Save(out);
        out.WriteBytes(Place(0, 1, 1, 1));

        TPmtCell cell;
        // Old lines are put in first to show that reading replaces them and does not append.
        cell.lines = {QStringLiteral("old"), QStringLiteral("lines")};
        platform::BinaryReader in(out.Buffer());
        cell.Load(in);
        EXPECT_TRUE(in.AtEnd());
        // An empty slanted text comes back as a single space, not as an empty line.
        EXPECT_EQ(cell.lines, QStringList{text.isEmpty() ? QStringLiteral(" ") : text});
        EXPECT_EQ(cell.font.font, TPmtCell::DefaultFont());
        EXPECT_EQ(cell.row, 1);
    }
    // A negative marker ends the record; the cell keeps what it had.
    {
        TPmtCell cell;
        cell.lines = {QStringLiteral("kept")};
        platform::BinaryReader in(Hex("ff ff ff ff  02 00 00 00"));
        cell.Load(in);
        // Only the four marker bytes are consumed. The bytes after them stay for whoever reads
        // next.
        EXPECT_EQ(in.Position(), 4);
        EXPECT_EQ(cell.lines, QStringList{QStringLiteral("kept")});
    }
}

// Each case is a table record damaged in one place. The reader refuses it
// and the table it was reading into keeps its contents.
TEST(TableRecord, DamagedRecordsAreRefused)
{
    // The default values together form a readable table with two columns, one row and two cells. A
    // case replaces one piece, and Bytes joins the pieces in record order.
    struct Part {
        QByteArray head = TableHead();
        QByteArray count = I32(2);
        QByteArray cells = EmptyCell(0, 0) + EmptyCell(1, 0);
        QByteArray widths = I32(2) + Hex(k20) + Hex(k20);
        QByteArray heights = I32(1) + Hex(k6);
        QByteArray tail = Hex("01 00 00 00");
        QByteArray Bytes() const { return head + count + cells + widths + heights + tail; }
    };
    // Builds a cell with a chosen line block and placement but a sound entity part and font, so
    // the damage is confined to the text or the position.
    auto cellWith = [](const QByteArray& lines, const QByteArray& place) {
        return Hex("02 00 00 00") + EntityDefaults(27) + lines + Hex(kDefaultFontHex) + place;
    };
    struct Case {
        const char* what;
        Part part;
    };
    std::vector<Case> cases;
    // Each case starts from a new Part, so the damage of one case does not carry over into the
    // next.
    auto add = [&](const char* what, auto change) {
        Part p;
        change(p);
        cases.push_back({what, p});
    };
    add("table marker 1", [](Part& p) { p.head.replace(0, 4, I32(1)); });
    // Only marker 0 is accepted for a table. A negative marker is refused here, whereas in a cell
    // record it just ends the reading.
    add("table marker -1", [](Part& p) { p.head.replace(0, 4, I32(-1)); });
    add("negative cell count", [](Part& p) { p.count = I32(-1); });
    // Counts have to be checked against the remaining data before memory is set aside. An
    // allocation that fails throws something other than ReadError, and EXPECT_THROW does not
    // accept another type.
    add("huge cell count", [](Part& p) { p.count = I32(INT_MAX); });
    // Asked for a third cell, the reader would take the column count 2 for a cell marker and go on
    // into the widths.
    add("cell count above the cells", [](Part& p) { p.count = I32(3); });
    add("negative column count", [](Part& p) { p.widths = I32(-2) + Hex(k20) + Hex(k20); });
    add("column count past the data", [](Part& p) { p.widths = I32(1000) + Hex(k20) + Hex(k20); });
    add("NaN width", [](Part& p) { p.widths = I32(2) + Hex(k20) + Hex("00 00 00 00 00 00 f8 7f"); });
    add("infinite width", [](Part& p) { p.widths = I32(2) + Hex(k20) + Hex("00 00 00 00 00 00 f0 7f"); });
    add("negative width", [](Part& p) { p.widths = I32(2) + Hex("00 00 00 00 00 00 f0 bf") + Hex(k20); });
    // The bytes stand for 2 to the power 256, which is finite and positive. Testing for NaN,
    // infinity and sign is therefore not enough, and sizes need an upper limit too.
    add("absurd width", [](Part& p) { p.widths = I32(2) + Hex(k20) + Hex("00 00 00 00 00 00 f0 4f"); });
    add("negative row count", [](Part& p) { p.heights = I32(-1) + Hex(k6); });
    add("NaN height", [](Part& p) { p.heights = I32(1) + Hex("01 00 00 00 00 00 f8 7f"); });
    // With two columns and one row, valid starts are columns 0 and 1 and row 0. Column 2 and, in
    // the next case, row 1 are the first positions outside.
    add("cell column past the grid", [&](Part& p) { p.cells = EmptyCell(0, 0) + EmptyCell(2, 0); });
    add("cell row past the grid", [&](Part& p) { p.cells = EmptyCell(0, 0) + EmptyCell(1, 1); });
    add("negative cell column", [&](Part& p) { p.cells = EmptyCell(-1, 0) + EmptyCell(1, 0); });
    add("negative cell row", [&](Part& p) { p.cells = EmptyCell(0, INT_MIN) + EmptyCell(1, 0); });
    add("zero column span", [&](Part& p) { p.cells = EmptyCell(0, 0, 0, 1) + EmptyCell(1, 0); });
    add("negative row span", [&](Part& p) { p.cells = EmptyCell(0, 0, 1, -3) + EmptyCell(1, 0); });
    add("negative line count", [&](Part& p) {
        p.cells = cellWith(I32(-1), Place(0, 0, 1, 1)) + EmptyCell(1, 0);
    });
    add("huge line count", [&](Part& p) {
        p.cells = cellWith(I32(0x10000000), Place(0, 0, 1, 1)) + EmptyCell(1, 0);
    });
    // A length that passes a sign check can still overflow when it is turned into bytes:
    // 0x7ffffff0 units of two bytes make 0xffffffe0, which is -32 in 32 bits.
    add("text length past the data", [&](Part& p) {
        p.cells = cellWith(I32(1) + I32(0x7ffffff0) + Hex("41 00 00 00"), Place(0, 0, 1, 1)) + EmptyCell(1, 0);
    });
    add("negative text length", [&](Part& p) {
        p.cells = cellWith(I32(1) + I32(-5), Place(0, 0, 1, 1)) + EmptyCell(1, 0);
    });
    // The older layout reads its lengths along a separate path, so it gets a case of its own with
    // a length of 2 to the power 30.
    add("narrow text length past the data", [&](Part& p) {
        p.cells = Hex("01 00 00 00") + EntityDefaults(27) + I32(1) + I32(1 << 30) + Hex(kDefaultFontHex) +
                  Place(0, 0, 1, 1) + EmptyCell(1, 0);
    });
    // The value byte is present and only padding is cut off, but the flag still counts as
    // incomplete.
    add("short visible flag", [](Part& p) { p.tail = Hex("01 00"); });

    {
        // Without this check a mistake in the hand-built record would make every case below throw
        // for the wrong reason. ASSERT leaves the test at once if it fails.
        Part good;
        TPmtGrid grid;
        platform::BinaryReader in(good.Bytes());
        ASSERT_NO_THROW(grid.Load(in)) << "the undamaged record must read";
    }
    for (const Case& c : cases) {
        // The target differs from the record in cells, sizes and visibility, so a reader that
        // stores anything before it has checked everything changes the saved bytes. Reading into
        // temporaries and taking them over at the end meets this rule.
        TPmtGrid grid = DefaultTitleBlock();
        grid.visible = false;
        const QByteArray before = Saved(grid);
        platform::BinaryReader in(c.part.Bytes());
        EXPECT_THROW(grid.Load(in), platform::ReadError) << c.what;
        EXPECT_EQ(HexBytes(Saved(grid)), HexBytes(before)) << c.what;
    }
}

TEST(TableRecord, EveryCutShortRecordIsRefused)
{
    const QByteArray full = CountersignRecord();
    // Tries every length from 0 to one byte less than the full record. The last three cuts remove
    // only padding of the visible flag and must be refused as well.
    for (qsizetype n = 0; n < full.size(); ++n) {
        TPmtGrid grid;
        platform::BinaryReader in(full.left(n));
        EXPECT_THROW(grid.Load(in), platform::ReadError) << "cut at " << n;
    }
}

// ---------------------------------------------------------------------------
// Sizes and cell rectangles

TEST(TableLayout, TotalsAddOneDevicePixelPerColumnAndRow)
{
    platform::ImageCanvas canvas(4, 4);  // 96 dpi
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, 0, 0, 0);
    const TPmtGrid grid = DefaultTitleBlock();
    // One pixel in millimetres, about 0.2646. Four columns of 20 then make 4 * 20.2646 = 81.0583,
    // the figure checked below as a plain number so that the formula is not only compared with
    // itself.
    const double p = 25.4 / 96.0;
    EXPECT_NEAR(grid.GetTotalWidth(mode), 4 * (20.0 + p), 1e-9);
    EXPECT_NEAR(grid.GetTotalHeight(mode), 4 * (6.0 + p), 1e-9);
    EXPECT_NEAR(grid.GetTotalWidth(mode), 81.0583, 1e-4);

    platform::ImageCanvas fine(4, 4, platform::kWhite, 600);
    // At 600 dpi a pixel is about 0.0423 mm and the same table is 80.1693 wide. Totals depend on
    // the canvas and must not be kept from one device to another.
    mode.SetCanvas(&fine);
    EXPECT_NEAR(grid.GetTotalWidth(mode), 4 * (20.0 + 25.4 / 600.0), 1e-9);
    EXPECT_EQ(TPmtGrid().GetTotalWidth(mode), 0.0);
}

TEST(TableLayout, CellRectanglesShareEdgesAndSpansStopAtTheEdge)
{
    platform::ImageCanvas canvas(4, 4);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, 0, 0, 0);
    // With a 96 dpi canvas this makes each column one unit wider and each row one unit taller.
    // Column edges fall at 100, 121, 152 and 163. Row edges fall at 50, 44 and 35, because y
    // decreases downward.
    mode.mmPerInch = 96.0;  // one pixel = 1 mm
    const std::vector<double> w = {20.0, 30.0, 10.0};
    const std::vector<double> h = {5.0, 8.0};
    const TPosition2D anchor(100.0, 50.0);

    struct Case {
        int col, row, colSpan, rowSpan;
        double left, top, right, bottom;
    };
    // Expected values are left, top, right, bottom. The span 5 x 9 from column 2, row 1 stops at
    // 163 and 35. Starting at column 3 puts both sides on the last edge, 163, and a zero span also
    // gives a rectangle without width. The INT_MAX spans would overflow if start and span were
    // added before being limited.
    const Case cases[] = {
        {0, 0, 1, 1, 100, 50, 121, 44},
        {1, 1, 1, 1, 121, 44, 152, 35},
        {1, 0, 2, 2, 121, 50, 163, 35},
        {2, 1, 5, 9, 152, 44, 163, 35},              // cut at the edge
        {1, 0, INT_MAX, INT_MAX, 121, 50, 163, 35},  // no overflow
        {3, 0, 1, 1, 163, 50, 163, 44},              // outside: empty, no read past the list
        {0, 7, 2, 1, 100, 35, 152, 35},
        {0, 0, 0, 1, 100, 50, 100, 44},
    };
    for (const Case& c : cases) {
        const CRectangle r = TPmtCell::GetCellRect(Cell({}, c.col, c.row, c.colSpan, c.rowSpan), anchor, w, h, mode);
        const std::string at = std::to_string(c.col) + "," + std::to_string(c.row);
        EXPECT_DOUBLE_EQ(r.p1.x, c.left) << at;
        EXPECT_DOUBLE_EQ(r.p1.y, c.top) << at;
        EXPECT_DOUBLE_EQ(r.p2.x, c.right) << at;
        EXPECT_DOUBLE_EQ(r.p2.y, c.bottom) << at;
        EXPECT_DOUBLE_EQ(r.p3.x, c.left) << at;
        EXPECT_DOUBLE_EQ(r.p3.y, c.bottom) << at;
        EXPECT_DOUBLE_EQ(r.p4.x, c.right) << at;
        EXPECT_DOUBLE_EQ(r.p4.y, c.top) << at;
    }
}

// ---------------------------------------------------------------------------
// Drawing: one device pixel per millimetre, so the probes can be placed
// where the sizes say the rules lie.

class TableDrawing : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{120, 120};

    // The first two numbers are the device pixel on which document point (0, 0) lands. Changing
    // mmPerInch after Init makes one millimetre one pixel on this canvas.
    TDrawMode Mode(double originX, double originY, int kind = DrawNormal)
    {
        TDrawMode mode;
        mode.Init(&canvas, kind, 1.0, 1.0, originX, originY, 0, 0);
        mode.mmPerInch = 96.0;
        return mode;
    }
    // Any pixel that is not pure white counts, so faintly smoothed edges are ink too.
    bool Inked(int x, int y) const { return canvas.Image().pixel(x, y) != qRgb(255, 255, 255); }
    // QRect's bottom and right are the last pixels inside, hence the <= in both loops. QRect(59,
    // 0, 61, 120) covers x 59 to 119, up to the canvas edge.
    int InkedIn(const QRect& area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += Inked(x, y);
        return n;
    }
};

TEST_F(TableDrawing, RuledLinesLandWhereTheSizesSay)
{
    TPmtGrid grid;
    grid.colWidths = {20.0, 30.0};
    grid.rowHeights = {10.0, 15.0};
    grid.cells = {Cell({}, 0, 0), Cell({}, 1, 0), Cell({}, 0, 1), Cell({}, 1, 1)};
    grid.DrawAt(TPosition2D(0.0, 0.0), 0.0, Mode(5, 5));

    // Column edges at 5, 5 + 21, 26 + 31; row edges at 5, 5 + 11, 16 + 16.
    const int xs[] = {5, 26, 57};
    const int ys[] = {5, 16, 32};
    // Heights 10 and 24 lie inside the first and the second row, away from the horizontal rules.
    // Blank neighbours on both sides show that a rule is exactly one pixel wide and is not drawn
    // twice side by side by adjoining cells.
    for (int x : xs)
        for (int y : {10, 24}) {
            EXPECT_TRUE(Inked(x, y)) << x << "," << y;
            EXPECT_FALSE(Inked(x - 1, y)) << x - 1 << "," << y;
            EXPECT_FALSE(Inked(x + 1, y)) << x + 1 << "," << y;
        }
    for (int y : ys)
        for (int x : {15, 40}) {
            EXPECT_TRUE(Inked(x, y)) << x << "," << y;
            EXPECT_FALSE(Inked(x, y - 1)) << x << "," << y - 1;
            EXPECT_FALSE(Inked(x, y + 1)) << x << "," << y + 1;
        }
    // Nothing beyond the table.
    EXPECT_EQ(InkedIn(QRect(59, 0, 61, 120)), 0);
    EXPECT_EQ(InkedIn(QRect(0, 34, 120, 86)), 0);
}

TEST_F(TableDrawing, MergedCellDrawsNoInnerRule)
{
    TPmtGrid grid;
    grid.colWidths = {20.0, 20.0};
    grid.rowHeights = {10.0};
    grid.cells = {Cell({}, 0, 0, 2, 1)};
    grid.DrawAt(TPosition2D(0.0, 0.0), 0.0, Mode(5, 5));
    EXPECT_TRUE(Inked(5, 10));
    EXPECT_TRUE(Inked(47, 10));
    // Two separate cells would have a rule at x = 5 + 21 = 26. The area covers x 7 to 44 and y 7
    // to 14, which includes that place but stays clear of the outer frame.
    EXPECT_EQ(InkedIn(QRect(7, 7, 38, 8)), 0);
}

TEST_F(TableDrawing, TurnedCountersignRunsDownTheLeftEdge)
{
    TPmtGrid grid = DefaultCountersign();
    // Cuts the table down to one column. The cell list has to shrink with it, or three cells would
    // point past the grid.
    grid.colWidths = {20.0};
    grid.cells.resize(1);
    // Anchor at device (40, 10): the turned row lies to the left of x = 40,
    // the column runs down to y = 10 + 21.
    grid.DrawAt(TPosition2D(0.0, 0.0), -std::numbers::pi / 2, Mode(40, 10));
    for (int y : {15, 25}) {
        EXPECT_TRUE(Inked(40, y)) << y;
        EXPECT_TRUE(Inked(33, y)) << y;
        EXPECT_FALSE(Inked(36, y)) << y;
    }
    EXPECT_TRUE(Inked(36, 10));
    EXPECT_TRUE(Inked(36, 31));
    EXPECT_EQ(InkedIn(QRect(42, 0, 78, 120)), 0);
    EXPECT_EQ(InkedIn(QRect(0, 33, 120, 87)), 0);
}

TEST_F(TableDrawing, HiddenTableDrawsNothing)
{
    TPmtGrid grid = DefaultTitleBlock();
    // With text in a cell, the blank canvas shows that hiding suppresses the writing as well as
    // the rules.
    grid.cells[0].lines = {QStringLiteral("国")};
    grid.visible = false;
    grid.DrawAt(TPosition2D(0.0, 0.0), 0.0, Mode(5, 5));
    EXPECT_EQ(InkedIn(canvas.Image().rect()), 0);
}

TEST_F(TableDrawing, BlockOfLinesIsCentredInItsCell)
{
    TPmtGrid grid;
    grid.colWidths = {80.0};
    grid.rowHeights = {100.0};
    grid.cells = {Cell({QStringLiteral("国"), QStringLiteral("国"), QStringLiteral("国")}, 0, 0)};
    grid.DrawAt(TPosition2D(0.0, 0.0), 0.0, Mode(5, 5));

    // Cell: x 5 .. 86, y 5 .. 106. Ink inside the frame is text.
    int top = INT_MAX, bottom = -1, left = INT_MAX;
    // Starts and stops two pixels inside the frame lines so that they are not taken for text.
    for (int y = 7; y <= 104; ++y)
        for (int x = 7; x <= 84; ++x)
            if (Inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    ASSERT_GE(bottom, 0) << "no text drawn";
    EXPECT_GT(bottom - top, 30) << "three lines expected";
    // The middle of the ink is compared with the middle of the cell, 55.5. The tolerance of 4
    // allows for glyphs that do not fill their line evenly.
    EXPECT_NEAR((top + bottom) / 2.0, (5 + 106) / 2.0, 4.0);
    // Centring applies to the height only. The text starts within a few pixels of the left edge,
    // although the cell is 81 pixels wide.
    EXPECT_LT(left, 12);
}

TEST_F(TableDrawing, CellsOutsideTheGridAreSkipped)
{
    TPmtGrid grid;
    grid.colWidths = {20.0};
    grid.rowHeights = {10.0};
    // Loading refuses such positions, but fields set directly still reach the drawing code. It has
    // to pass over a column or row index that is too large or negative before using it to look up
    // a size, and still draw the valid cell that comes last.
    grid.cells = {Cell({QStringLiteral("国")}, 3, 0), Cell({QStringLiteral("国")}, 0, 5),
                  Cell({QStringLiteral("国")}, -1, 0), Cell({}, 0, 0)};
    grid.DrawAt(TPosition2D(0.0, 0.0), 0.0, Mode(5, 5));
    EXPECT_TRUE(Inked(5, 10));
    EXPECT_TRUE(Inked(26, 10));
    EXPECT_EQ(InkedIn(QRect(7, 7, 18, 8)), 0) << "text of a skipped cell";
    EXPECT_EQ(InkedIn(QRect(28, 0, 92, 120)), 0);
    EXPECT_EQ(InkedIn(QRect(0, 18, 120, 102)), 0);
}

// ---------------------------------------------------------------------------
// Editing model

TEST(TableModel, ConvertingToTheModelAndBackKeepsEverything)
{
    TPmtGrid grid = DefaultTitleBlock();
    grid.visible = false;
    // Cell 4 is the one at column 2, row 2. It gets lines and a font of its own so that a
    // conversion which mixes up cells or drops their contents is noticed.
    grid.cells[4].lines = {QStringLiteral("设计"), QStringLiteral("2")};
    grid.cells[4].font.font.name = QStringLiteral("黑体");
    grid.p1 = TPosition2D(9.0, 9.0);

    const TKvTilanGrid model = grid.GetTilanGrid();
    ASSERT_EQ(model.cells.size(), grid.cells.size());
    EXPECT_EQ(model.cells[4].lines, grid.cells[4].lines);
    EXPECT_EQ(model.cells[4].font.font.name, QStringLiteral("黑体"));
    EXPECT_EQ(model.cells[10].colSpan, 3);
    EXPECT_EQ(model.colWidths, grid.colWidths);
    EXPECT_FALSE(model.visible);

    TPmtGrid back;
    back.p1 = TPosition2D(1.0, 2.0);
    back.SetTilanGrid(model);
    EXPECT_EQ(back.p1.x, 1.0);  // the rectangle part is not the model's
    // Levels out the one difference that is expected, the corner just shown to be untouched. After
    // that the complete records have to agree.
    back.p1 = grid.p1;
    EXPECT_EQ(HexBytes(Saved(back)), HexBytes(Saved(grid)));
}

TEST(TableModel, EditedModelReplacesCellsAndSizes)
{
    TPmtGrid grid = DefaultCountersign();
    TKvTilanGrid model = grid.GetTilanGrid();
    // The new row brings the model to eight cells. Merging it takes out four and appends one,
    // which leaves five when the model is put back, each again a table cell with type code 27.
    model.AddRow(9.0);
    model.MergeRange(0, 1, 3, 1);
    grid.SetTilanGrid(model);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.rowHeights.back(), 9.0);
    ASSERT_EQ(grid.cells.size(), 5u);
    EXPECT_EQ(grid.cells.back().colSpan, 4);
    EXPECT_EQ(grid.cells.back().GetTypeId(), 27);
}
