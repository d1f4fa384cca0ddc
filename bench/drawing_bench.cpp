// A drawing of 100,000 mixed entities: file record save and load, the undo
// deep copy, and the memory a loaded drawing takes per entity.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <memory>
#include <vector>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

QByteArray SavedBytes(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.TakeBuffer();
}

void BM_Drawing100k_SaveThenLoad(benchmark::State& state)
{
    const Tpmtgra& drawing = MixedDrawing();
    for (auto _ : state) {
        platform::BinaryReader in(SavedBytes(drawing));
        Tpmtgra loaded;
        loaded.ReadFileRecord(in);
        benchmark::DoNotOptimize(loaded.GetCount());
    }
}
BENCHMARK(BM_Drawing100k_SaveThenLoad)->Unit(benchmark::kMillisecond);

// The same bytes, one plain heap block per entity record written and read
// with memcpy.
void BM_Drawing100k_PlainRecordBaseline(benchmark::State& state)
{
    std::vector<QByteArray> records;
    for (const auto& e : MixedDrawing().Entities()) {
        platform::BinaryWriter one;
        WriteEntityWithType(one, *e);
        records.push_back(one.TakeBuffer());
    }
    qint64 total = 0;
    for (const QByteArray& r : records)
        total += r.size();
    for (auto _ : state) {
        std::vector<char> bytes(static_cast<size_t>(total));
        char* w = bytes.data();
        for (const QByteArray& r : records) {
            std::memcpy(w, r.constData(), size_t(r.size()));
            w += r.size();
        }
        std::vector<std::unique_ptr<char[]>> read;
        read.reserve(records.size());
        const char* p = bytes.data();
        for (const QByteArray& r : records) {
            auto block = std::make_unique<char[]>(size_t(r.size()));
            std::memcpy(block.get(), p, size_t(r.size()));
            p += r.size();
            read.push_back(std::move(block));
        }
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_Drawing100k_PlainRecordBaseline)->Unit(benchmark::kMillisecond);

void BM_Drawing100k_DeepCopy(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> copy = MixedDrawing().Clone();
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_Drawing100k_DeepCopy)->Unit(benchmark::kMillisecond);

void BM_Drawing100k_SaveToMemory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SavedBytes(MixedDrawing()).size());
}
BENCHMARK(BM_Drawing100k_SaveToMemory)->Unit(benchmark::kMillisecond);

// Heap bytes a loaded drawing holds, per entity; with `rendered` after one
// full view, which adds the remembered extents of arcs and texts.
void HeapPerEntity(benchmark::State& state, bool rendered)
{
    const QByteArray bytes = SavedBytes(MixedDrawing());
    platform::ImageCanvas canvas(1920, 1080);
    double perEntity = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        {
            platform::BinaryReader in(bytes);
            auto loaded = std::make_unique<Tpmtgra>();
            loaded->ReadFileRecord(in);
            if (rendered) {
                TDrawMode view;
                view.Init(&canvas, DrawNormal, 1.0, 1.0, 960, 540, 0.0, 0.0);
                loaded->Draw(view, false);
            }
            const size_t after = mallinfo2().uordblks;
            // The reader's copy of the file bytes is shared, not counted.
            perEntity = double(after - before) / kEntityCount;
        }
    }
    state.counters["heap_bytes_per_entity"] = perEntity;
}

void BM_Drawing100k_HeapPerEntity(benchmark::State& state)
{
    HeapPerEntity(state, false);
}
BENCHMARK(BM_Drawing100k_HeapPerEntity)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Drawing100k_HeapPerEntityAfterRender(benchmark::State& state)
{
    HeapPerEntity(state, true);
}
BENCHMARK(BM_Drawing100k_HeapPerEntityAfterRender)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
