// The tower crane tool: the first click fixes the mast centre, the second
// the jib's direction and radius; between them a whole crane follows the
// pointer in XOR. The mast and counterweight are sized by the drawing's
// scale value at the moment each crane is built. The right button, the
// keyboard and the left button's release do nothing: the crane under
// construction is dropped only when another tool is chosen.
#pragma once

#include "command/command.h"

class CCreateTadiao : public CCommand {
public:
    TPosition2D craneCentre;
    // The second click, or the rubber band's moving point.
    TPosition2D jibPoint;
    // The point of the latest pointer move; both clicks take theirs from it.
    TPosition2D lastPoint;

    CCreateTadiao();
    ~CCreateTadiao() override;

    std::int32_t GetId() const override { return CmdCreateTadiao; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

private:
    // A crane for the centre and the jib point, drawn in the kind and dropped.
    void DrawTemporaryCrane(const TDrawMode& view, const Tpmtgra* drawing, const TPosition2D& jib, int kind) const;
};
