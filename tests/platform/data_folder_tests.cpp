#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/data_folder.h"

namespace {

using namespace platform;

bool WriteText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataFolderTest : public ::testing::Test {
protected:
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
        EXPECT_TRUE(WriteText(shipped + QStringLiteral("/program.bin"), "not data"));
        return shipped;
    }

    QTemporaryDir dir;
};

TEST_F(DataFolderTest, WritabilityIsProbedByCreatingAFile)
{
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    ASSERT_TRUE(WriteText(Path(QStringLiteral("file")), "x"));
    EXPECT_FALSE(IsWritableFolder(Path(QStringLiteral("file"))));
    EXPECT_FALSE(IsWritableFolder(Path(QStringLiteral("missing"))));
}

TEST_F(DataFolderTest, ChoiceFollowsOverrideThenProgramThenUser)
{
    const QString shipped = MakeShipped();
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
    const QString fresh = Path(QStringLiteral("fresh/data"));

    EXPECT_EQ(ChooseDataFolder(fresh, shipped, Path(QStringLiteral("user"))), fresh);
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/平面图库/道路/a.htk")), QByteArray("lib"));
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/平面图示例/plan.pmt")), QByteArray("sample"));
    EXPECT_EQ(ReadAll(fresh + QStringLiteral("/kvpmtIniFile.INI")), QByteArray("shipped"));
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
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        if (start == 1) {
            ASSERT_TRUE(FillDataFolder(shipped, user));
        }
        EXPECT_EQ(QDir(user + QStringLiteral("/平面图库")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Tuku3.htk")});
        EXPECT_EQ(ReadAll(user + QStringLiteral("/填充图库/KvBrushList.mdb")), QByteArray("starter fills"));
    }
}

TEST_F(DataFolderTest, ProcessFolderFollowsTheEnvironment)
{
    qputenv(kDataFolderVariable, dir.path().toUtf8());
    ForgetDataFolder();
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
    EXPECT_EQ(DataFolderNames(), (QStringList{QStringLiteral("自动保存文件"), QStringLiteral("平面图库"),
                                              QStringLiteral("填充图库"), QStringLiteral("平面图示例"),
                                              QStringLiteral("help")}));
    EXPECT_EQ(DataFileNames(), (QStringList{QStringLiteral("kvsoftname.ini"), QStringLiteral("KvStart.jpg"),
                                            QStringLiteral("kvpmtIniFile.INI")}));
}

}  // namespace
