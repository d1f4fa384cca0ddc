#include "symbols/tools/create_axis_line.h"

#include "symbols/entities/axis_line.h"
#include "symbols/tools/symbol_tool_steps.h"
#include "symbols/tools/symbol_tool_registry.h"

static const TSymbolToolRegistrar registrar(CmdCreateZhouXian,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateZhouXian); });

std::unique_ptr<CEntity> CCreateZhouXian::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                         TPosition2D& point)
{
    // The line tool's two clicks give the ends (rubber line erased, 45-degree
    // turn and key-point snap done); its line itself is not wanted.
    if (!CCreateLine::BuildEntity(view, drawing, modifier, point))
        return nullptr;
    return ConfirmNewSymbol(std::make_unique<CZhouXian>(startPoint, endPoint));
}
