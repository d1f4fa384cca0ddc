// The polygon tool: the polyline tool's vertices, closed into a polygon by
// the right click.
#pragma once

#include "command/create_break_line.h"

class CCreatePolygon : public CCreateBreakLine {
public:
    CCreatePolygon();
    ~CCreatePolygon() override;

    std::int32_t GetId() const override { return CmdCreatePolygon; }
    // Three vertices or more make the polygon; fewer add nothing.
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
};
