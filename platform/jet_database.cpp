#include "platform/jet_database.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>

#include "platform/read_error.h"

namespace platform::jet {

namespace {

// --- Page layout ---------------------------------------------------------------

constexpr int kPageTypeHeader = 0x00;
constexpr int kPageTypeData = 0x01;
constexpr int kPageTypeTableDef = 0x02;
constexpr int kPageTypeUsageMap = 0x05;

// Page 0: the version word, then the region masked with a fixed stream key.
constexpr int kVersionOffset = 0x14;
constexpr int kJet4Version = 1;
constexpr int kMaskedOffset = 0x18;
constexpr int kMaskedLength = 128;
constexpr std::uint32_t kHeaderStreamKey = 0x6b39dac7;
constexpr int kCodePageOffset = 0x3C;
constexpr int kDatabaseKeyOffset = 0x3E;
constexpr int kSortOrderOffset = 0x6E;

// Data pages: row count, then one offset per row; rows fill from the end.
constexpr int kDataRowCountOffset = 0x0C;
constexpr int kDataHeaderSize = 0x0E;
constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
constexpr std::uint16_t kRowDeleted = 0x8000;
constexpr std::uint16_t kRowOverflow = 0x4000;
// The largest row a data page holds: the page less its header and one offset.
constexpr int kMaxRowSize = kPageSize - kDataHeaderSize - 2;

// Table definition: fixed header fields, then the index entries (12 bytes
// each), the column descriptors (25 bytes each) and the column names.
constexpr int kTdefContinuationHeader = 8;
constexpr int kTdefNumRows = 16;
constexpr int kTdefAutoNumber = 20;
constexpr int kTdefAutoNumberFlag = 24;
constexpr int kTdefTableType = 40;
constexpr int kTdefMaxCols = 41;
constexpr int kTdefNumVarCols = 43;
constexpr int kTdefNumCols = 45;
constexpr int kTdefNumIndexes = 47;
constexpr int kTdefNumRealIndexes = 51;
constexpr int kTdefUsedPages = 55;
constexpr int kTdefFreePages = 59;
constexpr int kTdefFirstEntry = 63;
constexpr int kRealIndexEntrySize = 12;
constexpr int kColumnEntrySize = 25;
constexpr int kMaxColumns = 255;
constexpr int kMaxTdefPages = 64;

// Long values (memo, OLE): a 12-byte reference in the row.
constexpr int kLongValueHeader = 12;
constexpr std::uint8_t kLongValueInline = 0x80;
constexpr std::uint8_t kLongValueSinglePage = 0x40;
constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;
// Longest long value written inside its row.
constexpr int kMaxInlineLongValue = 1024;

// Usage maps: type 0 holds a bitmap after its first page; type 1 points at
// whole pages of bitmap.
constexpr int kUsageMapRowSize = 64;
constexpr int kInlineMapBits = (kUsageMapRowSize - 5) * 8;
constexpr int kMapPageBits = (kPageSize - 4) * 8;

// The catalogue's table definition is always on page 2.
constexpr int kCataloguePage = 2;
constexpr int kObjectTypeTable = 1;
constexpr std::uint32_t kTablesContainerId = 0x0F000001;
constexpr std::uint32_t kSystemObjectFlags = 0x80000002;

[[noreturn]] void Fail(const std::string& what)
{
    throw ReadError("index database: " + what);
}

std::uint16_t U16(QByteArrayView v, qint64 at)
{
    if (at < 0 || at + 2 > v.size())
        Fail("field outside its record");
    return qFromLittleEndian<std::uint16_t>(v.data() + at);
}

std::uint32_t U32(QByteArrayView v, qint64 at)
{
    if (at < 0 || at + 4 > v.size())
        Fail("field outside its record");
    return qFromLittleEndian<std::uint32_t>(v.data() + at);
}

std::uint8_t U8(QByteArrayView v, qint64 at)
{
    if (at < 0 || at >= v.size())
        Fail("field outside its record");
    return std::uint8_t(v[at]);
}

void Put16(QByteArray& b, qint64 at, std::uint16_t v)
{
    qToLittleEndian(v, b.data() + at);
}

void Put32(QByteArray& b, qint64 at, std::uint32_t v)
{
    qToLittleEndian(v, b.data() + at);
}

void Append16(QByteArray& b, std::uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void Append32(QByteArray& b, std::uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The stream cipher that masks part of page 0 (its own inverse).
void StreamMask(char* data, int length, std::uint32_t key)
{
    std::array<std::uint8_t, 4> k{};
    qToLittleEndian(key, k.data());
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + k[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = char(std::uint8_t(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// Fixed value sizes of the types whose size the type decides.
int FixedSizeOf(std::uint8_t type)
{
    switch (type) {
    case kBool: return 0;
    case kByte: return 1;
    case kInt: return 2;
    case kLongInt:
    case kFloat: return 4;
    case kMoney:
    case kDouble:
    case kDateTime: return 8;
    case kGuid: return 16;
    case kNumeric: return 17;
    default: return -1;
    }
}

bool IsVariableType(std::uint8_t type)
{
    return type == kBinary || type == kText || type == kOle || type == kMemo;
}

// --- Reading -------------------------------------------------------------------

class PageFile {
public:
    explicit PageFile(QByteArrayView bytes) : bytes_(bytes)
    {
        if (bytes.size() > kMaxFileSize)
            Fail("file too large");
        if (bytes.size() < 3 * kPageSize)
            Fail("file shorter than its first pages");
        // A torn last page is ignored, as the engine would never reach it.
        pages_ = bytes.size() / kPageSize;
    }

    qint64 Pages() const { return pages_; }

    QByteArrayView Page(qint64 number) const
    {
        if (number <= 0 || number >= pages_)
            Fail("page number out of range");
        return bytes_.sliced(number * kPageSize, kPageSize);
    }

    QByteArrayView HeaderPage() const { return bytes_.first(kPageSize); }

private:
    QByteArrayView bytes_;
    qint64 pages_ = 0;
};

// A row on a data page: its bytes, or a flag that it was deleted.
struct RowSpan {
    qint64 start = 0;
    qint64 end = 0;
    std::uint16_t flags = 0;
};

int DataPageRowCount(QByteArrayView page)
{
    const int rows = U16(page, kDataRowCountOffset);
    if (kDataHeaderSize + 2 * qint64(rows) > kPageSize)
        Fail("row count beyond its page");
    return rows;
}

// Row n of a data page: rows are stored from the end of the page down, so a
// row ends where the row before it starts.
RowSpan FindRow(QByteArrayView page, int row)
{
    const int rows = DataPageRowCount(page);
    if (row < 0 || row >= rows)
        Fail("row number out of range");
    const std::uint16_t raw = U16(page, kDataHeaderSize + 2 * row);
    RowSpan span;
    span.flags = raw & ~kRowOffsetMask;
    span.start = raw & kRowOffsetMask;
    span.end = row == 0 ? kPageSize : (U16(page, kDataHeaderSize + 2 * (row - 1)) & kRowOffsetMask);
    const qint64 firstRowByte = kDataHeaderSize + 2 * qint64(rows);
    if (span.start < firstRowByte || span.start > span.end || span.end > kPageSize)
        Fail("row offset out of order");
    return span;
}

// The row a page-and-row pointer names (page in the high three bytes).
QByteArrayView RowAt(const PageFile& file, std::uint32_t pointer, std::uint16_t* flags)
{
    const QByteArrayView page = file.Page(pointer >> 8);
    if (page[0] != char(kPageTypeData))
        Fail("pointer to a page that holds no rows");
    const RowSpan span = FindRow(page, int(pointer & 0xFF));
    if (flags)
        *flags = span.flags;
    return page.sliced(span.start, span.end - span.start);
}

// The pages a usage map marks, in page order, each checked to exist.
std::vector<qint64> PagesOfMap(const PageFile& file, QByteArrayView map)
{
    std::vector<qint64> pages;
    if (map.isEmpty())
        Fail("empty usage map");
    const std::uint8_t type = U8(map, 0);
    if (type == 0) {
        const qint64 first = U32(map, 1);
        for (qint64 bit = 0; bit < (map.size() - 5) * 8; ++bit) {
            if (map[5 + bit / 8] & (1 << (bit % 8))) {
                const qint64 page = first + bit;
                if (page <= 0 || page >= file.Pages())
                    Fail("usage map names a page beyond the file");
                pages.push_back(page);
            }
        }
    } else if (type == 1) {
        for (qint64 i = 0; 1 + 4 * i + 4 <= map.size(); ++i) {
            const std::uint32_t mapPage = U32(map, 1 + 4 * i);
            if (mapPage == 0)
                continue;
            const QByteArrayView bits = file.Page(mapPage);
            if (bits[0] != char(kPageTypeUsageMap))
                Fail("usage map page of the wrong type");
            for (qint64 bit = 0; bit < kMapPageBits; ++bit) {
                if (bit % 8 == 0 && bits[4 + bit / 8] == 0) {
                    bit += 7;  // a whole byte of pages not in use
                    continue;
                }
                if (bits[4 + bit / 8] & (1 << (bit % 8))) {
                    const qint64 page = i * kMapPageBits + bit;
                    if (page <= 0 || page >= file.Pages())
                        Fail("usage map names a page beyond the file");
                    pages.push_back(page);
                }
            }
        }
    } else {
        Fail("unknown usage map type");
    }
    return pages;
}

// The bytes of a table definition: the first page whole, then each
// continuation page after its header, following the chain.
QByteArray TableDefinitionBytes(const PageFile& file, qint64 firstPage)
{
    QByteArray bytes;
    std::set<qint64> seen;
    qint64 page = firstPage;
    while (page != 0) {
        if (!seen.insert(page).second || int(seen.size()) > kMaxTdefPages)
            Fail("table definition pages loop");
        const QByteArrayView p = file.Page(page);
        if (p[0] != char(kPageTypeTableDef))
            Fail("table definition page of the wrong type");
        if (bytes.isEmpty())
            bytes.append(p.data(), p.size());
        else
            bytes.append(p.data() + kTdefContinuationHeader, p.size() - kTdefContinuationHeader);
        page = U32(p, 4);
    }
    return bytes;
}

// A column as the table definition describes it, with where its value lies
// in a row.
struct StoredColumn {
    JetColumn column;
    int number = 0;       // bit in the null mask
    int varIndex = 0;     // entry in the variable offsets
    int fixedOffset = 0;  // after the column count
};

struct TableLayout {
    std::vector<StoredColumn> columns;  // by column number
    int varColumns = 0;
    std::uint32_t numRows = 0;
    std::uint32_t autoNumber = 0;
    std::uint8_t tableType = 0;
    std::uint32_t usedPages = 0;
};

TableLayout ReadTableDefinition(const PageFile& file, qint64 page)
{
    const QByteArray bytes = TableDefinitionBytes(file, page);
    const QByteArrayView t(bytes);
    TableLayout layout;
    layout.numRows = U32(t, kTdefNumRows);
    layout.autoNumber = U32(t, kTdefAutoNumber);
    layout.tableType = U8(t, kTdefTableType);
    const int numVarCols = U16(t, kTdefNumVarCols);
    const int numCols = U16(t, kTdefNumCols);
    const std::uint32_t numRealIndexes = U32(t, kTdefNumRealIndexes);
    layout.usedPages = U32(t, kTdefUsedPages);
    if (numCols == 0 || numCols > kMaxColumns || numVarCols > numCols)
        Fail("impossible column count");
    if (numRealIndexes > quint32(bytes.size()) / kRealIndexEntrySize)
        Fail("impossible index count");
    qint64 at = kTdefFirstEntry + qint64(numRealIndexes) * kRealIndexEntrySize;
    if (at + qint64(numCols) * kColumnEntrySize > t.size())
        Fail("column descriptors beyond the table definition");

    std::set<int> numbers;
    std::set<int> varIndexes;
    for (int i = 0; i < numCols; ++i, at += kColumnEntrySize) {
        StoredColumn c;
        c.column.type = U8(t, at);
        c.number = U16(t, at + 5);
        c.varIndex = U16(t, at + 7);
        c.column.misc = U32(t, at + 11);
        c.column.flags = U8(t, at + 15);
        c.column.miscFlags = U8(t, at + 16);
        c.fixedOffset = U16(t, at + 21);
        c.column.length = U16(t, at + 23);
        if (!numbers.insert(c.number).second)
            Fail("two columns with one number");
        const int size = FixedSizeOf(c.column.type);
        if (c.column.Fixed()) {
            if (IsVariableType(c.column.type))
                Fail("variable column marked fixed");
            if (size >= 0 && size != c.column.length && c.column.type != kBool)
                Fail("fixed column of the wrong size");
            if (c.column.type == kBool)
                c.column.length = 0;
            if (c.fixedOffset + qint64(c.column.length) > kMaxRowSize)
                Fail("fixed column beyond any row");
        } else {
            if (size >= 0)
                Fail("fixed-size column marked variable");
            if (!varIndexes.insert(c.varIndex).second)
                Fail("two columns with one variable slot");
            ++layout.varColumns;
        }
        layout.columns.push_back(c);
    }
    if (layout.varColumns != numVarCols)
        Fail("variable column count does not match its columns");

    for (int i = 0; i < numCols; ++i) {
        const int length = U16(t, at);
        if (length > 256 || at + 2 + length > t.size())
            Fail("column name beyond the table definition");
        layout.columns[i].column.name = DecodeText(t.sliced(at + 2, length));
        at += 2 + length;
    }
    std::stable_sort(layout.columns.begin(), layout.columns.end(),
                     [](const StoredColumn& a, const StoredColumn& b) { return a.number < b.number; });
    return layout;
}

// A long value (memo or OLE) in full, from its reference in a row. Every
// long value of a sound file has pages of its own, so all of them together
// fit in the file: `budget` is what is left of that, which keeps rows that
// share one value or a chain that loops from taking unbounded memory.
QByteArray ReadLongValue(const PageFile& file, QByteArrayView ref, qint64& budget)
{
    if (ref.size() < kLongValueHeader)
        Fail("long value reference too short");
    const std::uint32_t word = U32(ref, 0);
    const qint64 length = word & kLongValueLengthMask;
    const std::uint8_t kind = std::uint8_t(word >> 24) & 0xC0;
    if (length > budget)
        Fail("long values longer than the file");
    budget -= length;
    if (kind == kLongValueInline) {
        if (kLongValueHeader + length > ref.size())
            Fail("long value beyond its row");
        return ref.sliced(kLongValueHeader, length).toByteArray();
    }
    std::uint32_t pointer = U32(ref, 4);
    if (kind == kLongValueSinglePage) {
        const QByteArrayView data = RowAt(file, pointer, nullptr);
        if (data.size() < length)
            Fail("long value shorter than its length");
        return data.first(length).toByteArray();
    }
    if (kind != 0)
        Fail("unknown long value kind");
    // A chain of rows, each a pointer to the next and a part of the value.
    QByteArray value;
    while (value.size() < length) {
        if (pointer == 0)
            Fail("long value chain ends early");
        const QByteArrayView data = RowAt(file, pointer, nullptr);
        if (data.size() <= 4)
            Fail("empty long value part");
        pointer = U32(data, 0);
        value.append(data.data() + 4, std::min<qint64>(data.size() - 4, length - value.size()));
    }
    return value;
}

// One stored row split into its fields; only the wanted columns (all when
// `wanted` is empty) are read, the others stay null.
JetRow CrackRow(const PageFile& file, const TableLayout& layout, QByteArrayView row, const std::vector<bool>& wanted,
                qint64& longValueBudget)
{
    const qint64 size = row.size();
    const int rowCols = U16(row, 0);
    const qint64 maskSize = (rowCols + 7) / 8;
    if (2 + maskSize > size)
        Fail("null mask beyond its row");
    const QByteArrayView mask = row.sliced(size - maskSize);
    int rowVarCols = 0;
    std::vector<qint64> offsets;  // start of each variable field, then the end
    qint64 fixedEnd = size - maskSize;
    if (layout.varColumns > 0) {
        if (2 + maskSize + 2 > size)
            Fail("variable column count beyond its row");
        rowVarCols = U16(row, size - maskSize - 2);
        const qint64 tableStart = size - maskSize - 2 - 2 * qint64(rowVarCols + 1);
        if (rowVarCols > rowCols || tableStart < 2)
            Fail("variable offsets beyond their row");
        for (int i = 0; i <= rowVarCols; ++i) {
            const qint64 offset = U16(row, size - maskSize - 4 - 2 * qint64(i));
            if (offset < 2 || offset > tableStart || (!offsets.empty() && offset < offsets.back()))
                Fail("variable offsets out of order");
            offsets.push_back(offset);
        }
        fixedEnd = offsets.front();
    }
    const int rowFixedCols = rowCols - rowVarCols;

    JetRow cells(layout.columns.size());
    int fixedSeen = 0;
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        const StoredColumn& c = layout.columns[i];
        JetCell& cell = cells[i];
        const bool present = c.number / 8 < maskSize && (mask[c.number / 8] & (1 << (c.number % 8)));
        if (c.column.IsBool()) {
            cell.null = false;
            cell.raw = QByteArray(1, present ? 1 : 0);
            ++fixedSeen;
            continue;
        }
        QByteArrayView value;
        bool stored = false;
        if (c.column.Fixed()) {
            if (fixedSeen++ < rowFixedCols) {
                const qint64 start = 2 + qint64(c.fixedOffset);
                if (start + c.column.length > fixedEnd)
                    Fail("fixed field beyond its row");
                value = row.sliced(start, c.column.length);
                stored = true;
            }
        } else if (c.varIndex < rowVarCols) {
            value = row.sliced(offsets[c.varIndex], offsets[c.varIndex + 1] - offsets[c.varIndex]);
            stored = true;
        }
        if (!stored || !present || (!wanted.empty() && !wanted[i]))
            continue;
        cell.null = false;
        if (c.column.IsText()) {
            cell.text = DecodeText(value);
            if (cell.text.size() > c.column.MaxChars())
                Fail("text longer than its column");
        }
        else if (c.column.IsLongValue())
            cell.raw = ReadLongValue(file, value, longValueBudget);
        else
            cell.raw = value.toByteArray();
    }
    return cells;
}

// Every live row of a table, in page order, then row order on each page.
std::vector<JetRow> ReadRows(const PageFile& file, const TableLayout& layout, qint64 tdefPage,
                             const std::vector<bool>& wanted = {})
{
    std::uint16_t flags = 0;
    const QByteArrayView map = RowAt(file, layout.usedPages, &flags);
    if (flags & (kRowDeleted | kRowOverflow))
        Fail("usage map row deleted");
    std::vector<JetRow> rows;
    qint64 longValueBudget = file.Pages() * kPageSize;
    for (const qint64 pageNumber : PagesOfMap(file, map)) {
        const QByteArrayView page = file.Page(pageNumber);
        // A marked page that is not this table's data page is passed over,
        // as the engine does with a stale map.
        if (page[0] != char(kPageTypeData) || U32(page, 4) != quint32(tdefPage))
            continue;
        const int count = DataPageRowCount(page);
        for (int r = 0; r < count; ++r) {
            const RowSpan span = FindRow(page, r);
            if (span.flags & kRowDeleted)
                continue;
            QByteArrayView data = page.sliced(span.start, span.end - span.start);
            if (span.flags & kRowOverflow) {
                // The row moved to another page; its place holds a pointer.
                std::uint16_t targetFlags = 0;
                data = RowAt(file, U32(data, 0), &targetFlags);
                if ((targetFlags & kRowOverflow) && !(targetFlags & kRowDeleted))
                    Fail("overflow row points at another pointer");
            }
            rows.push_back(CrackRow(file, layout, data, wanted, longValueBudget));
        }
    }
    return rows;
}

void CheckHeader(const PageFile& file)
{
    QByteArray header = file.HeaderPage().toByteArray();
    if (header[0] != char(kPageTypeHeader))
        Fail("not a database file");
    if (U32(header, kVersionOffset) != kJet4Version)
        Fail("not a Jet 4 database");
    StreamMask(header.data() + kMaskedOffset, kMaskedLength, kHeaderStreamKey);
    if (U32(header, kDatabaseKeyOffset) != 0)
        Fail("encrypted database");
}

// --- Writing -------------------------------------------------------------------

struct ColumnSlot {
    int fixedOffset = 0;
    int varIndex = 0;
};

std::vector<ColumnSlot> SlotsOf(const JetTable& table, int* fixedSize, int* varColumns)
{
    std::vector<ColumnSlot> places(table.columns.size());
    int fixed = 0;
    int var = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const JetColumn& c = table.columns[i];
        if (c.Fixed()) {
            places[i].fixedOffset = fixed;
            fixed += c.IsBool() ? 0 : c.length;
        } else {
            places[i].varIndex = var++;
        }
    }
    *fixedSize = fixed;
    *varColumns = var;
    return places;
}

// Where long values too large for their rows go: each is a chain of rows,
// one per long value page.
constexpr int kLongValuePartSize = kPageSize - kDataHeaderSize - 2 - 4;

struct LongValuePlan {
    bool external = false;
    std::uint32_t firstPage = 0;
};

// The stored bytes of one field, or nothing when the text cannot be stored.
std::optional<QByteArray> FieldBytes(const JetColumn& c, const JetCell& cell, const LongValuePlan& plan)
{
    if (c.IsText()) {
        if (cell.text.size() > c.MaxChars())
            return std::nullopt;
        return EncodeText(cell.text, (c.miscFlags & kColumnCompressedText) != 0);
    }
    if (c.IsLongValue()) {
        QByteArray ref(kLongValueHeader, '\0');
        std::uint32_t word = std::uint32_t(cell.raw.size());
        if (plan.external) {
            Put32(ref, 4, plan.firstPage << 8);
        } else {
            word |= std::uint32_t(kLongValueInline) << 24;
            ref.append(cell.raw);
        }
        Put32(ref, 0, word);
        return ref;
    }
    if (c.Fixed()) {
        QByteArray bytes = cell.raw.left(c.length);
        bytes.resize(c.length, '\0');
        return bytes;
    }
    return cell.raw;
}

// The stored row: column count, fixed fields, variable fields, their
// offsets (last first), their count and the null mask.
std::optional<QByteArray> EncodeRow(const JetTable& table, const JetRow& row, const std::vector<LongValuePlan>& plans)
{
    int fixedSize = 0;
    int varColumns = 0;
    const std::vector<ColumnSlot> places = SlotsOf(table, &fixedSize, &varColumns);
    const int columns = int(table.columns.size());
    QByteArray out;
    Append16(out, std::uint16_t(columns));
    out.append(QByteArray(fixedSize, '\0'));
    QByteArray mask((columns + 7) / 8, '\0');
    std::vector<std::uint16_t> offsets;
    for (int i = 0; i < columns; ++i) {
        const JetColumn& c = table.columns[i];
        const JetCell& cell = row[i];
        const bool isBoolTrue = c.IsBool() && !cell.raw.isEmpty() && cell.raw[0] != 0;
        if (c.IsBool()) {
            if (isBoolTrue)
                mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
            continue;
        }
        if (!c.Fixed())
            offsets.push_back(std::uint16_t(std::min<qint64>(out.size(), 0xFFFF)));
        if (cell.null)
            continue;
        const std::optional<QByteArray> bytes = FieldBytes(c, cell, plans.empty() ? LongValuePlan{} : plans[i]);
        if (!bytes)
            return std::nullopt;
        mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        if (c.Fixed())
            std::memcpy(out.data() + 2 + places[i].fixedOffset, bytes->constData(), bytes->size());
        else
            out.append(*bytes);
    }
    if (varColumns > 0) {
        offsets.push_back(std::uint16_t(std::min<qint64>(out.size(), 0xFFFF)));  // end of the data
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            Append16(out, *it);
        Append16(out, std::uint16_t(varColumns));
    }
    out.append(mask);
    if (out.size() > kMaxRowSize)
        return std::nullopt;
    return out;
}

// Which long values of a row leave it: the long ones, then all of them if
// the row is still too large.
std::vector<LongValuePlan> PlanLongValues(const JetTable& table, const JetRow& row)
{
    std::vector<LongValuePlan> plans(table.columns.size());
    bool any = false;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].IsLongValue() && !row[i].null) {
            plans[i].external = row[i].raw.size() > kMaxInlineLongValue;
            any = true;
        }
    }
    if (any && !EncodeRow(table, row, plans)) {
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            if (table.columns[i].IsLongValue() && !row[i].null)
                plans[i].external = true;
    }
    return plans;
}

int LongValuePages(const QByteArray& value)
{
    return std::max(1, int((value.size() + kLongValuePartSize - 1) / kLongValuePartSize));
}

QByteArray EmptyPage(std::uint8_t type)
{
    QByteArray page(kPageSize, '\0');
    page[0] = char(type);
    page[1] = 0x01;
    return page;
}

// A data page holding these rows (first row at the end of the page).
QByteArray DataPage(std::uint32_t owner, const std::vector<QByteArray>& rows)
{
    QByteArray page = EmptyPage(kPageTypeData);
    Put32(page, 4, owner);
    Put16(page, kDataRowCountOffset, std::uint16_t(rows.size()));
    int end = kPageSize;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        end -= int(rows[r].size());
        std::memcpy(page.data() + end, rows[r].constData(), rows[r].size());
        Put16(page, kDataHeaderSize + 2 * int(r), std::uint16_t(end));
    }
    Put16(page, 2, std::uint16_t(end - kDataHeaderSize - 2 * int(rows.size())));
    return page;
}

// Rows packed into as many data pages as they need, in order.
std::vector<std::vector<QByteArray>> PackRows(const std::vector<QByteArray>& rows)
{
    std::vector<std::vector<QByteArray>> pages;
    int used = kPageSize;
    for (const QByteArray& row : rows) {
        if (pages.empty() || used + 2 + row.size() > kPageSize) {
            pages.emplace_back();
            used = kDataHeaderSize;
        }
        pages.back().push_back(row);
        used += 2 + int(row.size());
    }
    return pages;
}

// A usage map row covering `pages` (all in one run from `first`), either
// inline or through bitmap pages numbered from `mapPage`.
QByteArray InlineUsageMap(qint64 first, const std::vector<qint64>& pages)
{
    QByteArray map(kUsageMapRowSize, '\0');
    Put32(map, 1, std::uint32_t(first));
    for (const qint64 p : pages) {
        const qint64 bit = p - first;
        if (bit >= 0 && bit < kInlineMapBits)
            map[5 + bit / 8] = char(map[5 + bit / 8] | (1 << (bit % 8)));
    }
    return map;
}

QByteArray TableDefinition(const JetTable& table, std::uint32_t numRows, std::uint32_t usedMap, std::uint32_t freeMap)
{
    int fixedSize = 0;
    int varColumns = 0;
    const std::vector<ColumnSlot> places = SlotsOf(table, &fixedSize, &varColumns);
    const int columns = int(table.columns.size());
    QByteArray t(kTdefFirstEntry, '\0');
    t[0] = char(kPageTypeTableDef);
    t[1] = 0x01;
    Put32(t, kTdefNumRows, numRows);
    Put32(t, kTdefAutoNumber, table.lastAutoNumber);
    bool hasAuto = false;
    for (const JetColumn& c : table.columns)
        hasAuto = hasAuto || (c.flags & kColumnAutoLong);
    t[kTdefAutoNumberFlag] = hasAuto ? 1 : 0;
    t[kTdefTableType] = char(table.tableType);
    Put16(t, kTdefMaxCols, std::uint16_t(columns));
    Put16(t, kTdefNumVarCols, std::uint16_t(varColumns));
    Put16(t, kTdefNumCols, std::uint16_t(columns));
    Put32(t, kTdefNumIndexes, 0);
    Put32(t, kTdefNumRealIndexes, 0);
    Put32(t, kTdefUsedPages, usedMap);
    Put32(t, kTdefFreePages, freeMap);
    for (int i = 0; i < columns; ++i) {
        const JetColumn& c = table.columns[i];
        QByteArray d(kColumnEntrySize, '\0');
        d[0] = char(c.type);
        Put16(d, 5, std::uint16_t(i));
        Put16(d, 7, std::uint16_t(c.Fixed() ? 0 : places[i].varIndex));
        Put16(d, 9, std::uint16_t(i));
        Put32(d, 11, c.misc);
        d[15] = char(c.flags);
        d[16] = char(c.miscFlags);
        Put16(d, 21, std::uint16_t(c.Fixed() ? places[i].fixedOffset : 0));
        Put16(d, 23, c.length);
        t.append(d);
    }
    for (const JetColumn& c : table.columns) {
        QByteArray name(reinterpret_cast<const char*>(c.name.utf16()), c.name.size() * 2);
        Append16(t, std::uint16_t(name.size()));
        t.append(name);
    }
    Append16(t, 0xFFFF);  // no long value column maps follow
    Put32(t, 8, std::uint32_t(t.size()));
    return t;
}

// A table definition split over its first page and continuation pages
// numbered from `firstPage`.
std::vector<QByteArray> TableDefinitionPages(const QByteArray& t, std::uint32_t firstPage)
{
    std::vector<QByteArray> pages;
    qint64 at = 0;
    while (at < t.size() || pages.empty()) {
        QByteArray page = EmptyPage(kPageTypeTableDef);
        qint64 used;
        if (pages.empty()) {
            used = std::min<qint64>(t.size(), kPageSize);
            std::memcpy(page.data(), t.constData(), used);
        } else {
            used = std::min<qint64>(t.size() - at, kPageSize - kTdefContinuationHeader);
            std::memcpy(page.data() + kTdefContinuationHeader, t.constData() + at, used);
            used += kTdefContinuationHeader;
        }
        at += pages.empty() ? used : used - kTdefContinuationHeader;
        Put16(page, 2, std::uint16_t(std::max<qint64>(0, kPageSize - used - 8)));
        Put32(page, 4, 0);
        pages.push_back(page);
    }
    for (std::size_t i = 0; i + 1 < pages.size(); ++i)
        Put32(pages[i], 4, firstPage + std::uint32_t(i) + 1);
    return pages;
}

QByteArray HeaderPage()
{
    QByteArray page(kPageSize, '\0');
    page[0] = char(kPageTypeHeader);
    page[1] = 0x01;
    const char magic[] = "Standard Jet DB";
    std::memcpy(page.data() + 4, magic, sizeof magic);
    Put32(page, kVersionOffset, kJet4Version);
    Put16(page, kCodePageOffset, 0);
    Put32(page, kDatabaseKeyOffset, 0);
    Put16(page, kSortOrderOffset, 0x0409);  // General sort order
    StreamMask(page.data() + kMaskedOffset, kMaskedLength, kHeaderStreamKey);
    return page;
}

JetColumn FixedColumn(const char* name, std::uint8_t type)
{
    JetColumn c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.flags = kColumnFixed | kColumnNullable;
    c.length = std::uint16_t(FixedSizeOf(type));
    return c;
}

JetColumn TextColumn(const QString& name, int chars)
{
    JetColumn c;
    c.name = name;
    c.type = kText;
    c.flags = kColumnNullable;
    c.miscFlags = kColumnCompressedText;
    c.length = std::uint16_t(chars * 2);
    c.misc = 0x0409;  // General sort order
    return c;
}

JetCell IntCell(std::uint32_t value, int size)
{
    JetCell cell;
    cell.null = false;
    cell.raw.resize(size);
    if (size == 2)
        Put16(cell.raw, 0, std::uint16_t(value));
    else
        Put32(cell.raw, 0, value);
    return cell;
}

JetCell TextCell(const QString& text)
{
    JetCell cell;
    cell.null = false;
    cell.text = text;
    return cell;
}

// The catalogue: the "Tables" container and one row per table.
JetTable Catalogue(const QString& tableName, std::uint32_t tablePage)
{
    JetTable t;
    t.name = QStringLiteral("MSysObjects");
    t.tableType = 0x53;
    t.columns = {FixedColumn("Id", kLongInt), FixedColumn("ParentId", kLongInt), TextColumn(QStringLiteral("Name"), 128),
                 FixedColumn("Type", kInt), FixedColumn("Flags", kLongInt)};
    JetColumn props;
    props.name = QStringLiteral("LvProp");
    props.type = kOle;
    t.columns.push_back(props);
    const auto row = [](std::uint32_t id, std::uint32_t parent, const QString& name, int type, std::uint32_t flags) {
        return JetRow{IntCell(id, 4), IntCell(parent, 4), TextCell(name), IntCell(std::uint32_t(type), 2),
                      IntCell(flags, 4), JetCell{}};
    };
    t.rows.push_back(row(kTablesContainerId, 0x0F000000, QStringLiteral("Tables"), 3, 0));
    t.rows.push_back(row(kCataloguePage, kTablesContainerId, QStringLiteral("MSysObjects"), kObjectTypeTable,
                         kSystemObjectFlags));
    t.rows.push_back(row(tablePage, kTablesContainerId, tableName, kObjectTypeTable, 0));
    return t;
}

}  // namespace

int JetTable::ColumnIndex(const QString& columnName) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// --- Text ----------------------------------------------------------------------

std::optional<QByteArray> EncodeText(const QString& text, bool allowCompression)
{
    QByteArray plain(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // A 0x00 byte switches modes in the compressed form, so a character
    // with a zero low byte cannot appear in it.
    bool compressible = true;
    for (const QChar ch : text)
        compressible = compressible && (ch.unicode() & 0xFF) != 0;
    const bool looksCompressed = text.startsWith(QChar(0xFEFF));
    QByteArray packed;
    if (compressible) {
        packed.append(char(0xFF));
        packed.append(char(0xFE));
        bool oneByte = true;
        for (const QChar ch : text) {
            const bool small = ch.unicode() < 0x100;
            if (small != oneByte) {
                packed.append('\0');
                oneByte = small;
            }
            if (small) {
                packed.append(char(ch.unicode()));
            } else {
                packed.append(char(ch.unicode() & 0xFF));
                packed.append(char(ch.unicode() >> 8));
            }
        }
    }
    // Plain text beginning 0xFF 0xFE would read as compressed.
    if (looksCompressed)
        return compressible ? std::optional<QByteArray>(packed) : std::nullopt;
    if (compressible && allowCompression && packed.size() < plain.size())
        return packed;
    return plain;
}

QString DecodeText(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xFE) {
        QString text;
        text.reserve(bytes.size());
        bool oneByte = true;
        for (qint64 i = 2; i < bytes.size();) {
            if (bytes[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                text.append(QChar(char16_t(std::uint8_t(bytes[i]))));
                ++i;
            } else {
                if (i + 1 >= bytes.size())
                    Fail("compressed text ends in half a character");
                text.append(QChar(char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8))));
                i += 2;
            }
        }
        return text;
    }
    if (bytes.size() % 2 != 0)
        Fail("text of an odd number of bytes");
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qint64 i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
    return text;
}

// --- Whole files ---------------------------------------------------------------

JetTable ReadTable(QByteArrayView bytes, const QString& tableName)
{
    const PageFile file(bytes);
    CheckHeader(file);

    const TableLayout catalogueLayout = ReadTableDefinition(file, kCataloguePage);
    JetTable catalogue;
    for (const StoredColumn& c : catalogueLayout.columns)
        catalogue.columns.push_back(c.column);
    const int idColumn = catalogue.ColumnIndex(QStringLiteral("Id"));
    const int nameColumn = catalogue.ColumnIndex(QStringLiteral("Name"));
    const int typeColumn = catalogue.ColumnIndex(QStringLiteral("Type"));
    if (idColumn < 0 || nameColumn < 0 || typeColumn < 0 || catalogue.columns[idColumn].type != kLongInt ||
        !catalogue.columns[nameColumn].IsText() || catalogue.columns[typeColumn].type != kInt)
        Fail("catalogue without its columns");

    qint64 tablePage = -1;
    QString storedName;
    // The catalogue's other columns (long values among them) are not needed.
    std::vector<bool> wanted(catalogue.columns.size(), false);
    wanted[idColumn] = wanted[nameColumn] = wanted[typeColumn] = true;
    for (const JetRow& row : ReadRows(file, catalogueLayout, kCataloguePage, wanted)) {
        if (row[idColumn].null || row[typeColumn].null || row[nameColumn].null)
            continue;
        const int type = U16(row[typeColumn].raw, 0) & 0x7F;
        if (type != kObjectTypeTable || row[nameColumn].text.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        tablePage = U32(row[idColumn].raw, 0) & 0x00FFFFFF;
        storedName = row[nameColumn].text;
        break;
    }
    if (tablePage < 0)
        Fail("no table of that name");

    const TableLayout layout = ReadTableDefinition(file, tablePage);
    JetTable table;
    table.name = storedName;
    table.tableType = layout.tableType;
    table.lastAutoNumber = layout.autoNumber;
    for (const StoredColumn& c : layout.columns)
        table.columns.push_back(c.column);
    table.rows = ReadRows(file, layout, tablePage);
    return table;
}

bool RowFits(const JetTable& table, const JetRow& row)
{
    return row.size() == table.columns.size() && EncodeRow(table, row, PlanLongValues(table, row)).has_value();
}

QByteArray WriteDatabase(const JetTable& table)
{
    // Pages: 0 header, 1 usage maps, 2 catalogue definition, 3 catalogue
    // rows, then the table's definition, its long values, its data pages
    // and, for a large table, its usage bitmap pages.
    constexpr std::uint32_t kMapsPage = 1;
    constexpr std::uint32_t kCatalogueDataPage = 3;
    constexpr std::uint32_t kTablePage = 4;

    // The table definition's size does not depend on the map pointers.
    const QByteArray tdefProbe = TableDefinition(table, 0, 0, 0);
    const std::vector<QByteArray> tdefProbePages = TableDefinitionPages(tdefProbe, kTablePage);
    std::uint32_t next = kTablePage + std::uint32_t(tdefProbePages.size());

    // Long values that leave their rows, each on its own run of pages.
    std::vector<QByteArray> longPages;
    std::vector<QByteArray> encodedRows;
    for (const JetRow& row : table.rows) {
        std::vector<LongValuePlan> plans = PlanLongValues(table, row);
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (!plans[i].external)
                continue;
            const QByteArray& value = row[i].raw;
            const int count = LongValuePages(value);
            plans[i].firstPage = next;
            for (int p = 0; p < count; ++p) {
                QByteArray part;
                Append32(part, p + 1 < count ? (next + 1) << 8 : 0);
                part.append(value.mid(qint64(p) * kLongValuePartSize, kLongValuePartSize));
                QByteArray page = DataPage(0, {part});
                std::memcpy(page.data() + 4, "LVAL", 4);
                longPages.push_back(page);
                ++next;
            }
        }
        const std::optional<QByteArray> bytes = EncodeRow(table, row, plans);
        if (!bytes)
            return {};
        encodedRows.push_back(*bytes);
    }

    std::vector<std::vector<QByteArray>> packed = PackRows(encodedRows);
    if (packed.empty())
        packed.emplace_back();  // a table always has a data page
    const std::uint32_t firstData = next;
    std::vector<qint64> dataPages;
    for (std::size_t i = 0; i < packed.size(); ++i)
        dataPages.push_back(firstData + qint64(i));
    next += std::uint32_t(packed.size());

    // The used-pages map: inline when the pages fit its bitmap, else
    // through bitmap pages.
    QByteArray usedMap;
    std::vector<QByteArray> bitmapPages;
    if (qint64(packed.size()) <= kInlineMapBits) {
        usedMap = InlineUsageMap(firstData, dataPages);
    } else {
        const qint64 last = dataPages.back();
        const qint64 needed = last / kMapPageBits + 1;
        usedMap = QByteArray(1 + 4 * needed, '\0');
        usedMap[0] = 1;
        for (qint64 k = 0; k < needed; ++k) {
            QByteArray bits = EmptyPage(kPageTypeUsageMap);
            bits[1] = 0x01;
            bool any = false;
            for (const qint64 p : dataPages) {
                if (p / kMapPageBits != k)
                    continue;
                const qint64 bit = p % kMapPageBits;
                bits[4 + bit / 8] = char(bits[4 + bit / 8] | (1 << (bit % 8)));
                any = true;
            }
            if (!any)
                continue;
            Put32(usedMap, 1 + 4 * k, next++);
            bitmapPages.push_back(bits);
        }
    }
    const QByteArray freeMap = InlineUsageMap(firstData, dataPages);

    // Page 1 rows: the global map (no free pages), then the used and free
    // maps of the catalogue and of the table.
    const std::vector<QByteArray> mapRows = {InlineUsageMap(0, {}), InlineUsageMap(kCatalogueDataPage, {kCatalogueDataPage}),
                                             InlineUsageMap(kCatalogueDataPage, {kCatalogueDataPage}), usedMap, freeMap};
    const auto mapPointer = [](int row) { return (kMapsPage << 8) | std::uint32_t(row); };

    const JetTable catalogue = Catalogue(table.name, kTablePage);
    std::vector<QByteArray> catalogueRows;
    for (const JetRow& row : catalogue.rows) {
        const std::optional<QByteArray> bytes = EncodeRow(catalogue, row, {});
        if (!bytes)
            return {};  // a table name longer than the catalogue holds
        catalogueRows.push_back(*bytes);
    }

    QByteArray file;
    file.reserve(qint64(next) * kPageSize);
    file.append(HeaderPage());
    file.append(DataPage(0, mapRows));
    file.append(TableDefinitionPages(TableDefinition(catalogue, std::uint32_t(catalogue.rows.size()), mapPointer(1), mapPointer(2)),
                                     kCataloguePage)
                    .front());
    file.append(DataPage(kCataloguePage, catalogueRows));
    for (const QByteArray& page :
         TableDefinitionPages(TableDefinition(table, std::uint32_t(table.rows.size()), mapPointer(3), mapPointer(4)), kTablePage))
        file.append(page);
    for (const QByteArray& page : longPages)
        file.append(page);
    for (const std::vector<QByteArray>& rows : packed)
        file.append(DataPage(kTablePage, rows));
    for (const QByteArray& page : bitmapPages)
        file.append(page);
    return file;
}

JetRow EmptyRow(const JetTable& table)
{
    JetRow row(table.columns.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].IsBool()) {
            row[c].null = false;
            row[c].raw = QByteArray(1, '\0');
        }
    }
    return row;
}

JetTable LibraryIndexTable()
{
    JetTable t;
    t.name = QStringLiteral("TukuList");
    t.columns = {TextColumn(QStringLiteral("TukuName"), 255), TextColumn(QStringLiteral("Tukufile"), 255)};
    return t;
}

}  // namespace platform::jet
