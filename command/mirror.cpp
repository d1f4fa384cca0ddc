#include "command/mirror.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/snapping.h"
#include "platform/screen_cursor.h"

namespace {

// One remembered paint count for every mirror-tool object.
TPaintWatch& MirrorPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

CMirror::CMirror()
{
    clickCount = 0;
    idleCursor = 0;
}

CMirror::~CMirror() = default;

std::vector<std::unique_ptr<CEntity>> CMirror::PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const
{
    return GuideAndClones(pressPoint, end, drawing.Selection(),
                          [&](CEntity& e) { e.Mirror(pressPoint, end); });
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
    TransformSelection(drawing, [this](CEntity& e) { e.Mirror(pressPoint, currentPoint); });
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
