// Metafile headers and bitmap records whose extents leave the int range.
#include <gtest/gtest.h>

#include <QtEndian>

#include <cstdint>
#include <limits>

#include "platform/canvas.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_player.h"
#include "platform/metafile_writers.h"
#include "platform/read_error.h"
#include "test_support.h"

using namespace platform;
using testsupport::BytesFromHex;

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// A 96 x 48 pixel EMF: header and end of file; records go in between.
const QByteArray kHeader = BytesFromHex(
    "01000000 58000000"                    // header record, 88 bytes
    "00000000 00000000 5F000000 2F000000"  // bounds 0, 0, 95, 47 (pixels)
    "00000000 00000000 EC090000 F6040000"  // frame 0, 0, 2540, 1270 (0.01 mm)
    "20454D46 00000100"                    // " EMF", version 1.0
    "00000000 02000000"                    // bytes (set by Emf), records
    "0100 0000"                            // 1 handle, reserved
    "00000000 00000000 00000000"           // no description, no palette
    "80070000 A0050000"                    // reference device 1920 x 1440 pixels
    "FC010000 7D010000");                  // ... 508 x 381 mm
const QByteArray kEof = BytesFromHex("0E000000 14000000 00000000 10000000 14000000");

void Put32(QByteArray& bytes, qsizetype at, std::uint32_t v)
{
    qToLittleEndian(v, bytes.data() + at);
}

QByteArray Emf(const QByteArray& records, const QByteArray& header = kHeader)
{
    QByteArray bytes = header + records + kEof;
    Put32(bytes, 48, std::uint32_t(bytes.size()));
    return bytes;
}

QImage Played(const QByteArray& bytes)
{
    ImageCanvas canvas(96, 48);
    PlayMetafile(canvas, Metafile::FromBytes(bytes), QRectF(0, 0, 96, 48));
    return canvas.Image().copy();
}

constexpr QRgb kWhiteRgb = 0xFFFFFFFF;
constexpr QRgb kBlackRgb = 0xFF000000;

}  // namespace

TEST(MetafileExtents, HeaderRectanglesBeyondTheIntRangeAreReadErrors)
{
    struct Case {
        const char* what;
        qsizetype at;  // first of four int32 edges
        std::int32_t l, t, r, b;
        bool refused;
    };
    const Case cases[] = {
        {"bounds wider than an int, no frame", 8, kIntMin, 0, kIntMax, 47, true},
        {"bounds taller than an int", 8, 0, -2, 95, kIntMax, true},
        {"frame wider than an int", 24, -2, 0, kIntMax, 1270, true},
        {"frame taller than an int", 24, 0, kIntMin, 2540, 1270, true},
        {"frame at the far end of the int range", 24, kIntMax - 2540, 0, kIntMax, 1270, false},
        {"bounds far from the origin, no frame", 8, -5000000, -5000000, -5000000 + 95, -5000000 + 47, false},
        {"bounds whose frame would leave the int range", 8, kIntMin, kIntMin, kIntMin + 95, kIntMin + 47, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray header = kHeader;
        if (c.at == 8)
            header.replace(24, 16, QByteArray(16, '\0'));  // no frame: the bounds stand for it
        Put32(header, c.at, std::uint32_t(c.l));
        Put32(header, c.at + 4, std::uint32_t(c.t));
        Put32(header, c.at + 8, std::uint32_t(c.r));
        Put32(header, c.at + 12, std::uint32_t(c.b));
        const QByteArray bytes = Emf(QByteArray(), header);
        if (c.refused) {
            EXPECT_THROW(Metafile::FromBytes(bytes), ReadError);
            continue;
        }
        const Metafile m = Metafile::FromBytes(bytes);
        EXPECT_GT(m.PictureRect().width(), 0);
        EXPECT_GT(m.SizeInPixels().width(), 0);
        EXPECT_GT(m.SizeInPixels().height(), 0);
        EXPECT_EQ(m.Bytes(), bytes);
    }
}

TEST(MetafileExtents, ImplausibleReferenceDeviceFallsBackToTheScreen)
{
    // 2^31 - 1 pixels on one micrometre would make a 96-pixel frame 10^14
    // pixels wide.
    QByteArray header = kHeader;
    Put32(header, 4, 108);  // with the pixel format fields and the micrometre sizes
    Put32(header, 72, std::uint32_t(kIntMax));  // reference device pixels
    Put32(header, 76, std::uint32_t(kIntMax));
    header += BytesFromHex("00000000 00000000 00000000 01000000 01000000");  // 1 x 1 micrometres
    const Metafile m = Metafile::FromBytes(Emf(QByteArray(), header));
    EXPECT_EQ(m.SizeInPixels(), QSize(96, 48));
    EXPECT_NEAR(m.UnitsPerMm().width(), 96 / 25.4, 1e-9);
}

TEST(MetafileExtents, PatternRecordWhoseEndPassesTheIntRangeFillsTowardIt)
{
    // BitBlt without a bitmap: a BLACKNESS fill from x 10 over a width of
    // 2^31 - 1; x + w leaves the int range.
    QByteArray blt = BytesFromHex(
        "4C000000 64000000 00000000 00000000 00000000 00000000"  // BitBlt, 100 bytes, bounds
        "0A000000 00000000 FFFFFF7F 14000000"                    // x 10, y 0, w 2^31 - 1, h 20
        "42000000 00000000 00000000"                             // BLACKNESS, source 0, 0
        "0000803F 00000000 00000000 0000803F 00000000 00000000"  // source transform
        "00000000 00000000"                                      // background, usage
        "00000000 00000000 00000000 00000000");                  // no bitmap
    const QImage image = Played(Emf(blt));
    EXPECT_EQ(image.pixel(5, 5), kWhiteRgb);
    EXPECT_EQ(image.pixel(10, 5), kBlackRgb);
    EXPECT_EQ(image.pixel(95, 19), kBlackRgb);
    EXPECT_EQ(image.pixel(50, 25), kWhiteRgb);

    // The same leaving the range the other way: nothing on the picture.
    Put32(blt, 24, std::uint32_t(kIntMin + 5));
    Put32(blt, 32, std::uint32_t(kIntMin));
    EXPECT_EQ(Played(Emf(blt)).pixel(50, 5), kWhiteRgb);
    // A fill over most of the int range covers the picture.
    Put32(blt, 24, std::uint32_t(-(1 << 30)));
    Put32(blt, 32, std::uint32_t(kIntMax));
    EXPECT_EQ(Played(Emf(blt)).pixel(50, 5), kBlackRgb);
}

TEST(MetafileExtents, BitmapSourceWhoseEndPassesTheIntRangeIsCutAtTheImage)
{
    // An 8 x 8 bitmap, red on its left half and blue on its right, drawn
    // through StretchDIBits onto the whole picture.
    QImage bitmap(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.setPixel(x, y, x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    MetafileCanvas canvas(96, 48);
    canvas.StretchDraw(QRect(0, 0, 96, 48), bitmap);
    QByteArray bytes = WriteEnhancedMetafile(canvas);
    qint64 at = -1;
    const Metafile recorded = Metafile::FromBytes(bytes);
    for (const MetafileRecord& r : recorded.Records())
        if (r.type == 81)  // StretchDIBits
            at = r.offset;
    ASSERT_GE(at, 0);
    EXPECT_EQ(Played(bytes).pixel(90, 20), qRgb(0, 0, 255));

    // Source x 4 and width 2^31 - 1: the source is columns 4..7, all blue.
    Put32(bytes, at + 32, 4);
    Put32(bytes, at + 40, std::uint32_t(kIntMax));
    const QImage cut = Played(bytes);
    EXPECT_EQ(cut.pixel(2, 20), qRgb(0, 0, 255));
    EXPECT_EQ(cut.pixel(90, 20), qRgb(0, 0, 255));

    // A destination whose end leaves the int range draws nothing here and
    // fails nowhere.
    Put32(bytes, at + 24, std::uint32_t(kIntMax - 10));
    Put32(bytes, at + 72, 100);
    const QImage beyond = Played(bytes);
    EXPECT_EQ(beyond.pixel(2, 20), kWhiteRgb);
    EXPECT_EQ(beyond.pixel(90, 20), kWhiteRgb);
}

TEST(MetafileExtents, SpacingOfAPairOfUnitsIsAddedIn64Bits)
{
    // ExtTextOutW of an invisible supplementary character (two UTF-16
    // units, U+E0020) and "A", with spacing 2^31 - 1 on each unit: the "A"
    // lies 2^32 - 2 units to the right, far off the picture, not 2 to the
    // left of the reference point.
    const QByteArray text = BytesFromHex(
        "54000000 60000000 00000000 00000000 00000000 00000000"  // ExtTextOutW, 96 bytes, bounds
        "01000000 00000000 00000000"                             // graphics mode, scales
        "30000000 0A000000"                                      // reference (48, 10)
        "03000000 4C000000 00000000"                             // 3 units at 76, no options
        "00000000 00000000 00000000 00000000"                    // empty rectangle
        "54000000"                                               // spacing at 84
        "40DB 20DC 4100 0000"                                    // U+E0020, "A", padding
        "FFFFFF7F FFFFFF7F 00000000");                           // spacing
    const QImage image = Played(Emf(text));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(image.pixel(x, y), kWhiteRgb) << x << ", " << y;
}
