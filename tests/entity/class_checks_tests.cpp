/*
 * Runs the shared entity checks over the general entity classes and confirms that the factory can
 * make each registered code. Small helpers build sample entities with brushes, wide pens or
 * rotations that make the checks demanding. Each table row pairs such a recipe with a point known
 * to lie on its ink and with the XOR kinds that should restore the image. The macro at the end
 * turns the rows into tests, which call the recipe anew, so no test sees an entity changed by
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "class_checks.h"
#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/chord.h"
#include "entity/circle.h"
#include "entity/custom_brush.h"
#include "entity/ellipse.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/multiline_text.h"
#include "entity/picture.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/sector.h"
#include "entity/slanted_text.h"
#include "entity/spline.h"
#include "picture_fixtures.h"

namespace {

using classchecks::TEntitySample;
// For samples whose fill, text or picture the aqua kind paints without inverting: a second draw
// cannot take that back, so only the highlight kind is expected to restore the image.
constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;
using Points = std::vector<TPosition2D>;

// Every class of the general entity model is registered and made with its
// own code and caption; the symbol classes come later.
TEST(EntityRegistry, EveryGeneralClassIsMadeByItsCode)
{
    for (const int code : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 18, 20, 21, 23, 24}) {
        const std::unique_ptr<CEntity> made = CreateEntityByType(code);
        ASSERT_NE(made, nullptr) << code;
        EXPECT_EQ(made->GetTypeId(), code);
        // A new entity is named after its caption, so the name set by a class and the factory's
        // caption table have to be changed together.
        EXPECT_EQ(made->name, EntityCaption(code)) << code;
        EXPECT_TRUE(made->Clone()->IsEqual(*made)) << code;
    }
}

// Takes the concrete type by value and moves it to the heap. T must be the real class of the
// sample, since the round trip and clone checks compare dynamic types.
template <class T>
std::unique_ptr<CEntity> Own(T e)
{
    return std::make_unique<T>(std::move(e));
}

// Solid blue brush and a 3-pixel pen: the XOR kinds must still draw the
// outline only.
template <class T>
T Solid(T e, double turn = 0.0)
{
    // The turn is applied about the origin, so a sample that uses it must give its ink point
    // through Turned with the same angle, or the hit check will look in the wrong place.
    e.SetBrushColor(0x0000FF);
    e.SetBrushStyle(0);
    e.SetPenWidth(3);
    e.Rotate(TPosition2D(0.0, 0.0), turn);
    return e;
}

// Changes the pen and leaves the brush at its default. It serves the open line samples, which have
// nothing to fill and so are expected to restore under both XOR kinds.
template <class T>
T Wide(T e, int width, int style)
{
    e.SetPenWidth(width);
    e.SetPenStyle(style);
    return e;
}

// Counter-clockwise rotation about the origin by t radians: (40, 0) turned by PI / 7 gives about
// (36.04, 17.36), where the right end of the turned ellipse lies.
TPosition2D Turned(double x, double y, double t)
{
    return TPosition2D(x * std::cos(t) - y * std::sin(t), x * std::sin(t) + y * std::cos(t));
}

// Polar(20, 225) gives about (-14.14, -14.14), the far side of the circle from the quarter between
// (20, 0) and (0, 20).
TPosition2D Polar(double radius, double degrees)
{
    return Turned(radius, 0.0, degrees * PI / 180);
}

platform::FontValue Font(const QString& name)
{
    platform::FontValue f;
    f.name = name;
    f.SetSize(12);
    return f;
}

CCurveline Arch(bool closed)
{
    // The curve passes through its middle point, which lets both the open and the closed sample be
    // hit at (90, 90).
    CCurveline arch(Points{{0, 0}, {90, 90}, {180, 0}});
    arch.closed = closed;
    arch.SetPenColor(0xFF0000);
    arch.SetPenWidth(3);
    arch.SetBrushStyle(0);
    arch.SetBrushColor(0x0000FF);
    return arch;
}

std::unique_ptr<CEntity> LineOf(double x1, double y1, double x2, double y2)
{
    return std::make_unique<CLine>(TPosition2D(x1, y1), TPosition2D(x2, y2));
}

// A line, a solid square and a group holding a circle.
std::unique_ptr<CEntity> NestedGroup()
{
    // The sample's ink point is on this line: at x = 0 it has climbed 25 * 45 / 50 = 22.5 from
    // -25, which gives y = -2.5. Moving either end means working out that point again.
    std::vector<std::unique_ptr<CEntity>> parts;
    parts.push_back(LineOf(-25, -25, 25, 20));
    auto square = std::make_unique<CPolygon>(Points{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
    square->SetBrushStyle(0);
    square->SetBrushColor(0x0000FF);
    square->SetPenWidth(2);
    parts.push_back(std::move(square));
    std::vector<std::unique_ptr<CEntity>> inner;
    inner.push_back(std::make_unique<CCircle>(TPosition2D(15.0, -15.0), 5.0));
    parts.push_back(std::make_unique<CZuhe>(TOwnedEntitySpan(inner)));
    auto group = std::make_unique<CZuhe>(TOwnedEntitySpan(parts));
    group->SetBrushStyle(1);
    return group;
}

// A closed chain whose members are filled solid red with a pattern brush
// besides.
std::unique_ptr<CEntity> FilledChain()
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    pieces.push_back(std::make_unique<CBreakLine>(Points{{10, 10}, {50, 10}}));
    // Given backwards on purpose of the join: its second end, (50, 10), meets the end of the first
    // piece, so the chain has to connect pieces whose direction does not match.
    pieces.push_back(LineOf(50, 50, 50, 10));
    auto chain = std::make_unique<CAllEntity>(TOwnedEntitySpan(pieces));
    // Lives only until this function returns while the chain goes on, so the members must keep
    // their own copies of the pattern.
    TKvCusBrush brush;
    brush.pattern.push_back(LineOf(0, 0, 1, 1));
    for (const std::unique_ptr<CEntity>& m : chain->members) {
        m->SetBrushStyle(0);
        m->SetBrushColor(0xFF0000);
        m->SetCustomBrush(&brush);
    }
    chain->SetClosed(true);
    chain->SetBrushStyle(0);
    return chain;
}

CMText TurnedText()
{
    CMText t(CRectangle(TPosition2D(0.0, 60.0), TPosition2D(100.0, 0.0)),
             QStringList{QStringLiteral("AB"), QString(), QStringLiteral("CDE")}, Font(QStringLiteral("宋体")));
    t.SetAlignment(1);
    // Turns about the middle of the 100 x 60 box. The top middle (50, 60) is 30 above that point
    // and moves to (50 - 30 * sin 0.3, 30 + 30 * cos 0.3) = (41.13, 58.66), the ink point in the
    // table.
    t.Rotate(TPosition2D(50.0, 30.0), 0.3);
    return t;
}

CRText Label()
{
    CRText t(TPosition2D(20.0, 30.0), TPosition2D(60.0, 10.0), TPosition2D(20.0, 10.0), TPosition2D(60.0, 30.0),
             QStringLiteral("WWW"), Font(QStringLiteral("黑体")));
    t.SetEndCorner(TPosition2D(40.0, 50.0));
    return t;
}

// About 14.14, so (kM, kM) lies at 45 degrees on the circle of radius 20. As the third arc point
// it selects the short quarter, and negated it selects the long way round. The table below reads
// this value while it is being initialised, so the definition has to stay above it.
const double kM = 20 / std::sqrt(2.0);

// One line per class (and per variant worth drawing on its own).
const TEntitySample kGeneralClasses[] = {
    {"CLine", [] { return Own(Wide(CLine({2.0, 1.0}, {35.0, 15.0}), 5, 1)); }, {18.5, 8.0}},
    {"CRectangle", [] { return Own(Solid(CRectangle({-20.0, 20.0}, {20.0, -20.0}))); }, {20.0, 0.0}, false, kHighlightOnly},
    {"CCircle", [] { return Own(Solid(CCircle({0.0, 0.0}, 20.0))); }, {20.0, 0.0}, false, kHighlightOnly},
    {"CArc_clockwise", [] { return Own(Solid(CArc({20.0, 0.0}, {0.0, 20.0}, {-kM, -kM}))); }, {-kM, -kM}, false, kHighlightOnly},
    {"CArc_quarter", [] { return Own(Solid(CArc({20.0, 0.0}, {0.0, 20.0}, {kM, kM}))); }, {kM, kM}, false, kHighlightOnly},
    {"CArc_straight", [] { return Own(Solid(CArc({-20.0, -5.0}, {20.0, -5.0}, {0.0, -5.0}))); }, {-10.0, -5.0}, false, kHighlightOnly},
    {"CArc_beyond", [] { return Own(Solid(CArc({-20.0, 10.0}, {0.0, 10.0}, {20.0, 10.0}))); }, {-10.0, 10.0}, false, kHighlightOnly},
    {"CChord_quarter", [] { return Own(Solid(CChord({20.0, 0.0}, {0.0, 20.0}, {kM, kM}))); }, {10.0, 10.0}, false, kHighlightOnly},
    {"CChord_threeQuarters", [] { return Own(Solid(CChord({20.0, 0.0}, {0.0, 20.0}, {-kM, -kM}))); }, {10.0, 10.0}, false, kHighlightOnly},
    {"CChord_straight", [] { return Own(Solid(CChord({-20.0, 10.0}, {0.0, 10.0}, {20.0, 10.0}))); }, {-10.0, 10.0}, false, kHighlightOnly},
    {"CPie_quarter", [] { return Own(Solid(CPie({20.0, 0.0}, {0.0, 20.0}, {kM, kM}))); }, {10.0, 0.0}, false, kHighlightOnly},
    {"CPie_threeQuarters", [] { return Own(Solid(CPie({20.0, 0.0}, {0.0, 20.0}, Polar(20, 225)))); }, {0.0, 10.0}, false, kHighlightOnly},
    {"CPie_straight", [] { return Own(Solid(CPie({-20.0, 10.0}, {0.0, 10.0}, {-5.0, 10.0}))); }, {-10.0, 10.0}, false, kHighlightOnly},
    {"CEllipse", [] { return Own(Solid(CEllipse({-40.0, 20.0}, {40.0, -20.0}))); }, {40.0, 0.0}, false, kHighlightOnly},
    {"CEllipse_turned", [] { return Own(Solid(CEllipse({-40.0, 20.0}, {40.0, -20.0}), PI / 7)); }, Turned(40, 0, PI / 7), false, kHighlightOnly},
    {"CRoudRect", [] { return Own(Solid(CRoudRect({-40.0, 40.0}, {40.0, -40.0}, 48, 48))); }, {40.0, 0.0}, false, kHighlightOnly},
    {"CRoudRect_turned", [] { return Own(Solid(CRoudRect({-40.0, 40.0}, {40.0, -40.0}, 48, 48), PI / 7)); },
     Turned(40, 0, PI / 7), false, kHighlightOnly},
    {"CBreakLine", [] { return Own(Wide(CBreakLine(Points{{0, 0}, {10, 0}, {10, 10}, {20, 10}}), 3, 1)); }, {5.0, 0.0}},
    {"CPolygon", [] { return Own(Solid(CPolygon(Points{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}))); }, {20.0, 0.0}, false, kHighlightOnly},
    {"CBezierLine", [] { return Own(Solid(CBezierLine(Points{{-90, 0}, {-45, 45}, {0, 0}, {45, 45}}))); }, {-90.0, 0.0}, false, kHighlightOnly},
    {"CCurveline_open", [] { return Own(Arch(false)); }, {90.0, 90.0}, false, kHighlightOnly},
    {"CCurveline_closed", [] { return Own(Arch(true)); }, {90.0, 90.0}, false, kHighlightOnly},
    // The text is hit on its line boxes' edges: the middle of the first line's top.
    {"CMText", [] { return Own(TurnedText()); }, {41.13, 58.66}, true, kHighlightOnly},
    {"CRText", [] { return Own(Label()); }, {20.0, 30.0}, true, kHighlightOnly},
    {"CZuhe", [] { return NestedGroup(); }, {0.0, -2.5}},
    {"CAllEntity", [] { return FilledChain(); }, {30.0, 10.0}, false, kHighlightOnly},
    {"CGraphic",
     [] { return Own(CGraphic(TPosition2D(-40, 20), TPosition2D(40, -20), picture_fixtures::MetafilePicture())); },
     {0.0, 20.0}, false, classchecks::TXorRestore::None},
    {"CPicture",
     [] {
         // The box spans y from 20 down to -40, so the ink point (0, 20) is the middle of its top
         // edge.
         return Own(CPicture(TPosition2D(-40, 20), TPosition2D(40, -40),
                             picture_fixtures::RasterPicture(platform::PictureKind::Bmp), QStringLiteral(".bmp")));
     },
     {0.0, 20.0}, false, kHighlightOnly},
};

// Each row runs through six checks under its own name, so names must be unique and hold only
// letters, digits and underscores. A new class or variant needs just another row.
ENTITY_CLASS_CHECKS(GeneralEntity, kGeneralClasses);

}  // namespace
