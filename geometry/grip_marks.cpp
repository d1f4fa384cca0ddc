// Grip marks of selected entities, in device pixels around a drawing point.
#include <QBrush>
#include <QPen>

#include "geometry/draw_mode.h"
#include "geometry/position.h"
#include "platform/canvas.h"

namespace {

struct DevicePoint {
    int x;
    int y;
};

// Truncates the centre to whole pixels before any mark size is applied, so the square, circle and
// cross of one point share the same centre.
DevicePoint ToDevice(const TPosition2D& p, const TDrawMode& mode)
{
    double x = p.x, y = p.y;
    mode.DocToDevice(x, y);
    return {TruncateToDevice(x), TruncateToDevice(y)};
}

// Runs a GDI XOR figure with its own pen and clear brush, restoring the
// canvas objects afterwards.
template <typename Draw>
void XorFigure(platform::Canvas& canvas, platform::TColor colour, int width, Draw draw)
{
    // Copies taken before any change; the pen carries its mode, so putting it back also ends Xor
    // drawing.
    const platform::Pen savedPen = canvas.GetPen();
    const platform::Brush savedBrush = canvas.GetBrush();
    canvas.SetBrushStyle(platform::BrushStyle::Clear);
    canvas.SetPen({colour, platform::PenStyle::Solid, width, platform::PenMode::Xor, false});
    draw();
    canvas.SetPen(savedPen);
    canvas.SetBrush(savedBrush);
}

// Paints a filled mark directly over the picture, without touching the pen and brush set on the
// canvas.
void GdiPlusMark(const TPosition2D& p, const TDrawMode& mode, double h, bool circle, QRgb fill)
{
    if (!mode.canvas)
        return;
    const DevicePoint d = ToDevice(p, mode);
    // The corner is truncated but the size is not: centre 100 and h 3.5 give a left edge of 96 and
    // a width of 7.
    const QRectF box(TruncateToDevice(d.x - h), TruncateToDevice(d.y - h), 2 * h, 2 * h);
    QPainterPath path;
    if (circle)
        path.addEllipse(box);
    else
        path.addRect(box);
    const QPen pen(QColor::fromRgba(0xFF0000FF), 1.0);
    // Outline first, then the opaque fill, which covers the part of the line lying inside the
    // shape.
    mode.canvas->PaintPath(path, &pen, nullptr, true);
    const QBrush brush{QColor::fromRgba(fill)};
    mode.canvas->PaintPath(path, nullptr, &brush, true);
}

}  // namespace

void TPosition2D::DrawSquareGrip(const TDrawMode& mode) const
{
    DrawSquareMark(mode, PickAperture);
}

void TPosition2D::DrawCircleGrip(const TDrawMode& mode) const
{
    DrawCircleMark(mode, PickAperture - 0.5);
}

void TPosition2D::DrawSquareMark(const TDrawMode& mode, double h) const
{
    if (!mode.canvas)
        return;
    // Only the highlight kind takes the Xor route; all others, DrawXorAqua included, get the
    // filled mark.
    if (mode.drawKind != DrawXorHighlight) {
        DrawSquareMarkGdiPlus(mode, h);
        return;
    }
    const DevicePoint d = ToDevice(*this, mode);
    platform::Canvas& c = *mode.canvas;
    XorFigure(c, 0x00FFFF, 1, [&] {
        // Both edges are truncated toward zero after the offset: centre 100 and h 3.5 span 96 to
        // 103.
        c.Rectangle(TruncateToDevice(d.x - h), TruncateToDevice(d.y - h), TruncateToDevice(d.x + h),
                    TruncateToDevice(d.y + h));
    });
}

// Chooses between the two routes as DrawSquareMark does, with r as half the side of the box around
// the ellipse.
void TPosition2D::DrawCircleMark(const TDrawMode& mode, double r) const
{
    if (!mode.canvas)
        return;
    if (mode.drawKind != DrawXorHighlight) {
        DrawCircleMarkGdiPlus(mode, r);
        return;
    }
    const DevicePoint d = ToDevice(*this, mode);
    platform::Canvas& c = *mode.canvas;
    XorFigure(c, 0x00FFFF, 1, [&] {
        c.Ellipse(TruncateToDevice(d.x - r), TruncateToDevice(d.y - r), TruncateToDevice(d.x + r),
                  TruncateToDevice(d.y + r));
    });
}

void TPosition2D::DrawSquareMarkGdiPlus(const TDrawMode& mode, double h) const
{
    GdiPlusMark(*this, mode, h, false, 0xFF00FF00);
}

void TPosition2D::DrawCircleMarkGdiPlus(const TDrawMode& mode, double r) const
{
    GdiPlusMark(*this, mode, r, true, 0xFFFFFFFF);
}

// Has no filled counterpart: for any kind but the highlight nothing is drawn.
void TPosition2D::DrawCrossMark(const TDrawMode& mode) const
{
    if (!mode.canvas || mode.drawKind != DrawXorHighlight)
        return;
    const DevicePoint d = ToDevice(*this, mode);
    // Made whole once, so both diagonals have the same extent and cross exactly at the centre
    // pixel.
    const int h = int(2 * PickAperture);
    platform::Canvas& c = *mode.canvas;
    XorFigure(c, 0xFFFF00, 2, [&] {
        c.MoveTo(d.x - h, d.y - h);
        c.LineTo(d.x + h, d.y + h);
        c.MoveTo(d.x - h, d.y + h);
        c.LineTo(d.x + h, d.y - h);
    });
}
