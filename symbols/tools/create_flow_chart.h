// The flowchart box tool: two corners by two clicks (the box tool's rubber
// rectangle and hint), then a box of the chosen shape with the text "文本"
// goes to the property dialog; OK appends it as the only selection, any
// other close drops it. The tool finishes either way.
#pragma once

#include <cstdint>
#include <memory>

#include "command/create_mtext.h"

class CCreateFlowChart : public CCreateMText {
public:
    // 0 rectangle, 1 parallelogram, 2 diamond, 3 ellipse, 4 rounded
    // rectangle; set by whoever makes the tool, before any event.
    std::int32_t shapeKind = 0;

    CCreateFlowChart();
    ~CCreateFlowChart() override;

    std::int32_t GetId() const override { return CmdCreateFlowChart; }

protected:
    // The box of the tool's shape in the normalised rectangle, kept as it
    // is however small.
    std::unique_ptr<CEntity> MakeText(const CRectangle& box, const platform::FontValue& font) const override;
};
