// The rounded rectangle entity: a rectangle whose corners are rounded by an
// ellipse of cornerWidth x cornerHeight canvas units, not drawing
// millimetres, so the rounding looks the same at every zoom. Upright, the
// units are the canvas's own (device pixels on screen and printer); once
// the box is turned it is drawn in the turned low-metric space, where the
// same numbers are tenths of a millimetre. The sizes are not checked: 0
// gives square corners, and the figure never rounds more than half a side.
//
// Everything but the drawing works on the four corners as the rectangle
// does; the rounding is ignored. A centre grip sets the corner size: its
// drag in device pixels along the drawing's x and y.
//
// Record: int32 marker -1, the rectangle record, cornerWidth, cornerHeight
// (int32 each). A first int32 >= 0 is the older record without either
// marker.
#pragma once

#include <QRegion>

#include <cstdint>

#include "entity/rectangle.h"

class CRoudRect : public CRectangle {
public:
    std::int32_t cornerWidth = 48;
    std::int32_t cornerHeight = 48;

    CRoudRect();
    // Opposite corners a and b: p3 = (a.x, b.y), p4 = (b.x, a.y).
    CRoudRect(const TPosition2D& a, const TPosition2D& b, std::int32_t w, std::int32_t h);
    // Attributes, corners and corner size; the type code is this class's.
    CRoudRect(const CRoudRect& other);
    CRoudRect& operator=(const CRoudRect& other);
    ~CRoudRect() override;

    using CRectangle::CopyFrom;
    // The attributes (not typeId), the corners, then the corner size.
    void CopyFrom(const CRoudRect& other);

    // The filled area in device pixels, turned with the box, for a clip
    // region; the canvas state is left as it was. Hides the rectangle's
    // polygon region.
    QRegion CreateRegion(TDrawMode mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // The fill brush over the area, then the rounded outline; a solid brush
    // also fills the figure itself, in every kind but the XOR highlight.
    void Draw(TDrawMode mode) const override;
    // The rectangle's grips and a square at the centre.
    void DrawGrips(TDrawMode mode) const override;
    // A grip (centre included), else the four straight edges; the rounded
    // corners are tested as square.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The centre, then the rectangle's corners and edge midpoints.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // Nothing when from equals to. kind >= 2 translates; a drag from the
    // centre grip sets the corner size and leaves the corners; anything else
    // is the rectangle's drag.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
