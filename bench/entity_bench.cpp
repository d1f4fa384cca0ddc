// Entity records, line drawing and hit testing over 100,000 lines, each beside
// its baseline in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "benchmark_drawings.h"
#include "entity/entity_factory.h"
#include "entity/entity_list.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

// Times three jobs against leaner baselines: writing and reading the records of 100,000 line
// entities, drawing those lines, and drawing one polyline of as many segments. The record
// baselines copy equal bytes through plain structs, and the drawing baselines hand converted
// coordinates straight to QPainter. Lines() builds the line set once and shares it, so both sides
// of a pair handle the same data, and ScreenMode gives both the same mapping to device
// coordinates. Setup belongs before each timed loop. main picks the platform and creates the
// application before it runs the benchmarks.
constexpr int kLineCount = 100000;

// Lines spread over a 500 x 280 mm area, so that at 96 dpi they fill a
// 1920 x 1080 canvas.
std::vector<std::unique_ptr<CEntity>> MakeLines()
{
    // The fixed seed makes each run of one build measure the same lines.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> x(0.0, 500.0), y(0.0, 280.0);
    std::vector<std::unique_ptr<CEntity>> lines;
    lines.reserve(kLineCount);
    for (int i = 0; i < kLineCount; ++i) {
        const TPosition2D a(x(random), y(random));
        // The second point lies at most 25 to the right and 14 up: from (100, 50), draws of 200
        // and 140 give (110, 57). A line that starts near the edge can therefore end outside the
        // area.
        const TPosition2D b(a.x + x(random) / 20, a.y + y(random) / 20);
        lines.push_back(std::make_unique<CLine>(a, b));
    }
    return lines;
}

const std::vector<std::unique_ptr<CEntity>>& Lines()
{
    // Built on the first call and kept until exit. Benchmarks call Lines() before their timed loop
    // so that none of them times the building.
    static const auto lines = MakeLines();
    return lines;
}

// Record bytes of one line: the constant head followed by its two points.
struct PlainLineRecord {
    // Has to hold LineHeadSize() bytes. The copies below take their length from that function and
    // not from this array, so a record head that grows beyond 64 needs a larger array.
    char head[64];
    // Must stay adjacent and in this order: the baselines move all four with one 32-byte copy that
    // starts at x1.
    double x1, y1, x2, y2;
};

// Measures the head instead of fixing it in code: it writes one line and takes off the 32 bytes of
// its four doubles. A record of 90 bytes would give a head of 58. This holds only while the points
// are stored as doubles at the end of the record.
qint64 LineHeadSize()
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, *Lines()[0]);
    return out.Position() - 32;
}

void BM_LineRecords_WriteRead(benchmark::State& state)
{
    const auto& lines = Lines();
    for (auto _ : state) {
        platform::BinaryWriter out;
        for (const auto& line : lines)
            WriteEntityWithType(out, *line);
        // The reader gets no record count. The loop below stops at the end of the buffer, so
        // reading a record must consume exactly the bytes that writing it produced.
        platform::BinaryReader in(out.TakeBuffer());
        std::vector<std::unique_ptr<CEntity>> read;
        // Reserved so that the timing shows entity creation and not the vector's regrowth.
        read.reserve(lines.size());
        while (!in.AtEnd())
            read.push_back(ReadEntityWithType(in));
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_LineRecords_WriteRead)->Unit(benchmark::kMillisecond);

// The two halves of the road above, to show where its time goes.
void BM_LineRecords_WriteOnly(benchmark::State& state)
{
    const auto& lines = Lines();
    for (auto _ : state) {
        platform::BinaryWriter out;
        for (const auto& line : lines)
            WriteEntityWithType(out, *line);
        // Uses a result of the writing so that the compiler can't drop the work as unused.
        benchmark::DoNotOptimize(out.Position());
    }
}
BENCHMARK(BM_LineRecords_WriteOnly)->Unit(benchmark::kMillisecond);

void BM_LineRecords_ReadOnly(benchmark::State& state)
{
    platform::BinaryWriter out;
    for (const auto& line : Lines())
        WriteEntityWithType(out, *line);
    // Written once outside the loop, so a pass times only the parsing, the creation of the
    // entities and their release at the end of the pass.
    const QByteArray bytes = out.TakeBuffer();
    for (auto _ : state) {
        platform::BinaryReader in(bytes);
        std::vector<std::unique_ptr<CEntity>> read;
        read.reserve(Lines().size());
        while (!in.AtEnd())
            read.push_back(ReadEntityWithType(in));
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_LineRecords_ReadOnly)->Unit(benchmark::kMillisecond);

void BM_LineRecords_PlainStructBaseline(benchmark::State& state)
{
    const auto& lines = Lines();
    const qint64 head = LineHeadSize();
    platform::BinaryWriter first;
    WriteEntityWithType(first, *lines[0]);
    PlainLineRecord templateRecord{};
    std::memcpy(templateRecord.head, first.Buffer().constData(), size_t(head));
    // Each record starts with the head of the first line, and only the coordinates are filled in
    // below. The baseline thus takes it that all lines share one head.
    std::vector<PlainLineRecord> source(lines.size(), templateRecord);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The cast is valid because MakeLines creates nothing but CLine objects.
        const auto* line = static_cast<const CLine*>(lines[i].get());
        source[i].x1 = line->GetStartPoint().x;
        source[i].y1 = line->GetStartPoint().y;
        source[i].x2 = line->GetEndPoint().x;
        source[i].y2 = line->GetEndPoint().y;
    }
    for (auto _ : state) {
        // Sized once: the baseline pays no growth, the measured road does.
        std::vector<char> bytes(source.size() * size_t(head + 32));
        char* w = bytes.data();
        for (const PlainLineRecord& r : source) {
            // Records are packed without the unused tail of head[64]. With a head of 58 they start
            // at 0, 90, 180 and so on.
            std::memcpy(w, r.head, size_t(head));
            std::memcpy(w + head, &r.x1, 32);
            w += head + 32;
        }
        // The vector zeroes its records before they are overwritten, and that is part of the
        // measured time.
        std::vector<PlainLineRecord> read(source.size());
        const char* p = bytes.data();
        for (PlainLineRecord& r : read) {
            std::memcpy(r.head, p, size_t(head));
            std::memcpy(&r.x1, p + head, 32);
            p += head + 32;
        }
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_LineRecords_PlainStructBaseline)->Unit(benchmark::kMillisecond);

// The same bytes through plain structs held one per heap block, as the model
// holds one object per entity.
void BM_LineRecords_PlainStructPerEntityBaseline(benchmark::State& state)
{
    const auto& lines = Lines();
    const qint64 head = LineHeadSize();
    platform::BinaryWriter first;
    WriteEntityWithType(first, *lines[0]);
    std::vector<std::unique_ptr<PlainLineRecord>> source;
    for (const auto& line : lines) {
        auto r = std::make_unique<PlainLineRecord>();
        std::memcpy(r->head, first.Buffer().constData(), size_t(head));
        r->x1 = line->GetStartPoint().x;
        r->y1 = line->GetStartPoint().y;
        r->x2 = line->GetEndPoint().x;
        r->y2 = line->GetEndPoint().y;
        source.push_back(std::move(r));
    }
    for (auto _ : state) {
        std::vector<char> bytes(source.size() * size_t(head + 32));
        char* w = bytes.data();
        for (const auto& r : source) {
            std::memcpy(w, r->head, size_t(head));
            std::memcpy(w + head, &r->x1, 32);
            w += head + 32;
        }
        std::vector<std::unique_ptr<PlainLineRecord>> read;
        read.reserve(source.size());
        const char* p = bytes.data();
        for (size_t i = 0; i < source.size(); ++i) {
            // One allocation per record inside the timed loop. This is the cost that separates
            // this baseline from the one with contiguous structs.
            auto r = std::make_unique<PlainLineRecord>();
            std::memcpy(r->head, p, size_t(head));
            std::memcpy(&r->x1, p + head, 32);
            p += head + 32;
            read.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_LineRecords_PlainStructPerEntityBaseline)->Unit(benchmark::kMillisecond);

// The mode draws through the canvas it is given, so the canvas must outlive it.
TDrawMode ScreenMode(platform::Canvas* canvas)
{
    TDrawMode mode;
    mode.Init(canvas, 0, 1.0, 1.0, 0, 1080, 0, 0);
    return mode;
}

void BM_DrawLines_CLine(benchmark::State& state)
{
    // Not cleared between passes: each one draws the same lines over the last, which leaves the
    // work per pass the same.
    platform::ImageCanvas canvas(1920, 1080);
    const TDrawMode mode = ScreenMode(&canvas);
    const auto& lines = Lines();
    for (auto _ : state) {
        for (const auto& line : lines)
            line->Draw(mode);
    }
}
BENCHMARK(BM_DrawLines_CLine)->Unit(benchmark::kMillisecond);

void BM_DrawLines_RawQPainterBaseline(benchmark::State& state)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Nothing is drawn on this canvas. It only serves to set up the mode that converts the
    // coordinates; the painting goes to the image.
    platform::ImageCanvas canvas(1, 1);
    const TDrawMode mode = ScreenMode(&canvas);
    std::vector<QLine> device;
    // Converted before the timed loop, so the baseline counts bare drawLine calls while the CLine
    // benchmark also pays for its own conversion.
    for (const auto& line : Lines()) {
        const TPosition2D a = mode.DocToDevice(line->GetStartPoint());
        const TPosition2D b = mode.DocToDevice(line->GetEndPoint());
        // The casts cut off the fraction: 12.9 becomes 12.
        device.emplace_back(int(a.x), int(a.y), int(b.x), int(b.y));
    }
    QPainter painter(&image);
    // Width 0 is a cosmetic pen in Qt, one pixel wide under any transform.
    QPen pen(Qt::black, 0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (auto _ : state) {
        for (const QLine& l : device)
            painter.drawLine(l);
    }
}
BENCHMARK(BM_DrawLines_RawQPainterBaseline)->Unit(benchmark::kMillisecond);

std::vector<TPosition2D> PolylineVertices()
{
    std::mt19937 random(777);
    std::uniform_real_distribution<double> x(0.0, 500.0), y(0.0, 280.0);
    std::vector<TPosition2D> points;
    // The bound is inclusive because n segments need n + 1 vertices: 100,001 points for 100,000
    // segments. Each vertex falls anywhere in the area, so these segments are mostly far longer
    // than those of MakeLines.
    for (int i = 0; i <= kLineCount; ++i)
        points.emplace_back(x(random), y(random));
    return points;
}

void BM_DrawPolyline_100kSegments(benchmark::State& state)
{
    platform::ImageCanvas canvas(1920, 1080);
    const TDrawMode mode = ScreenMode(&canvas);
    const CBreakLine polyline(PolylineVertices());
    for (auto _ : state)
        polyline.Draw(mode);
}
BENCHMARK(BM_DrawPolyline_100kSegments)->Unit(benchmark::kMillisecond);

void BM_DrawPolyline_RawQPainterBaseline(benchmark::State& state)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::ImageCanvas canvas(1, 1);
    const TDrawMode mode = ScreenMode(&canvas);
    QPolygon device;
    for (const TPosition2D& p : PolylineVertices()) {
        const TPosition2D d = mode.DocToDevice(p);
        device << QPoint(int(d.x), int(d.y));
    }
    QPainter painter(&image);
    QPen pen(Qt::black, 0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // One call per pass draws the whole connected path, unlike the line baseline with its call per
    // line.
    for (auto _ : state)
        painter.drawPolyline(device);
}
BENCHMARK(BM_DrawPolyline_RawQPainterBaseline)->Unit(benchmark::kMillisecond);

// Hit tests over the mixed drawing: snapping_bench.cpp.

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which chooses its platform plugin when it is
    // constructed. Offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Looks at the raw arguments before Initialize, which removes the flags it recognises. An
    // argument such as --benchmark_filter=ClassView triggers the registration; a filter that
    // doesn't contain that text, such as one matching everything, does not.
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "ClassView"))
            RegisterSymbolClassViews();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
