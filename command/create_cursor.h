// The crosshair of a document window: a horizontal and a vertical XOR line
// through the pointer across the visible part of the drawing area. Each
// window embeds one; it is never the current tool and never finishes
// anything, so its mouse handlers do nothing and the window drives it
// through Track and Redraw.
#pragma once

#include <cstdint>

#include "command/command.h"

// The visible part of the drawing area, in paint-box pixels.
struct TVisibleRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

class CCreatecursor : public CCommand {
public:
    // Paint-box pixel of the vertical and of the horizontal line on screen.
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
    bool crossDrawn = false;

    CCreatecursor();
    ~CCreatecursor() override;

    std::int32_t GetId() const override { return CmdCreatecursor; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // Both lines in XOR cyan on the view's canvas, whole pixels by truncation.
    void DrawCrosshair(TDrawMode& view, const TVisibleRect& visible, double x, double y);
    // Erases the crosshair on screen, if any, and draws it at (x, y).
    int Track(TDrawMode& view, const TVisibleRect& visible, double x, double y);
    // Draws at the remembered position again; the flags stay.
    void Redraw(TDrawMode& view, const TVisibleRect& visible);
    // A paint wiped the screen: nothing of the crosshair is left on it.
    void Wiped()
    {
        cursorDrawn = false;
        crossDrawn = false;
    }
};
