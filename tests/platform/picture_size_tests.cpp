// Picture headers may declare any size: beyond the picture limits every
// decoder refuses them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <cstdint>

#include "platform/device_independent_bitmap.h"
#include "platform/image_files.h"
#include "platform/jpeg_codec.h"
#include "test_support.h"

using namespace platform;
using testsupport::BytesFromHex;

namespace {

void Put32(QByteArray& bytes, qsizetype at, std::uint32_t v)
{
    qToLittleEndian(v, bytes.data() + at);
}

// An 8-bit run-length bitmap file of any declared size whose data is only
// the end-of-bitmap code: a few dozen bytes for a million pixels.
QByteArray RleBitmap(std::uint32_t width, std::uint32_t height)
{
    QByteArray bytes = BytesFromHex(
        "424D 00000000 0000 0000 3E000000"          // "BM", size, reserved, bits at 62
        "28000000 00000000 00000000 0100 0800"      // 40-byte header, width, height, 1 plane, 8 bits
        "01000000 02000000 00000000 00000000"       // BI_RLE8, 2 bytes of bits, no density
        "02000000 00000000"                         // 2 colours
        "00000000 FFFFFF00"                         // black, white
        "0001");                                    // end of bitmap
    Put32(bytes, 2, std::uint32_t(bytes.size()));
    Put32(bytes, 18, width);
    Put32(bytes, 22, height);
    return bytes;
}

// An icon whose only image is a PNG of the given size.
QByteArray PngIcon(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    QByteArray icon = BytesFromHex(
        "0000 0100 0100"                    // icon directory, one image
        "00 00 00 00 0100 2000"             // 256 x 256 as stored, 1 plane, 32 bits
        "00000000 16000000");               // size, at 22
    Put32(icon, 14, std::uint32_t(png.size()));
    return icon + png;
}

// The info block and bits of a one-bit DIB of the given size.
std::pair<QByteArray, QByteArray> OneBitDib(int width, int height)
{
    QByteArray info = BytesFromHex(
        "28000000 00000000 00000000 0100 0100"  // 40-byte header, width, height, 1 plane, 1 bit
        "00000000 00000000 00000000 00000000"   // BI_RGB, no size, no density
        "02000000 00000000"                     // 2 colours
        "00000000 FFFFFF00");
    Put32(info, 4, std::uint32_t(width));
    Put32(info, 8, std::uint32_t(height));
    const qsizetype stride = ((qsizetype(width) + 31) / 32) * 4;
    return {info, QByteArray(stride * height, char(0x55))};
}

QImage Grey(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    return image;
}

}  // namespace

TEST(PictureLimits, SizesAreAllowedUpToTheSideAndAreaLimits)
{
    EXPECT_TRUE(PictureSizeAllowed(1, 1));
    EXPECT_TRUE(PictureSizeAllowed(kMaxPictureSide, 1));
    EXPECT_TRUE(PictureSizeAllowed(kMaxPictureSide, kMaxPicturePixels / kMaxPictureSide));
    EXPECT_FALSE(PictureSizeAllowed(kMaxPictureSide + 1, 1));
    EXPECT_FALSE(PictureSizeAllowed(1, kMaxPictureSide + 1));
    EXPECT_FALSE(PictureSizeAllowed(kMaxPictureSide, kMaxPicturePixels / kMaxPictureSide + 1));
    EXPECT_FALSE(PictureSizeAllowed(0, 5));
    EXPECT_FALSE(PictureSizeAllowed(5, -1));
    EXPECT_FALSE(PictureSizeAllowed(qint64(1) << 40, qint64(1) << 40));
}

TEST(PictureLimits, OversizedFilesAreUndecodableInEveryFormat)
{
    QByteArray wideJpeg;
    ASSERT_TRUE(EncodeJpeg(Grey(kMaxPictureSide + 1, 1), 50, &wideJpeg));
    struct Case {
        const char* what;
        QByteArray bytes;
        PictureKind kind;
    };
    const Case cases[] = {
        {"bitmap of 1,048,578 x 1", RleBitmap(1048578, 1), PictureKind::Bmp},
        {"bitmap one pixel wider than the limit", EncodeBmp24(Grey(kMaxPictureSide + 1, 1)),
         PictureKind::Bmp},
        {"bitmap one pixel taller than the limit", RleBitmap(1, kMaxPictureSide + 1), PictureKind::Bmp},
        {"icon holding a 40,000 x 1 PNG", PngIcon(40000, 1), PictureKind::Ico},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureFile picture = PictureFile::FromBytes(c.bytes, c.kind);
        EXPECT_TRUE(picture.Failed());
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_FALSE(picture.ErrorText().isEmpty());
    }
    QString error;
    EXPECT_TRUE(DecodeJpeg(wideJpeg, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    // A picture file shows such a JPEG at the largest of libjpeg's scalings
    // within the limits, and keeps its own size.
    const PictureFile halved = PictureFile::FromBytes(wideJpeg, PictureKind::Jpeg);
    ASSERT_FALSE(halved.Failed());
    EXPECT_EQ(halved.Image().size(), QSize(kMaxPictureSide / 2 + 1, 1));
    EXPECT_EQ(halved.Size(), QSize(kMaxPictureSide + 1, 1));

    // At the limits they still decode.
    const PictureFile edge = PictureFile::FromBytes(RleBitmap(kMaxPictureSide, 1), PictureKind::Bmp);
    EXPECT_FALSE(edge.Failed());
    EXPECT_EQ(edge.Size(), QSize(kMaxPictureSide, 1));
    QByteArray edgeJpeg;
    ASSERT_TRUE(EncodeJpeg(Grey(kMaxPictureSide, 1), 50, &edgeJpeg));
    EXPECT_EQ(PictureFile::FromBytes(edgeJpeg).Size(), QSize(kMaxPictureSide, 1));
    EXPECT_EQ(PictureFile::FromBytes(PngIcon(300, 2), PictureKind::Ico).Size(), QSize(300, 2));
}

TEST(PictureLimits, OversizedMetafileBitmapsAreUndecodable)
{
    for (const auto& [size, decodes] : {std::pair{QSize(40000, 1), false}, std::pair{QSize(1, 40000), false},
                                        std::pair{QSize(kMaxPictureSide, 2), true}}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const auto [info, bits] = OneBitDib(size.width(), size.height());
        EXPECT_EQ(!ImageFromDib(info, bits).isNull(), decodes);
        const QByteArray packed = info + bits;
        EXPECT_EQ(!ImageFromPackedDib(reinterpret_cast<const uchar*>(packed.constData()), packed.size()).isNull(),
                  decodes);
    }
    // A top-down bitmap (negative height) is measured by its magnitude.
    auto [info, bits] = OneBitDib(8, 40000);
    Put32(info, 8, std::uint32_t(-40000));
    EXPECT_TRUE(ImageFromDib(info, bits).isNull());
}
