/*
 * Turns four corners, a kind and two sizes into the outline of a beam section and lets the user
 * edit it. BuildOutline produces the vertices, ShownRing guarantees a ring that can be shown, and
 * drawing, grips, hit tests and the query extent each wrap or walk that ring afresh. MoveGrip goes
 * the other way: it recognises a dragged vertex by its index in BuildOutline's ring and changes a
 * size or a box edge. The vertex order is therefore shared between the two and has to change in
 * both together.
 */
#include "symbols/entities/beam.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

namespace {

constexpr std::int32_t kBeamMarker = 0;

const QString& BeamCaption()
{
    static const QString caption = QStringLiteral("梁");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtLiang, &MakeDefaultEntity<CLiang>);

int CLiang::ClassTypeCode() const
{
    return EtLiang;
}

CLiang::CLiang()
{
    CLiang::SetDefaults();
}

// The corners have to be in place before the sizes are taken from them. A box 10 wide and 8 high
// gets a slab of 2.4 and a web of 3.
CLiang::CLiang(const CRectangle& box)
{
    CLiang::SetDefaults();
    SetCorners(box.p1, box.p2, box.p3, box.p4);
    slabThickness = 0.3 * Height();
    sectionWidth = 0.3 * Width();
}

CLiang::CLiang(const CLiang& other)
    : CRectangle(other),
      beamKind(other.beamKind),
      slabThickness(other.slabThickness),
      sectionWidth(other.sectionWidth)
{
    typeId = EtLiang;
}

CLiang& CLiang::operator=(const CLiang& other)
{
    CopyFrom(other);
    return *this;
}

CLiang::~CLiang() = default;

void CLiang::CopyFrom(const CLiang& other)
{
    CRectangle::CopyFrom(other);
    slabThickness = other.slabThickness;
    sectionWidth = other.sectionWidth;
    beamKind = other.beamKind;
}

void CLiang::SetDefaults()
{
    typeId = EtLiang;
    name = BeamCaption();
    slabThickness = 1.0;
    sectionWidth = 1.0;
    beamKind = TBeam;
}

// Walks the section from p1 round to p4, with a0 pointing along the slab and a1 down the height,
// so a rotated box needs no special case. An unlisted kind leaves the vector empty, which
// ShownRing relies on.
void CLiang::BuildOutline(std::vector<TPosition2D>& out) const
{
    out.clear();
    const double W = p1.DistanceTo(p4);
    const double H = p1.DistanceTo(p3);
    const double a0 = LineAngle(p1, p4);
    const double a1 = LineAngle(p1, p3);
    const double s = std::fabs(slabThickness);
    const double w = sectionWidth;
    switch (beamKind) {
    // With p1 (0,8), p4 (10,8), p3 (0,0), slab 2 and web 4, the overhang is (10 - 4) / 2 = 3. The
    // ring is (0,8), (0,6), (3,6), (3,0), (7,0), (7,6), (10,6), (10,8).
    case TBeam: {
        const TPosition2D q1 = PolarPoint(p1, s, a1);
        const TPosition2D q2 = PolarPoint(q1, (W - w) * 0.5, a0);
        const TPosition2D q3 = PolarPoint(q2, H - s, a1);
        const TPosition2D q4 = PolarPoint(q3, w, a0);
        const TPosition2D q5 = PolarPoint(q4, -(H - s), a1);
        const TPosition2D q6 = PolarPoint(q5, (W - w) * 0.5, a0);
        out = {p1, q1, q2, q3, q4, q5, q6, p4};
        break;
    }
    // The web lies flush with the p4-p2 side. In the same box q2 is (6,6) and q3 is (6,0),
    // followed by p2 (10,0). q5 at (10,6) lies on a straight side and adds no corner, but gives
    // MoveGrip a vertex at slab depth.
    case EdgeBeam: {
        const TPosition2D q1 = PolarPoint(p1, s, a1);
        const TPosition2D q2 = PolarPoint(q1, std::fabs(W - w), a0);
        const TPosition2D q3 = PolarPoint(q2, H - s, a1);
        const TPosition2D q5 = PolarPoint(p4, s, a1);
        out = {p1, q1, q2, q3, p2, q5, p4};
        break;
    }
    case IndependentBeam:
        out = {p1, p3, p2, p4};
        break;
    default:
        break;
    }
}

std::vector<TPosition2D> CLiang::ShownRing() const
{
    std::vector<TPosition2D> ring;
    BuildOutline(ring);
    // The corners go in the order p1, p3, p2, p4 because p1 and p2 are opposite each other;
    // numeric order would cross the box.
    if (ring.empty())
        ring = {p1, p3, p2, p4};
    return ring;
}

// p1 stays fixed, and the direction is read before p4 is overwritten. The other corners are laid
// out anew, so a box whose p3 lay on the other side of p1-p4 turns over.
void CLiang::SetSize(double width, double height)
{
    const double a0 = LineAngle(p1, p4);
    p4 = PolarPoint(p1, width, a0);
    p3 = PolarPoint(p1, height, a0 - M_PI / 2);
    p2 = PolarPoint(p3, width, a0);
}

std::unique_ptr<CEntity> CLiang::Clone() const
{
    auto copy = std::make_unique<CLiang>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CLiang::IsEqual(const CEntity& other) const
{
    const auto* b = dynamic_cast<const CLiang*>(&other);
    return b && CRectangle::IsEqual(other) && geometry::AlmostEqual(slabThickness, b->slabThickness, 8) &&
           geometry::AlmostEqual(sectionWidth, b->sectionWidth, 8) && beamKind == b->beamKind;
}

void CLiang::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    CPolygon polygon(ShownRing());
    polygon.CopyAttributes(*this);
    polygon.Draw(std::move(mode));
}

void CLiang::DrawGrips(TDrawMode mode) const
{
    CPolygon(ShownRing()).DrawGrips(std::move(mode));
}

bool CLiang::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return CPolygon(ShownRing()).HitTest(mode, point, aperture);
}

bool CLiang::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    return CPolygon(ShownRing()).HitGrip(mode, point, grip, aperture);
}

// Vertices are matched against the outline as it was before the drag. Other kinds leave at the
// top, which also ensures that the ring has the seven or eight vertices indexed below.
void CLiang::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2 || (beamKind != TBeam && beamKind != EdgeBeam)) {
        CRectangle::MoveGrip(mode, from, to, kind);
        return;
    }
    std::vector<TPosition2D> q;
    BuildOutline(q);
    const double tol = mode.ApertureToDrawing(PickAperture);
    const auto near = [&](std::size_t i) { return q[i].DistanceTo(from) < tol; };
    const double W = p1.DistanceTo(p4);
    const double H = p1.DistanceTo(p3);
    // Depth below the slab edge, whichever side the point is on, and no more than the section
    // height.
    const auto slabFrom = [&](const TPosition2D& p) {
        return std::min(std::fabs(CLine(p1, p4).SignedDistance(p)), H);
    };

    if (beamKind == TBeam) {
        // The web is symmetric, so its width is twice the distance from the centre line. In the
        // box above, dragging q2 to (2,5) gives a slab of 3 and a web of 6. Testing these corners
        // first lets them win when a web as wide as the slab puts q1 and q2 on the same spot.
        if (near(2) || near(5)) {
            slabThickness = slabFrom(to);
            const CLine centre((p1 + p4) * 0.5, (p3 + p2) * 0.5);
            sectionWidth = std::min(2 * std::fabs(centre.SignedDistance(to)), W);
        } else if (near(1)) {
            MoveEdge(p1, p3, to);
        } else if (near(6)) {
            MoveEdge(p4, p2, to);
        } else if (near(3) || near(4)) {
            MoveEdge(p3, p2, to);
        } else {
            CRectangle::MoveGrip(mode, from, to, kind);
        }
        return;
    }
    if (near(1)) {
        MoveEdge(p1, p3, to);
    } else if (near(5)) {
        MoveEdge(p4, p2, to);
    } else if (near(2)) {
        // Here the web is measured from the p4-p2 side without doubling: q2 dragged to (5,5) gives
        // a slab of 3 and a web of 5.
        slabThickness = slabFrom(to);
        sectionWidth = std::min(std::fabs(CLine(p4, p2).SignedDistance(to)), W);
    } else if (near(3)) {
        MoveEdge(p3, p2, to);
    } else {
        CRectangle::MoveGrip(mode, from, to, kind);
    }
}

// The slab is a measure along the height and takes fy, the web one along the width and takes fx.
// Factors 2 and 3 turn sizes 1 and 1 into a web of 2 and a slab of 3.
void CLiang::Scale(const TPosition2D& origin, double fx, double fy)
{
    CRectangle::Scale(origin, fx, fy);
    slabThickness *= fy;
    sectionWidth *= fx;
}

void CLiang::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kBeamMarker);
    CRectangle::Save(out);
    out.WriteDouble(slabThickness);
    out.WriteDouble(sectionWidth);
    out.WriteInt32(beamKind);
}

void CLiang::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = in.ReadInt32();
    if (marker != kBeamMarker)
        throw platform::ReadError("CLiang: unknown record marker " + std::to_string(marker));
    CRectangle::Load(in);
    slabThickness = in.ReadDouble();
    sectionWidth = in.ReadDouble();
    beamKind = in.ReadInt32();
}

TQueryExtent CLiang::GetQueryExtent() const
{
    TQueryExtent q = CRectangle::GetQueryExtent();
    if (!q.bounded)
        return q;
    // A T-beam web of 14 in a box 10 wide has an overhang of -2 and sticks out 2 on each side, so
    // the corners alone would not cover it.
    for (const TPosition2D& v : ShownRing())
        BoxGrow(q.box, v);
    q.bounded = BoxIsFinite(q.box);
    return q;
}
