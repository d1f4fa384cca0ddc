// Pattern fills of 1,000 polygons with the tile cache on and off, and a
// group of 10,000 members, the object a pattern tile is drawn through.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "entity/circle.h"
#include "entity/custom_brush.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"

namespace {

// 1080 repeats the height of the canvases both callers create, so a change of canvas size has to
// be made here too.
TDrawMode ScreenMode(platform::Canvas* canvas)
{
    TDrawMode mode;
    mode.Init(canvas, 0, 1.0, 1.0, 0, 1080, 0, 0);
    return mode;
}

// A brick-like 8 x 4 mm tile: outline, a cross and a circle.
std::unique_ptr<TKvCusBrush> PatternBrush()
{
    std::vector<std::unique_ptr<CEntity>> pattern;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        pattern.push_back(std::make_unique<CLine>(TPosition2D(x1, y1), TPosition2D(x2, y2)));
    };
    line(0.0, 4.0, 0.0, 0.0);
    line(0.0, 4.0, 8.0, 4.0);
    line(8.0, 4.0, 8.0, 0.0);
    line(0.0, 0.0, 8.0, 0.0);
    // This short line splits the upper half of the tile at x = 4, while the lower half stays
    // whole. The circle below spans 1.2 to 2.8 by 0.2 to 1.8 and so touches no line.
    line(4.0, 4.0, 4.0, 2.0);
    line(0.0, 2.0, 8.0, 2.0);
    pattern.push_back(std::make_unique<CCircle>(TPosition2D(2.0, 1.0), 0.8));
    return std::make_unique<TKvCusBrush>(TOwnedEntitySpan(pattern));
}

// 1,000 quadrilaterals of 10 to 40 mm spread over 500 x 280 mm (the whole
// 1920 x 1080 canvas at 96 dpi), each carrying its own copy of one pattern.
const std::vector<std::unique_ptr<CPolygon>>& PatternShapes()
{
    static const auto shapes = [] {
        std::mt19937 random(2024);
        // Corners stop 40 mm short of the 500 x 280 mm area, the largest side a shape can have, so
        // no shape reaches beyond it.
        std::uniform_real_distribution<double> x(0.0, 460.0), y(0.0, 240.0), size(10.0, 40.0);
        const auto brush = PatternBrush();
        std::vector<std::unique_ptr<CPolygon>> list;
        for (int i = 0; i < 1000; ++i) {
            const TPosition2D a(x(random), y(random));
            const double w = size(random);
            const double h = size(random);
            auto shape = std::make_unique<CPolygon>(std::vector<TPosition2D>{
                a, TPosition2D(a.x + w, a.y), TPosition2D(a.x + w, a.y + h), TPosition2D(a.x, a.y + h)});
            shape->brushStyle = kBrushStyleClear;
            shape->brushColor = 0x404040;
            // The brush is destroyed when this lambda returns while the shapes live on, so each
            // shape depends on having its own copy.
            shape->SetCustomBrush(brush.get());
            list.push_back(std::move(shape));
        }
        return list;
    }();
    return shapes;
}

// The cache switch is shared by the whole process. Each run sets it and empties the cache, so it
// never starts with tiles left by an earlier run, and switches the cache on again at the end for
// whatever benchmark follows.
void FillShapes(benchmark::State& state, bool cached)
{
    platform::ImageCanvas canvas(1920, 1080);
    const TDrawMode mode = ScreenMode(&canvas);
    TKvCusBrush::SetTileCacheEnabled(cached);
    TKvCusBrush::ClearTileCache();
    for (auto _ : state) {
        for (const auto& shape : PatternShapes())
            shape->Draw(mode);
    }
    TKvCusBrush::SetTileCacheEnabled(true);
}

// Both variants draw the same static shapes in the same order, so their times differ only by the
// cache setting.
void BM_FillShapes_1k_CustomBrush_TileCacheOn(benchmark::State& state)
{
    FillShapes(state, true);
}
BENCHMARK(BM_FillShapes_1k_CustomBrush_TileCacheOn)->Unit(benchmark::kMillisecond);

void BM_FillShapes_1k_CustomBrush_TileCacheOff(benchmark::State& state)
{
    FillShapes(state, false);
}
BENCHMARK(BM_FillShapes_1k_CustomBrush_TileCacheOff)->Unit(benchmark::kMillisecond);

// 5,000 lines and 5,000 circles over the canvas, in one group.
const CZuhe& LargeGroup()
{
    static const auto group = [] {
        std::mt19937 random(4242);
        std::uniform_real_distribution<double> x(0.0, 500.0), y(0.0, 280.0), r(0.5, 10.0);
        std::vector<std::unique_ptr<CEntity>> members;
        members.reserve(10000);
        for (int i = 0; i < 5000; ++i) {
            const TPosition2D a(x(random), y(random));
            // Dividing by 20 keeps the lines short: at most 25 mm across and 14 mm up from a.
            members.push_back(std::make_unique<CLine>(a, TPosition2D(a.x + x(random) / 20, a.y + y(random) / 20)));
            members.push_back(std::make_unique<CCircle>(TPosition2D(x(random), y(random)), r(random)));
        }
        return std::make_unique<CZuhe>(TOwnedEntitySpan(members));
    }();
    return *group;
}

// Baseline: BM_DrawLines_RawQPainterBaseline (entity_bench.cpp), raw
// QPainter lines, per member.
void BM_DrawGroup_10kLinesAndCircles(benchmark::State& state)
{
    platform::ImageCanvas canvas(1920, 1080);
    const TDrawMode mode = ScreenMode(&canvas);
    // Fetched before the loop, so building the 10,000 members is not timed.
    const CZuhe& group = LargeGroup();
    // One pass draws all members, so 1 ms per pass means 100 ns per member, the figure to hold
    // against the baseline.
    for (auto _ : state)
        group.Draw(mode);
}
BENCHMARK(BM_DrawGroup_10kLinesAndCircles)->Unit(benchmark::kMillisecond);

}  // namespace
