// The slanted-text tool: the multi-line text tool with a one-line slanted
// text "斜文本".
#pragma once

#include "command/create_mtext.h"

class CCreateRMText : public CCreateMText {
public:
    CCreateRMText();
    ~CCreateRMText() override;

    std::int32_t GetId() const override { return CmdCreateRMText; }

protected:
    std::unique_ptr<CEntity> MakeText(const CRectangle& box, const platform::FontValue& font) const override;
};
