// Pictures whose stored frame is larger than any picture a reader takes are
// still rendered, scaled down to the limits.
#include <gtest/gtest.h>

#include <QtEndian>

#include "entity/graphic_block.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "run_length_files.h"
#include "test_support.h"

using testsupport::BytesFromHex;

namespace {

// An EMF with a filled rectangle over its whole frame, the frame given in
// 0.01 mm on a 96-dpi reference device.
QByteArray FilledEmf(std::uint32_t frameRight, std::uint32_t frameBottom)
{
    QByteArray bytes = BytesFromHex(
        "01000000 58000000"                    // header record, 88 bytes
        "00000000 00000000 00000000 00000000"  // bounds (unused with a frame)
        "00000000 00000000 00000000 00000000"  // frame
        "20454D46 00000100"                    // " EMF", version 1.0
        "00000000 03000000"                    // bytes, 3 records
        "0100 0000"                            // 1 handle
        "00000000 00000000 00000000"           // no description, no palette
        "80070000 A0050000"                    // reference device 1920 x 1440 pixels
        "FC010000 7D010000"                    // ... 508 x 381 mm
        "1B000000 18000000 00000000 00000000 FFFFFF7F FFFFFF7F"  // Rectangle over everything
        "0E000000 14000000 00000000 10000000 14000000");         // end of file
    qToLittleEndian(frameRight, bytes.data() + 32);
    qToLittleEndian(frameBottom, bytes.data() + 36);
    qToLittleEndian(std::uint32_t(bytes.size()), bytes.data() + 48);
    return bytes;
}

}  // namespace

TEST(PictureLimits, MetafilesLargerThanThePictureLimitsRenderScaledDown)
{
    struct Case {
        const char* what;
        std::uint32_t right, bottom;  // 0.01 mm
        QSize frame;                  // pixels at 96 dpi
        QSize image;
    };
    const Case cases[] = {
        {"10 m by 1 mm", 1000000, 100, QSize(37795, 4), QSize(32768, 3)},
        {"1 mm by 10 m", 100, 1000000, QSize(4, 37795), QSize(3, 32768)},
        {"within the limits", 2540, 1270, QSize(96, 48), QSize(96, 48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TBlockPicture picture(platform::Metafile::FromBytes(FilledEmf(c.right, c.bottom)));
        ASSERT_TRUE(picture.IsMetafile());
        EXPECT_EQ(picture.Size(), c.frame);
        const QImage image = picture.ToImage();
        EXPECT_EQ(image.size(), c.image);
        // Stored as a bitmap, it reads back as one.
        const platform::PictureFile bmp =
            platform::PictureFile::FromBytes(picture.EncodedBytes(platform::PictureKind::Bmp));
        EXPECT_FALSE(bmp.Failed());
        EXPECT_EQ(bmp.Size(), c.image);
    }
}

// Rendered within the allocation limit too, so its bitmap reads back.
TEST(PictureLimits, MetafilesRenderWithinTheAllocationLimit)
{
    const rlefiles::ScopedAllocationLimit limit(1);  // 262,144 pixels
    const TBlockPicture picture(platform::Metafile::FromBytes(FilledEmf(27094, 13547)));
    ASSERT_EQ(picture.Size(), QSize(1024, 512));
    const QImage image = picture.ToImage();
    EXPECT_EQ(image.size(), QSize(724, 362));
    const platform::PictureFile bmp = platform::PictureFile::FromBytes(picture.EncodedBytes(platform::PictureKind::Bmp));
    EXPECT_FALSE(bmp.Failed()) << bmp.ErrorText().toStdString();
    EXPECT_EQ(bmp.Size(), image.size());
}
