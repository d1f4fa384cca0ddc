/*
 * Draws and edits a line with a zigzag in its middle, as one copy or as a filled pair.
 * ZigzagPoints is the common source of the shape: Zigzag runs it on the entity's own ends for
 * grips and picking, CopyZigzags on two offset lines for the double form. MoveGrip reads the same
 * six points by index and turns a dragged vertex back into a length or height. The query extent
 * covers both the centre zigzag and the offset copies and is reached through a memo.
 */
#include "symbols/entities/break_symbol.h"

#include <cmath>
#include <string>

#include "entity/entity_factory.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "symbols/entities/double_line.h"

namespace {

constexpr std::int32_t kBreakSymbolMarker = 0;
constexpr std::int32_t kDashDotDot = 4;

const QString& BreakSymbolCaption()
{
    static const QString caption = QStringLiteral("折断线");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtZheDuanLine, &MakeDefaultEntity<CZheDuanLine>);

int CZheDuanLine::ClassTypeCode() const
{
    return EtZheDuanLine;
}

CZheDuanLine::CZheDuanLine()
{
    CZheDuanLine::SetDefaults();
}

// The ends survive SetDefaults, which sets only the type, caption and the four zigzag fields.
CZheDuanLine::CZheDuanLine(const CLine& line)
{
    start = line.GetStartPoint();
    end = line.GetEndPoint();
    CZheDuanLine::SetDefaults();
}

// The memo is not in the list, so a copy starts with an empty one instead of the source's
// remembered extent.
CZheDuanLine::CZheDuanLine(const CZheDuanLine& other)
    : CLine(other),
      zigzagLength(other.zigzagLength),
      zigzagHeight(other.zigzagHeight),
      lineSpacing(other.lineSpacing),
      lineCount(other.lineCount)
{
    typeId = EtZheDuanLine;
}

CZheDuanLine& CZheDuanLine::operator=(const CZheDuanLine& other)
{
    CopyFrom(other);
    return *this;
}

CZheDuanLine::~CZheDuanLine() = default;

void CZheDuanLine::CopyFrom(const CZheDuanLine& other)
{
    CLine::CopyFrom(other);
    zigzagLength = other.zigzagLength;
    zigzagHeight = other.zigzagHeight;
    lineSpacing = other.lineSpacing;
    lineCount = other.lineCount;
}

void CZheDuanLine::SetDefaults()
{
    typeId = EtZheDuanLine;
    name = BreakSymbolCaption();
    zigzagLength = 10.0;
    zigzagHeight = 10.0;
    lineSpacing = 6.0;
    lineCount = 2;
}

// From (0,0) to (100,0) with length and height 10, the points are (0,0), (45,0), (47.5,5),
// (52.5,-5), (55,0), (100,0). Each peak lies half the height off the line. Points are added after
// those already in the vector, so a caller wanting a single zigzag passes an empty one.
void CZheDuanLine::ZigzagPoints(const TPosition2D& a, const TPosition2D& b, std::vector<TPosition2D>& out) const
{
    const double l = std::fabs(zigzagLength);
    const double h = std::fabs(zigzagHeight);
    const double angle = LineAngle(a, b);
    const TPosition2D m = (a + b) * 0.5;
    const TPosition2D z1 = PolarPoint(m, -l / 2, angle);
    const TPosition2D z2 = PolarPoint(PolarPoint(z1, l / 4, angle), h / 2, angle + PI / 2);
    const TPosition2D z3 = PolarPoint(PolarPoint(z2, l / 2, angle), h, angle - PI / 2);
    const TPosition2D z4 = PolarPoint(m, l / 2, angle);
    out.insert(out.end(), {a, z1, z2, z3, z4, b});
}

std::vector<TPosition2D> CZheDuanLine::Zigzag() const
{
    std::vector<TPosition2D> points;
    ZigzagPoints(start, end, points);
    return points;
}

void CZheDuanLine::CopyZigzags(std::vector<TPosition2D>& left, std::vector<TPosition2D>& right) const
{
    CLine copy(start, end);
    copy.OffsetBy(lineSpacing * 0.5);
    ZigzagPoints(copy.start, copy.end, left);
    // The line already sits half a spacing to one side, so going back a whole spacing puts it half
    // a spacing on the other. With spacing 6 the offsets are 3 and -3.
    copy.OffsetBy(-lineSpacing);
    ZigzagPoints(copy.start, copy.end, right);
}

std::unique_ptr<CEntity> CZheDuanLine::Clone() const
{
    auto copy = std::make_unique<CZheDuanLine>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CZheDuanLine::IsEqual(const CEntity& other) const
{
    const auto* z = dynamic_cast<const CZheDuanLine*>(&other);
    return z && CLine::IsEqual(other) && geometry::AlmostEqual(zigzagLength, z->zigzagLength, 8) &&
           geometry::AlmostEqual(zigzagHeight, z->zigzagHeight, 8) &&
           geometry::AlmostEqual(lineSpacing, z->lineSpacing, 8) && lineCount == z->lineCount;
}

void CZheDuanLine::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    if (lineCount == 1) {
        CBreakLine line(Zigzag());
        line.CopyAttributes(*this);
        line.Draw(std::move(mode));
        return;
    }
    // Any other count draws nothing, though grips and picking still work on the centre zigzag.
    if (lineCount != 2)
        return;
    std::vector<TPosition2D> left, right;
    CopyZigzags(left, right);
    // The fill is left out of the XOR highlight, which shows the two lines only.
    if (mode.drawKind != DrawXorHighlight) {
        std::vector<TPosition2D> ring = left;
        // The second side is added backwards, so the ring goes out along one copy and returns
        // along the other; in forward order its edges would cross.
        ring.insert(ring.end(), right.rbegin(), right.rend());
        CPolygon band(std::move(ring));
        band.CopyAttributes(*this);
        // Without this the band would also draw the two short edges joining the copies at their
        // ends. The zigzag lines are drawn separately afterwards, on top of the fill.
        band.HideOutline();
        band.Draw(mode);
    }
    for (std::vector<TPosition2D>* side : {&left, &right}) {
        CBreakLine line(std::move(*side));
        line.CopyAttributes(*this);
        line.Draw(mode);
    }
}

void CZheDuanLine::DrawGrips(TDrawMode mode) const
{
    CBreakLine line(Zigzag());
    line.CopyAttributes(*this);
    // Set after CopyAttributes, which would otherwise bring back the entity's own pen style.
    line.SetPenStyle(kDashDotDot);
    line.Draw(mode);
    line.DrawGrips(std::move(mode));
}

bool CZheDuanLine::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    return CDBbreakLine(Zigzag()).HitTest(mode, point, aperture);
}

bool CZheDuanLine::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    return CDBbreakLine(Zigzag()).HitGrip(mode, point, grip, aperture);
}

// Vertices 1 and 4 set the length and 2 and 3 the height; the ends, and any vertex not matched, go
// to the line's own drag. The points are taken before anything changes, so matching uses the shape
// the user grabbed.
void CZheDuanLine::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        CLine::MoveGrip(mode, from, to, kind);
        return;
    }
    const double len = start.DistanceTo(end);
    const double tol = mode.ApertureToDrawing(PickAperture);
    const std::vector<TPosition2D> v = Zigzag();
    const auto near = [&](std::size_t i) { return v[i].DistanceTo(from) < tol; };
    if (near(1) || near(4)) {
        const TPosition2D foot = PerpendicularFoot(to);
        double d = start.DistanceTo(foot);
        if (d > len)
            d = end.DistanceTo(foot);
        zigzagLength = std::fabs(len - 2 * d);
    } else if (near(2) || near(3)) {
        // A peak stands at half the height, so a pointer 8 away from the line gives a height of
        // 16.
        zigzagHeight = 2 * std::fabs(SignedDistance(to));
    } else {
        CLine::MoveGrip(mode, from, to, kind);
    }
}

// The length follows fx and the height fy whatever the line's direction, and the spacing takes the
// mean. Factors 2 and 4 turn 10, 10 and 6 into 20, 40 and 18.
void CZheDuanLine::Scale(const TPosition2D& origin, double fx, double fy)
{
    CLine::Scale(origin, fx, fy);
    zigzagLength *= fx;
    zigzagHeight *= fy;
    lineSpacing *= (fx + fy) / 2;
}

void CZheDuanLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kBreakSymbolMarker);
    CLine::Save(out);
    out.WriteDouble(zigzagLength);
    out.WriteDouble(zigzagHeight);
    out.WriteDouble(lineSpacing);
    out.WriteInt32(lineCount);
    out.WriteInt32(0);
}

void CZheDuanLine::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = in.ReadInt32();
    if (marker != kBreakSymbolMarker)
        throw platform::ReadError("CZheDuanLine: unknown record marker " + std::to_string(marker));
    CLine::Load(in);
    zigzagLength = in.ReadDouble();
    zigzagHeight = in.ReadDouble();
    lineSpacing = in.ReadDouble();
    lineCount = in.ReadInt32();
    // The reserved value still has to be consumed, or the next read would start four bytes too
    // early.
    in.ReadInt32();
}

// Starts from the line's box, then adds the picked centre zigzag and every vertex of both offset
// copies, even when lineCount draws only one or none.
TQueryExtent CZheDuanLine::FreshQueryExtent() const
{
    TQueryExtent q = CLine::GetQueryExtent();
    if (!q.bounded)
        return q;
    CDBbreakLine picked(Zigzag());
    q.Unite(QueryExtentOfExtent(picked));
    std::vector<TPosition2D> left, right;
    CopyZigzags(left, right);
    for (const TPosition2D& p : left)
        BoxGrow(q.box, p);
    for (const TPosition2D& p : right)
        BoxGrow(q.box, p);
    // The union may have cleared the flag, so it is combined with the finite test and not replaced
    // by it.
    q.bounded = q.bounded && BoxIsFinite(q.box);
    // Assigned after the union, so the entity's own pen width decides the pixel margin.
    q.pixels = std::abs(double(penWidth));
    return q;
}

TQueryExtent CZheDuanLine::GetQueryExtent() const
{
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}
