// The straight rebar tool: the line tool's two clicks (rubber line, length
// and angle hint, 45-degree snapping unless Shift or Ctrl is held), then the
// new bar in the property dialog. OK adds it; Cancel adds nothing; the tool
// finishes either way.
#pragma once

#include "command/create_line.h"

class CCreateGangjin : public CCreateLine {
public:
    std::int32_t GetId() const override { return CmdCreateGangjin; }
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
