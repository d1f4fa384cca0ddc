/*
 * Ends the vertex chain on a right click: two or more vertices become one entity in the drawing,
 * fewer add nothing, and the tool finishes either way.
 */
#include "symbols/tools/create_by_break_line.h"

#include <memory>

#include "document/drawing.h"
#include "symbols/entities/edge_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateBYBreakLine,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateBYBreakLine); });

int CCreateBYBreakLine::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    // Hides the typed-input panel and, after a vertex, XOR-erases the rubber
    // segment.
    Paint(view);
    clickCount = 0;
    finished = true;
    if (vertices.size() >= 2 && drawing) {
        AppendAndDraw(view, *drawing, std::make_unique<CBYBreakLine>(vertices));
        HideHintPanel();
    }
    // Emptied last, because the new entity is built from these vertices.
    vertices.clear();
    return 0;
}
