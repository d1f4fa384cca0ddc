// The library manager through its widgets: new, in-place rename (refused
// renames put the label back), delete, add a block, backup and import, and
// the two library commands of the main window.
#include <gtest/gtest.h>

#include <QFile>

#include <QTemporaryDir>

#include <QProcess>

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <deque>
#include <functional>

#include "app/dialogs/library_manager.h"
#include "app/dialogs/modal_runner.h"
#include "app/main_window.h"
#include "dialog_test_support.h"
#include "document/library_test_support.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "platform/data_folder.h"
#include "platform/user_messages.h"

using namespace librarytest;
using platform::MessageRecorder;
using platform::MessageResult;

namespace {

// Replaces the field's text as a Chinese input method does: one commit.
void CommitText(QLineEdit* edit, const QString& text)
{
    // The field is emptied with a key press first and then gets the new text in a single input
    // method event. With an empty text it simply stays empty.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Reduces the recorded messages to their texts, in the order they came.
QStringList Texts(const MessageRecorder& recorder)
{
    QStringList texts;
    for (const auto& request : recorder.Messages())
        texts.append(request.text);
    return texts;
}

// Holds a temporary library, a category list on its index and the manager dialog under test. File
// dialogs are replaced by a queue: each request is recorded and gets the next entry of answers_.
class LibraryManagerTest : public ::testing::Test {
protected:
    // The list is built from the path of library_'s index, so library_ must stay declared before
    // list_.
    LibraryManagerTest() : library_(TIndexKind::Memory), list_(library_.Index())
    {
        previousRunner_ = app::SetLibraryFileDialogRunner([this](const app::TLibraryFileRequest& request) {
            requests_.push_back(request);
            // With no answer queued the request gets an empty path, which is how a cancelled file
            // dialog looks to the manager.
            if (answers_.empty())
                return QString();
            QString answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    // The runner is global and its function captures this fixture, so the earlier one has to be
    // put back before the fixture goes.
    ~LibraryManagerTest() override { app::SetLibraryFileDialogRunner(std::move(previousRunner_)); }

    // Opens a new dialog in place of any earlier one. Without a block it can only manage the
    // library; with one it also offers to add the block.
    void Open(int index = 0, CZuhe* block = nullptr)
    {
        dialog_ = std::make_unique<Tfmsavetuku>(nullptr, index, block, &list_);
        dialogtest::ShowActive(dialog_.get());
    }
    // Looked up on each call, since Open replaces the dialog and with it the tree.
    QTreeWidget* Tree() const { return dialog_->findChild<QTreeWidget*>(QStringLiteral("tvtuku")); }
    QPushButton* Button(const char* name) const
    {
        auto* button = dialog_->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
    QStringList Labels() const
    {
        QStringList labels;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            labels.append(Tree()->topLevelItem(i)->text(0));
        return labels;
    }
    // A category may have an empty label, so "no selection" needs a text of its own to be told
    // apart from it.
    QString SelectedLabel() const
    {
        const auto selected = Tree()->selectedItems();
        return selected.isEmpty() ? QStringLiteral("<none>") : selected.constFirst()->text(0);
    }
    void Select(int index) const
    {
        QTreeWidgetItem* node = Tree()->topLevelItem(index);
        ASSERT_NE(node, nullptr);
        // A click on the selected node would start a delayed label edit.
        if (!node->isSelected()) {
            const QRect rect = Tree()->visualItemRect(node);
            QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, rect.center());
        }
        // The keys that follow, such as F2, must reach the tree, also when the node was selected
        // already and no click was sent.
        Tree()->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(Tree()->selectedItems().value(0), node);
    }
    // The in-place editor of the node being edited.
    QLineEdit* Editor() const
    {
        // The in-place editor takes the focus when it opens, so it is found as the focused line
        // edit.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    void TypeLabel(const QString& text) const
    {
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        CommitText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits once the key is processed, through the queue.
        QCoreApplication::processEvents();
    }
    // Goes the user's way: select the node, open its label with F2, then type the new text and
    // press Return.
    void EditLabel(int index, const QString& text) const
    {
        Select(index);
        QTest::keyClick(Tree(), Qt::Key_F2);
        TypeLabel(text);
    }

    TLibraryFolder library_;
    CListTuku list_;
    std::unique_ptr<Tfmsavetuku> dialog_;
    std::vector<app::TLibraryFileRequest> requests_;
    // Paths that the coming file dialogs return, first in, first out.
    std::deque<QString> answers_;
    app::TLibraryFileDialogRunner previousRunner_;
};

// With three rows the valid indexes are 0 to 2. Both 3 and -1 lie outside and fall back to the
// first category.
TEST_F(LibraryManagerTest, ShowsTheCategoriesAndSelectsTheGivenOne)
{
    library_.WriteIndex({{QStringLiteral("乔木"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("大门"), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral("临建"), QStringLiteral("Tuku2.htk")}});
    struct Case {
        int index;
        const char* selected;
    };
    for (const Case c : {Case{1, "大门"}, Case{2, "临建"}, Case{3, "乔木"}, Case{-1, "乔木"}}) {
        Open(c.index);
        EXPECT_EQ(Labels(), (QStringList{QStringLiteral("乔木"), QStringLiteral("大门"), QStringLiteral("临建")}));
        EXPECT_EQ(SelectedLabel(), QString::fromUtf8(c.selected)) << c.index;
    }
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("管理图库"));
    EXPECT_EQ(dialog_->size(), QSize(492, 342));
    // Manage only: no block name and no "加入".
    for (const char* hidden : {"lbTukuai", "edtzuhe", "btnOk"})
        EXPECT_FALSE(dialog_->findChild<QWidget*>(QString::fromLatin1(hidden))->isVisible()) << hidden;
    for (const auto& [name, text] : {std::pair{"btnBak", "备份图库"}, std::pair{"btnInput", "导入图库"},
                                     std::pair{"butNew", "新建"}, std::pair{"butDel", "删除"},
                                     std::pair{"btnCancel", "退出"}})
        EXPECT_EQ(Button(name)->text(), QString::fromUtf8(text));
    EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("选择图库类别："));

    // With a block the name field and "加入" are there.
    auto block = MakeBlock(QStringLiteral("b"), 1);
    Open(0, block.get());
    for (const char* shown : {"lbTukuai", "edtzuhe", "btnOk"})
        EXPECT_TRUE(dialog_->findChild<QWidget*>(QString::fromLatin1(shown))->isVisible()) << shown;
}

TEST_F(LibraryManagerTest, EmptyLibraryHasNoSelectionAndAddAsksForOne)
{
    // The index exists but has no rows, which is different from a missing index and brings up no
    // such message.
    library_.WriteIndex({});
    auto block = MakeBlock(QStringLiteral("b"), 1);
    Open(0, block.get());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    MessageRecorder messages;
    Click("btnOk");
    EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("请选择好图库类型！")});
    EXPECT_TRUE(dialog_->isVisible());
    // Backup without a selection asks for no file and writes nothing.
    Click("btnBak");
    EXPECT_TRUE(requests_.empty());
}

// Covers an index that is absent from the start and one that disappears while the dialog is open.
// Either way each command gives exactly one message and changes nothing.
TEST_F(LibraryManagerTest, EveryCommandSaysSoWhenTheIndexIsMissing)
{
    // The message ends with the path of the index in the platform's own notation.
    const QString missing = QStringLiteral("没有找到图库文件！") + QDir::toNativeSeparators(library_.Index());
    {
        // No index from the start: the opening says so, and every button.
        MessageRecorder messages;
        Open();
        EXPECT_EQ(Tree()->topLevelItemCount(), 0);
        EXPECT_EQ(Texts(messages), QStringList{missing});
        for (const char* button : {"butNew", "butDel", "btnBak", "btnInput"}) {
            SCOPED_TRACE(button);
            messages.Clear();
            Click(button);
            EXPECT_EQ(Texts(messages), QStringList{missing});
        }
        EXPECT_EQ(Tree()->topLevelItemCount(), 0);
        EXPECT_TRUE(requests_.empty());
        // Closes the first dialog before an index is written, so the second part starts from a
        // fresh one.
        dialog_.reset();
    }

    // The index goes while the dialog is open on two categories.
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}, {QStringLiteral("B"), QStringLiteral("Tuku1.htk")}});
    // A real category file, so the end of the test can show that neither delete nor add has
    // touched it.
    WriteBytes(library_.Folder() + QStringLiteral("Tuku0.htk"), CategoryBytes({1}));
    auto block = MakeBlock(QStringLiteral("b"), 1);
    Open(0, block.get());
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    // The index lives in the memory store and as a file on disk, and both have to go for it to
    // count as missing.
    library_.Store().files.remove(library_.Index());
    ASSERT_TRUE(QFile::remove(library_.Index()));
    const QByteArray category = ReadBytes(library_.Folder() + QStringLiteral("Tuku0.htk"));
    // Delete would be confirmed if it asked. Since the missing index is the only message expected,
    // the check has to come before the question.
    MessageRecorder messages{MessageResult::Yes};
    const std::function<void()> commands[] = {
        [&] { Click("butNew"); },
        [&] { Click("butDel"); },
        [&] { Click("btnOk"); },
        [&] { Click("btnBak"); },
        [&] { Click("btnInput"); },
        [&] { EditLabel(1, QStringLiteral("C")); },
    };
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(i);
        messages.Clear();
        // Each command needs a selected category, so the selection is set again before each one.
        Select(0);
        commands[i]();
        EXPECT_EQ(Texts(messages), QStringList{missing});
        EXPECT_TRUE(dialog_->isVisible());
    }
    // The rename of B to C was refused too, so the tree shows the old label again.
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ReadBytes(library_.Folder() + QStringLiteral("Tuku0.htk")), category);
    EXPECT_TRUE(requests_.empty());
}

// A right click has to select the node under the pointer, just as a left click does.
TEST_F(LibraryManagerTest, ARightClickSelectsANode)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}, {QStringLiteral("B"), QStringLiteral("Tuku1.htk")}});
    Open();
    const QRect rect = Tree()->visualItemRect(Tree()->topLevelItem(1));
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, rect.center());
    EXPECT_EQ(SelectedLabel(), QStringLiteral("B"));
}

// A new category is named after the number of nodes. With three nodes that gives 图库3, which is
// taken here, so a 1 is added and it becomes 图库31.
TEST_F(LibraryManagerTest, NewMakesASuffixedNameAndEditsItsLabel)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("图库3"), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral("C"), QStringLiteral("Tuku2.htk")}});
    Open();
    MessageRecorder messages;
    Click("butNew");
    EXPECT_EQ(Labels().last(), QStringLiteral("图库31"));
    EXPECT_EQ(SelectedLabel(), QStringLiteral("图库31"));
    // Its label is open for editing.
    ASSERT_NE(Editor(), nullptr);
    // The focused editor must belong to the tree, otherwise it could be some other field of the
    // dialog.
    EXPECT_TRUE(Tree()->isAncestorOf(Editor()));
    EXPECT_EQ(Editor()->text(), QStringLiteral("图库31"));
    // An existing name is refused and the suffixed default stays.
    TypeLabel(QStringLiteral("A"));
    EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("该图库名称已经存在！")});
    EXPECT_EQ(Labels().last(), QStringLiteral("图库31"));

    // A free name renames the row.
    messages.Clear();
    // The new category is the fourth node, at index 3.
    EditLabel(3, QStringLiteral("塔吊"));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(Labels().last(), QStringLiteral("塔吊"));
    // Renaming changes the name in the index and leaves the file name given at creation.
    EXPECT_EQ(library_.Rows().back(), (std::pair{QStringLiteral("塔吊"), QStringLiteral("Tuku3.htk")}));

    // The name is made from the node count: four nodes give 图库4.
    Click("butNew");
    // Escape ends the label edit and keeps the default name. The row was already in the index
    // before the edit began, so the library now has five rows.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("A"), QStringLiteral("图库3"), QStringLiteral("C"),
                                     QStringLiteral("塔吊"), QStringLiteral("图库4")}));
    EXPECT_EQ(library_.Rows().size(), 5u);
}

// Renaming to an empty text is allowed and is stored in the index. Adding a block to such a
// category is refused, and its file is not created.
TEST_F(LibraryManagerTest, AnEmptyLabelIsAcceptedButCannotTakeABlock)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}});
    auto block = MakeBlock(QStringLiteral("b"), 1);
    Open(0, block.get());
    MessageRecorder messages;
    EditLabel(0, QString());
    EXPECT_EQ(Labels(), QStringList{QString()});
    EXPECT_EQ(library_.Rows().front().first, QString());
    Click("btnOk");
    EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("选中的图库类型不能为空！")});
    EXPECT_FALSE(QFileInfo::exists(library_.Folder() + QStringLiteral("Tuku0.htk")));
}

// Answering No leaves all three categories. Yes removes the node, its row and its file, here for a
// name with spaces at both ends, which must be matched without trimming.
TEST_F(LibraryManagerTest, DeleteRemovesTheNodeOnlyWhenConfirmed)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral(" 两边空格 "), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral("C"), QStringLiteral("Tuku2.htk")}});
    WriteBytes(library_.Folder() + QStringLiteral("Tuku1.htk"), CategoryBytes({1}));
    Open(1);
    MessageRecorder messages(MessageResult::No);
    Click("butDel");
    EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("真的要删除吗?")});
    EXPECT_EQ(Labels().size(), 3);

    messages.SetAnswer(MessageResult::Yes);
    Click("butDel");
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // The remaining rows keep their file names; Tuku2.htk is not renumbered to close the gap.
    EXPECT_EQ(library_.Rows(), (TRows{{QStringLiteral("A"), QStringLiteral("Tuku0.htk")},
                                      {QStringLiteral("C"), QStringLiteral("Tuku2.htk")}}));
    EXPECT_FALSE(QFileInfo::exists(library_.Folder() + QStringLiteral("Tuku1.htk")));
}

TEST_F(LibraryManagerTest, AddPutsTheNamedBlockIntoTheSelectedCategory)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}, {QStringLiteral("B"), QStringLiteral("Tuku1.htk")}});
    auto block = MakeBlock(QStringLiteral("old"), 2);
    Open(0, block.get());
    Select(1);
    // The typed name replaces the block's own name "old" in the library.
    CommitText(dialog_->findChild<QLineEdit*>(QStringLiteral("edtzuhe")), QStringLiteral("塔吊"));
    Click("btnOk");
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog_->isVisible());
    // Reads the category back from disk with a fresh object, which shows that the add was saved
    // and not just held in memory.
    Ctuku category;
    ASSERT_EQ(category.Load(library_.Folder() + QStringLiteral("Tuku1.htk")), TTukuLoad::Loaded);
    ASSERT_EQ(category.Count(), 1);
    EXPECT_EQ(category.GetSymbol(0)->name, QStringLiteral("塔吊"));
    EXPECT_EQ(category.GetSymbol(0)->members.size(), 2u);
    // The category that was selected when the dialog opened gets nothing; the selection at the
    // time of the click counts.
    EXPECT_FALSE(QFileInfo::exists(library_.Folder() + QStringLiteral("Tuku0.htk")));
}

TEST_F(LibraryManagerTest, AddToADamagedCategoryIsRefusedAndTheDialogStays)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}});
    // Cutting a category of two blocks off after 60 bytes leaves a file that begins properly and
    // ends too early.
    const QByteArray damaged = CategoryBytes({2, 2}).left(60);
    WriteBytes(library_.Folder() + QStringLiteral("Tuku0.htk"), damaged);
    auto block = MakeBlock(QStringLiteral("b"), 1);
    Open(0, block.get());
    MessageRecorder messages;
    Click("btnOk");
    // Two messages are expected, and the damaged file must stay byte for byte as it was, so
    // nothing that could still be recovered from it is overwritten.
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(ReadBytes(library_.Folder() + QStringLiteral("Tuku0.htk")), damaged);
}

TEST_F(LibraryManagerTest, AddToACategoryWithoutAUsableFileIsRefusedAndTheDialogStays)
{
    // Rows of a damaged index: the block has no file to go into.
    for (const QString& file : {QString(), QStringLiteral("../Tuku0.htk"), QStringLiteral("sub/Tuku0.htk")}) {
        SCOPED_TRACE(file.toStdString());
        library_.WriteIndex({{QStringLiteral("A"), file}});
        auto block = MakeBlock(QStringLiteral("b"), 1);
        Open(0, block.get());
        MessageRecorder messages;
        Click("btnOk");
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].icon, platform::MessageIcon::Warning);
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_NE(dialog_->result(), QDialog::Accepted);
        // Closes this pass's dialog while the block it was opened with still exists.
        dialog_.reset();
    }
}

TEST_F(LibraryManagerTest, BackupWritesTheSelectedCategoryWhereTheUserChose)
{
    const QByteArray bytes = CategoryBytes({1, 3});
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}, {QStringLiteral("乔木"), QStringLiteral("Tuku1.htk")}});
    WriteBytes(library_.Folder() + QStringLiteral("Tuku1.htk"), bytes);
    Open(1);
    // No answer is queued yet, so this click acts as a cancelled file dialog. The request is still
    // recorded, with the category name as the suggested file name.
    Click("btnBak");  // cancelled
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_TRUE(requests_[0].save);
    EXPECT_EQ(requests_[0].selected, QStringLiteral("乔木"));
    EXPECT_EQ(requests_[0].defaultSuffix, QStringLiteral("htk"));
    // Cancelling must not leave an empty or half-written file behind.
    EXPECT_EQ(QDir(library_.Outside()).entryList(QDir::Files), QStringList());

    const QString backup = library_.Outside() + QStringLiteral("备份.htk");
    answers_.push_back(backup);
    Click("btnBak");
    // The backup is an exact copy of the category file.
    EXPECT_EQ(ReadBytes(backup), bytes);
}

TEST_F(LibraryManagerTest, ImportAddsACategoryNamedAfterTheFile)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}});
    const QByteArray bytes = CategoryBytes({2});
    const QString source = library_.Outside() + QStringLiteral("围墙.htk");
    WriteBytes(source, bytes);
    Open();
    // The answer queue is empty here as well, so the import is cancelled and the tree keeps its
    // single category.
    Click("btnInput");  // cancelled
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_FALSE(requests_[0].save);
    EXPECT_EQ(Labels(), QStringList{QStringLiteral("A")});

    answers_.push_back(source);
    Click("btnInput");
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("A"), QStringLiteral("围墙")}));
    EXPECT_EQ(SelectedLabel(), QStringLiteral("围墙"));
    // The imported file is copied into the library folder under the next numbered name; the name
    // 围墙 appears only as the category's label.
    EXPECT_EQ(ReadBytes(library_.Folder() + QStringLiteral("Tuku1.htk")), bytes);
    // Importing the same file again is allowed. Its name is taken by now, so the second category
    // gets a 1 at the end.
    answers_.push_back(source);
    Click("btnInput");
    EXPECT_EQ(Labels().last(), QStringLiteral("围墙1"));
}

TEST_F(LibraryManagerTest, ExitClosesWithoutChanges)
{
    library_.WriteIndex({{QStringLiteral("A"), QStringLiteral("Tuku0.htk")}});
    Open();
    Click("btnCancel");
    EXPECT_FALSE(dialog_->isVisible());
    // Closing with the exit button must not count as accepting the dialog.
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_EQ(library_.Rows().size(), 1u);
}

// The library menu opens the manager on the data folder's libraries, the
// fill library's through the style chooser.
TEST(LibraryCommands, OpenTheManagerOnEitherLibrary)
{
    struct Case {
        const char* key;
        const char* folder;
        const char* index;
        const char* caption;
    };
    for (const Case c : {Case{"managetuku", "平面图库", "TukuList.mdb", "管理图库"},
                         Case{"brushlibrary", "填充图库", "KvBrushList.mdb", "填充样式库管理"}}) {
        SCOPED_TRACE(c.key);
        // Uses the folder and index names that the main window's command looks for below the data
        // folder.
        TLibraryFolder library(TIndexKind::Memory, QString::fromUtf8(c.folder), QString::fromUtf8(c.index));
        // The single category is named after its folder, so the label read from the tree tells
        // which of the two libraries was opened.
        library.WriteIndex({{QString::fromUtf8(c.folder), QStringLiteral("Tuku0.htk")}});
        // The variable belongs to the whole process, so its old value is kept for restoring it
        // after the case.
        const QByteArray previous = qgetenv(platform::kDataFolderVariable);
        qputenv(platform::kDataFolderVariable, library.Outside().toUtf8());
        // Called after the variable changes, here and again at the end, so that no folder found
        // earlier stays in use.
        platform::ForgetDataFolder();
        QString caption;
        QStringList labels;
        bool blockHidden = false;
        {
            // For the fill library this function is entered twice: clicking the button in the
            // style chooser opens the manager while the first call is still running. The inner
            // call then fills in the caption and the labels.
            app::ScopedModalRunner runner([&](QDialog& dialog) {
                // 填充样式库管理 opens the style chooser; its 备份与导入 the manager.
                if (dialog.objectName() == QLatin1String("setstylefm")) {
                    dialog.show();
                    auto* manage = dialog.findChild<QPushButton*>(QStringLiteral("btnbsStyleManager"));
                    EXPECT_TRUE(manage && manage->isVisibleTo(&dialog));
                    if (manage)
                        manage->click();
                    return int(QDialog::Rejected);
                }
                caption = dialog.windowTitle();
                auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("tvtuku"));
                for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
                    labels.append(tree->topLevelItem(i)->text(0));
                // No block was handed over, so the button that adds one must be hidden.
                blockHidden = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->isHidden();
                return int(QDialog::Rejected);
            });
            // The window is created after the data folder is set. The inner scope ends it and the
            // runner before the variable is put back.
            Tmainfm main;
            QAction* action = main.Action(QString::fromLatin1(c.key));
            ASSERT_NE(action, nullptr);
            EXPECT_TRUE(action->isEnabled());
            action->trigger();
        }
        // A variable that was not set reads as empty, so it is removed again instead of being left
        // behind with an empty value.
        qputenv(platform::kDataFolderVariable, previous);
        if (previous.isEmpty())
            qunsetenv(platform::kDataFolderVariable);
        platform::ForgetDataFolder();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(labels, QStringList{QString::fromUtf8(c.folder)});
        EXPECT_TRUE(blockHidden);
    }
}

}  // namespace

#ifdef SPE_EDITOR_PATH
// The libraries written beside the editor at build time each hold one
// starter category whose blocks read whole.
TEST(ShippedLibraries, HoldOneStarterCategoryEach)
{
    // The editor's folder with a slash at the end, so the index paths of the cases can be appended
    // directly.
    const QString folder = QFileInfo(QStringLiteral(SPE_EDITOR_PATH)).absolutePath() + u'/';
    struct Case {
        const char* index;
        const char* category;
        // The block names in the order in which the category stores them.
        QStringList blocks;
    };
    const Case cases[] = {
        {"平面图库/TukuList.mdb", "施工现场", {QStringLiteral("乔木"), QStringLiteral("施工大门"), QStringLiteral("办公室")}},
        {"填充图库/KvBrushList.mdb", "常用填充", {QStringLiteral("砖墙"), QStringLiteral("碎石"), QStringLiteral("草地")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MessageRecorder messages;
        CListTuku list(folder + QString::fromUtf8(c.index));
        EXPECT_EQ(list.GetCategoryNames(), QStringList{QString::fromUtf8(c.category)});
        Ctuku category;
        ASSERT_EQ(category.Load(list.FilePathOf(0)), TTukuLoad::Loaded);
        QStringList names;
        for (int i = 0; i < category.Count(); ++i) {
            names.append(category.GetSymbol(i)->name);
            // A block without members would be listed by name but draw nothing.
            EXPECT_FALSE(category.GetSymbol(i)->members.empty());
        }
        EXPECT_EQ(names, c.blocks);
        // Loading must also be silent; a message here would mean that a user sees it on opening a
        // shipped library.
        EXPECT_TRUE(messages.Messages().empty());
    }
}
#endif

#ifdef SPE_MAKE_LIBRARIES_PATH
// The build writes the starter libraries once; a rebuild leaves a library
// the user has changed as it is.
TEST(ShippedLibraries, ARebuildKeepsTheUsersLibrary)
{
    // The libraries go into a temporary folder, which is deleted with this object.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Runs the library maker on the folder as the build does. A crash, an exit code other than 0
    // or more than 60 seconds gives false.
    const auto make = [&] {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SPE_MAKE_LIBRARIES_PATH), {folder.path()});
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    ASSERT_TRUE(make());
    const QString index = folder.filePath(QStringLiteral("平面图库/TukuList.mdb"));
    {
        MessageRecorder messages;
        CListTuku list(index);
        QString name = QStringLiteral("我的图块");
        ASSERT_TRUE(list.AddCategory(name, QStringLiteral("-1")));
        Ctuku category;
        ASSERT_EQ(category.Load(list.FilePathOf(0)), TTukuLoad::Loaded);
        // Acts as the user: besides the new category, the first starter block is deleted, which
        // leaves two.
        category.DeleteSymbol(0);
        ASSERT_TRUE(list.SaveCategory(category, 0));
    }
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed here because a QFile that is still open can't be opened again for the comparison at
    // the end.
    file.close();
    // The second run finds the changed library and has to leave it alone.
    ASSERT_TRUE(make());
    MessageRecorder messages;
    CListTuku list(index);
    EXPECT_EQ(list.GetCategoryNames(), (QStringList{QStringLiteral("施工现场"), QStringLiteral("我的图块")}));
    Ctuku category;
    ASSERT_EQ(category.Load(list.FilePathOf(0)), TTukuLoad::Loaded);
    // A maker that wrote the starter category again would bring the deleted block back, and the
    // count would not be 2.
    EXPECT_EQ(category.Count(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the raw index shows that it wasn't rewritten with other bytes, even if the names
    // read from it are the same.
    EXPECT_EQ(file.readAll(), before);
}
#endif
