/*
 * Moves values between the legend or edge line entities and plain structs, so the two tabs can
 * show and edit them without touching entity classes here. The Read functions return a snapshot,
 * or nothing for the wrong class. The Apply functions take optionals and write just those that are
 * set. For the legend, the edit also reaches beyond the entity itself: the row order is stored as
 * an index on the listed groups and blocks.
 */
#include "app/symbol_properties_legend.h"

#include "app/dialogs/edge_line_property_tab.h"
#include "app/dialogs/legend_property_tab.h"
#include "app/dialogs/property_dialog.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "geometry/position.h"
#include "symbols/entities/edge_line.h"
#include "symbols/entities/legend.h"

namespace app {

void RegisterLegendAndEdgeLineProperties()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterPropertyTab(EtTuli, TPropertyTabProvider{PageTuli, false, &MakeLegendPropertyTab});
    RegisterPropertyTab(EtBYBreakLine, TPropertyTabProvider{PageEdgeLine, false, &MakeEdgeLinePropertyTab});
}

std::optional<TLegendValues> ReadLegendValues(const CEntity& entity)
{
    const auto* legend = dynamic_cast<const CTuli*>(&entity);
    if (!legend)
        return std::nullopt;
    TLegendValues v;
    v.symbolWidth = legend->symbolWidth;
    v.symbolHeight = legend->symbolHeight;
    v.rowSpacing = legend->rowSpacing;
    v.nameGap = legend->nameGap;
    v.columnCount = legend->columnCount;
    // The font is copied out of the legend, so changing the snapshot does not change the drawing.
    v.font = *legend->legendFont;
    for (const CEntity* item : legend->items) {
        // The items list may hold null entries; they appear in neither name list.
        if (!item)
            continue;
        (CTuli::LegendIndex(item) >= 0 ? v.shown : v.hidden).append(item->name);
    }
    return v;
}

namespace {

// The legend index of a group or picture block; null for other entities.
std::int32_t* LegendIndexField(CEntity* item)
{
    // Returns the address of the field inside the item, so writing through it changes that item.
    // Both the type code and the class must match.
    if (!item)
        return nullptr;
    if (item->typeId == EtZuhe)
        if (auto* group = dynamic_cast<CZuhe*>(item))
            return &group->groupId;
    if (item->typeId == EtGraphic)
        if (auto* block = dynamic_cast<CGraphic*>(item))
            return &block->blockId;
    return nullptr;
}

}  // namespace

void ApplyLegendEdits(CEntity& entity, const TLegendEdits& edits)
{
    auto* legend = dynamic_cast<CTuli*>(&entity);
    if (!legend)
        return;
    if (edits.symbolWidth)
        legend->symbolWidth = *edits.symbolWidth;
    if (edits.symbolHeight)
        legend->symbolHeight = *edits.symbolHeight;
    if (edits.columnCount)
        legend->columnCount = *edits.columnCount;
    if (edits.nameGap)
        legend->nameGap = *edits.nameGap;
    if (edits.rowSpacing)
        legend->rowSpacing = *edits.rowSpacing;
    if (edits.font)
        *legend->legendFont = *edits.font;
    // One list without the other leaves the indexes untouched, since the pair together describes
    // the arrangement.
    if (!edits.hidden || !edits.shown)
        return;
    for (CEntity* item : legend->items) {
        std::int32_t* index = LegendIndexField(item);
        if (!index)
            continue;
        if (edits.hidden->contains(item->name))
            *index = -1;
        // Runs after the hidden test, so a name in both lists ends up shown. With shown holding
        // "A" and "B", an item named "B" gets index 1.
        if (const qsizetype j = edits.shown->indexOf(item->name); j >= 0)
            *index = std::int32_t(j);
    }
}

std::optional<TEdgeLineValues> ReadEdgeLineValues(const CEntity& entity)
{
    const auto* line = dynamic_cast<const CBYBreakLine*>(&entity);
    if (!line)
        return std::nullopt;
    TEdgeLineValues v;
    // Only mode 0 counts as showing the ends; modes other than 0 and 3 also read as false and
    // survive unless showEnds is edited.
    v.showEnds = line->endSymbolMode == 0;
    v.spacing = line->tickSpacing;
    // The entity keeps radians and the struct degrees: PI / 4 is read as 45, and 45 is written
    // back as PI / 4.
    v.angleDegrees = line->tickAngle * 180.0 / PI;
    v.length1 = line->tickLength1;
    v.length2 = line->tickLength2;
    v.endWidth = line->startSymbolWidth;
    v.endHeight = line->startSymbolHeight;
    return v;
}

void ApplyEdgeLineEdits(CEntity& entity, const TEdgeLineEdits& edits)
{
    auto* line = dynamic_cast<CBYBreakLine*>(&entity);
    if (!line)
        return;
    if (edits.showEnds)
        line->endSymbolMode = *edits.showEnds ? 0 : 3;
    if (edits.spacing)
        line->tickSpacing = *edits.spacing;
    if (edits.angleDegrees)
        line->tickAngle = *edits.angleDegrees * PI / 180.0;
    if (edits.length1)
        line->tickLength1 = *edits.length1;
    if (edits.length2)
        line->tickLength2 = *edits.length2;
    if (edits.endWidth) {
        line->startSymbolWidth = *edits.endWidth;
        line->endSymbolWidth = *edits.endWidth;
    }
    if (edits.endHeight) {
        line->startSymbolHeight = *edits.endHeight;
        line->endSymbolHeight = *edits.endHeight;
    }
}

}  // namespace app
