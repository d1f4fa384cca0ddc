/*
 * Checks automatic saving into a ring of fifteen numbered files, and the gate that decides when a
 * save is due. The saver hands a path to a writer, which reports success or failure; after a
 * success the file in the following slot is removed, so a gap travels round the ring and at most
 * fourteen files remain. Files shown in open windows are passed over, and failures neither use up
 * a slot nor repeat their warning. The fixture supplies a temporary directory in which the ring's
 * folder does not exist yet.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "document/autosave.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "platform/binary_file.h"
#include "platform/data_folder.h"
#include "platform/user_messages.h"

namespace {

// A missing file reads as empty, so comparing with non-empty text also proves that the file
// exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class AutoSave : public ::testing::Test {
protected:
    QString Folder() const { return dir.filePath(QStringLiteral("自动保存文件")); }
    QString Ring(int n) const { return Folder() + QStringLiteral("/pmtbaktmp%1.pmt").arg(n); }
    int FileCount() const { return int(QDir(Folder()).entryList(QDir::Files).size()); }
    QTemporaryDir dir;
};

TEST_F(AutoSave, SixteenWritesGoRoundTheRingOfFifteen)
{
    TAutoSaver saver(Folder());
    ASSERT_FALSE(QFileInfo::exists(Folder()));
    for (int i = 1; i <= 16; ++i) {
        // Write 15 fills the last slot and write 16 starts again at 1.
        const int expected = i <= 15 ? i : 1;
        const QByteArray text = QByteArray::number(i);
        const QString written = saver.Write([&](const QString& path) { return WriteText(path, text); });
        ASSERT_EQ(written, Ring(expected)) << "write " << i;
        EXPECT_EQ(ReadAll(Ring(expected)), text);
        // The slot after the one just written must be empty: after 1 it is 2, after 14 it is 15,
        // and after 15 the remainder is 0, which gives 1.
        EXPECT_FALSE(QFileInfo::exists(Ring(expected % 15 + 1))) << "write " << i;
        EXPECT_LE(FileCount(), 14);
    }
    // After write 16 the files are 1 and 3 to 15, with the gap at 2.
    EXPECT_EQ(FileCount(), 14);
}

TEST_F(AutoSave, AFileAnOpenWindowShowsOutlivesSixteenWrites)
{
    TAutoSaver saver(Folder());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // After a crash: the ring had gone round, 1 to 14 remain, and the user
    // opened 3 and 4 (one named by another spelling of its path).
    for (int n = 1; n <= 14; ++n)
        ASSERT_TRUE(WriteText(Ring(n), "old " + QByteArray::number(n)));
    const QStringList open = {Ring(3), Folder() + QStringLiteral("/./pmtbaktmp4.pmt")};
    // The lambda refers to the local list, so the list has to live until the kept files are reset
    // below.
    saver.SetKeptFiles([&open] { return open; });
    EXPECT_TRUE(saver.Holds(open[0]));
    EXPECT_TRUE(saver.Holds(open[1]));
    EXPECT_FALSE(saver.Holds(dir.filePath(QStringLiteral("plan.pmt"))));
    EXPECT_FALSE(saver.Holds(QString()));

    // Sixteen writes are more than a full round, so the ring has to pass slots 3 and 4 and must
    // neither overwrite them nor clear them as its gap.
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(saver.Write([&](const QString& path) { return WriteText(path, "new"); }).isEmpty());
        EXPECT_EQ(ReadAll(Ring(3)), QByteArray("old 3"));
        EXPECT_EQ(ReadAll(Ring(4)), QByteArray("old 4"));
        // The ring still goes round with a gap: never more than 14 files.
        EXPECT_LE(FileCount(), 14);
    }
    // Once the windows are closed the two are ordinary ring files again.
    saver.SetKeptFiles({});
    for (int i = 1; i <= 15; ++i)
        saver.Write([&](const QString& path) { return WriteText(path, "new"); });
    // Not equal is enough: the slot may hold "new" or may be the gap, which reads as empty.
    EXPECT_NE(ReadAll(Ring(3)), QByteArray("old 3"));
    EXPECT_NE(ReadAll(Ring(4)), QByteArray("old 4"));
}

TEST_F(AutoSave, DrawingIsWrittenWithoutTouchingItsMarks)
{
    Tpmtgra drawing;
    drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0.0, 0.0), TPosition2D(5.0, 5.0)));
    // Makes the later check meaningful: the mark is set before the save and must still be set
    // after it.
    ASSERT_TRUE(drawing.modified);
    TAutoSaver saver(Folder());
    const QString written = saver.Write(drawing);
    ASSERT_EQ(written, Ring(1));
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    EXPECT_EQ(ReadAll(written), out.TakeBuffer());
    EXPECT_TRUE(drawing.modified);
    // The backup must not become the drawing's own file, or a later save could go to the ring
    // instead of asking for a place.
    EXPECT_FALSE(drawing.hasFile);
    EXPECT_TRUE(drawing.filePath.isEmpty());
}

TEST_F(AutoSave, FailuresAreReportedOnceUntilAWriteSucceeds)
{
    platform::MessageRecorder messages;
    TAutoSaver saver(Folder());
    ASSERT_FALSE(saver.Write([](const QString& path) { return WriteText(path, "a"); }).isEmpty());
    ASSERT_FALSE(saver.Write([](const QString& path) { return WriteText(path, "b"); }).isEmpty());
    // Files 1 and 2 exist; 3 is next and must survive failed writes.
    auto failing = [](const QString& path) {
        WriteText(path, "half");  // a half-written file is removed again
        return false;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(saver.Write(failing).isEmpty());
    // Three failures in a row give one warning.
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    EXPECT_FALSE(QFileInfo::exists(Ring(3)));
    // The older backups survive, so a failing disk does not eat up the ring.
    EXPECT_EQ(ReadAll(Ring(1)), QByteArray("a"));
    EXPECT_EQ(ReadAll(Ring(2)), QByteArray("b"));

    // A success arms the warning again, so the next failure brings the total to two.
    ASSERT_FALSE(saver.Write([](const QString& path) { return WriteText(path, "c"); }).isEmpty());
    EXPECT_TRUE(saver.Write(failing).isEmpty());
    EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST_F(AutoSave, FolderThatCannotBeMadeIsOneFailure)
{
    // A file where the folder should be.
    ASSERT_TRUE(WriteText(Folder(), "not a folder"));
    platform::MessageRecorder messages;
    TAutoSaver saver(Folder());
    int calls = 0;
    // The writer would report success if it were called, so the empty results must come from the
    // missing folder; the count of 0 confirms it.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(saver.Write([&](const QString&) { return ++calls > 0; }).isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(ReadAll(Folder()), QByteArray("not a folder"));
}

TEST_F(AutoSave, DefaultFolderIsInTheDataFolder)
{
    qputenv(platform::kDataFolderVariable, dir.path().toUtf8());
    // Drops the remembered folder so that the variable just set is read. The same call at the end
    // keeps the temporary path from reaching later tests; a fatal assertion in between would skip
    // that cleanup.
    platform::ForgetDataFolder();
    TAutoSaver saver;
    EXPECT_EQ(saver.Folder(), Folder());
    EXPECT_EQ(saver.Write([](const QString& path) { return WriteText(path, "x"); }), Ring(1));
    qunsetenv(platform::kDataFolderVariable);
    platform::ForgetDataFolder();
}

TEST(AutoSaveGate, OpensAfterThePeriodAndClosesAtEachWrite)
{
    // A hand-driven clock, so the period passes without waiting.
    qint64 now = 1000;
    TAutoSaveGate gate([&] { return now; });
    int writes = 0;
    bool succeed = true;
    auto write = [&](const QString&) {
        ++writes;
        return succeed;
    };
    QTemporaryDir dir;
    TAutoSaver ring(dir.path());
    platform::MessageRecorder messages;

    // The steps run in order on one gate and one clock, each building on the last. The period is
    // inclusive: one millisecond short stays closed, and the next one opens it. A failed write
    // also starts a new period, so 5 ms later nothing is retried.
    const struct {
        const char* name;
        qint64 advance;
        bool tick;
        bool succeed;
        bool writes;
    } steps[] = {
        {"closed at start", 0, false, true, false},
        {"just before the period", TAutoSaveGate::kPeriodMs - 1, false, true, false},
        {"at the period", 1, false, true, true},
        {"closed again after the write", 10, false, true, false},
        {"the timer's tick opens it", 0, true, true, true},
        {"a failed write closes it too", TAutoSaveGate::kPeriodMs, false, false, true},
        {"no retry within the period", 5, false, true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        now += s.advance;
        if (s.tick)
            gate.Open();
        succeed = s.succeed;
        // The counter runs on through the steps, so each step compares it with its own starting
        // value.
        const int before = writes;
        ring.WriteIfDue(gate, write);
        EXPECT_EQ(writes - before, s.writes ? 1 : 0);
        // Holds after each step, whether it wrote or was not yet due.
        EXPECT_FALSE(gate.IsOpen());
    }
}

}  // namespace
