/*
 * Checks JPEG encoding and decoding, the 24-bit BMP writer, the recognition of picture kinds and
 * the holder that keeps a picture's bytes beside its decoded image. The first helpers build
 * deterministic pictures, measure how far two differ and read single fields out of encoded bytes,
 * so a test can check both the pixels and the file layout. Files from other sources come from Qt's
 * image writer, from libjpeg called directly for four inks, and from a hand-built BMP generator
 * near the end. The JPEG tests come first, then BMP and kind detection, and the holder tests rely
 * on all three. Lossy results are compared with a tolerance, lossless ones exactly.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "camera_jpeg.h"
#include "libjpeg_photos.h"
#include "platform/image_files.h"
#include "platform/jpeg_codec.h"
#include "test_support.h"

using platform::DecodeJpeg;
using platform::EncodeBmp24;
using platform::EncodeJpeg;
using platform::PictureFile;
using platform::PictureKind;
using platform::PictureKindFromBytes;
using platform::PictureKindFromExtension;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// Saturated bands 3 pixels wide (every boundary a hard colour edge), a
// lower half of one-pixel red/blue stripes (the worst case for halved
// chroma), odd sizes so the last blocks are partial.
QImage ColourTestCard(int width = 61, int height = 29)
{
    // With three pixels to a band the eight colours repeat every 24 columns: x = 23 is in the
    // black band (23 / 3 = 7) and x = 24 is red again.
    static const QRgb bands[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                 qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255),
                                 qRgb(255, 255, 255), qRgb(0, 0, 0)};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (y < height / 2)
                line[x] = bands[(x / 3) % 8];
            else
                line[x] = (x % 2) ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        }
    }
    return image;
}

// Deterministic varied pixels for lossless comparisons.
QImage NoiseImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The seed depends on the size alone, so two calls with the same size give the same pixels.
    // Tests rely on this when they build an image again instead of keeping it.
    quint32 seed = 12345u + quint32(width * 31 + height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step that relies on unsigned 32-bit wraparound. The shift
            // below drops the low byte, whose bits repeat soonest in such a generator, and leaves
            // 24 bits for red, green and blue under an opaque alpha.
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    return image.convertToFormat(format);
}

// Returns the largest difference in any one colour channel over the area of the first image; the
// second must be at least as large. Alpha is not compared, and pixel() lets the two formats
// differ.
int MaxChannelError(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Reads the stored alpha bytes through the scan lines, because pixel() reports an RGB32 pixel as
// opaque whatever its top byte holds. The image must therefore have a 32-bit format.
bool AllOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// A failed encode is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value; the caller then goes on with whatever bytes there are.
QByteArray Jpeg(const QImage& image, int quality = 100)
{
    QByteArray bytes;
    EXPECT_TRUE(EncodeJpeg(image, quality, &bytes));
    return bytes;
}

// The payload of the first marker segment with this code before the scan.
QByteArray JpegSegment(const QByteArray& jpeg, uchar marker)
{
    // Starts after the two-byte start marker, which carries no length.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const auto* b = reinterpret_cast<const uchar*>(jpeg.constData()) + pos;
        if (b[0] != 0xFF)
            return {};
        // The stored length counts its own two bytes but not the two of the marker. A table
        // segment at position 2 with length 67 thus has a payload of 65 bytes from position 6, and
        // the next marker is at 2 + 2 + 67 = 71.
        const int length = qFromBigEndian<quint16>(b + 2);
        if (b[1] == marker)
            return jpeg.mid(pos + 4, length - 2);
        // Entropy-coded data follows the scan header and has no length to step over, so the walk
        // ends here.
        if (b[1] == 0xDA)
            return {};
        pos += 2 + length;
    }
    return {};
}

// Encodes with Qt's own writer, which gives the decoders input that did not come from the encoders
// under test.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// BMP fields are little-endian and often unaligned, which qFromLittleEndian accepts from a raw
// pointer. There is no bounds check: the caller must know that the offset and the bytes after it
// exist.
quint16 U16At(const QByteArray& b, int offset)
{
    return qFromLittleEndian<quint16>(b.constData() + offset);
}
quint32 U32At(const QByteArray& b, int offset)
{
    return qFromLittleEndian<quint32>(b.constData() + offset);
}

// ---- JPEG ----

TEST(JpegCodec, Quality100RoundTripKeepsSharpColourEdges)
{
    // The two densities differ so that swapping the axes would show.
    QImage card = ColourTestCard();
    card.setDotsPerMeterX(11811);  // 300 dpi
    card.setDotsPerMeterY(5906);   // 150 dpi
    const QByteArray bytes = Jpeg(card);
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));

    QString error;
    const QImage back = DecodeJpeg(bytes, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_EQ(back.size(), card.size());
    EXPECT_TRUE(AllOpaque(back));
    // 4:2:0 would be off by more than 100 on the one-pixel stripes.
    EXPECT_LE(MaxChannelError(card, back), 6);
    // JPEG stores density as whole dots per inch or per centimetre, so metres do not come back
    // exactly: 150 dpi is 5905.5 dots per metre, hence the tolerance of one.
    EXPECT_NEAR(back.dotsPerMeterX(), 11811, 1);
    EXPECT_NEAR(back.dotsPerMeterY(), 5906, 1);
}

TEST(JpegCodec, EveryComponentIsSampledAtFullResolution)
{
    // 0xC0 is the baseline frame header. A file in another mode, such as progressive, would have
    // no such segment and fail the size check below.
    const QByteArray sof = JpegSegment(Jpeg(ColourTestCard()), 0xC0);
    ASSERT_EQ(sof.size(), 6 + 3 * 3);  // precision, height, width, 3 components
    // Each component takes three bytes: id, sampling factors, table number. For the second one the
    // factors are at 6 + 3 + 1 = 10. 0x11 means one sample across and one down; with halved chroma
    // the luminance entry would read 0x22.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(uchar(sof[6 + c * 3 + 1]), 0x11) << "component " << c;
}

TEST(JpegCodec, QualityPicksTheQuantisationTables)
{
    // The expected steps follow libjpeg's scaling: below 50 the base table is multiplied by 5000 /
    // quality percent, so quality 1 turns 16 into 800, which is capped at 255 for 8-bit tables. At
    // 100 the scale is zero and each step is raised to 1.
    struct Case {
        int quality;
        int firstLuminanceStep;
    };
    // Quality 100 divides by 1 everywhere; 50 is the base table (16 first);
    // out-of-range qualities are clamped.
    for (const Case c : {Case{100, 1}, Case{250, 1}, Case{50, 16}, Case{1, 255}, Case{-5, 255}}) {
        SCOPED_TRACE(c.quality);
        // Byte 0 holds the precision in its high half and the table number in its low half,
        // followed by 64 steps. A segment may carry several tables, so 65 bytes is a minimum.
        const QByteArray dqt = JpegSegment(Jpeg(ColourTestCard(), c.quality), 0xDB);
        ASSERT_GE(dqt.size(), 65);
        EXPECT_EQ(uchar(dqt[0]) >> 4, 0);  // 8-bit steps
        EXPECT_EQ(uchar(dqt[1]), c.firstLuminanceStep);
        if (c.quality >= 100) {
            for (int i = 1; i <= 64; ++i)
                ASSERT_EQ(uchar(dqt[i]), 1) << i;
        }
    }
}

TEST(JpegCodec, TransparentPixelsAreEncodedOnWhite)
{
    // Qt::transparent is black with zero alpha, so an encoder that merely dropped the alpha would
    // give black here instead of white.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QImage back = DecodeJpeg(Jpeg(image));
    ASSERT_FALSE(back.isNull());
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_LE(MaxChannelError(back, white), 1);
}

TEST(JpegCodec, NullImageIsNotEncoded)
{
    // The output starts with known content to prove that a failed call leaves the caller's buffer
    // as it was.
    QByteArray out("keep");
    QString error;
    EXPECT_FALSE(EncodeJpeg(QImage(), 100, &out, &error));
    EXPECT_EQ(out, QByteArray("keep"));
    EXPECT_FALSE(error.isEmpty());
}

// libjpeg's default error handler ends the process, so simply reaching the checks after each
// decode is part of what is tested. Each damaged input must give both a null image and a message.
TEST(JpegCodec, DamagedFilesGiveAnErrorInsteadOfEndingTheProcess)
{
    const QByteArray good = Jpeg(NoiseImage(64, 48));
    const qsizetype sos = good.indexOf("\xFF\xDA");
    ASSERT_GT(sos, 0);
    QByteArray badFrame = good;
    const qsizetype sof = good.indexOf("\xFF\xC0");
    // Past the marker (2 bytes), the length (2) and the precision (1), the height fills bytes 5
    // and 6 of the frame segment.
    badFrame[sof + 5] = 0;  // height 0
    badFrame[sof + 6] = 0;
    QByteArray badTable = good;
    badTable[good.indexOf("\xFF\xC4") + 4] = char(0x7F);  // impossible table class

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cuts are placed relative to the scan marker: half of its position falls among the
    // headers, and half of the rest falls inside the compressed data. libjpeg by itself can treat
    // an early end of data as a mere warning and fill in the missing part, so the cases cut in the
    // scan need a decoder that counts this as failure.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("this is not a picture at all, just some text")},
        {"start marker only", BytesFromHex("ff d8")},
        {"cut inside the headers", good.left(sos / 2)},
        {"cut inside the scan", good.left(sos + (good.size() - sos) / 2)},
        {"cut inside the scan, end marker appended", good.left(sos + (good.size() - sos) / 2) + "\xFF\xD9"},
        {"no end marker", good.left(good.size() - 2)},
        {"zero height", badFrame},
        {"bad Huffman table", badTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(DecodeJpeg(c.bytes, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    // The codec is still usable afterwards.
    EXPECT_FALSE(DecodeJpeg(good).isNull());
}

// The counterpart of the damaged files above: the decoder may not refuse on every libjpeg warning,
// because some leave the pixels complete. The padded file must decode to exactly the same image as
// the original.
TEST(JpegCodec, HarmlessWarningsStillDecode)
{
    const QImage image = NoiseImage(24, 16);
    const QByteArray good = Jpeg(image);
    // Stray bytes before a marker: libjpeg warns and carries on.
    QByteArray padded = good;
    // The length is passed explicitly because the text begins with a zero byte; without it the
    // QByteArray would be empty and nothing would be inserted.
    padded.insert(good.indexOf("\xFF\xDA"), QByteArray("\x00\x00\x00", 3));
    const QImage a = DecodeJpeg(good);
    const QImage b = DecodeJpeg(padded);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(a, b);
}

TEST(JpegCodec, PicturesAboveTheAllocationLimitAreRefused)
{
    const QByteArray bytes = Jpeg(QImage(1024, 600, QImage::Format_RGB32));  // 2.4 MB of pixels
    // The limit is a setting for the whole process, in megabytes. It is put back before the first
    // check so that later tests see the old value, and the last decode shows that the size was
    // refused and not the bytes.
    const int previous = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(2);
    QString error;
    const bool refused = DecodeJpeg(bytes, &error).isNull();
    QImageReader::setAllocationLimit(previous);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DecodeJpeg(bytes).isNull());
}

TEST(JpegCodec, GreyFilesDecodeToOpaqueRgb32)
{
    // The step from 40 to 200 at x = 10 lies inside the second 8-pixel block, so quantisation
    // spreads it over neighbouring pixels. Together with the writer's default quality this calls
    // for a wider tolerance than the quality 100 tests use.
    QImage grey(20, 10, QImage::Format_Grayscale8);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            grey.scanLine(y)[x] = uchar(x < 10 ? 40 : 200);
    const QImage back = DecodeJpeg(Encode(grey, "jpeg"));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_TRUE(AllOpaque(back));
    EXPECT_LE(MaxChannelError(back, grey.convertToFormat(QImage::Format_RGB32)), 8);
}

// A four-colour file as print software writes it: Adobe marker, inks
// stored inverted (255 = no ink).
QByteArray InkJpeg(const std::vector<std::array<uchar, 4>>& inks, int blockSize)
{
    photos::MemoryJpeg jpeg;
    jpeg_compress_struct& cinfo = jpeg.cinfo;
    // Each ink becomes a square of blockSize pixels, side by side in one row. A size of 8 matches
    // the JPEG block, so no block mixes two inks.
    cinfo.image_width = JDIMENSION(inks.size() * blockSize);
    cinfo.image_height = JDIMENSION(blockSize);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults are derived from the input colour space, which must be set before this call.
    // They also reset the quality, so jpeg_set_quality has to follow. Choosing JCS_CMYK as the
    // file's colour space is what makes libjpeg write the Adobe marker.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uchar> row;
    for (const auto& ink : inks)
        for (int i = 0; i < blockSize; ++i)
            for (uchar v : ink)
                row.push_back(uchar(255 - v));
    // The picture does not change from top to bottom, so the same row buffer is written until
    // next_scanline, which libjpeg advances, reaches the height.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    return jpeg.Finish();
}

TEST(JpegCodec, InkFilesAreConvertedToRgb)
{
    // C, M, Y, K inks -> the colour on white paper.
    const std::vector<std::array<uchar, 4>> inks = {
        {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 128}};
    // With inverted storage a channel is ink times black over 255. The last entry, black ink 128,
    // is stored as 127 and gives 255 * 127 / 255 = 127 in each channel.
    const QRgb expected[] = {qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 0),
                             qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(127, 127, 127)};
    const QByteArray bytes = InkJpeg(inks, 8);
    QString error;
    const QImage back = DecodeJpeg(bytes, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QImage one(1, 1, QImage::Format_RGB32);
        one.setPixel(0, 0, expected[i]);
        // Compares one pixel from the middle of each square, for instance x = 44 for the last one,
        // away from the edges between inks.
        EXPECT_LE(MaxChannelError(back.copy(i * 8 + 4, 4, 1, 1), one), 3);
    }
}

// ---- BMP writer ----

TEST(Bmp24, WritesHeadersAndBottomUpPaddedRows)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    image.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
    image.setPixel(0, 1, qRgb(0x77, 0x88, 0x99));
    image.setPixel(1, 1, qRgb(0xaa, 0xbb, 0xcc));
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(3780);
    // Two pixels take 6 bytes and are padded to 8, so the pixel data is 16 bytes (0x10) and the
    // file 54 + 16 = 70 (0x46). The lower row comes first and each pixel is stored blue, green,
    // red: 0x77, 0x88, 0x99 becomes 99 88 77. The densities 2835 and 3780 appear as 13 0b and c4
    // 0e.
    EXPECT_EQ(HexBytes(EncodeBmp24(image)),
              HexBytes(BytesFromHex("42 4d 46 00 00 00 00 00 00 00 36 00 00 00"
                                    "28 00 00 00 02 00 00 00 02 00 00 00 01 00 18 00"
                                    "00 00 00 00 10 00 00 00 13 0b 00 00 c4 0e 00 00"
                                    "00 00 00 00 00 00 00 00"
                                    "99 88 77 cc bb aa 00 00"
                                    "33 22 11 66 55 44 00 00")));
}

TEST(Bmp24, QtReadsBackIdenticalPixelsForEveryRowPadding)
{
    // Widths 1, 2, 3 and 4 need 1, 2, 3 and 0 padding bytes, which covers each possible remainder.
    const QSize sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 7}, {33, 4}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage image = NoiseImage(size.width(), size.height());
        const QByteArray bytes = EncodeBmp24(image);
        // Rounds the row up to a multiple of four: width 5 gives (15 + 3) / 4 * 4 = 16, one byte
        // of padding.
        const int stride = (size.width() * 3 + 3) / 4 * 4;
        ASSERT_EQ(bytes.size(), 54 + stride * size.height());
        EXPECT_EQ(U32At(bytes, 2), quint32(bytes.size()));
        EXPECT_EQ(U32At(bytes, 10), 54u);
        EXPECT_EQ(U32At(bytes, 18), quint32(size.width()));
        // A positive height declares the rows bottom-up; a top-down file would store a negative
        // one.
        EXPECT_EQ(U32At(bytes, 22), quint32(size.height()));
        EXPECT_EQ(U16At(bytes, 28), 24);  // bit count
        EXPECT_EQ(U32At(bytes, 30), 0u);  // BI_RGB
        EXPECT_EQ(U32At(bytes, 34), quint32(stride * size.height()));
        for (int row = 0; row < size.height(); ++row)
            for (int i = size.width() * 3; i < stride; ++i)
                ASSERT_EQ(bytes[54 + row * stride + i], 0) << "padding of row " << row;

        const QImage back = QImage::fromData(bytes, "BMP");
        ASSERT_FALSE(back.isNull());
        // QImage equality also compares the format, so the decoded image is brought to the format
        // of the source first.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
    }
}

TEST(Bmp24, TransparencyIsFlattenedOnWhite)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    image.setPixel(2, 0, qRgba(0, 0, 255, 128));
    const QImage back = QImage::fromData(EncodeBmp24(image), "BMP");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(back.pixel(1, 0), qRgb(255, 0, 0));
    const QRgb half = back.pixel(2, 0);
    // Half-transparent blue over white keeps blue at 255 and leaves 255 - 128 = 127 of the white
    // in red. The tolerance allows for rounding in the blend.
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_EQ(qBlue(half), 255);
}

TEST(Bmp24, NullImageGivesNoBytes)
{
    EXPECT_TRUE(EncodeBmp24(QImage()).isEmpty());
}

// ---- kinds ----

TEST(PictureKinds, ExtensionsCompareWithoutCase)
{
    struct Case {
        const char* name;
        PictureKind kind;
    };
    // Only the last extension of the last path component counts, and backslashes separate
    // components too, so C:\dir.jpg\file has none. A bare ".bmp" is accepted as an extension,
    // while "bmp" without a dot is not.
    const Case cases[] = {
        {".bmp", PictureKind::Bmp},           {".BMP", PictureKind::Bmp},
        {"plan.Bmp", PictureKind::Bmp},       {"/home/u/a.b/photo.JPEG", PictureKind::Jpeg},
        {"x.jpg", PictureKind::Jpeg},         {"X.JPG", PictureKind::Jpeg},
        {"icon.Ico", PictureKind::Ico},       {"C:\\pics\\logo.ICO", PictureKind::Ico},
        {"a.png", PictureKind::None},         {"bmp", PictureKind::None},
        {"dir.bmp/file", PictureKind::None},  {"C:\\dir.jpg\\file", PictureKind::None},
        {"", PictureKind::None},              {"notes.jpg.txt", PictureKind::None},
        {"x.", PictureKind::None},            {"x.bmpx", PictureKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureKindFromExtension(QString::fromUtf8(c.name)), c.kind) << c.name;
    EXPECT_EQ(platform::PictureExtension(PictureKind::Jpeg), QStringLiteral(".jpg"));
    EXPECT_EQ(platform::PictureExtension(PictureKind::None), QString());
}

TEST(PictureKinds, MagicBytes)
{
    struct Case {
        const char* hex;
        PictureKind kind;
    };
    // The shortest prefixes matter here: a JPEG needs its third byte, so "ff d8" alone is no kind,
    // and an icon needs type 1 together with a non-zero entry count in bytes 4 and 5.
    const Case cases[] = {
        {"42 4d 46 00", PictureKind::Bmp},       {"ff d8 ff e0 00 10", PictureKind::Jpeg},
        {"00 00 01 00 01 00", PictureKind::Ico}, {"00 00 01 00 00 00", PictureKind::None},
        {"00 00 02 00 01 00", PictureKind::None}, {"ff d8", PictureKind::None},
        {"42", PictureKind::None},               {"", PictureKind::None},
        {"89 50 4e 47", PictureKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureKindFromBytes(BytesFromHex(c.hex)), c.kind) << c.hex;
}

// ---- picture holder ----

TEST(PictureFile, DecodesQtWrittenBitmapsAndIconsAndKeepsTheBytes)
{
    QImage opaque = NoiseImage(13, 7);
    // Palette bitmaps decode to Indexed8; the holder hands out RGB32.
    QImage palette = opaque.convertToFormat(QImage::Format_Indexed8);
    QImage icon = NoiseImage(16, 16, QImage::Format_ARGB32);
    // These two pixels are fully transparent but hold different colours. Premultiplied, both
    // become zero, so the comparison below does not depend on whether hidden colours survive.
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(5, 5, qRgba(10, 20, 30, 0));
    struct Case {
        PictureKind kind;
        const char* format;
        QImage image;
        QImage::Format expectedFormat;
    };
    // Each result is compared with the very image that was encoded, so the colours lost when the
    // palette version was made play no part.
    const Case cases[] = {
        {PictureKind::Bmp, "bmp", opaque, QImage::Format_RGB32},
        {PictureKind::Bmp, "bmp", palette, QImage::Format_RGB32},
        {PictureKind::Ico, "ico", icon, QImage::Format_ARGB32_Premultiplied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A tail after the picture proves the bytes are kept, not re-encoded.
        const QByteArray bytes = Encode(c.image, c.format) + QByteArray("tail");
        const PictureFile picture = PictureFile::FromBytes(bytes, c.kind);
        ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
        EXPECT_EQ(picture.Kind(), c.kind);
        EXPECT_EQ(picture.Bytes(), bytes);
        EXPECT_EQ(picture.Size(), c.image.size());
        // The format is checked separately because the conversion in the next comparison would
        // hide a wrong one.
        EXPECT_EQ(picture.Image().format(), c.expectedFormat);
        EXPECT_EQ(picture.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  c.image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Detection from the bytes alone finds the same kind.
        EXPECT_EQ(PictureFile::FromBytes(bytes).Kind(), c.kind);
    }
}

TEST(PictureFile, JpegBytesDecodeThroughTheCodec)
{
    const QByteArray bytes = Jpeg(ColourTestCard());
    const PictureFile picture = PictureFile::FromBytes(bytes, PictureKind::Jpeg);
    ASSERT_FALSE(picture.Failed());
    EXPECT_EQ(picture.Bytes(), bytes);
    EXPECT_EQ(picture.Image().format(), QImage::Format_RGB32);
    // Exact equality holds even for a lossy format, since both sides decode the same bytes.
    EXPECT_EQ(picture.Image(), DecodeJpeg(bytes));
}

TEST(PictureFile, FailedLoadsGiveAnEmptyPictureAndAnError)
{
    const QByteArray bmp = EncodeBmp24(NoiseImage(4, 4));
    const QByteArray jpeg = Jpeg(NoiseImage(8, 8));
    struct Case {
        const char* name;
        QByteArray bytes;
        PictureKind kind;
    };
    // A kind given by the caller is binding: content of another kind fails and is not detected
    // afresh, and an explicit None fails even for a valid bitmap. The truncated bitmap ends inside
    // its 54 bytes of headers, and the garbage icon announces five entries with two bytes left.
    const Case cases[] = {
        {"bitmap read as icon", bmp, PictureKind::Ico},
        {"JPEG read as bitmap", jpeg, PictureKind::Bmp},
        {"truncated bitmap", bmp.left(40), PictureKind::Bmp},
        {"truncated JPEG", jpeg.left(jpeg.size() / 2), PictureKind::Jpeg},
        {"garbage icon", BytesFromHex("00 00 01 00 05 00 ff ff"), PictureKind::Ico},
        {"no kind", bmp, PictureKind::None},
        {"empty", QByteArray(), PictureKind::Bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFile picture = PictureFile::FromBytes(c.bytes, c.kind);
        EXPECT_TRUE(picture.Failed());
        EXPECT_FALSE(picture.ErrorText().isEmpty());
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_TRUE(picture.Bytes().isEmpty());
        EXPECT_EQ(picture.Kind(), PictureKind::None);
    }
    // Empty and failed are separate states: a picture that was never loaded is empty but reports
    // no failure.
    const PictureFile unset;
    EXPECT_TRUE(unset.IsEmpty());
    EXPECT_FALSE(unset.Failed());
}

// A camera's JPEG read as a bitmap: its Exif block's TIFF header falls
// where a bitmap's info header would be and declares a picture far over
// any limit. It is not a bitmap at all: refused as undecodable, never as
// too large, so a holder goes on to its content.
TEST(PictureFile, BytesOfAnotherKindAreNeverRefusedForTheirSize)
{
    const QByteArray jpeg = Jpeg(NoiseImage(12, 8));
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        const QByteArray photo = camera::WithExifBlock(jpeg, bigEndian);
        // Shows first that the photo is still a readable JPEG, so the failure that follows comes
        // from reading it as the wrong kind.
        ASSERT_EQ(PictureFile::FromBytes(photo, PictureKind::Jpeg).Size(), QSize(12, 8));
        const PictureFile asBitmap = PictureFile::FromBytes(photo, PictureKind::Bmp);
        EXPECT_TRUE(asBitmap.Failed());
        EXPECT_FALSE(asBitmap.TooLarge());
    }
}

TEST(PictureFile, FilesAreRecognisedByContentThenByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, which flushes the bytes before the path is loaded.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray jpeg = Jpeg(NoiseImage(10, 6));
    const QByteArray bmp = EncodeBmp24(NoiseImage(10, 6));
    // A cursor file (type 2) is not taken for an icon by its bytes, but the
    // icon reader reads it when the extension says icon.
    QByteArray cursor = Encode(NoiseImage(10, 6, QImage::Format_ARGB32), "ico");
    // Bytes 2 and 3 of the header hold the type, 1 for an icon and 2 for a cursor; the rest of the
    // file stays as the icon writer made it.
    cursor[2] = 2;

    struct Case {
        QString path;
        PictureKind kind;  // None: the load fails
    };
    // Content wins over a wrong extension, as with the bitmap named .jpg. The extension decides
    // when the bytes are not recognised, and then the load can still fail, as it does for
    // text.bmp. The same cursor bytes load as .ICO and fail as .dat.
    const Case cases[] = {
        {write("photo.JPG", jpeg), PictureKind::Jpeg},
        {write("mislabelled.jpg", bmp), PictureKind::Bmp},
        {write("noextension", bmp), PictureKind::Bmp},
        {write("cursor.ICO", cursor), PictureKind::Ico},
        {write("cursor.dat", cursor), PictureKind::None},
        {write("text.bmp", QByteArray("hello")), PictureKind::None},
        {dir.filePath(QStringLiteral("missing.bmp")), PictureKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const PictureFile picture = PictureFile::FromFile(c.path);
        EXPECT_EQ(picture.Kind(), c.kind);
        EXPECT_EQ(picture.Failed(), c.kind == PictureKind::None);
        if (!picture.Failed()) {
            EXPECT_EQ(picture.Size(), QSize(10, 6));
        }
    }
}

TEST(PictureFile, FromImageEncodesEachKindAndSavesItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = ColourTestCard(32, 16);
    // The holder must keep an image decoded from its own bytes and not the one passed in; for JPEG
    // the two differ by the coding loss, which is why it alone gets a tolerance.
    for (const PictureKind kind : {PictureKind::Bmp, PictureKind::Jpeg, PictureKind::Ico}) {
        SCOPED_TRACE(int(kind));
        const PictureFile picture = PictureFile::FromImage(image, kind);
        ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
        EXPECT_EQ(picture.Kind(), kind);
        EXPECT_EQ(PictureKindFromBytes(picture.Bytes()), kind);
        // The image is what the bytes hold.
        EXPECT_EQ(picture.Image(), PictureFile::FromBytes(picture.Bytes(), kind).Image());
        EXPECT_LE(MaxChannelError(picture.Image(), image), kind == PictureKind::Jpeg ? 6 : 0);

        const QString path = dir.filePath(QStringLiteral("out") + platform::PictureExtension(kind));
        ASSERT_TRUE(picture.SaveToFile(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), picture.Bytes());
    }
    EXPECT_EQ(U16At(PictureFile::FromImage(image, PictureKind::Bmp).Bytes(), 28), 24);
    EXPECT_TRUE(PictureFile::FromImage(QImage(), PictureKind::Bmp).Failed());
    EXPECT_TRUE(PictureFile::FromImage(image, PictureKind::None).Failed());
    // An empty picture has no bytes to save, so saving reports failure.
    EXPECT_FALSE(PictureFile().SaveToFile(dir.filePath(QStringLiteral("empty.bmp"))));
}

}  // namespace

namespace {

// Writes the low byte first and ignores everything above 16 bits.
void PutU16(QByteArray& out, std::uint32_t v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// Negative numbers go through as two's complement: a height of -2 arrives as 0xFFFFFFFE and is
// written fe ff ff ff.
void PutU32(QByteArray& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A 3 x 2 bitmap of saturated colours (exact at every depth) in one of the
// info block layouts a ".bmp" may carry.
struct BmpLayout {
    const char* name;
    // Written as the first field of the info block, where readers use it to tell the layouts
    // apart. Size 12 selects the oldest layout, and larger ones start with the 40-byte fields.
    int headerSize;
    // Use 8 only with the 12-byte header, the one branch that writes a colour table, and 16 only
    // with bitFields, because the pixels are packed 5-6-5 and need the masks to say so.
    int bitCount;
    // Must be false with the 12-byte header: its branch writes a plain height, while the row order
    // below would still follow this flag.
    bool topDown;
    bool bitFields;
};

// Stored top row first. The position row * 3 + column also serves as the palette index in the
// 8-bit layout.
const QRgb kLayoutPixels[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                  {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0)}};

// Builds the info block, the table and the pixel rows separately and joins them last, because the
// file header needs the sizes of all three.
QByteArray BmpInLayout(const BmpLayout& l)
{
    const int width = 3;
    const int height = 2;
    QByteArray info;
    PutU32(info, std::uint32_t(l.headerSize));
    // 16-bit: 5-6-5; 32-bit: red in the low byte, blue in the third.
    const std::uint32_t masks[3] = {l.bitCount == 16 ? 0xF800u : 0x000000FFu, l.bitCount == 16 ? 0x07E0u : 0x0000FF00u,
                                    l.bitCount == 16 ? 0x001Fu : 0x00FF0000u};
    QByteArray table;
    if (l.headerSize == 12) {
        PutU16(info, width);
        PutU16(info, height);
        PutU16(info, 1);
        PutU16(info, std::uint32_t(l.bitCount));
        // Six real colours of three bytes are followed by 250 black ones, 768 bytes in all, so the
        // pixels start at 14 + 12 + 768 = 794.
        if (l.bitCount == 8) {
            for (const auto& row : kLayoutPixels)
                for (QRgb c : row)
                    table.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            // This layout has no count of colours: the table holds all 256.
            table.append(QByteArray((256 - 6) * 3, '\0'));
        }
    } else {
        PutU32(info, width);
        // A negative height marks rows stored from the top down; the row loop below must choose
        // its order from the same flag.
        PutU32(info, std::uint32_t(l.topDown ? -height : height));
        PutU16(info, 1);
        PutU16(info, std::uint32_t(l.bitCount));
        // Compression 3 says that channel masks are present, 0 that the pixels are plain.
        PutU32(info, l.bitFields ? 3 : 0);
        PutU32(info, 0);
        PutU32(info, 2835);
        PutU32(info, 2835);
        PutU32(info, 0);
        PutU32(info, 0);
        // With a 40-byte header the masks follow the info block and push the pixels back, to
        // offset 14 + 40 + 12 = 66. From 52 bytes on they are fields of the block itself and take
        // no extra room.
        if (l.bitFields && l.headerSize == 40) {
            for (std::uint32_t m : masks)
                PutU32(table, m);
        } else if (l.headerSize >= 52) {
            for (std::uint32_t m : masks)
                PutU32(info, l.bitFields ? m : 0);
        }
        // The fourth mask is for alpha; zero declares that there is none.
        if (l.headerSize >= 56)
            PutU32(info, 0);
        while (info.size() < l.headerSize)
            info.append('\0');
    }
    QByteArray bits;
    for (int r = 0; r < height; ++r) {
        // In a bottom-up file the first stored row is picture row 1, the lower one.
        const QRgb* row = kLayoutPixels[l.topDown ? r : height - 1 - r];
        QByteArray line;
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[x];
            if (l.bitCount == 8) {
                // The index is taken from the picture row and not the stored one: bottom-up, the
                // third pixel of the first stored row is 1 * 3 + 2 = 5, yellow.
                line.append(char((l.topDown ? r : height - 1 - r) * width + x));
            } else if (l.bitCount == 16) {
                // Keeps the top 5, 6 and 5 bits: yellow becomes 0xF800 | 0x07E0 = 0xFFE0.
                PutU16(line, std::uint32_t((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qBlue(c) >> 3)));
            } else if (l.bitCount == 24) {
                line.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            } else if (l.bitFields) {
                // Red goes in the low byte, the reverse of the usual blue-first order, so a
                // decoder that ignored the masks would swap red and blue.
                PutU32(line, std::uint32_t(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16));
            } else {
                PutU32(line, std::uint32_t(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16));
            }
        }
        // Rows end on a multiple of four bytes: three 24-bit pixels take 9 and become 12, three
        // 16-bit ones take 6 and become 8.
        while (line.size() % 4)
            line.append('\0');
        bits += line;
    }
    QByteArray file("BM");
    // The 14 bytes are the file header written below: "BM", file size, a zero field and this
    // offset. The oldest layout at 24 bits gives 14 + 12 = 26 and a file of 26 + 24 = 50 bytes.
    const std::uint32_t offset = std::uint32_t(14 + info.size() + table.size());
    PutU32(file, std::uint32_t(offset + bits.size()));
    PutU32(file, 0);
    PutU32(file, offset);
    return file + info + table + bits;
}

}  // namespace

// Every info block layout a ".bmp" carries decodes to its pixels: the size
// read from a header is read as that layout lays it out.
TEST(PictureFile, EveryBitmapHeaderLayoutDecodes)
{
    const BmpLayout layouts[] = {
        {"oldest layout, 24 bits", 12, 24, false, false},
        {"oldest layout, 8 bits", 12, 8, false, false},
        {"40 bytes, 24 bits", 40, 24, false, false},
        {"40 bytes, top-down", 40, 24, true, false},
        {"40 bytes, 16-bit fields", 40, 16, false, true},
        {"40 bytes, 32-bit fields", 40, 32, false, true},
        {"108 bytes, 32-bit fields, top-down", 108, 32, true, true},
        {"124 bytes, 32-bit fields", 124, 32, false, true},
        {"124 bytes, 24 bits", 124, 24, false, false},
    };
    for (const BmpLayout& l : layouts) {
        SCOPED_TRACE(l.name);
        const QByteArray bytes = BmpInLayout(l);
        const PictureFile picture = PictureFile::FromBytes(bytes, PictureKind::Bmp);
        // On failure the message adds the width Qt reads from the same bytes: 3 means that Qt
        // itself accepts the layout, 0 that it does not. EXPECT lets the remaining layouts run.
        EXPECT_FALSE(picture.Failed()) << picture.ErrorText().toStdString() << " Qt: "
                                       << QImage::fromData(bytes, "BMP").size().width();
        // A wrong or empty size ends this layout here, so the loops below stay inside the image.
        if (picture.Size() != QSize(3, 2)) {
            ADD_FAILURE() << "size";
            continue;
        }
        // Five bits of a channel read as its top bits.
        const int tolerance = l.bitCount == 16 ? 7 : 0;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const QRgb got = picture.Image().pixel(x, y);
                const QRgb want = kLayoutPixels[y][x];
                // Sums the error of the three channels. In the 16-bit layout 255 is kept as 31,
                // which read as top bits is 31 * 8 = 248, off by 7, so up to 21 is allowed; the
                // other depths must match exactly.
                EXPECT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                              std::abs(qBlue(got) - qBlue(want)),
                          3 * tolerance)
                    << x << "," << y << " " << std::hex << got;
            }
        }
    }
}
