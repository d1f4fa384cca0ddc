// A legend draws without bounds (its symbols and names are laid out from the
// drawing), but it is hit, grip-dragged and snapped on its rectangle only:
// picks and snaps away from the rectangle do not look at it, and the answers
// stay those of a scan of the whole list, also after it moves in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/drawing.h"
#include "drawing_lookup_support.h"
#include "entity/line.h"
#include "platform/canvas.h"
#include "symbols/entities/legend.h"

namespace {

TDrawMode View(platform::ImageCanvas& canvas)
{
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 200, 200, 0, 0);
    return mode;
}

}  // namespace

TEST(LegendHitExtent, PicksAwayFromTheRectangleLeaveItOutWithTheScansAnswers)
{
    platform::ImageCanvas canvas(400, 400);
    const TDrawMode view = View(canvas);
    Tpmtgra indexed, scanned;
    scanned.SetSpatialIndexEnabled(false);
    for (Tpmtgra* d : {&indexed, &scanned}) {
        d->AddEntity(std::make_unique<CLine>(TPosition2D(-40, -40), TPosition2D(-10, -20)));
        d->AddEntity(std::make_unique<CTuli>(TPosition2D(0, 0), TPosition2D(30, -20)));
        d->AddEntity(std::make_unique<CLine>(TPosition2D(35, 5), TPosition2D(60, 30)));
    }
    auto* legend = static_cast<CTuli*>(indexed.Entities()[1].get());
    auto* scannedLegend = static_cast<CTuli*>(scanned.Entities()[1].get());

    const auto sameAnswers = [&](const char* when) {
        SCOPED_TRACE(when);
        for (double x = -50; x <= 70; x += 2.5) {
            for (double y = -45; y <= 35; y += 2.5) {
                const TPosition2D p(x, y);
                const CEntity* a = indexed.FindEntityAt(view, p);
                const CEntity* b = scanned.FindEntityAt(view, p);
                ASSERT_EQ(PositionOf(indexed, a), PositionOf(scanned, b)) << x << " " << y;
            }
        }
    };
    sameAnswers("as made");
    // Far from the rectangle the legend is no candidate of a pick or snap,
    // yet a drawing query still takes it.
    EXPECT_FALSE(Holds(indexed.EntitiesNear(view, TPosition2D(-40, -40), PickAperture), legend));
    EXPECT_TRUE(Holds(indexed.EntitiesNear(view, TPosition2D(30, -10), PickAperture), legend));
    EXPECT_TRUE(Holds(indexed.EntitiesNear(TBox2D{-41, -41, -39, -39}), legend));

    // Moved in place: the next refresh files its new rectangle.
    for (CTuli* l : {legend, scannedLegend}) {
        l->Scale(TPosition2D(0, 0), 2.0, 2.0);
        l->Mirror(TPosition2D(-5, 0), TPosition2D(-5, 10));
    }
    indexed.RefreshIndex();
    sameAnswers("moved");
    EXPECT_TRUE(Holds(indexed.EntitiesNear(view, legend->p1, PickAperture), legend));
}
