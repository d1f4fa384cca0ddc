// The spline: a smooth curve through every vertex of a polyline, the
// cardinal spline of the path code at its default tension (0.5). A flag
// closes it back to the first vertex; a closed spline may be filled.
//
// Only drawing, grips, the hit test and vertex insertion follow the curve.
// Everything else (snaps, segment hits, intersections, extent, window test,
// grip dragging, deletion, break, fillet) is the polyline's and works on the
// chords between vertices, so a snapped midpoint or the extent need not lie
// on the curve. Break and fillet pieces are clones, hence splines.
//
// Record: int32 marker -1, the polyline record, uint8 closed (0 or 1). A
// first int32 >= 0 is an older record that begins with the polyline part.
#pragma once

#include <memory>
#include <vector>

#include "entity/polyline.h"

namespace platform {
class Graphics;
}

class CCurveline : public CBreakLine {
public:
    // Drawn (and filled) back to the first vertex.
    bool closed = false;

    CCurveline();
    explicit CCurveline(std::vector<TPosition2D> points);
    // Vertices, attributes and the flag; typeId is that of a new spline.
    CCurveline(const CCurveline& other);
    CCurveline& operator=(const CCurveline& other);
    ~CCurveline() override;

    // Vertices, then attributes, then the flag.
    void CopyFrom(const CCurveline& other);
    // A new open polyline through the vertices with this spline's
    // attributes (its name included); the flag is dropped.
    std::unique_ptr<CBreakLine> ToBreakLine() const;
    // The XOR highlight: the open curve's Bezier points drawn as one chain.
    // A closed spline shows its open curve only.
    void DrawPathAsBezier(const TDrawMode& mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The polyline's equality (type code included) and the same flag.
    bool IsEqual(const CEntity& other) const override;
    // The entity defaults (not the polyline's), then code, caption, open.
    void SetDefaults() override;
    // Kind 3 through DrawPathAsBezier, every other through DrawGdiPlus;
    // kinds 1 and 4 add the grips.
    void Draw(TDrawMode mode) const override;
    // The open curve through the device vertices, closed or not.
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    // Anti-aliased curve in the entity's pen; closed: filled with the
    // entity's brush, then outlined. Pen style 5 strokes nothing.
    void DrawGdiPlus(const TDrawMode& mode, platform::Graphics& graphics) const override;
    // A square grip at every vertex, no midpoint grips.
    void DrawGrips(TDrawMode mode) const override;
    // A vertex within the aperture, else the open curve within the aperture
    // on either side; the part closing a closed spline is not hit.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The curve overshoots the vertices' box by up to a sixth of it.
    TQueryExtent GetQueryExtent() const override;
    // The point itself becomes a vertex where the curve runs under it, after
    // the last vertex the curve has passed. False within PickAperture
    // pixels of a vertex or off the curve.
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void Save(platform::BinaryWriter& out) const override;
    // A record that ends before the flag is a ReadError.
    void Load(platform::BinaryReader& in) override;
};

// A new spline through the polyline's vertices with its attributes, name
// included; open, type code of a spline. Any vertex count.
std::unique_ptr<CCurveline> ToCurveline(const CBreakLine& polyline);

// The points of the entity's path (ToPathPoints) in the given mode: for a
// spline the Bezier anchors and handles of its open curve, the anchors being
// its vertices.
std::vector<TPosition2D> BezierPointsOfEntity(const CEntity& entity, TDrawMode mode);
