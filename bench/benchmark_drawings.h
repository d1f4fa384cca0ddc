// Drawings shared by several benchmark files.
#pragma once

#include <memory>

#include "platform/font_value.h"

class Tpmtgra;

inline constexpr int kEntityCount = 100000;
// Texts of a real plan use many fonts; caches sized for a handful must not
// look good here.
inline constexpr int kBenchFontCount = 50;

// Font variant i (faces, sizes, styles and colours cycle); variants 0 to
// 49 all differ.
platform::FontValue BenchFont(int i);

// kEntityCount lines, 3-point polylines, arcs, one-line texts and
// rectangles in turn, spread over about 300 x 210 mm around the origin; the
// texts cycle through fontCount font variants. Built once per font count,
// on first use.
const Tpmtgra& MixedDrawing(int fontCount = kBenchFontCount);

// count entities of the mixed kinds (lines, 3-point polylines, arcs, texts
// cycling through kBenchFontCount font variants, rectangles, and groups of a line, an arc and a
// text) at the density of MixedDrawing: the area grows with the count, so a
// 10^6-entity drawing covers about 950 x 660 mm.
std::unique_ptr<Tpmtgra> BuildMixedDrawing(int count, unsigned seed = 2026);
// Half the side of the area BuildMixedDrawing spreads count entities over.
double MixedDrawingHalfWidth(int count);
inline constexpr int kLargeEntityCount = 1000000;
inline constexpr int kLargePictureCount = 20;

// kLargeEntityCount entities of the same mix, with kLargePictureCount
// pictures of 2 megapixels (1600 x 1250; BMP and JPEG in turn) spread
// through the list. Built once, on first use.
const Tpmtgra& LargeMixedDrawing();

// count symbol entities (every symbol class in turn, the legend only once
// in every 1000; typical sizes of 3 to 15 mm) spread over the area
// BuildMixedDrawing uses for the same count; the labelled symbols (axis,
// elevation, lettered line, dimension, flow chart, crane) cycle through
// kBenchFontCount font variants.
std::unique_ptr<Tpmtgra> BuildSymbolDrawing(int count, unsigned seed = 2026);

// The symbols' full view class by class, each beside its primitives drawn
// straight (symbol_bench.cpp); main registers them when a filter names
// ClassView, since the class names are known only once the drawing is built.
void RegisterSymbolClassViews();
