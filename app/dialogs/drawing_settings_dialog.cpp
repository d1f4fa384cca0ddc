/*
 * Shows a drawing's settings on four tab pages and writes them back only when the user confirms.
 * The constructor builds the controls and then loads them, remembering each loaded value.
 * Sub-dialogs for the page, colours, line style and tables change only controls or staged copies
 * held by this dialog. OK validates the edited fields, stores the differences from the loaded
 * values, then the layer table and two program-wide options; Cancel drops everything. The
 * functions at the end run the dialog for the menu commands and for a new drawing.
 */
#include "app/dialogs/drawing_settings_dialog.h"

#include <QApplication>

#include "app/dialogs/table_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "app/command_table.h"
#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/shape_swatch.h"
#include "app/dialogs/style_chooser.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/page_setup_dialog.h"
#include "command/shell_globals.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "entity/entity.h"
#include "platform/user_messages.h"
#include "support/number_text.h"

namespace {

// The first four refusals end in a full-width mark, the rest in an ASCII one.
const QString kNumberWide = QStringLiteral("请输入数字！");
const QString kNumber = QStringLiteral("请输入数字!");
const QString kInteger = QStringLiteral("请输入整型数字!");
const QString kScale = QStringLiteral("比例尺不能为0!");

// A page side that is a number but out of range: say what is accepted.
QString PageSideRangeMessage()
{
    // The limit comes from the constant that ValidateSettings tests, so the message and the check
    // cannot drift apart.
    return QStringLiteral("请输入大于0且不超过%1的数字！").arg(support::FloatToUString(Tpmtgra::kMaxPageSide));
}

// The layer list reports a released button after the view has done its own
// selection work.
class TLayerList : public QTreeWidget {
public:
    using Handler = std::function<void(const QPoint&, Qt::KeyboardModifiers)>;
    explicit TLayerList(QWidget* parent) : QTreeWidget(parent) {}
    // Optional: with no handler set, the list behaves as a plain tree widget.
    Handler released;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTreeWidget::mouseReleaseEvent(event);
        // The position is relative to the viewport, which is what itemAt and the viewport's
        // mapToGlobal in the handler expect.
        if (released)
            released(event->position().toPoint(), event->modifiers());
    }
};

QLabel* Label(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

QCheckBox* AddCheck(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QLatin1String(name));
    check->setGeometry(geometry);
    return check;
}

TShape* AddShape(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* shape = new TShape(parent);
    shape->setObjectName(QLatin1String(name));
    shape->setGeometry(geometry);
    return shape;
}

// Turns a tree widget into a flat, read-only table that selects whole rows. Both lists of the
// dialog are set up here and add their own selection mode.
QTreeWidget* SetUpReportView(QTreeWidget* view, const char* name, const QStringList& columns)
{
    view->setObjectName(QLatin1String(name));
    view->setColumnCount(int(columns.size()));
    view->setHeaderLabels(columns);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting has to stay off for the entity list, because StoreSettings takes row i to be entity
    // i of the drawing.
    view->setSortingEnabled(false);
    return view;
}

}  // namespace

namespace app {

namespace {
// Holds the one editor that SetTableEditor and TableEditor share. It is created on the first call,
// so it is ready however early that call comes.
TTableEditor& Editor()
{
    // Our table editor, over whichever dialog is open.
    static TTableEditor editor = [](TKvTilanGrid& table) {
        // The parent is looked up when the editor runs, not when it is installed, so it is the
        // dialog open at that moment.
        return EditTitleBlockTable(QApplication::activeModalWidget(), table);
    };
    return editor;
}
}  // namespace

// Installs another editor and hands back the old one, so a caller can restore it later. With an
// empty editor, the dialogs built from then on have both table buttons disabled.
TTableEditor SetTableEditor(TTableEditor editor)
{
    TTableEditor previous = std::move(Editor());
    Editor() = std::move(editor);
    return previous;
}

const TTableEditor& TableEditor()
{
    return Editor();
}

}  // namespace app

// ---------------------------------------------------------------------------
// Building

Tsetpmtgrafm::Tsetpmtgrafm(Tpmtgra* drawing, TKvPrinter* printer, QWidget* parent)
    : QDialog(parent), drawing_(drawing), printer_(printer)
{
    // The order matters: InitControls fills the controls that Build creates.
    Build();
    InitControls();
}

Tsetpmtgrafm::~Tsetpmtgrafm() = default;

void Tsetpmtgrafm::Build()
{
    app::SetUpFixedDialog(this, QStringLiteral("setpmtgrafm"), QStringLiteral("总图设置"), 440, 392);

    PagepmtSet_ = new QTabWidget(this);
    PagepmtSet_->setObjectName(QStringLiteral("PagepmtSet"));
    PagepmtSet_->setGeometry(8, 8, 424, 336);
    pages_[PageGraphics] = BuildGraphicsPage();
    pages_[PageFrame] = BuildFramePage();
    pages_[PageEntities] = BuildEntitiesPage();
    pages_[PageLayers] = BuildLayersPage();
    const QString captions[] = {QStringLiteral("图形设置"), QStringLiteral("图框、题栏"), QStringLiteral("图元列表"),
                                QStringLiteral("图层设置")};
    // Tab i holds pages_[i], so the page constants also serve as tab indexes in ShowPages and
    // Refuse. The object names count from 1, from TabSheet1 to TabSheet4.
    for (int i = 0; i < 4; ++i) {
        pages_[std::size_t(i)]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PagepmtSet_->addTab(pages_[std::size_t(i)], captions[i]);
    }
    // Connected after the tabs are in, because adding the first tab already emits currentChanged.
    connect(PagepmtSet_, &QTabWidget::currentChanged, this, &Tsetpmtgrafm::PagepmtSetChange);

    okbut_ = app::AddButton(this, QStringLiteral("okbut"), QStringLiteral("确定"), QRect(262, 354, 80, 28));
    okbut_->setDefault(true);
    // AddButton switched this off; the OK button is the one that gets it back.
    okbut_->setAutoDefault(true);
    cancelbut_ = app::AddButton(this, QStringLiteral("cancelbut"), QStringLiteral("取消"), QRect(352, 354, 80, 28));
    connect(okbut_, &QPushButton::clicked, this, &Tsetpmtgrafm::okbutClick);
    connect(cancelbut_, &QPushButton::clicked, this, &Tsetpmtgrafm::cancelbutClick);
    app::CentreOnScreen(this);
}

QLineEdit* Tsetpmtgrafm::AddNumberEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    return app::AddEdit(parent, QLatin1String(name), geometry);
}

QWidget* Tsetpmtgrafm::BuildGraphicsPage()
{
    auto* page = new QWidget;
    auto* screen = new QGroupBox(QStringLiteral("屏幕设置："), page);
    screen->setObjectName(QStringLiteral("GroupBox1"));
    screen->setGeometry(8, 8, 400, 148);
    blgridlineckb_ = AddCheck(screen, "blgridlineckb", QStringLiteral("显示网格线"), QRect(14, 24, 120, 22));
    Label(screen, QStringLiteral("网格线间距(mm)："), QRect(14, 54, 120, 22));
    Label(screen, QStringLiteral("X:"), QRect(136, 54, 18, 22));
    editgridx_ = AddNumberEdit(screen, "editgridx", QRect(156, 53, 80, 24));
    Label(screen, QStringLiteral("Y:"), QRect(250, 54, 18, 22));
    editgridy_ = AddNumberEdit(screen, "editgridy", QRect(270, 53, 80, 24));
    spgridcl_ = AddShape(screen, "spgridcl", QRect(14, 86, 48, 22));
    Button1_ = app::AddButton(screen, QStringLiteral("Button1"), QStringLiteral("颜色"), QRect(68, 84, 64, 26));
    spgridps_ = AddShape(screen, "spgridps", QRect(156, 86, 48, 22));
    spgridps_->SetBrushColor(platform::kWhite);
    Button2_ = app::AddButton(screen, QStringLiteral("Button2"), QStringLiteral("线形"), QRect(210, 84, 64, 26));
    Label(screen, QStringLiteral("微调距离："), QRect(14, 116, 76, 22));
    editmoveinv_ = AddNumberEdit(screen, "editmoveinv", QRect(92, 115, 80, 24));
    CKBblcursor_ = AddCheck(screen, "CKBblcursor", QStringLiteral("显示大光标"), QRect(210, 116, 120, 22));

    auto* sheet = new QGroupBox(QStringLiteral("图纸设置(mm)："), page);
    sheet->setObjectName(QStringLiteral("GroupBox2"));
    sheet->setGeometry(8, 164, 400, 136);
    Label(sheet, QStringLiteral("宽度："), QRect(14, 26, 46, 22));
    editpmtwidth_ = AddNumberEdit(sheet, "editpmtwidth", QRect(62, 25, 90, 24));
    Label(sheet, QStringLiteral("高度："), QRect(188, 26, 46, 22));
    editpmtheight_ = AddNumberEdit(sheet, "editpmtheight", QRect(236, 25, 90, 24));
    Label(sheet, QStringLiteral("比例尺："), QRect(14, 62, 60, 22));
    Label(sheet, QStringLiteral("1:"), QRect(74, 62, 16, 22));
    editbilichi_ = AddNumberEdit(sheet, "editbilichi", QRect(92, 61, 90, 24));
    Label(sheet, QStringLiteral("显示单位："), QRect(188, 62, 76, 22));
    editdanwei_ = app::AddEdit(sheet, QStringLiteral("editdanwei"), QRect(266, 61, 60, 24));
    btnpageset_ = app::AddButton(sheet, QStringLiteral("btnpageset"), QStringLiteral("页面设置"), QRect(14, 98, 90, 26));

    connect(Button1_, &QPushButton::clicked, this, &Tsetpmtgrafm::Button1Click);
    connect(Button2_, &QPushButton::clicked, this, &Tsetpmtgrafm::Button2Click);
    connect(btnpageset_, &QPushButton::clicked, this, &Tsetpmtgrafm::btnpagesetClick);
    // Without a printer there is no page to set up; the click handler checks for it again.
    btnpageset_->setEnabled(printer_ != nullptr);
    return page;
}

QWidget* Tsetpmtgrafm::BuildFramePage()
{
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("图框设置"), page);
    frame->setObjectName(QStringLiteral("GroupBox3"));
    frame->setGeometry(8, 8, 400, 170);
    chkblframe_ = AddCheck(frame, "chkblframe", QStringLiteral("显示图框"), QRect(14, 24, 120, 22));
    Label(frame, QStringLiteral("上："), QRect(14, 58, 30, 22));
    editframetop_ = AddNumberEdit(frame, "editframetop", QRect(46, 57, 70, 24));
    Label(frame, QStringLiteral("左："), QRect(140, 58, 30, 22));
    editframeleft_ = AddNumberEdit(frame, "editframeleft", QRect(172, 57, 70, 24));
    Label(frame, QStringLiteral("下："), QRect(14, 92, 30, 22));
    editframebottom_ = AddNumberEdit(frame, "editframebottom", QRect(46, 91, 70, 24));
    Label(frame, QStringLiteral("右："), QRect(140, 92, 30, 22));
    editframeright_ = AddNumberEdit(frame, "editframeright", QRect(172, 91, 70, 24));
    Label(frame, QStringLiteral("图框线宽："), QRect(14, 130, 76, 22));
    editframelinewidth_ = AddNumberEdit(frame, "editframelinewidth", QRect(92, 129, 70, 24));
    spclframe_ = AddShape(frame, "spclframe", QRect(200, 130, 48, 22));
    Button3_ = app::AddButton(frame, QStringLiteral("Button3"), QStringLiteral("图框颜色"), QRect(254, 128, 80, 26));

    auto* tables = new QGroupBox(QStringLiteral("题栏设置"), page);
    tables->setObjectName(QStringLiteral("GroupBox4"));
    tables->setGeometry(8, 186, 400, 76);
    btn1_ = app::AddButton(tables, QStringLiteral("btn1"), QStringLiteral("题栏设置"), QRect(14, 30, 100, 28));
    btnHuiqianlan_ =
        app::AddButton(tables, QStringLiteral("btnHuiqianlan"), QStringLiteral("会签栏设置"), QRect(128, 30, 100, 28));
    // The editor is looked at once, while the page is built, so installing one later does not
    // enable the buttons of an open dialog.
    const bool editor = bool(app::TableEditor());
    btn1_->setEnabled(editor);
    btnHuiqianlan_->setEnabled(editor);

    connect(Button3_, &QPushButton::clicked, this, &Tsetpmtgrafm::Button3Click);
    connect(btn1_, &QPushButton::clicked, this, &Tsetpmtgrafm::btn1Click);
    connect(btnHuiqianlan_, &QPushButton::clicked, this, &Tsetpmtgrafm::btnHuiqianlanClick);
    return page;
}

QWidget* Tsetpmtgrafm::BuildEntitiesPage()
{
    auto* page = new QWidget;
    listentity_ = SetUpReportView(new QTreeWidget(page), "listentity", {QStringLiteral("图元名称")});
    listentity_->setSelectionMode(QAbstractItemView::SingleSelection);
    listentity_->setGeometry(6, 6, 406, 294);
    // A click on the row already selected is a pick as well.
    const auto picked = [this] {
        // Loading selects a row too, and that must not count as a pick. Otherwise every OK would
        // rebuild the drawing's selection from this list, which shows a single row, and a multiple
        // selection would shrink to one entity.
        if (!loading_)
            entityPicked_ = true;
    };
    connect(listentity_, &QTreeWidget::itemSelectionChanged, this, picked);
    connect(listentity_, &QTreeWidget::itemPressed, this, picked);
    return page;
}

QWidget* Tsetpmtgrafm::BuildLayersPage()
{
    auto* page = new QWidget;
    // The subclass is needed for its released handler; the member pointer sees only the base
    // class.
    auto* list = new TLayerList(page);
    gralayerlist_ = SetUpReportView(list, "gralayerlist", {QStringLiteral("图层"), QStringLiteral("显示方式")});
    gralayerlist_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gralayerlist_->setGeometry(6, 6, 406, 294);
    gralayerlist_->header()->resizeSection(0, 120);
    list->released = [this](const QPoint& point, Qt::KeyboardModifiers modifiers) {
        gralayerlistMouseUp(point, modifiers);
    };

    gralayerpopm_ = new QMenu(this);
    gralayerpopm_->setObjectName(QStringLiteral("gralayerpopm"));
    layerStates_ = new QActionGroup(this);
    // Optional exclusion lets all three actions be unchecked, which the menu needs when no row is
    // selected. A plain exclusive group would keep one checked.
    layerStates_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto add = [this](const char* name, int state, void (Tsetpmtgrafm::*handler)()) {
        // The action's text is the state text itself, so gralayerpopmPopup can find the current
        // state by comparing it with the row's second column.
        auto* action = new QAction(Tgralayer::StateText(state), gralayerpopm_);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        layerStates_->addAction(action);
        gralayerpopm_->addAction(action);
        // triggered comes from a user's choice and not from setChecked, so marking the current
        // state when the menu opens does not change any layer.
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    editpopm_ = add("editpopm", LayerEditable, &Tsetpmtgrafm::editpopmClick);
    showpopm_ = add("showpopm", LayerDisplayOnly, &Tsetpmtgrafm::showpopmClick);
    hidepopm_ = add("hidepopm", LayerHidden, &Tsetpmtgrafm::hidepopmClick);
    connect(gralayerpopm_, &QMenu::aboutToShow, this, &Tsetpmtgrafm::gralayerpopmPopup);
    return page;
}

void Tsetpmtgrafm::ShowPages(const TSettingsPages& pages)
{
    // Picks the requested page if it is shown, otherwise the first shown one. With pages 0 and 2
    // shown and 2 requested, active goes from 0 to 2; with 1 requested it stays at 0. With no page
    // shown it stays -1 and the current tab is left alone.
    int active = -1;
    for (int i = 0; i < 4; ++i) {
        app::SetPageShown(PagepmtSet_, i, pages.shown[std::size_t(i)]);
        if (pages.shown[std::size_t(i)] && (active < 0 || i == pages.active))
            active = i;
    }
    if (active >= 0)
        PagepmtSet_->setCurrentIndex(active);
}

// Finds an edit by its object name at whatever depth below the dialog; null if there is none with
// that name.
QLineEdit* Tsetpmtgrafm::Edit(const char* name) const
{
    return findChild<QLineEdit*>(QLatin1String(name));
}

// ---------------------------------------------------------------------------
// Loading

void Tsetpmtgrafm::SetLoadedText(QLineEdit* edit, const QString& text)
{
    // Sets the text and records it as the baseline that Edited compares with. Code that fills a
    // field on the user's behalf must call setText instead, or the new value would count as
    // unchanged and never be stored.
    edit->setText(text);
    // Shows a long text from its beginning, as setText leaves the cursor at the end.
    edit->setCursorPosition(0);
    // A second load of the same field replaces its baseline, so each field has one entry.
    for (auto& [e, loaded] : loaded_) {
        if (e == edit) {
            loaded = text;
            return;
        }
    }
    loaded_.emplace_back(edit, text);
}

bool Tsetpmtgrafm::Edited(const QLineEdit* edit) const
{
    // Texts are compared, not numbers. An untouched field whose display was rounded therefore
    // never overwrites the more exact stored value, and typing the loaded text back makes the
    // field unedited again.
    for (const auto& [e, loaded] : loaded_)
        if (e == edit)
            return e->text() != loaded;
    // A field that was never loaded has no baseline and counts as edited.
    return true;
}

void Tsetpmtgrafm::InitControls()
{
    // While this is set, the selection that LoadSettings makes is not taken for a pick by the
    // user.
    loading_ = true;
    LoadSettings();
    LoadLayers();
    SetLoadedText(editmoveinv_, support::FormatSixDigits(MicroMoveDistance, 2));
    CKBblcursor_->setChecked(BigCursorOption);
    loading_ = false;
    // Each load starts with no pick, so OK leaves the drawing's selection alone until the user
    // touches the list.
    entityPicked_ = false;
}

void Tsetpmtgrafm::LoadSettings()
{
    const TDrawingSettings& s = drawing_->settings;
    SetLoadedText(editpmtwidth_, support::FloatToUString(drawing_->pageWidth));
    SetLoadedText(editpmtheight_, support::FloatToUString(drawing_->pageHeight));
    SetLoadedText(editgridx_, support::FloatToUString(s.gridX));
    SetLoadedText(editgridy_, support::FloatToUString(s.gridY));
    SetLoadedText(editdanwei_, drawing_->unitText);
    loadedGridShown_ = s.gridShown != 0;
    blgridlineckb_->setChecked(loadedGridShown_);
    loadedGridColor_ = platform::TColor(s.gridColor);
    spgridcl_->SetBrushColor(loadedGridColor_);
    // Only the low byte counts as the style: 0x102 would give 2.
    loadedGridPenStyle_ = s.gridPenStyle & 0xFF;
    spgridps_->SetPenStyle(loadedGridPenStyle_);
    // Read back from the swatch, so that StoreSettings compares the swatch with its own value.
    // Whatever SetPenStyle made of the stored number, an untouched swatch is then no change.
    loadedGridPenStyle_ = spgridps_->PenStyle();
    loadedFrameShown_ = s.frameShown != 0;
    chkblframe_->setChecked(loadedFrameShown_);
    SetLoadedText(editframetop_, support::IntToUString(s.marginTop));
    SetLoadedText(editframeleft_, support::IntToUString(s.marginLeft));
    SetLoadedText(editframebottom_, support::IntToUString(s.marginBottom));
    SetLoadedText(editframeright_, support::IntToUString(s.marginRight));
    SetLoadedText(editframelinewidth_, support::IntToUString(s.frameWidth));
    loadedFrameColor_ = platform::TColor(s.frameColor);
    spclframe_->SetBrushColor(loadedFrameColor_);
    SetLoadedText(editbilichi_, support::FormatSixDigits(s.drawingScale, 4));
    // A working copy: the page setup dialog changes this one, and the drawing gets it on OK.
    pageMode_ = drawing_->GetPrintDevMode();

    // The names as the UTF-16 texts they are; the list shows one selected
    // row, the last selected entity in list order.
    listentity_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(drawing_->GetCount());
    int selectedRow = -1;
    const TOwnedEntityList& entities = drawing_->Entities();
    // Rows are added in entity order, the order that StoreSettings relies on to get from a row
    // back to its entity.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        items.append(new QTreeWidgetItem(QStringList{entities[i]->name}));
        if (drawing_->IsSelected(entities[i].get()))
            selectedRow = int(i);
    }
    listentity_->addTopLevelItems(items);
    if (selectedRow >= 0)
        listentity_->setCurrentItem(listentity_->topLevelItem(selectedRow));
}

void Tsetpmtgrafm::LoadLayers()
{
    // The layers in use without a record show as editable rows; they join
    // the table only when the user changes a row.
    layerRows_.clear();
    std::vector<Tgralayer> layers = drawing_->layers;
    // The third value is the index of the layer's record in the drawing, which StoreLayers uses to
    // write back; -1 marks a row without a record.
    for (std::size_t i = 0; i < layers.size(); ++i)
        layerRows_.push_back({layers[i].number, layers[i].GetStateText(), int(i)});
    std::unordered_set<std::int32_t> known;
    for (const Tgralayer& layer : layers)
        known.insert(layer.number);
    for (const auto& entity : drawing_->Entities()) {
        // insert reports true only for a number not seen before, so a missing layer gets one row
        // however many entities use it. With records for 1 and 2 and entities on 2, 5 and 5, one
        // row is added, for layer 5.
        if (known.insert(entity->layer).second)
            layerRows_.push_back({entity->layer, Tgralayer::StateText(LayerEditable), -1});
    }

    // Sorts indexes rather than the rows, because layerRows_ must keep the order in which the
    // layers were found.
    std::vector<int> order(layerRows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<QString> captions;
    captions.reserve(layerRows_.size());
    for (const TLayerRow& row : layerRows_)
        captions.push_back(support::IntToUString(row.number));
    // The captions are compared as text, so layer 10 comes before layer 2. The stable sort keeps
    // records with the same number in their stored order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return QString::compare(captions[std::size_t(a)], captions[std::size_t(b)]) < 0; });

    gralayerlist_->clear();
    for (int index : order) {
        auto* item = new QTreeWidgetItem(
            QStringList{captions[std::size_t(index)], layerRows_[std::size_t(index)].loadedText});
        // Links the displayed row to its entry in layerRows_, as the display order differs from
        // the order there.
        item->setData(0, Qt::UserRole, index);
        gralayerlist_->addTopLevelItem(item);
    }
}

// ---------------------------------------------------------------------------
// Validation and storing

bool Tsetpmtgrafm::Refuse(int page, QLineEdit* edit, const QString& message)
{
    // The page comes first, since the field cannot take the focus while its page is hidden. The
    // result is false in every case, so that ValidateSettings can return it directly.
    PagepmtSet_->setCurrentIndex(page);
    app::RefuseField(edit, message);
    return false;
}

bool Tsetpmtgrafm::ValidateSettings()
{
    enum class Kind { Number, PageSide, Scale, Integer };
    struct Field {
        QLineEdit* edit;
        int page;
        Kind kind;
        const QString& message;
    };
    // The order decides which of several bad fields is reported, as the check stops at the first
    // one. It is not simply page by page: the nudge distance of the first page comes last.
    const Field fields[] = {
        {editpmtwidth_, PageGraphics, Kind::PageSide, kNumberWide},
        {editpmtheight_, PageGraphics, Kind::PageSide, kNumberWide},
        {editbilichi_, PageGraphics, Kind::Scale, kNumberWide},
        {editgridx_, PageGraphics, Kind::Number, kNumberWide},
        {editgridy_, PageGraphics, Kind::Number, kNumber},
        {editframetop_, PageFrame, Kind::Integer, kInteger},
        {editframeleft_, PageFrame, Kind::Integer, kInteger},
        {editframeright_, PageFrame, Kind::Integer, kInteger},
        {editframebottom_, PageFrame, Kind::Integer, kInteger},
        {editframelinewidth_, PageFrame, Kind::Integer, kInteger},
        {editmoveinv_, PageGraphics, Kind::Number, kNumber},
    };
    for (const Field& field : fields) {
        // An untouched field writes nothing, so it cannot be wrong.
        if (!Edited(field.edit))
            continue;
        const QString text = field.edit->text();
        // Integer fields have only their form checked here, with no range, and then skip the
        // number tests below.
        if (field.kind == Kind::Integer) {
            if (!support::IsIntegerText(text))
                return Refuse(field.page, field.edit, field.message);
            continue;
        }
        bool ok = false;
        // The range tests below are written as a negated "greater than", so they refuse a NaN as
        // well, for which each comparison is false.
        const double value = support::TextToFloat(text, &ok);
        if (!ok)
            return Refuse(field.page, field.edit, field.message);
        // Every output divides by the scale.
        if (field.kind == Kind::Scale && !(value > 0.0))
            return Refuse(field.page, field.edit, kScale);
        // The sheet, its grid and the view are sized from the sides.
        if (field.kind == Kind::PageSide && !(value > 0.0 && value <= Tpmtgra::kMaxPageSide))
            return Refuse(field.page, field.edit, PageSideRangeMessage());
    }
    return true;
}

// Writes every value that differs from the loaded one and marks the drawing modified if there was
// such a value. ValidateSettings must have passed before, because the conversions here do not
// check their result.
void Tsetpmtgrafm::StoreSettings()
{
    bool changed = false;
    // The two helpers do the same for doubles and integers: an unedited field leaves its target
    // untouched, and an edited one sets the changed flag.
    auto number = [&](const QLineEdit* edit, double& target) {
        if (!Edited(edit))
            return;
        target = support::TextToFloat(edit->text());
        changed = true;
    };
    auto integer = [&](const QLineEdit* edit, std::int32_t& target) {
        if (!Edited(edit))
            return;
        target = support::TextToInt(edit->text());
        changed = true;
    };
    TDrawingSettings& s = drawing_->settings;
    number(editpmtwidth_, drawing_->pageWidth);
    number(editpmtheight_, drawing_->pageHeight);
    if (Edited(editdanwei_)) {
        drawing_->SetUnitText(editdanwei_->text());
        changed = true;
    }
    number(editbilichi_, s.drawingScale);
    if (blgridlineckb_->isChecked() != loadedGridShown_) {
        s.gridShown = blgridlineckb_->isChecked() ? 1 : 0;
        changed = true;
    }
    // Swatches and check boxes have no text baseline; they are compared with the loaded members
    // instead.
    if (spgridcl_->BrushColor() != loadedGridColor_) {
        s.gridColor = std::int32_t(spgridcl_->BrushColor());
        changed = true;
    }
    if (spgridps_->PenStyle() != loadedGridPenStyle_) {
        s.gridPenStyle = spgridps_->PenStyle();
        changed = true;
    }
    number(editgridx_, s.gridX);
    number(editgridy_, s.gridY);
    if (chkblframe_->isChecked() != loadedFrameShown_) {
        s.frameShown = chkblframe_->isChecked() ? 1 : 0;
        changed = true;
    }
    integer(editframetop_, s.marginTop);
    integer(editframebottom_, s.marginBottom);
    integer(editframeleft_, s.marginLeft);
    integer(editframeright_, s.marginRight);
    if (spclframe_->BrushColor() != loadedFrameColor_) {
        s.frameColor = std::int32_t(spclframe_->BrushColor());
        changed = true;
    }
    integer(editframelinewidth_, s.frameWidth);

    // What the sub-dialogs confirmed.
    if (pageModeConfirmed_ && !(pageMode_ == drawing_->GetPrintDevMode())) {
        // Confirming the page setup with the values the drawing already has is no change and does
        // not mark it modified.
        drawing_->SetPrintDevMode(pageMode_);
        changed = true;
    }
    if (titleBlockEdited_ && titleBlock_) {
        // The staged table exists after the editor was merely opened; the edited flag says whether
        // it was confirmed.
        drawing_->titleBlock.SetTilanGrid(*titleBlock_);
        changed = true;
    }
    if (countersignEdited_ && countersign_) {
        drawing_->countersignTable.SetTilanGrid(*countersign_);
        changed = true;
    }

    // Entities on display-only or hidden layers are never selected.
    if (entityPicked_) {
        // The selection is rebuilt from the list, without setting the changed flag: selecting an
        // entity does not modify the drawing.
        drawing_->ClearSelection();
        const TOwnedEntityList& entities = drawing_->Entities();
        // The smaller count guards the index in case the list and the drawing differ in length.
        const int rows = std::min(listentity_->topLevelItemCount(), int(entities.size()));
        for (int i = 0; i < rows; ++i) {
            if (!listentity_->topLevelItem(i)->isSelected())
                continue;
            CEntity* entity = entities[std::size_t(i)].get();
            if (drawing_->GetEntityLayerState(entity) == LayerEditable)
                drawing_->AddToSelection(entity);
        }
    }
    if (changed)
        drawing_->SetModified(true);
}

bool Tsetpmtgrafm::LayersChanged() const
{
    // Compares the state texts with the loaded ones, so a layer that was changed and then set back
    // counts as unchanged.
    for (int i = 0; i < gralayerlist_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = gralayerlist_->topLevelItem(i);
        const int index = item->data(0, Qt::UserRole).toInt();
        if (item->text(1) != layerRows_[std::size_t(index)].loadedText)
            return true;
    }
    return false;
}

void Tsetpmtgrafm::StoreLayers()
{
    // Untouched rows leave the table as stored: its records, their order
    // and their texts.
    if (!LayersChanged())
        return;
    // Works on a copy and moves it into the drawing at the end, after all rows are done.
    std::vector<Tgralayer> layers = drawing_->layers;
    // Pairs of the index in layerRows_ and the state text. The list gives them in text order, such
    // as (4, layer 10) before (3, layer 2); sorting by index below puts layer 2 first again.
    std::vector<std::pair<int, QString>> added;
    for (int i = 0; i < gralayerlist_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = gralayerlist_->topLevelItem(i);
        const int index = item->data(0, Qt::UserRole).toInt();
        const TLayerRow& row = layerRows_[std::size_t(index)];
        // Once one row has changed, every layer without a record is added, including those the
        // user did not touch.
        if (row.record < 0)
            added.emplace_back(index, item->text(1));
        else if (item->text(1) != row.loadedText)
            layers[std::size_t(row.record)].SetState(item->text(1));
    }
    // The layers in use join the table in the order they were found.
    std::sort(added.begin(), added.end());
    for (const auto& [index, text] : added)
        layers.push_back(Tgralayer{text, layerRows_[std::size_t(index)].number});
    drawing_->layers = std::move(layers);
    drawing_->SetModified(true);
}

// ---------------------------------------------------------------------------
// Handlers

void Tsetpmtgrafm::okbutClick()
{
    // Nothing is written until all edited fields have passed; after a refusal the dialog stays
    // open with the bad field focused.
    if (!ValidateSettings())
        return;
    StoreSettings();
    StoreLayers();
    // This distance and the cursor option belong to the program, not to the drawing, so changing
    // them does not mark the drawing modified.
    if (Edited(editmoveinv_))
        MicroMoveDistance = support::TextToFloat(editmoveinv_->text());
    BigCursorOption = CKBblcursor_->isChecked();
    accept();
}

void Tsetpmtgrafm::cancelbutClick()
{
    reject();
}

void Tsetpmtgrafm::PagepmtSetChange(int index)
{
    // Puts the keyboard in the entity list as soon as its page opens.
    if (PagepmtSet_->widget(index) == pages_[PageEntities])
        listentity_->setFocus(Qt::OtherFocusReason);
}

void Tsetpmtgrafm::btnpagesetClick()
{
    if (!printer_)
        return;
    // Starts from the working copy, so a second visit shows what was confirmed in the first, even
    // though the drawing does not have it yet.
    TfmPrtdevSet dialog(this, pageMode_.paperId, pageMode_.orientation, pageMode_.paperName, printer_);
    if (app::RunModal(dialog) != QDialog::Accepted)
        return;
    pageMode_ = dialog.Settings();
    pageModeConfirmed_ = true;
    // The printer's page for the new settings; the printer itself stays as
    // it was, since nothing is confirmed before OK.
    double width = 0, height = 0;
    printer_->PaperSizeForSettingsMm(pageMode_, width, height);
    // Plain setText keeps the loaded baseline, so a size that differs from it counts as edited and
    // is checked and stored on OK.
    editpmtwidth_->setText(support::FormatSixDigits(width, 2));
    editpmtheight_->setText(support::FormatSixDigits(height, 2));
}

void Tsetpmtgrafm::Button1Click()
{
    // The chooser works on a local copy, so cancelling it leaves the swatch alone. The drawing's
    // colour changes only in StoreSettings.
    platform::TColor colour = spgridcl_->BrushColor();
    if (app::ChooseColour(colour, this))
        spgridcl_->SetBrushColor(colour);
}

void Tsetpmtgrafm::Button2Click()
{
    int style = spgridps_->PenStyle();
    if (app::ChoosePenStyle(style, this, TStyleChooserUse::SettingsGridPen))
        spgridps_->SetPenStyle(style);
}

void Tsetpmtgrafm::Button3Click()
{
    platform::TColor colour = spclframe_->BrushColor();
    if (app::ChooseColour(colour, this))
        spclframe_->SetBrushColor(colour);
}

// Edits the title block or the countersign table in a staged copy that StoreSettings later puts
// into the drawing. The first call takes the table from the drawing; later ones go on from the
// staged state.
void Tsetpmtgrafm::EditTable(std::optional<TKvTilanGrid>& staged, bool& edited, bool title)
{
    const app::TTableEditor& editor = app::TableEditor();
    if (!editor)
        return;
    if (!staged)
        staged = (title ? drawing_->titleBlock : drawing_->countersignTable).GetTilanGrid();
    // The editor gets a copy of its own, so if it returns false its changes are dropped and the
    // earlier confirmed ones remain.
    TKvTilanGrid copy = *staged;
    if (editor(copy)) {
        staged = std::move(copy);
        edited = true;
    }
}

void Tsetpmtgrafm::btn1Click()
{
    EditTable(titleBlock_, titleBlockEdited_, true);
}

void Tsetpmtgrafm::btnHuiqianlanClick()
{
    EditTable(countersign_, countersignEdited_, false);
}

void Tsetpmtgrafm::gralayerlistMouseUp(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    // Settles which rows the menu will act on before it opens. A release on empty space clears the
    // selection.
    QTreeWidgetItem* item = gralayerlist_->itemAt(point);
    if (!item) {
        gralayerlist_->clearSelection();
        gralayerlist_->setCurrentItem(nullptr);
    } else {
        // A row already in the selection keeps the others with it.
        if (!item->isSelected()) {
            // Without Ctrl or Shift, a row outside the selection replaces it; with either key it
            // joins the rows already selected.
            if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
                gralayerlist_->clearSelection();
            item->setSelected(true);
        }
        // NoUpdate makes the row current without touching the selection. The menu then checks the
        // state of the row under the mouse, even when several are selected.
        gralayerlist_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    // The menu opens for whichever button was released, and on empty space too. With no row
    // selected, its actions change nothing.
    gralayerpopm_->popup(gralayerlist_->viewport()->mapToGlobal(point));
}

void Tsetpmtgrafm::gralayerpopmPopup()
{
    // Takes the current row if it is selected, otherwise the first selected one. Being current is
    // not enough, because the actions work on the selection.
    QTreeWidgetItem* row = gralayerlist_->currentItem();
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem*> selected = gralayerlist_->selectedItems();
        row = selected.isEmpty() ? nullptr : selected.constFirst();
    }
    // With no row, or a text that matches none of the three states, all actions end up unchecked.
    for (QAction* action : layerStates_->actions())
        action->setChecked(row && action->text() == row->text(1));
}

void Tsetpmtgrafm::SetSelectedLayerStates(const QString& text)
{
    // Changes only the text in the list; LayersChanged and StoreLayers pick it up on OK.
    for (QTreeWidgetItem* item : gralayerlist_->selectedItems())
        item->setText(1, text);
}

void Tsetpmtgrafm::editpopmClick()
{
    SetSelectedLayerStates(Tgralayer::StateText(LayerEditable));
}

void Tsetpmtgrafm::showpopmClick()
{
    SetSelectedLayerStates(Tgralayer::StateText(LayerDisplayOnly));
}

void Tsetpmtgrafm::hidepopmClick()
{
    SetSelectedLayerStates(Tgralayer::StateText(LayerHidden));
}

// ---------------------------------------------------------------------------
// Roads

namespace app {

// Runs the dialog on one drawing and returns true if it was accepted, by which time the settings
// are already in the drawing. A runner, if given, replaces the usual modal loop and must return
// the dialog's result code.
bool RunDrawingSettings(QWidget* parent, Tpmtgra& drawing, const TSettingsPages& pages, TKvPrinter* printer,
                        const TModalRunner& runner)
{
    Tsetpmtgrafm dialog(&drawing, printer, parent);
    dialog.ShowPages(pages);
    CentreOnScreen(&dialog);
    const int result = runner ? runner(dialog) : RunModal(dialog);
    return result == QDialog::Accepted;
}

void RegisterDrawingSettingsCommands()
{
    // 图纸设置 and both 总图设置 open every page on the active drawing; the
    // window's change check decides whether a snapshot follows.
    const TActionHandler run = [](Tmainfm& main) {
        Tpmtfm* window = main.ActiveDocument();
        // Without an open document, or one without a drawing, the command does nothing.
        if (!window || !window->GetDrawing())
            return;
        RunDrawingSettings(&main, *window->GetDrawing(), TSettingsPages::All(), &main.Printer());
        // Called after Cancel as well, since the dialog's result is not looked at here.
        window->AfterCommand();
    };
    for (const char* key : {"pagesetup", "drawingsettings", "pmtsettings"})
        RegisterActionHandler(QLatin1String(key), run);
}

void InstallNewDrawingSettings(Tmainfm& main)
{
    // The hook's result is true only when the user pressed OK. It keeps a reference to the main
    // window, which must therefore live as long as the hook.
    main.SetNewDrawingHook([&main](Tpmtgra& drawing) {
        return RunDrawingSettings(&main, drawing, TSettingsPages::NewDrawing(), &main.Printer());
    });
}

}  // namespace app
