/*
 * Builds an arc from three presses: the start, the end, then a point the arc passes through.
 * MouseMove keeps trackPoint at the snapped pointer, and PressStep reads trackPoint rather than
 * the press position, so moves have to reach the tool between presses. clickCount selects the
 * stage for both, with a rubber line after one press and a rubber arc after two. PressStep
 * receives the function that builds the entity, so other tools can share its steps.
 */
#include "command/create_arc.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/line.h"

namespace {

TPaintWatch& ArcPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

std::unique_ptr<CEntity> MakeArc(const CCreateArc& tool)
{
    return std::make_unique<CArc>(tool.startPoint, tool.endPoint, tool.arcPoint);
}

}  // namespace

CCreateArc::CCreateArc()
{
    clickCount = 0;
}

CCreateArc::~CCreateArc() = default;

void CCreateArc::DrawRubberLine(TDrawMode view, const TPosition2D& end) const
{
    CLine(startPoint, end).Draw(view);
}

void CCreateArc::DrawRubberArc(TDrawMode view, const TPosition2D& through) const
{
    view.drawKind = DrawXorHighlight;
    CArc(startPoint, endPoint, through).Draw(view);
}

void CCreateArc::TakePressIfNoMove(TDrawMode& view, Tpmtgra* drawing, const TPosition2D& point)
{
    if (moveSeen_ || clickCount != 0)
        return;
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    trackPoint = p;
}

void CCreateArc::PressStep(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> (*made)(const CCreateArc&))
{
    TDrawMode copy = view;
    ++clickCount;
    if (clickCount == 1) {
        endPoint = trackPoint;
        startPoint = endPoint;
    } else if (clickCount == 2) {
        endPoint = trackPoint;
        TDrawMode xorView = copy;
        xorView.drawKind = DrawXorHighlight;
        DrawRubberLine(xorView, endPoint);
        // The first rubber arc goes through the end point itself, so that the next move, which
        // erases the arc through the old trackPoint, finds that arc on screen.
        DrawRubberArc(copy, trackPoint);
    } else if (clickCount == 3) {
        arcPoint = trackPoint;
        // Presses at (0, 0), (10, 0) and (5, 5) give the half circle of radius 5 about (5, 0).
        std::unique_ptr<CEntity> entity = made(*this);
        TDrawMode normal = copy;
        normal.drawKind = DrawNormal;
        entity->Draw(normal);
        if (drawing) {
            CEntity* added = entity.get();
            drawing->AddEntity(std::move(entity));
            drawing->ClearSelection();
            drawing->AddToSelection(added);
            drawing->SetModified(true);
        }
        // clickCount stays at 3, so NewEntity can still build the arc after the tool has finished;
        // the mixed polyline tool depends on this.
        finished = true;
    }
}

int CCreateArc::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TakePressIfNoMove(view, drawing, point);
    PressStep(view, drawing, &MakeArc);
    return 0;
}

int CCreateArc::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    const bool repainted = ArcPaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    moveSeen_ = true;
    const TPosition2D old = trackPoint;
    if (clickCount == 0) {
        trackPoint = p;
    } else if (clickCount == 1) {
        trackPoint = p;
        if (!repainted) {
            TDrawMode xorView = copy;
            xorView.drawKind = DrawXorHighlight;
            DrawRubberLine(xorView, old);
        }
        DrawRubberLine(view, trackPoint);
    } else if (clickCount == 2) {
        trackPoint = p;
        // A repaint has removed the old arc already, and XOR would draw it again.
        if (!repainted)
            DrawRubberArc(copy, old);
        DrawRubberArc(copy, trackPoint);
    }
    return 0;
}

int CCreateArc::RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    // With the count at 0, NewEntity answers null and Paint draws nothing.
    clickCount = 0;
    finished = true;
    return 0;
}

int CCreateArc::Cancel(TDrawMode&)
{
    return 0;
}

void CCreateArc::Paint(TDrawMode view)
{
    if (clickCount == 1)
        DrawRubberLine(view, trackPoint);
    else if (clickCount == 2)
        DrawRubberArc(view, trackPoint);
}

int CCreateArc::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

std::unique_ptr<CEntity> CCreateArc::NewEntity()
{
    if (clickCount < 3)
        return nullptr;
    return MakeArc(*this);
}
