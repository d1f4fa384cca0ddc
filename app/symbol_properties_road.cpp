#include "app/symbol_properties_road.h"

#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/road_line.h"

namespace app {

namespace {

// Roads and both junctions: the width alone; closing and caps are not
// drawn, so their boxes stay hidden.
TGeneralRows RoadRows()
{
    TGeneralRows rows;
    rows.widthLabel = QStringLiteral("平行线间距：");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (const auto* road = dynamic_cast<const CDBLineArc*>(&entity))
            values.width = road->width;
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* road = dynamic_cast<CDBLineArc*>(&entity);
        if (road && edits.width)
            road->width = *edits.width;
    };
    return rows;
}

TGeneralRows RailwayRows()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("黑白段长度：");
    rows.widthLabel = QStringLiteral("轨道宽度：");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (const auto* railway = dynamic_cast<const CTielu*>(&entity)) {
            values.length = railway->segmentLength;
            values.width = railway->width;
        }
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* railway = dynamic_cast<CTielu*>(&entity);
        if (!railway)
            return;
        if (edits.length)
            railway->segmentLength = *edits.length;
        if (edits.width)
            railway->width = *edits.width;
    };
    return rows;
}

}  // namespace

void RegisterRoadSymbolProperties()
{
    for (const int code : {int(EtDBLineArc), int(EtDBCross), int(EtDBThreefork)})
        RegisterGeneralRows(code, RoadRows());
    RegisterGeneralRows(EtTielu, RailwayRows());
}

}  // namespace app
