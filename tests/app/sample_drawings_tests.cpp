// The shipped sample drawings, written by the build's own program into a
// fresh folder: each reads back, saves to the same bytes, holds the symbols
// it is meant to show, and keeps them on the sheet.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPolygonF>
#include <QProcess>
#include <QRegion>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "command_window_fixture.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "platform/canvas.h"
#include "symbols/entities/legend.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"

#ifdef SPE_MAKE_SAMPLES_PATH
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// Bounding rectangle of the pixels that differ between two images.
QRect Difference(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Device rectangle of drawing points, grown by a pixel.
QRect DeviceBounds(const TDrawMode& mode, const std::vector<TPosition2D>& points)
{
    QPolygonF poly;
    for (const TPosition2D& p : points) {
        const TPosition2D d = mode.DocToDevice(p);
        poly << QPointF(d.x, d.y);
    }
    return poly.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

std::vector<TPosition2D> LineBoxCorners(const CMText& text, const TDrawMode& mode)
{
    TTextLineBoxes boxes;
    text.LayoutLines(boxes, mode);
    std::vector<TPosition2D> corners;
    for (const TTextLineBox& b : boxes)
        if (!b.blank)
            corners.insert(corners.end(), {b.p1, b.p2, b.p3, b.p4});
    return corners;
}

class SampleDrawings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SPE_MAKE_SAMPLES_PATH), {folder_->path()});
        made_ = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(made_) << "the sample writer failed"; }

    static QString PathOf(const QString& name) { return folder_->filePath(name); }

    // Reads a sample, checks that saving it again gives its bytes back.
    static void ReadBack(const QString& name, Tpmtgra& drawing)
    {
        const QString path = PathOf(name);
        const QByteArray written = ReadAll(path);
        ASSERT_FALSE(written.isEmpty()) << name.toStdString();
        ASSERT_EQ(drawing.LoadFromFile(path), 1);
        const QString again = PathOf(QStringLiteral("again.pmt"));
        ASSERT_TRUE(drawing.SaveAs(again));
        EXPECT_EQ(ReadAll(again), written) << name.toStdString();
    }

    static std::set<int> ClassesOf(const Tpmtgra& drawing)
    {
        std::set<int> codes;
        for (const auto& entity : drawing.Entities())
            codes.insert(entity->ClassTypeCode());
        return codes;
    }

    // Every entity's extent, in paper millimetres, inside the frame and off
    // the title block in its lower right corner.
    static void ExpectOnTheSheet(const Tpmtgra& drawing)
    {
        const TDrawingSettings& s = drawing.settings;
        const double scale = s.ScaleInUse();
        const double left = -drawing.pageWidth / 2 + s.marginLeft, right = drawing.pageWidth / 2 - s.marginRight;
        const double bottom = -drawing.pageHeight / 2 + s.marginBottom, top = drawing.pageHeight / 2 - s.marginTop;
        const double titleLeft =
            right - std::accumulate(drawing.titleBlock.colWidths.begin(), drawing.titleBlock.colWidths.end(), 0.0);
        const double titleTop =
            bottom + std::accumulate(drawing.titleBlock.rowHeights.begin(), drawing.titleBlock.rowHeights.end(), 0.0);
        int index = 0;
        for (const auto& entity : drawing.Entities()) {
            TBox2D box;
            entity->GetExtent(box);
            const double x0 = box.minX / scale, x1 = box.maxX / scale, y0 = box.minY / scale, y1 = box.maxY / scale;
            SCOPED_TRACE(testing::Message() << "entity " << index++ << " of class " << entity->ClassTypeCode());
            EXPECT_GE(x0, left);
            EXPECT_LE(x1, right);
            EXPECT_GE(y0, bottom);
            EXPECT_LE(y1, top);
            EXPECT_FALSE(x1 > titleLeft && y0 < titleTop) << "over the title block";
        }
    }

    static QTemporaryDir* folder_;
    static bool made_;
};

QTemporaryDir* SampleDrawings::folder_ = nullptr;
bool SampleDrawings::made_ = false;

TEST_F(SampleDrawings, TheSitePlanHoldsTheSiteSymbolsAtItsScale)
{
    Tpmtgra drawing;
    ReadBack(QStringLiteral("施工平面图示例.pmt"), drawing);
    EXPECT_EQ(drawing.settings.drawingScale, 500.0);
    const std::set<int> classes = ClassesOf(drawing);
    for (int code : {EtBYBreakLine, EtDBbreakLine, EtDBLineArc, EtDBCross, EtDBThreefork, EtTadiao, EtZhouXian,
                     EtBiaoGaoLine, EtArrowLine, EtZBreakLine, EtTuli, EtZuhe, EtArrowDBLine, EtZheDuanLine, EtMText})
        EXPECT_TRUE(classes.count(code)) << "no entity of class " << code;
    // The legend has library groups to list.
    const bool listed = std::any_of(drawing.Entities().begin(), drawing.Entities().end(), [](const auto& e) {
        const auto* group = dynamic_cast<const CZuhe*>(e.get());
        return group && group->groupId >= 0;
    });
    EXPECT_TRUE(listed);
    EXPECT_FALSE(drawing.titleBlock.cells.empty());
    for (const TPmtCell& cell : drawing.titleBlock.cells)
        EXPECT_FALSE(cell.lines.join(QString()).trimmed().isEmpty()) << "empty title cell " << cell.col << "," << cell.row;
    ExpectOnTheSheet(drawing);
}

// Zoomed out from the whole sheet to the smallest view, the office's name
// in the placed block and in the legend cell, and the legend's own name for
// it, never ink more than a pixel beyond their line boxes: a name smaller
// than a pixel must not come out at the canvas's default size.
TEST_F(SampleDrawings, TheOfficeNameShrinksWithTheViewInTheBlockAndTheLegend)
{
    Tpmtgra drawing;
    ReadBack(QStringLiteral("施工平面图示例.pmt"), drawing);
    const double n = drawing.settings.ScaleInUse();
    const CZuhe* office = nullptr;
    const CTuli* legend = nullptr;
    for (const auto& e : drawing.Entities()) {
        if (const auto* g = dynamic_cast<const CZuhe*>(e.get()); g && g->name == QStringLiteral("办公室") && !office)
            office = g;
        if (const auto* t = dynamic_cast<const CTuli*>(e.get()); t && !legend)
            legend = t;
    }
    ASSERT_NE(office, nullptr);
    ASSERT_NE(legend, nullptr);

    // The block as placed, and copies without its name text and without
    // its name.
    CZuhe named(*office);
    named.groupId = office->groupId;
    CZuhe unnamed(*office);
    unnamed.groupId = office->groupId;
    unnamed.name = QString();
    CZuhe bare(*office);
    bare.groupId = office->groupId;
    const CMText* nameText = nullptr;
    for (const auto& m : named.members)
        if (const auto* t = dynamic_cast<const CMText*>(m.get()))
            nameText = t;
    ASSERT_NE(nameText, nullptr);
    std::erase_if(bare.members, [](const auto& m) { return dynamic_cast<const CMText*>(m.get()) != nullptr; });
    ASSERT_EQ(bare.members.size() + 1, named.members.size());

    // The fit zoom of a 1000 x 700 window at 96 dpi, then zoom-out steps of
    // 10:9 down to the smallest view.
    const double fit = std::max(96 * (drawing.pageWidth / 25.4) / (1000 - 17), 96 * (drawing.pageHeight / 25.4) / (700 - 17));
    std::vector<double> zooms;
    for (int step = 0; step <= 40; ++step)
        zooms.push_back(fit * std::pow(10.0 / 9.0, step));
    zooms.push_back(1024);

    TBox2D extent;
    office->GetExtent(extent);
    const TPosition2D centre((extent.minX + extent.maxX) / 2, (extent.minY + extent.maxY) / 2);
    const auto draw = [&](const CEntity& entity, const TDrawMode& mode) {
        platform::ImageCanvas canvas(800, 600);
        TDrawMode m = mode;
        m.SetCanvas(&canvas);
        entity.Draw(m);
        return canvas.Image().copy();
    };
    for (std::size_t k = 0; k < zooms.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "zoom-out step " << k << ", zoom " << zooms[k]);
        platform::ImageCanvas probe(800, 600);
        // A view of the zoom with the point in its middle.
        const auto viewAt = [&](const TPosition2D& middle) {
            TDrawMode m;
            m.Init(&probe, DrawNormal, zooms[k] * n, n, 0, 0, 0, 0);
            const TPosition2D at = m.DocToDevice(middle);
            m.SetDeviceOrigin(400 - at.x, 300 - at.y);
            return m;
        };
        TDrawMode mode = viewAt(centre);

        // The placed block.
        const QRect blockInk = Difference(draw(named, mode), draw(bare, mode));
        const QRect blockBoxes = DeviceBounds(mode, LineBoxCorners(*nameText, mode));
        EXPECT_TRUE(blockInk.isNull() || blockBoxes.contains(blockInk))
            << "block name ink " << blockInk.width() << "x" << blockInk.height() << ", line boxes "
            << blockBoxes.width() << "x" << blockBoxes.height();

        // The legend cell holding the block, and the legend's name for it.
        CTuli withName(*legend);
        withName.SetItems({&named});
        CTuli withoutText(*legend);
        withoutText.SetItems({&bare});
        CTuli withoutName(*legend);
        withoutName.SetItems({&unnamed});
        mode = viewAt(legend->CellOrigin(0));
        const QImage whole = draw(withName, mode);
        const QRect cellInk = Difference(whole, draw(withoutText, mode));
        const TPosition2D a = legend->CellOrigin(0);
        const TPosition2D b(a.x + legend->symbolWidth, a.y - legend->symbolHeight);
        const QRect cell = DeviceBounds(mode, {a, b});
        EXPECT_TRUE(cellInk.isNull() || cell.contains(cellInk))
            << "cell name ink " << cellInk.width() << "x" << cellInk.height() << ", cell " << cell.width() << "x"
            << cell.height();

        const QRect labelInk = Difference(whole, draw(withoutName, mode));
        const TPosition2D c(b.x + legend->nameGap, a.y);
        CMText label(CRectangle(c, TPosition2D(c.x + 1, b.y)), QStringList{office->name}, *legend->legendFont);
        label.singleLine = true;
        const QRect labelBoxes = DeviceBounds(mode, LineBoxCorners(label, mode));
        EXPECT_TRUE(labelInk.isNull() || labelBoxes.contains(labelInk))
            << "legend name ink " << labelInk.width() << "x" << labelInk.height() << ", line boxes "
            << labelBoxes.width() << "x" << labelBoxes.height();
        if (k == 0) {
            EXPECT_FALSE(blockInk.isNull());
            EXPECT_FALSE(labelInk.isNull());
        }
    }
}

// Connections are geometric: every connector runs square from a box side
// midpoint to another box's.
TEST_F(SampleDrawings, TheFlowchartJoinsBoxesOfEveryShapeAtTheirSides)
{
    Tpmtgra drawing;
    ReadBack(QStringLiteral("流程图示例.pmt"), drawing);
    std::vector<const CFlowChart*> boxes;
    std::vector<const CFlowLine*> connectors;
    std::set<int> shapes;
    for (const auto& entity : drawing.Entities()) {
        if (const auto* box = dynamic_cast<const CFlowChart*>(entity.get())) {
            boxes.push_back(box);
            shapes.insert(box->shapeKind);
        } else if (const auto* connector = dynamic_cast<const CFlowLine*>(entity.get())) {
            connectors.push_back(connector);
        }
    }
    EXPECT_EQ(shapes, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(ClassesOf(drawing).count(EtArrowDBLine));
    ASSERT_GE(connectors.size(), boxes.size() - 1);
    const auto attachedBox = [&](const TPosition2D& p) -> const CFlowChart* {
        for (const CFlowChart* box : boxes)
            for (const TPosition2D& m : box->ConnectionPoints())
                if (m.DistanceTo(p) < 1e-9)
                    return box;
        return nullptr;
    };
    std::set<const CFlowChart*> joined;
    for (const CFlowLine* connector : connectors) {
        const std::vector<TPosition2D> route = connector->GetVertices();
        ASSERT_GE(route.size(), 2u);
        const CFlowChart* from = attachedBox(route.front());
        const CFlowChart* to = attachedBox(route.back());
        EXPECT_TRUE(from && to && from != to) << "a connector end is loose";
        joined.insert(from);
        joined.insert(to);
        for (std::size_t i = 1; i < route.size(); ++i)
            EXPECT_TRUE(route[i - 1].x == route[i].x || route[i - 1].y == route[i].y) << "a slanted connector segment";
    }
    for (const CFlowChart* box : boxes)
        EXPECT_TRUE(joined.count(box)) << "a box without a connector";
    ExpectOnTheSheet(drawing);
}

TEST_F(SampleDrawings, TheCurvesSheetReadsBack)
{
    Tpmtgra drawing;
    ReadBack(QStringLiteral("曲线与填充示例.pmt"), drawing);
    EXPECT_TRUE(ClassesOf(drawing).count(EtCurveline));
    ExpectOnTheSheet(drawing);
}

// Through the real windows: the site sample opened from the file menu, the
// whole sheet shown, then zoomed out step by step from the view menu. The
// offices' names, in the placed blocks and in the legend cells, change no
// pixel outside their buildings and cells: a name under a pixel is not
// drawn at the canvas's default size.
class SiteSampleInTheWindow : public CommandWindowTest {};

TEST_F(SiteSampleInTheWindow, ZoomingOutNeverGrowsTheOfficeNames)
{
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(SPE_MAKE_SAMPLES_PATH), {files_.path()});
    ASSERT_TRUE(writer.waitForFinished(60000) && writer.exitCode() == 0);

    answers_.push_back(files_.filePath(QStringLiteral("施工平面图示例.pmt")));
    QAction* open = MenuItem(QStringLiteral("文件"), QStringLiteral("打开示例文件"));
    QAction* fit = MenuItem(QStringLiteral("显示"), QStringLiteral("满屏显示"));
    QAction* shrink = MenuItem(QStringLiteral("显示"), QStringLiteral("缩小"));
    ASSERT_TRUE(open && fit && shrink);
    open->trigger();
    ASSERT_EQ(Drawing().settings.drawingScale, 500.0) << "the sample is not the active drawing";

    // The offices, their name texts, and the legend.
    std::vector<CZuhe*> offices;
    const CTuli* legend = nullptr;
    for (const auto& e : Drawing().Entities()) {
        if (auto* g = dynamic_cast<CZuhe*>(e.get()); g && g->name == QStringLiteral("办公室"))
            offices.push_back(g);
        if (const auto* t = dynamic_cast<const CTuli*>(e.get()))
            legend = t;
    }
    ASSERT_EQ(offices.size(), 2u);
    ASSERT_NE(legend, nullptr);

    // The pixels the names may touch: the buildings and the legend cells,
    // a pixel more all round.
    const auto allowed = [&](const TDrawMode& mode) {
        QRegion region;
        const auto add = [&](const std::vector<TPosition2D>& corners) {
            region += DeviceBounds(mode, corners);
        };
        for (const CZuhe* office : offices) {
            const auto* building = dynamic_cast<const CRectangle*>(office->members.front().get());
            EXPECT_NE(building, nullptr);
            if (building)
                add({building->p1, building->p2, building->p3, building->p4});
        }
        for (int n = 0; n < 16; ++n) {
            const TPosition2D a = legend->CellOrigin(n);
            add({a, TPosition2D(a.x + legend->symbolWidth, a.y - legend->symbolHeight)});
        }
        return region;
    };

    fit->trigger();
    for (int step = 0; step <= 20; ++step) {
        if (step > 0)
            shrink->trigger();
        if (step % 4 != 0 && step != 12)
            continue;
        SCOPED_TRACE(testing::Message() << "zoom-out step " << step << ", zoom " << Window()->Zoom());
        Window()->RenderBackBuffer();
        const QImage named = Window()->BackBuffer().copy();
        // The same view with the name texts taken out of the blocks.
        std::vector<std::pair<CZuhe*, std::unique_ptr<CEntity>>> taken;
        for (CZuhe* office : offices) {
            auto& m = office->members;
            for (auto it = m.begin(); it != m.end();) {
                if (dynamic_cast<const CMText*>(it->get())) {
                    taken.emplace_back(office, std::move(*it));
                    it = m.erase(it);
                } else {
                    ++it;
                }
            }
        }
        ASSERT_EQ(taken.size(), 2u);
        Window()->RenderBackBuffer();
        const QImage bare = Window()->BackBuffer().copy();
        for (auto& [office, text] : taken)
            office->members.push_back(std::move(text));

        const QRegion room = allowed(Window()->ViewMode(DrawNormal));
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < named.height(); ++y)
            for (int x = 0; x < named.width(); ++x)
                if (named.pixel(x, y) != bare.pixel(x, y))
                    ++(room.contains(QPoint(x, y)) ? inside : outside);
        EXPECT_EQ(outside, 0) << inside << " name pixels inside";
        if (step == 0) {
            EXPECT_GT(inside, 0);
        }
    }
}

}  // namespace
#endif
