#include "symbols/entities/railway.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/parallel_offset.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "geometry/box.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"

static const EntityRegistrar registrar(EtTielu, &MakeDefaultEntity<CTielu>);

namespace {
constexpr std::int32_t kRailwayMarker = -1;
constexpr platform::TColor kStripBlack = 0x000000;
constexpr platform::TColor kStripWhite = 0xFFFFFF;
}  // namespace

CTielu::CTielu()
{
    CTielu::SetDefaults();
}

CTielu::CTielu(const std::vector<TPosition2D>& points)
{
    CTielu::SetDefaults();
    vertices = points;
}

CTielu::CTielu(const CTielu& other) : CDBbreakLine(other), segmentLength(other.segmentLength)
{
    typeId = EtTielu;
}

CTielu::~CTielu() = default;

void CTielu::CopyFrom(const CTielu& source)
{
    CDBbreakLine::CopyFrom(source);
    segmentLength = source.segmentLength;
}

std::unique_ptr<CEntity> CTielu::Clone() const
{
    auto copy = std::make_unique<CTielu>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

int CTielu::ClassTypeCode() const
{
    return EtTielu;
}

bool CTielu::IsEqual(const CEntity& other) const
{
    return CDBbreakLine::IsEqual(other);
}

void CTielu::SetDefaults()
{
    CDBbreakLine::SetDefaults();
    typeId = EtTielu;
    name = EntityCaption(EtTielu);
    width = 1.5;
    closed = false;
    startCap = false;
    endCap = false;
    segmentLength = 6.0;
}

namespace {

// The strip length actually stepped along a track whose side 1 is `total`
// long: 0 (one strip per segment) for a length that does not advance, else
// never so short that the track would take more than kMaxStripsPerRailway.
double StripStep(double segmentLength, double total)
{
    if (!(segmentLength > 0.0) || !std::isfinite(segmentLength))
        return 0.0;
    if (std::isfinite(total) && total / segmentLength > kMaxStripsPerRailway)
        return total / kMaxStripsPerRailway;
    return segmentLength;
}

// The part of the drawing the canvas can show, grown by a few pixels and
// the pen; empty (nothing culled) when the mapping gives no finite box.
struct TStripView {
    bool culls = false;
    TBox2D box{};
};

TStripView StripView(const TDrawMode& mode, int penWidth)
{
    TStripView view;
    if (!mode.canvas)
        return view;
    const int grow = 4 + std::clamp(penWidth, 0, 1000);
    const QRect clip = mode.canvas->ClipBox().adjusted(-grow, -grow, grow, grow);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const QPoint corner : {clip.topLeft(), clip.topRight(), clip.bottomLeft(), clip.bottomRight()}) {
        const TPosition2D doc = mode.DeviceToDoc(TPosition2D(corner.x(), corner.y()));
        if (!std::isfinite(doc.x) || !std::isfinite(doc.y))
            return view;
        minX = first ? doc.x : std::min(minX, doc.x);
        maxX = first ? doc.x : std::max(maxX, doc.x);
        minY = first ? doc.y : std::min(minY, doc.y);
        maxY = first ? doc.y : std::max(maxY, doc.y);
        first = false;
    }
    view.culls = true;
    view.box = TBox2D{minX, minY, maxX, maxY};
    return view;
}

bool OutOfView(const TStripView& view, const TPosition2D (&corners)[4])
{
    if (!view.culls)
        return false;
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const TPosition2D& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return maxX < view.box.minX || minX > view.box.maxX || maxY < view.box.minY || minY > view.box.maxY;
}

// Strips are counted rather than stepped, so that rounding never adds a
// sliver strip that would swap the colours of everything after it. Strips
// wholly outside the canvas are counted but not drawn.
void DrawStrips(const CLine& s1, const CLine& s2, double step, bool& black, const TDrawMode& mode,
                const TStripView& view)
{
    const double angle = s1.Angle();
    const double length = s1.Length();
    // An empty segment (a repeated vertex) has no strip, and so does not
    // turn the colours of the rest.
    if (!std::isfinite(length) || !(length > 0.0))
        return;
    std::int64_t count = 1;
    if (step > 0.0)
        count = std::max<std::int64_t>(1, std::int64_t(std::min(std::ceil(length / step - 1e-9), double(kMaxStripsPerRailway))));
    if (count == kMaxStripsPerRailway)
        step = length / double(count);
    TPosition2D a = s1.start;
    TPosition2D b = s2.start;
    for (std::int64_t k = 1; k <= count; ++k) {
        TPosition2D a2 = s1.end;
        TPosition2D b2 = s2.end;
        if (k < count) {
            a2 = PolarPoint(s1.start, double(k) * step, angle);
            b2 = PolarPoint(s2.start, double(k) * step, angle);
        }
        const TPosition2D corners[4] = {a, a2, b2, b};
        if (!OutOfView(view, corners)) {
            CPolygon strip({a, a2, b2, b});
            strip.brushColor = black ? kStripBlack : kStripWhite;
            strip.brushStyle = 0;
            strip.Draw(mode);
        }
        black = !black;
        a = a2;
        b = b2;
    }
}

}  // namespace

void CTielu::DrawSegmentStrip(const CLine& s1, const CLine& s2, bool& black, const TDrawMode& mode) const
{
    DrawStrips(s1, s2, StripStep(segmentLength, s1.Length()), black, mode, StripView(mode, penWidth));
}

void CTielu::Draw(TDrawMode mode) const
{
    std::vector<TPosition2D> right;
    std::vector<TPosition2D> left;
    OffsetPolyline(vertices, right, left, width, closed);
    if (vertices.size() < 2)
        return;
    const std::vector<CLine> side1 = CBreakLine(right).ToSegments();
    const std::vector<CLine> side2 = CBreakLine(left).ToSegments();
    double total = 0.0;
    for (const CLine& s : side1)
        total += s.Length();
    double step = StripStep(segmentLength, total);
    // Strips thinner than a device pixel cannot be told apart: they are
    // drawn a pixel long, so a view far out draws about one per pixel.
    const double pixel = mode.PixelSize();
    if (step > 0.0 && std::isfinite(pixel) && step < pixel)
        step = pixel;
    const TStripView view = StripView(mode, penWidth);
    bool black = true;
    for (std::size_t i = 0; i < side1.size() && i < side2.size(); ++i)
        DrawStrips(side1[i], side2[i], step, black, mode, view);
}

TQueryExtent CTielu::GetQueryExtent() const
{
    TQueryExtent q = CDBbreakLine::GetQueryExtent();
    if (!q.bounded || vertices.size() < 2)
        return q;
    std::vector<TPosition2D> right;
    std::vector<TPosition2D> left;
    OffsetPolyline(vertices, right, left, width, closed);
    const std::vector<CLine> side1 = CBreakLine(right).ToSegments();
    const std::vector<CLine> side2 = CBreakLine(left).ToSegments();
    // A strip corner on side 2 lies between the segment's start and the
    // point side 1's length away along side 1's direction.
    for (std::size_t i = 0; i < side1.size() && i < side2.size(); ++i) {
        const TPosition2D reach = PolarPoint(side2[i].start, side1[i].Length(), side1[i].Angle());
        if (std::isfinite(reach.x) && std::isfinite(reach.y))
            BoxGrow(q.box, reach);
    }
    // The strips are outlined with a pen of one pixel, whatever the
    // railway's own pen.
    q.pixels = std::max(q.pixels, 1.0);
    return q;
}

void CTielu::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kRailwayMarker);
    CDBbreakLine::Save(out);
    out.WriteDouble(segmentLength);
}

void CTielu::Load(platform::BinaryReader& in)
{
    if (in.ReadInt32() >= 0)
        throw platform::ReadError("railway record: no marker");
    CDBbreakLine::Load(in);
    segmentLength = in.ReadDouble();
}
