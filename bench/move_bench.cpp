// The select tool: one hover move over the mixed drawing (beside a plain
// scan of every entity), moving 10^4 selected entities (beside their bare
// MoveGrip calls) and the linear array of 100 copies of 1,000 entities
// (beside cloning as many entities into a plain list).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "benchmark_drawings.h"
#include "command/move.h"
#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"

namespace {

// Times the select tool's hover, move and array copy, each beside a baseline that does the bare
// work by hand. The hover benchmarks share one mixed drawing and ask at the same two spots, an
// empty one and a crowded one, through the tool and through a linear scan. The move and copy
// benchmarks change their drawing, so they build their own with SelectedDrawing. The copy also
// needs a ScriptedHost installed to answer its question without a dialog.
struct View {
    platform::ImageCanvas canvas{1920, 1080};
    TDrawMode mode;
    // The mode is given the address of this View's own canvas, so a View should stay where it was
    // built and not be copied. 960 and 540 are half the canvas size.
    View() { mode.Init(&canvas, DrawXorHighlight, 1.0, 1.0, 960, 540, 0, 0); }
};

// The hover answer as the drawing gave it before it had an index: every
// entity's own test in list order.
CEntity* ScanForEntityAt(const Tpmtgra& drawing, const TDrawMode& mode, const TPosition2D& point)
{
    for (const auto& e : drawing.Entities()) {
        // The layer is looked up only after a hit. An entity that is hit on a layer that isn't
        // editable is passed over, and the scan goes on to the next one.
        if (e->HitTest(mode, point, PickAperture) && drawing.GetEntityLayerState(e.get()) == LayerEditable)
            return e.get();
    }
    return nullptr;
}

// A point of the drawing's area that no entity answers, else one far off.
TPosition2D MissPoint(const Tpmtgra& drawing, const TDrawMode& mode)
{
    // Tries a grid with steps of 2, at most 151 x 111 = 16,761 points, and takes the first free
    // one. Each try can scan the whole drawing, so callers do this before their timed loop.
    for (double x = -150.0; x <= 150.0; x += 2.0) {
        for (double y = -110.0; y <= 110.0; y += 2.0) {
            if (!ScanForEntityAt(drawing, mode, TPosition2D(x, y)))
                return TPosition2D(x, y);
        }
    }
    return TPosition2D(1000.0, 1000.0);
}

// The centre of the drawing, where every kind of entity crowds.
const TPosition2D kDenseSpot(0.0, 0.0);

// The drawing is shared by all hover benchmarks, so callers must not add, move or remove entities
// through this reference.
Tpmtgra& HoverDrawing()
{
    // Hover only changes the hot entity and the cursor it reports.
    return const_cast<Tpmtgra&>(MixedDrawing());
}

void BM_MoveHover_Miss(benchmark::State& state)
{
    View view;
    Tpmtgra& drawing = HoverDrawing();
    const TPosition2D miss = MissPoint(drawing, view.mode);
    // One tool serves all passes, so after the first pass this times a repeated hover at an
    // unchanged point.
    CMove tool;
    for (auto _ : state) {
        // Set afresh each pass, so every move starts from the same point whatever the call does
        // with its argument.
        TPosition2D p = miss;
        tool.MouseMove(view.mode, &drawing, 0, p);
    }
    // Reported beside the time, since the cost of the linear scan grows with this number.
    state.counters["entities"] = drawing.GetCount();
}
BENCHMARK(BM_MoveHover_Miss)->Unit(benchmark::kMicrosecond);

// The worst case for the scan: with no answer to stop at, it tests every entity on each pass.
void BM_MoveHover_Miss_LinearScan(benchmark::State& state)
{
    View view;
    const Tpmtgra& drawing = HoverDrawing();
    const TPosition2D miss = MissPoint(drawing, view.mode);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanForEntityAt(drawing, view.mode, miss));
}
BENCHMARK(BM_MoveHover_Miss_LinearScan)->Unit(benchmark::kMicrosecond);

void BM_MoveHover_Dense(benchmark::State& state)
{
    View view;
    Tpmtgra& drawing = HoverDrawing();
    CMove tool;
    for (auto _ : state) {
        TPosition2D p = kDenseSpot;
        tool.MouseMove(view.mode, &drawing, 0, p);
    }
}
BENCHMARK(BM_MoveHover_Dense)->Unit(benchmark::kMicrosecond);

// Here the scan stops at the first editable hit, so its time depends on how early in the list that
// entity stands.
void BM_MoveHover_Dense_LinearScan(benchmark::State& state)
{
    View view;
    const Tpmtgra& drawing = HoverDrawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanForEntityAt(drawing, view.mode, kDenseSpot));
}
BENCHMARK(BM_MoveHover_Dense_LinearScan)->Unit(benchmark::kMicrosecond);

// Lines, polylines and rectangles spread over the view, all selected.
std::unique_ptr<Tpmtgra> SelectedDrawing(int count)
{
    auto drawing = std::make_unique<Tpmtgra>();
    // The fixed seed gives the tool and its baseline the same entities.
    std::mt19937 random(77);
    std::uniform_real_distribution<double> x(-140.0, 140.0), y(-100.0, 100.0), s(1.0, 8.0);
    for (int i = 0; i < count; ++i) {
        const TPosition2D a(x(random), y(random));
        const TPosition2D b(a.x + s(random), a.y + s(random));
        // The kinds take turns: a count of 10,000 gives 3,334 lines, 3,333 polylines and 3,333
        // rectangles.
        switch (i % 3) {
        case 0: drawing->AddEntity(std::make_unique<CLine>(a, b)); break;
        case 1:
            // An open peak of two segments: a = (0, 0), b = (4, 3) and a draw of 2 give a third
            // point of (6, 0).
            drawing->AddEntity(
                std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, TPosition2D(b.x + s(random), a.y)}));
            break;
        default: drawing->AddEntity(std::make_unique<CRectangle>(a, b)); break;
        }
    }
    // The selection refers to entities that the drawing owns, so it is usable only as long as the
    // drawing lives.
    for (const auto& e : drawing->Entities())
        drawing->AddToSelection(e.get());
    return drawing;
}

void BM_ApplyMove_10k(benchmark::State& state)
{
    View view;
    auto drawing = SelectedDrawing(10000);
    CMove tool;
    // The first pass shifts by (5, 3), the next by (-5, -3), and so on in turn.
    TPosition2D from(0.0, 0.0), to(5.0, 3.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tool.ApplyMove(*drawing, from, to, view.mode));
        std::swap(from, to);  // back and forth, so the drawing stays in view
    }
}
BENCHMARK(BM_ApplyMove_10k)->Unit(benchmark::kMillisecond);

void BM_ApplyMove_10k_BaselineMoveGripOnly(benchmark::State& state)
{
    View view;
    auto drawing = SelectedDrawing(10000);
    TPosition2D from(0.0, 0.0), to(5.0, 3.0);
    for (auto _ : state) {
        // One direct call per selected entity. The gap to BM_ApplyMove_10k is what the tool adds
        // around these calls.
        for (CEntity* e : drawing->Selection())
            e->MoveGrip(view.mode, from, to, 2);
        std::swap(from, to);
    }
}
BENCHMARK(BM_ApplyMove_10k_BaselineMoveGripOnly)->Unit(benchmark::kMillisecond);

// Answers the offset dialog with (2, 1) and the count it was built with.
class ScriptedHost : public TToolHost {
public:
    explicit ScriptedHost(int count) : count_(count) {}
    void SetHintText(const QString&) override {}
    void SetHintVisible(bool) override {}
    void SetStatusText(const QString&) override {}
    QPoint CursorPos() const override { return {}; }
    void SetCursorPos(const QPoint&) override {}
    QSize ScreenSize() const override { return {1920, 1080}; }
    void PressSelectButton() override {}
    bool ShowEntityProperties(TEntityList&) override { return false; }
    // Fills both outputs and returns true, so the copy goes ahead at once. The other questions
    // return false or an empty answer.
    bool AskMoveOffset(TPosition2D& offset, int& count, const QString&) override
    {
        offset = TPosition2D(2.0, 1.0);
        count = count_;
        return true;
    }
    bool AskRotation(double&, int&) override { return false; }
    bool AskScale(double&, double&) override { return false; }
    void UpdateKeyInput(const TKeyInputPanel&) override {}
    QString AskOpenFileName(const QString&, const QString&) override { return {}; }

private:
    int count_;
};

void BM_TranslateCopy_100x1000(benchmark::State& state)
{
    View view;
    ScriptedHost host(100);
    // The host lives on this function's stack, so the previous one has to be put back before the
    // function returns, or the program would keep a dangling pointer.
    TToolHost* previous = SetToolHost(&host);
    for (auto _ : state) {
        // Copying adds entities to the drawing, so each pass needs a fresh one. Building and
        // freeing it stay outside the measured time.
        state.PauseTiming();
        auto drawing = SelectedDrawing(1000);
        state.ResumeTiming();
        CMove tool;
        tool.TranslateCopy(drawing.get(), view.mode);
        state.PauseTiming();
        drawing.reset();
        // Timing has to run again before the pass ends, so each pause is paired with a resume.
        state.ResumeTiming();
    }
    SetToolHost(previous);
}
BENCHMARK(BM_TranslateCopy_100x1000)->Unit(benchmark::kMillisecond);

void BM_TranslateCopy_100x1000_BaselineCloneOnly(benchmark::State& state)
{
    View view;
    auto drawing = SelectedDrawing(1000);
    for (auto _ : state) {
        std::vector<std::unique_ptr<CEntity>> copies;
        // Room for 1,000 x 100 clones, so the vector doesn't regrow while it is timed.
        copies.reserve(100000);
        for (CEntity* e : drawing->Selection()) {
            const CEntity* previous = e;
            for (int i = 0; i < 100; ++i) {
                // Each clone is made from the one before and shifted by (2, 1), so the offsets add
                // up: the third copy lies at (6, 3) from the original, the hundredth at (200,
                // 100).
                copies.push_back(previous->Clone());
                copies.back()->MoveGrip(view.mode, TPosition2D(0.0, 0.0), TPosition2D(2.0, 1.0), 2);
                // Points at the entity itself and not at the vector's slot, so it would stay valid
                // even if the vector moved its elements.
                previous = copies.back().get();
            }
        }
        // Freeing the clones is left out, as the release of the drawing is in
        // BM_TranslateCopy_100x1000.
        state.PauseTiming();
        copies.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TranslateCopy_100x1000_BaselineCloneOnly)->Unit(benchmark::kMillisecond);

}  // namespace
