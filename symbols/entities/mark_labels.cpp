#include "symbols/entities/mark_labels.h"

#include <cmath>

#include "entity/entity.h"
#include "entity/slanted_text.h"
#include "geometry/box.h"
#include "support/canvas_text.h"
#include "support/text_metrics.h"

namespace {
// The cell a font height of 0 falls back to.
constexpr double kDefaultFontCellPixels = 16.0;
}  // namespace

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
    // The text's own query box less its rectangle's corners: placing a
    // label moves only its origin and end corner, and the two others, still
    // where the stored label had them (often the origin of the drawing),
    // would stretch the box over everything in between and defeat the index.
    const TQueryExtent q = QueryExtentOfExtent(placed);
    if (!q.bounded)
        return;
    const double grow = ((q.box.maxX - q.box.minX) + (q.box.maxY - q.box.minY)) / 8;
    TBox2D text{q.box.minX - grow, q.box.minY - grow, q.box.maxX + grow, q.box.maxY + grow};
    BoxGrow(text, placed.p1);
    BoxGrow(text, placed.p4);
    if (std::isfinite(text.minX) && std::isfinite(text.minY) && std::isfinite(text.maxX) && std::isfinite(text.maxY))
        BoxUnion(box, text);
}

double LabelInkReachPixels(const CRText& label, const QString& text)
{
    const platform::FontValue* font = label.GetFont();
    if (!font || text.isEmpty())
        return 0.0;
    const platform::Font cell = support::CreateRotatedFont(*font, kDefaultFontCellPixels, 0.0);
    const QSize extent = support::MeasureTextExtent(support::ScreenMeasuringCanvas(), cell, text);
    // A quarter more for another canvas's measuring, and the text may turn
    // any way about its origin.
    return std::hypot(double(extent.width()), double(extent.height())) * 1.25 + 2.0;
}

double LabelTrueSizeBelow(const CRText& label, const QString& text, double drawingScale)
{
    if (text.isEmpty() || !label.GetFont())
        return 0.0;
    const TDrawMode mode = LabelMeasureMode(drawingScale);
    // The cell height in drawing units; a view of pixel size p draws it
    // with a cell of height / p device pixels.
    const double height = label.ViewTextHeight(mode, text) * mode.scale;
    const double below = height / kLabelTrueSizePixels;
    return std::isfinite(below) && below > 0.0 ? below : 0.0;
}

void AddLabelInkReach(TQueryExtent& q, const CRText& label, const QString& text, double drawingScale)
{
    // Nearer views still realise glyphs a few pixels off their measure.
    q.pixels += kLabelNearSlackPixels;
    if (q.nearBelow > 0.0)
        q.nearPixels += kLabelNearSlackPixels;
    q.AddFarPixels(LabelInkReachPixels(label, text), LabelTrueSizeBelow(label, text, drawingScale));
}
