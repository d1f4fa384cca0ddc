/*
 * Keeps the last cursor number and an optional handler in one shared state.
 */
#include "platform/screen_cursor.h"

namespace platform {

namespace {

struct CursorState {
    CursorHandler handler;
    int current = CursorArrow;
};

CursorState& State()
{
    static CursorState state;
    return state;
}

}  // namespace

CursorHandler SetCursorHandler(CursorHandler handler)
{
    CursorHandler previous = std::move(State().handler);
    State().handler = std::move(handler);
    return previous;
}

void SetScreenCursor(int cursorId)
{
    // Stored before the handler runs, so a handler that reads the current cursor already sees the
    // new number.
    State().current = cursorId;
    if (State().handler)
        State().handler(cursorId);
}

int CurrentScreenCursor()
{
    return State().current;
}

}  // namespace platform
