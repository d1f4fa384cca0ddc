#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "command/create_rect.h"
#include "entity/entity_factory.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "test_support.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/entities/tower_crane.h"

namespace {

// Sizes a damaged file can hold. Every operation must come back without
// fault, the record reads back as it was written, and where the values
// can be drawn at all, whatever is drawn lies inside the query extent.
const double kHostile[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, 1e-300, 0.0};

std::vector<std::unique_ptr<CEntity>> HostileRebars(double v)
{
    std::vector<std::unique_ptr<CEntity>> list;
    for (const int kind : {0, 1}) {
        auto bar = std::make_unique<CGangjin>(TPosition2D(-50, 0), TPosition2D(50, 10));
        bar->hookRadius = v;
        bar->hookKind = kind;
        list.push_back(std::move(bar));
    }
    auto ring = std::make_unique<CCircleGangjin>(TPosition2D(0, 0), TPosition2D(40, 0));
    ring->hookRadius = v;
    list.push_back(std::move(ring));
    auto ring2 = std::make_unique<CCircleGangjin>(TPosition2D(0, 0), TPosition2D(40, 0));
    ring2->hookAngle = v;
    list.push_back(std::move(ring2));
    const std::unique_ptr<CEntity> box = NormalisedRectangle({-40, -30}, {40, 30});
    const auto& corners = static_cast<const CRectangle&>(*box);
    for (int field = 0; field < 2; ++field) {
        auto rect = std::make_unique<CRectangleGangjin>(corners);
        (field == 0 ? rect->hookLength : rect->hookSetback) = v;
        list.push_back(std::move(rect));
    }
    for (int field = 0; field < 3; ++field) {
        for (const int side : {0, 1}) {
            auto l = std::make_unique<CLGangjin>(corners);
            l->side = side;
            (field == 0 ? l->verticalLegWidth : field == 1 ? l->horizontalLegHeight : l->hookRadius) = v;
            list.push_back(std::move(l));
        }
    }
    // The crane: its size unit, its jib tip, the sweep arc's point and the
    // dimension's arrowheads.
    list.push_back(std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(40, 0), v));
    list.push_back(std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(40.0, v), 1.0));
    auto crane = std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(40, 0), 1.0);
    crane->jibTip = TPosition2D(v, 0.0);
    list.push_back(std::move(crane));
    auto arc = std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(40, 0), 1.0);
    arc->sweepArc.onArc = TPosition2D(0.0, v);
    list.push_back(std::move(arc));
    auto arrows = std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(40, 0), 1.0);
    arrows->radiusDimension.arrowLength = v;
    arrows->radiusDimension.arrowAngle = v;
    list.push_back(std::move(arrows));
    return list;
}

QByteArray ListBytes(const CEntity& e)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, e);
    return out.Buffer();
}

// Written in a list and read back: the same class, every byte read, saved
// again the same bytes (NaN is never equal to itself, so bytes decide).
// Positions beyond the coordinate range are read as 0: then the record
// read settles, saved and read again it stays the same.
void ExpectRecordReadsBack(const CEntity& e, bool exact)
{
    const QByteArray bytes = ListBytes(e);
    platform::BinaryReader in(bytes);
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(typeid(*read), typeid(e));
    EXPECT_TRUE(in.AtEnd());
    const QByteArray again = ListBytes(*read);
    if (exact) {
        EXPECT_EQ(testsupport::HexBytes(again), testsupport::HexBytes(bytes));
        return;
    }
    EXPECT_EQ(again.size(), bytes.size());
    platform::BinaryReader second(again);
    const std::unique_ptr<CEntity> settled = ReadEntityWithType(second);
    ASSERT_NE(settled, nullptr);
    EXPECT_TRUE(second.AtEnd());
    EXPECT_EQ(testsupport::HexBytes(ListBytes(*settled)), testsupport::HexBytes(again));
}

TEST(RebarHostileValues, EveryOperationAnswers)
{
    for (const double v : kHostile) {
        SCOPED_TRACE(v);
        for (const auto& e : HostileRebars(v)) {
            SCOPED_TRACE(e->name.toStdString());
            for (const int kind : {DrawNormal, DrawXorHighlight, DrawDashed}) {
                platform::ImageCanvas canvas(200, 150);
                const TDrawMode mode = pixelprobes::PixelMode(&canvas, kind, 100, 75);
                e->Draw(mode);
                e->DrawGrips(mode);
            }
            platform::ImageCanvas canvas(200, 150);
            const TDrawMode mode = pixelprobes::PixelMode(&canvas, DrawNormal, 100, 75);
            // Whatever is drawn, the spatial index finds it.
            if (classchecks::Drawable(v)) {
                SCOPED_TRACE("as read");
                classchecks::ExpectInkInsideExtent(*e, mode, canvas);
            }
            // The crane's hostile values sit in its positions.
            const bool exact = classchecks::Drawable(v) || !dynamic_cast<const CTadiao*>(e.get());
            ExpectRecordReadsBack(*e, exact);
            TPosition2D grip;
            e->HitTest(mode, {0, 0}, PickAperture);
            e->HitTest(mode, {40, 0}, PickAperture);
            e->HitGrip(mode, {40, 30}, grip, PickAperture);
            e->IsInsideRect(TBox2D{-100, -100, 100, 100});
            TBox2D extent{};
            e->GetExtent(extent);
            e->GetQueryExtent();
            std::unique_ptr<CEntity> copy = e->Clone();
            copy->MoveGrip(mode, {-40, 30}, {-30, 20}, 1);
            copy->Mirror({0, 0}, {0, 1});
            copy->Scale({0, 0}, 2, 0.5);
            copy->Rotate({0, 0}, 1);
            if (classchecks::Drawable(v)) {
                SCOPED_TRACE("dragged and transformed");
                classchecks::ExpectInkInsideExtent(*copy, mode, canvas);
            }
            ExpectRecordReadsBack(*copy, exact);
        }
    }
}

}  // namespace
