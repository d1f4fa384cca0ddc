// Drawings of a few kilobytes whose metafile exports once wrote tens of
// megabytes a file: each export writes at most a few megabytes, every
// bitmap and pattern still written, smaller where the drawing's budget
// ends; and a drawing of real photos and patterns exports its bitmaps at
// the size they cover, which LibreOffice reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <memory>

#include "costly_exports.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "entity/picture.h"
#include "libjpeg_photos.h"
#include "platform/binary_file.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_records.h"
#include "soffice_runner.h"

namespace {

using namespace costly;

struct Records {
    int bitmaps = 0;   // STRETCHDIBITS / STRETCHDIB
    int patterns = 0;  // CREATEDIBPATTERNBRUSHPT / DIBCREATEPATTERNBRUSH
};

Records CountRecords(const platform::Metafile& m)
{
    Records r;
    for (const platform::MetafileRecord& record : m.Records()) {
        r.bitmaps += record.type == platform::emf::StretchDIBits || record.type == platform::wmf::StretchDib;
        r.patterns += record.type == platform::emf::CreateDIBPatternBrushPt ||
                      record.type == platform::wmf::DibCreatePatternBrush;
    }
    return r;
}

void Read(const QByteArray& bytes, Tpmtgra& drawing)
{
    platform::BinaryReader in(bytes);
    drawing.ReadFileRecord(in);
}

// The A0 sheet with the block read from its file, pasted until there are
// `copies` of it: the copies share its metafile.
void PastedCopies(int copies, Tpmtgra& drawing)
{
    Read(A0DrawingOfBlocks(EmfPageBitmap(), 1), drawing);
    const CEntity& block = *drawing.Entities().front();
    for (int i = 1; i < copies; ++i)
        drawing.AddEntity(block.Clone());
}

struct Case {
    const char* what;
    std::function<void(Tpmtgra&)> make;
    int bitmaps;
    int patterns;
};

}  // namespace

TEST(BoundedExports, DrawingsOfAFewKilobytesWriteAtMostAFewMegabytes)
{
    const Case cases[] = {
        {"an EMF pattern brush of 4096 x 4096 filling a block",
         [](Tpmtgra& d) { Read(DrawingOfBlock(EmfPatternRectangle()), d); }, 0, 1},
        {"the same as a WMF", [](Tpmtgra& d) { Read(DrawingOfBlock(WmfPatternRectangle()), d); }, 0, 1},
        {"a block of an 8192 x 2048 bitmap over an A0 sheet", [](Tpmtgra& d) { PastedCopies(1, d); }, 1, 0},
        {"5 copies of it", [](Tpmtgra& d) { PastedCopies(5, d); }, 5, 0},
        {"100 copies of it", [](Tpmtgra& d) { PastedCopies(100, d); }, 100, 0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tpmtgra drawing;
        c.make(drawing);
        EXPECT_LT(costly::DrawingBytes(drawing).size(), 40000);
        for (const char* name : {"sheet.emf", "sheet.wmf"}) {
            SCOPED_TRACE(name);
            platform::ResetDecodeBytesTaken();
            const QString path = dir.filePath(QLatin1String(name));
            ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
            // Once 25 to 128 MB a file.
            EXPECT_LT(QFile(path).size(), 10 << 20);
            // The block's own bitmap, and what the WMF road reads back of
            // the EMF it writes first.
            EXPECT_LT(platform::DecodeBytesTaken(), qint64(100) << 20);
            // Nothing dropped.
            const Records written = CountRecords(platform::Metafile::FromFile(path));
            EXPECT_EQ(written.bitmaps, c.bitmaps);
            EXPECT_EQ(written.patterns, c.patterns);
        }
    }
}

namespace {

// A 32 x 32 pattern brush of real pixels, selected, filling a rectangle,
// in an EMF of 400 x 300 pixels.
QByteArray EmfOfAPattern()
{
    rlefiles::Bytes bits;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            bits.U8((x * 8) & 0xFF).U8((y * 8) & 0xFF).U8(((x ^ y) * 8) & 0xFF);
    const QByteArray info = rlefiles::DibInfo(32, 32, 24, 0, {}, std::uint32_t(bits.bytes.size()));
    return rlefiles::Emf(400, 300,
                         {rlefiles::EmfDibPatternBrush(1, info, bits.bytes), rlefiles::EmfSelectObject(1),
                          rlefiles::EmfRectangle(QRect(0, 0, 400, 300))});
}

// The source and destination sizes of a bitmap record.
struct BitmapRecord {
    int sourceW, sourceH;
    int destW, destH;
};

std::vector<BitmapRecord> BitmapRecords(const platform::Metafile& m)
{
    std::vector<BitmapRecord> out;
    for (const platform::MetafileRecord& r : m.Records()) {
        const uchar* p = m.Parameters(r);
        if (r.type == platform::emf::StretchDIBits) {
            auto i32 = [&](int at) { return qFromLittleEndian<std::int32_t>(p + at); };
            out.push_back({i32(32), i32(36), i32(64), i32(68)});
        } else if (r.type == platform::wmf::StretchDib) {
            auto i16 = [&](int at) { return int(qFromLittleEndian<std::int16_t>(p + at)); };
            out.push_back({i16(8), i16(6), i16(16), i16(14)});
        }
    }
    return out;
}

}  // namespace

// The budget takes what the drawing's file holds: two photos of a wall
// (2400 x 1800, under 200 kB each) placed large on an A1 sheet and a block
// of a pattern are written at the pixels they cover, and LibreOffice reads
// both files.
TEST(BoundedExports, PhotosAndPatternsAreWrittenAtTheSizeTheyCover)
{
    const QByteArray photo = photos::LibjpegPhoto(2400, 1800, false);
    Tpmtgra made;
    made.pageWidth = 594;
    made.pageHeight = 841;
    made.AddEntity(std::make_unique<CPicture>(TPosition2D(-280, 400), TPosition2D(220, 25),
                                              TBlockPicture::Undecoded(photo), QStringLiteral(".jpg")));
    made.AddEntity(std::make_unique<CPicture>(TPosition2D(-220, -10), TPosition2D(280, -385),
                                              TBlockPicture::Undecoded(photo), QStringLiteral(".jpg")));
    made.AddEntity(std::make_unique<CGraphic>(TPosition2D(-280, -390), TPosition2D(-180, -410),
                                              TBlockPicture(platform::Metafile::FromBytes(EmfOfAPattern()))));
    Tpmtgra drawing;
    Read(DrawingBytes(made), drawing);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsoffice::KeepIfAsked(dir);
    QStringList files;
    for (const char* name : {"photos-emf.emf", "photos-wmf.wmf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
        files << path;
        const platform::Metafile written = platform::Metafile::FromFile(path);
        EXPECT_EQ(CountRecords(written).patterns, 1);
        const std::vector<BitmapRecord> bitmaps = BitmapRecords(written);
        ASSERT_EQ(bitmaps.size(), 2u);
        for (const BitmapRecord& b : bitmaps) {
            // 1890 x 1417 pixels of the photo's 2400 x 1800.
            EXPECT_GT(std::abs(b.destW), 1800);
            EXPECT_GE(b.sourceW, std::abs(b.destW) - 1);
            EXPECT_GE(b.sourceH, std::abs(b.destH) - 1);
        }
    }
    if (testsoffice::SofficePath().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QStringList pngs = testsoffice::ConvertAll(dir.path(), files, QStringLiteral("png"));
    ASSERT_EQ(pngs.size(), 2);
    for (const QString& png : pngs) {
        SCOPED_TRACE(png.toStdString());
        const QImage theirs(png);
        ASSERT_FALSE(theirs.isNull());
        // The photos cover most of the sheet: most of its pixels are not white.
        int ink = 0, n = 0;
        for (int y = 0; y < theirs.height(); y += 7) {
            for (int x = 0; x < theirs.width(); x += 7) {
                const QRgb p = theirs.pixel(x, y);
                ink += qAlpha(p) > 0 && (p & 0xFFFFFF) != 0xFFFFFF;
                ++n;
            }
        }
        EXPECT_GT(ink, n / 3);
    }
}

namespace {

// A run-length scan of a plan, white with a black line down every 800
// pixels and across every 50 rows: 3200 x 4500 pixels in some 150 kB.
QByteArray RunLengthScan()
{
    constexpr int kWidth = 3200, kHeight = 4500;
    rlefiles::Bytes bits;
    for (int y = 0; y < kHeight; ++y) {
        for (int block = 0; block < kWidth / 800; ++block) {
            const int ink = y % 50 == 0 ? 1 : 0;
            bits.U8(255).U8(ink).U8(255).U8(ink).U8(255).U8(ink).U8(33).U8(ink).U8(2).U8(1);
        }
        bits.U8(0).U8(0);
    }
    bits.U8(0).U8(1);
    const QByteArray info = rlefiles::DibInfo(kWidth, kHeight, 8, 1 /* BI_RLE8 */, {qRgb(255, 255, 255), qRgb(0, 0, 0)},
                                              std::uint32_t(bits.bytes.size()));
    return rlefiles::BmpFile(info, bits.bytes);
}

}  // namespace

// A scan over an A0 sheet past the drawing's budget, then three photos: the
// scan once took all the budget and the photos were written 1 x 1; it is
// now written smaller and the photos at the size they cover.
TEST(BoundedExports, PhotosAfterAScanPastTheBudgetKeepTheirSize)
{
    const QByteArray photo = photos::LibjpegPhoto(800, 600, false);
    Tpmtgra made;
    made.pageWidth = 841;
    made.pageHeight = 1189;
    made.AddEntity(std::make_unique<CPicture>(TPosition2D(-420, 594), TPosition2D(420, -594),
                                              TBlockPicture::Undecoded(RunLengthScan()), QStringLiteral(".bmp")));
    for (int i = 0; i < 3; ++i)
        made.AddEntity(std::make_unique<CPicture>(TPosition2D(-350 + i * 240, 400), TPosition2D(-150 + i * 240, 250),
                                                  TBlockPicture::Undecoded(photo), QStringLiteral(".jpg")));
    Tpmtgra drawing;
    Read(DrawingBytes(made), drawing);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"scan.emf", "scan.wmf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
        const std::vector<BitmapRecord> bitmaps = BitmapRecords(platform::Metafile::FromFile(path));
        ASSERT_EQ(bitmaps.size(), 4u);
        // The scan, smaller than the 3179 x 4494 pixels it covers.
        EXPECT_GT(bitmaps[0].sourceW, 1000);
        EXPECT_LT(bitmaps[0].sourceW, std::abs(bitmaps[0].destW) - 1);
        for (std::size_t i = 1; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Some 756 x 567 pixels.
            EXPECT_GT(std::abs(bitmaps[i].destW), 700);
            EXPECT_GE(bitmaps[i].sourceW, std::abs(bitmaps[i].destW) - 1);
            EXPECT_GE(bitmaps[i].sourceH, std::abs(bitmaps[i].destH) - 1);
        }
    }
}
