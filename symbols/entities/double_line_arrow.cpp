/*
 * Draws, measures, copies and stores a double line that carries arrow heads at its ends. Draw and
 * GetExtent both go through Parts, which keeps the result of BuildParts, so the two work from the
 * same head outlines. BuildParts computes each head's five points with HeadOutline, turns them
 * into drawable pieces with HeadParts, and shortens the shaft by HeadCut at each headed end. Every
 * width used for heads and shaft comes from DrawnWidth, while the measured body uses the stored
 * width. Load must read the fields in exactly the order Save writes them.
 */
#include "symbols/entities/double_line_arrow.h"

#include <cmath>
#include <limits>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

namespace {

constexpr std::int32_t kArrowMarker = -1;
// Every negative marker reads the one layout; 0 or more is handed back for
// the reader to refuse.
constexpr TMarkerPolicy kMarkers{"CArrowDBLine", kArrowMarker, std::numeric_limits<std::int32_t>::max()};

const QString& ArrowCaption()
{
    static const QString caption = QStringLiteral("箭头");
    return caption;
}

bool IsFinite(const TPosition2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A head angle of 180 degrees or more puts the barbs at infinity: such a
// head is not drawn and not measured.
bool AllFinite(const CArrowDBLine::THeadOutline& outline)
{
    for (const TPosition2D& p : outline)
        if (!IsFinite(p))
            return false;
    return true;
}

// Passes on only pen and layer, so the brush of the piece stays its own.
void CopyPen(CEntity& piece, const CEntity& from)
{
    piece.penColor = from.penColor;
    piece.penStyle = from.penStyle;
    piece.penWidth = from.penWidth;
    piece.layer = from.layer;
}

}  // namespace

// Registers the factory during static initialization, so a default arrow can be made from the type
// code alone and then filled by Load.
static const EntityRegistrar registrar(EtArrowDBLine, &MakeDefaultEntity<CArrowDBLine>);

int CArrowDBLine::ClassTypeCode() const
{
    return EtArrowDBLine;
}

CArrowDBLine::CArrowDBLine()
{
    CArrowDBLine::SetDefaults();
}

// Defaults come first, so nothing they reset can undo the points given.
CArrowDBLine::CArrowDBLine(std::vector<TPosition2D> points)
{
    CArrowDBLine::SetDefaults();
    vertices = std::move(points);
}

// Sets the arrow's own type code whatever the source holds, unlike Clone, which carries the
// source's typeId over.
CArrowDBLine::CArrowDBLine(const CArrowDBLine& other)
    : CDBbreakLine(other),
      arrowPosition(other.arrowPosition),
      headAngle(other.headAngle),
      headLength(other.headLength),
      headFilled(other.headFilled),
      headClosed(other.headClosed),
      singleLineArrow(other.singleLineArrow)
{
    typeId = EtArrowDBLine;
}

CArrowDBLine::~CArrowDBLine() = default;

void CArrowDBLine::SetDefaults()
{
    // The base runs first because the lines below replace values it may set, such as typeId, name
    // and width.
    CDBbreakLine::SetDefaults();
    typeId = EtArrowDBLine;
    name = ArrowCaption();
    brushColor = 0xFFFFFF;
    brushStyle = 0;
    width = 2.0;
    startCap = false;
    endCap = false;
    arrowPosition = 1;
    headAngle = 45.0;
    headLength = 8.0;
    headFilled = true;
    headClosed = true;
    singleLineArrow = false;
}

void CArrowDBLine::CopyFrom(const CArrowDBLine& source)
{
    CDBbreakLine::CopyFrom(source);
    arrowPosition = source.arrowPosition;
    headAngle = source.headAngle;
    headLength = source.headLength;
    headFilled = source.headFilled;
    headClosed = source.headClosed;
    singleLineArrow = source.singleLineArrow;
}

std::unique_ptr<CEntity> CArrowDBLine::Clone() const
{
    auto copy = std::make_unique<CArrowDBLine>();
    copy->CopyFrom(*this);
    // The default constructor has already put the class's code here, so the source's typeId is
    // copied explicitly to survive cloning.
    copy->typeId = typeId;
    return copy;
}

bool CArrowDBLine::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CArrowDBLine*>(&other);
    // The null test must stay first: an entity of another class gives a null cast, and the later
    // terms dereference it.
    return o && CDBbreakLine::IsEqual(other) && arrowPosition == o->arrowPosition &&
           geometry::AlmostEqual(headAngle, o->headAngle, 8) && geometry::AlmostEqual(headLength, o->headLength, 8) &&
           headFilled == o->headFilled && headClosed == o->headClosed && singleLineArrow == o->singleLineArrow;
}

bool CArrowDBLine::IsSingleLine() const
{
    return singleLineArrow || geometry::AlmostEqual(width, 0.0, 8);
}

double CArrowDBLine::DrawnWidth() const
{
    // Returns an exact 0.0 even for a width such as 1e-9, which lets HeadCut compare with ==
    // instead of a tolerance.
    return IsSingleLine() ? 0.0 : width;
}

double CArrowDBLine::HeadCut() const
{
    // A closed head covers its whole length, so the shaft stops at the base whatever the width.
    if (headClosed)
        return headLength;
    // Without sides there is nothing to meet the barbs, so the shaft runs to the tip; leaving here
    // also avoids dividing 0 by tan(0) for a zero angle.
    const double w = DrawnWidth();
    if (w == 0.0)
        return 0.0;
    // Where the sides meet the barbs, or the base when the barbs are shorter.
    const double toBarbs = std::fabs((w / 2) / std::tan(headAngle * PI / 360));
    // With width 2 and a 45 degree head, the sides meet the barbs 1 / tan(22.5°) = 2.41 behind the
    // tip, less than the length 8, so 2.41 is cut. At width 10 the distance would be 12.07 and the
    // length 8 wins.
    return std::isnan(toBarbs) ? std::fabs(headLength) : std::min(std::fabs(headLength), toBarbs);
}

CArrowDBLine::THeadOutline CArrowDBLine::HeadOutline(const CLine& segment, bool atStart) const
{
    const TPosition2D tip = atStart ? segment.start : segment.end;
    const double a = LineAngle(segment.start, segment.end);
    // Dividing by 360 rather than 180 gives half the opening in radians, since each barb turns by
    // half the angle from the segment.
    const double h = headAngle * PI / 360;
    // The barb is the hypotenuse over headLength, so the base lies exactly headLength from the
    // tip. For 45 degrees and length 8 it is 8 / cos(22.5°) = 8.66.
    const double barb = headLength / std::cos(h);
    // The reference point lies along the x axis from the tip, turned onto
    // either barb; the start head's points the other way.
    const TPosition2D reference(atStart ? tip.x + barb : tip.x - barb, tip.y);
    const TPosition2D p1 = RotatePoint(reference, tip, a - h);
    const TPosition2D p2 = RotatePoint(reference, tip, a + h);
    const double w = std::fabs(DrawnWidth());
    const double base = LineAngle(p1, p2);
    // Centres the shaft on the base: a base of 6.63 and width 2 leave 2.31 on either side. Width 0
    // puts P3 and P4 together at the middle, and a shaft wider than the base gives a negative
    // distance, so P3 falls outside P1.
    const TPosition2D p3 = PolarPoint(p1, (p1.DistanceTo(p2) - w) / 2, base);
    const TPosition2D p4 = PolarPoint(p3, w, base);
    return {p3, p1, tip, p2, p4};
}

CArrowDBLine::THeadOutline CArrowDBLine::StartHeadOutline(const CLine& segment) const
{
    return HeadOutline(segment, true);
}

CArrowDBLine::THeadOutline CArrowDBLine::EndHeadOutline(const CLine& segment) const
{
    return HeadOutline(segment, false);
}

std::optional<CArrowDBLine::THeadParts> CArrowDBLine::HeadParts(const THeadOutline& outline) const
{
    if (!AllFinite(outline))
        return std::nullopt;
    THeadParts head;
    if (headClosed) {
        CPolygon fill(std::vector<TPosition2D>(outline.begin(), outline.end()));
        fill.CopyAttributes(*this);
        // An unfilled closed head still gets its polygon, only with the fill cleared; the rim
        // comes from head.line in both cases.
        if (!headFilled)
            fill.ClearFill();
        // The polygon's own outline would also run along the base from P4 to P3, across the
        // shaft's joint.
        fill.HideOutline();
        head.fill = std::move(fill);
        // The base stays open between P3 and P4, where the shaft joins.
        head.line.vertices.assign(outline.begin(), outline.end());
    } else {
        // Indices 1 to 3 are P1, tip and P2; the shaft points P3 and P4 have no part in an open
        // head.
        head.line.vertices = {outline[1], outline[2], outline[3]};
    }
    CopyPen(head.line, *this);
    return head;
}

void CArrowDBLine::THeadParts::Draw(const TDrawMode& mode) const
{
    // The fill goes first so that the rim is drawn over it.
    if (fill)
        fill->CPolygon::FillInterior(mode);
    line.CBreakLine::Draw(mode);
}

// Builds the head afresh from the given segment, without the kept parts and without looking at
// arrowPosition.
void CArrowDBLine::DrawStartHead(const CLine& firstSegment, const TDrawMode& mode) const
{
    if (const std::optional<THeadParts> head = HeadParts(StartHeadOutline(firstSegment)))
        head->Draw(mode);
}

void CArrowDBLine::DrawEndHead(const CLine& lastSegment, const TDrawMode& mode) const
{
    if (const std::optional<THeadParts> head = HeadParts(EndHeadOutline(lastSegment)))
        head->Draw(mode);
}

void CArrowDBLine::BuildParts(TArrowParts& parts) const
{
    const std::vector<CLine> segments = ToSegments();
    // Leaves hasSegments false, which makes GetExtent keep the caller's box untouched.
    if (segments.empty())
        return;
    parts.hasSegments = true;
    CDBbreakLine body(vertices);
    // The stored width, not DrawnWidth: a single-line arrow is still measured as wide as its
    // record says. The arrow's closed and cap flags are not handed to this body either.
    body.width = width;
    // A box the body leaves as it is when it has no sides: a written one
    // never has its left edge at +inf and its right one at -inf.
    constexpr double inf = std::numeric_limits<double>::infinity();
    TBox2D bodyBox{inf, inf, -inf, -inf};
    body.GetExtent(bodyBox);
    if (!(bodyBox.minX == inf && bodyBox.maxX == -inf))
        parts.bodyBox = bodyBox;
    // A head's points grow the extent.
    const auto keepHead = [&parts](const THeadOutline& outline) {
        if (AllFinite(outline))
            parts.headPoints.insert(parts.headPoints.end(), outline.begin(), outline.end());
    };
    const double cut = std::fabs(HeadCut());
    std::vector<TPosition2D> shaft = vertices;
    const bool atStart = arrowPosition == 0 || arrowPosition == 2;
    const bool atEnd = arrowPosition == 1 || arrowPosition == 2;
    // Each end is moved along its own segment as it stands, so on a single
    // segment the two cuts do not depend on each other.
    if (atStart) {
        const THeadOutline outline = StartHeadOutline(segments.front());
        keepHead(outline);
        if (std::optional<THeadParts> head = HeadParts(outline))
            parts.heads.push_back(std::move(*head));
        // Works on a copy of the segment and takes only the moved end. With heads at both ends of
        // one segment 20 long and a cut of 8, the shaft runs from 8 to 12.
        CLine first = segments.front();
        first.ExtendEnd(-cut, 1);
        shaft.front() = first.start;
    }
    if (atEnd) {
        const THeadOutline outline = EndHeadOutline(segments.back());
        keepHead(outline);
        if (std::optional<THeadParts> head = HeadParts(outline))
            parts.heads.push_back(std::move(*head));
        CLine last = segments.back();
        last.ExtendEnd(-cut, 2);
        shaft.back() = last.end;
    }
    // Takes the shortened points; with no head at either end these are simply the vertices.
    parts.shaft.Build(*this, shaft, DrawnWidth(), closed, startCap, endCap);
}

const CArrowDBLine::TArrowParts& CArrowDBLine::Parts() const
{
    return partsMemo_.Get(*this, [this](TArrowParts& p) { BuildParts(p); });
}

void CArrowDBLine::Draw(TDrawMode mode) const
{
    const TArrowParts& parts = Parts();
    for (const THeadParts& head : parts.heads)
        head.Draw(mode);
    parts.shaft.Draw(mode);
}

void CArrowDBLine::GetExtent(TBox2D& box) const
{
    const TArrowParts& parts = Parts();
    if (!parts.hasSegments)
        return;
    // Without a body box the caller's box is the starting point, so head points then enlarge it
    // instead of replacing it.
    TBox2D b = parts.bodyBox ? *parts.bodyBox : box;
    for (const TPosition2D& p : parts.headPoints)
        BoxGrow(b, p);
    box = b;
}

void CArrowDBLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kArrowMarker);
    CDBbreakLine::Save(out);
    out.WriteInt32(arrowPosition);
    out.WriteDouble(headAngle);
    out.WriteDouble(headLength);
    out.WriteBool(headFilled);
    out.WriteBool(headClosed);
    out.WriteBool(singleLineArrow);
}

void CArrowDBLine::Load(platform::BinaryReader& in)
{
    // Refuses the record before any field has been changed.
    if (ReadRecordMarker(in, kMarkers) >= 0)
        throw platform::ReadError("CArrowDBLine: a record without its marker");
    CDBbreakLine::Load(in);
    arrowPosition = in.ReadInt32();
    headAngle = in.ReadDouble();
    headLength = in.ReadDouble();
    headFilled = in.ReadBool();
    headClosed = in.ReadBool();
    singleLineArrow = in.ReadBool();
}
