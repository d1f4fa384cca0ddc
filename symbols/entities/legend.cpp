/*
 * Draws a legend as a grid of small fitted symbols, each with its name beside it. Draw walks the
 * items list, lets LegendIndex filter it, places each accepted entry with CellOrigin and draws
 * temporary entities built from the listed ones. SetItems has to be called before drawing with
 * pointers that are still alive, because Draw follows them. Save and Load cover the rectangle,
 * layout and font but not the list.
 */
#include "symbols/entities/legend.h"

#include <QStringList>

#include <utility>

#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/multiline_text.h"
#include "entity/record_marker.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "support/font_records.h"

namespace {

constexpr std::int32_t kLegendMarker = -1;
constexpr TMarkerPolicy kMarkers{"CTuli", kLegendMarker};
constexpr int kDefaultFontSize = 10;

const QString& LegendCaption()
{
    static const QString caption = QStringLiteral("图例");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtTuli, &MakeDefaultEntity<CTuli>);

CTuli::CTuli() : legendFont(std::make_unique<platform::FontValue>())
{
    CTuli::SetDefaults();
}

CTuli::CTuli(const TPosition2D& a, const TPosition2D& b) : CTuli()
{
    SetCorners(a, b, TPosition2D(a.x, b.y), TPosition2D(b.x, a.y));
}

CTuli::CTuli(const CTuli& other) : CTuli(other.p1, other.p2)
{
    // CopyFrom writes through legendFont, so the delegated constructor must have allocated it
    // first. It also copies the item pointers, which is why they are cleared afterwards.
    CopyFrom(other);
    typeId = other.typeId;
    items.clear();
}

CTuli::~CTuli() = default;

void CTuli::CopyFrom(const CTuli& other)
{
    if (&other == this)
        return;
    CRectangle::CopyFrom(other);
    columnCount = other.columnCount;
    symbolWidth = other.symbolWidth;
    symbolHeight = other.symbolHeight;
    rowSpacing = other.rowSpacing;
    nameGap = other.nameGap;
    *legendFont = *other.legendFont;
    items = other.items;
}

std::unique_ptr<CEntity> CTuli::Clone() const
{
    // The copy constructor leaves items empty: a clone may outlive the
    // drawing the pointers lead into (undo snapshots, the clipboard).
    return std::make_unique<CTuli>(*this);
}

int CTuli::ClassTypeCode() const
{
    return EtTuli;
}

void CTuli::SetDefaults()
{
    // The corners stay: the constructors have set them.
    typeId = EtTuli;
    name = LegendCaption();
    symbolWidth = 4.0;
    symbolHeight = 4.0;
    rowSpacing = 5.0;
    nameGap = 1.5;
    columnCount = 2;
    // This replaces the font object, so a pointer obtained earlier from GetFont must not be used
    // after this call.
    legendFont = std::make_unique<platform::FontValue>();
    legendFont->SetSize(kDefaultFontSize);
    legendFont->color = platform::kBlack;
}

int CTuli::LegendIndex(const CEntity* entity)
{
    if (!entity)
        return -1;
    // The type code and the dynamic type must agree; otherwise the result is -1. Draw depends on
    // this when it uses static_cast on entries that passed.
    if (entity->typeId == EtZuhe)
        if (const auto* group = dynamic_cast<const CZuhe*>(entity))
            return group->groupId;
    if (entity->typeId == EtGraphic)
        if (const auto* block = dynamic_cast<const CGraphic*>(entity))
            return block->blockId;
    return -1;
}

double CTuli::CellWidth() const
{
    return columnCount == 0 ? 0.0 : (p2.x - p1.x) / columnCount;
}

// With p1 at (0,100), p2.x at 80 and the default layout, a column is 40 wide and a row 9 high, so
// n = 3 falls in column 1, row 1, at (40,91).
TPosition2D CTuli::CellOrigin(int n) const
{
    // The column counter starts again once it reaches the count, so a count
    // of 1 or less puts every symbol in the first column.
    const int col = columnCount > 1 ? n % columnCount : 0;
    const int row = columnCount > 1 ? n / columnCount : n;
    return TPosition2D(p1.x + col * CellWidth(), p1.y - row * (symbolHeight + rowSpacing));
}

void CTuli::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    if (mode.drawKind == DrawXorHighlight) {
        CRectangle::Draw(mode);
        return;
    }

    // Symbols and names are drawn in the normal kind even when the legend itself is being outlined
    // or erased.
    TDrawMode normal = mode;
    normal.drawKind = DrawNormal;
    const std::vector<CEntity*> shown = items;
    int n = 0;
    for (const CEntity* candidate : shown) {
        // n does not advance for a skipped candidate, so it leaves no gap in the grid.
        if (LegendIndex(candidate) < 0)
            continue;
        const TPosition2D a = CellOrigin(n);
        const TPosition2D b(a.x + symbolWidth, a.y - symbolHeight);
        if (candidate->typeId == EtZuhe) {
            const CZuhe fitted(normal, a, b, static_cast<const CZuhe&>(*candidate));
            fitted.Draw(normal);
        } else {
            const CGraphic fitted(a, b, static_cast<const CGraphic&>(*candidate).picture);
            fitted.Draw(normal);
        }

        const QString& text = candidate->name;
        // The name's pixel width taken as drawing units, as the box of the
        // name has always been sized.
        const double wn = canvas->TextWidth(text);
        const TPosition2D c(a.x + symbolWidth + nameGap, a.y);
        // b.x already includes the symbol width, so the box is exactly wn wide: with the default
        // sizes, a.x = 0 and wn = 20 it runs from 5.5 to 25.5.
        const TPosition2D d(b.x + wn + nameGap, b.y);
        CMText label(CRectangle(c, d, TPosition2D(c.x, d.y), TPosition2D(d.x, c.y)), QStringList{text},
                     *legendFont);
        label.singleLine = true;
        label.Draw(normal);
        ++n;
    }

    if (mode.drawKind == DrawOutline || mode.drawKind == DrawErase) {
        TDrawMode grips = mode;
        grips.drawKind = DrawErase;
        p1.DrawSquareGrip(grips);
        p2.DrawSquareGrip(grips);
    }
}

void CTuli::Rotate(const TPosition2D&, double)
{
}

TQueryExtent CTuli::GetQueryExtent() const
{
    return TQueryExtent{};
}

TQueryExtent CTuli::GetHitQueryExtent() const
{
    return CRectangle::GetQueryExtent();
}

void CTuli::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kLegendMarker);
    CRectangle::Save(out);
    out.WriteInt32(columnCount);
    out.WriteDouble(symbolWidth);
    out.WriteDouble(symbolHeight);
    out.WriteDouble(rowSpacing);
    out.WriteDouble(nameGap);
    support::WriteFontRecord(out, *legendFont);
}

void CTuli::Load(platform::BinaryReader& in)
{
    // Loading leaves items as they are; the legend shows whatever list it was last given,
    // regardless of the record.
    ReadRecordMarker(in, kMarkers);
    CRectangle::Load(in);
    columnCount = in.ReadInt32();
    symbolWidth = in.ReadDouble();
    symbolHeight = in.ReadDouble();
    rowSpacing = in.ReadDouble();
    nameGap = in.ReadDouble();
    support::ReadFontRecord(in, *legendFont);
}
