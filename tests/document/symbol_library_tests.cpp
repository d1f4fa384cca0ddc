// Category files and the library index: every list operation through a
// temporary library folder, damaged category files and indexes, and the
// faults a damaged or unlucky library used to cause (other categories'
// files deleted, whole categories lost on a failed save).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include "document/library_test_support.h"
#include "document/symbol_library.h"
#include "entity/circle.h"
#include "entity/group.h"
#include "platform/binary_file.h"
#include "platform/user_messages.h"

using namespace librarytest;
using platform::MessageRecorder;
using platform::MessageResult;

namespace {

// Gives the recorded texts in the order they were reported, so that comparing the whole list
// catches a missing, an extra and a misplaced message alike.
QStringList Texts(const MessageRecorder& recorder)
{
    QStringList texts;
    for (const auto& request : recorder.Messages())
        texts.append(request.text);
    return texts;
}

// ---------------------------------------------------------------------------
// Ctuku

class CategoryFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.path() + u'/' + name; }
    // Google Test builds a new fixture object for each test, so every test starts with an empty
    // folder of its own, which is removed along with the fixture.
    QTemporaryDir dir_;
};

TEST_F(CategoryFileTest, LoadThenSaveGivesTheFileBackAndReadsEveryBlock)
{
    // Each number is the member count of one block, and the blocks are named from 0: index 1 has 3
    // members and index 2 is called 块2.
    const QByteArray bytes = CategoryBytes({1, 3, 2});
    WriteBytes(Path("a.htk"), bytes);
    Ctuku category;
    ASSERT_EQ(category.Load(Path("a.htk")), TTukuLoad::Loaded);
    ASSERT_EQ(category.Count(), 3);
    EXPECT_EQ(category.GetSymbol(1)->members.size(), 3u);
    EXPECT_EQ(category.GetSymbol(2)->name, QStringLiteral("块2"));
    // Loading selects nothing; a caller has to set the selection itself afterwards.
    EXPECT_EQ(category.GetSelectedIndex(), -1);
    ASSERT_TRUE(category.Save(Path("b.htk")));
    EXPECT_EQ(ReadBytes(Path("b.htk")), bytes);
    // Saving over the file it came from is allowed when it read whole.
    ASSERT_TRUE(category.Save(Path("a.htk")));
    EXPECT_EQ(ReadBytes(Path("a.htk")), bytes);
}

// The file starts with a 32-bit block count, so a category without blocks is four zero bytes. A
// file of length zero also counts as an empty category read whole, while one that ends inside the
// count is damaged (the "short count" case further down).
TEST_F(CategoryFileTest, EmptyCategoryIsFourBytesAndAnEmptyFileReadsAsEmpty)
{
    Ctuku category;
    ASSERT_TRUE(category.Save(Path("e.htk")));
    EXPECT_EQ(ReadBytes(Path("e.htk")), QByteArray(4, '\0'));
    WriteBytes(Path("zero.htk"), QByteArray());
    EXPECT_EQ(category.Load(Path("zero.htk")), TTukuLoad::Loaded);
    EXPECT_EQ(category.Count(), 0);
}

TEST_F(CategoryFileTest, LoadOpensTheFileReadOnly)
{
    WriteBytes(Path("a.htk"), CategoryBytes({1}));
    platform::ScopedFileOpenRecorder opens;
    Ctuku category;
    ASSERT_EQ(category.Load(Path("a.htk")), TTukuLoad::Loaded);
    // Without this check the loop below would pass on an empty list of opens and prove nothing.
    ASSERT_FALSE(opens.Opens().empty());
    // Qt's ReadWrite is ReadOnly and WriteOnly combined, so testing the WriteOnly bit also catches
    // a file opened for both.
    for (const auto& [path, mode] : opens.Opens())
        EXPECT_EQ(mode & QIODevice::WriteOnly, 0) << path.toStdString();
}

// A missing file is an ordinary state, since a new category has none until a block is saved. Load
// therefore returns NoFile without a message and leaves the list as it was; a file that exists but
// cannot be read empties it instead.
TEST_F(CategoryFileTest, MissingFileKeepsTheBlocksAndReportsNothing)
{
    MessageRecorder messages;
    Ctuku category;
    auto block = MakeBlock(QStringLiteral("x"), 1);
    category.AddSymbol(block.get());
    EXPECT_EQ(category.Load(Path("none.htk")), TTukuLoad::NoFile);
    EXPECT_EQ(category.Count(), 1);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(CategoryFileTest, AddSymbolClonesAndDeleteSymbolClosesTheGap)
{
    Ctuku category;
    auto a = MakeBlock(QStringLiteral("a"), 1);
    auto b = MakeBlock(QStringLiteral("b"), 2);
    auto c = MakeBlock(QStringLiteral("c"), 3);
    category.AddSymbol(a.get());
    category.AddSymbol(b.get());
    category.AddSymbol(c.get());
    EXPECT_NE(category.GetSymbol(0), a.get());
    // Renaming the source after adding it shows that the category holds a copy of its own: the
    // stored name stays "a".
    a->SetName(QStringLiteral("changed"));
    EXPECT_EQ(category.GetSymbol(0)->name, QStringLiteral("a"));

    // An entity that is not a group is stored as a group holding it.
    CCircle circle(TPosition2D(0, 0), 5);
    // The circle lives on the stack, so the category has to keep a copy and cannot take it over.
    category.AddSymbol(&circle);
    ASSERT_EQ(category.Count(), 4);
    ASSERT_EQ(category.GetSymbol(3)->members.size(), 1u);
    EXPECT_TRUE(category.GetSymbol(3)->members[0]->IsEqual(circle));

    category.SetSelectedIndex(2);
    // With 4 blocks the valid indexes are 0 to 3, so 4 is the first one past the end. An index
    // outside changes neither the list nor the selection, and GetSymbol answers it with null.
    for (int outside : {-1, 4, 100}) {
        category.DeleteSymbol(outside);
        EXPECT_EQ(category.Count(), 4);
        EXPECT_EQ(category.GetSelectedIndex(), 2);
        EXPECT_EQ(category.GetSymbol(outside), nullptr);
    }
    // Removing index 1 moves "c" from 2 to 1. The selection was 2 and becomes -1; it does not
    // follow the block to its new place, so a caller that wants it selected must select it again.
    category.DeleteSymbol(1);
    ASSERT_EQ(category.Count(), 3);
    EXPECT_EQ(category.GetSymbol(1)->name, QStringLiteral("c"));
    EXPECT_EQ(category.GetSelectedIndex(), -1);
    EXPECT_EQ(category.GetSelectedSymbol(), nullptr);
    category.SetSelectedIndex(0);
    EXPECT_EQ(category.GetSelectedSymbol(), category.GetSymbol(0));
    // The selection was 0 before this call; it must not outlive the blocks it points into.
    category.Clear();
    EXPECT_EQ(category.Count(), 0);
    EXPECT_EQ(category.GetSelectedIndex(), -1);
}

// Damaged files: the blocks before the damage are kept, the damage is
// reported, and the file is never saved over.
TEST_F(CategoryFileTest, DamagedFilesKeepWhatReadsAndAreNeverSavedOver)
{
    // The files to damage: the first has three blocks, so a case can show how many of them
    // survive, the second a single block of two members.
    const QByteArray three = CategoryBytes({1, 2, 1});
    const QByteArray one = CategoryBytes({2});
    // Overwrites the first four bytes, the little-endian block count, and leaves the blocks as
    // they are, so that count and content disagree.
    auto withCount = [](QByteArray bytes, std::int32_t count) {
        const auto le = qToLittleEndian(count);
        bytes.replace(0, 4, QByteArray(reinterpret_cast<const char*>(&le), 4));
        return bytes;
    };
    // The first member's type code made unknown: it follows the group's own
    // fields, which a group without members ends with.
    QByteArray badMember = CategoryBytes({1});
    {
        // Writes the same file with a first block that has no members. Its record ends with the
        // member count 0, so the length of this prefix is the offset at which the first member's
        // type code starts in badMember.
        platform::BinaryWriter head;
        head.WriteInt32(1);
        MakeBlock(QStringLiteral("块0"), 0)->Save(head);
        const QByteArray prefix = head.Buffer();  // count, group with n = 0
        // The last four bytes of the prefix are the member count, 0 here and 1 in badMember, so
        // they are left out of the comparison. If the rest differs, the offset is wrong and the
        // replacement below would hit some other field.
        ASSERT_EQ(badMember.left(prefix.size() - 4), prefix.left(prefix.size() - 4));
        const auto code = qToLittleEndian<std::int32_t>(999);
        badMember.replace(prefix.size(), 4, QByteArray(reinterpret_cast<const char*>(&code), 4));
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        // Blocks that must be in the category after the load, counted from the start of the file.
        int kept;
        TTukuLoad result;
    };
    // The count and the data must agree exactly for Loaded. A count of 5 over three blocks keeps
    // 3; a count of 2 over three keeps 2 and treats the remaining bytes as damage; 0x7fffffff over
    // one block has to stop at the end of the data and keep 1. A negative count keeps none.
    const Case cases[] = {
        {"count larger than the blocks", withCount(three, 5), 3, TTukuLoad::Partial},
        {"huge count", withCount(one, 0x7fffffff), 1, TTukuLoad::Partial},
        {"negative count", withCount(three, -1), 0, TTukuLoad::Partial},
        {"cut in the third block", three.left(three.size() - 10), 2, TTukuLoad::Partial},
        {"bytes after the last block", three + QByteArray("xyz"), 3, TTukuLoad::Partial},
        {"count smaller than the blocks", withCount(three, 2), 2, TTukuLoad::Partial},
        {"short count", QByteArray("\x01\x00", 2), 0, TTukuLoad::Partial},
        {"unknown member type code", badMember, 0, TTukuLoad::Partial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("damaged.htk");
        WriteBytes(path, c.bytes);
        MessageRecorder messages;
        Ctuku category;
        // A block from before the load tells "emptied" from "left alone": the cases that keep 0
        // must end with a count of 0, not 1.
        auto old = MakeBlock(QStringLiteral("old"), 1);
        category.AddSymbol(old.get());
        EXPECT_EQ(category.Load(path), c.result);
        EXPECT_EQ(category.Count(), c.kept);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
        EXPECT_TRUE(messages.Messages()[0].text.contains(QStringLiteral("图库文件已损坏")));

        // Saving over it is refused, also under another spelling of the path.
        messages.Clear();
        // The category remembers that this file was not read whole. Writing the blocks it holds
        // would replace the damaged file and lose whatever could still be recovered from it.
        EXPECT_FALSE(category.Save(path));
        EXPECT_FALSE(category.Save(dir_.path() + QStringLiteral("/./damaged.htk")));
        EXPECT_EQ(ReadBytes(path), c.bytes);
        // One message for each of the two refused saves; the one for the load was cleared before
        // them.
        EXPECT_EQ(messages.Messages().size(), 2u);
        // Elsewhere it may go.
        EXPECT_TRUE(category.Save(Path("copy.htk")));
    }
}

TEST_F(CategoryFileTest, AFileThatCannotBeReadEmptiesTheCategoryAndIsNotSavedOver)
{
    // A folder where the file should be cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(Path("folder.htk")));
    // The recorder takes the messages in place of the user, so the test can count them and does
    // not wait for an answer.
    MessageRecorder messages;
    Ctuku category;
    auto old = MakeBlock(QStringLiteral("old"), 1);
    category.AddSymbol(old.get());
    EXPECT_EQ(category.Load(Path("folder.htk")), TTukuLoad::Unreadable);
    // Unlike a missing file, an unreadable one drops the earlier block: what is shown must not
    // pass for the content of that file.
    EXPECT_EQ(category.Count(), 0);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_FALSE(category.Save(Path("folder.htk")));
    EXPECT_TRUE(QFileInfo(Path("folder.htk")).isDir());
}

TEST_F(CategoryFileTest, AFailedSaveKeepsTheOldFileAndIsReported)
{
    const QByteArray bytes = CategoryBytes({2, 2});
    const QString path = Path("a.htk");
    WriteBytes(path, bytes);
    Ctuku category;
    ASSERT_EQ(category.Load(path), TTukuLoad::Loaded);
    // Makes the blocks in memory differ from the file. Without this a save that went through would
    // write the same bytes, and the comparison below could not tell it from a refused one.
    category.DeleteSymbol(0);
    // Fails the save at three stages in turn: opening, writing and putting the new file in place.
    // In each the old content has to survive, which an overwrite in place could not promise once
    // writing has begun.
    for (auto step : {platform::AtomicWriteStep::Open, platform::AtomicWriteStep::Write,
                      platform::AtomicWriteStep::Commit}) {
        MessageRecorder messages;
        platform::ScopedAtomicWriteFailure failure(step);
        EXPECT_FALSE(category.Save(path));
        // Shows that the planned failure was really reached, and once; otherwise the save might
        // have failed for some other reason.
        EXPECT_EQ(failure.Failures(), 1);
        EXPECT_EQ(ReadBytes(path), bytes);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(messages.Messages()[0].text.startsWith(QStringLiteral("不能保存图库文件")));
        // The listing must hold the old file alone; a second name would be a leftover of the
        // broken save.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.htk")});
    }
}

// A change to one block is made on the file as it is now: the block is
// found by its record wherever it moved; of equal blocks the one at the
// place it was read from, else the nearest; a block or file gone changes
// nothing.
TEST_F(CategoryFileTest, ABlockIsChangedWhereItIsInTheFileNow)
{
    // Builds the expected file content through WriteBlocks, so both sides of a comparison use one
    // format.
    const auto bytesOf = [](const std::vector<std::unique_ptr<CZuhe>>& blocks) {
        platform::BinaryWriter out;
        Ctuku::WriteBlocks(out, blocks);
        return out.Buffer();
    };
    // Makes blocks from pairs of name and line count. They are held by unique_ptr, which cannot be
    // copied, so they are pushed one by one.
    const auto blocks = [](std::initializer_list<std::pair<const char*, int>> list) {
        std::vector<std::unique_ptr<CZuhe>> made;
        for (const auto& [name, lines] : list)
            made.push_back(MakeBlock(QString::fromUtf8(name), lines));
        return made;
    };
    // A block's record is the key it is searched by. It covers the name, so a block renamed in the
    // meantime no longer matches and the change reports Gone.
    const QByteArray tree = Ctuku::BlockRecord(*MakeBlock(QStringLiteral("树"), 1));
    const QByteArray gate = Ctuku::BlockRecord(*MakeBlock(QStringLiteral("门"), 2));
    enum Op { Rename, Delete };
    const struct {
        const char* what;
        std::vector<std::unique_ptr<CZuhe>> now;  // the file as it is now
        Op op;
        QByteArray record;
        // The index at which the block was read earlier. It may lie past the end by now, as 2 does
        // in the first case, where the file has two blocks left.
        int hint;
        TBlockChange done;
        std::vector<std::unique_ptr<CZuhe>> after;
    } cases[] = {
        {"moved forward", blocks({{"门", 2}, {"树", 1}}), Delete, tree, 2, TBlockChange::Done, blocks({{"门", 2}})},
        {"moved back", blocks({{"新", 3}, {"树", 1}, {"门", 2}}), Rename, gate, 1, TBlockChange::Done,
         blocks({{"新", 3}, {"树", 1}, {"X", 2}})},
        {"equal ones: the one at the hint", blocks({{"树", 1}, {"门", 2}, {"树", 1}}), Rename, tree, 2,
         TBlockChange::Done, blocks({{"树", 1}, {"门", 2}, {"X", 1}})},
        {"equal ones: the nearest", blocks({{"树", 1}, {"门", 2}, {"门", 2}, {"树", 1}}), Delete, tree, 2,
         TBlockChange::Done, blocks({{"树", 1}, {"门", 2}, {"门", 2}})},
        {"renamed meanwhile", blocks({{"树B", 1}, {"门", 2}}), Rename, tree, 0, TBlockChange::Gone,
         blocks({{"树B", 1}, {"门", 2}})},
        {"deleted meanwhile", blocks({{"门", 2}}), Delete, tree, 0, TBlockChange::Gone, blocks({{"门", 2}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("now.htk");
        WriteBytes(path, bytesOf(c.now));
        const TBlockChange done = c.op == Rename ? Ctuku::RenameBlockInFile(path, c.record, c.hint, QStringLiteral("X"))
                                                 : Ctuku::DeleteBlockFromFile(path, c.record, c.hint);
        EXPECT_EQ(done, c.done);
        // The whole file is compared, so the neighbours and their order must come through
        // unchanged. In the two Gone cases "after" equals "now".
        EXPECT_EQ(ReadBytes(path), bytesOf(c.after));
    }

    // The file gone: not made again.
    EXPECT_EQ(Ctuku::DeleteBlockFromFile(Path("gone.htk"), tree, 0), TBlockChange::Gone);
    EXPECT_EQ(Ctuku::RenameBlockInFile(Path("gone.htk"), tree, 0, QStringLiteral("X")), TBlockChange::Gone);
    EXPECT_FALSE(QFileInfo::exists(Path("gone.htk")));
    // Damaged: reported, left as it is.
    MessageRecorder messages;
    // Two bytes are cut from the end, which damages 门 and leaves 树 whole. Deleting 树 still fails:
    // rewriting the file would drop the part of 门 that could not be read.
    const QByteArray damaged = bytesOf(blocks({{"树", 1}, {"门", 2}})).chopped(2);
    WriteBytes(Path("damaged.htk"), damaged);
    EXPECT_EQ(Ctuku::DeleteBlockFromFile(Path("damaged.htk"), tree, 0), TBlockChange::Failed);
    EXPECT_EQ(ReadBytes(Path("damaged.htk")), damaged);
    EXPECT_FALSE(messages.Messages().empty());
}

TEST(LibraryFileNames, OnlyPlainNamesAreUsed)
{
    // Dots and blanks are allowed inside a name: "a..b" is an ordinary file name, because two dots
    // climb a folder only when they are a whole path component.
    for (const char* good : {"Tuku0.htk", "图库 1.htk", "a..b", " x ", ".htk"})
        EXPECT_TRUE(IsPlainLibraryFileName(QString::fromUtf8(good))) << good;
    // Refuses the empty name, the two dot names and whatever contains a slash or a backslash. Both
    // separators count on every platform, as an index may have been written on another one.
    for (const char* bad : {"", ".", "..", "../x.htk", "..\\..\\x", "/etc/passwd", "C:\\x.htk", "a/b.htk", "sub\\b"})
        EXPECT_FALSE(IsPlainLibraryFileName(QString::fromUtf8(bad))) << bad;
}

// ---------------------------------------------------------------------------
// CListTuku through a temporary library folder, on the in-memory index and
// on real index files.

class LibraryIndexTest : public ::testing::TestWithParam<TIndexKind> {
protected:
    // Members are initialised in the order they are declared, not in the order written here, so
    // library_ has to stay declared above list_: list_ takes its index path from it.
    LibraryIndexTest() : library_(GetParam()), list_(library_.Index()) {}
    // The folder path already ends with a slash, so the name is simply appended.
    QString InFolder(const QString& name) const { return library_.Folder() + name; }
    // Sorted by name, so that a comparison does not depend on the order in which the file system
    // lists the files. Limited to *.htk, which keeps the index file out of the list.
    QStringList FilesOnDisk() const
    {
        QStringList files = QDir(library_.Folder()).entryList({QStringLiteral("*.htk")}, QDir::Files, QDir::Name);
        return files;
    }

    TLibraryFolder library_;
    CListTuku list_;
};

TEST_P(LibraryIndexTest, ListsRowsInStoredOrder)
{
    library_.WriteIndex({{QStringLiteral("乔木"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("大门"), QStringLiteral("门.htk")},
                         {QStringLiteral("abc"), QStringLiteral("../x.htk")}});
    EXPECT_EQ(list_.GetCategoryNames(), (QStringList{QStringLiteral("乔木"), QStringLiteral("大门"), QStringLiteral("abc")}));
    EXPECT_EQ(list_.GetFileNames(), (QStringList{QStringLiteral("Tuku0.htk"), QStringLiteral("门.htk"), QStringLiteral("../x.htk")}));
    EXPECT_EQ(list_.CategoryCount(), 3);
    EXPECT_EQ(list_.Folder(), library_.Folder());
    EXPECT_EQ(list_.FilePathOf(0), InFolder("Tuku0.htk"));
    EXPECT_EQ(list_.FilePathOf(1), InFolder("门.htk"));
    // "-1" is the text that stands for "no path". Index 2 is a real row, but its file name leads
    // out of the folder, so it gets the same answer as the indexes outside the list.
    for (int index : {-1, 2, 3, 100})
        EXPECT_EQ(list_.FilePathOf(index), QStringLiteral("-1")) << index;
    EXPECT_TRUE(list_.NameExists(QStringLiteral("abc")));
    // Names match by exact characters: case, a leading or trailing blank and a mere prefix all
    // make a different name. File names are compared with the same strictness below.
    for (const char* other : {"ABC", "abc ", " abc", "ab", ""})
        EXPECT_FALSE(list_.NameExists(QString::fromUtf8(other))) << other;
    EXPECT_TRUE(list_.FileNameUsed(QStringLiteral("门.htk")));
    EXPECT_FALSE(list_.FileNameUsed(QStringLiteral("tuku0.htk")));

    // Another path is another library.
    {
        // The other library has no index, so asking for its names reports a message; the recorder
        // keeps it from the user.
        MessageRecorder messages;
        list_.SetPath(library_.Outside() + QStringLiteral("其他/TukuList.mdb"));
        EXPECT_EQ(list_.Folder(), library_.Outside() + QStringLiteral("其他/"));
        EXPECT_TRUE(list_.GetCategoryNames().isEmpty());
        // Setting the first path again brings its rows back: switching libraries changes what is
        // read, not what is stored.
        list_.SetPath(library_.Index());
        EXPECT_EQ(list_.CategoryCount(), 3);
    }

    // The index is rewritten behind the list's back, and the very next call must see it. Rows kept
    // from an earlier read would still show three categories here.
    library_.WriteIndex({});
    EXPECT_TRUE(list_.GetCategoryNames().isEmpty());
    EXPECT_EQ(list_.CategoryCount(), 0);
    EXPECT_EQ(list_.FilePathOf(0), QStringLiteral("-1"));
}

TEST_P(LibraryIndexTest, MissingIndexHasNoCategoriesAndIsReportedOnce)
{
    MessageRecorder messages;
    QString name = QStringLiteral("x");
    EXPECT_TRUE(list_.GetCategoryNames().isEmpty());
    EXPECT_EQ(list_.CategoryCount(), 0);
    EXPECT_EQ(list_.FilePathOf(0), QStringLiteral("-1"));
    EXPECT_FALSE(list_.NameExists(QStringLiteral("x")));
    EXPECT_FALSE(list_.AddCategory(name, QStringLiteral("-1")));
    EXPECT_FALSE(list_.RenameCategory(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(list_.DeleteCategory(QStringLiteral("x")));
    const QString missing = QStringLiteral("没有找到图库文件！") + QDir::toNativeSeparators(library_.Index());
    // Seven calls above ran into the missing index and together they leave one message, so
    // redrawing a tree or a list does not flood the user.
    EXPECT_EQ(Texts(messages), QStringList{missing});
    EXPECT_TRUE(FilesOnDisk().isEmpty());
    // The check a command makes first says so every time.
    EXPECT_FALSE(list_.CheckIndex());
    // Each CheckIndex call adds its own message, which makes three with the earlier one. A command
    // the user has just given needs an answer even if the problem was reported before.
    EXPECT_FALSE(list_.CheckIndex());
    EXPECT_EQ(Texts(messages), (QStringList{missing, missing, missing}));
    library_.WriteIndex({});
    messages.Clear();
    EXPECT_TRUE(list_.CheckIndex());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_P(LibraryIndexTest, DamagedIndexHasNoCategoriesAndIsReportedOnce)
{
    // Bytes that are no index file.
    WriteBytes(library_.Index(), QByteArray(4096, '\x5a'));
    MessageRecorder messages;
    EXPECT_TRUE(list_.GetCategoryNames().isEmpty());
    EXPECT_EQ(list_.CategoryCount(), 0);
    // The wording differs from that for a missing index: this one exists but cannot be opened.
    EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("不能打开图库索引文件：\n") + QDir::toNativeSeparators(library_.Index())});
}

// A list shown earlier finds its category's row again by name.
TEST_P(LibraryIndexTest, RowOfFindsACategoryByItsName)
{
    library_.WriteIndex({{QStringLiteral("乔木"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("大门"), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral("乔木"), QStringLiteral("Tuku2.htk")}});
    EXPECT_EQ(list_.RowOf(QStringLiteral("大门")), 1);
    EXPECT_EQ(list_.RowOf(QStringLiteral("大门"), 0), 1);
    // The second argument is the row where the category was last seen. 乔木 is at 0 and 2: hint 2
    // still holds the name and is kept, while hint 1 holds 大门, so the first match, 0, is returned.
    // Hint 7 lies past the end and gives 0 as well.
    EXPECT_EQ(list_.RowOf(QStringLiteral("乔木"), 2), 2);
    EXPECT_EQ(list_.RowOf(QStringLiteral("乔木"), 1), 0);
    EXPECT_EQ(list_.RowOf(QStringLiteral("乔木"), 7), 0);
    EXPECT_EQ(list_.RowOf(QStringLiteral("大门 ")), -1);
    // A valid hint is no answer by itself: row 1 exists but has another name, so the result is -1.
    EXPECT_EQ(list_.RowOf(QStringLiteral("机械"), 1), -1);
}

TEST_P(LibraryIndexTest, AddCategoryMakesNamesAndFileNamesUnique)
{
    library_.WriteIndex({{QStringLiteral("X"), QStringLiteral("Tuku2.htk")}, {QStringLiteral("Y"), QStringLiteral("Tuku3.htk")}});
    // A stray file on disk is not adopted.
    WriteBytes(InFolder("Tuku4.htk"), "stray");
    // AddCategory takes the name by reference and changes it to the one really stored, so it needs
    // a variable. "-1" as the source means there is no file to copy.
    QString first = QStringLiteral("X");
    ASSERT_TRUE(list_.AddCategory(first, QStringLiteral("-1")));
    EXPECT_EQ(first, QStringLiteral("X1"));
    QString second = QStringLiteral("X");
    ASSERT_TRUE(list_.AddCategory(second, QStringLiteral("-1")));
    // Digits are appended to the name already tried, not to the original: X is taken, X1 is taken,
    // and adding 2 to that gives X12 rather than X2.
    EXPECT_EQ(second, QStringLiteral("X12"));
    QString fresh = QStringLiteral("新类");
    ASSERT_TRUE(list_.AddCategory(fresh, QStringLiteral("-1")));
    EXPECT_EQ(fresh, QStringLiteral("新类"));
    // File names skip what the index or the disk already uses: Tuku2 and Tuku3 belong to rows and
    // Tuku4 to the stray file, so the first new category gets Tuku5 and the next ones 6 and 7.
    // Adopting Tuku4 would show foreign content as a new category.
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("X"), QStringLiteral("Tuku2.htk")},
                                      {QStringLiteral("Y"), QStringLiteral("Tuku3.htk")},
                                      {QStringLiteral("X1"), QStringLiteral("Tuku5.htk")},
                                      {QStringLiteral("X12"), QStringLiteral("Tuku6.htk")},
                                      {QStringLiteral("新类"), QStringLiteral("Tuku7.htk")}}));
    // New categories have no file until blocks are saved into them.
    EXPECT_EQ(FilesOnDisk(), QStringList{QStringLiteral("Tuku4.htk")});
    EXPECT_EQ(ReadBytes(InFolder("Tuku4.htk")), QByteArray("stray"));
}

TEST_P(LibraryIndexTest, AddCategoryCopiesTheSourceOrReportsTheFailure)
{
    library_.WriteIndex({});
    const QByteArray bytes = CategoryBytes({1, 2});
    const QString source = library_.Outside() + QStringLiteral("source.htk");
    WriteBytes(source, bytes);

    QString name = QStringLiteral("甲");
    // The source is copied under a generated name, so the category does not depend on the original
    // file afterwards.
    ASSERT_TRUE(list_.AddCategory(name, source));
    EXPECT_EQ(ReadBytes(InFolder("Tuku0.htk")), bytes);

    // A missing source gives a row without a file.
    QString missing = QStringLiteral("乙");
    ASSERT_TRUE(list_.AddCategory(missing, library_.Outside() + QStringLiteral("none.htk")));
    EXPECT_FALSE(QFileInfo::exists(InFolder("Tuku1.htk")));

    // A failed copy adds nothing.
    {
        MessageRecorder messages;
        // The copy comes before the index row. When it fails no row may be written, or the list
        // would show a category whose content was lost; the caller's name stays untouched too.
        platform::ScopedAtomicWriteFailure failure(platform::AtomicWriteStep::Write);
        QString failed = QStringLiteral("丙");
        EXPECT_FALSE(list_.AddCategory(failed, source));
        EXPECT_EQ(failed, QStringLiteral("丙"));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(messages.Messages()[0].text.startsWith(QStringLiteral("不能复制图库文件")));
    }
    // A failed index write leaves no copied file behind (only the memory
    // index can fail its write alone).
    if (library_.Kind() == TIndexKind::Memory) {
        MessageRecorder messages;
        library_.Store().failPost = true;
        QString failed = QStringLiteral("丁");
        EXPECT_FALSE(list_.AddCategory(failed, source));
        // Switched off again before the rows are read and compared below, so the rest of the test
        // runs on a working index.
        library_.Store().failPost = false;
        EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("不能写入图库索引文件：\n") +
                                               QDir::toNativeSeparators(library_.Index())});
    }
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("甲"), QStringLiteral("Tuku0.htk")},
                                      {QStringLiteral("乙"), QStringLiteral("Tuku1.htk")}}));
    // 乙 never had a file, 丙 failed while copying, and the copy made for 丁 was removed again after
    // its row could not be written. That leaves the file of 甲.
    EXPECT_EQ(FilesOnDisk(), QStringList{QStringLiteral("Tuku0.htk")});
}

TEST_P(LibraryIndexTest, RenameMatchesTheWholeNameExactly)
{
    library_.WriteIndex({{QStringLiteral("ABC"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("abc"), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral(" 空格 "), QStringLiteral("Tuku2.htk")}});
    MessageRecorder messages;
    // Renaming to the same name succeeds quietly; the category's own row must not count as a
    // duplicate of the new name.
    EXPECT_TRUE(list_.RenameCategory(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(messages.Messages().empty());

    EXPECT_TRUE(list_.RenameCategory(QStringLiteral("abc"), QStringLiteral("小写")));
    // An empty name is accepted as a name like others, and the row is found with its blanks at
    // both ends.
    EXPECT_TRUE(list_.RenameCategory(QStringLiteral(" 空格 "), QStringLiteral("")));
    EXPECT_TRUE(messages.Messages().empty());

    // These three depend on the renames above: 小写 is now taken, and "abc" is gone. ABC must not be
    // matched in its place, since it differs in case.
    EXPECT_FALSE(list_.RenameCategory(QStringLiteral("ABC"), QStringLiteral("小写")));
    EXPECT_FALSE(list_.RenameCategory(QStringLiteral("abc"), QStringLiteral("新")));
    EXPECT_FALSE(list_.RenameCategory(QStringLiteral("空格"), QStringLiteral("新")));
    EXPECT_EQ(Texts(messages), (QStringList{QStringLiteral("该图库名称已经存在！"), QStringLiteral("没有找到该图库！"),
                                            QStringLiteral("没有找到该图库！")}));
    for (const auto& request : messages.Messages())
        EXPECT_TRUE(request.caption.isEmpty());
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("ABC"), QStringLiteral("Tuku0.htk")},
                                      {QStringLiteral("小写"), QStringLiteral("Tuku1.htk")},
                                      {QStringLiteral(""), QStringLiteral("Tuku2.htk")}}));
}

TEST_P(LibraryIndexTest, RenameReportsAFailedIndexWrite)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}});
    MessageRecorder messages;
    library_.Store().failPost = true;
    // Both ways to fail are armed, failPost for the index in memory and the commit failure for the
    // one written as a file, so the same test serves both kinds.
    platform::ScopedAtomicWriteFailure failure(platform::AtomicWriteStep::Commit);
    EXPECT_FALSE(list_.RenameCategory(QStringLiteral("A"), QStringLiteral("B")));
    library_.Store().failPost = false;
    EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("不能写入图库索引文件：\n") + QDir::toNativeSeparators(library_.Index())});
    // The old name must still be there: a failed write may not leave the rename half done.
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}}));
}

// Only the index file bounds a name's length.
class LibraryFileIndexTest : public LibraryIndexTest {};

TEST_P(LibraryFileIndexTest, ANameTheIndexCannotHoldIsReportedAsSuchAndChangesNothing)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}});
    // Longer than the name column holds (a label pasted into the tree).
    const QString tooLong(300, QChar(u'长'));
    const QString notice = QStringLiteral("图库名称太长或含有不能保存的字符：\n");
    MessageRecorder messages;
    // Renaming and adding go through the same limit and give the same notice, which includes the
    // refused name. It is a message of its own, because "cannot write the index" would send the
    // user looking for a disk problem.
    EXPECT_FALSE(list_.RenameCategory(QStringLiteral("A"), tooLong));
    QString name = tooLong;
    EXPECT_FALSE(list_.AddCategory(name, QStringLiteral("-1")));
    EXPECT_EQ(Texts(messages), (QStringList{notice + tooLong, notice + tooLong}));
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}}));
    EXPECT_TRUE(FilesOnDisk().isEmpty());
}

// An index renamed into place whose folder the disk then failed to sync
// fails the add, yet lists the category: its copied file stays with it.
TEST_P(LibraryFileIndexTest, AnIndexInPlaceAfterAFailedFolderSyncKeepsTheCopiedFile)
{
    library_.WriteIndex({});
    const QByteArray bytes = CategoryBytes({1, 2});
    const QString source = library_.Outside() + QStringLiteral("source.htk");
    WriteBytes(source, bytes);
    MessageRecorder messages;
    // The copy's folder sync goes through; the index's fails.
    const platform::ScopedFolderSyncRecorder failing(EIO, 1);
    QString name = QStringLiteral("甲");
    EXPECT_FALSE(list_.AddCategory(name, source));
    // Two syncs, one for the copied file and one for the index. Another number would mean that the
    // failure struck a different step from the one meant.
    ASSERT_EQ(failing.Syncs().size(), 2u);
    // False does not always mean that nothing was added. The renamed index already names
    // Tuku0.htk, so removing the copy as after an ordinary failure would leave a row without its
    // content. The rows in the index decide, not the return value.
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("甲"), QStringLiteral("Tuku0.htk")}}));
    EXPECT_EQ(ReadBytes(InFolder("Tuku0.htk")), bytes);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_P(LibraryIndexTest, DeleteAsksThenRemovesTheExactRowAndItsOwnFile)
{
    library_.WriteIndex({{QStringLiteral("ABC"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("abc"), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral(" 空格 "), QStringLiteral("Tuku2.htk")},
                         {QStringLiteral("共用一"), QStringLiteral("shared.htk")},
                         {QStringLiteral("共用二"), QStringLiteral("shared.htk")}});
    for (const char* file : {"Tuku0.htk", "Tuku1.htk", "Tuku2.htk", "shared.htk"})
        WriteBytes(InFolder(file), CategoryBytes({1}));

    // The recorder answers the question with No, so the first delete stops after asking and all
    // five rows remain.
    MessageRecorder messages(MessageResult::No);
    EXPECT_FALSE(list_.DeleteCategory(QStringLiteral("abc")));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("真的要删除吗?"));
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages.Messages()[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(messages.Messages()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(library_.Rows().size(), 5u);

    messages.SetAnswer(MessageResult::Yes);
    messages.Clear();
    // Not a name of the index: nothing is asked.
    EXPECT_FALSE(list_.DeleteCategory(QStringLiteral("Abc")));
    // The name is looked up before the question is put, so a name that differs in case or blanks
    // returns false without bothering the user.
    EXPECT_FALSE(list_.DeleteCategory(QStringLiteral("空格")));
    EXPECT_TRUE(messages.Messages().empty());

    EXPECT_TRUE(list_.DeleteCategory(QStringLiteral("abc")));
    EXPECT_TRUE(list_.DeleteCategory(QStringLiteral(" 空格 ")));
    // 共用一 and 共用二 name the same file. Deleting the first may remove its row alone, as the other
    // still needs shared.htk; the file goes with the last row that uses it.
    EXPECT_TRUE(list_.DeleteCategory(QStringLiteral("共用一")));
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("ABC"), QStringLiteral("Tuku0.htk")},
                                      {QStringLiteral("共用二"), QStringLiteral("shared.htk")}}));
    // The other row's file stays.
    EXPECT_EQ(FilesOnDisk(), (QStringList{QStringLiteral("Tuku0.htk"), QStringLiteral("shared.htk")}));
    EXPECT_TRUE(list_.DeleteCategory(QStringLiteral("共用二")));
    EXPECT_EQ(FilesOnDisk(), QStringList{QStringLiteral("Tuku0.htk")});
}

TEST_P(LibraryIndexTest, DamagedFileNamesNeverReachOutsideTheFolder)
{
    // A file beside the library folder that the rows below try to reach by a relative path, an
    // absolute path and backslashes.
    const QString victim = library_.Outside() + QStringLiteral("victim.htk");
    WriteBytes(victim, "keep me");
    library_.WriteIndex({{QStringLiteral("上"), QStringLiteral("../victim.htk")},
                         {QStringLiteral("绝对"), victim},
                         {QStringLiteral("反斜"), QStringLiteral("..\\..\\victim.htk")},
                         {QStringLiteral("空"), QString()}});
    // The row with the empty name is refused too: appended to the folder it would give the folder
    // itself.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list_.FilePathOf(i), QStringLiteral("-1")) << i;

    // Answers Yes, so the deletes below get past the question and really decide about the file.
    MessageRecorder messages(MessageResult::Yes);
    Ctuku category;
    auto block = MakeBlock(QStringLiteral("b"), 1);
    category.AddSymbol(block.get());
    EXPECT_FALSE(list_.SaveCategory(category, 0));
    // Reading is refused as well as writing: row 1 holds the absolute path of an existing file,
    // and still no backup is made of it.
    EXPECT_FALSE(list_.BackupCategory(1, library_.Outside() + QStringLiteral("backup.htk")));
    // Deleting succeeds all the same, because the user must be able to get rid of such a row. The
    // row goes, and the file it names is left alone.
    for (const char* name : {"上", "绝对", "反斜", "空"})
        EXPECT_TRUE(list_.DeleteCategory(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(library_.Rows().empty());
    EXPECT_EQ(ReadBytes(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(library_.Outside() + QStringLiteral("backup.htk")));
}

TEST_P(LibraryIndexTest, SaveCategoryAndAddSymbolToFileWriteTheRowsFile)
{
    library_.WriteIndex({});
    QString name = QStringLiteral("图库0");
    ASSERT_TRUE(list_.AddCategory(name, QStringLiteral("-1")));
    // The path is known before the file exists, so a caller may load from it and treat NoFile as
    // an empty category.
    const QString path = list_.FilePathOf(0);
    ASSERT_EQ(path, InFolder("Tuku0.htk"));
    EXPECT_FALSE(QFileInfo::exists(path));

    // A category without a file shows empty; the first block makes its file.
    Ctuku shown;
    EXPECT_EQ(shown.Load(path), TTukuLoad::NoFile);
    EXPECT_EQ(shown.Count(), 0);
    auto block = MakeBlock(QStringLiteral("old"), 2);
    // Reads the category file, adds the block and writes the file back. The name is set on the
    // block passed in, not just on the stored copy, as the next check shows.
    ASSERT_TRUE(list_.AddSymbolToFile(path, QStringLiteral("乔木"), block.get()));
    EXPECT_EQ(block->name, QStringLiteral("乔木"));
    ASSERT_EQ(shown.Load(path), TTukuLoad::Loaded);
    ASSERT_EQ(shown.Count(), 1);
    EXPECT_EQ(shown.GetSymbol(0)->name, QStringLiteral("乔木"));
    // The leading count is little-endian, so one block reads 01 00 00 00.
    EXPECT_EQ(ReadBytes(path).left(4), QByteArray("\x01\x00\x00\x00", 4));

    // The second block must be added behind the first. If the file were written without being read
    // first, it would hold 灌木 alone.
    ASSERT_TRUE(list_.AddSymbolToFile(path, QStringLiteral("灌木"), block.get()));
    ASSERT_EQ(shown.Load(path), TTukuLoad::Loaded);
    ASSERT_EQ(shown.Count(), 2);
    EXPECT_EQ(shown.GetSymbol(1)->name, QStringLiteral("灌木"));

    shown.DeleteSymbol(0);
    ASSERT_TRUE(list_.SaveCategory(shown, 0));
    Ctuku again;
    ASSERT_EQ(again.Load(path), TTukuLoad::Loaded);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.GetSymbol(0)->name, QStringLiteral("灌木"));

    const QByteArray before = ReadBytes(path);
    // With one row, -1 and 1 are the nearest indexes outside the list. Neither may write to an
    // existing file or make a new one.
    for (int index : {-1, 1}) {
        EXPECT_FALSE(list_.SaveCategory(shown, index));
        EXPECT_EQ(FilesOnDisk(), QStringList{QStringLiteral("Tuku0.htk")});
    }
    // "-1" is what FilePathOf returns for a row without a usable file. It has to be refused here,
    // or it would be taken for a file name.
    EXPECT_FALSE(list_.AddSymbolToFile(QStringLiteral("-1"), QStringLiteral("x"), block.get()));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_P(LibraryIndexTest, ADamagedCategoryIsNeverSavedOver)
{
    library_.WriteIndex({{QStringLiteral("坏"), QStringLiteral("Tuku0.htk")}});
    const QByteArray good = CategoryBytes({1, 2, 3});
    // Cutting five bytes breaks the third block and leaves two whole, the number that the first
    // message has to name.
    const QByteArray damaged = good.left(good.size() - 5);
    WriteBytes(InFolder("Tuku0.htk"), damaged);

    MessageRecorder messages;
    auto block = MakeBlock(QStringLiteral("new"), 1);
    // Adding first loads the file, which reports the damage, and then saves, which is refused.
    // Writing the two readable blocks and the new one would destroy what is left of the third.
    EXPECT_FALSE(list_.AddSymbolToFile(InFolder("Tuku0.htk"), QStringLiteral("new"), block.get()));
    EXPECT_EQ(ReadBytes(InFolder("Tuku0.htk")), damaged);
    // The damage, then the refusal.
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_TRUE(messages.Messages()[0].text.contains(QStringLiteral("只读出了前 2 个图块")));
    EXPECT_TRUE(messages.Messages()[1].text.startsWith(QStringLiteral("图库文件没有完整读出")));

    // What a library panel does: load, delete one block, save back.
    Ctuku shown;
    EXPECT_EQ(shown.Load(list_.FilePathOf(0)), TTukuLoad::Partial);
    shown.DeleteSymbol(0);
    EXPECT_FALSE(list_.SaveCategory(shown, 0));
    // Partial must stay with the category after it is edited: deleting a block does not make the
    // rest a full copy of the file.
    EXPECT_EQ(ReadBytes(InFolder("Tuku0.htk")), damaged);
}

TEST_P(LibraryIndexTest, BackupAndImportCopyTheCategoryWhole)
{
    const QByteArray bytes = CategoryBytes({3, 1});
    library_.WriteIndex({{QStringLiteral("乔木"), QStringLiteral("Tuku0.htk")}, {QStringLiteral("空"), QStringLiteral("Tuku1.htk")}});
    WriteBytes(InFolder("Tuku0.htk"), bytes);

    const QString backup = library_.Outside() + QStringLiteral("乔木.htk");
    ASSERT_TRUE(list_.BackupCategory(0, backup));
    EXPECT_EQ(ReadBytes(backup), bytes);
    // A category without a file backs up as an empty one.
    ASSERT_TRUE(list_.BackupCategory(1, library_.Outside() + QStringLiteral("空.htk")));
    // The four zero bytes are a block count of 0, so the backup can be imported again like any
    // other category.
    EXPECT_EQ(ReadBytes(library_.Outside() + QStringLiteral("空.htk")), QByteArray(4, '\0'));
    EXPECT_FALSE(list_.BackupCategory(2, library_.Outside() + QStringLiteral("none.htk")));
    // A damaged category is backed up byte for byte, after the report.
    {
        const QByteArray damaged = bytes.left(bytes.size() - 3);
        WriteBytes(InFolder("Tuku1.htk"), damaged);
        MessageRecorder messages;
        ASSERT_TRUE(list_.BackupCategory(1, library_.Outside() + QStringLiteral("坏.htk")));
        // Equal bytes show that the backup copies the file itself. Writing the readable blocks
        // instead would drop the damaged part from the one copy the user is trying to keep.
        EXPECT_EQ(ReadBytes(library_.Outside() + QStringLiteral("坏.htk")), damaged);
        EXPECT_EQ(messages.Messages().size(), 1u);
        QFile::remove(InFolder("Tuku1.htk"));
    }

    // The category is named after the file: 乔木 is taken, so it becomes 乔木1. Tuku1.htk no longer
    // exists on disk, but row 1 still names it, so the new file is Tuku2.htk.
    ASSERT_TRUE(list_.ImportCategoryFile(backup));
    // Two dots show that just the last suffix is cut off: tree.v2.htk gives the name tree.v2, not
    // tree.
    const QString tree = library_.Outside() + QStringLiteral("tree.v2.htk");
    WriteBytes(tree, bytes);
    ASSERT_TRUE(list_.ImportCategoryFile(tree));
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("乔木"), QStringLiteral("Tuku0.htk")},
                                      {QStringLiteral("空"), QStringLiteral("Tuku1.htk")},
                                      {QStringLiteral("乔木1"), QStringLiteral("Tuku2.htk")},
                                      {QStringLiteral("tree.v2"), QStringLiteral("Tuku3.htk")}}));
    EXPECT_EQ(ReadBytes(InFolder("Tuku2.htk")), bytes);
    EXPECT_EQ(ReadBytes(InFolder("Tuku3.htk")), bytes);

    // A file that is no category is not imported.
    const QString junk = library_.Outside() + QStringLiteral("junk.htk");
    // Read as a count, the first four bytes "not " are 0x20746f6e, over 500 million blocks that
    // the few remaining bytes cannot hold. The load fails before a row is added, so the index
    // keeps its 4 rows.
    WriteBytes(junk, "not a category");
    MessageRecorder messages;
    EXPECT_FALSE(list_.ImportCategoryFile(junk));
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(library_.Rows().size(), 4u);
}

// Runs each test of the fixture twice, with the index in memory and as a real file, and names the
// runs after the kind so that a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Index, LibraryIndexTest, ::testing::Values(TIndexKind::Memory, TIndexKind::File),
                         [](const ::testing::TestParamInfo<TIndexKind>& info) { return IndexKindName(info.param); });
// A derived fixture does not take over the tests of its base, so this runs the two tests declared
// for it, on the file index alone.
INSTANTIATE_TEST_SUITE_P(Index, LibraryFileIndexTest, ::testing::Values(TIndexKind::File),
                         [](const ::testing::TestParamInfo<TIndexKind>& info) { return IndexKindName(info.param); });

}  // namespace
