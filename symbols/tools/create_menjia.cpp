/*
 * Makes a portal frame from the rectangle tool's two corners, shown in the property dialog before
 * it is returned.
 */
#include "symbols/tools/create_menjia.h"

#include "symbols/entities/portal_frame.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateMenjia, [](int) { return std::unique_ptr<CCommand>(new CCreateMenjia); });

CCreateMenjia::CCreateMenjia() = default;

CCreateMenjia::~CCreateMenjia() = default;

std::unique_ptr<CEntity> CCreateMenjia::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    const std::unique_ptr<CEntity> corners = CCreateRect::BuildEntity(view, drawing, modifier, point);
    const auto* box = dynamic_cast<const CRectangle*>(corners.get());
    // The cast fails on null as well, so a click that completes no box ends here and no dialog
    // appears.
    if (!box)
        return nullptr;
    auto symbol = std::make_unique<CMenjia>(*box);
    return ConfirmNewSymbol(std::move(symbol));
}
