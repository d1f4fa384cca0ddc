/*
 * Ends the polyline tool's vertex collection on a right click and appends a lettered line before
 * its properties are shown, so the dialog edits an entity already in the drawing.
 */
#include "symbols/tools/create_lettered_line.h"

#include "document/drawing.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateZBreakLine,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateZBreakLine); });

int CCreateZBreakLine::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    // Hides the typed-input panel and, after a first vertex, XOR-erases the
    // rubber segment.
    Paint(view);
    clickCount = 0;
    finished = true;
    if (vertices.size() < 2 || !drawing) {
        vertices.clear();
        return 0;
    }
    TDrawMode copy = view;
    copy.drawKind = DrawXorHighlight;
    // Drawing the same polyline again in XOR removes the tool's own trace, so the finished line is
    // not drawn over it.
    CBreakLine(vertices).Draw(copy);

    AppendAndDraw(view, *drawing, std::make_unique<CZBreakLine>(vertices));
    vertices.clear();
    HideHintPanel();
    if (drawing->GetSelectedCount() > 0) {
        TEntityList selection = drawing->GetSelection();
        ShowEntityProperties(selection);
    }
    return 0;
}
