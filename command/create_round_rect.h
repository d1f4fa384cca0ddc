// The rounded-rectangle tool: the box frame's two corners, taken as the
// pointer gives them (no snapping), with a rubber rounded rectangle.
#pragma once

#include "command/create_rect.h"

class CCreateRoundRect : public CCreateRect {
public:
    // Corner ellipse of new rounded rectangles, in device pixels.
    static constexpr int kCornerSize = 48;

    CCreateRoundRect();
    ~CCreateRoundRect() override;

    std::int32_t GetId() const override { return CmdCreateRoundRect; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    void DrawRubberShape(TDrawMode view, const TPosition2D& end) const override;
};
