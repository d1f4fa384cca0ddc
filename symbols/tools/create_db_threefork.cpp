/*
 * Replaces the crossroad tool's MakeJunction with a T-junction and inherits the clicks.
 */
#include "symbols/tools/create_db_threefork.h"

#include "entity/rectangle.h"
#include "symbols/entities/t_junction.h"
#include "symbols/tools/symbol_tool_registry.h"

static const TSymbolToolRegistrar registrar(CmdCreateDBThreefork,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateDBThreefork); });

CCreateDBThreefork::CCreateDBThreefork()
{
    clickCount = 0;
}

CCreateDBThreefork::~CCreateDBThreefork() = default;

std::unique_ptr<CEntity> CCreateDBThreefork::MakeJunction(const CRectangle& box) const
{
    // The y axis points up, so subtracting lowers the road: a box from (0,0) to (20,30) gives west
    // (0,22), east (20,22), centre (10,22) and bottom (10,0).
    const TPosition2D drop(0.0, kThroughRoadDrop);
    const TPosition2D west = box.Corner1() - drop;
    const TPosition2D east = box.Corner4() - drop;
    const TPosition2D centre = (west + east) * 0.5;
    const TPosition2D bottom = (box.Corner2() + box.Corner3()) * 0.5;
    return std::make_unique<CDBThreefork>(std::vector<TPosition2D>{west, east, centre, bottom});
}
