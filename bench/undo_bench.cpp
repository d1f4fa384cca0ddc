// Undo on a drawing of a million mixed entities and twenty 2-megapixel
// pictures: a push after a one-entity move, the check that finds nothing
// changed, undo and redo, beside a save to memory and a load from memory of
// the same drawing; and the memory a full ring holds beside the drawing's.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "document/undo_ring.h"
#include "entity/entity.h"
#include "platform/binary_file.h"

namespace {

QByteArray SavedBytes(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.TakeBuffer();
}

// Moves one entity in place, as the select tool does; a different one each
// step, never a picture.
void MoveOne(Tpmtgra& drawing, int step)
{
    const auto& list = drawing.Entities();
    std::size_t index = (std::size_t(step) * 99991u + 12345u) % list.size();
    while (list[index]->GetTypeId() == 20)
        index = (index + 1) % list.size();
    TDrawMode mode;
    list[index]->MoveGrip(mode, TPosition2D(0.0, 0.0), TPosition2D(0.5, 0.25), 2);
}

size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A working copy with a ring of eleven states (the first and ten moves),
// the position at the newest.
struct TUndoSetup {
    std::unique_ptr<Tpmtgra> drawing = LargeMixedDrawing().Clone();
    TUndoRing ring;
    int steps = 0;

    TUndoSetup()
    {
        ring.Push(*drawing);
        for (int i = 0; i < 10; ++i) {
            MoveOne(*drawing, steps++);
            ring.PushIfChanged(*drawing);
        }
    }
};

void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
}

void BM_Large_Baseline_SaveToMemory(benchmark::State& state)
{
    const Tpmtgra& drawing = LargeMixedDrawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(SavedBytes(drawing).size());
}
BENCHMARK(BM_Large_Baseline_SaveToMemory)->Apply(Configure);

void BM_Large_Baseline_LoadFromMemory(benchmark::State& state)
{
    const QByteArray bytes = SavedBytes(LargeMixedDrawing());
    for (auto _ : state) {
        auto loaded = std::make_unique<Tpmtgra>();
        platform::BinaryReader in(bytes);
        loaded->ReadFileRecord(in);
        benchmark::DoNotOptimize(loaded->GetCount());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Large_Baseline_LoadFromMemory)->Apply(Configure);

// The snapshot of the earlier design: a deep copy of the whole drawing.
void BM_Large_Baseline_DeepCopy(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> copy = LargeMixedDrawing().Clone();
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Large_Baseline_DeepCopy)->Apply(Configure);

void BM_Large_PushAfterOneMove(benchmark::State& state)
{
    TUndoSetup setup;
    for (auto _ : state) {
        state.PauseTiming();
        MoveOne(*setup.drawing, setup.steps++);
        state.ResumeTiming();
        if (!setup.ring.PushIfChanged(*setup.drawing))
            state.SkipWithError("the move was not seen");
    }
}
BENCHMARK(BM_Large_PushAfterOneMove)->Apply(Configure);

void BM_Large_NoChangeCheck(benchmark::State& state)
{
    TUndoSetup setup;
    for (auto _ : state) {
        if (setup.ring.PushIfChanged(*setup.drawing))
            state.SkipWithError("a change was seen where there was none");
    }
}
BENCHMARK(BM_Large_NoChangeCheck)->Apply(Configure);

void BM_Large_Undo(benchmark::State& state)
{
    TUndoSetup setup;
    for (auto _ : state) {
        if (!setup.ring.Undo(setup.drawing))
            state.SkipWithError("undo refused");
        state.PauseTiming();
        setup.ring.Redo(setup.drawing);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Large_Undo)->Apply(Configure);

void BM_Large_Redo(benchmark::State& state)
{
    TUndoSetup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.ring.Undo(setup.drawing);
        state.ResumeTiming();
        if (!setup.ring.Redo(setup.drawing))
            state.SkipWithError("redo refused");
    }
}
BENCHMARK(BM_Large_Redo)->Apply(Configure);

// Heap held by a loaded drawing beside the heap a full ring adds (ten
// one-entity moves); and whether every undo and redo gives back the exact
// bytes of its state.
void BM_Large_RingMemory(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> drawing;
        size_t start = 0;
        size_t withDrawing = 0;
        {
            // The file bytes are made before and freed after: not counted.
            const QByteArray bytes = SavedBytes(LargeMixedDrawing());
            start = HeapInUse();
            drawing = std::make_unique<Tpmtgra>();
            platform::BinaryReader in(bytes);
            drawing->ReadFileRecord(in);
            withDrawing = HeapInUse();
        }

        const size_t beforeRing = HeapInUse();
        TUndoRing ring;
        ring.Push(*drawing);
        for (int i = 0; i < 10; ++i) {
            MoveOne(*drawing, i);
            ring.PushIfChanged(*drawing);
        }
        const size_t withRing = HeapInUse();

        bool exact = true;
        for (int i = 0; i < 9; ++i) {
            ring.Undo(drawing);
            exact &= SavedBytes(*drawing) == ring.At(ring.Position()).FileBytes();
        }
        for (int i = 0; i < 9; ++i) {
            ring.Redo(drawing);
            exact &= SavedBytes(*drawing) == ring.At(ring.Position()).FileBytes();
        }
        const double drawingMb = double(withDrawing - start) / (1 << 20);
        const double ringMb = double(withRing - beforeRing) / (1 << 20);
        state.counters["drawing_MB"] = drawingMb;
        state.counters["ring_MB"] = ringMb;
        state.counters["ring_per_drawing"] = ringMb / drawingMb;
        state.counters["held_MB"] = double(ring.HeldBytes()) / (1 << 20);
        state.counters["snapshots"] = ring.Count();
        state.counters["file_MB"] = double(ring.At(0).FileBytes().size()) / (1 << 20);
        state.counters["exact_bytes"] = exact ? 1 : 0;
    }
}
BENCHMARK(BM_Large_RingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
