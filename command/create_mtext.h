// The multi-line text tool: a box by two clicks, a text "文本" in it, then
// the property dialog; Cancel drops the text.
#pragma once

#include <memory>

#include "command/create_rect.h"

namespace platform {
class FontValue;
}
class CRectangle;

class CCreateMText : public CCreateRect {
public:
    CCreateMText();
    ~CCreateMText() override;

    std::int32_t GetId() const override { return CmdCreateMText; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

protected:
    // The text entity of the tool in the normalised box.
    virtual std::unique_ptr<CEntity> MakeText(const CRectangle& box, const platform::FontValue& font) const;
};

// 宋体 of the given size in points, black.
platform::FontValue DefaultTextFont(int points);
