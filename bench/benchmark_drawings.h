// Drawings shared by several benchmark files.
#pragma once

#include <memory>

class Tpmtgra;

inline constexpr int kEntityCount = 100000;

// kEntityCount lines, 3-point polylines, arcs, one-line texts and
// rectangles in turn, spread over about 300 x 210 mm around the origin.
// Built once, on first use.
const Tpmtgra& MixedDrawing();

// count entities of the mixed kinds (lines, 3-point polylines, arcs, texts
// in eight fonts and sizes, rectangles, and groups of a line, an arc and a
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
