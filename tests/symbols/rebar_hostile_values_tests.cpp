#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "command/create_rect.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/rectangular_stirrup.h"

namespace {

// Sizes a damaged file can hold. Every operation must come back without
// fault, and whatever is drawn stays on the canvas.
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
    return list;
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
            platform::BinaryWriter out;
            copy->Save(out);
            EXPECT_GT(out.Buffer().size(), 0);
        }
    }
}

}  // namespace
