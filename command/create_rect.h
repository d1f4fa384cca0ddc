// The rectangle tool and the frame of every tool that asks for a box by two
// clicks: the first corner, a rubber box with its width and height in the
// hint, the opposite corner. Subclasses replace the press handler (and use
// BuildEntity to collect the corners) or BuildEntity itself.
#pragma once

#include <memory>

#include "command/command.h"

class TPaintWatch;

class CCreateRect : public CCommand {
public:
    TPosition2D startPoint;
    TPosition2D endPoint;

    CCreateRect();
    ~CCreateRect() override;

    std::int32_t GetId() const override { return CmdCreateRect; }
    // Appends and selects what BuildEntity returns; a second click always
    // ends the tool, also when a subclass's dialog gave nothing.
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // The corners: null after the first click; after the second the
    // normalised rectangle, owned by the caller. clickCount stays 2 then.
    virtual std::unique_ptr<CEntity> BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                 TPosition2D& point);

    // The rubber shape from startPoint to the end, XOR (draw kind 3).
    virtual void DrawRubberShape(TDrawMode view, const TPosition2D& end) const;

protected:
    // The rubber shape follows the pointer with the "长：" / "宽：" hint;
    // snap says whether the pointer snaps to key points.
    void TrackRubber(TPaintWatch& watch, bool snap, TDrawMode& view, Tpmtgra* drawing, TPosition2D& point);
    // Erases the rubber shape, if out, and finishes without building.
    void Abandon(const TDrawMode& view);
    // Appends the entity, makes it the only selection and marks the drawing.
    static CEntity* AddAndSelect(Tpmtgra* drawing, std::unique_ptr<CEntity> entity);
};

// "长：W U，宽：H U" of a box from start to end.
QString BoxHintText(const TPosition2D& start, const TPosition2D& end, const QString& unitText);
// (min x, max y), (max x, min y), (min x, min y), (max x, max y).
std::unique_ptr<CEntity> NormalisedRectangle(const TPosition2D& a, const TPosition2D& b);
