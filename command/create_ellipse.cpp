/*
 * Makes an ellipse from two presses, whose points are handed to CEllipse as they are. Between them
 * MouseMove leaves the XOR preview to TrackRubber, with a paint watch shared by the ellipse tools.
 */
#include "command/create_ellipse.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/ellipse.h"

namespace {

TPaintWatch& EllipsePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

CCreateEllipse::CCreateEllipse() = default;

CCreateEllipse::~CCreateEllipse() = default;

void CCreateEllipse::DrawRubberShape(TDrawMode view, const TPosition2D& end) const
{
    view.drawKind = DrawXorHighlight;
    CEllipse(startPoint, end).Draw(view);
}

int CCreateEllipse::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    ++clickCount;
    if (clickCount == 1) {
        endPoint = startPoint = p;
    } else if (clickCount == 2) {
        // Erases the preview, which still ends at the old endPoint, before the press point
        // replaces it.
        DrawRubberShape(copy, endPoint);
        endPoint = p;
        auto ellipse = std::make_unique<CEllipse>(startPoint, endPoint);
        TDrawMode normal = copy;
        normal.drawKind = DrawNormal;
        // Drawing has to come before AddAndSelect, because the move leaves ellipse empty.
        ellipse->Draw(normal);
        AddAndSelect(drawing, std::move(ellipse));
        clickCount = 0;
        finished = true;
    }
    return 0;
}

int CCreateEllipse::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TrackRubber(EllipsePaintWatch(), true, view, drawing, point);
    return 0;
}
