// Plays a metafile's records onto a Canvas.
#pragma once

#include <QRectF>
#include <QtGlobal>

namespace platform {

class Canvas;
class Metafile;

// Draws the metafile so that its picture rectangle fills dest (logical
// coordinates of the canvas; a negative width or height mirrors), under the
// canvas's current mapping, world transform and clip. The picture's own
// mapping-mode, window, viewport and world-transform records apply inside
// that rectangle. Records the player does not know, and damaged ones, are
// skipped. The canvas state is as it was afterwards; an empty metafile or an
// empty rectangle draws nothing.
//
// Tiling a pattern brush costs Qt some ten times a solid fill's work a
// pixel, and a file of a few hundred kilobytes may fill its whole picture
// with one thousands of times. So a play fills with pattern brushes at most
// kTextureFillClipAreas times the device pixels of the canvas's clip box
// (at least kMinTextureFillPixels); a fill counts the pixels of its box
// within the clip at the time, a polygon, pie or chord at most its own
// area. A fill that does not fit what is left is drawn in the pattern's
// mean colour, solid.
void PlayMetafile(Canvas& canvas, const Metafile& metafile, const QRectF& dest);

inline constexpr qint64 kTextureFillClipAreas = 32;
inline constexpr qint64 kMinTextureFillPixels = qint64(1) << 22;

}  // namespace platform
