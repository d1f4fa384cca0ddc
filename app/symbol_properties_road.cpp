#include "app/symbol_properties_road.h"

#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/road_line.h"

namespace app {

namespace {

// Roads and both junctions: the spacing alone, any number as for the
// parallel line. Closing and caps are never drawn on a road: their boxes
// stay hidden and OK clears them.
TGeneralRows RoadRows()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("平行线间距：");
    rows.lengthRule = TFieldRule::Number;
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (const auto* road = dynamic_cast<const CDBLineArc*>(&entity))
            values.length = road->width;
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* road = dynamic_cast<CDBLineArc*>(&entity);
        if (!road)
            return;
        if (edits.length)
            road->width = *edits.length;
        road->closed = false;
        road->SetCaps(false, false);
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
