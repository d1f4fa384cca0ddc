// The rotate tool: the first click fixes the centre (snapped while
// hovering), the direction from the centre to the pointer is the angle
// (counter-clockwise from +x; on 45-degree directions unless Shift or
// Ctrl), rotated clones follow in XOR, and the second click asks
// "是否删除原对象?": Yes turns the selection, No appends turned copies.
//
// RotateCopies is the polar array of the pop-up menu, run on a temporary
// object about the middle of the selection's box.
#pragma once

#include "command/axis_transform_tool.h"

class CRotate : public CAxisTransformTool {
public:
    // Largest copy count of the polar array.
    static constexpr int kMaxCopies = 100;

    CRotate();
    ~CRotate() override;

    std::int32_t GetId() const override { return CmdRotate; }

    // The radius line and the selection turned by the direction of end.
    std::vector<std::unique_ptr<CEntity>> PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const override;

    // Angle and count through the host; count 0 turns the selected
    // entities, k in 1..100 appends k copies of each at 1..k times the
    // angle. An empty selection is refused with "请先选中图元！"; Cancel or
    // a count outside 0..100 changes nothing. Marks the drawing modified
    // only when something turned or was added.
    void RotateCopies(Tpmtgra* drawing, TDrawMode& view);

protected:
    // The middle of the selection's box ((0, 0) for an empty selection).
    static TPosition2D SelectionCentre(const Tpmtgra& drawing);

private:
    TPaintWatch& PaintWatch() override;
    void Finished() override;
    void Apply(Tpmtgra& drawing) override;
};
