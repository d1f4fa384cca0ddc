// Text measurement through one cache shared by every canvas. Every draw, hit
// test and extent of a text measures its lines again, so the repeats must
// cost a hash lookup, not a font lookup and a shaping run.
//
// A measurement depends on the font (all of it but the colour), on the
// canvas's resolution (dots per inch and the linear part of its
// logical-to-device mapping), on the backend class and whether it is a
// printer, and on whether the pen is a raster op (such text is realised
// without antialiasing). All of that is in the key, so a cached answer is
// always the one the canvas itself would give.
//
// GUI thread only, like all drawing.
#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

#include "platform/canvas.h"

namespace support {

// Width and cell height of the text in the canvas's current font, in
// logical units (Canvas::TextExtent).
QSize MeasureTextExtent(platform::Canvas& canvas, const QString& text);
// The same in the given font; the canvas keeps the font it had.
QSize MeasureTextExtent(platform::Canvas& canvas, const platform::Font& font, const QString& text);
// Cell height (ascent + descent) of the canvas's current font.
int MeasureFontHeight(platform::Canvas& canvas);
// MeasureTextExtent in the font with the em (cell height less internal
// leading) the canvas realises the font at and its ascent, in logical
// units: what drawing a measured line needs, at the cost of one lookup.
struct TextLineMeasure {
    QSize extent;
    int em = 0;
    int ascent = 0;
};
TextLineMeasure MeasureTextLine(platform::Canvas& canvas, const platform::Font& font, const QString& text);

struct TextMetricsCacheStats {
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    int entries = 0;
};

// On by default. Off, every call measures on the canvas (benchmarks and
// comparisons); turning it off also empties it.
void SetTextMetricsCacheEnabled(bool enabled);
bool TextMetricsCacheEnabled();
// Capacity in short-text entries (a text costs one entry per 32 UTF-16
// units, at least one); the least recently used results go first.
void SetTextMetricsCacheCapacity(int entries);
int TextMetricsCacheCapacity();
// Empties the cache and zeroes the counters.
void ClearTextMetricsCache();
TextMetricsCacheStats GetTextMetricsCacheStats();

}  // namespace support
