/*
 * Computes a bent L-shaped bar from a rectangle's four corners, two leg sizes, a hook radius and a
 * side number. GetKeyPoints is the source of the shape: ExplodeGangjin turns its vertices into a
 * polyline with arcs, and the grip methods pick their handles from the same vertices by index.
 * Drawing, hit tests and the extent go through Pieces, which remembers the exploded result. The
 * leg sizes are stored as lengths, not fractions of the rectangle, so moving a corner does not by
 * itself change them.
 */
#include "symbols/entities/l_stirrup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "entity/arc.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"

namespace {

constexpr std::int32_t kLGangjinMarker = 0;

}  // namespace

static const EntityRegistrar registrar(EtLGangjin, &MakeDefaultEntity<CLGangjin>);

int CLGangjin::ClassTypeCode() const
{
    return EtLGangjin;
}

CLGangjin::CLGangjin()
{
    CLGangjin::SetDefaults();
}

CLGangjin::CLGangjin(const CRectangle& corners)
{
    CLGangjin::SetDefaults();
    // The corners must be in place before the legs are halved, because Width and Height depend on
    // them; a 100 by 60 rectangle gives legs of 50 and 30.
    SetCorners(corners.p1, corners.p2, corners.p3, corners.p4);
    verticalLegWidth = Width() / 2;
    horizontalLegHeight = Height() / 2;
}

CLGangjin::CLGangjin(const CLGangjin& other) : CRectangle(other), verticalLegWidth(other.verticalLegWidth), horizontalLegHeight(other.horizontalLegHeight), hookRadius(other.hookRadius), side(other.side)
{
    typeId = other.typeId;
}

CLGangjin& CLGangjin::operator=(const CLGangjin& other)
{
    if (&other != this) {
        CopyFrom(other);
        typeId = other.typeId;
    }
    return *this;
}

CLGangjin::~CLGangjin() = default;

void CLGangjin::SetDefaults()
{
    CRectangle::SetDefaults();
    typeId = EtLGangjin;
    name = EntityCaption(EtLGangjin);
    penWidth = 2;
    verticalLegWidth = 10.0;
    horizontalLegHeight = 10.0;
    hookRadius = 2.0;
    side = 0;
}

void CLGangjin::CopyFrom(const CLGangjin& other)
{
    CRectangle::CopyFrom(other);
    verticalLegWidth = other.verticalLegWidth;
    horizontalLegHeight = other.horizontalLegHeight;
    hookRadius = other.hookRadius;
    side = other.side;
}

std::unique_ptr<CEntity> CLGangjin::Clone() const
{
    auto copy = std::make_unique<CLGangjin>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CLGangjin::IsEqual(const CEntity& other) const
{
    const auto* l = dynamic_cast<const CLGangjin*>(&other);
    return l && CRectangle::IsEqual(other) &&
           geometry::FixedDecimalEqual(horizontalLegHeight, l->horizontalLegHeight, 8) &&
           geometry::FixedDecimalEqual(verticalLegWidth, l->verticalLegWidth, 8) &&
           geometry::FixedDecimalEqual(hookRadius, l->hookRadius, 8) && side == l->side;
}

// The bar's ends stop one radius short of the bottom and outer edges to leave room for the hooks.
// With upright corners, p3 at (0,0), W 100, H 60, legs 50 and 30, radius 2 and side 0, the
// vertices are (50,2), (50,60), (0,60), (0,0), (100,0), (100,30) and (2,30). Callers rely on this
// order: indexes 1 and 5 are the leg grips, the first and last carry the hooks.
void CLGangjin::GetKeyPoints(std::vector<TPosition2D>& points, int whichSide) const
{
    if (whichSide != 0 && whichSide != 1)
        return;
    const double along = LineAngle(p1, p4);
    const double up = LineAngle(p3, p1);
    const double v = std::fabs(verticalLegWidth);
    const double h = std::fabs(horizontalLegHeight);
    const double r = std::fabs(hookRadius);
    const double w = p1.DistanceTo(p4);
    // A right L is the left one seen from the other side edge.
    const bool left = whichSide == 0;
    const double inwards = left ? along : along + PI;
    const TPosition2D& outerTop = left ? p1 : p4;
    const TPosition2D& outerBottom = left ? p3 : p2;
    const TPosition2D& farBottom = left ? p2 : p3;
    const TPosition2D k6 = PolarPoint(farBottom, h, up);
    points.push_back(PolarPoint(PolarPoint(outerBottom, v, inwards), r, up));
    points.push_back(PolarPoint(outerTop, v, inwards));
    points.push_back(outerTop);
    points.push_back(outerBottom);
    points.push_back(farBottom);
    points.push_back(k6);
    points.push_back(PolarPoint(k6, w - r, inwards + PI));
}

std::vector<TPosition2D> CLGangjin::KeyPoints() const
{
    std::vector<TPosition2D> points;
    GetKeyPoints(points, side);
    return points;
}

void CLGangjin::ExplodeGangjin(TRebarPieces& pieces) const
{
    const std::vector<TPosition2D> k = KeyPoints();
    if (k.size() <= 1)
        return;
    const double along = LineAngle(p1, p4);
    const double up = LineAngle(p3, p1);
    const double r = std::fabs(hookRadius);
    // Towards the outer side edge.
    const double outwards = side == 0 ? along + PI : along;
    const bool hooks = std::isfinite(r) && r > 0;
    if (hooks) {
        // For the end at (50,2) with radius 2, the hook runs to (46,2) about the centre (48,2);
        // its third point, (48,0), touches the bottom edge.
        const TPosition2D e = PolarPoint(k.front(), 2 * r, outwards);
        const TPosition2D c = (k.front() + e) * 0.5;
        rebarpieces::Append(pieces, std::make_unique<CArc>(k.front(), e, PolarPoint(c, r, up + PI)), *this);
    }
    rebarpieces::Append(pieces, std::make_unique<CBreakLine>(k), *this);
    if (hooks) {
        // The closing hook drops from (2,30) to (2,26) about (2,28), with its third point (0,28)
        // on the outer side edge.
        const TPosition2D e = PolarPoint(k.back(), 2 * r, up + PI);
        const TPosition2D c = (k.back() + e) * 0.5;
        rebarpieces::Append(pieces, std::make_unique<CArc>(k.back(), e, PolarPoint(c, r, outwards)), *this);
    }
}

void CLGangjin::SetLength(double value)
{
    // What this class calls length is the rectangle's width. Only a leg that is now too long is
    // cut: shortening to 40 takes a leg of 50 to 40, while one of 30 stays.
    CRectangle::SetWidth(value);
    if (verticalLegWidth > value)
        verticalLegWidth = value;
}

void CLGangjin::SetWidth(double value)
{
    CRectangle::SetHeight(value);
    if (horizontalLegHeight > value)
        horizontalLegHeight = value;
}

void CLGangjin::SetVerticalLegWidth(double value)
{
    verticalLegWidth = std::min(value, Width());
}

void CLGangjin::SetHorizontalLegHeight(double value)
{
    horizontalLegHeight = std::min(value, Height());
}

const TRebarPieces& CLGangjin::Pieces() const
{
    return piecesMemo_.Get(*this, [this](TRebarPieces& pieces) { ExplodeGangjin(pieces); });
}

void CLGangjin::Draw(TDrawMode mode) const
{
    rebarpieces::Draw(Pieces(), mode);
}

void CLGangjin::DrawGrips(TDrawMode mode) const
{
    const std::vector<TPosition2D> k = KeyPoints();
    for (std::size_t i = 1; i + 1 < k.size(); ++i)
        k[i].DrawSquareGrip(mode);
}

bool CLGangjin::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return rebarpieces::HitTest(Pieces(), mode, point, aperture);
}

bool CLGangjin::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    const std::vector<TPosition2D> k = KeyPoints();
    // A side other than 0 or 1 yields no key points, so such an entity offers no grips, not even
    // the rectangle's corners.
    if (k.size() < 7)
        return false;
    const double tol = mode.ApertureToDrawing(aperture);
    // Leg grips are tried before the corners because they can coincide: a vertical leg as wide as
    // the rectangle puts k[1] on the far top corner. MoveGrip tests in the same order.
    for (const TPosition2D& legGrip : {k[1], k[5]}) {
        if (legGrip.DistanceTo(point) < tol) {
            grip = legGrip;
            return true;
        }
    }
    return CRectangle::HitGrip(mode, point, grip, aperture);
}

void CLGangjin::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        CRectangle::MoveGrip(mode, from, to, kind);
        return;
    }
    const std::vector<TPosition2D> k = KeyPoints();
    if (k.size() < 7)
        return;
    const double tol = mode.ApertureToDrawing(PickAperture);
    if (k[1].DistanceTo(from) < tol) {
        // The perpendicular distance counts, so sliding the pointer along the edge changes
        // nothing. With W 100, a pointer 130 away gives a leg of 100.
        const CLine outerEdge = side == 0 ? CLine(p1, p3) : CLine(p4, p2);
        SetVerticalLegWidth(std::min(Width(), std::fabs(outerEdge.SignedDistance(to))));
    } else if (k[5].DistanceTo(from) < tol) {
        const CLine bottomEdge(p3, p2);
        SetHorizontalLegHeight(std::min(Height(), std::fabs(bottomEdge.SignedDistance(to))));
    } else {
        CRectangle::MoveGrip(mode, from, to, kind);
    }
}

void CLGangjin::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    CRectangle::Mirror(axis1, axis2);
    if (side == 0)
        side = 1;
    else if (side == 1)
        side = 0;
    // The swaps and the side change belong together: the edge that was p1-p3 is now named p4-p2,
    // which is where side 1 puts the vertical leg. Doing only one of them would move the leg to
    // the opposite edge.
    std::swap(p1, p4);
    std::swap(p3, p2);
}

void CLGangjin::Scale(const TPosition2D& origin, double fx, double fy)
{
    CRectangle::Scale(origin, fx, fy);
    verticalLegWidth *= fx;
    horizontalLegHeight *= fy;
    hookRadius *= (fx + fy) / 2;
}

TQueryExtent CLGangjin::FreshQueryExtent() const
{
    // The qualified call avoids this class's own GetQueryExtent, which would come back here
    // through the memo. The pieces are added because a leg can exceed the rectangle after a corner
    // drag: a leg of 50 in a width of 30 reaches 20 past it.
    TQueryExtent q = CRectangle::GetQueryExtent();
    if (!q.bounded)
        return q;
    rebarpieces::UniteQueryExtents(Pieces(), q);
    return q;
}

void CLGangjin::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kLGangjinMarker);
    CRectangle::Save(out);
    out.WriteDouble(verticalLegWidth);
    out.WriteDouble(horizontalLegHeight);
    out.WriteDouble(hookRadius);
    out.WriteInt32(side);
}

void CLGangjin::Load(platform::BinaryReader& in)
{
    ReadOnlyRecordMarker(in, "CLGangjin", kLGangjinMarker);
    // Fields come in the order Save writes them and are taken as read: the legs are not limited to
    // the rectangle here.
    CRectangle::Load(in);
    verticalLegWidth = in.ReadDouble();
    horizontalLegHeight = in.ReadDouble();
    hookRadius = in.ReadDouble();
    side = in.ReadInt32();
}

TQueryExtent CLGangjin::GetQueryExtent() const
{
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}
