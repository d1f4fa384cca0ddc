// "总图设置": the settings of one drawing on four pages (sheet and grid,
// frame and tables, the entity list, the layers) plus the two option
// globals of the document windows.
//
// Everything is staged in the dialog until "确定": the page settings and
// the tables confirmed in their own dialogs as well, so "取消" leaves the
// drawing exactly as it was. On OK only what the user changed is written:
// an untouched field keeps its value bit for bit, the layer table is
// rewritten only when a layer row changed, and the selection only when the
// user picked in the entity list.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/dialogs/modal_runner.h"
#include "platform/colour.h"
#include "document/page_settings.h"
#include "document/title_block_table.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKvPrinter;
class Tmainfm;
class Tpmtgra;
class TShape;

// The four pages, in tab order.
enum TSettingsPage { PageGraphics = 0, PageFrame = 1, PageEntities = 2, PageLayers = 3 };

// Which pages a caller shows and which one is active.
struct TSettingsPages {
    std::array<bool, 4> shown{true, true, true, true};
    int active = PageGraphics;

    // The settings commands: every page.
    static TSettingsPages All() { return {}; }
    // A drawing about to get its window: no entity list.
    static TSettingsPages NewDrawing() { return {{true, true, false, true}, PageGraphics}; }
    // The document window's "图元与图层": entities and layers, layers active.
    static TSettingsPages EntitiesAndLayers() { return {{false, false, true, true}, PageLayers}; }
};

namespace app {

// Edits a copy of a table model; true when the user confirmed, with the
// copy changed in place.
using TTableEditor = std::function<bool(TKvTilanGrid&)>;
// Installs the editor the table buttons open (at first our table editor
// EditTitleBlockTable; empty: the buttons are disabled) and returns the
// previous one.
TTableEditor SetTableEditor(TTableEditor editor);
const TTableEditor& TableEditor();

}  // namespace app

class Tsetpmtgrafm : public QDialog {
    Q_OBJECT

public:
    // `printer`: the wrapper the page-setup button asks for paper sizes;
    // null disables the button.
    Tsetpmtgrafm(Tpmtgra* drawing, TKvPrinter* printer = nullptr, QWidget* parent = nullptr);
    ~Tsetpmtgrafm() override;

    void ShowPages(const TSettingsPages& pages);

    // Fills the controls from the drawing and the globals.
    void InitControls();
    void LoadSettings();
    void LoadLayers();
    // Checks the edited fields in their fixed order; at the first bad one
    // its page becomes active, it gets the focus and the message shows.
    bool ValidateSettings();
    void StoreSettings();
    void StoreLayers();

    // Handlers.
    void okbutClick();
    void cancelbutClick();
    void PagepmtSetChange(int index);
    void btnpagesetClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void btn1Click();
    void btnHuiqianlanClick();
    // Selects the layer row at the point (viewport coordinates) and opens
    // the pop-up there.
    void gralayerlistMouseUp(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void gralayerpopmPopup();
    void editpopmClick();
    void showpopmClick();
    void hidepopmClick();

    // Parts, for the callers and tests.
    QTabWidget* PagepmtSet() const { return PagepmtSet_; }
    QWidget* Page(int page) const { return pages_[std::size_t(page)]; }
    QLineEdit* Edit(const char* name) const;
    QTreeWidget* listentity() const { return listentity_; }
    QTreeWidget* gralayerlist() const { return gralayerlist_; }
    QMenu* gralayerpopm() const { return gralayerpopm_; }
    QAction* editpopm() const { return editpopm_; }
    QAction* showpopm() const { return showpopm_; }
    QAction* hidepopm() const { return hidepopm_; }
    TShape* spgridcl() const { return spgridcl_; }
    TShape* spgridps() const { return spgridps_; }
    TShape* spclframe() const { return spclframe_; }
    QPushButton* okbut() const { return okbut_; }
    QPushButton* cancelbut() const { return cancelbut_; }

    // What the sub-dialogs confirmed so far (applied on OK only).
    const KvPrintDevMode& StagedPageSettings() const { return pageMode_; }
    const std::optional<TKvTilanGrid>& StagedTitleBlock() const { return titleBlock_; }
    const std::optional<TKvTilanGrid>& StagedCountersign() const { return countersign_; }

private:
    struct TLayerRow {
        std::int32_t number = 0;
        QString loadedText;
        // Index into the drawing's layer table; -1 for a layer in use
        // without a record.
        int record = -1;
    };

    void Build();
    QWidget* BuildGraphicsPage();
    QWidget* BuildFramePage();
    QWidget* BuildEntitiesPage();
    QWidget* BuildLayersPage();
    QLineEdit* AddNumberEdit(QWidget* parent, const char* name, const QRect& geometry);
    void SetLoadedText(QLineEdit* edit, const QString& text);
    bool Edited(const QLineEdit* edit) const;
    bool Refuse(int page, QLineEdit* edit, const QString& message);
    void EditTable(std::optional<TKvTilanGrid>& staged, bool& edited, bool title);
    void SetSelectedLayerStates(const QString& text);
    bool LayersChanged() const;

    Tpmtgra* drawing_;
    TKvPrinter* printer_;

    // Texts the edits were loaded with: a field still holding its text is
    // untouched and writes nothing.
    std::vector<std::pair<QLineEdit*, QString>> loaded_;
    bool loadedGridShown_ = false;
    bool loadedFrameShown_ = false;
    platform::TColor loadedGridColor_ = 0;
    int loadedGridPenStyle_ = 0;
    platform::TColor loadedFrameColor_ = 0;
    bool entityPicked_ = false;
    bool loading_ = false;

    KvPrintDevMode pageMode_;
    bool pageModeConfirmed_ = false;
    std::optional<TKvTilanGrid> titleBlock_;
    std::optional<TKvTilanGrid> countersign_;
    bool titleBlockEdited_ = false;
    bool countersignEdited_ = false;
    std::vector<TLayerRow> layerRows_;

    QTabWidget* PagepmtSet_ = nullptr;
    std::array<QWidget*, 4> pages_{};
    QCheckBox* blgridlineckb_ = nullptr;
    QLineEdit* editgridx_ = nullptr;
    QLineEdit* editgridy_ = nullptr;
    TShape* spgridcl_ = nullptr;
    TShape* spgridps_ = nullptr;
    QPushButton* Button1_ = nullptr;
    QPushButton* Button2_ = nullptr;
    QLineEdit* editmoveinv_ = nullptr;
    QCheckBox* CKBblcursor_ = nullptr;
    QLineEdit* editpmtwidth_ = nullptr;
    QLineEdit* editpmtheight_ = nullptr;
    QLineEdit* editbilichi_ = nullptr;
    QLineEdit* editdanwei_ = nullptr;
    QPushButton* btnpageset_ = nullptr;
    QCheckBox* chkblframe_ = nullptr;
    QLineEdit* editframetop_ = nullptr;
    QLineEdit* editframeleft_ = nullptr;
    QLineEdit* editframebottom_ = nullptr;
    QLineEdit* editframeright_ = nullptr;
    QLineEdit* editframelinewidth_ = nullptr;
    TShape* spclframe_ = nullptr;
    QPushButton* Button3_ = nullptr;
    QPushButton* btn1_ = nullptr;
    QPushButton* btnHuiqianlan_ = nullptr;
    QTreeWidget* listentity_ = nullptr;
    QTreeWidget* gralayerlist_ = nullptr;
    QMenu* gralayerpopm_ = nullptr;
    QActionGroup* layerStates_ = nullptr;
    QAction* editpopm_ = nullptr;
    QAction* showpopm_ = nullptr;
    QAction* hidepopm_ = nullptr;
    QPushButton* okbut_ = nullptr;
    QPushButton* cancelbut_ = nullptr;
};

namespace app {

// Runs the dialog on the drawing with the given pages through `runner`
// (empty: RunModal); true when closed with OK.
bool RunDrawingSettings(QWidget* parent, Tpmtgra& drawing, const TSettingsPages& pages,
                        TKvPrinter* printer = nullptr, const TModalRunner& runner = {});

// The main window's roads to the dialog: the settings commands (every
// page, on the active document window, whose change check follows) and
// the dialog before a drawing without a file gets its window.
void RegisterDrawingSettingsCommands();
void InstallNewDrawingSettings(Tmainfm& main);

}  // namespace app
