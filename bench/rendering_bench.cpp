// Painting the 100,000-entity mixed drawing into a 1920 x 1080 back buffer,
// beside the same primitives drawn with bare QPainter calls, and the four
// picture exports of it.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <typeinfo>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "geometry/box.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/user_messages.h"

namespace {

constexpr int kImageWidth = 1920;
constexpr int kImageHeight = 1080;

void ClearToWhite(platform::ImageCanvas& canvas)
{
    platform::Brush white;
    white.color = platform::kWhite;
    canvas.FillRect(QRect(0, 0, kImageWidth, kImageHeight), white);
}

// The whole drawing (about 300 x 210 mm around the origin) at 96 dpi with the
// drawing origin in the image centre.
TDrawMode FullView(platform::Canvas& canvas)
{
    TDrawMode view;
    view.Init(&canvas, DrawNormal, 1.0, 1.0, kImageWidth / 2, kImageHeight / 2, 0.0, 0.0);
    return view;
}

// The clearing of the image is paused, so that both roads time only the
// painting.
void BM_Render100k_FullView(benchmark::State& state)
{
    const Tpmtgra& drawing = MixedDrawing();
    platform::ImageCanvas canvas(kImageWidth, kImageHeight);
    TDrawMode view = FullView(canvas);
    drawing.Draw(view, false);  // text extents noted, fonts cached
    for (auto _ : state) {
        state.PauseTiming();
        ClearToWhite(canvas);
        view = FullView(canvas);
        state.ResumeTiming();
        drawing.Draw(view, false);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}
BENCHMARK(BM_Render100k_FullView)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same primitives with one QPainter: black cosmetic 1-pixel pen, no
// brush, no antialiasing. Left out, compared with the real road: layer
// states, culling against the clip box, the per-entity exception guard,
// the canvas's GDI state (pen/brush objects per entity, draw-kind pen,
// save and restore of font, alignment and background around each text),
// the path object arcs are drawn through, and text layout: only the first
// line is drawn, with the font at its stored logical height rather than
// the height the view derives from the drawing scale, and no rotation.
// Entity kinds are told apart by their exact type, as a virtual call would.
void BM_Render100k_RawQPainterBaseline(benchmark::State& state)
{
    const Tpmtgra& drawing = MixedDrawing();
    platform::ImageCanvas canvas(kImageWidth, kImageHeight);
    TDrawMode view = FullView(canvas);
    QPainter& painter = *canvas.Painter();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidth(0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);

    const auto paint = [&] {
        const TDeviceMapping map(view);
        for (const auto& owned : drawing.Entities()) {
            const CEntity* e = owned.get();
            const std::type_info& type = typeid(*e);
            if (type == typeid(CLine)) {
                const auto* line = static_cast<const CLine*>(e);
                painter.drawLine(map(line->start), map(line->end));
            } else if (type == typeid(CBreakLine)) {
                const auto* poly = static_cast<const CBreakLine*>(e);
                QPolygon points;
                points.reserve(int(poly->vertices.size()));
                for (const TPosition2D& v : poly->vertices)
                    points.append(map(v));
                painter.drawPolyline(points);
            } else if (type == typeid(CArc)) {
                const auto* arc = static_cast<const CArc*>(e);
                const TPosition2D c = arc->GetCentre();
                const double r = arc->GetRadius();
                const QPoint topLeft = map(TPosition2D(c.x - r, c.y + r));
                const QPoint bottomRight = map(TPosition2D(c.x + r, c.y - r));
                // Qt counts angles anticlockwise on screen, which is
                // anticlockwise in the y-up drawing too; a positive sweep
                // of the arc runs clockwise.
                const double startDeg =
                    std::atan2(arc->start.y - c.y, arc->start.x - c.x) * 180.0 / std::numbers::pi;
                const double sweepDeg = -ArcSweep(*arc) * 180.0 / std::numbers::pi;
                painter.drawArc(QRect(topLeft, bottomRight), int(std::lround(startDeg * 16)),
                                int(std::lround(sweepDeg * 16)));
            } else if (type == typeid(CMText)) {
                const auto* text = static_cast<const CMText*>(e);
                if (text->lines.isEmpty() || !text->font)
                    continue;
                painter.setFont(platform::ToQFont(text->font->ToCanvasFont()));
                const QPoint at = map(text->p1);
                painter.drawText(QPoint(at.x(), at.y() + painter.fontMetrics().ascent()), text->lines.first());
            } else if (type == typeid(CRectangle)) {
                const auto* rect = static_cast<const CRectangle*>(e);
                const QPoint corners[4] = {map(rect->p1), map(rect->p3), map(rect->p2), map(rect->p4)};
                painter.drawPolygon(corners, 4);
            }
        }
    };

    paint();
    for (auto _ : state) {
        state.PauseTiming();
        painter.fillRect(QRect(0, 0, kImageWidth, kImageHeight), Qt::white);
        state.ResumeTiming();
        paint();
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}
BENCHMARK(BM_Render100k_RawQPainterBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

// A zoom on the drawing's centre that shows 1% of its nominal 300 x 210 mm:
// culling should leave nearly all of the 100,000 entities undrawn.
// Baseline: BM_Render100k_FullView (about 1% of it is the aim).
void BM_Render100k_OnePercentView(benchmark::State& state)
{
    const Tpmtgra& drawing = MixedDrawing();
    platform::ImageCanvas canvas(kImageWidth, kImageHeight);
    {
        TDrawMode warm = FullView(canvas);
        drawing.Draw(warm, false);
    }
    TBox2D extent;
    UnionExtent(drawing.Entities(), extent);
    const double dpi = canvas.LogPixelsX();
    // Shown area in mm = (pixels x 25.4 / dpi x scale)^2.
    const double imageMm2 = double(kImageWidth) * kImageHeight * std::pow(25.4 / dpi, 2);
    const double scale = std::sqrt(0.01 * 300.0 * 210.0 / imageMm2);
    const double cx = (extent.minX + extent.maxX) / 2;
    const double cy = (extent.minY + extent.maxY) / 2;
    const auto makeView = [&] {
        TDrawMode view;
        view.Init(&canvas, DrawNormal, scale, 1.0, kImageWidth / 2, kImageHeight / 2, cx * dpi / 25.4,
                  cy * dpi / 25.4);
        return view;
    };
    for (auto _ : state) {
        state.PauseTiming();
        ClearToWhite(canvas);
        TDrawMode view = makeView();
        state.ResumeTiming();
        drawing.Draw(view, false);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
    state.counters["scale"] = scale;
}
BENCHMARK(BM_Render100k_OnePercentView)->Unit(benchmark::kMillisecond)->Iterations(20);

// A view far beside the drawing: nothing is drawn, so this is the cost of
// culling alone (layer lookups and one extent per entity). Baseline:
// BM_Render100k_FullView.
void BM_Render100k_CullEverything(benchmark::State& state)
{
    const Tpmtgra& drawing = MixedDrawing();
    platform::ImageCanvas canvas(kImageWidth, kImageHeight);
    for (auto _ : state) {
        TDrawMode view;
        view.Init(&canvas, DrawNormal, 1.0, 1.0, -100000.0, kImageHeight / 2, 0.0, 0.0);
        drawing.Draw(view, false);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}
BENCHMARK(BM_Render100k_CullEverything)->Unit(benchmark::kMillisecond)->Iterations(20);

// Baseline: BM_Render100k_FullView, the same entities drawn once on screen.
void BM_Export100k(benchmark::State& state, const char* extension)
{
    const Tpmtgra& drawing = MixedDrawing();
    platform::MessageRecorder messages;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QString path = dir.filePath(QStringLiteral("export") + QLatin1String(extension));
    for (auto _ : state) {
        if (drawing.ExportPicture(path) != TExportResult::Written) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK_CAPTURE(BM_Export100k, wmf, ".wmf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export100k, emf, ".emf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export100k, bmp, ".bmp")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export100k, jpg, ".jpg")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
