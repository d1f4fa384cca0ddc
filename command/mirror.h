// The mirror tool: the first click fixes one end of the axis (snapped while
// hovering), the pointer gives the other (on 45-degree directions unless
// Shift or Ctrl), mirrored clones of the selection follow in XOR, and the
// second click asks "是否删除原对象?": Yes mirrors the selected entities,
// No appends mirrored copies.
#pragma once

#include "command/axis_transform_tool.h"

class CMirror : public CAxisTransformTool {
public:
    CMirror();
    ~CMirror() override;

    std::int32_t GetId() const override { return CmdMirror; }

    // The axis and the selection mirrored across pressPoint -> end.
    std::vector<std::unique_ptr<CEntity>> PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const override;

private:
    TPaintWatch& PaintWatch() override;
    void Apply(Tpmtgra& drawing) override;
};
