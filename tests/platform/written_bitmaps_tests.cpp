// What a metafile recording writes of its bitmaps and pattern brushes: a
// pattern at most at the size of what it fills, playing back the same
// pixels; all bitmaps within one budget, those past it written smaller
// with their aspect, never dropped.
#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>

#include <vector>

#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_records.h"
#include "platform/metafile/metafile_writers.h"
#include "platform/metafile/written_bitmaps.h"

using namespace platform;

namespace {

// Every pixel its own colour, so a tile out of phase shows.
QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (y * 91 + x * 3) & 0xFF, (x ^ y) & 0xFF));
    return image;
}

constexpr int kW = 480;  // whole hundredths of a millimetre at 96 dpi
constexpr int kH = 360;

const QRect kFills[] = {QRect(300, 200, 20, 10), QRect(262, 180, 30, 25), QRect(330, 230, 40, 20)};

void FillWithPattern(Canvas& c)
{
    const Brush pattern{kBlack, BrushStyle::Solid, Noise(512, 512)};
    c.FillRect(kFills[0], pattern);
    c.SetPen(Pen{kBlack, PenStyle::Clear, 1, PenMode::Copy, false});
    c.SetBrush(pattern);
    c.Rectangle(kFills[1].left(), kFills[1].top(), kFills[1].right() + 1, kFills[1].bottom() + 1);
    c.FillRect(kFills[2], pattern);
}

// Pixels of the bitmaps of a metafile's pattern brush records.
qint64 PatternPixels(const Metafile& m)
{
    qint64 pixels = 0;
    for (const MetafileRecord& r : m.Records()) {
        const uchar* p = m.Parameters(r);
        const uchar* info = nullptr;
        if (r.type == emf::CreateDIBPatternBrushPt)
            info = p + qFromLittleEndian<std::uint32_t>(p + 8) - 8;
        else if (r.type == wmf::DibCreatePatternBrush)
            info = p + 4;
        if (info)
            pixels += qint64(qFromLittleEndian<std::int32_t>(info + 4)) * qFromLittleEndian<std::int32_t>(info + 8);
    }
    return pixels;
}

struct Bitmap {
    int w, h;
};

std::vector<Bitmap> Bitmaps(const Metafile& m)
{
    std::vector<Bitmap> out;
    for (const MetafileRecord& r : m.Records()) {
        const uchar* p = m.Parameters(r);
        if (r.type == emf::StretchDIBits)
            out.push_back({qFromLittleEndian<std::int32_t>(p + 32), qFromLittleEndian<std::int32_t>(p + 36)});
        else if (r.type == wmf::StretchDib)
            out.push_back({qFromLittleEndian<std::int16_t>(p + 8), qFromLittleEndian<std::int16_t>(p + 6)});
    }
    return out;
}

}  // namespace

// A 512 x 512 pattern filling three small boxes was written whole: now
// about as much of it as the boxes show, and each box plays back the same
// pixels.
TEST(WrittenBitmaps, APatternIsWrittenAtTheSizeItFillsAndPlaysTheSamePixels)
{
    ImageCanvas direct(kW, kH);
    FillWithPattern(direct);
    MetafileCanvas recording(kW, kH);
    FillWithPattern(recording);
    const Metafile emfFile = Metafile::FromBytes(WriteEnhancedMetafile(recording));
    const Metafile wmfFile = Metafile::FromBytes(WritePlaceableMetafile(recording));
    for (const Metafile* m : {&emfFile, &wmfFile}) {
        SCOPED_TRACE(m == &emfFile ? "EMF" : "WMF");
        // Windows about the boxes: some 20,000 pixels, not 262,144.
        EXPECT_GT(PatternPixels(*m), 0);
        EXPECT_LT(PatternPixels(*m), 40000);
        ImageCanvas played(kW, kH);
        PlayMetafile(played, *m, QRectF(0, 0, kW, kH));
        for (const QRect& box : kFills) {
            int differ = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    differ += played.Image().pixel(x, y) != direct.Image().pixel(x, y);
            EXPECT_EQ(differ, 0) << box.x() << "," << box.y();
        }
    }
}

// The cut pattern tiles from the origin as the whole one does over the
// window, wherever the window lies.
TEST(WrittenBitmaps, ACutPatternTilesAsTheWholeOneOverItsWindow)
{
    const QImage pattern = Noise(40, 30);
    const QImage indexed = pattern.convertToFormat(QImage::Format_Indexed8);
    const QRect windows[] = {QRect(0, 0, 7, 5), QRect(13, 11, 9, 29), QRect(-57, -33, 17, 12),
                             QRect(95, 61, 39, 3), QRect(5, 5, 100, 4), QRect(-3, 2, 1, 1)};
    for (const QImage* source : {&pattern, &indexed}) {
        for (const QRect& window : windows) {
            SCOPED_TRACE(testing::Message() << window.x() << "," << window.y() << " " << window.width() << "x"
                                            << window.height() << " depth " << source->depth());
            const QImage cut = PatternOverWindow(*source, window);
            EXPECT_EQ(cut.width(), std::min(window.width(), source->width()));
            EXPECT_EQ(cut.height(), std::min(window.height(), source->height()));
            auto mod = [](int a, int m) { return ((a % m) + m) % m; };
            int differ = 0;
            for (int y = window.top(); y <= window.bottom(); ++y)
                for (int x = window.left(); x <= window.right(); ++x)
                    differ += (cut.pixel(mod(x, cut.width()), mod(y, cut.height())) & 0xFFFFFF) !=
                              (source->pixel(mod(x, source->width()), mod(y, source->height())) & 0xFFFFFF);
            EXPECT_EQ(differ, 0);
        }
    }
}

// Three page-sized bitmaps and a pattern against a budget of 1 MB: the
// first written as large as fits with its aspect, the rest smaller, none
// dropped; the WMF made from the recording keeps within the same.
TEST(WrittenBitmaps, BitmapsPastTheBudgetAreWrittenSmallerNeverDropped)
{
    MetafileCanvas recording(800, 600);
    recording.SetBitmapBudget(1 << 20);
    EXPECT_EQ(recording.BitmapBudget(), 1 << 20);
    const QImage picture = Noise(1000, 750);
    for (int i = 0; i < 3; ++i)
        recording.StretchDraw(QRect(0, 0, 800, 600), picture);
    recording.FillRect(QRect(0, 0, 800, 600), Brush{kBlack, BrushStyle::Solid, Noise(700, 500)});
    EXPECT_LE(recording.BitmapBytesWritten(), (1 << 20) + 64);
    const Metafile emfFile = Metafile::FromBytes(WriteEnhancedMetafile(recording));
    const Metafile wmfFile = Metafile::FromBytes(WritePlaceableMetafile(recording));
    for (const Metafile* m : {&emfFile, &wmfFile}) {
        SCOPED_TRACE(m == &emfFile ? "EMF" : "WMF");
        EXPECT_LT(m->Bytes().size(), (1 << 20) + 4096);
        const std::vector<Bitmap> bitmaps = Bitmaps(*m);
        ASSERT_EQ(bitmaps.size(), 3u);
        // Half of 1 MB of 24-bit pixels is some 482 x 362 of 800 x 600.
        EXPECT_GT(bitmaps[0].w, 460);
        EXPECT_NEAR(double(bitmaps[0].w) / bitmaps[0].h, 800.0 / 600.0, 0.02);
        for (const Bitmap& b : bitmaps) {
            EXPECT_GE(b.w, 1);
            EXPECT_GE(b.h, 1);
        }
        EXPECT_GT(PatternPixels(*m), 0);
    }
}

TEST(WrittenBitmaps, TheBudgetGrowsWithTheBytesItIsDrawnFrom)
{
    EXPECT_EQ(WrittenBitmapBudget::LimitForSourceBytes(0), WrittenBitmapBudget::kFloorBytes);
    EXPECT_EQ(WrittenBitmapBudget::LimitForSourceBytes(-5), WrittenBitmapBudget::kFloorBytes);
    EXPECT_EQ(WrittenBitmapBudget::LimitForSourceBytes(1 << 20), 96 << 20);
    EXPECT_GT(WrittenBitmapBudget::LimitForSourceBytes(qint64(1) << 62), 0);
    struct FitCase {
        qint64 left;
        QSize want;
        QSize got;
    };
    const FitCase cases[] = {
        {qint64(1) << 20, QSize(100, 100), QSize(100, 100)},  // fits
        {12, QSize(100, 100), QSize(1, 1)},                   // nearly nothing left
        {0, QSize(3, 5000), QSize(1, 1)},
        {1200 * 4, QSize(1000, 10), QSize(282, 2)},           // half of what is left, aspect kept
    };
    for (const FitCase& c : cases) {
        WrittenBitmapBudget budget(c.left);
        const QSize got = budget.Fit(c.want);
        EXPECT_LE(WrittenBitmapBudget::DibBytes(got), std::max<qint64>(c.left, 4));
        EXPECT_GE(got.width(), 1);
        EXPECT_GE(got.height(), 1);
        if (!c.got.isEmpty()) {
            EXPECT_EQ(got, c.got);
        }
    }
}

// A page-sized bitmap past the budget once took all of it, and a photo
// drawn after it was written 28 x 21: it now leaves half for those after
// it, and the photo is written whole.
TEST(WrittenBitmaps, ABitmapPastTheBudgetLeavesRoomForThoseAfterIt)
{
    MetafileCanvas recording(3000, 3000);
    recording.StretchDraw(QRect(0, 0, 2000, 2000), Noise(2000, 2000));
    recording.StretchDraw(QRect(2000, 2000, 640, 480), Noise(640, 480));
    EXPECT_LE(recording.BitmapBytesWritten(), WrittenBitmapBudget::kFloorBytes);
    const Metafile emfFile = Metafile::FromBytes(WriteEnhancedMetafile(recording));
    const Metafile wmfFile = Metafile::FromBytes(WritePlaceableMetafile(recording));
    for (const Metafile* m : {&emfFile, &wmfFile}) {
        SCOPED_TRACE(m == &emfFile ? "EMF" : "WMF");
        const std::vector<Bitmap> bitmaps = Bitmaps(*m);
        ASSERT_EQ(bitmaps.size(), 2u);
        EXPECT_GT(bitmaps[0].w, 1000);
        EXPECT_EQ(bitmaps[1].w, 640);
        EXPECT_EQ(bitmaps[1].h, 480);
    }
}

// One picture drawn at two sizes within the budget: each is scaled from
// the picture itself, as before the budget, not the second from the first.
TEST(WrittenBitmaps, CopiesWithinTheBudgetAreScaledFromTheirPicture)
{
    const QImage picture = Noise(1000, 1000);
    MetafileCanvas recording(2000, 2000);
    recording.StretchDraw(QRect(0, 0, 500, 500), picture);
    recording.StretchDraw(QRect(600, 600, 400, 400), picture);
    const Metafile m = Metafile::FromBytes(WriteEnhancedMetafile(recording));
    std::vector<QByteArray> bits;
    for (const MetafileRecord& r : m.Records()) {
        if (r.type != emf::StretchDIBits)
            continue;
        const uchar* record = m.Parameters(r) - 8;
        bits.emplace_back(reinterpret_cast<const char*>(record + qFromLittleEndian<std::uint32_t>(record + 56)),
                          int(qFromLittleEndian<std::uint32_t>(record + 60)));
    }
    ASSERT_EQ(bits.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? 500 : 400;
        SCOPED_TRACE(side);
        EXPECT_TRUE(bits[std::size_t(i)] ==
                    DibFromImage(picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).bits);
    }
}
