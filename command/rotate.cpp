/*
 * Turns the selected entities about a point, either by clicks or through a dialog. In the click
 * path the angle is the direction from pressPoint to the pointer: PreviewImages turns clones by
 * it, and Apply turns the selection by the same formula, so the last preview matches the result
 * when both use the same end point. RotateCopies uses no clicks and takes its centre from the
 * selection's box.
 */
#include "command/rotate.h"

#include "command/mirror.h"
#include "command/shell_globals.h"
#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "geometry/plane_routines.h"
#include "platform/user_messages.h"

namespace {

// One remembered paint count for every rotate and scale object.
TPaintWatch& RotatePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

CRotate::CRotate()
{
    clickCount = 0;
    idleCursor = 0;
}

CRotate::~CRotate() = default;

TPosition2D CRotate::SelectionCentre(const Tpmtgra& drawing)
{
    TBox2D box;
    box.minX = box.minY = box.maxX = box.maxY = 0.0;
    UnionExtent(drawing.Selection(), box);
    return TPosition2D((box.minX + box.maxX) / 2.0, (box.minY + box.maxY) / 2.0);
}

std::vector<std::unique_ptr<CEntity>> CRotate::PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const
{
    const double angle = LineAngle(pressPoint, end);
    return GuideAndClones(pressPoint, end, drawing.Selection(),
                          [&](CEntity& e) { e.Rotate(pressPoint, angle); });
}

TPaintWatch& CRotate::PaintWatch()
{
    return RotatePaintWatch();
}

void CRotate::Finished()
{
    HideHintPanel();
}

void CRotate::Apply(Tpmtgra& drawing)
{
    const double angle = LineAngle(pressPoint, currentPoint);
    TransformSelection(drawing, [&](CEntity& e) { e.Rotate(pressPoint, angle); });
}

void CRotate::RotateCopies(Tpmtgra* drawing, TDrawMode& view)
{
    TToolHost* host = ToolHost();
    if (!drawing || !host)
        return;
    if (drawing->Selection().empty()) {
        platform::MessageRequest request;
        request.caption = QStringLiteral("提示");
        request.text = QStringLiteral("请先选中图元！");
        request.icon = platform::MessageIcon::Warning;
        platform::ShowMessage(request);
        return;
    }
    // Fixed before the loop, because turning an entity can change the box and so shift a centre
    // taken later.
    const TPosition2D centre = SelectionCentre(*drawing);
    double angle = 0.0;
    int count = 0;
    if (!host->AskRotation(angle, count))
        return;
    // The dialog refuses other counts; a host that lets one through changes nothing.
    if (count < 0 || count > kMaxCopies)
        return;
    // Nothing would turn, yet the drawing would be marked modified. With a count above 0 an angle
    // of 0 still adds copies.
    if (count == 0 && angle == 0.0)
        return;
    TDrawMode outline = view;
    outline.drawKind = DrawOutline;
    const TEntityList selection = drawing->GetSelection();
    for (CEntity* e : selection) {
        if (count == 0) {
            e->Rotate(centre, angle);
            e->Draw(outline);
            continue;
        }
        // Each copy is cloned from the one before and turned one more step: count 3 at 30 degrees
        // gives copies at 30, 60 and 90 degrees, and the original stays.
        const CEntity* previous = e;
        for (int i = 0; i < count; ++i) {
            auto copy = previous->Clone();
            copy->Rotate(centre, angle);
            copy->Draw(outline);
            // Taken before the move empties copy; the next clone needs the entity to stay alive
            // after AddEntity.
            previous = copy.get();
            drawing->AddEntity(std::move(copy));
        }
    }
    drawing->SetModified(true);
}
