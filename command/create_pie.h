// The sector tool: the arc tool's three clicks, closed through the centre.
#pragma once

#include "command/create_arc.h"

class CCreatePie : public CCreateArc {
public:
    CCreatePie();
    ~CCreatePie() override;

    std::int32_t GetId() const override { return CmdCreatePie; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
};
