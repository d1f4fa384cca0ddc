// The document window's own roads on a drawing of 10^6 mixed entities: a
// zoom step and the end of a pan, each a render of the visible part and a
// repaint. The view shows 1% of the page (and so about 1% of the
// entities); the baseline is the same step with the whole page in view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include <cmath>
#include <memory>

#include "../benchmark_drawings.h"
#include "app/document_window.h"
#include "command/move.h"
#include "document/drawing.h"

namespace {

constexpr int kLargeCount = 1000000;
constexpr int kViewW = 800;
constexpr int kViewH = 600;

// The shared mixed drawing of 10^6 entities on a page as large as the area
// it covers.
std::unique_ptr<Tpmtgra> LargeDrawingOnItsPage()
{
    std::unique_ptr<Tpmtgra> d = BuildMixedDrawing(kLargeCount);
    const double halfWidth = MixedDrawingHalfWidth(kLargeCount);
    d->pageWidth = 2.0 * halfWidth;
    d->pageHeight = 2.0 * halfWidth * 100.0 / 140.0;
    return d;
}

// Holds a select tool: a window without a current tool ignores presses.
class NoOwner : public TDocumentWindowOwner {
public:
    CMove tool;
    CCommand* CurrentTool() override { return &tool; }
    void ChooseSelectTool() override {}
    void RenewCurrentTool() override {}
    void DropCurrentTool() override {}
    bool SelectButtonDown() const override { return true; }
    bool SelectButton1Down() const override { return true; }
    void HideHintPanel() override {}
    TAutoSaveGate* AutoSaveGate() override { return nullptr; }
    TAutoSaver* AutoSaver() override { return nullptr; }
    QString AskSavePath(const QString&) override { return {}; }
    bool SaveDrawingAs(Tpmtgra&, const QString&) override { return false; }
    bool HasPopupCommand(TPopupCommand) const override { return false; }
    void RunPopupCommand(TPopupCommand, Tpmtfm&) override {}
};

NoOwner& Owner()
{
    static NoOwner owner;
    return owner;
}

// One window on the large drawing, kept for every benchmark.
Tpmtfm& Window()
{
    static Tpmtfm* window = [] {
        auto* w = new Tpmtfm(&Owner(), LargeDrawingOnItsPage());
        w->resize(kViewW + 16, kViewH + 16);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return *window;
}

// The zoom at which the view shows the given share of the page's area.
double ZoomShowing(double share)
{
    const Tpmtgra& d = *Window().GetDrawing();
    const double pageW = 96.0 * d.pageWidth / 25.4;
    const double pageH = 96.0 * d.pageHeight / 25.4;
    return std::sqrt(share * pageW * pageH / (double(kViewW) * kViewH));
}

void CentreView(Tpmtfm& w, double zoom)
{
    w.SetZoom(zoom);
    w.RenderBackBuffer();
    QAbstractScrollArea* box = w.ScrollBox();
    box->horizontalScrollBar()->setValue((w.CanvasWidth() - kViewW) / 2);
    box->verticalScrollBar()->setValue((w.CanvasHeight() - kViewH) / 2);
    w.Repaint();
}

void ZoomSteps(benchmark::State& state, double share)
{
    Tpmtfm& w = Window();
    CentreView(w, ZoomShowing(share));
    bool out = true;
    for (auto _ : state) {
        // Out and back in, about the centre: the visible share stays.
        if (out)
            w.ShrinkViewAt({0.0, 0.0});
        else
            w.EnlargeViewAt({0.0, 0.0});
        out = !out;
    }
}

void BM_ZoomStep_OnePercentVisible(benchmark::State& state)
{
    ZoomSteps(state, 0.01);
}
BENCHMARK(BM_ZoomStep_OnePercentVisible)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ZoomStep_WholePageVisible_Baseline(benchmark::State& state)
{
    ZoomSteps(state, 1.0);
}
BENCHMARK(BM_ZoomStep_WholePageVisible_Baseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void SendMouse(QWidget* box, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos)
{
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

// The middle button's release: the end of the pan renders and repaints.
void PanEnds(benchmark::State& state, double share)
{
    Tpmtfm& w = Window();
    CentreView(w, ZoomShowing(share));
    QWidget* box = w.PaintBox();
    const QPoint at(kViewW / 2, kViewH / 2);
    for (auto _ : state) {
        state.PauseTiming();
        SendMouse(box, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, at);
        state.ResumeTiming();
        SendMouse(box, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, at);
    }
}

void BM_PanEnd_OnePercentVisible(benchmark::State& state)
{
    PanEnds(state, 0.01);
}
BENCHMARK(BM_PanEnd_OnePercentVisible)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_PanEnd_WholePageVisible_Baseline(benchmark::State& state)
{
    PanEnds(state, 1.0);
}
BENCHMARK(BM_PanEnd_WholePageVisible_Baseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
