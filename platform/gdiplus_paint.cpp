/*
 * Turns pen, brush and figure calls into device-pixel paths and hands them to the canvas with a Qt
 * pen or a Qt brush. Rectangles and ellipses become a Path first and go on through FillPath or
 * DrawPath; regions join at Fill. Points pass through the world transform, then the page unit,
 * then a sub-pixel shift, in that order. Transform, unit and smoothing are read at the time of the
 * call, so they must be set before drawing.
 */
#include "platform/gdiplus_paint.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <optional>
#include <utility>

#include "platform/canvas.h"

namespace platform {

namespace {

// Decides whether DrawPath may reuse its kept QPen. A new GdiPen field that MakeQPen reads must be
// compared here too, or a stale pen would be drawn.
bool SamePen(const GdiPen& a, const GdiPen& b)
{
    return a.color == b.color && a.width == b.width && a.dashStyle == b.dashStyle && a.lineJoin == b.lineJoin &&
           a.startCap == b.startCap && a.endCap == b.endCap && a.miterLimit == b.miterLimit;
}

// The figures we mimic sample a pixel at its integer coordinate, Qt at the
// pixel's centre with right and bottom edges inclusive. Moving the device
// path by a hair under half a pixel makes Qt ink the same pixels (left and
// top edges inclusive). Antialiased coverage wants the exact half.
double PixelShift(bool antialias) { return antialias ? 0.5 : 0.5 - 1.0 / 64.0; }

bool IsSimilarity(const QTransform& m)
{
    // The tolerance grows with the matrix, so large and tiny scales are judged alike. Translation
    // plays no part. A quarter turn (0, 1, -1, 0) passes as a rotation; a scale of 2 by 3 fails
    // both tests, since 2 - 3 and 2 + 3 are far from zero.
    const double eps = 1e-9 * (std::abs(m.m11()) + std::abs(m.m12()) + std::abs(m.m21()) + std::abs(m.m22()));
    const bool rotation = std::abs(m.m11() - m.m22()) <= eps && std::abs(m.m12() + m.m21()) <= eps;
    const bool reflection = std::abs(m.m11() + m.m22()) <= eps && std::abs(m.m12() - m.m21()) <= eps;
    return rotation || reflection;
}

// Qt can only repeat a texture, so mirroring is baked in: the tile doubles along each flipped axis
// and holds the image beside its mirror. A 10 x 6 image under TileFlipX becomes 20 x 6.
QImage MirroredTile(const QImage& image, WrapMode wrap)
{
    const bool flipX = wrap == WrapMode::TileFlipX || wrap == WrapMode::TileFlipXY;
    const bool flipY = wrap == WrapMode::TileFlipY || wrap == WrapMode::TileFlipXY;
    if ((!flipX && !flipY) || image.isNull())
        return image;
    const int w = image.width();
    const int h = image.height();
    QImage tile(flipX ? 2 * w : w, flipY ? 2 * h : h, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image);
    if (flipX)
        p.drawImage(w, 0, image.mirrored(true, false));
    if (flipY)
        p.drawImage(0, h, image.mirrored(false, true));
    if (flipX && flipY)
        p.drawImage(w, h, image.mirrored(true, true));
    return tile;
}

}  // namespace

GdiBrush GdiBrush::Solid(QRgb argb)
{
    GdiBrush b;
    b.kind = Kind::Solid;
    b.color = argb;
    return b;
}

// The style is not checked here; one out of range has an empty pattern, so its tile is all
// background colour.
GdiBrush GdiBrush::Hatch(int style, QRgb fore, QRgb back)
{
    GdiBrush b;
    b.kind = Kind::Hatch;
    b.hatchStyle = style;
    b.color = fore;
    b.backColor = back;
    return b;
}

GdiBrush GdiBrush::Texture(const QImage& image, WrapMode wrap, const QTransform& transform)
{
    GdiBrush b;
    b.kind = Kind::Texture;
    b.texture = image;
    b.wrap = wrap;
    b.textureTransform = transform;
    return b;
}

// Display scales by dpi / 100 on a printer only. At 254 dpi a millimetre is 254 / 25.4 = 10
// pixels.
QTransform Graphics::WorldToDevice() const
{
    const double dpiX = canvas_.LogPixelsX();
    const double dpiY = canvas_.LogPixelsY();
    double sx = 1.0, sy = 1.0;
    switch (unit_) {
    case Unit::World:
    case Unit::Pixel:
        break;
    case Unit::Display:
        // Pixels on screen, hundredths of an inch on a printer.
        if (canvas_.IsPrinter()) {
            sx = dpiX / 100.0;
            sy = dpiY / 100.0;
        }
        break;
    case Unit::Point:
        sx = dpiX / 72.0;
        sy = dpiY / 72.0;
        break;
    case Unit::Inch:
        sx = dpiX;
        sy = dpiY;
        break;
    case Unit::Document:
        sx = dpiX / 300.0;
        sy = dpiY / 300.0;
        break;
    case Unit::Millimeter:
        sx = dpiX / 25.4;
        sy = dpiY / 25.4;
        break;
    }
    if (sx == 1.0 && sy == 1.0)
        return world_;
    // Qt applies the left factor first, so the page unit also scales the world transform's
    // translation.
    return world_ * QTransform::fromScale(sx, sy);
}

QPen Graphics::MakeQPen(const GdiPen& pen, double deviceWidth)
{
    QPen q(QColor::fromRgba(pen.color));
    // Up to one device pixel the pen becomes Qt's zero-width cosmetic line, which stays one pixel
    // wide. The negated test sends a NaN width the same way.
    const bool cosmetic = !(deviceWidth > 1.0);
    q.setCosmetic(cosmetic);
    q.setWidthF(cosmetic ? 0.0 : deviceWidth);

    switch (pen.lineJoin) {
    case LineJoin::Miter: q.setJoinStyle(Qt::SvgMiterJoin); break;
    case LineJoin::MiterClipped: q.setJoinStyle(Qt::MiterJoin); break;
    case LineJoin::Bevel: q.setJoinStyle(Qt::BevelJoin); break;
    case LineJoin::Round: q.setJoinStyle(Qt::RoundJoin); break;
    }
    q.setMiterLimit(pen.miterLimit);

    // Qt has one cap for both ends; the start cap decides.
    switch (pen.startCap) {
    case LineCap::Square: q.setCapStyle(Qt::SquareCap); break;
    case LineCap::Round: q.setCapStyle(Qt::RoundCap); break;
    default: q.setCapStyle(Qt::FlatCap); break;
    }

    // Dash lengths are in pen widths (pixels for a one-pixel pen).
    switch (pen.dashStyle) {
    case DashStyle::Solid:
        // A flat cosmetic line would drop a pixel at its ends.
        if (cosmetic)
            q.setCapStyle(Qt::SquareCap);
        break;
    // With a width of 4 this gives dashes of 12 and gaps of 4.
    case DashStyle::Dash: q.setDashPattern({3, 1}); break;
    case DashStyle::Dot: q.setDashPattern({1, 1}); break;
    case DashStyle::DashDot: q.setDashPattern({3, 1, 1, 1}); break;
    case DashStyle::DashDotDot: q.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    }
    // Square or round caps would eat the gaps.
    if (pen.dashStyle != DashStyle::Solid)
        q.setCapStyle(Qt::FlatCap);
    return q;
}

QBrush Graphics::MakeQBrush(const GdiBrush& brush) const
{
    switch (brush.kind) {
    case GdiBrush::Kind::Solid:
        return QBrush(QColor::fromRgba(brush.color));
    case GdiBrush::Kind::Hatch: {
        QBrush b;
        b.setTextureImage(MakeHatchTile(brush.hatchStyle, brush.color, brush.backColor));
        // A one-device-pixel hatch on a printer would print as a grey tint.
        if (canvas_.IsPrinter()) {
            // One factor serves both axes. At 600 dpi it is 6.25, so the 8-pixel cell covers 50
            // device pixels.
            const double s = canvas_.LogPixelsX() / 96.0;
            b.setTransform(QTransform::fromScale(s, s));
        }
        return b;
    }
    case GdiBrush::Kind::Texture: {
        QBrush b;
        b.setTextureImage(MirroredTile(brush.texture, brush.wrap));
        const double shift = PixelShift(Antialiased());
        // The texture gets the same half-pixel shift as the path it fills, so both move together;
        // without it the picture would slip against the figure's edge.
        b.setTransform(brush.textureTransform * WorldToDevice() * QTransform::fromTranslate(shift, shift));
        return b;
    }
    }
    return QBrush();
}

// Expects a path already in device pixels with the shift applied. The null pen means no outline.
void Graphics::Fill(const GdiBrush& brush, const QPainterPath& devicePath)
{
    const QBrush b = MakeQBrush(brush);
    canvas_.PaintPath(devicePath, nullptr, &b, Antialiased());
}

void Graphics::FillPath(const GdiBrush& brush, const Path& path)
{
    if (path.PointCount() < 2)
        return;
    // The shift is multiplied in last so that it counts in device pixels; placed before
    // WorldToDevice it would be scaled and rotated with the figure.
    const double shift = PixelShift(Antialiased());
    Fill(brush, path.ToQPainterPath(WorldToDevice() * QTransform::fromTranslate(shift, shift)));
}

void Graphics::DrawPath(const GdiPen& pen, const Path& path)
{
    if (path.IsEmpty())
        return;
    const bool aa = Antialiased();
    const QTransform m = WorldToDevice();
    const QTransform toDevice = m * QTransform::fromTranslate(PixelShift(aa), PixelShift(aa));
    // The root of the determinant is the scale of lengths: exact for a similarity, a mean
    // otherwise. Scaling by 2 and 8 gives sqrt(16) = 4.
    const double deviceWidth = pen.width * std::sqrt(std::abs(m.determinant()));
    // Qt's round pen is right when the transform keeps shapes. A line of one pixel or less takes
    // this way too, having no width worth distorting.
    if (IsSimilarity(m) || !(deviceWidth > 1.0)) {
        // Paths in a row mostly share one pen: the one made last is kept.
        thread_local std::optional<std::pair<GdiPen, double>> madeFor;
        // One pen per thread, so no lock is needed. The device width is part of the key because
        // the same GdiPen under another transform needs another QPen.
        thread_local QPen made;
        if (!madeFor || !SamePen(madeFor->first, pen) || !(madeFor->second == deviceWidth)) {
            made = MakeQPen(pen, deviceWidth);
            madeFor.emplace(pen, deviceWidth);
        }
        canvas_.PaintPath(path.ToQPainterPath(toDevice), &made, nullptr, aa);
        return;
    }
    // A sheared or unevenly scaled pen: stroke in world space, fill on the device.
    QPainterPathStroker stroker(MakeQPen(pen, pen.width));
    // MakeQPen sets the width to 0 for pens of one unit or less, so the real one is put back. A
    // 0.5 pen scaled by 2 and 8 comes here with a device width of 2.
    stroker.setWidth(pen.width);
    // Mapping after stroking is what distorts the pen along with the figure.
    QPainterPath outline = toDevice.map(stroker.createStroke(path.ToQPainterPath()));
    // A stroke's outline overlaps itself at joins and crossings; the odd-even rule would leave
    // holes there.
    outline.setFillRule(Qt::WindingFill);
    const QBrush b(QColor::fromRgba(pen.color));
    canvas_.PaintPath(outline, nullptr, &b, aa);
}

// Like the three figure methods after it, draws nothing when the Path does not accept the
// rectangle.
void Graphics::FillRectangle(const GdiBrush& brush, const QRectF& rect)
{
    Path p;
    if (p.AddRectangle(rect))
        FillPath(brush, p);
}

void Graphics::DrawRectangle(const GdiPen& pen, const QRectF& rect)
{
    Path p;
    if (p.AddRectangle(rect))
        DrawPath(pen, p);
}

void Graphics::FillEllipse(const GdiBrush& brush, const QRectF& rect)
{
    Path p;
    if (p.AddEllipse(rect))
        FillPath(brush, p);
}

void Graphics::DrawEllipse(const GdiPen& pen, const QRectF& rect)
{
    Path p;
    if (p.AddEllipse(rect))
        DrawPath(pen, p);
}

void Graphics::FillRegion(const GdiBrush& brush, const QRegion& region)
{
    if (region.isEmpty())
        return;
    // As a path, the region's rectangles can be turned or scaled by fractions, which a QRegion's
    // whole-number rectangles could not hold.
    QPainterPath path;
    path.addRegion(region);
    const double shift = PixelShift(Antialiased());
    Fill(brush, (WorldToDevice() * QTransform::fromTranslate(shift, shift)).map(path));
}

}  // namespace platform
