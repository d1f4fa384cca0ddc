// The beam cross-section: a rectangle whose corners fix the slab width
// (p1 -> p4) and the section height (p1 -> p3), with the outline of a
// T-beam, an edge beam or an independent beam drawn inside it.
//
// Only the corners and the three parameters are stored; the outline is
// rebuilt from them for every draw, grip and hit. Everything else (snaps,
// window selection, extent, rotation, mirroring) is the rectangle's and
// works on the corners.
//
// Record: int32 marker 0 (the only one accepted), the rectangle record,
// slabThickness, sectionWidth (doubles), beamKind (int32, written last).
#pragma once

#include <cstdint>
#include <vector>

#include "entity/rectangle.h"

class CLiang : public CRectangle {
public:
    enum Kind : std::int32_t { TBeam = 0, EdgeBeam = 1, IndependentBeam = 2 };

    std::int32_t beamKind = TBeam;
    // Measured from the edge p1-p4 towards p3.
    double slabThickness = 1.0;
    // The web's width along p1-p4.
    double sectionWidth = 1.0;

    CLiang();
    // The corners only (not the attributes); slab 0.3 of the height, web
    // 0.3 of the width.
    explicit CLiang(const CRectangle& box);
    CLiang(const CLiang& other);
    CLiang& operator=(const CLiang& other);
    ~CLiang() override;

    // Attributes and corners, then the three parameters.
    void CopyFrom(const CLiang& other);
    // The closed ring of the section (the last vertex joins the first along
    // p4-p1); empty for a kind without an outline.
    void BuildOutline(std::vector<TPosition2D>& out) const;
    // Width W and direction a0 are kept, height H is laid out at a0 - pi/2
    // from p1, the way the property dialog rebuilds the box.
    void SetSize(double width, double height);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    // Type, caption and parameters only: the corners and the attributes
    // keep what they have.
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    void DrawGrips(TDrawMode mode) const override;
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // The slab and web corners change the parameters or move an edge; the
    // rest is the rectangle's drag.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // The corners and the outline: odd parameters put the outline outside
    // the box.
    TQueryExtent GetQueryExtent() const override;

private:
    // The outline, or the corner ring for a kind without one (only a record
    // can hold such a kind): it still shows and can be picked.
    std::vector<TPosition2D> ShownRing() const;
};
