#include "app/symbol_properties_dim.h"

#include "app/dialogs/dimension_crane_tabs.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/tower_crane.h"

namespace app {

namespace {

// "长度：": the dimension line's length; a new length moves its end along
// its own direction, the measured points stay.
TGeneralRows DimensionRows()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("长度：");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* d = dynamic_cast<const CArrowLine*>(&entity))
            values.length = d->Length();
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* d = dynamic_cast<CArrowLine*>(&entity);
        if (!d || !edits.length)
            return;
        d->SetPoints(d->start, PolarPoint(d->start, *edits.length, LineAngle(d->start, d->end)));
    };
    return rows;
}

// "塔吊长度：": the distance from the mast centre to the jib tip; a new
// length moves the tip along the jib.
TGeneralRows CraneRows()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("塔吊长度：");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* c = dynamic_cast<const CTadiao*>(&entity))
            values.length = c->mastCentre.DistanceTo(c->jibTip);
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* c = dynamic_cast<CTadiao*>(&entity);
        if (!c || !edits.length)
            return;
        const TPosition2D tip = PolarPoint(c->mastCentre, *edits.length, LineAngle(c->mastCentre, c->jibTip));
        c->SetJibTip(tip, tip);
    };
    return rows;
}

}  // namespace

void RegisterDimensionAndCraneProperties()
{
    RegisterGeneralRows(EtArrowLine, DimensionRows());
    RegisterGeneralRows(EtTadiao, CraneRows());
    // Both tabs are shown beside the general sheet, which stays in front.
    TPropertyTabProvider dimensionTab;
    dimensionTab.page = PageArrowLine;
    dimensionTab.activate = false;
    dimensionTab.build = &MakeDimensionPropertyTab;
    RegisterPropertyTab(EtArrowLine, dimensionTab);
    TPropertyTabProvider craneTab;
    craneTab.page = PageTadiao;
    craneTab.activate = false;
    craneTab.build = &MakeCranePropertyTab;
    RegisterPropertyTab(EtTadiao, craneTab);
}

}  // namespace app
