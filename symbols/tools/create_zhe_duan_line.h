// The break symbol tool: the line tool whose second click makes a break
// symbol between the two points; no dialog opens.
#pragma once

#include "command/create_line.h"

class CCreateZheDuanLine : public CCreateLine {
public:
    CCreateZheDuanLine();
    ~CCreateZheDuanLine() override;

    std::int32_t GetId() const override { return CmdCreateZheDuanLine; }
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
