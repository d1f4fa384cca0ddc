/*
 * Converts between drawing positions, document pixels and device pixels, derives pick distances
 * from the same scale and resolution, and sets the canvas pen for a draw kind. A position becomes
 * document pixels through the resolution, is shifted by the document offset, divided by the scale
 * and placed at the device origin with y flipped. The way back undoes these steps in reverse, so
 * scale, mmPerInch and resolution must be nonzero.
 */
#include "geometry/draw_mode.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/canvas.h"
#include "platform/device_range.h"

int TruncateToDevice(double v)
{
    return platform::ClampToDevice(v);
}

void TDrawMode::Reset()
{
    *this = TDrawMode();
}

// Leaves mmPerInch, the pen scales, the unit text and printing as they were; a reused context
// needs Reset first to get their defaults back, since Reset also drops the canvas.
void TDrawMode::Init(platform::Canvas* c, int kind, double s, double drawing, double originX, double originY,
                     double offsetX, double offsetY)
{
    canvas = c;
    drawKind = kind;
    scale = s;
    drawingScale = drawing;
    deviceOriginX = originX;
    deviceOriginY = originY;
    docOffsetX = offsetX;
    docOffsetY = offsetY;
}

int TDrawMode::LogPixelsX() const
{
    if (canvas)
        return canvas->LogPixelsX();
    // Conversions run inside paints: never a message box here.
    static bool reported = false;
    // The flag is shared by all contexts, so a paint with many conversions logs a single line.
    if (!reported) {
        reported = true;
        qWarning("draw context without a canvas: converting at 96 dpi and drawing nothing");
    }
    return 96;
}

double TDrawMode::ApertureToDrawing(double pixels) const
{
    const int dpi = LogPixelsX();
    return dpi > 0 ? std::fabs(scale / dpi * 25.4 * pixels) : 0.0;
}

bool TDrawMode::PickTolerance(double pixels, double& tolerance) const
{
    const double t = ApertureToDrawing(pixels);
    // Negated so that NaN fails too; tolerance keeps its old value on false.
    if (!(t >= 0) || !std::isfinite(t))
        return false;
    tolerance = t;
    return true;
}

double TDrawMode::PixelSize() const
{
    const int dpi = LogPixelsX();
    // A zero scale gives size 0, which the next line turns into NaN like a missing resolution.
    const double size = dpi > 0 ? std::fabs(scale) * std::max(std::fabs(mmPerInch), 25.4) / dpi : std::nan("");
    return std::isfinite(size) && size > 0 ? size : std::nan("");
}

double TDrawMode::PickReach(double pixels) const
{
    const double size = PixelSize();
    if (std::isnan(size))
        return size;
    const double dpi = LogPixelsX();
    // Where the mapping puts the origin, in drawing units: its rounding grows
    // with these magnitudes.
    const double offsets = (std::fabs(docOffsetX) + std::fabs(docOffsetY)) * std::fabs(mmPerInch) / dpi +
                           (std::fabs(deviceOriginX) + std::fabs(deviceOriginY)) * size;
    const double reach = std::fabs(pixels) * size * (1 + 1e-7) + offsets * 1e-9;
    return std::isfinite(reach) ? reach : std::nan("");
}

// With 96 dpi, mmPerInch 25.4, scale 2, no offset and origin (0, 200), the point (25.4, 25.4) is
// 96 document pixels each way and lands at (48, 152).
void TDrawMode::DocToDevice(double& x, double& y) const
{
    const double dpi = LogPixelsX();
    x = (x * dpi / mmPerInch - docOffsetX) / scale + deviceOriginX;
    y = deviceOriginY - (y * dpi / mmPerInch - docOffsetY) / scale;
}

void TDrawMode::DeviceToDoc(double& x, double& y) const
{
    const double dpi = LogPixelsX();
    const double px = (x - deviceOriginX) * scale + docOffsetX;
    const double py = docOffsetY - (y - deviceOriginY) * scale;
    x = px / dpi * mmPerInch;
    y = py / dpi * mmPerInch;
}

// Stops at document pixels, so neither the resolution nor mmPerInch enters.
void TDrawMode::DeviceToDocPixels(double& x, double& y) const
{
    x = (x - deviceOriginX) * scale + docOffsetX;
    y = (deviceOriginY - y) * scale + docOffsetY;
}

void TDrawMode::DocPixelsToDevice(double& x, double& y) const
{
    x = (x - docOffsetX) / scale + deviceOriginX;
    y = deviceOriginY - (y - docOffsetY) / scale;
}

void TDrawMode::SetTopLeft(double x, double y)
{
    // Solves DocToDevice(x, y) == (0, 0) for the origin, offsets included.
    deviceOriginX = (docOffsetX - MmToPixels(x)) / scale;
    deviceOriginY = (MmToPixels(y) - docOffsetY) / scale;
}

void TDrawMode::GetClipRect(TPosition2D& topLeft, TPosition2D& bottomRight) const
{
    if (!canvas) {
        topLeft.Clear();
        bottomRight.Clear();
        return;
    }
    const QRect box = canvas->ClipBox();
    topLeft = TPosition2D(box.left(), box.top());
    // Left plus width, because QRect::right() is one less: left 0 and width 100 give 100, not 99.
    bottomRight = TPosition2D(box.left() + box.width(), box.top() + box.height());
}

// Device y runs down and drawing y up, so with a positive scale topLeft receives the larger y.
void TDrawMode::GetClipRectDoc(TPosition2D& topLeft, TPosition2D& bottomRight) const
{
    GetClipRect(topLeft, bottomRight);
    DeviceToDoc(topLeft.x, topLeft.y);
    DeviceToDoc(bottomRight.x, bottomRight.y);
}

void ApplyDrawModePen(const TDrawMode& mode)
{
    platform::Canvas* c = mode.canvas;
    if (!c)
        return;
    using platform::BrushStyle;
    using platform::PenMode;
    using platform::PenStyle;
    // Normal, outline and erase keep the pen style and width the entity set; the other kinds force
    // a width of 1.
    switch (mode.drawKind) {
    case DrawNormal:
        c->SetPenMode(PenMode::Copy);
        break;
    case DrawOutline:
        c->SetPenMode(PenMode::Copy);
        c->SetBrushStyle(BrushStyle::Clear);
        break;
    case DrawDashed:
        c->SetPenMode(PenMode::Copy);
        c->SetPenStyle(PenStyle::Dash);
        c->SetPenWidth(1);
        break;
    case DrawXorHighlight:
        c->SetBrushStyle(BrushStyle::Clear);
        // Xor lets a second identical drawing restore the pixels below.
        c->SetPenMode(PenMode::Xor);
        c->SetPenStyle(PenStyle::Solid);
        c->SetPenWidth(1);
        c->SetPenColor(0xF0CAA6);
        break;
    case DrawErase:
        c->SetFontColor(platform::kWhite);
        c->SetPenMode(PenMode::Copy);
        c->SetPenColor(platform::kWhite);
        // A clear brush is left alone, so hollow shapes are erased by their outline only.
        if (c->GetBrush().style != BrushStyle::Clear)
            c->SetBrushColor(platform::kWhite);
        break;
    case DrawXorAqua:
        c->SetBrushStyle(BrushStyle::Clear);
        c->SetPenMode(PenMode::Xor);
        c->SetPenStyle(PenStyle::Solid);
        c->SetPenWidth(1);
        c->SetPenColor(0xFFFF00);
        break;
    default:
        c->SetPenMode(PenMode::Copy);
        c->SetPenStyle(PenStyle::Solid);
        c->SetPenWidth(1);
        c->SetPenColor(platform::kBlack);
        break;
    }
}
