// The scale command of the pop-up menu, run on a temporary object: factors
// in x and y through the host, about the middle of the selection's box. As
// a tool it is the rotate tool (command id 44 too).
#pragma once

#include "command/rotate.h"

class CZoomOut : public CRotate {
public:
    CZoomOut();
    ~CZoomOut() override;

    // Scales every selected entity about the middle of the selection's box
    // when the dialog closes with OK and both factors are non-zero. Marks
    // nothing: the window's content check records the change.
    void ScaleSelection(Tpmtgra* drawing, TDrawMode& view);
};
