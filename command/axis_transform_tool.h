// The two-click editing tools (mirror, rotate): the first click fixes
// pressPoint (snapped while hovering), the pointer gives the other end (on
// 45-degree directions unless Shift or Ctrl), transformed clones of the
// selection follow in XOR, and the second click applies.
#pragma once

#include "command/clone_preview.h"
#include "command/command.h"

class TPaintWatch;

class CAxisTransformTool : public CCommand {
public:
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Cancels: erases the preview and finishes without change.
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Erases the guide line and preview on screen.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // The guide line and the selection transformed for pressPoint -> end.
    virtual std::vector<std::unique_ptr<CEntity>> PreviewImages(const Tpmtgra& drawing,
                                                                const TPosition2D& end) const = 0;

protected:
    // The paint count shared by every object of the tool's kind.
    virtual TPaintWatch& PaintWatch() = 0;
    // The second click: the selection transformed for pressPoint -> currentPoint.
    virtual void Apply(Tpmtgra& drawing) = 0;
    // Runs after the second click has applied.
    virtual void Finished() {}

private:
    bool moveSeen_ = false;
    TClonePreview preview_;
};
