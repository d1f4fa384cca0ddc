// Jet 4 database files (4096-byte pages) reduced to what an index file
// needs: one named table read into memory, and a whole file written from
// such a table (page 0, the usage maps, the object catalogue, the table
// definition and its data pages).
//
// The reader never trusts a page number, offset or count from the file:
// anything that does not fit is a platform::ReadError. The writer always
// lays out a fresh file, so a table edited in memory is saved by writing
// every page again.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::jet {

constexpr int kPageSize = 4096;
// Files above this size are refused before they are read: an index file
// holds a few thousand rows at most.
constexpr qint64 kMaxFileSize = qint64(256) << 20;

enum ColumnType : std::uint8_t {
    kBool = 0x01,
    kByte = 0x02,
    kInt = 0x03,
    kLongInt = 0x04,
    kMoney = 0x05,
    kFloat = 0x06,
    kDouble = 0x07,
    kDateTime = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kOle = 0x0B,
    kMemo = 0x0C,
    kGuid = 0x0F,
    kNumeric = 0x10,
};

// Column flag bits of a column descriptor.
constexpr std::uint8_t kColumnFixed = 0x01;
constexpr std::uint8_t kColumnNullable = 0x02;
constexpr std::uint8_t kColumnAutoLong = 0x04;
// Second flag byte: text may be stored compressed.
constexpr std::uint8_t kColumnCompressedText = 0x01;

struct JetColumn {
    QString name;
    std::uint8_t type = kText;
    std::uint8_t flags = kColumnNullable;
    std::uint8_t miscFlags = 0;
    // Bytes for a fixed or text column (two per character for text); 0 for
    // long values and booleans.
    std::uint16_t length = 0;
    // Bytes 11..14 of the descriptor (sort order or precision and scale),
    // kept as read.
    std::uint32_t misc = 0;

    bool Fixed() const { return (flags & kColumnFixed) != 0; }
    bool IsText() const { return type == kText; }
    bool IsLongValue() const { return type == kMemo || type == kOle; }
    bool IsBool() const { return type == kBool; }
    // Characters a text column takes.
    int MaxChars() const { return length / 2; }

    bool operator==(const JetColumn&) const = default;
};

// One field. Text columns hold `text`; every other column holds the bytes
// of its value (a boolean holds one byte, 0 or 1; a long value the whole
// value, wherever it was stored).
struct JetCell {
    bool null = true;
    QString text;
    QByteArray raw;

    bool operator==(const JetCell&) const = default;
};

using JetRow = std::vector<JetCell>;

struct JetTable {
    QString name;
    std::vector<JetColumn> columns;
    std::vector<JetRow> rows;
    // The last long autonumber handed out (0 when none).
    std::uint32_t lastAutoNumber = 0;
    // System table ('S') or user table ('N').
    std::uint8_t tableType = 0x4E;

    int ColumnIndex(const QString& name) const;  // -1 when absent

    bool operator==(const JetTable&) const = default;
};

// The table of that name (names compare ignoring case, as the engine
// does). ReadError when the file is damaged, encrypted, not a Jet 4 file or
// has no such table.
JetTable ReadTable(QByteArrayView file, const QString& tableName);

// A whole file holding this table (and the catalogue). Rows must fit a page
// each (RowFits); the indexes of a table read from elsewhere are not
// written.
QByteArray WriteDatabase(const JetTable& table);

// True when the row can be written: every text encodable and not longer
// than its column, and the stored row fits one data page.
bool RowFits(const JetTable& table, const JetRow& row);

// A new row: every field null, booleans false (a boolean is never null).
JetRow EmptyRow(const JetTable& table);

// The empty index table: "TukuList" with the text columns "TukuName" and
// "Tukufile".
JetTable LibraryIndexTable();

// Text as stored: little-endian UCS-2, or the compressed form (0xFF 0xFE,
// then one byte per character below U+0100, with a 0x00 byte switching
// between one and two bytes per character) when that is shorter and the
// column allows it. Empty when the text cannot be stored (a compressed
// form is needed but impossible).
std::optional<QByteArray> EncodeText(const QString& text, bool allowCompression);
// ReadError for a form no writer makes (an odd byte left over).
QString DecodeText(QByteArrayView bytes);

}  // namespace platform::jet
