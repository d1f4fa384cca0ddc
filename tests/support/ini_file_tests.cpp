/*
 * Exercises IniFile from raw bytes to lookups, edits and a saved file. Loading decodes the bytes
 * and replaces earlier content, reads look up section and key without regard to case, and writes
 * change single lines so that comments, blank lines and other sections stay in place. Saving goes
 * through an atomic write that can be made to fail at a chosen step. The last test loads what
 * ToBytes produced and expects the same bytes and sections again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/binary_file.h"
#include "platform/text_codec.h"
#include "support/ini_file.h"

namespace {

using support::IniFile;

// A file that cannot be opened yields an empty array, the same as an empty file. Callers therefore
// compare with content that is not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(IniFile, ReadsSectionsAndKeysIgnoringCaseAndBlanks)
{
    IniFile ini;
    // Mixes CRLF and LF line ends and puts blanks around a key and its value; both are trimmed on
    // reading.
    ini.LoadBytes("[menuname]\r\n 0 = /a/b.pmt \r\n1=\r\n2=-1\r\n[TEL]\ntel=123\n");
    EXPECT_EQ(ini.ReadString("menuname", "0"), "/a/b.pmt");
    // The key exists with nothing after the equals sign, so the result is the empty value and not
    // the default "x". The default is for absent keys or sections.
    EXPECT_EQ(ini.ReadString("MENUNAME", "1", "x"), "");
    EXPECT_EQ(ini.ReadString("menuname", "2"), "-1");
    EXPECT_EQ(ini.ReadString("menuname", "3", "none"), "none");
    EXPECT_EQ(ini.ReadString("tel", "TEL"), "123");
    EXPECT_EQ(ini.ReadString("nosection", "tel", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("menuname", "2", 0), -1);
    // Text that is no integer falls back to the default, here 7.
    EXPECT_EQ(ini.ReadInteger("menuname", "0", 7), 7);
    EXPECT_EQ(ini.Keys("menuname"), QStringList({"0", "1", "2"}));
}

// The same name is stored in three encodings and has to read back identically. A leading UTF-8
// mark must be dropped before parsing, or the first line would not start with a bracket and its
// section would be lost.
TEST(IniFile, DecodesUtf8OrElseCodePage936)
{
    const QString name = QStringLiteral("施工平面图");
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"utf-8", QByteArray("[softname]\r\nname=") + name.toUtf8() + "\r\n"},
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF[softname]\r\nname=") + name.toUtf8() + "\r\n"},
        {"code page 936", QByteArray("[softname]\r\nname=") + platform::ToCodePage936(name) + "\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.LoadBytes(c.bytes);
        EXPECT_EQ(ini.ReadString("softname", "name"), name) << c.label;
    }
    // The fixture only proves the fallback when its GBK bytes are no valid UTF-8.
    EXPECT_NE(QString::fromUtf8(platform::ToCodePage936(name)), name);
}

TEST(IniFile, RewritingOneSectionKeepsEveryOtherSectionKeyAndComment)
{
    IniFile ini;
    ini.LoadBytes("; kept comment\r\n[other]\r\nA=1\r\n\r\n[menuname]\r\n0=/x.pmt\r\n1=-1\r\n5=old\r\n[last]\r\nz=9\r\n");
    ini.WriteString("menuname", "0", "/y.pmt");
    ini.WriteString("menuname", "1", "/x.pmt");
    ini.WriteString("menuname", "2", "-1");
    ini.WriteString("new", "k", "v");
    // Existing keys change where they stand, the new key 2 goes after the section's last key and
    // not into numeric order, and the new section is added at the end of the file.
    EXPECT_EQ(ini.ToBytes(), QByteArray("; kept comment\r\n[other]\r\nA=1\r\n\r\n[menuname]\r\n0=/y.pmt\r\n1=/x.pmt\r\n5=old\r\n"
                                        "2=-1\r\n[last]\r\nz=9\r\n[new]\r\nk=v\r\n"));
    // Deleting a key removes its one line; erasing a section removes its header together with its
    // keys.
    ini.DeleteKey("menuname", "5");
    ini.EraseSection("last");
    EXPECT_EQ(ini.ToBytes(), QByteArray("; kept comment\r\n[other]\r\nA=1\r\n\r\n[menuname]\r\n0=/y.pmt\r\n1=/x.pmt\r\n"
                                        "2=-1\r\n[new]\r\nk=v\r\n"));
}

TEST(IniFile, NewKeysGoBeforeTheSectionsTrailingBlankLinesAndValuesStayOneLine)
{
    IniFile ini;
    ini.LoadBytes("[a]\r\nx=1\r\n\r\n[b]\r\n");
    ini.WriteString("a", "y", "two\r\nlines");
    // CR and LF each turn into a space, which is why two spaces appear. A line break left in the
    // value would make "lines" a line of its own on the next load. The blank line keeps separating
    // the sections.
    EXPECT_EQ(ini.ToBytes(), QByteArray("[a]\r\nx=1\r\ny=two  lines\r\n\r\n[b]\r\n"));
}

TEST(IniFile, SavesUtf8AtomicallyAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kvpmtIniFile.INI");
    IniFile ini;
    // A missing file makes Load return false, but the object stays usable and can be filled and
    // saved.
    EXPECT_FALSE(ini.Load(path));
    ini.WriteString("menuname", "0", QStringLiteral("/图/一.pmt"));
    ASSERT_TRUE(ini.Save(path));
    const QByteArray first = ReadAll(path);
    EXPECT_EQ(first, QByteArray("[menuname]\r\n0=") + QStringLiteral("/图/一.pmt").toUtf8() + "\r\n");

    IniFile reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.ReadString("menuname", "0"), QStringLiteral("/图/一.pmt"));
    // This change exists only in memory. Since each of the following saves fails, it must never
    // show up in the file.
    reread.WriteString("menuname", "1", "-1");
    for (auto step : {platform::AtomicWriteStep::Open, platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Commit}) {
        // The forced failure lasts for this pass of the loop only, so each step is tried on its
        // own.
        platform::ScopedAtomicWriteFailure failure(step);
        EXPECT_FALSE(reread.Save(path));
        EXPECT_EQ(ReadAll(path), first);
    }
    // Only the original file may remain; a temporary file left behind by a failed step would be
    // listed here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kvpmtIniFile.INI"}));
}

TEST(IniFile, LoadingAgainForgetsThePreviousContent)
{
    IniFile ini;
    ini.LoadBytes("[a]\r\nx=1\r\n");
    // The second load has to start from nothing, or section a would still be found.
    ini.LoadBytes("[b]\r\ny=2\r\n");
    EXPECT_FALSE(ini.HasSection("a"));
    EXPECT_EQ(ini.Sections(), QStringList({"b"}));
}

}  // namespace

TEST(IniFile, WhatIsWrittenReadsBackTheSame)
{
    const QByteArray cases[] = {
        QByteArray("[]\n[]\n\x01"),             // a section named "" with no preamble before it
        QByteArray("[]\r\nkey=1\r\n"),
        QByteArray("\x0b\xEF\xBB\xBFu\r=\nnP4"),  // text that starts with U+FEFF once trimmed
        QByteArray("\xEF\xBB\xBF[a]\r\nb=c\r\n"),
    };
    for (const QByteArray& bytes : cases) {
        support::IniFile ini;
        ini.LoadBytes(bytes);
        // The input itself is not the yardstick, because writing may normalise it, for instance
        // its line ends. What counts is that the written form is stable when loaded again.
        const QByteArray written = ini.ToBytes();
        support::IniFile again;
        again.LoadBytes(written);
        EXPECT_EQ(again.ToBytes(), written) << bytes.toHex().toStdString();
        EXPECT_EQ(again.Sections(), ini.Sections()) << bytes.toHex().toStdString();
    }
}
