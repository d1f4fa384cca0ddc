// The shipped sample drawings, written by the build's own program into a
// fresh folder: each reads back, saves to the same bytes, holds the symbols
// it is meant to show, and keeps them on the sheet.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"

#ifdef SPE_MAKE_SAMPLES_PATH
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

}  // namespace
#endif
