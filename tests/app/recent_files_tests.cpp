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

// Two editors on one data folder: each records into the list as the other
// left it, so neither loses what the other opened.
TEST_F(RecentFilesTest, TwoEditorsOnOneDataFolderKeepEachOthersFiles)
{
    const QString a = Drawing("a.pmt"), b = Drawing("b.pmt"), c = Drawing("c.pmt");
    TAddFilemenu first, second;
    ASSERT_TRUE(first.AddRecentFile(Ini(), a));
    ASSERT_TRUE(second.AddRecentFile(Ini(), b));
    ASSERT_TRUE(first.AddRecentFile(Ini(), c));
    EXPECT_EQ(IniBytes(), Section({c, b, a}));
    ASSERT_TRUE(second.AddRecentFile(Ini(), a));
    EXPECT_EQ(IniBytes(), Section({a, c, b}));
    EXPECT_EQ(std::vector<QString>(second.Paths().begin(), second.Paths().end()), std::vector<QString>({a, c, b}));

    // Turn about, ten files: the seven newest of both stay.
    QStringList newest;
    for (int i = 0; i < 10; ++i) {
        const QString f = Drawing(QString("f%1.pmt").arg(i));
        (i % 2 ? first : second).AddRecentFile(Ini(), f);
        newest.prepend(f);
    }
    EXPECT_EQ(IniBytes(), Section(newest.mid(0, 7)));
}

// What one editor took off the list stays off when the other records a
// file, although the other still holds it from its start: an entry whose
// file was gone, or one the loading editor refuses (a file of the autosave
// ring listed by an earlier version).
TEST_F(RecentFilesTest, AnEntryTheOtherEditorDroppedIsNotBroughtBack)
{
    const QString a = Drawing("a.pmt"), b = Drawing("b.pmt"), c = Drawing("c.pmt");
    const QString ring = Drawing("pmtbaktmp1.pmt");
    data_.Write("kvpmtIniFile.INI", Section({a, b}));
    QMenu menu;
    TAddFilemenu first, second;
    first.LoadRecentFiles(Ini(), &menu, nullptr, nullptr);
    second.LoadRecentFiles(Ini(), &menu, nullptr, nullptr, [&](const QString& p) { return p == ring; });
    ASSERT_EQ(first.Paths().size(), 2u);

    QFile::remove(a);
    ASSERT_TRUE(second.AddRecentFile(Ini(), c));
    EXPECT_EQ(IniBytes(), Section({c, b}));
    Drawing("a.pmt");  // back again: still off the list
    ASSERT_TRUE(first.AddRecentFile(Ini(), ring));
    EXPECT_EQ(IniBytes(), Section({ring, c, b}));
    const QString d = Drawing("d.pmt");
    ASSERT_TRUE(second.AddRecentFile(Ini(), d));
    EXPECT_EQ(IniBytes(), Section({d, c, b}));
}

// An editor that started before there was a list still refuses what its
// load would (a ring file an earlier version listed) once another writes one.
TEST_F(RecentFilesTest, AnEditorStartedWithoutAListStillRefusesRingFiles)
{
    const QString b = Drawing("b.pmt"), c = Drawing("c.pmt");
    const QString ring = Drawing("pmtbaktmp1.pmt");
    QMenu menu;
    TAddFilemenu editor;
    editor.LoadRecentFiles(Ini(), &menu, nullptr, nullptr, [&](const QString& p) { return p == ring; });
    data_.Write("kvpmtIniFile.INI", Section({ring, b}));
    ASSERT_TRUE(editor.AddRecentFile(Ini(), c));
    EXPECT_EQ(IniBytes(), Section({c, b}));
}

}  // namespace
