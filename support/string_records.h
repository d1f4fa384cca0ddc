// The three string fields of stored records and the conversions they need.
//
// Text record:        int32 n (UTF-16 units), then, only when n > 0, the n
//                     units in UTF-16LE and one 0x0000 unit.
// Narrow text record: int32 n, then n bytes of code page 936 text, no
//                     terminator.
// Text list record:   uint32 count, then count text records.
//
// Narrow texts are QByteArray holding code page 936 bytes; the same type
// serves every narrow holder, so the reader and writer pairs below that
// produce the same bytes are plain aliases of each other.
//
// Readers throw platform::ReadError on a negative or impossible count and on
// a record cut short by the end of the data; nothing is allocated before the
// count has been checked against the bytes left.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/binary_file.h"

namespace support {

// Largest counts a reader accepts, far above anything a drawing holds.
inline constexpr std::int32_t kMaxTextUnits = 64 * 1024 * 1024;
inline constexpr std::int32_t kMaxNarrowBytes = 64 * 1024 * 1024;
inline constexpr std::uint32_t kMaxListLines = 16 * 1024 * 1024;

// Text record. A U+0000 inside the text is written as it stands; the reader
// ends the text at the first 0x0000 unit but always consumes 2n + 2 bytes.
void WriteUString(platform::BinaryWriter& out, const QString& text);
QString ReadUString(platform::BinaryReader& in);

// Narrow text record. Writers store the bytes before the first NUL byte;
// readers return all n stored bytes, embedded NULs included.
void WriteStdStringValue(platform::BinaryWriter& out, const QByteArray& narrow);
void WriteAnsiString(platform::BinaryWriter& out, const QByteArray& ansi);
QByteArray ReadStdString(platform::BinaryReader& in);
QByteArray ReadStdStringValue(platform::BinaryReader& in);
QByteArray ReadAnsiString(platform::BinaryReader& in);
// Narrow text record converted from code page 936 (every stored byte).
QString ReadStreamString(platform::BinaryReader& in);

// Text list record (lines of multi-line texts and table cells). Stateless;
// the methods are static and may be called through an object as well.
class TKvFile {
public:
    static void WriteLines(const QStringList& lines, platform::BinaryWriter& out);
    static QStringList ReadLines(platform::BinaryReader& in);
};

// Text -> code page 936; characters it cannot hold become '?', and the
// result ends before the first NUL byte.
QByteArray UStringToStdString(const QString& text);
// Code page 936 -> text over all bytes, embedded NULs included; undecodable
// bytes become U+FFFD.
QString StdStringToUString(const QByteArray& narrow);
// Code page 936 -> text of a field that is saved again as a text record: it
// ends before the first NUL byte, where that record's reader would end it on
// the next load, so what is read saves and reads back the same.
QString NarrowToRecordText(const QByteArray& narrow);

}  // namespace support
