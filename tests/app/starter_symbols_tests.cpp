// The starter library's site symbols placed as a user places them, through
// the real main window and document window: a press on a thumbnail of the
// library panel chooses the block tool, two clicks 60 pixels apart in the
// drawing place the block. On the site plan at 1:500 (the whole sheet in
// view, as it opens) and on a 1:1 drawing alike, each block fills the box
// it was placed in and its legend entry shows its picture, not only its
// name. The libraries and the sample are written afresh for every test: a
// build folder keeps the library an earlier build wrote.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/library_panel.h"
#include "command/command.h"
#include "command_window_fixture.h"
#include "document/showplace.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "symbols/entities/legend.h"

#if defined(SPE_MAKE_LIBRARIES_PATH) && defined(SPE_MAKE_SAMPLES_PATH)
namespace {

const std::array<QString, 3> kStarterNames = {QStringLiteral("乔木"), QStringLiteral("施工大门"),
                                               QStringLiteral("办公室")};
constexpr int kDrag = 60;

bool RunWriter(const char* program, const QString& folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(program), {folder});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The bounding box of the pixels of `rect` that differ between two images.
QRect ChangedIn(const QImage& before, const QImage& after, const QRect& rect)
{
    QRect changed;
    const QRect r = rect.intersected(before.rect()).intersected(after.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

class StarterSymbolsTest : public CommandWindowTest {
protected:
    void SetUp() override
    {
        // The data folder gets fresh libraries before the main window reads
        // them, and the sample drawings beside them.
        ASSERT_TRUE(RunWriter(SPE_MAKE_LIBRARIES_PATH, data_.Folder()));
        ASSERT_TRUE(RunWriter(SPE_MAKE_SAMPLES_PATH, data_.Path(QStringLiteral("平面图示例"))));
        CommandWindowTest::SetUp();
    }

    QRect DeviceRect(const TPosition2D& topLeft, const TPosition2D& bottomRight) const
    {
        return QRect(PixelOf(topLeft), PixelOf(bottomRight));
    }
    // A point given in paper millimetres about the sheet centre.
    TPosition2D Paper(double x, double y) const
    {
        const double scale = Drawing().settings.drawingScale;
        return TPosition2D(x * scale, y * scale);
    }
    QImage Rendered() const
    {
        Window()->RenderBackBuffer();
        return Window()->BackBuffer().copy();
    }

    // Presses the block's thumbnail, then clicks the box's two corners in
    // the drawing, as a user drags it; the name is not asked for.
    CZuhe* Place(int block, QPoint corner)
    {
        TMadeTukuPnl* panel = main_->LibraryPanel();
        QWidget* thumbnails = panel->PaintBox();
        double x = 0, y = 0;
        TShowplace().CellPosition(thumbnails->width(), block, x, y);
        QTest::mouseClick(thumbnails, Qt::LeftButton, {}, QPoint(int(x) + 30, int(y) + 30));
        EXPECT_EQ(main_->currentCommand()->GetId(), CmdCreatetuku);
        const int before = Drawing().GetCount();
        const QPoint far = corner + QPoint(kDrag, kDrag);
        QTest::mouseMove(Box(), corner);
        QTest::mouseClick(Box(), Qt::LeftButton, {}, corner);
        QTest::mouseMove(Box(), corner + QPoint(kDrag / 2, kDrag / 2));
        QTest::mouseMove(Box(), far);
        QTest::mouseClick(Box(), Qt::LeftButton, {}, far);
        if (Drawing().GetCount() != before + 1)
            return nullptr;
        return dynamic_cast<CZuhe*>(Drawing().Entities().back().get());
    }

    // Places the three starter blocks side by side from the paper point
    // (x, y), each in a box of kDrag pixels, and checks that each fills
    // half its box or more in its tighter direction, by its extent and by
    // the ink it adds; then lists them in the drawing's legend and checks
    // that each entry draws a picture in its cell.
    void PlaceEachAndListThem(double x, double y)
    {
        TMadeTukuPnl* panel = main_->LibraryPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->Library().Count(), 3);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(panel->Library().GetSymbol(i)->name, kStarterNames[i]);

        // The window settles (its layout, its view) before pixels count.
        QApplication::processEvents();
        const QPoint first = PixelOf(Paper(x, y));
        const QImage empty = Rendered();
        std::vector<CZuhe*> placed;
        std::vector<QRect> boxes;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(kStarterNames[i].toStdString());
            const QPoint corner = first + QPoint(i * (kDrag + 20), 0);
            CZuhe* group = Place(i, corner);
            ASSERT_NE(group, nullptr) << "nothing placed";
            EXPECT_EQ(group->name, kStarterNames[i]);
            placed.push_back(group);
            boxes.emplace_back(corner, QSize(kDrag + 1, kDrag + 1));

            TBox2D extent;
            group->GetExtent(extent);
            const QRect device = DeviceRect({extent.minX, extent.maxY}, {extent.maxX, extent.minY});
            const double fill = std::max(device.width(), device.height()) / double(kDrag);
            EXPECT_GE(fill, 0.5) << "placed " << device.width() << " x " << device.height() << " pixels";
            EXPECT_TRUE(boxes.back().adjusted(-1, -1, 1, 1).contains(device)) << "outside the dragged box";
        }
        EXPECT_EQ(main_->currentCommand()->GetId(), CmdMove);

        // The ink each block adds, without the selection's grips.
        Drawing().ClearSelection();
        const QImage withBlocks = Rendered();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(kStarterNames[i].toStdString());
            const QRect ink = ChangedIn(empty, withBlocks, boxes[i]);
            EXPECT_GE(std::max(ink.width(), ink.height()), kDrag / 2)
                << "ink " << ink.width() << " x " << ink.height() << " pixels";
        }

        // The legend: the drawing's own, or one laid out as the sample's.
        CTuli* legend = nullptr;
        for (const auto& e : Drawing().Entities())
            if (auto* found = dynamic_cast<CTuli*>(e.get()))
                legend = found;
        if (!legend) {
            auto made = std::make_unique<CTuli>(Paper(72, 78), Paper(122, 52));
            made->columnCount = 1;
            made->symbolWidth = Paper(8, 0).x;
            made->symbolHeight = Paper(5, 0).x;
            made->rowSpacing = Paper(3, 0).x;
            made->nameGap = Paper(3, 0).x;
            legend = made.get();
            Drawing().AddEntity(std::move(made));
        }
        const QImage unlisted = Rendered();
        // As the legend's 加入 does: the placed blocks, in order.
        for (int i = 0; i < 3; ++i)
            placed[i]->groupId = i;
        const QImage listed = Rendered();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(kStarterNames[i].toStdString());
            const TPosition2D a = legend->CellOrigin(i);
            const QRect cell = DeviceRect(a, {a.x + legend->symbolWidth, a.y - legend->symbolHeight});
            const QRect picture = ChangedIn(unlisted, listed, cell);
            EXPECT_GE(std::max(picture.width(), picture.height()), std::min(cell.width(), cell.height()) / 2)
                << "picture " << picture.width() << " x " << picture.height() << " pixels in a cell of "
                << cell.width() << " x " << cell.height();
        }

        // SPE_SCREENSHOT_DIR: the window with the blocks placed, to look at.
        if (const QString dir = qEnvironmentVariable("SPE_SCREENSHOT_DIR"); !dir.isEmpty()) {
            Window()->Repaint();
            QApplication::processEvents();
            const QString name = QStringLiteral("starter_symbols_1_%1.png").arg(Drawing().settings.drawingScale);
            main_->grab().save(QDir(dir).filePath(name));
        }
    }
};

// The 1:1 drawing is the window the fixture opened; the site plan is the
// sample as it opens, its own symbols of these names deleted: they would
// stand for the placed ones in its legend, and a user's plan has none yet.
TEST_F(StarterSymbolsTest, EachBlockFillsItsBoxAndShowsInTheLegendOnTheSitePlanAndAtOneToOne)
{
    {
        SCOPED_TRACE("a new drawing at 1:1");
        ASSERT_EQ(Drawing().settings.drawingScale, 1.0);
        PlaceEachAndListThem(-140, 40);
    }
    if (HasFatalFailure())
        return;
    SCOPED_TRACE("the site plan at 1:500, the whole sheet in view");
    Tpmtfm* sample = main_->OpenDrawingFile(data_.Path(QStringLiteral("平面图示例/施工平面图示例.pmt")));
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(Window(), sample);
    ASSERT_EQ(Drawing().settings.drawingScale, 500.0);
    std::vector<CEntity*> own;
    for (const auto& e : Drawing().Entities())
        if (dynamic_cast<CZuhe*>(e.get()) && std::count(kStarterNames.begin(), kStarterNames.end(), e->name))
            own.push_back(e.get());
    ASSERT_FALSE(own.empty());
    for (CEntity* e : own)
        Drawing().DeleteEntity(e);
    Window()->AfterCommand();
    // At the left edge of the sheet, across the city road.
    PlaceEachAndListThem(-140, 40);
}

}  // namespace
#endif
