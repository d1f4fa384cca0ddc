#include "symbols/tools/create_tadiao.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "symbols/entities/tower_crane.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

namespace {

// One remembered paint count for every crane tool's pointer-move handler.
TPaintWatch& CranePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

// The scale the views draw the drawing at: a damaged file's unusable scale
// is 1:1 there, and so it is here.
double SizeUnit(const Tpmtgra* drawing)
{
    return drawing ? drawing->settings.ScaleInUse() : 1.0;
}

}  // namespace

static const TSymbolToolRegistrar registrar(CmdCreateTadiao,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateTadiao); });

CCreateTadiao::CCreateTadiao()
{
    clickCount = 0;
}

CCreateTadiao::~CCreateTadiao() = default;

void CCreateTadiao::DrawTemporaryCrane(const TDrawMode& view, const Tpmtgra* drawing, const TPosition2D& jib,
                                       int kind) const
{
    TDrawMode copy = view;
    copy.drawKind = kind;
    CTadiao(craneCentre, jib, SizeUnit(drawing)).Draw(copy);
}

int CCreateTadiao::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    const bool repainted = CranePaintWatch().Check();
    if (clickCount == 0) {
        lastPoint = point;
        return 0;
    }
    if (clickCount != 1)
        return 0;
    const TPosition2D old = lastPoint;
    lastPoint = point;
    if (!repainted)
        DrawTemporaryCrane(view, drawing, old, DrawXorHighlight);
    DrawTemporaryCrane(view, drawing, lastPoint, DrawXorHighlight);
    return 0;
}

int CCreateTadiao::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    ++clickCount;
    if (clickCount == 1) {
        // A repaint before this click wiped nothing of the tool's: noted now,
        // so that the next move erases the crane drawn here.
        CranePaintWatch().Check();
        jibPoint = lastPoint;
        craneCentre = lastPoint;
        // Radius 0: the mast and counterweight at once, for the next move to erase.
        DrawTemporaryCrane(view, drawing, jibPoint, DrawXorHighlight);
        return 0;
    }
    if (clickCount != 2)
        return 0;
    jibPoint = lastPoint;
    auto crane = std::make_unique<CTadiao>(craneCentre, jibPoint, SizeUnit(drawing));
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    crane->Draw(normal);
    if (drawing)
        AppendAsOnlySelection(*drawing, std::move(crane));
    clickCount = 0;
    finished = true;
    return 0;
}

int CCreateTadiao::RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

int CCreateTadiao::Cancel(TDrawMode&)
{
    return 0;
}

int CCreateTadiao::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}
