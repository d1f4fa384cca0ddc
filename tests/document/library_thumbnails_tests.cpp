// Thumbnails of a category: what each cell shows, the selection frame and
// the hit test, all at one width; and the refusals of saving a selection
// into a library.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "document/drawing.h"
#include "document/library_save.h"
#include "document/library_thumbnails.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"

namespace {

constexpr platform::TColor kBack = 0xC0C0C0;

// A block of one rectangle, with a name.
std::unique_ptr<CZuhe> BoxBlock(const QString& name)
{
    auto block = std::make_unique<CZuhe>();
    block->SetName(name);
    block->members.push_back(std::make_unique<CRectangle>(TPosition2D(0, 10), TPosition2D(10, 0)));
    return block;
}

Ctuku& Filled(Ctuku& library, int count)
{
    for (int i = 0; i < count; ++i)
        library.AddSymbol(BoxBlock(QStringLiteral("图%1").arg(i)).get());
    return library;
}

// Non-background pixels inside a rectangle of the image.
int InkIn(const QImage& image, QRect rect)
{
    rect = rect.intersected(image.rect());
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += (image.pixel(x, y) & 0xFFFFFF) != 0xC0C0C0;
    return ink;
}

// The category rendered as the panels do: origin at the bitmap centre.
QImage Render(const Ctuku& library, int width, int height)
{
    platform::ImageCanvas canvas(width, height, kBack);
    TDrawMode mode;
    mode.Init(&canvas, 0, 1.0, 1.0, width / 2, height / 2, 0, 0);
    DrawThumbnails(library, mode, width);
    return canvas.Image().copy();
}

}  // namespace

TEST(LibraryThumbnails, EachBlockIsDrawnInsideItsCellWithItsNameBelow)
{
    Ctuku library;
    Filled(library, 3);
    // Two columns at 180: cells at (20,10), (90,10), (20,80).
    const QImage image = Render(library, 180, 220);
    const QPoint cells[] = {{20, 10}, {90, 10}, {20, 80}};
    for (const QPoint& cell : cells) {
        SCOPED_TRACE(cell.x() * 1000 + cell.y());
        // The picture between the 10-pixel insets, the name in the lower part.
        EXPECT_GT(InkIn(image, QRect(cell.x() + 10, cell.y(), 40, 30)), 20);
        EXPECT_GT(InkIn(image, QRect(cell.x(), cell.y() + 36, 60, 24)), 5);
        // Nothing left of the inset.
        EXPECT_EQ(InkIn(image, QRect(cell.x(), cell.y(), 8, 30)), 0);
    }
    // The empty fourth cell and the gaps stay background.
    EXPECT_EQ(InkIn(image, QRect(90, 80, 60, 60)), 0);
    EXPECT_EQ(InkIn(image, QRect(81, 0, 8, 220)), 0);
}

TEST(LibraryThumbnails, HitTestSelectsTheCellUnderThePointAtTheWidthGiven)
{
    struct Case {
        int width;
        double x, y;
        int expected;
    };
    const Case cases[] = {
        {180, 91, 81, 3},    // two columns: block 3 at (90, 80)
        {180, 90, 80, -1},   // on the border: nothing
        {180, 149, 139, 3},  // inside the last column
        {180, 21, 150, -1},  // the spare row: no block
        {180, 85, 40, -1},   // between columns
        {110, 91, 81, -1},   // one column after narrowing: block 3 moved
        {110, 21, 221, 3},   // ...to (20, 220)
        {60, 21, 11, 0},
        {0, 21, 151, 2},     // width 0 still lays out one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        Ctuku library;
        Filled(library, 4);
        library.SetSelectedIndex(1);
        EXPECT_EQ(SelectAt(library, c.width, c.x, c.y), c.expected);
        EXPECT_EQ(library.GetSelectedIndex(), c.expected);
    }
}

TEST(LibraryThumbnails, TheSelectionFrameMarksTheSelectedCellOnly)
{
    Ctuku library;
    Filled(library, 4);
    for (int width : {180, 110}) {
        SCOPED_TRACE(width);
        platform::ImageCanvas canvas(width, 300, kBack);
        library.SetSelectedIndex(3);
        DrawSelectionFrame(library, canvas, width);
        double x = 0, y = 0;
        ASSERT_TRUE(ThumbnailCell(width, 3, x, y));
        const QImage& image = canvas.Image();
        // Blue outline at the cell's corners, hatching inside.
        EXPECT_EQ(image.pixel(int(x), int(y)) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(image.pixel(int(x) + 59, int(y) + 59) & 0xFFFFFF, 0x0000FFu);
        EXPECT_GT(InkIn(image, QRect(int(x) + 1, int(y) + 1, 58, 58)), 100);
        EXPECT_LT(InkIn(image, QRect(int(x) + 1, int(y) + 1, 58, 58)), 58 * 58);
        // Only there.
        EXPECT_EQ(InkIn(image, QRect(0, 0, width, int(y))), 0);
    }
    platform::ImageCanvas none(180, 300, kBack);
    library.SetSelectedIndex(-1);
    DrawSelectionFrame(library, none, 180);
    EXPECT_EQ(InkIn(none.Image(), none.Image().rect()), 0);
}

TEST(SaveSelectionToLibrary, RefusesWithoutAnIndexFileOrASelectionAndReportsTheDialogsAnswer)
{
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("TukuList.mdb"));
    Tpmtgra drawing;
    auto* line = new CLine(TPosition2D(0, 0), TPosition2D(10, 10));
    drawing.AddEntity(std::unique_ptr<CEntity>(line));
    int runs = 0;
    bool answer = true;
    std::vector<CEntity*> offered;
    TLibrarySaveRunner previous = SetLibrarySaveRunner([&](const QString&, int, CZuhe& block) {
        ++runs;
        for (const auto& member : block.members)
            offered.push_back(member.get());
        return answer;
    });
    platform::MessageRecorder messages;

    // No index file.
    drawing.AddToSelection(line);
    EXPECT_FALSE(drawing.SaveSelectionToLibrary(index, 0));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].text.startsWith(QStringLiteral("没有找到图库文件！")));
    // As every other missing-index message.
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages.Messages()[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(runs, 0);

    // No selection.
    QFile(index).open(QIODevice::WriteOnly);
    drawing.ClearSelection();
    EXPECT_FALSE(drawing.SaveSelectionToLibrary(index, 0));
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].text, QStringLiteral("至少选择一个图元!"));
    EXPECT_EQ(messages.Messages()[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(runs, 0);

    // The dialog's answer is the result; the block holds clones.
    drawing.AddToSelection(line);
    for (bool a : {true, false}) {
        answer = a;
        offered.clear();
        EXPECT_EQ(drawing.SaveSelectionToLibrary(index, 0), a);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_NE(offered[0], line);
    }
    EXPECT_EQ(drawing.GetCount(), 1);
    SetLibrarySaveRunner(std::move(previous));
}
