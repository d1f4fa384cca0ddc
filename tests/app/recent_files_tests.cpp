#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include "app/recent_files.h"
#include "app_test_support.h"
#include "platform/binary_file.h"

namespace {

class RecentFilesTest : public ::testing::Test {
protected:
    QString Drawing(const QString& name)
    {
        const QString path = files_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return path;
    }
    QString Ini() const { return data_.Path("kvpmtIniFile.INI"); }
    QByteArray IniBytes() const { return data_.Read("kvpmtIniFile.INI"); }
    static QByteArray Section(const QStringList& paths)
    {
        QByteArray bytes("[menuname]\r\n");
        int i = 0;
        for (const QString& p : paths)
            bytes += QByteArray::number(i++) + '=' + p.toUtf8() + "\r\n";
        return bytes + QByteArray::number(i) + "=-1\r\n";
    }
    // Captions of the 文件 menu after a fresh start.
    QStringList MenuAfterStart()
    {
        QMenu menu;
        menu.addAction(QStringLiteral("打开"));
        QAction* exit = menu.addAction(QStringLiteral("退出"));
        TAddFilemenu list;
        list.LoadRecentFiles(Ini(), &menu, exit, nullptr);
        QStringList captions;
        for (QAction* a : menu.actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir files_;
};

TEST_F(RecentFilesTest, ReopeningAFileMovesItToTheHeadWithoutLeavingAnEmptySlot)
{
    const QString a = Drawing("a.pmt"), b = Drawing("b.pmt");
    TAddFilemenu list;
    for (const QString& p : {a, b, a})
        ASSERT_TRUE(list.AddRecentFile(Ini(), p));
    EXPECT_EQ(IniBytes(), Section({a, b}));
    EXPECT_EQ(MenuAfterStart(), QStringList({QStringLiteral("打开"), a, b, "-", QStringLiteral("退出")}));
}

TEST_F(RecentFilesTest, SevenFilesAtMostAndReopeningTheSecondKeepsAllSeven)
{
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths << Drawing(QString("f%1.pmt").arg(i));
    TAddFilemenu list;
    for (const QString& p : paths)
        list.AddRecentFile(Ini(), p);
    // Newest first: f6 ... f0. Reopening the second (f5):
    list.AddRecentFile(Ini(), paths[5]);
    EXPECT_EQ(IniBytes(), Section({paths[5], paths[6], paths[4], paths[3], paths[2], paths[1], paths[0]}));
    // An eighth file drops the oldest.
    const QString eighth = Drawing("f7.pmt");
    list.AddRecentFile(Ini(), eighth);
    EXPECT_EQ(IniBytes(), Section({eighth, paths[5], paths[6], paths[4], paths[3], paths[2], paths[1]}));
    EXPECT_EQ(MenuAfterStart().size(), 7 + 3);
}

TEST_F(RecentFilesTest, LoadSkipsEmptyAndVanishedEntriesAndStopsAtSevenKeysOrTheEndMark)
{
    const QString a = Drawing("a.pmt"), b = Drawing("b.pmt");
    const QString gone = files_.filePath("gone.pmt");
    struct Case {
        const char* label;
        QByteArray ini;
        QStringList shown;
    } cases[] = {
        {"empty and vanished entries", Section({a, "", gone, b}), {a, b}},
        {"keys after the end mark", "[menuname]\r\n0=" + a.toUtf8() + "\r\n1=-1\r\n2=" + b.toUtf8() + "\r\n", {a}},
        {"only seven keys read",
         Section({"", "", "", "", "", "", a, b}), {a}},
        {"no section", "[other]\r\nk=v\r\n", {}},
    };
    for (const Case& c : cases) {
        data_.Write("kvpmtIniFile.INI", c.ini);
        QStringList expected{QStringLiteral("打开")};
        expected << c.shown;
        if (!c.shown.isEmpty())
            expected << "-";
        expected << QStringLiteral("退出");
        EXPECT_EQ(MenuAfterStart(), expected) << c.label;
    }
}

TEST_F(RecentFilesTest, NoFileNoItemsAndAnEmptyPathIsNeverRecorded)
{
    EXPECT_EQ(MenuAfterStart(), QStringList({QStringLiteral("打开"), QStringLiteral("退出")}));
    TAddFilemenu list;
    EXPECT_FALSE(list.AddRecentFile(Ini(), QString()));
    EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(RecentFilesTest, RewritingTheListKeepsOtherSectionsAndReportsAFailedWrite)
{
    const QString a = Drawing("a.pmt"), b = Drawing("b.pmt");
    data_.Write("kvpmtIniFile.INI", "[later]\r\nkey=value\r\n[menuname]\r\n0=/old.pmt\r\n1=/old2.pmt\r\n2=-1\r\n");
    TAddFilemenu list;
    ASSERT_TRUE(list.AddRecentFile(Ini(), a));
    // The in-memory list was empty: the file's entries are replaced, older keys
    // after the end mark stay unread.
    EXPECT_EQ(IniBytes(), "[later]\r\nkey=value\r\n[menuname]\r\n0=" + a.toUtf8() + "\r\n1=-1\r\n2=-1\r\n");
    const QByteArray before = IniBytes();
    platform::ScopedAtomicWriteFailure failure(platform::AtomicWriteStep::Commit);
    EXPECT_FALSE(list.AddRecentFile(Ini(), b));
    EXPECT_EQ(IniBytes(), before);
}

TEST_F(RecentFilesTest, RelativeAndUncleanPathsAreRecordedAbsoluteSoTheyMatch)
{
    const QString a = Drawing("a.pmt");
    TAddFilemenu list;
    list.AddRecentFile(Ini(), files_.path() + "/./sub/../a.pmt");
    list.AddRecentFile(Ini(), a);
    EXPECT_EQ(IniBytes(), Section({a}));
}

}  // namespace
