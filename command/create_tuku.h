// The library block tool: a box dragged by two clicks (as the rectangle
// tool) receives a copy of the block selected in the library panel, fitted
// into it; two clicks on one spot place the block at its own size. The tool
// is made by the library panel, never from a palette, and reads the
// panel's selection at the second click, so a block deleted meanwhile adds
// nothing.
#pragma once

#include "command/create_rect.h"

class Ctuku;

class CCreatetuku : public CCreateRect {
public:
    // The library is the panel's, which outlives every tool it makes.
    explicit CCreatetuku(const Ctuku* library);
    ~CCreatetuku() override;

    std::int32_t GetId() const override { return CmdCreatetuku; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    const Ctuku* Library() const { return library_; }

private:
    const Ctuku* library_;
};
