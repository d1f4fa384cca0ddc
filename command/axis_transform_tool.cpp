/*
 * clickCount drives two stages: at 0 each move resets pressPoint, at 1 that point is frozen while
 * moves redraw the preview and store currentPoint. The second press applies from these two stored
 * points. Both it and a right press erase the preview and return clickCount to 0.
 */
#include "command/axis_transform_tool.h"

#include "command/shell_globals.h"
#include "entity/snapping.h"
#include "platform/screen_cursor.h"

int CAxisTransformTool::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    // XOR images vanish when drawn a second time. Over a repainted screen that would put them
    // back, so the preview is dropped without erasing.
    if (PaintWatch().Check())
        preview_.Forget();
    moveSeen_ = true;
    if (!drawing)
        return 0;
    if (clickCount == 0) {
        pressPoint = point;
        SnapToKeyPoint(view, drawing, pressPoint);
        return 0;
    }
    if (clickCount != 1)
        return 0;
    TPosition2D end = point;
    if (modifier == 0)
        SnapTo45Degrees(pressPoint, end);
    preview_.Show(view, PreviewImages(*drawing, end));
    currentPoint = end;
    return 0;
}

int CAxisTransformTool::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (!drawing)
        return 0;
    if (clickCount == 0) {
        // A press before any move takes its own point, snapped.
        if (!moveSeen_) {
            pressPoint = point;
            SnapToKeyPoint(view, drawing, pressPoint);
        }
        clickCount = 1;
        platform::SetScreenCursor(platform::CursorRotate);
        // A second press with no move between then applies with both points equal.
        currentPoint = pressPoint;
        return 0;
    }
    // The preview comes off the screen before Apply changes the drawing.
    preview_.Erase(view);
    Apply(*drawing);
    finished = true;
    clickCount = 0;
    platform::SetScreenCursor(platform::CursorArrow);
    Finished();
    return 0;
}

int CAxisTransformTool::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    preview_.Erase(view);
    clickCount = 0;
    finished = true;
    platform::SetScreenCursor(platform::CursorArrow);
    return 0;
}

void CAxisTransformTool::Paint(TDrawMode view)
{
    preview_.Erase(view);
}

int CAxisTransformTool::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}
