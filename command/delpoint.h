// The delete-vertex tool: one click removes the vertex under it from the
// single selected entity; any other selection ends the tool at the first
// mouse move. It marks nothing: the window's content check records the
// change.
#pragma once

#include "command/pick_tool.h"

class CDelpoint : public CPickTool {
public:
    CDelpoint();
    ~CDelpoint() override;

    std::int32_t GetId() const override { return CmdDelpoint; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
};
