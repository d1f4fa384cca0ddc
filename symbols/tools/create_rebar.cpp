#include "symbols/tools/create_rebar.h"

#include "symbols/entities/rebar.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateGangjin,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateGangjin); });

std::unique_ptr<CEntity> CCreateGangjin::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                     TPosition2D& point)
{
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    ++clickCount;
    if (clickCount == 1) {
        startPoint = p;
        endPoint = p;
        return nullptr;
    }
    if (clickCount != 2)
        return nullptr;
    DrawRubberLine(copy, endPoint);
    endPoint = p;
    ConstrainEnd(copy, drawing, modifier, endPoint, p);
    std::unique_ptr<CEntity> bar = ConfirmNewSymbol(std::make_unique<CGangjin>(startPoint, endPoint));
    clickCount = 0;
    finished = true;
    return bar;
}
