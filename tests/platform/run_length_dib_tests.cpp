// Indexed bitmaps in metafile records: every decoded one has a colour for
// every index its pixels can hold, and a run-length stream that leaves
// pixels unwritten gives them index 0, the same on every decode.
#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "emf_bytes.h"
#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"

using namespace platform;

namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);

// A 40-byte bitmap header and its colour table, the table's length in the
// used-colours field.
QByteArray Info(int width, int height, int bitCount, std::uint32_t compression, const std::vector<QRgb>& table)
{
    QByteArray info(40, '\0');
    char* p = info.data();
    qToLittleEndian<std::uint32_t>(40, p);
    qToLittleEndian<std::int32_t>(width, p + 4);
    qToLittleEndian<std::int32_t>(height, p + 8);
    qToLittleEndian<std::uint16_t>(1, p + 12);
    qToLittleEndian<std::uint16_t>(std::uint16_t(bitCount), p + 14);
    qToLittleEndian<std::uint32_t>(compression, p + 16);
    qToLittleEndian<std::uint32_t>(std::uint32_t(table.size()), p + 32);
    for (QRgb c : table) {
        info.append(char(qBlue(c)));
        info.append(char(qGreen(c)));
        info.append(char(qRed(c)));
        info.append('\0');
    }
    return info;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A 6 x 2 four-bit run-length bitmap of two colours whose runs reach past
// them: the bottom row 2 3 2 3 and a line end, the top row 1 0 5 written
// as it stands, the rest of each row left to the stream.
QByteArray Rle4Info()
{
    return Info(6, 2, 4, kRle4, {kRed, kGreen});
}
QByteArray Rle4Bits()
{
    return Bytes({0x04, 0x23, 0x00, 0x00, 0x00, 0x03, 0x10, 0x50, 0x00, 0x01});
}

// Heap blocks of the decoded image's size left full of other bytes, so a
// pixel nobody writes would show it.
void DirtyTheHeap(int width, int height, int round)
{
    for (int i = 0; i < 4; ++i) {
        QImage junk(width, height, QImage::Format_Indexed8);
        junk.fill(uint(0x5A + 37 * (round + i)) & 0xFF);
    }
}

}  // namespace

TEST(RunLengthDib, EveryIndexHasAColourAndUnwrittenPixelsTakeTheFirst)
{
    const struct Case {
        const char* name;
        QByteArray info, bits;
        int width, height;
        std::vector<QRgb> table;
        std::vector<std::vector<int>> rows;  // top row first
    } cases[] = {
        {"four-bit runs past the two colours", Rle4Info(), Rle4Bits(), 6, 2, {kRed, kGreen},
         {{1, 0, 5, 0, 0, 0}, {2, 3, 2, 3, 0, 0}}},
        {"eight-bit runs, a jump and an absolute stretch", Info(4, 3, 8, kRle8, {kRed, kGreen}),
         // 7 7, line end; jump one right and two up; 1 9 4 as they stand.
         Bytes({0x02, 0x07, 0x00, 0x00, 0x00, 0x02, 0x01, 0x01, 0x00, 0x03, 0x01, 0x09, 0x04, 0x00, 0x00, 0x01}),
         4, 3, {kRed, kGreen}, {{0, 1, 9, 4}, {0, 0, 0, 0}, {7, 7, 0, 0}}},
        {"a run past the row's end is dropped, not carried on", Info(3, 2, 4, kRle4, {kRed, kGreen}),
         Bytes({0x06, 0x12, 0x00, 0x00, 0x00, 0x01}), 3, 2, {kRed, kGreen}, {{0, 0, 0}, {1, 2, 1}}},
        {"a stream cut short", Info(2, 2, 8, kRle8, {kGreen}), Bytes({0x02, 0x05, 0x00}), 2, 2, {kGreen},
         {{0, 0}, {5, 5}}},
        {"eight bits as they stand, past the two colours", Info(2, 1, 8, kRgb, {kRed, kGreen}),
         Bytes({200, 1, 0, 0}), 2, 1, {kRed, kGreen}, {{200, 1}}},
        {"one bit with a single colour", Info(8, 1, 1, kRgb, {kGreen}), Bytes({0xF0, 0, 0, 0}), 8, 1, {kGreen},
         {{1, 1, 1, 1, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyTheHeap(c.width, c.height, 0);
        const QImage image = ImageFromDib(c.info, c.bits);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), c.width);
        ASSERT_EQ(image.height(), c.height);
        // A table for every index the format holds: the bitmap's colours,
        // black after them.
        const int indexes = 1 << std::min(image.depth(), 8);
        EXPECT_EQ(image.colorCount(), indexes);
        for (int i = 0; i < std::min(indexes, image.colorCount()); ++i)
            EXPECT_EQ(image.color(i), i < int(c.table.size()) ? c.table[std::size_t(i)] : qRgb(0, 0, 0))
                << "entry " << i;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(image.pixelIndex(x, y), c.rows[std::size_t(y)][std::size_t(x)]) << x << ", " << y;
        for (int round = 1; round <= 3; ++round) {
            DirtyTheHeap(c.width, c.height, round);
            EXPECT_TRUE(ImageFromDib(c.info, c.bits) == image) << "decode " << round;
        }
    }
}

// The road that read past the table: a STRETCHDIBITS record of the
// four-bit bitmap, played. Indexes past the two colours draw black, the
// pixels the stream skipped the first colour, alike on every play.
TEST(RunLengthDib, PlayedStretchDibitsDrawsOnlyTheTableColours)
{
    constexpr int kScale = 8;
    const QByteArray emfBytes =
        test::EmfOf(6 * kScale, 2 * kScale,
                    {test::StretchDibitsRecord(Rle4Info(), Rle4Bits(), 6, 2, 0, 0, 6 * kScale, 2 * kScale,
                                               6 * kScale, 2 * kScale)});
    const Metafile metafile = Metafile::FromBytes(emfBytes);
    const auto play = [&] {
        ImageCanvas canvas(6 * kScale, 2 * kScale);
        PlayMetafile(canvas, metafile, QRectF(0, 0, 6 * kScale, 2 * kScale));
        return canvas.Image().convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = play();
    const QRgb black = qRgb(0, 0, 0);
    const std::vector<std::vector<QRgb>> expected = {
        {kGreen, kRed, black, kRed, kRed, kRed},
        {black, black, black, black, kRed, kRed},
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(first.pixel(x * kScale + kScale / 2, y * kScale + kScale / 2),
                      expected[std::size_t(y)][std::size_t(x)])
                << x << ", " << y;
    for (int round = 0; round < 3; ++round) {
        DirtyTheHeap(6, 2, round);
        EXPECT_TRUE(play() == first) << "play " << round;
    }
}

// A run-length ".bmp" picture file takes the same decoder: the pixels its
// stream skips are the first colour on every load, not what memory held.
TEST(RunLengthDib, PictureFileDecodesAlikeOnEveryLoad)
{
    const QByteArray info = Rle4Info();
    const QByteArray bits = Rle4Bits();
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<std::uint32_t>(std::uint32_t(14 + info.size() + bits.size()), file.data() + 2);
    qToLittleEndian<std::uint32_t>(std::uint32_t(14 + info.size()), file.data() + 10);
    file += info + bits;

    const QRgb black = qRgb(0, 0, 0);
    const std::vector<std::vector<QRgb>> rows = {{kGreen, kRed, black, kRed, kRed, kRed},
                                                 {black, black, black, black, kRed, kRed}};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        DirtyTheHeap(6, 2, round);
        const PictureFile picture = PictureFile::FromBytes(file);
        ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
        const QImage& image = picture.Image();
        ASSERT_EQ(image.size(), QSize(6, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(image.pixel(x, y) | 0xFF000000u, rows[std::size_t(y)][std::size_t(x)]) << x << ", " << y;
    }
    // Its bytes stay as they came, for the record that keeps them.
    EXPECT_EQ(PictureFile::FromBytes(file).Bytes(), file);
}
