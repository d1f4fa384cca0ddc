/*
 * Checks a legend: an entity that lays out pictures and names of the symbols handed to it in a
 * grid that starts at its first corner. Most tests build groups of one solid colour each, pass the
 * legend plain pointers to them, draw on a small white canvas and read pixels back, so that a
 * colour tells which symbol landed where. The tests own those groups and must keep them alive
 * while the legend draws. Further tests write records by hand and load them, or let a drawing
 * supply the symbols. The last one draws with extreme sizes and column counts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/polygon.h"
#include "picture_fixtures.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "support/font_records.h"
#include "symbols/entities/legend.h"
#include "test_support.h"

namespace {

using Points = std::vector<TPosition2D>;

// Distinct solid colours of the sample symbols, one per legend slot.
constexpr platform::TColor kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808000};

// A group of one solid square without outline, 10 x 10 at (x, y) .. (x + 10,
// y + 10); a legend fits it into its 4 x 4 picture box.
std::unique_ptr<CZuhe> SquareGroup(const QString& name, int groupId, platform::TColor colour, double x = 1000.0,
                                   double y = 1000.0)
{
    std::vector<std::unique_ptr<CEntity>> parts;
    auto square = std::make_unique<CPolygon>(Points{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}});
    square->SetBrushStyle(0);
    square->SetBrushColor(colour);
    // With no outline the brush colour alone makes ink in the picture, which the counts by colour
    // rely on.
    square->SetPenStyle(kPenStyleNone);
    parts.push_back(std::move(square));
    auto group = std::make_unique<CZuhe>(TOwnedEntitySpan(parts));
    group->name = name;
    // The index decides the group's place among the shown symbols, from 0 up; a negative one keeps
    // it out of the grid.
    group->groupId = groupId;
    return group;
}

// Groups of the given legend indexes, coloured kColours[0], [1], ... in turn.
std::vector<std::unique_ptr<CZuhe>> Groups(const std::vector<int>& ids)
{
    std::vector<std::unique_ptr<CZuhe>> groups;
    // The colour follows the position in ids, not the index itself: for {0, -1, 1} the hidden
    // group takes kColours[1] and the group of index 1 takes kColours[2]. There are seven colours,
    // so ids may hold at most seven entries. The names run a, b, c and so differ, which matters in
    // a drawing, where a second group of the same name is no candidate.
    for (std::size_t i = 0; i < ids.size(); ++i)
        groups.push_back(SquareGroup(QString(QChar(u'a' + int(i))), ids[i], kColours[i]));
    return groups;
}

template <class T>
std::vector<CEntity*> Pointers(const std::vector<std::unique_ptr<T>>& owned)
{
    // The result owns nothing: the vector passed in has to outlive whatever legend receives these
    // pointers.
    std::vector<CEntity*> out;
    for (const auto& e : owned)
        out.push_back(e.get());
    return out;
}

// Four device pixels to the millimetre (group frames keep a margin of a few
// pixels, which must stay small beside a 4 mm picture).
TDrawMode ZoomedMode(platform::Canvas* canvas, int kind, double originX, double originY)
{
    TDrawMode mode;
    mode.Init(canvas, kind, 0.25, 1.0, originX, originY, 0, 0);
    // Setting the millimetres per inch to the canvas's pixels per inch makes one pixel one
    // millimetre at scale 1, whatever the canvas's resolution. The scale of 0.25 then gives a
    // pixel of a quarter millimetre.
    mode.mmPerInch = canvas->LogPixelsX();
    return mode;
}

// x from -5 to 95, y from 30 to 105.
struct Sheet {
    platform::ImageCanvas canvas{400, 300};
    // With the origin at (20, 420) and four pixels to the unit, a point lands on device (20 + 4x,
    // 420 - 4y), as y runs up in the drawing and down on the canvas. The usual corner (0, 100) is
    // therefore pixel (20, 20).
    TDrawMode Mode(int kind = DrawNormal) { return ZoomedMode(&canvas, kind, 20, 420); }
    QRgb At(double x, double y)
    {
        // The normal kind serves for reading back after a draw of another kind too, since the kind
        // does not change the mapping. The point must lie on the sheet, because the pixel is taken
        // straight from the image.
        const TPosition2D d = Mode().DocToDevice(TPosition2D(x, y));
        return canvas.Image().pixel(int(std::floor(d.x)), int(std::floor(d.y)));
    }
    int Count(platform::TColor colour) { return pixelprobes::CountColour(canvas.Image(), pixelprobes::Rgb(colour)); }
};

// The centre of the 4 x 4 picture whose top-left corner is (x, y).
TPosition2D PictureCentre(double x, double y)
{
    // Half the default symbol size of 4 in each direction, downwards in y because the given corner
    // is the top one. It does not fit a legend whose symbolWidth or symbolHeight was changed.
    return TPosition2D(x + 2, y - 2);
}

TEST(Legend, NewLegendHasTheDefaultLayoutAndCorners)
{
    const CTuli legend(TPosition2D(0, 100), TPosition2D(60, 60));
    EXPECT_EQ(legend.GetTypeId(), EtTuli);
    EXPECT_EQ(legend.name, QStringLiteral("图例"));
    EXPECT_EQ(legend.symbolWidth, 4.0);
    EXPECT_EQ(legend.symbolHeight, 4.0);
    EXPECT_EQ(legend.rowSpacing, 5.0);
    EXPECT_EQ(legend.nameGap, 1.5);
    EXPECT_EQ(legend.columnCount, 2);
    ASSERT_NE(legend.GetFont(), nullptr);
    // The entity's general font access and the legend's own field must be the same object, so a
    // change through legendFont is what GetFont shows.
    EXPECT_EQ(legend.GetFont(), legend.legendFont.get());
    EXPECT_EQ(legend.legendFont->name, QStringLiteral("宋体"));
    EXPECT_EQ(legend.legendFont->Size(), 10);
    EXPECT_EQ(legend.legendFont->color, platform::kBlack);
    EXPECT_TRUE(legend.items.empty());
    EXPECT_TRUE(legend.p1 == TPosition2D(0, 100));
    EXPECT_TRUE(legend.p2 == TPosition2D(60, 60));
    // The other two corners follow from the given ones: p3 takes the x of p1 and the y of p2, p4
    // the reverse.
    EXPECT_TRUE(legend.p3 == TPosition2D(0, 60));
    EXPECT_TRUE(legend.p4 == TPosition2D(60, 100));
}

// Cells 30 wide and rows 9 apart for a legend from (0, 100) to (60, 60); a
// candidate with a negative index takes no cell.
TEST(Legend, LaysOutShownSymbolsRowByRowAndSkipsHiddenOnesWithoutAGap)
{
    const auto groups = Groups({0, -1, 1, 2, 3});
    // The width of 60 over the default two columns gives 30 to a cell, and a symbol height of 4
    // plus a row spacing of 5 gives rows 9 apart, so the third shown symbol starts at y = 91.
    CTuli legend(TPosition2D(0, 100), TPosition2D(60, 60));
    legend.SetItems(Pointers(groups));
    Sheet sheet;
    legend.Draw(sheet.Mode());
    EXPECT_EQ(sheet.At(PictureCentre(0, 100).x, PictureCentre(0, 100).y), pixelprobes::Rgb(kColours[0]));
    // The hidden group is second in the list and holds kColours[1], so the second cell has to show
    // the third group's colour. A gap left for the hidden one would push that colour into the next
    // row.
    EXPECT_EQ(sheet.At(PictureCentre(30, 100).x, PictureCentre(30, 100).y), pixelprobes::Rgb(kColours[2]));
    EXPECT_EQ(sheet.At(PictureCentre(0, 91).x, PictureCentre(0, 91).y), pixelprobes::Rgb(kColours[3]));
    EXPECT_EQ(sheet.At(PictureCentre(30, 91).x, PictureCentre(30, 91).y), pixelprobes::Rgb(kColours[4]));
    EXPECT_EQ(sheet.Count(kColours[1]), 0);
    // Each picture fits 4 x 4 mm (16 x 16 pixels), not a cell's worth.
    EXPECT_LE(sheet.Count(kColours[0]), 256);
    // A quarter of the full 16 x 16 pixels is enough, since the margin of the group's frame takes
    // some of the picture box.
    EXPECT_GE(sheet.Count(kColours[0]), 64);
    // The rectangle itself is not drawn in the normal kind.
    EXPECT_EQ(sheet.At(60, 70), pixelprobes::kWhiteRgb);
    EXPECT_EQ(sheet.At(20, 60), pixelprobes::kWhiteRgb);
}

TEST(Legend, WritesEachNameNameGapRightOfItsPicture)
{
    const auto groups = Groups({0});
    CTuli legend(TPosition2D(0, 100), TPosition2D(100, 60));
    legend.nameGap = 10.0;
    legend.SetItems(Pointers(groups));
    Sheet sheet;
    legend.Draw(sheet.Mode());
    const QImage& image = sheet.canvas.Image();
    // The row band of the first symbol, in device pixels.
    const TPosition2D top = sheet.Mode().DocToDevice(TPosition2D(0, 100));
    // The picture is 4 units or 16 pixels wide and the gap 10 units or 40 pixels, so the name
    // starts 56 pixels right of the corner. The checked strip runs from 18 to 52, which leaves a
    // few pixels free on both sides for edges that spill over.
    const QRect gap(int(top.x) + 18, int(top.y) - 4, 34, 40);
    const QRect name(int(top.x) + 56, int(top.y) - 4, 60, 40);
    EXPECT_EQ(pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, gap), 0);
    EXPECT_GT(pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, name), 0);
}

// One layout: the two corners in the order they were dragged, the column count as set on the
// legend, and where the first three symbols must start.
struct GridCase {
    std::string name;
    TPosition2D p1;
    TPosition2D p2;
    int columns;
    // Top-left corners of the first three shown pictures.
    TPosition2D cells[3];
};

class LegendGrid : public testing::TestWithParam<GridCase> {};

TEST_P(LegendGrid, PlacesTheFirstThreeSymbols)
{
    const GridCase& c = GetParam();
    const auto groups = Groups({0, 1, 2});
    CTuli legend(c.p1, c.p2);
    legend.columnCount = c.columns;
    legend.SetItems(Pointers(groups));
    Sheet sheet;
    legend.Draw(sheet.Mode());
    for (int i = 0; i < 3; ++i) {
        // A picture extends to the right of its cell's corner even when the columns run leftwards,
        // so the centre is found the same way in each case: for the corner (60, 100) it is (62,
        // 98).
        const TPosition2D centre = PictureCentre(c.cells[i].x, c.cells[i].y);
        EXPECT_EQ(sheet.At(centre.x, centre.y), pixelprobes::Rgb(kColours[i])) << "symbol " << i;
        // The pixel shows where the picture was drawn, CellOrigin what the legend reports as the
        // cell's corner. Checking both keeps the two from drifting apart.
        EXPECT_TRUE(legend.CellOrigin(i) == c.cells[i]) << "symbol " << i;
    }
}

// Symbol i sits in column i % columns and row i / columns, with counts below 1 taken as 1. The
// column step is the signed width over the count: (0 - 60) / 2 = -30 for RightToLeft, so its
// symbol 1 starts at x = 30 and its symbol 2 returns to x = 60, one row of 9 lower.
// PastTheLowerEdge has a rectangle only 5 high, yet its rows go on to 91 and 82.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LegendGrid,
    testing::Values(GridCase{"TwoColumns", {0, 100}, {60, 60}, 2, {{0, 100}, {30, 100}, {0, 91}}},
                    GridCase{"ThreeColumns", {0, 100}, {90, 60}, 3, {{0, 100}, {30, 100}, {60, 100}}},
                    GridCase{"OneColumn", {0, 100}, {60, 60}, 1, {{0, 100}, {0, 91}, {0, 82}}},
                    GridCase{"NegativeCount", {0, 100}, {60, 60}, -3, {{0, 100}, {0, 91}, {0, 82}}},
                    // No division by zero: laid out as one column.
                    GridCase{"ZeroCount", {0, 100}, {60, 60}, 0, {{0, 100}, {0, 91}, {0, 82}}},
                    // Dragged right to left: the columns run leftwards from p1.
                    GridCase{"RightToLeft", {60, 100}, {0, 60}, 2, {{60, 100}, {30, 100}, {60, 91}}},
                    // Nothing stops the grid at the lower edge.
                    GridCase{"PastTheLowerEdge", {0, 100}, {60, 95}, 1, {{0, 100}, {0, 91}, {0, 82}}}),
    [](const testing::TestParamInfo<GridCase>& i) { return i.param.name; });

TEST(Legend, DrawsPictureBlocksStretchedIntoTheirCell)
{
    // The block is 40 x 20, twice as wide as high, and lies far from the sheet, so ink in the cell
    // can only come from the legend.
    CGraphic block(TPosition2D(500, 500), TPosition2D(540, 480),
                   picture_fixtures::RasterPicture(platform::PictureKind::Bmp));
    // A picture block carries its legend index in blockId, as a group does in groupId.
    block.blockId = 0;
    const auto hidden = Groups({-1});
    CTuli legend(TPosition2D(0, 100), TPosition2D(60, 60));
    // The hidden group comes first in the list but takes no cell, so the block must land in the
    // first one.
    legend.SetItems({hidden[0].get(), &block});
    Sheet sheet;
    legend.Draw(sheet.Mode());
    const TPosition2D a = sheet.Mode().DocToDevice(TPosition2D(0, 100));
    const QRect cell(int(a.x), int(a.y), 16, 16);
    // The cell has 16 x 16 = 256 pixels. A picture that kept the block's two-to-one shape would
    // cover at most 16 x 8 = 128 of them, so 150 is reached only when it is stretched to the cell.
    EXPECT_GE(pixelprobes::CountNot(sheet.canvas.Image(), pixelprobes::kWhiteRgb, cell), 150);
}

// Which parts each draw kind shows: the rectangle only in the highlight
// kind, grips at p1 and p2 in the outline and erase kinds, the symbols in
// every other kind.
struct KindCase {
    int kind;
    bool edge;
    bool symbols;
    bool grips;
};

class LegendKinds : public testing::TestWithParam<KindCase> {};

TEST_P(LegendKinds, ShowTheirParts)
{
    const KindCase& c = GetParam();
    const auto groups = Groups({0});
    CTuli legend(TPosition2D(0, 100), TPosition2D(60, 60));
    legend.SetItems(Pointers(groups));
    Sheet sheet;
    legend.Draw(sheet.Mode(c.kind));
    // The point (0, 70) is on the left edge and well below the single picture, which ends at y =
    // 96, so only the rectangle can ink it.
    EXPECT_EQ(sheet.At(0, 70) != pixelprobes::kWhiteRgb, c.edge);
    EXPECT_EQ(sheet.Count(kColours[0]) > 0, c.symbols);
    // Beside the corners, off the edges: only a grip mark reaches there.
    EXPECT_EQ(sheet.At(60.5, 60.5) != pixelprobes::kWhiteRgb, c.grips);
    // Half a unit is two pixels here, so a grip mark has to reach at least that far out from its
    // corner to be seen.
    EXPECT_EQ(sheet.At(-0.5, 100.5) != pixelprobes::kWhiteRgb, c.grips);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LegendKinds,
                         testing::Values(KindCase{DrawNormal, false, true, false},
                                         KindCase{DrawOutline, false, true, true},
                                         KindCase{DrawDashed, false, true, false},
                                         KindCase{DrawXorHighlight, true, false, false},
                                         KindCase{DrawErase, false, true, true},
                                         KindCase{DrawXorAqua, false, true, false}),
                         [](const testing::TestParamInfo<KindCase>& i) { return "Kind" + std::to_string(i.param.kind); });

TEST(Legend, WithoutItemsDrawsOnlyItsGripsOrItsRectangle)
{
    CTuli legend(TPosition2D(0, 100), TPosition2D(60, 60));
    // These three kinds show neither grips nor the rectangle, so without symbols nothing is left
    // to draw and the canvas must stay blank.
    for (const int kind : {DrawNormal, DrawDashed, DrawXorAqua}) {
        Sheet sheet;
        legend.Draw(sheet.Mode(kind));
        EXPECT_EQ(pixelprobes::InkedPixels(sheet.canvas.Image()), 0) << kind;
    }
}

TEST(Legend, CannotBeTurnedButMirrorsAndScalesItsCornersOnly)
{
    CTuli legend(TPosition2D(0, 100), TPosition2D(60, 60));
    legend.symbolWidth = 6.0;
    legend.nameGap = 2.0;
    const std::unique_ptr<CEntity> before = legend.Clone();
    // Rotate leaves the legend as it was, because its grid is laid out along the axes from two
    // corners and has no angle to keep.
    legend.Rotate(TPosition2D(10, 10), 1.0);
    EXPECT_TRUE(legend.IsEqual(*before));

    // Mirrored in the y axis, x changes its sign: p1 lies on the axis and stays, p2 goes from (60,
    // 60) to (-60, 60). The legend now runs from right to left.
    legend.Mirror(TPosition2D(0, 0), TPosition2D(0, 1));
    EXPECT_TRUE(legend.p1 == TPosition2D(0, 100));
    EXPECT_TRUE(legend.p2 == TPosition2D(-60, 60));
    // Scaling about the origin takes p2 to (-120, 30) and p1 to (0, 50), and p4 follows as (-120,
    // 50). Symbol size and name gap keep their values, so a larger rectangle spreads the columns
    // without enlarging the pictures.
    legend.Scale(TPosition2D(0, 0), 2.0, 0.5);
    EXPECT_TRUE(legend.p2 == TPosition2D(-120, 30));
    EXPECT_TRUE(legend.p4 == TPosition2D(-120, 50));
    EXPECT_EQ(legend.symbolWidth, 6.0);
    EXPECT_EQ(legend.symbolHeight, 4.0);
    EXPECT_EQ(legend.nameGap, 2.0);
}

TEST(Legend, EqualityIgnoresTheLayoutWhileCopiesTakeItAll)
{
    const auto groups = Groups({0, 1});
    CTuli a(TPosition2D(0, 100), TPosition2D(60, 60));
    CTuli b(TPosition2D(0, 100), TPosition2D(60, 60));
    b.columnCount = 5;
    b.rowSpacing = 9.0;
    b.legendFont->SetSize(20);
    // Column count, row spacing and font size differ here and the two still count as equal. Code
    // that must notice a layout change cannot rely on IsEqual.
    EXPECT_TRUE(a.IsEqual(b));
    b.penColor = 0x00FF00;
    EXPECT_FALSE(a.IsEqual(b));

    b.SetItems(Pointers(groups));
    a.CopyFrom(b);
    EXPECT_EQ(a.columnCount, 5);
    EXPECT_EQ(a.rowSpacing, 9.0);
    EXPECT_EQ(a.legendFont->Size(), 20);
    // The font is copied by value into a separate object; a shared one would let a change to one
    // legend show in the other.
    EXPECT_NE(a.legendFont.get(), b.legendFont.get());
    // CopyFrom takes over the item pointers as they are, so the copy depends on the same symbols
    // staying alive. Clone, checked next, drops them.
    EXPECT_EQ(a.items, b.items);

    // A clone may outlive the drawing the items point into: it starts
    // without them.
    const std::unique_ptr<CEntity> clone = b.Clone();
    const auto* copy = dynamic_cast<const CTuli*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->items.empty());
    EXPECT_EQ(copy->columnCount, 5);
    EXPECT_EQ(*copy->legendFont, *b.legendFont);
    EXPECT_TRUE(copy->IsEqual(b));
}

TEST(Legend, SettingAFontThroughTheEntityChangesNothing)
{
    CTuli legend;
    platform::FontValue font;
    font.name = QStringLiteral("黑体");
    // The general SetFont has no effect on a legend; its font is changed through legendFont.
    legend.SetFont(&font);
    EXPECT_EQ(legend.legendFont->name, QStringLiteral("宋体"));
}

// ---------------------------------------------------------------------------
// Records

// A legend with a group to show, kept for the life of the test program:
// the class checks draw samples they make themselves.
std::unique_ptr<CEntity> SampleLegend()
{
    static const std::unique_ptr<CZuhe> symbol = SquareGroup(QStringLiteral("样例"), 0, 0x0000FF);
    auto legend = std::make_unique<CTuli>(TPosition2D(-60, 40), TPosition2D(60, -40));
    // Column count, symbol width and font name differ from those of a new legend (2, 4.0 and 宋体),
    // so a field that was skipped on reading would not match the sample.
    legend->columnCount = 3;
    legend->symbolWidth = 8.0;
    legend->legendFont->name = QStringLiteral("黑体");
    legend->SetPenColor(0xFF0000);
    legend->SetItems({symbol.get()});
    return legend;
}

// The point (0, 40) is the middle of the sample's top edge, which runs from (-60, 40) to (60, 40);
// the inside of a legend does not answer a hit.
const classchecks::TEntitySample kLegendSample{"CTuli", &SampleLegend, {0.0, 40.0}, false,
                                               classchecks::TXorRestore::Highlight};

// The shared checks that hold for a legend. Its query extent is unbounded
// (the symbols reach beyond the rectangle), so hit and extent are checked
// below instead.
TEST(LegendClassChecks, RecordRoundTrip)
{
    classchecks::ExpectRecordRoundTrip(kLegendSample);
    // The sample is a temporary that lives until the end of this statement, which covers the whole
    // call.
    ExpectFactoryAndListRoundTrip(EtTuli, QStringLiteral("图例"), *dynamic_cast<CTuli*>(SampleLegend().get()));
}

TEST(LegendClassChecks, EveryDrawKind)
{
    classchecks::ExpectEveryDrawKind(kLegendSample);
}

TEST(LegendClassChecks, XorTwiceRestores)
{
    classchecks::ExpectXorTwiceRestores(kLegendSample);
}

TEST(LegendClassChecks, CloneEquals)
{
    classchecks::ExpectCloneEquals(kLegendSample);
}

TEST(LegendClassChecks, HitOnItsEdgesOnly)
{
    const std::unique_ptr<CEntity> legend = SampleLegend();
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    // The first two points lie on the top and the right edge, the third is the centre and the last
    // is far outside. The centre must miss although symbols may be drawn over it.
    EXPECT_TRUE(legend->HitTest(mode, TPosition2D(0, 40), PickAperture));
    EXPECT_TRUE(legend->HitTest(mode, TPosition2D(60, 0), PickAperture));
    EXPECT_FALSE(legend->HitTest(mode, TPosition2D(0, 0), PickAperture));
    EXPECT_FALSE(legend->HitTest(mode, TPosition2D(200, 200), PickAperture));
    // The two extents answer different questions: the query extent has no bounds because the
    // symbols may overflow, while GetExtent gives the plain rectangle.
    EXPECT_FALSE(legend->GetQueryExtent().bounded);
    // The box starts inside out, with its minimum above its maximum, so the first extent added
    // replaces each side.
    TBox2D box{1e9, 1e9, -1e9, -1e9};
    legend->GetExtent(box);
    EXPECT_EQ(box.minX, -60);
    EXPECT_EQ(box.maxY, 40);
}

platform::FontValue HandFont()
{
    platform::FontValue font;
    font.name = QStringLiteral("黑体");
    font.SetSize(14);
    font.color = 0x0000FF;
    return font;
}

// Writes the part of the record that belongs to the legend alone: column count, then symbol width,
// symbol height, row spacing and name gap, then the font. The order is fixed by the format. The
// four sizes differ from one another and from their defaults, so swapped or skipped fields show up
// in ExpectHandFields.
void WriteLegendFields(platform::BinaryWriter& out)
{
    out.WriteInt32(3);
    for (const double v : {5.0, 6.0, 7.0, 2.0})
        out.WriteDouble(v);
    support::WriteFontRecord(out, HandFont());
}

// Serves both record layouts, so the values here have to stay in step with WriteLegendFields,
// HandFont and the corners the tests write.
void ExpectHandFields(const CTuli& legend)
{
    EXPECT_EQ(legend.columnCount, 3);
    EXPECT_EQ(legend.symbolWidth, 5.0);
    EXPECT_EQ(legend.symbolHeight, 6.0);
    EXPECT_EQ(legend.rowSpacing, 7.0);
    EXPECT_EQ(legend.nameGap, 2.0);
    EXPECT_EQ(legend.legendFont->name, QStringLiteral("黑体"));
    EXPECT_EQ(legend.legendFont->Size(), 14);
    EXPECT_EQ(legend.legendFont->color, platform::TColor(0x0000FF));
    EXPECT_TRUE(legend.p1 == TPosition2D(1, 9));
    EXPECT_TRUE(legend.p2 == TPosition2D(8, 2));
}

TEST(LegendRecord, ReadsTheMarkedLayoutAndWritesItBackByteForByte)
{
    platform::BinaryWriter out;
    // The type number comes first because ReadEntityWithType picks the class by it. The -1 after
    // it opens the legend's own record and marks the newer layout.
    out.WriteInt32(EtTuli);
    out.WriteInt32(-1);
    picture_fixtures::WriteRectanglePart(out, QStringLiteral("图例"), EtTuli, TPosition2D(1, 9), TPosition2D(8, 2));
    WriteLegendFields(out);
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    const auto* legend = dynamic_cast<const CTuli*>(read.get());
    ASSERT_NE(legend, nullptr);
    // Reading must use up exactly the bytes written; in a longer stream, bytes left over would be
    // taken for the start of the next entity.
    EXPECT_TRUE(in.AtEnd());
    ExpectHandFields(*legend);
    platform::BinaryWriter again;
    WriteEntityWithType(again, *legend);
    // Comparing bytes also covers what IsEqual ignores, such as the column count and the spacing.
    EXPECT_EQ(testsupport::HexBytes(again.Buffer()), testsupport::HexBytes(out.Buffer()));
}

TEST(LegendRecord, ReadsTheOldestLayoutWithoutMarkers)
{
    platform::BinaryWriter out;
    // No -1 precedes this layout. Load is the same call for both, so it has to tell them apart
    // from the bytes themselves.
    picture_fixtures::WriteOldestEntityPart(out, QByteArray("tl"), EtTuli);
    picture_fixtures::WriteCorners(out, TPosition2D(1, 9), TPosition2D(8, 2));
    WriteLegendFields(out);
    platform::BinaryReader in(out.Buffer());
    CTuli legend;
    legend.Load(in);
    EXPECT_TRUE(in.AtEnd());
    ExpectHandFields(legend);
    // The name stored in the record replaces the default one a new legend starts with.
    EXPECT_EQ(legend.name, QStringLiteral("tl"));
}

TEST(LegendRecord, ACutRecordIsAReadError)
{
    platform::BinaryWriter out;
    // There is no type number in front, because Load is called on a legend that already exists.
    out.WriteInt32(-1);
    picture_fixtures::WriteRectanglePart(out, QStringLiteral("图例"), EtTuli, TPosition2D(1, 9), TPosition2D(8, 2));
    WriteLegendFields(out);
    const QByteArray whole = out.Buffer();
    // The first cut leaves only the marker, the last lacks a single byte at the end of the font.
    // In each case Load has to throw instead of accepting a partly read legend.
    for (const qsizetype cut : {qsizetype(4), whole.size() - 20, whole.size() - 1}) {
        platform::BinaryReader in(whole.left(cut));
        CTuli legend;
        EXPECT_THROW(legend.Load(in), platform::ReadError) << cut;
    }
}

// ---------------------------------------------------------------------------
// The drawing hands the legend its candidates

CTuli* AddLegend(Tpmtgra& drawing, TPosition2D a, TPosition2D b)
{
    auto owned = std::make_unique<CTuli>(a, b);
    // The pointer is taken before the move, as owned is empty afterwards. The drawing then owns
    // the legend, and the pointer is good only while the legend stays in it.
    CTuli* legend = owned.get();
    drawing.AddEntity(std::move(owned));
    return legend;
}

// The order and visibility live in the groups' and blocks' own records: a
// drawing written and read back shows the same symbols in the same order.
TEST(LegendInDrawing, ShowsTheSameSymbolsAfterTheDrawingIsWrittenAndRead)
{
    Tpmtgra drawing;
    // Added with index 1 ahead of the group with index 0, so a legend that followed the drawing's
    // list order would show the two colours swapped.
    drawing.AddEntity(SquareGroup(QStringLiteral("二"), 1, kColours[1]));
    drawing.AddEntity(SquareGroup(QStringLiteral("隐"), -1, kColours[2]));
    drawing.AddEntity(SquareGroup(QStringLiteral("一"), 0, kColours[0]));
    // A second group of an existing name is no candidate.
    drawing.AddEntity(SquareGroup(QStringLiteral("一"), 2, kColours[3]));
    AddLegend(drawing, TPosition2D(0, 100), TPosition2D(60, 60));
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);

    Tpmtgra read;
    platform::BinaryReader in(out.Buffer());
    read.ReadFileRecord(in);
    // The legend was added last, and the file keeps the order of the list, so it is the last
    // entity read.
    CTuli* legend = dynamic_cast<CTuli*>(read.Entities().back().get());
    ASSERT_NE(legend, nullptr);
    Sheet sheet;
    TDrawMode mode = sheet.Mode();
    // SetItems is not called here: the drawing supplies the items by the time DrawEntity has run.
    read.DrawEntity(legend, mode);
    // Four groups were written. The one with the repeated name is left out, while the hidden one
    // stays a candidate and is skipped only when the grid is laid out, so the list holds three and
    // the sheet shows two.
    EXPECT_EQ(legend->items.size(), 3u);
    EXPECT_EQ(sheet.At(PictureCentre(0, 100).x, PictureCentre(0, 100).y), pixelprobes::Rgb(kColours[0]));
    EXPECT_EQ(sheet.At(PictureCentre(30, 100).x, PictureCentre(30, 100).y), pixelprobes::Rgb(kColours[1]));
    EXPECT_EQ(sheet.Count(kColours[2]), 0);
    EXPECT_EQ(sheet.Count(kColours[3]), 0);
}

// Deleting a listed entity by any path leaves no pointer to it in a legend.
TEST(LegendInDrawing, ForgetsDeletedCandidatesAtOnce)
{
    // Each path takes the entity off the drawing's list by a different call. Grouping belongs here
    // too, because the entity then no longer stands in the list by itself.
    const std::vector<std::pair<std::string, std::function<void(Tpmtgra&, CEntity*)>>> paths = {
        {"DeleteEntity", [](Tpmtgra& d, CEntity* e) { d.DeleteEntity(e); }},
        {"DeleteEntities", [](Tpmtgra& d, CEntity* e) { d.DeleteEntities(TEntityList{e}); }},
        {"GroupSelection",
         [](Tpmtgra& d, CEntity* e) {
             d.ClearSelection();
             d.AddToSelection(e);
             d.GroupSelection();
         }},
    };
    for (const auto& [name, remove] : paths) {
        SCOPED_TRACE(name);
        Tpmtgra drawing;
        drawing.AddEntity(SquareGroup(QStringLiteral("甲"), 0, kColours[0]));
        CEntity* doomed = drawing.Entities().back().get();
        drawing.AddEntity(SquareGroup(QStringLiteral("乙"), 1, kColours[1]));
        CEntity* kept = drawing.Entities().back().get();
        CTuli* legend = AddLegend(drawing, TPosition2D(0, 100), TPosition2D(60, 60));
        Sheet sheet;
        TDrawMode mode = sheet.Mode();
        // The draw fills the legend's items. Without it there would be no pointer to the doomed
        // group, and its absence later would prove nothing.
        drawing.DrawEntity(legend, mode);
        ASSERT_EQ(legend->items.size(), 2u);
        remove(drawing, doomed);
        for (CEntity* item : legend->items) {
            // The doomed entity may already be destroyed, so its address is only compared and
            // never followed. No draw comes between the removal and this check: the pointer must
            // be gone at once, not at the next refill.
            EXPECT_NE(item, doomed);
            const bool listed = std::any_of(drawing.Entities().begin(), drawing.Entities().end(),
                                            [item](const auto& e) { return e.get() == item; });
            EXPECT_TRUE(listed);
        }
        // Simply emptying the list would pass the loop above, so the untouched group must still be
        // in it.
        EXPECT_NE(std::find(legend->items.begin(), legend->items.end(), kept), legend->items.end());
    }
}

// The symbols reach below the rectangle: a view that shows only them still
// draws the legend.
TEST(LegendInDrawing, AViewOfOnlyTheOverflowStillShowsIt)
{
    Tpmtgra drawing;
    std::vector<int> ids = {0, 1, 2, 3, 4, 5};
    for (std::size_t i = 0; i < ids.size(); ++i)
        drawing.AddEntity(SquareGroup(QString(QChar(u'a' + int(i))), ids[i], kColours[i]));
    CTuli* legend = AddLegend(drawing, TPosition2D(0, 100), TPosition2D(60, 90));
    // In one column the six symbols start at y = 100, 91, 82, 73, 64 and 55, while the rectangle
    // already ends at 90.
    legend->columnCount = 1;
    // y from 80 down: the rectangle is above the top of the image.
    platform::ImageCanvas canvas(400, 320);
    // With the origin at y = 320 the top row of pixels is y = 80. The groups themselves lie near
    // (1000, 1000), outside this view, so their colours can reach it only through the legend.
    TDrawMode view = ZoomedMode(&canvas, DrawNormal, 20, 320);
    drawing.Draw(view, false);
    // The sixth symbol is five rows of 9 down, at y = 55. Its centre (2, 53) falls on pixel (28,
    // 108), well inside the image.
    const TPosition2D last = view.DocToDevice(PictureCentre(0, 100 - 5 * 9));
    EXPECT_EQ(canvas.Image().pixel(int(last.x), int(last.y)), pixelprobes::Rgb(kColours[5]));
}

}  // namespace

namespace {

// Sizes and column counts a damaged record may carry draw without fault;
// whatever they hold, the highlight draws the rectangle alone, the outline
// kind marks both corners, and the query extent stays unbounded (the rows
// run on below the rectangle, so no box holds them).
TEST(Legend, ExtremeValuesDrawWithoutFault)
{
    const double nan = std::nan("");
    const auto groups = Groups({0, 1, 2, 3});
    for (const double size : {nan, 1e300, -1e300, 0.0}) {
        // Zero would divide by zero, and the smallest 32-bit value has no positive counterpart in
        // its type, so negating it would overflow.
        for (const int columns : {0, -1, 1, 3, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " columns " << columns);
            for (const TPosition2D far : {TPosition2D(1e30, -1e30), TPosition2D(60, 40)}) {
                // The far corner at 1e30 is beyond what an image can show, so for it the draw just
                // has to finish; pixels are compared only for the corner at (60, 40).
                const bool onSheet = far.x == 60;
                CTuli legend(TPosition2D(0, 100), far);
                legend.symbolWidth = size;
                legend.symbolHeight = size;
                legend.rowSpacing = size;
                legend.nameGap = size;
                legend.columnCount = columns;
                legend.SetItems(Pointers(groups));
                EXPECT_FALSE(legend.GetQueryExtent().bounded);
                for (const int kind : {DrawNormal, DrawOutline, DrawXorHighlight, DrawErase}) {
                    // A fresh sheet for each kind, so that ink left by one cannot satisfy the
                    // checks of the next.
                    Sheet sheet;
                    legend.Draw(sheet.Mode(kind));
                    if (!onSheet)
                        continue;
                    if (kind == DrawOutline) {
                        const TPosition2D p1 = sheet.Mode().DocToDevice({0, 100});
                        EXPECT_TRUE(pixelprobes::InkedNear(sheet.canvas.Image(), int(p1.x), int(p1.y)));
                        const TPosition2D p2 = sheet.Mode().DocToDevice({60, 40});
                        EXPECT_TRUE(pixelprobes::InkedNear(sheet.canvas.Image(), int(p2.x), int(p2.y)));
                    }
                    if (kind == DrawXorHighlight) {
                        // Two points on the top and right edges must be inked and the centre (30,
                        // 70) must stay white, which shows that no symbol is painted in this kind
                        // whatever the sizes are.
                        EXPECT_NE(sheet.At(30, 100), pixelprobes::kWhiteRgb);
                        EXPECT_NE(sheet.At(60, 70), pixelprobes::kWhiteRgb);
                        EXPECT_EQ(sheet.At(30, 70), pixelprobes::kWhiteRgb);
                        // A second draw on the same sheet must cancel the first pixel for pixel,
                        // so both draws have to compute the same outline.
                        legend.Draw(sheet.Mode(kind));
                        EXPECT_EQ(pixelprobes::InkedPixels(sheet.canvas.Image()), 0);
                    }
                }
            }
        }
    }
}

}  // namespace
