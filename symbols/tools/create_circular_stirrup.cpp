/*
 * Turns the line tool's two clicks into a circular stirrup, with an XOR radius line and ring as
 * the band between them. The inherited startPoint and endPoint carry the state: MouseMove keeps
 * the last drawn ring point in endPoint, and BuildEntity makes the stirrup from both points once
 * the base tool returns its line.
 */
#include "symbols/tools/create_circular_stirrup.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/circle.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

namespace {

TPaintWatch& RingPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

static const TSymbolToolRegistrar registrar(CmdCreateCircleGangjin,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateCircleGangjin); });

void CCreateCircleGangjin::DrawRubberLine(const TDrawMode& view, const TPosition2D& ringPoint) const
{
    TDrawMode xorView = view;
    xorView.drawKind = DrawXorHighlight;
    CLine(startPoint, ringPoint).Draw(xorView);
    CCircle(startPoint, ringPoint).Draw(xorView);
}

int CCreateCircleGangjin::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    // Checked on every move, even before the first click, so that an old repaint is not mistaken
    // for one that wiped the band.
    const bool repainted = RingPaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    if (clickCount == 0) {
        SnapToKeyPoint(copy, drawing, p);
        return 0;
    }
    if (clickCount != 1)
        return 0;
    TPosition2D next = p;
    ConstrainEnd(copy, drawing, modifier, next, p);
    // A second XOR pass erases the old band; after a repaint it is already gone, and drawing it
    // again would leave a stray ring.
    if (!repainted)
        DrawRubberLine(copy, endPoint);
    DrawRubberLine(copy, next);
    endPoint = next;
    ShowHintText(LineHintText(startPoint, next, drawing ? drawing->GetUnitText() : QString()));
    ShowStatusText(QStringLiteral("按下Shift键以任意角度绘制"));
    return 0;
}

std::unique_ptr<CEntity> CCreateCircleGangjin::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                           TPosition2D& point)
{
    // The line tool's clicks, with the ring as the rubber band; its line
    // itself is not wanted.
    if (!CCreateLine::BuildEntity(view, drawing, modifier, point))
        return nullptr;
    return ConfirmNewSymbol(std::make_unique<CCircleGangjin>(startPoint, endPoint));
}
