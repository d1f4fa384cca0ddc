// A GDI+-like graphics path: a point array with a byte type per point.
//
// The path keeps its own arrays (rather than a QPainterPath) because callers
// read the points back, arcs and curves included as their Bezier control
// points. Coordinates are stored rounded to single precision, as the figures
// they mimic are, so that points read back and truncated to integers land on
// the same pixels.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Point type codes.
namespace PathPointType {
constexpr std::uint8_t Start = 0;
constexpr std::uint8_t Line = 1;
constexpr std::uint8_t Bezier = 3;
constexpr std::uint8_t TypeMask = 7;
constexpr std::uint8_t DashMode = 0x10;
constexpr std::uint8_t Marker = 0x20;
constexpr std::uint8_t CloseSubpath = 0x80;
}  // namespace PathPointType

enum class FillMode : int { Alternate = 0, Winding = 1 };

class Path {
public:
    explicit Path(FillMode fillMode = FillMode::Alternate) : fillMode_(fillMode) {}

    void Reset();
    FillMode GetFillMode() const { return fillMode_; }
    void SetFillMode(FillMode mode) { fillMode_ = mode; }

    int PointCount() const { return static_cast<int>(points_.size()); }
    bool IsEmpty() const { return points_.empty(); }
    const std::vector<QPointF>& Points() const { return points_; }
    const std::vector<std::uint8_t>& Types() const { return types_; }
    // (0, 0) for an empty path.
    QPointF LastPoint() const { return points_.empty() ? QPointF() : points_.back(); }

    // Figures. The next Add... after StartFigure or CloseFigure begins a new
    // figure; otherwise lines, Beziers, arcs and curves continue the open one.
    void StartFigure() { newFigure_ = true; }
    void CloseFigure();
    void CloseAllFigures();
    // Marks the last point (a section boundary for callers that iterate).
    void SetMarker();
    void ClearMarkers();

    // The Add... calls answer false (and change nothing) for invalid input.
    // A point that continues an open figure and equals its last point is not
    // repeated.
    bool AddLine(QPointF p1, QPointF p2);
    bool AddLines(std::span<const QPointF> points);
    bool AddLines(const QPolygonF& points) { return AddLines(std::span(points.data(), points.size())); }
    bool AddLines(const QPolygon& points) { return AddLines(QPolygonF(points)); }
    bool AddBezier(QPointF p1, QPointF c1, QPointF c2, QPointF p2);
    // 3k + 1 points, k >= 1.
    bool AddBeziers(std::span<const QPointF> points);
    bool AddBeziers(const QPolygonF& points) { return AddBeziers(std::span(points.data(), points.size())); }
    bool AddBeziers(const QPolygon& points) { return AddBeziers(QPolygonF(points)); }
    // Angles in degrees, clockwise with y down, measured as true angles on
    // the ellipse; a sweep of 360 or more (either sign) is a full turn.
    bool AddArc(const QRectF& rect, double startAngle, double sweepAngle);
    // Cardinal spline through the points, one cubic per segment.
    bool AddCurve(std::span<const QPointF> points, double tension = 0.5);
    bool AddCurve(const QPolygonF& points, double tension = 0.5)
    {
        return AddCurve(std::span(points.data(), points.size()), tension);
    }
    bool AddCurve(const QPolygon& points, double tension = 0.5) { return AddCurve(QPolygonF(points), tension); }
    bool AddClosedCurve(std::span<const QPointF> points, double tension = 0.5);
    bool AddClosedCurve(const QPolygonF& points, double tension = 0.5)
    {
        return AddClosedCurve(std::span(points.data(), points.size()), tension);
    }
    // Closed figures of their own.
    bool AddPolygon(std::span<const QPointF> points);
    bool AddPolygon(const QPolygonF& points) { return AddPolygon(std::span(points.data(), points.size())); }
    bool AddPolygon(const QPolygon& points) { return AddPolygon(QPolygonF(points)); }
    bool AddRectangle(const QRectF& rect);
    bool AddEllipse(const QRectF& rect);
    bool AddPie(const QRectF& rect, double startAngle, double sweepAngle);
    // connect: the first figure of other continues this path's open figure
    // (joined by a line) instead of starting a new one.
    void AddPath(const Path& other, bool connect);

    // Reverses the order of the points (figures come in reverse order, each
    // traced backwards, closed figures stay closed).
    void Reverse();
    void Transform(const QTransform& matrix);
    // Transforms, then replaces every Bezier by line points that stay within
    // flatness of the curve.
    void Flatten(const QTransform& matrix = QTransform(), double flatness = 0.25);

    // Box of all points (control points included); with a pen it grows by
    // half the pen width on every side. Empty rect for an empty path.
    QRectF GetBounds(double penWidth = 0.0) const;
    QRectF GetBounds(const QTransform& matrix, double penWidth = 0.0) const;

    // Fill hit test; open figures count as closed.
    bool IsVisible(QPointF point) const;
    // True when the point lies within penWidth / 2 + tolerance of the
    // outline (closed figures include their closing segment).
    bool IsOutlineVisible(QPointF point, double penWidth, double tolerance = 0.0) const;

    // For drawing only.
    QPainterPath ToQPainterPath() const;
    QPainterPath ToQPainterPath(const QTransform& matrix) const;

private:
    struct Flat {
        std::vector<QPointF> points;
        // Figure i covers points [starts[i], starts[i + 1]).
        std::vector<int> starts;
        std::vector<bool> closed;
        QRectF bounds;
    };

    // Appends points to the open figure (or a new one); the first point gets
    // Start or Line, the others rest.
    void Append(std::span<const QPointF> points, std::uint8_t rest);
    void AppendArc(const QRectF& rect, double startAngle, double sweepAngle);
    void Changed() { flatValid_ = false; }
    const Flat& Flattened() const;

    std::vector<QPointF> points_;
    std::vector<std::uint8_t> types_;
    FillMode fillMode_;
    bool newFigure_ = true;

    mutable Flat flat_;
    mutable bool flatValid_ = false;
};

// Line points of one cubic Bezier (p0 excluded, p3 included) that keep within
// flatness of the curve.
void FlattenBezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double flatness, std::vector<QPointF>& out);

}  // namespace platform
