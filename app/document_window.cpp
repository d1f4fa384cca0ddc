/*
 * Shows one drawing in a scroll box, feeds pointer and key events to the owner's current tool and
 * keeps the undo history. The picture is rendered to a back buffer the size of the visible area
 * and then copied to a front buffer, on which the tools and the crosshair draw their passing
 * lines; painting just shows that front buffer. Drawing modes are built from the present zoom and
 * scroll position, so a mode is out of date once either changes. After a tool finishes or a
 * command runs, CheckContent pushes an undo snapshot if the drawing changed. File-wide statics
 * remember which window fed the tool last, and event scopes put off resizes and cut-off releases
 * until the outermost event is over.
 */
#include "app/document_window.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "command/move.h"
#include "command/rotate.h"
#include "command/zoom_out.h"
#include "command/shell_globals.h"
#include "document/autosave.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "platform/canvas.h"
#include "platform/colour.h"
#include "platform/device_range.h"
#include "platform/front_buffer.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"

namespace {

// Scroll bars of a fixed breadth: the visible area is the scroll box less
// 16 pixels each way, which the canvas and fit rules count on.
constexpr int kScrollBarBreadth = 16;

// Compared with ClassTypeCode in pmtfmpopupPopup: a selected entity with the first code enables
// the ungroup item, one with the second the explode item.
constexpr int kGroupTypeCode = 21;
constexpr int kMixedPolylineTypeCode = 24;

// The window that last fed the current tool, and that tool: events from
// another window get a fresh tool, since a tool may keep pointers into the
// drawing it worked on.
Tpmtfm* s_toolWindow = nullptr;
// Used for comparing addresses only and not dereferenced, so it does no harm if the tool has been
// freed since.
const CCommand* s_toolFed = nullptr;

int TruncToInt(double v)
{
    return platform::ClampToDevice(v);
}

// The pointer moved by whole pixels; the round trip through drawing units
// must not cost one of them to the truncation.
double WholePixels(double d)
{
    // A difference of 2.9999999999 becomes 3, which would otherwise be cut to 2; a real fraction
    // such as 2.5 is left alone.
    const double r = std::round(d);
    return std::abs(d - r) < 1e-6 ? r : d;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

int ToolModifier(Qt::KeyboardModifiers modifiers)
{
    // Ctrl is tested first, so Ctrl and Shift together count as Ctrl and give 2.
    if (modifiers & Qt::ControlModifier)
        return 2;
    if (modifiers & Qt::ShiftModifier)
        return 1;
    return 0;
}

// Translates a Qt key to the Windows virtual-key code the tools expect, or 0 for a key not listed
// here. Qt has one code for a digit or sign wherever it is typed, while Windows tells the numeric
// keypad apart, hence the keypad flag: 5 on the main row gives 53, on the keypad 96 + 5 = 101.
std::uint16_t VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::uint16_t(keypad ? 96 + (key - Qt::Key_0) : key);
    // Qt's codes for letters and main-row digits equal the Windows ones, so they pass through
    // unchanged.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint16_t(key);
    // F1 to F12 are consecutive in both sets: F5 becomes 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return std::uint16_t(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Backspace: return VkBack;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VkReturn;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return VkEscape;
    case Qt::Key_Space: return VkSpace;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return VkDelete;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Panning

int TMoveScbox::BeginPan(TDrawMode&, QAbstractScrollArea&, const TPosition2D& point)
{
    // Only the first press records the start point and the cursor. A further press would otherwise
    // save the hand as the cursor that EndPan has to restore.
    if (pressCount++ == 0) {
        lastPoint = point;
        currentPoint = point;
        savedCursor = platform::CurrentScreenCursor();
        platform::SetScreenCursor(platform::CursorHandPoint);
    }
    return 0;
}

int TMoveScbox::PanTo(TDrawMode& mode, QAbstractScrollArea& scrollBox, const TPosition2D& point)
{
    // Pans while exactly one press is counted. A second press before the release stops the panning
    // until EndPan sets the count back to 0.
    if (pressCount != 1)
        return 0;
    currentPoint = point;
    const TPosition2D c = mode.DocToDevice(currentPoint);
    const TPosition2D l = mode.DocToDevice(lastPoint);
    QScrollBar* h = scrollBox.horizontalScrollBar();
    QScrollBar* v = scrollBox.verticalScrollBar();
    // The view follows at three quarters of the pointer's distance, and against its sign, because
    // a smaller scroll value shows more of the left or top. A pointer 8 pixels to the right of the
    // last point lowers the horizontal value by 6. Both points go through the same mode, so their
    // difference is in pixels of one view.
    const int hNew = TruncToInt(h->value() - WholePixels(c.x - l.x) * 3.0 / 4.0);
    const int vNew = TruncToInt(v->value() - WholePixels(c.y - l.y) * 3.0 / 4.0);
    // Each setValue that changes a bar reaches ScrolledBy, which renders the view again, so no
    // repaint is asked for here.
    h->setValue(hNew);
    v->setValue(vNew);
    platform::SetScreenCursor(platform::CursorHandPoint);
    lastPoint = point;
    return 0;
}

int TMoveScbox::EndPan(TDrawMode&, QAbstractScrollArea&, const TPosition2D&)
{
    platform::SetScreenCursor(savedCursor);
    // One release ends the pan however many presses were counted.
    pressCount = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// The scroll box: its viewport is the paint box.

namespace {

// The style's own breadth would change the visible area from one desktop
// to the next.
class TFixedScrollBar : public QScrollBar {
public:
    TFixedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}
    QSize sizeHint() const override
    {
        // Only the dimension across the bar is fixed; the one along it stays as the style gives
        // it.
        QSize hint = QScrollBar::sizeHint();
        if (orientation() == Qt::Horizontal)
            hint.setHeight(kScrollBarBreadth);
        else
            hint.setWidth(kScrollBarBreadth);
        return hint;
    }
};

}  // namespace

// The scroll area that passes its own events on to the window. For a mouse press or move the order
// is fixed: presses cut off by a dialog end first, then the new pointer position is noted, then
// the window's handler runs. The window pointer becomes null through Detach when the window is
// destroyed.
class Tpmtfm::TScrollBox : public QAbstractScrollArea {
public:
    explicit TScrollBox(Tpmtfm* window) : QAbstractScrollArea(window), window_(window) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Shows what the window's repaint left on the front buffer; never
        // renders.
        QPainter painter(viewport());
        if (window_ && window_->front_)
            painter.drawImage(0, 0, window_->front_->Image());
    }
    // Pointer events that arrive while the window is still inside one
    // (sent to the area during a tool's dialog) are over for the tool, as
    // if the dialog had kept them.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (window_->InEvent())
            return;
        // Must come before PressTaken, which overwrites lastPointerPoint_: the release made up for
        // a cut-off press belongs at the old point, not at this one.
        window_->EndCutOffPressesFirst();
        window_->PressTaken(*event);
        window_->paintboxMouseDown(*event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (window_->InEvent())
            return;
        window_->EndCutOffPressesFirst();
        window_->PointerSeen(*event);
        window_->paintboxMouseMove(*event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (window_->InEvent())
            return;
        // Both marks go before the handler runs. The real release has arrived, so a dialog the
        // tool opens during it must not cause a second, made-up release for the same button.
        window_->pressesHeld_ &= ~event->button();
        window_->pressesCutOff_ &= ~event->button();
        window_->PointerSeen(*event);
        window_->paintboxMouseUp(*event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (window_->InEvent())
            return;
        window_->EndCutOffPressesFirst();
        window_->PressTaken(*event);
        window_->paintboxDblClick(*event);
    }
    bool event(QEvent* event) override
    {
        // A modal dialog now takes the input, and with it the release of any button still down.
        // Those buttons are marked here, and their presses are ended once the window is unblocked.
        if (event->type() == QEvent::WindowBlocked && window_)
            window_->pressesCutOff_ |= window_->pressesHeld_;
        if (event->type() == QEvent::WindowUnblocked && window_)
            window_->EndCutOffPressesLater();
        return QAbstractScrollArea::event(event);
    }
    void wheelEvent(QWheelEvent* event) override { window_->scboxMouseWheel(*event); }
    void keyPressEvent(QKeyEvent* event) override { window_->FormKeyDown(*event); }
    // Swallowed, because the pop-up menu is opened by paintboxMouseUp on release of the right
    // button, and only if the press allowed it.
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
    void resizeEvent(QResizeEvent*) override
    {
        if (window_)
            window_->ViewportResized();
    }
    bool viewportEvent(QEvent* event) override
    {
        // Detached, the window is going: nothing reaches it any more.
        if (window_ && (event->type() == QEvent::Leave || event->type() == QEvent::Hide))
            window_->PointerLeft();
        else if (window_ && event->type() == QEvent::Enter)
            window_->PointerEntered();
        return QAbstractScrollArea::viewportEvent(event);
    }
    // The distances are not needed: the window renders the visible part anew from the scroll bars'
    // present values.
    void scrollContentsBy(int, int) override
    {
        if (window_)
            window_->ScrolledBy();
    }

public:
    void Detach() { window_ = nullptr; }

private:
    Tpmtfm* window_;
};

// ---------------------------------------------------------------------------
// Construction

Tpmtfm::Tpmtfm(TDocumentWindowOwner* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    // Has to come first, since InitView takes the size of the back buffer from the viewport of the
    // scroll box made here.
    Build();
    InitView();
}

Tpmtfm::Tpmtfm(TDocumentWindowOwner* owner, std::unique_ptr<Tpmtgra> drawing, QWidget* parent)
    : QWidget(parent), owner_(owner)
{
    Build();
    InitView();
    AdoptDrawing(std::move(drawing));
}

Tpmtfm::~Tpmtfm()
{
    // Qt deletes the scroll box after the members are gone; what it hears
    // then (hide, leave) must not reach them.
    scbox_->Detach();
    // The statics outlive the window. Left pointing here, they would make the next event in
    // another window call WipeToolGraphics on a destroyed object.
    if (s_toolWindow == this) {
        s_toolWindow = nullptr;
        s_toolFed = nullptr;
    }
}

void Tpmtfm::Build()
{
    setObjectName(QStringLiteral("pmtfm"));
    setWindowTitle(QStringLiteral("平面图"));
    setFocusPolicy(Qt::StrongFocus);

    scbox_ = new TScrollBox(this);
    scbox_->setObjectName(QStringLiteral("scbox"));
    scbox_->setFrameShape(QFrame::NoFrame);
    // Bars that are always shown keep the visible area from changing with the zoom, so FitToWindow
    // can subtract their breadth without asking whether they appear.
    scbox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scbox_->setHorizontalScrollBar(new TFixedScrollBar(Qt::Horizontal, scbox_));
    scbox_->setVerticalScrollBar(new TFixedScrollBar(Qt::Vertical, scbox_));
    scbox_->horizontalScrollBar()->setTracking(true);
    scbox_->verticalScrollBar()->setTracking(true);
    scbox_->setFocusPolicy(Qt::StrongFocus);

    QWidget* paintbox = scbox_->viewport();
    paintbox->setObjectName(QStringLiteral("paintbox"));
    // Without tracking, Qt reports moves only while a button is held, and the tools' hover and the
    // crosshair would stand still.
    paintbox->setMouseTracking(true);
    // The window's image is painted over the viewport, so Qt need not clear it first, which would
    // flicker.
    paintbox->setAttribute(Qt::WA_OpaquePaintEvent);
    paintbox->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scbox_);

    // A one-pixel start: ViewMode, LowestZoom and the paint event all rely on this buffer being
    // there, even before the first repaint.
    front_ = std::make_unique<platform::FrontBuffer>(1, 1);
    BuildPopupMenu();
}

void Tpmtfm::InitView()
{
    zoom_ = 1.0;
    docOffsetX_ = 0.0;
    docOffsetY_ = 0.0;
    if (!backBuffer_) {
        const QSize size = scbox_->viewport()->size();
        // A viewport not laid out yet may have no size, so each side is at least one pixel, and at
        // most what a front buffer takes.
        const int w = std::clamp(size.width(), 1, platform::FrontBuffer::kMaxSide);
        const int h = std::clamp(size.height(), 1, platform::FrontBuffer::kMaxSide);
        backBuffer_ = std::make_unique<platform::ImageCanvas>(w, h, platform::ColorToRGB(platform::kSysBtnFace));
    }
}

// Takes ownership of the drawing and starts a new undo history with it as the first snapshot. A
// null drawing leaves the window empty and stops here.
void Tpmtfm::AdoptDrawing(std::unique_ptr<Tpmtgra> drawing)
{
    drawing_ = std::move(drawing);
    if (!drawing_)
        return;
    undoRing_.Clear();
    undoRing_.Push(*drawing_);
    // Only a drawing that has a file and carries no changes counts as saved; a new or already
    // modified one starts out unsaved.
    if (drawing_->hasFile && !drawing_->modified)
        undoRing_.MarkSaved();
    modifiedAtCheck_ = drawing_->modified;
    Autosave();
}

void Tpmtfm::SetDocumentPath(const QString& path)
{
    documentPath_ = path;
    setWindowTitle(path);
    // Held while shown, so that no editor's ring removes it.
    ringHold_.reset();
    TAutoSaver* saver = owner_ ? owner_->AutoSaver() : nullptr;
    // Only a file that belongs to the auto saver needs a hold. The hold on the former path has
    // been dropped by now, so a window keeps one at most.
    if (saver && saver->Holds(path))
        ringHold_ = std::make_unique<platform::TFileHold>(path);
}

QAbstractScrollArea* Tpmtfm::ScrollBox() const
{
    return scbox_;
}

QWidget* Tpmtfm::PaintBox() const
{
    return scbox_->viewport();
}

int Tpmtfm::HorizontalPosition() const
{
    return scbox_->horizontalScrollBar()->value();
}

int Tpmtfm::VerticalPosition() const
{
    return scbox_->verticalScrollBar()->value();
}

const QImage& Tpmtfm::BackBuffer() const
{
    // The function returns a reference, so the empty image has to outlive the call. It is the
    // answer after ReleaseDocument has dropped the back buffer.
    static const QImage none;
    return backBuffer_ ? backBuffer_->Image() : none;
}

const QImage& Tpmtfm::FrontImage() const
{
    return front_->Image();
}

// ---------------------------------------------------------------------------
// View

double Tpmtfm::EffectiveScale() const
{
    return (drawing_ ? drawing_->settings.ScaleInUse() : 1.0) * zoom_;
}

// Zoom is a divisor here: a smaller value makes a larger picture. A 420 mm side at 96 dpi is about
// 1587 pixels at zoom 1 and 3174 at 0.5. The lowest zoom is therefore the one at which the longer
// page side just reaches kMaxCanvasSide, but not below kMinZoom.
double Tpmtfm::LowestZoom() const
{
    double lowest = kMinZoom;
    if (drawing_) {
        const double dpi = front_->Dpi();
        lowest = std::max(lowest, dpi * (drawing_->pageWidth / 25.4) / kMaxCanvasSide);
        lowest = std::max(lowest, dpi * (drawing_->pageHeight / 25.4) / kMaxCanvasSide);
    }
    return lowest;
}

void Tpmtfm::SetZoom(double z)
{
    if (z == 0.0)
        z = 0.01;
    // Not a number, infinite or negative values are ignored and the old zoom stays. Zero was
    // replaced above and is raised to the lowest zoom if need be.
    if (!std::isfinite(z) || z < 0.0)
        return;
    zoom_ = std::clamp(z, LowestZoom(), kMaxZoom);
}

// Builds the mode tools work with, on the front buffer and with the drawing's own scale included.
// The origin is the middle of the canvas less the scroll position: a canvas 2000 pixels wide
// scrolled to 300 gives 700. Make a new mode after a zoom or scroll, since this one keeps the
// values it was built with.
TDrawMode Tpmtfm::ViewMode(int drawKind)
{
    TDrawMode mode;
    const double drawingScale = drawing_ ? drawing_->settings.ScaleInUse() : 1.0;
    mode.Init(&front_->GetCanvas(), drawKind, EffectiveScale(), drawingScale,
              double(canvasWidth_ / 2 - HorizontalPosition()), double(canvasHeight_ / 2 - VerticalPosition()),
              docOffsetX_, docOffsetY_);
    if (drawing_)
        mode.SetUnitText(drawing_->GetUnitText());
    return mode;
}

void Tpmtfm::SizeCanvasToPage()
{
    if (!drawing_)
        return;
    const double dpi = front_->Dpi();
    // At 96 dpi and zoom 1 a page 297 mm wide gives 1122 pixels, the fraction dropped.
    const double w = std::floor(dpi * (drawing_->pageWidth / 25.4) / zoom_);
    const double h = std::floor(dpi * (drawing_->pageHeight / 25.4) / zoom_);
    const QSize visible = scbox_->viewport()->size();
    // The limit is applied while the value is still a double, as a huge one would not fit an int.
    // The canvas is never smaller than the visible area, so a small page gives a scroll range of
    // 0.
    canvasWidth_ = std::max(int(std::clamp(w, 0.0, double(kMaxCanvasSide))), visible.width());
    canvasHeight_ = std::max(int(std::clamp(h, 0.0, double(kMaxCanvasSide))), visible.height());
    // Setting a range can move a bar's value and so call ScrolledBy. Its repaint would render,
    // come back to this function and do so with one bar still on its old range.
    ++quietScroll_;
    QScrollBar* hb = scbox_->horizontalScrollBar();
    QScrollBar* vb = scbox_->verticalScrollBar();
    hb->setRange(0, std::max(0, canvasWidth_ - visible.width()));
    vb->setRange(0, std::max(0, canvasHeight_ - visible.height()));
    hb->setPageStep(std::max(1, visible.width()));
    vb->setPageStep(std::max(1, visible.height()));
    hb->setSingleStep(16);
    vb->setSingleStep(16);
    --quietScroll_;
}

// Draws the visible part in layers: background, page, entities, then the frame and tables on top.
// Page and frame use the page mode, scaled by the zoom alone; the entities use a copy of it with
// the drawing's scale added, so both share one origin.
void Tpmtfm::RenderBackBuffer(TViewRefresh refresh)
{
    if (!drawing_ || !backBuffer_)
        return;
    // Before the modes below, which take their origin from the canvas size and scroll positions it
    // settles.
    SizeCanvasToPage();
    platform::Canvas& canvas = *backBuffer_;
    const QSize size = backBuffer_->Image().size();
    platform::Brush fill;
    fill.color = platform::ColorToRGB(platform::kSysBtnFace);
    // A clip left over from earlier drawing would keep part of the old picture from being filled
    // over.
    canvas.ClearClip();
    canvas.FillRect(QRect(QPoint(0, 0), size), fill);
    // Tells the next Repaint to copy this picture instead of rendering it a second time.
    backBufferFresh_ = true;

    TDrawMode pageMode;
    pageMode.Init(backBuffer_.get(), DrawNormal, zoom_, 1.0, double(canvasWidth_ / 2 - HorizontalPosition()),
                  double(canvasHeight_ / 2 - VerticalPosition()), docOffsetX_, docOffsetY_);
    pageMode.SetUnitText(drawing_->GetUnitText());
    TDrawMode mode = pageMode;
    drawing_->DrawPage(pageMode);
    mode.SetScales(EffectiveScale(), drawing_->settings.ScaleInUse());
    drawing_->Draw(mode, TextPickOption, refresh);
    drawing_->DrawFrameAndTables(pageMode);
    ++renderCount_;
}

TVisibleRect Tpmtfm::VisibleRect() const
{
    // In the window's device pixels, which start at the visible corner.
    const QSize visible = scbox_->viewport()->size();
    return TVisibleRect{0.0, 0.0, double(visible.width()), double(visible.height())};
}

// Brings the front buffer up to date. Right after a render it only copies the back buffer;
// otherwise it renders first and puts a crosshair that was showing back on. Either way the copy
// removes whatever a tool had drawn on the front buffer.
void Tpmtfm::Repaint()
{
    if (!drawing_ || !backBuffer_)
        return;
    if (backBufferFresh_) {
        // The copy wipes the crosshair's lines off the screen, so its state must say so too.
        // Otherwise the next erase, drawn with XOR, would leave a ghost instead.
        crosshair_.Wiped();
        RepaintFrontBuffer(*front_, backBuffer_->Image());
    } else {
        RenderBackBuffer(TViewRefresh::AsIndexed);
        RepaintFrontBuffer(*front_, backBuffer_->Image());
        // The crosshair was on screen before: keep it there while the
        // pointer is over the area, so that its next erase finds it; with
        // the pointer elsewhere it stays off until the pointer comes back.
        if (pointerInside_ && (crosshair_.crossDrawn || crosshair_.cursorDrawn)) {
            TDrawMode mode = CrosshairMode();
            crosshair_.Redraw(mode, VisibleRect());
        } else {
            crosshair_.Wiped();
        }
    }
    // The mark is good for one repaint; the next one without a new render draws the picture
    // afresh.
    backBufferFresh_ = false;
    ShowFrontBuffer();
}

// Same origin and zoom as ViewMode, but without the drawing's scale: the crosshair is set out in
// page units.
TDrawMode Tpmtfm::CrosshairMode()
{
    TDrawMode mode;
    mode.Init(&front_->GetCanvas(), DrawNormal, zoom_, 1.0, double(canvasWidth_ / 2 - HorizontalPosition()),
              double(canvasHeight_ / 2 - VerticalPosition()), docOffsetX_, docOffsetY_);
    return mode;
}

void Tpmtfm::HideCrosshair()
{
    // With nothing on screen, the redraw below would draw the lines instead of removing them.
    if (!crosshair_.crossDrawn && !crosshair_.cursorDrawn)
        return;
    // Drawn a second time, the XOR lines are gone.
    TDrawMode mode = CrosshairMode();
    crosshair_.Redraw(mode, VisibleRect());
    crosshair_.Wiped();
    ShowFrontBuffer();
}

void Tpmtfm::PointerLeft()
{
    // Keeps Repaint from drawing the crosshair again until the pointer is back.
    pointerInside_ = false;
    HideCrosshair();
}

void Tpmtfm::PointerEntered()
{
    // The next move over the area draws the crosshair at the pointer.
    pointerInside_ = true;
}

void Tpmtfm::RenderAndRepaint(TViewRefresh refresh)
{
    RenderBackBuffer(refresh);
    Repaint();
}

void Tpmtfm::ShowFrontBuffer()
{
    // Only schedules a paint. Several calls during one event end in a single paint, after the
    // event.
    scbox_->viewport()->update();
}

// Removes what tools and crosshair drew by copying the back buffer again, without rendering. It
// does nothing once the document is released.
void Tpmtfm::WipeToolGraphics()
{
    if (!backBuffer_)
        return;
    crosshair_.Wiped();
    RepaintFrontBuffer(*front_, backBuffer_->Image());
    ShowFrontBuffer();
}

// Remembers the drawing point under the pointer, about which the wheel zooms.
void Tpmtfm::TrackMousePoint(int x, int y)
{
    const TDrawMode mode = ViewMode(DrawXorHighlight);
    lastMousePoint_ = mode.DeviceToDoc(TPosition2D(x, y));
}

void Tpmtfm::SetScrollPositions(int h, int v)
{
    // Without this, the first bar would trigger a render with the second still at its old value.
    // The caller renders once when both are set. A counter rather than a flag lets quiet sections
    // nest.
    ++quietScroll_;
    scbox_->horizontalScrollBar()->setValue(h);
    scbox_->verticalScrollBar()->setValue(v);
    --quietScroll_;
}

void Tpmtfm::ScrolledBy()
{
    if (quietScroll_ > 0)
        return;
    // The back buffer holds only the visible part.
    backBufferFresh_ = false;
    Repaint();
}

Tpmtfm::TEventScope::TEventScope(Tpmtfm& window) : window_(window)
{
    // Scopes nest: a release that runs a waiting double click reaches depth three, through
    // paintboxMouseUp, DblClickSteps and paintboxMouseDown.
    ++window_.eventDepth_;
}

Tpmtfm::TEventScope::~TEventScope()
{
    // Only the outermost scope carries out what was put off. Each mark is cleared before its call,
    // which may set it again.
    if (--window_.eventDepth_ > 0)
        return;
    if (window_.resizePending_) {
        window_.resizePending_ = false;
        window_.ViewportResized();
    }
    if (window_.cutOffPending_) {
        window_.cutOffPending_ = false;
        window_.EndCutOffPressesLater();
    }
}

void Tpmtfm::ViewportResized()
{
    // A tool inside an event works with a mode made for the present buffers and sizes, for
    // instance while its dialog is open. The resize waits until the outermost scope ends.
    if (eventDepth_ > 0) {
        resizePending_ = true;
        return;
    }
    const QSize size = scbox_->viewport()->size();
    const int w = std::clamp(size.width(), 1, platform::FrontBuffer::kMaxSide);
    const int h = std::clamp(size.height(), 1, platform::FrontBuffer::kMaxSide);
    if (backBuffer_ && backBuffer_->Image().size() == QSize(w, h))
        return;
    // A released document has no back buffer, and a resize must not bring one back.
    if (backBuffer_)
        backBuffer_ = std::make_unique<platform::ImageCanvas>(w, h, platform::ColorToRGB(platform::kSysBtnFace));
    backBufferFresh_ = false;
    Repaint();
}

// Multiplies the zoom by numerator / denominator and scrolls so that the given drawing point stays
// under the same pixel, as far as the scroll ranges allow.
void Tpmtfm::ZoomAbout(const TPosition2D& point, double numerator, double denominator)
{
    if (!drawing_)
        return;
    const double wanted = zoom_ * numerator / denominator;
    const double next = std::clamp(wanted, LowestZoom(), kMaxZoom);
    if (next == zoom_)
        return;  // at a limit
    // Kept only when the zoom really changes, so a wheel turn at a limit does not overwrite it.
    previousZoom_ = zoom_;
    // Measured with the old zoom, canvas and scroll position, so this has to come before SetZoom.
    const TPosition2D d0 = ViewMode(DrawNormal).DocToDevice(point);
    const QPoint p0(TruncateToDevice(d0.x), TruncateToDevice(d0.y));
    const int hPos = HorizontalPosition();
    const int vPos = VerticalPosition();
    SetZoom(next);
    SizeCanvasToPage();
    const TPosition2D d1 = ViewMode(DrawNormal).DocToDevice(point);
    const QPoint p1(TruncateToDevice(d1.x), TruncateToDevice(d1.y));
    // The scroll moves by as much as the point did: if it went from pixel 400 to 450 at scroll
    // 300, the new scroll is 350 and the point is back at 400.
    SetScrollPositions(TruncToInt(double(p1.x()) + hPos - p0.x()), TruncToInt(double(p1.y()) + vPos - p0.y()));
    RenderAndRepaint(TViewRefresh::AsIndexed);
}

void Tpmtfm::ShrinkViewAt(const TPosition2D& point)
{
    // From zoom 1 this goes to about 1.11, and EnlargeViewAt goes to 0.9. One step each way
    // returns to the start, unless a limit cut one short.
    ZoomAbout(point, 10.0, 9.0);
}

void Tpmtfm::EnlargeViewAt(const TPosition2D& point)
{
    ZoomAbout(point, 9.0, 10.0);
}

void Tpmtfm::FitToWindow()
{
    if (!drawing_)
        return;
    // An area of 16 pixels or less has no room for the page (its divisor
    // would be 0 or negative: a mirrored view).
    if (scbox_->width() <= kScrollBarBreadth || scbox_->height() <= kScrollBarBreadth)
        return;
    const double dpi = front_->Dpi();
    const double zx = dpi * (drawing_->pageWidth / 25.4) / (scbox_->width() - kScrollBarBreadth);
    const double zy = dpi * (drawing_->pageHeight / 25.4) / (scbox_->height() - kScrollBarBreadth);
    // The larger divisor makes both sides fit. An A4 page of 297 x 210 mm at 96 dpi in a box of
    // 816 x 616 needs 1122.5 / 800 = 1.40 for its width and 793.7 / 600 = 1.32 for its height;
    // 1.40 is taken.
    SetZoom(zx > zy ? zx : zy);
    RenderAndRepaint(TViewRefresh::AsIndexed);
}

void Tpmtfm::RestorePreviousZoom()
{
    // Nothing to go back to before the first zoom step.
    if (previousZoom_ <= 0.0)
        return;
    // The two zooms change places, so a second call goes back to where the first one started.
    const double old = zoom_;
    SetZoom(previousZoom_);
    previousZoom_ = old;
    RenderAndRepaint(TViewRefresh::AsIndexed);
}

// ---------------------------------------------------------------------------
// Event routing

CCommand* Tpmtfm::Tool() const
{
    return owner_ ? owner_->CurrentTool() : nullptr;
}

// Gives the tool this event goes to, or null without one. If the same tool was last fed by another
// window, that window's leftover lines are wiped and the owner renews the tool, which is then
// asked for again. A tool chosen since then differs from s_toolFed and is used as it is.
CCommand* Tpmtfm::ToolForEvent()
{
    CCommand* tool = Tool();
    if (!tool)
        return nullptr;
    if (tool == s_toolFed && s_toolWindow && s_toolWindow != this) {
        s_toolWindow->WipeToolGraphics();
        owner_->RenewCurrentTool();
        tool = Tool();
    }
    s_toolWindow = this;
    s_toolFed = tool;
    return tool;
}

// Returns to the select tool once a tool reports itself finished, then renders and snapshots its
// result. The old tool is not used after ChooseSelectTool, which may replace it.
void Tpmtfm::FinishedSteps(CCommand* tool)
{
    if (!tool || !tool->finished)
        return;
    owner_->ChooseSelectTool();
    owner_->HideHintPanel();
    RenderAndRepaint();
    CheckContent();
}

void Tpmtfm::paintboxMouseDown(QMouseEvent& event)
{
    const TEventScope scope(*this);
    // A double click whose release never came is over.
    pendingDblClick_ = false;
    CCommand* tool = ToolForEvent();
    if (!tool || !drawing_)
        return;
    TDrawMode mode = ViewMode(DrawXorHighlight);
    const QPoint pixel = event.position().toPoint();
    TPosition2D point = mode.DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
    // Asks which buttons are held, not which one was pressed: a left press made during a
    // middle-button pan ends up here too and does not reach the tool.
    if (event.buttons() & Qt::MiddleButton) {
        middleHeld_ = true;
        RenderAndRepaint(TViewRefresh::AsIndexed);
        panner_.BeginPan(mode, *scbox_, point);
        return;
    }
    crosshair_.LButtonDown(mode, drawing_.get(), 0, point);
    if (event.button() == Qt::LeftButton) {
        tool->LButtonDown(mode, drawing_.get(), ToolModifier(event.modifiers()), point);
    } else if (event.button() == Qt::RightButton) {
        tool->RButtonDown(mode, drawing_.get(), 0, point);
        // Decided at the press and remembered for the release, because the tool's state may differ
        // by then.
        popupAutomatic_ = owner_->SelectButtonDown() && owner_->SelectButton1Down();
    }
    FinishedSteps(tool);
    ShowFrontBuffer();
}

void Tpmtfm::paintboxMouseMove(QMouseEvent& event)
{
    const TEventScope scope(*this);
    if (!drawing_)
        return;
    TDrawMode mode = ViewMode(DrawXorHighlight);
    const QPoint pixel = event.position().toPoint();
    pointerInside_ = true;
    // Noted before the early returns below, so the wheel has a current point even without a tool.
    TrackMousePoint(pixel.x(), pixel.y());
    TPosition2D point = mode.DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
    const TVisibleRect visible = VisibleRect();
    if (!Tool() && owner_)
        owner_->ChooseSelectTool();
    if (event.buttons() & Qt::MiddleButton) {
        // Scrolling repaints through ScrolledBy. The tool gets no moves during a pan, as its
        // points would jump with the view.
        panner_.PanTo(mode, *scbox_, point);
        return;
    }
    CCommand* tool = ToolForEvent();
    if (!tool)
        return;
    try {
        tool->MouseMove(mode, drawing_.get(), ToolModifier(event.modifiers()), point);
        if (BigCursorOption)
            crosshair_.Track(mode, visible, pixel.x(), pixel.y());
    } catch (...) {
        // A failing hover must not end the session; the next move tries again.
    }
    FinishedSteps(tool);
    ShowFrontBuffer();
}

void Tpmtfm::paintboxMouseUp(QMouseEvent& event)
{
    const TEventScope scope(*this);
    // The waiting double click and its press run first, so that this release then ends that press
    // in the order a tool expects.
    if (pendingDblClick_ && event.button() == Qt::LeftButton)
        DblClickSteps();
    // Fetched only now, since the double click may have changed the current tool.
    CCommand* tool = ToolForEvent();
    if (!tool || !drawing_)
        return;
    TDrawMode mode = ViewMode(DrawXorHighlight);
    const QPoint pixel = event.position().toPoint();
    TPosition2D point = mode.DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
    if (event.button() == Qt::MiddleButton) {
        middleHeld_ = false;
        panner_.EndPan(mode, *scbox_, point);
        RenderAndRepaint(TViewRefresh::AsIndexed);
        return;
    }
    crosshair_.LButtonUp(mode, drawing_.get(), 1, point);
    if (event.button() == Qt::LeftButton)
        tool->LButtonUp(mode, drawing_.get(), ToolModifier(event.modifiers()), point);
    if (tool->finished) {
        owner_->HideHintPanel();
        RenderAndRepaint();
        // Whatever tool finished here: a change it made is kept for undo.
        CheckContent();
        owner_->ChooseSelectTool();
    }
    ShowFrontBuffer();
    if (event.button() == Qt::RightButton && popupAutomatic_) {
        pmtfmpopupPopup();
        // Unlike exec(), popup() returns at once, so this event's scope is closed before a menu
        // command runs.
        popup_->popup(event.globalPosition().toPoint());
    }
}

void Tpmtfm::PointerSeen(const QMouseEvent& event)
{
    const QPoint pixel = event.position().toPoint();
    // Kept in drawing units, so it still names the same spot after the view has been resized or
    // scrolled.
    lastPointerPoint_ = ViewMode(DrawXorHighlight).DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
}

void Tpmtfm::PressTaken(const QMouseEvent& event)
{
    PointerSeen(event);
    // Only a press the application counts as held can be seen to end.
    if (QGuiApplication::mouseButtons() & event.button())
        pressesHeld_ |= event.button();
}

void Tpmtfm::EndCutOffPressesLater()
{
    if (!(pressesHeld_ & pressesCutOff_))
        return;
    // Queued, so the tool sees the release only after the unblocking event has been dealt with. Qt
    // drops the call if the window is destroyed before then.
    QMetaObject::invokeMethod(this, &Tpmtfm::EndCutOffPresses, Qt::QueuedConnection);
}

void Tpmtfm::EndCutOffPressesFirst()
{
    // Once the window is unblocked, the next pointer event can come before
    // the queued end: the press it cut off ends before that event.
    if ((pressesHeld_ & pressesCutOff_) && !QApplication::activeModalWidget())
        EndCutOffPresses();
}

void Tpmtfm::EndCutOffPresses()
{
    // The tool that opened the dialog has not returned yet. The mark makes the outermost scope
    // queue the release again.
    if (InEvent()) {
        cutOffPending_ = true;
        return;
    }
    // Walks the buttons one bit at a time and sends a release for each that was held when the
    // dialog came up.
    for (unsigned bit = Qt::LeftButton; bit <= Qt::MaxMouseButton; bit <<= 1) {
        const auto button = Qt::MouseButton(bit);
        if (!(pressesHeld_ & pressesCutOff_ & button))
            continue;
        // Cleared before the release is handled, as the tool may open another dialog in it. It
        // also makes pressesHeld_ the buttons still down, which is what a release event reports:
        // with left and right cut off, the left release still lists the right one.
        pressesHeld_ &= ~button;
        pressesCutOff_ &= ~button;
        // Where the tool last saw the pointer on the drawing, wherever the
        // view has moved since (the window resized under the dialog): the
        // tool sees no jump. The pop-up answers a release on the area, not
        // one a dialog took.
        popupAutomatic_ = false;
        const TPosition2D device = ViewMode(DrawXorHighlight).DocToDevice(lastPointerPoint_);
        const QPointF at(platform::RoundToDevice(device.x), platform::RoundToDevice(device.y));
        QMouseEvent release(QEvent::MouseButtonRelease, at, scbox_->viewport()->mapToGlobal(at), button, pressesHeld_,
                            QGuiApplication::keyboardModifiers());
        paintboxMouseUp(release);
    }
}

void Tpmtfm::paintboxDblClick(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton) {
        // A double click of another button is just its second press.
        paintboxMouseDown(event);
        return;
    }
    // The tool's double click may open a modal dialog. Opened while this
    // press is still held, the dialog would take its release and the
    // windows below would never learn the button went up; so the double
    // click and its press wait for the release.
    pendingDblClick_ = true;
    pendingDblClickAt_ = event.position();
    pendingDblClickGlobal_ = event.globalPosition();
    pendingDblClickModifiers_ = event.modifiers();
    // Without the button held (an event handed to the area directly) no
    // release follows.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        DblClickSteps();
}

void Tpmtfm::DblClickSteps()
{
    pendingDblClick_ = false;
    const TEventScope scope(*this);
    // The tool's double click, then the second press, in the order the
    // platform delivered them.
    if (CCommand* tool = ToolForEvent())
        tool->DblClick();
    RenderAndRepaint();
    // Changes made by the double click get their own snapshot before the second press can add to
    // them.
    CheckContent();
    QMouseEvent press(QEvent::MouseButtonPress, pendingDblClickAt_, pendingDblClickGlobal_, Qt::LeftButton,
                      Qt::LeftButton, pendingDblClickModifiers_);
    // Goes through the normal press handler, which asks for the current tool again.
    paintboxMouseDown(press);
}

void Tpmtfm::FormKeyDown(QKeyEvent& event)
{
    const TEventScope scope(*this);
    if (!drawing_)
        return;
    CCommand* tool = ToolForEvent();
    if (!tool)
        return;
    TDrawMode mode = ViewMode(DrawNormal);
    // A key without a code arrives at the tool as 0.
    std::uint16_t key = VirtualKeyOf(event);
    tool->KeyDown(mode, drawing_.get(), key, ToolModifier(event.modifiers()));
    FinishedSteps(tool);
    ShowFrontBuffer();
}

void Tpmtfm::scboxMouseWheel(QWheelEvent& event)
{
    // Zooming would shift the view under a pan in progress.
    if ((event.buttons() & Qt::MiddleButton) || middleHeld_)
        return;
    // Only the sign counts: each event is one zoom step however far the wheel turned, and a purely
    // sideways turn does nothing.
    const int delta = event.angleDelta().y();
    if (delta < 0)
        ShrinkViewAt(lastMousePoint_);
    else if (delta > 0)
        EnlargeViewAt(lastMousePoint_);
    event.accept();
}

void Tpmtfm::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the same handler whether the window or its scroll box has the focus.
    FormKeyDown(*event);
}

// ---------------------------------------------------------------------------
// Undo and the content rule

bool Tpmtfm::CheckContent()
{
    if (!drawing_)
        return false;
    // Compares the drawing itself, not its modified mark, so the history gains a step only for a
    // real change. If a command sets the mark but changes nothing, the mark is taken off again,
    // unless it was already set at the last check and so stands for an earlier change.
    const bool pushed = undoRing_.PushIfChanged(*drawing_);
    if (pushed)
        Autosave();
    else if (!modifiedAtCheck_)
        drawing_->modified = false;  // a mark without a change
    modifiedAtCheck_ = drawing_->modified;
    return pushed;
}

bool Tpmtfm::PushUndoSnapshot()
{
    return CheckContent();
}

void Tpmtfm::Autosave()
{
    if (!owner_)
        return;
    TAutoSaveGate* gate = owner_->AutoSaveGate();
    TAutoSaver* saver = owner_->AutoSaver();
    const TDrawingSnapshot* snapshot = undoRing_.Current();
    // Any of the three may be absent: an owner without automatic saving, or a history that is
    // still empty.
    if (!gate || !saver || !snapshot)
        return;
    // The snapshot's own bytes: the window's drawing keeps its path and marks.
    saver->WriteIfDue(*gate, [snapshot](const QString& path) { return snapshot->WriteFile(path); });
}

bool Tpmtfm::UndoStep()
{
    return HistoryStep(true);
}

bool Tpmtfm::HistoryStep(bool back)
{
    if (!drawing_)
        return false;
    // An edit not yet in the history becomes a snapshot first. Undo then steps back over that edit
    // alone, instead of losing it together with the step before.
    CheckContent();
    const bool moved = back ? undoRing_.Undo(drawing_) : undoRing_.Redo(drawing_);
    if (moved) {
        // The step may have put another drawing in place, and the tool may still point into the
        // old one.
        if (owner_)
            owner_->RenewCurrentTool();
        modifiedAtCheck_ = drawing_->modified;
    }
    // Forces a render, since the back buffer shows the state before the step. Repaint is called
    // directly because, after rendering, it puts the crosshair back.
    backBufferFresh_ = false;
    Repaint();
    return moved;
}

bool Tpmtfm::RedoStep()
{
    return HistoryStep(false);
}

void Tpmtfm::MarkDrawingSaved()
{
    if (!drawing_)
        return;
    // The saved mark goes on the ring's current snapshot, so that one has to match the drawing as
    // it stands now.
    CheckContent();
    undoRing_.MarkSaved();
    modifiedAtCheck_ = drawing_->modified;
}

void Tpmtfm::AfterCommand()
{
    if (!drawing_)
        return;
    // A command that changed nothing leaves the tool as it is, in whatever step it was.
    if (CheckContent() && owner_)
        owner_->RenewCurrentTool();
    RenderAndRepaint();
}

void Tpmtfm::CurrentToolGone()
{
    // Copied before the statics are cleared, so that the window can still be wiped. With both
    // null, the next event in any window counts as the tool's first and causes no renewal.
    Tpmtfm* window = s_toolWindow;
    s_toolWindow = nullptr;
    s_toolFed = nullptr;
    if (window)
        window->WipeToolGraphics();
}

void Tpmtfm::ReleaseDocument()
{
    drawing_.reset();
    undoRing_.Clear();
    // The tool may keep pointers into the drawing that is now gone, so it must not stay current.
    if (owner_)
        owner_->DropCurrentTool();
    backBuffer_.reset();
    if (s_toolWindow == this) {
        s_toolWindow = nullptr;
        s_toolFed = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Closing

void Tpmtfm::ReportSaveFailure(const QString& path)
{
    platform::ShowWarning(QStringLiteral("不能保存此文件!\n") + QDir::toNativeSeparators(path));
}

// Returns 1 when the file was written and a negative value on failure. 0 means the caller has to
// ask for a path: there is no drawing, or the path is one of the auto saver's own files, which
// does not serve as the document's file.
int Tpmtfm::SaveUnderItsPath()
{
    if (!drawing_)
        return 0;
    TAutoSaver* saver = owner_ ? owner_->AutoSaver() : nullptr;
    if (saver && saver->Holds(documentPath_))
        return 0;
    return drawing_->Save(documentPath_);
}

void Tpmtfm::FormCloseQuery(bool& canClose)
{
    // Refused unless a branch below agrees: Cancel, an empty file name and a failed save all leave
    // the window open.
    canClose = false;
    if (!drawing_) {
        canClose = true;
        return;
    }
    platform::MessageRequest question;
    question.caption = QStringLiteral("退出");
    question.text = QStringLiteral("是否保存") + windowTitle() + QStringLiteral("?");
    question.icon = platform::MessageIcon::Question;
    question.buttons = platform::MessageButtons::YesNoCancel;
    const platform::MessageResult answer = platform::ShowMessage(question);
    if (answer == platform::MessageResult::Yes) {
        // Changes not yet snapshotted belong to what is saved.
        CheckContent();
        const int written = SaveUnderItsPath();
        if (written == 1) {
            canClose = true;
        } else if (written < 0) {
            ReportSaveFailure(documentPath_);
        } else {
            // Without an owner there is nobody to ask, so the name stays empty and the window
            // stays open.
            const QString name = owner_ ? owner_->AskSavePath(documentPath_) : QString();
            if (!name.isEmpty()) {
                if (owner_->SaveDrawingAs(*drawing_, name)) {
                    SetDocumentPath(name);
                    canClose = true;
                } else {
                    ReportSaveFailure(name);
                }
            }
        }
        if (canClose) {
            undoRing_.MarkSaved();
            modifiedAtCheck_ = drawing_->modified;
        }
    } else if (answer == platform::MessageResult::No) {
        canClose = true;
    }
    Repaint();
}

void Tpmtfm::closeEvent(QCloseEvent* event)
{
    // The agreement is used up by this one attempt, so a later close asks the user again.
    bool canClose = std::exchange(closeAgreed_, false);
    if (!canClose)
        FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // The drawing, history and back buffer go now, as the widget itself may live on after it is
    // closed.
    ReleaseDocument();
    event->accept();
}

// ---------------------------------------------------------------------------
// Pop-up menu

void Tpmtfm::BuildPopupMenu()
{
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("pmtfmpopup"));

    // Adds one item and connects it. The object name matters, because pmtfmpopupPopup finds the
    // item by it. With contentRule the command is followed by AfterCommand, which snapshots and
    // renders.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, const char* shortcut,
                      std::function<void()> run, bool contentRule = true) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            action->setShortcutVisibleInContextMenu(true);
        }
        connect(action, &QAction::triggered, this, [this, contentRule, run = std::move(run)] {
            if (!drawing_)
                return;
            // Commands may open dialogs; inside a scope, resizes and pointer events that arrive
            // meanwhile do not get in between.
            const TEventScope scope(*this);
            run();
            if (contentRule)
                AfterCommand();
        });
        return action;
    };
    // Makes the action for a command the owner carries out. The owner is asked when the item is
    // run, not when the menu is built, so commands may become available later.
    auto ownerCommand = [this](TPopupCommand command) {
        return [this, command] {
            if (owner_ && owner_->HasPopupCommand(command))
                owner_->RunPopupCommand(command, *this);
        };
    };

    add(popup_, "Copy1", QStringLiteral("复制"), "Ctrl+C", ownerCommand(TPopupCommand::Copy));
    // Needs no check of the drawing, since the connection above returns without one.
    add(popup_, "popmCopybmpToClip", QStringLiteral("复制为图片"), nullptr,
        [this] { drawing_->CopyPictureToClipboard(); });
    add(popup_, "N1", QStringLiteral("剪切"), "Ctrl+X", ownerCommand(TPopupCommand::Cut));
    add(popup_, "N2", QStringLiteral("粘贴"), "Ctrl+V", ownerCommand(TPopupCommand::Paste));
    add(popup_, "N3", QStringLiteral("删除"), "Ctrl+Del", ownerCommand(TPopupCommand::Delete));
    add(popup_, "N4", QStringLiteral("全选"), "Ctrl+A", ownerCommand(TPopupCommand::SelectAll));

    QMenu* transform = popup_->addMenu(QStringLiteral("平移、旋转、缩放"));
    transform->menuAction()->setObjectName(QStringLiteral("mniMovecopy"));
    transform->setObjectName(QStringLiteral("mniMovecopyMenu"));
    add(transform, "N5", QStringLiteral("平移复制"), nullptr, [this] {
        // A temporary select tool: never current, no snapshot of its own.
        CMove temporary;
        TDrawMode mode = ViewMode(DrawXorHighlight);
        temporary.TranslateCopy(drawing_.get(), mode);
    });
    add(transform, "N9", QStringLiteral("旋转图元"), nullptr, [this] {
        CRotate temporary;
        TDrawMode mode = ViewMode(DrawXorHighlight);
        temporary.RotateCopies(drawing_.get(), mode);
    });
    add(transform, "N7", QStringLiteral("缩放图元"), nullptr, [this] {
        CZoomOut temporary;
        TDrawMode mode = ViewMode(DrawXorHighlight);
        temporary.ScaleSelection(drawing_.get(), mode);
    });

    QMenu* grouping = popup_->addMenu(QStringLiteral("组合与合成"));
    grouping->menuAction()->setObjectName(QStringLiteral("N6"));
    grouping->setObjectName(QStringLiteral("N6Menu"));
    add(grouping, "popmzuhe", QStringLiteral("组合"), nullptr, ownerCommand(TPopupCommand::Group));
    add(grouping, "popmcancelzuhe", QStringLiteral("取消组合"), nullptr, ownerCommand(TPopupCommand::Ungroup));
    add(grouping, "popmHecheng", QStringLiteral("合成"), nullptr, ownerCommand(TPopupCommand::Combine));
    add(grouping, "popnFenjie", QStringLiteral("分解"), nullptr, ownerCommand(TPopupCommand::Explode));

    add(popup_, "popsavetuku", QStringLiteral("存为图块"), nullptr, ownerCommand(TPopupCommand::SaveAsBlock));
    add(popup_, "mniSavecusbrush", QStringLiteral("存为填充样式"), nullptr,
        ownerCommand(TPopupCommand::SaveAsBrush));
    add(popup_, "popentiyilist", QStringLiteral("图元与图层"), nullptr,
        ownerCommand(TPopupCommand::EntitiesAndLayers));
    // Goes without the content rule because the handler calls AfterCommand itself, and only once
    // the properties have been shown.
    add(popup_, "EntityShuxingpopm", QStringLiteral("属性"), nullptr, [this] { EntityShuxingpopmClick(); }, false);

    // Refreshes the items' state whenever the menu is about to open.
    connect(popup_, &QMenu::aboutToShow, this, [this] { pmtfmpopupPopup(); });
}

void Tpmtfm::pmtfmpopupPopup()
{
    // The search covers the submenus too, as they are children of the pop-up. The result is used
    // unchecked, so renaming an item means changing its name in BuildPopupMenu and here.
    auto action = [this](const char* name) { return popup_->findChild<QAction*>(QString::fromLatin1(name)); };
    auto available = [this](TPopupCommand command) { return owner_ && owner_->HasPopupCommand(command); };

    // Items whose commands are not there yet stay visible but disabled.
    const std::pair<const char*, TPopupCommand> ownerItems[] = {
        {"Copy1", TPopupCommand::Copy},
        {"N1", TPopupCommand::Cut},
        {"N2", TPopupCommand::Paste},
        {"N3", TPopupCommand::Delete},
        {"N4", TPopupCommand::SelectAll},
        {"popsavetuku", TPopupCommand::SaveAsBlock},
        {"mniSavecusbrush", TPopupCommand::SaveAsBrush},
        {"popentiyilist", TPopupCommand::EntitiesAndLayers},
    };
    for (const auto& [name, command] : ownerItems)
        action(name)->setEnabled(available(command));

    const int selected = drawing_ ? drawing_->GetSelectedCount() : 0;
    // Grouping and combining take at least two entities; a single one leaves both items disabled.
    action("popmzuhe")->setEnabled(selected > 1 && available(TPopupCommand::Group));
    action("popmHecheng")->setEnabled(selected > 1 && available(TPopupCommand::Combine));
    bool ungroup = false;
    bool explode = false;
    if (drawing_) {
        for (const CEntity* entity : drawing_->Selection()) {
            // One group in the selection is enough to offer ungrouping, whatever else is selected.
            const int code = entity->ClassTypeCode();
            if (code == kGroupTypeCode) {
                ungroup = true;
                break;
            }
            if (code == kMixedPolylineTypeCode)
                explode = true;
        }
    }
    action("popmcancelzuhe")->setEnabled(ungroup && available(TPopupCommand::Ungroup));
    action("popnFenjie")->setEnabled(explode && available(TPopupCommand::Explode));
}

void Tpmtfm::EntityShuxingpopmClick()
{
    // Properties are shown only while the select button is down; otherwise the click does nothing.
    if (!drawing_ || !owner_ || !owner_->SelectButtonDown())
        return;
    if (drawing_->GetSelectedCount() == 0) {
        Tpmtgra::WarnNothingSelected();
        return;
    }
    TEntityList selection = drawing_->GetSelection();
    CCommand::ShowEntityProperties(selection);
    // Stands in for the content rule this item was added without: it snapshots any change and
    // renders the result.
    AfterCommand();
}
