/*
 * Selects, drags and copies entities with the pointer. A press takes the hot entity and notes
 * whether it hit a grip; moves either stretch a selection frame, when nothing is selected, or show
 * XOR clones; the release applies the same shift to the real entities. pressPoint and currentPoint
 * are the two ends of that shift, while point1 and point2 are the frame's corners. Constraints
 * work by changing currentPoint, so preview, hint and result agree. Clones and frame are removed
 * by drawing them again, so what was drawn must be remembered exactly.
 */
#include "command/move.h"

#include <cmath>

#include "command/create_break_line.h"
#include "command/shell_globals.h"
#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/polyline.h"
#include "entity/snapping.h"
#include "geometry/plane_routines.h"
#include "symbols/entities/flow_chart.h"
#include "platform/screen_cursor.h"
#include "support/canvas_text.h"

namespace {

constexpr int kShift = 1;
constexpr int kGripKind = 1;
constexpr int kTranslateKind = 2;
constexpr int kMaxCopies = 100;

// One remembered paint count for every select-tool object.
TPaintWatch& MovePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

int CursorOf(THoverCursor cursor)
{
    switch (cursor) {
    case THoverCursor::SizeAll: return platform::CursorSizeAll;
    case THoverCursor::Cross: return platform::CursorCross;
    case THoverCursor::Arrow: break;
    }
    return platform::CursorArrow;
}

bool HasGripAt(const CEntity& entity, const TDrawMode& view, const TPosition2D& point)
{
    TPosition2D grip;
    return entity.HitGrip(view, point, grip, PickAperture);
}

QPoint DevicePoint(const TDrawMode& view, const TPosition2D& p)
{
    const TPosition2D d = view.DocToDevice(p);
    return QPoint(TruncateToDevice(d.x), TruncateToDevice(d.y));
}

}  // namespace

CMove::CMove()
{
    clickCount = 0;
}

CMove::~CMove() = default;

// True when point is closer to the press than the pick tolerance; at exactly that distance it
// counts as moved. When the view gives no tolerance the answer is false, so the pointer counts as
// moved too.
bool CMove::NearPressPoint(const TDrawMode& view, const TPosition2D& point, const TPosition2D& pressPoint)
{
    double d = 0;
    return view.PickTolerance(PickAperture, d) && point.DistanceTo(pressPoint) < d;
}

// ---------------------------------------------------------------------------
// Events

int CMove::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    if (dblClicked) {
        clickCount = 0;
        started = 0;
        return 0;
    }
    finished = false;
    // Stays 1 through an ordinary drag; 2 means the second press of a gesture whose first release
    // had Shift down, and that press keeps the old press point.
    clickCount += 1;
    started = 1;
    if (clickCount != 1 || !drawing)
        return 0;

    // A press with no move since this object began (a fresh tool after a
    // click) takes the press point and the hot entity under it.
    if (!moveSeen_) {
        currentPoint = point;
        TPosition2D hover = point;
        drawing->UpdateHoverCursor(view, hover);
    }
    // Three copies of the press: point1 stays as it is for the frame's corner, the other two may
    // go onto a grip below.
    point1 = pressPoint = currentPoint;
    // Runs before SelectHotEntity, so only entities selected before this press can start a grip
    // drag; a press on an unselected one moves it whole.
    for (CEntity* e : drawing->Selection()) {
        TPosition2D grip;
        if (e->HitGrip(view, currentPoint, grip, PickAperture)) {
            gripDrag = true;
            pressPoint = currentPoint = grip;
            break;
        }
    }
    drawing->SelectHotEntity(modifier);
    return 0;
}

int CMove::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    const bool repainted = MovePaintWatch().Check();
    // A repaint has already wiped the XOR graphics, and erasing them now would put them back on
    // screen.
    if (repainted)
        ResetDrawn();
    moveSeen_ = true;
    if (dblClicked) {
        // The move after a double click ends it, so the window re-renders
        // and records what the dialog changed.
        dblClicked = false;
        clickCount = 0;
        finished = true;
        return 0;
    }
    previousPoint = currentPoint;
    currentPoint = point;
    if (!drawing)
        return 0;

    if (clickCount == 0) {
        TPosition2D hover = point;
        drawing->UpdateHoverCursor(view, hover);
        idleCursor = std::int16_t(CursorOf(drawing->HoverCursor()));
        platform::SetScreenCursor(idleCursor);
        ShowStatusText(QString());
        return 0;
    }
    if (clickCount != 1)
        return 0;  // second press of a Shift gesture: the points follow the pointer

    if (NearPressPoint(view, currentPoint, pressPoint)) {
        // Back at the start: nothing is dragged, so nothing stays on screen.
        currentPoint = pressPoint;
        ErasePreview(view);
        EraseFrame(view);
        EraseMarks(view);
        return 0;
    }
    if (drawing->Selection().empty())
        WindowStep(view);
    else
        DragStep(view, *drawing, modifier);
    return 0;
}

void CMove::WindowStep(TDrawMode& view)
{
    EraseFrame(view);
    // Both corners are kept in whole device pixels, so EraseFrame draws over the same frame
    // without converting again.
    frameOrigin_ = DevicePoint(view, point1);
    const QPoint corner = DevicePoint(view, currentPoint);
    support::DrawSelectionFrame(view.canvas, frameOrigin_.x(), frameOrigin_.y(), corner.x(), corner.y());
    frameCorner_ = corner;
}

void CMove::DragStep(TDrawMode& view, Tpmtgra& drawing, int modifier)
{
    // Comes first because it may change currentPoint, from which the clones and the hint are then
    // made.
    ConstrainDragPoint(view, drawing, modifier);
    ErasePreview(view);
    preview_ = MovedClones(view, drawing, pressPoint, currentPoint);
    TDrawMode xorView = view;
    xorView.drawKind = DrawXorHighlight;
    for (const auto& clone : preview_)
        clone->Draw(xorView);
    cursorDrawn = true;
    unitText_ = drawing.GetUnitText();
    ShowHint();
}

int CMove::RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

int CMove::KeyDown(TDrawMode&, Tpmtgra* drawing, std::uint16_t& key, int)
{
    if (key == VkDelete && drawing && drawing->DeleteSelected() == 1)
        finished = true;
    return 0;
}

int CMove::LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    if (drawing)
        view.SetUnitText(drawing->GetUnitText());
    // With Shift held, the first release returns with the count still 1, so moves go on dragging
    // with the button up. The next press makes it 2, MouseMove then only tracks the pointer, and
    // this test no longer stops the release.
    if (modifier == kShift && clickCount == 1)
        return 0;  // armed: the next press and release complete the move
    if (dblClicked || !started) {
        currentPoint = pressPoint;
        clickCount = 0;
        return 0;
    }
    if (NearPressPoint(view, point, pressPoint) || !drawing) {
        // A click: the selection made at the press stands.
        clickCount = 0;
        HideHintPanel();
        started = 0;
        finished = true;
        cursorDrawn = false;
        return 0;
    }
    point2 = point;
    // Read before the frame selection below fills the selection; with nothing selected ApplyMove
    // returns 0, so one release either moves or selects.
    const bool wasEmpty = drawing->Selection().empty();
    const int moved = ApplyMove(*drawing, pressPoint, currentPoint, view);
    if (wasEmpty)
        drawing->SelectInsideRect(BoxFromCorners(point1, point2));
    if (moved > 0)
        drawing->SetModified(true);
    clickCount = 0;
    started = 0;
    finished = true;
    cursorDrawn = false;
    return 0;
}

void CMove::DblClick()
{
    // Set before the dialog opens, so presses and releases that arrive from now on do little but
    // reset the gesture; the next MouseMove clears it and finishes the tool.
    dblClicked = true;
    finished = false;
    TToolHost* host = ToolHost();
    Tpmtgra* drawing = host ? host->ActiveDrawing() : nullptr;
    if (!drawing || drawing->Selection().empty())
        return;
    TEntityList selection = drawing->GetSelection();
    ShowEntityProperties(selection);
}

void CMove::ShowHint()
{
    const double distance = pressPoint.DistanceTo(currentPoint);
    const double angle = LineAngle(pressPoint, currentPoint) * 180.0 / PI;
    ShowHintText(QStringLiteral("与移动距离：") + FormatMeasure(distance) + QStringLiteral(" ") + unitText_ +
                 QStringLiteral("，") + QStringLiteral("与水平线夹角：") + FormatMeasure(angle));
    ShowStatusText(QStringLiteral("按下Shift键以任意角度移动"));
}

// ---------------------------------------------------------------------------
// Temporary graphics

void CMove::Paint(TDrawMode view)
{
    ErasePreview(view);
    EraseFrame(view);
    EraseMarks(view);
}

void CMove::ErasePreview(TDrawMode view)
{
    // Only what is on screen may be drawn again: without the flag, XOR would add the clones
    // instead of removing them.
    if (cursorDrawn) {
        view.drawKind = DrawXorHighlight;
        for (const auto& clone : preview_)
            clone->Draw(view);
    }
    preview_.clear();
    cursorDrawn = false;
}

void CMove::EraseFrame(TDrawMode& view)
{
    if (frameCorner_)
        support::DrawSelectionFrame(view.canvas, frameOrigin_.x(), frameOrigin_.y(), frameCorner_->x(), frameCorner_->y());
    frameCorner_.reset();
}

void CMove::EraseMarks(TDrawMode& view)
{
    guideWanted = false;
    snapMarkWanted = false;
    DrawSnapMarks(false, view);
    if (endTool_) {
        endTool_->alignMarkYWanted = false;
        endTool_->alignMarkXWanted = false;
        endTool_->DrawAlignMarks(false, view);
        endTool_->snapMarkWanted = false;
        endTool_->guideWanted = false;
        endTool_->DrawSnapMarks(false, view);
    }
}

// Draws nothing: it only forgets what was on screen, for use after a repaint. The wanted flags are
// left alone, so a mark still due can be drawn afresh.
void CMove::ResetDrawn()
{
    cursorDrawn = false;
    preview_.clear();
    frameCorner_.reset();
    snapMarkDrawn = false;
    guideDrawn = false;
    if (endTool_) {
        endTool_->alignMarkYDrawn = false;
        endTool_->alignMarkXDrawn = false;
        endTool_->snapMarkDrawn = false;
        endTool_->guideDrawn = false;
    }
}

std::vector<std::unique_ptr<CEntity>> CMove::MovedClones(const TDrawMode& view, const Tpmtgra& drawing,
                                                         const TPosition2D& from, const TPosition2D& to) const
{
    std::vector<std::unique_ptr<CEntity>> clones;
    for (const CEntity* e : drawing.Selection()) {
        // In a grip drag only entities with a grip at the press point take part: of three selected
        // polylines of which two share the pressed vertex, two are cloned. ApplyMove uses the same
        // test, so preview and result match.
        if (gripDrag && !HasGripAt(*e, view, pressPoint))
            continue;
        auto clone = e->Clone();
        clone->MoveGrip(view, from, to, gripDrag ? kGripKind : kTranslateKind);
        clones.push_back(std::move(clone));
    }
    return clones;
}

void CMove::DrawDragPreview(TDrawMode view, const Tpmtgra& drawing, const TPosition2D& from,
                            const TPosition2D& to) const
{
    view.drawKind = DrawXorHighlight;
    for (const auto& clone : MovedClones(view, drawing, from, to))
        clone->Draw(view);
}

// ---------------------------------------------------------------------------
// Constraints

void CMove::ConstrainDragPoint(TDrawMode& view, Tpmtgra& drawing, int modifier)
{
    // One rule applies per move, tried in this order: a polyline vertex at the press point, a
    // single flow chart box lining up with others, then snapping to nearby entities. A polyline
    // vertex ends the search even when no constraint changes the point.
    if (CEntity* polyline = FindPolylineWithVertex(drawing.Selection(), pressPoint)) {
        if (polyline->GetTypeId() == EtFlowLine)
            SnapConnectorVertex(view, drawing, *polyline);
        else
            ConstrainPolylineEnd(view, drawing, *polyline, modifier);
        return;
    }
    if (drawing.GetSelectedCount() == 1 && AlignFlowChartCentre(view, drawing, *drawing.Selection().front()))
        return;
    const TEntityList near = EntitiesNearPoint(drawing, view, currentPoint);
    SnapNear(pressPoint, currentPoint, view, near);
}

void CMove::ConstrainPolylineEnd(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, int modifier)
{
    const auto* polyline = dynamic_cast<const CBreakLine*>(&entity);
    if (!polyline || polyline->VertexCount() < 2)
        return;
    // Exact comparison; it counts on LButtonDown having put pressPoint on the grip itself.
    const bool atStart = polyline->GetStartPoint() == pressPoint;
    const bool atEnd = polyline->GetEndPoint() == pressPoint;
    if (!atStart && !atEnd)
        return;  // an inner vertex moves freely

    // The vertices that stay, gathered so that the last one is the dragged vertex's neighbour:
    // dragging A of A, B, C, D gives D, C, B and the anchor B.
    std::vector<TPosition2D> fixed;
    if (atStart)
        polyline->CollectVerticesFromEnd(pressPoint, fixed);
    else
        polyline->CollectVerticesFromStart(pressPoint, fixed);
    if (fixed.empty())
        return;
    const TPosition2D anchor = fixed.back();

    // The extension of the end segment through the vertex's old place.
    bool extended = false;
    TPosition2D candidate = currentPoint;
    if (modifier == 0 && SnapToLineExtension(anchor, pressPoint, view, candidate))
        extended = true;

    // Made on first use and kept, because it remembers which of its marks are on screen and must
    // erase them at a later move.
    if (!endTool_)
        endTool_ = std::make_unique<CCreateBreakLine>();
    // The end is treated as the next vertex of a polyline being drawn, whose vertices so far are
    // the fixed ones.
    endTool_->vertices = fixed;
    endTool_->lastVertex = anchor;
    endTool_->newestVertex = anchor;
    TPosition2D constrained = currentPoint;
    const TEntityList near = EntitiesNearPoint(drawing, view, currentPoint);
    const TEntityList nearAnchor = EntitiesNearPoint(drawing, view, anchor);
    const int answer = endTool_->ConstrainVertex(view, near, nearAnchor, modifier, constrained);

    // Each guide stays only while the point it leads to is the one taken.
    guideWanted = false;
    // Answer 0 outranks the extension, the extension outranks answer 1, and with other answers
    // currentPoint stays at the pointer. When the extension wins, the end tool's guide is dropped,
    // since it leads to a point not taken.
    if (answer == 0) {
        currentPoint = constrained;
    } else if (extended) {
        currentPoint = candidate;
        guideLine.start = anchor;
        guideLine.end = candidate;
        guideWanted = true;
        endTool_->guideWanted = false;
    } else if (answer == 1) {
        currentPoint = constrained;
    }
    DrawSnapMarks(false, view);
    endTool_->DrawAlignMarks(false, view);
    endTool_->DrawSnapMarks(false, view);
}

// ---------------------------------------------------------------------------
// Applying

int CMove::ApplyMove(Tpmtgra& drawing, const TPosition2D& from, const TPosition2D& to, TDrawMode view)
{
    if (drawing.IsEmpty() || drawing.Selection().empty())
        return 0;
    const int kind = gripDrag ? kGripKind : kTranslateKind;
    int moved = 0;
    // A copy: moving never changes the selection, but stay safe if it did.
    const TEntityList selection = drawing.GetSelection();
    for (CEntity* e : selection) {
        if (gripDrag && !HasGripAt(*e, view, pressPoint))
            continue;
        // Erasing must come before the move, while the entity still draws itself at its old place.
        view.drawKind = DrawErase;
        e->Draw(view);
        MoveEntity(*e, drawing, from, to, kind, view);
        view.drawKind = DrawOutline;
        e->Draw(view);
        ++moved;
    }
    // A shift of nothing does not count: three entities moved from (5,5) to (5,5) give 0, so
    // LButtonUp does not mark the drawing.
    return from == to ? 0 : moved;
}

void CMove::MoveEntity(CEntity& entity, Tpmtgra& drawing, const TPosition2D& from, const TPosition2D& to, int kind,
                       const TDrawMode& view)
{
    // Connectors follow first, while the box still stands where they are attached.
    if (entity.GetTypeId() == EtFlowChart)
        DragConnectors(entity, drawing, from, to, kind, view);
    entity.MoveGrip(view, from, to, kind);
}

void CMove::TranslateCopy(Tpmtgra* drawing, TDrawMode& view)
{
    TToolHost* host = ToolHost();
    if (!drawing || !host)
        return;
    TPosition2D offset(0.0, 0.0);
    int count = 0;
    if (!host->AskMoveOffset(offset, count, QStringLiteral("平移复制")))
        return;
    // The dialog refuses other counts; a host that lets one through changes nothing.
    if (count < 0 || count > kMaxCopies)
        return;
    const TPosition2D from(0.0, 0.0);
    const TPosition2D to = offset;
    bool changed = false;
    const TEntityList selection = drawing->GetSelection();
    // Count 0 moves the selected entities themselves; otherwise they stay and each copy starts
    // from the one before. Offset (10,0) with count 3 puts copies 10, 20 and 30 to the right.
    for (CEntity* e : selection) {
        if (count == 0) {
            e->MoveGrip(view, from, to, kTranslateKind);
            changed |= from != to;
            continue;
        }
        const CEntity* previous = e;
        for (int i = 0; i < count; ++i) {
            auto copy = previous->Clone();
            copy->MoveGrip(view, from, to, kTranslateKind);
            // Points at the object, not at the unique_ptr, so it can still be cloned after
            // ownership passes to the drawing.
            previous = copy.get();
            drawing->AddEntity(std::move(copy));
            changed = true;
        }
    }
    // AddEntity marks the drawing itself; a zero move must not.
    if (changed)
        drawing->SetModified(true);
}

// ---------------------------------------------------------------------------
// Flowchart steps.

namespace {

TConnectorEndSnap& InstalledConnectorEndSnap()
{
    static TConnectorEndSnap snap = nullptr;
    return snap;
}

}  // namespace

void SetConnectorEndSnap(TConnectorEndSnap snap)
{
    InstalledConnectorEndSnap() = snap;
}

TConnectorEndSnap ConnectorEndSnap()
{
    return InstalledConnectorEndSnap();
}

void CMove::SnapConnectorVertex(TDrawMode& view, Tpmtgra& drawing, CEntity&)
{
    const TConnectorEndSnap snap = ConnectorEndSnap();
    // With no snap installed the connector's vertex follows the pointer freely.
    if (!snap)
        return;
    snap(view, drawing, currentPoint, snapPoint, snapMarkWanted);
    guideWanted = false;
    DrawSnapMarks(false, view);
}

bool CMove::AlignFlowChartCentre(TDrawMode& view, Tpmtgra& drawing, CEntity& entity)
{
    const auto* box = dynamic_cast<const CFlowChart*>(&entity);
    // Only a move of the whole box lines up centres; a grip drag is left to the general snapping.
    if (!box || entity.GetTypeId() != EtFlowChart || gripDrag)
        return false;
    const TPosition2D c0 = box->Centre();
    // A temporary box takes the drag, so c1 is the centre the real one would get while the entity
    // stays unchanged.
    CFlowChart moved;
    moved.CMText::AssignFrom(*box);
    moved.shapeKind = box->shapeKind;
    moved.MoveGrip(view, pressPoint, currentPoint, kGripKind);
    const TPosition2D c1 = moved.Centre();

    bool alignedX = false;
    bool alignedY = false;
    TPosition2D guideFrom;
    TPosition2D guideTo;
    // The two axes are settled separately, by the first box that fits each, so x may come from one
    // box and y from another.
    for (const auto& e : drawing.Entities()) {
        if (alignedX && alignedY)
            break;
        const auto* other = dynamic_cast<const CFlowChart*>(e.get());
        if (!other || other == box || other->GetTypeId() != EtFlowChart)
            continue;
        const TPosition2D ce = other->Centre();
        TPosition2D onVertical = c1;
        if (!alignedX && SnapToLineExtension(ce, TPosition2D(ce.x, ce.y + 10), view, onVertical)) {
            alignedX = true;
            // Lines up the centres, not the pointer: with the centre at x 100, the press at 110
            // and the other centre at 150, this gives 110 + 50 = 160, a shift of 50 that brings
            // the centre to 150.
            currentPoint.x = pressPoint.x + (ce.x - c0.x);
            guideFrom = ce;
            guideTo = onVertical;
        }
        TPosition2D onHorizontal = c1;
        if (!alignedY && SnapToLineExtension(ce, TPosition2D(ce.x + 10, ce.y), view, onHorizontal)) {
            alignedY = true;
            currentPoint.y = pressPoint.y + (ce.y - c0.y);
            guideFrom = ce;
            guideTo = onHorizontal;
        }
    }
    // One guide on screen: the line to the box aligned with last.
    guideWanted = alignedX || alignedY;
    snapMarkWanted = false;
    if (guideWanted) {
        guideLine.start = guideFrom;
        guideLine.end = guideTo;
        platform::SetScreenCursor(platform::CursorSnapNearest);  // the link cursor
    }
    DrawSnapMarks(false, view);
    return guideWanted;
}

void CMove::DragConnectors(CEntity& box, Tpmtgra& drawing, const TPosition2D& from, const TPosition2D& to, int kind,
                           const TDrawMode& view)
{
    const auto* flowChart = dynamic_cast<const CFlowChart*>(&box);
    if (!flowChart)
        return;
    // The unselected connectors: a connector moved with the selection must
    // not be dragged by the box as well.
    TEntityList candidates;
    for (const auto& e : drawing.Entities()) {
        if (e && e->GetTypeId() == EtFlowLine && !drawing.IsSelected(e.get()))
            candidates.push_back(e.get());
    }
    // The box itself is not moved here; MoveEntity does that next.
    flowChart->DragConnectors(candidates, from, to, kind, view);
}
