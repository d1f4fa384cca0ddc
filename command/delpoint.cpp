/*
 * Shows over which points of the single selected entity a click would delete a vertex, and on the
 * first press passes the point to that entity and ends.
 */
#include "command/delpoint.h"

#include "document/drawing.h"
#include "entity/entity.h"
#include "platform/screen_cursor.h"

CDelpoint::CDelpoint()
{
    clickCount = 0;
}

CDelpoint::~CDelpoint() = default;

int CDelpoint::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    // front() below needs a non-empty selection; the tool also ends here when the selection
    // changes while it is active.
    if (!drawing || drawing->GetSelectedCount() != 1) {
        finished = true;
        return 0;
    }
    TPosition2D grip;
    const bool onGrip = drawing->Selection().front()->HitGrip(view, point, grip, PickAperture);
    platform::SetScreenCursor(onGrip ? platform::CursorDeletePoint : platform::CursorArrow);
    return 0;
}

int CDelpoint::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (!CountPress())
        return 0;
    if (clickCount == 1 && drawing && drawing->GetSelectedCount() == 1)
        drawing->Selection().front()->DeleteVertex(view, point);
    finished = true;
    return 0;
}
