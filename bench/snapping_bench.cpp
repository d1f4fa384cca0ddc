// Hit testing and snapping the pointer over the 100,000-entity mixed drawing
// (arcs and texts in 50 fonts among lines, polylines and rectangles) with
// the whole list tried, as happens where the index cannot narrow it: a
// pointer off everything. Baseline: the same list asked for each entity's
// query extent, the cheapest question every entity answers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_list.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"

namespace {

const std::vector<CEntity*>& MixedList()
{
    static const std::vector<CEntity*> list = [] {
        std::vector<CEntity*> l;
        for (const auto& e : MixedDrawing().Entities())
            l.push_back(e.get());
        return l;
    }();
    return list;
}

TDrawMode ScreenView(platform::Canvas* canvas)
{
    TDrawMode mode;
    mode.Init(canvas, DrawNormal, 1.0, 1.0, 960, 540, 0, 0);
    return mode;
}

const TPosition2D kOffEverything(-400.0, -300.0);

void BM_SnapToEntities_100kMixed_Miss(benchmark::State& state)
{
    platform::ImageCanvas canvas(1920, 1080);
    const TDrawMode mode = ScreenView(&canvas);
    const CLine rubber(kOffEverything + TPosition2D(-40.0, 13.0), kOffEverything);
    const std::vector<CEntity*>& list = MixedList();
    for (auto _ : state) {
        TPosition2D out;
        benchmark::DoNotOptimize(SnapToEntities(list, mode, rubber, out));
    }
}
BENCHMARK(BM_SnapToEntities_100kMixed_Miss)->Unit(benchmark::kMillisecond);

void BM_HitTest_100kMixed_Miss(benchmark::State& state)
{
    platform::ImageCanvas canvas(1920, 1080);
    const TDrawMode mode = ScreenView(&canvas);
    const std::vector<CEntity*>& list = MixedList();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnyHitTest(list, mode, kOffEverything, PickAperture));
}
BENCHMARK(BM_HitTest_100kMixed_Miss)->Unit(benchmark::kMillisecond);

// Baseline of both: every entity's query extent tested against the point.
void BM_HitTest_100kMixed_Miss_QueryExtentBaseline(benchmark::State& state)
{
    const std::vector<CEntity*>& list = MixedList();
    for (auto _ : state) {
        int inside = 0;
        for (const CEntity* e : list) {
            const TQueryExtent q = e->GetQueryExtent();
            inside += q.box.minX <= kOffEverything.x && kOffEverything.x <= q.box.maxX &&
                      q.box.minY <= kOffEverything.y && kOffEverything.y <= q.box.maxY;
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_HitTest_100kMixed_Miss_QueryExtentBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
