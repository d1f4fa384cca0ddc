// Drawings of a few kilobytes whose pictures once cost seconds and
// gigabytes on every road: they open, draw, save, export, go through undo
// and a library category within their file's decode budget, the pictures
// over it kept with their bytes; and valid pictures stored as our writer
// stores them still open whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "costly_drawings.h"
#include "costly_pictures.h"
#include "document/drawing.h"
#include "document/library_thumbnails.h"
#include "document/symbol_library.h"
#include "document/undo_ring.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/picture.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_records.h"
#include "run_length_files.h"

namespace {

using namespace costly;

struct CostlyDrawing {
    const char* what;
    QByteArray bytes;
};

std::vector<CostlyDrawing> CostlyDrawings()
{
    const QByteArray rle = EmptyRle8Bmp(8192, 4096);
    const QByteArray jpeg = ArithmeticJpeg(8192, 4096);
    return {
        {"9 run-length pictures at the limit", DrawingOfPictures(9, rle, QStringLiteral(".bmp"))},
        {"20 run-length pictures at the limit", DrawingOfPictures(20, rle, QStringLiteral(".bmp"))},
        {"a \".bmp\" picture holding a JPEG", DrawingOfPictures(1, jpeg, QStringLiteral(".bmp"))},
        {"7 \".bmp\" pictures holding a JPEG", DrawingOfPictures(7, jpeg, QStringLiteral(".bmp"))},
        {"a JPEG of 121 scans", DrawingOfPictures(1, ProgressiveArithmeticJpeg(8192, 4096, 4, 121),
                                                  QStringLiteral(".jpg"))},
        {"a 32-bit bitmap with alpha", DrawingOfPictures(1, AlphaBmp32(8192, 4096), QStringLiteral(".bmp"))},
        {"a block of 22 STRETCHDIB records", DrawingOfBlock(WmfStretchDibs(22, 8192, 4096))},
        {"a block of 33 pattern brushes", DrawingOfBlock(WmfPatternBrushes(33, 8192, 4096))},
        {"a block of 14 STRETCHDIBITS records", DrawingOfBlock(EmfStretchDibits(14, 8192, 4096))},
    };
}

void DrawView(const Tpmtgra& drawing, platform::ImageCanvas& canvas)
{
    TDrawMode view;
    view.Init(&canvas, DrawNormal, 0.3, 1.0, canvas.Image().width() / 2, canvas.Image().height() / 2, 0, 0);
    drawing.Draw(view, false);
}

}  // namespace

TEST(CostlyDrawings, OpenDrawSaveAndExportWithinTheFileBudget)
{
    QTemporaryDir dir;
    for (const CostlyDrawing& c : CostlyDrawings()) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.bytes.size(), 7000);
        platform::ResetLargestDecodedPictureBytes();
        platform::ResetDecodeBytesTaken();
        Tpmtgra drawing;
        platform::BinaryReader in(c.bytes);
        drawing.ReadFileRecord(in);
        // Every picture kept with its bytes, drawn as its empty frame.
        for (const auto& entity : drawing.Entities()) {
            const auto* block = dynamic_cast<const CGraphic*>(entity.get());
            ASSERT_NE(block, nullptr);
            if (dynamic_cast<const CPicture*>(block))
                EXPECT_TRUE(block->picture.HasUndecodedBytes());
            else
                EXPECT_TRUE(block->picture.IsMetafile());
        }
        platform::ImageCanvas canvas(160, 120);
        for (int repaint = 0; repaint < 3; ++repaint)
            DrawView(drawing, canvas);
        // Saved back byte for byte: nothing re-encoded.
        EXPECT_EQ(DrawingBytes(drawing), c.bytes);
        for (const char* name : {"sheet.emf", "sheet.wmf", "sheet.bmp"}) {
            const QString path = dir.filePath(QLatin1String(name));
            ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written) << name;
            EXPECT_LT(QFile(path).size(), 1 << 20) << name;
        }
        // The clipboard: the selection as a bitmap, and its copies pasted
        // into another drawing and drawn.
        for (const auto& entity : drawing.Entities())
            drawing.AddToSelection(entity.get());
        EXPECT_FALSE(drawing.SelectionBitmap().isNull());
        std::deque<std::unique_ptr<CEntity>> copies;
        drawing.CopySelection(copies);
        Tpmtgra pasted;
        for (auto& copy : copies)
            pasted.AddEntity(std::move(copy));
        DrawView(pasted, canvas);
        ASSERT_EQ(pasted.GetCount(), drawing.GetCount());
        for (int i = 0; i < drawing.GetCount(); ++i) {
            platform::BinaryWriter original, copy;
            WriteEntityWithType(original, *drawing.Entities()[i]);
            WriteEntityWithType(copy, *pasted.Entities()[i]);
            EXPECT_EQ(copy.Buffer(), original.Buffer());
        }
        // Through undo, as the window pushes and restores it.
        TUndoRing ring;
        ring.Push(drawing);
        const std::unique_ptr<Tpmtgra> restored = ring.Current()->Restore();
        EXPECT_EQ(DrawingBytes(*restored), c.bytes);
        DrawView(*restored, canvas);
        EXPECT_EQ(platform::LargestDecodedPictureBytes(), 0);
        EXPECT_EQ(platform::DecodeBytesTaken(), 0);
    }
}

// A library category holding such a block: read, thumbnails drawn twice.
TEST(CostlyDrawings, LibraryThumbnailsWithinTheFileBudget)
{
    QTemporaryDir dir;
    auto block = std::make_unique<CZuhe>();
    block->SetName(QStringLiteral("图块"));
    block->members.push_back(std::make_unique<CGraphic>(
        TPosition2D(0, 20), TPosition2D(20, 0),
        TBlockPicture(platform::Metafile::FromBytes(WmfStretchDibs(22, 8192, 4096)))));
    std::vector<std::unique_ptr<CZuhe>> blocks;
    blocks.push_back(std::move(block));
    platform::BinaryWriter out;
    Ctuku::WriteBlocks(out, blocks);
    const QString path = dir.filePath(QStringLiteral("Tuku1.htk"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out.Buffer());
    file.close();

    platform::ResetLargestDecodedPictureBytes();
    platform::ResetDecodeBytesTaken();
    Ctuku category;
    ASSERT_EQ(category.Load(path), TTukuLoad::Loaded);
    platform::ImageCanvas canvas(180, 120);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, 0, 0, 0);
    DrawThumbnails(category, mode, 180);
    DrawThumbnails(category, mode, 180);
    EXPECT_EQ(platform::LargestDecodedPictureBytes(), 0);
    EXPECT_EQ(platform::DecodeBytesTaken(), 0);
}

// The other side of the budget: ten 2-megapixel photos as our writer
// stores them (24-bit bitmaps, whose bytes hold their pixels) open whole,
// every picture decoded, through the file and through undo.
TEST(CostlyDrawings, PhotosStoredAsOurWriterStoresThemOpenWhole)
{
    // Ten photos of their own: equal ones would share one decode.
    QImage photo(1600, 1250, QImage::Format_RGB32);
    Tpmtgra made;
    for (int i = 0; i < 10; ++i) {
        for (int y = 0; y < photo.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                row[x] = qRgb((x + i) % 256, y % 256, (x ^ y) % 256);
        }
        const platform::PictureFile bitmap = platform::PictureFile::FromImage(photo, platform::PictureKind::Bmp);
        ASSERT_FALSE(bitmap.Failed());
        made.AddEntity(std::make_unique<CPicture>(TPosition2D(i * 20.0, 0.0), TPosition2D(i * 20.0 + 16, -12.5),
                                                  TBlockPicture(bitmap), QStringLiteral(".bmp")));
    }
    const QByteArray bytes = DrawingBytes(made);
    ASSERT_GT(bytes.size(), 10 * 1600 * 1250 * 3);

    auto expectWhole = [&](const Tpmtgra& drawing) {
        ASSERT_EQ(drawing.GetCount(), 10);
        for (const auto& entity : drawing.Entities()) {
            const auto* picture = dynamic_cast<const CPicture*>(entity.get());
            ASSERT_NE(picture, nullptr);
            ASSERT_TRUE(picture->picture.IsRaster());
            EXPECT_EQ(picture->picture.Size(), photo.size());
        }
        EXPECT_TRUE(static_cast<const CPicture*>(drawing.Entities()[9].get())->picture.Raster().Image() == photo);
    };
    platform::ResetDecodeBytesTaken();
    Tpmtgra drawing;
    platform::BinaryReader in(bytes);
    drawing.ReadFileRecord(in);
    expectWhole(drawing);
    EXPECT_EQ(platform::DecodeBytesTaken(), 10 * qint64(1600) * 1250 * 4);
    EXPECT_LT(platform::DecodeBytesTaken(), in.PictureBudget().Limit() / 20);

    TUndoRing ring;
    ring.Push(drawing);
    expectWhole(*ring.Current()->Restore());
}

// What a file's budget refuses depends on what the file holds: the same
// run-length picture at the limit opens from a file large enough to hold
// its pixels' worth, and pictures of one file take from one budget.
TEST(CostlyDrawings, PicturesOfOneFileShareItsBudget)
{
    // Six pictures of their own colours: equal ones would share one decode.
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(rlefiles::BmpFile(
            rlefiles::DibInfo(2048, 2048, 8, rlefiles::kRle8, {qRgb(255, 0, 40 * i)}), rlefiles::EndOfBitmap()));
    Tpmtgra drawing;
    platform::BinaryReader in(DrawingOfPictures(pictures, QStringLiteral(".bmp")));
    drawing.ReadFileRecord(in);
    int decoded = 0;
    for (const auto& entity : drawing.Entities())
        decoded += static_cast<const CPicture*>(entity.get())->picture.IsRaster();
    EXPECT_EQ(decoded, 4) << "16 MB each from the 64 MB floor";
}

// An undo snapshot keeps each large picture record on a page of its own;
// the pages of one snapshot share one budget, as the file they came from
// does, instead of each taking a budget of its own.
TEST(CostlyDrawings, UndoRestoresWithTheBudgetOfTheWholeSnapshot)
{
    // 41 MB of pixels each, in a 64 kB record: the stream's no-op jumps
    // fill the record up to a page of its own.
    QByteArray bits;
    while (bits.size() < 64 * 1024)
        bits += QByteArray("\x00\x02\x00\x00", 4);
    bits += rlefiles::EndOfBitmap();
    // Each of its own colour: equal pictures would share one decode.
    std::vector<QByteArray> bitmaps;
    for (int i = 0; i < 6; ++i)
        bitmaps.push_back(
            rlefiles::BmpFile(rlefiles::DibInfo(3200, 3200, 8, rlefiles::kRle8, {qRgb(255, 0, 40 * i)}), bits));
    const QByteArray bytes = DrawingOfPictures(bitmaps, QStringLiteral(".bmp"));
    auto decodedIn = [](const Tpmtgra& drawing) {
        int decoded = 0;
        for (const auto& entity : drawing.Entities())
            decoded += static_cast<const CPicture*>(entity.get())->picture.IsRaster();
        return decoded;
    };
    Tpmtgra drawing;
    platform::BinaryReader in(bytes);
    drawing.ReadFileRecord(in);
    EXPECT_EQ(decodedIn(drawing), 1);
    TUndoRing ring;
    ring.Push(drawing);
    ASSERT_GE(ring.Current()->Pages().size(), 6u);
    platform::ResetDecodeBytesTaken();
    const std::unique_ptr<Tpmtgra> restored = ring.Current()->Restore();
    EXPECT_EQ(decodedIn(*restored), 1);
    EXPECT_EQ(DrawingBytes(*restored), bytes);
}

namespace {

// A 240-byte EMF of one STRETCHDIBITS of an empty run-length bitmap of one
// colour over its frame: 4 bytes a pixel decoded.
QByteArray OneBitmapEmf(int width, int height, QRgb colour)
{
    return rlefiles::Emf(400, 300, {rlefiles::EmfStretchDibits(
                                        rlefiles::DibInfo(width, height, 8, rlefiles::kRle8, {colour}),
                                        rlefiles::EndOfBitmap(), width, height, QRect(0, 0, 400, 300))});
}

// How many of the drawing's blocks show the colour at their centre.
int BlocksShowing(const Tpmtgra& drawing, QRgb colour)
{
    platform::ImageCanvas canvas(240, 180);
    canvas.Image().fill(Qt::white);
    TDrawMode view;
    view.Init(&canvas, DrawNormal, 20.0, 1.0, 120, 90, 0, 0);
    drawing.Draw(view, false);
    int showing = 0;
    for (const auto& entity : drawing.Entities()) {
        const auto* block = dynamic_cast<const CGraphic*>(entity.get());
        if (!block)
            continue;
        const TPosition2D centre = view.DocToDevice((block->p1 + block->p2) * 0.5);
        showing += canvas.Image().pixel(int(centre.x), int(centre.y)) == colour;
    }
    return showing;
}

// A drawing's bytes read back from its file, and every entity of it edited
// then undone (each read back from the snapshot): `expectWhole` holds of
// both, each read pays one copy's decode and gives the same bytes back.
void ExpectCopiesReadBackWhole(const QByteArray& bytes, qint64 oneDecode,
                               const std::function<void(const Tpmtgra&)>& expectWhole)
{
    {
        platform::ResetDecodeBytesTaken();
        Tpmtgra reopened;
        platform::BinaryReader in(bytes);
        reopened.ReadFileRecord(in);
        expectWhole(reopened);
        EXPECT_EQ(platform::DecodeBytesTaken(), oneDecode);
        EXPECT_EQ(DrawingBytes(reopened), bytes);
    }
    auto drawing = std::make_unique<Tpmtgra>();
    platform::BinaryReader again(bytes);
    drawing->ReadFileRecord(again);
    TUndoRing ring;
    ring.Push(*drawing);
    for (const auto& entity : drawing->Entities())
        entity->Scale(TPosition2D(0, 0), 0.5, 0.5);
    ring.Push(*drawing);
    platform::ResetDecodeBytesTaken();
    ASSERT_TRUE(ring.Undo(drawing));
    expectWhole(*drawing);
    EXPECT_EQ(platform::DecodeBytesTaken(), oneDecode);
    EXPECT_EQ(DrawingBytes(*drawing), bytes);
}

}  // namespace

// Pasted copies of a block share one decode of its bitmap. Read back from
// their file or an undo snapshot they share it still, so every copy shows
// its bitmap where the file's budget holds one decode alone, and the read
// pays one copy's decode.
TEST(CostlyDrawings, CopiesOfABlockReadBackShareOneDecode)
{
    const QRgb red = qRgb(255, 0, 0);
    const std::unique_ptr<Tpmtgra> made = SheetOfBlockCopies(OneBitmapEmf(8192, 2048, red), 5);
    const QByteArray bytes = DrawingBytes(*made);
    const qint64 oneDecode = qint64(8192) * 2048 * 4;
    ASSERT_GT(2 * oneDecode, platform::DecodeBudget::LimitForFileBytes(bytes.size()));
    EXPECT_EQ(BlocksShowing(*made, red), 5);
    ExpectCopiesReadBackWhole(bytes, oneDecode,
                              [red](const Tpmtgra& drawing) { EXPECT_EQ(BlocksShowing(drawing, red), 5); });
}

// Pasted copies of a picture share one decode of its bytes. Read back from
// their file or an undo snapshot they share it still, so every copy shows
// its picture whole where the file's budget holds one decode alone, rather
// than the later copies refused (a bitmap) or decoded at a smaller scaling
// (a photo), and the read pays one copy's decode.
TEST(CostlyDrawings, CopiesOfAPictureReadBackShareOneDecode)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString ext;
        QSize size;
        // A JPEG's decode is bounded by its work: it may take more.
        bool workBounded;
    };
    const Case cases[] = {
        {"a run-length bitmap",
         rlefiles::BmpFile(rlefiles::DibInfo(8192, 2048, 8, rlefiles::kRle8, {qRgb(255, 0, 0)}),
                           rlefiles::EndOfBitmap()),
         QStringLiteral(".bmp"), QSize(8192, 2048), false},
        {"a photo", FlatBaselineJpeg(6144, 3072), QStringLiteral(".jpg"), QSize(6144, 3072), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Tpmtgra> made = SheetOfPictureCopies(c.bytes, c.ext, 5);
        const QByteArray bytes = DrawingBytes(*made);
        const qint64 oneDecode = qint64(c.size.width()) * c.size.height() * 4;
        const qint64 fileLimit = platform::DecodeBudget::LimitForFileBytes(bytes.size());
        ASSERT_GT(2 * oneDecode,
                  c.workBounded ? std::max(fileLimit, platform::DecodeBudget::kWorkBoundedFloorBytes) : fileLimit);
        const auto* first = static_cast<const CPicture*>(made->Entities()[0].get());
        ASSERT_TRUE(first->picture.IsRaster());
        const QRgb colour = first->picture.Raster().Image().pixel(0, 0);
        ASSERT_NE(colour, qRgb(255, 255, 255));
        auto expectWhole = [&](const Tpmtgra& drawing) {
            EXPECT_EQ(BlocksShowing(drawing, colour), 5);
            for (const auto& entity : drawing.Entities()) {
                const auto* picture = static_cast<const CPicture*>(entity.get());
                ASSERT_TRUE(picture->picture.IsRaster());
                EXPECT_EQ(picture->picture.Raster().Image().size(), c.size);
            }
        };
        expectWhole(*made);
        ExpectCopiesReadBackWhole(bytes, oneDecode, expectWhole);
    }
}

// Blocks of different metafiles in one file share the file's budget, as
// its picture records do: however many there are, what they decode stays
// within what the file allows.
TEST(CostlyDrawings, MetafileBlocksOfOneFileShareItsBudget)
{
    Tpmtgra made;
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        const double x = -580 + i * 290;
        made.AddEntity(std::make_unique<CGraphic>(
            TPosition2D(x, 390.0), TPosition2D(x + 280, -390.0),
            TBlockPicture(platform::Metafile::FromBytes(OneBitmapEmf(4096, 2048, colours[i])))));
    }
    const QByteArray bytes = DrawingBytes(made);
    platform::ResetDecodeBytesTaken();
    Tpmtgra drawing;
    platform::BinaryReader in(bytes);
    drawing.ReadFileRecord(in);
    int showing = 0;
    for (QRgb colour : colours)
        showing += BlocksShowing(drawing, colour);
    EXPECT_EQ(showing, 2) << "32 MB each from the 64 MB floor";
    EXPECT_LE(platform::DecodeBytesTaken(), in.PictureBudget().Limit());
    EXPECT_EQ(DrawingBytes(drawing), bytes);
}

// Export records a bitmap no larger than it shows on the page, in both
// metafile forms; one drawn larger than its pixels keeps them.
TEST(ExportedBitmaps, RecordedAtMostAtTheSizeTheyCover)
{
    const QRgb red = qRgb(255, 0, 0);
    // Each bitmap over the whole picture.
    const QRect picture = platform::Metafile::FromBytes(rlefiles::Emf(400, 300, {})).PictureRect().toRect();
    auto blockOf = [&](int width, int height) {
        return TBlockPicture(platform::Metafile::FromBytes(rlefiles::Emf(
            400, 300,
            {rlefiles::EmfStretchDibits(rlefiles::DibInfo(width, height, 8, rlefiles::kRle8, {red}),
                                        rlefiles::EndOfBitmap(), width, height, picture)})));
    };
    Tpmtgra drawing;
    drawing.pageWidth = 120;
    drawing.pageHeight = 90;
    // 20 x 15 mm: 76 x 57 pixels at 96 dpi; and a 4 x 2 bitmap over 40 mm.
    drawing.AddEntity(std::make_unique<CGraphic>(TPosition2D(-50, 40), TPosition2D(-30, 25), blockOf(800, 600)));
    drawing.AddEntity(std::make_unique<CGraphic>(TPosition2D(0, 20), TPosition2D(40, -10), blockOf(4, 2)));
    QTemporaryDir dir;
    auto sourceSizes = [](const platform::Metafile& metafile) {
        std::vector<QSize> sizes;
        for (const platform::MetafileRecord& record : metafile.Records()) {
            const uchar* p = metafile.Parameters(record);
            if (metafile.Kind() == platform::MetafileKind::Enhanced && record.type == platform::emf::StretchDIBits)
                sizes.emplace_back(qFromLittleEndian<std::int32_t>(p + 32), qFromLittleEndian<std::int32_t>(p + 36));
            if (metafile.Kind() == platform::MetafileKind::Placeable && record.type == 0x0F43)
                sizes.emplace_back(qFromLittleEndian<std::int16_t>(p + 8), qFromLittleEndian<std::int16_t>(p + 6));
        }
        return sizes;
    };
    for (const char* name : {"sheet.emf", "sheet.wmf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
        const std::vector<QSize> sizes = sourceSizes(platform::Metafile::FromFile(path));
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_LE(sizes[0].width(), 77);
        EXPECT_LE(sizes[0].height(), 58);
        EXPECT_GE(sizes[0].width(), 74);
        EXPECT_GE(sizes[0].height(), 55);
        EXPECT_EQ(sizes[1], QSize(4, 2));
    }
}
