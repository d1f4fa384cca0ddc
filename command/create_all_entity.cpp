/*
 * Builds one polyline of mixed pieces by forwarding events to a sub-tool and collecting the
 * entities it yields. When a release finishes the sub-tool, or the panel picks another kind,
 * SwitchSubCommand takes the piece, moves joinPoint to its end and starts a new sub-tool there.
 * Presses and releases run against throwaway drawings, while moves get the real one for snapping;
 * the pieces enter the real drawing through FinishMixedPolyline.
 */
#include "command/create_all_entity.h"

#include <QPoint>
#include <QSize>

#include "command/create_arc.h"
#include "command/create_bezier_line.h"
#include "command/create_break_line.h"
#include "command/shell_globals.h"
#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/mixed_polyline.h"

namespace {

TPaintWatch& MixedPaintWatch()
{
    // Shared by all objects of this tool; the arc and Bezier tools run Check on watches of their
    // own during the same move.
    static TPaintWatch watch;
    return watch;
}

TEntityList PieceList(const std::deque<std::unique_ptr<CEntity>>& pieces)
{
    TEntityList list;
    for (const auto& piece : pieces)
        list.push_back(piece.get());
    return list;
}

}  // namespace

CCreateAllEntity::CCreateAllEntity()
{
    InitSubCommand();
}

CCreateAllEntity::~CCreateAllEntity() = default;

void CCreateAllEntity::InitSubCommand()
{
    clickCount = 0;
    subCommand = std::make_unique<CCreateBreakLine>();
}

QPoint CCreateAllEntity::PanelPosition(const QPoint& pointer, const QSize& panel, const QSize& screen)
{
    QPoint topLeft = pointer;
    // A strip of 25 at the bottom stays free. With a screen height of 1000, a panel height of 100
    // and the pointer at y 900, 1000 exceeds 975 and the top becomes 800.
    if (pointer.y() + panel.height() > screen.height() - 25)
        topLeft.setY(pointer.y() - panel.height());
    if (pointer.x() + panel.width() > screen.width())
        topLeft.setX(pointer.x() - panel.width());
    return topLeft;
}

int CCreateAllEntity::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    const bool repainted = MixedPaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    lastMousePoint = p;
    if (repainted && !pieces.empty()) {
        // The repaint wiped the pieces drawn so far.
        const TEntityList list = PieceList(pieces);
        TDrawMode normal = copy;
        normal.drawKind = DrawNormal;
        CAllEntity(TEntitySpan(list)).Draw(normal);
    }
    return subCommand->MouseMove(view, drawing, modifier, p);
}

int CCreateAllEntity::LButtonDown(TDrawMode& view, Tpmtgra*, int modifier, TPosition2D& point)
{
    Tpmtgra scratch;
    return subCommand->LButtonDown(view, &scratch, modifier, point);
}

int CCreateAllEntity::LButtonUp(TDrawMode& view, Tpmtgra*, int modifier, TPosition2D& point)
{
    int answer = 0;
    {
        Tpmtgra scratch;
        answer = subCommand->LButtonUp(view, &scratch, modifier, point);
    }
    // An arc finishes on its third press, so the release after it arrives here, takes the arc and
    // starts another one at its end.
    if (subCommand->finished)
        SwitchSubCommand(subCommand->GetId(), view);
    return answer;
}

int CCreateAllEntity::KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int modifier)
{
    return subCommand->KeyDown(view, drawing, key, modifier);
}

int CCreateAllEntity::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    TToolHost* host = ToolHost();
    if (!host)
        return 0;
    const QPoint topLeft = PanelPosition(host->CursorPos(), host->TransformCommandSize(), host->ScreenSize());
    int selected = -1;
    // 1 adds the polyline and ends the tool, 7 ends it without adding, 6 changes the kind of
    // piece, and other answers let drawing go on.
    switch (host->AskTransformCommand(topLeft, selected)) {
    case 1:
        FinishMixedPolyline(view, drawing);
        finished = true;
        break;
    case 7:
        finished = true;
        break;
    case 6:
        if (selected == CmdCreateArc || selected == CmdCreateBreakLine || selected == CmdCreateBezierLine)
            SwitchSubCommand(selected, view);
        break;
    default:
        break;
    }
    return 0;
}

void CCreateAllEntity::SwitchSubCommand(int id, TDrawMode& view)
{
    // Taken before a new sub-tool replaces the old one and its input. Without an entity the chain
    // keeps its old joinPoint, or starts at the pointer while there are no pieces.
    std::unique_ptr<CEntity> e = subCommand->NewEntity();
    if (pieces.empty())
        joinPoint = lastMousePoint;
    TPosition2D j = joinPoint;
    if (e) {
        j = e->GetEndPoint();
        joinPoint = j;
        pieces.push_back(std::move(e));
    }
    subCommand->Paint(view);
    switch (id) {
    case CmdCreateArc:
        StartArcAt(j, view);
        break;
    case CmdCreateBreakLine:
        StartPolylineAt(j, view);
        break;
    case CmdCreateBezierLine:
        StartBezierAt(j, view);
        break;
    default:
        break;
    }
}

void CCreateAllEntity::StartAt(std::unique_ptr<CCommand> tool, const TPosition2D& j, TDrawMode& view, bool release)
{
    subCommand = std::move(tool);
    Tpmtgra scratch;
    // Replays a move and a press at j, since the arc and Bezier tools take a click from the latest
    // move. The scratch drawing offers nothing to snap to, and p is reset because each call may
    // change it.
    TPosition2D p = j;
    subCommand->MouseMove(view, &scratch, 0, p);
    p = j;
    subCommand->LButtonDown(view, &scratch, 0, p);
    if (release) {
        p = j;
        subCommand->LButtonUp(view, &scratch, 0, p);
    }
}

void CCreateAllEntity::StartPolylineAt(const TPosition2D& j, TDrawMode& view)
{
    StartAt(std::make_unique<CCreateBreakLine>(), j, view, false);
}

void CCreateAllEntity::StartArcAt(const TPosition2D& j, TDrawMode& view)
{
    StartAt(std::make_unique<CCreateArc>(), j, view, false);
}

void CCreateAllEntity::StartBezierAt(const TPosition2D& j, TDrawMode& view)
{
    // The Bezier tool stores an anchor on release; without it the next moves would drag the handle
    // of that anchor.
    StartAt(std::make_unique<CCreateBezierLine>(), j, view, true);
}

void CCreateAllEntity::FinishMixedPolyline(TDrawMode& view, Tpmtgra* drawing)
{
    // Unfinished input counts if the sub-tool can already make an entity of it.
    if (std::unique_ptr<CEntity> e = subCommand->NewEntity())
        pieces.push_back(std::move(e));
    finished = true;
    // Nothing drawn: a mixed polyline without members would be added.
    if (pieces.empty() || !drawing)
        return;
    const TEntityList list = PieceList(pieces);
    auto mixed = std::make_unique<CAllEntity>(TEntitySpan(list));
    CEntity* added = mixed.get();
    drawing->AddEntity(std::move(mixed));
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    added->Draw(normal);
    drawing->ClearSelection();
    drawing->AddToSelection(added);
    drawing->SetModified(true);
}
