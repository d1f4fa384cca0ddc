// Fill regions of polygons as a filled polygon entity builds them on every
// paint: our row scan kept to the device beside Qt's own QRegion(QPolygon)
// on the same polygon, and a huge polygon only the bounded scan can take.
#include <benchmark/benchmark.h>

#include <QPolygon>
#include <QRegion>

#include <cmath>
#include <numbers>

#include "platform/device_range.h"

namespace {

const QRect kDevice(0, 0, 1920, 1080);

// A star of n points about (cx, cy): concave, self-intersecting under the
// winding rule when `step` is 2.
QPolygon Star(int n, double cx, double cy, double r, int step)
{
    QPolygon p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * (k * step % n) / n;
        const double radius = k % 2 ? r : r * 0.6;
        p << QPoint(int(cx + radius * std::cos(a)), int(cy + radius * std::sin(a)));
    }
    return p;
}

void BM_PolygonRegion_Bounded(benchmark::State& state)
{
    const QPolygon p = Star(int(state.range(0)), 900, 500, 400, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::PolygonRegion(p, Qt::WindingFill, kDevice));
}
BENCHMARK(BM_PolygonRegion_Bounded)->Arg(5)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PolygonRegion_QtBaseline(benchmark::State& state)
{
    const QPolygon p = Star(int(state.range(0)), 900, 500, 400, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(QRegion(p, Qt::WindingFill));
}
BENCHMARK(BM_PolygonRegion_QtBaseline)->Arg(5)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 4 x 10^8 rows: Qt answers an empty region here; the bounded scan covers
// the device's rows only. Baseline: BM_PolygonRegion_Bounded of the same
// star inside the device.
void BM_PolygonRegion_HugeBounded(benchmark::State& state)
{
    const QPolygon p = Star(int(state.range(0)), 900, 500, 2e8, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::PolygonRegion(p, Qt::WindingFill, kDevice));
}
BENCHMARK(BM_PolygonRegion_HugeBounded)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
