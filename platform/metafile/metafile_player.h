// Plays a metafile's records onto a Canvas.
#pragma once

#include <QRectF>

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
void PlayMetafile(Canvas& canvas, const Metafile& metafile, const QRectF& dest);

}  // namespace platform
