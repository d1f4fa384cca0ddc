// The beam tool: a box by two corners becomes a hatched T-beam, shown in
// the property dialog before it enters the drawing.
#pragma once

#include "command/create_rect.h"

class CCreateLiang : public CCreateRect {
public:
    CCreateLiang();
    ~CCreateLiang() override;

    std::int32_t GetId() const override { return CmdCreateLiang; }
    // The beam of the box, or null before the second corner and when the
    // dialog was not closed with OK.
    std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                         TPosition2D& point) override;
};
