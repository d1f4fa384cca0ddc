// The index-table layer: files it writes are read back by our reader and by
// mdbtools (an independent reader run during the test), damaged files are
// refused, and saves are atomic.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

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

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs an mdbtools program; its standard output as UTF-8, or a failure.
::testing::AssertionResult RunMdb(const QString& program, const QStringList& args, QString* out)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return ::testing::AssertionFailure() << program.toStdString()
                                             << " is missing: scripts/install-packages.sh installs mdbtools";
    p.waitForFinished(-1);
    *out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " failed: "
                                             << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// The rows mdb-export lists, fields split at tabs, in the file's order.
Rows ExportedRows(const QString& path, const QString& table = QStringLiteral("TukuList"))
{
    QString out;
    EXPECT_TRUE(RunMdb(QStringLiteral("mdb-export"), {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"),
                                                       QStringLiteral("\t"), path, table},
                       &out));
    Rows rows;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

QStringList ExportedHeader(const QString& path)
{
    QString out;
    EXPECT_TRUE(RunMdb(QStringLiteral("mdb-export"), {QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\t"),
                                                       path, QStringLiteral("TukuList")},
                       &out));
    return out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
}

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
    const std::unique_ptr<TADOTable> t = OpenAdoTable(path, QStringLiteral("TukuList"), QString(), TTableAccess::ReadOnly);
    EXPECT_TRUE(t != nullptr);
    if (!t)
        return rows;
    for (int r = 0; r < t->RowCount(); ++r)
        rows.push_back({t->Field(r, QStringLiteral("TukuName")), t->Field(r, QStringLiteral("Tukufile"))});
    return rows;
}

QString Repeat(const QString& piece, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

class AdoTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("TukuList.mdb"));
    }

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
    EXPECT_TRUE(schema.contains(QStringLiteral("[TukuName]\t\t\tText (255)"))) << schema.toStdString();

    const std::unique_ptr<TADOTable> t = Open(TTableAccess::ReadOnly);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ColumnNames(), (QStringList{QStringLiteral("TukuName"), QStringLiteral("Tukufile")}));
    EXPECT_EQ(t->RowCount(), 0);
    EXPECT_TRUE(t->ReadOnly());
}

// One editing step on the table, then what both readers must list.
struct EditStep {
    const char* what;
    std::function<void(TADOTable&)> edit;
    Rows expected;
};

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
             EXPECT_EQ(t.AppendRow({{QStringLiteral("TukuName"), QStringLiteral("ABC")}}), 2);
             EXPECT_TRUE(t.SetField(2, QStringLiteral("Tukufile"), QString()));
         },
         {{"Site gate", "Tuku2.htk"}, {office, "Tuku3.htk"}, {"ABC", ""}}},
        {"delete every row",
         [&](TADOTable& t) {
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
        qint64 minimumPages;
    };
    const Case cases[] = {{1, 3, 6}, {400, 20, 8}, {1500, 255, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_TRUE(platform::CreateLibraryIndexFile(path_));
        Rows expected;
        {
            std::unique_ptr<TADOTable> t = Open();
            ASSERT_TRUE(t);
            for (int i = 0; i < c.rows; ++i) {
                const QString number = QString::number(i);
                const QString name = Repeat(QString::fromUtf8("图"), c.nameChars - int(number.size())) + number;
                const QString file = Repeat(QString::fromUtf8("文"), c.nameChars - int(number.size())) + number;
                ASSERT_EQ(t->AppendRow({{QStringLiteral("TukuName"), name}, {QStringLiteral("Tukufile"), file}}), i);
                expected.push_back({name, file});
            }
            ASSERT_TRUE(t->Post());
        }
        EXPECT_GE(QFile(path_).size() / jet::kPageSize, c.minimumPages);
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
    EXPECT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("b")}, {QStringLiteral("Other"), QStringLiteral("c")}}), -1);
    EXPECT_EQ(t->AppendRow({{QStringLiteral("Tukufile"), tooLong}}), -1);
    EXPECT_FALSE(t->DeleteRow(1));
    EXPECT_FALSE(t->DeleteRow(-1));
    EXPECT_EQ(t->RowCount(), 1);
    EXPECT_EQ(t->Field(0, QStringLiteral("TukuName")), longest);
    EXPECT_EQ(t->Field(0, QStringLiteral("NoSuchColumn")), QString());
    EXPECT_EQ(t->Field(5, QStringLiteral("TukuName")), QString());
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
    platform::ScopedFileOpenRecorder opens;
    std::unique_ptr<TADOTable> t = Open(TTableAccess::ReadOnly);
    ASSERT_TRUE(t);
    ASSERT_EQ(opens.Opens().size(), 1u);
    EXPECT_EQ(opens.Opens()[0].second, QIODevice::ReadOnly);
    EXPECT_TRUE(t->ReadOnly());
    EXPECT_FALSE(t->SetField(0, QStringLiteral("TukuName"), QStringLiteral("b")));
    EXPECT_EQ(t->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("b")}}), -1);
    EXPECT_FALSE(t->DeleteRow(0));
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
    for (const platform::AtomicWriteStep step :
         {platform::AtomicWriteStep::Open, platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Commit}) {
        platform::ScopedAtomicWriteFailure failure(step);
        EXPECT_FALSE(t->Post());
        EXPECT_EQ(failure.Failures(), 1);
        EXPECT_EQ(ReadAll(path_), before);
    }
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
    std::unique_ptr<TADOTable> t = Open();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Post());
    EXPECT_EQ(ReadAll(path_), bytes);
}

TEST_F(AdoTableTest, CreatingTheIndexFileFailsCleanlyWhenTheWriteFails)
{
    platform::ScopedAtomicWriteFailure failure(platform::AtomicWriteStep::Write);
    EXPECT_FALSE(platform::CreateLibraryIndexFile(path_));
    EXPECT_FALSE(QFile::exists(path_));
}

TEST(JetConnectionString, JoinsProviderPasswordAndPathInOrder)
{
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
    EXPECT_EQ(jet::EncodeText(bom, false)->toHex(' '), QByteArray("ff fe 00 ff fe 00 61"));
    EXPECT_EQ(jet::DecodeText(*jet::EncodeText(bom, false)), bom);
    EXPECT_FALSE(jet::EncodeText(bom + QString::fromUtf8("一"), true));
}

TEST(JetText, ReadsAnEndInTwoByteModeAndRefusesHalfCharacters)
{
    EXPECT_EQ(jet::DecodeText(QByteArray::fromHex("fffe6100")), QStringLiteral("a"));
    EXPECT_EQ(jet::DecodeText(QByteArray::fromHex("fffe00")), QString());
    EXPECT_EQ(jet::DecodeText(QByteArray::fromHex("fffe002d4e")), QString::fromUtf8("中"));
    EXPECT_THROW(jet::DecodeText(QByteArray::fromHex("fffe002d")), platform::ReadError);
    EXPECT_THROW(jet::DecodeText(QByteArray::fromHex("610062")), platform::ReadError);
}

}  // namespace
