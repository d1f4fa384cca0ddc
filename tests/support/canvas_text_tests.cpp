/*
 * Checks helpers that convert millimetres to pixels, build fonts, wrap, measure and draw text, and
 * put a canvas into a rotated tenth-of-a-millimetre space. Wrapping is tested first on a canvas
 * with made-up glyph widths, where the expected lines follow by arithmetic, then with real fonts.
 * Drawing tests build the expected picture by hand, one DrawTextInRect call per line, and compare
 * it with what DrawTextLines produces. The measuring functions share one cache across tests, so
 * the fixtures reset it before and after each test that uses them. Cache tests take their
 * reference values with the cache switched off, before switching it on.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/draw_mode.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/user_messages.h"
#include "support/canvas_text.h"
#include "platform/metafile/metafile_canvas.h"
#include "support/text_metrics.h"

using namespace platform;
using namespace support;

using pixelprobes::CountColour;
using pixelprobes::InkBounds;
using pixelprobes::Rgb;

namespace {

constexpr TColor kGrey = RGBColour(128, 128, 128);
constexpr TColor kRed = RGBColour(255, 0, 0);

// The height is negative, which asks for the em size in pixels and not for the height of the whole
// line. Expected row heights are therefore read from the canvas and never assumed to be 16.
Font TestFont(int height = -16)
{
    Font f;
    f.faceName = QStringLiteral("Arial");
    f.height = height;
    f.color = kBlack;
    return f;
}

// Each code point 10 pixels wide, CJK ideographs 20, every text 16 high:
// wrapping becomes exact arithmetic. A surrogate pair is one code point, so
// a wrap that counts UTF-16 units gets different lines.
class GridTextCanvas : public ImageCanvas {
public:
    // The picture can be tiny because this canvas is used for measuring, and no test here draws on
    // it.
    GridTextCanvas() : ImageCanvas(4, 4) {}
    // Wrapping and the cached measuring reach this override through the base canvas. For example
    // "a中b" is 10 + 20 + 10 = 40 wide. Empty text is 0 wide but still 16 high. The canvas font
    // plays no part in the result.
    QSize TextExtent(const QString& text) override
    {
        int w = 0;
        for (char32_t c : text.toUcs4())
            w += (c >= 0x4E00 && c <= 0x9FFF) ? 20 : 10;
        return QSize(w, 16);
    }
};

// Keeps the shared cache in its default state around every test.
class TextHelpers : public testing::Test {
protected:
    // Resetting on both sides matters: a test may leave the cache disabled or with a capacity of
    // 3, and the tests after it would then measure under that state.
    void SetUp() override { ResetCache(); }
    void TearDown() override { ResetCache(); }
    // Static and free of fixture state, so a test can also call it between the cases of a loop. It
    // restores the switch and the capacity as well as emptying the entries, because clearing alone
    // would leave a lowered capacity in force.
    static void ResetCache()
    {
        SetTextMetricsCacheEnabled(true);
        SetTextMetricsCacheCapacity(1 << 16);
        ClearTextMetricsCache();
    }
};

// --- Millimetres and pixels ----------------------------------------------------

TEST(PixelConversions, WorkedExamples)
{
    // No resolution is given here, and the cases expect 96 pixels an inch from it; the second
    // canvas asks for 300.
    ImageCanvas screen(4, 4);
    ImageCanvas fine(4, 4, kWhite, 300);
    struct Case {
        const char* name;
        double got;
        double want;
    };
    // The conversions rest on 25.4 mm to the inch: 150 pixels at 300 an inch are half an inch, so
    // 12.7 mm, and 48 screen pixels at 96 give the same.
    const Case cases[] = {
        {"25.4 mm at 96", MmToCanvasPixels(&screen, 25.4), 96.0},
        {"10 mm at 96", MmToCanvasPixels(&screen, 10.0), 10.0 * 96 / 25.4},
        {"10 mm at 300", MmToCanvasPixels(&fine, 10.0), 10.0 * 300 / 25.4},
        {"96 px at 96", CanvasPixelsToMm(&screen, 96.0), 25.4},
        {"150 px at 300", CanvasPixelsToMm(&fine, 150.0), 12.7},
        {"no check", MmToCanvasPixelsNoCheck(fine, 25.4), 300.0},
        {"screen mm", MmToScreenPixels(25.4), 96.0},
        {"screen px", ScreenPixelsToMm(48.0), 12.7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 1e-9) << c.name;
    // A written-out number, so that this check does not repeat the formula used for the expected
    // values in the table.
    EXPECT_NEAR(MmToCanvasPixels(&screen, 10.0), 37.795, 1e-3);
}

TEST(PixelConversions, PrinterUsesEachAxisResolution)
{
    // The two axes get different resolutions, so a conversion that used one for both would fail.
    // 600 pixels across are one inch, 25.4 mm, but 600 down are two inches, 50.8 mm.
    QImage page(8, 8, QImage::Format_RGB32);
    PainterCanvas printer(&page, 600, 300);
    printer.SetPrinter(true);
    const QPointF mm = PrinterPixelsToMm(printer, 600.0, 600.0);
    EXPECT_NEAR(mm.x(), 25.4, 1e-9);
    EXPECT_NEAR(mm.y(), 50.8, 1e-9);
    const QPointF px = MmToPrinterPixels(printer, 25.4, 25.4);
    EXPECT_NEAR(px.x(), 600.0, 1e-9);
    EXPECT_NEAR(px.y(), 300.0, 1e-9);
}

TEST(PixelConversions, NullCanvasGivesMinusOneWithoutAMessageBox)
{
    // Has to exist before the calls, since its list is what shows whether a message was raised.
    // The conversions report a null canvas by their result alone, while RequireCanvas also tells
    // the user.
    MessageRecorder recorder;
    EXPECT_EQ(MmToCanvasPixels(nullptr, 25.4), -1.0);
    EXPECT_EQ(CanvasPixelsToMm(nullptr, 96.0), -1.0);
    EXPECT_TRUE(recorder.Messages().empty());

    // Outside paints the user is told, in a plain box.
    EXPECT_FALSE(RequireCanvas(nullptr));
    // An ASSERT, because the lines after it index the first message and must not run on an empty
    // list.
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].text, QStringLiteral("canvas不能为空！"));
    EXPECT_TRUE(recorder.Messages()[0].caption.isEmpty());
    EXPECT_EQ(recorder.Messages()[0].icon, MessageIcon::None);
    ImageCanvas canvas(2, 2);
    EXPECT_TRUE(RequireCanvas(&canvas));
    // Still one message: accepting a real canvas adds none.
    EXPECT_EQ(recorder.Messages().size(), 1u);
}

// --- Canvases and fonts ------------------------------------------------------------

TEST(CanvasesAndFonts, RotatedFontTruncatesAndClearsWidthAndOrientation)
{
    // Width and orientation start non-zero so that clearing them can be seen; weight, italic and
    // colour are set so that losing them can be seen.
    Font f = TestFont();
    f.width = 7;
    f.orientation = 300;
    f.weight = 700;
    f.italic = true;
    f.color = kRed;
    // Truncation is toward zero: -20.9 becomes -20, where rounding down would give -21. Escapement
    // is in tenths of a degree, so 450 is 45 degrees.
    const Font r = CreateRotatedFont(f, -20.9, 450.7);
    EXPECT_EQ(r.height, -20);
    EXPECT_EQ(r.escapement, 450);
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(r.width, 0);
    // Starting from the source font makes the comparison cover the fields that are not named here:
    // whatever the call has no reason to change must survive it.
    Font expected = f;
    expected.height = -20;
    expected.escapement = 450;
    expected.orientation = 0;
    expected.width = 0;
    EXPECT_EQ(r, expected);
    EXPECT_EQ(CreateRotatedFont(f, 12.99, -899.9).escapement, -899);

    // The overload for a FontValue has to turn the bold style into weight 700 and drop the value's
    // own orientation of 900, keeping only the angle passed in.
    FontValue value;
    value.name = QStringLiteral("黑体");
    value.style = FontStyleBold;
    value.orientation = 900;
    const Font fromValue = CreateRotatedFont(value, 30.5, 100.0);
    EXPECT_EQ(fromValue.faceName, value.name);
    EXPECT_EQ(fromValue.weight, 700);
    EXPECT_EQ(fromValue.height, 30);
    EXPECT_EQ(fromValue.escapement, 100);
    EXPECT_EQ(fromValue.orientation, 0);
}

TEST(CanvasesAndFonts, ScreenCanvasMeasuresAtScreenResolution)
{
    // Serves as an independent reference: MeasureTextHeight must agree with a screen canvas that
    // was given the same font by hand. The text mixes Latin and Chinese characters, so fallback
    // fonts may take part in the height.
    const std::unique_ptr<Canvas> screen = CreateScreenCanvas();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->LogPixelsX(), kScreenPixelsPerInch);
    EXPECT_EQ(screen->LogPixelsY(), kScreenPixelsPerInch);
    screen->SetFont(TestFont(-20));
    const QString text = QStringLiteral("Höhe 高度");
    EXPECT_EQ(MeasureTextHeight(text, TestFont(-20)), screen->TextExtent(text).height());
    EXPECT_GT(MeasureTextHeight(text, TestFont(-20)), MeasureTextHeight(text, TestFont(-10)));
}

TEST(CanvasesAndFonts, MetafileCanvasHasTheTruncatedSize)
{
    // Both sides lose their fraction, so 100.7 by 50.2 becomes 100 by 50 and not 101 by 50.
    const std::unique_ptr<platform::MetafileCanvas> recording = CreateMetafileCanvas(100.7, 50.2, true);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->Size(), QSize(100, 50));
}

// --- Wrapping --------------------------------------------------------------------------

struct WrapCase {
    // One wrapping example: the width limit is in canvas pixels, mode 1 selects the even split,
    // and 0 stands for the other mode, which fills each line by measuring.
    const char* name;
    QString text;
    double width;
    int mode;
    QStringList lines;
};

TEST_F(TextHelpers, WrapWorkedExamples)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a surrogate pair
    // In mode 1 the text width over the limit, rounded up, gives the number of runs, and the code
    // points over the runs, rounded up, give the line length: "abcde" is 50 wide, 50 / 13 gives 4
    // runs, 5 / 4 gives 2 a line, so ab, cd, e. In the other mode a line grows while it stays
    // strictly narrower than the limit: at 30, "abc" is exactly 30 and breaks after "ab". Text
    // that fits as a whole, even exactly, stays on one line in both modes.
    const WrapCase cases[] = {
        {"fits: one line", QStringLiteral("abc"), 30, 1, {QStringLiteral("abc")}},
        {"fits other mode", QStringLiteral("abc"), 30, 0, {QStringLiteral("abc")}},
        {"mode 1, five units, four runs", QStringLiteral("abcde"), 13, 1,
         {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("e")}},
        {"mode 1 never joins words", QStringLiteral("ab cd"), 25, 1,
         {QStringLiteral("ab "), QStringLiteral("cd")}},
        {"mode 1, CJK", QStringLiteral("中文字符测试"), 50, 1,
         {QStringLiteral("中文"), QStringLiteral("字符"), QStringLiteral("测试")}},
        {"mode 1, more runs than code points", QStringLiteral("abc"), 0.001, 1,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"mode 1 keeps a surrogate pair whole", QStringLiteral("a") + face + QStringLiteral("bcd"), 13, 1,
         {QStringLiteral("a") + face, QStringLiteral("bc"), QStringLiteral("d")}},
        {"other: strictly narrower", QStringLiteral("abcde"), 30, 0, {QStringLiteral("ab"), QStringLiteral("cd"),
                                                                      QStringLiteral("e")}},
        {"other: a wide unit stands alone", QStringLiteral("a中b"), 15, 0,
         {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("b")}},
        {"other keeps surrogate pairs whole", face + face + face, 25, 0, {face + face, face}},
    };
    GridTextCanvas canvas;
    for (const WrapCase& c : cases) {
        // The leftover entry proves that a successful wrap replaces the list instead of appending
        // to it.
        QStringList lines{QStringLiteral("old")};
        const int h = WrapTextLines(&canvas, c.text, c.width, c.mode, lines);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(h, 16 * int(c.lines.size())) << c.name;
    }
}

TEST_F(TextHelpers, WrapRefusalsLeaveTheListAlone)
{
    GridTextCanvas canvas;
    const QStringList before{QStringLiteral("kept")};
    // NaN needs its own case because any ordered comparison with it is false, so a plain "width <=
    // 0" test would let it through.
    for (double width : {0.0, -5.0, std::nan("")}) {
        QStringList lines = before;
        EXPECT_EQ(WrapTextLines(&canvas, QStringLiteral("abc"), width, 1, lines), 0);
        EXPECT_EQ(lines, before);
    }
    // A null canvas is refused like a bad width: the result is 0 and the caller's list keeps its
    // old content, unlike after a successful wrap.
    QStringList lines = before;
    EXPECT_EQ(WrapTextLines(nullptr, QStringLiteral("abc"), 100, 0, lines), 0);
    EXPECT_EQ(lines, before);
}

// With a real font: the lines give back the text, none splits a surrogate
// pair, and in the other mode each line of more than one code point stays
// narrower than the width.
TEST_F(TextHelpers, WrapsCjkAndSurrogatesInARealFont)
{
    ImageCanvas canvas(4, 4);
    Font f = TestFont(-16);
    f.faceName = QStringLiteral("宋体");
    canvas.SetFont(f);
    // Lies outside the 16-bit range, so a QString stores it as two units. It is scattered through
    // the text to give a wrap by units several chances to cut a pair.
    const QString rare = QString::fromUcs4(U"\U00020000");  // CJK extension B
    const QString text = QStringLiteral("中文") + rare + QStringLiteral("字符") + rare + rare +
                         QStringLiteral("测试ab") + rare + QStringLiteral("文本");
    // Three pixels more than two ideographs, so a line of two stays strictly below the limit as
    // the filling mode demands.
    const int width = canvas.TextWidth(QStringLiteral("中文")) + 3;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        QStringList lines;
        const int h = WrapTextLines(&canvas, text, width, mode, lines);
        ASSERT_GT(lines.size(), 1);
        // Joining the lines must give the text back, which catches characters lost, doubled or
        // reordered at a break.
        EXPECT_EQ(lines.join(QString()), text);
        EXPECT_EQ(h, int(lines.size()) * canvas.TextHeight(text));
        for (const QString& line : lines) {
            // A pair cut in two would leave its second half at the start of one line and its first
            // half at the end of the line before, so looking at both ends is enough.
            EXPECT_FALSE(line.front().isLowSurrogate()) << line.toStdString();
            EXPECT_FALSE(line.back().isHighSurrogate()) << line.toStdString();
            // A single code point is exempt because it has to stand on a line even when it is
            // wider than the limit.
            if (mode == 0 && line.toUcs4().size() > 1) {
                EXPECT_LT(canvas.TextWidth(line), width) << line.toStdString();
            }
        }
    }
}

TEST_F(TextHelpers, WrappedTextHeightWrapsOnTheScreenInMillimetres)
{
    FontValue font;
    font.name = QStringLiteral("Arial");
    font.SetHeight(-16);
    const QString text = QStringLiteral("wrapped text of some length 文字");

    // Repeats by hand what WrappedTextHeight should do: convert 20 mm to about 75.6 screen pixels,
    // wrap in the same font, then turn the pixel height back into millimetres.
    const std::unique_ptr<Canvas> screen = CreateScreenCanvas();
    screen->SetFont(font.ToCanvasFont());
    QStringList expected;
    const int px = WrapTextLines(screen.get(), text, MmToScreenPixels(20.0), 1, expected);

    QStringList lines;
    EXPECT_DOUBLE_EQ(WrappedTextHeight(text, 20.0, font, 1, lines), ScreenPixelsToMm(px));
    EXPECT_EQ(lines, expected);
    EXPECT_GT(lines.size(), 1);
    // The shared measuring canvas gets its own font back.
    EXPECT_EQ(ScreenMeasuringCanvas().GetFont(), Font());

    // A refused width gives a height of 0 and leaves the list as it was, the same rule as for
    // WrapTextLines.
    QStringList untouched{QStringLiteral("x")};
    EXPECT_EQ(WrappedTextHeight(text, 0.0, font, 1, untouched), 0.0);
    EXPECT_EQ(untouched, QStringList{QStringLiteral("x")});
}

// --- Text metrics cache --------------------------------------------------------------

// Canvases whose measurements differ only in what the key must tell apart.
struct MeasuringSetup {
    const char* name;
    // Runs on a fresh canvas before the font is selected, to change a mapping, transform or pen
    // mode that may influence a measurement.
    std::function<void(PainterCanvas&)> prepare;
    int dpi;
};

TEST_F(TextHelpers, CachedMeasurementsEqualUncachedOnes)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList texts{QString(), QStringLiteral("abc"), QStringLiteral("中文 text"), face + face,
                            QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")};
    Font bold = TestFont(-16);
    bold.weight = 700;
    Font big = TestFont(-30);
    Font song = TestFont(-16);
    song.faceName = QStringLiteral("宋体");
    const std::vector<Font> fonts{TestFont(-16), bold, big, song};
    const std::vector<MeasuringSetup> setups{
        {"plain 96", [](PainterCanvas&) {}, 96},
        {"plain 300", [](PainterCanvas&) {}, 300},
        {"low metric", [](PainterCanvas& c) { c.SetMapMode(MapMode::LoMetric); }, 96},
        {"rotated", [](PainterCanvas& c) { SetRotatedTransform(&c, 0.5); }, 96},
        {"xor pen", [](PainterCanvas& c) { c.SetPenMode(PenMode::Xor); }, 96},
    };

    // The reference, measured with the cache off.
    SetTextMetricsCacheEnabled(false);
    // A flat list in the order setup, font, text: 5 x 4 x 5 = 100 sizes, with one height for each
    // setup and font. The loops with the cache on must run in the same order, as they walk it with
    // a running index.
    std::vector<QSize> reference;
    std::vector<int> heights;
    for (const MeasuringSetup& s : setups)
        for (const Font& f : fonts) {
            ImageCanvas canvas(4, 4, kWhite, s.dpi);
            s.prepare(canvas);
            canvas.SetFont(f);
            heights.push_back(canvas.GetTextMetrics().height);
            for (const QString& t : texts)
                reference.push_back(canvas.TextExtent(t));
        }

    // Twice with the cache on: the first pass fills it, the second hits; a
    // key that missed a distinction would hand one setup another's size.
    SetTextMetricsCacheEnabled(true);
    TextMetricsCacheStats afterFirst;
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t i = 0, j = 0;
        for (const MeasuringSetup& s : setups)
            for (const Font& f : fonts) {
                // A new canvas on each pass, so a hit in the second pass can only come from a key
                // built from the canvas's settings and not from the object itself.
                ImageCanvas canvas(4, 4, kWhite, s.dpi);
                s.prepare(canvas);
                // Index i + 1 is "abc", the second text, read before the inner loop moves i. The
                // font is passed in while the canvas still holds another, so the lookup must use
                // the passed one.
                EXPECT_EQ(MeasureTextExtent(canvas, f, QStringLiteral("abc")), reference[i + 1]) << s.name;
                canvas.SetFont(f);
                EXPECT_EQ(MeasureFontHeight(canvas), heights[j++]) << s.name;
                for (const QString& t : texts)
                    EXPECT_EQ(MeasureTextExtent(canvas, t), reference[i++]) << s.name << " " << t.toStdString();
            }
        if (pass == 0)
            afterFirst = GetTextMetricsCacheStats();
    }
    const TextMetricsCacheStats stats = GetTextMetricsCacheStats();
    EXPECT_EQ(stats.misses, afterFirst.misses);
    // The second pass makes 5 x 4 x 7 = 140 lookups and all must hit: five texts, the measurement
    // with an explicit font, and the font height. Counting differences keeps the first pass out of
    // the sum.
    EXPECT_EQ(stats.hits - afterFirst.hits, setups.size() * fonts.size() * (texts.size() + 2));
}

// Fonts beyond the size a canvas realises are measured magnified from one
// realised font; the cache keeps each size's answer, the canvas's own, and
// adds a line's em and ascent to an extent it already holds.
TEST_F(TextHelpers, FontsBeyondTheRealisedSizeKeepTheirOwnMeasureThroughTheCache)
{
    const QString text = QStringLiteral("办公室");
    // Sizes come back after others were measured, 9000 after 20000 for instance, so an answer
    // stored for one size and handed out for another would show.
    const int ems[] = {platform::kMaxFontPixels, 9000, 20000, 9000, platform::kMaxFontPixels, 300000};
    platform::ImageCanvas canvas(1, 1, platform::kWhite, 1200);
    const auto font = [](int em) {
        platform::Font f;
        f.height = -em;
        return f;
    };
    SetTextMetricsCacheEnabled(false);
    // Reference values are taken with the cache off; afterwards every cached answer is held
    // against them.
    std::vector<QSize> own;
    std::vector<int> ascents;
    for (const int em : ems) {
        own.push_back(MeasureTextExtent(canvas, font(em), text));
        ascents.push_back(MeasureTextLine(canvas, font(em), text).ascent);
    }
    SetTextMetricsCacheEnabled(true);
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(ems); ++i) {
            SCOPED_TRACE(testing::Message() << "em " << ems[i] << " round " << round);
            EXPECT_EQ(MeasureTextExtent(canvas, font(ems[i]), text), own[i]);
            // Each of the three ideographs is one em wide, so the width should be three ems. The
            // tolerance is 0.2 percent plus a pixel: at 9000 that is 55 pixels in 27000.
            EXPECT_NEAR(own[i].width(), 3 * ems[i], 3 * ems[i] * 0.002 + 1);
            const TextLineMeasure line = MeasureTextLine(canvas, font(ems[i]), text);
            EXPECT_EQ(line.extent, own[i]);
            EXPECT_EQ(line.em, ems[i]);
            EXPECT_EQ(line.ascent, ascents[i]);
            EXPECT_GT(line.ascent, ems[i] * 0.8);
        }
    EXPECT_GT(GetTextMetricsCacheStats().hits, 0u);
}

TEST_F(TextHelpers, MeasuringInAFontPutsTheCanvasFontBack)
{
    ImageCanvas canvas(4, 4);
    canvas.SetFont(TestFont(-12));
    // Both paths change the font for the measurement, so the canvas font must come back with the
    // cache off and on. The greater height shows that the passed font, 40 against 12, was really
    // used.
    for (bool cached : {false, true}) {
        SetTextMetricsCacheEnabled(cached);
        const QSize size = MeasureTextExtent(canvas, TestFont(-40), QStringLiteral("Mm"));
        EXPECT_EQ(canvas.GetFont(), TestFont(-12));
        EXPECT_GT(size.height(), canvas.TextHeight(QStringLiteral("Mm")));
    }
}

// The same font, text and mapping on another backend is another key.
TEST_F(TextHelpers, BackendsDoNotShareResults)
{
    GridTextCanvas grid;
    ImageCanvas image(4, 4);
    grid.SetFont(TestFont());
    image.SetFont(TestFont());
    const QString text = QStringLiteral("iii");
    // Measured first so that its answer is already stored when the image canvas asks for the same
    // text in the same font.
    EXPECT_EQ(MeasureTextExtent(grid, text), QSize(30, 16));
    EXPECT_EQ(MeasureTextExtent(image, text), image.TextExtent(text));
    // Guards the test itself: if the real font happened to give 30 by 16, a shared entry would go
    // unnoticed.
    EXPECT_NE(image.TextExtent(text), QSize(30, 16));
}

TEST_F(TextHelpers, CacheStaysWithinItsCapacity)
{
    SetTextMetricsCacheCapacity(3);
    ImageCanvas canvas(4, 4);
    canvas.SetFont(TestFont());
    // Twenty different texts against a capacity of 3 force older entries out many times.
    for (int i = 0; i < 20; ++i)
        MeasureTextExtent(canvas, QString::number(i));
    EXPECT_LE(GetTextMetricsCacheStats().entries, 3);
    // The most recent ones are kept.
    const std::uint64_t misses = GetTextMetricsCacheStats().misses;
    // "19" was the last text measured, so asking again must not raise the count of misses.
    MeasureTextExtent(canvas, QStringLiteral("19"));
    EXPECT_EQ(GetTextMetricsCacheStats().misses, misses);
}

// A canvas that counts its own measurements.
class CountingGridCanvas : public GridTextCanvas {
public:
    // Counts each real measurement and leaves the size to the grid arithmetic, so a lookup
    // answered from the cache is visible as an unchanged counter.
    QSize TextExtent(const QString& text) override
    {
        ++measured;
        return GridTextCanvas::TextExtent(text);
    }
    int measured = 0;
};

// A repeat of the last lookup is answered without measuring, but only while
// the cache still holds that entry and only for the very same key.
TEST_F(TextHelpers, RepeatedLookupsMeasureOnlyWhatTheCacheDoesNotHold)
{
    // The between step runs after the first lookup and may spoil the entry. The expected number of
    // new measurements, 0 or 1, also gives the expected misses, and 1 minus it the expected hits.
    struct Case {
        const char* name;
        std::function<void(CountingGridCanvas&)> between;
        int capacity;
        QString text;
        int measuredOnRepeat;
    };
    const QString dear(200, QLatin1Char('x'));  // costs 7 entries
    const std::vector<Case> cases = {
        {"plain repeat", [](CountingGridCanvas&) {}, 1 << 16, QStringLiteral("ab"), 0},
        {"cleared", [](CountingGridCanvas&) { ClearTextMetricsCache(); }, 1 << 16, QStringLiteral("ab"), 1},
        {"capacity dropped", [](CountingGridCanvas&) { SetTextMetricsCacheCapacity(0); }, 1 << 16,
         QStringLiteral("ab"), 1},
        {"switched off", [](CountingGridCanvas&) { SetTextMetricsCacheEnabled(false); }, 1 << 16,
         QStringLiteral("ab"), 1},
        {"too dear to keep", [](CountingGridCanvas&) {}, 3, dear, 1},
        {"other font", [](CountingGridCanvas& c) { c.SetFont(TestFont(-30)); }, 1 << 16, QStringLiteral("ab"), 1},
        {"other mapping", [](CountingGridCanvas& c) { c.SetMapMode(MapMode::LoMetric); }, 1 << 16,
         QStringLiteral("ab"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, since an earlier one may have switched the cache off or set its
        // capacity to 0.
        ResetCache();
        SetTextMetricsCacheCapacity(c.capacity);
        CountingGridCanvas canvas;
        canvas.SetFont(TestFont());
        const QSize first = MeasureTextExtent(canvas, c.text);
        EXPECT_EQ(canvas.measured, 1);
        c.between(canvas);
        // Taken after the between step, so that the difference covers the repeated lookup alone.
        const TextMetricsCacheStats before = GetTextMetricsCacheStats();
        // The size stays equal even after a change of font or mapping, because the grid ignores
        // both. Only the counter tells whether the text was measured again.
        EXPECT_EQ(MeasureTextExtent(canvas, c.text), first);
        EXPECT_EQ(canvas.measured, 1 + c.measuredOnRepeat);
        // The counters are compared only while the cache is on; in the switched-off case the
        // measuring count above is the whole check.
        if (TextMetricsCacheEnabled()) {
            const TextMetricsCacheStats after = GetTextMetricsCacheStats();
            EXPECT_EQ(after.hits - before.hits, std::uint64_t(1 - c.measuredOnRepeat));
            EXPECT_EQ(after.misses - before.misses, std::uint64_t(c.measuredOnRepeat));
        }
    }
}

// Wrapping and drawing give the same lines and pixels with the cache off.
TEST_F(TextHelpers, WrappingAndDrawingAreTheSameWithoutTheCache)
{
    const QString text = QStringLiteral("The quick brown fox 跳过了懒狗 and runs on");
    const QStringList cell{text, QStringLiteral("second 行"), QString()};
    // Each run starts on a new canvas and goes through both wrapping modes and a centred drawing,
    // so the three runs differ only in the state of the cache.
    auto run = [&](QStringList& wrapped, QImage& picture) {
        ImageCanvas canvas(160, 120);
        canvas.SetFont(TestFont());
        WrapTextLines(&canvas, text, 70, 0, wrapped);
        QStringList other;
        WrapTextLines(&canvas, text, 70, 1, other);
        wrapped += other;
        DrawTextLines(&canvas, cell, QRect(5, 5, 150, 110), 1.0, 1, 0, false, true);
        picture = canvas.Image().copy();
    };
    // The first run fills the empty cache, the second finds its entries there, the third goes
    // without it.
    QStringList filling, cached, uncached;
    QImage a, b, c;
    run(filling, a);
    const std::uint64_t hits = GetTextMetricsCacheStats().hits;
    run(cached, b);
    // Without this, the equal results below could come from a second run that never used the
    // cache.
    EXPECT_GT(GetTextMetricsCacheStats().hits, hits);
    SetTextMetricsCacheEnabled(false);
    run(uncached, c);
    EXPECT_GT(uncached.size(), 4);
    EXPECT_EQ(filling, uncached);
    EXPECT_EQ(cached, uncached);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, c);
}

// --- Drawing text lines ---------------------------------------------------------------------

class DrawLines : public TextHelpers {
protected:
    ImageCanvas canvas{200, 140};
    // The base version has to be called by hand, as an override replaces it; otherwise the cache
    // would not be reset before the test.
    void SetUp() override
    {
        TextHelpers::SetUp();
        canvas.SetFont(TestFont());
    }
    int LineHeight() { return canvas.TextHeight(QStringLiteral("H")); }
    QRect Ink() const { return InkBounds(canvas.Image()); }
    // Draws on a canvas of its own with the same size and font as the fixture's, so two results
    // can be compared pixel by pixel. The copy is taken before that canvas goes out of scope.
    static QImage Drawn(const QStringList& lines, const QRect& rect, double gap, int h, int v, bool single,
                        bool clip)
    {
        ImageCanvas c(200, 140);
        c.SetFont(TestFont());
        DrawTextLines(&c, lines, rect, gap, h, v, single, clip);
        return c.Image().copy();
    }
};

TEST_F(DrawLines, HorizontalAlignmentPutsTheInkAtTheSide)
{
    const QRect rect(20, 10, 160, 60);
    struct Case {
        int hAlign;
        const char* name;
    };
    for (const Case c : {Case{0, "left"}, Case{1, "centre"}, Case{2, "right"}, Case{7, "other: left"}}) {
        // Wipes the ink of the case before, so that the bounds belong to this alignment alone.
        canvas.FillRect(QRect(0, 0, 200, 140), Brush{});
        DrawTextLines(&canvas, {QStringLiteral("HHHH")}, rect, 0, c.hAlign, 0, true, true);
        const QRect ink = Ink();
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        EXPECT_TRUE(rect.contains(ink)) << c.name;
        EXPECT_LE(ink.top() - rect.top(), LineHeight() / 2) << c.name;
        // Twice the distance between the two centres, which avoids halves. QRect::right() is the
        // last pixel inside, hence the + 1: for this rectangle 20 + 179 + 1 = 200. A limit of 3
        // thus means a pixel and a half, while at the sides it leaves room for the blank edge of a
        // glyph.
        const int centreOffset = (ink.left() + ink.right() + 1) - (rect.left() + rect.right() + 1);
        if (c.hAlign == 1)
            EXPECT_LE(std::abs(centreOffset), 3) << c.name;
        else if (c.hAlign == 2)
            EXPECT_LE(rect.right() - ink.right(), 3) << c.name;
        else
            EXPECT_LE(ink.left() - rect.left(), 3) << c.name;
    }
}

// Top-down: each line below the previous one by its drawn height plus the
// gap, each new top truncated (a gap of 1.5 moves by 1 each time).
TEST_F(DrawLines, TopDownLinesAdvanceByHeightPlusTruncatedGap)
{
    const int h = LineHeight();
    const QImage three = Drawn({QStringLiteral("H"), QStringLiteral("H"), QStringLiteral("H")}, QRect(10, 10, 100, 120),
                               1.5, 0, 0, true, true);
    QImage expected(200, 140, QImage::Format_RGB32);
    {
        ImageCanvas c(200, 140);
        c.SetFont(TestFont());
        for (int i = 0; i < 3; ++i) {
            // The tops are 10, 10 + h + 1 and 10 + 2h + 2. Truncating only at the end would put
            // the third at 10 + 2h + 3. The height shrinks by the same amount, so the bottom edge
            // stays at 130.
            QRect r(10, 10 + i * (h + 1), 100, 120 - i * (h + 1));
            DrawTextInRect(c, QStringLiteral("H"), r, DT_WORDBREAK | DT_SINGLELINE);
        }
        expected = c.Image().copy();
    }
    EXPECT_EQ(three, expected);
    // Two blank pictures would be equal as well, so some ink is required.
    EXPECT_FALSE(InkBounds(three).isEmpty());
}

// A wrapped line reports the height of all its rows, so the next line
// starts below them.
TEST_F(DrawLines, WrappedLineReportsAllItsRows)
{
    const int h = LineHeight();
    // Room for two of the three words, which sends "ccc" to a second row. With DT_SINGLELINE the
    // same text stays on one row despite DT_WORDBREAK.
    const int width = canvas.TextWidth(QStringLiteral("aaa bbb")) + 2;
    QRect r(10, 10, width, 100);
    EXPECT_EQ(DrawTextInRect(canvas, QStringLiteral("aaa bbb ccc"), r, DT_WORDBREAK), 2 * h);
    // The call takes the rectangle by reference and may change it, so it is set anew before each
    // use.
    r = QRect(10, 10, width, 100);
    EXPECT_EQ(DrawTextInRect(canvas, QStringLiteral("aaa bbb ccc"), r, DT_WORDBREAK | DT_SINGLELINE), h);

    const QImage drawn =
        Drawn({QStringLiteral("aaa bbb ccc"), QStringLiteral("H")}, QRect(10, 10, width, 120), 0, 0, 0, false, true);
    ImageCanvas c(200, 140);
    c.SetFont(TestFont());
    QRect first(10, 10, width, 120);
    DrawTextInRect(c, QStringLiteral("aaa bbb ccc"), first, DT_WORDBREAK);
    // With no gap, the next line begins right after both rows of the first, and the bottom edge
    // remains at 130.
    QRect second(10, 10 + 2 * h, width, 120 - 2 * h);
    DrawTextInRect(c, QStringLiteral("H"), second, DT_WORDBREAK);
    EXPECT_EQ(drawn, c.Image());
}

TEST_F(DrawLines, CentredBlockStartsAtTruncatedMiddle)
{
    const int h = LineHeight();
    const QRect rect(10, 11, 150, 100);
    const QStringList lines{QStringLiteral("H"), QStringLiteral("HH"), QStringLiteral("H")};
    // The bottom edge is 11 + 100 = 111. With h = 19 this gives (122 - 57) / 2 = 32.5, so 32. Only
    // the line heights enter the block height: the gaps of 2 still part the lines but are not
    // counted when centring.
    const int top = int((11.0 + 111.0 - 3.0 * h) * 0.5);
    EXPECT_EQ(Drawn(lines, rect, 2, 0, 1, true, false),
              Drawn(lines, QRect(10, top, 150, 111 - top), 2, 0, 0, true, false));
    const QRect ink = InkBounds(Drawn(lines, rect, 2, 0, 1, true, false));
    EXPECT_LE(std::abs((ink.top() + ink.bottom()) / 2 - (rect.top() + rect.bottom()) / 2), h / 2);
}

// Bottom-up: the last line sits on the bottom, each earlier one higher by
// its text height plus the gap, each new bottom truncated (1.5 becomes 2).
TEST_F(DrawLines, BottomAlignedLinesStackUpwards)
{
    const int h = LineHeight();
    const QRect rect(10, 10, 150, 120);  // bottom edge 130
    const QStringList lines{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QImage drawn = Drawn(lines, rect, 1.5, 0, 2, true, true);

    ImageCanvas c(200, 140);
    c.SetFont(TestFont());
    for (int i = 0; i < 3; ++i) {
        // The bottoms are 130, 130 - (h + 2) and 130 - 2(h + 2). Moving up, 130 - h - 1.5 is
        // truncated to 128 - h, so truncation widens the step here, while it narrows it for lines
        // going down.
        const int bottom = 130 - (2 - i) * (h + 2);
        QRect r(10, 10, 150, bottom - 10);
        DrawTextInRect(c, lines[i], r, DT_WORDBREAK | DT_SINGLELINE | DT_BOTTOM);
    }
    EXPECT_EQ(drawn, c.Image());

    const QRect ink = InkBounds(drawn);
    // The edge at 130 is exclusive, so 129 is the last row that may hold ink. The upper limit
    // allows three line heights and two steps of 2.
    EXPECT_LE(ink.bottom(), 129);
    EXPECT_GE(ink.bottom(), 130 - h);
    EXPECT_GE(ink.top(), 130 - 3 * h - 4);
}

TEST_F(DrawLines, ClipKeepsTheInkInsideTheRectangle)
{
    const QRect rect(20, 20, 40, 30);
    const QStringList wide{QStringLiteral("WWWWWWWWWWWW")};
    const QRect clipped = InkBounds(Drawn(wide, rect, 0, 0, 0, true, true));
    ASSERT_FALSE(clipped.isEmpty());
    EXPECT_TRUE(rect.contains(clipped));
    // The same text without clipping runs past the right edge, which shows that it was the clip
    // that held it in above.
    EXPECT_GT(InkBounds(Drawn(wide, rect, 0, 0, 0, true, false)).right(), rect.right());
    // A line whose top has moved below the bottom is clipped away entirely.
    EXPECT_TRUE(InkBounds(Drawn({QStringLiteral("H"), QStringLiteral("H"), QStringLiteral("H")}, QRect(20, 20, 40, 10),
                                 0, 0, 0, true, true))
                    .bottom() < 30);
}

TEST_F(DrawLines, TextIsDrawnOnAClearBackground)
{
    canvas.FillRect(QRect(0, 0, 200, 140), Brush{kGrey, BrushStyle::Solid, {}});
    // An opaque red background would leave red pixels behind the glyphs if the drawing kept the
    // canvas's background mode; none may appear.
    canvas.SetBkColor(kRed);
    canvas.SetBkMode(BackgroundMode::Opaque);
    DrawTextLines(&canvas, {QStringLiteral("Hello")}, QRect(10, 10, 150, 40), 0, 0, 0, true, true);
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kRed)), 0);
    // Fewer grey pixels than the whole 200 x 140 area means that the text itself did reach the
    // canvas.
    EXPECT_LT(CountColour(canvas.Image(), Rgb(kGrey)), 200 * 140);
    // A lasting effect that callers have to expect: the clear brush stays selected after the
    // drawing.
    EXPECT_EQ(canvas.GetBrush().style, BrushStyle::Clear);
    // No lines: nothing at all.
    const QImage before = canvas.Image().copy();
    DrawTextLines(&canvas, {}, QRect(10, 10, 150, 40), 0, 0, 0, true, true);
    DrawTextLines(nullptr, {QStringLiteral("x")}, QRect(10, 10, 150, 40), 0, 0, 0, true, true);
    EXPECT_EQ(canvas.Image(), before);
}

struct RectCase {
    const char* name;
    QString text;
    unsigned flags;
    // Expected number of rows; multiplied by the line height it gives both the returned value and
    // the new rectangle height.
    int rows;
};

// DT_CALCRECT draws nothing and sizes the rectangle to the rows; the row
// count shows where lines break.
TEST_F(DrawLines, CalcRectSizesTheRows)
{
    const int h = LineHeight();
    // Room for three ideographs and one pixel more, so the eight ideographs break into rows of 3,
    // 3 and 2. A carriage return with a line feed counts as one break, which makes four rows of
    // "a\nb\r\nc\rd".
    const int width = canvas.TextWidth(QStringLiteral("中文中")) + 1;
    const RectCase cases[] = {
        {"empty text is one line", QString(), 0, 1},
        {"line feeds", QStringLiteral("a\nb\r\nc\rd"), 0, 4},
        {"single line ignores breaks", QStringLiteral("a\nb"), DT_SINGLELINE, 1},
        {"final break adds no line", QStringLiteral("a\n"), 0, 1},
        {"no word break: one row", QStringLiteral("中文中文中文中文"), 0, 1},
        {"CJK breaks between ideographs", QStringLiteral("中文中文中文中文"), DT_WORDBREAK, 3},
        {"a long word keeps its row", QStringLiteral("x WWWWWWWWWWWWWWWW y"), DT_WORDBREAK, 3},
    };
    const QImage before = canvas.Image().copy();
    for (const RectCase& c : cases) {
        QRect r(10, 10, width, 100);
        const int reported = DrawTextInRect(canvas, c.text, r, c.flags | DT_CALCRECT);
        EXPECT_EQ(reported, c.rows * h) << c.name;
        EXPECT_EQ(r.height(), c.rows * h) << c.name;
        EXPECT_EQ(r.topLeft(), QPoint(10, 10)) << c.name;
    }
    EXPECT_EQ(canvas.Image(), before);

    QRect r(10, 10, width, 100);
    DrawTextInRect(canvas, QStringLiteral("x WWWWWWWWWWWWWWWW y"), r, DT_WORDBREAK | DT_CALCRECT);
    // The width becomes that of the widest row, here the unbreakable word, even though this
    // exceeds the width passed in.
    EXPECT_EQ(r.width(), canvas.TextWidth(QStringLiteral("WWWWWWWWWWWWWWWW")));
}

TEST_F(DrawLines, VerticalFlagsReportTheOffsetToTheTextBottom)
{
    const int h = LineHeight();
    QRect r(10, 10, 150, 100);
    // The result is measured from the top of the rectangle, so bottom alignment gives its height,
    // 100, and not the coordinate 110. Centred text gives the space above plus one row: with h =
    // 18, 41 + 18 = 59.
    EXPECT_EQ(DrawTextInRect(canvas, QStringLiteral("H"), r, DT_SINGLELINE | DT_BOTTOM), 100);
    r = QRect(10, 10, 150, 100);
    EXPECT_EQ(DrawTextInRect(canvas, QStringLiteral("H"), r, DT_SINGLELINE | DT_VCENTER), (100 - h) / 2 + h);
    // Holds the ink of both calls; its lower end comes from the bottom-aligned one, whose last
    // possible row is 109.
    const QRect ink = Ink();
    EXPECT_GE(ink.bottom(), 110 - h);
    EXPECT_LE(ink.bottom(), 109);
}

// --- Selection frame -----------------------------------------------------------------------

TEST(SelectionFrame, SameFrameFromEitherCornerAndToggles)
{
    ImageCanvas a(80, 80), b(80, 80);
    DrawSelectionFrame(&a, 10.7, 20.9, 50.2, 40.5);
    DrawSelectionFrame(&b, 50.2, 40.5, 10.7, 20.9);
    EXPECT_EQ(a.Image(), b.Image());
    // Corners are truncated, (10.7, 20.9) to (10, 20) and (50.2, 40.5) to (50, 40), which leaves a
    // frame 40 wide and 20 high.
    EXPECT_EQ(InkBounds(a.Image()), QRect(10, 20, 40, 20));
    EXPECT_EQ(a.GetBrush().color, kWhite);
    EXPECT_EQ(a.GetFont().color, kBlack);
    // Names the same frame by its other diagonal. Drawing it a second time erases it, so a caller
    // can remove a frame without repainting what lies under it.
    DrawSelectionFrame(&a, 50.2, 20.9, 10.7, 40.5);
    EXPECT_EQ(InkBounds(a.Image()), QRect());
    DrawSelectionFrame(nullptr, 0, 0, 10, 10);
}

// --- Rotated transforms ---------------------------------------------------------------------

TEST(RotatedTransform, PenWidthBecomesTenthsOfAMillimetre)
{
    struct Case {
        int width, dpi, units;
    };
    // Units are width x 254 / dpi with the fraction dropped: 3 x 254 / 96 = 7.9 gives 7, and 10 x
    // 254 / 300 = 8.5 gives 8.
    for (const Case c : {Case{3, 96, 7}, Case{1, 96, 2}, Case{8, 96, 21}, Case{10, 300, 8}, Case{0, 96, 0},
                         Case{5, 600, 2}}) {
        EXPECT_EQ(PenWidthToLowMetric(c.width, c.dpi), c.units) << c.width << " at " << c.dpi;
        ImageCanvas canvas(4, 4, kWhite, c.dpi);
        canvas.SetPenWidth(c.width);
        EXPECT_TRUE(SetRotatedTransform(&canvas, 0.0));
        EXPECT_EQ(canvas.GetPen().width, c.units);
    }
}

TEST(RotatedTransform, SetsLowMetricAdvancedModeAndRotation)
{
    ImageCanvas canvas(4, 4);
    const double a = 0.7;
    EXPECT_TRUE(SetRotatedTransform(&canvas, a));
    EXPECT_EQ(canvas.GetMapMode(), MapMode::LoMetric);
    // In GDI a world transform needs the advanced graphics mode, so the mode belongs to the result
    // as much as the matrix does.
    EXPECT_EQ(canvas.GetGraphicsMode(), GraphicsMode::Advanced);
    EXPECT_EQ(canvas.WorldTransform(), QTransform(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0));
    EXPECT_FALSE(SetRotatedTransform(nullptr, a));
}

// Ink of a thick line drawn in the rotated space: the pen keeps its pixel
// width (a conversion with 100 instead of 254 made it ~2.5 times thinner).
TEST(RotatedTransform, PenKeepsItsWidthOnTheDevice)
{
    for (double angle : {0.0, std::numbers::pi / 2}) {
        ImageCanvas canvas(200, 200);
        canvas.SetViewportOrg(QPoint(100, 100));
        // Has to be set before the transform, which converts the width of the pen it finds. Here 8
        // pixels become 21 tenths of a millimetre, about 7.9 pixels on the device, hence the
        // limits of 7 and 9.
        canvas.SetPen(Pen{kBlack, PenStyle::Solid, 8});
        ASSERT_TRUE(SetRotatedTransform(&canvas, angle));
        canvas.MoveTo(-150, 0);
        canvas.LineTo(150, 0);  // 30 mm, about 113 pixels
        const QRect ink = InkBounds(canvas.Image());
        ASSERT_FALSE(ink.isEmpty());
        // A quarter turn makes the line vertical, so width and height of the ink change roles.
        const int across = angle == 0.0 ? ink.height() : ink.width();
        const int along = angle == 0.0 ? ink.width() : ink.height();
        EXPECT_GE(across, 7) << angle;
        EXPECT_LE(across, 9) << angle;
        EXPECT_GT(along, 100) << angle;
    }
}

TEST(RotatedTransform, ScaledAndKeepPointsVariants)
{
    ImageCanvas canvas(300, 300);
    TDrawMode mode;
    mode.SetCanvas(&canvas);
    canvas.SetPenWidth(3);
    const double a = 0.3;
    EXPECT_TRUE(SetRotatedScaledTransform(mode, a, 2.0));
    EXPECT_EQ(canvas.WorldTransform(),
              QTransform(2 * std::cos(a), 2 * std::sin(a), -2 * std::sin(a), 2 * std::cos(a), 0, 0));
    EXPECT_EQ(canvas.GetMapMode(), MapMode::LoMetric);
    // Same as without scaling: the factor of 2 goes into the matrix, not into the converted pen
    // width.
    EXPECT_EQ(canvas.GetPen().width, 7);
    EXPECT_FALSE(SetRotatedScaledTransform(mode, a, 0.0));  // not invertible

    ImageCanvas other(300, 300);
    other.SetViewportOrg(QPoint(5, 7));
    mode.SetCanvas(&other);
    // Both points are rewritten by the call so that they land on the same device pixels as before:
    // with the origin at (5, 7), (10, 20) stays at (15, 27) and (110, 270) at (115, 277). Half a
    // pixel is allowed because the new points are whole numbers.
    QPoint p(10, 20), q(110, 270);
    EXPECT_TRUE(SetRotatedTransformKeepPoints(mode, 0.4, 1.0, p, q));
    const QPointF dp = other.LogicalToDevice().map(QPointF(p));
    const QPointF dq = other.LogicalToDevice().map(QPointF(q));
    EXPECT_NEAR(dp.x(), 15, 0.5);
    EXPECT_NEAR(dp.y(), 27, 0.5);
    EXPECT_NEAR(dq.x(), 115, 0.5);
    EXPECT_NEAR(dq.y(), 277, 0.5);

    mode.SetCanvas(nullptr);
    EXPECT_FALSE(SetRotatedScaledTransform(mode, a, 1.0));
    EXPECT_FALSE(SetRotatedTransformKeepPoints(mode, a, 1.0, p, q));
}

TEST(RotatedTransform, ResetAndScopePutTheCanvasBack)
{
    ImageCanvas canvas(4, 4);
    canvas.SetPenWidth(5);
    {
        // Leaving the block undoes the transform. Inside it the pen is 5 x 254 / 96 = 13.2, so 13
        // units wide.
        ScopedRotatedTransform rotated(canvas, 0.5);
        EXPECT_TRUE(rotated.Accepted());
        EXPECT_EQ(canvas.GetMapMode(), MapMode::LoMetric);
        EXPECT_EQ(canvas.GetPen().width, 13);
    }
    EXPECT_EQ(canvas.GetPen().width, 5);
    EXPECT_EQ(canvas.GetMapMode(), MapMode::Text);
    EXPECT_EQ(canvas.GetGraphicsMode(), GraphicsMode::Compatible);
    EXPECT_TRUE(canvas.WorldTransform().isIdentity());
    // A restore that fails shows that the scope took back every state it had saved and left none
    // on the stack.
    EXPECT_FALSE(canvas.RestoreDC(-1));  // nothing left saved

    SetRotatedTransform(&canvas, 0.5);
    // The pixel width is passed in because the conversion drops fractions: going back from 13
    // units gives 4.9 pixels, which would truncate to 4 and not 5.
    ResetRotatedTransform(&canvas, 5);
    EXPECT_EQ(canvas.GetPen().width, 5);
    EXPECT_EQ(canvas.GetMapMode(), MapMode::Text);
    EXPECT_EQ(canvas.GetGraphicsMode(), GraphicsMode::Compatible);
    EXPECT_TRUE(canvas.WorldTransform().isIdentity());
}

}  // namespace
