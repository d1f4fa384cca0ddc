// The circular stirrup tool: the first click places the centre, the rubber
// band shows the radius line and the ring through the pointer (45-degree
// snapping from the centre unless Shift or Ctrl is held), the second click
// places the ring point and shows the new stirrup in the property dialog.
#pragma once

#include "command/create_line.h"

class CCreateCircleGangjin : public CCreateLine {
public:
    std::int32_t GetId() const override { return CmdCreateCircleGangjin; }
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;

protected:
    // Radius line and ring from startPoint through the ring point, XOR.
    void DrawRubberLine(const TDrawMode& view, const TPosition2D& ringPoint) const override;
};
