/*
 * Connects the road symbols to the property dialog in two ways. Three entity codes share one set
 * of general rows, whose read and write callbacks copy the width between the entity and the length
 * row; the railway gets a tab of its own with two number fields. Both ways test the entity's real
 * class with dynamic_cast before touching it, so an entity of another class is neither read nor
 * changed.
 */
#include "app/symbol_properties_road.h"

#include <QLineEdit>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"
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
    // For an entity that is not a CDBLineArc the values go back as constructed, with no length
    // filled in.
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (const auto* road = dynamic_cast<const CDBLineArc*>(&entity))
            values.length = road->width;
        return values;
    };
    // A missing length edit keeps the road's width, but the closed flag and the caps are reset on
    // every write to a road, even one that edits nothing else.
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

// "铁路": the track width and the strip length, any numbers.
class TRailwayTab : public TPropertyTab {
public:
    // The tab keeps a reference to the dialog for Apply, so the dialog must outlive the tab.
    TRailwayTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        AddLabel(sheet, QStringLiteral("lblTieluWidth"), QStringLiteral("轨道宽度："), QRect(16, 24, 84, 16));
        width_ = AddEdit(sheet, QStringLiteral("edtTieluWidth"), QRect(104, 20, 96, 21));
        AddLabel(sheet, QStringLiteral("lblLinvB_W"), QStringLiteral("黑白段长度："), QRect(16, 56, 84, 16));
        strip_ = AddEdit(sheet, QStringLiteral("edtLinvB_W"), QRect(104, 52, 96, 21));
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        if (const auto* railway = dynamic_cast<const CTielu*>(&first)) {
            width_->setText(FixedNumberText(railway->width));
            strip_->setText(FixedNumberText(railway->segmentLength));
        }
    }

    std::vector<TCheckedField> CheckedFields() const override
    {
        // The strip length is checked before the width.
        return {{strip_, TFieldRule::Number}, {width_, TFieldRule::Number}};
    }

    void Apply(CEntity& entity) const override
    {
        // The entity may differ from the one passed to Show, so its class is tested again here.
        auto* railway = dynamic_cast<CTielu*>(&entity);
        if (!railway)
            return;
        dialog_.TakeEditedNumber(width_, railway->width);
        dialog_.TakeEditedNumber(strip_, railway->segmentLength);
    }

    QWidget* TypingField() const override { return width_; }

private:
    Tshuxingfm& dialog_;
    QLineEdit* width_ = nullptr;
    QLineEdit* strip_ = nullptr;
};

}  // namespace

void RegisterRoadSymbolProperties()
{
    // RoadRows runs once per code, so each registration owns its callbacks.
    for (const int code : {int(EtDBLineArc), int(EtDBCross), int(EtDBThreefork)})
        RegisterGeneralRows(code, RoadRows());
    TPropertyTabProvider railwayTab;
    railwayTab.page = PageTielu;
    railwayTab.activate = true;
    railwayTab.build = [](QWidget* sheet, Tshuxingfm& dialog) -> std::unique_ptr<TPropertyTab> {
        return std::make_unique<TRailwayTab>(sheet, dialog);
    };
    RegisterPropertyTab(EtTielu, std::move(railwayTab));
}

}  // namespace app
