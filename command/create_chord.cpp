/*
 * Gives the arc tool's press sequence its own maker, so that the tool's three points yield a
 * CChord.
 */
#include "command/create_chord.h"

#include "entity/chord.h"

namespace {

std::unique_ptr<CEntity> MakeChord(const CCreateArc& tool)
{
    return std::make_unique<CChord>(tool.startPoint, tool.endPoint, tool.arcPoint);
}

}  // namespace

CCreateChord::CCreateChord() = default;

CCreateChord::~CCreateChord() = default;

int CCreateChord::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    // Only the first press sets trackPoint here; later presses leave it as it stands.
    if (clickCount == 0)
        trackPoint = p;
    PressStep(view, drawing, &MakeChord);
    if (clickCount == 3)
        clickCount = 0;
    return 0;
}
