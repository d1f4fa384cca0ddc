#include "symbols/entities/mark_labels.h"

#include <cmath>

#include "entity/slanted_text.h"
#include "geometry/box.h"
#include "support/canvas_text.h"

TDrawMode LabelMeasureMode(double drawingScale)
{
    TDrawMode mode;
    mode.drawingScale = drawingScale;
    mode.SetCanvas(&support::ScreenMeasuringCanvas());
    return mode;
}

void TNotedDrawingScale::Note(double drawingScale)
{
    if (std::isfinite(drawingScale) && drawingScale > 0.0)
        value = drawingScale;
}

void UniteLabelQueryBox(const CRText& placed, double drawingScale, TBox2D& box)
{
    placed.NoteExtentDrawingScale(drawingScale);
    const TQueryExtent q = placed.GetQueryExtent();
    if (q.bounded)
        BoxUnion(box, q.box);
}
