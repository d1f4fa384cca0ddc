/*
 * Builds an L-shaped stirrup from the rectangle tool's box and returns what the confirmation step
 * leaves of it.
 */
#include "symbols/tools/create_l_stirrup.h"

#include "entity/rectangle.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateLGangjin,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateLGangjin); });

std::unique_ptr<CEntity> CCreateLGangjin::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                      TPosition2D& point)
{
    const std::unique_ptr<CEntity> box = CCreateRect::BuildEntity(view, drawing, modifier, point);
    const auto* corners = dynamic_cast<const CRectangle*>(box.get());
    // Until the base tool yields a rectangle there is nothing to confirm, and null goes back to
    // the caller without a dialog.
    if (!corners)
        return nullptr;
    return ConfirmNewSymbol(std::make_unique<CLGangjin>(*corners));
}
