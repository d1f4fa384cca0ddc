/*
 * Checks how a data folder is chosen, filled from a shipped copy and remembered for the process.
 * The fixture tests build a shipped tree and a user's tree under a temporary folder, call
 * ChooseDataFolder or FillDataFolder, then compare what is on disk with what was there before.
 * Simulated write failures cover a start that could copy just part of the files, and a repeated
 * start shows the gaps being filled. The tests that go through DataFolder depend on an environment
 * variable and on a choice held by the process, so they call ForgetDataFolder before asking and
 * again once the variable is unset.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include "platform/binary_file.h"
#include "platform/data_folder.h"

namespace {

using namespace platform;

// Counts a short write as a failure, since the byte count must match as well. The parent folder
// has to exist already, because QFile doesn't create it. An existing file is truncated, which is
// how the tests below turn a copied file into an edited one.
bool WriteText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty, the same as an empty file. Comparisons with
// non-empty contents therefore also prove that the file exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// googletest builds a new fixture object for each test, so each starts with an empty temporary
// folder that is removed with the object. Names such as "user" and "program" can be reused between
// tests.
class DataFolderTest : public ::testing::Test {
protected:
    // Builds the path only and creates nothing, so a test can name a folder that must not exist
    // yet.
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // A shipped copy: a library with a nested file, the start picture and
    // the recent-file list.
    QString MakeShipped()
    {
        const QString shipped = Path(QStringLiteral("program"));
        EXPECT_TRUE(QDir().mkpath(shipped + QStringLiteral("/平面图库/道路")));
        EXPECT_TRUE(QDir().mkpath(shipped + QStringLiteral("/自动保存文件")));
        EXPECT_TRUE(WriteText(shipped + QStringLiteral("/平面图库/道路/a.htk"), "lib"));
        EXPECT_TRUE(WriteText(shipped + QStringLiteral("/KvStart.jpg"), "jpg"));
        EXPECT_TRUE(WriteText(shipped + QStringLiteral("/kvpmtIniFile.INI"), "shipped"));
        // This name is in neither DataFolderNames nor DataFileNames, so a fill must leave it
        // behind.
        EXPECT_TRUE(WriteText(shipped + QStringLiteral("/program.bin"), "not data"));
        return shipped;
    }

    QTemporaryDir dir;
};

TEST_F(DataFolderTest, WritabilityIsProbedByCreatingAFile)
{
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    // The probe has to clean up after itself. Hidden entries are listed too, so a leftover dot
    // file would also fail here.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    ASSERT_TRUE(WriteText(Path(QStringLiteral("file")), "x"));
    EXPECT_FALSE(IsWritableFolder(Path(QStringLiteral("file"))));
    EXPECT_FALSE(IsWritableFolder(Path(QStringLiteral("missing"))));
}

TEST_F(DataFolderTest, ChoiceFollowsOverrideThenProgramThenUser)
{
    const QString shipped = MakeShipped();
    // Neither this folder nor its parent exists yet, and the same goes for "tests/here" below. The
    // isDir check in the loop thus proves that choosing a folder also creates it.
    const QString user = Path(QStringLiteral("user/data"));
    // A program "folder" that is a file cannot take a probe: as an
    // installed program's folder.
    const QString unwritable = Path(QStringLiteral("program.exe"));
    ASSERT_TRUE(WriteText(unwritable, "x"));

    const struct {
        const char* name;
        QString override;
        QString program;
        QString chosen;
    } cases[] = {
        {"override wins", Path(QStringLiteral("tests/here")), shipped, Path(QStringLiteral("tests/here"))},
        {"writable program folder", QString(), shipped, shipped},
        {"installed program", QString(), unwritable, user},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseDataFolder(c.override, c.program, user), c.chosen);
        EXPECT_TRUE(QFileInfo(c.chosen).isDir());
    }
}

TEST_F(DataFolderTest, UserFolderIsFilledFromTheShippedCopyWithoutOverwriting)
{
    const QString shipped = MakeShipped();
    const QString user = Path(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(user));
    // Put in place before the fill, with contents other than the shipped ones, so an overwrite
    // would show as "shipped" instead of "mine".
    ASSERT_TRUE(WriteText(user + QStringLiteral("/kvpmtIniFile.INI"), "mine"));

    ASSERT_TRUE(FillDataFolder(shipped, user));
    EXPECT_EQ(ReadAll(user + QStringLiteral("/平面图库/道路/a.htk")), QByteArray("lib"));
    EXPECT_EQ(ReadAll(user + QStringLiteral("/KvStart.jpg")), QByteArray("jpg"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/自动保存文件")).isDir());
    EXPECT_EQ(ReadAll(user + QStringLiteral("/kvpmtIniFile.INI")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/program.bin")));

    // A second start changes nothing the user has.
    ASSERT_TRUE(WriteText(user + QStringLiteral("/平面图库/道路/a.htk"), "edited"));
    ASSERT_TRUE(FillDataFolder(shipped, user));
    EXPECT_EQ(ReadAll(user + QStringLiteral("/平面图库/道路/a.htk")), QByteArray("edited"));
}

TEST_F(DataFolderTest, AFreshOverrideFolderIsFilledAsTheUsersFolderIs)
{
    const QString shipped = MakeShipped();
    ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/平面图示例")));
    ASSERT_TRUE(WriteText(shipped + QStringLiteral("/平面图示例/plan.pmt"), "sample"));
    // A run of the program from its own folder left an autosave there.
    ASSERT_TRUE(WriteText(shipped + QStringLiteral("/自动保存文件/pmtbaktmp1.pmt"), "someone's"));
    // Two levels are missing here, "fresh" and "data", so the choice has to create the whole path
    // before filling it.
    const QString fresh = Path(QStringLiteral("fresh/data"));

    EXPECT_EQ(ChooseDataFolder(fresh, shipped, Path(QStringLiteral("user"))), fresh);
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/平面图库/道路/a.htk")), QByteArray("lib"));
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/平面图示例/plan.pmt")), QByteArray("sample"));
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/kvpmtIniFile.INI")), QByteArray("shipped"));
    // The autosave folder is created but its contents stay behind: the folder must exist while
    // pmtbaktmp1.pmt must not.
    EXPECT_TRUE(QFileInfo(fresh + QStringLiteral("/自动保存文件")).isDir());
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/自动保存文件/pmtbaktmp1.pmt")));
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/program.bin")));
    // The program's own folder named outright is used as it is.
    EXPECT_EQ(ChooseDataFolder(shipped, shipped, Path(QStringLiteral("user"))), shipped);
}

TEST_F(DataFolderTest, ALibraryTheTargetHasIsNeverAddedToEvenWithoutItsIndex)
{
    const QString shipped = MakeShipped();
    ASSERT_TRUE(WriteText(shipped + QStringLiteral("/平面图库/TukuList.mdb"), "starter index"));
    ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/填充图库")));
    ASSERT_TRUE(WriteText(shipped + QStringLiteral("/填充图库/KvBrushList.mdb"), "starter fills"));
    const QString user = Path(QStringLiteral("user"));
    // The user's symbol library lost its index; the fill library folder is
    // there but empty.
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/平面图库")));
    ASSERT_TRUE(WriteText(user + QStringLiteral("/平面图库/Tuku3.htk"), "mine"));
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/填充图库")));

    // Named outright, then filled as the user's folder on a later start.
    EXPECT_EQ(ChooseDataFolder(user, shipped, QString()), user);
    // Round 0 looks at what ChooseDataFolder left, round 1 at the result of a further fill. The
    // expectations are the same, so a repeated start must not change the outcome.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        if (start == 1) {
            ASSERT_TRUE(FillDataFolder(shipped, user));
        }
        // The shipped library also holds TukuList.mdb and the folder 道路. Either one appearing here
        // would mean that the user's library had been added to.
        EXPECT_EQ(QDir(user + QStringLiteral("/平面图库")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Tuku3.htk")});
        EXPECT_EQ(ReadAll(user + QStringLiteral("/填充图库/KvBrushList.mdb")), QByteArray("starter fills"));
    }
}

// What a start that ran out of disk left is completed; a library holding
// anything of the user's is not touched, its missing index included.
TEST_F(DataFolderTest, AnUnfinishedStarterLibraryIsCompletedAndTheUsersNever)
{
    const QString shipped = Path(QStringLiteral("program"));
    const QString library = shipped + QStringLiteral("/平面图库");
    ASSERT_TRUE(QDir().mkpath(library));
    const QMap<QString, QByteArray> starter = {{QStringLiteral("TukuList.mdb"), "starter index"},
                                               {QStringLiteral("Tuku1.htk"), "starter 1"},
                                               {QStringLiteral("Tuku2.htk"), "starter 2"}};
    for (auto it = starter.begin(); it != starter.end(); ++it)
        ASSERT_TRUE(WriteText(library + QLatin1Char('/') + it.key(), it.value()));

    // A library is completed when each file in it equals the shipped file of the same name.
    // Tuku1.htk with "starter 1" passes, so the rest is added. With "starter", 7 bytes instead of
    // 9, it differs and the folder stays as it was, just as it does for a name the shipped library
    // lacks.
    const struct {
        const char* name;
        QMap<QString, QByteArray> before;
        bool completed;
    } cases[] = {
        {"the index missing", {{"Tuku1.htk", "starter 1"}, {"Tuku2.htk", "starter 2"}}, true},
        {"a category file missing", {{"TukuList.mdb", "starter index"}, {"Tuku1.htk", "starter 1"}}, true},
        {"only one category file", {{"Tuku2.htk", "starter 2"}}, true},
        {"a category of the user's", {{"Tuku1.htk", "starter 1"}, {"Tuku3.htk", "mine"}}, false},
        {"a starter category the user changed", {{"Tuku1.htk", "edited"}}, false},
        {"a category the user deleted", {{"TukuList.mdb", "index without Tuku2"}, {"Tuku1.htk", "starter 1"}}, false},
        {"a file cut short", {{"Tuku1.htk", "starter"}}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, user1 to user7, so nothing copied for one case can affect
        // the next.
        const QString user = Path(QStringLiteral("user%1").arg(++n));
        const QString folder = user + QStringLiteral("/平面图库");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (auto it = c.before.begin(); it != c.before.end(); ++it)
            ASSERT_TRUE(WriteText(folder + QLatin1Char('/') + it.key(), it.value()));

        QStringList failed;
        // Leaving a user's library alone is a success, not a copy failure: the result is true and
        // the list empty in the untouched cases too.
        EXPECT_TRUE(FillDataFolder(shipped, user, &failed));
        EXPECT_TRUE(failed.isEmpty());
        // Comparing whole maps catches extra, missing and altered files at once. For an untouched
        // library the expected state is exactly what was there before.
        const QMap<QString, QByteArray> expected = c.completed ? starter : c.before;
        QMap<QString, QByteArray> after;
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            after[name] = ReadAll(folder + QLatin1Char('/') + name);
        EXPECT_EQ(after, expected);
    }
}

// A disk that fills up during the first start: what was copied is whole,
// what was not is listed, and the next start completes the folder.
TEST_F(DataFolderTest, AFullDiskAtTheFirstStartIsListedAndTheNextStartCompletesTheFolder)
{
    const QString shipped = Path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/平面图库")));
    ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/填充图库")));
    // Tuku1.htk is in both libraries on purpose. Each file's contents include its relative path,
    // so a copy taken from the wrong library would not match at the end.
    const QStringList files = {QStringLiteral("平面图库/Tuku1.htk"), QStringLiteral("平面图库/TukuList.mdb"),
                               QStringLiteral("填充图库/Tuku1.htk"), QStringLiteral("填充图库/KvBrushList.mdb"),
                               QStringLiteral("KvStart.jpg")};
    for (const QString& name : files)
        ASSERT_TRUE(WriteText(shipped + QLatin1Char('/') + name, "shipped " + name.toUtf8()));
    const QString user = Path(QStringLiteral("user"));
    // Keeps the order of the list above, so the result can be compared directly with that list
    // once the folder is complete.
    const auto present = [&] {
        QStringList names;
        for (const QString& name : files)
            if (QFileInfo::exists(user + QLatin1Char('/') + name))
                names << name;
        return names;
    };

    QStringList failed;
    {
        // Room for one file: the first category file, not its index.
        ScopedAtomicWriteFailure full(AtomicWriteStep::Write, 1);
        EXPECT_EQ(ChooseDataFolder(user, shipped, QString(), &failed), user);
    }
    ASSERT_EQ(present(), QStringList{QStringLiteral("平面图库/Tuku1.htk")});
    // With one of five files copied, the other four must be reported, as full paths in the target
    // folder. Both lists are sorted because the order of reporting is not part of the check.
    QStringList missing;
    for (const QString& name : files.mid(1))
        missing << user + QLatin1Char('/') + name;
    failed.sort();
    missing.sort();
    EXPECT_EQ(failed, missing);
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(user + QStringLiteral("/平面图库")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Tuku1.htk")});
    EXPECT_TRUE(QDir(user + QStringLiteral("/填充图库")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Emptied first so that entries from the failed start can't be mistaken for new ones.
    failed.clear();
    EXPECT_EQ(ChooseDataFolder(user, shipped, QString(), &failed), user);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(present(), files);
    for (const QString& name : files)
        EXPECT_EQ(ReadAll(user + QLatin1Char('/') + name), "shipped " + name.toUtf8()) << name.toStdString();
}

TEST_F(DataFolderTest, TheProcessKeepsWhatItsFolderCouldNotCopyForTheWarning)
{
    const QString shipped = MakeShipped();
    const QString fresh = Path(QStringLiteral("fresh"));
    qputenv(kDataFolderVariable, fresh.toUtf8());
    const ScopedShippedDataFolder program(shipped);
    // An earlier test may already have made the process settle on a folder. Without this call the
    // variable and the shipped folder set above could go unnoticed.
    ForgetDataFolder();
    {
        ScopedAtomicWriteFailure full(AtomicWriteStep::Commit);
        // The first request makes the choice and does the copying, so it has to happen while the
        // simulated failure is in force. The folder is still returned although files could not be
        // copied.
        EXPECT_EQ(DataFolder(), fresh);
    }
    const QStringList failed = DataFolderCopyFailures();
    EXPECT_TRUE(failed.contains(fresh + QStringLiteral("/平面图库/道路/a.htk")));
    EXPECT_TRUE(failed.contains(fresh + QStringLiteral("/KvStart.jpg")));
    // Decided once: asked again, the same list.
    EXPECT_EQ(DataFolderCopyFailures(), failed);

    // Forgetting makes the next request decide and copy again, now without the failure, and the
    // list of failures is replaced by an empty one.
    ForgetDataFolder();
    EXPECT_EQ(DataFolder(), fresh);
    EXPECT_TRUE(DataFolderCopyFailures().isEmpty());
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/平面图库/道路/a.htk")), QByteArray("lib"));
    // The variable belongs to the whole process and would otherwise point later tests at a deleted
    // folder. The checks above are EXPECT rather than ASSERT, so a failed one still reaches this
    // clean-up.
    qunsetenv(kDataFolderVariable);
    ForgetDataFolder();
}

TEST_F(DataFolderTest, ProcessFolderFollowsTheEnvironment)
{
    qputenv(kDataFolderVariable, dir.path().toUtf8());
    ForgetDataFolder();
    // The result is compared in cleaned form, as QDir::cleanPath gives it, and DataPath must join
    // its name onto that same form.
    EXPECT_EQ(DataFolder(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(DataPath(QStringLiteral("KvStart.jpg")), QDir::cleanPath(dir.path()) + QStringLiteral("/KvStart.jpg"));
    qunsetenv(kDataFolderVariable);
    ForgetDataFolder();
    // The test program's own folder is a build tree: writable.
    EXPECT_EQ(DataFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

TEST(DataFolderNames, AreTheProgramsOwn)
{
    EXPECT_EQ(AutosaveFolderName(), QStringLiteral("自动保存文件"));
    // List equality includes order, so moving an entry fails here just as renaming one does.
    EXPECT_EQ(DataFolderNames(), (QStringList{QStringLiteral("自动保存文件"), QStringLiteral("平面图库"),
                                              QStringLiteral("填充图库"), QStringLiteral("平面图示例"),
                                              QStringLiteral("help")}));
    EXPECT_EQ(DataFileNames(), (QStringList{QStringLiteral("kvsoftname.ini"), QStringLiteral("KvStart.jpg"),
                                            QStringLiteral("kvpmtIniFile.INI")}));
}

}  // namespace
