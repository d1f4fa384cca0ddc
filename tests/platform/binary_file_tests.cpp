/*
 * Exercises the binary reader and writer and the atomic file write built on top of them. Most
 * reader and writer tests put fields into a BinaryWriter, then compare its bytes as hex or hand
 * them to a BinaryReader, which has to return the same values in the same order or throw
 * ReadError. Small devices that refuse data or fill up stand behind the writer to check how it
 * reports failure. The atomic write tests replace a file in a temporary folder, make single steps
 * fail through scoped hooks or a file size limit, and then look at the result, the file's contents
 * and what else lies in the folder.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>

#include <sys/resource.h>

#include "platform/binary_file.h"
#include "test_support.h"

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::ReadError;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// Accepts nothing: every write fails.
class RefusingDevice : public QIODevice {
public:
    // QIODevice::write checks the open mode before it calls writeData, so the device has to be
    // open for the refusal to come from writeData itself.
    RefusingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Takes at most limit bytes in all, then writes short.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 limit) : left_(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Counts the bytes and drops them. With a limit of 6, a first write of 4 returns 4 and leaves
    // 2, a second write of 4 returns 2, and later writes return 0, so a full device shows as a
    // short count and not as -1.
    qint64 writeData(const char*, qint64 len) override
    {
        const qint64 n = std::min(len, left_);
        left_ -= n;
        return n;
    }

private:
    qint64 left_;
};

TEST(BinaryFile, FieldsAreLittleEndianWithoutPadding)
{
    BinaryWriter out;
    out.WriteInt32(0x01020304);
    // Negative values go out in two's complement, so -2 is fe ff ff ff here and fe ff as an int16.
    out.WriteInt32(-2);
    out.WriteUInt32(0xA1B2C3D4u);
    out.WriteInt16(-2);
    out.WriteUInt16(0xBEEF);
    // The bits of 1.0 are 0x3FF0000000000000. Lowest byte first, that gives six zero bytes and
    // then f0 3f.
    out.WriteDouble(1.0);
    out.WriteFloat(1.0f);
    out.WriteByte(0xAB);
    out.WriteBool(true);
    out.WriteBool(false);
    out.WriteBytes(QByteArray("xy"));
    EXPECT_EQ(HexBytes(out.Buffer()),
              "04 03 02 01 fe ff ff ff d4 c3 b2 a1 fe ff ef be "
              "00 00 00 00 00 00 f0 3f 00 00 80 3f ab 01 00 78 79");
    // 4 + 4 + 4 + 2 + 2 + 8 + 4 + 1 + 1 + 1 + 2 = 33, the plain sum of the field sizes.
    EXPECT_EQ(out.Position(), 33);
}

TEST(BinaryFile, EveryFieldKindRoundTrips)
{
    // Values that a conversion through text or a narrower type could damage: a negative zero, a
    // subnormal (1e-310), the largest double and infinity.
    const double doubles[] = {0.0, -0.0, 1e-310, -123.456, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity()};
    BinaryWriter out;
    out.WriteInt32(std::numeric_limits<std::int32_t>::min());
    out.WriteInt32(std::numeric_limits<std::int32_t>::max());
    out.WriteUInt32(std::numeric_limits<std::uint32_t>::max());
    out.WriteInt16(std::numeric_limits<std::int16_t>::min());
    out.WriteUInt16(std::numeric_limits<std::uint16_t>::max());
    for (double d : doubles)
        out.WriteDouble(d);
    // NaN is kept out of the array because it compares unequal to itself, so the EXPECT_EQ in the
    // read loop would fail even for a correct round trip.
    out.WriteDouble(std::nan(""));
    out.WriteFloat(-2.5f);
    out.WriteByte(0);
    out.WriteByte(255);
    out.WriteBool(true);
    // The explicit length is needed: without it QByteArray would stop at the leading zero byte and
    // hold nothing.
    out.WriteBytes(QByteArray("\0a\0", 3));

    // The reads below must follow the order and types of the writes above, since the reader is
    // told nothing about which field comes next.
    BinaryReader in(out.Buffer());
    EXPECT_EQ(in.ReadInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(in.ReadInt32(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(in.ReadUInt32(), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(in.ReadInt16(), std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(in.ReadUInt16(), std::numeric_limits<std::uint16_t>::max());
    for (double d : doubles) {
        const double back = in.ReadDouble();
        EXPECT_EQ(back, d);
        // -0.0 == 0.0 is true, so only the sign bit shows whether the negative zero survived.
        EXPECT_EQ(std::signbit(back), std::signbit(d));
    }
    EXPECT_TRUE(std::isnan(in.ReadDouble()));
    EXPECT_EQ(in.ReadFloat(), -2.5f);
    EXPECT_EQ(in.ReadByte(), 0);
    EXPECT_EQ(in.ReadByte(), 255);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadBytes(3), QByteArray("\0a\0", 3));
    // Ending exactly at the last byte shows that the reads took as many bytes in total as the
    // writes produced.
    EXPECT_TRUE(in.AtEnd());
}

TEST(BinaryFile, AnyNonZeroByteReadsAsTrue)
{
    BinaryReader in(BytesFromHex("00 01 02 ff"));
    EXPECT_FALSE(in.ReadBool());
    EXPECT_TRUE(in.ReadBool());
    EXPECT_TRUE(in.ReadBool());
    EXPECT_TRUE(in.ReadBool());
}

TEST(BinaryFile, ShortReadsThrowAndKeepThePosition)
{
    // One failing call with the bytes it gets. Most cases offer fewer bytes than the call needs.
    // The two negative cases have bytes left, because a test for "more than remains" alone would
    // let -1 through.
    struct Case {
        const char* name;
        const char* hex;
        std::function<void(BinaryReader&)> read;
    };
    const Case cases[] = {
        {"int32", "01 02 03", [](BinaryReader& in) { in.ReadInt32(); }},
        {"uint32", "", [](BinaryReader& in) { in.ReadUInt32(); }},
        {"int16", "01", [](BinaryReader& in) { in.ReadInt16(); }},
        {"uint16", "01", [](BinaryReader& in) { in.ReadUInt16(); }},
        {"double", "00 00 00 00 00 00 f0", [](BinaryReader& in) { in.ReadDouble(); }},
        {"float", "00 00 80", [](BinaryReader& in) { in.ReadFloat(); }},
        {"byte", "", [](BinaryReader& in) { in.ReadByte(); }},
        {"bool", "", [](BinaryReader& in) { in.ReadBool(); }},
        {"bytes", "01 02", [](BinaryReader& in) { in.ReadBytes(3); }},
        {"negative bytes", "01 02", [](BinaryReader& in) { in.ReadBytes(-1); }},
        {"into", "01 02", [](BinaryReader& in) { char b[3]; in.ReadInto(b, 3); }},
        {"skip", "01 02", [](BinaryReader& in) { in.Skip(3); }},
        {"negative skip", "01 02", [](BinaryReader& in) { in.Skip(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own reader at position 0, so the position check below sees the effect
        // of this one call.
        BinaryReader in(BytesFromHex(c.hex));
        EXPECT_THROW(c.read(in), ReadError);
        // The failed call must not use up the bytes that were there: after the int32 case the
        // three bytes can still be read.
        EXPECT_EQ(in.Position(), 0);
    }
}

TEST(BinaryFile, ReadErrorNamesThePosition)
{
    // The first int32 takes bytes 0 to 3 and leaves one byte at offset 4. The second read fails
    // there, and its message has to give the offset where the read began.
    BinaryReader in(BytesFromHex("01 00 00 00 02"));
    in.ReadInt32();
    try {
        in.ReadInt32();
        FAIL() << "no ReadError";
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find("byte 4"), std::string::npos) << e.what();
    }
}

// CheckCount guards a count read from a file before anything is sized by it. It returns the count
// when that many items of minBytesEach fit in the remaining bytes and the count is at most
// maxCount, and throws otherwise.
TEST(BinaryFile, CheckCountRejectsImpossibleCounts)
{
    struct Case {
        // The limits can be near the top of qint64. In the case with the largest count and 8 bytes
        // each, the product does not fit in 64 bits; wrapped, it would be -8 and look smaller than
        // the 16 bytes left. The last case fits the data (16 items of 1 byte) and fails on the
        // maximum of 15 alone.
        qint64 count, minBytesEach, maxCount;
        bool ok;
    };
    // 16 bytes left.
    const Case cases[] = {
        {0, 4, 100, true},
        {4, 4, 100, true},      // exactly the bytes left
        {5, 4, 100, false},     // beyond the bytes left
        {-1, 4, 100, false},    // negative
        {101, 0, 100, false},   // above the maximum
        {100, 0, 100, true},    // size-less items: only the maximum limits
        {std::numeric_limits<qint64>::max(), 8, std::numeric_limits<qint64>::max(), false},
        {16, 1, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        BinaryReader in(QByteArray(16, '\0'));
        if (c.ok)
            EXPECT_EQ(in.CheckCount(c.count, c.minBytesEach, c.maxCount, "items"), c.count);
        else
            EXPECT_THROW(in.CheckCount(c.count, c.minBytesEach, c.maxCount, "items"), ReadError);
    }
}

TEST(BinaryFile, CheckCountMeasuresFromTheCurrentPosition)
{
    BinaryReader in(QByteArray(16, '\0'));
    // Leaves 4 of the 16 bytes, so one item of 4 bytes fits and two, needing 8, do not. Measured
    // from the start of the data, both counts would pass.
    in.Skip(12);
    EXPECT_EQ(in.CheckCount(1, 4, 10, "items"), 1);
    EXPECT_THROW(in.CheckCount(2, 4, 10, "items"), ReadError);
}

TEST(BinaryFile, SeekMovesBothWaysWithinTheData)
{
    BinaryReader in(BytesFromHex("01 00 00 00 02 00 00 00"));
    in.Seek(4);
    EXPECT_EQ(in.ReadInt32(), 2);
    EXPECT_TRUE(in.AtEnd());
    in.Seek(0);
    EXPECT_EQ(in.ReadInt32(), 1);
    EXPECT_EQ(in.Remaining(), 4);
    // The end itself, offset 8 of 8 bytes, is a valid place to seek to; 9 is the first offset
    // refused.
    in.Seek(8);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_THROW(in.Seek(9), ReadError);
    EXPECT_THROW(in.Seek(-1), ReadError);
    // Both refused seeks leave the reader where the last good one put it.
    EXPECT_EQ(in.Position(), 8);
}

TEST(BinaryFile, WriterFlushesToADevice)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the buffer is checked for the last time.
        BinaryWriter out(&buffer);
        out.WriteInt32(7);
        EXPECT_TRUE(buffer.data().isEmpty());  // still buffered
        EXPECT_TRUE(out.Flush());
        EXPECT_EQ(HexBytes(buffer.data()), "07 00 00 00");
        out.WriteInt16(1);
        // Position counts what has gone to the device and what is still held: 4 flushed bytes plus
        // 2 waiting.
        EXPECT_EQ(out.Position(), 6);
    }  // the destructor flushes the rest
    EXPECT_EQ(HexBytes(buffer.data()), "07 00 00 00 01 00");
}

TEST(BinaryFile, LargeWritesGoOutInPiecesAndStayInOrder)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // No Flush is called inside the loop, so bytes found in the buffer after it can only come from
    // the writer passing them on by itself.
    BinaryWriter out(&buffer);
    const int count = 600000;  // 2.4 MB, more than one piece
    for (int i = 0; i < count; ++i)
        out.WriteInt32(i);
    EXPECT_GT(buffer.data().size(), 0);  // flushed on its own
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(out.Position(), 4 * count);
    BinaryReader in(buffer.data());
    // A plain comparison that leaves at the first wrong value: a lost or doubled piece would shift
    // everything after it and otherwise report hundreds of thousands of failures.
    for (int i = 0; i < count; ++i)
        if (in.ReadInt32() != i)
            FAIL() << "wrong value at " << i;
    EXPECT_TRUE(in.AtEnd());
}

TEST(BinaryFile, FailingDevicesAreReported)
{
    {
        // In each of these blocks the device is declared before its writer and so outlives it. The
        // writer's destructor still flushes to the device, which must exist at that point.
        RefusingDevice device;
        BinaryWriter out(&device);
        out.WriteInt32(1);
        EXPECT_TRUE(out.Ok());  // nothing written to the device yet
        EXPECT_FALSE(out.Flush());
        EXPECT_FALSE(out.Ok());
        // Writing after a failure is allowed and does not clear it: a caller can write a whole
        // record and look at the result once at the end.
        out.WriteInt32(2);
        EXPECT_FALSE(out.Flush());  // stays failed
    }
    {
        // Here the refusal comes from QIODevice, which returns -1 for a write to a device opened
        // for reading only.
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        BinaryWriter out(&readOnly);
        out.WriteDouble(1.0);
        EXPECT_FALSE(out.Flush());
    }
    {
        // Six bytes take the first int32 whole and half of the second, so the second flush gets a
        // short count from the device, which has to be treated as a failure.
        FullDevice device(6);
        BinaryWriter out(&device);
        out.WriteInt32(1);
        EXPECT_TRUE(out.Flush());
        out.WriteInt32(2);  // only 2 of 4 bytes fit
        EXPECT_FALSE(out.Flush());
        EXPECT_FALSE(out.Ok());
    }
}

TEST(BinaryFile, MemoryWriterHandsOverItsBytes)
{
    BinaryWriter out;
    out.WriteInt16(3);
    // Taking the buffer empties the writer but does not reset its position: 2 bytes taken plus 2
    // written afterwards give the 4 checked below.
    const QByteArray first = out.TakeBuffer();
    out.WriteInt16(4);
    EXPECT_EQ(HexBytes(first), "03 00");
    EXPECT_EQ(HexBytes(out.Buffer()), "04 00");
    EXPECT_EQ(out.Position(), 4);
    EXPECT_TRUE(out.Flush());  // nothing to flush in memory
}

TEST(BinaryFile, ReadsFilesAndRefusesMissingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("record.bin");
    {
        // Order matters when this block ends: the writer is destroyed first and flushes into the
        // still open file, then the file closes. Only after that can the reader find all 12 bytes
        // (4 for the int32, 8 for the double).
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        BinaryWriter out(&file);
        out.WriteInt32(42);
        out.WriteDouble(-0.5);
    }
    BinaryReader in = BinaryReader::FromFile(path);
    EXPECT_EQ(in.Size(), 12);
    EXPECT_EQ(in.ReadInt32(), 42);
    EXPECT_EQ(in.ReadDouble(), -0.5);
    EXPECT_THROW(BinaryReader::FromFile(dir.filePath("missing.bin")), ReadError);
}

TEST(BinaryFile, ReadsTheRestOfADevice)
{
    QByteArray bytes = BytesFromHex("ff 05 00 00 00");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Moves the device past the ff byte. FromDevice starts at the device's current position, so
    // the reader's own offset 0 is the device's offset 1 and its size is 4, not 5.
    buffer.read(1);
    BinaryReader in = BinaryReader::FromDevice(buffer);
    EXPECT_EQ(in.Size(), 4);
    EXPECT_EQ(in.ReadInt32(), 5);
}

TEST(BinaryFile, ReserveKeepsWhatIsWrittenAndWhatFollows)
{
    // Reserving below, at and above the bytes held, then writing past the
    // reservation, must give the same bytes as a writer that only grew.
    for (const qint64 reserve : {qint64(0), qint64(3), qint64(6), qint64(64), qint64(5000)}) {
        SCOPED_TRACE(reserve);
        platform::BinaryWriter plain;
        platform::BinaryWriter reserved;
        for (platform::BinaryWriter* out : {&plain, &reserved}) {
            out->WriteInt16(0x0102);
            out->WriteInt32(0x03040506);
            // Six bytes (2 + 4) are held at this point, so the reservations of 0 and 3 lie below
            // that, 6 is equal to it, and 64 and 5000 lie above.
            if (out == &reserved)
                out->Reserve(reserve);
            // Adds 8000 bytes for a total of 8006, which goes beyond even the largest reservation.
            for (int i = 0; i < 2000; ++i)
                out->WriteInt32(i);
        }
        EXPECT_EQ(reserved.Position(), plain.Position());
        EXPECT_EQ(reserved.TakeBuffer(), plain.TakeBuffer());
    }
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The tests
// therefore compare with contents that are not empty, so a missing file fails the comparison.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(AtomicWrite, ReplacesTheTargetFromBytesOrARecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("target.bin");
    ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray("first")));
    EXPECT_EQ(FileBytes(path), QByteArray("first"));
    // More than one flush of the writer.
    const int count = 400000;
    // The second form passes a writer to a callback in place of finished bytes. It replaces the
    // file made by the first form, so this also covers overwriting an existing target.
    ASSERT_TRUE(platform::WriteFileAtomically(path, [&](BinaryWriter& out) {
        for (int i = 0; i < count; ++i)
            out.WriteInt32(i);
    }));
    BinaryReader in = BinaryReader::FromFile(path);
    ASSERT_EQ(in.Size(), 4 * count);
    // Offset 1,599,996, the last int32 of 1,600,000 bytes. With the size already checked, reading
    // it shows that the tail of the record arrived in place.
    in.Seek(4 * (count - 1));
    EXPECT_EQ(in.ReadInt32(), count - 1);
    // Hidden files are listed too, so a temporary file left beside the target under a dotted name
    // would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.bin")});
}

TEST(AtomicWrite, AFailureAtAnyStepKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("target.bin");
    ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray("old contents")));
    using platform::AtomicWriteStep;
    for (const AtomicWriteStep step : {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Commit}) {
        for (const bool record : {false, true}) {
            SCOPED_TRACE(std::to_string(int(step)) + (record ? " record" : " bytes"));
            // Makes the chosen step fail for as long as this object lives, so it has to be created
            // before the write and stay in scope until Failures() is read.
            const platform::ScopedAtomicWriteFailure failure(step);
            const bool written =
                record ? platform::WriteFileAtomically(path, [](BinaryWriter& out) { out.WriteInt32(7); })
                       : platform::WriteFileAtomically(path, QByteArray("new"));
            EXPECT_FALSE(written);
            // Shows that the write got as far as the chosen step and failed there once. Without
            // this, a write failing earlier for another reason would also pass.
            EXPECT_EQ(failure.Failures(), 1);
            EXPECT_EQ(FileBytes(path), QByteArray("old contents"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("target.bin")});
        }
    }
    // The failure ends with its scope.
    EXPECT_TRUE(platform::WriteFileAtomically(path, QByteArray("new")));
    EXPECT_EQ(FileBytes(path), QByteArray("new"));
}

// A disk that fills up while the last bytes still wait in Qt's write
// buffer (a file under 16 KB): the failure shows only as they are flushed,
// and must still keep the old file. A file size limit stands in for the
// full disk; it holds for root too.
TEST(AtomicWrite, ADiskFullAtTheLastBufferedBytesKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("target.bin");
    ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray("old contents")));
    // Larger than the 4096-byte limit set below, yet small enough to wait whole in the write
    // buffer, so the limit is not met until the buffer is flushed.
    const QByteArray drawing(11000, 'x');

    struct sigaction ignore = {};
    struct sigaction previous = {};
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
    // Ignored, it leaves the write to fail with an error that the code under test can report.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit unlimited = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit full = unlimited;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process can raise the
    // soft one again without special rights.
    full.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // The results are kept in variables and checked after the limit is lifted. The limit holds for
    // every file the process writes, and an assertion that left the test here would keep it in
    // force for the tests that follow.
    const bool bytes = platform::WriteFileAtomically(path, drawing);
    const bool record = platform::WriteFileAtomically(path, [&](BinaryWriter& out) { out.WriteBytes(drawing); });
    // The limit goes back before the signal handler does, so no write can meet the limit with the
    // default action in place.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(bytes);
    EXPECT_FALSE(record);
    EXPECT_EQ(FileBytes(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.bin")});
    // With room again the same write goes through.
    EXPECT_TRUE(platform::WriteFileAtomically(path, drawing));
    EXPECT_EQ(FileBytes(path), drawing);
}

TEST(AtomicWrite, ADirectoryInTheWayIsRefusedAndKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("in_the_way");
    // The folder inside keeps the directory in the way from being empty, so it cannot be replaced
    // as an empty directory might be, and its survival can be checked afterwards.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
    EXPECT_FALSE(platform::WriteFileAtomically(path, QByteArray("x")));
    EXPECT_FALSE(platform::WriteFileAtomically(path, [](BinaryWriter& out) { out.WriteInt32(1); }));
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inner")).isDir());
    // QDir::Files leaves out directories, so the one in the way is not listed and an empty list
    // means that no temporary file stayed behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// The rename reaches the disk with the folder that holds the file: a link's
// target folder, a folder named in Chinese. Synced there, after the rename.
TEST(AtomicWrite, SyncsTheFolderThatHoldsTheFileAfterTheRename)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The recorded folders are compared as strings, and the temporary folder's own path may run
    // through a link. Resolving it first makes the expected paths match resolved ones.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("自动保存文件")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("elsewhere")));
    const QString linked = base + QStringLiteral("/elsewhere/target.pmt");
    ASSERT_TRUE(platform::WriteFileAtomically(linked, QByteArray("old")));
    const QString link = base + QStringLiteral("/自动保存文件/link.pmt");
    // The first argument is the file pointed to, the second the link that is made.
    ASSERT_TRUE(QFile::link(linked, link));
    struct Case {
        QString path;
        QString folder;
    } cases[] = {
        {base + QStringLiteral("/自动保存文件/pmtbaktmp1.pmt"), base + QStringLiteral("/自动保存文件")},
        {link, base + QStringLiteral("/elsewhere")},
    };
    for (const Case& c : cases) {
        for (const bool record : {false, true}) {
            SCOPED_TRACE(c.path.toStdString() + (record ? " record" : " bytes"));
            // A new recorder for each write, so that the single expected sync belongs to this
            // write. Each entry pairs the folder with the error its sync gave, 0 for success.
            const platform::ScopedFolderSyncRecorder syncs;
            EXPECT_TRUE(record ? platform::WriteFileAtomically(c.path, [](BinaryWriter& out) { out.WriteInt32(7); })
                               : platform::WriteFileAtomically(c.path, QByteArray("new")));
            ASSERT_EQ(syncs.Syncs().size(), 1u);
            EXPECT_EQ(syncs.Syncs()[0].first, c.folder);
            EXPECT_EQ(syncs.Syncs()[0].second, 0);
        }
    }
    // The write went through the link to its target and did not put a plain file in the link's
    // place.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The link case runs last and its record form after its bytes form, so the target ends with
    // the int32 7.
    EXPECT_EQ(FileBytes(linked), BytesFromHex("07 00 00 00"));
}

// The file is renamed in place when the folder's sync fails: a disk that
// reports an error fails the save, so the drawing stays marked unsaved; a
// file system that cannot sync a folder keeps the save good.
TEST(AtomicWrite, AFolderSyncTheDiskRefusesFailsTheSaveAndAnUnsupportedOneDoesNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("target.bin");
    struct Case {
        int error;
        bool saved;
    } cases[] = {{EIO, false}, {ENOSPC, false}, {EDQUOT, false}, {EINVAL, true}, {EROFS, true}, {ENOTSUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Runs before the recorder exists and so without a forced error. It puts the old contents
        // back, so that "new" found below was written by this case and not by the one before.
        ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray("old")));
        const platform::ScopedFolderSyncRecorder failing(c.error);
        // A false result here does not mean that the old file is still there, unlike a failure at
        // the open, write or commit step: the new contents are checked below for every error.
        EXPECT_EQ(platform::WriteFileAtomically(path, QByteArray("new")), c.saved);
        ASSERT_EQ(failing.Syncs().size(), 1u);
        EXPECT_EQ(failing.Syncs()[0].second, c.error);
        EXPECT_EQ(FileBytes(path), QByteArray("new"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.bin")});
    }
}

TEST(BinaryFile, FileReaderOpensReadOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("record.bin");
    ASSERT_TRUE(platform::WriteFileAtomically(path, BytesFromHex("2a 00 00 00")));
    // Created after the file is written, so that the opens done by the atomic write are not
    // counted with the reader's.
    platform::ScopedFileOpenRecorder opens;
    EXPECT_EQ(BinaryReader::FromFile(path).ReadInt32(), 42);
    ASSERT_EQ(opens.Opens().size(), 1u);
    EXPECT_EQ(opens.Opens()[0].first, path);
    EXPECT_EQ(opens.Opens()[0].second, QIODevice::ReadOnly);
}

}  // namespace
