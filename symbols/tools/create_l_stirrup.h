// The L-shaped stirrup tool: the box tool's two corners, then the new
// stirrup (a left L, legs half the box's length and width) in the property
// dialog.
#pragma once

#include "command/create_rect.h"

class CCreateLGangjin : public CCreateRect {
public:
    std::int32_t GetId() const override { return CmdCreateLGangjin; }
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
