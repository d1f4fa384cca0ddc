// The document window's own roads on a drawing of 10^6 mixed entities: a
// zoom step and the end of a pan, each a render of the visible part and a
// repaint. The view shows 1% of the page; the baseline is the same step
// with the whole page in view (every entity drawn).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/document_window.h"
#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "platform/font_value.h"

namespace {

constexpr int kLargeCount = 1000000;
constexpr int kViewW = 800;
constexpr int kViewH = 600;

// Lines, 3-point polylines, arcs, one-line texts and rectangles in turn,
// spread evenly over the A4 page.
std::unique_ptr<Tpmtgra> LargeMixedDrawing()
{
    auto d = std::make_unique<Tpmtgra>();
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> x(-145.0, 145.0), y(-102.0, 102.0), s(0.2, 1.5);
    platform::FontValue font;
    for (int i = 0; i < kLargeCount; ++i) {
        const TPosition2D a(x(random), y(random));
        const TPosition2D b(a.x + s(random), a.y + s(random));
        switch (i % 5) {
        case 0: d->AddEntity(std::make_unique<CLine>(a, b)); break;
        case 1:
            d->AddEntity(
                std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, TPosition2D(b.x + s(random), a.y)}));
            break;
        case 2: d->AddEntity(std::make_unique<CArc>(a, b, TPosition2D(a.x, b.y + 0.3))); break;
        case 3:
            d->AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("塔吊")}, font));
            break;
        default: d->AddEntity(std::make_unique<CRectangle>(a, b)); break;
        }
    }
    return d;
}

class NoOwner : public TDocumentWindowOwner {
public:
    CCommand* CurrentTool() override { return nullptr; }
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
        auto* w = new Tpmtfm(&Owner(), LargeMixedDrawing());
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
    const double pageW = 96.0 * 297.0 / 25.4;
    const double pageH = 96.0 * 210.0 / 25.4;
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
