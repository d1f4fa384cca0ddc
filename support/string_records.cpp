/*
 * Writes and reads the length-prefixed text fields of stored records. The narrow functions share
 * one private writer and one reader, while a text list is a count followed by wide text records.
 * Counts come before data, so a reader can check them before it takes the bytes. A reader consumes
 * the whole stored text even when it returns a shorter one, which keeps the next field aligned.
 */
#include "support/string_records.h"

#include <QSysInfo>
#include <QtEndian>

#include <cstring>

#include "platform/text_codec.h"

namespace support {

namespace {

void WriteNarrow(platform::BinaryWriter& out, const QByteArray& narrow)
{
    const char* data = narrow.constData();
    // For the bytes 'A', 'B', 0, 'C' the match is at offset 2, so the count written is 2 and 'C'
    // is left out.
    const void* nul = std::memchr(data, 0, size_t(narrow.size()));
    const qsizetype n = nul ? static_cast<const char*>(nul) - data : narrow.size();
    out.WriteInt32(std::int32_t(n));
    out.WriteBytes(data, n);
}

QByteArray ReadNarrow(platform::BinaryReader& in)
{
    const std::int32_t n = in.ReadInt32();
    in.CheckCount(n, 1, kMaxNarrowBytes, "narrow text length");
    return in.ReadBytes(n);
}

}  // namespace

void WriteUString(platform::BinaryWriter& out, const QString& text)
{
    const qsizetype n = text.size();
    // The count goes out even for an empty text, which is then four zero bytes with no terminator;
    // ReadUString stops at the same point.
    out.WriteInt32(std::int32_t(n));
    if (n == 0)
        return;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // constData, not utf16(): utf16() copies a text that shares static
        // data (every class caption), so a first save would copy every name.
        out.WriteBytes(text.constData(), 2 * n);
    } else {
        for (QChar c : text)
            out.WriteUInt16(c.unicode());
    }
    // The terminator is not part of n: "AB" stores the count 2, four bytes of units and these two,
    // ten bytes in all.
    out.WriteUInt16(0);
}

QString ReadUString(platform::BinaryReader& in)
{
    // With n = 3 the check below asks for four units, so 7 bytes left (7 / 2 = 3) fail and 8 pass.
    const std::int32_t n = in.ReadInt32();
    if (n == 0)
        return QString();
    // The n units and the terminator must all be there before allocating.
    if (n < 0 || n > kMaxTextUnits || in.Remaining() / 2 < qint64(n) + 1)
        in.Fail("text length");
    QString text(n, Qt::Uninitialized);
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    in.ReadInto(units, 2 * qint64(n));
    in.Skip(2);
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        qFromLittleEndian<quint16>(units, n, units);
    // The stored text ends at its first 0x0000 unit.
    const qsizetype end = QStringView(text).indexOf(QChar(0));
    // Cutting here, after the read and the skip, leaves the stream already past the record.
    if (end >= 0)
        text.truncate(end);
    return text;
}

void WriteStdStringValue(platform::BinaryWriter& out, const QByteArray& narrow)
{
    WriteNarrow(out, narrow);
}

void WriteAnsiString(platform::BinaryWriter& out, const QByteArray& ansi)
{
    WriteNarrow(out, ansi);
}

QByteArray ReadStdString(platform::BinaryReader& in)
{
    return ReadNarrow(in);
}

QByteArray ReadStdStringValue(platform::BinaryReader& in)
{
    return ReadNarrow(in);
}

QByteArray ReadAnsiString(platform::BinaryReader& in)
{
    return ReadNarrow(in);
}

QString ReadStreamString(platform::BinaryReader& in)
{
    return StdStringToUString(ReadNarrow(in));
}

void TKvFile::WriteLines(const QStringList& lines, platform::BinaryWriter& out)
{
    out.WriteUInt32(std::uint32_t(lines.size()));
    for (const QString& line : lines)
        WriteUString(out, line);
}

QStringList TKvFile::ReadLines(platform::BinaryReader& in)
{
    const std::uint32_t count = in.ReadUInt32();
    // Every line is a text record of at least 4 bytes.
    in.CheckCount(count, 4, kMaxListLines, "text list count");
    QStringList lines;
    lines.reserve(qsizetype(count));
    for (std::uint32_t i = 0; i < count; ++i)
        lines.append(ReadUString(in));
    return lines;
}

QByteArray UStringToStdString(const QString& text)
{
    // The cut is made on the converted bytes, at the same place where WriteNarrow would stop.
    QByteArray narrow = platform::ToCodePage936(text);
    const qsizetype nul = narrow.indexOf('\0');
    if (nul >= 0)
        narrow.truncate(nul);
    return narrow;
}

QString StdStringToUString(const QByteArray& narrow)
{
    return platform::FromCodePage936(narrow);
}

}  // namespace support
