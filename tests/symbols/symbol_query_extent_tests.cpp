// Query extents of the symbols stay near their ink wherever the records
// put the parts a symbol rebuilds for each draw: an extent stretched over
// the drawing makes the spatial index return the symbol for every query.
#include <gtest/gtest.h>

#include <memory>

#include "class_checks.h"
#include "entity/entity.h"
#include "symbols/entities/elevation_line.h"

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

}  // namespace
