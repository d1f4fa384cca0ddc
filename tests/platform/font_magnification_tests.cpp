// Fonts larger than Qt realises are realised at the largest size it
// measures right and magnified: they measure and print at their own size on
// a 1200-dpi and a 600-dpi canvas, and a canvas that keeps realised fonts
// never answers one size with another's.
#include <gtest/gtest.h>

#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_range.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_writers.h"

using namespace platform;

namespace {

const QString kCjk = QStringLiteral("办公室");
const QString kLatin = QStringLiteral("Wy 12.5 m");

Font PointFont(double points, int dpi)
{
    Font f;
    f.height = -int(std::lround(points * dpi / 72.0));
    return f;
}

// Word boxes pdftotext finds on each page: widths in points, in page order.
std::vector<std::vector<double>> WordWidthsByPage(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<std::vector<double>> pages;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"[-0-9.]+\" xMax=\"([-0-9.]+)\""));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back(m.captured(2).toDouble() - m.captured(1).toDouble());
        }
    }
    return pages;
}

// From 5 points to past the largest stored size: the Chinese text is three
// ems wide at every size, the Latin one keeps its proportion to the em, and
// the cell its proportion to the size; printed to PDF, the text is as wide
// on the page as measured.
TEST(FontMagnification, TextsMeasureAndPrintAtTheirSizeBeyondTheRealisedLimit)
{
    const double sizes[] = {5, 12, 72, 400, 491, 492, 983, 984, 3543, 10000, 24576, 30000};
    for (const int dpi : {1200, 600}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        ImageCanvas measure(1, 1, kWhite, dpi);
        measure.SetFont(PointFont(72, dpi));
        const double latinPerEm = measure.TextWidth(kLatin) / (72.0 * dpi / 72);
        const double cellPerEm = measure.TextHeight(kCjk) / (72.0 * dpi / 72);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString pdf = dir.filePath(QStringLiteral("sizes.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(dpi);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            std::unique_ptr<PainterCanvas> canvas;
            for (const double size : sizes) {
                SCOPED_TRACE(testing::Message() << size << " pt");
                const Font font = PointFont(size, dpi);
                const double em = -font.height;
                measure.SetFont(font);
                EXPECT_NEAR(measure.TextWidth(kCjk), 3 * em, 3 * em * 0.002 + 1);
                EXPECT_NEAR(measure.TextWidth(kLatin), latinPerEm * em, latinPerEm * em * 0.02 + 2);
                EXPECT_NEAR(measure.TextHeight(kCjk), cellPerEm * em, cellPerEm * em * 0.02 + 2);
                const TextMetrics tm = measure.GetTextMetrics();
                EXPECT_NEAR(tm.height - tm.internalLeading, em, em * 0.002 + 1);

                // One page a size, a little larger than the text.
                const QPageSize page(QSizeF(size * 3.5 + 20, size * 1.5 + 20), QPageSize::Point);
                if (!canvas) {
                    writer.setPageSize(page);
                    canvas = std::make_unique<PainterCanvas>(&writer, dpi, dpi);
                    canvas->SetPrinter(true);
                    canvas->SetBkMode(BackgroundMode::Transparent);
                } else {
                    writer.setPageSize(page);
                    writer.newPage();
                }
                canvas->SetFont(font);
                canvas->TextOut(dpi / 10, dpi / 10, kCjk);
            }
        }
        const std::vector<std::vector<double>> pages = WordWidthsByPage(pdf);
        ASSERT_EQ(pages.size(), std::size(sizes));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(testing::Message() << sizes[i] << " pt printed");
            ASSERT_EQ(pages[i].size(), 1u);
            // The size in whole device pixels, as the font asks for it.
            const double points = std::lround(sizes[i] * dpi / 72.0) * 72.0 / dpi;
            EXPECT_NEAR(pages[i][0], 3 * points, 3 * points * 0.01 + 0.5);
        }
    }
}

// A canvas keeps the fonts it realised; the sizes beyond the limit share
// one realised font, each magnified by its own factor: sizes in turn
// measure as each alone.
TEST(FontMagnification, SizesThatShareARealisedFontKeepTheirOwnMeasure)
{
    const int ems[] = {8000, kMaxFontPixels, 8193, 9000, 20000, 9000, 8193, 300000, kMaxFontPixels};
    std::vector<QSize> alone;
    std::vector<TextMetrics> metrics;
    for (const int em : ems) {
        ImageCanvas canvas(1, 1);
        canvas.SetFont(Font{.height = -em});
        alone.push_back(canvas.TextExtent(kCjk));
        metrics.push_back(canvas.GetTextMetrics());
        EXPECT_NEAR(alone.back().width(), 3 * em, 3 * em * 0.002 + 1) << em;
    }
    // The largest em: a long text is as wide as the device range, not wider
    // than an int.
    ImageCanvas widest(1, 1);
    widest.SetFont(Font{.height = -kMaxMagnifiedFontPixels});
    EXPECT_EQ(widest.TextWidth(QString(100, QChar(0x529E))), kDeviceLimit);
    widest.SetFont(Font{.height = std::numeric_limits<int>::min()});
    EXPECT_NEAR(widest.TextWidth(kCjk), 3.0 * kMaxMagnifiedFontPixels, 3.0 * kMaxMagnifiedFontPixels * 0.002);

    ImageCanvas shared(1, 1);
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(ems); ++i) {
            SCOPED_TRACE(testing::Message() << "em " << ems[i] << " round " << round);
            shared.SetFont(Font{.height = -ems[i]});
            EXPECT_EQ(shared.TextExtent(kCjk), alone[i]);
            EXPECT_EQ(shared.GetTextMetrics().ascent, metrics[i].ascent);
            EXPECT_EQ(shared.GetTextMetrics().internalLeading, metrics[i].internalLeading);
        }
}

// A font whose character width is set (a LOGFONT's lfWidth) is narrowed or
// widened from its natural width at its own size: beyond the realised limit
// as below it, a text at half or twice the natural width measures half or
// twice as wide.
TEST(FontMagnification, ASetCharacterWidthScalesBeyondTheRealisedLimit)
{
    for (const int em : {4000, 20000, 100000}) {
        for (const QString& text : {kCjk, kLatin}) {
            SCOPED_TRACE(testing::Message() << em << " " << text.toStdString());
            ImageCanvas canvas(1, 1);
            canvas.SetFont(Font{.height = -em});
            const double natural = canvas.TextWidth(text);
            const int average = canvas.GetTextMetrics().aveCharWidth;
            ASSERT_GT(average, 0);
            for (const double k : {0.5, 1.0, 2.0}) {
                canvas.SetFont(Font{.height = -em, .width = int(std::lround(average * k))});
                EXPECT_NEAR(canvas.TextWidth(text), natural * k, natural * k * 0.03) << k;
            }
        }
    }
}

// Magnified glyphs, turned any way, never go to Qt's glyph cache (it would
// take them by their area and fail to allocate them): they are drawn, a
// full block from the middle of a small picture, on its baseline, covers a
// good part of it.
TEST(FontMagnification, TurnedTextsBeyondTheRealisedLimitDraw)
{
    for (const int escapement : {0, 300, 900, 1800, 2700}) {
        for (const PenMode mode : {PenMode::Copy, PenMode::Xor}) {
            SCOPED_TRACE(testing::Message() << escapement << (mode == PenMode::Xor ? " xor" : ""));
            ImageCanvas canvas(200, 200);
            canvas.SetBkMode(BackgroundMode::Transparent);
            canvas.SetPenMode(mode);
            canvas.SetTextAlign(TextAlign::Baseline);
            canvas.SetFont(Font{.height = -20000, .escapement = escapement});
            canvas.TextOut(100, 100, QStringLiteral("\u2588"));
            int ink = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    ink += canvas.Image().pixel(x, y) != 0xFFFFFFFF;
            EXPECT_GT(ink, 200 * 200 / 8);
        }
    }
}

// A recorded picture keeps such a text as wide as measured: its glyph
// places come from a measuring canvas that magnifies as the painter does.
// Played back a hundredth as large, the text ends where it was measured to.
TEST(FontMagnification, RecordedTextsBeyondTheRealisedLimitKeepTheirWidth)
{
    struct Case {
        const char* format;
        int em;
        int w;  // a placeable WMF keeps coordinates to 16 bits
    };
    for (const Case c : {Case{"EMF", 20000, 80000}, Case{"WMF", 10000, 32000}}) {
        SCOPED_TRACE(c.format);
        const int w = c.w, h = c.em * 3 / 2;
        MetafileCanvas recording(w, h);
        recording.SetBkMode(BackgroundMode::Transparent);
        recording.SetFont(Font{.height = -c.em});
        const int width = recording.TextExtent(kCjk).width();
        EXPECT_NEAR(width, 3 * c.em, 3 * c.em * 0.002 + 1);
        recording.TextOut(c.em / 10, c.em / 10, kCjk);
        const QByteArray bytes = std::string(c.format) == "EMF" ? WriteEnhancedMetafile(recording)
                                                                : WritePlaceableMetafile(recording);
        const Metafile picture = Metafile::FromBytes(bytes);
        const double k = 0.01;
        ImageCanvas played(int(w * k), int(h * k));
        PlayMetafile(played, picture, QRectF(0, 0, w * k, h * k));
        QRect ink;
        for (int y = 0; y < played.Image().height(); ++y)
            for (int x = 0; x < played.Image().width(); ++x)
                if (played.Image().pixel(x, y) != 0xFFFFFFFF)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isNull());
        const double end = (c.em / 10 + width) * k;
        EXPECT_LE(ink.right() + 1, end + 0.03 * width * k + 1);
        EXPECT_GE(ink.right() + 1, end - 0.15 * c.em * k);
    }
}

}  // namespace
