// The thumbnail panels of a library: one header per category stacked as an
// accordion (the open category's header and those before it on top, the
// later ones at the bottom, its thumbnails between), a paint box showing the
// category's blocks from an off-screen bitmap, and the commands on the
// selected block (delete, rename) and on the library (manage).
//
// `TMadeTukuPnl` runs the panel over widgets its host made: the style
// chooser's fill-pattern tab, and the main window's symbol library panel,
// which adds the block tool on a click and the pop-up menu.
//
// A block is renamed or deleted in the file its category was read from,
// never by its index at saving time (the index table may have changed under
// the panel), and on that file as it is on disk at that moment (another
// editor may have changed it). Every live panel of a library is rebuilt
// when its library manager closes.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "document/symbol_library.h"

class CZuhe;
class QLabel;
class QMenu;
#include <QScrollArea>
class QVBoxLayout;
class QWidget;

namespace app {

// The manager dialog on one library (category index, block to add or
// null); then every panel of that library is rebuilt. True when the block
// was added.
bool RunLibraryManager(QWidget* owner, const QString& indexPath, int categoryIndex, CZuhe* block,
                       const QString& caption = QString());
// Rebuilds every live panel of the library of this index file.
void LibraryManagerClosed(const QString& indexPath);
// A scroll box around a panel parent, its width followed, for the hosts:
// the headers of many categories scroll instead of growing the host.
QScrollArea* ScrollingLibraryPanel(QWidget* panelParent, const QString& objectName);

}  // namespace app

// One header of the accordion.
class TLibraryHeader;

class TMadeTukuPnl : public QObject {
    Q_OBJECT

public:
    enum class TKind {
        FillPatterns,  // the style chooser's tab
        MainWindow,    // the main window's panel: fixed first header, tool, pop-up
    };

    // panelParent holds the headers and the thumbnail scroll box, which
    // holds the paint box. The panel lays them out and handles the paint
    // box's paint, press and resize events.
    TMadeTukuPnl(QWidget* owner, QWidget* panelParent, QScrollArea* thumbnailScrollBox, QWidget* paintBox,
                 const QString& databasePath, TKind kind = TKind::FillPatterns);
    ~TMadeTukuPnl() override;

    const QString& DatabasePath() const { return databasePath_; }
    Ctuku& Library() { return library_; }
    const Ctuku& Library() const { return library_; }

    // Headers for every category, then the first category opened. Again
    // later: the headers are made anew.
    void BuildCategoryPanels();
    // Shows the category of a header (its position; 0 when not a header).
    void CategoryPanelClick(QWidget* sender);
    void OpenCategory(int index);
    // Redraws the bitmap for the paint box's present width.
    void RenderThumbnails();
    int CurrentCategoryIndex() const;
    CZuhe* GetSelectedSymbol() const;
    void DeleteSelectedSymbol();
    void RenameSelectedSymbol();
    void ManageLibrary();

    // The main window's pop-up items.
    void renamepopClick();
    void delpopClick();

    // A press on the paint box at (x, y) in its pixels.
    void PaintBoxMouseDown(Qt::MouseButton button, int x, int y);

    // Main window: a block was pressed (make the block tool current) and a
    // category was opened or a block deleted (make the select tool current).
    std::function<void()> onBlockPressed;
    std::function<void()> onSelectTool;

    QVector<QWidget*> CategoryPanels() const;
    // Header alignment: true on top.
    bool HeaderOnTop(int index) const;
    QWidget* PaintBox() const { return paintBox_; }
    QScrollArea* ThumbnailScrollBox() const { return thumbnailScrollBox_; }
    const QImage& ThumbnailBitmap() const { return thumbnailBitmap_; }
    // The file the shown category was read from ("-1" for none).
    const QString& LoadedPath() const { return loadedPath_; }
    // The width the thumbnails were last laid out for.
    int RenderedWidth() const { return renderedWidth_; }
    int RenderCount() const { return renderCount_; }
    QMenu* poptuku() const { return poptuku_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearHeaders();
    void Realign(int index);
    void SizePaintBox();
    void PaintBoxPaint();
    // Shows the category again as its file is now.
    void Reload();
    // The selected block: its category file, its record, its place.
    struct TSelectedBlock {
        QString path;
        QByteArray record;
        int index = -1;
    };
    TSelectedBlock SelectedBlock() const;
    // Delete or rename a block on its file as the file is now.
    void DeleteOnDisk(const TSelectedBlock& block);
    void RenameOnDisk();
    bool AskDelete() const;
    // The library's index opens; else it is reported.
    bool IndexPresent() const;

    QString databasePath_;
    TKind kind_;
    Ctuku library_;
    QString loadedPath_ = QStringLiteral("-1");
    int openIndex_ = -1;
    std::vector<TLibraryHeader*> categoryPanels_;
    QImage thumbnailBitmap_;
    QWidget* owner_;
    QPointer<QWidget> panelParent_;
    // Only widgets' own members are used while they are torn down, so the
    // viewport is kept beside the scroll box.
    QScrollArea* thumbnailScrollBox_;
    QPointer<QWidget> viewport_;
    QPointer<QWidget> paintBox_;
    QVBoxLayout* layout_ = nullptr;
    // The main window's fixed first header.
    TLibraryHeader* firstHeader_ = nullptr;
    QMenu* poptuku_ = nullptr;
    int renderedWidth_ = -1;
    int renderCount_ = 0;
    bool sizing_ = false;
};
