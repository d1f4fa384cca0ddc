// The rectangular stirrup tool: the box tool's two corners, then the new
// stirrup in the property dialog. A freshly drawn stirrup has its hooks at
// the top-right corner, pointing down and to the left.
#pragma once

#include "command/create_rect.h"

class CCreateRectangleGangjin : public CCreateRect {
public:
    std::int32_t GetId() const override { return CmdCreateRectangleGangjin; }
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
