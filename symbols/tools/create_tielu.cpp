/*
 * Turns the vertices the base tool has collected into a railway and puts it into the drawing.
 */
#include "symbols/tools/create_tielu.h"

#include "document/drawing.h"
#include "symbols/entities/railway.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateTielu,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateTielu); });

CCreateTielu::CCreateTielu() = default;

CCreateTielu::~CCreateTielu() = default;

std::unique_ptr<CEntity> CCreateTielu::NewEntity()
{
    if (vertices.size() < 2)
        return nullptr;
    return std::make_unique<CTielu>(vertices);
}

void CCreateTielu::AddNewEntity(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> railway)
{
    // Emptied before the drawing is tested, so the next railway starts afresh even without one;
    // the railway passed in is then destroyed on return.
    vertices.clear();
    if (drawing)
        AppendAndDraw(view, *drawing, std::move(railway));
}
