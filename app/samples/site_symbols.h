// The site symbols of the starter library ("乔木", "施工大门", "办公室"),
// shared by the library writer and the sample site plan, so the plan's
// legend shows what the library holds. Each is built in its own units
// (about 40 across) mapped by `at`: a point (x, y) lands on
// origin + unit * (x, y). Pen widths are paper sizes and stay; the office's
// name is a size on the site, as the office is.
//
// A drawing unit is a millimetre on the site at any drawing scale: a paper
// millimetre holds drawingScale of them (500 at 1:500, one at 1:1). At the
// default unit the symbols have their size on a real site (a tree 5 m
// across, a gate 5.5 m wide between its posts,
// an office 9 m by 4 m), so a block placed at its
// own size sits right in a site plan, and one fitted into a box of a few
// centimetres on screen fills it at any scale: the fit's margin of 7 device
// pixels must be small beside the symbol, which a symbol of a few drawing
// units is not at 1:500.
#pragma once

#include <QString>

#include <memory>

#include "entity/group.h"
#include "geometry/position.h"
#include "platform/colour.h"

namespace samples {

// Drawing units (site millimetres) per unit of the symbols: a quarter metre.
constexpr double kSiteUnit = 250.0;

struct TSymbolPlace {
    TPosition2D origin{0.0, 0.0};
    double unit = kSiteUnit;

    TPosition2D operator()(double x, double y) const { return TPosition2D(origin.x + unit * x, origin.y + unit * y); }
};

constexpr platform::TColor Bgr(int r, int g, int b)
{
    return platform::TColor(r | (g << 8) | (b << 16));
}

// A tree in plan: crown, trunk and branches.
std::unique_ptr<CZuhe> MakeTree(const TSymbolPlace& at = {});
// A site gate: two posts and two leaves swinging inwards (towards +y).
std::unique_ptr<CZuhe> MakeGate(const TSymbolPlace& at = {});
// A site office: the building with a door, two windows and its name.
std::unique_ptr<CZuhe> MakeOffice(const TSymbolPlace& at = {});

}  // namespace samples
