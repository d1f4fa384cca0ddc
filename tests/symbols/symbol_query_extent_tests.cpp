// Query extents of the symbols stay near their ink wherever the records
// put the parts a symbol rebuilds for each draw: an extent stretched over
// the drawing makes the spatial index return the symbol for every query.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "entity/entity.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/t_junction.h"

namespace {

// A label whose stored rectangle lies far from the line, as one read from
// a record written after the mark was moved: only its origin and end
// corner are placed for each draw.
std::unique_ptr<CEntity> ElevationWithStaleLabelCorners()
{
    auto mark = std::make_unique<CBiaoGaoLine>(TPosition2D(-50.0, 10.0), TPosition2D(60.0, 10.0));
    mark->label.SetText(QStringLiteral("±0.000"));
    mark->label.SetCorners(TPosition2D(5000.0, 5000.0), TPosition2D(5100.0, 4990.0), TPosition2D(5000.0, 4990.0),
                           TPosition2D(5100.0, 5000.0));
    return mark;
}

const classchecks::TEntitySample kStaleLabel{"ElevationStaleLabelCorners", &ElevationWithStaleLabelCorners,
                                             {20.0, 10.0}, true, classchecks::TXorRestore::Highlight};

TEST(SymbolQueryExtent, ElevationLabelCornersLeftWhereTheRecordHadThem)
{
    const std::unique_ptr<CEntity> mark = ElevationWithStaleLabelCorners();
    const TQueryExtent q = mark->GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    // The line, its triangle and a label of a few characters.
    EXPECT_LT(q.box.maxX, 200.0);
    EXPECT_LT(q.box.maxY, 100.0);
    EXPECT_GT(q.box.minX, -100.0);
    EXPECT_GT(q.box.minY, -100.0);
    // And it still holds every pixel drawn, label included.
    classchecks::ExpectExtentHoldsInk(kStaleLabel);
    classchecks::ExpectHitAtInk(kStaleLabel);
}

// The roads remember their query extent: after any field it is made of
// changes, the answer must be that of a fresh copy of the changed road.
struct TRoadChange {
    std::string name;
    std::function<std::unique_ptr<CDBLineArc>()> make;
    std::function<void(CDBLineArc&)> change;
};

using Pts = std::vector<TPosition2D>;

std::unique_ptr<CDBLineArc> Road()
{
    return std::make_unique<CDBLineArc>(Pts{{0, 0}, {40, 0}, {40, 30}, {90, 40}}, 6.0);
}

std::unique_ptr<CDBLineArc> Cross()
{
    return std::make_unique<CDBCross>(Pts{{-50, 0}, {0, 50}, {0, 0}, {50, 0}, {0, -50}});
}

std::unique_ptr<CDBLineArc> Fork()
{
    return std::make_unique<CDBThreefork>(Pts{{-50, 0}, {50, 0}, {0, 0}, {0, -50}});
}

void ExpectFreshAnswer(const CDBLineArc& road)
{
    const TQueryExtent remembered = road.GetQueryExtent();
    const std::unique_ptr<CEntity> fresh = road.Clone();
    EXPECT_EQ(remembered, fresh->GetQueryExtent());
}

TEST(SymbolQueryExtent, RoadMemoMissesAfterEveryInputChanges)
{
    const TRoadChange changes[] = {
        {"vertex", &Road, [](CDBLineArc& r) { r.vertices[3].x += 25.0; }},
        {"width", &Road, [](CDBLineArc& r) { r.width = 20.0; }},
        {"closed", &Road, [](CDBLineArc& r) { r.closed = true; }},
        {"pen", &Road, [](CDBLineArc& r) { r.penWidth = 9; }},
        {"crossCorner", &Cross, [](CDBLineArc& r) { static_cast<CDBCross&>(r).cornerDistance = 150.0; }},
        {"crossArm", &Cross, [](CDBLineArc& r) { r.vertices[0].x = -200.0; }},
        {"forkCorner", &Fork, [](CDBLineArc& r) { static_cast<CDBCross&>(r).cornerDistance = 140.0; }},
        {"forkWidth", &Fork, [](CDBLineArc& r) { r.width = 30.0; }},
    };
    for (const TRoadChange& c : changes) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDBLineArc> road = c.make();
        const TQueryExtent before = road->GetQueryExtent();
        EXPECT_EQ(before, road->GetQueryExtent());  // asked again: the same
        c.change(*road);
        EXPECT_FALSE(road->GetQueryExtent() == before);
        ExpectFreshAnswer(*road);
    }
}

}  // namespace
