// The legend tool: two clicks fix the legend's rectangle, the first click
// its first corner whatever the direction of the drag. Points are used as
// they come: no snapping, no modifier. What the legend lists is handed to it
// by the drawing when it is drawn.
#pragma once

#include "command/create_rect.h"

class CTuli;

class CCreatetuli : public CCreateRect {
public:
    CCreatetuli();
    ~CCreatetuli() override;

    std::int32_t GetId() const override { return CmdCreatetuli; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Abandons: the preview is erased, nothing is made, the tool finishes.
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Erases the preview; the finished flag stays as it is.
    int Cancel(TDrawMode& view) override;

    // The legend from startPoint to end in the highlight kind.
    void DrawRubberShape(TDrawMode view, const TPosition2D& end) const override;
};
