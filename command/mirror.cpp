#include "command/mirror.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"

namespace {

// One remembered paint count for every mirror-tool object.
TPaintWatch& MirrorPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

bool AskDeleteOriginals()
{
    platform::MessageRequest request;
    request.caption = QStringLiteral("警告");
    request.text = QStringLiteral("是否删除原对象?");
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessage(request) == platform::MessageResult::Yes;
}

CMirror::CMirror()
{
    clickCount = 0;
    idleCursor = 0;
}

CMirror::~CMirror() = default;

std::vector<std::unique_ptr<CEntity>> CMirror::PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const
{
    std::vector<std::unique_ptr<CEntity>> images;
    images.push_back(std::make_unique<CLine>(pressPoint, end));
    for (const CEntity* e : drawing.Selection()) {
        auto clone = e->Clone();
        clone->Mirror(pressPoint, end);
        images.push_back(std::move(clone));
    }
    return images;
}

int CMirror::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    if (MirrorPaintWatch().Check())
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

int CMirror::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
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
        currentPoint = pressPoint;
        return 0;
    }
    preview_.Erase(view);
    Apply(*drawing);
    finished = true;
    clickCount = 0;
    platform::SetScreenCursor(platform::CursorArrow);
    return 0;
}

void CMirror::Apply(Tpmtgra& drawing)
{
    // Nothing to mirror: no question, and the drawing stays as it was.
    if (drawing.Selection().empty())
        return;
    const bool replace = AskDeleteOriginals();
    const TEntityList selection = drawing.GetSelection();
    for (CEntity* e : selection) {
        if (replace) {
            e->Mirror(pressPoint, currentPoint);
            continue;
        }
        auto copy = e->Clone();
        copy->Mirror(pressPoint, currentPoint);
        drawing.AddEntity(std::move(copy));
    }
    drawing.SetModified(true);
}

int CMirror::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    preview_.Erase(view);
    clickCount = 0;
    finished = true;
    platform::SetScreenCursor(platform::CursorArrow);
    return 0;
}

void CMirror::Paint(TDrawMode view)
{
    preview_.Erase(view);
}

int CMirror::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}
