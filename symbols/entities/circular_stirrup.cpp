/*
 * Turns a line, whose start is the centre and whose end lies on the ring, into a circle and two
 * semicircular hooks, and answers drawing, hits, window tests and extents from those pieces.
 * Pieces asks the memo, which fills itself through ExplodeGangjin, and that calls Hook once for
 * each side. The hook size and angle are the state added to the line, so copying, comparing,
 * scaling, saving and loading handle the line's part and then these two fields.
 */
#include "symbols/entities/circular_stirrup.h"

#include <cmath>

#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"

namespace {

constexpr std::int32_t kCircleGangjinMarker = 0;

}  // namespace

static const EntityRegistrar registrar(EtCircleGangjin, &MakeDefaultEntity<CCircleGangjin>);

int CCircleGangjin::ClassTypeCode() const
{
    return EtCircleGangjin;
}

CCircleGangjin::CCircleGangjin()
{
    CCircleGangjin::SetDefaults();
}

CCircleGangjin::CCircleGangjin(const TPosition2D& centre, const TPosition2D& ringPoint)
{
    CCircleGangjin::SetDefaults();
    start = centre;
    end = ringPoint;
}

CCircleGangjin::~CCircleGangjin() = default;

void CCircleGangjin::SetDefaults()
{
    CLine::SetDefaults();
    // These lines come after the line's own defaults so that the stirrup's pen, type and caption
    // win.
    penWidth = 2;
    typeId = EtCircleGangjin;
    name = EntityCaption(EtCircleGangjin);
    hookRadius = 2.0;
    // 20 degrees in radians, about 0.349.
    hookAngle = PI * 20 / 180;
}

void CCircleGangjin::CopyFrom(const CCircleGangjin& other)
{
    CLine::CopyFrom(other);
    hookRadius = other.hookRadius;
    hookAngle = other.hookAngle;
}

std::unique_ptr<CEntity> CCircleGangjin::Clone() const
{
    auto copy = std::make_unique<CCircleGangjin>();
    copy->CopyFrom(*this);
    // The constructor gave the copy this class's type code; the source's own code replaces it.
    copy->typeId = typeId;
    return copy;
}

bool CCircleGangjin::IsEqual(const CEntity& other) const
{
    const auto* ring = dynamic_cast<const CCircleGangjin*>(&other);
    // The signed hook radius is compared, so 2.0 and -2.0 count as different although both draw
    // the same hooks.
    return ring && CLine::IsEqual(other) && geometry::FixedDecimalEqual(hookRadius, ring->hookRadius, 8) &&
           geometry::FixedDecimalEqual(hookAngle, ring->hookAngle, 8);
}

double CCircleGangjin::GetRadius() const
{
    return std::fabs(start.DistanceTo(end));
}

void CCircleGangjin::SetRadius(double x)
{
    // The direction is taken from the old ring point before it is overwritten.
    end = PolarPoint(start, x, LineAngle(start, end));
}

// With the centre at (0,0), ring point (10,0), hookRadius 2, hookAngle a quarter turn and side +1,
// onRing is (0,10), inner (0,6), the hook's centre (0,8) and bulge (-2,8).
std::unique_ptr<CEntity> CCircleGangjin::Hook(double side) const
{
    const double r = std::fabs(hookRadius);
    // An infinite radius is refused here too, since it would give the arc unusable points.
    if (!std::isfinite(r) || r == 0)
        return nullptr;
    const TPosition2D onRing = RotatePoint(end, start, side * hookAngle);
    const double outwards = LineAngle(start, onRing);
    const TPosition2D inner = PolarPoint(onRing, 2 * r, outwards + PI);
    const TPosition2D centre = (onRing + inner) * 0.5;
    // The same sign that chose the side turns the bulge, which keeps the two hooks curving away
    // from each other.
    const TPosition2D bulge = RotatePoint(onRing, centre, side * PI / 2);
    auto hook = std::make_unique<CArc>(onRing, inner, bulge);
    hook->CopyAttributes(*this);
    return hook;
}

void CCircleGangjin::ExplodeGangjin(TRebarPieces& pieces) const
{
    rebarpieces::Append(pieces, std::make_unique<CCircle>(start, GetRadius()), *this);
    for (const double side : {1.0, -1.0}) {
        // Without a usable hook radius the pieces hold the ring alone.
        if (std::unique_ptr<CEntity> hook = Hook(side))
            pieces.push_back(std::move(hook));
    }
}

const TRebarPieces& CCircleGangjin::Pieces() const
{
    return piecesMemo_.Get(*this, [this](TRebarPieces& pieces) { ExplodeGangjin(pieces); });
}

void CCircleGangjin::Draw(TDrawMode mode) const
{
    rebarpieces::Draw(Pieces(), mode);
}

bool CCircleGangjin::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return rebarpieces::HitTest(Pieces(), mode, point, aperture);
}

bool CCircleGangjin::IsInsideRect(TBox2D box) const
{
    return rebarpieces::IsInsideRect(Pieces(), box);
}

void CCircleGangjin::GetExtent(TBox2D& box) const
{
    rebarpieces::GetExtent(Pieces(), box);
}

void CCircleGangjin::Scale(const TPosition2D& origin, double fx, double fy)
{
    CLine::Scale(origin, fx, fy);
    // Factors 2 and 4 have the mean 3, so a hook radius of 2 becomes 6.
    hookRadius *= (fx + fy) / 2;
}

void CCircleGangjin::Save(platform::BinaryWriter& out) const
{
    // Load reads in this same order; a field added to one must be added at the same place in the
    // other.
    out.WriteInt32(kCircleGangjinMarker);
    CLine::Save(out);
    out.WriteDouble(hookRadius);
    out.WriteDouble(hookAngle);
}

void CCircleGangjin::Load(platform::BinaryReader& in)
{
    ReadOnlyRecordMarker(in, "CCircleGangjin", kCircleGangjinMarker);
    CLine::Load(in);
    hookRadius = in.ReadDouble();
    hookAngle = in.ReadDouble();
}

TQueryExtent CCircleGangjin::FreshQueryExtent() const
{
    // The qualified call is needed: the virtual one would come back through GetQueryExtent and the
    // memo without end.
    return CLine::GetQueryExtent();
}

TQueryExtent CCircleGangjin::GetQueryExtent() const
{
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}
