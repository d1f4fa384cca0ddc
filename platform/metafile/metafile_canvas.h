// A canvas that records its drawing calls as EMF records instead of
// drawing. Coordinates stay logical; the mapping mode, origins, world
// transform and clip are recorded when they changed, and pens, brushes and
// fonts are created and selected as objects when the canvas's ones changed.
// The writers (platform/metafile/metafile_writers.h) turn a recording into EMF or placeable
// WMF bytes.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

#include "platform/canvas.h"

namespace platform {

class MetafileCanvas : public Canvas {
public:
    // The resolution the recording canvas reports and its picture is laid
    // out in.
    static constexpr int kDpi = 96;

    // A picture of width x height pixels (negative sizes count as 0).
    MetafileCanvas(int width, int height);
    ~MetafileCanvas() override;

    DeviceCaps Caps() const override;
    QSize Size() const { return size_; }

    void LineTo(int x, int y) override;
    void Polyline(const QPolygon& points) override;
    void Polygon(const QPolygon& points) override;
    void PolyPolygon(const std::vector<QPolygon>& polygons) override;
    void PolyBezier(const QPolygon& points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;
    void Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void FillRect(const QRect& rect) override;
    void FillRect(const QRect& rect, const Brush& brush) override;
    void DrawFocusRect(const QRect& rect) override;
    void FillRegion(const QRegion& region, const Brush& brush) override;
    void FrameRegion(const QRegion& region, const Brush& brush, int w, int h) override;
    void TextOut(int x, int y, const QString& text) override;
    void StretchDraw(const QRect& dest, const QImage& image) override;
    void SetPixel(int x, int y, TColor colour) override;
    // A recording has no pixels to read: always CLR_INVALID (0xFFFFFFFF).
    TColor GetPixel(int x, int y) const override;
    // Recorded as polygons (fill, flattened) and polylines or Bezier curves
    // (outline) in device coordinates at 1/16 pixel, with the equivalent
    // pen and brush; antialiasing is not recorded.
    void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias) override;
    QSize TextExtent(const QString& text) override;
    TextMetrics GetTextMetrics() override;

    // The records so far, after the header and without the end-of-file record.
    const QByteArray& RecordBytes() const;
    std::uint32_t RecordCount() const;
    // Size of the object table the records need (index 0 included).
    int HandleCount() const;
    // Device pixels touched so far (inclusive); empty when nothing was drawn.
    QRect DrawnBounds() const;

    // What the bitmap and pattern brush records may write, in pixel bytes
    // (written_bitmaps.h): the floor unless the recorder is told the
    // bytes of what it draws, before it draws.
    void SetBitmapBudget(qint64 limitBytes);
    qint64 BitmapBudget() const;
    qint64 BitmapBytesWritten() const;

private:
    struct Recorder;

    QSize size_;
    std::unique_ptr<Recorder> rec_;
};

}  // namespace platform
