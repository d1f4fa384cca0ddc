#include "app/symbol_properties_flow.h"

#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "symbols/entities/flow_chart.h"

namespace app {

void RegisterFlowChartProperties()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("宽：");
    rows.widthLabel = QStringLiteral("高：");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* box = dynamic_cast<const CFlowChart*>(&entity)) {
            values.length = box->Width();
            values.width = box->Height();
        }
        return values;
    };
    // The width first, then the height: p1 and both side directions stay.
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* box = dynamic_cast<CFlowChart*>(&entity);
        if (!box)
            return;
        if (edits.length)
            box->SetWidth(*edits.length);
        if (edits.width)
            box->SetHeight(*edits.width);
    };
    RegisterGeneralRows(EtFlowChart, std::move(rows));
    // The box's text is edited on the text sheet of the multi-line text.
    if (const TPropertyTabProvider* text = FindPropertyTab(EtMText))
        RegisterPropertyTab(EtFlowChart, *text);

    // The connector shows the wide arrow's sheet, whenever that is
    // registered: it is looked up as the dialog opens.
    TPropertyTabProvider arrow;
    arrow.page = PageArrowDBLine;
    arrow.activate = true;
    arrow.build = [](QWidget* sheet, Tshuxingfm& dialog) -> std::unique_ptr<TPropertyTab> {
        const TPropertyTabProvider* own = FindPropertyTab(EtArrowDBLine);
        if (!own || !own->build)
            return nullptr;
        return own->build(sheet, dialog);
    };
    RegisterPropertyTab(EtFlowLine, std::move(arrow));
}

}  // namespace app
