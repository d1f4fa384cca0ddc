/*
 * Lets the line tool handle the clicks and turns the line it builds into a break symbol.
 */
#include "symbols/tools/create_zhe_duan_line.h"

#include "symbols/entities/break_symbol.h"
#include "symbols/tools/symbol_tool_registry.h"

static const TSymbolToolRegistrar registrar(CmdCreateZheDuanLine,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateZheDuanLine); });

CCreateZheDuanLine::CCreateZheDuanLine() = default;

CCreateZheDuanLine::~CCreateZheDuanLine() = default;

std::unique_ptr<CEntity> CCreateZheDuanLine::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                         TPosition2D& point)
{
    const std::unique_ptr<CEntity> line = CCreateLine::BuildEntity(view, drawing, modifier, point);
    // The cast also gives null when the base tool returned no line, so one test covers both cases.
    // The line only supplies the symbol's data and is destroyed on return.
    const auto* straight = dynamic_cast<const CLine*>(line.get());
    if (!straight)
        return nullptr;
    return std::make_unique<CZheDuanLine>(*straight);
}
