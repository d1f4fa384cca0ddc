// The arc tool and the base of the chord and sector tools: the start, the
// end, then a point on the arc, each click taken where the latest pointer
// move put the (snapped) track point. The mixed polyline tool drives it as
// its arc piece through Paint and NewEntity.
#pragma once

#include <memory>

#include "command/command.h"

class CCreateArc : public CCommand {
public:
    TPosition2D startPoint;
    TPosition2D endPoint;
    TPosition2D arcPoint;
    // The snapped pointer of the latest move.
    TPosition2D trackPoint;

    CCreateArc();
    ~CCreateArc() override;

    std::int32_t GetId() const override { return CmdCreateArc; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    // The rubber line or arc once more: erases it.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // The arc of three clicks; null before the third.
    std::unique_ptr<CEntity> NewEntity() override;

protected:
    // The press steps shared by the family; `made` builds the entity of
    // the third click.
    void PressStep(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> (*made)(const CCreateArc&));
    // A press before any move seen by the tool starts at the press point
    // (snapped), not at (0, 0).
    void TakePressIfNoMove(TDrawMode& view, Tpmtgra* drawing, const TPosition2D& point);
    void DrawRubberLine(TDrawMode view, const TPosition2D& end) const;
    void DrawRubberArc(TDrawMode view, const TPosition2D& through) const;
    bool moveSeen_ = false;
};
