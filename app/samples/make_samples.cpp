// Writes the sample drawings shipped in the folder "平面图示例", with the
// drawing's own writer: a construction-site layout plan at 1:500, a
// flowchart of a construction approval, and a sheet of curves and fills.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cmath>
#include <numbers>

#include "app/samples/site_symbols.h"
#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/circle.h"
#include "entity/ellipse.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/slanted_text.h"
#include "entity/spline.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"
#include "symbols/entities/edge_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"
#include "symbols/entities/legend.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/t_junction.h"
#include "symbols/entities/tower_crane.h"

namespace {

using samples::Bgr;

// Builds three drawings in memory and saves them as .pmt files in the folder named on the command
// line. Each Write function starts a fresh Tpmtgra, sets its layers, adds entities through helpers
// that hand ownership to the drawing, fills the title block and ends with SaveAs. The site plan is
// laid out in paper millimetres and multiplied by kSiteScale, while the other two sheets use their
// coordinates as they stand. Flowchart boxes must exist before their connectors, which ask them
// for side points. A failed save stops main from writing the later drawings.
constexpr platform::TColor kRedPen = Bgr(200, 30, 30);

// Overwrites pen colour, pen width, brush and layer, so setting those on the entity beforehand has
// no effect. penStyle is left alone, which is why the crane's sweep can be given its dashes before
// the call.
template <typename T>
T* Add(Tpmtgra& drawing, std::unique_ptr<T> entity, platform::TColor pen, int width = 1, int brushStyle = kBrushStyleClear,
       platform::TColor brush = platform::kBlack, int layer = 0)
{
    // Taken before the move, because the unique_ptr is empty afterwards. The pointer does not own
    // the entity; AddBox hands it on to callers that rely on the drawing keeping the entity in
    // place.
    T* raw = entity.get();
    entity->penColor = pen;
    entity->penWidth = width;
    entity->brushStyle = brushStyle;
    entity->brushColor = brush;
    entity->layer = layer;
    drawing.AddEntity(std::move(entity));
    return raw;
}

// The size is in points and is not multiplied by the drawing scale, unlike lengths that go through
// L.
platform::FontValue Font(int points, platform::TColor colour, int style = 0)
{
    platform::FontValue font;
    font.SetSize(points);
    font.color = colour;
    font.style = style;
    return font;
}

// A text box whose top-left corner is (x, y + h) in drawing units.
CMText* AddText(Tpmtgra& drawing, double x, double y, double w, double h, const QStringList& lines, int points,
                platform::TColor colour, int layer, int alignment = 0)
{
    // y grows upwards, so the first corner is the higher one: x -36, y 11, w 8, h 5 gives corners
    // (-36, 16) and (-28, 11).
    auto text = std::make_unique<CMText>(CRectangle(TPosition2D(x, y + h), TPosition2D(x + w, y)), lines,
                                         Font(points, colour));
    text->layer = layer;
    text->SetAlignment(alignment);
    CMText* raw = text.get();
    drawing.AddEntity(std::move(text));
    return raw;
}

// Searches by column and row, and replaces the cell's whole text with one line. A position the
// table does not have is passed over silently, so a wrong index shows up as an empty cell, not as
// an error.
void SetCell(TPmtGrid& table, int col, int row, const QString& text)
{
    for (TPmtCell& cell : table.cells)
        if (cell.col == col && cell.row == row)
            cell.lines = QStringList{text};
}

// Cells are addressed column first, then row. Captions go in columns 0 and 2 with their values to
// the right in 1 and 3; the cells themselves must already exist in the new drawing's table.
void FillTitleBlock(Tpmtgra& d, const QString& title, const QString& scale, const QString& number)
{
    SetCell(d.titleBlock, 0, 0, QStringLiteral("工程"));
    SetCell(d.titleBlock, 1, 0, QStringLiteral("示例住宅小区二期工程"));
    SetCell(d.titleBlock, 0, 1, QStringLiteral("图名"));
    SetCell(d.titleBlock, 1, 1, title);
    SetCell(d.titleBlock, 0, 2, QStringLiteral("比例"));
    SetCell(d.titleBlock, 1, 2, scale);
    SetCell(d.titleBlock, 2, 2, QStringLiteral("图号"));
    SetCell(d.titleBlock, 3, 2, number);
    SetCell(d.titleBlock, 0, 3, QStringLiteral("阶段"));
    SetCell(d.titleBlock, 1, 3, QStringLiteral("施工"));
    SetCell(d.titleBlock, 2, 3, QStringLiteral("版本"));
    SetCell(d.titleBlock, 3, 3, QStringLiteral("A"));
    const QStringList trades{QStringLiteral("建筑"), QStringLiteral("结构"), QStringLiteral("给排水"),
                             QStringLiteral("电气")};
    // One trade per column of row 0, so the order of the list is the order on the sheet.
    for (int col = 0; col < trades.size(); ++col)
        SetCell(d.countersignTable, col, 0, trades[col]);
}

// ---------------------------------------------------------------------------
// The site plan: 1:500, lengths in millimetres of the site. Positions below
// are written in millimetres of paper about the sheet centre and turned
// into drawing units by P and L.

constexpr double kSiteScale = 500.0;

// For positions: P(-92, -30) becomes (-46000, -15000) in site millimetres.
TPosition2D P(double x, double y)
{
    return TPosition2D(x * kSiteScale, y * kSiteScale);
}

// For lengths: L(10), the width of the site roads, is 5000 units or 5 m on the site.
constexpr double L(double paperMm)
{
    return paperMm * kSiteScale;
}

// Keeps the order of the list, which matters to the junctions, walls and arrows built from it.
std::vector<TPosition2D> Points(std::initializer_list<std::pair<double, double>> paper)
{
    std::vector<TPosition2D> points;
    for (const auto& [x, y] : paper)
        points.push_back(P(x, y));
    return points;
}

// A building under construction: outer walls as a closed double line over
// a light hatch, and inner walls across it.
void AddBuilding(Tpmtgra& d, double left, double bottom, double right, double top, const std::vector<double>& innerWallsX)
{
    const platform::TColor wall = Bgr(40, 60, 160);
    Add(d, std::make_unique<CRectangle>(P(left, top), P(right, bottom)), wall, 1, 2 + 4, Bgr(190, 200, 235), 1);
    // Four corners are enough, since the closed flag supplies the last side back to the first
    // point.
    auto outer = std::make_unique<CDBbreakLine>(Points({{left, bottom}, {right, bottom}, {right, top}, {left, top}}));
    outer->width = L(1.2);
    outer->closed = true;
    Add(d, std::move(outer), wall, 1, 0, Bgr(120, 130, 170), 1);
    for (double x : innerWallsX) {
        // The 0.6 is half the outer wall's width of 1.2, so each end stops short of the outline's
        // centre line. For a building from 8 to 45 the inner wall runs from 8.6 to 44.4.
        auto inner = std::make_unique<CDBbreakLine>(Points({{x, bottom + 0.6}, {x, top - 0.6}}));
        inner->width = L(0.8);
        // Without caps no stroke is drawn across the ends, where the inner wall runs into the
        // outer one.
        inner->SetCaps(false, false);
        Add(d, std::move(inner), wall, 1, 0, Bgr(120, 130, 170), 1);
    }
}

// Draws a dimension between a and b with its line put at place. Arrow and extension lengths go
// through L because they are in drawing units, so 2.5 on paper is 1250 here, while the label size
// stays in points.
CArrowLine* AddDimension(Tpmtgra& d, TPosition2D a, TPosition2D b, TPosition2D place, int orientation)
{
    auto dimension = std::make_unique<CArrowLine>(a, b, place, orientation);
    dimension->arrowLength = L(2.5);
    dimension->arrowAngle = 20.0;
    dimension->extensionUp = L(1.5);
    dimension->extensionDown = L(1.5);
    dimension->label.font->SetSize(12);
    return Add(d, std::move(dimension), Bgr(60, 60, 60));
}

void AddAxis(Tpmtgra& d, TPosition2D start, TPosition2D end, const QString& number)
{
    auto axis = std::make_unique<CZhouXian>(start, end);
    // Given as a plain number, not through L as the dimension arrows are; wrapping it would make
    // it 500 times larger.
    axis->circleRadius = 4.0;
    axis->SetText(number);
    axis->label.font->SetSize(12);
    Add(d, std::move(axis), Bgr(150, 40, 40));
}

// The colour is needed twice: Add sets the pen of the line, and the letters take theirs from the
// label's own font. labelSpacing, like the axis radius, is not passed through L.
CZBreakLine* AddLettered(Tpmtgra& d, std::vector<TPosition2D> points, const QString& letter, platform::TColor colour)
{
    auto line = std::make_unique<CZBreakLine>(std::move(points));
    line->SetText(letter);
    line->labelSpacing = 18.0;
    line->label.font->SetSize(12);
    line->label.font->color = colour;
    return Add(d, std::move(line), colour, 1);
}

// Leaves pen and brush alone, because the members of a group already carry their own. Placings of
// the same symbol share an index: 0 for the gate, 1 for both offices and 2 for the trees.
template <typename T>
T* AddGroup(Tpmtgra& d, std::unique_ptr<T> group, int legendIndex)
{
    group->groupId = legendIndex;
    T* raw = group.get();
    d.AddEntity(std::move(group));
    return raw;
}

bool WriteSitePlan(const QString& path)
{
    Tpmtgra d;
    // Must be the same factor that P and L use, or the geometry would no longer match the sheet's
    // scale.
    d.settings.drawingScale = kSiteScale;
    d.unitText = QStringLiteral("mm");
    // Entities refer to these by number: 0 is the default of Add, 1 holds the buildings, sheds and
    // yard, and 2 the boundary wall. The first two have the same name, so the name does not tell
    // them apart.
    d.layers = {Tgralayer{QStringLiteral("可编辑"), 0}, Tgralayer{QStringLiteral("可编辑"), 1},
                Tgralayer{QStringLiteral("只显示"), 2}};
    const platform::TColor wallBlue = Bgr(40, 60, 160), roadGrey = Bgr(110, 110, 110);
    const platform::TColor water = Bgr(20, 110, 200), power = Bgr(210, 120, 0), label = Bgr(40, 40, 40);

    // Roads: the city road along the west with the site entrance as its
    // side road, the site road through the gate, a crossing with arms to the
    // crane and to the steel workshop, and a stub in the east. Kerb corners
    // are built to the left of arm -> centre -> next arm, so the arms go
    // clockwise. Roads are filled light grey.
    const platform::TColor roadFill = Bgr(232, 232, 232);
    // The two ends of the through road come first, then the centre at (-108, -30), then the side
    // arm. That arm stops at x -92, exactly where the entrance road begins.
    auto cityJunction = std::make_unique<CDBThreefork>(Points({{-108, -90}, {-108, 90}, {-108, -30}, {-92, -30}}));
    cityJunction->width = L(10);
    cityJunction->cornerDistance = L(8);
    Add(d, std::move(cityJunction), roadGrey, 2, 0, roadFill);
    auto siteJunction =
        std::make_unique<CDBCross>(Points({{10, -30}, {-18, -41}, {-18, -30}, {-40, -30}, {-18, -8}}));
    // The centre is the third of the five points, after the east and south arms and before the
    // west and north ones. The south arm ends at y -41, on the top edge of the steel workshop.
    siteJunction->width = L(10);
    siteJunction->cornerDistance = L(8);
    Add(d, std::move(siteJunction), roadGrey, 2, 0, roadFill);
    // The city road runs on beyond the sheet: break lines across it.
    for (double y : {86.0, -86.0}) {
        // The cut runs from x -116 to -100, 8 either side of the road's axis at -108. With the
        // road 10 wide it sticks out 3 beyond each kerb, and at y 86 it lies 4 short of the road's
        // end.
        auto cut = std::make_unique<CZheDuanLine>(CLine(P(-116, y), P(-100, y)));
        cut->zigzagLength = L(4);
        cut->zigzagHeight = L(3);
        cut->lineCount = 1;
        Add(d, std::move(cut), label, 1);
    }
    // Fills the stretch between the two junctions, from the side arm's end at x -92 to the west
    // arm's end at -40. Moving either junction means moving these points as well.
    auto entrance = std::make_unique<CDBLineArc>(Points({{-92, -30}, {-40, -30}}), 0.0);
    entrance->width = L(10);
    Add(d, std::move(entrance), roadGrey, 2, 0, roadFill);
    // Starts where the crossing's east arm ends and stops at x 52, 10 short of the boundary wall
    // at 62.
    auto eastRoad = std::make_unique<CDBLineArc>(Points({{10, -30}, {52, -30}}), 0.0);
    eastRoad->width = L(10);
    Add(d, std::move(eastRoad), roadGrey, 2, 0, roadFill);

    // Site boundary wall (display-only layer), open at the gate.
    auto boundary = std::make_unique<CBYBreakLine>(
        Points({{-92, -20}, {-92, 82}, {62, 82}, {62, -62}, {-92, -62}, {-92, -40}}));
    // The wall starts at y -20 and ends at y -40 on the same side, which leaves an opening of 20
    // on paper, 10 m on the site, centred on the entrance road at y -30.
    boundary->tickSpacing = L(3);
    boundary->tickLength1 = L(1.5);
    boundary->tickLength2 = L(1.5);
    boundary->endSymbolMode = 3;
    // The layer is the last parameter of Add, so the default brush has to be written out to reach
    // it.
    Add(d, std::move(boundary), kRedPen, 2, kBrushStyleClear, platform::kBlack, 2);
    // The gate in the opening, its leaves swinging into the site.
    auto gate = samples::MakeGate({P(-92, -30)});
    // The symbol is built along x with its leaves towards +y, and a quarter turn clockwise lays it
    // along the wall with the leaves towards +x. It reaches 20 symbol units each way, 5000 drawing
    // units or 10 on paper, which fills the opening exactly.
    gate->Rotate(P(-92, -30), -std::numbers::pi / 2);
    AddGroup(d, std::move(gate), 0);

    // Buildings under construction.
    AddBuilding(d, -74, 8, -35, 45, {-54.5});
    // The walls fit the grid axes below, spaced 13.5 apart from x -3: the inner wall at 24 stands
    // on axis 3 and the right wall at 37.5 on axis 4.
    AddBuilding(d, -3, 8, 37.5, 45, {24});

    // Grid axes of building 2: numbers above, letters on the right.
    const QStringList numbers{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    // The bound must match the four entries of numbers. A bay of 13.5 on paper is 6.75 m on the
    // site, and i = 3 gives x 37.5, the right wall.
    for (int i = 0; i < 4; ++i)
        AddAxis(d, P(-3 + 13.5 * i, 4), P(-3 + 13.5 * i, 63), numbers[i]);
    // The lettered axes sit at y 8 and 45, the bottom and top walls of the building.
    AddAxis(d, P(-7, 8), P(50, 8), QStringLiteral("A"));
    AddAxis(d, P(-7, 45), P(50, 45), QStringLiteral("B"));

    // Dimensions of both buildings and of the site.
    AddDimension(d, P(-74, 45), P(-35, 45), P(0, 51), DimensionHorizontal);
    // Shares its place with the dimension of building 1, so both lines stand at y 51, 6 above the
    // top walls. The distance of 40.5 on paper is 20250 units on the site.
    AddDimension(d, P(-3, 45), P(37.5, 45), P(0, 51), DimensionHorizontal);
    AddDimension(d, P(-35, 8), P(-35, 45), P(-30, 0), DimensionVertical);
    // The full width between the side walls, 154 on paper or 77 m, drawn 6 below the south wall.
    AddDimension(d, P(-92, -62), P(62, -62), P(0, -68), DimensionHorizontal);

    // Tower crane between the buildings, its full sweep dashed.
    const TPosition2D mast = P(-18, 26);
    // 60 on paper is 30000 units, the 30 m radius stated in note 2 of the sheet.
    auto sweep = std::make_unique<CCircle>(mast, L(60));
    sweep->penStyle = 1;
    Add(d, std::move(sweep), kRedPen, 1);
    // The second point lies on the sweep circle, 0.25 radians above the horizontal, at about
    // (40.1, 40.8). The 60 here, the circle's radius and the text of note 2 have to be changed
    // together.
    auto crane = std::make_unique<CTadiao>(mast, P(-18 + 60 * std::cos(0.25), 26 + 60 * std::sin(0.25)), L(0.2));
    crane->radiusDimension.arrowLength = L(2.5);
    crane->radiusDimension.label.font->SetSize(12);
    Add(d, std::move(crane), kRedPen, 1);

    // Elevation marks: ground floor and the site road.
    auto floorLevel = std::make_unique<CBiaoGaoLine>(P(-1, 38.5), P(10, 38.5));
    floorLevel->triangleHeight = L(2.5);
    // The level is fixed text in metres, not worked out from the position of the mark.
    floorLevel->SetText(QStringLiteral("±0.000"));
    floorLevel->label.font->SetSize(11);
    Add(d, std::move(floorLevel), label);
    auto roadLevel = std::make_unique<CBiaoGaoLine>(P(30, -22), P(41, -22));
    roadLevel->triangleHeight = L(2.5);
    roadLevel->SetText(QStringLiteral("-0.300"));
    roadLevel->label.font->SetSize(11);
    Add(d, std::move(roadLevel), label);

    // Temporary services: water main along the north wall, power cable
    // along the south wall, both from the city road.
    AddLettered(d, Points({{-103, 76}, {56, 76}}), QStringLiteral("J"), water);
    // Both services start at x -103, the east kerb of the city road (-108 plus half of 10), and
    // end 6 short of the east wall. This one runs 4 inside the south wall, the water main 6 inside
    // the north wall.
    AddLettered(d, Points({{-103, -58}, {56, -58}}), QStringLiteral("D"), power);

    // Site offices (the library's, at their size on the site), the steel
    // workshop, the store, young trees 3 m across, and the stockyard under
    // the crane.
    AddGroup(d, samples::MakeOffice({P(-72, -45)}), 1);
    // An office is 36 symbol units wide, 9000 drawing units or 18 on paper. With centres 22 apart,
    // a gap of 4 is left between the two.
    AddGroup(d, samples::MakeOffice({P(-50, -45)}), 1);
    // The unit L(0.3) is 150 instead of the default 250, so the crown's radius of 10 symbol units
    // becomes 1500, which gives the 3 m across.
    for (double y : {-10.0, 5.0, 20.0, 35.0, 50.0, 65.0})
        AddGroup(d, samples::MakeTree({P(-86, y), L(0.3)}), 2);
    Add(d, std::make_unique<CRectangle>(P(-32, -41), P(8, -54)), wallBlue, 1, 2 + 2, Bgr(190, 200, 235), 1);
    Add(d, std::make_unique<CRectangle>(P(3, -4), P(28, -19)), wallBlue, 1, 2 + 5, Bgr(190, 200, 235), 1);
    Add(d, std::make_unique<CRoudRect>(P(15, -41), P(55, -54), 12, 12), wallBlue, 1, 0, Bgr(230, 236, 250), 1);

    // North arrow.
    auto north = std::make_unique<CArrowDBLine>(Points({{128, 70}, {128, 84}}));
    // The head is at the second point of the path, so running from y 70 up to 84 makes the arrow
    // point north.
    north->width = L(1.5);
    north->headLength = L(4);
    north->headAngle = 50.0;
    Add(d, std::move(north), label, 1, 0, label);
    // The box spans x 124 to 132, which is even about the arrow at 128, and starts 1 above its
    // tip.
    AddText(d, L(124), L(85), L(8), L(5), {QStringLiteral("北")}, 12, label, 0, 1);

    // Legend of the library symbols placed, and the notes.
    AddText(d, L(72), L(82), L(40), L(6), {QStringLiteral("图例")}, 12, label, 0);
    auto legend = std::make_unique<CTuli>(P(72, 78), P(122, 52));
    legend->columnCount = 1;
    // A symbol height of 5 and a row gap of 3 make a pitch of 8, which the hand-drawn rows below
    // repeat. The name gap of 3 likewise matches their text starting at x 83, after samples that
    // end at 80.
    legend->symbolWidth = L(8);
    legend->symbolHeight = L(5);
    legend->rowSpacing = L(3);
    legend->nameGap = L(3);
    legend->legendFont->SetSize(11);
    Add(d, std::move(legend), label);
    // The line symbols below the library symbols, drawn by hand the same way.
    const auto legendRow = [&](int row, std::unique_ptr<CEntity> sample, const QString& name) {
        // The sample goes to the drawing without passing through Add, so the caller must have set
        // its pen and brush first.
        d.AddEntity(std::move(sample));
        // Centres the name on its sample: row 0 has a box from 45.5 to 50.5 around y 48, and each
        // further row is 8 lower.
        AddText(d, L(83), L(45.5 - 8 * row), L(40), L(5), {name}, 11, label, 0);
    };
    // Repeats the look of the boundary wall, so the two must be changed together. The ticks are 2
    // apart instead of 3 because the sample is just 8 long.
    auto wallSample = std::make_unique<CBYBreakLine>(Points({{72, 48}, {80, 48}}));
    wallSample->tickSpacing = L(2);
    wallSample->tickLength1 = L(1.5);
    wallSample->tickLength2 = L(1.5);
    wallSample->endSymbolMode = 3;
    wallSample->penColor = kRedPen;
    wallSample->penWidth = 2;
    legendRow(0, std::move(wallSample), QStringLiteral("围墙"));
    auto roadSample = std::make_unique<CDBLineArc>(Points({{72, 40}, {80, 40}}), 0.0);
    // 3 instead of the real 10, because rows that are 8 apart have no room for a road at its true
    // width.
    roadSample->width = L(3);
    roadSample->penColor = roadGrey;
    roadSample->penWidth = 2;
    roadSample->brushStyle = 0;
    roadSample->brushColor = roadFill;
    legendRow(1, std::move(roadSample), QStringLiteral("施工道路"));
    auto sweepSample = std::make_unique<CLine>(P(72, 32), P(80, 32));
    sweepSample->penColor = kRedPen;
    // The same pen style as the crane's sweep circle, which this row explains.
    sweepSample->penStyle = 1;
    legendRow(2, std::move(sweepSample), QStringLiteral("塔吊回转范围"));
    const auto serviceSample = [&](double y, const QString& letter, platform::TColor colour) {
        auto line = std::make_unique<CZBreakLine>(Points({{72, y}, {80, y}}));
        line->SetText(letter);
        // The plan uses 18, which is longer than the whole sample; 8 is the sample's length.
        line->labelSpacing = 8.0;
        line->label.font->SetSize(12);
        line->label.font->color = colour;
        line->penColor = colour;
        return line;
    };
    // The height has to agree with the row number: y is 48 - 8 * row, so row 3 is at 24 and row 4
    // at 16.
    legendRow(3, serviceSample(24, QStringLiteral("J"), water), QStringLiteral("临时给水管"));
    legendRow(4, serviceSample(16, QStringLiteral("D"), power), QStringLiteral("临时电缆"));
    // The notes are broken into lines by hand to suit the box. The radius of 30 m and the road
    // width of 5 m are plain text and do not follow the geometry.
    AddText(d, L(72), L(-60), L(64), L(56),
            {QStringLiteral("说明："), QStringLiteral("1. 尺寸以毫米计，标高以米计。"),
             QStringLiteral("2. 塔吊回转半径30米，"), QStringLiteral("   回转范围内设安全警戒。"),
             QStringLiteral("3. 施工道路宽5米，混凝土"), QStringLiteral("   硬化，大门处设洗车台。"),
             QStringLiteral("4. J 临时给水管，D 临时"), QStringLiteral("   电缆，沿围墙内侧敷设。")},
            12, label, 0);

    // Labels.
    AddText(d, L(-74), L(22), L(19.5), L(8), {QStringLiteral("1号楼")}, 16, wallBlue, 0, 1);
    // The box runs from the left wall at x -3 to the inner wall at 24, so the name sits in the
    // larger room. The name of building 1 is placed the same way, between -74 and -54.5.
    AddText(d, L(-3), L(10), L(27), L(8), {QStringLiteral("2号楼")}, 16, wallBlue, 0, 1);
    AddText(d, L(-16), L(15), L(14), L(5), {QStringLiteral("塔吊")}, 12, kRedPen, 0);
    // The box is 5 high from y -32.6, so it lies about the road's axis at y -30.
    AddText(d, L(-78), L(-32.6), L(24), L(5), {QStringLiteral("施工道路")}, 12, label, 0, 1);
    AddText(d, L(-90), L(-22.5), L(20), L(5), {QStringLiteral("施工大门")}, 11, label, 0);
    AddText(d, L(-30), L(-52), L(36), L(5), {QStringLiteral("钢筋加工棚")}, 12, wallBlue, 0, 1);
    AddText(d, L(17), L(-52), L(36), L(5), {QStringLiteral("库房")}, 12, wallBlue, 0, 1);
    AddText(d, L(3), L(-14), L(25), L(5), {QStringLiteral("材料堆场")}, 12, wallBlue, 0, 1);
    // The corners enclose a strip 3.5 wide about the city road's axis at x -108, between y 17 and
    // 42.
    auto city = std::make_unique<CRText>(P(-106.3, 42), P(-109.8, 17), P(-109.8, 42), P(-106.3, 17),
                                         QStringLiteral("市 政 道 路"), Font(12, label));
    d.AddEntity(std::move(city));

    // Must come before SaveAs, which writes the drawing as it stands. The scale shown here is text
    // and does not follow drawingScale.
    FillTitleBlock(d, QStringLiteral("施工平面布置图"), QStringLiteral("1:500"), QStringLiteral("示-01"));
    return d.SaveAs(path);
}

// ---------------------------------------------------------------------------
// The flowchart: paper millimetres at 1:1.

CFlowChart* AddBox(Tpmtgra& d, double cx, double cy, double w, double h, int kind, const QString& text)
{
    // Turns centre and size into corners: centre (-60, 9) with 44 by 20 gives (-82, 19) and (-38,
    // -1).
    auto box = std::make_unique<CFlowChart>(CRectangle(TPosition2D(cx - w / 2, cy + h / 2), TPosition2D(cx + w / 2, cy - h / 2)),
                                            kind, QStringList{text}, Font(11, platform::kBlack));
    // Indexed by kind, so kind must be 0 to 4 and a new kind needs a colour here. As used below, 0
    // is a work step, 1 a submitted document, 2 a decision, 3 the start or end and 4 a milestone.
    static const platform::TColor fills[] = {Bgr(225, 236, 250), Bgr(250, 240, 215), Bgr(255, 228, 220),
                                             Bgr(222, 242, 222), Bgr(236, 228, 248)};
    return Add(d, std::move(box), Bgr(40, 60, 120), 1, 0, fills[kind]);
}

// A connector from one box side to another through the given bends.
void Connect(Tpmtgra& d, const CFlowChart& from, int fromSide, std::vector<TPosition2D> bends, const CFlowChart& to,
             int toSide)
{
    // The ends come from the boxes and follow them when they move, but the bends are fixed points
    // that have to be moved by hand.
    std::vector<TPosition2D> route{from.SideMidPoint(fromSide)};
    route.insert(route.end(), bends.begin(), bends.end());
    route.push_back(to.SideMidPoint(toSide));
    Add(d, std::make_unique<CFlowLine>(std::move(route)), Bgr(40, 40, 40), 1);
}

// Places the boxes first and keeps their pointers, because each connector reads side points from
// two of them. The drawing scale is not set here, and positions are paper millimetres without P or
// L.
bool WriteFlowchart(const QString& path)
{
    Tpmtgra d;
    d.layers = {Tgralayer{QStringLiteral("可编辑"), 0}};
    const platform::TColor ink = Bgr(40, 40, 40);

    // Approval on the left, execution on the right.
    CFlowChart* start = AddBox(d, -60, 76, 30, 10, 3, QStringLiteral("开始"));
    CFlowChart* submit = AddBox(d, -60, 56, 52, 12, 1, QStringLiteral("提交施工组织设计"));
    CFlowChart* review = AddBox(d, -60, 34, 46, 12, 0, QStringLiteral("技术负责人审核"));
    CFlowChart* passed = AddBox(d, -60, 9, 44, 20, 2, QStringLiteral("审核通过？"));
    // On the same height as the decision, y 9, so the link between them is a straight line from x
    // -38 to -23.
    CFlowChart* revise = AddBox(d, -5, 9, 36, 12, 0, QStringLiteral("修改施工方案"));
    CFlowChart* approve = AddBox(d, -60, -17, 46, 12, 0, QStringLiteral("监理单位审批"));
    CFlowChart* permit = AddBox(d, -60, -40, 46, 12, 4, QStringLiteral("签发开工令"));

    CFlowChart* briefing = AddBox(d, 70, 56, 46, 12, 0, QStringLiteral("技术交底"));
    CFlowChart* works = AddBox(d, 70, 34, 46, 12, 0, QStringLiteral("分部分项施工"));
    CFlowChart* accepted = AddBox(d, 70, 9, 48, 20, 2, QStringLiteral("质量验收合格？"));
    CFlowChart* rework = AddBox(d, 120, 9, 24, 12, 0, QStringLiteral("整改"));
    CFlowChart* handover = AddBox(d, 70, -17, 46, 12, 4, QStringLiteral("竣工验收"));
    CFlowChart* end = AddBox(d, 70, -40, 30, 10, 3, QStringLiteral("结束"));

    Connect(d, *start, FlowSideBottom, {}, *submit, FlowSideTop);
    Connect(d, *submit, FlowSideBottom, {}, *review, FlowSideTop);
    Connect(d, *review, FlowSideBottom, {}, *passed, FlowSideTop);
    Connect(d, *passed, FlowSideRight, {}, *revise, FlowSideLeft);
    // The loop back for a rejected plan: the bend has the x of the revise box and the y of the
    // review box, which makes the path go straight up and then straight left.
    Connect(d, *revise, FlowSideTop, {TPosition2D(-5, 34)}, *review, FlowSideRight);
    Connect(d, *passed, FlowSideBottom, {}, *approve, FlowSideTop);
    Connect(d, *approve, FlowSideBottom, {}, *permit, FlowSideTop);
    // Crosses to the second column through the gap at x 25, between the revise box ending at 13
    // and the accepted box starting at 46, and rises from y -40 to 56.
    Connect(d, *permit, FlowSideRight, {TPosition2D(25, -40), TPosition2D(25, 56)}, *briefing, FlowSideLeft);
    Connect(d, *briefing, FlowSideBottom, {}, *works, FlowSideTop);
    Connect(d, *works, FlowSideBottom, {}, *accepted, FlowSideTop);
    Connect(d, *accepted, FlowSideRight, {}, *rework, FlowSideLeft);
    // The same loop as in the approval column, with the bend above the rework box and level with
    // the works box.
    Connect(d, *rework, FlowSideTop, {TPosition2D(120, 34)}, *works, FlowSideRight);
    Connect(d, *accepted, FlowSideBottom, {}, *handover, FlowSideTop);
    Connect(d, *handover, FlowSideBottom, {}, *end, FlowSideTop);

    // Sits just right of the diamond's corner at x -38 and 2 above the connector at y 9, so the
    // text does not touch the line.
    AddText(d, -36, 11, 8, 5, {QStringLiteral("否")}, 12, ink, 0);
    AddText(d, -58, -6, 8, 5, {QStringLiteral("是")}, 12, ink, 0);
    AddText(d, 96, 11, 8, 5, {QStringLiteral("否")}, 12, ink, 0);
    AddText(d, 72, -6, 8, 5, {QStringLiteral("是")}, 12, ink, 0);

    // The two phases, joined by a wide arrow; a second one leads on to use.
    AddText(d, -100, 86, 80, 7, {QStringLiteral("审批阶段")}, 14, Bgr(40, 60, 120), 0, 1);
    // Each heading is 80 wide and centred over its column, here at x 70 and in the line above at
    // -60.
    AddText(d, 30, 86, 80, 7, {QStringLiteral("施工阶段")}, 14, Bgr(40, 60, 120), 0, 1);
    // y 89.5 is the middle of the headings, which run from 86 to 93.
    auto phase = std::make_unique<CArrowDBLine>(std::vector<TPosition2D>{TPosition2D(-15.0, 89.5), TPosition2D(25.0, 89.5)});
    phase->width = 4.0;
    phase->headLength = 7.0;
    phase->headAngle = 60.0;
    Add(d, std::move(phase), Bgr(40, 60, 120), 1, 0, Bgr(200, 215, 245));
    // Starts at x 85, the right edge of the end box (70 plus half of 30), at that box's height.
    auto handoverArrow = std::make_unique<CArrowDBLine>(std::vector<TPosition2D>{TPosition2D(85, -40), TPosition2D(115, -40)});
    handoverArrow->width = 4.0;
    handoverArrow->headLength = 7.0;
    handoverArrow->headAngle = 60.0;
    Add(d, std::move(handoverArrow), Bgr(40, 120, 60), 1, 0, Bgr(205, 240, 205));
    AddText(d, 84, -53, 34, 6, {QStringLiteral("交付使用")}, 12, Bgr(40, 120, 60), 0, 1);
    AddText(d, -110, -85, 150, 24,
            {QStringLiteral("图形说明：椭圆为开始与结束，平行四边形为提交的资料，"),
             QStringLiteral("矩形为工作步骤，菱形为判断，圆角矩形为关键节点。")},
            11, ink, 0);

    FillTitleBlock(d, QStringLiteral("施工审批流程图"), QStringLiteral("1:1"), QStringLiteral("示-02"));
    return d.SaveAs(path);
}

// ---------------------------------------------------------------------------

bool WriteCurves(const QString& path)
{
    Tpmtgra d;
    d.layers = {Tgralayer{QStringLiteral("可编辑"), 0}};
    const platform::TColor blue = Bgr(30, 60, 150);
    // The third point lies on the arc between the two ends: these three give a half circle of
    // radius 30 about (-90, 20).
    Add(d, std::make_unique<CArc>(TPosition2D(-120, 20), TPosition2D(-60, 20), TPosition2D(-90, 50)), blue, 2);
    Add(d, std::make_unique<CBezierLine>(std::vector<TPosition2D>{{-40, 0}, {-20, 60}, {20, -40}, {40, 30}}), kRedPen, 2);
    auto spline = std::make_unique<CCurveline>(std::vector<TPosition2D>{{60, 0}, {80, 50}, {110, 20}, {120, 60}});
    Add(d, std::move(spline), Bgr(0, 128, 0), 2);
    // Given by two opposite corners of its box, so it is 60 wide and 50 high.
    Add(d, std::make_unique<CEllipse>(TPosition2D(-120, -20), TPosition2D(-60, -70)), blue, 1, 0, Bgr(255, 220, 120));
    // Ellipse, circle and polygon each take a different brush style (0, 2 + 3 and 2 + 1), so the
    // sheet shows three kinds of fill.
    Add(d, std::make_unique<CCircle>(TPosition2D(-10, -45), 25.0), blue, 1, 2 + 3, Bgr(60, 120, 200));
    Add(d, std::make_unique<CPolygon>(std::vector<TPosition2D>{{40, -15}, {110, -25}, {90, -64}, {50, -58}}), blue, 1, 2 + 1,
        Bgr(200, 80, 80));
    AddText(d, -120, 70, 120, 10, {QStringLiteral("曲线与填充")}, 30, blue, 0);
    FillTitleBlock(d, QStringLiteral("曲线与填充"), QStringLiteral("1:1"), QStringLiteral("示-03"));
    return d.SaveAs(path);
}

}  // namespace

// Exits with 0 when the three files are written, 1 when a save fails and 2 when the arguments are
// wrong.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    // The list includes the program's own name, so a size of 2 means exactly one argument.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: make-samples FOLDER\n";
        return 2;
    }
    // Creates missing parent folders too, and an existing folder is no error.
    QDir().mkpath(args[1]);
    // The chain stops at the first failure; files saved before it stay in the folder.
    const bool ok = WriteSitePlan(args[1] + QStringLiteral("/施工平面图示例.pmt")) &&
                    WriteFlowchart(args[1] + QStringLiteral("/流程图示例.pmt")) &&
                    WriteCurves(args[1] + QStringLiteral("/曲线与填充示例.pmt"));
    return ok ? 0 : 1;
}
