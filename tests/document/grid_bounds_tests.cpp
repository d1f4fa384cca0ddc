// The grid draws only the lines inside the canvas clip box, with the pixels
// of a grid drawn line by line over the whole page.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

#include "document/drawing.h"
#include "platform/canvas.h"

namespace {

constexpr QRgb kWhitePixel = 0xFFFFFFFF;

// An image canvas that counts its lines.
class CountingCanvas : public platform::ImageCanvas {
public:
    using ImageCanvas::ImageCanvas;
    void LineTo(int x, int y) override
    {
        ++lines;
        ImageCanvas::LineTo(x, y);
    }
    long lines = 0;
};

QPoint Corner(const TDrawMode& mode, double x, double y)
{
    mode.DocToDevice(x, y);
    return QPoint(TruncateToDevice(x), TruncateToDevice(y));
}

// The grid as it was drawn before: every line of the page, one per step.
void WholePageGrid(const Tpmtgra& d, const TDrawMode& mode)
{
    platform::Canvas& canvas = *mode.canvas;
    platform::Pen pen;
    pen.color = platform::TColor(d.settings.gridColor);
    const int low = d.settings.gridPenStyle & 0xFF;
    pen.style = low <= 6 ? static_cast<platform::PenStyle>(low) : platform::PenStyle::Solid;
    pen.width = 1;
    canvas.SetPen(pen);
    const double w = d.pageWidth, h = d.pageHeight;
    for (long k = 0;; ++k) {
        const double x = double(k) * d.settings.gridX;
        if (!(x < w))
            break;
        const QPoint a = Corner(mode, x - w / 2, h / 2), b = Corner(mode, x - w / 2, -h / 2);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
    }
    for (long k = 0;; ++k) {
        const double y = double(k) * d.settings.gridY;
        if (!(y < h))
            break;
        const QPoint a = Corner(mode, -w / 2, h / 2 - y), b = Corner(mode, w / 2, h / 2 - y);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
    }
}

// Device pixels per sheet millimetre 1 / scale, the sheet centre at (ox, oy).
TDrawMode ViewMode(platform::Canvas* canvas, double scale, double ox, double oy)
{
    TDrawMode mode;
    mode.Init(canvas, DrawNormal, scale, 1.0, ox, oy, 0.0, 0.0);
    mode.mmPerInch = 96.0;
    return mode;
}

}  // namespace

TEST(GridBounds, SmallViewsAndClipBoxesShowThePixelsOfTheWholePageGrid)
{
    struct Case {
        double gridX, gridY;
        std::int32_t style;
        double scale;
    };
    const Case cases[] = {
        {10, 10, 0, 1.0},     {7.3, 3.1, 1, 1.0},   {10, 5, 2, 0.37},  {2.5, 4, 0x100, 3.3},
        {0.3, 0.7, 0, 1.0},   {0.05, 0.9, 1, 1.0},  {1, 1, 0, 2.0},    {0.6, 0.45, 0, 1.0},
    };
    constexpr int W = 320, H = 230;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridX << " x " << c.gridY << " style " << c.style << " scale "
                                        << c.scale);
        Tpmtgra drawing;
        drawing.settings.gridX = c.gridX;
        drawing.settings.gridY = c.gridY;
        drawing.settings.gridPenStyle = c.style;
        drawing.settings.gridColor = 0x0000FF;

        platform::ImageCanvas reference(W, H);
        WholePageGrid(drawing, ViewMode(&reference, c.scale, W / 2.0, H / 2.0));
        const QImage whole = reference.Image().copy();
        ASSERT_GT(whole.size().width(), 0);

        platform::ImageCanvas full(W, H);
        TDrawMode fullMode = ViewMode(&full, c.scale, W / 2.0, H / 2.0);
        drawing.DrawGrid(fullMode);
        EXPECT_EQ(full.Image(), whole);

        // Small views onto parts of the page, edges included.
        for (const QRect window : {QRect(0, 0, 50, 40), QRect(131, 77, 61, 43), QRect(W - 37, H - 29, 37, 29)}) {
            SCOPED_TRACE(testing::Message() << "window at " << window.x() << ", " << window.y());
            platform::ImageCanvas small(window.width(), window.height());
            TDrawMode smallMode = ViewMode(&small, c.scale, W / 2.0 - window.x(), H / 2.0 - window.y());
            drawing.DrawGrid(smallMode);
            platform::ImageCanvas smallReference(window.width(), window.height());
            WholePageGrid(drawing, ViewMode(&smallReference, c.scale, W / 2.0 - window.x(), H / 2.0 - window.y()));
            EXPECT_EQ(small.Image(), smallReference.Image());
            // Qt starts a dash pattern where a line enters the device, so
            // only solid lines look the same on a smaller device.
            if ((c.style & 0xFF) == 0) {
                EXPECT_EQ(small.Image(), whole.copy(window));
            }

            platform::ImageCanvas clipped(W, H);
            clipped.SetClipRect(window);
            TDrawMode clippedMode = ViewMode(&clipped, c.scale, W / 2.0, H / 2.0);
            drawing.DrawGrid(clippedMode);
            EXPECT_EQ(clipped.Image().copy(window), whole.copy(window));
        }
    }
}

// A damaged page height of 3.3e11 mm, or a step far below a pixel, asked
// for billions of lines and hung the editor. The work now follows the view.
TEST(GridBounds, LineCountFollowsTheViewNotThePageOrTheStep)
{
    struct Case {
        const char* what;
        double pageWidth, pageHeight, gridX, gridY, scale;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"page height 3.3e11", 297, 3.3e11, 10, 10, 1.0},
        {"page width 3.3e11", 3.3e11, 210, 10, 10, 1.0},
        {"both huge, zoomed in", 1e300, 1e300, 5, 5, 0.01},
        {"step far below a pixel", 297, 210, 1e-9, 1e-12, 1.0},
        {"tiny step on a huge page", 1e15, 1e15, 1e-300, 1e-300, 1e-6},
        {"infinite page", inf, inf, 10, 10, 1.0},
        {"zoomed far out", 1e12, 1e12, 1, 1, 1e9},
    };
    constexpr int W = 200, H = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tpmtgra drawing;
        drawing.pageWidth = c.pageWidth;
        drawing.pageHeight = c.pageHeight;
        drawing.settings.gridX = c.gridX;
        drawing.settings.gridY = c.gridY;
        drawing.settings.gridPenStyle = 0;
        CountingCanvas canvas(W, H);
        TDrawMode mode = ViewMode(&canvas, c.scale, W / 2.0, H / 2.0);
        drawing.DrawGrid(mode);
        EXPECT_LE(canvas.lines, 4 * (W + H) + 32);
    }

    // A dense grid inks every pixel line the page covers, nothing more.
    Tpmtgra drawing;
    drawing.settings.gridX = drawing.settings.gridY = 1e-9;
    drawing.settings.gridPenStyle = 0;
    drawing.settings.gridColor = 0x0000FF;
    drawing.pageWidth = 100;
    drawing.pageHeight = 60;
    CountingCanvas canvas(W, H);
    TDrawMode mode = ViewMode(&canvas, 1.0, W / 2.0, H / 2.0);
    drawing.DrawGrid(mode);
    const QImage& image = canvas.Image();
    EXPECT_EQ(image.pixel(W / 2, H / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(W / 2 - 50, H / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(W / 2 - 51, H / 2), kWhitePixel);
    EXPECT_EQ(image.pixel(W / 2 + 50, H / 2), kWhitePixel);
}
