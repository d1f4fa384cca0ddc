// The elevation-mark tool: two clicks like the line tool, then the property
// dialog on the new mark alone; OK adds it to the drawing, Cancel drops it.
// The tool finishes at the second click either way.
#pragma once

#include "command/create_line.h"

class CCreateBiaoGaoLine : public CCreateLine {
public:
    std::int32_t GetId() const override { return CmdCreateBiaoGaoLine; }
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
