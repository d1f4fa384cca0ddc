// The mixed polyline tool: drives one sub-tool at a time (polyline, arc or
// Bezier), collects the entity each one makes as a piece, and on "完成"
// adds one mixed polyline of copies of the pieces. A right click opens the
// "命令转换" panel through the host to switch the kind of piece, finish,
// abandon or go on.
#pragma once

#include <QPoint>
#include <QSize>

#include <deque>
#include <memory>

#include "command/command.h"

class CCreateAllEntity : public CCommand {
public:
    // Where the next piece starts: the end of the last piece.
    TPosition2D joinPoint;
    // The snapped pointer of the latest move.
    TPosition2D lastMousePoint;
    std::deque<std::unique_ptr<CEntity>> pieces;
    // Never null.
    std::unique_ptr<CCommand> subCommand;

    CCreateAllEntity();
    ~CCreateAllEntity() override;

    std::int32_t GetId() const override { return CmdCreateAllEntity; }
    // Presses and releases reach the sub-tool with a scratch drawing: the
    // pieces are taken through NewEntity, not from what it adds.
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int modifier) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // Takes the sub-tool's piece and starts a sub-tool of the kind (10
    // polyline, 5 arc, 15 Bezier) at the end of the chain.
    void SwitchSubCommand(int id, TDrawMode& view);
    // Adds the mixed polyline of the pieces; nothing when there is none.
    void FinishMixedPolyline(TDrawMode& view, Tpmtgra* drawing);
    void StartPolylineAt(const TPosition2D& j, TDrawMode& view);
    void StartArcAt(const TPosition2D& j, TDrawMode& view);
    void StartBezierAt(const TPosition2D& j, TDrawMode& view);

    // Top-left of a panel of the given size at the pointer: above it near
    // the screen's bottom, left of it near the right edge.
    static QPoint PanelPosition(const QPoint& pointer, const QSize& panel, const QSize& screen);

private:
    void InitSubCommand();
    void StartAt(std::unique_ptr<CCommand> tool, const TPosition2D& j, TDrawMode& view, bool release);
};
