// The chord tool: the arc tool's three clicks closed by the chord; its
// first click is the snapped press itself.
#pragma once

#include "command/create_arc.h"

class CCreateChord : public CCreateArc {
public:
    CCreateChord();
    ~CCreateChord() override;

    std::int32_t GetId() const override { return CmdCreateChord; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
};
