/*
 * Converts the rectangle tool's box into a rectangular stirrup and has it confirmed in the
 * property dialog.
 */
#include "symbols/tools/create_rectangular_stirrup.h"

#include "entity/rectangle.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateRectangleGangjin, [](int) {
    return std::unique_ptr<CCommand>(new CCreateRectangleGangjin);
});

std::unique_ptr<CEntity> CCreateRectangleGangjin::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                              TPosition2D& point)
{
    const std::unique_ptr<CEntity> box = CCreateRect::BuildEntity(view, drawing, modifier, point);
    // The box stays owned here and is freed on return; the stirrup is built from its corners while
    // it is still alive.
    const auto* corners = dynamic_cast<const CRectangle*>(box.get());
    if (!corners)
        return nullptr;
    return ConfirmNewSymbol(std::make_unique<CRectangleGangjin>(*corners));
}
