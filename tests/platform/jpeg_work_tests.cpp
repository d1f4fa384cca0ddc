// What reading a JPEG's entropy-coded data may cost: each scan reads the
// blocks of its components again, and an arithmetic-coded scan reads a
// whole picture's blocks from no bytes at all. The blocks a decode reads
// are bounded by its file's bytes, and those of all a file's pictures by
// the file's, counted as libjpeg reads them (never timed).
#include <gtest/gtest.h>

#include "costly_pictures.h"
#include "libjpeg_photos.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"
#include "platform/jpeg_codec.h"

using namespace platform;

namespace {

// libjpeg's progression of a 4000 x 3000 4:2:0 photo: two DC scans of all
// 47,000 MCUs of six blocks, four scans of the 500 x 375 luminance blocks
// (188 rows of two), two of each 250 x 188 colour plane.
constexpr qint64 kPhotoBlocks = 2 * 47000 * 6 + 4 * 188 * 1000 + 4 * 250 * 188;

}  // namespace

TEST(JpegWork, EndsPastTheBlocksItsFileAllows)
{
    // 607 bytes: 32 DC scans over 2560 x 2048 CMYK, 327,680 blocks each.
    const QByteArray scans = costly::ProgressiveArithmeticJpeg(2560, 2048, 4, kMaxJpegScans);
    ASSERT_EQ(scans.size(), 607);
    JpegDecoding how;
    QString error;
    EXPECT_TRUE(DecodeJpeg(scans, how, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("The picture has more than %1 blocks to read for its file's size")
                         .arg(DecodeBudget::kFloorBlocks));
    // Ended at the first row of blocks past the floor: a row of 320 MCUs
    // of four blocks.
    EXPECT_GT(how.blocks, DecodeBudget::kFloorBlocks);
    EXPECT_LE(how.blocks, DecodeBudget::kFloorBlocks + 320 * 4);
    EXPECT_LT(how.blocks, 4 * 327680) << "not four of its 32 scans";

    // A file of one scan reads each block once: refused before any pixel
    // memory when its file does not allow them, at every scaling.
    for (const auto& [width, height] : {std::pair{8192, 4096}, std::pair{60000, 16000}}) {
        SCOPED_TRACE(width);
        const QByteArray flat = costly::ArithmeticJpeg(width, height);
        ASSERT_EQ(flat.size(), 106);
        JpegDecoding shrinking;
        shrinking.shrinkToFit = true;
        ResetLargestDecodedPictureBytes();
        ResetDecodeBytesTaken();
        EXPECT_TRUE(DecodeJpeg(flat, shrinking).isNull());
        EXPECT_TRUE(shrinking.tooLarge);
        EXPECT_EQ(shrinking.blocks, 0);
        EXPECT_EQ(LargestDecodedPictureBytes(), 0);
        EXPECT_EQ(DecodeBytesTaken(), 0);
    }
}

TEST(JpegWork, PhotosReadAllTheirBlocks)
{
    // A 12-megapixel progressive photo of ten scans reads each block about
    // five times, 1.5 million blocks: it needs 47 kB of file, and any
    // real one has several times that.
    const QByteArray photo = photos::LibjpegPhoto(4000, 3000, true);
    ASSERT_GT(photo.size(), 300 * 1000);
    ASSERT_LT(photo.size(), 1000 * 1000);
    JpegDecoding how;
    how.shrinkToFit = true;
    QString error;
    const QImage image = DecodeJpeg(photo, how, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(how.blocks, kPhotoBlocks);
    EXPECT_EQ(how.fullSize, QSize(4000, 3000));
    EXPECT_EQ(image.size(), QSize(4000, 3000)) << "whole: its pixels fit the allocation limit";

    // Baseline: every block once, counted as the rows are read.
    JpegDecoding baseline;
    baseline.shrinkToFit = true;
    ASSERT_FALSE(DecodeJpeg(photos::LibjpegPhoto(4000, 3000, false), baseline).isNull());
    EXPECT_GE(baseline.blocks, 47000 * 6 - 250 * 6) << "all but the last row of MCUs";
    EXPECT_LE(baseline.blocks, 47000 * 6);
}

// The blocks of all the pictures of one file are bounded by the file: a
// budget counts them as it counts bytes. Three 599-byte files of 32 scans
// over 512 x 512 CMYK each read 524,288 blocks, within the floor each,
// but a file holding all three allows two: the third, whose blocks are
// not left even once, is refused unread.
TEST(JpegWork, PicturesOfOneFileShareItsBlocks)
{
    const QByteArray scans = costly::ProgressiveArithmeticJpeg(512, 512, 4, kMaxJpegScans);
    const qint64 blocks = qint64(64) * 64 * 4 * kMaxJpegScans;
    ASSERT_LE(blocks, DecodeBudget::kFloorBlocks);
    {
        JpegDecoding how;
        EXPECT_EQ(DecodeJpeg(scans, how).size(), QSize(512, 512));
        EXPECT_EQ(how.blocks, blocks);
    }
    const DecodeBudgetPtr file = DecodeBudget::ForFileBytes(3 * scans.size());
    EXPECT_EQ(file->BlocksLeft(), DecodeBudget::kFloorBlocks);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(PictureFile::FromBytes(scans, PictureKind::Jpeg, file.get()).Failed());
    EXPECT_EQ(file->BlocksLeft(), 0);
    ResetLargestDecodedPictureBytes();
    EXPECT_TRUE(PictureFile::FromBytes(scans, PictureKind::Jpeg, file.get()).TooLarge());
    EXPECT_EQ(LargestDecodedPictureBytes(), 0);
    // One that reads its blocks several times ends as it reads past them.
    const DecodeBudgetPtr two = DecodeBudget::ForFileBytes(2 * scans.size());
    ASSERT_TRUE(two->ReadBlocks(DecodeBudget::kFloorBlocks - 64 * 64 * 4 * 2));
    const PictureFile ended = PictureFile::FromBytes(scans, PictureKind::Jpeg, two.get());
    EXPECT_EQ(ended.ErrorText(), QStringLiteral("The file's pictures have more blocks to read than its size allows"));
    EXPECT_LT(two->BlocksLeft(), 0);
    // A file of one scan is refused unread when what is left is too few.
    const QByteArray small = costly::ArithmeticJpeg(64, 64);
    EXPECT_TRUE(PictureFile::FromBytes(small, PictureKind::Jpeg, file.get()).TooLarge());
    // A budget of bytes alone does not count blocks.
    DecodeBudget bytesOnly(DecodeBudget::kFloorBytes);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(PictureFile::FromBytes(scans, PictureKind::Jpeg, &bytesOnly).Failed());

    // The count saturates instead of wrapping.
    DecodeBudget counted(0, 10);
    EXPECT_TRUE(counted.ReadBlocks(10));
    EXPECT_FALSE(counted.ReadBlocks(std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(counted.ReadBlocks(std::numeric_limits<qint64>::max()));
    EXPECT_LT(counted.BlocksLeft(), 0);
}
