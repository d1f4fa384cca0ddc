// Drawings shared by several benchmark files.
#pragma once

class Tpmtgra;

inline constexpr int kEntityCount = 100000;

// kEntityCount lines, 3-point polylines, arcs, one-line texts and
// rectangles in turn, spread over about 300 x 210 mm around the origin.
// Built once, on first use.
const Tpmtgra& MixedDrawing();
