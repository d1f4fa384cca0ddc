// One pointer move of the line tool with its rubber line out, over the
// mixed benchmark drawing: key-point snapping through the drawing's spatial
// query beside the scan of the whole entity list (the linear baseline), with
// the pointer off every entity and on a dense spot.
#include <benchmark/benchmark.h>

#include "benchmark_drawings.h"
#include "command/create_line.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "platform/canvas.h"
#include "platform/screen_cursor.h"

namespace {

// The line tool as it snapped before the spatial query: every entity of the
// drawing is asked.
class LinearScanLineTool : public CCreateLine {
public:
    bool SnapToKeyPoint(TDrawMode& view, Tpmtgra* drawing, TPosition2D& point) override
    {
        TPosition2D out;
        if (SnapToEntities(drawing->Entities(), view, CLine(point, point), out)) {
            point = out;
            return true;
        }
        platform::SetScreenCursor(idleCursor);
        return false;
    }
};

// Off every entity (outside the drawing's spread) and in its middle.
const TPosition2D kOffEverything(-200.0, -150.0);
const TPosition2D kDenseSpot(0.0, 0.0);

template <class Tool>
void MoveLineTool(benchmark::State& state, const TPosition2D& pointer)
{
    // Moves never change the drawing; the tool interface takes it mutable.
    auto* drawing = const_cast<Tpmtgra*>(&MixedDrawing());
    drawing->RefreshIndex();
    platform::ImageCanvas canvas(1920, 1080);
    TDrawMode view;
    view.Init(&canvas, DrawXorHighlight, 1.0, 1.0, 960, 540, 0.0, 0.0);
    Tool tool;
    TPosition2D start(pointer.x - 30.0, pointer.y - 20.0);
    tool.LButtonDown(view, drawing, 1, start);
    // Two pointer positions a pixel apart, so that every move draws anew.
    const TPosition2D pointers[2] = {pointer, TPosition2D(pointer.x + 0.26, pointer.y)};
    int i = 0;
    for (auto _ : state) {
        TPosition2D p = pointers[i ^= 1];
        tool.MouseMove(view, drawing, 1, p);
        benchmark::DoNotOptimize(tool.endPoint);
    }
    state.counters["entities"] = double(drawing->GetCount());
}

void BM_LineToolMove_Query_OffEverything(benchmark::State& state)
{
    MoveLineTool<CCreateLine>(state, kOffEverything);
}
void BM_LineToolMove_LinearScan_OffEverything(benchmark::State& state)
{
    MoveLineTool<LinearScanLineTool>(state, kOffEverything);
}
void BM_LineToolMove_Query_DenseSpot(benchmark::State& state)
{
    MoveLineTool<CCreateLine>(state, kDenseSpot);
}
void BM_LineToolMove_LinearScan_DenseSpot(benchmark::State& state)
{
    MoveLineTool<LinearScanLineTool>(state, kDenseSpot);
}

// Both roads must end the rubber line at the same point.
void BM_LineToolMove_SameAnswers(benchmark::State& state)
{
    auto* drawing = const_cast<Tpmtgra*>(&MixedDrawing());
    drawing->RefreshIndex();
    platform::ImageCanvas canvas(64, 64);
    TDrawMode view;
    view.Init(&canvas, DrawXorHighlight, 1.0, 1.0, 960, 540, 0.0, 0.0);
    for (auto _ : state) {
        for (int k = 0; k < 50; ++k) {
            const TPosition2D pointer(-100.0 + 4.1 * k, -80.0 + 3.3 * k);
            CCreateLine viaQuery;
            LinearScanLineTool viaScan;
            TPosition2D start(pointer.x - 30.0, pointer.y - 20.0);
            TPosition2D start2 = start;
            viaQuery.LButtonDown(view, drawing, 1, start);
            viaScan.LButtonDown(view, drawing, 1, start2);
            TPosition2D p = pointer, q = pointer;
            viaQuery.MouseMove(view, drawing, 1, p);
            viaScan.MouseMove(view, drawing, 1, q);
            if (viaQuery.endPoint.x != viaScan.endPoint.x || viaQuery.endPoint.y != viaScan.endPoint.y ||
                viaQuery.startPoint.x != viaScan.startPoint.x || viaQuery.startPoint.y != viaScan.startPoint.y) {
                state.SkipWithError("the spatial query and the scan disagree");
                return;
            }
        }
    }
}

BENCHMARK(BM_LineToolMove_Query_OffEverything)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineToolMove_LinearScan_OffEverything)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineToolMove_Query_DenseSpot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineToolMove_LinearScan_DenseSpot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineToolMove_SameAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
