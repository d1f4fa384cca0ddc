/*
 * Changes only the entity placed in the box, a CRText reading "斜文本"; clicks and property dialog
 * are inherited.
 */
#include "command/create_rmtext.h"

#include "entity/slanted_text.h"
#include "platform/font_value.h"

CCreateRMText::CCreateRMText() = default;

CCreateRMText::~CCreateRMText() = default;

std::unique_ptr<CEntity> CCreateRMText::MakeText(const CRectangle& box, const platform::FontValue& font) const
{
    return std::make_unique<CRText>(box, QStringLiteral("斜文本"), font);
}
