// What the canvas hands Qt stays within the sizes Qt's raster engine and
// font code handle: picture shrinks and font pixel sizes.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <limits>
#include <vector>

#include "platform/canvas.h"

using namespace platform;

namespace {

// A paint engine that keeps the source size and the device size of every
// picture it is asked to draw.
class RecordingEngine : public QPaintEngine {
public:
    struct Draw {
        QSizeF source;
        QSizeF device;
    };
    std::vector<Draw> draws;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF& r, const QImage&, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        draws.push_back(Draw{sr.size(), transform_.mapRect(r).size()});
    }
    // Text handed to Qt as text, not as outlines the canvas made.
    void drawTextItem(const QPointF&, const QTextItem&) override { ++textItems; }
    int textItems = 0;

private:
    QTransform transform_;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmWidthMM:
        case PdmHeightMM:
            return 53;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

QImage Filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

Font FontOfHeight(int height)
{
    Font f;
    f.faceName = QStringLiteral("Arial");
    f.height = height;
    return f;
}

}  // namespace

TEST(CanvasLimits, ExtremeShrinksArePreScaledBeforeQtDrawsThem)
{
    // Qt's raster engine reads outside a picture shrunk more than about
    // 20,000:1 in one call; the canvas hands it a few thousand to one at most.
    struct Case {
        const char* what;
        QSize picture;
        QRect dest;
        bool loMetric;
    };
    const Case cases[] = {
        {"a million pixels into twenty", QSize(1048578, 1), QRect(10, 10, 20, 1), false},
        {"tall into one pixel, mirrored", QSize(2, 600000), QRect(10, 50, -1, -1), false},
        {"both ways under a metric mapping", QSize(3000, 3000), QRect(0, 0, 10, -10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice device;
        {
            PainterCanvas canvas(&device, 96, 96);
            if (c.loMetric)
                canvas.SetMapMode(MapMode::LoMetric);
            canvas.StretchDraw(c.dest, Filled(c.picture.width(), c.picture.height(), 0xFFFF0000));
        }
        ASSERT_EQ(device.engine.draws.size(), 1u);
        const RecordingEngine::Draw& d = device.engine.draws.front();
        EXPECT_LE(d.source.width(), 4096 * std::max(1.0, d.device.width()));
        EXPECT_LE(d.source.height(), 4096 * std::max(1.0, d.device.height()));
        EXPECT_GE(d.source.width(), std::min(1.0, d.device.width()));
    }

    // Ordinary draws reach Qt as they are.
    RecordingDevice device;
    {
        PainterCanvas canvas(&device, 96, 96);
        canvas.StretchDraw(QRect(0, 0, 20, 20), Filled(2, 2, 0xFF0000FF));
        canvas.StretchDraw(QRect(0, 0, 1, 1), Filled(1000, 1000, 0xFF0000FF));
    }
    ASSERT_EQ(device.engine.draws.size(), 2u);
    EXPECT_EQ(device.engine.draws[0].source, QSizeF(2, 2));
    EXPECT_EQ(device.engine.draws[1].source, QSizeF(1000, 1000));
}

TEST(CanvasLimits, PreScaledPicturesKeepTheirColoursAndPlace)
{
    ImageCanvas canvas(60, 30);
    QImage stripes(400000, 2, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        const QRgb c = x < stripes.width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        stripes.setPixel(x, 0, c);
        stripes.setPixel(x, 1, c);
    }
    canvas.StretchDraw(QRect(10, 10, 20, 4), stripes);
    EXPECT_EQ(canvas.Image().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.Image().pixel(18, 13), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.Image().pixel(21, 10), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.Image().pixel(29, 13), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.Image().pixel(30, 10), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.Image().pixel(9, 10), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.Image().pixel(15, 14), qRgb(255, 255, 255));

    // Transparency is averaged with its colour.
    ImageCanvas over(10, 10);
    over.StretchDraw(QRect(0, 0, 2, 2), Filled(100000, 100000 / 50000, qRgba(0, 0, 0, 0)));
    EXPECT_EQ(over.Image().pixel(0, 0), qRgb(255, 255, 255));
}

TEST(CanvasLimits, FontPixelSizesStayWhereQtMeasuresThemRight)
{
    struct Case {
        const char* what;
        int height;
        double scale;
        int pixels;
    };
    const Case cases[] = {
        {"ordinary character height", -30, 1.0, 30},
        {"stored height INT_MIN", std::numeric_limits<int>::min(), 1.0, kMaxFontPixels},
        {"stored cell height INT_MAX", std::numeric_limits<int>::max(), 1.0, kMaxFontPixels},
        {"character height beyond the limit", -100000, 1.0, kMaxFontPixels},
        {"ordinary height zoomed a million times", -30, 1e6, kMaxFontPixels},
        {"at the limit", -kMaxFontPixels, 1.0, kMaxFontPixels},
        {"shrunk to nothing", -30, 1e-9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QTransform scale = QTransform::fromScale(c.scale, c.scale);
        const QFont f = ToQFont(FontOfHeight(c.height), &scale);
        EXPECT_EQ(f.pixelSize(), c.pixels);
        const QFontMetricsF metrics(f);
        EXPECT_GT(metrics.ascent(), 0);
        EXPECT_GT(metrics.height(), c.pixels * 0.5);
    }
    // Text in such a font draws and measures without failing.
    ImageCanvas canvas(40, 40);
    canvas.SetFont(FontOfHeight(std::numeric_limits<int>::min()));
    EXPECT_GT(canvas.TextHeight(QStringLiteral("x")), 0);
    canvas.TextOut(0, 0, QStringLiteral("x"));
}

TEST(CanvasLimits, TextUnderAStronglyUnevenScaleIsDrawnAsOutlines)
{
    // Squeezed 30,000 times more in y than in x, a one-pixel font would
    // be a glyph 30,000 pixels wide, which Qt's glyph cache still takes
    // (it measures by the area) and then fails to allocate.
    for (double squeeze : {3e4, 6e4, 1e3}) {
        SCOPED_TRACE(squeeze);
        ImageCanvas canvas(64, 48);
        canvas.SetGraphicsMode(GraphicsMode::Advanced);
        ASSERT_TRUE(canvas.SetWorldTransform(QTransform(1, 0, 0, 1 / squeeze, 0, 0)));
        canvas.SetFont(FontOfHeight(-12));
        canvas.TextOut(0, 0, QStringLiteral("AAAA"));
        canvas.TextOut(-20000, 100000, QStringLiteral("W"));
    }
    // The outlines are drawn: a two-pixel "H" stretched 16,000 times,
    // placed so that its left stem (about 3,000 pixels wide) crosses the
    // picture.
    {
        ImageCanvas canvas(64, 48);
        canvas.SetGraphicsMode(GraphicsMode::Advanced);
        ASSERT_TRUE(canvas.SetWorldTransform(QTransform(1, 0, 0, 1 / 16000.0, 0, 0)));
        canvas.SetBkMode(BackgroundMode::Transparent);
        canvas.SetFont(FontOfHeight(-32000));
        canvas.TextOut(-4000, 10 * 16000, QStringLiteral("H"));
        int ink = 0;
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 48; ++y)
                ink += canvas.Image().pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(ink, 32);
        EXPECT_EQ(canvas.Image().pixel(32, 40), qRgb(255, 255, 255));
    }
    // Turned as well.
    ImageCanvas canvas(64, 48);
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    ASSERT_TRUE(canvas.SetWorldTransform(QTransform(0.7, 0.7, -0.7 / 3e4, 0.7 / 3e4, 10, 10)));
    canvas.SetFont(FontOfHeight(-12));
    canvas.TextOut(0, 0, QStringLiteral("AAAA"));
}

TEST(CanvasLimits, WideFontsUnderAnUnevenScaleAreDrawnAsOutlines)
{
    // A font's own width stretches its glyphs before the transform does: a
    // one-pixel font stretched 40 times, then 400 times by the mapping, is
    // a glyph 16,000 pixels wide that Qt still caches and FreeType refuses
    // to render (Qt then read from a missing bitmap).
    struct Case {
        double sx, sy;
        int width;  // logical font width
        const char16_t* text;
    };
    const Case cases[] = {
        {33.3, 1 / 12.0, 786432, u"T"},       // stretch 4000, frame 400
        {8.3, 1 / 12.0, 786432, u"Text 文字"},  // stretch 4000, frame 100
        {25.0, 1 / 3.0, 600, u"文"},           // 4 px, stretch 4000, frame 75
        {1.0, 1.0 / 12, 120000, u"W"},         // stretch alone, frame 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        for (int escapement : {0, 900, 450}) {
            ImageCanvas canvas(64, 48);
            canvas.SetGraphicsMode(GraphicsMode::Advanced);
            ASSERT_TRUE(canvas.SetWorldTransform(QTransform(c.sx, 0, 0, c.sy, 0, 24)));
            Font f = FontOfHeight(-12);
            f.faceName = QStringLiteral("宋体");
            f.width = c.width;
            f.escapement = escapement;
            canvas.SetFont(f);
            canvas.TextOut(0, 0, QString::fromUtf16(c.text));
            canvas.SetTextAlign(TextAlign::Baseline);
            canvas.TextOut(-1, 100, QString::fromUtf16(c.text));
        }
    }
    // The stretched glyph is inked: a "W" of two pixels, stretched 40 times
    // and then 20 times more, covers the picture's middle row somewhere.
    ImageCanvas canvas(64, 48);
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    ASSERT_TRUE(canvas.SetWorldTransform(QTransform(1, 0, 0, 1 / 20.0, 0, 0)));
    canvas.SetBkMode(BackgroundMode::Transparent);
    Font f = FontOfHeight(-40);
    f.width = 100000;
    canvas.SetFont(f);
    canvas.TextOut(-20, 0, QStringLiteral("W"));
    int ink = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 48; ++y)
            ink += canvas.Image().pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 0);
}

TEST(CanvasLimits, TextAtTheLowestEscapementTurnsAsItsAngleDoes)
{
    // INT_MIN tenths of a degree turn the text by 214748364.8 degrees,
    // 84.8 anticlockwise: as -848 does, never as 848.
    const auto draw = [](int escapement) {
        ImageCanvas canvas(64, 64);
        canvas.SetBkMode(BackgroundMode::Transparent);
        Font f = FontOfHeight(-16);
        f.escapement = escapement;
        canvas.SetFont(f);
        canvas.TextOut(32, 32, QStringLiteral("WWWW"));
        return canvas.Image();
    };
    const QImage lowest = draw(std::numeric_limits<int>::min());
    EXPECT_NE(draw(-848), draw(848));
    EXPECT_EQ(lowest, draw(-848));
}

TEST(CanvasLimits, LargeTurnedTextIsDrawnAsOutlines)
{
    // Qt caches turned glyphs at any size: an 8192-pixel font turned 79
    // degrees asked for a 512 MB glyph cache.
    struct Case {
        int height, escapement;
        bool asText;
    };
    const Case cases[] = {{-16, 787, true}, {-8192, 787, false}, {-1000, 450, false}, {-8192, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(c.escapement);
        RecordingDevice device;
        {
            PainterCanvas canvas(&device, 96, 96);
            Font f = FontOfHeight(c.height);
            f.escapement = c.escapement;
            canvas.SetFont(f);
            canvas.TextOut(10, 10, QStringLiteral("文字 text"));
        }
        EXPECT_EQ(device.engine.textItems > 0, c.asText);
    }
}

TEST(CanvasLimits, TextIsDrawnAtEverySizeAcrossTheGlyphCacheLimit)
{
    // Qt 6.4 drew nothing for glyphs between its default cache size (64
    // pixels) and a raised one: zoomed-in text vanished.
    int previous = 0;
    for (int pixels : {16, 48, 63, 64, 65, 96, 128, 200, 255, 256, 300}) {
        SCOPED_TRACE(pixels);
        ImageCanvas canvas(900, 420);
        canvas.SetBkMode(BackgroundMode::Transparent);
        Font f = FontOfHeight(-pixels);
        f.faceName = QStringLiteral("宋体");
        canvas.SetFont(f);
        canvas.TextOut(10, 10, QStringLiteral("塔吊H"));
        int ink = 0;
        for (int y = 0; y < canvas.Image().height(); ++y)
            for (int x = 0; x < canvas.Image().width(); ++x)
                ink += qGray(canvas.Image().pixel(x, y)) < 128;
        EXPECT_GT(ink, pixels * 4);
        EXPECT_GT(ink, previous * 0.8);
        previous = ink;
    }
}
