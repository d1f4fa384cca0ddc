// What the marks with a text label share: a draw context in which a label
// can be measured when no view is at hand (extents), and the drawing scale
// such an extent was last asked for.
#pragma once

#include <QString>

#include "geometry/box.h"
#include "geometry/draw_mode.h"

class CRText;
struct TQueryExtent;

// Scale 1 on the screen measuring canvas at the given drawing scale: a
// label placed with it stands where any view of that drawing scale puts it.
TDrawMode LabelMeasureMode(double drawingScale);

// The drawing scale noted for extents; a scale that is not a finite
// positive number is ignored.
struct TNotedDrawingScale {
    double value = 1.0;
    void Note(double drawingScale);
};

// Grows the box by the label's reach in the query sense: the text box of
// the placed copy, widened as a text's query extent is, since another
// canvas may measure the text a little larger.
void UniteLabelQueryBox(const CRText& placed, double drawingScale, TBox2D& box);

// How far, in device pixels, a label's ink may reach from its place in a
// view that shows it smaller than a font can be realised: a label under a
// pixel is not drawn, but one of a pixel or two keeps the smallest whole
// pixel size, a size in pixels that no box in drawing units holds.
double LabelInkReachPixels(const CRText& label, const QString& text);

// The pixel size (drawing units per device pixel) below which the label's
// cell is kLabelTrueSizePixels or more, realised near its measured size, so
// that its ink stays within a few pixels of the text box of the query
// extent. 0 when the label has no usable height.
inline constexpr double kLabelTrueSizePixels = 8.0;
double LabelTrueSizeBelow(const CRText& label, const QString& text, double drawingScale);

// The label's ink reach in pixels (LabelInkReachPixels) added to q for the
// views at or beyond LabelTrueSizeBelow; nearer views reach
// kLabelNearSlackPixels more than q did, for glyphs realised a little wider
// than measured (a face's bitmap sizes, hinting).
inline constexpr double kLabelNearSlackPixels = 6.0;
void AddLabelInkReach(TQueryExtent& q, const CRText& label, const QString& text, double drawingScale);
