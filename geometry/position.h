// Points and vectors of the drawing plane (millimetres, y up) with their
// tolerance-based equality, the global tolerances, and the grip marks.
#pragma once

#include <cmath>

class TDrawMode;

namespace platform {
class BinaryWriter;
class BinaryReader;
}  // namespace platform

// Coincidence threshold: a vector shorter than this has no direction;
// Epsilon x 100 is the point-equality distance.
constexpr double Epsilon = 1e-6;
// Pick and grip aperture in device pixels; grip square half-size.
constexpr double PickAperture = 3.5;
// Aperture in device pixels for snapping onto a direction line.
constexpr double DirectionSnapAperture = 8.0;
// A coordinate read from a file beyond this magnitude becomes 0.
constexpr double CoordinateLimit = 2e30;
// v, or 0 beyond CoordinateLimit or for a non-number: the rule of the point
// reader, also for points a reader works out from stored ones.
double SaneCoordinate(double v);

// acos(-1) and PI / 45, set by InitAngles during start-up.
extern double PI;
extern double AngleSnapTolerance;
void InitAngles();

class TPosition2D {
public:
    double x = 0.0;
    double y = 0.0;

    TPosition2D() = default;
    TPosition2D(double px, double py) : x(px), y(py) {}
    TPosition2D(int px, int py) : x(px), y(py) {}

    TPosition2D& Clear()
    {
        x = y = 0.0;
        return *this;
    }

    // Equal when strictly less than Epsilon x 100 apart (not transitive).
    bool operator==(const TPosition2D& o) const { return DistanceTo(o) < Epsilon * 100; }
    bool operator!=(const TPosition2D& o) const { return !(*this == o); }
    TPosition2D operator+(const TPosition2D& o) const { return {x + o.x, y + o.y}; }
    TPosition2D operator-(const TPosition2D& o) const { return {x - o.x, y - o.y}; }
    TPosition2D operator*(double s) const { return {x * s, y * s}; }
    TPosition2D Add(const TPosition2D& o) const { return *this + o; }

    // Overflow answers +infinity, never a small distance.
    double DistanceTo(const TPosition2D& o) const
    {
        const double dx = x - o.x;
        const double dy = y - o.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    static bool IsNear(const TPosition2D& p, const TPosition2D& q, double d) { return p.DistanceTo(q) < d; }
    // Square aperture of tol device pixels around q, both points mapped by the mode.
    static bool IsNearInPixels(const TPosition2D& p, const TDrawMode& mode, const TPosition2D& q, double tol);
    static bool IsInsideBox(const TPosition2D& p, const struct TBox2D& box);

    // The point record: x then y as little-endian doubles, no marker.
    void Save(platform::BinaryWriter& out) const;
    // Coordinates beyond CoordinateLimit (and non-numbers) read as 0.
    void Load(platform::BinaryReader& in);

    // Grip marks at this point, in device pixels.
    void DrawSquareGrip(const TDrawMode& mode) const;
    void DrawCircleGrip(const TDrawMode& mode) const;
    void DrawSquareMark(const TDrawMode& mode, double h) const;
    void DrawCircleMark(const TDrawMode& mode, double r) const;
    void DrawSquareMarkGdiPlus(const TDrawMode& mode, double h) const;
    void DrawCircleMarkGdiPlus(const TDrawMode& mode, double r) const;
    void DrawCrossMark(const TDrawMode& mode) const;
};

// The equality used by all entity code.
inline bool IsEqual(const TPosition2D& a, const TPosition2D& b)
{
    return a == b;
}
