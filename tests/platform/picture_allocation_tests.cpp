// A decoded picture never takes more memory than Qt's readers would give
// it, whichever decoder reads it: a header of a few bytes may declare
// gigabytes of pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <cstdint>

#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/image_files.h"
#include "platform/jpeg_codec.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "run_length_files.h"

using namespace platform;
using namespace rlefiles;

namespace {

const QRgb kInk = qRgb(255, 0, 0);
const QRgb kPaper = qRgb(255, 255, 255);

QByteArray Packed(const QByteArray& info, const QByteArray& bits)
{
    return info + bits;
}

// An uncompressed 8-bit ".bmp" of the size, for Qt's own reader.
QByteArray PlainBmp8(int width, int height)
{
    const qsizetype stride = (qsizetype(width) + 3) & ~qsizetype(3);
    return BmpFile(DibInfo(width, height, 8, 0, {kPaper, kInk}), QByteArray(stride * height, '\1'));
}

bool QtReads(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return !reader.read().isNull();
}

QImage Played(const QByteArray& bytes, int width, int height)
{
    const Metafile metafile = Metafile::FromBytes(bytes);
    ImageCanvas canvas(width, height);
    PlayMetafile(canvas, metafile, QRectF(0, 0, width, height));
    return canvas.Image().convertToFormat(QImage::Format_RGB32);
}

// The few-byte inputs that once made us allocate gigabytes.
const QByteArray kForgedRle8 = DibInfo(16384, 16384, 8, kRle8, {qRgb(0, 0, 0), kInk}, 4);
const QByteArray kStream = QByteArray("\x02\x01\x00\x01", 4);

}  // namespace

TEST(PictureAllocation, TheLimitIsQtsReadersOwnAndEveryDecoderKeepsIt)
{
    // Qt's default, four bytes a pixel whatever the depth.
    EXPECT_EQ(PictureAllocationLimitBytes(), qint64(QImageReader::allocationLimit()) * 1024 * 1024);
    EXPECT_TRUE(DecodedPictureAllowed(8192, 4096));
    EXPECT_FALSE(DecodedPictureAllowed(8192, 4097));

    // Lowered to 1 MB, every road follows it: 262,144 pixels.
    const ScopedAllocationLimit limit(1);
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{512, 512}, Size{512, 513}, Size{1024, 256}, Size{1024, 257}, Size{32768, 8},
                         Size{32768, 9}}) {
        const bool allowed = qint64(s.width) * s.height <= 262144;
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        EXPECT_EQ(DecodedPictureAllowed(s.width, s.height), allowed);
        if (s.width <= 1024) {
            EXPECT_EQ(QtReads(PlainBmp8(s.width, s.height)), allowed) << "Qt's reader sees another limit";
        }

        const QByteArray rle8 = DibInfo(s.width, s.height, 8, kRle8, {kInk});
        const QByteArray rle4 = DibInfo(s.width, s.height, 4, kRle4, {kInk});
        ResetLargestDecodedPictureBytes();
        EXPECT_EQ(!PictureFile::FromBytes(BmpFile(rle8, EndOfBitmap())).IsEmpty(), allowed) << "8-bit file";
        EXPECT_EQ(!PictureFile::FromBytes(BmpFile(rle4, EndOfBitmap())).IsEmpty(), allowed) << "4-bit file";
        EXPECT_EQ(!ImageFromDib(rle8, EndOfBitmap()).isNull(), allowed) << "metafile bitmap";
        const QByteArray packed = Packed(rle4, EndOfBitmap());
        EXPECT_EQ(!ImageFromPackedDib(reinterpret_cast<const uchar*>(packed.constData()), packed.size()).isNull(),
                  allowed)
            << "packed bitmap";
        EXPECT_LE(LargestDecodedPictureBytes(), PictureAllocationLimitBytes());
        if (s.width <= 1024) {
            QImage grey(s.width, s.height, QImage::Format_RGB32);
            grey.fill(kInk);
            QByteArray jpeg;
            ASSERT_TRUE(EncodeJpeg(grey, 50, &jpeg));
            QString error;
            EXPECT_EQ(!DecodeJpeg(jpeg, &error).isNull(), allowed) << "JPEG";
            if (!allowed) {
                EXPECT_EQ(error, QStringLiteral("The picture is too large"));
            }
            // A picture file shows it at half its sides instead.
            ResetLargestDecodedPictureBytes();
            const PictureFile picture = PictureFile::FromBytes(jpeg);
            ASSERT_FALSE(picture.IsEmpty()) << "JPEG";
            EXPECT_EQ(picture.Size(), QSize(s.width, s.height));
            EXPECT_EQ(picture.Image().size(),
                      allowed ? QSize(s.width, s.height) : QSize((s.width + 1) / 2, (s.height + 1) / 2));
            EXPECT_LE(LargestDecodedPictureBytes(), PictureAllocationLimitBytes());
        }
    }
}

TEST(PictureAllocation, ForgedRunLengthHeadersAreRefusedBeforeAnyPixelMemory)
{
    // A 66-byte ".bmp" declaring 16384 x 16384 pixels, and its like.
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case files[] = {
        {"8 bits, 16384 x 16384", BmpFile(kForgedRle8, kStream)},
        {"4 bits, 16384 x 16384", BmpFile(DibInfo(16384, 16384, 4, kRle4, {kInk}), EndOfBitmap())},
        {"8 bits, one row over the limit", BmpFile(DibInfo(8192, 4097, 8, kRle8, {kInk}), EndOfBitmap())},
        {"8 bits, top-down 16384 x 16384", BmpFile(DibInfo(16384, -16384, 8, kRle8, {kInk}), EndOfBitmap())},
    };
    EXPECT_EQ(files[0].bytes.size(), 66);
    for (const Case& c : files) {
        SCOPED_TRACE(c.what);
        ResetLargestDecodedPictureBytes();
        const PictureFile picture = PictureFile::FromBytes(c.bytes);
        EXPECT_TRUE(picture.Failed());
        EXPECT_EQ(picture.ErrorText(), QStringLiteral("The picture is too large"));
        EXPECT_EQ(LargestDecodedPictureBytes(), 0);
    }

    // A 124-byte WMF whose one STRETCHDIB record holds such a bitmap: the
    // record is skipped, the page stays white.
    const QByteArray wmf =
        PlaceableWmf(100, 100, {WmfStretchDib(kForgedRle8.left(40 + 8) + EndOfBitmap(), 16384, 16384,
                                              QRect(0, 0, 100, 100))});
    EXPECT_EQ(wmf.size(), 124);
    ResetLargestDecodedPictureBytes();
    const QImage page = Played(wmf, 20, 20);
    EXPECT_EQ(page.pixel(10, 10), kPaper);
    EXPECT_EQ(LargestDecodedPictureBytes(), 0);

    // A 444-byte EMF of four such pattern brushes; and one of them filling
    // a rectangle stays the plain brush a damaged bitmap gives, not the
    // pattern's red.
    std::vector<QByteArray> brushes;
    for (int i = 0; i < 4; ++i)
        brushes.push_back(EmfDibPatternBrush(1, kForgedRle8, kStream));
    const QByteArray emf = Emf(100, 100, brushes);
    EXPECT_EQ(emf.size(), 444);
    ResetLargestDecodedPictureBytes();
    Played(emf, 20, 20);
    EXPECT_EQ(LargestDecodedPictureBytes(), 0);
    const QByteArray redPattern = DibInfo(16384, 16384, 8, kRle8, {kInk});
    const QImage filled = Played(Emf(100, 100, {EmfDibPatternBrush(1, redPattern, EndOfBitmap()), EmfSelectObject(1),
                                                EmfRectangle(QRect(0, 0, 100, 100))}),
                                 20, 20);
    EXPECT_NE(filled.pixel(10, 10), kInk);
    EXPECT_EQ(LargestDecodedPictureBytes(), 0);
}

// Runs in a ".bmp" whose bits offset points before the colour table's end
// (0, into the header or the table) or past the file are read right after
// the table, as Qt's reader took them; the uncompressed form does the same.
TEST(PictureAllocation, RunLengthFilesWithAStrayBitsOffsetReadAfterTheTable)
{
    for (int bitCount : {8, 4}) {
        const QByteArray info = SmallRleInfo(bitCount);
        const QByteArray bits = bitCount == 8 ? SmallRle8Bits() : SmallRle4Bits();
        const PictureFile right = PictureFile::FromBytes(BmpFile(info, bits));
        ASSERT_FALSE(right.Failed()) << right.ErrorText().toStdString();
        const qint64 tableEnd = 14 + info.size();
        const qint64 fileEnd = tableEnd + bits.size();
        for (const qint64 offset : {qint64(0), qint64(14), qint64(54), tableEnd - 4, tableEnd - 1, fileEnd + 1,
                                    qint64(0xFFFFFFFF)}) {
            SCOPED_TRACE(testing::Message() << bitCount << " bits, offset " << offset);
            const PictureFile stray = PictureFile::FromBytes(BmpFile(info, bits, offset));
            ASSERT_FALSE(stray.Failed()) << stray.ErrorText().toStdString();
            EXPECT_EQ(stray.Image(), right.Image());
        }
    }
    // The uncompressed road, Qt's own, for comparison.
    const QByteArray plainInfo = DibInfo(4, 1, 8, 0, {kPaper, kInk});
    const QByteArray plainBits("\x01\x00\x01\x00", 4);
    const PictureFile plain = PictureFile::FromBytes(BmpFile(plainInfo, plainBits, 0));
    ASSERT_FALSE(plain.Failed());
    EXPECT_EQ(plain.Image().pixel(0, 0), kInk);
    EXPECT_EQ(plain.Image().pixel(1, 0), kPaper);
}

// The format has no top-down run-length bitmap: one is refused on every
// road, while the same bitmap bottom-up decodes.
TEST(PictureAllocation, TopDownRunLengthBitmapsAreRefused)
{
    for (int bitCount : {8, 4}) {
        SCOPED_TRACE(bitCount);
        const std::uint32_t compression = bitCount == 8 ? kRle8 : kRle4;
        const QByteArray bits = bitCount == 8 ? SmallRle8Bits() : SmallRle4Bits();
        const QByteArray up = DibInfo(4, 2, bitCount, compression, {kPaper, kInk});
        const QByteArray down = DibInfo(4, -2, bitCount, compression, {kPaper, kInk});
        EXPECT_FALSE(ImageFromDib(up, bits).isNull());
        EXPECT_TRUE(ImageFromDib(down, bits).isNull());
        EXPECT_FALSE(PictureFile::FromBytes(BmpFile(up, bits)).Failed());
        const PictureFile file = PictureFile::FromBytes(BmpFile(down, bits));
        EXPECT_TRUE(file.Failed());
        EXPECT_EQ(file.ErrorText(), QStringLiteral("The picture could not be decoded"));
        const QImage played = Played(Emf(40, 20, {EmfStretchDibits(down, bits, 4, 2, QRect(0, 0, 40, 20))}), 40, 20);
        EXPECT_EQ(played.pixel(5, 15), kPaper);
        const QImage shown = Played(Emf(40, 20, {EmfStretchDibits(up, bits, 4, 2, QRect(0, 0, 40, 20))}), 40, 20);
        EXPECT_EQ(shown.pixel(5, 15), kInk);
    }
}
