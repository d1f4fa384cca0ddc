// The symbol entities on a 100,000-entity drawing (every symbol class, at
// the density of the mixed drawing) beside the same roads on the mixed
// drawing of primitives of the same count, which is the baseline: a full
// view, a zoomed view culled through the spatial index, picks and snaps at
// random points through the index, a save to memory, a load, and a deep
// copy. Run side by side with
//   ./bench/spe_bench --benchmark_filter=BM_Symbols --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr int kCount = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPoints = 1000;

enum class Which { Symbols, Mixed };

Tpmtgra& Drawing(Which which)
{
    static std::map<Which, std::unique_ptr<Tpmtgra>> drawings;
    auto& d = drawings[which];
    if (!d)
        d = which == Which::Symbols ? BuildSymbolDrawing(kCount) : BuildMixedDrawing(kCount);
    return *d;
}

const QByteArray& FileBytes(Which which)
{
    static std::map<Which, QByteArray> bytes;
    QByteArray& b = bytes[which];
    if (b.isEmpty()) {
        platform::BinaryWriter out;
        Drawing(which).WriteFileRecord(out);
        b = out.TakeBuffer();
    }
    return b;
}

TDrawMode View(platform::Canvas& canvas, double scale)
{
    TDrawMode view;
    view.Init(&canvas, DrawNormal, scale, 1.0, kWidth / 2, kHeight / 2, 0.0, 0.0);
    return view;
}

// The same points for both drawings, over the populated area.
const std::vector<TPosition2D>& RandomPoints()
{
    static const std::vector<TPosition2D> points = [] {
        std::mt19937 random(77);
        const double hw = MixedDrawingHalfWidth(kCount);
        std::uniform_real_distribution<double> x(-hw, hw), y(-hw * 100.0 / 140.0, hw * 100.0 / 140.0);
        std::vector<TPosition2D> p;
        for (int i = 0; i < kPoints; ++i)
            p.emplace_back(x(random), y(random));
        return p;
    }();
    return points;
}

void Render(benchmark::State& state, Which which, double scale)
{
    const Tpmtgra& d = Drawing(which);
    platform::ImageCanvas canvas(kWidth, kHeight);
    {
        TDrawMode warm = View(canvas, scale);
        d.Draw(warm, false);
    }
    platform::Brush white;
    white.color = platform::kWhite;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.FillRect(QRect(0, 0, kWidth, kHeight), white);
        TDrawMode view = View(canvas, scale);
        state.ResumeTiming();
        d.Draw(view, false);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}

// A tenth of the populated width: 1% of the drawing.
double ZoomScale()
{
    const double width = 0.2 * MixedDrawingHalfWidth(kCount);
    return width / kWidth * 96.0 / 25.4;
}

// kPoints picks per iteration; the whole-drawing view.
void Pick(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode view = View(canvas, 1.0);
    d.FindEntityAt(view, TPosition2D());  // the index is built outside the timing
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const TPosition2D& p : RandomPoints())
            hits += d.FindEntityAt(view, p) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// kPoints snaps of a line tool's rubber line per iteration, candidates
// from the index.
void Snap(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode view = View(canvas, 1.0);
    d.FindEntityAt(view, TPosition2D());
    int hits = 0;
    double candidates = 0;
    for (auto _ : state) {
        hits = 0;
        candidates = 0;
        for (const TPosition2D& p : RandomPoints()) {
            const CLine rubber(p + TPosition2D(-40.0, 13.0), p);
            TPosition2D out;
            const TEntityList near = d.EntitiesNear(view, p, PickAperture);
            candidates += double(near.size());
            hits += SnapToEntities(near, view, rubber, out);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.counters["candidates_per_point"] = candidates / kPoints;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void Save(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    for (auto _ : state) {
        platform::BinaryWriter out;
        d.WriteFileRecord(out);
        benchmark::DoNotOptimize(out.Buffer().size());
    }
    state.counters["file_bytes"] = double(FileBytes(which).size());
}

void Load(benchmark::State& state, Which which)
{
    const QByteArray& bytes = FileBytes(which);
    for (auto _ : state) {
        platform::BinaryReader in(bytes);
        auto d = std::make_unique<Tpmtgra>();
        d->ReadFileRecord(in);
        benchmark::DoNotOptimize(d->GetCount());
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

void DeepCopy(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> copy = d.Clone();
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

const bool registered = [] {
    struct Road {
        const char* name;
        void (*run)(benchmark::State&, Which);
    };
    const Road roads[] = {
        {"FullView", [](benchmark::State& s, Which w) { Render(s, w, 1.0); }},
        {"ZoomedView", [](benchmark::State& s, Which w) { Render(s, w, ZoomScale()); }},
        {"Pick1000", &Pick},
        {"Snap1000", &Snap},
        {"SaveToMemory", &Save},
        {"Load", &Load},
        {"DeepCopy", &DeepCopy},
    };
    for (const Road& road : roads) {
        for (const Which which : {Which::Symbols, Which::Mixed}) {
            const std::string name = std::string("BM_Symbols100k_") + road.name +
                                     (which == Which::Symbols ? "/Symbols" : "/MixedBaseline");
            const auto run = road.run;
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { run(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
