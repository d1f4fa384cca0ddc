// The mirror tool: the first click fixes one end of the axis (snapped while
// hovering), the pointer gives the other (on 45-degree directions unless
// Shift or Ctrl), mirrored clones of the selection follow in XOR, and the
// second click asks "是否删除原对象?": Yes mirrors the selected entities,
// No appends mirrored copies.
#pragma once

#include "command/clone_preview.h"
#include "command/command.h"

class CMirror : public CCommand {
public:
    CMirror();
    ~CMirror() override;

    std::int32_t GetId() const override { return CmdMirror; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Cancels: erases the preview and finishes without change.
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Erases the axis and preview on screen.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // The axis and the selection mirrored across pressPoint -> end.
    std::vector<std::unique_ptr<CEntity>> PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const;

private:
    void Apply(Tpmtgra& drawing);

    bool moveSeen_ = false;
    TClonePreview preview_;
};
