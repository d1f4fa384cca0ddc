// Far bitmaps and arcs converted to the 16-bit records: boxes past the int
// range are worked out in 64 bits and kept to the device range, and
// bitmaps on wide pages keep every position a record can hold, so what
// shows of them in the picture is still drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_records.h"
#include "platform/metafile/metafile_writers.h"
#include "emf_bytes.h"

using namespace platform;

namespace {

constexpr int kW = 96;
constexpr int kH = 48;

QByteArray Emf(const std::vector<QByteArray>& records)
{
    return test::EmfOf(kW, kH, records);
}

QByteArray Record(std::uint32_t type, const RecordFields& f)
{
    return test::EmfRecord(type, f);
}

// Turned by the given angle about the picture's centre, then scaled.
QByteArray TurnAboutCentre(double degrees, double scale)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const QTransform t = QTransform::fromTranslate(-kW / 2.0, -kH / 2.0) *
                         QTransform(std::cos(a) * scale, std::sin(a) * scale, -std::sin(a) * scale,
                                    std::cos(a) * scale, 0, 0) *
                         QTransform::fromTranslate(kW / 2.0, kH / 2.0);
    RecordFields f;
    f.F32(float(t.m11()));
    f.F32(float(t.m12()));
    f.F32(float(t.m21()));
    f.F32(float(t.m22()));
    f.F32(float(t.dx()));
    f.F32(float(t.dy()));
    f.U32(emf::MwtLeftMultiply);
    return Record(emf::ModifyWorldTransform, f);
}

// A 2 x 2 red bitmap stretched over the logical box x, y, w, h.
QByteArray RedBitmap(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const DibParts dib = DibFromImage(red);
    return test::StretchDibitsRecord(dib.info, dib.bits, 2, 2, x, y, w, h, kW, kH);
}

QByteArray Figure(std::uint32_t type, int l, int t, int r, int b)
{
    RecordFields f;
    for (int v : {l, t, r, b, r, t, l, t})
        f.I32(v);
    return Record(type, f);
}

struct Box16 {
    int left, top, right, bottom;
};

std::int16_t I16At(const Metafile& m, const MetafileRecord& r, int at)
{
    return qFromLittleEndian<std::int16_t>(m.Parameters(r) + at);
}

// A STRETCHDIB record's destination and the source rectangle it takes.
struct StretchDib {
    Box16 dest;
    Box16 source;
};

// The last STRETCHDIB record, if there is one.
std::optional<StretchDib> LastStretchDib(const Metafile& m)
{
    std::optional<StretchDib> found;
    for (const MetafileRecord& r : m.Records()) {
        if (r.type != wmf::StretchDib)
            continue;
        const int sh = I16At(m, r, 6), sw = I16At(m, r, 8), sy = I16At(m, r, 10), sx = I16At(m, r, 12);
        const int h = I16At(m, r, 14), w = I16At(m, r, 16), y = I16At(m, r, 18), x = I16At(m, r, 20);
        found = StretchDib{Box16{x, y, x + w, y + h}, Box16{sx, sy, sx + sw, sy + sh}};
    }
    return found;
}

// The destination of the one STRETCHDIB record, if there is one.
std::optional<Box16> StretchDibBox(const Metafile& m)
{
    if (const std::optional<StretchDib> s = LastStretchDib(m))
        return s->dest;
    return std::nullopt;
}

// The bounds of every POLYGON and POLYLINE record's points.
std::optional<Box16> PolyBounds(const Metafile& m)
{
    std::optional<Box16> box;
    for (const MetafileRecord& r : m.Records()) {
        if (r.type != wmf::Polygon && r.type != wmf::Polyline)
            continue;
        const int n = I16At(m, r, 0);
        for (int i = 0; i < n; ++i) {
            const int x = I16At(m, r, 2 + 4 * i), y = I16At(m, r, 4 + 4 * i);
            if (!box)
                box = Box16{x, y, x, y};
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x);
            box->bottom = std::max(box->bottom, y);
        }
    }
    return box;
}

QImage Played(const QByteArray& bytes)
{
    ImageCanvas canvas(kW, kH);
    PlayMetafile(canvas, Metafile::FromBytes(bytes), QRectF(0, 0, kW, kH));
    return canvas.Image().copy();
}

}  // namespace

// A bitmap turned and blown up far past the int range covers the whole
// picture; its bounding box, kept to the 16-bit range, still does.
TEST(WmfFarFigures, TurnedBitmapBeyondTheIntRangeStillFillsThePicture)
{
    struct Case {
        const char* name;
        double degrees, scale;
        std::int32_t x, y, w, h;
    } cases[] = {
        {"sheared past the int range", 30, 16, -(1 << 28), -(1 << 28), 1 << 29, 1 << 29},
        {"turned, near the blit limit", 45, 64, -(1 << 28), -(1 << 28), (1 << 29) - 1, (1 << 29) - 1},
        {"turned, mirrored box", 10, 1e4, 1 << 20, 1 << 20, -(1 << 21), -(1 << 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray emfBytes = Emf({TurnAboutCentre(c.degrees, c.scale), RedBitmap(c.x, c.y, c.w, c.h)});
        const QByteArray wmfBytes = WritePlaceableMetafile(Metafile::FromBytes(emfBytes));
        const Metafile wmfFile = Metafile::FromBytes(wmfBytes);
        ASSERT_FALSE(wmfFile.Records().empty());
        const std::optional<Box16> box = StretchDibBox(wmfFile);
        ASSERT_TRUE(box.has_value()) << "the bitmap was left out";
        EXPECT_LE(box->left, 0);
        EXPECT_LE(box->top, 0);
        EXPECT_GE(box->right, kW);
        EXPECT_GE(box->bottom, kH);
        const QImage image = Played(wmfBytes);
        EXPECT_EQ(image.pixel(kW / 2, kH / 2), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    }
}

// A turned pie, chord or arc whose box spans nearly the whole int range:
// its outline is the far ellipse's, so it reaches the edge of the 16-bit
// range, not a small one about the centre as a wrapped width would give.
TEST(WmfFarFigures, TurnedArcsWithBoxesAcrossTheIntRangeKeepTheirSize)
{
    const struct {
        std::uint32_t type;
        int l, t, r, b;
    } cases[] = {
        {emf::Pie, -2147483608, -40, 2147483000, 80},
        {emf::Chord, -2147483608, INT_MIN + 100, 2147483000, INT_MAX - 100},
        {emf::Arc, INT_MAX - 10, -2147483608, INT_MIN + 20, 2147483000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QByteArray emfBytes = Emf({TurnAboutCentre(20, 1), Figure(c.type, c.l, c.t, c.r, c.b)});
        const Metafile wmfFile = Metafile::FromBytes(WritePlaceableMetafile(Metafile::FromBytes(emfBytes)));
        const std::optional<Box16> box = PolyBounds(wmfFile);
        ASSERT_TRUE(box.has_value()) << "the figure was left out";
        EXPECT_GT(std::max(box->right - box->left, box->bottom - box->top), 32000);
    }
}

// Bitmaps on pages as wide as a WMF page may be: each keeps its place, the
// position using the whole 16-bit range; only what passes the far edge of
// that range is cut, with the source pixels in proportion.
TEST(WmfFarFigures, BitmapsOnWidePagesKeepTheirPlaceUpToTheRecordRange)
{
    constexpr int kColumns = 500;
    constexpr int kRows = 2;
    constexpr int kPageH = 40;
    // Each column its own colour, to find which source columns were kept.
    QImage strip(kColumns, kRows, QImage::Format_RGB32);
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j)
            strip.setPixel(i, j, qRgb(i & 0xFF, i >> 8, 0x80));
    const auto columnOf = [](QRgb c) { return qRed(c) | (qGreen(c) << 8); };

    struct Case {
        const char* name;
        int pageW;
        int left, right;                   // the logical destination
        std::optional<Box16> kept;         // x span written; none for no record
        int sourceLeft, sourceRight;       // source columns written
    } cases[] = {
        {"inside the old bound", 20000, 1000, 2000, Box16{1000, 10, 2000, 30}, 0, kColumns},
        {"crossing 16383", 20000, 16000, 17000, Box16{16000, 10, 17000, 30}, 0, kColumns},
        {"past 16383", 20000, 17000, 18000, Box16{17000, 10, 18000, 30}, 0, kColumns},
        {"far on the widest page", 30000, 25000, 27000, Box16{25000, 10, 27000, 30}, 0, kColumns},
        {"reaching the far edge", 32767, 31767, 32767, Box16{31767, 10, 32767, 30}, 0, kColumns},
        {"crossing 32767", 32767, 32267, 33267, Box16{32267, 10, 32767, 30}, 0, 250},
        {"left of the page, past -16384", 20000, -20000, -19000, Box16{-20000, 10, -19000, 30}, 0, kColumns},
        {"longer than one extent", 32767, -5000, 35000, Box16{0, 10, 32767, 30}, 62, 473},
        {"past 32767", 32767, 32767, 33767, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetafileCanvas canvas(c.pageW, kPageH);
        canvas.StretchDraw(QRect(QPoint(c.left, 10), QPoint(c.right - 1, 29)), strip);
        const Metafile wmfFile = Metafile::FromBytes(WritePlaceableMetafile(canvas));
        ASSERT_FALSE(wmfFile.Records().empty());
        const std::optional<StretchDib> dib = LastStretchDib(wmfFile);
        if (!c.kept) {
            EXPECT_FALSE(dib.has_value());
            continue;
        }
        EXPECT_TRUE(dib.has_value()) << "the bitmap was left out";
        if (!dib)
            continue;
        EXPECT_EQ(dib->dest.left, c.kept->left);
        EXPECT_EQ(dib->dest.right, c.kept->right);
        EXPECT_EQ(dib->dest.top, c.kept->top);
        EXPECT_EQ(dib->dest.bottom, c.kept->bottom);
        // The cut bitmap itself is written: its source is all of it.
        EXPECT_EQ(dib->source.left, 0);
        EXPECT_EQ(dib->source.right - dib->source.left, c.sourceRight - c.sourceLeft);
        EXPECT_EQ(dib->source.bottom - dib->source.top, kRows);

        // Played back, the picture shows the source columns that lie
        // there, where the page has them.
        const int from = std::max(c.kept->left, 0), to = std::min(c.kept->right, c.pageW);
        if (from >= to)
            continue;
        ImageCanvas played(c.pageW, kPageH);
        PlayMetafile(played, wmfFile, QRectF(0, 0, c.pageW, kPageH));
        const double perColumn = double(c.right - c.left) / kColumns;
        for (const int x : {from, (from + to) / 2, to - 1}) {
            const QRgb got = played.Image().pixel(x, 20);
            EXPECT_EQ(qBlue(got), 0x80) << "no bitmap at x " << x;
            const double expected = (x + 0.5 - c.left) / perColumn;
            EXPECT_NEAR(columnOf(got), expected, 1.0) << "at x " << x;
        }
    }
}
