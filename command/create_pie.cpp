#include "command/create_pie.h"

#include "entity/sector.h"

namespace {

std::unique_ptr<CEntity> MakePie(const CCreateArc& tool)
{
    return std::make_unique<CPie>(tool.startPoint, tool.endPoint, tool.arcPoint);
}

}  // namespace

CCreatePie::CCreatePie() = default;

CCreatePie::~CCreatePie() = default;

int CCreatePie::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    // The snap here only sets the cursor; the click lands on the track point.
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    TakePressIfNoMove(view, drawing, point);
    PressStep(view, drawing, &MakePie);
    return 0;
}
