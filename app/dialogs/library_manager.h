// "管理图库": the categories of one library (symbol or fill-pattern) in a
// flat tree whose labels are edited in place (a rename the library refuses
// puts the old label back); backup and import of category files; new and
// delete; and, when opened with a block, adding that block to the chosen
// category under a typed name.
//
// The dialog works only through the list it is given; it owns neither the
// list nor the block. Every change goes to the index and files at once.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class CListTuku;
class CZuhe;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace app {

// One file dialog of the manager; tests answer it.
struct TLibraryFileRequest {
    bool save = false;
    QString selected;       // suggested file name
    QString defaultSuffix;  // "htk"
    QString filter;         // "htk (*.htk)"
};
// The chosen path; empty when cancelled.
using TLibraryFileDialogRunner = std::function<QString(const TLibraryFileRequest&)>;
// Installs a runner (empty: the platform's file dialog); returns the previous.
TLibraryFileDialogRunner SetLibraryFileDialogRunner(TLibraryFileDialogRunner runner);

}  // namespace app

class Tfmsavetuku : public QDialog {
    Q_OBJECT

public:
    // Selects the node at categoryIndex, or the first when out of range.
    Tfmsavetuku(QWidget* owner, int categoryIndex, CZuhe* block, CListTuku* list);

    void FillCategoryTree();

    // The form's handlers.
    void butNewClick();
    void butDelClick();
    void btnOkClick();
    void btnBakClick();
    void btnInputClick();
    void btnCancelClick();
    // A label edited to `text`: the category is renamed, or `text` is set
    // back to the node's name when the rename is refused. True when renamed.
    bool tvtukuEdited(QTreeWidgetItem* node, QString& text);

    QTreeWidget* tvtuku() const { return tvtuku_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* SelectedNode() const;
    QTreeWidgetItem* AddNode(const QString& name);
    void NodeChanged(QTreeWidgetItem* node, int column);
    // A list whose index opens; a missing index is reported every time.
    bool IndexPresent() const;
    // The node's row in the index as it is now, found by its stored name;
    // -1, said and the tree filled again, when the category is gone.
    int StoredRow(QTreeWidgetItem* node);

    CListTuku* list_;
    CZuhe* block_;
    QWidget* pnlleft_ = nullptr;
    QLabel* Label1_ = nullptr;
    QTreeWidget* tvtuku_ = nullptr;
    QLabel* Label2_ = nullptr;
    QPushButton* btnBak_ = nullptr;
    QPushButton* btnInput_ = nullptr;
    QLabel* lbTukuai_ = nullptr;
    QLineEdit* edtzuhe_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* butNew_ = nullptr;
    QPushButton* butDel_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    bool settingText_ = false;
};
