/*
 * Shared press counting and ending for click tools: the ways out below all run through EndInput,
 * which clears the count and sets finished.
 */
#include "command/pick_tool.h"

int CPickTool::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    return Cancel(view);
}

int CPickTool::Cancel(TDrawMode&)
{
    EndInput();
    return 0;
}

int CPickTool::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    if (dblClicked || !started)
        EndInput();
    // After a counted press the count survives the release, so a tool can collect several presses.
    return 0;
}

bool CPickTool::CountPress()
{
    if (dblClicked) {
        EndInput();
        return false;
    }
    clickCount += 1;
    started = 1;
    return true;
}

void CPickTool::EndInput()
{
    clickCount = 0;
    started = 0;
    finished = true;
}
