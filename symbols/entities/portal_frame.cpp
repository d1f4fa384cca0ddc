/*
 * Turns a rectangle's corners and tube radii into the drawn tubes of a door frame. The size
 * methods derive lengths from the sides p1-p3 and p1-p4, TopBarEnds fixes the point a that the
 * inner parts are measured from, and ForEachMember builds the tubes as temporaries and hands them
 * to a visitor. Members clones them into a memo that both drawing and the query extent read, so a
 * change to the geometry reaches both. The memo is renewed when the record changes, so whatever
 * alters a tube has to be saved in the record.
 */
#include "symbols/entities/portal_frame.h"

#include <cmath>
#include <string>

#include "entity/bezier.h"
#include "entity/entity_factory.h"
#include "entity/mixed_polyline.h"
#include "entity/parallel_offset.h"
#include "entity/polyline.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "symbols/entities/double_line.h"

namespace {

constexpr std::int32_t kPortalFrameMarker = 0;

const QString& PortalFrameCaption()
{
    // Built on the first call, so a frame made during another file's static initialisation still
    // gets its caption.
    static const QString caption = QStringLiteral("门架");
    return caption;
}

// The frame's axes, worked out once per call.
struct TFrameAxes {
    double down;    // angle of p1 -> p3
    double across;  // angle of p1 -> p4
    // Ends of the axes the halves mirror about.
    TPosition2D verticalA, verticalB;
    TPosition2D horizontalA, horizontalB;

    // p1 and p2 are opposite corners; p3 lies down from p1 and p4 across from it.
    explicit TFrameAxes(const CRectangle& r)
        : down(LineAngle(r.p1, r.p3)),
          across(LineAngle(r.p1, r.p4)),
          verticalA((r.p1 + r.p4) * 0.5),
          verticalB((r.p3 + r.p2) * 0.5),
          horizontalA((r.p1 + r.p3) * 0.5),
          horizontalB((r.p4 + r.p2) * 0.5)
    {
    }
    TPosition2D Down(const TPosition2D& from, double d) const { return PolarPoint(from, d, down); }
    TPosition2D Across(const TPosition2D& from, double d) const { return PolarPoint(from, d, across); }
};

}  // namespace

static const EntityRegistrar registrar(EtMenjia, &MakeDefaultEntity<CMenjia>);

int CMenjia::ClassTypeCode() const
{
    return EtMenjia;
}

CMenjia::CMenjia()
{
    CMenjia::SetDefaults();
}

CMenjia::CMenjia(const CRectangle& box)
{
    CRectangle::CopyFrom(box);
    // Must follow the copy, which brings the rectangle's own attributes; the frame's type and
    // caption replace them here.
    CMenjia::SetDefaults();
}

CMenjia::CMenjia(const CMenjia& other)
    : CRectangle(other),
      uprightRadius(other.uprightRadius),
      spareRadiusX(other.spareRadiusX),
      topBarRadius(other.topBarRadius),
      spareRadiusY(other.spareRadiusY)
{
    typeId = EtMenjia;
}

CMenjia& CMenjia::operator=(const CMenjia& other)
{
    CopyFrom(other);
    return *this;
}

CMenjia::~CMenjia() = default;

void CMenjia::CopyFrom(const CMenjia& other)
{
    // The memos are not copied: they belong to this object and notice the new record by
    // themselves.
    CRectangle::CopyFrom(other);
    uprightRadius = other.uprightRadius;
    spareRadiusX = other.spareRadiusX;
    topBarRadius = other.topBarRadius;
    spareRadiusY = other.spareRadiusY;
}

void CMenjia::SetDefaults()
{
    typeId = EtMenjia;
    name = PortalFrameCaption();
    uprightRadius = 0.5;
    spareRadiusX = 0.5;
    topBarRadius = 0.5;
    spareRadiusY = 0.5;
}

double CMenjia::TopBarInset() const
{
    return 0.06 * std::fabs(p1.DistanceTo(p3));
}

double CMenjia::LowerBarDrop() const
{
    // For a height of 100 the inset is 6 and the drop 0.15 * 94 = 14.1, measured from the top
    // bar's centre line.
    return 0.15 * (std::fabs(p1.DistanceTo(p3)) - TopBarInset());
}

double CMenjia::QuarterWidth() const
{
    return std::fabs(p1.DistanceTo(p4)) / 4;
}

double CMenjia::HalfWidth() const
{
    return std::fabs(p1.DistanceTo(p4)) / 2;
}

double CMenjia::ArchFootDepth() const
{
    return std::fabs(p1.DistanceTo(p3)) * 3 / 4;
}

double CMenjia::InnerPostDepth() const
{
    const double depth = ArchFootDepth() - QuarterWidth();
    const double drop = LowerBarDrop();
    // A wide frame would leave the post little or negative depth, so it reaches at least the lower
    // bar. Height 100 and width 80 give 75 - 20 = 55; width 300 gives 75 - 75 = 0, raised to 14.1.
    return depth < drop ? drop : depth;
}

void CMenjia::TopBarEnds(TPosition2D& a, TPosition2D& b) const
{
    const TFrameAxes axes(*this);
    const TPosition2D a0 = axes.Down(p1, TopBarInset());
    // Measured along the right edge's own direction, so the bar's end starts on that edge.
    const TPosition2D b0 = PolarPoint(p4, TopBarInset(), LineAngle(p4, p2));
    a = PolarPoint(a0, uprightRadius, LineAngle(a0, b0));
    // The direction again from the moved start.
    b = PolarPoint(b0, -uprightRadius, LineAngle(a, b0));
}

std::vector<std::unique_ptr<CEntity>> CMenjia::BuildLeftBrace() const
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    const double d = InnerPostDepth();
    // Zero height ends here, since the depth is then 0; written negated so that a NaN depth is
    // refused too.
    if (!(d > 0))
        return pieces;
    const TFrameAxes axes(*this);
    const double r = uprightRadius;
    const double quarter = QuarterWidth();
    TPosition2D a, b;
    TopBarEnds(a, b);

    // a already stands one radius inside the left edge, so quarter - r puts the post's centre line
    // exactly a quarter of the width in.
    const TPosition2D x1 = axes.Across(axes.Down(a, r), quarter - r);
    const TPosition2D x2 = axes.Down(x1, d - r);
    std::vector<TPosition2D> right, left;
    OffsetPolyline({x1, x2}, right, left, 2 * r, false);

    const TPosition2D u = axes.Down(a, ArchFootDepth());
    const TPosition2D w = axes.Across(u, quarter - 2 * r);
    // The arch's control points are the midpoints of the legs x2-w and w-u, so the curve rounds
    // off the corner w on its way to the upright.
    const TPosition2D k1 = (x2 + w) * 0.5;
    const TPosition2D k2 = (w + u) * 0.5;
    std::vector<TPosition2D> archRight, archLeft;
    OffsetPolyline({x2, k1, k2, u}, archRight, archLeft, 2 * r, false);

    // The curves take the post's own offset corners in place of archRight[0] and archLeft[0],
    // which are offset along the arch's slanting first leg and would leave the outline broken at
    // the joint.
    pieces.push_back(std::make_unique<CBezierLine>(
        std::vector<TPosition2D>{archRight[3], archRight[2], archRight[1], right[1]}));
    pieces.push_back(std::make_unique<CBreakLine>(std::vector<TPosition2D>{right[1], right[0], left[0], left[1]}));
    pieces.push_back(std::make_unique<CBezierLine>(
        std::vector<TPosition2D>{left[1], archLeft[1], archLeft[2], archLeft[3]}));
    return pieces;
}

void CMenjia::ForEachMember(const std::function<void(const CEntity&)>& visit) const
{
    const TFrameAxes axes(*this);
    const double r = uprightRadius;
    const auto tube = [&](std::vector<TPosition2D> centre, double width) {
        CDBbreakLine line(std::move(centre));
        line.CopyAttributes(*this);
        line.width = width;
        return line;
    };
    // A tube and its image across the vertical axis.
    const auto tubePair = [&](const TPosition2D& from, const TPosition2D& to) {
        CDBbreakLine line = tube({from, to}, 2 * r);
        visit(line);
        // Mirrored in place: the visitor sees the same object twice, so one that keeps a tube must
        // clone it.
        line.Mirror(axes.verticalA, axes.verticalB);
        visit(line);
    };

    visit(tube({p1, p3}, 2 * r));
    visit(tube({p4, p2}, 2 * r));

    TPosition2D a, b;
    TopBarEnds(a, b);
    visit(tube({a, b}, 2 * topBarRadius));

    std::vector<std::unique_ptr<CEntity>> pieces = BuildLeftBrace();
    if (!pieces.empty()) {
        CAllEntity leftOutline{TOwnedEntitySpan(pieces)};
        leftOutline.CopyAttributes(*this);
        visit(leftOutline);
        // From here on the pieces are the right brace; the left outline has to be visited before
        // this.
        for (const std::unique_ptr<CEntity>& piece : pieces)
            piece->Mirror(axes.verticalA, axes.verticalB);
        CAllEntity rightOutline{TOwnedEntitySpan(pieces)};
        rightOutline.CopyAttributes(*this);
        visit(rightOutline);
        pieces.clear();

        for (int k = 1; k <= 2; ++k) {
            const double t = k * (0.3 * ArchFootDepth());
            // Rungs stand at 0.225 and 0.45 of the height below the top bar, and one deeper than
            // the straight post is left out. At height 100 and width 200 the post is 25 deep, so
            // the rung at 22.5 is drawn and the one at 45 is not.
            if (InnerPostDepth() < t)
                break;
            const TPosition2D n = axes.Down(a, t);
            tubePair(n, axes.Across(n, QuarterWidth() - 2 * r));
        }
        // The top bar's inset reflected to the bottom, so the stubs stand as far above the lower
        // edge as the bar lies below the upper one.
        const TPosition2D s = MirrorPoint(a, axes.horizontalA, axes.horizontalB);
        tubePair(s, axes.Across(s, 4 * r));
    }

    const double c = LowerBarDrop();
    // One radius past the post's centre line, on its inner side; taking 2 * r off the half width
    // ends the bar at the other post's inner side.
    const TPosition2D p = axes.Across(axes.Down(a, c), QuarterWidth());
    const TPosition2D q = axes.Across(p, HalfWidth() - 2 * r);
    visit(tube({p, q}, 2 * r));
    // From the lower bar's upper side up to r below the top bar's centre line. With height 100 and
    // r 0.5, e lies 19.6 below the top edge and f 13.1 higher, at 6.5.
    const TPosition2D e = axes.Down((p + q) * 0.5, -r);
    const TPosition2D f = axes.Down(e, -(c - 2 * r));
    visit(tube({e, f}, 2 * r));
}

const TOwnedEntityList& CMenjia::Members() const
{
    return membersMemo_.Get(*this, [this](TOwnedEntityList& members) {
        // Cloned because the visited tubes are gone once the visit returns.
        ForEachMember([&](const CEntity& member) { members.push_back(member.Clone()); });
    });
}

std::unique_ptr<CEntity> CMenjia::Clone() const
{
    auto copy = std::make_unique<CMenjia>();
    copy->CopyFrom(*this);
    // Set last, so the clone carries this object's type code whatever the constructor and CopyFrom
    // left there.
    copy->typeId = typeId;
    return copy;
}

bool CMenjia::IsEqual(const CEntity& other) const
{
    const auto* f = dynamic_cast<const CMenjia*>(&other);
    // The spare radii count too: two frames that draw alike can still be unequal.
    return f && CRectangle::IsEqual(other) && geometry::AlmostEqual(uprightRadius, f->uprightRadius, 8) &&
           geometry::AlmostEqual(spareRadiusX, f->spareRadiusX, 8) &&
           geometry::AlmostEqual(topBarRadius, f->topBarRadius, 8) &&
           geometry::AlmostEqual(spareRadiusY, f->spareRadiusY, 8);
}

void CMenjia::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    if (mode.drawKind == DrawXorHighlight) {
        CRectangle::Draw(std::move(mode));
        return;
    }
    for (const std::unique_ptr<CEntity>& member : Members())
        member->Draw(mode);
}

void CMenjia::Scale(const TPosition2D& origin, double fx, double fy)
{
    CRectangle::Scale(origin, fx, fy);
    // Scaling by 2 across and 1 down turns radii of 0.5 into 1.0 for the uprights and leaves the
    // top bar at 0.5.
    uprightRadius *= fx;
    spareRadiusX *= fx;
    topBarRadius *= fy;
    spareRadiusY *= fy;
}

void CMenjia::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kPortalFrameMarker);
    CRectangle::Save(out);
    out.WriteDouble(uprightRadius);
    out.WriteDouble(spareRadiusX);
    out.WriteDouble(topBarRadius);
    out.WriteDouble(spareRadiusY);
}

void CMenjia::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = in.ReadInt32();
    // Checked before any field is read, so a foreign record leaves the frame as it was.
    if (marker != kPortalFrameMarker)
        throw platform::ReadError("CMenjia: unknown record marker " + std::to_string(marker));
    CRectangle::Load(in);
    uprightRadius = in.ReadDouble();
    spareRadiusX = in.ReadDouble();
    topBarRadius = in.ReadDouble();
    spareRadiusY = in.ReadDouble();
}

TQueryExtent CMenjia::FreshQueryExtent() const
{
    TQueryExtent q = CRectangle::GetQueryExtent();
    if (!q.bounded)
        return q;
    for (const std::unique_ptr<CEntity>& member : Members())
        q.Unite(QueryExtentOfExtent(*member));
    // Set after the loop, replacing the pixel margin gathered from the members; a negative pen
    // width counts by its size.
    q.pixels = std::abs(double(penWidth));
    return q;
}

TQueryExtent CMenjia::GetQueryExtent() const
{
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}
