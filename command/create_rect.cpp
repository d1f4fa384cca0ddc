/*
 * Collects two opposite corners and adds the box between them. While clickCount is 1, TrackRubber
 * moves an XOR shape whose last drawn corner is endPoint, and the second press or Abandon erases
 * it by drawing it there once more. The drawing goes through the virtual DrawRubberShape, so a
 * derived tool's shape is erased the same way it was drawn. BuildEntity leaves clickCount at 2
 * after the second click, and the press handler that called it resets the count and sets finished.
 */
#include "command/create_rect.h"

#include <algorithm>
#include <cmath>

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/rectangle.h"

namespace {

TPaintWatch& RectPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

QString BoxHintText(const TPosition2D& start, const TPosition2D& end, const QString& unitText)
{
    return QStringLiteral("长：") + FormatMeasure(std::fabs(end.x - start.x)) + QStringLiteral(" ") + unitText +
           QStringLiteral("，") + QStringLiteral("宽：") + FormatMeasure(std::fabs(end.y - start.y)) +
           QStringLiteral(" ") + unitText;
}

std::unique_ptr<CEntity> NormalisedRectangle(const TPosition2D& a, const TPosition2D& b)
{
    // The result doesn't depend on which corners were clicked: (5, 1) and (2, 7) give (2, 7), (5,
    // 1), (2, 1), (5, 7).
    const double minX = std::min(a.x, b.x);
    const double maxX = std::max(a.x, b.x);
    const double minY = std::min(a.y, b.y);
    const double maxY = std::max(a.y, b.y);
    return std::make_unique<CRectangle>(TPosition2D(minX, maxY), TPosition2D(maxX, minY), TPosition2D(minX, minY),
                                        TPosition2D(maxX, maxY));
}

CCreateRect::CCreateRect()
{
    clickCount = 0;
}

CCreateRect::~CCreateRect() = default;

void CCreateRect::DrawRubberShape(TDrawMode view, const TPosition2D& end) const
{
    view.drawKind = DrawXorHighlight;
    CRectangle(startPoint, end, TPosition2D(startPoint.x, end.y), TPosition2D(end.x, startPoint.y)).Draw(view);
}

CEntity* CCreateRect::AddAndSelect(Tpmtgra* drawing, std::unique_ptr<CEntity> entity)
{
    // Without a drawing the entity is destroyed on return, and the caller gets null.
    if (!drawing || !entity)
        return nullptr;
    CEntity* added = entity.get();
    drawing->AddEntity(std::move(entity));
    drawing->ClearSelection();
    drawing->AddToSelection(added);
    drawing->SetModified(true);
    return added;
}

std::unique_ptr<CEntity> CCreateRect::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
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
    DrawRubberShape(copy, endPoint);
    endPoint = p;
    return NormalisedRectangle(startPoint, endPoint);
}

int CCreateRect::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    TDrawMode copy = view;
    if (std::unique_ptr<CEntity> entity = BuildEntity(copy, drawing, modifier, point)) {
        AddAndSelect(drawing, std::move(entity));
        clickCount = 0;
        finished = true;
    }
    // Reached with 2 only when an override of BuildEntity gave nothing for the second click; after
    // a first click the count is 1 and the tool goes on.
    if (clickCount == 2) {
        clickCount = 0;
        finished = true;
    }
    return 0;
}

void CCreateRect::TrackRubber(TPaintWatch& watch, bool snap, TDrawMode& view, Tpmtgra* drawing, TPosition2D& point)
{
    const bool repainted = watch.Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    if (snap)
        SnapToKeyPoint(copy, drawing, p);
    if (clickCount != 1)
        return;
    const TPosition2D old = endPoint;
    // A repaint has already wiped the old shape, so drawing it again would leave a stray one
    // behind.
    if (!repainted)
        DrawRubberShape(copy, old);
    DrawRubberShape(copy, p);
    ShowHintText(BoxHintText(startPoint, p, drawing ? drawing->GetUnitText() : QString()));
    endPoint = p;
}

int CCreateRect::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TrackRubber(RectPaintWatch(), true, view, drawing, point);
    return 0;
}

void CCreateRect::Abandon(const TDrawMode& view)
{
    if (clickCount == 1)
        DrawRubberShape(view, endPoint);
    clickCount = 0;
    finished = true;
    HideHintPanel();
}

int CCreateRect::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    Abandon(view);
    return 0;
}

int CCreateRect::Cancel(TDrawMode& view)
{
    Abandon(view);
    return 0;
}

int CCreateRect::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    // The second press leaves the size hint up, so the release takes it down; after the first
    // press the next move shows it again.
    HideHintPanel();
    return 0;
}
