// The lettered-line tool: vertices are collected exactly as the polyline
// tool does; the right button builds the lettered line, adds it to the
// drawing as the only selection and then opens the property dialog on it.
// The line stays whatever the dialog's answer; Cancel leaves its defaults.
#pragma once

#include "command/create_break_line.h"

class CCreateZBreakLine : public CCreateBreakLine {
public:
    std::int32_t GetId() const override { return CmdCreateZBreakLine; }
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
};
