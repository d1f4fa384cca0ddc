// The axis tool: the first click gives the free end of the axis, the second
// the circle's centre; then the property dialog on the new axis alone. OK
// adds it, Cancel drops it; the tool finishes at the second click either
// way.
#pragma once

#include "command/create_line.h"

class CCreateZhouXian : public CCreateLine {
public:
    std::int32_t GetId() const override { return CmdCreateZhouXian; }
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
