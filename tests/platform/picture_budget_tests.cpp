// What decoding a file's pictures may cost: one budget per file, paid by
// every decoder at its peak before any pixel memory is taken, so a file of
// a few kilobytes can never cost seconds or hundreds of megabytes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include <cstdlib>
#include <functional>

#include <jpeglib.h>

#include "costly_pictures.h"
#include "platform/canvas.h"
#include "platform/decode_budget.h"
#include "platform/device_independent_bitmap.h"
#include "libjpeg_photos.h"
#include "platform/image_files.h"
#include "platform/jpeg_codec.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "run_length_files.h"

using namespace platform;
using namespace rlefiles;

namespace {

constexpr qint64 kMB = qint64(1) << 20;

// A JPEG of the image through libjpeg, progressive (libjpeg's own scan
// script) or baseline, grey or YCbCr.
QByteArray LibjpegFile(const QImage& image, bool progressive, bool grey)
{
    photos::MemoryJpeg jpeg;
    jpeg_compress_struct& cinfo = jpeg.cinfo;
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uchar> row;
    while (cinfo.next_scanline < cinfo.image_height) {
        row.clear();
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(int(cinfo.next_scanline)));
        for (int x = 0; x < image.width(); ++x) {
            if (grey) {
                row.push_back(uchar(qGray(in[x])));
            } else {
                row.push_back(uchar(qRed(in[x])));
                row.push_back(uchar(qGreen(in[x])));
                row.push_back(uchar(qBlue(in[x])));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    return jpeg.Finish();
}

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

QByteArray WithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// An uncompressed ".bmp" of the depth whose bits are all there.
QByteArray PlainBmp(int width, int height, int bitCount)
{
    const qint64 stride = (qint64(width) * bitCount + 31) / 32 * 4;
    const std::vector<QRgb> table = bitCount <= 8 ? std::vector<QRgb>{qRgb(255, 255, 255), qRgb(255, 0, 0)}
                                                  : std::vector<QRgb>{};
    return BmpFile(DibInfo(width, height, bitCount, 0, table), QByteArray(stride * height, '\1'));
}

// A two-colour ".bmp" whose info block gives a size none of its layouts
// has: the BMP reader takes it as the oldest layout (16-bit sides), which
// our header reading does not.
QByteArray UnknownHeaderSizeBmp(int width, int height)
{
    Bytes info;
    info.U32(0).U16(std::uint32_t(width)).U16(std::uint32_t(height)).U16(1).U16(1);
    info.U32(0x00FFFFFF).U32(0x000000FF);
    const qint64 stride = (qint64(width) + 31) / 32 * 4;
    Bytes file;
    file.U8('B').U8('M').U32(std::uint32_t(14 + info.bytes.size() + stride * height)).U32(0);
    file.U32(std::uint32_t(14 + info.bytes.size()));
    return file.Add(info.bytes).Add(QByteArray(stride * height, '\x5A')).bytes;
}

}  // namespace

TEST(DecodeBudget, GrowsWithTheFileAndNeverGivesBack)
{
    EXPECT_EQ(DecodeBudget::LimitForFileBytes(0), DecodeBudget::kFloorBytes);
    EXPECT_EQ(DecodeBudget::LimitForFileBytes(2048), DecodeBudget::kFloorBytes);
    EXPECT_EQ(DecodeBudget::LimitForFileBytes(10 * kMB), 10 * kMB * DecodeBudget::kBytesPerFileByte);
    EXPECT_GT(DecodeBudget::LimitForFileBytes(std::numeric_limits<qint64>::max()), 0);

    DecodeBudget budget(100);
    EXPECT_TRUE(budget.Take(60));
    EXPECT_FALSE(budget.Take(41)) << "more than is left takes nothing";
    EXPECT_EQ(budget.Left(), 40);
    EXPECT_TRUE(budget.Take(40));
    EXPECT_FALSE(budget.Take(1));
    EXPECT_FALSE(budget.Take(-5));
    EXPECT_EQ(budget.Spent(), 100);
}

// Each road pays its peak: the picture as its reader makes it and the copy
// that draws without a conversion; a JPEG its pixels alone, at every
// encoding (its coefficient buffers, freed as the decode ends, are bounded
// on their own). A budget one byte short refuses the picture as too large
// before any pixel memory is taken (a JPEG is decoded at half its sides,
// and refused one byte short of its peak at an eighth); the exact budget
// decodes it.
TEST(DecodeBudget, EveryDecoderPaysItsPeakBeforeAnyPixelMemory)
{
    const QImage gradient = Gradient(96, 40);
    QImage icon = Gradient(32, 16).convertToFormat(QImage::Format_ARGB32);
    const struct Case {
        const char* what;
        QByteArray bytes;
        qint64 peak;
    } cases[] = {
        {"run-length 8 bits, straight into 32 bits",
         BmpFile(DibInfo(100, 50, 8, kRle8, {qRgb(255, 0, 0)}), EndOfBitmap()), 100 * 50 * 4},
        {"run-length 4 bits", BmpFile(DibInfo(33, 7, 4, kRle4, {qRgb(255, 0, 0)}), EndOfBitmap()), 33 * 7 * 4},
        {"8 bits: indexed, then its 32-bit copy", PlainBmp(101, 10, 8), 104 * 10 + 101 * 10 * 4},
        {"1 bit: one bit a pixel, then its 32-bit copy", PlainBmp(100, 10, 1), 16 * 10 + 100 * 10 * 4},
        {"24 bits: read as 32 bits, drawn as it is", EncodeBmp24(gradient), 96 * 40 * 4},
        {"32 bits with alpha: premultiplied in place", costly::AlphaBmp32(50, 20), 50 * 20 * 4},
        {"icon: picture, mask and two copies", WithQt(icon, "ico"), 32 * 16 * 13},
        {"a header only the reader takes: from its size, eight bytes a pixel", UnknownHeaderSizeBmp(64, 32),
         64 * 32 * 8},
        {"baseline JPEG", LibjpegFile(gradient, false, false), 96 * 40 * 4},
        {"progressive JPEG: its pixels, not its coefficients", LibjpegFile(gradient, true, false), 96 * 40 * 4},
        {"progressive grey JPEG", LibjpegFile(gradient, true, true), 96 * 40 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        {
            DecodeBudget budget(c.peak);
            ResetDecodeBytesTaken();
            const PictureFile picture = PictureFile::FromBytes(c.bytes, PictureKindFromBytes(c.bytes), &budget);
            ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
            EXPECT_EQ(budget.Spent(), c.peak);
            EXPECT_EQ(DecodeBytesTaken(), c.peak);
            EXPECT_TRUE(picture.Image().format() == QImage::Format_RGB32 ||
                        picture.Image().format() == QImage::Format_ARGB32_Premultiplied);
        }
        qint64 refusedBelow = c.peak;
        if (PictureKindFromBytes(c.bytes) == PictureKind::Jpeg) {
            DecodeBudget shortBy1(c.peak - 1);
            const PictureFile halved = PictureFile::FromBytes(c.bytes, PictureKind::Jpeg, &shortBy1);
            ASSERT_FALSE(halved.Failed());
            EXPECT_EQ(halved.Image().size(), QSize(48, 20));
            EXPECT_EQ(halved.Size(), QSize(96, 40));
            EXPECT_EQ(shortBy1.Spent(), 48 * 20 * 4);
            refusedBelow = 12 * 5 * 4;
        }
        DecodeBudget shortBy1(refusedBelow - 1);
        ResetLargestDecodedPictureBytes();
        const PictureFile refused = PictureFile::FromBytes(c.bytes, PictureKindFromBytes(c.bytes), &shortBy1);
        EXPECT_TRUE(refused.Failed());
        EXPECT_TRUE(refused.TooLarge());
        EXPECT_EQ(refused.ErrorText(), QStringLiteral("The picture is too large"));
        EXPECT_EQ(shortBy1.Spent(), 0);
        EXPECT_EQ(LargestDecodedPictureBytes(), 0);
    }

    // Metafile bitmaps as they are stored (indexed stays indexed) and as
    // they are drawn.
    const QByteArray info = DibInfo(101, 10, 8, 0, {qRgb(255, 255, 255), qRgb(255, 0, 0)});
    const QByteArray bits(104 * 10, '\1');
    DecodeBudget stored(104 * 10);
    EXPECT_EQ(ImageFromDib(info, bits, &stored).format(), QImage::Format_Indexed8);
    EXPECT_EQ(stored.Left(), 0);
    DecodeBudget drawable(104 * 10 + 101 * 10 * 4);
    EXPECT_EQ(DrawableImageFromDib(info, bits, &drawable).format(), QImage::Format_RGB32);
    EXPECT_EQ(drawable.Left(), 0);
    bool tooLarge = false;
    DecodeBudget little(1000);
    EXPECT_TRUE(DrawableImageFromDib(info, bits, &little, &tooLarge).isNull());
    EXPECT_TRUE(tooLarge);
}

// The inputs of a few kilobytes that cost seconds and gigabytes: refused
// for their size before any pixel memory, on the picture road and played
// in metafiles, in no time.
TEST(CostlyPictures, FilesOfAFewKilobytesAreRefusedUnread)
{
    const struct Case {
        const char* what;
        QByteArray bytes;
        qint64 size;
    } files[] = {
        {"progressive arithmetic CMYK JPEG, 121 scans", costly::ProgressiveArithmeticJpeg(8192, 4096, 4, 121), 2031},
        {"arithmetic JPEG of 8192 x 4096", costly::ArithmeticJpeg(8192, 4096), 106},
        {"run-length 8192 x 4096 at the allocation limit", costly::EmptyRle8Bmp(8192, 4096), 64},
        {"32 bits with alpha, 8192 x 4096", costly::AlphaBmp32(8192, 4096), 154},
    };
    for (const Case& c : files) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bytes.size(), c.size);
        ResetLargestDecodedPictureBytes();
        ResetDecodeBytesTaken();
        const PictureFile picture = PictureFile::FromBytes(c.bytes);
        EXPECT_TRUE(picture.Failed());
        EXPECT_EQ(picture.ErrorText(), QStringLiteral("The picture is too large"));
        EXPECT_EQ(LargestDecodedPictureBytes(), 0);
        EXPECT_EQ(DecodeBytesTaken(), 0);
    }

    const struct Played {
        const char* what;
        QByteArray bytes;
        qint64 size;
    } metafiles[] = {
        {"WMF of 33 pattern brushes", costly::WmfPatternBrushes(33, 8192, 4096), 2026},
        {"WMF of 22 STRETCHDIB records", costly::WmfStretchDibs(22, 8192, 4096), 1762},
        {"EMF of 14 STRETCHDIBITS records", costly::EmfStretchDibits(14, 8192, 4096), 1956},
        {"EMF of 3000 STRETCHDIBITS records", costly::EmfStretchDibits(3000, 8192, 4096), 396108},
    };
    for (const Played& c : metafiles) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bytes.size(), c.size);
        const Metafile metafile = Metafile::FromBytes(c.bytes);
        ResetLargestDecodedPictureBytes();
        ResetDecodeBytesTaken();
        ImageCanvas canvas(64, 48);
        for (int play = 0; play < 3; ++play)
            PlayMetafile(canvas, metafile, QRectF(4, 4, 56, 40));
        EXPECT_EQ(LargestDecodedPictureBytes(), 0);
        EXPECT_EQ(DecodeBytesTaken(), 0);
    }
}

TEST(JpegDecoding, EndsPastAFixedNumberOfScans)
{
    // Every scan walks every block: a file of headers alone repeats the
    // whole picture's work as often as it likes.
    for (const int scans : {1, kMaxJpegScans, kMaxJpegScans + 1, 121}) {
        SCOPED_TRACE(scans);
        QString error;
        const QImage image = DecodeJpeg(costly::ProgressiveArithmeticJpeg(64, 48, 1, scans), &error);
        if (scans <= kMaxJpegScans) {
            EXPECT_EQ(image.size(), QSize(64, 48)) << error.toStdString();
        } else {
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(error, QStringLiteral("The picture has more than %1 scans").arg(kMaxJpegScans));
        }
    }
    // libjpeg's own progression of a colour photo is well inside it.
    EXPECT_EQ(DecodeJpeg(LibjpegFile(Gradient(64, 48), true, false)).size(), QSize(64, 48));
}

TEST(JpegDecoding, ShrinksToTheLargestScalingThatFits)
{
    // A phone's 48-megapixel photo: 192 MB of pixels, over the 128 MB a
    // picture may have.
    const QByteArray photo = costly::FlatBaselineJpeg(8000, 6000);
    EXPECT_TRUE(DecodeJpeg(photo).isNull());
    const struct Case {
        qint64 budget;
        int denominator;  // 0: refused
        QSize size;
    } cases[] = {
        {DecodeBudget::kFloorBytes, 2, QSize(4000, 3000)},
        {20 * kMB, 4, QSize(2000, 1500)},
        {4 * kMB, 8, QSize(1000, 750)},
        {2 * kMB, 0, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        DecodeBudget budget(c.budget);
        JpegDecoding how;
        how.budget = &budget;
        how.shrinkToFit = true;
        ResetLargestDecodedPictureBytes();
        const QImage image = DecodeJpeg(photo, how);
        EXPECT_EQ(how.tooLarge, c.denominator == 0);
        if (c.denominator == 0) {
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(LargestDecodedPictureBytes(), 0);
            continue;
        }
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(how.denominator, c.denominator);
        EXPECT_EQ(budget.Spent(), qint64(c.size.width()) * c.size.height() * 4);
        EXPECT_EQ(QColor(image.pixel(c.size.width() / 2, c.size.height() / 2)), QColor(128, 128, 128));
    }
    // A progressive file keeps its coefficients at every scaling: the
    // 8192 x 4096 CMYK one needs 256 MB of them, refused outright, nothing
    // taken: in a file of 600 bytes for its blocks, and in one whose
    // comments allow them for the buffers alone.
    const QByteArray cmyk = costly::ProgressiveArithmeticJpeg(8192, 4096, 4, 2);
    QByteArray padded = cmyk;
    for (int i = 0; i < 2; ++i)
        padded.insert(2, QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFF - 2, 'c'));
    ASSERT_GT(DecodeBudget::BlocksForFileBytes(padded.size()), qint64(8192 / 8) * (4096 / 8) * 4);
    ASSERT_GT(qint64(8192 / 8) * (4096 / 8) * 4 * 128, JpegCoefficientBytesAllowed());
    for (const QByteArray* bytes : {&cmyk, static_cast<const QByteArray*>(&padded)}) {
        SCOPED_TRACE(bytes->size());
        DecodeBudget floor(DecodeBudget::kFloorBytes);
        JpegDecoding how;
        how.budget = &floor;
        how.shrinkToFit = true;
        ResetLargestDecodedPictureBytes();
        EXPECT_TRUE(DecodeJpeg(*bytes, how).isNull());
        EXPECT_TRUE(how.tooLarge);
        EXPECT_EQ(floor.Spent(), 0);
        EXPECT_EQ(LargestDecodedPictureBytes(), 0);
        EXPECT_EQ(how.fullSize, QSize(8192, 4096)) << "its header read";
    }
}

// Past the file floor an arithmetic-coded JPEG's pixels grow with its own
// bytes: a header of a few hundred bytes declaring a picture at the
// allocation limit comes out at the floor, while the budget of a large file
// still pays its size.
TEST(JpegDecoding, AFewHundredArithmeticCodedBytesDecodeNoLargerThanTheFloor)
{
    const QByteArray tiny = costly::ProgressiveArithmeticJpeg(5792, 5792, 1, 1);
    ASSERT_LT(tiny.size(), 1000);
    const struct Case {
        qint64 fileBytes;
        QSize size;
    } cases[] = {
        {tiny.size(), QSize(2896, 2896)},
        {qint64(4) << 20, QSize(5792, 5792)},  // in a drawing of 4 MB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        const DecodeBudgetPtr budget = DecodeBudget::ForFileBytes(c.fileBytes);
        JpegDecoding how;
        how.budget = budget.get();
        how.shrinkToFit = true;
        const QImage image = DecodeJpeg(tiny, how);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(budget->Spent(), qint64(c.size.width()) * c.size.height() * 4);
    }
    EXPECT_EQ(JpegPixelBytesAllowed(tiny.size()), DecodeBudget::kFloorBytes);

    // A blank page scanned to a progressive Huffman-coded JPEG: a bit a
    // block in its DC scan and end-of-band runs for the rest, some 2,000
    // decoded bytes a byte, is still decoded whole.
    photos::MemoryJpeg jpeg;
    jpeg_compress_struct& cinfo = jpeg.cinfo;
    cinfo.image_width = 5000;
    cinfo.image_height = 4000;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = TRUE;
    jpeg_scan_info scans[2] = {};
    scans[0].comps_in_scan = scans[1].comps_in_scan = 1;
    scans[1].Ss = 1;
    scans[1].Se = 63;
    cinfo.scan_info = scans;
    cinfo.num_scans = 2;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(5000, 255);
    JSAMPROW r = row.data();
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, &r, 1);
    const QByteArray blank = jpeg.Finish();
    ASSERT_GT(qint64(5000) * 4000 * 4, qint64(blank.size()) * kJpegPixelBytesPerByte);
    const DecodeBudgetPtr budget = DecodeBudget::ForFileBytes(blank.size());
    JpegDecoding how;
    how.budget = budget.get();
    how.shrinkToFit = true;
    EXPECT_EQ(DecodeJpeg(blank, how).size(), QSize(5000, 4000));
    EXPECT_EQ(JpegPixelBytesAllowed(qint64(1) << 20), qint64(1024) << 20);
}

// A JPEG's work is bounded by its blocks, so one picture at the allocation
// limit fits the budget of any file; the pictures of one file still share
// the one budget, and whatever is past a file's own limit leaves nothing
// for the decodes paid from it.
TEST(DecodeBudget, WorkBoundedDecodesTakeUpToTheAllocationLimit)
{
    const DecodeBudgetPtr small = DecodeBudget::ForFileBytes(1000);
    EXPECT_EQ(small->Limit(), DecodeBudget::kFloorBytes);
    EXPECT_FALSE(small->Take(96 * kMB));
    EXPECT_TRUE(small->TakeWorkBounded(96 * kMB));
    EXPECT_FALSE(small->TakeWorkBounded(33 * kMB)) << "past 128 MB together";
    EXPECT_TRUE(small->TakeWorkBounded(32 * kMB));
    EXPECT_FALSE(small->Take(1));
    EXPECT_LT(small->Left(), 0);

    // A file of more allows more, to both.
    const DecodeBudgetPtr large = DecodeBudget::ForFileBytes(5 * kMB);
    EXPECT_TRUE(large->TakeWorkBounded(150 * kMB));
    EXPECT_TRUE(large->Take(50 * kMB));
    EXPECT_FALSE(large->TakeWorkBounded(1));

    // A budget made from a limit alone holds every decode to it.
    DecodeBudget plain(10 * kMB);
    EXPECT_FALSE(plain.TakeWorkBounded(10 * kMB + 1));
    EXPECT_TRUE(plain.TakeWorkBounded(10 * kMB));

    // A photo of 96 MB of pixels in a file whose own limit is the floor:
    // whole.
    const QByteArray photo = costly::FlatBaselineJpeg(6000, 4000);
    ASSERT_EQ(DecodeBudget::LimitForFileBytes(photo.size()), DecodeBudget::kFloorBytes);
    const PictureFile picture = PictureFile::FromBytes(photo);
    ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
    EXPECT_EQ(picture.Image().size(), QSize(6000, 4000));
}

// A metafile's bitmaps are decoded when drawn, once for the metafile and
// every copy of it; a pattern brush no record selects is never decoded.
TEST(MetafileBitmaps, DecodedOnceAndOnlyWhenDrawn)
{
    const QRgb red = qRgb(255, 0, 0);
    const QByteArray info = DibInfo(64, 32, 8, kRle8, {red});
    const QByteArray emf = Emf(100, 100, {EmfStretchDibits(info, EndOfBitmap(), 64, 32, QRect(0, 0, 100, 100))});
    const Metafile metafile = Metafile::FromBytes(emf);
    ImageCanvas canvas(20, 20);
    ResetLargestDecodedPictureBytes();
    PlayMetafile(canvas, metafile, QRectF(0, 0, 20, 20));
    EXPECT_EQ(QColor(canvas.Image().pixel(10, 10)), QColor(red));
    EXPECT_GT(LargestDecodedPictureBytes(), 0);
    const Metafile copy = metafile;
    for (const Metafile* m : {&metafile, &copy}) {
        ResetLargestDecodedPictureBytes();
        canvas.Image().fill(Qt::white);
        PlayMetafile(canvas, *m, QRectF(0, 0, 20, 20));
        EXPECT_EQ(QColor(canvas.Image().pixel(10, 10)), QColor(red));
        EXPECT_EQ(LargestDecodedPictureBytes(), 0) << "decoded again";
    }
    EXPECT_EQ(metafile.Budget()->Spent(), 64 * 32 * 4);

    // Pattern brushes: the first is created and never selected, the
    // second fills a rectangle.
    const QByteArray blue = DibInfo(8, 8, 8, kRle8, {qRgb(0, 0, 255)});
    const Metafile brushes = Metafile::FromBytes(
        Emf(100, 100, {EmfDibPatternBrush(1, DibInfo(512, 512, 8, kRle8, {red}), EndOfBitmap()),
                       EmfDibPatternBrush(2, blue, EndOfBitmap()), EmfSelectObject(2),
                       EmfRectangle(QRect(0, 0, 100, 100))}));
    PlayMetafile(canvas, brushes, QRectF(0, 0, 20, 20));
    EXPECT_EQ(QColor(canvas.Image().pixel(10, 10)), QColor(0, 0, 255));
    EXPECT_EQ(brushes.Budget()->Spent(), 8 * 8 * 4);
}
