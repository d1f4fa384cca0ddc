/*
 * Pins down the stored form of string records by writing through a BinaryWriter, comparing the
 * bytes as hex, and reading bytes back through a BinaryReader. A text record is a little-endian
 * int32 count of UTF-16 units, the units, and a zero unit that is not counted and is absent when
 * the count is 0. A narrow record is a byte count and the bytes, with no terminator. A line list
 * is a count followed by one text record per line. Reads also check where the reader stands
 * afterwards, because records lie back to back and one wrong length would shift all that follow.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/string_records.h"
#include "test_support.h"

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::ReadError;
using support::TKvFile;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// One character but two UTF-16 units, D83D and DE00, so its record has count 2: the count is of
// units, not characters.
const QString kSmiley = QString::fromUtf16(u"\U0001F600");

// The hex serves both as the expected output of the writer and as the input of the reader, so the
// two cannot drift apart together.
struct TextCase {
    const char* name;
    QString text;
    const char* hex;
};

const TextCase kTextCases[] = {
    {"empty", QString(), "00 00 00 00"},
    {"one letter", QStringLiteral("A"), "01 00 00 00 41 00 00 00"},
    {"outside the basic plane", kSmiley, "02 00 00 00 3d d8 00 de 00 00"},
    {"chinese", QStringLiteral("中文"), "02 00 00 00 2d 4e 87 65 00 00"},
};

TEST(StringRecords, TextRecordBytes)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        BinaryWriter out;
        support::WriteUString(out, c.text);
        EXPECT_EQ(HexBytes(out.Buffer()), c.hex);

        // Followed by a marker, to see that exactly the record is consumed.
        BinaryReader in(BytesFromHex(c.hex) + BytesFromHex("aa bb cc dd"));
        EXPECT_EQ(support::ReadUString(in), c.text);
        // The bytes aa bb cc dd read little-endian as 0xddccbbaa; a reader that stopped two bytes
        // short, before the terminator, would give another number.
        EXPECT_EQ(in.ReadUInt32(), 0xddccbbaau);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(StringRecords, TextEndsAtItsFirstZeroUnitButTheRecordIsConsumed)
{
    // n = 4: "ab", 0x0000, "d", terminator; then an int32 7.
    BinaryReader in(BytesFromHex("04 00 00 00 61 00 62 00 00 00 64 00 00 00 07 00 00 00"));
    EXPECT_EQ(support::ReadUString(in), QStringLiteral("ab"));
    // 4 bytes of count, 4 units of 2 bytes and a 2-byte terminator make 14. The zero unit inside
    // cuts the returned text but not the number of bytes consumed.
    EXPECT_EQ(in.Position(), 14);
    EXPECT_EQ(in.ReadInt32(), 7);
}

// The writer stores all four units and counts them, zero included; the cut happens on reading. A
// text with a zero unit therefore does not survive a round trip, although its record stays well
// formed.
TEST(StringRecords, WrittenZeroUnitShortensTheTextReadBack)
{
    BinaryWriter out;
    support::WriteUString(out, QString::fromUtf16(u"ab\u0000c", 4));
    EXPECT_EQ(HexBytes(out.Buffer()), "04 00 00 00 61 00 62 00 00 00 63 00 00 00");
    BinaryReader in(out.Buffer());
    EXPECT_EQ(support::ReadUString(in), QStringLiteral("ab"));
    EXPECT_TRUE(in.AtEnd());
}

TEST(StringRecords, LongTextsRoundTrip)
{
    QString text;
    // The units run from 0x20 to 0xD71F, then start over, since 100000 is more than 0xD700
    // (55040).
    for (int i = 0; i < 100000; ++i)
        text.append(QChar(char16_t(0x20 + i % 0xD700)));  // stays clear of 0 and surrogates
    BinaryWriter out;
    support::WriteUString(out, text);
    support::WriteUString(out, QStringLiteral("next"));
    // 100000 units and a terminator take 200002 bytes; "next" takes 4 units and a terminator, 10
    // bytes. Each record has 4 bytes of count in front.
    EXPECT_EQ(out.Buffer().size(), 4 + 200002 + 4 + 10);
    BinaryReader in(out.Buffer());
    EXPECT_EQ(support::ReadUString(in), text);
    EXPECT_EQ(support::ReadUString(in), QStringLiteral("next"));
}

using NarrowWriter = std::function<void(BinaryWriter&, const QByteArray&)>;
using NarrowReader = std::function<QByteArray(BinaryReader&)>;

// Both writers must give identical bytes, so they share one signature here and run through the
// same cases.
const std::pair<const char*, NarrowWriter> kNarrowWriters[] = {
    {"WriteStdStringValue", support::WriteStdStringValue},
    {"WriteAnsiString", support::WriteAnsiString},
};

const std::pair<const char*, NarrowReader> kNarrowReaders[] = {
    {"ReadStdString", support::ReadStdString},
    {"ReadStdStringValue", support::ReadStdStringValue},
    {"ReadAnsiString", support::ReadAnsiString},
};

// The count is of bytes, not characters: two GBK characters take two bytes each and are stored
// with count 4.
TEST(StringRecords, NarrowRecordBytes)
{
    struct Case {
        const char* name;
        QByteArray narrow;
        const char* hex;
    };
    const Case cases[] = {
        {"abc", QByteArray("abc"), "03 00 00 00 61 62 63"},
        {"empty", QByteArray(), "00 00 00 00"},
        {"two gbk characters", support::UStringToStdString(QStringLiteral("中文")), "04 00 00 00 d6 d0 ce c4"},
    };
    for (const Case& c : cases) {
        for (const auto& [writerName, write] : kNarrowWriters) {
            SCOPED_TRACE(testing::Message() << c.name << " " << writerName);
            BinaryWriter out;
            write(out, c.narrow);
            EXPECT_EQ(HexBytes(out.Buffer()), c.hex);
        }
        for (const auto& [readerName, read] : kNarrowReaders) {
            SCOPED_TRACE(testing::Message() << c.name << " " << readerName);
            BinaryReader in(BytesFromHex(c.hex));
            EXPECT_EQ(read(in), c.narrow);
            EXPECT_TRUE(in.AtEnd());
        }
    }
}

TEST(StringRecords, NarrowWritersStopAtTheFirstNul)
{
    for (const auto& [writerName, write] : kNarrowWriters) {
        SCOPED_TRACE(writerName);
        BinaryWriter out;
        // The explicit length keeps the NUL inside the array; without it the constructor would
        // stop there and the writers would never meet it. Count and bytes both end before the NUL,
        // giving 2.
        write(out, QByteArray("ab\0cd", 5));
        EXPECT_EQ(HexBytes(out.Buffer()), "02 00 00 00 61 62");
    }
}

// Unlike the writers, the narrow readers trust the count and not the NUL. The four bytes 61 00 d6
// d0 come back whole and convert to three units, as d6 d0 is one character. ReadStreamString does
// the read and the conversion in one call and must agree.
TEST(StringRecords, NarrowReadersKeepEmbeddedNuls)
{
    const QByteArray record = BytesFromHex("04 00 00 00 61 00 d6 d0");
    for (const auto& [readerName, read] : kNarrowReaders) {
        SCOPED_TRACE(readerName);
        BinaryReader in(record);
        const QByteArray narrow = read(in);
        EXPECT_EQ(narrow, QByteArray("a\0\xd6\xd0", 4));
        EXPECT_EQ(support::StdStringToUString(narrow), QString::fromUtf16(u"a\u0000中", 3));
    }
    BinaryReader in(record);
    EXPECT_EQ(support::ReadStreamString(in), QString::fromUtf16(u"a\u0000中", 3));
    EXPECT_TRUE(in.AtEnd());
}

TEST(StringRecords, NarrowTextSavedAsATextRecordEndsAtItsFirstNul)
{
    // What the text record's reader would give back after a save.
    EXPECT_EQ(support::NarrowToRecordText(QByteArray("a\0\xd6\xd0", 4)), QStringLiteral("a"));
    // A NUL in front leaves nothing. A null and an empty QString compare equal, so this does not
    // tell which of the two comes back.
    EXPECT_EQ(support::NarrowToRecordText(QByteArray("\0b", 2)), QString());
    EXPECT_EQ(support::NarrowToRecordText(QByteArray("\xcb\xce\xcc\xe5")), QStringLiteral("宋体"));
    BinaryWriter out;
    support::WriteUString(out, support::NarrowToRecordText(QByteArray("x\0y", 3)));
    BinaryReader in(out.Buffer());
    EXPECT_EQ(support::ReadUString(in), QStringLiteral("x"));
}

TEST(StringRecords, StreamStringConvertsFromCodePage936)
{
    // Six bytes: two double-byte characters, the letter A, and ff, which has no character here and
    // becomes U+FFFD instead of failing the read.
    BinaryReader in(BytesFromHex("06 00 00 00 cb ce cc e5 41 ff"));
    EXPECT_EQ(support::ReadStreamString(in), QStringLiteral("宋体A\uFFFD"));
}

TEST(StringRecords, ConversionsBetweenTextAndNarrow)
{
    EXPECT_EQ(support::UStringToStdString(QStringLiteral("宋体")), QByteArray("\xcb\xce\xcc\xe5"));
    // A character that the code page lacks turns into a single question mark, so this direction
    // can lose text without any error.
    EXPECT_EQ(support::UStringToStdString(QStringLiteral("a한b")), QByteArray("a?b"));
    EXPECT_EQ(support::UStringToStdString(QString::fromUtf16(u"ab\u0000cd", 5)), QByteArray("ab"));
    EXPECT_EQ(support::UStringToStdString(QString()), QByteArray());
    EXPECT_EQ(support::StdStringToUString(QByteArray("\xcb\xce\xcc\xe5")), QStringLiteral("宋体"));
}

TEST(StringRecords, TextListBytes)
{
    // An empty line still costs the four bytes of its zero count, so it is kept as a line and not
    // dropped.
    struct Case {
        const char* name;
        QStringList lines;
        const char* hex;
    };
    const Case cases[] = {
        {"empty", {}, "00 00 00 00"},
        {"empty line and x", {QString(), QStringLiteral("x")}, "02 00 00 00 00 00 00 00 01 00 00 00 78 00 00 00"},
        {"chinese", {QStringLiteral("中")}, "01 00 00 00 01 00 00 00 2d 4e 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryWriter out;
        TKvFile::WriteLines(c.lines, out);
        EXPECT_EQ(HexBytes(out.Buffer()), c.hex);
        BinaryReader in(BytesFromHex(c.hex));
        EXPECT_EQ(TKvFile::ReadLines(in), c.lines);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(StringRecords, ManyLinesRoundTripThroughAnObject)
{
    QStringList lines;
    // Every seventh line, the first included, is empty, so records without a terminator are mixed
    // in among those that have one.
    for (int i = 0; i < 5000; ++i)
        lines.append(i % 7 == 0 ? QString() : QStringLiteral("行%1").arg(i));
    TKvFile file;
    BinaryWriter out;
    file.WriteLines(lines, out);
    BinaryReader in(out.Buffer());
    EXPECT_EQ(file.ReadLines(in), lines);
    EXPECT_TRUE(in.AtEnd());
}

// Records with impossible counts or cut short must be refused, never read as
// empty or allocated from the stored count.
TEST(StringRecords, DamagedRecordsAreReadErrors)
{
    using Read = std::function<void(BinaryReader&)>;
    // The wrappers drop the returned value, as only the exception matters, and bring the readers
    // to one signature for the table.
    const Read text = [](BinaryReader& in) { support::ReadUString(in); };
    const Read narrow = [](BinaryReader& in) { support::ReadStdString(in); };
    const Read ansi = [](BinaryReader& in) { support::ReadAnsiString(in); };
    const Read stream = [](BinaryReader& in) { support::ReadStreamString(in); };
    const Read list = [](BinaryReader& in) { TKvFile::ReadLines(in); };
    struct Case {
        const char* name;
        const char* hex;
        Read read;
    };
    // The cases cut a record at each of its stages: inside the count, inside the units, and before
    // the terminator. "01 00 00 00 41 00" holds its one unit in full and is still refused, for
    // lack of the two zero bytes. The largest text count, 0x7fffffff, would overflow a 32-bit int
    // when doubled to bytes. The list with count 3 has just two empty lines behind it, so the
    // third line fails.
    const Case cases[] = {
        {"text at the end", "", text},
        {"text count cut short", "01 00", text},
        {"text negative count", "ff ff ff ff 41 00 00 00", text},
        {"text most negative count", "00 00 00 80", text},
        {"text count past the end", "05 00 00 00 41 00 00 00", text},
        {"text without terminator", "01 00 00 00 41 00", text},
        {"text units cut short", "02 00 00 00 41 00 42", text},
        {"text count above the maximum", "00 00 00 10", text},
        {"text largest count", "ff ff ff 7f 41 00", text},
        {"narrow at the end", "", narrow},
        {"narrow negative count", "fe ff ff ff 61 62", narrow},
        {"narrow count past the end", "05 00 00 00 61 62", narrow},
        {"narrow count above the maximum", "00 00 00 7f", narrow},
        {"ansi count past the end", "01 00 00 00", ansi},
        {"stream count past the end", "03 00 00 00 d6 d0", stream},
        {"list at the end", "", list},
        {"list count cut short", "02 00 00", list},
        {"list count past the end", "03 00 00 00 00 00 00 00 00 00 00 00", list},
        {"list largest count", "ff ff ff ff 00 00 00 00", list},
        {"list with a damaged line", "01 00 00 00 02 00 00 00 41 00", list},
        {"list with a negative line", "01 00 00 00 ff ff ff ff", list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryReader in(BytesFromHex(c.hex));
        EXPECT_THROW(c.read(in), ReadError);
    }
}

}  // namespace
