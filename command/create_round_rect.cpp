/*
 * Draws a rounded rectangle between two clicks: the first press fixes startPoint and the second
 * builds the entity and hands it to the drawing, while MouseMove pulls an XOR shape along in
 * between. endPoint carries the rubber's last end from one event to the next.
 */
#include "command/create_round_rect.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/rounded_rectangle.h"

namespace {

TPaintWatch& RoundRectPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

CCreateRoundRect::CCreateRoundRect() = default;

CCreateRoundRect::~CCreateRoundRect() = default;

void CCreateRoundRect::DrawRubberShape(TDrawMode view, const TPosition2D& end) const
{
    view.drawKind = DrawXorHighlight;
    CRoudRect(startPoint, end, kCornerSize, kCornerSize).Draw(view);
}

int CCreateRoundRect::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TDrawMode copy = view;
    const TPosition2D p = point;
    ++clickCount;
    if (clickCount == 1) {
        endPoint = startPoint = p;
    } else if (clickCount == 2) {
        // Drawing the XOR shape a second time takes it off, so this must run before endPoint
        // receives the new corner.
        DrawRubberShape(copy, endPoint);
        endPoint = p;
        auto box = std::make_unique<CRoudRect>(startPoint, endPoint, kCornerSize, kCornerSize);
        TDrawMode normal = copy;
        normal.drawKind = DrawNormal;
        box->Draw(normal);
        AddAndSelect(drawing, std::move(box));
        clickCount = 0;
        finished = true;
    }
    return 0;
}

int CCreateRoundRect::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TrackRubber(RoundRectPaintWatch(), false, view, drawing, point);
    return 0;
}
