/*
 * Draws, hits, snaps and stores a polyline centre line with two parallel sides. Drawing goes
 * through Parts(), which keeps a TDoubleLineParts built from the record, while hit tests, snaps
 * and the extent call ComputeSides afresh. AskPiece then hands a point list to a temporary polygon
 * or polyline, depending on closed, so the base classes do the geometry. Copying, comparing,
 * saving and loading run the polyline's own operation and add width, closed and the two caps.
 */
#include "symbols/entities/double_line.h"

#include <algorithm>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/parallel_offset.h"
#include "entity/polygon.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "platform/binary_file.h"

namespace {

// Save writes this value and Load compares against it. A further layout needs a lower number,
// because a first int32 of 0 or more is taken for the unmarked record.
constexpr std::int32_t kDoubleLineMarker = -2;
// -1 is the double line's own older layout; 0 or more the oldest, unmarked.
constexpr TMarkerPolicy kMarkers{"CDBbreakLine", kDoubleLineMarker, -1};

const QString& DoubleLineCaption()
{
    // Built at the first call, so the caption is ready even for an object created during static
    // initialisation.
    static const QString caption = QStringLiteral("平行线");
    return caption;
}

// Pen and brush for a drawn piece. Lines and open chains never fill, so the
// custom brush (a deep copy) is left behind.
void CopyPenAndBrush(CEntity& piece, const CEntity& from)
{
    piece.penColor = from.penColor;
    piece.penStyle = from.penStyle;
    piece.penWidth = from.penWidth;
    piece.brushStyle = from.brushStyle;
    piece.brushColor = from.brushColor;
    piece.layer = from.layer;
}

// A fill ring without an outline, by the polygon's rules for brush style,
// custom brush and draw kind. Only its fill is ever painted: a hidden
// outline would still be stroked in the kinds whose pen overrides the
// entity's.
CPolygon FillRing(const CEntity& owner, std::vector<TPosition2D> ring)
{
    CPolygon polygon(std::move(ring));
    polygon.CopyAttributes(owner);
    // Comes after CopyAttributes, so that the attributes taken from the owner cannot bring the
    // outline back.
    polygon.HideOutline();
    return polygon;
}

CBreakLine Chain(const CEntity& owner, std::vector<TPosition2D> points)
{
    CBreakLine chain(std::move(points));
    CopyPenAndBrush(chain, owner);
    return chain;
}

CLine Segment(const CEntity& owner, const TPosition2D& a, const TPosition2D& b)
{
    CLine line(a, b);
    CopyPenAndBrush(line, owner);
    return line;
}

// A side or the centre line as the operation asks it: a polygon when the
// double line is closed (its closing segment counts), else a polyline.
template <class Ask>
bool AskPiece(const std::vector<TPosition2D>& points, bool closed, Ask ask)
{
    // Covers the empty sides ComputeSides gives below two centre vertices: the piece simply does
    // not answer, and callers go on to the next one.
    if (points.size() < 2)
        return false;
    if (closed) {
        const CPolygon ring(points);
        // The cast lets one callable serve both cases; virtual calls made through the reference
        // still reach the polygon's overrides.
        return ask(static_cast<const CBreakLine&>(ring));
    }
    const CBreakLine chain(points);
    return ask(chain);
}

}  // namespace

// Sorts the drawing into fills_, chains_ and ends_. It only appends and never clears, so it
// expects a freshly made object.
void TDoubleLineParts::Build(const CEntity& owner, const std::vector<TPosition2D>& centre, double width,
                             bool closed, bool startCap, bool endCap)
{
    zeroWidth_ = geometry::FixedDecimalEqual(width, 0.0, 8);
    std::vector<TPosition2D> right, left;
    OffsetPolyline(centre, right, left, width, closed);
    if (right.size() >= 2) {
        std::vector<TPosition2D> band = right;
        // The left side is added backwards so that the outline runs round the band without
        // crossing itself. With y up, centre (0,0), (10,0) and width 2 give (0,-1), (10,-1),
        // (10,1), (0,1).
        band.insert(band.end(), left.rbegin(), left.rend());
        fills_.push_back(FillRing(owner, std::move(band)));
        // The band stops at the last centre vertex, so the stretch from there back to the first
        // one needs a ring of its own.
        if (closed)
            fills_.push_back(FillRing(owner, {right.front(), right.back(), left.back(), left.front()}));
    }
    // Both sides would coincide with the centre line here, so one chain replaces them and no caps
    // or closing lines are made.
    if (zeroWidth_) {
        if (centre.size() >= 2)
            chains_.push_back(Chain(owner, centre));
        return;
    }
    if (right.size() < 2)
        return;
    if (closed) {
        // With two centre vertices the closing lines are the sides again:
        // in the XOR kinds they would take both sides off the screen.
        if (right.size() > 2) {
            ends_.push_back(Segment(owner, right.front(), right.back()));
            ends_.push_back(Segment(owner, left.front(), left.back()));
        }
    } else {
        if (startCap)
            ends_.push_back(Segment(owner, right.front(), left.front()));
        if (endCap)
            ends_.push_back(Segment(owner, right.back(), left.back()));
    }
    // The sides are moved away only now, because the rings, caps and closing lines above still
    // read their end points.
    chains_.push_back(Chain(owner, std::move(right)));
    chains_.push_back(Chain(owner, std::move(left)));
}

void TDoubleLineParts::Fill(const TDrawMode& mode) const
{
    for (const CPolygon& ring : fills_)
        ring.CPolygon::FillInterior(mode);
}

void TDoubleLineParts::Draw(const TDrawMode& mode) const
{
    // Rings are painted before the chains and ends, so the fill cannot cover the lines.
    if (!zeroWidth_ && mode.drawKind != DrawXorHighlight)
        Fill(mode);
    for (const CBreakLine& chain : chains_)
        chain.CBreakLine::Draw(mode);
    for (const CLine& end : ends_)
        end.CLine::Draw(mode);
}

// Ties the type code to a default-constructed object, so that the entity factory can make a double
// line from its code alone.
static const EntityRegistrar registrar(EtDBbreakLine, &MakeDefaultEntity<CDBbreakLine>);

int CDBbreakLine::ClassTypeCode() const
{
    return EtDBbreakLine;
}

CDBbreakLine::CDBbreakLine()
{
    // The qualified call runs this class's defaults only; a derived class has to apply its own in
    // its constructor.
    CDBbreakLine::SetDefaults();
}

CDBbreakLine::CDBbreakLine(std::vector<TPosition2D> points)
{
    CDBbreakLine::SetDefaults();
    vertices = std::move(points);
}

CDBbreakLine::CDBbreakLine(const CDBbreakLine& other)
    : CBreakLine(other), width(other.width), closed(other.closed), startCap(other.startCap), endCap(other.endCap)
{
    // Unlike Clone, this constructor always sets the double line's own code, whatever typeId the
    // source carries. The memo is not copied and starts empty.
    typeId = EtDBbreakLine;
}

CDBbreakLine::~CDBbreakLine() = default;

void CDBbreakLine::SetDefaults()
{
    CBreakLine::SetDefaults();
    // Set after the base defaults, which would otherwise leave the polyline's type and name in
    // place.
    typeId = EtDBbreakLine;
    name = DoubleLineCaption();
    width = 2.0;
    closed = false;
    startCap = true;
    endCap = true;
}

void CDBbreakLine::CopyFrom(const CDBbreakLine& source)
{
    CBreakLine::CopyFrom(source);
    width = source.width;
    closed = source.closed;
    startCap = source.startCap;
    endCap = source.endCap;
}

std::unique_ptr<CEntity> CDBbreakLine::Clone() const
{
    auto copy = std::make_unique<CDBbreakLine>();
    copy->CopyFrom(*this);
    // CopyFrom here does not assign typeId, so a source whose code differs from the default needs
    // this line to keep it.
    copy->typeId = typeId;
    return copy;
}

bool CDBbreakLine::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CDBbreakLine*>(&other);
    // A failed cast ends the test before o is read. Widths 2.0 and 2.000000001 count as equal.
    return o && CBreakLine::IsEqual(other) && geometry::FixedDecimalEqual(width, o->width, 8) &&
           closed == o->closed && startCap == o->startCap && endCap == o->endCap;
}

void CDBbreakLine::ComputeSides(std::vector<TPosition2D>& right, std::vector<TPosition2D>& left) const
{
    left.clear();
    OffsetPolyline(vertices, right, left, width, closed);
}

bool CDBbreakLine::HasZeroWidth() const
{
    return geometry::FixedDecimalEqual(width, 0.0, 8);
}

const TDoubleLineParts& CDBbreakLine::Parts() const
{
    return partsMemo_.Get(*this, [this](TDoubleLineParts& parts) {
        // The pieces hold copies of the pen, brush and points, so they are valid only for the
        // record they were built from.
        parts.Build(*this, vertices, width, closed, startCap, endCap);
    });
}

void CDBbreakLine::Draw(TDrawMode mode) const
{
    // Goes straight to the polyline, so no parts are built for a plain centre line.
    if (HasZeroWidth()) {
        CBreakLine::Draw(mode);
        return;
    }
    Parts().Draw(mode);
}

void CDBbreakLine::FillInterior(const TDrawMode& mode) const
{
    Parts().Fill(mode);
}

void CDBbreakLine::DrawGrips(TDrawMode mode) const
{
    if (closed) {
        CPolygon(vertices).DrawGrips(mode);
        return;
    }
    CBreakLine::DrawGrips(mode);
}

bool CDBbreakLine::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    std::vector<TPosition2D> right, left;
    ComputeSides(right, left);
    const auto hit = [&](const CBreakLine& piece) { return piece.HitTest(mode, point, aperture); };
    // The sides are asked first; the centre line is tried only when both miss.
    if (AskPiece(right, closed, hit) || AskPiece(left, closed, hit))
        return true;
    if (closed)
        return AskPiece(vertices, true, hit);
    return CBreakLine::HitTest(mode, point, aperture);
}

bool CDBbreakLine::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                           double aperture) const
{
    return SnapKeyPoint(mode, point, grip, aperture);
}

bool CDBbreakLine::SnapKeyPoint(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped,
                                double aperture) const
{
    // A lone vertex is no line to snap to.
    if (vertices.size() < 2)
        return false;
    // The centre line's own snap: its closing midpoint is never offered.
    if (CBreakLine::SnapKeyPoint(mode, point, snapped, aperture))
        return true;
    std::vector<TPosition2D> right, left;
    ComputeSides(right, left);
    const auto snap = [&](const CBreakLine& piece) { return piece.SnapKeyPoint(mode, point, snapped, aperture); };
    return AskPiece(right, closed, snap) || AskPiece(left, closed, snap);
}

bool CDBbreakLine::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    std::vector<TPosition2D> right, left;
    ComputeSides(right, left);
    const auto nearest = [&](const CBreakLine& piece) { return piece.SnapNearest(mode, point, snapped); };
    // The first piece that answers ends the search, so the order of the three calls is their
    // precedence.
    return AskPiece(right, closed, nearest) || AskPiece(vertices, closed, nearest) ||
           AskPiece(left, closed, nearest);
}

bool CDBbreakLine::SnapPerpendicular(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& point,
                                     TPosition2D& foot) const
{
    // Two equal points give no direction to drop a perpendicular from. The leading :: is needed
    // because the member IsEqual hides the free function.
    if (::IsEqual(from, point))
        return false;
    std::vector<TPosition2D> right, left;
    ComputeSides(right, left);
    const auto perpendicular = [&](const CBreakLine& piece) {
        return piece.SnapPerpendicular(mode, from, point, foot);
    };
    return AskPiece(right, closed, perpendicular) || AskPiece(vertices, closed, perpendicular) ||
           AskPiece(left, closed, perpendicular);
}

void CDBbreakLine::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    if (closed) {
        CPolygon(vertices).IntersectWithLine(line, points);
        return;
    }
    CBreakLine::IntersectWithLine(line, points);
}

void CDBbreakLine::GetExtent(TBox2D& box) const
{
    std::vector<TPosition2D> right, left;
    ComputeSides(right, left);
    // Without sides the caller's box stays as it was.
    if (right.empty())
        return;
    // Seeded from a real point, so the origin is not drawn into the box by accident. The centre
    // vertices need no pass of their own: each lies midway between its right and left points.
    TBox2D b{right[0].x, right[0].y, right[0].x, right[0].y};
    for (const std::vector<TPosition2D>* side : {&right, &left})
        for (const TPosition2D& p : *side)
            BoxGrow(b, p);
    box = b;
}

bool CDBbreakLine::InsertVertex(const TDrawMode& mode, const TPosition2D& point)
{
    if (!closed)
        return CBreakLine::InsertVertex(mode, point);
    CPolygon ring(vertices);
    if (!ring.InsertVertex(mode, point))
        return false;
    // The vertices are taken back only after success, so a refused insertion leaves the centre
    // line untouched.
    vertices = std::move(ring.vertices);
    return true;
}

std::vector<std::unique_ptr<CEntity>> CDBbreakLine::Fillet(const TDrawMode&, const TPosition2D&,
                                                           const TPosition2D&, const TPosition2D&)
{
    return {};
}

void CDBbreakLine::Save(platform::BinaryWriter& out) const
{
    // The marker must come first, and the fields after it in exactly the order Load reads them.
    out.WriteInt32(kDoubleLineMarker);
    CBreakLine::Save(out);
    out.WriteDouble(width);
    out.WriteBool(closed);
    out.WriteBool(startCap);
    out.WriteBool(endCap);
}

void CDBbreakLine::Load(platform::BinaryReader& in)
{
    const std::int32_t layout = ReadRecordMarker(in, kMarkers);
    CBreakLine::Load(in);
    width = in.ReadDouble();
    // The oldest record ends after width; reading on would consume bytes belonging to whatever
    // follows it.
    if (layout == kUnmarkedLayout)
        return;
    closed = in.ReadBool();
    startCap = in.ReadBool();
    // Layout -1 stops after startCap, so endCap keeps the value the object had before loading.
    if (layout <= kDoubleLineMarker)
        endCap = in.ReadBool();
}
