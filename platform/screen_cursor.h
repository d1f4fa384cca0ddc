// The screen cursor the model sets while snapping, by the system's cursor
// numbers (1 rotate, 2 add point, 3 move point, 4 delete point, 5 nearest
// snap, 6 key-point snap; 0 the arrow; 7 to 9 stock cursors). The app installs a handler that
// shows the matching QCursor; tests read the last number set.
#pragma once

#include <functional>

namespace platform {

enum CursorId : int {
    CursorArrow = 0,
    CursorRotate = 1,
    CursorAddPoint = 2,
    CursorMovePoint = 3,
    CursorDeletePoint = 4,
    CursorSnapNearest = 5,
    CursorSnapKeyPoint = 6,
    // Stock cursors of the select tool's hover: over an entity, over a grip.
    CursorSizeAll = 7,
    CursorCross = 8,
    // The document window's pan with the middle button.
    CursorHandPoint = 9,
};

using CursorHandler = std::function<void(int cursorId)>;

// Installs the handler and returns the previous one.
CursorHandler SetCursorHandler(CursorHandler handler);
void SetScreenCursor(int cursorId);
// The last number set through SetScreenCursor (CursorArrow at start).
int CurrentScreenCursor();

}  // namespace platform
