/*
 * Draws a window's crosshair in XOR, so that a second draw at the same pixels removes it. Track
 * erases at lastX and lastY, draws at the new place and remembers it; the mouse handlers take no
 * part.
 */
#include "command/create_cursor.h"

#include "platform/canvas.h"

CCreatecursor::CCreatecursor()
{
    clickCount = 0;
    cursorDrawn = false;
}

CCreatecursor::~CCreatecursor() = default;

int CCreatecursor::LButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

int CCreatecursor::MouseMove(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

int CCreatecursor::RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

int CCreatecursor::Cancel(TDrawMode&)
{
    clickCount = 0;
    finished = true;
    return 0;
}

int CCreatecursor::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

void CCreatecursor::DrawCrosshair(TDrawMode& view, const TVisibleRect& visible, double x, double y)
{
    platform::Canvas* canvas = view.GetCanvas();
    if (!canvas)
        return;
    // The XOR pen is set between SaveDC and RestoreDC, so it does not stay on the canvas for later
    // drawing.
    canvas->SaveDC();
    canvas->SetPen(platform::Pen{0xFFFF00, platform::PenStyle::Solid, 1, platform::PenMode::Xor});
    const int ix = TruncateToDevice(x);
    const int iy = TruncateToDevice(y);
    canvas->MoveTo(TruncateToDevice(visible.left), iy);
    canvas->LineTo(TruncateToDevice(visible.right), iy);
    canvas->MoveTo(ix, TruncateToDevice(visible.top));
    canvas->LineTo(ix, TruncateToDevice(visible.bottom));
    canvas->RestoreDC(-1);
}

int CCreatecursor::Track(TDrawMode& view, const TVisibleRect& visible, double x, double y)
{
    if (cursorDrawn || crossDrawn)
        DrawCrosshair(view, visible, lastX, lastY);
    DrawCrosshair(view, visible, x, y);
    // The truncated pixel is stored, so the next erase meets the same lines: 100.7 is drawn at
    // 100, kept as 100 and truncated to 100 again.
    lastX = TruncateToDevice(x);
    lastY = TruncateToDevice(y);
    crossDrawn = true;
    cursorDrawn = true;
    return 0;
}

void CCreatecursor::Redraw(TDrawMode& view, const TVisibleRect& visible)
{
    DrawCrosshair(view, visible, lastX, lastY);
}
