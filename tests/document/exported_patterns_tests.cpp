// A block whose picture switches between pattern brushes, exported: each
// pattern is written once, however often the picture takes it.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "costly_drawings.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "platform/binary_file.h"
#include "platform/metafile/metafile.h"
#include "run_length_files.h"

namespace {

// An EMF of two 256 x 256 pattern brushes (run-length bitmaps of a few
// bytes), taken by turns for `turns` rectangles: 36 bytes a turn.
QByteArray EmfSwitchingPatterns(int turns)
{
    std::vector<QByteArray> records;
    records.push_back(rlefiles::EmfDibPatternBrush(
        1, rlefiles::DibInfo(256, 256, 8, rlefiles::kRle8, {qRgb(200, 0, 0)}), rlefiles::EndOfBitmap()));
    records.push_back(rlefiles::EmfDibPatternBrush(
        2, rlefiles::DibInfo(256, 256, 8, rlefiles::kRle8, {qRgb(0, 0, 200)}), rlefiles::EndOfBitmap()));
    for (int i = 0; i < turns; ++i) {
        records.push_back(rlefiles::EmfSelectObject(1 + i % 2));
        records.push_back(rlefiles::EmfRectangle(QRect(10 + i, 10, 100, 100)));
    }
    return rlefiles::Emf(400, 300, records);
}

}  // namespace

TEST(ExportedPatterns, EachPatternIsWrittenOnceHoweverOftenAPictureTakesIt)
{
    Tpmtgra made;
    made.pageWidth = 120;
    made.pageHeight = 90;
    made.AddEntity(std::make_unique<CGraphic>(TPosition2D(-40, 30), TPosition2D(40, -30),
                                              TBlockPicture(platform::Metafile::FromBytes(EmfSwitchingPatterns(60)))));
    const QByteArray bytes = costly::DrawingBytes(made);
    Tpmtgra drawing;
    platform::BinaryReader in(bytes);
    drawing.ReadFileRecord(in);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two patterns of 196 kB each as 24-bit bitmaps: written once each,
    // not sixty times (11.8 MB).
    for (const char* name : {"/patterns.emf", "/patterns.wmf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.path() + QLatin1String(name);
        ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
        EXPECT_LT(QFileInfo(path).size(), 3 * 256 * 256 * 3);
        const platform::Metafile exported = platform::Metafile::FromFile(path);
        int patterns = 0;
        for (const platform::MetafileRecord& r : exported.Records())
            patterns += r.type == 94 || r.type == 0x0142;
        EXPECT_EQ(patterns, 2);
    }
}
