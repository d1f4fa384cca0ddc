// A library panel's build on a library like the starter one (one category
// of three site symbols): the index is read for every query the headers and
// the thumbnails make, so its open cost counts many times over. The
// baseline reads the category file alone.
#include <benchmark/benchmark.h>

#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/library_panel.h"
#include "app/samples/site_symbols.h"
#include "document/symbol_library.h"
#include "platform/ado_table.h"

namespace {

struct StarterLibrary {
    QTemporaryDir folder;
    QString index;
    QString category;

    StarterLibrary()
    {
        index = folder.filePath(QStringLiteral("TukuList.mdb"));
        category = folder.filePath(QStringLiteral("Tuku0.htk"));
        Ctuku symbols;
        symbols.AddSymbol(samples::MakeTree().get());
        symbols.AddSymbol(samples::MakeGate().get());
        symbols.AddSymbol(samples::MakeOffice().get());
        bool ok = symbols.Save(category) && platform::CreateLibraryIndexFile(index);
        auto table =
            platform::OpenAdoTable(index, QStringLiteral("TukuList"), QString(), platform::TTableAccess::ReadWrite);
        ok = ok && table &&
             table->AppendRow({{QStringLiteral("TukuName"), QStringLiteral("施工现场")},
                               {QStringLiteral("Tukufile"), QStringLiteral("Tuku0.htk")}}) >= 0 &&
             table->Post();
        if (!ok)
            abort();
    }
};

void BM_LibraryPanelBuild_StarterLibrary(benchmark::State& state)
{
    StarterLibrary library;
    QWidget window;
    auto* parent = new QWidget(&window);
    auto* scroll = new QScrollArea(parent);
    auto* paintBox = new QWidget;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(parent);
    window.resize(220, 600);
    TMadeTukuPnl panel(&window, parent, scroll, paintBox, library.index);
    for (auto _ : state) {
        panel.BuildCategoryPanels();
        benchmark::DoNotOptimize(panel.ThumbnailBitmap().constBits());
    }
}
BENCHMARK(BM_LibraryPanelBuild_StarterLibrary)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_LibraryCategoryRead_Baseline(benchmark::State& state)
{
    StarterLibrary library;
    for (auto _ : state) {
        Ctuku symbols;
        benchmark::DoNotOptimize(symbols.Load(library.category));
    }
}
BENCHMARK(BM_LibraryCategoryRead_Baseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
