// Pixel probes and draw contexts shared by the tests of every layer.
// Colours here are QRgb values (0xAARRGGBB as the image holds them); a
// TColor (0x00BBGGRR) goes through platform::ToQColor first.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <functional>
#include <string>
#include <vector>

#include "geometry/draw_mode.h"
#include "platform/canvas.h"
#include "platform/colour.h"

namespace pixelprobes {

inline constexpr QRgb kWhiteRgb = 0xFFFFFFFF;

// One drawing millimetre is one device pixel, y up: X = x + originX,
// Y = originY - y, with exact device points (no inch rounding). Without a
// canvas, at 96 dpi.
inline TDrawMode PixelMode(platform::Canvas* canvas, int kind = DrawNormal, double originX = 0, double originY = 0)
{
    TDrawMode mode;
    mode.Init(canvas, kind, 1.0, 1.0, originX, originY, 0, 0);
    mode.mmPerInch = canvas ? canvas->LogPixelsX() : 96;
    return mode;
}

// The same device mapping at 96 dpi, but at the scale that makes a pick
// aperture of n pixels a tolerance of n millimetres (hit tests use 25.4 mm
// per inch).
inline TDrawMode ApertureMode(platform::Canvas* canvas, int kind = DrawNormal, double originX = 0, double originY = 0)
{
    TDrawMode mode;
    mode.Init(canvas, kind, 96 / 25.4, 1.0, originX, originY, 0, 0);
    return mode;
}

// The image's pixel value of a colour.
inline QRgb Rgb(platform::TColor colour)
{
    return platform::ToQColor(colour).rgb();
}

inline QImage Snapshot(const platform::ImageCanvas& canvas)
{
    return canvas.Image().copy();
}

inline QRect WholeOr(const QImage& image, const QRect& area)
{
    return area.isNull() ? image.rect() : area & image.rect();
}

// Pixels of exactly this colour, in the area (the whole image when null).
inline int CountColour(const QImage& image, QRgb colour, const QRect& area = QRect())
{
    const QRect a = WholeOr(image, area);
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Pixels that pass the test, in the area (the whole image when null).
inline int CountWhere(const QImage& image, const std::function<bool(QRgb)>& test, const QRect& area = QRect())
{
    const QRect a = WholeOr(image, area);
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Pixels that differ from the background, in the area (the whole image when null).
inline int CountNot(const QImage& image, QRgb background = kWhiteRgb, const QRect& area = QRect())
{
    const QRect a = WholeOr(image, area);
    return a.width() * a.height() - CountColour(image, background, a);
}

inline int InkedPixels(const QImage& image)
{
    return CountNot(image, kWhiteRgb);
}

// Bounding box of the pixels that differ from the background.
inline QRect InkBounds(const QImage& image, QRgb background = kWhiteRgb, const QRect& area = QRect())
{
    const QRect a = WholeOr(image, area);
    QRect box;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Device x of the pixels in row y that differ from white.
inline std::vector<int> InkedColumns(const QImage& image, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != kWhiteRgb)
            xs.push_back(x);
    return xs;
}

// Whether a pixel of the 3 x 3 square about (x, y) differs from the background.
inline bool InkedNear(const QImage& image, int x, int y, QRgb background = kWhiteRgb)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) != background)
                return true;
    return false;
}

// '#' where a pixel differs from white, '.' elsewhere: a row for x in
// [x0, x1), a column for y in [y0, y1).
inline std::string InkRow(const QImage& image, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += image.pixel(x, y) == kWhiteRgb ? '.' : '#';
    return s;
}

inline std::string InkColumn(const QImage& image, int x, int y0, int y1)
{
    std::string s;
    for (int y = y0; y < y1; ++y)
        s += image.pixel(x, y) == kWhiteRgb ? '.' : '#';
    return s;
}

inline void PaintRect(platform::ImageCanvas& canvas, const QRect& area, platform::TColor colour)
{
    canvas.FillRect(area, platform::Brush{colour, platform::BrushStyle::Solid, {}});
}

// The background the XOR checks draw on: the left half 0x336699, the
// right half white, so a raster op cannot cancel on one colour by accident.
inline void PaintTwoTone(platform::ImageCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    PaintRect(canvas, QRect(0, 0, size.width(), size.height()), platform::kWhite);
    PaintRect(canvas, QRect(0, 0, size.width() / 2, size.height()), 0x336699);
}

}  // namespace pixelprobes
