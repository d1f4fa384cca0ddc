/*
 * Builds the editor's main window around an MDI area and carries commands from menus, buttons and
 * shortcuts to documents, tools and dialogs. One QAction is made for each entry of the command
 * table; menus and buttons are put on those actions, so BuildActions has to run before the other
 * builders. The window owns the current tool and is the tool host through which tools show hints,
 * move the cursor and ask for values. Opening goes through OpenWindow and saving by dialog through
 * SaveWithDialog, both sharing the remembered folder, the recent list and the autosave ring. File
 * dialogs and modal dialogs pass through two functions whose behaviour can be replaced by
 * callbacks.
 */
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "app/about_box.h"
#include "app/branding.h"
#include "app/dialogs/drawing_settings_dialog.h"
#include "app/dialogs/key_input_form.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/transform_command_form.h"
#include "app/dialogs/transform_dialogs.h"
#include "app/document_window.h"
#include "app/edit_commands.h"
#include "app/icons.h"
#include "app/web_access.h"
#include "app/web_panel.h"
#include "app/library_menu.h"
#include "app/library_panel.h"
#include "command/create_tuku.h"
#include "document/symbol_library.h"
#include "command/command.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "platform/data_folder.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"

namespace {

const QString kCannotOpen = QStringLiteral("不能打开此文件!");
const QString kDrawingFilter = QStringLiteral("pmt (*.pmt)");

QFont FormFont()
{
    // Sized in pixels, like the bars and buttons built below, whose fixed sizes the text has to
    // fit.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    return font;
}

// A file dialog's details newest first, each column as wide as what it
// shows once the folder is read (Qt's default date column is too narrow
// for most locales). Qt keeps a dialog's view for the next one: the view
// the dialog came with is put back before it goes.
class TNewestFirstView {
public:
    explicit TNewestFirstView(QFileDialog& dialog)
        : dialog_(dialog), view_(dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
    {
        auto* model = dialog.findChild<QFileSystemModel*>();
        // A dialog without Qt's own tree view, such as a native one, is left as it is; the
        // destructor tests the view again for the same reason.
        if (!view_ || !model)
            return;
        mode_ = dialog.viewMode();
        // Saved before the sorting below changes it. The header state holds the sort column and
        // the column widths, so restoring it undoes both.
        header_ = view_->header()->saveState();
        dialog.setViewMode(QFileDialog::Detail);
        view_->sortByColumn(kTimeColumn, Qt::DescendingOrder);
        QTreeView* view = view_;
        // The view is the context of the connection and of the timer, so neither runs once the
        // view is gone.
        QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
            // Rows of the folder are in; they are laid out (and sorted) on
            // the next pass of the loop.
            QTimer::singleShot(0, view, [view] {
                for (int column = 0; column < view->header()->count(); ++column)
                    view->resizeColumnToContents(column);
            });
        });
    }
    ~TNewestFirstView()
    {
        if (!view_)
            return;
        view_->header()->restoreState(header_);
        dialog_.setViewMode(mode_);
    }
    TNewestFirstView(const TNewestFirstView&) = delete;
    TNewestFirstView& operator=(const TNewestFirstView&) = delete;

private:
    // QFileSystemModel's columns are name, size, type and date modified, counted from 0.
    static constexpr int kTimeColumn = 3;
    QFileDialog& dialog_;
    QPointer<QTreeView> view_;
    QFileDialog::ViewMode mode_ = QFileDialog::Detail;
    QByteArray header_;
};

}  // namespace

// Takes over a printer handed in, or makes its own. The rest is order: commands are registered,
// the parts built on them, then the recent files and the autosave ring connected, and last the
// window becomes the tool host.
Tmainfm::Tmainfm(QWidget* parent, std::unique_ptr<TKvPrinter> printer)
    : QMainWindow(parent), printer_(std::move(printer))
{
    setObjectName(QStringLiteral("mainfm"));
    // Must come before BuildActions: a command whose handler or tool factory is not registered by
    // then is left out of builtCommands_ and stays disabled.
    RegisterAppCommands();
    if (!printer_) {
        printer_ = std::make_unique<TKvPrinter>();
        printer_->GetPrinter();
    }
    setFont(FormFont());
    setWindowTitle(app::ProductTitle());
    setWindowIcon(app::CommandIcon(QStringLiteral("program")));

    mdi_ = new QMdiArea;
    mdi_->setObjectName(QStringLiteral("ClientArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        UpdateWindowMenu();
        UpdateCommandStates();
        // A window that went behind another keeps no crosshair.
        Tpmtfm* active = ActiveDocument();
        for (Tpmtfm* window : Documents())
            if (window != active)
                window->HideCrosshair();
    });

    // The later builders fetch actions with Action() and use them without a test.
    // BuildLibraryPanel also puts mdi_ into the central splitter, and BuildMenus sets the file
    // menu the recent files need.
    BuildActions();
    BuildMenus();
    BuildCoolBar();
    BuildPalette();
    BuildFlowPalette();
    BuildLibraryPanel();
    BuildBottomBar();
    BuildStatusBar();

    // An autosave listed by an earlier version names whatever the ring
    // holds under that number now.
    recentFiles_.LoadRecentFiles(
        RecentFilesPath(), fileMenu_, Action(QStringLiteral("fileexit")),
        [this](const QString& path) { OpenDrawingFile(path); },
        [this](const QString& path) { return autoSaver_.Holds(path); });
    // The ring never removes what a window shows, a recovered drawing above
    // all.
    autoSaver_.SetKeptFiles([this] {
        QStringList paths;
        for (Tpmtfm* window : Documents())
            paths << window->DocumentPath();
        // While a document window is being constructed it is not yet in the MDI area, so
        // Documents() misses it. OpenWindow keeps its path here for that time.
        if (!openingPath_.isEmpty())
            paths << openingPath_;
        return paths;
    });

    // The states are worked out after the setups, so that any condition set during them counts
    // from the start.
    RunWindowSetups(*this);
    UpdateCommandStates();

    // The former host is kept so the destructor can put it back.
    previousHost_ = SetToolHost(this);
    platform::SetCursorHandler([this](int id) {
        if (Tpmtfm* window = ActiveDocument())
            window->PaintBox()->setCursor(app::CustomCursor(id));
    });
    resize(1024, 720);
}

Tmainfm::~Tmainfm()
{
    // Document windows go first: they reach back for the current tool. The
    // tool's last words (a typed-input panel it hides) still come here, not
    // to whichever host was installed before this window.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // The drawing is let go through the window's own method while the subwindow and this host
        // still exist; only then is the subwindow deleted, which also takes it out of the MDI
        // area.
        if (auto* window = qobject_cast<Tpmtfm*>(sub->widget()))
            window->ReleaseDocument();
        delete sub;
    }
    currentCommand_.reset();
    platform::SetCursorHandler({});
    // Restored only if this window is still the host; another one may have installed itself since
    // and must not be displaced.
    if (ToolHost() == this)
        SetToolHost(previousHost_);
}

QString Tmainfm::RecentFilesPath() const
{
    return platform::DataPath(QStringLiteral("kvpmtIniFile.INI"));
}

// ---------------------------------------------------------------------------
// Commands

std::function<void()> Tmainfm::HandlerFor(const QString& key)
{
    // Three sources are tried in turn: this table, the registered handlers, then the window
    // arrangements. A handler registered under a key of this table is therefore not reached. An
    // empty result tells BuildActions that the command is not available.
    static const QHash<QString, void (Tmainfm::*)()> handlers = {
        {QStringLiteral("filenew"), &Tmainfm::FileNew1Execute},
        {QStringLiteral("fileopen"), &Tmainfm::FileOpen1Execute},
        {QStringLiteral("fileclose"), &Tmainfm::FileClose1Execute},
        {QStringLiteral("filesave"), &Tmainfm::FileSave1Execute},
        {QStringLiteral("filesaveas"), &Tmainfm::FileSaveAs1Execute},
        {QStringLiteral("opensample"), &Tmainfm::menuOpenSampleClick},
        {QStringLiteral("openautosave"), &Tmainfm::menuOpenAutoSavefileClick},
        {QStringLiteral("fileexit"), &Tmainfm::FileExit1Execute},
        {QStringLiteral("undo"), &Tmainfm::EditUndo1Execute},
        {QStringLiteral("redo"), &Tmainfm::EditRedo1Execute},
        {QStringLiteral("help"), &Tmainfm::menuHelpClick},
        {QStringLiteral("about"), &Tmainfm::HelpAbout1Execute},
    };
    if (auto found = handlers.find(key); found != handlers.end())
        return [this, method = found.value()] { (this->*method)(); };
    if (TActionHandler handler = FindActionHandler(key))
        return [this, handler] { handler(*this); };
    if (key == QLatin1String("cascade"))
        return [this] { CascadeWindows(); };
    // Horizontal tiles are full-width strips stacked from top to bottom, hence the vertical
    // direction; tilevertical is the reverse.
    if (key == QLatin1String("tilehorizontal"))
        return [this] { TileWindows(Qt::Vertical); };
    if (key == QLatin1String("tilevertical"))
        return [this] { TileWindows(Qt::Horizontal); };
    if (key == QLatin1String("minimizeall"))
        return [this] {
            for (QMdiSubWindow* sub : mdi_->subWindowList())
                sub->showMinimized();
        };
    if (key == QLatin1String("arrange"))
        return [this] { ArrangeIcons(); };
    return {};
}

// Makes one action for each table entry and notes in builtCommands_ which of them can run.
// UpdateCommandStates passes over the rest, so they stay disabled whatever documents are open.
void Tmainfm::BuildActions()
{
    for (const TCommandEntry& entry : CommandTable()) {
        auto* action = new QAction(app::CommandIcon(entry.key), entry.caption.isEmpty() ? entry.hint : entry.caption, this);
        action->setObjectName(entry.menuItem.isEmpty() ? entry.key : entry.menuItem);
        action->setStatusTip(entry.hint);
        action->setToolTip(entry.hint);
        if (!entry.shortcut.isEmpty())
            action->setShortcut(entry.shortcut);
        if (entry.kind == TCommandKind::Tool) {
            if (HasToolFactory(entry.toolId))
                builtCommands_.insert(entry.key);
            // The key is captured and the entry looked up when the action fires, so the connection
            // holds no reference into the table.
            connect(action, &QAction::triggered, this, [this, key = entry.key] {
                if (const TCommandEntry* e = FindCommand(key))
                    ChooseTool(*e);
            });
        } else if (std::function<void()> handler = HandlerFor(entry.key)) {
            builtCommands_.insert(entry.key);
            connect(action, &QAction::triggered, this, handler);
        }
        // Commands of later parts of the program: present, disabled.
        action->setEnabled(builtCommands_.contains(entry.key));
        actions_.insert(entry.key, action);
    }
}

// Goes through the action, so a command is refused here in the same states in which its menu item
// is grey. An unknown key does nothing.
void Tmainfm::RunCommand(const QString& key)
{
    if (QAction* action = Action(key); action && action->isEnabled())
        action->trigger();
}

void Tmainfm::SetCommandCondition(const QString& key, std::function<bool()> condition)
{
    commandConditions_.insert(key, std::move(condition));
}

void Tmainfm::UpdateCommandStates()
{
    const bool document = ActiveDocument() != nullptr;
    for (const TCommandEntry& entry : CommandTable()) {
        QAction* action = Action(entry.key);
        if (!action || !builtCommands_.contains(entry.key))
            continue;
        const std::function<bool()> condition = commandConditions_.value(entry.key);
        // The condition is asked only after the document test has passed, so one attached to a
        // command that needs a document can count on there being an active one. With no document
        // such an entry is disabled without asking; an entry without a condition depends on the
        // document test alone.
        action->setEnabled((document || !entry.needsDocument) && (!condition || condition()));
    }
}

void Tmainfm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QHash<QString, QMenu*> menus;
    const QStringList tops = {QStringLiteral("文件"), QStringLiteral("编辑"), QStringLiteral("绘图"), QStringLiteral("修改"),
                              QStringLiteral("图库"), QStringLiteral("显示"), QStringLiteral("窗口"), QStringLiteral("帮助")};
    for (const QString& title : tops) {
        QMenu* menu = bar->addMenu(title);
        menus.insert(title, menu);
    }
    fileMenu_ = menus.value(QStringLiteral("文件"));
    fileMenu_->setObjectName(QStringLiteral("File1"));
    windowMenu_ = menus.value(QStringLiteral("窗口"));
    windowMenu_->setObjectName(QStringLiteral("Window1"));
    helpMenu_ = menus.value(QStringLiteral("帮助"));
    helpMenu_->setObjectName(QStringLiteral("Help1"));
    // Finds or makes the menu for a path, one part at a time. For "编辑/A" the first part finds the
    // top menu and the second, stored as "编辑/A", is added below it and remembered for later
    // entries. The first part must be one of the titles above, because there is no menu yet to add
    // it to.
    auto menuFor = [&](const QString& path) {
        QMenu* menu = nullptr;
        QString sofar;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            sofar = sofar.isEmpty() ? part : sofar + QLatin1Char('/') + part;
            QMenu* found = menus.value(sofar);
            if (!found) {
                found = menu->addMenu(part);
                menus.insert(sofar, found);
            }
            menu = found;
        }
        return menu;
    };
    for (const TCommandEntry& entry : CommandTable()) {
        if (entry.menu.isEmpty() || entry.caption.isEmpty())
            continue;
        QMenu* menu = menuFor(entry.menu);
        // The separator divides the exit item from what stands above it; LoadRecentFiles is given
        // this same action.
        if (entry.key == QLatin1String("fileexit"))
            menu->addSeparator();
        QAction* action = Action(entry.key);
        menu->addAction(action);
        // Visibility belongs to the action, so a hidden entry disappears from every menu or tool
        // bar that shows the action.
        action->setVisible(!entry.hidden);
    }
    // UpdateWindowMenu appends the list of open windows below this separator.
    windowMenu_->addSeparator();
}

// The button runs nothing itself: a click triggers the action, and the action's changes set
// whether the button is enabled. Buttons are stored by object name, so a second button for the
// same command needs a name of its own, as movebut1 beside movebut.
QToolButton* Tmainfm::NewCommandButton(const TCommandEntry& entry, QWidget* parent, QSize size, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name.isEmpty() ? entry.button : name);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    // Square, four pixels less than the shorter side: 22 by 22 gives 18, 60 by 38 gives 34.
    button->setIconSize(QSize(std::min(size.width(), size.height()) - 4, std::min(size.width(), size.height()) - 4));
    button->setIcon(app::CommandIcon(entry.key));
    button->setToolTip(entry.hint);
    button->setStatusTip(entry.hint);
    QAction* action = Action(entry.key);
    button->setEnabled(action->isEnabled());
    // Checkable so that a button group can show which tool is current; plain commands only click.
    if (entry.kind == TCommandKind::Tool)
        button->setCheckable(true);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    if (entry.hidden || entry.buttonHidden)
        button->hide();
    buttons_.insert(button->objectName(), button);
    return button;
}

void Tmainfm::BuildCoolBar()
{
    QToolBar* cool = addToolBar(QStringLiteral("CoolBar1"));
    cool->setObjectName(QStringLiteral("CoolBar1"));
    cool->setMovable(false);
    cool->setFixedHeight(60);
    auto* bands = new QWidget;
    auto* layout = new QHBoxLayout(bands);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("ToolBar2"));
    toolBar->setIconSize(QSize(22, 22));
    std::vector<const TCommandEntry*> bar;
    for (const TCommandEntry& entry : CommandTable())
        if (entry.bar == TCommandBar::ToolBar)
            bar.push_back(&entry);
    // The table's order need not be the bar's order; the row decides the place from left to right.
    std::sort(bar.begin(), bar.end(), [](auto* a, auto* b) { return a->row < b->row; });
    for (const TCommandEntry* entry : bar) {
        if (entry->separatorBefore)
            toolBar->addSeparator();
        toolBar->addAction(Action(entry->key));
    }
    layout->addWidget(toolBar);

    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("pnlSettool"));
    auto* settingsLayout = new QHBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(1);
    std::vector<const TCommandEntry*> panel;
    for (const TCommandEntry& entry : CommandTable())
        if (entry.bar == TCommandBar::SettingsPanel)
            panel.push_back(&entry);
    std::sort(panel.begin(), panel.end(), [](auto* a, auto* b) { return a->row < b->row; });
    for (const TCommandEntry* entry : panel) {
        QToolButton* button = NewCommandButton(*entry, settings, QSize(60, 38));
        button->setText(entry->hint);
        // Replaces the larger icon size from NewCommandButton to leave room for the text below the
        // icon.
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        settingsLayout->addWidget(button);
    }
    layout->addWidget(settings);

    // The banner band: the site's banner page, collapsed when it fails.
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("pnlMaingg"));
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    webMainGg_ = new TWebPanel;
    webMainGg_->setObjectName(QStringLiteral("webMainGg"));
    webMainGg_->SetOpener([this](const QString& address) { return OpenWebAddress(address); });
    // A failed page leaves the panel in place at height zero, so the bands beside it keep their
    // positions.
    connect(webMainGg_, &TWebPanel::NavigationError, this, [this] { webMainGg_->setFixedHeight(0); });
    bannerLayout->addWidget(webMainGg_);
    layout->addWidget(banner, 1);
    cool->addWidget(bands);
}

void Tmainfm::BuildPalette()
{
    QToolBar* dock = new QToolBar(QStringLiteral("pnlPmtToolsBar"));
    dock->setObjectName(QStringLiteral("pnlPmtToolsBar"));
    dock->setMovable(false);
    addToolBar(Qt::LeftToolBarArea, dock);
    auto* palette = new QWidget;
    palette->setObjectName(QStringLiteral("pnlPmtTools"));
    palette->setFixedWidth(52);
    auto* grid = new QGridLayout(palette);
    grid->setContentsMargins(3, 2, 3, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    paletteGroup_ = new QButtonGroup(this);
    // One button of the group is down at a time. Pressing a drawing tool releases movebut, and
    // that is what SelectButtonDown reports.
    paletteGroup_->setExclusive(true);
    for (const TCommandEntry& entry : CommandTable()) {
        if (entry.bar != TCommandBar::Palette)
            continue;
        QToolButton* button = NewCommandButton(entry, palette, QSize(22, 22));
        paletteGroup_->addButton(button);
        // The flowchart buttons sit below a 4-pixel spacer.
        const int row = entry.row >= 18 ? entry.row + 1 : entry.row;
        grid->addWidget(button, row, entry.column);
    }
    // Row 18 is the spacer: an entry in table row 17 stays in row 17, one in row 18 moves to 19.
    grid->setRowMinimumHeight(18, 4);
    // The row below takes the spare height, which keeps the buttons together at the top.
    grid->setRowStretch(27, 1);
    // The button is used without a test, so the command table must keep a palette entry with this
    // button name.
    buttons_.value(QStringLiteral("movebut"))->setChecked(true);
    dock->addWidget(palette);
}

void Tmainfm::BuildFlowPalette()
{
    auto* flow = new QWidget(this);
    flow->setObjectName(QStringLiteral("pnlFlowChart"));
    auto* layout = new QHBoxLayout(flow);
    flowGroup_ = new QButtonGroup(this);
    const std::pair<const char*, const char*> buttons[] = {
        {"btnFlowSel", "move"},           {"btnFlowLine", "flowline"},        {"btnRectFlowChart", "flowrect"},
        {"btnRRectFlowChart", "flowparallelogram"}, {"btnDiamondFlowChart", "flowdiamond"},
        {"btnEllipseFlowChart", "flowellipse"},     {"btnRoudRectFlowChart", "flowroundrect"},
    };
    for (const auto& [name, key] : buttons) {
        // The command is used without a test, so each key listed above has to be in the command
        // table.
        QToolButton* button = NewCommandButton(*FindCommand(QString::fromLatin1(key)), flow, QSize(50, 40), QString::fromLatin1(name));
        flowGroup_->addButton(button);
        layout->addWidget(button);
    }
    buttons_.value(QStringLiteral("btnFlowSel"))->setChecked(true);
    // Stored hidden; it stays hidden.
    flow->hide();
}

void Tmainfm::BuildLibraryPanel()
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("spltuku"));
    splitter->addWidget(mdi_);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnltuku"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("pnlRighttop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 2, 2);
    auto* title = new QLabel(QStringLiteral("图库"));
    topLayout->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closetukubut"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    // Width 1 counts as closed: the opentuku command opens the panel when it finds a width of 1 or
    // less.
    connect(close, &QToolButton::clicked, this, [this] { SetLibraryPanelWidth(1); });
    topLayout->addWidget(close);
    layout->addWidget(top);

    // The accordion of category headers around the thumbnail box.
    auto* categories = new QWidget;
    categories->setObjectName(QStringLiteral("scboxtuku"));
    auto* thumbnails = new QScrollArea;
    thumbnails->setObjectName(QStringLiteral("scboxtuyuan"));
    auto* paintBox = new QWidget;
    paintBox->setObjectName(QStringLiteral("pboxtuku"));
    libraryPanel_ = new TMadeTukuPnl(this, categories, thumbnails, paintBox, SymbolLibraryPath(),
                                     TMadeTukuPnl::TKind::MainWindow);
    libraryPanel_->onSelectTool = [this] { modifymoveExecute(); };
    libraryPanel_->onBlockPressed = [this] {
        const Ctuku* library = &libraryPanel_->Library();
        // The tool is given the panel's library. The same maker serves twice: once for the tool
        // made current now, and once as the factory with which RenewCurrentTool makes the next
        // one.
        auto make = [library]() -> std::unique_ptr<CCommand> { return std::make_unique<CCreatetuku>(library); };
        SetCurrentTool(make(), make);
    };
    // Headers of many categories would grow the window past the screen: the
    // accordion scrolls instead.
    layout->addWidget(app::ScrollingLibraryPanel(categories, QStringLiteral("scboxtukuframe")), 1);

    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("pnlRightbot"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    webPmtGg_ = new TWebPanel(bottom);
    webPmtGg_->setObjectName(QStringLiteral("webPmtGg"));
    webPmtGg_->SetOpener([this](const QString& address) { return OpenWebAddress(address); });
    connect(webPmtGg_, &TWebPanel::NavigationError, this, [this] { webPmtGg_->setFixedWidth(0); });
    bottomLayout->addWidget(webPmtGg_);
    bottom->hide();
    layout->addWidget(bottom);

    // Allows the splitter to squeeze the panel down to its closed width; the layout's own minimum
    // would otherwise stop it earlier.
    panel->setMinimumWidth(1);
    splitter->addWidget(panel);
    // When the window grows, the documents take the extra width and the library panel keeps its
    // own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setCollapsible(0, false);
    setCentralWidget(splitter);
}

void Tmainfm::BuildBottomBar()
{
    QToolBar* bottomBar = new QToolBar(QStringLiteral("pnlbottomtools"));
    bottomBar->setObjectName(QStringLiteral("pnlbottomtools"));
    bottomBar->setMovable(false);
    bottomBar->setFixedHeight(28);
    addToolBar(Qt::BottomToolBarArea, bottomBar);
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);

    auto* commands = new QWidget;
    commands->setObjectName(QStringLiteral("pnlBotcmd"));
    auto* commandLayout = new QHBoxLayout(commands);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    commandLayout->setSpacing(1);
    // A group apart from the palette's: a button pressed here releases only others of this bar, so
    // movebut can stay down beside a tool of the bottom bar.
    bottomGroup_ = new QButtonGroup(this);
    QToolButton* select = NewCommandButton(*FindCommand(QStringLiteral("move")), commands, QSize(22, 22), QStringLiteral("movebut1"));
    bottomGroup_->addButton(select);
    select->setChecked(true);
    commandLayout->addWidget(select);
    std::vector<const TCommandEntry*> bar;
    for (const TCommandEntry& entry : CommandTable())
        if (entry.bar == TCommandBar::BottomBar)
            bar.push_back(&entry);
    std::sort(bar.begin(), bar.end(), [](auto* a, auto* b) { return a->row < b->row; });
    for (const TCommandEntry* entry : bar) {
        QToolButton* button = NewCommandButton(*entry, commands, QSize(22, 22));
        // Plain commands stay out of the group, since being pressed means nothing for them.
        if (entry->kind == TCommandKind::Tool)
            bottomGroup_->addButton(button);
        commandLayout->addWidget(button);
    }
    layout->addWidget(commands);

    auto* style = new QWidget;
    style->setObjectName(QStringLiteral("pnlBotset"));
    auto* styleLayout = new QHBoxLayout(style);
    styleLayout->setContentsMargins(8, 0, 0, 0);
    styleLayout->setSpacing(1);
    for (const TCommandEntry& entry : CommandTable())
        if (entry.bar == TCommandBar::StyleBar)
            styleLayout->addWidget(NewCommandButton(entry, style, QSize(22, 22)));
    layout->addWidget(style);

    auto* show = new QWidget;
    show->setObjectName(QStringLiteral("pnlShowdata"));
    auto* showLayout = new QHBoxLayout(show);
    showLayout->setContentsMargins(8, 0, 0, 0);
    paneltishi_ = new QWidget;
    paneltishi_->setObjectName(QStringLiteral("paneltishi"));
    auto* hintLayout = new QHBoxLayout(paneltishi_);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    lbtishi_ = new QLineEdit(QStringLiteral("提示信息"));
    lbtishi_->setObjectName(QStringLiteral("lbtishi"));
    lbtishi_->setFrame(false);
    lbtishi_->setReadOnly(true);
    // The line shows hints only; without focus it does not take the keyboard away from the
    // drawing.
    lbtishi_->setFocusPolicy(Qt::NoFocus);
    lbtishi_->setMinimumWidth(260);
    hintLayout->addWidget(lbtishi_);
    paneltishi_->hide();
    showLayout->addWidget(paneltishi_, 1);
    auto* red = new QLabel;
    red->setObjectName(QStringLiteral("stabar"));
    red->setFixedWidth(50);
    red->setAutoFillBackground(true);
    red->setStyleSheet(QStringLiteral("background: red; color: white;"));
    showLayout->addWidget(red);
    layout->addWidget(show, 1);
    bottomBar->addWidget(strip);
}

void Tmainfm::BuildStatusBar()
{
    statusBar_ = new QStatusBar;
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    for (int width : {200, 155, 155, 150, 300}) {
        auto* panel = new QLabel;
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar_->addWidget(panel);
        statusPanels_.append(panel);
    }
    setStatusBar(statusBar_);
}

QLabel* Tmainfm::StatusPanel(int i) const
{
    // An index outside the panels gives a null pointer instead of failing, so the caller has to
    // test it.
    return statusPanels_.value(i);
}

void Tmainfm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Applied on the first show only, when the splitter has real sizes to divide. Later shows
    // leave the width and the open category as the user set them.
    if (!layoutApplied_) {
        layoutApplied_ = true;
        ApplyLayout();
    }
}

void Tmainfm::ApplyLayout()
{
    // A branding file hides the help menu and, below, leaves out the web banner.
    if (app::HasBrandingFile())
        helpMenu_->menuAction()->setVisible(false);
    SetLibraryPanelWidth(180);
    libraryPanel_->BuildCategoryPanels();
    if (!app::HasBrandingFile())
        LoadWebBanner();
    // Not from the show itself: the messages come over the shown window.
    QTimer::singleShot(0, this, &Tmainfm::ReportStartProblems);
}

void Tmainfm::ReportStartProblems()
{
    const QStringList failed = platform::DataFolderCopyFailures();
    if (!failed.isEmpty()) {
        // Seven failures show five paths and a line of dots; exactly five show all of them without
        // the dots.
        constexpr int kShown = 5;
        QStringList shown;
        for (const QString& path : failed.mid(0, kShown))
            shown << QDir::toNativeSeparators(path);
        if (failed.size() > kShown)
            shown << QStringLiteral("……");
        platform::ShowWarning(QStringLiteral("不能复制数据文件（磁盘已满？），下次启动时再试：\n") +
                              shown.join(QLatin1Char('\n')));
    }
    // Comes after the copy failures, which may explain a missing index. False because the panel
    // was built just before.
    app::ShowSymbolLibraryState(*this, false);
}

void Tmainfm::LoadWebBanner()
{
    webPmtGg_->setVisible(false);
    const QString base = app::SiteBaseAddress();
    // No site configured: the banner folds away as after a failed page.
    if (base.isEmpty()) {
        webMainGg_->setFixedHeight(0);
        return;
    }
    webMainGg_->Navigate(app::BannerAddress(base));
}

bool Tmainfm::OpenWebAddress(const QString& address)
{
    // False tells the web panel that the address was not opened; other kinds of address get no
    // further than this.
    if (!app::IsWebAddress(address))
        return false;
    return app::OpenWebAddress(address, openUrl_);
}

int Tmainfm::LibraryPanelWidth() const
{
    auto* panel = findChild<QWidget*>(QStringLiteral("pnltuku"));
    return panel ? panel->width() : 0;
}

void Tmainfm::SetLibraryPanelWidth(int width)
{
    auto* splitter = findChild<QSplitter*>(QStringLiteral("spltuku"));
    if (!splitter)
        return;
    const QList<int> sizes = splitter->sizes();
    // The panel's width is taken from or given to the documents and the sum stays the same: 800
    // and 200 set to 180 become 820 and 180, and set to 1 become 999 and 1. The document side
    // keeps at least one pixel.
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : this->width();
    splitter->setSizes({std::max(1, total - width), width});
}

// ---------------------------------------------------------------------------
// The current tool

void Tmainfm::PressButton(const QString& name)
{
    // An empty or unknown name presses nothing. In an exclusive group the press also releases the
    // button that was down.
    if (QToolButton* button = buttons_.value(name))
        button->setChecked(true);
}

// Replaces the current tool with the one the entry names. The select tool takes its own path,
// which does nothing while no document is open.
void Tmainfm::ChooseTool(const TCommandEntry& entry)
{
    if (entry.toolId == CmdMove) {
        modifymoveExecute();
        return;
    }
    DeleteCurrentTool();
    // RenewCurrentTool prefers this factory over the key, so one left over would bring the former
    // tool back.
    renewTool_ = nullptr;
    currentCommand_ = CreateTool(entry.toolId, entry.shapeKind);
    // Without a tool there is no key either, so the two agree on whether something is current.
    currentKey_ = currentCommand_ ? entry.key : QString();
    PressButton(entry.button);
    // Pressed after the entry's own button, so for these tools the select button ends up down in
    // the palette although another tool is current.
    if (entry.pressesSelect)
        PressButton(QStringLiteral("movebut"));
}

void Tmainfm::modifymoveExecute()
{
    if (!ActiveDocument())
        return;
    ChooseSelectTool();
}

// Does not test for a document, unlike modifymoveExecute; OpenWindow calls it when a new window
// finds no current tool.
void Tmainfm::ChooseSelectTool()
{
    DeleteCurrentTool();
    renewTool_ = nullptr;
    currentCommand_ = CreateTool(CmdMove);
    currentKey_ = currentCommand_ ? QStringLiteral("move") : QString();
    // One select button in each of the three groups (palette, bottom bar and flowchart bar), so
    // all three show the same state.
    for (const char* name : {"movebut", "movebut1", "btnFlowSel"})
        PressButton(QString::fromLatin1(name));
}

void Tmainfm::SetCurrentTool(std::unique_ptr<CCommand> tool, std::function<std::unique_ptr<CCommand>()> renew)
{
    // No palette button goes down: the select button stays as it is.
    DeleteCurrentTool();
    currentCommand_ = std::move(tool);
    // Such a tool has no table entry behind it; the factory takes the place of the key when it is
    // renewed.
    currentKey_.clear();
    renewTool_ = std::move(renew);
}

// Starts the current tool afresh, from the factory if there is one and otherwise from its table
// entry. It does nothing when no tool is current, or when neither source exists.
void Tmainfm::RenewCurrentTool()
{
    if (!currentCommand_)
        return;
    if (renewTool_) {
        // The old tool is destroyed before the new one is made, so its hint and rubber bands are
        // gone before the new tool can show its own.
        DeleteCurrentTool();
        currentCommand_ = renewTool_();
        return;
    }
    const TCommandEntry* entry = FindCommand(currentKey_);
    if (!entry)
        return;
    DeleteCurrentTool();
    currentCommand_ = CreateTool(entry->toolId, entry->shapeKind);
}

// Leaves the key and the factory as they are. They have no effect while no tool is current,
// because RenewCurrentTool tests the tool first.
void Tmainfm::DropCurrentTool()
{
    DeleteCurrentTool();
}

void Tmainfm::DeleteCurrentTool()
{
    // A hint and the rubber bands belong to the tool that drew them: they go
    // with the tool.
    if (currentCommand_) {
        HideHintPanel();
        Tpmtfm::CurrentToolGone();
    }
    currentCommand_.reset();
}

bool Tmainfm::SelectButtonDown() const
{
    QToolButton* button = buttons_.value(QStringLiteral("movebut"));
    return button && button->isChecked();
}

bool Tmainfm::SelectButton1Down() const
{
    QToolButton* button = buttons_.value(QStringLiteral("movebut1"));
    return button && button->isChecked();
}

void Tmainfm::HideHintPanel()
{
    paneltishi_->hide();
}

bool Tmainfm::HasPopupCommand(TPopupCommand command) const
{
    return command == TPopupCommand::EntitiesAndLayers || app::HasEditPopupCommand(*this, command) ||
           app::HasLibraryPopupCommand(command);
}

void Tmainfm::RunPopupCommand(TPopupCommand command, Tpmtfm& window)
{
    if (command == TPopupCommand::EntitiesAndLayers) {
        if (window.GetDrawing())
            app::RunDrawingSettings(this, *window.GetDrawing(), TSettingsPages::EntitiesAndLayers(), printer_.get());
        return;
    }
    // The edit commands have the first say; only a command they do not handle goes on to the
    // library.
    if (!app::RunEditPopupCommand(*this, command, window))
        app::RunLibraryPopupCommand(*this, command, window);
}

// ---------------------------------------------------------------------------
// Tool host

void Tmainfm::SetHintText(const QString& text)
{
    lbtishi_->setText(text);
}

void Tmainfm::SetHintVisible(bool visible)
{
    paneltishi_->setVisible(visible);
}

void Tmainfm::SetStatusText(const QString& text)
{
    statusPanels_.value(0)->setText(text);
}

QPoint Tmainfm::CursorPos() const
{
    return QCursor::pos();
}

void Tmainfm::SetCursorPos(const QPoint& pos)
{
    QCursor::setPos(pos);
}

QSize Tmainfm::ScreenSize() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Tools still get a usable size when no screen is attached.
    return screen ? screen->size() : QSize(800, 600);
}

void Tmainfm::PressSelectButton()
{
    PressButton(QStringLiteral("movebut"));
}

bool Tmainfm::ShowEntityProperties(TEntityList& entities)
{
    return app::RunPropertyDialog(entities, this);
}

bool Tmainfm::AskMoveOffset(TPosition2D& offset, int& count, const QString& caption)
{
    return app::RunMoveDialog(offset, count, caption, this);
}

bool Tmainfm::AskRotation(double& angle, int& count)
{
    return app::RunRotateDialog(angle, count, this);
}

bool Tmainfm::AskScale(double& xFactor, double& yFactor)
{
    return app::RunScaleDialog(xFactor, yFactor, this);
}

void Tmainfm::UpdateKeyInput(const TKeyInputPanel& panel)
{
    // Made at the first typed input and then reused. As a child of this window it goes when the
    // window goes.
    if (!keyInput_)
        keyInput_ = new TfmKeyInput(this);
    keyInput_->ShowState(panel);
}

QString Tmainfm::AskOpenFileName(const QString& caption, const QString& filter)
{
    TFileDialogRequest request;
    request.caption = caption;
    request.filter = filter;
    return RunFileDialog(request);
}

int Tmainfm::AskTransformCommand(const QPoint& topLeft, int& selectedCommandId)
{
    return app::RunTransformCommandPanel(topLeft, selectedCommandId, this);
}

QSize Tmainfm::TransformCommandSize() const
{
    // The panel itself says how large it is, so the tool keeps it on screen.
    TfmTransformCmd panel;
    return panel.frameGeometry().size();
}

Tpmtgra* Tmainfm::ActiveDrawing()
{
    Tpmtfm* window = ActiveDocument();
    return window ? window->GetDrawing() : nullptr;
}

// Asks for the name to save under and returns an empty string when the user cancels.
QString Tmainfm::AskSavePath(const QString& suggested)
{
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Save;
    request.filter = kDrawingFilter;
    request.defaultSuffix = QStringLiteral("pmt");
    request.overwritePrompt = true;
    // A drawing that has its own file outside the program's folders starts
    // there; any other (a new drawing, a sample, a recovered autosave)
    // starts in the user's folder under its caption.
    const QFileInfo info(suggested);
    if (!suggested.isEmpty() && info.isAbsolute() && info.dir().exists() && !IsProgramFolder(info.absolutePath()) &&
        !autoSaver_.Holds(suggested)) {
        request.folder = info.absolutePath();
        request.selected = info.absoluteFilePath();
    } else {
        request.folder = DrawingFolder();
        // A new drawing called 平面图1 is suggested as 平面图1.pmt in the drawing folder. A name that
        // already ends in .pmt, in upper or lower case, is kept, and an empty one suggests
        // nothing.
        QString name = info.fileName();
        if (!name.isEmpty() && !name.endsWith(QLatin1String(".pmt"), Qt::CaseInsensitive))
            name += QStringLiteral(".pmt");
        request.selected = name.isEmpty() ? QString() : QDir(request.folder).filePath(name);
    }
    const QString path = RunFileDialog(request);
    // A cancelled dialog gives an empty path, which leaves the remembered folder alone.
    RememberDrawingFolder(path);
    return path;
}

QString Tmainfm::DefaultDrawingFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir(documents).absolutePath();
    return QDir::homePath();
}

// The remembered folder is tested at each use, as it may have been deleted or its drive removed
// since; the default then takes over.
QString Tmainfm::DrawingFolder() const
{
    if (!drawingFolder_.isEmpty() && QFileInfo(drawingFolder_).isDir())
        return drawingFolder_;
    return DefaultDrawingFolder();
}

bool Tmainfm::IsProgramFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    for (const QString& program : {platform::DataFolder(), QCoreApplication::applicationDirPath()}) {
        // QDir reads an empty path as the current directory, which would turn that directory into
        // a program folder.
        if (program.isEmpty())
            continue;
        const QString root = QDir::cleanPath(QDir(program).absolutePath());
        // The slash keeps the match to whole folder names: with the root /opt/app, /opt/app/data
        // matches and /opt/application does not.
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

void Tmainfm::RememberDrawingFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // The ring too, also reached through a link of the user's: a drawing
    // saved there would be asked a new name at every save.
    if (!IsProgramFolder(folder) && !autoSaver_.Holds(path))
        drawingFolder_ = folder;
}

// ---------------------------------------------------------------------------
// Dialog seams

QString Tmainfm::RunFileDialog(const TFileDialogRequest& request)
{
    // A callback answers in place of the dialog when one is set; it gets the whole request and its
    // result is returned unchanged.
    if (fileDialog_)
        return fileDialog_(request);
    QFileDialog dialog(this, request.caption, request.folder, request.filter);
    dialog.setAcceptMode(request.kind == TFileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == TFileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // With several filters the picked one gives the extension, as the
    // platform's save dialog did; Qt's default suffix knows only one.
    const bool severalFilters = request.filter.contains(QLatin1String(";;"));
    if (severalFilters && !request.defaultSuffix.isEmpty()) {
        // Picks the filter in which the default suffix is the last pattern, the one followed by
        // the closing bracket. With the suffix pmt, "A (*.pmt)" is chosen and "A (*.pmt *.abc)" is
        // not.
        for (const QString& filter : dialog.nameFilters())
            if (filter.contains(QLatin1String("*.") + request.defaultSuffix + QLatin1Char(')')))
                dialog.selectNameFilter(filter);
    } else if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.selected.isEmpty())
        dialog.selectFile(request.selected);
    // Declared after the dialog, so it is destroyed first and puts the view back while the dialog
    // still exists.
    std::optional<TNewestFirstView> newestFirst;
    if (request.newestFirst)
        newestFirst.emplace(dialog);
    RunModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Only a save needs the extension added; the open dialog accepts existing files, which have
    // their full names already.
    if (severalFilters && request.kind == TFileDialogRequest::Save)
        return FileNameForFilter(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter(), request.defaultSuffix);
    return dialog.selectedFiles().constFirst();
}

// Adds an extension only to a path that has none. "plan" with the filter "A (*.abc *.pmt)" becomes
// plan.abc, from the first pattern; "plan." also becomes plan.abc, without a second dot. "plan1.2"
// counts as having the suffix 2 and is returned unchanged.
QString FileNameForFilter(const QString& path, const QString& selectedFilter, const QString& defaultSuffix)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString suffix = defaultSuffix;
    const qsizetype star = selectedFilter.indexOf(QLatin1String("*."));
    if (star >= 0) {
        qsizetype end = star + 2;
        while (end < selectedFilter.size() && selectedFilter.at(end).isLetterOrNumber())
            ++end;
        // A pattern such as *.* has no letters or digits after the dot, so the default suffix
        // stays in force.
        if (end > star + 2)
            suffix = selectedFilter.mid(star + 2, end - star - 2);
    }
    if (suffix.isEmpty())
        return path;
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

void Tmainfm::RunModal(QDialog& dialog)
{
    if (modal_)
        modal_(dialog);
    else
        dialog.exec();
}

// ---------------------------------------------------------------------------
// Files

Tpmtfm* Tmainfm::ActiveDocument() const
{
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    // Qt reports no active subwindow while the application itself is not active; the current one
    // still names the document then, so commands and dialogs keep their target.
    if (!sub && !mdi_->subWindowList().isEmpty())
        sub = mdi_->currentSubWindow();
    return sub ? qobject_cast<Tpmtfm*>(sub->widget()) : nullptr;
}

QList<Tpmtfm*> Tmainfm::Documents() const
{
    QList<Tpmtfm*> windows;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (auto* window = qobject_cast<Tpmtfm*>(sub->widget()))
            windows.append(window);
    return windows;
}

// Gives 1 when the settings were passed on, 0 when there is no printer to set and -1 when setting
// it threw.
int Tmainfm::ApplyPaperToPrinter(TKvPrinter& printer, const Tpmtgra& drawing)
{
    if (!printer.HasInstalledPrinter() || !printer.Printer())
        return 0;
    try {
        QPrinter& device = *printer.Printer();
        const QPageSize::PageSizeId id = QPageSize::id(drawing.settings.paperCode);
        // A paper code Qt does not know maps to Custom, and the printer then keeps the page size
        // it has. An orientation other than 0 or 1 is left alone in the same way.
        if (id != QPageSize::Custom)
            device.setPageSize(QPageSize(id));
        if (drawing.settings.orientation == 0)
            device.setPageOrientation(QPageLayout::Portrait);
        else if (drawing.settings.orientation == 1)
            device.setPageOrientation(QPageLayout::Landscape);
        return 1;
    } catch (const std::exception&) {
        return -1;
    }
}

// The one place where document windows are made. With fromFile set and no such file, an empty
// drawing opens under that name and *read stays false; an unreadable file gives a warning and no
// window. The drawing is complete before the window is built, so a refusal leaves nothing to take
// down.
Tpmtfm* Tmainfm::OpenWindow(const QString& name, bool fromFile, bool* read)
{
    if (read)
        *read = false;
    auto drawing = std::make_unique<Tpmtgra>();
    if (fromFile && QFileInfo::exists(name)) {
        try {
            // A file that went missing since the test is refused as well.
            if (drawing->LoadFromFile(name) != 1) {
                platform::ShowWarning(kCannotOpen);
                return nullptr;
            }
        } catch (const std::exception&) {
            platform::ShowWarning(kCannotOpen);
            return nullptr;
        }
        if (read)
            *read = true;
    } else if (newDrawing_ && !newDrawing_(*drawing)) {
        // The callback can cancel a new drawing; without a callback the empty drawing is taken as
        // it is.
        return nullptr;
    }
    // The paper of the drawing as read, not the defaults.
    ApplyPaperToPrinter(*printer_, *drawing);

    Tpmtfm* window = nullptr;
    {
        // Names the file to the autosave ring while the window's constructor runs, and goes back
        // to its former value even if that throws. From addSubWindow on, Documents() reports the
        // window itself.
        const QScopedValueRollback<QString> opening(openingPath_, name);
        window = new Tpmtfm(this, std::move(drawing));
    }
    window->SetDocumentPath(name);
    // A save under a new name renames the window in the 窗口 list too.
    connect(window, &QWidget::windowTitleChanged, this, [this] { UpdateWindowMenu(); });
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window closed while another is active activates nothing: the list
    // is rebuilt once it is gone, so no item is left for a deleted window.
    connect(sub, &QObject::destroyed, this, [this] {
        // Queued because the subwindow is still being destroyed when the signal arrives; by the
        // next pass of the event loop it is out of the list.
        QMetaObject::invokeMethod(
            this,
            [this] {
                UpdateWindowMenu();
                UpdateCommandStates();
            },
            Qt::QueuedConnection);
    });
    sub->setWindowIcon(app::CommandIcon(QStringLiteral("program")));
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    // Done after the window is shown maximized, so the drawing is fitted to the final size.
    window->FitToWindow();
    // A tool already in use carries over to the new window; the select tool is chosen only when
    // there is none.
    if (!currentCommand_)
        ChooseSelectTool();
    UpdateWindowMenu();
    UpdateCommandStates();
    return window;
}

Tpmtfm* Tmainfm::OpenDrawingWindow(const QString& name)
{
    // Nobody is told whether the file was read, and the recent list is left alone; OpenDrawingFile
    // does both.
    return OpenWindow(name, true, nullptr);
}

Tpmtfm* Tmainfm::OpenDrawingFile(const QString& path)
{
    bool read = false;
    Tpmtfm* window = OpenWindow(path, true, &read);
    // A window alone is not enough: a missing file opens as an empty drawing and must not get into
    // the recent list.
    if (window && read)
        RecordRecentFile(path);
    return window;
}

void Tmainfm::RecordRecentFile(const QString& path)
{
    if (!autoSaver_.Holds(path))
        recentFiles_.AddRecentFile(RecentFilesPath(), path);
}

bool Tmainfm::SaveDrawingAs(Tpmtgra& drawing, const QString& path)
{
    if (!drawing.SaveAs(path))
        return false;
    RecordRecentFile(path);
    return true;
}

void Tmainfm::FileNew1Execute()
{
    // Untitled names are never files and never repeat while the program
    // runs; a new drawing whose settings were cancelled used no number.
    QString name;
    QStringList captions;
    for (Tpmtfm* window : Documents())
        captions << window->DocumentPath();
    // Counts on a copy. With the counter at 2 and a window called 平面图3 open, the loop passes 3 and
    // settles on 平面图4, and the counter becomes 4 once that window opens.
    int number = untitledCount_;
    do {
        name = QStringLiteral("平面图") + QString::number(++number);
    } while (captions.contains(name));
    if (OpenWindow(name, false, nullptr))
        untitledCount_ = number;
}

void Tmainfm::FileOpen1Execute()
{
    TFileDialogRequest request;
    request.filter = kDrawingFilter;
    request.defaultSuffix = QStringLiteral("pmt");
    request.folder = DrawingFolder();
    const QString path = RunFileDialog(request);
    RememberDrawingFolder(path);
    if (!path.isEmpty())
        OpenDrawingFile(path);
}

// The window takes the new path and is marked as saved only after the file was written. A
// cancelled dialog or a failed write leaves its name and its unsaved state as they were.
void Tmainfm::SaveWithDialog(Tpmtfm& window)
{
    const QString path = AskSavePath(window.DocumentPath());
    if (path.isEmpty())
        return;
    if (!SaveDrawingAs(*window.GetDrawing(), path)) {
        platform::ShowWarning(QStringLiteral("不能保存此文件!\n") + QDir::toNativeSeparators(path));
        return;
    }
    window.SetDocumentPath(path);
    window.MarkDrawingSaved();
}

void Tmainfm::FileSave1Execute()
{
    Tpmtfm* window = ActiveDocument();
    if (!window || !window->GetDrawing())
        return;
    // Three outcomes: 1 means written, a negative value means writing failed and is reported with
    // the path, and anything else asks for a name through the save dialog.
    const int written = window->SaveUnderItsPath();
    if (written == 1)
        window->MarkDrawingSaved();
    else if (written < 0)
        platform::ShowWarning(QStringLiteral("不能保存此文件!\n") + QDir::toNativeSeparators(window->DocumentPath()));
    else
        SaveWithDialog(*window);
    window->Repaint();
}

void Tmainfm::FileSaveAs1Execute()
{
    Tpmtfm* window = ActiveDocument();
    if (!window || !window->GetDrawing())
        return;
    SaveWithDialog(*window);
    window->Repaint();
}

void Tmainfm::FileClose1Execute()
{
    if (QMdiSubWindow* sub = mdi_->activeSubWindow())
        sub->close();
}

// Shared by the samples and the autosaves. The try covers both the dialog and the opening, so an
// exception from either ends in the same warning.
void Tmainfm::OpenFromFolder(const QString& folderName, bool newestFirst)
{
    TFileDialogRequest request;
    request.folder = platform::DataPath(folderName);
    request.filter = kDrawingFilter;
    request.newestFirst = newestFirst;
    try {
        const QString path = RunFileDialog(request);
        if (!path.isEmpty())
            OpenDrawingFile(path);
    } catch (const std::exception&) {
        platform::ShowWarning(kCannotOpen);
    }
}

void Tmainfm::menuOpenSampleClick()
{
    OpenFromFolder(QStringLiteral("平面图示例"));
}

void Tmainfm::menuOpenAutoSavefileClick()
{
    OpenFromFolder(platform::AutosaveFolderName(), true);
}

void Tmainfm::FileExit1Execute()
{
    close();
}

void Tmainfm::menuHelpClick()
{
    TFileDialogRequest request;
    request.folder = platform::DataPath(QStringLiteral("help"));
    request.filter = QStringLiteral("help (*.chm *.doc *.docx)");
    const QString path = RunFileDialog(request);
    if (path.isEmpty())
        return;
    // The callback gets the plain path, while the desktop service needs it as a file address.
    if (openUrl_)
        openUrl_(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Tmainfm::HelpAbout1Execute()
{
    TAboutBox about(this);
    RunModal(about);
}

void Tmainfm::EditUndo1Execute()
{
    if (Tpmtfm* window = ActiveDocument())
        window->UndoStep();
}

void Tmainfm::EditRedo1Execute()
{
    if (Tpmtfm* window = ActiveDocument())
        window->RedoStep();
}

// Works in two passes, first asking and then closing, so that a refusal at the last window does
// not find the earlier ones already gone.
void Tmainfm::closeEvent(QCloseEvent* event)
{
    // Every document window answers before any closes: a refusal anywhere
    // keeps them all open with their changes (one answered Yes is saved).
    for (Tpmtfm* window : Documents()) {
        bool canClose = false;
        window->FormCloseQuery(canClose);
        if (!canClose) {
            event->ignore();
            return;
        }
    }
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // This window gave its answer in the first pass; without this call it could ask again.
        if (auto* window = qobject_cast<Tpmtfm*>(sub->widget()))
            window->CloseWithoutAsking();
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    // Asked after the documents have closed, so the main window can stay open with none left.
    if (stayOpen_ && stayOpen_()) {
        event->ignore();
        return;
    }
    // The tool and the clipboard go only once nothing can refuse the close any more, so a window
    // that stays open keeps both.
    currentCommand_.reset();
    clipboard_.Clear();
    event->accept();
}

// ---------------------------------------------------------------------------
// Window menu

void Tmainfm::UpdateWindowMenu()
{
    // The list is rebuilt from scratch: the actions leave the menu before they are deleted, and
    // the rest of the menu is not touched.
    for (QAction* action : windowListActions_)
        windowMenu_->removeAction(action);
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        auto* action = new QAction(sub->windowTitle(), windowMenu_);
        action->setCheckable(true);
        action->setChecked(sub == mdi_->activeSubWindow());
        // A guarded pointer, so an item that outlives its window for a moment does nothing when
        // chosen.
        connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(sub)] {
            if (window)
                mdi_->setActiveSubWindow(window);
        });
        windowMenu_->addAction(action);
        windowListActions_.append(action);
    }
}

void Tmainfm::CascadeWindows()
{
    QList<QMdiSubWindow*> windows;
    // Stacking order runs from the back to the front. Raising the windows in that order keeps the
    // front one in front, at the largest offset.
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isMinimized() && !sub->isHidden())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    // Kept because showing and raising the others can move the activation; it is put back at the
    // end.
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const int step = CascadeStep(*windows.constFirst());
    const QRect area = mdi_->viewport()->rect();
    const int n = int(windows.size());
    // Every window keeps most of the area, each one a title bar lower and
    // further right than the one behind it; when the offsets would eat more
    // than a third of the area they start again at the corner.
    const int w = std::max(area.width() - (n - 1) * step, area.width() * 2 / 3);
    const int h = std::max(area.height() - (n - 1) * step, area.height() * 2 / 3);
    // Number of offsets before starting again at the corner. In an area of 900 by 600 with step
    // 30, three windows are 840 by 540 and room is 3, so they sit at 0, 30 and 60. Twenty windows
    // are held at 600 by 400, room is min(10, 6) + 1 = 7, and the eighth is back at 0.
    const int room = std::min((area.width() - w) / step, (area.height() - h) / step) + 1;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        sub->showNormal();
        const int k = i % std::max(room, 1);
        sub->setGeometry(k * step, k * step, w, h);
        sub->raise();
    }
    if (active)
        mdi_->setActiveSubWindow(active);
}

int Tmainfm::CascadeStep(const QMdiSubWindow& sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    // At least 1, since CascadeWindows divides by it.
    return std::max(sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub), 1);
}

void Tmainfm::TileWindows(Qt::Orientation orientation)
{
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        // A minimized or maximized window has to be normal before a geometry of its own can take
        // effect.
        sub->showNormal();
        if (orientation == Qt::Vertical) {
            // Whole-number division: three windows in a height of 600 start at 0, 200 and 400,
            // while a height of 601 leaves one pixel free at the bottom.
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void Tmainfm::ArrangeIcons()
{
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        // Sets the minimized windows side by side along the bottom edge in the order of the window
        // list, each starting where the one before it ends; the others are not moved.
        sub->move(x, area.height() - sub->height());
        x += sub->width();
    }
}
