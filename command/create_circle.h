// The circle tool: the centre, then a point of the circle, with a rubber
// radius line and circle and the radius in the hint.
#pragma once

#include "command/command.h"

class CCreateCircle : public CCommand {
public:
    TPosition2D startPoint;
    TPosition2D endPoint;

    CCreateCircle();
    ~CCreateCircle() override;

    std::int32_t GetId() const override { return CmdCreateCircle; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // Radius line and circle from startPoint through the end, XOR.
    void DrawRubberBand(TDrawMode view, const TPosition2D& end) const;

private:
    void Abandon(const TDrawMode& view);
};
