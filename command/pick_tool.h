// The click tools on the selection (add, delete and break a vertex): a
// press counts (the press of a double click ends the tool instead), the
// release after a double click or an uncounted press ends it, and the right
// button or Cancel ends it with nothing done.
#pragma once

#include "command/command.h"

class CPickTool : public CCommand {
public:
    // Ends through Cancel, so a tool's own clean-up runs too.
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

protected:
    // Counts the press and marks input started; false (the tool ended) on
    // the press of a double click.
    bool CountPress();
    // Back to no input, and the tool is done.
    void EndInput();
};
