// A camera's photo whose pixels fit the allocation limit is shown whole,
// however well it compresses, on every road that shows it (a drawing,
// undo, the clipboard, a library category), in the frame stored for it,
// and its bytes are written back as they were read.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "costly_drawings.h"
#include "document/drawing.h"
#include "document/entity_clipboard.h"
#include "document/library_thumbnails.h"
#include "document/symbol_library.h"
#include "document/undo_ring.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/picture.h"
#include "libjpeg_photos.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/decode_budget.h"

namespace {

// 12 megapixels, progressive, 4:2:0: 36 MB of coefficients and 48 MB of
// pixels, more together than the 64 MB a drawing of half a megabyte has.
const QByteArray& Photo()
{
    static const QByteArray photo = photos::LibjpegPhoto(4000, 3000, true);
    return photo;
}

TDrawMode ViewOf(platform::ImageCanvas& canvas)
{
    TDrawMode view;
    view.Init(&canvas, DrawNormal, 2.0, 1.0, canvas.Image().width() / 2, canvas.Image().height() / 2, 0, 0);
    return view;
}

// The device rectangle of the frame from p1 (top left) to p2.
QRect FrameOnCanvas(const TDrawMode& view, const CGraphic& block)
{
    const TPosition2D a = view.DocToDevice(block.p1);
    const TPosition2D b = view.DocToDevice(block.p2);
    return QRect(QPoint(int(std::lround(a.x)), int(std::lround(a.y))),
                 QPoint(int(std::lround(b.x)) - 1, int(std::lround(b.y)) - 1));
}

// Pixels of the rectangle that are not white, counted.
int InkIn(const QImage& image, const QRect& rect)
{
    int ink = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
}

// Drawn into its frame: ink in all of it (two pixels in from its edge,
// where the outline may fall), none two pixels beyond.
void ExpectDrawnInItsFrame(const Tpmtgra& drawing, const CGraphic& block)
{
    platform::ImageCanvas canvas(320, 240);
    TDrawMode view = ViewOf(canvas);
    drawing.Draw(view, false);
    const QRect frame = FrameOnCanvas(view, block);
    ASSERT_GT(frame.width(), 40);
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    EXPECT_EQ(InkIn(canvas.Image(), inside), inside.width() * inside.height());
    const QRect beyond = frame.adjusted(-8, -8, 8, 8);
    EXPECT_EQ(InkIn(canvas.Image(), beyond) - InkIn(canvas.Image(), frame.adjusted(-2, -2, 2, 2)), 0);
}

struct Road {
    const char* what;
    std::function<std::unique_ptr<CGraphic>(const TBlockPicture&)> make;
};

// A frame of other proportions than the photo's: the stored frame, not
// the picture's pixels, decides where it is drawn.
const Road kRoads[] = {
    {"picture record",
     [](const TBlockPicture& picture) {
         return std::make_unique<CPicture>(TPosition2D(-60, 30), TPosition2D(40, -20), picture,
                                           QStringLiteral(".jpg"));
     }},
    {"block record",
     [](const TBlockPicture& picture) {
         return std::make_unique<CGraphic>(TPosition2D(-60, 30), TPosition2D(40, -20), picture);
     }},
};

}  // namespace

TEST(PhotoDrawings, APhotoIsDrawnWholeInItsFrameAndSavedAsRead)
{
    ASSERT_LT(Photo().size(), 1000 * 1000);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.what);
        Tpmtgra made;
        made.pageWidth = 120;
        made.pageHeight = 90;
        made.AddEntity(road.make(TBlockPicture::Undecoded(Photo())));
        const QByteArray bytes = costly::DrawingBytes(made);
        ASSERT_LT(platform::DecodeBudget::LimitForFileBytes(bytes.size()), qint64(84) << 20);

        Tpmtgra drawing;
        platform::BinaryReader in(bytes);
        drawing.ReadFileRecord(in);
        ASSERT_EQ(drawing.GetCount(), 1);
        const auto* block = dynamic_cast<const CGraphic*>(drawing.Entities()[0].get());
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->picture.IsRaster());
        EXPECT_EQ(block->picture.Raster().Image().size(), QSize(4000, 3000));
        EXPECT_EQ(block->picture.Size(), QSize(4000, 3000)) << "its own size";
        EXPECT_EQ(block->p1.x, -60);
        EXPECT_EQ(block->p2.y, -20);
        ExpectDrawnInItsFrame(drawing, *block);
        EXPECT_EQ(costly::DrawingBytes(drawing), bytes);

        // Through undo, as the window pushes and restores it.
        TUndoRing ring;
        ring.Push(drawing);
        const std::unique_ptr<Tpmtgra> restored = ring.Current()->Restore();
        const auto& undone = static_cast<const CGraphic*>(restored->Entities()[0].get())->picture;
        ASSERT_TRUE(undone.IsRaster());
        EXPECT_EQ(undone.Raster().Image().size(), QSize(4000, 3000));
        EXPECT_EQ(costly::DrawingBytes(*restored), bytes);

        // Copied and pasted into another drawing: drawn there, the same
        // bytes stored.
        TEntityClipboard clipboard;
        drawing.AddToSelection(drawing.Entities()[0].get());
        ASSERT_TRUE(clipboard.CopyFrom(drawing));
        Tpmtgra other;
        platform::ImageCanvas canvas(320, 240);
        ASSERT_EQ(clipboard.PasteInto(other, ViewOf(canvas), TPosition2D(0, 0)), 1);
        const auto* pasted = static_cast<const CGraphic*>(other.Entities()[0].get());
        ASSERT_TRUE(pasted->picture.IsRaster());
        EXPECT_EQ(pasted->picture.Raster().Image().size(), QSize(4000, 3000));
        ExpectDrawnInItsFrame(other, *pasted);
        EXPECT_TRUE(costly::DrawingBytes(other).contains(Photo()));
    }
}

// A library category whose block holds the photo: read, its thumbnail
// drawn with the photo in it, written back with the same bytes.
TEST(PhotoDrawings, LibraryBlocksShowThePhotoInTheirThumbnail)
{
    auto block = std::make_unique<CZuhe>();
    block->SetName(QStringLiteral("照片"));
    block->members.push_back(
        std::make_unique<CGraphic>(TPosition2D(0, 15), TPosition2D(20, 0), TBlockPicture::Undecoded(Photo())));
    std::vector<std::unique_ptr<CZuhe>> blocks;
    blocks.push_back(std::move(block));
    platform::BinaryWriter out;
    Ctuku::WriteBlocks(out, blocks);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tuku1.htk"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out.Buffer());
    file.close();

    Ctuku category;
    ASSERT_EQ(category.Load(path), TTukuLoad::Loaded);
    const auto* graphic = dynamic_cast<const CGraphic*>(category.GetSymbol(0)->members[0].get());
    ASSERT_NE(graphic, nullptr);
    ASSERT_TRUE(graphic->picture.IsRaster());
    EXPECT_EQ(graphic->picture.Size(), QSize(4000, 3000));
    EXPECT_EQ(graphic->picture.Raster().Image().size(), QSize(4000, 3000));
    EXPECT_EQ(graphic->picture.Bytes(), Photo());

    platform::ImageCanvas canvas(180, 120);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, 0, 0, 0);
    DrawThumbnails(category, mode, 180);
    double x = 0, y = 0;
    ASSERT_TRUE(ThumbnailCell(180, 0, x, y));
    // The photo's middle, in the middle of the cell's picture part.
    const QRect cell(int(x) + 20, int(y) + 10, 20, 10);
    EXPECT_GT(InkIn(canvas.Image(), cell), cell.width() * cell.height() / 2);
}
