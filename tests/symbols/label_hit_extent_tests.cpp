// Marks whose labels are drawn but never hit (dimension, elevation mark,
// lettered line, crane) are taken by picks and snaps on their lines alone,
// while the view still draws their labels: the answers stay a scan's, near
// and far out (where a label reaches many pixels past its box), also after
// the mark turns in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "drawing_lookup_support.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "platform/canvas.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/entities/tower_crane.h"

namespace {

using Points = std::vector<TPosition2D>;

struct MarkCase {
    std::string name;
    std::function<std::unique_ptr<CEntity>()> make;
};

std::vector<MarkCase> Marks()
{
    return {
        {"Dimension",
         [] { return std::make_unique<CArrowLine>(TPosition2D(0, 0), TPosition2D(40, 0), TPosition2D(20, 12), DimensionAligned); }},
        {"ElevationMark",
         [] {
             auto mark = std::make_unique<CBiaoGaoLine>(TPosition2D(0, 0), TPosition2D(40, 0));
             mark->SetText(QStringLiteral("+12.500"));
             return mark;
         }},
        {"LetteredLine",
         [] {
             auto line = std::make_unique<CZBreakLine>(Points{{0, 0}, {40, 0}, {40, 20}});
             line->SetText(QStringLiteral("WATER"));
             line->labelSpacing = 20;
             return line;
         }},
        {"Crane", [] { return std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(40, 0), 0.7); }},
    };
}

class LabelHitExtent : public testing::TestWithParam<MarkCase> {};

}  // namespace

TEST_P(LabelHitExtent, PicksAndSnapsGiveTheScansAnswersAndSkipTheLabel)
{
    platform::ImageCanvas canvas(400, 400);
    Tpmtgra indexed, scanned;
    scanned.SetSpatialIndexEnabled(false);
    for (Tpmtgra* d : {&indexed, &scanned}) {
        d->AddEntity(std::make_unique<CLine>(TPosition2D(-30, -25), TPosition2D(-5, 30)));
        d->AddEntity(GetParam().make());
        d->AddEntity(std::make_unique<CLine>(TPosition2D(10, -20), TPosition2D(55, 35)));
        // Far apart, so that no pick far out takes in the whole drawing.
        d->AddEntity(std::make_unique<CLine>(TPosition2D(-90000, -90000), TPosition2D(-89990, -89990)));
        d->AddEntity(std::make_unique<CLine>(TPosition2D(90000, 90000), TPosition2D(89990, 89990)));
    }
    CEntity* mark = indexed.Entities()[1].get();
    CEntity* scannedMark = scanned.Entities()[1].get();

    // Near (the label at its size) and far out (the label at a fixed
    // pixel size, reaching far past its box).
    for (const double scale : {1.0, 0.02}) {
        TDrawMode view;
        view.Init(&canvas, DrawNormal, scale, 1.0, 200, 200, 0, 0);
        mark->NoteExtentDrawingScale(view.drawingScale);
        const TQueryExtent drawn = mark->GetQueryExtent();
        ASSERT_TRUE(drawn.bounded);
        const double reach = view.PickReach(PickAperture) + drawn.PixelsAt(view.PixelSize()) * view.PixelSize();
        const TBox2D area{drawn.box.minX - reach, drawn.box.minY - reach, drawn.box.maxX + reach,
                          drawn.box.maxY + reach};
        const double step = std::max(area.maxX - area.minX, area.maxY - area.minY) / 60;
        int skipped = 0;
        const auto sameAnswers = [&](const char* when) {
            SCOPED_TRACE(std::string(when) + " at scale " + std::to_string(scale));
            for (double x = area.minX; x <= area.maxX; x += step) {
                for (double y = area.minY; y <= area.maxY; y += step) {
                    const TPosition2D p(x, y);
                    ASSERT_EQ(PositionOf(indexed, indexed.FindEntityAt(view, p)),
                              PositionOf(scanned, scanned.FindEntityAt(view, p)))
                        << x << " " << y;
                    const CLine rubber(p + TPosition2D(-7, 3), p);
                    TPosition2D a, b;
                    const TEntityList near = indexed.EntitiesNear(view, p, PickAperture);
                    const bool snappedA = SnapToEntities(near, view, rubber, a);
                    const bool snappedB = SnapToEntities(scanned.Entities(), view, rubber, b);
                    ASSERT_EQ(snappedA, snappedB) << x << " " << y;
                    if (snappedA) {
                        ASSERT_TRUE(a.x == b.x && a.y == b.y) << x << " " << y;
                    }
                    if (!Holds(near, mark) && Holds(indexed.EntitiesNear(TBox2D{x, y, x, y}), mark))
                        ++skipped;
                }
            }
        };
        sameAnswers("as made");
        // Somewhere over the label the view still draws the mark while
        // picks and snaps pass it by (far out the pick's own reach covers
        // a label of the default font).
        if (scale == 1.0) {
            EXPECT_GT(skipped, 0);
        }

        // Turned in place: the next refresh files both boxes anew.
        for (CEntity* e : {mark, scannedMark})
            e->Rotate(TPosition2D(10, 4), 0.6);
        indexed.RefreshIndex();
        sameAnswers("turned");
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, LabelHitExtent, testing::ValuesIn(Marks()),
                         [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });
