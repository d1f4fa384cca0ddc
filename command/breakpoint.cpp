/*
 * Moves keep breakPoint1 and breakPoint2 snapped to the selected entity, and presses act on those
 * stored points. The first press either splits at once or fixes breakPoint1, after which a rubber
 * line follows the pointer; the second press hands both points to BreakTwoPoints. That method
 * rehearses the cut on a clone and repeats it on the real entity only if the rehearsal succeeds,
 * with CutBetween doing the work both times.
 */
#include "command/breakpoint.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/rectangle.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"

namespace {

constexpr int kShift = 1;

TPaintWatch& BreakPaintWatch()
{
    // One static watch serves every object of this tool, so the paint count outlives a single use
    // of it.
    static TPaintWatch watch;
    return watch;
}

// Inserts a vertex at the point and moves the point onto the vertex there
// (the foot on the segment, or a vertex already at the point).
void InsertVertexMoving(CEntity& entity, const TDrawMode& view, TPosition2D& point)
{
    entity.InsertVertex(view, point);
    const auto* polyline = dynamic_cast<const CBreakLine*>(&entity);
    if (!polyline)
        return;
    // The aperture is converted through the view into drawing units. With a tolerance of 3 and
    // vertices 2 and 1 away, the one at 1 wins; on a tie the earlier vertex stays.
    const double tolerance = view.ApertureToDrawing(PickAperture);
    const TPosition2D* nearest = nullptr;
    for (const TPosition2D& v : polyline->vertices) {
        if (v.DistanceTo(point) < tolerance && (!nearest || v.DistanceTo(point) < nearest->DistanceTo(point)))
            nearest = &v;
    }
    if (nearest)
        point = *nearest;
}

void ShowBreakRefusal()
{
    platform::MessageRequest request;
    request.caption = QStringLiteral("提示");
    request.text = QStringLiteral("请先选中一个要打断的图元!");
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessage(request);
}

}  // namespace

CBreakpoint::CBreakpoint()
{
    clickCount = 0;
}

CBreakpoint::~CBreakpoint() = default;

TPosition2D CBreakpoint::SnapBreakPoint(const TDrawMode& view, const Tpmtgra& drawing, const CEntity& subject,
                                        const TPosition2D& point) const
{
    // Off the entity the point comes back unsnapped, and BreakTwoPoints later refuses it by the
    // same hit test.
    if (!subject.HitTest(view, point, PickAperture)) {
        platform::SetScreenCursor(platform::CursorArrow);
        return point;
    }
    TPosition2D snapped;
    // Grips come first; a crossing is looked for only when no grip is near.
    if (subject.HitGrip(view, point, snapped, PickAperture) ||
        drawing.SnapIntersection(&subject, point, view, snapped)) {
        platform::SetScreenCursor(platform::CursorSnapKeyPoint);
        return snapped;
    }
    platform::SetScreenCursor(platform::CursorCross);
    return point;
}

void CBreakpoint::RubberTo(const TDrawMode& view, const TPosition2D& p)
{
    std::vector<std::unique_ptr<CEntity>> line;
    line.push_back(std::make_unique<CLine>(breakPoint1, p));
    rubber_.Show(view, std::move(line));
}

int CBreakpoint::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    // After a repaint the old line is forgotten, since erasing it in XOR would draw it again.
    if (BreakPaintWatch().Check())
        rubber_.Forget();
    moveSeen_ = true;
    if (!drawing || drawing->Selection().empty())
        return 0;
    const TPosition2D p = SnapBreakPoint(view, *drawing, *drawing->Selection().front(), point);
    if (clickCount == 0) {
        // Both points move together until the first press, so breakPoint2 is set even if no move
        // comes between the presses.
        breakPoint1 = breakPoint2 = p;
    } else if (clickCount == 1) {
        RubberTo(view, p);
        breakPoint2 = p;
    }
    return 0;
}

int CBreakpoint::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    if (!CountPress())
        return 0;
    if (!drawing) {
        finished = true;
        return 0;
    }
    if (clickCount == 1) {
        if (drawing->GetSelectedCount() != 1) {
            ShowBreakRefusal();
            finished = true;
            return 0;
        }
        // A press before any move (a fresh tool) takes its own point.
        if (!moveSeen_)
            breakPoint1 = breakPoint2 = SnapBreakPoint(view, *drawing, *drawing->Selection().front(), point);
        // Only a modifier equal to kShift splits at once; any other value leaves the tool waiting
        // for the second press.
        if (modifier == kShift) {
            BreakOnePoint(view, *drawing, *drawing->Selection().front(), breakPoint1);
            finished = true;
        }
        return 0;
    }
    // The line goes before the cut, and also when the selection is no longer a single entity and
    // nothing is cut.
    rubber_.Erase(view);
    if (drawing->GetSelectedCount() == 1)
        BreakTwoPoints(view, *drawing, *drawing->Selection().front(), breakPoint1, breakPoint2);
    finished = true;
    return 0;
}

int CBreakpoint::Cancel(TDrawMode& view)
{
    rubber_.Erase(view);
    return CPickTool::Cancel(view);
}

void CBreakpoint::Paint(TDrawMode view)
{
    rubber_.Erase(view);
}

void CBreakpoint::BreakOnePoint(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, const TPosition2D& point)
{
    // A null result means there is no second part to add; otherwise the drawing takes ownership of
    // it.
    if (auto second = entity.BreakAt(view, point))
        drawing.AddEntity(std::move(second));
}

bool CBreakpoint::BreakTwoPoints(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, const TPosition2D& p1,
                                 const TPosition2D& p2)
{
    if (!entity.HitTest(view, p1, PickAperture) || !entity.HitTest(view, p2, PickAperture))
        return false;
    // The vertices go in only with a cut: try it on a copy first.
    {
        // The clone takes the vertices and the cut, then is discarded, so a failure here leaves
        // the real entity without stray vertices.
        auto trial = entity.Clone();
        TPosition2D a = p1;
        TPosition2D b = p2;
        InsertVertexMoving(*trial, view, a);
        InsertVertexMoving(*trial, view, b);
        if (!CutBetween(view, nullptr, *trial, a, b))
            return false;
    }
    // Start again from the caller's points, because the trial moved its own copies onto the
    // clone's vertices.
    TPosition2D a = p1;
    TPosition2D b = p2;
    InsertVertexMoving(entity, view, a);
    InsertVertexMoving(entity, view, b);
    return CutBetween(view, &drawing, entity, a, b);
}

bool CBreakpoint::CutBetween(TDrawMode& view, Tpmtgra* drawing, CEntity& entity, const TPosition2D& p1,
                             const TPosition2D& p2)
{
    std::unique_ptr<CEntity> replacement;
    if (entity.GetTypeId() == EtPolygon) {
        // The midpoint tells OpenAt where to open: for points (0,0) and (10,0) it is (5,0), on the
        // side joining them if they are neighbouring vertices.
        if (auto* polygon = dynamic_cast<CPolygon*>(&entity))
            replacement = polygon->OpenAt(view, (p1 + p2) * 0.5);
        if (!replacement)
            return false;
    } else if (entity.GetTypeId() == EtRectangle) {
        if (auto* rectangle = dynamic_cast<CRectangle*>(&entity))
            replacement = rectangle->BreakBetweenPoints(view, p1, p2);
        if (!replacement)
            return false;
    }
    // Draw through a copy, so the caller's drawKind stays as it was.
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    if (replacement) {
        if (drawing) {
            replacement->Draw(normal);
            // The move leaves replacement null, so it has to be drawn before this line.
            drawing->AddEntity(std::move(replacement));
            drawing->DeleteEntity(&entity);
        }
        return true;
    }
    // BreakBetween may shorten the entity in place and return nothing, so a null result alone does
    // not mean failure; comparing with this copy tells the two apart. The entity is altered even
    // when drawing is null, which is why a trial must pass a clone.
    const auto before = entity.Clone();
    auto rest = entity.BreakBetween(view, p1, p2);
    if (!rest && entity.IsEqual(*before))
        return false;
    if (rest && drawing) {
        rest->Draw(normal);
        drawing->AddEntity(std::move(rest));
    }
    return true;
}
