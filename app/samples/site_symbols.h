// The site symbols of the starter library ("乔木", "施工大门", "办公室"),
// shared by the library writer and the sample site plan, so the plan's
// legend shows what the library holds. Each is built in its library units
// (about 40 across) mapped by `at`: a point (x, y) lands on
// origin + unit * (x, y). Pen widths and text sizes are paper sizes and stay.
#pragma once

#include <QString>

#include <memory>

#include "entity/group.h"
#include "geometry/position.h"
#include "platform/colour.h"

namespace samples {

struct TSymbolPlace {
    TPosition2D origin{0.0, 0.0};
    double unit = 1.0;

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
