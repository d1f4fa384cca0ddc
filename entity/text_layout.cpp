// Measurement, layout and drawing of the multi-line text. Every measurement
// goes through the shared text-metrics cache, so the repeated layouts of
// draws, hit tests and extents cost lookups.
#include <algorithm>
#include <cmath>

#include "entity/multiline_text.h"
#include "geometry/plane_routines.h"
#include "platform/canvas.h"
#include "support/canvas_text.h"
#include "support/text_metrics.h"
#include "support/utilities.h"

namespace {

// The entity font as the canvas realises it. A font size is in points: on a
// canvas whose resolution is not the screen's (a printer, a high-resolution
// image) the height is taken again from the size, so that the text keeps its
// size on paper.
platform::Font CanvasFont(const platform::FontValue& value, const platform::Canvas& canvas)
{
    platform::Font f = value.ToCanvasFont();
    const int dpi = canvas.LogPixelsY();
    if (dpi > 0 && dpi != platform::FontValue::kPixelsPerInch)
        f.height = -static_cast<int>(std::lround(double(value.Size()) * dpi / 72.0));
    return f;
}

// How far under a whole pixel a computed text height may come out and
// still be that pixel: millimetres there and back lose a bit or two.
constexpr double kPixelTolerance = 1e-9;

// How a text measured in a font is drawn at a cell height of h pixels.
struct TDrawnText {
    int em = 1;            // logical units
    double baseline = 0.0;  // below the top of the cell
};

// The em it was measured at, scaled as its cell is to h, toward zero and at
// least a pixel, with the baseline where the measured one falls at that
// scale. A cell height alone would not do: a face's hinted cells are the
// same for neighbouring ems (9, 10 and 11 pixels of one face all have an
// 11-pixel cell), so the canvas would realise another em than the one the
// line box was measured with; nor are hinted cells in proportion to their
// ems, so the drawn font's own ascent could set the glyphs below the box.
TDrawnText DrawnText(const platform::Font& measured, const support::TextLineMeasure& line, double h)
{
    TDrawnText drawn;
    const int cell = line.extent.height();
    const double em = measured.height < 0 ? -double(measured.height) : line.em;
    if (!(cell > 0) || !(em > 0))
        return drawn;
    const double k = h / cell;
    drawn.em = std::max(1, TruncateToDevice(std::floor(em * k * (1.0 + kPixelTolerance))));
    drawn.baseline = line.ascent * k;
    return drawn;
}

// Pixels of a view height; a text that comes out a rounding error under a
// pixel is that pixel.
double DrawnCellPixels(const TDrawMode& mode, double viewHeight)
{
    return std::abs(mode.MmToPixels(viewHeight));
}

// One line measured in `measured` drawn with its cell's top-left corner at
// the point, its cell viewHeight high. A height that truncates to 0 would
// make the canvas take its default cell: a text smaller than a pixel is not
// drawn at all.
void DrawMeasuredLine(const TDrawMode& mode, platform::Canvas& canvas, const QString& text, const TPosition2D& point,
                      double angle, double viewHeight, const platform::Font& measured,
                      const support::TextLineMeasure& line)
{
    const double h = DrawnCellPixels(mode, viewHeight);
    if (!(h >= 1.0 - kPixelTolerance))
        return;
    const TDrawnText drawn = DrawnText(measured, line, h);
    platform::Font rotated = support::CreateRotatedFont(measured, -drawn.em, angle * 180.0 / PI * 10.0);
    // Erasing writes the text in white, whatever its own colour.
    if (mode.drawKind == DrawErase)
        rotated.color = platform::kWhite;
    // The baseline lies below the cell's top across the writing direction
    // (device y runs down).
    const TPosition2D top = mode.DocToDevice(point);
    const QPoint base(TruncateToDevice(top.x + drawn.baseline * std::sin(angle)),
                      TruncateToDevice(top.y + drawn.baseline * std::cos(angle)));

    const platform::Font savedFont = canvas.GetFont();
    const int savedAlign = canvas.TextAlignment();
    canvas.SetFont(rotated);
    canvas.SetTextAlign(platform::TextAlign::Left | platform::TextAlign::Baseline);
    const platform::BackgroundMode savedBk = canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.TextOut(base.x(), base.y(), text);
    canvas.SetBkMode(savedBk);
    canvas.SetTextAlign(savedAlign);
    canvas.SetFont(savedFont);
}

// A line of nothing but blanks and control characters has no box.
bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

TPosition2D Direction(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace

double CMText::ViewDivisor(const TDrawMode& mode) const
{
    if (scaleWithDrawing)
        return mode.scale;
    return mode.drawingScale != 0.0 ? mode.scale / mode.drawingScale : 0.0;
}

void CMText::NoteDrawingScale(const TDrawMode& mode) const
{
    NoteExtentDrawingScale(mode.drawingScale);
}

void CMText::NoteExtentDrawingScale(double drawingScale) const
{
    if (std::isfinite(drawingScale) && drawingScale > 0.0)
        extentDrawingScale_ = drawingScale;
}

double CMText::MeasureTextWidth(const TDrawMode& mode, const QString& text) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return 0.0;
    return mode.PixelsToMm(support::MeasureTextExtent(*canvas, CanvasFont(*font, *canvas), text).width());
}

double CMText::MeasureTextHeight(const TDrawMode& mode, const QString& text) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return 0.0;
    return mode.PixelsToMm(support::MeasureTextExtent(*canvas, CanvasFont(*font, *canvas), text).height());
}

double CMText::ViewTextWidth(const TDrawMode& mode, const QString& text) const
{
    const double d = ViewDivisor(mode);
    return d != 0.0 && std::isfinite(d) ? MeasureTextWidth(mode, text) / d : 0.0;
}

double CMText::ViewTextHeight(const TDrawMode& mode, const QString& text) const
{
    const double d = ViewDivisor(mode);
    return d != 0.0 && std::isfinite(d) ? MeasureTextHeight(mode, text) / d : 0.0;
}

double CMText::TotalLineHeight(const TDrawMode& mode) const
{
    double total = 0.0;
    for (const QString& line : lines)
        total += MeasureTextHeight(mode, line);
    return total;
}

TPosition2D CMText::AlignedLineOrigin(double w) const
{
    const double width = p1.DistanceTo(p4);
    const double t = LineAngle(p1, p4);
    switch (GetAlignment()) {
    case 1:
        return PolarPoint(p1, (width - w) * 0.5, t);
    case 2:
        return PolarPoint(p1, width - w, t);
    default:
        return p1;
    }
}

QStringList CMText::LaidOutTexts() const
{
    if (singleLine)
        return {support::JoinLines(lines)};
    return lines;
}

template <class Visit>
void CMText::ForEachLine(const TDrawMode& mode, Visit&& visit) const
{
    const qsizetype count = singleLine ? 1 : lines.size();
    if (count == 0)
        return;
    // Joined once: a single line is laid out from it, and every line height
    // is measured on it.
    const QString joined = lines.size() == 1 ? lines.front() : support::JoinLines(lines);

    const double s = mode.scale;
    const double aW = LineAngle(p1, p4);
    const double aA = LineAngle(p1, p3);
    const double lh = ViewTextHeight(mode, joined) * s;

    // Lines are placed in the box's own frame: along the writing direction
    // by the alignment, along the advance direction by the line slot, so a
    // turned box carries its lines with it.
    double top = 0.0;
    if (verticalMode == 1) {
        const double d = ViewDivisor(mode);
        const double block = d != 0.0 && std::isfinite(d) ? TotalLineHeight(mode) / d * s : 0.0;
        const TPosition2D toCentre = Centre() - p1;
        const TPosition2D advance = Direction(aA);
        top = toCentre.x * advance.x + toCentre.y * advance.y - block * 0.5;
    }

    for (qsizetype i = 0; i < count; ++i) {
        const QString& text = singleLine ? joined : lines[i];
        TTextLineBox box;
        if (IsBlank(text)) {
            box.blank = true;
        } else {
            const double w = ViewTextWidth(mode, text) * s;
            const TPosition2D a = PolarPoint(AlignedLineOrigin(w), top + double(i) * lh, aA);
            box.p1 = a;
            box.p3 = PolarPoint(a, lh, aA);
            box.p4 = PolarPoint(a, w, aW);
            box.p2 = PolarPoint(box.p3, w, aW);
        }
        if (visit(text, box))
            return;
    }
}

void CMText::LayoutLines(TTextLineBoxes& out, const TDrawMode& mode) const
{
    ForEachLine(mode, [&](const QString&, const TTextLineBox& box) {
        out.push_back(box);
        return false;
    });
}

TDrawMode CMText::ScreenMode() const
{
    TDrawMode mode;
    mode.drawingScale = extentDrawingScale_;
    mode.SetCanvas(&support::ScreenMeasuringCanvas());
    return mode;
}

void CMText::LayoutOnScreen(TTextLineBoxes& out) const
{
    LayoutLines(out, ScreenMode());
}

void CMText::DrawTextLine(const TDrawMode& mode, const QString& text, const TPosition2D& point, double angle) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (text.isEmpty() || !canvas)
        return;
    // Measured once for its view height and its drawing, as ViewTextHeight
    // would.
    const platform::Font measured = CanvasFont(*font, *canvas);
    const support::TextLineMeasure line = support::MeasureTextLine(*canvas, measured, text);
    const double d = ViewDivisor(mode);
    const double viewHeight = d != 0.0 && std::isfinite(d) ? mode.PixelsToMm(line.extent.height()) / d : 0.0;
    DrawMeasuredLine(mode, *canvas, text, point, angle, viewHeight, measured, line);
}

void CMText::DrawTextLine(const TDrawMode& mode, const QString& text, const TPosition2D& point, double angle,
                          double viewHeight) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (text.isEmpty() || !canvas || !(DrawnCellPixels(mode, viewHeight) >= 1.0 - kPixelTolerance))
        return;
    const platform::Font measured = CanvasFont(*font, *canvas);
    DrawMeasuredLine(mode, *canvas, text, point, angle, viewHeight, measured,
                     support::MeasureTextLine(*canvas, measured, text));
}

void CMText::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    NoteDrawingScale(mode);
    if (mode.drawKind == DrawXorHighlight) {
        CRectangle outline;
        ForEachLine(mode, [&](const QString&, const TTextLineBox& box) {
            if (!box.blank) {
                outline.SetCorners(box.p1, box.p2, box.p3, box.p4);
                outline.CRectangle::Draw(mode);
            }
            return false;
        });
        return;
    }
    const double t = LineAngle(p1, p4);
    const bool flipped = IsFlipped();
    ForEachLine(mode, [&](const QString& text, const TTextLineBox& box) {
        if (!box.blank)
            DrawTextLine(mode, text, flipped ? box.p3 : box.p1, t);
        return false;
    });
}

void CMText::DrawGrips(TDrawMode mode) const
{
    CRectangle::DrawGrips(std::move(mode));
}

void CMText::DrawBoxFrame(const TDrawMode& mode) const
{
    CRectangle::DrawBoxFrame(mode);
}

bool CMText::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (!mode.GetCanvas() || !TextMayReach(mode, point, aperture))
        return false;
    bool hit = false;
    CRectangle edges;
    ForEachLine(mode, [&](const QString&, const TTextLineBox& box) {
        if (box.blank)
            return false;
        edges.SetCorners(box.p1, box.p2, box.p3, box.p4);
        hit = edges.CRectangle::HitTest(mode, point, aperture);
        return hit;
    });
    return hit;
}

void CMText::GetExtent(TBox2D& box) const
{
    TExtentInputs inputs{lines,       *font,        {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y},
                         textFlags,   singleLine,   verticalMode,
                         scaleWithDrawing, extentDrawingScale_};
    if (const std::optional<TBox2D>* known = extentMemo_.Find(inputs)) {
        if (*known)
            box = **known;
        return;
    }
    std::optional<TBox2D> extent;
    ForEachLine(ScreenMode(), [&](const QString&, const TTextLineBox& line) {
        if (line.blank)
            return false;
        if (!extent)
            extent = TBox2D{line.p1.x, line.p1.y, line.p1.x, line.p1.y};
        for (const TPosition2D& p : {line.p1, line.p2, line.p3, line.p4})
            BoxGrow(*extent, p);
        return false;
    });
    extentMemo_.Store(std::move(inputs), extent);
    if (extent)
        box = *extent;
}

bool CMText::IsInsideRect(TBox2D box) const
{
    TBox2D extent;
    GetExtent(extent);
    return TPosition2D::IsInsideBox(TPosition2D(extent.minX, extent.minY), box) &&
           TPosition2D::IsInsideBox(TPosition2D(extent.maxX, extent.maxY), box) &&
           TPosition2D::IsInsideBox(TPosition2D(extent.minX, extent.maxY), box) &&
           TPosition2D::IsInsideBox(TPosition2D(extent.maxX, extent.minY), box);
}

TQueryExtent CMText::GetQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    if (!q.bounded)
        return q;
    const double grow = ((q.box.maxX - q.box.minX) + (q.box.maxY - q.box.minY)) / 8;
    q.box = TBox2D{q.box.minX - grow, q.box.minY - grow, q.box.maxX + grow, q.box.maxY + grow};
    TBox2D corners;
    CRectangle::GetExtent(corners);
    BoxUnion(q.box, corners);
    q.bounded = std::isfinite(q.box.minX) && std::isfinite(q.box.minY) && std::isfinite(q.box.maxX) &&
                std::isfinite(q.box.maxY);
    return q;
}

bool CMText::TextMayReach(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // Paper-sized text grows with the drawing scale: an extent taken at
    // another scale says nothing about this layout.
    if (!scaleWithDrawing && !(mode.drawingScale == extentDrawingScale_))
        return true;
    const TQueryExtent q = CMText::GetQueryExtent();
    const double reach = mode.PickReach(std::max(std::fabs(aperture), PickAperture));
    return !q.bounded || std::isnan(reach) || BoxMayReach(q.box, point, reach);
}
