// The legend of a site plan: a rectangle in which the drawing's library
// groups and picture blocks are laid out in a grid, each as a small picture
// followed by its name.
//
// The legend keeps no list in its record. The drawing hands it the current
// candidates (SetItems) right before every draw; each candidate's own
// legend index (a group's groupId, a block's blockId; -1 for anything else)
// decides whether it is shown (index >= 0) and where (list order). Shown
// symbols fill rows from p1 rightwards, one column every
// (p2.x - p1.x) / columnCount, then rows downwards every
// symbolHeight + rowSpacing; nothing stops the grid at the lower edge.
//
// items never own and are valid only until the drawing next deletes
// entities; copies (clones, undo snapshots, the clipboard) start with an
// empty list, so a copy never holds pointers into another drawing.
//
// The rectangle itself shows only in the highlight kind; a legend cannot be
// turned (Rotate does nothing). Equality, hit tests, grips, extent and the
// other transforms are the rectangle's; the layout fields and the font do
// not take part in equality. Sizes are drawing millimetres as they stand.
//
// Record: int32 marker -1, the rectangle record, int32 columnCount, doubles
// symbolWidth, symbolHeight, rowSpacing, nameGap, the entity font record. A
// first int32 >= 0 is the older record without the marker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/rectangle.h"
#include "platform/font_value.h"

class CTuli : public CRectangle {
public:
    double symbolWidth = 4.0;
    double symbolHeight = 4.0;
    double rowSpacing = 5.0;
    double nameGap = 1.5;
    std::int32_t columnCount = 2;
    // Owned, never null.
    std::unique_ptr<platform::FontValue> legendFont;
    // The candidates the drawing handed over last; not owned.
    std::vector<CEntity*> items;

    CTuli();
    // p1 = a, p2 = b (not reordered), p3 = (a.x, b.y), p4 = (b.x, a.y).
    CTuli(const TPosition2D& a, const TPosition2D& b);
    // Everything but items, which start empty.
    CTuli(const CTuli& other);
    CTuli& operator=(const CTuli&) = delete;
    ~CTuli() override;

    // Corners and attributes, the layout fields, the font and the pointers
    // of items; nothing when other is this legend.
    void CopyFrom(const CTuli& other);
    void SetItems(std::vector<CEntity*> list) { items = std::move(list); }

    // groupId of a group, blockId of a picture block, else -1.
    static int LegendIndex(const CEntity* entity);
    // Top-left corner of the picture of the n-th shown symbol (n from 0).
    TPosition2D CellOrigin(int n) const;
    // Width of one column; 0 for a column count of 0 (laid out as one
    // column).
    double CellWidth() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    platform::FontValue* GetFont() const override { return legendFont.get(); }
    void Draw(TDrawMode mode) const override;
    void Rotate(const TPosition2D& centre, double angle) override;
    // The symbols and names reach beyond the rectangle by sizes known only
    // when the drawing hands the items over: no bounded query extent.
    TQueryExtent GetQueryExtent() const override;
    // Hits, grips and snaps are the rectangle's.
    TQueryExtent GetHitQueryExtent() const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
