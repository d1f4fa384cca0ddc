// The index-table layer: files it writes are read back by our reader and by
// mdbtools (an independent reader run during the test), damaged files are
// refused, and saves are atomic.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ado_table.h"
#include "platform/binary_file.h"
#include "platform/jet_database.h"
#include "platform/read_error.h"

using platform::OpenAdoTable;
using platform::TADOTable;
using platform::TTableAccess;
namespace jet = platform::jet;

namespace {

using Rows = std::vector<QStringList>;

// An unopenable file gives an empty array, so a missing file and an empty one look alike here;
// tests that must tell them apart use QFile::exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces the whole file, and a short write counts as failure. The QFile closes when the function
// returns, so a reader started afterwards gets the bytes from disk.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs an mdbtools program; its standard output as UTF-8, or a failure.
::testing::AssertionResult RunMdb(const QString& program, const QStringList& args, QString* out)
{
    // `out` is filled before the exit status is looked at, so it can hold partial output when the
    // result is a failure; callers go by the returned assertion.
    QProcess p;
    p.start(program, args);
    // A program that cannot be started is reported apart from one that ran and failed, because the
    // remedy is an installation and not a change in the code.
    if (!p.waitForStarted())
        return ::testing::AssertionFailure() << program.toStdString()
                                             << " is missing: scripts/install-packages.sh installs mdbtools";
    // -1 waits without a time limit; the default limit could cut off the export of the large
    // tables.
    p.waitForFinished(-1);
    *out = QString::fromUtf8(p.readAllStandardOutput());
    // The exit status is tested first because an exit code means nothing after a crash.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " failed: "
                                             << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// The rows mdb-export lists, fields split at tabs, in the file's order.
Rows ExportedRows(const QString& path, const QString& table = QStringLiteral("TukuList"))
{
    QString out;
    // -H leaves out the header line, -Q the quotes, and -d sets the tab as separator, so a plain
    // split gives back the field texts. This works as long as no test text holds a tab or a line
    // break.
    EXPECT_TRUE(RunMdb(QStringLiteral("mdb-export"), {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"),
                                                       QStringLiteral("\t"), path, table},
                       &out));
    Rows rows;
    // Skipping empty parts drops the piece after the final line break. A row with two empty fields
    // still holds its tab and is not lost, and "ABC" followed by a tab splits into "ABC" and an
    // empty field.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

// The same export without -H, so the first output line holds the column names in file order. That
// line is present even for a table with no rows.
QStringList ExportedHeader(const QString& path)
{
    QString out;
    EXPECT_TRUE(RunMdb(QStringLiteral("mdb-export"), {QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\t"),
                                                       path, QStringLiteral("TukuList")},
                       &out));
    return out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
}

// -1 prints one table name to a line. System tables such as MSysObjects are left out by default,
// so a new index file must give just one name.
QStringList UserTables(const QString& path)
{
    QString out;
    EXPECT_TRUE(RunMdb(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}, &out));
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Our reader's view of the two library columns.
Rows OurRows(const QString& path)
{
    Rows rows;
    // Opened read-only so that looking at the file cannot alter what a test compares next.
    const std::unique_ptr<TADOTable> t = OpenAdoTable(path, QStringLiteral("TukuList"), QString(), TTableAccess::ReadOnly);
    // The ASSERT macros need a function returning void, so the failure is recorded with EXPECT and
    // the null table is then left by a plain return.
    EXPECT_TRUE(t != nullptr);
    if (!t)
        return rows;
    for (int r = 0; r < t->RowCount(); ++r)
        rows.push_back({t->Field(r, QStringLiteral("TukuName")), t->Field(r, QStringLiteral("Tukufile"))});
    return rows;
}

// Builds texts of an exact length for the column limits; a count of zero or less gives an empty
// string.
QString Repeat(const QString& piece, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

// GoogleTest makes a new fixture object for each test, so each one works in its own temporary
// directory, which is removed with `dir_`. SetUp only forms the path: a test must create the file
// itself before it opens it.
class AdoTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("TukuList.mdb"));
    }

    // Gives nullptr when the file is refused, so callers assert on the result before using it.
    // Read-write is the default because most edits need it; tests of refusals try both kinds of
    // access.
    std::unique_ptr<TADOTable> Open(TTableAccess access = TTableAccess::ReadWrite)
    {
        return OpenAdoTable(path_, QStringLiteral("TukuList"), QString(), access);
    }

    QTemporaryDir dir_;
    QString path_;
};

// --- The generator and the independent reader ------------------------------------

TEST_F(AdoTableTest, GeneratedIndexFileIsAnEmptyTukuListTableForBothReaders)
{
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    EXPECT_EQ(UserTables(path_), QStringList{QStringLiteral("TukuList")});
    EXPECT_EQ(ExportedHeader(path_), (QStringList{QStringLiteral("TukuName"), QStringLiteral("Tukufile")}));
    EXPECT_TRUE(ExportedRows(path_).empty());
    QString schema;
    ASSERT_TRUE(RunMdb(QStringLiteral("mdb-schema"), {path_}, &schema));
    // mdb-schema states the width in characters. The column definition stores it in bytes, two for
    // each character, so this also checks that conversion.
    EXPECT_TRUE(schema.contains(QStringLiteral("[TukuName]\t\t\tText (255)"))) << schema.toStdString();

    const std::unique_ptr<TADOTable> t = Open(TTableAccess::ReadOnly);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ColumnNames(), (QStringList{QStringLiteral("TukuName"), QStringLiteral("Tukufile")}));
    EXPECT_EQ(t->RowCount(), 0);
    EXPECT_TRUE(t->ReadOnly());
}

// One editing step on the table, then what both readers must list.
struct EditStep {
    // Shown by SCOPED_TRACE, so a failure names the step it happened in.
    const char* what;
    // Receives a freshly opened table and changes it in memory only; the loop that runs the steps
    // does the Post.
    std::function<void(TADOTable&)> edit;
    Rows expected;
};

// The steps form a chain through the file: each opens what the step before it posted, so their
// order matters and a failed step usually makes the later ones fail too. Both readers are compared
// with one list, which catches a file that only our own reader understands.
TEST_F(AdoTableTest, EveryPostedEditListsTheSameRowsInOrderThroughMdbtools)
{
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    const QString tree = QString::fromUtf8("树木");
    const QString gate = QString::fromUtf8("工地大门一号");  // U+4E00: a zero low byte
    const QString office = QString::fromUtf8("Café 办公室");  // one-byte and two-byte runs mixed
    const std::vector<EditStep> steps = {
        {"append three",
         [&](TADOTable& t) {
             EXPECT_EQ(t.AppendRow({{QStringLiteral("TukuName"), tree}, {QStringLiteral("Tukufile"), QStringLiteral("Tuku1.htk")}}), 0);
             EXPECT_EQ(t.AppendRow({{QStringLiteral("TukuName"), gate}, {QStringLiteral("Tukufile"), QStringLiteral("Tuku2.htk")}}), 1);
             // The fields are given in the opposite order to the columns, so they must be matched
             // by name and not by position.
             EXPECT_EQ(t.AppendRow({{QStringLiteral("Tukufile"), QStringLiteral("Tuku3.htk")}, {QStringLiteral("TukuName"), office}}), 2);
         },
         {{tree, "Tuku1.htk"}, {gate, "Tuku2.htk"}, {office, "Tuku3.htk"}}},
        {"rename the middle row in place",
         [&](TADOTable& t) { EXPECT_TRUE(t.SetField(1, QStringLiteral("TukuName"), QStringLiteral("Site gate"))); },
         {{tree, "Tuku1.htk"}, {"Site gate", "Tuku2.htk"}, {office, "Tuku3.htk"}}},
        {"delete the first row",
         [&](TADOTable& t) { EXPECT_TRUE(t.DeleteRow(0)); },
         {{"Site gate", "Tuku2.htk"}, {office, "Tuku3.htk"}}},
        {"append after a delete, set a field to empty",
         [&](TADOTable& t) {
             // Two rows are left after the delete, so the new row gets index 2: indexes are
             // positions in the present list and are not kept for deleted rows.
             EXPECT_EQ(t.AppendRow({{QStringLiteral("TukuName"), QStringLiteral("ABC")}}), 2);
             EXPECT_TRUE(t.SetField(2, QStringLiteral("Tukufile"), QString()));
         },
         {{"Site gate", "Tuku2.htk"}, {office, "Tuku3.htk"}, {"ABC", ""}}},
        {"delete every row",
         [&](TADOTable& t) {
             // Deleting from the end leaves the positions of the remaining rows as they are, and
             // the count is asked anew on each turn.
             while (t.RowCount() > 0)
                 EXPECT_TRUE(t.DeleteRow(t.RowCount() - 1));
         },
         {}},
    };
    for (const EditStep& step : steps) {
        SCOPED_TRACE(step.what);
        std::unique_ptr<TADOTable> t = Open();
        ASSERT_TRUE(t);
        step.edit(*t);
        // The table object is still open when the file is read below, so Post itself must have
        // finished the file, not the destructor.
        ASSERT_TRUE(t->Post());
        EXPECT_EQ(ExportedRows(path_), step.expected);
        EXPECT_EQ(OurRows(path_), step.expected);
    }
}

// Row counts that need one page, several pages, and more data pages than
// an inline usage map covers (long two-byte names, three rows a page).
TEST_F(AdoTableTest, ManyRowsSpanDataPagesAndReadBackInOrder)
{
    struct Case {
        int rows;
        int nameChars;
        // A lower bound, not the exact size, so that a somewhat different packing of rows does not
        // fail the test.
        qint64 minimumPages;
    };
    // One row needs six pages, 0 to 5, with the data on page 5. In the last case a row holds two
    // texts of 255 two-byte characters, 1020 bytes, so three fit a page of 4096: 1500 rows take
    // about 500 data pages, above the floor of 480.
    const Case cases[] = {{1, 3, 6}, {400, 20, 8}, {1500, 255, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Runs on the same path for each case and must replace the previous file; AppendRow
        // returning 0 for the first row below shows that the table is empty again.
        ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
        Rows expected;
        {
            // The block destroys the table before the file is measured and read.
            std::unique_ptr<TADOTable> t = Open();
            ASSERT_TRUE(t);
            for (int i = 0; i < c.rows; ++i) {
                const QString number = QString::number(i);
                // The number is padded in front to exactly `nameChars` characters, so rows have
                // equal text lengths and still differ. For row 42 and 20 characters this gives 18
                // ideographs and "42". `nameChars` must be no smaller than the number of digits,
                // at most four here.
                const QString name = Repeat(QString::fromUtf8("图"), c.nameChars - int(number.size())) + number;
                const QString file = Repeat(QString::fromUtf8("文"), c.nameChars - int(number.size())) + number;
                ASSERT_EQ(t->AppendRow({{QStringLiteral("TukuName"), name}, {QStringLiteral("Tukufile"), file}}), i);
                expected.push_back({name, file});
            }
            ASSERT_TRUE(t->Post());
        }
        EXPECT_GE(QFile(path_).size() / jet::kPageSize, c.minimumPages);
        // A file that is not a whole number of pages would mean a page was written short.
        EXPECT_EQ(QFile(path_).size() % jet::kPageSize, 0);
        EXPECT_EQ(ExportedRows(path_), expected);
        EXPECT_EQ(OurRows(path_), expected);
    }
}

// --- Refusals of the table ------------------------------------------------------

TEST_F(AdoTableTest, EditsThatCannotBeStoredAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    std::unique_ptr<TADOTable> t = Open();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("a")}}), 0);
    // 255 characters is the longest text the column takes and 256 is the shortest it must refuse,
    // so the pair tests both sides of the limit.
    const QString longest = Repeat(QStringLiteral("x"), 255);
    const QString tooLong = Repeat(QString::fromUtf8("中"), 256);
    // Text beginning U+FEFF must be stored compressed, which U+4E00 forbids.
    const QString unstorable = QString(QChar(0xFEFF)) + QString::fromUtf8("一");

    EXPECT_TRUE(t->SetField(0, QStringLiteral("tukuname"), longest)) << "column names ignore case";
    EXPECT_FALSE(t->SetField(0, QStringLiteral("TukuName"), tooLong));
    EXPECT_FALSE(t->SetField(0, QStringLiteral("TukuName"), unstorable));
    EXPECT_FALSE(t->SetField(0, QStringLiteral("NoSuchColumn"), QStringLiteral("b")));
    EXPECT_FALSE(t->SetField(1, QStringLiteral("TukuName"), QStringLiteral("b")));
    EXPECT_FALSE(t->SetField(-1, QStringLiteral("TukuName"), QStringLiteral("b")));
    // One unknown column refuses the whole row: the known field is not stored either, which the
    // row count of 1 below confirms.
    EXPECT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("b")}, {QStringLiteral("Other"), QStringLiteral("c")}}), -1);
    EXPECT_EQ(t->AppendRow({{QStringLiteral("Tukufile"), tooLong}}), -1);
    EXPECT_FALSE(t->DeleteRow(1));
    EXPECT_FALSE(t->DeleteRow(-1));
    EXPECT_EQ(t->RowCount(), 1);
    // The text set before the refusals is still there, so a refused SetField neither clears nor
    // shortens the old value.
    EXPECT_EQ(t->Field(0, QStringLiteral("TukuName")), longest);
    // Reading is lenient where writing is not: an unknown column or a row out of range gives an
    // empty string and no error.
    EXPECT_EQ(t->Field(0, QStringLiteral("NoSuchColumn")), QString());
    EXPECT_EQ(t->Field(5, QStringLiteral("TukuName")), QString());
    // Posting after the refusals shows that none of them left something behind in memory that
    // would reach the file.
    ASSERT_TRUE(t->Post());
    EXPECT_EQ(ExportedRows(path_), (Rows{{longest, ""}}));
}

TEST_F(AdoTableTest, AReadOnlyTableRefusesEveryChangeAndNeverWrites)
{
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    {
        std::unique_ptr<TADOTable> t = Open();
        ASSERT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("a")}}), 0);
        ASSERT_TRUE(t->Post());
    }
    const QByteArray before = ReadAll(path_);
    // Made after the file has been prepared, so that it records the opening under test and not the
    // earlier ones.
    platform::ScopedFileOpenRecorder opens;
    std::unique_ptr<TADOTable> t = Open(TTableAccess::ReadOnly);
    ASSERT_TRUE(t);
    // Asserted, not just expected, because the next line takes element 0.
    ASSERT_EQ(opens.Opens().size(), 1u);
    EXPECT_EQ(opens.Opens()[0].second, QIODevice::ReadOnly);
    EXPECT_TRUE(t->ReadOnly());
    EXPECT_FALSE(t->SetField(0, QStringLiteral("TukuName"), QStringLiteral("b")));
    EXPECT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("b")}}), -1);
    EXPECT_FALSE(t->DeleteRow(0));
    // Post fails on a read-only table even with nothing to save, while on a writable table without
    // changes it succeeds.
    EXPECT_FALSE(t->Post());
    EXPECT_EQ(t->RowCount(), 1);
    EXPECT_EQ(ReadAll(path_), before);
}

TEST_F(AdoTableTest, AFailedPostLeavesTheFileAndKeepsTheChangesForALaterPost)
{
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    const QByteArray before = ReadAll(path_);
    std::unique_ptr<TADOTable> t = Open();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("kept")}}), 0);
    // The steps run in the order a save goes through them, so each failure comes at a later point,
    // and the old content must survive even when the new bytes have been written but not
    // committed.
    for (const platform::AtomicWriteStep step :
         {platform::AtomicWriteStep::Open, platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Commit}) {
        // The failure lasts for one turn of the loop. The last one is gone before the final Post,
        // which must succeed with the same table object.
        platform::ScopedAtomicWriteFailure failure(step);
        EXPECT_FALSE(t->Post());
        // A count of one shows that Post reached this step and failed there; if it had failed
        // earlier for another reason, the count would be zero.
        EXPECT_EQ(failure.Failures(), 1);
        EXPECT_EQ(ReadAll(path_), before);
    }
    // The three failed saves must not leave a temporary file beside the index.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("TukuList.mdb")});
    ASSERT_TRUE(t->Post());
    EXPECT_EQ(ExportedRows(path_), (Rows{{"kept", ""}}));
}

TEST_F(AdoTableTest, APostWithoutChangesLeavesTheFileByteForByte)
{
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    // Bytes of our own in an unused part of page 0 would not survive a rewrite.
    QByteArray bytes = ReadAll(path_);
    bytes[jet::kPageSize - 1] = 0x5A;
    ASSERT_TRUE(WriteAll(path_, bytes));
    // Opened read-write, since a read-only table could not write in any case and would prove
    // nothing.
    std::unique_ptr<TADOTable> t = Open();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Post());
    EXPECT_EQ(ReadAll(path_), bytes);
}

TEST_F(AdoTableTest, CreatingTheIndexFileFailsCleanlyWhenTheWriteFails)
{
    // Covers the creation of the file, where no earlier content exists: a failed write must leave
    // no file at all, not an empty or partial one.
    platform::ScopedAtomicWriteFailure failure(platform::AtomicWriteStep::Write);
    EXPECT_FALSE(platform::CreateLibraryIndexFile(path_));
    EXPECT_FALSE(QFile::exists(path_));
}

// --- Files laid out as the format allows -------------------------------------------

// Page numbers of a small file our writer lays out.
constexpr int kMapsPage = 1;
// Page 0 is the file header, pages 2 and 3 hold the definition and the rows of the catalogue, and
// the table's own definition follows on page 4.
constexpr int kTablePage = 4;
// Holds only when the definition fits one page and no row has a long value. In the test of shared
// long values that value takes page 5 and the rows move to page 6.
constexpr int kFirstDataPage = 5;

// `at` counts from the start of the file, not of a page, and there is no range check: both bytes
// must lie inside the array. The value need not be aligned.
std::uint16_t Get16(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

// Writing through the non-const data() detaches the array first, so damaging a copy leaves the
// good bytes it was copied from unchanged. Like Get16 it relies on the caller for the range.
void Set16(QByteArray& b, qint64 at, std::uint16_t v)
{
    qToLittleEndian(v, b.data() + at);
}

void Set32(QByteArray& b, qint64 at, std::uint32_t v)
{
    qToLittleEndian(v, b.data() + at);
}

// Where row `row` of a data page starts (its offset entry).
qint64 RowSlot(int page, int row)
{
    // The entries follow a 14-byte page header whose last two bytes are the row count. Page 5, row
    // 1 gives 5 * 4096 + 14 + 2 = 20496. Rows are stacked downwards from the page end, so row 0
    // ends with the page and any later row ends where the row before it starts. The two top bits
    // of an entry are flags: 0x8000 marks a deleted row, 0x4000 a moved one.
    return qint64(page) * jet::kPageSize + 14 + 2 * row;
}

// A small table whose rows all fit the first data page. The first name takes 4 bytes as stored, a
// fact that several of the damage cases depend on.
jet::JetTable ThreeRowTable()
{
    jet::JetTable t = jet::LibraryIndexTable();
    const char* rows[][2] = {{"树木", "Tuku1.htk"}, {"Site gate", "Tuku2.htk"}, {"办公室", "Tuku3.htk"}};
    for (const auto& r : rows) {
        // EmptyRow makes one cell for each column the table has at that moment, so columns must be
        // added before rows are made. Text columns use the cell's text member and other kinds its
        // raw bytes.
        jet::JetRow row = jet::EmptyRow(t);
        row[0] = {false, QString::fromUtf8(r[0]), {}};
        row[1] = {false, QString::fromUtf8(r[1]), {}};
        t.rows.push_back(row);
    }
    return t;
}

// A table definition too long for one page continues on further pages.
TEST_F(AdoTableTest, ATableOfManyColumnsIsDefinedOverSeveralPages)
{
    jet::JetTable t = jet::LibraryIndexTable();
    for (int i = 0; i < 150; ++i) {
        jet::JetColumn c = t.columns[1];
        // The number is padded to three digits, so each name has 25 characters, or 50 bytes. With
        // a 25-byte column entry and a 2-byte name length that is 77 bytes a column, and 150 of
        // them need 11550 bytes, several pages of 4096.
        c.name = QStringLiteral("AdditionalColumnNumber%1").arg(i, 3, 10, QLatin1Char('0'));
        c.length = 20;
        t.columns.push_back(c);
    }
    jet::JetRow row = jet::EmptyRow(t);
    row[0] = {false, QStringLiteral("wide"), {}};
    // Two library columns and 150 added ones make 152, so 151 is the last index. Its name ends in
    // 149, because the added columns are numbered from 0 after the first two.
    row[151] = {false, QStringLiteral("last"), {}};
    t.rows.push_back(row);
    const QByteArray bytes = jet::WriteDatabase(t);
    ASSERT_FALSE(bytes.isEmpty());
    // Offset 4 of a definition page holds the number of the page that continues it, or 0 at the
    // end. The low 16 bits are enough for a file this small.
    EXPECT_NE(Get16(bytes, kTablePage * jet::kPageSize + 4), 0) << "the definition continues";
    ASSERT_TRUE(WriteAll(path_, bytes));
    EXPECT_EQ(jet::ReadTable(bytes, QStringLiteral("TukuList")), t);
    const Rows exported = ExportedRows(path_);
    ASSERT_EQ(exported.size(), 1u);
    ASSERT_EQ(exported[0].size(), 152);
    EXPECT_EQ(exported[0][0], QStringLiteral("wide"));
    EXPECT_EQ(exported[0][151], QStringLiteral("last"));
    EXPECT_EQ(ExportedHeader(path_).value(151), QStringLiteral("AdditionalColumnNumber149"));
}

TEST_F(AdoTableTest, ADeletedRowIsSkippedByBothReadersAndDroppedByTheNextPost)
{
    QByteArray bytes = jet::WriteDatabase(ThreeRowTable());
    // Only the flag bit is added. The offset below it stays valid, because the next row still
    // needs it to find its own end.
    Set16(bytes, RowSlot(kFirstDataPage, 1), Get16(bytes, RowSlot(kFirstDataPage, 1)) | 0x8000);
    ASSERT_TRUE(WriteAll(path_, bytes));
    const Rows kept = {{QString::fromUtf8("树木"), "Tuku1.htk"}, {QString::fromUtf8("办公室"), "Tuku3.htk"}};
    EXPECT_EQ(OurRows(path_), kept);
    // Debian's mdbtools 1.0 takes the flag bits the other way round (0x8000
    // as a moved row, 0x4000 as deleted) and still lists the row, so our
    // writer never leaves a deleted row behind: after a Post both agree.

    std::unique_ptr<TADOTable> t = Open();
    ASSERT_TRUE(t);
    // The deleted row is not counted when the file is read, so the two rows left have indexes 0
    // and 1 and the new one gets 2.
    EXPECT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("new")}}), 2);
    ASSERT_TRUE(t->Post());
    Rows after = kept;
    after.push_back({"new", ""});
    EXPECT_EQ(ExportedRows(path_), after);
    EXPECT_EQ(OurRows(path_), after);
}

// The last row of a page moved to a new page, its place holding a pointer:
// the reader lists it where it was, and the moved copy (flagged deleted) once.
TEST_F(AdoTableTest, AMovedRowIsReadThroughItsPointerInItsOwnPlace)
{
    QByteArray bytes = jet::WriteDatabase(ThreeRowTable());
    const qint64 page = qint64(kFirstDataPage) * jet::kPageSize;
    // Row 2 is the lowest on the page: its bytes run from its own offset up to the offset of row
    // 1, which is read next as the end.
    const int movedStart = Get16(bytes, RowSlot(kFirstDataPage, 2));
    const int movedEnd = Get16(bytes, RowSlot(kFirstDataPage, 1));
    const QByteArray moved = bytes.mid(page + movedStart, movedEnd - movedStart);
    // The page is added at the end of the file, so its number is the present page count: 6 for
    // this file of pages 0 to 5.
    const std::uint32_t newPage = std::uint32_t(bytes.size() / jet::kPageSize);

    QByteArray extra(jet::kPageSize, '\0');
    // Builds a data page by hand: type byte 1, the owning table's definition page at offset 4 and
    // a row count of 1 at offset 12.
    extra[0] = 0x01;
    extra[1] = 0x01;
    Set32(extra, 4, kTablePage);
    Set16(extra, 12, 1);
    // The copy lies against the page end and carries both flags. The deleted flag keeps a scan of
    // the page from listing it, so it can be reached only through the pointer.
    Set16(extra, 14, std::uint16_t((jet::kPageSize - moved.size()) | 0xC000));
    // Replaces as many bytes as it inserts, so the page keeps its size.
    extra.replace(jet::kPageSize - moved.size(), moved.size(), moved);
    bytes.append(extra);
    // The old place shrinks to its last four bytes. The row must still end at `movedEnd`, so only
    // its start changes, to four bytes before that.
    Set16(bytes, RowSlot(kFirstDataPage, 2), std::uint16_t((movedEnd - 4) | 0x4000));
    // A pointer holds the page number in its upper 24 bits and the row in the low 8. Page 6, row 0
    // is 0x600.
    Set32(bytes, page + movedEnd - 4, newPage << 8);
    ASSERT_TRUE(WriteAll(path_, bytes));

    EXPECT_EQ(OurRows(path_), (Rows{{QString::fromUtf8("树木"), "Tuku1.htk"},
                                    {"Site gate", "Tuku2.htk"},
                                    {QString::fromUtf8("办公室"), "Tuku3.htk"}}));
}

// Copies the UTF-16 units in the machine's byte order, which equals the stored order on a
// little-endian machine. The size counts bytes, two for each unit, and no terminator is included.
QByteArray Utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A table with columns of other kinds beside the two text columns: an
// autonumber, a boolean, a double, a memo (short in its row, long on its own
// pages) and a text column stored without compression.
jet::JetTable MixedTable(const QString& longNote)
{
    jet::JetTable t = jet::LibraryIndexTable();
    const auto column = [](const char* name, std::uint8_t type, std::uint8_t flags, std::uint16_t length,
                           std::uint8_t miscFlags = 0) {
        jet::JetColumn c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.flags = flags;
        c.length = length;
        c.miscFlags = miscFlags;
        return c;
    };
    // Put in front, so the library columns move to cells 1 and 2. Code that took them by position
    // instead of by name would now fail.
    t.columns.insert(t.columns.begin(), column("ID", jet::kLongInt, jet::kColumnFixed | jet::kColumnAutoLong, 4));
    // The length is 0 because Jet keeps a boolean as a bit in the row's null bitmap and not among
    // the row's data.
    t.columns.push_back(column("Done", jet::kBool, jet::kColumnFixed, 0));
    t.columns.push_back(column("Scale", jet::kDouble, jet::kColumnFixed | jet::kColumnNullable, 8));
    t.columns.push_back(column("Note", jet::kMemo, jet::kColumnNullable, 0));
    // The length is in bytes and this column is stored without compression, so 20 allows 10
    // characters.
    t.columns.push_back(column("Plain", jet::kText, jet::kColumnNullable, 20));
    // Equals the highest ID among the rows, so the next appended row must get 8.
    t.lastAutoNumber = 7;
    // Reads `t` by reference through EmptyRow, so it may be called only after the last column has
    // been added.
    const auto row = [&](std::uint32_t id, const char* name, bool done, const char* scaleHex, const QString& note) {
        jet::JetRow r = jet::EmptyRow(t);
        r[0] = {false, {}, QByteArray(4, '\0')};
        qToLittleEndian(id, r[0].raw.data());
        r[1] = {false, QString::fromUtf8(name), {}};
        r[2] = {false, QStringLiteral("%1.htk").arg(id), {}};
        r[3] = {false, {}, QByteArray(1, done ? 1 : 0)};
        // The hex is the double as it lies in the file, lowest byte first; mdb-export shows the
        // two values used below as 1.5 and 2.5.
        r[4] = {false, {}, QByteArray::fromHex(scaleHex)};
        r[5] = {false, {}, Utf16(note)};
        r[6] = {false, QStringLiteral("abc"), {}};
        return r;
    };
    t.rows.push_back(row(3, "树木", true, "000000000000f83f", QStringLiteral("short note")));
    t.rows.push_back(row(7, "Gate", false, "0000000000000440", longNote));
    return t;
}

TEST_F(AdoTableTest, OtherColumnsAreReadAndKeptWhenTheTextColumnsChange)
{
    const QString longNote = Repeat(QStringLiteral("memo "), 1200);  // 12000 bytes: long value pages
    ASSERT_TRUE(WriteAll(path_, jet::WriteDatabase(MixedTable(longNote))));
    const QStringList all = {"ID", "TukuName", "Tukufile", "Done", "Scale", "Note", "Plain"};
    const Rows written = {{"3", QString::fromUtf8("树木"), "3.htk", "1", "1.5", "short note", "abc"},
                          {"7", "Gate", "7.htk", "0", "2.5", longNote, "abc"}};
    // Checks the starting file with mdbtools before any edit, so a later difference can be laid to
    // the edit and not to the writer's first layout.
    EXPECT_EQ(ExportedRows(path_), written);

    std::unique_ptr<TADOTable> t = Open();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ColumnNames(), all);
    EXPECT_EQ(t->Field(0, QStringLiteral("Note")), QString()) << "only text columns give text";
    EXPECT_FALSE(t->SetField(0, QStringLiteral("Scale"), QStringLiteral("2")));
    EXPECT_EQ(t->Field(1, QStringLiteral("Plain")), QStringLiteral("abc"));
    // 11 characters need 22 bytes and the column holds 20; the next line fills it exactly with 10.
    EXPECT_FALSE(t->SetField(1, QStringLiteral("Plain"), Repeat(QStringLiteral("p"), 11)));
    EXPECT_TRUE(t->SetField(1, QStringLiteral("Plain"), Repeat(QStringLiteral("p"), 10)));
    EXPECT_TRUE(t->SetField(0, QStringLiteral("TukuName"), QStringLiteral("Tree")));
    EXPECT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("new")}}), 2);
    ASSERT_TRUE(t->Post());

    // The appended row gets the next autonumber, 8, though the caller never named that column. Its
    // boolean reads as 0 and its other unset columns are empty.
    const Rows after = {{"3", "Tree", "3.htk", "1", "1.5", "short note", "abc"},
                        {"7", "Gate", "7.htk", "0", "2.5", longNote, Repeat(QStringLiteral("p"), 10)},
                        {"8", "new", "", "0", "", "", ""}};
    EXPECT_EQ(ExportedRows(path_), after);
    const jet::JetTable again = jet::ReadTable(ReadAll(path_), QStringLiteral("TukuList"));
    EXPECT_EQ(again.lastAutoNumber, 8u);
    // Compared as raw bytes, because the table class gives no text for a memo: the long value must
    // survive a rewrite caused by edits to other columns.
    EXPECT_EQ(again.rows[1][5].raw, Utf16(longNote));
    EXPECT_EQ(again.columns, MixedTable(longNote).columns);
}

// --- Damaged files ----------------------------------------------------------------

struct Damage {
    const char* what;
    std::function<void(QByteArray&)> damage;
};

// Each case changes a fresh copy of one good file in a single respect, so the refusal can be
// traced to that change. A new check in the reader should get a case of its own here.
TEST_F(AdoTableTest, DamagedFilesGiveNoTable)
{
    const QByteArray good = jet::WriteDatabase(ThreeRowTable());
    // Offsets within the definition page: 43 is the count of variable columns, 45 of columns, 51
    // of indexes, and 55 points to the usage map. Column entries of 25 bytes start at 63, with the
    // column number at 5, the flags at 15 and the length at 23. The names follow the last entry,
    // so with two columns the first name's length is at 63 + 50 = 113.
    const qint64 P = jet::kPageSize;
    // The end of row 0 is read backwards: one byte of null bitmap, two of variable column count,
    // then the variable offsets, the first column's nearest the end. Text starts at 2 and the
    // first name takes 4 bytes, so the second offset is 6. Setting it to 5 leaves a name of 3
    // bytes, which is odd, and setting the first one to 40 puts it past the second.
    const qint64 row0 = kFirstDataPage * P + Get16(good, RowSlot(kFirstDataPage, 0));  // ends at the page end
    // Some values hit a limit closely: a row start of 16 lies inside the offset entries, which for
    // three rows reach to 20. In the usage map five bytes come before the bits, so byte 7 of the
    // bits stands for pages 56 to 63 of a file with six. The masked header is changed by XOR,
    // which alters the value whatever the mask is.
    const std::vector<Damage> cases = {
        {"empty file", [](QByteArray& b) { b.clear(); }},
        {"only two pages", [&](QByteArray& b) { b.truncate(2 * P); }},
        {"first page of another type", [](QByteArray& b) { b[0] = 0x01; }},
        {"an older format version", [](QByteArray& b) { b[0x14] = 0x00; }},
        {"an encryption key in the masked header", [](QByteArray& b) { b[0x3E] = char(b[0x3E] ^ 0x01); }},
        {"catalogue definition page of another type", [&](QByteArray& b) { b[2 * P] = 0x01; }},
        {"no columns", [&](QByteArray& b) { Set16(b, kTablePage * P + 45, 0); }},
        {"more columns than a table may have", [&](QByteArray& b) { Set16(b, kTablePage * P + 45, 300); }},
        {"more variable columns than columns", [&](QByteArray& b) { Set16(b, kTablePage * P + 43, 3); }},
        {"an index count beyond the page", [&](QByteArray& b) { Set32(b, kTablePage * P + 51, 0x7FFFFFFF); }},
        {"a column name longer than its page", [&](QByteArray& b) { Set16(b, kTablePage * P + 63 + 2 * 25, 0xFFF0); }},
        {"two columns with one number", [&](QByteArray& b) { Set16(b, kTablePage * P + 63 + 25 + 5, 0); }},
        {"a text column marked fixed", [&](QByteArray& b) { b[kTablePage * P + 63 + 15] = 0x03; }},
        {"definition pages in a loop", [&](QByteArray& b) { Set32(b, kTablePage * P + 4, kTablePage); }},
        {"definition continued beyond the file", [&](QByteArray& b) { Set32(b, kTablePage * P + 4, 999); }},
        {"usage map on a page beyond the file", [&](QByteArray& b) { Set32(b, kTablePage * P + 55, 999u << 8); }},
        {"usage map on a row beyond its page", [&](QByteArray& b) { Set32(b, kTablePage * P + 55, (kMapsPage << 8) | 60); }},
        {"usage map of an unknown kind",
         [&](QByteArray& b) { b[kMapsPage * P + Get16(b, RowSlot(kMapsPage, 3))] = 0x07; }},
        {"usage map marking pages beyond the file",
         [&](QByteArray& b) { b[kMapsPage * P + Get16(b, RowSlot(kMapsPage, 3)) + 5 + 7] = char(0xFF); }},
        {"a row count beyond the page", [&](QByteArray& b) { Set16(b, kFirstDataPage * P + 12, 0xFFFF); }},
        {"row offsets out of order", [&](QByteArray& b) { Set16(b, RowSlot(kFirstDataPage, 1), 4095); }},
        {"a row starting inside the offsets", [&](QByteArray& b) { Set16(b, RowSlot(kFirstDataPage, 2), 16); }},
        {"a variable column count beyond the row", [&](QByteArray& b) { Set16(b, (kFirstDataPage + 1) * P - 3, 0x7FFF); }},
        {"variable offsets out of order", [&](QByteArray& b) { Set16(b, (kFirstDataPage + 1) * P - 5, 40); }},
        {"text of an odd number of bytes", [&](QByteArray& b) { Set16(b, (kFirstDataPage + 1) * P - 7, 5); }},
        {"text longer than its column", [&](QByteArray& b) { Set16(b, kTablePage * P + 63 + 23, 2); }},
        {"a moved row pointing beyond the file",
         [&](QByteArray& b) { Set16(b, RowSlot(kFirstDataPage, 0), std::uint16_t((row0 - kFirstDataPage * P) | 0x4000)); }},
        {"no table of that name", [&](QByteArray& b) { b.replace(QByteArray("TukuList"), QByteArray("TukuLisx")); }},
        {"catalogue naming a page that is no table definition",
         [&](QByteArray& b) { b.replace(QByteArray::fromHex("04000000") + QByteArray::fromHex("010000"),
                                        QByteArray::fromHex("01000000") + QByteArray::fromHex("010000")); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.damage(bytes);
        // A replace that finds nothing, or a value that was already there, would leave the good
        // file and make the case meaningless.
        ASSERT_NE(bytes, good);
        ASSERT_TRUE(WriteAll(path_, bytes));
        EXPECT_EQ(Open(TTableAccess::ReadOnly), nullptr);
        EXPECT_EQ(Open(TTableAccess::ReadWrite), nullptr);
        // The page reader reports damage by throwing, while OpenAdoTable, tested just above, turns
        // the same damage into nullptr.
        EXPECT_THROW(jet::ReadTable(bytes, QStringLiteral("TukuList")), platform::ReadError);
    }
}

// Rows that all name one long value would read it once each: a few pages
// could then ask for far more memory than the file holds.
TEST(JetDamage, LongValuesSharedByManyRowsAreRefusedBeyondTheFileSize)
{
    jet::JetTable t = jet::LibraryIndexTable();
    jet::JetColumn note;
    note.name = QStringLiteral("Note");
    note.type = jet::kMemo;
    t.columns.push_back(note);
    for (int i = 0; i < 100; ++i) {
        jet::JetRow row = jet::EmptyRow(t);
        row[0] = {false, QStringLiteral("n%1").arg(i), {}};
        // The first row's 2000 bytes go to a page of their own, and the two bytes of the other
        // rows stay in the row. Tukufile is left unset in all of them, which the offset arithmetic
        // below relies on.
        row[2] = {false, {}, i == 0 ? QByteArray(2000, 'v') : QByteArray("ab")};
        t.rows.push_back(row);
    }
    QByteArray bytes = jet::WriteDatabase(t);
    constexpr int kLongValuePage = 5;
    constexpr int kDataPage = 6;
    // Confirms the two page numbers above: pages 0 to 4 as usual, one page of long values and one
    // that holds all 100 rows.
    ASSERT_EQ(bytes.size(), 7 * jet::kPageSize);
    ASSERT_EQ(jet::ReadTable(bytes, QStringLiteral("TukuList")), t);
    const qint64 page = qint64(kDataPage) * jet::kPageSize;
    // Starts at row 1 because row 0 already uses the long value, and because the end of a row is
    // found from the row before it.
    for (int r = 1; r < 100; ++r) {
        const qint64 start = page + Get16(bytes, RowSlot(kDataPage, r));
        const qint64 end = page + Get16(bytes, RowSlot(kDataPage, r - 1));
        // The entry 7 bytes before the end belongs to the second variable column, Tukufile. That
        // column is empty here, so the memo after it starts at the same position.
        const qint64 ref = start + Get16(bytes, end - 7);  // the memo's offset in the row
        // A memo's place begins with its length and then the page and row of its value. Both are
        // overwritten in place, so the row keeps its size: page 5, row 0 is written as 0x500.
        Set32(bytes, ref, 2000);
        Set32(bytes, ref + 4, std::uint32_t(kLongValuePage) << 8);
    }
    // 100 rows of 2000 bytes ask for 200000 bytes, while the file has 7 * 4096 = 28672.
    EXPECT_THROW(jet::ReadTable(bytes, QStringLiteral("TukuList")), platform::ReadError);
    // A few such rows still fit the file and read.
    Set16(bytes, page + 12, 5);
    // The row count has been cut to 5, so the request is 10000 bytes and stays within the file
    // size. Row 4, which was written with two bytes, now reads the shared 2000.
    const jet::JetTable few = jet::ReadTable(bytes, QStringLiteral("TukuList"));
    ASSERT_EQ(few.rows.size(), 5u);
    EXPECT_EQ(few.rows[4][2].raw, QByteArray(2000, 'v'));
}

// Only the catalogue's name, type and page columns are read: a property
// value of the table's catalogue row that does not read does not matter.
TEST(JetDamage, TheCatalogueIsReadOnlyForTheColumnsThatFindATable)
{
    QByteArray bytes = jet::WriteDatabase(ThreeRowTable());
    constexpr int kCatalogueData = 3;
    // The start of row 1 is the end of row 2, so the byte before it is the last one of row 2's
    // null bitmap, where a set bit means that a value is present.
    const qint64 rowEnd = qint64(kCatalogueData) * jet::kPageSize + Get16(bytes, RowSlot(kCatalogueData, 1));
    bytes[rowEnd - 1] = char(bytes[rowEnd - 1] | 0x20);  // "LvProp" present, zero bytes long
    EXPECT_EQ(jet::ReadTable(bytes, QStringLiteral("TukuList")), ThreeRowTable());
    // Reading the catalogue itself as a table takes in all its columns, so the same byte is now
    // refused. This also proves that the change above did damage something.
    EXPECT_THROW(jet::ReadTable(bytes, QStringLiteral("MSysObjects")), platform::ReadError);
}

TEST_F(AdoTableTest, MissingFilesFoldersAndUnknownTablesGiveNoTable)
{
    EXPECT_EQ(Open(TTableAccess::ReadOnly), nullptr);
    EXPECT_EQ(Open(TTableAccess::ReadWrite), nullptr);
    EXPECT_FALSE(QFile::exists(path_)) << "opening read-write must not create the file";
    EXPECT_EQ(OpenAdoTable(dir_.path(), QStringLiteral("TukuList"), QString()), nullptr);
    // A device reads without end: refused before reading.
    EXPECT_EQ(OpenAdoTable(QStringLiteral("/dev/zero"), QStringLiteral("TukuList"), QString(), TTableAccess::ReadOnly),
              nullptr);
    ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
    EXPECT_EQ(OpenAdoTable(path_, QStringLiteral("Other"), QString()), nullptr);
    EXPECT_EQ(OpenAdoTable(path_, QStringLiteral("MSysObjects"), QString()) != nullptr, true)
        << "the catalogue is a table like any other";
    EXPECT_NE(OpenAdoTable(path_, QStringLiteral("tukulist"), QString()), nullptr) << "table names ignore case";
    platform::ScopedFileOpenRecorder opens;
    EXPECT_NE(Open(TTableAccess::ReadWrite), nullptr);
    // The file is opened once and at once for writing, not first for reading and then again.
    ASSERT_EQ(opens.Opens().size(), 1u);
    EXPECT_EQ(opens.Opens()[0].second, QIODevice::ReadWrite);
}

// Every byte of every page changed in turn: each file is read or refused,
// and one that is read writes a file that reads back the same.
TEST(JetDamage, EveryChangedByteIsReadOrRefusedAndWhatIsReadWritesBack)
{
    // 2500 characters make 5000 bytes, more than one page, so the changed bytes also include those
    // of a long value spread over pages.
    const QByteArray good = jet::WriteDatabase(MixedTable(Repeat(QStringLiteral("memo "), 500)));
    int accepted = 0;
    for (qint64 at = 0; at < good.size(); ++at) {
        // XOR with a nonzero value always gives a different byte. The three patterns flip all
        // bits, the lowest and the highest, which reaches counts, offsets and flags in different
        // ways.
        for (const char change : {char(0xFF), char(0x01), char(0x80)}) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ change);
            jet::JetTable table;
            // Only ReadError counts as a refusal; another exception escapes and fails the test.
            try {
                table = jet::ReadTable(bytes, QStringLiteral("TukuList"));
            } catch (const platform::ReadError&) {
                continue;
            }
            ++accepted;
            const QByteArray written = jet::WriteDatabase(table);
            // A damaged file can read as a table that cannot be laid out again. WriteDatabase says
            // so with an empty result, which is allowed here.
            if (written.isEmpty())
                continue;
            // The tables are compared and not the bytes, since a rewrite may place the same
            // content differently.
            ASSERT_EQ(jet::ReadTable(written, QStringLiteral("TukuList")), table) << "byte " << at;
        }
    }
    // Without this a reader that refused everything would pass.
    EXPECT_GT(accepted, 0);
}

TEST(JetWrite, ATableThatCannotBeLaidOutWritesNothing)
{
    jet::JetTable longName = jet::LibraryIndexTable();
    longName.name = Repeat(QStringLiteral("n"), 129);  // the catalogue holds 128 characters
    EXPECT_TRUE(jet::WriteDatabase(longName).isEmpty());
    // One character less is the longest name allowed, and the table must then be found under it.
    longName.name.chop(1);
    EXPECT_EQ(jet::ReadTable(jet::WriteDatabase(longName), longName.name), longName);

    // Two columns and nine copies make eleven. Each text is within its own column's limit, so only
    // the row as a whole is too long: 5610 bytes of text against a page of 4096.
    jet::JetTable wide = jet::LibraryIndexTable();
    for (int i = 0; i < 9; ++i) {
        jet::JetColumn c = wide.columns[0];
        c.name = QStringLiteral("Extra%1").arg(i);
        wide.columns.push_back(c);
    }
    jet::JetRow row = jet::EmptyRow(wide);
    for (jet::JetCell& cell : row)
        cell = {false, Repeat(QString::fromUtf8("宽"), 255), {}};  // 11 x 510 bytes: more than a page
    // RowFits lets a caller learn this before saving; WriteDatabase must agree with it and give
    // nothing rather than drop the row.
    EXPECT_FALSE(jet::RowFits(wide, row));
    wide.rows.push_back(row);
    EXPECT_TRUE(jet::WriteDatabase(wide).isEmpty());
}

TEST(JetConnectionString, JoinsProviderPasswordAndPathInOrder)
{
    // The whole string is compared, so order and the closing semicolon count. An empty database
    // password keeps its key, and the plain Password entry stays empty even when a password is
    // given.
    EXPECT_EQ(platform::JetConnectionString(QStringLiteral("D:\\a.mdb"), QString()),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;Password=;"
                             "Data Source=D:\\a.mdb;Persist Security Info=False;"));
    EXPECT_EQ(platform::JetConnectionString(QStringLiteral("/x/y.mdb"), QStringLiteral("pw")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=pw;Password=;"
                             "Data Source=/x/y.mdb;Persist Security Info=False;"));
}

// --- Text as stored ---------------------------------------------------------------

TEST(JetText, StoresTheShorterFormAndReadsBothBack)
{
    struct Case {
        const char* text;
        bool allowCompression;
        const char* storedHex;  // nullptr: plain UCS-2
    };
    // Compressed text starts with ff fe, and a zero byte switches between one and two bytes a
    // character. "abc" takes 5 bytes against 6 and is compressed; "ab" takes 4 either way and
    // stays plain. The mixed text needs 2 + 3 + 1 + 2 + 1 + 3 = 12 against 14. U+4E00 has a zero
    // low byte, which would be read as a switch.
    const Case cases[] = {
        {"", true, nullptr},
        {"ab", true, nullptr},  // no shorter with the prefix
        {"abc", true, "ff fe 61 62 63"},
        {"abc", false, nullptr},
        {"é", true, nullptr},  // one char: the prefix makes it longer
        {"éé", true, nullptr},
        {"ééé", true, "ff fe e9 e9 e9"},
        {"abc中def", true, "ff fe 61 62 63 00 2d 4e 00 64 65 66"},
        {"一ab", true, nullptr},  // U+4E00 cannot be compressed
        {"中文名", true, nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        // The result is empty when a text has no storable form, so it is checked before it is
        // used.
        const std::optional<QByteArray> stored = jet::EncodeText(text, c.allowCompression);
        ASSERT_TRUE(stored);
        if (c.storedHex)
            EXPECT_EQ(stored->toHex(' '), QByteArray(c.storedHex));
        else
            EXPECT_EQ(*stored, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        EXPECT_EQ(jet::DecodeText(*stored), text);
    }
    // A leading U+FEFF would read as the compressed prefix: always compressed.
    const QString bom = QString(QChar(0xFEFF)) + QStringLiteral("a");
    // After the prefix a zero switches to two-byte mode for U+FEFF and another switches back for
    // the letter. That is 7 bytes where plain text takes 4, and it is used although compression
    // was not allowed.
    EXPECT_EQ(jet::EncodeText(bom, false)->toHex(' '), QByteArray("ff fe 00 ff fe 00 61"));
    EXPECT_EQ(jet::DecodeText(*jet::EncodeText(bom, false)), bom);
    EXPECT_FALSE(jet::EncodeText(bom + QString::fromUtf8("一"), true));
}

TEST(JetText, ReadsAnEndInTwoByteModeAndRefusesHalfCharacters)
{
    // A switch to two-byte mode with nothing after it is a valid end, and so is text that ends in
    // that mode without switching back.
    EXPECT_EQ(jet::DecodeText(QByteArray::fromHex("fffe6100")), QStringLiteral("a"));
    EXPECT_EQ(jet::DecodeText(QByteArray::fromHex("fffe00")), QString());
    EXPECT_EQ(jet::DecodeText(QByteArray::fromHex("fffe002d4e")), QString::fromUtf8("中"));
    // One byte is left in two-byte mode, which is half a character. The next case is the same
    // fault in plain text, three bytes without the prefix.
    EXPECT_THROW(jet::DecodeText(QByteArray::fromHex("fffe002d")), platform::ReadError);
    EXPECT_THROW(jet::DecodeText(QByteArray::fromHex("610062")), platform::ReadError);
}

}  // namespace

// An open reads the index into a buffer of the file's own size: a library
// panel reopens its index for every query, and a buffer of the size limit
// each time cost half a gigabyte. A failed allocation is a refusal like a
// damaged file, never an exception for the caller.
class IndexOpenMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
        auto t = Open(TTableAccess::ReadWrite);
        ASSERT_TRUE(t);
        for (int i = 0; i < 40; ++i)
            ASSERT_GE(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("类别%1").arg(i)},
                                    {QStringLiteral("Tukufile"), QStringLiteral("Tuku%1.htk").arg(i)}}),
                      0);
        ASSERT_TRUE(t->Post());
        // Measured after the Post, since the appended rows may have made the file larger.
        size_ = QFileInfo(path_).size();
    }

    std::unique_ptr<TADOTable> Open(TTableAccess access) const
    {
        return OpenAdoTable(path_, QStringLiteral("TukuList"), QString(), access);
    }

    QTemporaryDir dir_;
    // Initialised from `dir_`, so `dir_` must stay declared before it.
    QString path_ = dir_.filePath(QStringLiteral("TukuList.mdb"));
    qint64 size_ = 0;
};

TEST_F(IndexOpenMemory, AFailedAllocationIsARefusal)
{
    for (TTableAccess access : {TTableAccess::ReadOnly, TTableAccess::ReadWrite}) {
        {
            // With true the buffer request fails as if memory had run out. The inner block ends
            // this before the second opening below.
            platform::ScopedIndexReadBuffers failing(true);
            std::unique_ptr<TADOTable> t;
            EXPECT_NO_THROW(t = Open(access));
            EXPECT_EQ(t, nullptr);
            // One recorded size shows that the open got as far as asking for its buffer and did
            // not try again with another size.
            EXPECT_EQ(failing.Sizes().size(), 1u);
        }
        // Memory back: the same file opens whole.
        const auto t = Open(access);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->RowCount(), 40);
    }
}

TEST_F(IndexOpenMemory, TheBufferIsTheFileSize)
{
    platform::ScopedIndexReadBuffers probe;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Open(TTableAccess::ReadOnly));
    // Three openings give three equal entries, so a buffer is asked for on each open and is
    // neither larger than the file nor kept from the time before.
    EXPECT_EQ(probe.Sizes(), std::vector<qint64>(3, size_));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The real allocation, not the seam's word for it: under an address-space
// limit far below the size limit (a container's), opening a small index many
// times works. The limit is set in a child process only.
long VirtualMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmSize:   123456 kB": the 7 characters of the label are cut, the blanks
    // trimmed and the first word taken as the number. A missing line gives -1, which the caller
    // treats as an error.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLong();
    return -1;
}

// The exit code of 50 opens under an address-space limit 64 MiB above what
// the process holds: 0 when every one opened.
int OpenManyUnderALimit(const std::function<bool(int)>& open)
{
    // Must be read before the limit is set, since the limit is counted from what the process
    // already holds.
    const long kb = VirtualMemoryKb();
    if (kb <= 0)
        return 2;
    rlimit limit;
    // The limit is in bytes: 200000 kB held gives (200000 + 65536) * 1024 = 271908864. The hard
    // limit is lowered too, and an ordinary process cannot raise it again, so this must not run in
    // the test process itself.
    limit.rlim_cur = limit.rlim_max = rlim_t(kb + 64 * 1024) * 1024;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    int opened = 0;
    // An exception becomes an exit code of its own, so the failure message tells it from an open
    // that gave no table (5), a missing size (2) and a limit that could not be set (3).
    try {
        for (int i = 0; i < 50; ++i)
            opened += open(i);
    } catch (...) {
        return 4;
    }
    return opened == 50 ? 0 : 5;
}

TEST_F(IndexOpenMemory, ManyOpensFitAFewMegabytesOfAddressSpace)
{
    // In this style the child runs the test program anew up to the statement below, so it has its
    // own index file, made by SetUp before the limit applies, and does not inherit threads in an
    // unknown state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Alternates between the two kinds of access. Each table is destroyed before the next is
    // opened, so the limit has to hold one at a time.
    const auto open = [this](int i) {
        return Open(i % 2 ? TTableAccess::ReadOnly : TTableAccess::ReadWrite) != nullptr;
    };
    // _Exit hands the result over without running exit handlers under the tight limit. The empty
    // pattern accepts any error output, so only the exit code decides.
    EXPECT_EXIT(std::_Exit(OpenManyUnderALimit(open)), ::testing::ExitedWithCode(0), "");
}
#endif
