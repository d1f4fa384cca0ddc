/*
 * Builds the three symbols as named groups of simple shapes with their own pens and fills. Each
 * Make function gets an empty group from Block and adds members in symbol units. Points are mapped
 * through `at` and radii are multiplied by its unit, so one origin and unit place and size the
 * whole symbol. The caller owns the returned group.
 */
#include "app/samples/site_symbols.h"

#include <QStringList>

#include <cmath>

#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"

namespace samples {

namespace {

template <typename T>
T* Add(CZuhe& group, std::unique_ptr<T> entity, platform::TColor pen, int width = 1, int brushStyle = kBrushStyleClear,
       platform::TColor brush = platform::kBlack)
{
    T* raw = entity.get();
    entity->penColor = pen;
    entity->penWidth = width;
    entity->brushStyle = brushStyle;
    entity->brushColor = brush;
    // The group takes ownership, and members keep the order in which they are added.
    group.members.push_back(std::move(entity));
    return raw;
}

void AddLine(CZuhe& group, const TSymbolPlace& at, double x1, double y1, double x2, double y2, platform::TColor pen,
             int width = 1)
{
    // Maps both ends here, so callers pass plain symbol units; mapping them beforehand would apply
    // the origin twice.
    Add(group, std::make_unique<CLine>(at(x1, y1), at(x2, y2)), pen, width);
}

std::unique_ptr<CZuhe> Block(const QString& name)
{
    auto group = std::make_unique<CZuhe>();
    group->SetName(name);
    return group;
}

}  // namespace

std::unique_ptr<CZuhe> MakeTree(const TSymbolPlace& at)
{
    const platform::TColor green = Bgr(40, 140, 60);
    auto tree = Block(QStringLiteral("乔木"));
    Add(*tree, std::make_unique<CCircle>(at(0, 0), 10.0 * at.unit), green, 1, 0, Bgr(200, 235, 200));
    Add(*tree, std::make_unique<CCircle>(at(0, 0), 1.5 * at.unit), Bgr(110, 70, 30), 1, 0, Bgr(110, 70, 30));
    for (int i = 0; i < 6; ++i) {
        // Six branches 60 degrees apart, from the trunk's edge at 1.5 out to 8, inside the crown's
        // radius of 10.
        const double a = i * 3.14159265358979323846 / 3.0;
        AddLine(*tree, at, 1.5 * std::cos(a), 1.5 * std::sin(a), 8.0 * std::cos(a), 8.0 * std::sin(a), green);
    }
    return tree;
}

std::unique_ptr<CZuhe> MakeGate(const TSymbolPlace& at)
{
    const platform::TColor steel = Bgr(60, 60, 120);
    auto gate = Block(QStringLiteral("施工大门"));
    Add(*gate, std::make_unique<CRectangle>(at(-14.0, 1.5), at(-11.0, -1.5)), steel, 1, 0, steel);
    Add(*gate, std::make_unique<CRectangle>(at(11.0, 1.5), at(14.0, -1.5)), steel, 1, 0, steel);
    // A leaf 11 long, hinged at the post's inner edge and open at 45 degrees, with its tip at
    // about (-3.2, 7.8).
    AddLine(*gate, at, -11, 0, -11 + 11 * 0.7071, 11 * 0.7071, steel, 2);
    AddLine(*gate, at, 11, 0, 11 - 11 * 0.7071, 11 * 0.7071, steel, 2);
    // The leaf's swing from its open tip to the closed position at (0, 0). The third point is
    // halfway, at 22.5 degrees on the same radius of 11.
    Add(*gate, std::make_unique<CArc>(at(-11 + 11 * 0.7071, 11 * 0.7071), at(0.0, 0.0), at(-11 + 11 * 0.9239, 11 * 0.3827)),
        steel);
    Add(*gate, std::make_unique<CArc>(at(0.0, 0.0), at(11 - 11 * 0.7071, 11 * 0.7071), at(11 - 11 * 0.9239, 11 * 0.3827)),
        steel);
    AddLine(*gate, at, -20, 0, -14, 0, steel, 2);
    AddLine(*gate, at, 14, 0, 20, 0, steel, 2);
    return gate;
}

std::unique_ptr<CZuhe> MakeOffice(const TSymbolPlace& at)
{
    const platform::TColor blue = Bgr(40, 60, 160);
    auto office = Block(QStringLiteral("办公室"));
    Add(*office, std::make_unique<CRectangle>(at(-18, 8), at(18, -8)), blue, 2, 0, Bgr(230, 236, 250));
    // A white stroke, wider than the wall's, that clears the door opening; it has to follow the
    // rectangle it covers.
    AddLine(*office, at, -3, -8, 3, -8, platform::kWhite, 3);
    // A quarter circle of radius 6 about the hinge at (-3, -8), with the third point at 45
    // degrees.
    Add(*office, std::make_unique<CArc>(at(3, -8), at(-3, -2), at(-3 + 6 * 0.7071, -8 + 6 * 0.7071)), blue);
    AddLine(*office, at, -3, -8, -3, -2, blue);
    for (double x : {-14.0, 9.0})
        Add(*office, std::make_unique<CRectangle>(at(x, 8.8), at(x + 5, 7.2)), blue, 1, 0, platform::kWhite);
    // The name is a size on the site (its em 1.25 m at the default unit),
    // as the building is, so it keeps its proportion to the building at any
    // drawing scale; a paper size suits one scale only.
    platform::FontValue font;
    // Converts millimetres to points: 5 units of 250 are 1250 mm, which gives 3543 points.
    font.SetSize(int(std::lround(5.0 * at.unit * 72.0 / 25.4)));
    font.color = blue;
    auto name =
        std::make_unique<CMText>(CRectangle(at(-10, 6), at(10, -1)), QStringList{QStringLiteral("办公室")}, font);
    name->scaleWithDrawing = true;
    name->SetAlignment(1);
    office->members.push_back(std::move(name));
    return office;
}

}  // namespace samples
