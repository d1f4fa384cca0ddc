// Thumbnails of a library category: every block drawn fitted into its cell
// of the thumbnail layout (TShowplace) with its name under it, the frame of
// the selected cell, and the hit test that selects a block. One width (the
// paint box's) lays the cells out for drawing, framing and hitting alike.
#pragma once

#include "document/showplace.h"
#include "geometry/draw_mode.h"

class Ctuku;
class CZuhe;

namespace platform {
class Canvas;
}

// The cells' fixed insets: 10 pixels left and right of the picture.
inline constexpr double kThumbnailInset = 10.0;

// Every block of the category in its cell, laid out for `width` pixels, on
// the mode's canvas (origin and scale as the mode says).
void DrawThumbnails(const Ctuku& library, TDrawMode& mode, int width);
// The block's display name centred and word-wrapped in the cell whose
// top-left corner is (x, y); not clipped.
void DrawSymbolName(TDrawMode& mode, const CZuhe& block, double x, double y);
// The hatched blue frame of the selected cell; nothing without a selection.
void DrawSelectionFrame(const Ctuku& library, platform::Canvas& canvas, int width);
// Selects the block whose cell strictly holds the point (or none, -1) and
// returns its index.
int SelectAt(Ctuku& library, int width, double x, double y);
// The pixel rectangle of a cell, for the frame and the tests.
bool ThumbnailCell(int width, int index, double& x, double& y);
