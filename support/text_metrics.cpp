#include "support/text_metrics.h"

#include <QCache>
#include <QHashFunctions>

#include <bit>
#include <cstdint>
#include <optional>
#include <typeinfo>

namespace support {

namespace {

enum class MeasureKind : std::uint8_t { Extent = 0, FontHeight = 1 };

struct MetricsKey {
    platform::Font font;  // colour cleared: it never changes a measurement
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0;
    int dpiX = 0, dpiY = 0;
    const std::type_info* backend = nullptr;
    bool printer = false;
    bool rasterPen = false;
    MeasureKind kind = MeasureKind::Extent;
    QString text;

    bool operator==(const MetricsKey& o) const
    {
        return kind == o.kind && text == o.text && font == o.font && m11 == o.m11 && m12 == o.m12 && m21 == o.m21 &&
               m22 == o.m22 && dpiX == o.dpiX && dpiY == o.dpiY && backend == o.backend && printer == o.printer &&
               rasterPen == o.rasterPen;
    }
};

// Bits of a double as its equality sees them: both zeros alike.
std::uint64_t DoubleBits(double v)
{
    return v == 0.0 ? 0 : std::bit_cast<std::uint64_t>(v);
}

// A plain multiply-xor mix: qHashMulti over every field cost more than the
// lookup it serves.
size_t qHash(const MetricsKey& k, size_t seed = 0) noexcept
{
    const platform::Font& f = k.font;
    std::uint64_t h = qHash(k.text, seed) ^ (std::uint64_t(qHash(f.faceName, seed)) << 1);
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull; };
    mix(std::uint64_t(std::uint32_t(f.height)) | std::uint64_t(std::uint32_t(f.width)) << 32);
    mix(std::uint64_t(std::uint32_t(f.escapement)) | std::uint64_t(std::uint32_t(f.orientation)) << 32);
    mix(std::uint64_t(std::uint32_t(f.weight)) | std::uint64_t(f.italic) << 32 | std::uint64_t(f.underline) << 33 |
        std::uint64_t(f.strikeOut) << 34 | std::uint64_t(k.printer) << 35 | std::uint64_t(k.rasterPen) << 36 |
        std::uint64_t(k.kind) << 40);
    mix(std::uint64_t(f.charSet) | std::uint64_t(f.outPrecision) << 8 | std::uint64_t(f.clipPrecision) << 16 |
        std::uint64_t(f.quality) << 24 | std::uint64_t(f.pitchAndFamily) << 32);
    mix(DoubleBits(k.m11));
    mix(DoubleBits(k.m12));
    mix(DoubleBits(k.m21));
    mix(DoubleBits(k.m22));
    mix(std::uint64_t(std::uint32_t(k.dpiX)) | std::uint64_t(std::uint32_t(k.dpiY)) << 32);
    mix(std::uint64_t(reinterpret_cast<quintptr>(k.backend)));
    return size_t(h ^ (h >> 32));
}

constexpr int kDefaultCapacity = 1 << 16;

// A measurement, and for a text line the em and ascent of its font, taken
// on the first draw that asks (hits of the same text need no second key).
struct MetricsValue {
    QSize size;
    int em = 0;
    int ascent = 0;
    bool fontSizes = false;
};

struct MetricsCache {
    QCache<MetricsKey, MetricsValue> cache{kDefaultCapacity};
    bool enabled = true;
    // The entry looked up last, which the cache keeps at its front: a label
    // is measured several times in a row (placed, boxed, drawn), and a key
    // compare is cheaper than hashing it again.
    std::optional<MetricsKey> lastKey;
    MetricsValue lastValue;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};

MetricsCache& Cache()
{
    static MetricsCache cache;
    return cache;
}

MetricsKey MakeKey(const platform::Canvas& canvas, const platform::Font& font, MeasureKind kind, const QString& text)
{
    MetricsKey key;
    key.font = font;
    key.font.color = 0;
    const QTransform m = canvas.LogicalToDevice();
    key.m11 = m.m11();
    key.m12 = m.m12();
    key.m21 = m.m21();
    key.m22 = m.m22();
    const platform::DeviceCaps caps = canvas.Caps();
    key.dpiX = caps.logPixelsX;
    key.dpiY = caps.logPixelsY;
    key.backend = &typeid(canvas);
    key.printer = canvas.IsPrinter();
    key.rasterPen = canvas.GetPen().mode != platform::PenMode::Copy;
    key.kind = kind;
    key.text = text;
    return key;
}

// Long texts take more room; one entry per 32 units keeps the bound honest.
int CostOf(const QString& text)
{
    return 1 + int(text.size() / 32);
}

// Looks the key up, or measures and keeps the result; with wantSizes the
// font's em and ascent too (sizes fills them in).
template <typename Measure, typename Sizes>
MetricsValue Lookup(const platform::Canvas& canvas, const platform::Font& font, MeasureKind kind, const QString& text,
                    Measure measure, bool wantSizes, Sizes sizes)
{
    MetricsCache& c = Cache();
    if (!c.enabled) {
        MetricsValue v{measure()};
        if (wantSizes)
            sizes(v);
        return v;
    }
    MetricsKey key = MakeKey(canvas, font, kind, text);
    MetricsValue* found = nullptr;
    if (c.lastKey && *c.lastKey == key) {
        found = &c.lastValue;
    } else if (const MetricsValue* hit = c.cache.object(key)) {
        c.lastValue = *hit;
        c.lastKey = std::move(key);
        found = &c.lastValue;
    }
    if (found) {
        ++c.hits;
        if (wantSizes && !found->fontSizes) {
            sizes(*found);
            if (MetricsValue* entry = c.cache.object(*c.lastKey))
                *entry = *found;
        }
        return *found;
    }
    ++c.misses;
    MetricsValue v{measure()};
    if (wantSizes)
        sizes(v);
    // An entry dearer than the whole capacity is not kept.
    if (c.cache.insert(key, new MetricsValue(v), CostOf(text))) {
        c.lastKey = std::move(key);
        c.lastValue = v;
    } else {
        c.lastKey.reset();
    }
    return v;
}

template <typename Measure>
QSize Lookup(const platform::Canvas& canvas, const platform::Font& font, MeasureKind kind, const QString& text,
             Measure measure)
{
    return Lookup(canvas, font, kind, text, measure, false, [](MetricsValue&) {}).size;
}

}  // namespace

QSize MeasureTextExtent(platform::Canvas& canvas, const QString& text)
{
    return Lookup(canvas, canvas.GetFont(), MeasureKind::Extent, text, [&] { return canvas.TextExtent(text); });
}

QSize MeasureTextExtent(platform::Canvas& canvas, const platform::Font& font, const QString& text)
{
    return Lookup(canvas, font, MeasureKind::Extent, text, [&] {
        const platform::Font saved = canvas.GetFont();
        canvas.SetFont(font);
        const QSize size = canvas.TextExtent(text);
        canvas.SetFont(saved);
        return size;
    });
}

int MeasureFontHeight(platform::Canvas& canvas)
{
    return Lookup(canvas, canvas.GetFont(), MeasureKind::FontHeight, QString(),
                  [&] { return QSize(0, canvas.GetTextMetrics().height); })
        .height();
}

TextLineMeasure MeasureTextLine(platform::Canvas& canvas, const platform::Font& font, const QString& text)
{
    const auto inFont = [&](auto ask) {
        const platform::Font saved = canvas.GetFont();
        canvas.SetFont(font);
        ask();
        canvas.SetFont(saved);
    };
    const MetricsValue v = Lookup(
        canvas, font, MeasureKind::Extent, text,
        [&] {
            QSize size;
            inFont([&] { size = canvas.TextExtent(text); });
            return size;
        },
        true,
        [&](MetricsValue& value) {
            inFont([&] {
                const platform::TextMetrics tm = canvas.GetTextMetrics();
                value.em = tm.height - tm.internalLeading;
                value.ascent = tm.ascent;
            });
            value.fontSizes = true;
        });
    return {v.size, v.em, v.ascent};
}

void SetTextMetricsCacheEnabled(bool enabled)
{
    MetricsCache& c = Cache();
    c.enabled = enabled;
    c.lastKey.reset();
    if (!enabled)
        c.cache.clear();
}

bool TextMetricsCacheEnabled()
{
    return Cache().enabled;
}

void SetTextMetricsCacheCapacity(int entries)
{
    MetricsCache& c = Cache();
    c.lastKey.reset();
    c.cache.setMaxCost(std::max(entries, 0));
}

int TextMetricsCacheCapacity()
{
    return int(Cache().cache.maxCost());
}

void ClearTextMetricsCache()
{
    MetricsCache& c = Cache();
    c.lastKey.reset();
    c.cache.clear();
    c.hits = 0;
    c.misses = 0;
}

TextMetricsCacheStats GetTextMetricsCacheStats()
{
    const MetricsCache& c = Cache();
    return {c.hits, c.misses, int(c.cache.count())};
}

}  // namespace support
