/*
 * Hovering resolves the pointer to insertPoint through Track, and the press offers that stored
 * point to the selected entities in turn. Using the stored point means the vertex goes where the
 * cursor last showed it would. With nothing selected a warning is shown instead, and the tool
 * finishes either way.
 */
#include "command/addpoint.h"

#include "document/drawing.h"
#include "entity/entity.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"

CAddpoint::CAddpoint()
{
    clickCount = 0;
}

CAddpoint::~CAddpoint() = default;

void CAddpoint::Track(const TDrawMode& view, const Tpmtgra& drawing, const TPosition2D& point)
{
    // The raw pointer is the fallback, kept when no selected entity is under it or no crossing is
    // near.
    insertPoint = point;
    for (const CEntity* e : drawing.Selection()) {
        if (!e->HitTest(view, point, PickAperture)) {
            platform::SetScreenCursor(platform::CursorArrow);
            continue;
        }
        TPosition2D crossing;
        if (drawing.SnapIntersection(e, point, view, crossing)) {
            insertPoint = crossing;
            platform::SetScreenCursor(platform::CursorSnapKeyPoint);
        } else {
            platform::SetScreenCursor(platform::CursorAddPoint);
        }
        // The first selected entity under the pointer settles both point and cursor; later ones
        // are not asked.
        return;
    }
}

int CAddpoint::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    moveSeen_ = true;
    if (drawing)
        Track(view, *drawing, point);
    return 0;
}

int CAddpoint::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (!CountPress())
        return 0;
    if (clickCount == 1 && drawing) {
        // A press before any move (a fresh tool) takes its own point.
        if (!moveSeen_)
            Track(view, *drawing, point);
        if (drawing->Selection().empty()) {
            platform::MessageRequest request;
            request.caption = QStringLiteral("提示");
            request.text = QStringLiteral("请先选中一个要加点的图元!");
            request.icon = platform::MessageIcon::Warning;
            platform::ShowMessage(request);
        } else {
            const TEntityList selection = drawing->GetSelection();
            for (CEntity* e : selection) {
                // A refusal passes the point to the next entity; the first success ends the loop,
                // so one click adds at most one vertex.
                if (e->InsertVertex(view, insertPoint))
                    break;
            }
        }
    }
    finished = true;
    return 0;
}
