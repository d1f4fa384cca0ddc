#include "support/text_metrics.h"

#include <QCache>
#include <QHashFunctions>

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

size_t qHash(const MetricsKey& k, size_t seed = 0) noexcept
{
    const platform::Font& f = k.font;
    seed = qHashMulti(seed, k.text, f.faceName, f.height, f.width, f.escapement, f.orientation, f.weight, f.italic,
                      f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                      f.pitchAndFamily);
    return qHashMulti(seed, k.m11, k.m12, k.m21, k.m22, k.dpiX, k.dpiY, quintptr(k.backend), k.printer, k.rasterPen,
                      int(k.kind));
}

constexpr int kDefaultCapacity = 1 << 16;

struct MetricsCache {
    QCache<MetricsKey, QSize> cache{kDefaultCapacity};
    bool enabled = true;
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

// Looks the key up, or measures and keeps the result.
template <typename Measure>
QSize Lookup(const platform::Canvas& canvas, const platform::Font& font, MeasureKind kind, const QString& text,
             Measure measure)
{
    MetricsCache& c = Cache();
    if (!c.enabled)
        return measure();
    MetricsKey key = MakeKey(canvas, font, kind, text);
    if (const QSize* hit = c.cache.object(key)) {
        ++c.hits;
        return *hit;
    }
    ++c.misses;
    const QSize size = measure();
    c.cache.insert(std::move(key), new QSize(size), CostOf(text));
    return size;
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

void SetTextMetricsCacheEnabled(bool enabled)
{
    MetricsCache& c = Cache();
    c.enabled = enabled;
    if (!enabled)
        c.cache.clear();
}

bool TextMetricsCacheEnabled()
{
    return Cache().enabled;
}

void SetTextMetricsCacheCapacity(int entries)
{
    Cache().cache.setMaxCost(std::max(entries, 0));
}

int TextMetricsCacheCapacity()
{
    return int(Cache().cache.maxCost());
}

void ClearTextMetricsCache()
{
    MetricsCache& c = Cache();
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
