// A drawing of 100,000 mixed entities: the file record saved and loaded
// (texts in 1, 17 and 50 fonts) beside a plain-struct reader and writer of
// the same bytes and, as a floor, one memcpy'd heap block per record; the first save after a load beside a repeated save; the
// undo deep copy with its release beside a save to memory; and the memory a
// loaded drawing takes per entity.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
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

std::unique_ptr<Tpmtgra> Loaded(const QByteArray& bytes)
{
    platform::BinaryReader in(bytes);
    auto d = std::make_unique<Tpmtgra>();
    d->ReadFileRecord(in);
    return d;
}

const QByteArray& FileBytes(int fonts)
{
    static std::map<int, QByteArray> bytes;
    QByteArray& b = bytes[fonts];
    if (b.isEmpty())
        b = SavedBytes(MixedDrawing(fonts));
    return b;
}

// ---------------------------------------------------------------------------
// The plain-struct baseline: what a reader and writer of these exact bytes
// cost with no classes, no virtual calls and no font parsing. Every field is
// read with a bounds check into plain structs, one heap object per entity,
// and written back field by field.

struct PlainPoint {
    double x, y;
};

struct PlainText {
    std::vector<std::u16string> lines;
    std::int32_t fontColour = 0;
    std::string fontName;
    std::int32_t streamMarker = 0;
    std::string stream;
    std::int32_t flags = 0;
    std::uint8_t options[3] = {};
};

struct PlainEntity {
    std::int32_t code = 0;
    std::int32_t marker = 0;
    std::int32_t rectangleMarker = 0;  // texts: the rectangle record inside
    std::int32_t baseMarker = 0;
    std::u16string name;
    std::int32_t fields[7] = {};
    std::int32_t brush = 0;
    std::vector<PlainPoint> points;
    std::unique_ptr<PlainText> text;
};

struct PlainDrawing {
    std::string head;  // version to the settings block, layer count 0
    std::vector<std::unique_ptr<PlainEntity>> entities;
    std::string tail;  // tables and page settings
};

class PlainReader {
public:
    PlainReader(const char* p, const char* end) : p_(p), end_(end) {}
    template <typename T>
    T Get()
    {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return v;
    }
    void Need(std::size_t n)
    {
        if (std::size_t(end_ - p_) < n)
            throw std::runtime_error("short read");
    }
    std::u16string Text()
    {
        const std::int32_t n = Get<std::int32_t>();
        if (n == 0)
            return {};
        if (n < 0)
            throw std::runtime_error("text length");
        Need(2 * std::size_t(n) + 2);
        std::u16string s(std::size_t(n), u'\0');
        std::memcpy(s.data(), p_, 2 * std::size_t(n));
        p_ += 2 * std::size_t(n) + 2;
        return s;
    }
    std::string Bytes(std::int32_t n)
    {
        if (n < 0)
            throw std::runtime_error("count");
        Need(std::size_t(n));
        std::string s(p_, std::size_t(n));
        p_ += n;
        return s;
    }
    void Points(std::vector<PlainPoint>& out, std::int32_t n)
    {
        if (n < 0)
            throw std::runtime_error("count");
        Need(16 * std::size_t(n));
        out.resize(std::size_t(n));
        std::memcpy(out.data(), p_, 16 * std::size_t(n));
        p_ += 16 * std::size_t(n);
    }
    const char* At() const { return p_; }

private:
    const char* p_;
    const char* end_;
};

// Appends with memcpy into one block reserved up front (the size of the
// last write), as the record writer does.
class PlainWriter {
public:
    explicit PlainWriter(std::size_t reserve) : out(reserve) {}
    template <typename T>
    void Put(T v)
    {
        Bytes(&v, sizeof(T));
    }
    void Bytes(const void* data, std::size_t n)
    {
        if (size + n > out.size())
            out.resize(std::max(2 * out.size(), size + n));
        std::memcpy(out.data() + size, data, n);
        size += n;
    }
    void Text(const std::u16string& s)
    {
        Put(std::int32_t(s.size()));
        if (s.empty())
            return;
        Bytes(s.data(), 2 * s.size());
        Put(std::uint16_t(0));
    }
    std::vector<char> out;
    std::size_t size = 0;
};

void ReadPlainBase(PlainReader& in, PlainEntity& e)
{
    e.baseMarker = in.Get<std::int32_t>();
    e.name = in.Text();
    for (std::int32_t& f : e.fields)
        f = in.Get<std::int32_t>();
    e.brush = in.Get<std::int32_t>();
    if (e.brush != 0)
        throw std::runtime_error("no brushes in the benchmark drawing");
}

void WritePlainBase(PlainWriter& out, const PlainEntity& e)
{
    out.Put(e.baseMarker);
    out.Text(e.name);
    for (std::int32_t f : e.fields)
        out.Put(f);
    out.Put(e.brush);
}

std::unique_ptr<PlainEntity> ReadPlainEntity(PlainReader& in)
{
    auto e = std::make_unique<PlainEntity>();
    e->code = in.Get<std::int32_t>();
    e->marker = in.Get<std::int32_t>();
    if (e->code == EtMText)
        e->rectangleMarker = in.Get<std::int32_t>();
    ReadPlainBase(in, *e);
    switch (e->code) {
    case EtLine: in.Points(e->points, 2); break;
    case EtArc: in.Points(e->points, 3); break;
    case EtRectangle:
    case EtMText: in.Points(e->points, 4); break;
    case EtBreakLine: in.Points(e->points, in.Get<std::int32_t>()); break;
    default: throw std::runtime_error("class not in the benchmark drawing");
    }
    if (e->code != EtMText)
        return e;
    e->text = std::make_unique<PlainText>();
    PlainText& t = *e->text;
    const std::uint32_t lines = in.Get<std::uint32_t>();
    if (lines > 1000)
        throw std::runtime_error("line count");
    t.lines.reserve(lines);
    for (std::uint32_t i = 0; i < lines; ++i)
        t.lines.push_back(in.Text());
    t.fontColour = in.Get<std::int32_t>();
    t.fontName = in.Bytes(in.Get<std::int32_t>());
    t.streamMarker = in.Get<std::int32_t>();
    t.stream = in.Bytes(in.Get<std::int32_t>());
    t.flags = in.Get<std::int32_t>();
    for (std::uint8_t& o : t.options)
        o = in.Get<std::uint8_t>();
    return e;
}

void WritePlainEntity(PlainWriter& out, const PlainEntity& e)
{
    out.Put(e.code);
    out.Put(e.marker);
    if (e.code == EtMText)
        out.Put(e.rectangleMarker);
    WritePlainBase(out, e);
    if (e.code == EtBreakLine)
        out.Put(std::int32_t(e.points.size()));
    out.Bytes(e.points.data(), 16 * e.points.size());
    if (e.code != EtMText)
        return;
    const PlainText& t = *e.text;
    out.Put(std::uint32_t(t.lines.size()));
    for (const std::u16string& line : t.lines)
        out.Text(line);
    out.Put(t.fontColour);
    out.Put(std::int32_t(t.fontName.size()));
    out.Bytes(t.fontName.data(), t.fontName.size());
    out.Put(t.streamMarker);
    out.Put(std::int32_t(t.stream.size()));
    out.Bytes(t.stream.data(), t.stream.size());
    out.Put(t.flags);
    out.Bytes(t.options, 3);
}

// The entity count sits after the head: version 8, sub-version 4, sheet 16,
// colour 4, the unit text, 96 settings bytes and the layer count.
std::size_t PlainHeadSize(const QByteArray& bytes)
{
    std::int32_t unitUnits = 0;
    std::memcpy(&unitUnits, bytes.constData() + 32, 4);
    return 32 + 4 + (unitUnits ? 2 * std::size_t(unitUnits) + 2 : 0) + 96 + 4;
}

std::unique_ptr<PlainDrawing> ReadPlain(const QByteArray& bytes)
{
    auto d = std::make_unique<PlainDrawing>();
    const std::size_t head = PlainHeadSize(bytes);
    d->head.assign(bytes.constData(), head);
    PlainReader in(bytes.constData() + head, bytes.constData() + bytes.size());
    const std::int32_t count = in.Get<std::int32_t>();
    if (count < 0 || count > bytes.size() / 8)
        throw std::runtime_error("entity count");
    d->entities.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i)
        d->entities.push_back(ReadPlainEntity(in));
    d->tail.assign(in.At(), bytes.constData() + bytes.size());
    return d;
}

std::vector<char> WritePlain(const PlainDrawing& d, std::size_t reserve)
{
    PlainWriter out(reserve);
    out.Bytes(d.head.data(), d.head.size());
    out.Put(std::int32_t(d.entities.size()));
    for (const auto& e : d.entities)
        WritePlainEntity(out, *e);
    out.Bytes(d.tail.data(), d.tail.size());
    out.out.resize(out.size);
    return std::move(out.out);
}

// ---------------------------------------------------------------------------

// Saved from a loaded drawing, loaded back, the loaded one released.
void BM_Drawing100k_SaveThenLoad(benchmark::State& state)
{
    const int fonts = int(state.range(0));
    const std::unique_ptr<Tpmtgra> drawing = Loaded(FileBytes(fonts));
    SavedBytes(*drawing);  // the first save is measured on its own below
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> loaded = Loaded(SavedBytes(*drawing));
        benchmark::DoNotOptimize(loaded->GetCount());
    }
}
BENCHMARK(BM_Drawing100k_SaveThenLoad)->Arg(1)->Arg(17)->Arg(50)->Unit(benchmark::kMillisecond);

// Baseline of SaveThenLoad: the same bytes through plain structs.
void BM_Drawing100k_SaveThenLoad_PlainStructBaseline(benchmark::State& state)
{
    const QByteArray& bytes = FileBytes(int(state.range(0)));
    const std::unique_ptr<PlainDrawing> plain = ReadPlain(bytes);
    {
        const std::vector<char> again = WritePlain(*plain, std::size_t(bytes.size()));
        if (QByteArray(again.data(), qsizetype(again.size())) != bytes)
            state.SkipWithError("the plain writer does not give the bytes back");
    }
    for (auto _ : state) {
        const std::vector<char> written = WritePlain(*plain, std::size_t(bytes.size()));
        const std::unique_ptr<PlainDrawing> read =
            ReadPlain(QByteArray::fromRawData(written.data(), qsizetype(written.size())));
        benchmark::DoNotOptimize(read->entities.size());
    }
}
BENCHMARK(BM_Drawing100k_SaveThenLoad_PlainStructBaseline)->Arg(1)->Arg(17)->Arg(50)->Unit(benchmark::kMillisecond);

// A floor under both: the same bytes as one plain heap block per entity
// record, written and read with memcpy.
void BM_Drawing100k_SaveThenLoad_PlainRecordBaseline(benchmark::State& state)
{
    const std::unique_ptr<Tpmtgra> drawing = Loaded(FileBytes(int(state.range(0))));
    std::vector<QByteArray> records;
    for (const auto& e : drawing->Entities()) {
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
BENCHMARK(BM_Drawing100k_SaveThenLoad_PlainRecordBaseline)->Arg(50)->Unit(benchmark::kMillisecond);

// The first save of a freshly loaded drawing (a new one for every run).
void BM_Drawing100k_FirstSaveAfterLoad(benchmark::State& state)
{
    const QByteArray& bytes = FileBytes(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Tpmtgra> loaded = Loaded(bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SavedBytes(*loaded).size());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Drawing100k_FirstSaveAfterLoad)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline of FirstSaveAfterLoad, and of DeepCopyAndRelease: a loaded
// drawing saved again and again.
void BM_Drawing100k_SaveToMemory(benchmark::State& state)
{
    const std::unique_ptr<Tpmtgra> loaded = Loaded(FileBytes(int(state.range(0))));
    SavedBytes(*loaded);
    for (auto _ : state)
        benchmark::DoNotOptimize(SavedBytes(*loaded).size());
}
BENCHMARK(BM_Drawing100k_SaveToMemory)->Arg(50)->Unit(benchmark::kMillisecond);

// A deep copy of a loaded drawing (whose entities come from the block
// arena, as the clipboard's do) and its release.
void BM_Drawing100k_DeepCopyAndRelease(benchmark::State& state)
{
    const std::unique_ptr<Tpmtgra> loaded = Loaded(FileBytes(int(state.range(0))));
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> copy = loaded->Clone();
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_Drawing100k_DeepCopyAndRelease)->Arg(50)->Unit(benchmark::kMillisecond);

// Heap bytes a loaded drawing holds, per entity; with `rendered` after one
// full view, which adds the remembered extents of arcs and texts. Baseline:
// the file bytes per entity (counter file_bytes_per_entity).
void HeapPerEntity(benchmark::State& state, bool rendered)
{
    const QByteArray& bytes = FileBytes(kBenchFontCount);
    platform::ImageCanvas canvas(1920, 1080);
    double perEntity = 0;
    const auto heapBytes = [] { return double(mallinfo2().uordblks); };
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapBytes();
        {
            std::unique_ptr<Tpmtgra> loaded = Loaded(bytes);
            if (rendered) {
                TDrawMode view;
                view.Init(&canvas, DrawNormal, 1.0, 1.0, 960, 540, 0.0, 0.0);
                loaded->Draw(view, false);
            }
            // The reader's copy of the file bytes is shared, not counted.
            perEntity = (heapBytes() - before) / kEntityCount;
        }
    }
    state.counters["heap_bytes_per_entity"] = perEntity;
    state.counters["file_bytes_per_entity"] = double(bytes.size()) / kEntityCount;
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
