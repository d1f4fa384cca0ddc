/*
 * Turns the rectangle tool's two corners into a scissor brace and passes it through the property
 * dialog before returning it.
 */
#include "symbols/tools/create_jian_dao_cheng.h"

#include "symbols/entities/scissor_brace.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateJianDaoCheng, [](int) { return std::unique_ptr<CCommand>(new CCreateJianDaoCheng); });

CCreateJianDaoCheng::CCreateJianDaoCheng() = default;

CCreateJianDaoCheng::~CCreateJianDaoCheng() = default;

std::unique_ptr<CEntity> CCreateJianDaoCheng::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    const std::unique_ptr<CEntity> corners = CCreateRect::BuildEntity(view, drawing, modifier, point);
    const auto* box = dynamic_cast<const CRectangle*>(corners.get());
    // Null covers the clicks that have not yet produced a box, so the dialog opens only on a
    // complete rectangle, which serves just as the source of the corners.
    if (!box)
        return nullptr;
    auto symbol = std::make_unique<CJianDaoCheng>(*box);
    return ConfirmNewSymbol(std::move(symbol));
}
