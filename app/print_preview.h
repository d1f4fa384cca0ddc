// "预览": the page that printing gives (the drawing's paper and orientation
// on the printer) as a white image with the drawing's entities, frame and
// tables, on grey, at an adjustable zoom. It works on the drawing
// itself: the print-scale buttons and the settings change it.
//
// The composed view is painted straight from the page image, clipped to
// what is exposed, so a large paper at a close zoom never needs a view
// bitmap of its whole size.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSizeF>

#include <functional>

class QPushButton;
class QScrollArea;
class Tmainfm;
class Tpmtgra;
class TPreviewBox;

class Tpreviewfm : public QDialog {
    Q_OBJECT

public:
    // Page pixels per view pixel: the closest view the zoom steps reach
    // (a fit may be closer), and one step.
    static constexpr double kMinZoomFactor = 0.5;
    static constexpr double kZoomStep = 0.05;
    // The scroll box less this margin is what "整页" fits the page into.
    static constexpr int kFitMargin = 48;
    // Largest side of the view, in pixels.
    static constexpr int kMaxViewSide = 1 << 20;

    // The drawing settings dialog on the drawing; true when it confirmed.
    using SettingsRunner = std::function<bool(Tpmtgra&)>;

    Tpreviewfm(Tmainfm& main, Tpmtgra* drawing, QWidget* parent = nullptr);
    ~Tpreviewfm() override;

    // The "总图设置" button stays disabled while no runner is set.
    void SetSettingsRunner(SettingsRunner runner);

    // The printer's printable page for the drawing's page settings, as
    // printing applies them (the paper table without a printer), in
    // millimetres and screen pixels. The printer is left as it was.
    QSizeF PageSizeMm() const;
    double PageWidthMm() const;
    double PageHeightMm() const;
    int PageWidthPx() const { return pageWidthPx_; }
    int PageHeightPx() const { return pageHeightPx_; }

    double ZoomFactor() const { return zoomFactor_; }
    // For tests and the wheel: sets the factor as the buttons would leave it
    // (no redraw).
    void SetZoomFactor(double factor)
    {
        zoomFactor_ = factor;
        fitted_ = false;
    }
    // Whether the page is fitted to the window: after "整页" until a zoom
    // step; a resize fits it again meanwhile.
    bool Fitted() const { return fitted_; }
    // Whether the drawing was changed from here (print scale, settings).
    bool ChangedDrawing() const { return changed_; }
    // Times the view was composed and the page rendered.
    int ComposeCount() const { return composeCount_; }
    int RenderCount() const { return renderCount_; }
    const QImage& PageBitmap() const { return pageBitmap_; }

    // Sizes the view to the page at the zoom, never smaller than the scroll
    // box less the margin.
    void SizePreviewCanvas();
    // Centres the page in the view and repaints.
    void ComposePreview();
    // A point of the page (page pixels about its centre, y up) in the view.
    QPoint PageToView(double px, double py) const;
    // The page rectangle in view pixels.
    QRect PageRectInView() const;
    // The view as shown (grey with the page), for tests and grabs.
    QImage ViewImage() const;

    // Buttons.
    void zoominbutClick();      // 缩小打印
    void zoomoutbutClick();     // 放大打印
    void tuxingsetbutClick();   // 总图设置
    void btnprintClick();       // 打印
    void fullpagebutClick();    // 整页
    void zoominshowbutClick();  // 放大
    void zoomoutshowbutClick(); // 缩小

    QScrollArea* ScrollBox() const { return scbox_; }
    QWidget* PaintBox() const;
    QPushButton* Button(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPreviewBox;
    void ComputePageSize();
    void RenderPage();
    void ChangePrintScale(double factor);
    void FitPage();
    void PaintView(QPainter& painter, const QRect& area) const;
    QSize ViewSize() const;

    Tmainfm& main_;
    Tpmtgra* drawing_;
    SettingsRunner settings_;
    QImage pageBitmap_;
    double originX_ = 0.0;
    double originY_ = 0.0;
    int pageWidthPx_ = 0;
    int pageHeightPx_ = 0;
    double zoomFactor_ = 1.0;
    bool changed_ = false;
    bool activated_ = false;
    bool fitted_ = false;
    // The page image shrunk to the view, and the render it was made from.
    mutable QImage shrunk_;
    mutable int shrunkFrom_ = -1;
    int composeCount_ = 0;
    int renderCount_ = 0;

    QScrollArea* scbox_ = nullptr;
    TPreviewBox* paintbox_ = nullptr;
    QPushButton* tuxingsetbut_ = nullptr;
};
