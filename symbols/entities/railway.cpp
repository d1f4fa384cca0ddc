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

// The strip length stepped along the track: 0 (one strip per segment) for
// a length that does not advance.
double StripStep(double segmentLength)
{
    if (!(segmentLength > 0.0) || !std::isfinite(segmentLength))
        return 0.0;
    return segmentLength;
}

// Past this many strips in one segment a double no longer tells one strip
// index from the next; only there is the step lengthened.
constexpr double kMaxStripIndex = 4503599627370496.0;  // 2^52

// At most this many strips of one segment are looked at in one draw.
constexpr std::int64_t kMaxStripsVisited = std::int64_t(1) << 20;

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
// sliver strip that would swap the colours of everything after it. Strip k
// (from 0) runs from k * step to (k + 1) * step along side 1's direction from
// each side's start; the last is cut at the segment's end. Only the strips
// whose run along the segment meets the clip box are visited; the colours
// of the others follow from their count. Strips wholly outside the canvas
// are not drawn.
void DrawStrips(const CLine& s1, const CLine& s2, double step, bool& black, const TDrawMode& mode,
                const TStripView& view)
{
    const double angle = s1.Angle();
    const double length = s1.Length();
    // An empty segment (a repeated vertex) has no strip, and so does not
    // turn the colours of the rest.
    if (!std::isfinite(length) || !(length > 0.0))
        return;
    double strips = 1.0;
    if (step > 0.0)
        strips = std::max(1.0, std::ceil(length / step - 1e-9));
    if (!(strips <= kMaxStripIndex)) {
        strips = kMaxStripIndex;
        step = length / strips;
    }
    const std::int64_t count = std::int64_t(strips);
    const std::int64_t last = count - 1;

    std::int64_t first = 0;
    std::int64_t through = std::min<std::int64_t>(last, kMaxStripsWithoutClip - 1);
    if (view.culls && step > 0.0) {
        // The clip box's run along the segment, measured from side 1's start,
        // widened by a strip's own size so that every strip whose bounding
        // box meets the clip box is still visited.
        const double ux = std::cos(angle);
        const double uy = std::sin(angle);
        auto along = [&](double x, double y) { return (x - s1.start.x) * ux + (y - s1.start.y) * uy; };
        const double o2 = along(s2.start.x, s2.start.y);
        double lo = along(view.box.minX, view.box.minY);
        double hi = lo;
        for (const double v : {along(view.box.maxX, view.box.minY), along(view.box.minX, view.box.maxY),
                               along(view.box.maxX, view.box.maxY)}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const double slack = std::min(step + s1.start.DistanceTo(s2.start), double(kMaxStripsWithoutClip) * step);
        // Side 2's start may lie far along side 1 on a sharp corner; strips
        // that sheared are thinner than a pixel, so the reach is bounded
        // like the slack.
        const double shift = std::clamp(o2, -double(kMaxStripsWithoutClip) * step, double(kMaxStripsWithoutClip) * step);
        const double from = std::floor((lo - slack - std::max(0.0, shift)) / step) - 1.0;
        const double to = std::ceil((hi + slack - std::min(0.0, shift)) / step) + 1.0;
        if (std::isfinite(from) && std::isfinite(to) && std::isfinite(slack) && std::isfinite(shift)) {
            first = std::int64_t(std::clamp(from, 0.0, strips));
            through = std::int64_t(std::clamp(to, -1.0, double(last)));
            // A clip box far larger than any screen still visits a bounded count.
            through = std::min(through, first + kMaxStripsVisited - 1);
        }
    }

    // One polygon for every strip: only its corners and colour change.
    CPolygon strip;
    strip.brushStyle = 0;
    auto drawStrip = [&](std::int64_t k) {
        const TPosition2D a = k == 0 ? s1.start : PolarPoint(s1.start, double(k) * step, angle);
        const TPosition2D b = k == 0 ? s2.start : PolarPoint(s2.start, double(k) * step, angle);
        const TPosition2D a2 = k == last ? s1.end : PolarPoint(s1.start, double(k + 1) * step, angle);
        const TPosition2D b2 = k == last ? s2.end : PolarPoint(s2.start, double(k + 1) * step, angle);
        const TPosition2D corners[4] = {a, a2, b2, b};
        if (OutOfView(view, corners))
            return;
        strip.vertices.assign(std::begin(corners), std::end(corners));
        strip.brushColor = (black != (k % 2 == 1)) ? kStripBlack : kStripWhite;
        strip.Draw(mode);
    };
    for (std::int64_t k = first; k <= through; ++k)
        drawStrip(k);
    // The last strip ends at side 2's own end, which may lie anywhere.
    if (!(first <= last && through >= last))
        drawStrip(last);
    if (count % 2 == 1)
        black = !black;
}

}  // namespace

void CTielu::DrawSegmentStrip(const CLine& s1, const CLine& s2, bool& black, const TDrawMode& mode) const
{
    DrawStrips(s1, s2, StripStep(segmentLength), black, mode, StripView(mode, penWidth));
}

const CTielu::TRailSides& CTielu::Sides() const
{
    return sidesMemo_.Get(*this, [this](TRailSides& sides) {
        std::vector<TPosition2D> right;
        std::vector<TPosition2D> left;
        OffsetPolyline(vertices, right, left, width, closed);
        sides.side1 = CBreakLine(right).ToSegments();
        sides.side2 = CBreakLine(left).ToSegments();
    });
}

void CTielu::Draw(TDrawMode mode) const
{
    if (vertices.size() < 2)
        return;
    const TRailSides& sides = Sides();
    const std::vector<CLine>& side1 = sides.side1;
    const std::vector<CLine>& side2 = sides.side2;
    double step = StripStep(segmentLength);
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
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}

TQueryExtent CTielu::FreshQueryExtent() const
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
