#include "symbols/tools/create_menjia.h"

#include "entity/entity_list.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/tools/symbol_tool_registry.h"

static const TSymbolToolRegistrar registrar(CmdCreateMenjia, [](int) { return std::unique_ptr<CCommand>(new CCreateMenjia); });

CCreateMenjia::CCreateMenjia() = default;

CCreateMenjia::~CCreateMenjia() = default;

std::unique_ptr<CEntity> CCreateMenjia::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    const std::unique_ptr<CEntity> corners = CCreateRect::BuildEntity(view, drawing, modifier, point);
    const auto* box = dynamic_cast<const CRectangle*>(corners.get());
    if (!box)
        return nullptr;
    auto symbol = std::make_unique<CMenjia>(*box);
    TEntityList one{symbol.get()};
    if (!ShowEntityProperties(one))
        return nullptr;
    return symbol;
}
