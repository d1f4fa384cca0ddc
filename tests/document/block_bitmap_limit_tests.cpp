// A block whose metafile holds a bitmap declaring more pixels than the
// allocation limit takes exports without it, on every play, in no time;
// a small run-length bitmap beside it is still exported.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "platform/image_files.h"
#include "platform/metafile.h"
#include "platform/metafile/metafile_records.h"
#include "run_length_files.h"

namespace {

using namespace rlefiles;

// Our recorder writes every bitmap as STRETCHDIBITS.
int BitmapRecords(const platform::Metafile& metafile)
{
    int count = 0;
    for (const platform::MetafileRecord& record : metafile.Records())
        count += record.type == platform::emf::StretchDIBits;
    return count;
}

}  // namespace

TEST(BlockBitmapLimit, ExportsSkipBitmapsOverTheAllocationLimit)
{
    const QRgb red = qRgb(255, 0, 0);
    // 124 bytes declaring 16384 x 16384 pixels.
    const QByteArray forged = PlaceableWmf(
        100, 100,
        {WmfStretchDib(DibInfo(16384, 16384, 8, kRle8, {qRgb(0, 0, 0), red}) + EndOfBitmap(), 16384, 16384,
                       QRect(0, 0, 100, 100))});
    ASSERT_EQ(forged.size(), 124);
    const QByteArray small = PlaceableWmf(
        100, 100, {WmfStretchDib(SmallRleInfo(4) + SmallRle4Bits(), 4, 2, QRect(0, 0, 100, 100))});

    Tpmtgra drawing;
    drawing.pageWidth = 120;
    drawing.pageHeight = 90;
    drawing.AddEntity(std::make_unique<CGraphic>(TPosition2D(10, 80), TPosition2D(50, 40),
                                                 TBlockPicture(platform::Metafile::FromBytes(forged))));
    drawing.AddEntity(std::make_unique<CGraphic>(TPosition2D(60, 80), TPosition2D(100, 40),
                                                 TBlockPicture(platform::Metafile::FromBytes(small))));
    QTemporaryDir dir;
    platform::ResetLargestDecodedPictureBytes();
    const QString emf = dir.filePath(QStringLiteral("sheet.emf"));
    ASSERT_EQ(drawing.ExportPicture(emf), TExportResult::Written);
    EXPECT_EQ(BitmapRecords(platform::Metafile::FromFile(emf)), 1);
    ASSERT_EQ(drawing.ExportPicture(dir.filePath(QStringLiteral("sheet.wmf"))), TExportResult::Written);
    // Only the small one was decoded.
    EXPECT_GT(platform::LargestDecodedPictureBytes(), 0);
    EXPECT_LT(platform::LargestDecodedPictureBytes(), 1024);
}
