// Two editors of one user (one per display) on one data folder: every change
// to the symbol or fill-pattern library is made on the index and category
// files as they are on disk at that moment, so neither editor undoes the
// other's change, whatever its own panel or manager still shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <variant>

#include "app/dialogs/block_name_dialog.h"
#include "app/dialogs/library_manager.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/style_chooser.h"
#include "app/library_panel.h"
#include "app/main_window.h"
#include "document/library_test_support.h"
#include "document/showplace.h"
#include "platform/data_folder.h"
#include "platform/user_messages.h"

using namespace librarytest;
using platform::MessageResult;

namespace {

// The site category as a user's library holds it.
const QStringList kSiteBlocks = {QStringLiteral("乔木"), QStringLiteral("施工大门"), QStringLiteral("办公室")};

QByteArray SiteCategory()
{
    platform::BinaryWriter out;
    out.WriteInt32(int(kSiteBlocks.size()));
    for (int i = 0; i < kSiteBlocks.size(); ++i)
        MakeBlock(kSiteBlocks[i], i + 1)->Save(out);
    return out.Buffer();
}

QStringList Names(const QString& path)
{
    Ctuku category;
    category.Load(path);
    QStringList names;
    for (int i = 0; i < category.Count(); ++i)
        names << category.GetSymbol(i)->name;
    return names;
}

QStringList ShownNames(const TMadeTukuPnl& panel)
{
    QStringList names;
    for (int i = 0; i < panel.Library().Count(); ++i)
        names << panel.Library().GetSymbol(i)->name;
    return names;
}

QPoint CellCentre(int width, int i)
{
    double x = 0, y = 0;
    TShowplace().CellPosition(width, i, x, y);
    return QPoint(int(x) + 30, int(y) + 30);
}

// What one editor does to a block of the open category.
struct Rename {
    int block;
    QString name;
};
struct Delete {
    int block;
};
using Change = std::variant<Rename, Delete>;

// Answers the block name dialog with `name`.
app::ScopedModalRunner NameAnswer(const QString& name)
{
    return app::ScopedModalRunner([name](QDialog& dialog) {
        auto& names = dynamic_cast<Tfmedittuku&>(dialog);
        names.edtzuhename()->setText(name);
        names.btnok()->click();
        return dialog.result();
    });
}

// A right click on the block in the main window's panel, then the pop-up's
// item (重命名 or 删除).
void ThroughPopUp(TMadeTukuPnl& panel, const Change& change)
{
    QWidget* box = panel.PaintBox();
    const int block = std::visit([](const auto& c) { return c.block; }, change);
    QTest::mouseClick(box, Qt::RightButton, {}, CellCentre(box->width(), block));
    panel.poptuku()->close();
    ASSERT_EQ(panel.Library().GetSelectedIndex(), block);
    if (const auto* rename = std::get_if<Rename>(&change)) {
        const auto answer = NameAnswer(rename->name);
        panel.poptuku()->findChild<QAction*>(QStringLiteral("renamepop"))->trigger();
    } else {
        panel.poptuku()->findChild<QAction*>(QStringLiteral("delpop"))->trigger();
    }
}

// A press on the block in the style chooser's custom tab, then its button.
void ThroughChooser(Tsetstylefm& chooser, const Change& change)
{
    TMadeTukuPnl& panel = *chooser.patternPanel();
    QWidget* box = panel.PaintBox();
    const int block = std::visit([](const auto& c) { return c.block; }, change);
    QTest::mouseClick(box, Qt::LeftButton, {}, CellCentre(box->width(), block));
    ASSERT_EQ(panel.Library().GetSelectedIndex(), block);
    if (const auto* rename = std::get_if<Rename>(&change)) {
        const auto answer = NameAnswer(rename->name);
        chooser.findChild<QPushButton*>(QStringLiteral("btnRename"))->click();
    } else {
        chooser.findChild<QPushButton*>(QStringLiteral("btnDel"))->click();
    }
}

class SharedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv(platform::kDataFolderVariable, library_.Outside().toUtf8());
        platform::ForgetDataFolder();
        ASSERT_EQ(SymbolLibraryPath(), library_.Index());
        library_.WriteIndex({{QStringLiteral("施工现场"), QStringLiteral("Tuku0.htk")},
                             {QStringLiteral("机械"), QStringLiteral("Tuku1.htk")},
                             {QStringLiteral("临时设施"), QStringLiteral("Tuku2.htk")}});
        WriteBytes(File(QStringLiteral("Tuku0.htk")), SiteCategory());
        WriteBytes(File(QStringLiteral("Tuku1.htk")), CategoryBytes({2, 1}));
        WriteBytes(File(QStringLiteral("Tuku2.htk")), CategoryBytes({3}));
    }
    void TearDown() override
    {
        qunsetenv(platform::kDataFolderVariable);
        platform::ForgetDataFolder();
    }
    QString File(const QString& name) const { return library_.Folder() + name; }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& m : messages_.Messages())
            texts << m.text;
        return texts;
    }

    struct Case {
        const char* what;
        Change other;  // made first, by the editor whose panel is current
        Change stale;  // then by the editor whose panel still shows the old file
        QStringList expected;
        bool told;  // the stale editor's block was changed meanwhile: it is told
    };
    static std::vector<Case> Cases()
    {
        const QString tree = kSiteBlocks[0], gate = kSiteBlocks[1], office = kSiteBlocks[2];
        return {
            {"rename, then a stale delete of another", Rename{0, "TreeB"}, Delete{1}, {"TreeB", office}, false},
            {"delete, then a stale rename of a later one", Delete{0}, Rename{2, "OfficeA"}, {gate, "OfficeA"}, false},
            {"delete, then a stale delete of an earlier one", Delete{1}, Delete{0}, {office}, false},
            {"two renames of different blocks", Rename{1, "GateB"}, Rename{2, "OfficeA"}, {tree, "GateB", "OfficeA"},
             false},
            {"the same block deleted twice", Delete{1}, Delete{1}, {tree, office}, true},
            {"a stale rename of a block renamed meanwhile", Rename{0, "TreeB"}, Rename{0, "TreeA"},
             {"TreeB", gate, office}, true},
        };
    }

    TLibraryFolder library_{TIndexKind::File};
    platform::MessageRecorder messages_{MessageResult::Yes};
};

// The symbol library of two main windows: B changes a block, then A, whose
// panel still shows the category as it was, changes another; the category
// file keeps both changes and A's panel shows the file.
TEST_F(SharedLibraryTest, ChangesOfTwoEditorsToTheSymbolLibraryAreBothKept)
{
    Tmainfm a, b;
    a.show();
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    const QString file = File(QStringLiteral("Tuku0.htk"));
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, SiteCategory());
        a.LibraryPanel()->OpenCategory(0);
        b.LibraryPanel()->OpenCategory(0);
        ASSERT_EQ(ShownNames(*a.LibraryPanel()), kSiteBlocks);
        messages_.Clear();
        ThroughPopUp(*b.LibraryPanel(), c.other);
        ThroughPopUp(*a.LibraryPanel(), c.stale);
        EXPECT_EQ(Names(file), c.expected);
        EXPECT_EQ(ShownNames(*a.LibraryPanel()), c.expected);
        EXPECT_EQ(MessageTexts().contains(QStringLiteral("该图块已在别处被修改或删除，图库已重新读出。")), c.told)
            << MessageTexts().join(u'|').toStdString();
    }
    // The other categories are untouched.
    EXPECT_EQ(Names(File(QStringLiteral("Tuku1.htk"))).size(), 2);
}

// The fill-pattern library of two style choosers (its 重命名 and 删除
// buttons): the same.
TEST_F(SharedLibraryTest, ChangesOfTwoEditorsToTheFillPatternLibraryAreBothKept)
{
    const QString index = library_.Outside() + QStringLiteral("填充图库/KvBrushList.mdb");
    ASSERT_EQ(FillLibraryPath(), index);
    QDir().mkpath(library_.Outside() + QStringLiteral("填充图库"));
    ASSERT_TRUE(platform::CreateLibraryIndexFile(index));
    {
        auto table = platform::OpenAdoTable(index, QStringLiteral("TukuList"), QString(),
                                            platform::TTableAccess::ReadWrite);
        ASSERT_TRUE(table);
        ASSERT_GE(table->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("自定义")},
                                    {QStringLiteral("Tukufile"), QStringLiteral("Tuku0.htk")}}),
                  0);
        ASSERT_TRUE(table->Post());
    }
    const QString file = library_.Outside() + QStringLiteral("填充图库/Tuku0.htk");
    WriteBytes(file, SiteCategory());
    Tmainfm main;
    Tsetstylefm a(&main), b(&main);
    for (Tsetstylefm* chooser : {&a, &b}) {
        chooser->PrepareFor(TStyleChooserUse::FillLibrary);
        chooser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
        ASSERT_NE(chooser->patternPanel(), nullptr);
    }
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, SiteCategory());
        a.patternPanel()->OpenCategory(0);
        b.patternPanel()->OpenCategory(0);
        ASSERT_EQ(ShownNames(*a.patternPanel()), kSiteBlocks);
        messages_.Clear();
        ThroughChooser(b, c.other);
        ThroughChooser(a, c.stale);
        EXPECT_EQ(Names(file), c.expected);
        EXPECT_EQ(ShownNames(*a.patternPanel()), c.expected);
    }
}

// A block added by another editor meanwhile stays when this one deletes;
// a category file gone meanwhile is not made again; a damaged one is not
// written over; a failed write is said and leaves the file.
TEST_F(SharedLibraryTest, AStaleChangeKeepsWhatTheFileHoldsNowOrLeavesItAlone)
{
    Tmainfm a;
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    TMadeTukuPnl& panel = *a.LibraryPanel();
    const QString file = File(QStringLiteral("Tuku0.htk"));

    // Added by the other editor's 存为图块.
    panel.OpenCategory(0);
    auto wall = MakeBlock(QStringLiteral("围墙"), 4);
    ASSERT_TRUE(CListTuku(SymbolLibraryPath()).AddSymbolToFile(file, QStringLiteral("围墙"), wall.get()));
    ThroughPopUp(panel, Delete{0});
    EXPECT_EQ(Names(file), QStringList({kSiteBlocks[1], kSiteBlocks[2], QStringLiteral("围墙")}));

    // The category deleted by the other editor's manager: nothing made.
    WriteBytes(file, SiteCategory());
    panel.OpenCategory(0);
    ASSERT_TRUE(QFile::remove(file));
    messages_.Clear();
    ThroughPopUp(panel, Rename{1, QStringLiteral("GateA")});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("该图块已在别处被修改或删除，图库已重新读出。")}));
    EXPECT_EQ(panel.Library().Count(), 0);

    // Damaged meanwhile: refused, the bytes stay.
    WriteBytes(file, SiteCategory());
    panel.OpenCategory(0);
    const QByteArray damaged = SiteCategory().left(SiteCategory().size() - 3);
    WriteBytes(file, damaged);
    ThroughPopUp(panel, Delete{0});
    EXPECT_EQ(ReadBytes(file), damaged);

    // The write fails: said, the file as it was.
    WriteBytes(file, SiteCategory());
    panel.OpenCategory(0);
    messages_.Clear();
    {
        platform::ScopedAtomicWriteFailure failure(platform::AtomicWriteStep::Commit);
        ThroughPopUp(panel, Delete{0});
    }
    EXPECT_EQ(ReadBytes(file), SiteCategory());
    ASSERT_FALSE(messages_.Messages().empty());
    EXPECT_TRUE(messages_.Messages().back().text.startsWith(QStringLiteral("不能保存图库文件"))) << MessageTexts().join(u'|').toStdString();

    // A cancelled rename writes nothing.
    panel.OpenCategory(0);
    QTest::mouseClick(panel.PaintBox(), Qt::RightButton, {}, CellCentre(panel.PaintBox()->width(), 0));
    panel.poptuku()->close();
    WriteBytes(file, CategoryBytes({1}));
    {
        app::ScopedModalRunner cancel([](QDialog& dialog) {
            dynamic_cast<Tfmedittuku&>(dialog).btncancel()->click();
            return dialog.result();
        });
        panel.poptuku()->findChild<QAction*>(QStringLiteral("renamepop"))->trigger();
    }
    EXPECT_EQ(ReadBytes(file), CategoryBytes({1}));
    EXPECT_EQ(panel.Library().Count(), 1);
}

// The manager of one editor, open while the other deletes and adds
// categories: 加入 and 备份图库 go to the category chosen by its name, a
// category gone meanwhile is said, and both editors' new categories are in
// the index.
TEST_F(SharedLibraryTest, AManagerOpenWhileTheOtherEditorChangesTheIndexWorksOnTheCategoryChosen)
{
    Tmainfm a;
    CListTuku listA(SymbolLibraryPath());
    auto block = MakeBlock(QStringLiteral("塔吊"), 2);
    Tfmsavetuku manager(&a, 0, block.get(), &listA);
    QTreeWidget* tree = manager.tvtuku();
    ASSERT_EQ(tree->topLevelItemCount(), 3);

    // The other editor deletes 施工现场: 机械 is the first row now.
    ASSERT_TRUE(CListTuku(SymbolLibraryPath()).DeleteCategory(QStringLiteral("施工现场")));
    tree->setCurrentItem(tree->topLevelItem(1));
    ASSERT_EQ(tree->currentItem()->text(0), QStringLiteral("机械"));
    manager.findChild<QLineEdit*>(QStringLiteral("edtzuhe"))->setText(QStringLiteral("塔吊"));
    manager.btnOkClick();
    EXPECT_EQ(manager.result(), QDialog::Accepted);
    EXPECT_EQ(Names(File(QStringLiteral("Tuku1.htk"))).size(), 3);
    EXPECT_EQ(Names(File(QStringLiteral("Tuku1.htk"))).last(), QStringLiteral("塔吊"));
    EXPECT_EQ(Names(File(QStringLiteral("Tuku2.htk"))).size(), 1);

    // 备份图库 of 临时设施 (third in this manager's tree, second on disk).
    const QString backup = library_.Outside() + QStringLiteral("backup.htk");
    const auto previous = app::SetLibraryFileDialogRunner([&](const app::TLibraryFileRequest&) { return backup; });
    tree->setCurrentItem(tree->topLevelItem(2));
    manager.btnBakClick();
    app::SetLibraryFileDialogRunner(previous);
    EXPECT_EQ(ReadBytes(backup), ReadBytes(File(QStringLiteral("Tuku2.htk"))));

    // A category the other editor deleted meanwhile: said, the tree shows
    // the index as it is.
    ASSERT_TRUE(CListTuku(SymbolLibraryPath()).DeleteCategory(QStringLiteral("机械")));
    messages_.Clear();
    tree->setCurrentItem(tree->findItems(QStringLiteral("机械"), Qt::MatchExactly).value(0));
    ASSERT_NE(tree->currentItem(), nullptr);
    manager.btnOkClick();
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("没有找到该图库！")}));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(library_.Rows(), TRows({{QStringLiteral("临时设施"), QStringLiteral("Tuku2.htk")}}));

    // Both editors make a new category: both are in the index.
    manager.butNewClick();
    Tfmsavetuku other(&a, 0, nullptr, &listA);
    other.butNewClick();
    const TRows rows = library_.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[1].first, rows[2].first);
    EXPECT_NE(rows[1].second, rows[2].second);
}

// A refused 导入 fills the tree again from the index: the category chosen
// before stays chosen, found by its name, though the other editor deleted
// one above it meanwhile, and 加入 goes there.
TEST_F(SharedLibraryTest, ARefusedImportKeepsTheChosenCategory)
{
    Tmainfm a;
    CListTuku listA(SymbolLibraryPath());
    auto block = MakeBlock(QStringLiteral("塔吊"), 2);
    Tfmsavetuku manager(&a, 0, block.get(), &listA);
    QTreeWidget* tree = manager.tvtuku();
    tree->setCurrentItem(tree->topLevelItem(1));
    ASSERT_EQ(tree->currentItem()->text(0), QStringLiteral("机械"));
    ASSERT_TRUE(CListTuku(SymbolLibraryPath()).DeleteCategory(QStringLiteral("施工现场")));

    const QString notACategory = library_.Outside() + QStringLiteral("not a category.htk");
    WriteBytes(notACategory, QByteArray("xx"));
    const auto previous =
        app::SetLibraryFileDialogRunner([&](const app::TLibraryFileRequest&) { return notACategory; });
    manager.btnInputClick();
    app::SetLibraryFileDialogRunner(previous);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("机械"));

    manager.findChild<QLineEdit*>(QStringLiteral("edtzuhe"))->setText(QStringLiteral("塔吊"));
    manager.btnOkClick();
    EXPECT_EQ(Names(File(QStringLiteral("Tuku1.htk"))).value(2), QStringLiteral("塔吊"));
    EXPECT_EQ(Names(File(QStringLiteral("Tuku2.htk"))).size(), 1);
}

}  // namespace
