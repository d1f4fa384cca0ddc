/*
 * Supplies the road entity for the parallel-line tool, whose right click calls NewEntity and
 * passes the result on to the property dialog; fewer than two vertices give null.
 */
#include "symbols/tools/create_db_line_arc.h"

#include "symbols/entities/road_line.h"
#include "symbols/tools/symbol_tool_registry.h"

static const TSymbolToolRegistrar registrar(CmdCreateDBLineArc,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateDBLineArc); });

CCreateDBLineArc::CCreateDBLineArc() = default;

CCreateDBLineArc::~CCreateDBLineArc() = default;

std::unique_ptr<CEntity> CCreateDBLineArc::NewEntity()
{
    if (vertices.size() < 2)
        return nullptr;
    return std::make_unique<CDBLineArc>(vertices, kNewRoadCornerDistance);
}
