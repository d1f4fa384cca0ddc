/*
 * Scales the selected entities in place about their common box centre, with factors asked from the
 * host.
 */
#include "command/zoom_out.h"

#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/entity.h"

CZoomOut::CZoomOut() = default;

CZoomOut::~CZoomOut() = default;

void CZoomOut::ScaleSelection(Tpmtgra* drawing, TDrawMode&)
{
    TToolHost* host = ToolHost();
    if (!drawing || !host)
        return;
    const TPosition2D centre = SelectionCentre(*drawing);
    double fx = 1.0;
    double fy = 1.0;
    if (!host->AskScale(fx, fy))
        return;
    // A zero factor would flatten the selection onto a line or point, which no later scaling could
    // undo.
    if (fx == 0.0 || fy == 0.0)
        return;
    // Factors of 1 would still round every point through the centre.
    if (fx == 1.0 && fy == 1.0)
        return;
    const TEntityList selection = drawing->GetSelection();
    for (CEntity* e : selection)
        e->Scale(centre, fx, fy);
}
