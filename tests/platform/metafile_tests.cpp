#include <gtest/gtest.h>

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <string>

#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_writers.h"
#include "platform/read_error.h"
#include "platform/text_codec.h"
#include "test_support.h"

using namespace platform;
using testsupport::BytesFromHex;

using pixelprobes::CountColour;
using pixelprobes::CountNot;
using pixelprobes::InkBounds;
using pixelprobes::kWhiteRgb;

namespace {

constexpr TColor kRed = RGBColour(255, 0, 0);
constexpr TColor kGreen = RGBColour(0, 160, 0);
constexpr TColor kBlue = RGBColour(0, 0, 255);
constexpr TColor kYellow = RGBColour(255, 255, 0);
constexpr TColor kPurple = RGBColour(128, 0, 128);

constexpr int kWidth = 240;
constexpr int kHeight = 160;
const QRect kTextArea(140, 86, 100, 34);

QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

QImage QuadrantBitmap()
{
    QImage image(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, y < 3 ? (x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                       : (x < 4 ? qRgb(0, 160, 0) : qRgb(255, 255, 0)));
    return image;
}

// Lines, a filled polygon, an ellipse, a wide arc, Chinese text, a stretched
// bitmap, a rectangle fill and a path with a wide pen.
void DrawScene(Canvas& c)
{
    c.SetPen(Pen{kRed, PenStyle::Solid, 1, PenMode::Copy, false});
    c.MoveTo(10, 10);
    c.LineTo(100, 10);
    c.SetPenColor(kBlue);
    c.MoveTo(10, 20);
    c.LineTo(100, 60);

    c.SetPen(Pen{kBlack, PenStyle::Solid, 1, PenMode::Copy, false});
    c.SetBrush(Brush{kGreen, BrushStyle::Solid, {}});
    c.Polygon(QPolygon({QPoint(120, 10), QPoint(200, 10), QPoint(160, 70)}));

    c.SetPen(Pen{kBlue, PenStyle::Solid, 1, PenMode::Copy, false});
    c.SetBrush(Brush{kYellow, BrushStyle::Solid, {}});
    c.Ellipse(10, 80, 70, 140);

    c.SetPen(Pen{kRed, PenStyle::Solid, 3, PenMode::Copy, false});
    c.Arc(80, 80, 140, 140, 140, 110, 80, 110);

    Font font;
    font.height = -20;
    font.color = kPurple;
    c.SetFont(font);
    c.SetBkMode(BackgroundMode::Transparent);
    c.TextOut(145, 90, QStringLiteral("测试Ab"));

    c.StretchDraw(QRect(160, 124, 32, 24), QuadrantBitmap());

    c.FillRect(QRect(210, 20, 20, 10), Brush{kBlue, BrushStyle::Solid, {}});

    QPainterPath path;
    path.addEllipse(QRectF(205, 40, 24, 24));
    const QPen pen(QColor(0, 0, 0), 3.0);
    const QBrush brush(QColor(255, 0, 0));
    c.PaintPath(path, &pen, &brush, false);
}

QImage Direct(const std::function<void(Canvas&)>& draw, int w = kWidth, int h = kHeight)
{
    ImageCanvas canvas(w, h);
    draw(canvas);
    return canvas.Image().copy();
}

QImage Played(const Metafile& m, const QRectF& dest, int w, int h)
{
    ImageCanvas canvas(w, h);
    PlayMetafile(canvas, m, dest);
    return canvas.Image().copy();
}

QImage Played(const Metafile& m)
{
    return Played(m, QRectF(0, 0, kWidth, kHeight), kWidth, kHeight);
}

struct Recording {
    QByteArray emf;
    QByteArray wmf;
};

Recording Record(const std::function<void(Canvas&)>& draw, int w = kWidth, int h = kHeight)
{
    MetafileCanvas canvas(w, h);
    draw(canvas);
    return Recording{WriteEnhancedMetafile(canvas), WritePlaceableMetafile(canvas)};
}

bool Close(QRgb p, QRgb q)
{
    return std::abs(qRed(p) - qRed(q)) <= 24 && std::abs(qGreen(p) - qGreen(q)) <= 24 &&
           std::abs(qBlue(p) - qBlue(q)) <= 24;
}

// Pixels of a with no close colour in b within slack pixels; colours within
// the grey steps of antialiased glyph edges count as the same.
int OneWayDifferences(const QImage& a, const QImage& b, int slack, const QRect& skip)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            bool found = false;
            for (int dy = -slack; dy <= slack && !found; ++dy)
                for (int dx = -slack; dx <= slack && !found; ++dx)
                    found = b.valid(x + dx, y + dy) && Close(a.pixel(x, y), b.pixel(x + dx, y + dy));
            n += !found;



        }
    }
    return n;
}

int CountDifferences(const QImage& a, const QImage& b, const QRect& skip = QRect(), int slack = 0)
{
    return OneWayDifferences(a, b, slack, skip) + OneWayDifferences(b, a, slack, skip);
}

// Bounds of the purple text's ink (red and blue well above green).
QRect TextBounds(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) - qGreen(p) > 30 && qBlue(p) - qGreen(p) > 30)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool Near(const QRect& a, const QRect& b, int slack)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack &&
           std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

// The probes every rendering of the scene at scale k must pass.
void ExpectScene(const QImage& image, double k, const char* what)
{
    SCOPED_TRACE(what);
    auto at = [&](double x, double y) { return image.pixel(int(x * k), int(y * k)); };
    EXPECT_EQ(at(50, 10), Rgb(kRed));
    EXPECT_EQ(at(160, 30), Rgb(kGreen));
    EXPECT_EQ(at(126, 60), qRgb(255, 255, 255));
    EXPECT_EQ(at(40, 110), Rgb(kYellow));
    EXPECT_EQ(at(13, 83), qRgb(255, 255, 255));
    EXPECT_EQ(at(110, 130), qRgb(255, 255, 255));  // the arc is the upper half only
    EXPECT_EQ(at(164, 128), Rgb(kRed));
    EXPECT_EQ(at(188, 128), Rgb(kBlue));
    EXPECT_EQ(at(164, 144), Rgb(kGreen));
    EXPECT_EQ(at(188, 144), Rgb(kYellow));
    EXPECT_EQ(at(220, 25), Rgb(kBlue));
    EXPECT_EQ(at(217, 52), Rgb(kRed));
    // The top of the arc and the path's outline carry ink.
    int arcInk = 0;
    for (int dy = -2; dy <= 2; ++dy)
        arcInk += at(110, 80 + dy / k) == Rgb(kRed);
    EXPECT_GT(arcInk, 0);
    EXPECT_NE(at(205.5, 52), qRgb(255, 255, 255));
}

// --- Hand-assembled fixtures -----------------------------------------------------

// A 96 x 48 pixel EMF: header, LineTo (80, 40), end of file.
const QByteArray kMinimalEmf = BytesFromHex(
    "01000000 58000000"                    // header record, 88 bytes
    "00000000 00000000 5F000000 2F000000"  // bounds 0, 0, 95, 47 (pixels)
    "00000000 00000000 EC090000 F6040000"  // frame 0, 0, 2540, 1270 (0.01 mm)
    "20454D46 00000100"                    // " EMF", version 1.0
    "7C000000 03000000"                    // 124 bytes, 3 records
    "0100 0000"                            // 1 handle, reserved
    "00000000 00000000 00000000"           // no description, no palette
    "80070000 A0050000"                    // reference device 1920 x 1440 pixels
    "FC010000 7D010000"                    // ... 508 x 381 mm
    "36000000 10000000 50000000 28000000"  // LineTo (80, 40)
    "0E000000 14000000 00000000 10000000 14000000");  // end of file

// A placeable WMF with a 96 x 48 box at 96 per inch: LineTo (80, 40).
const QByteArray kMinimalWmf = BytesFromHex(
    "D7CDC69A 0000"            // key, handle
    "0000 0000 6000 3000"      // box 0, 0, 96, 48
    "6000 00000000 2157"       // 96 per inch, reserved, checksum
    "0100 0900 0003"           // memory metafile, 9-word header, version 3
    "11000000 0000 05000000 0000"  // 17 words, no objects, largest record 5 words
    "05000000 1302 2800 5000"  // LineTo y 40, x 80
    "03000000 0000");          // end of file

QByteArray Uint32Bytes(std::uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

}  // namespace

// --- Round trips through the writers and the player ---------------------------

TEST(MetafileRoundTrip, SceneFromBothWritersPlaysLikeTheDirectDrawing)
{
    const QImage direct = Direct(DrawScene);
    ExpectScene(direct, 1.0, "direct");
    const Recording rec = Record(DrawScene);

    for (const auto& [bytes, what] : {std::pair{rec.emf, "EMF"}, std::pair{rec.wmf, "WMF"}}) {
        SCOPED_TRACE(what);
        const Metafile m = Metafile::FromBytes(bytes);
        const QImage played = Played(m);
        ExpectScene(played, 1.0, what);
        // Apart from the text, the picture is the direct drawing; the path
        // differs a little at the ends of its outline's Bezier runs, and the
        // 16-bit records may move an edge by one pixel.
        if (bytes == rec.emf)
            EXPECT_LE(CountDifferences(direct, played, kTextArea), 40);
        else
            EXPECT_LE(CountDifferences(direct, played, kTextArea, 1), 20);
        // The text stands where it stood, with about as much ink.
        const QRect directInk = InkBounds(direct, kWhiteRgb, kTextArea);
        const QRect playedInk = InkBounds(played, kWhiteRgb, kTextArea);
        ASSERT_FALSE(directInk.isEmpty());
        EXPECT_TRUE(Near(directInk, playedInk, 2));
        const int a = CountNot(direct, kWhiteRgb, kTextArea);
        const int b = CountNot(played, kWhiteRgb, kTextArea);
        EXPECT_NEAR(b, a, a / 5);
    }
}

TEST(MetafileRoundTrip, PlaysStretchedIntoTheDestinationAndUnderTheWorldTransform)
{
    const Recording rec = Record(DrawScene);
    for (const QByteArray& bytes : {rec.emf, rec.wmf}) {
        const Metafile m = Metafile::FromBytes(bytes);
        ExpectScene(Played(m, QRectF(0, 0, 2 * kWidth, 2 * kHeight), 2 * kWidth, 2 * kHeight), 2.0, "twice");

        // Half size into a translated world: the picture lands at (100, 50).
        ImageCanvas canvas(kWidth + 100, kHeight + 50);
        canvas.SetGraphicsMode(GraphicsMode::Advanced);
        ASSERT_TRUE(canvas.SetWorldTransform(QTransform::fromTranslate(100, 50)));
        canvas.SetPen(Pen{kGreen, PenStyle::Dash, 1, PenMode::Xor, false});
        PlayMetafile(canvas, m, QRectF(0, 0, kWidth / 2.0, kHeight / 2.0));
        const QImage& image = canvas.Image();
        EXPECT_EQ(image.pixel(100 + 80, 50 + 15), Rgb(kGreen));   // polygon (160, 30) / 2
        EXPECT_EQ(image.pixel(100 + 20, 50 + 55), Rgb(kYellow));  // ellipse (40, 110) / 2
        EXPECT_EQ(image.pixel(80, 15), qRgb(255, 255, 255));      // nothing left of the shift
        // The canvas state is back as it was.
        EXPECT_EQ(canvas.WorldTransform(), QTransform::fromTranslate(100, 50));
        EXPECT_EQ(canvas.GetPen(), (Pen{kGreen, PenStyle::Dash, 1, PenMode::Xor, false}));
        EXPECT_EQ(canvas.GetGraphicsMode(), GraphicsMode::Advanced);
    }
}

// Mapping modes, origins, world transforms and clips of the recording canvas
// are recorded with the drawing.
TEST(MetafileRoundTrip, CanvasMappingAndClipAreRecorded)
{
    struct Case {
        const char* name;
        std::function<void(Canvas&)> setUp;
    };
    const Case cases[] = {
        {"viewport origin", [](Canvas& c) { c.SetViewportOrg(QPoint(40, 30)); }},
        {"window origin", [](Canvas& c) { c.SetWindowOrg(QPoint(-25, -15)); }},
        {"low metric", [](Canvas& c) {
             c.SetMapMode(MapMode::LoMetric);
             c.SetViewportOrg(QPoint(0, kHeight));
         }},
        {"rotated world", [](Canvas& c) {
             c.SetGraphicsMode(GraphicsMode::Advanced);
             QTransform t;
             t.translate(120, 20);
             t.rotate(30);
             c.SetWorldTransform(t);
         }},
        {"clip", [](Canvas& c) { c.SetClipRect(QRect(30, 20, 50, 40)); }},
        {"clockwise arcs", [](Canvas& c) { c.SetArcDirection(ArcDirection::Clockwise); }},
    };
    auto figures = [](Canvas& c) {
        // 0.1 mm is about a third of a pixel, with y up from the bottom.
        const int k = c.GetMapMode() == MapMode::LoMetric ? 3 : 1;
        c.SetPen(Pen{kBlue, PenStyle::Solid, 1, PenMode::Copy, false});
        c.SetBrush(Brush{kYellow, BrushStyle::Solid, {}});
        c.Rectangle(10 * k, 10 * k, 70 * k, 60 * k);
        c.SetBrush(Brush{kGreen, BrushStyle::Solid, {}});
        c.Ellipse(30 * k, 30 * k, 90 * k, 90 * k);
        c.SetPen(Pen{kRed, PenStyle::Solid, 1, PenMode::Copy, false});
        c.MoveTo(0, 0);
        c.LineTo(100 * k, 40 * k);
        // The upper half of a circle (the lower one where y runs up).
        c.SetPen(Pen{kBlue, PenStyle::Solid, 1, PenMode::Copy, false});
        c.Arc(100 * k, 60 * k, 150 * k, 110 * k, 150 * k, 85 * k, 100 * k, 85 * k);
        Font font;
        font.height = -14 * k;
        font.color = kPurple;
        c.SetFont(font);
        c.TextOut(20 * k, 100 * k, QStringLiteral("文字"));
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto draw = [&](Canvas& c) {
            tc.setUp(c);
            figures(c);
        };
        const QImage direct = Direct(draw);
        ASSERT_GT(CountNot(direct, kWhiteRgb, direct.rect()), 500);
        const Recording rec = Record(draw);
        // The text is compared by where its ink lies (the clip takes it away).
        const QRect text = TextBounds(direct);
        EXPECT_EQ(text.isEmpty(), std::string(tc.name) == "clip");
        const QRect skip = text.isEmpty() ? QRect() : text.adjusted(-2, -2, 2, 2);
        const QImage emf = Played(Metafile::FromBytes(rec.emf));
        const QImage wmf = Played(Metafile::FromBytes(rec.wmf));
        EXPECT_LE(CountDifferences(direct, emf, skip), 10);
        // The 16-bit records hold whole pixels: edges may move by one.
        EXPECT_LE(CountDifferences(direct, wmf, skip, 1), 10);
        for (const QImage* played : {&emf, &wmf}) {
            EXPECT_TRUE(text.isEmpty() ? TextBounds(*played).isEmpty() : Near(TextBounds(*played), text, 2));
            EXPECT_NEAR(CountNot(*played, kWhiteRgb, skip), CountNot(direct, kWhiteRgb, skip), CountNot(direct, kWhiteRgb, skip) / 4);
        }
    }
}

// Spacing values that differ from the font's own advances place every
// character where the record says.
TEST(MetafileRoundTrip, TextFollowsItsStoredSpacing)
{
    const Recording rec = Record([](Canvas& c) {
        Font font;
        font.height = -16;
        c.SetFont(font);
        c.TextOut(10, 10, QStringLiteral("中a文"));
    });
    const QImage natural = Played(Metafile::FromBytes(rec.emf));
    const QRect naturalInk = InkBounds(natural, kWhiteRgb, natural.rect());
    ASSERT_LT(naturalInk.width(), 60);

    // 60 units per character in the EMF (one value per UTF-16 unit) and in
    // the WMF (one per byte: 60 on a character's first byte, 0 after).
    QByteArray emf = rec.emf;
    const Metafile recordedEmf = Metafile::FromBytes(emf);
    for (const MetafileRecord& r : recordedEmf.Records()) {
        if (r.type != 84)
            continue;
        const qint64 offDx = qFromLittleEndian<std::uint32_t>(emf.constData() + r.offset + 8 + 64);
        for (int i = 0; i < 3; ++i)
            emf.replace(int(r.offset + offDx + 4 * i), 4, Uint32Bytes(60));
    }
    QByteArray wmf = rec.wmf;
    const Metafile recordedWmf = Metafile::FromBytes(wmf);
    for (const MetafileRecord& r : recordedWmf.Records()) {
        if (r.type != 0x0A32)
            continue;
        const int length = qFromLittleEndian<std::int16_t>(wmf.constData() + r.paramOffset + 4);
        ASSERT_EQ(length, 5);  // two bytes, one, two
        const qint64 dx = r.paramOffset + 8 + 6;
        const int values[] = {60, 0, 60, 60, 0};
        for (int i = 0; i < 5; ++i)
            wmf.replace(int(dx + 2 * i), 2, Uint32Bytes(std::uint32_t(values[i])).left(2));
    }
    for (const QByteArray& bytes : {emf, wmf}) {
        const QImage spaced = Played(Metafile::FromBytes(bytes));
        const QRect ink = InkBounds(spaced, kWhiteRgb, spaced.rect());
        EXPECT_NEAR(ink.left(), naturalInk.left(), 2);
        // The last character starts 120 units after the first.
        EXPECT_GE(ink.right(), naturalInk.left() + 120 + 8);
        EXPECT_LE(ink.right(), naturalInk.left() + 120 + 20);
        // Nothing between the characters' cells.
        EXPECT_EQ(CountNot(spaced, kWhiteRgb, QRect(naturalInk.left() + 20, 0, 35, 40)), 0);
    }
}

// A focus rectangle inverts every other border pixel on whatever is there,
// so a second one puts the picture back.
TEST(MetafileRoundTrip, FocusRectangleInvertsTheSameDots)
{
    auto background = [](Canvas& c) {
        c.FillRect(QRect(0, 0, 60, 40), Brush{kGreen, BrushStyle::Solid, {}});
    };
    auto once = [&](Canvas& c) {
        background(c);
        c.DrawFocusRect(QRect(5, 4, 41, 27));
    };
    auto twice = [&](Canvas& c) {
        once(c);
        c.DrawFocusRect(QRect(5, 4, 41, 27));
    };
    const QImage direct = Direct(once, 60, 40);
    ASSERT_NE(direct.pixel(5, 4), direct.pixel(6, 4));
    for (const auto& bytes : {Record(once, 60, 40).emf, Record(once, 60, 40).wmf}) {
        EXPECT_EQ(CountDifferences(direct, Played(Metafile::FromBytes(bytes), QRectF(0, 0, 60, 40), 60, 40)), 0);
    }
    const QImage plain = Direct(background, 60, 40);
    for (const auto& bytes : {Record(twice, 60, 40).emf, Record(twice, 60, 40).wmf}) {
        EXPECT_EQ(CountDifferences(plain, Played(Metafile::FromBytes(bytes), QRectF(0, 0, 60, 40), 60, 40)), 0);
    }
}

TEST(MetafileRoundTrip, WindowsMetafileTextIsCodePage936AndEnhancedTextIsUtf16)
{
    const Recording rec = Record([](Canvas& c) { c.TextOut(5, 5, QStringLiteral("图块文字")); });
    EXPECT_TRUE(rec.wmf.contains(ToCodePage936(QStringLiteral("图块文字"))));
    const QString text = QStringLiteral("图块文字");
    EXPECT_TRUE(rec.emf.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));
    // The font's face travels in code page 936 too.
    EXPECT_TRUE(rec.wmf.contains(ToCodePage936(QStringLiteral("宋体"))));
}

TEST(MetafileRoundTrip, HeadersDescribeThePicture)
{
    const Recording rec = Record(DrawScene);
    const Metafile emf = Metafile::FromBytes(rec.emf);
    EXPECT_EQ(emf.Kind(), MetafileKind::Enhanced);
    EXPECT_EQ(emf.SizeInPixels(), QSize(kWidth, kHeight));
    EXPECT_EQ(emf.LogicalSize(), QSize(kWidth, kHeight));
    EXPECT_EQ(emf.Frame(), QRect(QPoint(0, 0), QPoint(6350, 4233)));
    EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(emf.Bounds()));
    EXPECT_TRUE(emf.Bounds().contains(QRect(10, 10, 200, 130)));
    ASSERT_GE(emf.Records().size(), 3u);
    EXPECT_EQ(emf.Records().front().type, 1u);
    EXPECT_EQ(emf.Records().back().type, 14u);

    const Metafile wmf = Metafile::FromBytes(rec.wmf);
    EXPECT_EQ(wmf.Kind(), MetafileKind::Placeable);
    EXPECT_EQ(wmf.Bounds(), QRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(wmf.SizeInPixels(), QSize(kWidth, kHeight));
    EXPECT_EQ(wmf.Records().back().type, 0u);
}

// --- The value keeps its bytes ----------------------------------------------------

// A path reaching far beyond any device keeps its direction in the
// recording: its points are kept to the device range, not wrapped.
TEST(MetafileRoundTrip, FarPathKeepsItsDirection)
{
    for (const bool curved : {false, true}) {
        SCOPED_TRACE(curved ? "curved" : "straight");
        QPainterPath path;
        path.moveTo(10, 10);
        if (curved)
            path.cubicTo(1e9, 10, 2e9, 10, 3e9, 10);
        else
            path.lineTo(3e9, 10);
        const QPen pen(QColor(0, 0, 0), 2.0);
        const Recording rec = Record([&](Canvas& c) { c.PaintPath(path, &pen, nullptr, false); });
        for (const QByteArray& bytes : {rec.emf, rec.wmf}) {
            const QImage image = Played(Metafile::FromBytes(bytes));
            EXPECT_NE(image.pixel(200, 10), 0xFFFFFFFFu);
            EXPECT_EQ(image.pixel(5, 10), 0xFFFFFFFFu);
        }
    }
}

TEST(MetafileValue, KeepsTheOriginalBytesThroughLoadAndSave)
{
    const Recording rec = Record(DrawScene);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray& bytes : {rec.emf, rec.wmf, kMinimalEmf, kMinimalWmf}) {
        const Metafile m = Metafile::FromBytes(bytes);
        EXPECT_EQ(m.Bytes(), bytes);
        const QString path = dir.filePath(QStringLiteral("picture.bin"));
        ASSERT_TRUE(m.SaveToFile(path));
        const Metafile again = Metafile::FromFile(path);
        EXPECT_EQ(again.Bytes(), bytes);
        EXPECT_EQ(again.Records().size(), m.Records().size());
    }
}

TEST(MetafileValue, UnknownRecordTypesAreKeptAndSkipped)
{
    // A record of type 0x7777 with 8 bytes of its own before the line.
    QByteArray emf = kMinimalEmf;
    const QByteArray unknown = BytesFromHex("77770000 10000000 DEADBEEF 01020304");
    emf.insert(88, unknown);
    emf.replace(48, 4, Uint32Bytes(124 + 16));
    const Metafile m = Metafile::FromBytes(emf);
    ASSERT_EQ(m.Records().size(), 4u);
    EXPECT_EQ(m.Records()[1].type, 0x7777u);
    EXPECT_EQ(m.Records()[1].size, 16);
    EXPECT_EQ(m.Bytes(), emf);
    const QImage played = Played(m, QRectF(0, 0, 96, 48), 96, 48);
    EXPECT_EQ(played.pixel(40, 20), qRgb(0, 0, 0));

    QByteArray wmf = kMinimalWmf;
    wmf.insert(22 + 18, BytesFromHex("04000000 4455 6677"));  // function 0x5544
    wmf.replace(22 + 6, 4, Uint32Bytes(17 + 4));
    const Metafile w = Metafile::FromBytes(wmf);
    EXPECT_EQ(w.Records().size(), 3u);
    EXPECT_EQ(Played(w, QRectF(0, 0, 96, 48), 96, 48).pixel(40, 20), qRgb(0, 0, 0));
}

// --- Damage fails cleanly ----------------------------------------------------------

TEST(MetafileValue, TruncatedOrOversizedRecordsAreReadErrors)
{
    const Recording rec = Record(DrawScene);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray emfBeyond = kMinimalEmf;
    emfBeyond.replace(88 + 4, 4, Uint32Bytes(0x1000));  // LineTo claims 4096 bytes
    QByteArray emfTiny = kMinimalEmf;
    emfTiny.replace(88 + 4, 4, Uint32Bytes(4));  // smaller than its own type and size
    // A Polyline16 whose point count runs past its record.
    QByteArray emfCount = kMinimalEmf.left(88) +
                          BytesFromHex("57000000 1C000000 00000000 00000000 00000000 00000000 FFFFFF7F") +
                          kMinimalEmf.right(20);
    emfCount.replace(48, 4, Uint32Bytes(88 + 28 + 20));
    QByteArray emfNoEof = rec.emf.left(rec.emf.size() - 20);
    emfNoEof.replace(48, 4, Uint32Bytes(std::uint32_t(emfNoEof.size())));
    QByteArray wmfBeyond = kMinimalWmf;
    wmfBeyond.replace(40, 4, Uint32Bytes(0x100));
    QByteArray wmfChecksum = kMinimalWmf;
    wmfChecksum[20] = char(0x22);
    QByteArray wmfPolygon = kMinimalWmf;
    // A Polygon that claims 1000 points in a 5-word record.
    wmfPolygon.replace(40, 10, BytesFromHex("05000000 2403 E803 0000"));

    const Case cases[] = {
        {"empty", QByteArray()},
        {"EMF cut in the header", rec.emf.left(60)},
        {"EMF cut in a record", rec.emf.left(rec.emf.size() / 2 + 2)},
        {"EMF without its end-of-file record", emfNoEof},
        {"EMF record size beyond the file", emfBeyond},
        {"EMF record size too small", emfTiny},
        {"EMF point count beyond the record", emfCount},
        {"WMF cut in a record", rec.wmf.left(rec.wmf.size() - 9)},
        {"WMF record size beyond the file", wmfBeyond},
        {"WMF wrong checksum", wmfChecksum},
        {"WMF point count beyond the record", wmfPolygon},
        {"neither", QByteArray(200, 'x')},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_THROW(Metafile::FromBytes(tc.bytes), ReadError);
        Metafile kept = Metafile::FromBytes(kMinimalEmf);
        EXPECT_FALSE(kept.Load(tc.bytes));
        EXPECT_EQ(kept.Bytes(), kMinimalEmf);
        EXPECT_EQ(kept.Kind(), MetafileKind::Enhanced);
    }
}

// --- Hand-assembled pictures play ---------------------------------------------------

TEST(MetafilePlayer, MinimalFixturesDrawTheirLineStretchedIntoTheDestination)
{
    for (const QByteArray& bytes : {kMinimalEmf, kMinimalWmf}) {
        const Metafile m = Metafile::FromBytes(bytes);
        EXPECT_EQ(m.SizeInPixels(), QSize(96, 48));

        // 1:1 — a one-pixel line from the origin to (80, 40), end left out.
        const QImage same = Played(m, QRectF(0, 0, 96, 48), 96, 48);
        EXPECT_EQ(same.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(same.pixel(40, 20), qRgb(0, 0, 0));
        EXPECT_EQ(same.pixel(80, 40), qRgb(255, 255, 255));
        EXPECT_EQ(CountColour(same, qRgb(0, 0, 0)), 80);

        // Twice the size at an offset: from (20, 10) to (180, 90).
        const QImage big = Played(m, QRectF(20, 10, 192, 96), 240, 120);
        EXPECT_EQ(big.pixel(100, 50), qRgb(0, 0, 0));
        EXPECT_EQ(big.pixel(20, 10), qRgb(0, 0, 0));
        EXPECT_EQ(big.pixel(10, 5), qRgb(255, 255, 255));
        EXPECT_EQ(big.pixel(185, 93), qRgb(255, 255, 255));
        EXPECT_NEAR(CountColour(big, qRgb(0, 0, 0)), 160, 2);

        // A mirrored destination turns the line around.
        const QImage mirrored = Played(m, QRectF(96, 0, -96, 48), 96, 48);
        EXPECT_EQ(mirrored.pixel(95 - 40, 20), qRgb(0, 0, 0));
        EXPECT_EQ(mirrored.pixel(40, 20), qRgb(255, 255, 255));
    }
}

TEST(MetafilePlayer, EmptyMetafileOrDestinationDrawsNothing)
{
    ImageCanvas canvas(50, 50);
    PlayMetafile(canvas, Metafile(), QRectF(0, 0, 50, 50));
    PlayMetafile(canvas, Metafile::FromBytes(kMinimalEmf), QRectF(0, 0, 0, 50));
    EXPECT_EQ(CountColour(canvas.Image(), qRgb(255, 255, 255)), 2500);
    EXPECT_TRUE(WritePlaceableMetafile(Metafile()).isEmpty());
}

// Picture state records: saved and restored states, stock objects and a
// deleted object's slot taken again.
TEST(MetafilePlayer, SavedStatesAndObjectSlotsFollowTheRecords)
{
    // Pen 1 red, selected; SaveDC; stock NULL_PEN; RestoreDC(-1);
    // LineTo (80, 10) must be red. Then pen 1 deleted and made green.
    const QByteArray emf = BytesFromHex(
        "01000000 58000000 00000000 00000000 5F000000 2F000000"
        "00000000 00000000 EC090000 F6040000 20454D46 00000100"
        "00000000 00000000 0200 0000 00000000 00000000 00000000"
        "80070000 A0050000 FC010000 7D010000"
        "26000000 1C000000 01000000 00000000 01000000 00000000 FF000000"  // CreatePen 1 red
        "25000000 0C000000 01000000"                                      // SelectObject 1
        "21000000 08000000"                                               // SaveDC
        "25000000 0C000000 08000080"                                      // SelectObject NULL_PEN
        "22000000 0C000000 FFFFFFFF"                                      // RestoreDC -1
        "1B000000 10000000 00000000 0A000000"                             // MoveTo (0, 10)
        "36000000 10000000 50000000 0A000000"                             // LineTo (80, 10)
        "25000000 0C000000 07000080"                                      // SelectObject BLACK_PEN
        "28000000 0C000000 01000000"                                      // DeleteObject 1
        "26000000 1C000000 01000000 00000000 01000000 00000000 00A00000"  // CreatePen 1 green
        "25000000 0C000000 01000000"                                      // SelectObject 1
        "1B000000 10000000 00000000 1E000000"                             // MoveTo (0, 30)
        "36000000 10000000 50000000 1E000000"                             // LineTo (80, 30)
        "0E000000 14000000 00000000 10000000 14000000");
    QByteArray bytes = emf;
    bytes.replace(48, 4, Uint32Bytes(std::uint32_t(bytes.size())));
    const QImage image = Played(Metafile::FromBytes(bytes), QRectF(0, 0, 96, 48), 96, 48);
    EXPECT_EQ(image.pixel(40, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(40, 30), qRgb(0, 160, 0));
}

TEST(MetafilePlayer, DamagedRecordInsideAValidFrameIsSkipped)
{
    // A StretchDIBits whose bitmap header is damaged draws nothing; the
    // records after it still draw.
    MetafileCanvas canvas(96, 48);
    canvas.StretchDraw(QRect(0, 0, 8, 8), QuadrantBitmap());
    canvas.MoveTo(0, 20);
    canvas.LineTo(90, 20);
    QByteArray bytes = WriteEnhancedMetafile(canvas);
    // Break the DIB header size inside the StretchDIBits record.
    const Metafile good = Metafile::FromBytes(bytes);
    for (const MetafileRecord& r : good.Records()) {
        if (r.type == 81) {
            bytes.replace(int(r.offset + 80), 4, Uint32Bytes(7));
        }
    }
    const Metafile damaged = Metafile::FromBytes(bytes);
    const QImage image = Played(damaged, QRectF(0, 0, 96, 48), 96, 48);
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 20), qRgb(0, 0, 0));
}
