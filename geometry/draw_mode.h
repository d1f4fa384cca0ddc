// The draw context every entity operation receives: target canvas, the
// mapping between drawing millimetres and device pixels, pen widening for
// the printer, and the draw kind.
#pragma once

#include <QPoint>
#include <QString>

#include "geometry/position.h"

namespace platform {
class Canvas;
}

// Draw kinds.
enum TDrawKind : int {
    DrawNormal = 0,
    DrawOutline = 1,
    DrawDashed = 2,
    DrawXorHighlight = 3,
    DrawErase = 4,
    DrawXorAqua = 5,
};

class TDrawMode {
public:
    double mmPerInch = 25.4;
    // View divisor: document pixels per device pixel (zoom x drawing scale
    // for entities, zoom alone for the sheet).
    double scale = 1.0;
    double drawingScale = 1.0;
    double deviceOriginX = 0.0;
    double deviceOriginY = 0.0;
    // Document position, in document pixels, shown at the device origin.
    double docOffsetX = 0.0;
    double docOffsetY = 0.0;
    double penScaleX = 1.0;
    double penScaleY = 1.0;
    QString unitText = QStringLiteral("m");
    int drawKind = 0;
    platform::Canvas* canvas = nullptr;  // not owned
    int printing = 0;

    TDrawMode() = default;

    void Reset();
    void Init(platform::Canvas* canvas, int drawKind, double scale, double drawingScale, double deviceOriginX,
              double deviceOriginY, double docOffsetX, double docOffsetY);
    void SetDeviceOrigin(double x, double y)
    {
        deviceOriginX = x;
        deviceOriginY = y;
    }
    void SetScales(double s, double drawing)
    {
        scale = s;
        drawingScale = drawing;
    }
    void SetPenScale(double x, double y)
    {
        penScaleX = x;
        penScaleY = y;
    }
    void GetPenScale(double& x, double& y) const
    {
        x = penScaleX;
        y = penScaleY;
    }
    platform::Canvas* GetCanvas() const { return canvas; }
    void SetCanvas(platform::Canvas* c) { canvas = c; }
    void SetUnitText(QString text) { unitText = std::move(text); }

    // Resolution of the canvas; without a canvas 96, reported once in the log.
    int LogPixelsX() const;

    double MmToPixels(double v) const { return v * LogPixelsX() / mmPerInch; }
    double PixelsToMm(double v) const { return v / LogPixelsX() * mmPerInch; }
    void DocToDevice(double& x, double& y) const;
    void DeviceToDoc(double& x, double& y) const;
    void DeviceToDocPixels(double& x, double& y) const;
    void DocPixelsToDevice(double& x, double& y) const;
    TPosition2D DocToDevice(const TPosition2D& p) const
    {
        TPosition2D r = p;
        DocToDevice(r.x, r.y);
        return r;
    }
    TPosition2D DeviceToDoc(const TPosition2D& p) const
    {
        TPosition2D r = p;
        DeviceToDoc(r.x, r.y);
        return r;
    }
    // Moves the device origin so that the drawing position (x, y) comes to
    // the canvas origin.
    void SetTopLeft(double x, double y);
    // Canvas clip box corners (left, top) and (right, bottom), device pixels.
    void GetClipRect(TPosition2D& topLeft, TPosition2D& bottomRight) const;
    void GetClipRectDoc(TPosition2D& topLeft, TPosition2D& bottomRight) const;

    // A pick aperture of `pixels` device pixels as a drawing distance (25.4
    // here, not mmPerInch); 0, so that nothing is strictly within it, when the
    // canvas reports no resolution.
    double ApertureToDrawing(double pixels) const;
    // The same, false when no usable distance results (no resolution, not a
    // number), so that callers answer "nothing near".
    bool PickTolerance(double pixels, double& tolerance) const;
    // Drawing units per device pixel (mmPerInch or 25.4, whichever is
    // larger, so that it bounds both conversions); NaN when unusable.
    double PixelSize() const;
    // The farthest drawing distance (per axis) at which anything within
    // `pixels` can be hit: the tolerance or the device square of grips, with
    // room for the rounding of the device mapping. NaN when unusable.
    double PickReach(double pixels) const;
};

// Toward zero, kept to the device range (platform::kDeviceLimit), NaN as 0:
// how every device coordinate and pen width is made from a double.
int TruncateToDevice(double v);

// Maps many drawing points to integer device points with one resolution
// query: the arithmetic of TDrawMode::DocToDevice, truncated toward zero.
// Lines and polylines are the bulk of every paint.
class TDeviceMapping {
public:
    explicit TDeviceMapping(const TDrawMode& mode) : mode_(mode), dpi_(mode.LogPixelsX()) {}
    QPoint operator()(const TPosition2D& p) const
    {
        const double x = (p.x * dpi_ / mode_.mmPerInch - mode_.docOffsetX) / mode_.scale + mode_.deviceOriginX;
        const double y = mode_.deviceOriginY - (p.y * dpi_ / mode_.mmPerInch - mode_.docOffsetY) / mode_.scale;
        return QPoint(TruncateToDevice(x), TruncateToDevice(y));
    }

private:
    const TDrawMode& mode_;
    double dpi_;
};

// Sets the canvas pen and brush by the draw kind, after the entity set its own.
void ApplyDrawModePen(const TDrawMode& mode);
