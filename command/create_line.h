// The line tool and the frame of every tool that builds an entity from two
// clicks: subclasses replace BuildEntity (or the press and move handlers)
// and keep the rubber line, the hint, the right click and the finishing.
#pragma once

#include <memory>

#include "command/command.h"

class CCreateLine : public CCommand {
public:
    TPosition2D startPoint;
    TPosition2D endPoint;

    CCreateLine();
    ~CCreateLine() override;

    std::int32_t GetId() const override { return CmdCreateLine; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // The entity of the two clicks, owned by the caller; null while the
    // input is incomplete (or a subclass's dialog was cancelled).
    virtual std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                 TPosition2D& point);

protected:
    // XOR line from startPoint to the end (draw kind 3); a tool with another
    // rubber band replaces it, and the clicks and the abandon follow.
    virtual void DrawRubberLine(const TDrawMode& view, const TPosition2D& end) const;
    // Without a modifier the end goes onto a 45-degree direction from
    // startPoint; a key point near the pointer wins over it.
    void ConstrainEnd(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& end, TPosition2D pointer);
    // Erases the rubber line, if out, and finishes without building.
    void Abandon(const TDrawMode& view);
};

// "长度：L U，与水平线夹角：A" of a rubber line from start to end.
QString LineHintText(const TPosition2D& start, const TPosition2D& end, const QString& unitText);
