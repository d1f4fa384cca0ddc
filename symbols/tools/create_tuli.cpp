/*
 * Shows a legend as an XOR rubber band between two clicks, then adds the finished legend to the
 * drawing. clickCount is 1 between the clicks, and endPoint keeps the corner the band was last
 * drawn to, so a second XOR draw to endPoint takes it off. Whatever ends the step must therefore
 * draw to endPoint before it changes that point or resets clickCount.
 */
#include "symbols/tools/create_tuli.h"

#include <memory>

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "symbols/entities/legend.h"
#include "symbols/tools/symbol_tool_registry.h"

namespace {

TPaintWatch& LegendPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

static const TSymbolToolRegistrar registrar(CmdCreatetuli,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreatetuli); });

CCreatetuli::CCreatetuli() = default;

CCreatetuli::~CCreatetuli() = default;

void CCreatetuli::DrawRubberShape(TDrawMode view, const TPosition2D& end) const
{
    // The view is a copy, so the caller's draw kind stays as it was.
    view.drawKind = DrawXorHighlight;
    CTuli(startPoint, end).Draw(view);
}

int CCreatetuli::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    ++clickCount;
    if (clickCount == 1) {
        endPoint = point;
        startPoint = endPoint;
        return 0;
    }
    // Erases the band at its old corner, before endPoint takes the new one.
    DrawRubberShape(view, endPoint);
    endPoint = point;
    auto legend = std::make_unique<CTuli>(startPoint, endPoint);
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    legend->Draw(normal);
    AddAndSelect(drawing, std::move(legend));
    clickCount = 0;
    finished = true;
    return 0;
}

int CCreatetuli::MouseMove(TDrawMode& view, Tpmtgra*, int, TPosition2D& point)
{
    const bool repainted = LegendPaintWatch().Check();
    if (clickCount != 1)
        return 0;
    // A repaint has already wiped the band, and an XOR draw would bring it back instead of erasing
    // it.
    if (!repainted)
        DrawRubberShape(view, endPoint);
    DrawRubberShape(view, point);
    endPoint = point;
    return 0;
}

int CCreatetuli::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    if (clickCount == 1)
        DrawRubberShape(view, endPoint);
    clickCount = 0;
    finished = true;
    return 0;
}

int CCreatetuli::Cancel(TDrawMode& view)
{
    if (clickCount == 1)
        DrawRubberShape(view, endPoint);
    clickCount = 0;
    return 0;
}
