// The main window: MDI frame with every menu, palette and bar, the one
// current tool that all document windows feed, the recent-file list and the
// file commands. It is the tools' host and the document windows' owner.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "app/command_table.h"
#include "app/document_window_owner.h"
#include "app/recent_files.h"
#include "command/tool_host.h"
#include "document/autosave.h"
#include "document/entity_clipboard.h"
#include "document/printer.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TWebPanel;
class TfmKeyInput;
class TMadeTukuPnl;
class Tpmtfm;
class Tpmtgra;

// One file dialog the main window asks for; tests answer it.
struct TFileDialogRequest {
    enum Kind { Open, Save } kind = Open;
    QString caption;
    QString folder;         // initial folder (empty: the dialog's own)
    QString filter;         // Qt form: "pmt (*.pmt)"
    QString defaultSuffix;  // without the point
    QString selected;       // suggested file
    bool overwritePrompt = false;
    // Dated copies (the autosave ring): the details, newest first.
    bool newestFirst = false;
};

// A saved name without an extension takes the one of the filter the user
// picked ("emf (*.emf)"), else the default; a name with one keeps it.
QString FileNameForFilter(const QString& path, const QString& selectedFilter, const QString& defaultSuffix);

class Tmainfm : public QMainWindow, public TToolHost, public TDocumentWindowOwner {
    Q_OBJECT

public:
    using FileDialogRunner = std::function<QString(const TFileDialogRequest&)>;
    using ModalRunner = std::function<void(QDialog&)>;
    using UrlOpener = std::function<bool(const QString& path)>;
    // Runs before a drawing without a file gets its window (the drawing
    // settings dialog); false abandons the drawing.
    using NewDrawingHook = std::function<bool(Tpmtgra&)>;
    // Asked once the documents have closed on quitting: true keeps the
    // window up (drawings handed over meanwhile are still to open).
    using StayOpenCheck = std::function<bool()>;

    // `printer` null: the wrapper over the application's printer.
    explicit Tmainfm(QWidget* parent = nullptr, std::unique_ptr<TKvPrinter> printer = nullptr);
    ~Tmainfm() override;

    // Seams for the dialogs the window runs (tests answer them).
    void SetFileDialogRunner(FileDialogRunner runner) { fileDialog_ = std::move(runner); }
    void SetModalRunner(ModalRunner runner) { modal_ = std::move(runner); }
    void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }
    void SetNewDrawingHook(NewDrawingHook hook) { newDrawing_ = std::move(hook); }
    void SetStayOpenCheck(StayOpenCheck check) { stayOpen_ = std::move(check); }

    // Commands by table key; the action that menus, bars and shortcuts share.
    QAction* Action(const QString& key) const { return actions_.value(key); }
    void RunCommand(const QString& key);
    // A built command is enabled while its conditions hold: a document
    // window for the commands on a drawing, and its own condition if set
    // (粘贴: something on the clipboard). Run again when one changes.
    void SetCommandCondition(const QString& key, std::function<bool()> condition);
    void UpdateCommandStates();
    // The tool-choice template for a tool entry.
    void ChooseTool(const TCommandEntry& entry);
    CCommand* currentCommand() const { return currentCommand_.get(); }
    // A tool that no command entry makes (the library block tool); renew
    // makes its fresh copy after an undo.
    void SetCurrentTool(std::unique_ptr<CCommand> tool, std::function<std::unique_ptr<CCommand>()> renew);
    // The symbol library panel (pnltuku) and its width (180 open, 1 closed).
    TMadeTukuPnl* LibraryPanel() const { return libraryPanel_; }
    int LibraryPanelWidth() const;
    void SetLibraryPanelWidth(int width);
    QString CurrentToolKey() const { return currentKey_; }

    // File handling.
    // Records the path in the recent files after its drawing opened.
    Tpmtfm* OpenDrawingFile(const QString& path);
    // Opens the file `name`, or a new drawing of that name when no file
    // exists; a file that cannot be read is reported ("不能打开此文件!") and
    // opens nothing.
    Tpmtfm* OpenDrawingWindow(const QString& name);
    bool SaveDrawingAs(Tpmtgra& drawing, const QString& path) override;
    int ApplyPaperToPrinter(TKvPrinter& printer, const Tpmtgra& drawing);
    TKvPrinter& Printer() { return *printer_; }

    // Output (output_commands.cpp). The print command: the drawing's paper
    // on the printer, the print dialog, then PrintDrawing; false when no
    // page went out.
    bool PrintActiveDrawing();
    // One page at the printer's resolution, the sheet centre on the centre
    // of the printable page; false (after a warning) when the job failed.
    bool PrintDrawing(Tpmtgra& drawing);
    // The page-setup dialog on the drawing's page settings; true when they
    // were stored (and the drawing marked modified).
    bool EditPageSettings(Tpmtgra& drawing);

    // Where drawing file dialogs start: the folder the user last chose for
    // a drawing, never one of the program's own; the user's documents
    // folder (else the home folder) until one is chosen.
    QString DrawingFolder() const;
    static QString DefaultDrawingFolder();
    // The data folder or the program's folder, or a folder inside them.
    static bool IsProgramFolder(const QString& folder);

    // The dialog seams, for the command groups in their own files.
    QString RunFileDialog(const TFileDialogRequest& request);
    void RunModal(QDialog& dialog);
    TAddFilemenu& RecentFiles() { return recentFiles_; }
    // The entity clipboard: clones that outlive every document window.
    TEntityClipboard& Clipboard() { return clipboard_; }
    const TEntityClipboard& Clipboard() const { return clipboard_; }
    QString RecentFilesPath() const;

    Tpmtfm* ActiveDocument() const;
    QList<Tpmtfm*> Documents() const;
    QMdiArea* MdiArea() const { return mdi_; }
    // The offset between cascaded windows: one title bar.
    static int CascadeStep(const QMdiSubWindow& sub);
    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* WindowMenu() const { return windowMenu_; }
    QMenu* HelpMenu() const { return helpMenu_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    QLabel* StatusPanel(int i) const;
    QWidget* paneltishi() const { return paneltishi_; }
    QLineEdit* lbtishi() const { return lbtishi_; }
    TWebPanel* webMainGg() const { return webMainGg_; }
    TWebPanel* webPmtGg() const { return webPmtGg_; }

    // The banner page of the configured site (none configured: collapsed).
    void LoadWebBanner();
    // Web addresses only (http, https), through the URL-opener seam.
    bool OpenWebAddress(const QString& address);

    // File commands.
    void FileNew1Execute();
    void FileOpen1Execute();
    void FileSave1Execute();
    void FileSaveAs1Execute();
    void FileClose1Execute();
    void menuOpenSampleClick();
    void menuOpenAutoSavefileClick();
    void FileExit1Execute();
    void menuHelpClick();
    void HelpAbout1Execute();
    void EditUndo1Execute();
    void EditRedo1Execute();
    void modifymoveExecute();

    // TToolHost.
    void SetHintText(const QString& text) override;
    void SetHintVisible(bool visible) override;
    void SetStatusText(const QString& text) override;
    QPoint CursorPos() const override;
    void SetCursorPos(const QPoint& pos) override;
    QSize ScreenSize() const override;
    void PressSelectButton() override;
    bool ShowEntityProperties(TEntityList& entities) override;
    bool AskMoveOffset(TPosition2D& offset, int& count, const QString& caption) override;
    bool AskRotation(double& angle, int& count) override;
    bool AskScale(double& xFactor, double& yFactor) override;
    void UpdateKeyInput(const TKeyInputPanel& panel) override;
    QString AskOpenFileName(const QString& caption, const QString& filter) override;
    int AskTransformCommand(const QPoint& topLeft, int& selectedCommandId) override;
    QSize TransformCommandSize() const override;
    Tpmtgra* ActiveDrawing() override;

    // TDocumentWindowOwner.
    CCommand* CurrentTool() override { return currentCommand_.get(); }
    void ChooseSelectTool() override;
    void RenewCurrentTool() override;
    void DropCurrentTool() override;
    bool SelectButtonDown() const override;
    bool SelectButton1Down() const override;
    void HideHintPanel() override;
    TAutoSaveGate* AutoSaveGate() override { return &autoSaveGate_; }
    TAutoSaver* AutoSaver() override { return &autoSaver_; }
    QString AskSavePath(const QString& suggested) override;
    bool HasPopupCommand(TPopupCommand command) const override;
    void RunPopupCommand(TPopupCommand command, Tpmtfm& window) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildCoolBar();
    void BuildPalette();
    void BuildLibraryPanel();
    void BuildBottomBar();
    void BuildStatusBar();
    void BuildFlowPalette();
    void ApplyLayout();
    // Once the window is up: data files a full disk kept from the data
    // folder, and a symbol library without its index.
    void ReportStartProblems();
    QToolButton* NewCommandButton(const TCommandEntry& entry, QWidget* parent, QSize size, const QString& name = {});
    void PressButton(const QString& name);
    // Deletes the current tool, and the hint it may have left on the panel.
    void DeleteCurrentTool();
    std::function<void()> HandlerFor(const QString& key);
    Tpmtfm* OpenWindow(const QString& name, bool fromFile, bool* read);
    void OpenFromFolder(const QString& folderName, bool newestFirst = false);
    void SaveWithDialog(Tpmtfm& window);
    // The folder later open and save dialogs start in; never one of the
    // program's folders or the autosave ring.
    void RememberDrawingFolder(const QString& path);
    // Records an opened or saved drawing, unless it lies in the autosave
    // folder, whose files the ring removes in turn.
    void RecordRecentFile(const QString& path);
    void UpdateWindowMenu();
    void CascadeWindows();
    void TileWindows(Qt::Orientation orientation);
    void ArrangeIcons();

    QMdiArea* mdi_ = nullptr;
    QHash<QString, QAction*> actions_;
    // Commands with a handler or a tool factory; the others stay disabled.
    QSet<QString> builtCommands_;
    QHash<QString, std::function<bool()>> commandConditions_;
    QHash<QString, QToolButton*> buttons_;
    QButtonGroup* paletteGroup_ = nullptr;
    QButtonGroup* bottomGroup_ = nullptr;
    QButtonGroup* flowGroup_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QList<QAction*> windowListActions_;
    QStatusBar* statusBar_ = nullptr;
    QList<QLabel*> statusPanels_;
    QWidget* paneltishi_ = nullptr;
    QLineEdit* lbtishi_ = nullptr;
    TfmKeyInput* keyInput_ = nullptr;
    TWebPanel* webMainGg_ = nullptr;
    TWebPanel* webPmtGg_ = nullptr;

    std::unique_ptr<TKvPrinter> printer_;
    TAddFilemenu recentFiles_;
    TEntityClipboard clipboard_;
    std::unique_ptr<CCommand> currentCommand_;
    QString currentKey_;
    std::function<std::unique_ptr<CCommand>()> renewTool_;
    TMadeTukuPnl* libraryPanel_ = nullptr;
    // The autosave period (the 120-second TimeSave) is kept by the gate's clock.
    TAutoSaveGate autoSaveGate_;
    TAutoSaver autoSaver_;
    // The file a window is being made for: its first snapshot may autosave
    // before the window is listed.
    QString openingPath_;
    int untitledCount_ = 0;
    QString drawingFolder_;
    bool layoutApplied_ = false;

    FileDialogRunner fileDialog_;
    ModalRunner modal_;
    UrlOpener openUrl_;
    NewDrawingHook newDrawing_;
    StayOpenCheck stayOpen_;
    TToolHost* previousHost_ = nullptr;
};
