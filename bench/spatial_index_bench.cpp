// One mouse move of the select tool (hover) and of the line tools
// (key-point snapping) over the mixed drawing, with the spatial index and
// with the scan of the whole list it replaces; refreshing the index after a
// change of one entity beside building it anew; building it after a load
// beside the load; and a view of 1% of the drawing, culled through the index
// beside the scan.
//
// 10^5 entities run by default. The 10^6-entity set takes a minute to set
// up and about 1.5 GB; run it with
//   SPE_BENCH_MILLION=1 ./bench/spe_bench --benchmark_filter=Index
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Tpmtgra& Drawing(int count)
{
    static std::map<int, std::unique_ptr<Tpmtgra>> drawings;
    auto& d = drawings[count];
    if (!d)
        d = BuildMixedDrawing(count);
    return *d;
}

TDrawMode View(platform::Canvas& canvas, double scale)
{
    TDrawMode view;
    view.Init(&canvas, DrawNormal, scale, 1.0, kWidth / 2, kHeight / 2, 0.0, 0.0);
    return view;
}

enum class Spot { Off, DenseHit, DenseMiss };

// Off everything: beyond the populated area. Dense hit: on a line amid the
// rest. Dense miss: amid the rest, with many entities near but none within
// the aperture (a scan then tries every entity); at the zoom of the whole
// drawing the outlines leave no such gap, so that view is zoomed in 20
// times.
double ZoomAt(Spot spot)
{
    return spot == Spot::DenseMiss ? 0.05 : 1.0;
}

TPosition2D Pointer(int count, Spot spot, const TDrawMode& view)
{
    if (spot == Spot::Off)
        return TPosition2D(-2.0 * MixedDrawingHalfWidth(count), 0.0);
    Tpmtgra& d = Drawing(count);
    if (spot == Spot::DenseHit)
        return d.Entities()[(count / 12) * 6]->GetStartPoint() + TPosition2D(0.3, 0.0);
    static std::map<int, TPosition2D> found;
    if (auto it = found.find(count); it != found.end())
        return it->second;
    TPosition2D best(-2.0 * MixedDrawingHalfWidth(count), 0.0);
    std::size_t most = 0;
    for (double x = -10.0; x <= 10.0; x += 0.1) {
        for (double y = -10.0; y <= 10.0; y += 0.1) {
            const TPosition2D p(x, y);
            const CLine rubber(p + TPosition2D(-40.0, 13.0), p);
            TPosition2D out;
            const TEntityList near = d.EntitiesNear(view, p, PickAperture);
            if (near.size() > most && !d.FindEntityAt(view, p) && !SnapToEntities(near, view, rubber, out)) {
                most = near.size();
                best = p;
            }
        }
    }
    return found[count] = best;
}

void UseIndex(Tpmtgra& d, bool indexed, const TDrawMode& view)
{
    d.SetSpatialIndexEnabled(indexed);
    // Built outside the timing.
    d.FindEntityAt(view, TPosition2D());
}

void Hover(benchmark::State& state, int count, bool indexed, Spot spot)
{
    Tpmtgra& d = Drawing(count);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode view = View(canvas, ZoomAt(spot));
    UseIndex(d, true, view);
    const TPosition2D at = Pointer(count, spot, view);
    UseIndex(d, false, view);
    TPosition2D scanned = at;
    d.UpdateHoverCursor(view, scanned);
    const CEntity* expected = d.HotEntity();
    UseIndex(d, indexed, view);
    for (auto _ : state) {
        TPosition2D p = at;
        d.UpdateHoverCursor(view, p);
        benchmark::DoNotOptimize(p);
    }
    if (d.HotEntity() != expected)
        state.SkipWithError("the index and the scan hover over different entities");
    state.counters["hit"] = d.HotEntity() ? 1 : 0;
    state.counters["candidates"] = double(d.EntitiesNear(view, at, PickAperture).size());
    UseIndex(d, true, view);
}

void Snap(benchmark::State& state, int count, bool indexed, Spot spot)
{
    Tpmtgra& d = Drawing(count);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode view = View(canvas, ZoomAt(spot));
    UseIndex(d, true, view);
    const TPosition2D at = Pointer(count, spot, view);
    const CLine rubber(at + TPosition2D(-40.0, 13.0), at);
    TPosition2D expected(-1, -1);
    const bool expectedHit = SnapToEntities(d.Entities(), view, rubber, expected);
    UseIndex(d, true, view);
    TPosition2D out(-1, -1);
    bool hit = false;
    for (auto _ : state) {
        out = TPosition2D(-1, -1);
        hit = indexed ? SnapToEntities(d.EntitiesNear(view, at, PickAperture), view, rubber, out)
                      : SnapToEntities(d.Entities(), view, rubber, out);
        benchmark::DoNotOptimize(out);
    }
    if (hit != expectedHit || !(out.x == expected.x && out.y == expected.y))
        state.SkipWithError("the index and the scan snap to different points");
    state.counters["hit"] = hit ? 1 : 0;
    state.counters["candidates"] = double(d.EntitiesNear(view, at, PickAperture).size());
}

// One line moved back and forth in place, then the refresh the window calls.
void RefreshOne(benchmark::State& state, int count)
{
    Tpmtgra& d = Drawing(count);
    platform::ImageCanvas canvas(kWidth, kHeight);
    UseIndex(d, true, View(canvas, 1.0));
    d.RefreshIndex();
    CEntity& line = *d.Entities()[(count / 12) * 6];
    double step = 5.0;
    for (auto _ : state) {
        line.MoveGrip(TDrawMode(), TPosition2D(), TPosition2D(step, 0.0), 2);
        step = -step;
        d.RefreshIndex();
    }
}

// Baseline of the refresh: the index built anew from every entity.
void Rebuild(benchmark::State& state, int count)
{
    Tpmtgra& d = Drawing(count);
    for (auto _ : state) {
        state.PauseTiming();
        d.SetSpatialIndexEnabled(false);
        d.SetSpatialIndexEnabled(true);
        state.ResumeTiming();
        d.RefreshIndex();
    }
}

const QByteArray& FileBytes(int count)
{
    static std::map<int, QByteArray> bytes;
    QByteArray& b = bytes[count];
    if (b.isEmpty()) {
        platform::BinaryWriter out;
        Drawing(count).WriteFileRecord(out);
        b = out.TakeBuffer();
    }
    return b;
}

// Reading the file (the baseline) or, after it, the first refresh that
// builds the index.
void AfterLoad(benchmark::State& state, int count, bool build)
{
    const QByteArray& bytes = FileBytes(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Tpmtgra>();
        if (build) {
            platform::BinaryReader in(bytes);
            d->ReadFileRecord(in);
        }
        state.ResumeTiming();
        if (build) {
            d->RefreshIndex();
        } else {
            platform::BinaryReader in(bytes);
            d->ReadFileRecord(in);
        }
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

// A view of a tenth of the drawing's width and height: 1% of it.
enum class Road { AsIndexed, TakeInChanges, Scan };

void SmallView(benchmark::State& state, int count, Road road)
{
    Tpmtgra& d = Drawing(count);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const double width = 0.2 * MixedDrawingHalfWidth(count);
    const double scale = width / kWidth * 96.0 / 25.4;
    d.SetSpatialIndexEnabled(road != Road::Scan);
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
        d.Draw(view, false, road == Road::AsIndexed ? TViewRefresh::AsIndexed : TViewRefresh::TakeInChanges);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
    d.SetSpatialIndexEnabled(true);
}

void Register(int count)
{
    const std::string n = count >= 1000000 ? "1M" : "100k";
    const bool huge = count >= 1000000;
    auto fast = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    auto slow = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(huge ? 1 : 5)->Repetitions(huge ? 3 : 5)->ReportAggregatesOnly(true);
    };
    for (const Spot spot : {Spot::Off, Spot::DenseHit, Spot::DenseMiss}) {
        const std::string where = spot == Spot::Off ? "Off" : spot == Spot::DenseHit ? "DenseHit" : "DenseMiss";
        fast(benchmark::RegisterBenchmark(("BM_IndexHover_" + n + "_" + where).c_str(),
                                          [=](benchmark::State& s) { Hover(s, count, true, spot); }));
        slow(benchmark::RegisterBenchmark(("BM_IndexHover_" + n + "_" + where + "_ScanBaseline").c_str(),
                                          [=](benchmark::State& s) { Hover(s, count, false, spot); }));
        fast(benchmark::RegisterBenchmark(("BM_IndexSnap_" + n + "_" + where).c_str(),
                                          [=](benchmark::State& s) { Snap(s, count, true, spot); }));
        slow(benchmark::RegisterBenchmark(("BM_IndexSnap_" + n + "_" + where + "_ScanBaseline").c_str(),
                                          [=](benchmark::State& s) { Snap(s, count, false, spot); }));
    }
    slow(benchmark::RegisterBenchmark(("BM_IndexRefreshOneChange_" + n).c_str(),
                                      [=](benchmark::State& s) { RefreshOne(s, count); }));
    slow(benchmark::RegisterBenchmark(("BM_IndexRefreshOneChange_" + n + "_RebuildBaseline").c_str(),
                                      [=](benchmark::State& s) { Rebuild(s, count); }));
    slow(benchmark::RegisterBenchmark(("BM_IndexBuildAfterLoad_" + n).c_str(),
                                      [=](benchmark::State& s) { AfterLoad(s, count, true); }));
    slow(benchmark::RegisterBenchmark(("BM_IndexBuildAfterLoad_" + n + "_LoadBaseline").c_str(),
                                      [=](benchmark::State& s) { AfterLoad(s, count, false); }));
    slow(benchmark::RegisterBenchmark(("BM_IndexView1Percent_" + n + "_AsIndexed").c_str(),
                                      [=](benchmark::State& s) { SmallView(s, count, Road::AsIndexed); }));
    slow(benchmark::RegisterBenchmark(("BM_IndexView1Percent_" + n + "_TakeInChanges").c_str(),
                                      [=](benchmark::State& s) { SmallView(s, count, Road::TakeInChanges); }));
    slow(benchmark::RegisterBenchmark(("BM_IndexView1Percent_" + n + "_ScanBaseline").c_str(),
                                      [=](benchmark::State& s) { SmallView(s, count, Road::Scan); }));
}

const bool registered = [] {
    Register(100000);
    if (const char* huge = std::getenv("SPE_BENCH_MILLION"); huge && *huge && *huge != '0')
        Register(1000000);
    return true;
}();

}  // namespace
