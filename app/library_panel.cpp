/*
 * Runs an accordion of category headers and block thumbnails over widgets a host made, and opens
 * the manager dialog on a library. Opening a category reads its file into library_, sizes the
 * paint box, redraws an off-screen bitmap and moves the headers; painting then copies that bitmap
 * and adds the selection frame. Delete and rename change the category's file and read it back, so
 * a change reaches the screen by way of the disk. Panels list themselves while they live, which
 * lets the closing manager find those on the same index file. Nothing shows until
 * BuildCategoryPanels has run, because the constructor makes no category list.
 */
#include "app/library_panel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/dialogs/block_name_dialog.h"
#include "app/dialogs/library_manager.h"
#include "app/dialogs/modal_runner.h"
#include "document/library_thumbnails.h"
#include "document/showplace.h"
#include "entity/group.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"

namespace {

// Stands for "no file" wherever a category path is kept or compared; loadedPath_ starts with the
// same text in the header, so the two must stay equal.
const QString kNoPath = QStringLiteral("-1");

// Panels alive now, for the rebuild after the library manager closed.
std::vector<TMadeTukuPnl*>& LivePanels()
{
    static std::vector<TMadeTukuPnl*> panels;
    return panels;
}

// Two spellings of one file give one key, since links and dots are resolved while the file exists.
// canonicalFilePath is empty for a missing file, so the cleaned absolute path stands in and the
// panels of an index that has gone can still be matched.
QString SameFileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

// A raised panel with a caption; a left press opens its category.
class TLibraryHeader : public QLabel {
public:
    TLibraryHeader(const QString& caption, QWidget* parent) : QLabel(caption, parent)
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(21);
        setAutoFillBackground(true);
    }
    // The side of the thumbnails this header is on. Realign sets it together with the layout, and
    // CurrentCategoryIndex works out the open category from it, so one must not change without the
    // other.
    bool onTop = true;
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

namespace app {

bool RunLibraryManager(QWidget* owner, const QString& indexPath, int categoryIndex, CZuhe* block,
                       const QString& caption)
{
    // A library without its index has nothing to manage: said once, and no
    // empty manager opens.
    if (!CListTuku(indexPath).CheckIndex())
        return false;
    // Accepting the dialog without a block to add still gives false: true needs both the
    // acceptance and a block.
    bool added = false;
    {
        // The list is declared before the dialog that points at it, so it is destroyed after it.
        // The scope ends both before the panels read the library again.
        CListTuku list(indexPath);
        Tfmsavetuku dialog(owner, categoryIndex, block, &list);
        if (!caption.isEmpty())
            dialog.setWindowTitle(caption);
        added = RunModal(dialog) == QDialog::Accepted && block;
    }
    // Whatever happened in the dialog, the panels show the library as it is.
    LibraryManagerClosed(indexPath);
    return added;
}

// The scroll area takes ownership of panelParent. It is returned without a parent of its own, so
// the caller has to put it in a layout.
QScrollArea* ScrollingLibraryPanel(QWidget* panelParent, const QString& objectName)
{
    auto* frame = new QScrollArea;
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setWidgetResizable(true);
    frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->setWidget(panelParent);
    return frame;
}

void LibraryManagerClosed(const QString& indexPath)
{
    const QString key = SameFileKey(indexPath);
    // A rebuild may run dialogs (a damaged file's warning): work on a copy.
    const std::vector<TMadeTukuPnl*> panels = LivePanels();
    for (TMadeTukuPnl* panel : panels) {
        // The list is fetched again on each pass: a dialog run by an earlier rebuild may have
        // destroyed a panel that the copy still names, and such a pointer must not be touched.
        const auto& live = LivePanels();
        if (std::find(live.begin(), live.end(), panel) == live.end())
            continue;
        if (SameFileKey(panel->DatabasePath()) == key)
            panel->BuildCategoryPanels();
    }
}

}  // namespace app

// Nests the paint box in the scroll box and the scroll box in panelParent's layout, then watches
// the paint box and the viewport through event filters. The library is not read here; library_ is
// empty until a category is opened.
TMadeTukuPnl::TMadeTukuPnl(QWidget* owner, QWidget* panelParent, QScrollArea* thumbnailScrollBox, QWidget* paintBox,
                           const QString& databasePath, TKind kind)
    : QObject(owner),
      databasePath_(databasePath),
      kind_(kind),
      thumbnailBitmap_(1, 1, QImage::Format_RGB32),
      owner_(owner),
      panelParent_(panelParent),
      thumbnailScrollBox_(thumbnailScrollBox),
      viewport_(thumbnailScrollBox->viewport()),
      paintBox_(paintBox)
{
    LivePanels().push_back(this);
    thumbnailBitmap_.fill(Qt::white);
    layout_ = new QVBoxLayout(panelParent);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(thumbnailScrollBox, 1);
    // At least one row of cells stays in view, however many headers.
    thumbnailScrollBox->setMinimumHeight(int(TShowplace().TotalHeight(0, 0)));
    // SizePaintBox alone decides how large the paint box is. A resizable scroll box would stretch
    // it to the viewport and cut off the rows below.
    thumbnailScrollBox->setWidgetResizable(false);
    thumbnailScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    thumbnailScrollBox->setWidget(paintBox);
    // Qt leaves out erasing the background, which works because PaintBoxPaint covers the box with
    // a bitmap that is kept at least as large as the box.
    paintBox->setAttribute(Qt::WA_OpaquePaintEvent);
    paintBox->installEventFilter(this);
    viewport_->installEventFilter(this);
    if (kind_ == TKind::MainWindow) {
        // Made once and kept through every rebuild; BuildCategoryPanels only changes its text. The
        // other kind has no fixed header and no pop-up, so both pointers stay null there and are
        // tested before use.
        firstHeader_ = new TLibraryHeader(QStringLiteral("图库"), panelParent);
        firstHeader_->setObjectName(QStringLiteral("pnltuku0"));
        firstHeader_->clicked = [this] { CategoryPanelClick(firstHeader_); };
        layout_->insertWidget(0, firstHeader_);
        poptuku_ = new QMenu(paintBox);
        poptuku_->setObjectName(QStringLiteral("poptuku"));
        QAction* rename = poptuku_->addAction(QStringLiteral("重命名"));
        rename->setObjectName(QStringLiteral("renamepop"));
        connect(rename, &QAction::triggered, this, &TMadeTukuPnl::renamepopClick);
        QAction* remove = poptuku_->addAction(QStringLiteral("删除"));
        remove->setObjectName(QStringLiteral("delpop"));
        connect(remove, &QAction::triggered, this, &TMadeTukuPnl::delpopClick);
    }
    SizePaintBox();
}

TMadeTukuPnl::~TMadeTukuPnl()
{
    auto& live = LivePanels();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The host's widgets may be torn down before the panel; their QPointers are null by then.
    if (paintBox_)
        paintBox_->removeEventFilter(this);
    if (viewport_)
        viewport_->removeEventFilter(this);
}

// Copied into plain widgets because the header class is known only inside this source file.
QVector<QWidget*> TMadeTukuPnl::CategoryPanels() const
{
    QVector<QWidget*> panels;
    for (TLibraryHeader* header : categoryPanels_)
        panels.append(header);
    return panels;
}

bool TMadeTukuPnl::HeaderOnTop(int index) const
{
    return index >= 0 && index < int(categoryPanels_.size()) && categoryPanels_[index]->onTop;
}

void TMadeTukuPnl::ClearHeaders()
{
    for (TLibraryHeader* header : categoryPanels_) {
        // The fixed header stays in the layout and only leaves the list; BuildCategoryPanels puts
        // it back as category 0.
        if (header == firstHeader_)
            continue;
        layout_->removeWidget(header);
        header->hide();
        // Deletion waits for the event loop, so a header whose own handler is still on the stack
        // stays valid. It is hidden meanwhile.
        header->deleteLater();
    }
    categoryPanels_.clear();
}

void TMadeTukuPnl::BuildCategoryPanels()
{
    ClearHeaders();
    // No index file: an empty panel, without a message here; the main
    // window says so when the panel comes into view, and each command when
    // it is used.
    const QStringList names =
        QFileInfo(databasePath_).isFile() ? CListTuku(databasePath_).GetCategoryNames() : QStringList();
    if (firstHeader_) {
        firstHeader_->setText(names.isEmpty() ? QStringLiteral("图库") : names.first());
        firstHeader_->onTop = true;
    }
    for (int i = 0; i < names.size(); ++i) {
        TLibraryHeader* header = nullptr;
        // With a fixed header, category 0 reuses it and new headers start at pnltuku1. Without
        // one, category 0 gets a new header named pnltuku0.
        if (i == 0 && firstHeader_) {
            header = firstHeader_;
        } else {
            header = new TLibraryHeader(names[i], panelParent_);
            header->setObjectName(QStringLiteral("pnltuku%1").arg(i));
            // The header is captured rather than its number; CategoryPanelClick looks up its
            // position when it is pressed.
            header->clicked = [this, header] { CategoryPanelClick(header); };
            layout_->addWidget(header);
            header->show();
        }
        categoryPanels_.push_back(header);
    }
    if (!categoryPanels_.empty()) {
        // New headers were all appended below the thumbnails. Opening the first category realigns
        // them, so the layout is right only after this call.
        CategoryPanelClick(categoryPanels_.front());
    } else {
        // No categories: nothing to show, the headers as they are.
        library_.Clear();
        loadedPath_ = kNoPath;
        openIndex_ = -1;
        SizePaintBox();
        RenderThumbnails();
        if (paintBox_)
            paintBox_->update();
    }
}

void TMadeTukuPnl::CategoryPanelClick(QWidget* sender)
{
    int index = 0;
    for (int i = 0; i < int(categoryPanels_.size()); ++i)
        if (categoryPanels_[i] == sender)
            index = i;
    OpenCategory(index);
}

void TMadeTukuPnl::OpenCategory(int index)
{
    // The index table is asked for the path only when there are headers. A path that names no file
    // gives an empty category, and its header still opens.
    loadedPath_ = categoryPanels_.empty() ? kNoPath : CListTuku(databasePath_).FilePathOf(index);
    openIndex_ = categoryPanels_.empty() ? -1 : index;
    if (loadedPath_ != kNoPath && QFileInfo(loadedPath_).isFile())
        library_.Load(loadedPath_);
    else
        library_.Clear();
    // A new category starts without a selection.
    library_.SetSelectedIndex(-1);
    // The host is told once library_ holds the new blocks and the selection is gone, so whatever
    // it looks at is already the new category.
    if (kind_ == TKind::MainWindow && onSelectTool)
        onSelectTool();
    SizePaintBox();
    RenderThumbnails();
    if (paintBox_)
        paintBox_->update();
    Realign(index);
}

void TMadeTukuPnl::Realign(int index)
{
    if (categoryPanels_.empty())
        return;
    // With all headers out, the scroll box is what remains, and positions count from the top
    // again. For four headers and index 1, headers 0 and 1 go in at positions 0 and 1 and headers
    // 2 and 3 are appended, giving 0, 1, thumbnails, 2, 3.
    for (TLibraryHeader* header : categoryPanels_)
        layout_->removeWidget(header);
    int position = 0;
    for (int i = 0; i < int(categoryPanels_.size()); ++i) {
        TLibraryHeader* header = categoryPanels_[i];
        header->onTop = i <= index;
        if (header->onTop)
            layout_->insertWidget(position++, header);
    }
    for (int i = 0; i < int(categoryPanels_.size()); ++i)
        if (!categoryPanels_[i]->onTop)
            layout_->addWidget(categoryPanels_[i]);
}

int TMadeTukuPnl::CurrentCategoryIndex() const
{
    // Counts the leading headers that are on top. With headers 0 and 1 of four on top the count is
    // 2 and the answer 1; without headers it is -1.
    int top = 0;
    while (top < int(categoryPanels_.size()) && categoryPanels_[top]->onTop)
        ++top;
    return top - 1;
}

void TMadeTukuPnl::SizePaintBox()
{
    if (!paintBox_ || !viewport_ || sizing_)
        return;
    // Resizing the paint box can show or hide the scroll bar, which resizes the viewport and leads
    // back here through eventFilter. The flag makes that inner call return at once.
    sizing_ = true;
    QWidget* viewport = viewport_;
    const int width = std::max(1, viewport->width());
    const double total = TShowplace().TotalHeight(width, library_.Count());
    // At least as tall as the viewport, so the space under the last row is painted too. A total of
    // 500.7 gives 500 in a viewport 300 high and 600 in one 600 high.
    const int height = std::max(int(std::trunc(total)), viewport->height());
    paintBox_->resize(width, height);
    sizing_ = false;
}

void TMadeTukuPnl::RenderThumbnails()
{
    if (!paintBox_)
        return;
    const int width = std::max(1, paintBox_->width());
    const int height = std::max(1, paintBox_->height());
    // The bitmap only grows; the cells follow the paint box's width.
    if (thumbnailBitmap_.width() < width || thumbnailBitmap_.height() < height) {
        // Each side grows on its own: a bitmap of 180 by 900 for a box of 200 by 600 becomes 200
        // by 900. The old picture is not copied, since everything is drawn anew below.
        QImage grown(std::max(width, thumbnailBitmap_.width()), std::max(height, thumbnailBitmap_.height()),
                     QImage::Format_RGB32);
        thumbnailBitmap_ = grown;
    }
    const QColor back = viewport_ ? viewport_->palette().color(QPalette::Window) : QColor(Qt::white);
    thumbnailBitmap_.fill(back);
    {
        platform::PainterCanvas canvas(&thumbnailBitmap_, 96, 96);
        TDrawMode mode;
        mode.Init(&canvas, 0, 1.0, 1.0, thumbnailBitmap_.width() / 2, thumbnailBitmap_.height() / 2, 0, 0);
        DrawThumbnails(library_, mode, width);
    }
    // eventFilter compares this with the box's width to tell whether a resize needs a new layout
    // of the cells.
    renderedWidth_ = width;
    ++renderCount_;
}

void TMadeTukuPnl::PaintBoxPaint()
{
    platform::PainterCanvas canvas(paintBox_, 96, 96);
    canvas.Draw(0, 0, thumbnailBitmap_);
    // The frame is drawn over the copy and not into the bitmap, so a changed selection needs a
    // repaint but no new rendering.
    DrawSelectionFrame(library_, canvas, paintBox_->width());
}

void TMadeTukuPnl::PaintBoxMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!paintBox_)
        return;
    // Runs before the button is tested, so a right press goes through it as well, ahead of the
    // pop-up menu that eventFilter opens.
    const int hit = SelectAt(library_, paintBox_->width(), x, y);
    if (button == Qt::RightButton)
        return;
    if (kind_ == TKind::MainWindow && hit >= 0 && onBlockPressed)
        onBlockPressed();
    paintBox_->update();
}

bool TMadeTukuPnl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == paintBox_) {
        switch (event->type()) {
        case QEvent::Paint:
            PaintBoxPaint();
            // True ends the event here, so the widget's own painting does not run.
            return true;
        case QEvent::MouseButtonPress:
        // Qt sends the second press of a double click as a double-click event; taking both makes
        // quick clicks count as presses each time.
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            PaintBoxMouseDown(mouse->button(), at.x(), at.y());
            // Without an index the items are there to say so.
            if (mouse->button() == Qt::RightButton && poptuku_ &&
                (!categoryPanels_.empty() || !QFileInfo(databasePath_).isFile()))
                poptuku_->popup(mouse->globalPosition().toPoint());
            return true;
        }
        default:
            break;
        }
    } else if (watched == viewport_.data() && event->type() == QEvent::Resize) {
        // A new width lays the cells out anew, and a taller box needs a
        // taller bitmap (the paint box paints only what the bitmap holds):
        // render for it at once.
        SizePaintBox();
        if (paintBox_ && (paintBox_->width() != renderedWidth_ || paintBox_->height() > thumbnailBitmap_.height())) {
            RenderThumbnails();
            paintBox_->update();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TMadeTukuPnl::AskDelete() const
{
    platform::MessageRequest ask;
    ask.caption = QStringLiteral("警告");
    ask.text = QStringLiteral("真的要删除吗?");
    ask.icon = platform::MessageIcon::Question;
    ask.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessage(ask) == platform::MessageResult::Yes;
}

// Unlike OpenCategory it keeps loadedPath_, asks no index table and does not call onSelectTool.
// The position is taken first and handed to Realign, so the same category stays open.
void TMadeTukuPnl::Reload()
{
    // The category as it is on disk now, another editor's changes included.
    const int index = CurrentCategoryIndex();
    if (loadedPath_ != kNoPath && QFileInfo(loadedPath_).isFile())
        library_.Load(loadedPath_);
    else
        library_.Clear();
    library_.SetSelectedIndex(-1);
    SizePaintBox();
    RenderThumbnails();
    Realign(index);
    if (paintBox_)
        paintBox_->update();
}

namespace {

void Notice(const QString& text)
{
    platform::MessageRequest request;
    request.caption = QStringLiteral("提示");
    request.text = text;
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessage(request);
}

void NoSelectionMessage()
{
    Notice(QStringLiteral("请先选中一个图形!"));
}

void BlockGoneMessage()
{
    Notice(QStringLiteral("该图块已在别处被修改或删除，图库已重新读出。"));
}

}  // namespace

bool TMadeTukuPnl::IndexPresent() const
{
    return CListTuku(databasePath_).CheckIndex();
}

// Dereferences the selected block, so the caller must have checked that there is one. The result
// holds values of its own and outlives a reload of library_.
TMadeTukuPnl::TSelectedBlock TMadeTukuPnl::SelectedBlock() const
{
    return {loadedPath_, Ctuku::BlockRecord(*library_.GetSelectedSymbol()), library_.GetSelectedIndex()};
}

void TMadeTukuPnl::DeleteOnDisk(const TSelectedBlock& block)
{
    // Made on the file as it is now: the panel's copy may be older than
    // what another editor wrote since.
    const TBlockChange done = Ctuku::DeleteBlockFromFile(block.path, block.record, block.index);
    // Read again whatever the outcome, and before the message, so the panel behind the box already
    // shows the file's present content.
    Reload();
    if (done == TBlockChange::Gone)
        BlockGoneMessage();
}

void TMadeTukuPnl::RenameOnDisk()
{
    // Taken before the dialog opens, so the record describes the block the user chose even if the
    // file changes while the dialog is up.
    const TSelectedBlock block = SelectedBlock();
    // The dialog edits a copy: the panel's blocks are read again after.
    CZuhe copy(*library_.GetSelectedSymbol());
    const QString oldName = copy.name;
    {
        Tfmedittuku dialog(owner_, &copy);
        app::RunModal(dialog);
    }
    TBlockChange done = TBlockChange::Done;
    // An unchanged name writes nothing and done keeps its first value; the reload below still
    // runs.
    if (copy.name != oldName)
        done = Ctuku::RenameBlockInFile(block.path, block.record, block.index, copy.name);
    Reload();
    if (done == TBlockChange::Gone)
        BlockGoneMessage();
}

// For callers outside the pop-up: a missing selection is reported here, while delpopClick returns
// silently in that case.
void TMadeTukuPnl::DeleteSelectedSymbol()
{
    if (!IndexPresent())
        return;
    if (library_.GetSelectedIndex() < 0 || !library_.GetSelectedSymbol()) {
        NoSelectionMessage();
        return;
    }
    // Taken before the question: its loop may run anything.
    const TSelectedBlock block = SelectedBlock();
    if (!AskDelete())
        return;
    DeleteOnDisk(block);
}

void TMadeTukuPnl::RenameSelectedSymbol()
{
    if (!IndexPresent())
        return;
    if (library_.GetSelectedIndex() < 0 || !library_.GetSelectedSymbol()) {
        NoSelectionMessage();
        return;
    }
    RenameOnDisk();
}

void TMadeTukuPnl::renamepopClick()
{
    if (!IndexPresent())
        return;
    if (categoryPanels_.empty() || !library_.GetSelectedSymbol())
        return;
    RenameOnDisk();
}

void TMadeTukuPnl::delpopClick()
{
    if (!IndexPresent())
        return;
    if (categoryPanels_.empty() || !library_.GetSelectedSymbol())
        return;
    // As every deletion: asked first.
    const TSelectedBlock block = SelectedBlock();
    if (!AskDelete())
        return;
    DeleteOnDisk(block);
    // Reached only after a confirmed deletion: the deleted block may have been the one the current
    // tool was chosen for.
    if (onSelectTool)
        onSelectTool();
}

CZuhe* TMadeTukuPnl::GetSelectedSymbol() const
{
    return library_.GetSelectedSymbol();
}

void TMadeTukuPnl::ManageLibrary()
{
    // The manager rebuilds this panel (and every other of the library) as
    // it closes.
    app::RunLibraryManager(owner_, databasePath_, 0, nullptr, QStringLiteral("填充样式库管理"));
}
