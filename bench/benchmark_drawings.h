// Drawings shared by several benchmark files.
#pragma once

class Tpmtgra;

inline constexpr int kEntityCount = 100000;

// kEntityCount lines, 3-point polylines, arcs, one-line texts and
// rectangles in turn, spread over about 300 x 210 mm around the origin.
// Built once, on first use.
const Tpmtgra& MixedDrawing();

inline constexpr int kLargeEntityCount = 1000000;
inline constexpr int kLargePictureCount = 20;

// kLargeEntityCount entities of the same mix, with kLargePictureCount
// pictures of 2 megapixels (1600 x 1250; BMP and JPEG in turn) spread
// through the list. Built once, on first use.
const Tpmtgra& LargeMixedDrawing();
