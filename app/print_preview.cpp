/*
 * Shows the drawing as a page on grey in a scrollable view, and lets the user zoom that view or
 * change the print scale. The page size in screen pixels sizes the paint box, RenderPage makes the
 * page image, and ComposePreview puts the origin in the middle of the box and asks for a repaint,
 * which PaintView carries out. zoomFactor_ counts page pixels per view pixel, so a larger factor
 * shows a smaller page. Zooming the view reuses the page image, while a new print scale renders it
 * again. The box must be resized before ComposePreview, which reads its size.
 */
#include "app/print_preview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/document_window.h"
#include "app/main_window.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "geometry/draw_mode.h"
#include "support/canvas_text.h"

namespace {

const QColor kGrey(0x80, 0x80, 0x80);

// Whole pixels of a view size, kept to the view's bounds.
int ViewSide(double v)
{
    // Converting NaN or an out-of-range double to int is undefined, so both are ruled out before
    // the cast. 0.4 gives 1 and 793.7 gives 793.
    if (!std::isfinite(v) || v < 1.0)
        return 1;
    return int(std::min(v, double(Tpreviewfm::kMaxViewSide)));
}

}  // namespace

// The paint box: as large as the view, painting the exposed part.
class TPreviewBox : public QWidget {
public:
    explicit TPreviewBox(Tpreviewfm& preview) : preview_(preview)
    {
        setObjectName(QStringLiteral("paintbox"));
        // Without tracking, moves arrive only while a button is held, and hovering would not give
        // the scroll box the focus.
        setMouseTracking(true);
        // Qt no longer clears the background, so PaintView has to cover the whole exposed area
        // itself; its grey fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        preview_.PaintView(painter, event->rect());
    }
    void mouseMoveEvent(QMouseEvent*) override
    {
        // The wheel goes to the scroll box, as after the form's activation.
        preview_.scbox_->setFocus();
    }

private:
    Tpreviewfm& preview_;
};

// The drawing is not owned and may be null; no page is then rendered and the view stays grey.
Tpreviewfm::Tpreviewfm(Tmainfm& main, Tpmtgra* drawing, QWidget* parent)
    : QDialog(parent ? parent : &main), main_(main), drawing_(drawing)
{
    setObjectName(QStringLiteral("previewfm"));
    setWindowTitle(QStringLiteral("预览"));
    // Without a window manager a maximise request does nothing: fill the
    // screen as well.
    if (QScreen* screen = main.screen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("pnltop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 4);
    // The buttons take neither focus nor the Enter key, which leaves the focus with the scroll
    // box. The member pointer is captured by value because the parameter is gone by the time of a
    // click. A null click leaves the connecting to the caller.
    auto addButton = [&](const char* name, const QString& caption, void (Tpreviewfm::*click)()) {
        auto* button = new QPushButton(caption, top);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        if (click)
            connect(button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        topLayout->addWidget(button);
        return button;
    };
    addButton("zoominbut", QStringLiteral("缩小打印"), &Tpreviewfm::zoominbutClick);
    addButton("zoomoutbut", QStringLiteral("放大打印"), &Tpreviewfm::zoomoutbutClick);
    tuxingsetbut_ = addButton("tuxingsetbut", QStringLiteral("总图设置"), &Tpreviewfm::tuxingsetbutClick);
    tuxingsetbut_->setEnabled(false);
    addButton("btnprint", QStringLiteral("打印"), &Tpreviewfm::btnprintClick);
    QPushButton* quit = addButton("quitbut", QStringLiteral("退出"), nullptr);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    addButton("fullpagebut", QStringLiteral("整页"), &Tpreviewfm::fullpagebutClick);
    addButton("zoominshowbut", QStringLiteral("放大"), &Tpreviewfm::zoominshowbutClick);
    addButton("zoomoutshowbut", QStringLiteral("缩小"), &Tpreviewfm::zoomoutshowbutClick);
    topLayout->addStretch(1);
    layout->addWidget(top);

    scbox_ = new QScrollArea;
    scbox_->setObjectName(QStringLiteral("scbox"));
    scbox_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette grey = scbox_->palette();
    grey.setColor(QPalette::Window, kGrey);
    grey.setColor(QPalette::Dark, kGrey);
    scbox_->setPalette(grey);
    scbox_->setBackgroundRole(QPalette::Dark);
    scbox_->setFocusPolicy(Qt::StrongFocus);
    paintbox_ = new TPreviewBox(*this);
    scbox_->setWidget(paintbox_);
    // SizePreviewCanvas sets the size of the box; a resizable widget would be stretched by the
    // scroll area instead.
    scbox_->setWidgetResizable(false);
    scbox_->viewport()->installEventFilter(this);
    scbox_->installEventFilter(this);
    layout->addWidget(scbox_, 1);

    ComputePageSize();
    RenderPage();
    SizePreviewCanvas();
}

Tpreviewfm::~Tpreviewfm() = default;

// The settings button works only while there is a runner; an empty one disables it again.
void Tpreviewfm::SetSettingsRunner(SettingsRunner runner)
{
    settings_ = std::move(runner);
    tuxingsetbut_->setEnabled(bool(settings_));
}

QWidget* Tpreviewfm::PaintBox() const
{
    return paintbox_;
}

// Null when no button has that object name.
QPushButton* Tpreviewfm::Button(const char* name) const
{
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

// Asked afresh on each call, so a paper changed in the settings is picked up. Without a drawing
// the size is 0 x 0.
QSizeF Tpreviewfm::PageSizeMm() const
{
    // What printing will give: the drawing's paper and orientation on the
    // printer, whatever paper another window or dialog left it on.
    double w = 0, h = 0;
    if (drawing_)
        main_.Printer().PaperSizeForSettingsMm(drawing_->GetPrintDevMode(), w, h);
    return QSizeF(w, h);
}

double Tpreviewfm::PageWidthMm() const
{
    return PageSizeMm().width();
}

double Tpreviewfm::PageHeightMm() const
{
    return PageSizeMm().height();
}

void Tpreviewfm::ComputePageSize()
{
    // Screen pixels, as the page image is made.
    const QSizeF page = PageSizeMm();
    // If a screen inch had 96 pixels, a width of 210 mm would be 793.7 pixels and be kept as 793.
    pageWidthPx_ = ViewSide(std::trunc(support::MmToScreenPixels(page.width())));
    pageHeightPx_ = ViewSide(std::trunc(support::MmToScreenPixels(page.height())));
}

void Tpreviewfm::RenderPage()
{
    if (!drawing_)
        return;
    // A size the bitmap cannot take has been reported; the previous image stays.
    const QSizeF size = PageSizeMm();
    QImage page = drawing_->RenderPreviewBitmap(size.width(), size.height());
    if (page.isNull())
        return;
    pageBitmap_ = std::move(page);
    // Counts successful renders only; PaintView compares it to learn whether its shrunken copy is
    // out of date.
    ++renderCount_;
}

// The view is never smaller than the scroll box less the margin, so a small page has grey around
// it. A larger page makes the box outgrow the area and scroll.
QSize Tpreviewfm::ViewSize() const
{
    const QSize box = scbox_->size();
    const int w = std::max(ViewSide(std::trunc(pageWidthPx_ / zoomFactor_)), box.width() - kFitMargin);
    const int h = std::max(ViewSide(std::trunc(pageHeightPx_ / zoomFactor_)), box.height() - kFitMargin);
    return QSize(std::max(w, 1), std::max(h, 1));
}

void Tpreviewfm::SizePreviewCanvas()
{
    paintbox_->resize(ViewSize());
}

// Page coordinates start in the middle of the page with y upwards, while view y runs downwards,
// hence the minus. With factor 2 and origin 500,400 the page point 100,50 lands on 550,375.
QPoint Tpreviewfm::PageToView(double px, double py) const
{
    return QPoint(TruncateToDevice(px / zoomFactor_ + originX_), TruncateToDevice(originY_ - py / zoomFactor_));
}

// Integer halves keep the page even about the origin: a bitmap 793 wide runs from -396 to 396,
// which is 792 view pixels at factor 1. The size is passed explicitly because a QRect made from
// two corners would include the second one and be a pixel larger each way.
QRect Tpreviewfm::PageRectInView() const
{
    const int pw = pageBitmap_.width() / 2;
    const int ph = pageBitmap_.height() / 2;
    const QPoint topLeft = PageToView(-pw, ph);
    const QPoint bottomRight = PageToView(pw, -ph);
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

void Tpreviewfm::ComposePreview()
{
    const QSize view = paintbox_->size();
    originX_ = view.width() / 2.0;
    originY_ = view.height() / 2.0;
    ++composeCount_;
    // Only schedules the painting; the paint event comes later.
    paintbox_->update();
}

void Tpreviewfm::PaintView(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, kGrey);
    if (pageBitmap_.isNull())
        return;
    const QRect page = PageRectInView();
    if (page.isEmpty() || !page.intersects(area))
        return;
    painter.save();
    painter.setClipRect(area);
    if (page.width() < pageBitmap_.width() || page.height() < pageBitmap_.height()) {
        // Shrunk by averaging every page pixel into the view pixel it falls
        // in, so one-pixel lines stay as grey instead of dropping out.
        if (shrunk_.size() != page.size() || shrunkFrom_ != renderCount_) {
            // Smooth scaling of a whole page is slow, so the result is kept for scrolling and
            // partial repaints. The size alone is not enough as a key: a new print scale changes
            // the image but not its size.
            shrunk_ = pageBitmap_.scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            shrunkFrom_ = renderCount_;
        }
        painter.drawImage(page.topLeft(), shrunk_);
    } else {
        // When enlarged, the page is stretched while drawing and clipped to the exposed area, so
        // no huge scaled copy is held.
        painter.drawImage(page, pageBitmap_);
    }
    painter.restore();
}

// Paints the whole box off screen by the same path as the paint event, with the origin set by the
// last ComposePreview.
QImage Tpreviewfm::ViewImage() const
{
    QImage image(paintbox_->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintView(painter, image.rect());
    return image;
}

// Writes to the drawing itself, so the new scale outlasts the preview. The view zoom stays as it
// is.
void Tpreviewfm::ChangePrintScale(double factor)
{
    if (!drawing_)
        return;
    // From the scale in use: a stored 0 would otherwise stay 0.
    drawing_->settings.drawingScale = drawing_->settings.ScaleInUse() * factor;
    drawing_->SetModified(true);
    changed_ = true;
    RenderPage();
    ComposePreview();
}

void Tpreviewfm::zoominbutClick()
{
    // Raises the scale number: 100 becomes about 105.26, and the opposite button multiplies by
    // 0.95, which leads back to 100.
    ChangePrintScale(10.0 / 9.5);
}

void Tpreviewfm::zoomoutbutClick()
{
    ChangePrintScale(9.5 / 10.0);
}

void Tpreviewfm::tuxingsetbutClick()
{
    if (!settings_ || !drawing_)
        return;
    if (settings_(*drawing_))
        changed_ = true;
    // Done even when the runner returns false; the page is measured, fitted and rendered anew in
    // either case.
    ComputePageSize();
    fullpagebutClick();
}

void Tpreviewfm::btnprintClick()
{
    if (Tpmtfm* window = main_.ActiveDocument())
        window->RenderBackBuffer();
    // Prints the active document's drawing, not drawing_, so the preview matches the paper only
    // while both are the same.
    main_.PrintActiveDrawing();
}

// The larger ratio wins so that both sides fit: a page of 793 x 1122 in a room of 1000 x 600 gives
// 0.793 and 1.87, and at 1.87 it shows as about 424 x 600. Only the factor changes here; the
// caller resizes and repaints.
void Tpreviewfm::FitPage()
{
    const QSize box = scbox_->size();
    const int w = box.width() - kFitMargin;
    const int h = box.height() - kFitMargin;
    // No room for the page: the factor stays.
    if (w > 0 && h > 0)
        zoomFactor_ = std::max(double(pageWidthPx_) / w, double(pageHeightPx_) / h);
    // Set even when there was no room, so the next resize tries again.
    fitted_ = true;
}

void Tpreviewfm::fullpagebutClick()
{
    FitPage();
    SizePreviewCanvas();
    RenderPage();
    ComposePreview();
}

// With a step of 0.25 and a floor of 0.5, for example, a factor of 0.6 would go to 0.5, while a
// fit at 0.3 would stay at 0.3.
void Tpreviewfm::zoominshowbutClick()
{
    // The floor holds before the step is shown, and every press redraws; a
    // fit below the floor (a small page) is not pulled back out by 放大.
    zoomFactor_ = std::min(zoomFactor_, std::max(zoomFactor_ - kZoomStep, kMinZoomFactor));
    fitted_ = false;
    SizePreviewCanvas();
    ComposePreview();
}

// There is no upper limit; once the page shrinks to an empty rectangle, PaintView leaves just the
// grey.
void Tpreviewfm::zoomoutshowbutClick()
{
    zoomFactor_ += kZoomStep;
    fitted_ = false;
    SizePreviewCanvas();
    ComposePreview();
}

// The first fit waits for the show, when the layout has sized the scroll box. Later shows keep the
// user's zoom.
void Tpreviewfm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        fullpagebutClick();
        scbox_->setFocus();
    }
}

void Tpreviewfm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The whole page stays in view until the user zooms (the window
    // manager may maximise the window after it was shown).
    if (fitted_)
        FitPage();
    // Needed after a manual zoom too, since ViewSize depends on the scroll box as well as on the
    // factor.
    SizePreviewCanvas();
    ComposePreview();
}

// The wheel zooms instead of scrolling: one step per event, whatever the angle. Purely sideways
// turns are swallowed without effect.
bool Tpreviewfm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == scbox_ || watched == scbox_->viewport()) && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int dy = wheel->angleDelta().y();
        if (dy > 0)
            zoominshowbutClick();
        else if (dy < 0)
            zoomoutshowbutClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
