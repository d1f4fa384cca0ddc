// The add-vertex tool: one click inserts a vertex into the first selected
// entity that accepts it, at the pointer or, when the outline crosses
// another entity near it, exactly at the crossing. It marks nothing: the
// window's content check records the change.
#pragma once

#include "command/pick_tool.h"

class CAddpoint : public CPickTool {
public:
    // The point of the last mouse move, moved onto a crossing when one is near.
    TPosition2D insertPoint;

    CAddpoint();
    ~CAddpoint() override;

    std::int32_t GetId() const override { return CmdAddpoint; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

private:
    void Track(const TDrawMode& view, const Tpmtgra& drawing, const TPosition2D& point);

    bool moveSeen_ = false;
};
