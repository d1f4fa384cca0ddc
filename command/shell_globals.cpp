/*
 * Counts front-buffer repaints and lets each watch compare its saved count with the current one.
 */
#include "command/shell_globals.h"

#include "platform/front_buffer.h"

int PaintCount = 0;
bool BigCursorOption = true;
bool TextPickOption = false;
double MicroMoveDistance = 0.5;

void RepaintFrontBuffer(platform::FrontBuffer& front, const QImage& backBuffer)
{
    front.CopyFrom(backBuffer);
    ++PaintCount;
}

bool TPaintWatch::Check()
{
    // The first call only records the count, so earlier repaints are not reported.
    if (!seen_) {
        seen_ = true;
        saved_ = PaintCount;
        return false;
    }
    const bool repainted = saved_ != PaintCount;
    saved_ = PaintCount;
    return repainted;
}
