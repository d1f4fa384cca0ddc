/*
 * Turns the box of two clicks into a text entity and shows its properties before the drawing gets
 * it. The inherited BuildEntity collects the corners, and MakeText is the step a derived tool
 * replaces to put another entity in the same box.
 */
#include "command/create_mtext.h"

#include <QStringList>

#include "document/drawing.h"
#include "entity/multiline_text.h"
#include "platform/font_value.h"

platform::FontValue DefaultTextFont(int points)
{
    platform::FontValue font;
    font.name = QStringLiteral("宋体");
    font.SetSize(points);
    font.color = platform::kBlack;
    return font;
}

CCreateMText::CCreateMText() = default;

CCreateMText::~CCreateMText() = default;

std::unique_ptr<CEntity> CCreateMText::MakeText(const CRectangle& box, const platform::FontValue& font) const
{
    return std::make_unique<CMText>(box, QStringList{QStringLiteral("文本")}, font);
}

int CCreateMText::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    TDrawMode copy = view;
    std::unique_ptr<CEntity> corners = CCreateRect::BuildEntity(copy, drawing, modifier, point);
    auto* box = dynamic_cast<CRectangle*>(corners.get());
    if (!box)
        return 0;
    std::unique_ptr<CEntity> text = MakeText(*box, DefaultTextFont(12));
    // The list only borrows the text; the unique_ptr still owns it, so a refused dialog destroys
    // it on return.
    TEntityList one{text.get()};
    if (ShowEntityProperties(one))
        AddAndSelect(drawing, std::move(text));
    clickCount = 0;
    finished = true;
    return 0;
}
