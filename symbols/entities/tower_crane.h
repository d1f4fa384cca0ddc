// The tower crane: a composite of members held by value, never in the
// drawing's list: the mast square with its diagonals at the crane's
// position, the counterweight rectangle behind it, an arc at the jib radius
// (the sweep) and a radius dimension from the mast centre. Two jib lines run
// from the counterweight's front edge to the jib tip and are always drawn.
//
// Members keep their own geometry, attributes and records; the crane draws
// each through a copy carrying the crane's pen and brush, so the crane's
// attributes alone decide the look. The centre and corner points beside the
// rectangles are stored too; every operation updates them with the
// rectangles. Grips change one part and only the others their rule names,
// so the arc and the dimension can be turned apart from the jib.
//
// Record: int32 marker -1, the entity record, the four show flags (a byte
// each), counterweightCentre, counterweightCorner, the counterweight's
// rectangle record, mastCentre, mastCorner, the mast's rectangle record,
// jibTip, the arc record, the dimension record. A first int32 >= 0 is the
// same layout without the marker; any negative one is the marker.
#pragma once

#include <functional>
#include <memory>

#include "entity/arc.h"
#include "entity/entity.h"
#include "entity/rectangle.h"
#include "symbols/entities/dimension_line.h"
#include "entity/query_extent_memo.h"

class CTadiao : public CEntity {
public:
    bool showCounterweight = true;
    bool showMast = true;
    bool showSweepArc = true;
    bool showRadiusDimension = true;
    TPosition2D counterweightCentre;
    TPosition2D counterweightCorner;
    CRectangle counterweight;
    TPosition2D mastCentre;
    TPosition2D mastCorner;
    CRectangle mast;
    TPosition2D jibTip;
    CArc sweepArc;
    CArrowLine radiusDimension;

    CTadiao();
    // The crane of the tool: mast centre, a point giving the jib's direction
    // and radius, and the size unit (the drawing's scale value) of the mast
    // (20 x 20) and the counterweight (10 x 20, 25 behind the centre).
    CTadiao(const TPosition2D& centre, const TPosition2D& jibPoint, double size);
    // Everything of the other, typeId included.
    CTadiao(const CTadiao& other);
    CTadiao& operator=(const CTadiao&) = delete;
    ~CTadiao() override;

    // Attributes, flags, points and members (the members' type codes too).
    void CopyFrom(const CTadiao& other);
    // Moves the jib tip to `to`: the counterweight turns with the jib, the
    // arc and the dimension keep their directions and take the new radius.
    void SetJibTip(const TPosition2D& from, const TPosition2D& to);
    // The dimension's arrowheads as the property dialog offers them: 0 solid,
    // 1 hollow, 2 open strokes, 3 none.
    int GetArrowType() const;
    void SetArrowType(int type);
    // Everything moved by to - from.
    void Translate(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // The dimension's label font.
    void SetFont(const platform::FontValue* font) override;
    void Draw(TDrawMode mode) const override;
    void DrawGrips(TDrawMode mode) const override;
    // Near the tip, the counterweight or mast centre, or any member's own
    // hit, shown or not; the jib lines are not tested.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    bool IsInsideRect(TBox2D box) const override;
    // The tip and the parts shown.
    void GetExtent(TBox2D& box) const override;
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // Every member, shown or not (hidden parts still answer hits and grips).
    TQueryExtent GetQueryExtent() const override;
    // The members' hit extents and the grips: the radius label is not hit.
    TQueryExtent GetHitQueryExtent() const override;
    bool HitsNarrowerThanDrawn() const override;
    void NoteExtentDrawingScale(double drawingScale) const override;

private:
    // The dimension's ends, its measured points with them: with its
    // extension lines hidden they only count in its extent, which must stay
    // about the crane.
    void SetDimensionEnds(const TPosition2D& startPoint, const TPosition2D& endPoint);
    // A member's copy in the crane's pen and brush.
    template <class T>
    void DrawMember(const T& member, const TDrawMode& mode) const;
    // One transform on every stored point and every member.
    void TransformAll(const std::function<TPosition2D(const TPosition2D&)>& point,
                      const std::function<void(CEntity&)>& member);

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
};
