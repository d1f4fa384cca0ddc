// Snapping the pointer over 10,000 mixed entities, as the line tool does on
// every mouse move.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/snapping.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"

namespace {

std::vector<std::unique_ptr<CEntity>> MixedEntities(int count)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> x(0.0, 500.0), y(0.0, 280.0), d(1.0, 12.0);
    std::vector<std::unique_ptr<CEntity>> list;
    for (int i = 0; i < count; ++i) {
        const TPosition2D a(x(random), y(random));
        const TPosition2D b(a.x + d(random), a.y + d(random));
        const TPosition2D c(a.x + d(random), a.y - d(random));
        switch (i % 6) {
        case 0: list.push_back(std::make_unique<CLine>(a, b)); break;
        case 1: list.push_back(std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, c})); break;
        case 2: list.push_back(std::make_unique<CCircle>(a, d(random))); break;
        case 3: list.push_back(std::make_unique<CArc>(a, c, b)); break;
        case 4: list.push_back(std::make_unique<CRectangle>(a, b)); break;
        default: list.push_back(std::make_unique<CPolygon>(std::vector<TPosition2D>{a, b, c})); break;
        }
    }
    return list;
}

void BM_SnapToEntities_10kMixed_Miss(benchmark::State& state)
{
    static const auto list = MixedEntities(10000);
    platform::ImageCanvas canvas(1920, 1080);
    TDrawMode mode;
    mode.Init(&canvas, 0, 1.0, 1.0, 0, 1080, 0, 0);
    // Outside every entity: grips, then every entity in turn, all tried.
    const CLine rubber(TPosition2D(-100.0, -100.0), TPosition2D(-50.0, -50.0));
    for (auto _ : state) {
        TPosition2D out;
        benchmark::DoNotOptimize(SnapToEntities(list, mode, rubber, out));
    }
}
BENCHMARK(BM_SnapToEntities_10kMixed_Miss)->Unit(benchmark::kMicrosecond);

}  // namespace
