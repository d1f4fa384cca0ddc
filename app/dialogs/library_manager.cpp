/*
 * Shows the categories of a symbol library in a tree and lets the user create, rename, delete,
 * back up and import them, or add a block to one. Each node keeps the category's stored name
 * beside its visible text, and the handlers find the category by that stored name. Changes go
 * straight to the library list, and the tree follows once they succeed. Since the index can change
 * while the dialog is open, row numbers are looked up at the moment of use. The settingText_ flag
 * separates the code's own changes to nodes from the user's edits.
 */
#include "app/dialogs/library_manager.h"

#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/modal_runner.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "platform/user_messages.h"

namespace app {

namespace {

// One runner shared by the whole program; while it is empty, the real file dialog is used.
TLibraryFileDialogRunner& FileRunner()
{
    static TLibraryFileDialogRunner runner;
    return runner;
}

QString RunFileDialog(QWidget* parent, const TLibraryFileRequest& request)
{
    // An installed runner replaces the dialog completely and gets the same request, so the callers
    // need not know which of the two answered.
    if (FileRunner())
        return FileRunner()(request);
    QFileDialog dialog(parent, QString(), QString(), request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet, while opening must pick one that does.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.selected.isEmpty())
        dialog.selectFile(request.selected);
    // An empty string stands for a cancelled dialog, and the callers test for it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TLibraryFileRequest HtkRequest(bool save, const QString& selected)
{
    TLibraryFileRequest request;
    request.save = save;
    request.selected = selected;
    request.defaultSuffix = QStringLiteral("htk");
    request.filter = QStringLiteral("htk (*.htk)");
    return request;
}

}  // namespace

// Hands back the runner that was in place, so a caller can restore it later.
TLibraryFileDialogRunner SetLibraryFileDialogRunner(TLibraryFileDialogRunner runner)
{
    TLibraryFileDialogRunner previous = std::move(FileRunner());
    FileRunner() = std::move(runner);
    return previous;
}

}  // namespace app

namespace {

// The category name a node stands for, as stored in the index.
constexpr int kNameRole = Qt::UserRole;

}  // namespace

// With a null block the dialog only manages categories, and the controls for adding are hidden.
// The block and the list are kept as plain pointers, so both must outlive the dialog.
Tfmsavetuku::Tfmsavetuku(QWidget* owner, int categoryIndex, CZuhe* block, CListTuku* list)
    : QDialog(owner), list_(list), block_(block)
{
    app::SetUpFixedDialog(this, QStringLiteral("fmsavetuku"), QStringLiteral("管理图库"), 492, 342);
    setFont(QFont(QStringLiteral("宋体"), 9));

    pnlleft_ = new QWidget(this);
    pnlleft_->setObjectName(QStringLiteral("pnlleft"));
    pnlleft_->setGeometry(0, 0, 241, 301);
    auto* top = new QWidget(pnlleft_);
    top->setObjectName(QStringLiteral("pnltop"));
    top->setGeometry(0, 0, 241, 26);
    Label1_ = app::AddLabel(top, QStringLiteral("Label1"), QStringLiteral("选择图库类别："), QRect(8, 6, 200, 16));

    tvtuku_ = new QTreeWidget(pnlleft_);
    tvtuku_->setObjectName(QStringLiteral("tvtuku"));
    tvtuku_->setGeometry(4, 26, 237, 275);
    tvtuku_->setColumnCount(1);
    tvtuku_->setHeaderHidden(true);
    tvtuku_->setRootIsDecorated(false);
    tvtuku_->setSelectionMode(QAbstractItemView::SingleSelection);
    tvtuku_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Renaming starts with a click on the node already selected or with the edit key; a first
    // click just selects.
    tvtuku_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The selection stays visible while another control has the focus.
    QPalette palette = tvtuku_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    tvtuku_->setPalette(palette);

    Label2_ = app::AddLabel(this, QStringLiteral("Label2"), QStringLiteral("提示：自定义的图块在重新安装前需备份"),
                            QRect(256, 14, 226, 34));
    Label2_->setWordWrap(true);
    Label2_->setStyleSheet(QStringLiteral("color: red"));
    btnBak_ = app::AddButton(this, QStringLiteral("btnBak"), QStringLiteral("备份图库"), QRect(300, 62, 140, 28));
    btnInput_ = app::AddButton(this, QStringLiteral("btnInput"), QStringLiteral("导入图库"), QRect(300, 102, 140, 28));
    lbTukuai_ = app::AddLabel(this, QStringLiteral("lbTukuai"), QStringLiteral("图块名称："), QRect(256, 160, 120, 18));
    edtzuhe_ = app::AddEdit(this, QStringLiteral("edtzuhe"), QRect(256, 180, 226, 22));
    btnOk_ = app::AddButton(this, QStringLiteral("btnOk"), QStringLiteral("加入"), QRect(300, 216, 140, 28));

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlbottom"));
    bottom->setGeometry(0, 301, 492, 41);
    butNew_ = app::AddButton(bottom, QStringLiteral("butNew"), QStringLiteral("新建"), QRect(150, 7, 90, 28));
    butDel_ = app::AddButton(bottom, QStringLiteral("butDel"), QStringLiteral("删除"), QRect(260, 7, 90, 28));
    btnCancel_ = app::AddButton(bottom, QStringLiteral("btnCancel"), QStringLiteral("退出"), QRect(380, 7, 90, 28));

    if (!block_) {
        lbTukuai_->hide();
        edtzuhe_->hide();
        btnOk_->hide();
    }

    connect(butNew_, &QPushButton::clicked, this, &Tfmsavetuku::butNewClick);
    connect(butDel_, &QPushButton::clicked, this, &Tfmsavetuku::butDelClick);
    connect(btnOk_, &QPushButton::clicked, this, &Tfmsavetuku::btnOkClick);
    connect(btnBak_, &QPushButton::clicked, this, &Tfmsavetuku::btnBakClick);
    connect(btnInput_, &QPushButton::clicked, this, &Tfmsavetuku::btnInputClick);
    connect(btnCancel_, &QPushButton::clicked, this, &Tfmsavetuku::btnCancelClick);
    connect(tvtuku_, &QTreeWidget::itemChanged, this, &Tfmsavetuku::NodeChanged);

    // NodeChanged is already connected here, so filling the tree depends on settingText_ to keep
    // new nodes from looking like renames.
    FillCategoryTree();
    const int count = tvtuku_->topLevelItemCount();
    if (count > 0) {
        // An index outside the tree falls back to the first category: with 5 nodes, both -1 and 7
        // select node 0.
        const int index = categoryIndex >= 0 && categoryIndex < count ? categoryIndex : 0;
        tvtuku_->setCurrentItem(tvtuku_->topLevelItem(index));
    }
}

void Tfmsavetuku::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    QDialog::showEvent(event);
}

// Appends a node whose visible text and stored name agree. Setting data and flags on a node in the
// tree emits itemChanged, hence the guard around the whole construction.
QTreeWidgetItem* Tfmsavetuku::AddNode(const QString& name)
{
    settingText_ = true;
    auto* node = new QTreeWidgetItem(tvtuku_, QStringList{name});
    node->setData(0, kNameRole, name);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    settingText_ = false;
    return node;
}

void Tfmsavetuku::FillCategoryTree()
{
    settingText_ = true;
    tvtuku_->clear();
    // Released before the loop because AddNode sets and clears the flag for itself.
    settingText_ = false;
    if (!list_)
        return;
    for (const QString& name : list_->GetCategoryNames())
        AddNode(name);
}

QTreeWidgetItem* Tfmsavetuku::SelectedNode() const
{
    const QList<QTreeWidgetItem*> selected = tvtuku_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// Turns a finished edit into a rename. The stored name still holds the old text at this point, so
// comparing the two shows whether anything was really changed.
void Tfmsavetuku::NodeChanged(QTreeWidgetItem* node, int column)
{
    if (settingText_ || column != 0 || !node)
        return;
    QString text = node->text(0);
    if (text == node->data(0, kNameRole).toString())
        return;
    tvtukuEdited(node, text);
    settingText_ = true;
    // Writes the outcome back: after a refused rename, text holds the old name again and the cell
    // returns to it. The guard keeps this write from starting another rename.
    node->setText(0, text);
    settingText_ = false;
}

int Tfmsavetuku::StoredRow(QTreeWidgetItem* node)
{
    // The index as it is now: another editor may have added or deleted a
    // category since the tree was filled.
    const int row = list_->RowOf(node->data(0, kNameRole).toString(), tvtuku_->indexOfTopLevelItem(node));
    // Refilling the tree deletes all of its nodes, the one passed in included. After a negative
    // result a caller must not touch its node pointer again.
    if (row < 0) {
        platform::ShowPlainMessage(QStringLiteral("没有找到该图库！"));
        FillCategoryTree();
    }
    return row;
}

// False for a missing list as well as a failed index check, so a caller that gets true may use
// list_ without a null test.
bool Tfmsavetuku::IndexPresent() const
{
    return list_ && list_->CheckIndex();
}

// Takes the wanted name in text and, when the rename fails, replaces it with the stored one for
// the caller to show.
bool Tfmsavetuku::tvtukuEdited(QTreeWidgetItem* node, QString& text)
{
    const QString current = node->data(0, kNameRole).toString();
    if (!IndexPresent() || !list_->RenameCategory(current, text)) {
        text = current;
        return false;
    }
    // This emits itemChanged once more. When the name was taken as typed, the nested NodeChanged
    // finds cell and stored name equal and returns.
    node->setData(0, kNameRole, text);
    return true;
}

void Tfmsavetuku::butNewClick()
{
    if (!IndexPresent())
        return;
    // The suggested number is the current node count, so with three categories the name is 图库3.
    QString name = QStringLiteral("图库") + QString::number(tvtuku_->topLevelItemCount());
    if (!list_->AddCategory(name, QStringLiteral("-1")))
        return;
    QTreeWidgetItem* node = AddNode(name);
    tvtuku_->setFocus(Qt::OtherFocusReason);
    tvtuku_->setCurrentItem(node);
    // Opens the editor on the new node at once; what the user types then comes through NodeChanged
    // as an ordinary rename.
    tvtuku_->editItem(node, 0);
}

void Tfmsavetuku::butDelClick()
{
    if (!IndexPresent())
        return;
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    // The name as stored, blanks and all, so every row can be deleted.
    if (list_->DeleteCategory(node->data(0, kNameRole).toString()))
        delete node;
}

// Adds the block to the selected category and closes the dialog. Without a block or a list the
// adding step is skipped and the dialog is simply accepted.
void Tfmsavetuku::btnOkClick()
{
    // Every command says when the library has no index to work on.
    if (list_ && !list_->CheckIndex())
        return;
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        platform::ShowPlainMessage(QStringLiteral("请选择好图库类型！"));
        return;
    }
    // Trimming serves this test alone; the lookup further down uses the stored name with its
    // blanks.
    if (node->data(0, kNameRole).toString().trimmed().isEmpty()) {
        platform::ShowPlainMessage(QStringLiteral("选中的图库类型不能为空！"));
        return;
    }
    if (block_ && list_) {
        const int row = StoredRow(node);
        // StoredRow has already told the user and refilled the tree, so the dialog just stays
        // open.
        if (row < 0)
            return;
        const QString path = list_->FilePathOf(row);
        // A row whose file name is unusable has nowhere to take the block:
        // say so rather than close as if it were added.
        if (path == QStringLiteral("-1")) {
            platform::ShowWarning(QStringLiteral("该图库没有可用的图库文件，不能加入图块！"));
            return;
        }
        // A refused or failed add keeps the dialog open for another choice.
        if (!list_->AddSymbolToFile(path, edtzuhe_->text(), block_))
            return;
    }
    accept();
}

void Tfmsavetuku::btnBakClick()
{
    if (!IndexPresent())
        return;
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    // The category's stored name is offered as the file name.
    const QString path = app::RunFileDialog(this, app::HtkRequest(true, node->data(0, kNameRole).toString()));
    if (path.isEmpty())
        return;
    // Looked up after the file dialog has closed, because the index may have changed while it was
    // open.
    const int row = StoredRow(node);
    if (row >= 0)
        list_->BackupCategory(row, path);
}

void Tfmsavetuku::btnInputClick()
{
    if (!IndexPresent())
        return;
    const QString path = app::RunFileDialog(this, app::HtkRequest(false, QString()));
    if (path.isEmpty())
        return;
    QTreeWidgetItem* node = SelectedNode();
    // Name and position are copied now, since refilling the tree deletes the node. Afterwards the
    // pointer serves only to tell whether there was a selection.
    const QString chosen = node ? node->data(0, kNameRole).toString() : QString();
    const int selected = node ? tvtuku_->indexOfTopLevelItem(node) : -1;
    const bool imported = list_->ImportCategoryFile(path);
    FillCategoryTree();
    // The new category, or the one chosen before, found by its name: the
    // tree is filled from the index as it is now, which another editor may
    // have changed.
    const int count = tvtuku_->topLevelItemCount();
    // An imported category is expected as the last node: if the refilled tree has 5, index 4 is
    // selected. Otherwise the earlier choice is looked up again, and -1 leaves the selection
    // alone.
    const int index = imported ? count - 1 : (node ? list_->RowOf(chosen, selected) : -1);
    if (index >= 0 && index < count)
        tvtuku_->setCurrentItem(tvtuku_->topLevelItem(index));
}

// Closes without undoing anything: categories created, renamed, deleted or imported have already
// gone to the library.
void Tfmsavetuku::btnCancelClick()
{
    reject();
}
