/*
 * Collects two clicks into a line, with a rubber line following the pointer in between. clickCount
 * is the state: 0 waits for the first point, 1 tracks the pointer, and the second press builds the
 * entity. endPoint holds the end last drawn: an XOR line is erased by drawing it again in the same
 * place, so the old endPoint must be drawn before a new one replaces it. BuildEntity only makes
 * the entity; LButtonDown hands it to the drawing and selects it.
 */
#include "command/create_line.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "geometry/plane_routines.h"

namespace {

// One remembered paint count for the family's pointer-move handler.
TPaintWatch& LinePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

QString LineHintText(const TPosition2D& start, const TPosition2D& end, const QString& unitText)
{
    // LineAngle is taken as radians and shown in degrees: PI / 4 reads as 45.
    return QStringLiteral("长度：") + FormatMeasure(start.DistanceTo(end)) + QStringLiteral(" ") + unitText +
           QStringLiteral("，") + QStringLiteral("与水平线夹角：") +
           FormatMeasure(LineAngle(start, end) * 180.0 / PI);
}

CCreateLine::CCreateLine()
{
    clickCount = 0;
    cursorDrawn = false;
}

CCreateLine::~CCreateLine() = default;

void CCreateLine::DrawRubberLine(const TDrawMode& view, const TPosition2D& end) const
{
    TDrawMode xorView = view;
    xorView.drawKind = DrawXorHighlight;
    CLine(startPoint, end).Draw(xorView);
}

void CCreateLine::ConstrainEnd(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& end,
                               TPosition2D pointer)
{
    // The direction comes first so that a key point can override it: from (0, 0) an end near (10,
    // 9) goes onto the 45-degree diagonal, unless a key point is found, which then becomes the end
    // whatever its angle.
    if (modifier == 0)
        SnapTo45Degrees(startPoint, end);
    if (SnapToKeyPoint(view, drawing, pointer))
        end = pointer;
}

std::unique_ptr<CEntity> CCreateLine::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                  TPosition2D& point)
{
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    ++clickCount;
    if (clickCount == 1) {
        endPoint = p;
        startPoint = p;
        return nullptr;
    }
    if (clickCount != 2)
        return nullptr;
    DrawRubberLine(copy, endPoint);
    endPoint = p;
    ConstrainEnd(copy, drawing, modifier, endPoint, p);
    auto line = std::make_unique<CLine>(startPoint, endPoint);
    clickCount = 0;
    finished = true;
    return line;
}

int CCreateLine::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    std::unique_ptr<CEntity> entity = BuildEntity(view, drawing, modifier, point);
    if (!entity)
        return 0;
    // Kept because the move below empties the unique_ptr, while selecting and drawing still need
    // the entity.
    CEntity* added = entity.get();
    if (drawing) {
        drawing->AddEntity(std::move(entity));
        drawing->SetModified(true);
        drawing->ClearSelection();
        drawing->AddToSelection(added);
        TDrawMode copy = view;
        added->Draw(copy);
        added->DrawGrips(copy);
    }
    clickCount = 0;
    finished = true;
    HideHintPanel();
    return 0;
}

int CCreateLine::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    // Checked ahead of the early returns, so the watch is also consulted on moves with no line
    // out.
    const bool repainted = LinePaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    if (clickCount == 0) {
        SnapToKeyPoint(copy, drawing, p);
        return 0;
    }
    if (clickCount != 1)
        return 0;
    const TPosition2D old = endPoint;
    TPosition2D next = p;
    ConstrainEnd(copy, drawing, modifier, next, p);
    // After a repaint the old line is already gone, and another XOR draw would bring it back
    // instead of erasing it.
    if (!repainted)
        DrawRubberLine(copy, old);
    DrawRubberLine(copy, next);
    endPoint = next;
    ShowHintText(LineHintText(startPoint, next, drawing ? drawing->GetUnitText() : QString()));
    ShowStatusText(QStringLiteral("按下Shift键以任意角度绘制"));
    return 0;
}

int CCreateLine::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    Abandon(view);
    HideHintPanel();
    return 0;
}

int CCreateLine::Cancel(TDrawMode& view)
{
    Abandon(view);
    return 0;
}

void CCreateLine::Abandon(const TDrawMode& view)
{
    if (clickCount == 1)
        DrawRubberLine(view, endPoint);
    clickCount = 0;
    finished = true;
}

int CCreateLine::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}
