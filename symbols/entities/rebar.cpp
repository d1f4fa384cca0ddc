/*
 * Turns two points and three hook fields into a bar with up to two hooks, and answers drawing,
 * hit, window and extent requests from the resulting list. ExplodeGangjin builds the list and
 * Pieces keeps it until the record changes, so a field that shapes a hook has to be part of the
 * record too. StartHook and EndHook differ only in the end and the outward angle they pass to
 * HookAt. Mirror and Scale change the stored radius, never the pieces themselves.
 */
#include "symbols/entities/rebar.h"

#include <cmath>

#include "entity/arc.h"
#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"

namespace {

constexpr std::int32_t kGangjinMarker = 0;

}  // namespace

static const EntityRegistrar registrar(EtGangjin, &MakeDefaultEntity<CGangjin>);

int CGangjin::ClassTypeCode() const
{
    return EtGangjin;
}

CGangjin::CGangjin()
{
    CGangjin::SetDefaults();
}

CGangjin::CGangjin(const TPosition2D& startPoint, const TPosition2D& endPoint)
{
    // Defaults go first so that nothing they set can overwrite the two points.
    CGangjin::SetDefaults();
    start = startPoint;
    end = endPoint;
}

CGangjin::~CGangjin() = default;

void CGangjin::SetDefaults()
{
    // The line's defaults come first; the type code, caption and pen width below must override
    // them.
    CLine::SetDefaults();
    typeId = EtGangjin;
    name = EntityCaption(EtGangjin);
    penWidth = 2;
    hookRadius = 2.0;
    hookEnds = 0;
    hookKind = 0;
}

void CGangjin::CopyFrom(const CGangjin& other)
{
    CLine::CopyFrom(other);
    hookRadius = other.hookRadius;
    hookEnds = other.hookEnds;
    hookKind = other.hookKind;
}

std::unique_ptr<CEntity> CGangjin::Clone() const
{
    auto copy = std::make_unique<CGangjin>();
    copy->CopyFrom(*this);
    // Set after CopyFrom, so the clone carries this object's type code whatever the line's copy
    // does with it.
    copy->typeId = typeId;
    return copy;
}

bool CGangjin::IsEqual(const CEntity& other) const
{
    const auto* bar = dynamic_cast<const CGangjin*>(&other);
    // The radius is compared with its sign, so two bars with hooks on opposite sides differ.
    return bar && CLine::IsEqual(other) && geometry::FixedDecimalEqual(hookRadius, bar->hookRadius, 8) &&
           hookEnds == bar->hookEnds && hookKind == bar->hookKind;
}

std::unique_ptr<CEntity> CGangjin::HookAt(const TPosition2D& at, double outwards) const
{
    // Infinity is refused along with NaN, as the far end would not be a finite point.
    if ((hookKind != 0 && hookKind != 1) || !std::isfinite(hookRadius) || hookRadius == 0)
        return nullptr;
    const double r = hookRadius;
    // The far end lies 2r across the bar: left of it for r > 0.
    const TPosition2D far = PolarPoint(at, 2 * r, Angle() + PI / 2);
    std::unique_ptr<CEntity> hook;
    if (hookKind == 0) {
        const TPosition2D centre = (at + far) * 0.5;
        // A bar from (0,0) to (10,0) with r = 2 has its end hook run from (10,0) to (10,4) about
        // (10,2), bulging through (12,2). With r = -2 the far end is (10,-4); fabs keeps the bulge
        // at (12,-2), still beyond the end.
        hook = std::make_unique<CArc>(at, far, PolarPoint(centre, std::fabs(r), outwards));
    } else {
        hook = std::make_unique<CLine>(at, far);
    }
    hook->CopyAttributes(*this);
    return hook;
}

std::unique_ptr<CEntity> CGangjin::StartHook() const
{
    return HookAt(start, Angle() + PI);
}

std::unique_ptr<CEntity> CGangjin::EndHook() const
{
    return HookAt(end, Angle());
}

void CGangjin::ExplodeGangjin(TRebarPieces& pieces) const
{
    rebarpieces::Append(pieces, std::make_unique<CLine>(start, end), *this);
    // The hooks carry the attributes already.
    if (hookEnds == 0 || hookEnds == 1) {
        if (std::unique_ptr<CEntity> hook = StartHook())
            pieces.push_back(std::move(hook));
    }
    if (hookEnds == 0 || hookEnds == 2) {
        if (std::unique_ptr<CEntity> hook = EndHook())
            pieces.push_back(std::move(hook));
    }
}

const TRebarPieces& CGangjin::Pieces() const
{
    return piecesMemo_.Get(*this, [this](TRebarPieces& pieces) { ExplodeGangjin(pieces); });
}

void CGangjin::Draw(TDrawMode mode) const
{
    rebarpieces::Draw(Pieces(), mode);
}

bool CGangjin::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return rebarpieces::HitTest(Pieces(), mode, point, aperture);
}

bool CGangjin::IsInsideRect(TBox2D box) const
{
    return rebarpieces::IsInsideRect(Pieces(), box);
}

void CGangjin::GetExtent(TBox2D& box) const
{
    rebarpieces::GetExtent(Pieces(), box);
}

void CGangjin::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    CLine::Mirror(axis1, axis2);
    // A reflection swaps left and right of the bar, so the sign must flip for the hooks to follow
    // the mirrored picture.
    hookRadius = -hookRadius;
}

void CGangjin::Scale(const TPosition2D& origin, double fx, double fy)
{
    CLine::Scale(origin, fx, fy);
    // Factors 2 and 4 turn a radius of 2 into 6; the bent hook stays a semicircle even when the
    // factors differ.
    hookRadius *= (fx + fy) / 2;
}

void CGangjin::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kGangjinMarker);
    CLine::Save(out);
    out.WriteDouble(hookRadius);
    out.WriteInt32(hookEnds);
    out.WriteInt32(hookKind);
}

void CGangjin::Load(platform::BinaryReader& in)
{
    // The reads below must keep the order in which Save writes.
    ReadOnlyRecordMarker(in, "CGangjin", kGangjinMarker);
    CLine::Load(in);
    hookRadius = in.ReadDouble();
    hookEnds = in.ReadInt32();
    hookKind = in.ReadInt32();
}
