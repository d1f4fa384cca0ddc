// Pens, brushes, GDI+-like paths and device points shared by all entities.
// Everything here runs once per entity per paint: no caches, and nothing is
// allocated beyond what the canvas and the path themselves need.
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>

#include "entity/entity.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"

namespace {

constexpr QRgb kOutlineBlue = 0xFF0000FF;
constexpr QRgb kOpaqueWhite = 0xFFFFFFFF;

double ScaledPenWidth(std::int32_t penWidth, const TDrawMode& mode)
{
    return penWidth * (mode.penScaleX + mode.penScaleY) / 2.0;
}

}  // namespace

void CEntity::ApplyPenBrush(const TDrawMode& mode) const
{
    platform::Canvas* c = mode.canvas;
    if (!c)
        return;
    // A texture left by earlier drawing would override the style.
    if (!c->GetBrush().texture.isNull())
        c->SetBrush(platform::Brush());
    c->SetBrushColor(brushStyle == kBrushStyleClear ? platform::kWhite : brushColor);
    c->SetBrushStyle(static_cast<platform::BrushStyle>(brushStyle));

    platform::Pen pen = c->GetPen();
    pen.width = TruncateToDevice(ScaledPenWidth(penWidth, mode));
    pen.color = penColor;
    pen.style = static_cast<platform::PenStyle>(penStyle);
    pen.geometric = false;
    pen.cap = platform::PenCap::Round;
    pen.join = platform::PenJoin::Round;
    c->SetPen(pen);
}

platform::Pen CEntity::BeginStyledPen(platform::Canvas* canvas, int drawKind) const
{
    if (!canvas)
        return platform::Pen();
    const platform::Pen previous = canvas->GetPen();
    canvas->SetBkColor(platform::kWhite);
    if (drawKind == DrawNormal && penStyle != 0) {
        // A plain wide pen draws solid; the geometric one keeps the dashes.
        platform::Pen styled = previous;
        styled.style = static_cast<platform::PenStyle>(penStyle);
        styled.geometric = true;
        // Flat ends, so that the gaps between dashes stay open.
        styled.cap = platform::PenCap::Flat;
        styled.join = platform::PenJoin::Round;
        canvas->SetPen(styled);
    }
    return previous;
}

void CEntity::EndStyledPen(platform::Canvas* canvas, int drawKind, const platform::Pen& previous) const
{
    if (canvas && drawKind == DrawNormal && penStyle != 0)
        canvas->SetPen(previous);
}

std::optional<platform::GdiBrush> CEntity::MakeGdiPlusPenBrush(platform::GdiPen& pen, const TDrawMode& mode) const
{
    const bool highlight = mode.drawKind == DrawXorHighlight;
    pen.color = highlight ? kOutlineBlue : platform::ToArgb(penColor);
    pen.width = highlight ? 1.0f : static_cast<float>(ScaledPenWidth(penWidth, mode));
    // Style 5 (no outline) is never stroked; anything unknown strokes solid.
    pen.dashStyle = penStyle >= 1 && penStyle <= 4 ? static_cast<platform::DashStyle>(penStyle)
                                                   : platform::DashStyle::Solid;
    pen.lineJoin = platform::LineJoin::Round;

    // Erasing paints in white whatever the entity's colours, as the GDI road
    // does, so that an erased shape leaves nothing behind.
    if (mode.drawKind == DrawErase)
        pen.color = kOpaqueWhite;
    if (!MayFillPath(mode))
        return std::nullopt;
    if (mode.drawKind == DrawErase)
        return platform::GdiBrush::Solid(kOpaqueWhite);
    if (customBrush) {
        // The pattern replaces the fill style; a pattern without area fills
        // nothing.
        customBrush->foreground = brushColor;
        return customBrush->CreateTextureBrush(mode);
    }
    if (brushStyle == 0)
        return platform::GdiBrush::Solid(platform::ToArgb(brushColor));
    return platform::GdiBrush::Hatch(brushStyle - 2, platform::ToArgb(brushColor), kOpaqueWhite);
}

bool CEntity::MayFillRegion(int drawKind) const
{
    if (drawKind == DrawXorHighlight)
        return false;
    // A pattern comes before any other fill, in the outline kind too.
    if (customBrush)
        return true;
    return drawKind != DrawOutline && (brushStyle == 0 || brushStyle >= 2);
}

bool CEntity::MayFillPath(const TDrawMode& mode) const
{
    // Erasing paints over every brush but the clear one.
    if (mode.drawKind == DrawErase && !customBrush)
        return brushStyle != 1;
    return MayFillRegion(mode.drawKind);
}

void CEntity::DrawPathGdiPlus(const TDrawMode& mode, bool close) const
{
    // Neither filled nor outlined: the path would paint nothing.
    if (!mode.canvas || (HasNoOutline() && !MayFillPath(mode)))
        return;
    platform::Graphics graphics(*mode.canvas);
    platform::Path path(platform::FillMode::Alternate);
    AddToPath(mode, path);
    if (close)
        path.CloseFigure();

    platform::GdiPen pen(kOutlineBlue, 1.0f);
    const std::optional<platform::GdiBrush> brush = MakeGdiPlusPenBrush(pen, mode);
    graphics.SetPageUnit(platform::Unit::Pixel);
    // Fill first so that the outline stays on top.
    if (brush)
        graphics.FillPath(*brush, path);
    if (!HasNoOutline())
        graphics.DrawPath(pen, path);
}

void CEntity::FillRegion(const QRegion& region, TDrawMode mode) const
{
    if (!mode.canvas)
        return;
    platform::Graphics graphics(*mode.canvas);
    platform::GdiPen pen;
    const std::optional<platform::GdiBrush> brush = MakeGdiPlusPenBrush(pen, mode);
    graphics.SetPageUnit(platform::Unit::Pixel);
    if (brush)
        graphics.FillRegion(*brush, region);
}

QPoint CEntity::ToDevicePoint(const TDrawMode& mode, const TPosition2D& point) const
{
    double x = point.x;
    double y = point.y;
    mode.DocToDevice(x, y);
    return QPoint(TruncateToDevice(x), TruncateToDevice(y));
}

QPoint CEntity::ToDevicePointCopy(const TDrawMode& mode, const TPosition2D& point) const
{
    return ToDevicePoint(mode, point);
}

TPosition2D CEntity::DocPixelsToDevicePoint(const TDrawMode& mode, const TPosition2D& point) const
{
    TPosition2D r = point;
    mode.DocPixelsToDevice(r.x, r.y);
    return r;
}

TPosition2D CEntity::DeviceToDocPixelsPoint(const TDrawMode& mode, const TPosition2D& point) const
{
    TPosition2D r = point;
    mode.DeviceToDocPixels(r.x, r.y);
    return r;
}
