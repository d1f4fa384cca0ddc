/*
 * Makes a circle from two presses and adds it to the drawing as the only selected entity.
 * startPoint stays fixed after the first press, while endPoint remembers the end of the rubber
 * figure on screen, so that a move, the second press or Abandon can erase it.
 */
#include "command/create_circle.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/circle.h"
#include "entity/line.h"

namespace {

TPaintWatch& CirclePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

CCreateCircle::CCreateCircle()
{
    clickCount = 0;
}

CCreateCircle::~CCreateCircle() = default;

void CCreateCircle::DrawRubberBand(TDrawMode view, const TPosition2D& end) const
{
    view.drawKind = DrawXorHighlight;
    CLine(startPoint, end).Draw(view);
    CCircle(startPoint, end).Draw(view);
}

int CCreateCircle::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    ++clickCount;
    if (clickCount == 1) {
        endPoint = startPoint = p;
    } else if (clickCount == 2) {
        // endPoint still belongs to the figure on screen, so the erasing draw must come before it
        // takes the press point. A centre of (0, 0) and a press at (3, 4) then give a radius of 5.
        DrawRubberBand(copy, endPoint);
        endPoint = p;
        auto circle = std::make_unique<CCircle>(startPoint, startPoint.DistanceTo(endPoint));
        TDrawMode normal = copy;
        normal.drawKind = DrawNormal;
        circle->Draw(normal);
        if (drawing) {
            // The pointer is read before the move empties circle; the drawing owns the entity
            // afterwards.
            CEntity* added = circle.get();
            drawing->AddEntity(std::move(circle));
            drawing->ClearSelection();
            drawing->AddToSelection(added);
            drawing->SetModified(true);
        }
        clickCount = 0;
        finished = true;
    }
    return 0;
}

int CCreateCircle::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    const bool repainted = CirclePaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    if (clickCount == 1) {
        if (!repainted)
            DrawRubberBand(copy, endPoint);
        DrawRubberBand(copy, p);
        endPoint = p;
        ShowHintText(QStringLiteral("半径：") + FormatMeasure(startPoint.DistanceTo(p)) + QStringLiteral(" ") +
                     (drawing ? drawing->GetUnitText() : QString()));
    }
    return 0;
}

void CCreateCircle::Abandon(const TDrawMode& view)
{
    // A rubber figure exists only between the two presses, so this test must precede the reset of
    // clickCount.
    if (clickCount == 1)
        DrawRubberBand(view, endPoint);
    clickCount = 0;
    finished = true;
    HideHintPanel();
}

int CCreateCircle::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    Abandon(view);
    return 0;
}

int CCreateCircle::Cancel(TDrawMode& view)
{
    Abandon(view);
    return 0;
}

int CCreateCircle::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    HideHintPanel();
    return 0;
}
