#include "symbols/tools/create_by_break_line.h"

#include <memory>

#include "document/drawing.h"
#include "symbols/entities/edge_line.h"
#include "symbols/tools/symbol_tool_registry.h"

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
        auto line = std::make_unique<CBYBreakLine>(vertices);
        CBYBreakLine* added = line.get();
        drawing->AddEntity(std::move(line));
        drawing->SetModified(true);
        TDrawMode normal = view;
        normal.drawKind = DrawNormal;
        added->Draw(normal);
        drawing->ClearSelection();
        drawing->AddToSelection(added);
        HideHintPanel();
    }
    vertices.clear();
    return 0;
}
