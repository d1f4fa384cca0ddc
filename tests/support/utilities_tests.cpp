/*
 * Checks small helpers for texts, version, dates and files, and above all the rotation of numbered
 * backup files. A day number counts days from 1899-12-30 with the time of day as its fraction. A
 * backup takes the lowest free number, and the file after it in the ring is the one to go, which
 * leaves a gap for the following save. NextBackupSlot computes both names without touching the
 * disk; WriteNextBackup calls back to write the first and deletes the second after the callback
 * reports success. The file tests share a fixture with a temporary folder and helpers to create
 * and list backups by number.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <set>

#include "support/program_version.h"
#include "support/utilities.h"

using namespace support;

namespace {

// --- Texts ------------------------------------------------------------------------

TEST(Utilities, JetConnectionStringWorkedExample)
{
    // The password goes into the Jet OLEDB field, while the plain Password field stays empty in
    // both cases.
    EXPECT_EQ(JetConnectionString(QStringLiteral("D:\\a.mdb"), QString()),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;Password=;"
                             "Data Source=D:\\a.mdb;Persist Security Info=False;"));
    EXPECT_EQ(JetConnectionString(QStringLiteral("x"), QStringLiteral("pw")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=pw;Password=;"
                             "Data Source=x;Persist Security Info=False;"));
}

// Lines are run together as they are: empty ones leave no trace and blanks at the ends are kept,
// so a caller that wants a break must put it into the lines.
TEST(Utilities, JoinLinesHasNoSeparator)
{
    struct Case {
        QStringList lines;
        QString joined;
    };
    const Case cases[] = {
        {{QStringLiteral("ab"), QStringLiteral("cd")}, QStringLiteral("abcd")},
        {{}, QString()},
        {{QString(), QStringLiteral("x"), QString()}, QStringLiteral("x")},
        {{QStringLiteral("第一行"), QStringLiteral(" 二 ")}, QStringLiteral("第一行 二 ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinLines(c.lines), c.joined);
}

TEST(Utilities, VersionTextComesFromTheBuild)
{
    EXPECT_EQ(ProgramVersionText(), QStringLiteral("0.1.0"));
    QString version = QStringLiteral("untouched");
    EXPECT_TRUE(GetFileVersionString(QCoreApplication::applicationFilePath(), version));
    EXPECT_EQ(version, QString::fromLatin1(kProgramVersion));

    // The success above overwrote the text, so it is set again to show that a failed lookup leaves
    // the caller's string alone.
    version = QStringLiteral("untouched");
    QTemporaryDir dir;
    EXPECT_FALSE(GetFileVersionString(dir.filePath(QStringLiteral("other.exe")), version));
    EXPECT_FALSE(GetFileVersionString(QString(), version));
    EXPECT_EQ(version, QStringLiteral("untouched"));
}

// --- Day numbers ------------------------------------------------------------------------

TEST(DayNumbers, DecodeWorkedValues)
{
    struct Case {
        double value;
        TDateTimeParts parts;
    };
    // In a negative value the whole part picks the day and the fraction still counts forward from
    // its midnight: -1.25 is day -1, 1899-12-29, at 06:00, not 18:00 on the 28th. 45000.9999999999
    // lies about 9 microseconds before midnight, which rounds up to the next day. NaN, and ten
    // million days, some 27000 years on, give default parts instead of a date.
    const Case cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0, 0}},
        {1.5, {1899, 12, 31, 12, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {45000.75, {2023, 3, 15, 18, 0, 0, 0}},
        {45000.0 + (3600.0 + 2 * 60 + 3.004) / 86400.0, {2023, 3, 15, 1, 2, 3, 4}},
        // Rounding to the millisecond carries into the next day.
        {45000.9999999999, {2023, 3, 16, 0, 0, 0, 0}},
        {std::nan(""), {}},
        {1.0e7, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKvTime(c.value).Decode(), c.parts) << c.value;
}

TEST(DayNumbers, LocalDateTimesRoundTrip)
{
    // The last millisecond of a leap day would slip into March on a rounding error, and the 1850
    // date covers a negative day with a time in it.
    for (const QDateTime& t : {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
                               QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                               QDateTime(QDate(1850, 6, 1), QTime(6, 0))}) {
        const TKvTime v = TKvTime::FromDateTime(t);
        EXPECT_EQ(v.ToDateTime(), t) << t.toString().toStdString();
    }
    EXPECT_DOUBLE_EQ(TKvTime::FromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))).Value(), -1.25);
}

// --- Files ---------------------------------------------------------------------------------

class FileUtilities : public testing::Test {
protected:
    // Must stay declared before folder, whose initializer uses it; members are built in
    // declaration order. Each test gets a fixture of its own, and the folder is removed with it.
    QTemporaryDir dir;
    QString folder = dir.path() + QLatin1Char('/');

    // The prefix and suffix must match those passed to the backup functions, or the tests would
    // look for files under other names.
    QString Backup(int n) const { return folder + QStringLiteral("pmtbaktmp%1.pmt").arg(n); }
    // Opening for writing only truncates an existing file, so the content is replaced. A failed
    // ASSERT leaves just this helper, not the calling test.
    void Touch(const QString& path, const QByteArray& content = "old")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Looks up to 40, well past the highest number used here, 17, so files beyond the limit are
    // noticed too.
    std::set<int> Present() const
    {
        std::set<int> numbers;
        for (int n = 1; n <= 40; ++n)
            if (QFile::exists(Backup(n)))
                numbers.insert(n);
        return numbers;
    }
    BackupSlot Slot() const
    {
        return NextBackupSlot(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 15);
    }
};

TEST_F(FileUtilities, DateNumberOfTheLastWrite)
{
    const QString path = folder + QStringLiteral("日期.txt");
    Touch(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Qt sets file times only on an open file, hence the second opening. The fixed time makes the
    // result independent of when the test runs.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2023, 1, 5), QTime(12, 30, 15)), QFileDevice::FileModificationTime));
    f.close();
    // Year * 10000 + month * 100 + day: 5 January 2023 gives 20230105. A missing file and a folder
    // both give -1.
    EXPECT_EQ(GetFileDateNumber(path), 20230105);
    FileTimes times;
    ASSERT_TRUE(GetFileTimes(path, times));
    EXPECT_EQ(times.lastWrite.Decode(), (TDateTimeParts{2023, 1, 5, 12, 30, 15, 0}));

    EXPECT_EQ(GetFileDateNumber(folder + QStringLiteral("missing.txt")), -1);
    EXPECT_EQ(GetFileDateNumber(dir.path()), -1);
    // The value 7.0 is a mark: finding it afterwards shows that the failed call did not write to
    // the output.
    FileTimes untouched{TKvTime(7.0), TKvTime(7.0), TKvTime(7.0)};
    EXPECT_FALSE(GetFileTimes(folder + QStringLiteral("missing.txt"), untouched));
    EXPECT_EQ(untouched.lastWrite.Value(), 7.0);
}

TEST_F(FileUtilities, BackupNamesOnlyComputeAndDeleteNothing)
{
    struct Case {
        const char* name;
        std::set<int> present;
        int number;
        int next;
    };
    // The number is the lowest free one and next is the one after it, going back to 1 past the
    // limit of 15. With 1, 2, 4 and 5 there, 3 is written and 4 goes. With all fifteen there, 16
    // is written and 1 goes. In the empty folder next is 2 although no such file exists, so a name
    // in next is no promise of a file.
    const Case cases[] = {
        {"empty folder", {}, 1, 2},
        {"1 to 14", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 1},
        {"1 to 15", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16, 1},
        {"gap in the ring", {1, 2, 4, 5}, 3, 4},
        {"1 is free", {2, 3}, 1, 2},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so the files of the previous case have to go first.
        for (int n = 1; n <= 40; ++n)
            QFile::remove(Backup(n));
        for (int n : c.present)
            Touch(Backup(n));
        const BackupSlot slot = Slot();
        EXPECT_EQ(slot.number, c.number) << c.name;
        EXPECT_EQ(slot.path, Backup(c.number)) << c.name;
        EXPECT_EQ(slot.next, Backup(c.next)) << c.name;
        EXPECT_EQ(NextBackupFileName(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 15),
                  Backup(c.number))
            << c.name;
        EXPECT_EQ(Present(), c.present) << c.name;
    }
}

TEST_F(FileUtilities, AKeptBackupIsPassedOverForTheOneAfterIt)
{
    struct Case {
        const char* name;
        std::set<int> present;
        std::set<int> kept;
        int number;
        int next;  // 0: nothing goes
    };
    // Being kept changes only which file goes, not which number is written. The search walks on
    // from the written number to the first file that is not kept: with 4 to write and 5 and 6
    // kept, 7 goes. At 15 it goes round to 1 and, if that is kept, on to 2. When nothing may go,
    // next is empty and the folder grows by one file.
    const Case cases[] = {
        {"the next one kept", {1, 2, 3, 5, 6}, {5}, 4, 6},
        {"two kept in a row", {1, 2, 3, 5, 6, 7}, {5, 6}, 4, 7},
        {"a kept one elsewhere changes nothing", {1, 2, 3, 5, 6}, {2}, 4, 5},
        {"round past 15", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {1}, 15, 2},
        {"every other one kept", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 0},
        // Then 16 was written: it goes as 15 is written, and the ring stays
        // at fifteen files instead of growing.
        {"every other one kept, one past the end", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 16},
        {"all fifteen kept", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16, 0},
        {"all fifteen kept, one past the end", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 17, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= 40; ++n)
            QFile::remove(Backup(n));
        for (int n : c.present)
            Touch(Backup(n));
        std::set<QString> kept;
        for (int n : c.kept)
            kept.insert(Backup(n));
        // Files are matched by their full path, so the paths in the set must be spelled exactly as
        // the backup functions build them.
        const BackupKept isKept = [&kept](const QString& path) { return kept.count(path) > 0; };
        const BackupSlot slot =
            NextBackupSlot(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 15, isKept);
        EXPECT_EQ(slot.number, c.number);
        EXPECT_EQ(slot.next, c.next ? Backup(c.next) : QString());
        // Written: the kept files are all still there.
        const QString written = WriteNextBackup(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 15,
                                                [&](const QString& path) {
                                                    Touch(path, "new");
                                                    return true;
                                                },
                                                isKept);
        EXPECT_EQ(written, Backup(c.number));
        std::set<int> expected = c.present;
        expected.insert(c.number);
        // For next == 0 this removes nothing, as no backup has number 0.
        expected.erase(c.next);
        EXPECT_EQ(Present(), expected);
    }
}

TEST_F(FileUtilities, WriteNextBackupDeletesTheNextOnlyAfterWriting)
{
    for (int n : {1, 2, 3, 5, 6})
        Touch(Backup(n));
    std::set<int> seenDuringWrite;
    const QString written = WriteNextBackup(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 15,
                                            [&](const QString& path) {
                                                // Taken before the new file is created, so 4 is
                                                // missing from the snapshot while 5, the one to be
                                                // deleted, is still in it.
                                                seenDuringWrite = Present();
                                                Touch(path, "new");
                                                return true;
                                            });
    EXPECT_EQ(written, Backup(4));
    EXPECT_EQ(seenDuringWrite, (std::set<int>{1, 2, 3, 5, 6}));  // 5 still there while writing
    EXPECT_EQ(Present(), (std::set<int>{1, 2, 3, 4, 6}));
    QFile f(Backup(4));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
}

TEST_F(FileUtilities, FailedBackupKeepsEveryOldOne)
{
    for (int n : {1, 2, 3, 5, 6})
        Touch(Backup(n));
    // The callback leaves a half-written file 4 and reports failure. That file must be gone
    // afterwards: left in place it would occupy number 4, and the next attempt would move on to
    // another slot. The empty result tells the caller that no backup was made.
    const QString written = WriteNextBackup(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 15,
                                            [&](const QString& path) {
                                                Touch(path, "half");  // cut short
                                                return false;
                                            });
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(Present(), (std::set<int>{1, 2, 3, 5, 6}));
    // The next attempt aims at the same slot.
    EXPECT_EQ(Slot().number, 4);
}

// Saved round and round, the ring keeps at most limit - 1 files and always
// writes the lowest free number.
TEST_F(FileUtilities, RingGoesRound)
{
    // With a limit of 5 the first four saves delete nothing, as the file after the new one does
    // not exist yet. Writing 5 deletes 1, so the sixth save finds 1 free, writes it and deletes 2,
    // and so on round.
    std::vector<int> numbers;
    for (int i = 0; i < 12; ++i) {
        const QString written = WriteNextBackup(folder, QStringLiteral("pmtbaktmp"), QStringLiteral(".pmt"), 5,
                                                [&](const QString& path) {
                                                    Touch(path);
                                                    return true;
                                                });
        // The prefix "pmtbaktmp" has nine characters, so the rest of the base name is the number.
        numbers.push_back(QFileInfo(written).completeBaseName().mid(9).toInt());
        EXPECT_LE(Present().size(), 4u);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
}

}  // namespace
