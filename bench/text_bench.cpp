// Drawing 10,000 text entities with and without the text-metrics cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "support/text_metrics.h"

namespace {

const std::vector<std::unique_ptr<CMText>>& Texts()
{
    static const auto texts = [] {
        // A fixed seed puts the texts in the same places for the cached and the uncached run.
        std::mt19937 random(99);
        std::uniform_real_distribution<double> x(0.0, 480.0), y(0.0, 260.0);
        const QStringList words{QStringLiteral("塔吊"), QStringLiteral("施工道路"), QStringLiteral("Beam B-12"),
                                QStringLiteral("钢筋加工场"), QStringLiteral("Gate 3")};
        platform::FontValue font;
        font.SetSize(10);
        std::vector<std::unique_ptr<CMText>> list;
        for (int i = 0; i < 10000; ++i) {
            const TPosition2D a(x(random), y(random));
            const CRectangle box(a, TPosition2D(a.x + 20.0, a.y + 8.0));
            // The words repeat in turn, so text 7 gets words[2], "Beam B-12". Ten thousand
            // entities share five strings and one font, so the same measurements come up again and
            // again.
            list.push_back(std::make_unique<CMText>(box, QStringList{words[i % words.size()]}, font));
        }
        return list;
    }();
    return texts;
}

// The cache switch is global to the process. It is set before the loop and turned back on at the
// end, so that a benchmark run later does not inherit the uncached setting.
void DrawTexts(benchmark::State& state, bool cached)
{
    platform::ImageCanvas canvas(1920, 1080);
    TDrawMode mode;
    mode.Init(&canvas, 0, 1.0, 1.0, 0, 1080, 0, 0);
    support::SetTextMetricsCacheEnabled(cached);
    // Starts the cached run from an empty cache, whatever was measured before; filling it is part
    // of the timed drawing.
    support::ClearTextMetricsCache();
    for (auto _ : state) {
        for (const auto& text : Texts())
            text->Draw(mode);
    }
    support::SetTextMetricsCacheEnabled(true);
}

void BM_DrawTexts_10k_WithMetricsCache(benchmark::State& state)
{
    DrawTexts(state, true);
}
BENCHMARK(BM_DrawTexts_10k_WithMetricsCache)->Unit(benchmark::kMillisecond);

void BM_DrawTexts_10k_WithoutMetricsCache(benchmark::State& state)
{
    DrawTexts(state, false);
}
BENCHMARK(BM_DrawTexts_10k_WithoutMetricsCache)->Unit(benchmark::kMillisecond);

}  // namespace
