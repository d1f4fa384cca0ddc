// The crossroad tool: a rectangle dragged with two clicks, like the
// rectangle tool; the crossroad is fitted to it (arms to the edge
// midpoints, centre in the middle) and shown in the property dialog, and
// only an OK puts it into the drawing.
#pragma once

#include "command/create_rect.h"

class CRectangle;

class CCreateDBCross : public CCreateRect {
public:
    CCreateDBCross();
    ~CCreateDBCross() override;

    std::int32_t GetId() const override { return CmdCreateDBCross; }
    // The first click fixes a corner; the second builds the junction and
    // ends the tool whatever the dialog answers.
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // The junction for a normalised rectangle (corner 1 top left, 2 bottom
    // right, 3 bottom left, 4 top right); the caller owns it.
    virtual std::unique_ptr<CEntity> MakeJunction(const CRectangle& box) const;
};
