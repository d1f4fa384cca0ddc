// The edge-line tool: vertices are entered exactly as with the polyline
// tool; the right button turns them into an edge line (two or more) or
// drops them.
#pragma once

#include "command/create_break_line.h"

class CCreateBYBreakLine : public CCreateBreakLine {
public:
    std::int32_t GetId() const override { return CmdCreateBYBreakLine; }
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
};
