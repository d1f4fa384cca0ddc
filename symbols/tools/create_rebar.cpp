/*
 * Uses the line tool's clicks to place a straight bar and confirms it in the property dialog.
 */
#include "symbols/tools/create_rebar.h"

#include "symbols/entities/rebar.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateGangjin,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateGangjin); });

std::unique_ptr<CEntity> CCreateGangjin::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                     TPosition2D& point)
{
    // The line tool's clicks give the ends; its line itself is not wanted.
    if (!CCreateLine::BuildEntity(view, drawing, modifier, point))
        return nullptr;
    // The base call has to come first: the bar's ends are read from the startPoint and endPoint it
    // maintains.
    return ConfirmNewSymbol(std::make_unique<CGangjin>(startPoint, endPoint));
}
