/*
 * Derives an outline and two hook lines from the rectangle's corners and two sizes, and keeps them
 * until the record changes. Drawing uses those pieces alone, while the query extent starts from
 * the rectangle's own and is then widened by them. The hooks are not stored, so moving a corner or
 * changing a size reshapes them at the next request. A new size has to be carried through the copy
 * constructor, CopyFrom, IsEqual, Save and Load alike.
 */
#include "symbols/entities/rectangular_stirrup.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"

namespace {

constexpr std::int32_t kRectangleGangjinMarker = 0;

}  // namespace

static const EntityRegistrar registrar(EtRectangleGangjin, &MakeDefaultEntity<CRectangleGangjin>);

int CRectangleGangjin::ClassTypeCode() const
{
    return EtRectangleGangjin;
}

CRectangleGangjin::CRectangleGangjin()
{
    CRectangleGangjin::SetDefaults();
}

CRectangleGangjin::CRectangleGangjin(const CRectangle& corners)
{
    CRectangleGangjin::SetDefaults();
    // Only the corner points are taken from the argument; pen and other attributes stay at the
    // stirrup's defaults.
    SetCorners(corners.p1, corners.p2, corners.p3, corners.p4);
}

// The memos are left out of the initialiser list, so a copy starts with empty ones and builds its
// own pieces.
CRectangleGangjin::CRectangleGangjin(const CRectangleGangjin& other) : CRectangle(other), hookLength(other.hookLength), hookSetback(other.hookSetback)
{
    typeId = other.typeId;
}

CRectangleGangjin& CRectangleGangjin::operator=(const CRectangleGangjin& other)
{
    if (&other != this) {
        CopyFrom(other);
        typeId = other.typeId;
    }
    return *this;
}

CRectangleGangjin::~CRectangleGangjin() = default;

void CRectangleGangjin::SetDefaults()
{
    CRectangle::SetDefaults();
    typeId = EtRectangleGangjin;
    name = EntityCaption(EtRectangleGangjin);
    // Has to follow the rectangle's defaults, which would otherwise decide the width.
    penWidth = 2;
    hookLength = 5.0;
    hookSetback = 2.0;
}

void CRectangleGangjin::CopyFrom(const CRectangleGangjin& other)
{
    CRectangle::CopyFrom(other);
    hookLength = other.hookLength;
    hookSetback = other.hookSetback;
}

std::unique_ptr<CEntity> CRectangleGangjin::Clone() const
{
    auto copy = std::make_unique<CRectangleGangjin>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CRectangleGangjin::IsEqual(const CEntity& other) const
{
    const auto* box = dynamic_cast<const CRectangleGangjin*>(&other);
    return box && CRectangle::IsEqual(other) && geometry::FixedDecimalEqual(hookLength, box->hookLength, 8) &&
           geometry::FixedDecimalEqual(hookSetback, box->hookSetback, 8);
}

void CRectangleGangjin::ExplodeGangjin(TRebarPieces& pieces) const
{
    rebarpieces::Append(pieces, std::make_unique<CRectangle>(p1, p2, p3, p4), *this);
    // Equal legs of the shorter side from the hook corner span its bisector.
    const double m = std::min(Width(), Height());
    // Stepping the same distance along both edges makes the diagonal halve the corner; unequal
    // steps would lean towards the longer side. With p4 (0,0), p1 (10,0) and p2 (0,6), m is 6,
    // across is (6,6) and the direction 45 degrees. Only this direction is used, not the length.
    const TPosition2D across = PolarPoint(PolarPoint(p4, m, LineAngle(p4, p1)), m, LineAngle(p4, p2));
    const double inwards = LineAngle(p4, across);
    for (const TPosition2D& from : {p1, p2}) {
        // The edge from -> p4 pulled back at p4 by the setback.
        const TPosition2D hookStart = PolarPoint(p4, -hookSetback, LineAngle(from, p4));
        // In that example the default sizes start the first hook at (2,0) and end it near
        // (5.54,3.54); the second runs from (0,2) to about (3.54,5.54). Both share one direction,
        // so they are parallel.
        rebarpieces::Append(pieces, std::make_unique<CLine>(hookStart, PolarPoint(hookStart, hookLength, inwards)),
                            *this);
    }
}

const TRebarPieces& CRectangleGangjin::Pieces() const
{
    return piecesMemo_.Get(*this, [this](TRebarPieces& pieces) { ExplodeGangjin(pieces); });
}

void CRectangleGangjin::Draw(TDrawMode mode) const
{
    rebarpieces::Draw(Pieces(), mode);
}

TQueryExtent CRectangleGangjin::FreshQueryExtent() const
{
    TQueryExtent q = CRectangle::GetQueryExtent();
    // An unbounded extent cannot grow, so the pieces need not be built for it.
    if (!q.bounded)
        return q;
    rebarpieces::UniteQueryExtents(Pieces(), q);
    return q;
}

void CRectangleGangjin::Scale(const TPosition2D& origin, double fx, double fy)
{
    CRectangle::Scale(origin, fx, fy);
    // One factor for both sizes keeps their proportion: factors 2 and 4 turn 5 and 2 into 15 and
    // 6.
    const double mean = (fx + fy) / 2;
    hookLength *= mean;
    hookSetback *= mean;
}

void CRectangleGangjin::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kRectangleGangjinMarker);
    CRectangle::Save(out);
    out.WriteDouble(hookLength);
    out.WriteDouble(hookSetback);
}

void CRectangleGangjin::Load(platform::BinaryReader& in)
{
    ReadOnlyRecordMarker(in, "CRectangleGangjin", kRectangleGangjinMarker);
    // The rectangle's record sits between the marker and the two sizes, as in Save; changing the
    // order in one place alone would misread the file.
    CRectangle::Load(in);
    hookLength = in.ReadDouble();
    hookSetback = in.ReadDouble();
}

TQueryExtent CRectangleGangjin::GetQueryExtent() const
{
    // The first lambda writes nothing: the extent is worked out from the rectangle and its pieces
    // alone.
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}
