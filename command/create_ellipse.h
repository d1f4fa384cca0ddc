// The ellipse tool: the box frame's two corners, with a rubber ellipse
// inscribed in the box.
#pragma once

#include "command/create_rect.h"

class CCreateEllipse : public CCreateRect {
public:
    CCreateEllipse();
    ~CCreateEllipse() override;

    std::int32_t GetId() const override { return CmdCreateEllipse; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    void DrawRubberShape(TDrawMode view, const TPosition2D& end) const override;
};
