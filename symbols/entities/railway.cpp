#include "symbols/entities/railway.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
// What black and white strips thinner than a pixel mix to.
constexpr platform::TColor kStripMixed = 0x808080;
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

// Whatever the canvas, one segment never visits more strips than this.
constexpr std::int64_t kMaxStripsVisited = std::int64_t(1) << 20;

// What a draw can show: the clip box grown by a few pixels and the pen, in
// drawing units, the drawing length of a device pixel, and how many strips
// at least a pixel wide one segment can show in it. Unusable (every
// segment one band) when the mapping gives no finite box.
struct TStripView {
    bool usable = false;
    TBox2D box{};
    double pixel = 0.0;
    std::int64_t maxStrips = 0;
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
    const TPosition2D o = mode.DeviceToDoc(TPosition2D(0, 0));
    const TPosition2D one = mode.DeviceToDoc(TPosition2D(1, 0));
    view.pixel = std::fabs(one.x - o.x);
    if (!std::isfinite(view.pixel) || !(view.pixel > 0.0))
        return view;
    view.usable = true;
    view.box = TBox2D{minX, minY, maxX, maxY};
    // A segment crossing the box at any slant meets fewer strips a pixel
    // wide than twice the box's width and height in pixels (with a strip
    // of rounding at each end); meeting more means strips thinner than a
    // pixel across, sheared along a sharp corner's mitre.
    const std::int64_t across = std::int64_t(clip.width()) + clip.height();
    view.maxStrips = std::min<std::int64_t>(2 * across + 6, kMaxStripsVisited);
    return view;
}

bool OutOfView(const TStripView& view, const TPosition2D (&corners)[4])
{
    if (!view.usable)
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
// each side's start; the last is cut at the segment's end.
//
// In the frame of the strips, P = s1.start + sigma u + mu d (u side 1's
// direction, d from side 1's start to side 2's), strip k is exactly
// k * step <= sigma <= (k + 1) * step, 0 <= mu <= 1: the strips a draw visits
// are those whose sigma run meets the view box's image in that frame.
TRailStrips StripsOf(const CLine& s1, const CLine& s2, double step, const TStripView& view)
{
    TRailStrips span;
    const double length = s1.Length();
    // An empty segment (a repeated vertex) has no strip, and so does not
    // turn the colours of the rest.
    if (!std::isfinite(length) || !(length > 0.0))
        return span;
    double strips = 1.0;
    if (step > 0.0)
        strips = std::max(1.0, std::ceil(length / step - 1e-9));
    if (!(strips <= kMaxStripIndex)) {
        strips = kMaxStripIndex;
        step = length / strips;
    }
    span.count = std::int64_t(strips);
    span.step = step;
    const std::int64_t last = span.count - 1;
    // The last strip, up to both ends, is always looked at; a single strip
    // is the whole segment.
    if (last == 0)
        return span;
    // Strips thinner than a pixel cannot be told apart.
    span.band = true;
    if (!view.usable || !(step >= view.pixel))
        return span;

    const double angle = s1.Angle();
    const double ux = std::cos(angle);
    const double uy = std::sin(angle);
    const double dx = s2.start.x - s1.start.x;
    const double dy = s2.start.y - s1.start.y;
    const double dAlong = dx * ux + dy * uy;
    const double dAcross = dy * ux - dx * uy;
    if (!std::isfinite(dAlong) || !std::isfinite(dAcross) || dAcross == 0.0)
        return span;
    struct TFramePoint {
        double sigma, mu;
    };
    const TBox2D& b = view.box;
    TFramePoint corner[4];
    const TPosition2D boxCorners[4] = {{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}};
    for (int i = 0; i < 4; ++i) {
        const double px = boxCorners[i].x - s1.start.x;
        const double py = boxCorners[i].y - s1.start.y;
        const double mu = (py * ux - px * uy) / dAcross;
        corner[i] = {px * ux + py * uy - mu * dAlong, mu};
        if (!std::isfinite(corner[i].sigma) || !std::isfinite(corner[i].mu))
            return span;
    }
    // The sigma run of the box's image within 0 <= mu <= 1: its corners
    // there and where its edges cross mu = 0 and mu = 1.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto take = [&](double sigma) {
        lo = std::min(lo, sigma);
        hi = std::max(hi, sigma);
    };
    for (int i = 0; i < 4; ++i) {
        const TFramePoint& p = corner[i];
        const TFramePoint& q = corner[(i + 1) % 4];
        if (p.mu >= 0.0 && p.mu <= 1.0)
            take(p.sigma);
        for (const double level : {0.0, 1.0}) {
            if ((p.mu < level && q.mu > level) || (p.mu > level && q.mu < level))
                take(p.sigma + (q.sigma - p.sigma) * ((level - p.mu) / (q.mu - p.mu)));
        }
    }
    span.band = false;
    // The band of the segment misses the view: no strip but the last.
    if (!(lo <= hi))
        return span;
    // One strip more at each end for rounding.
    const double first = std::clamp(std::floor(lo / step) - 1.0, 0.0, double(last));
    const double through = std::clamp(std::floor(hi / step) + 1.0, -1.0, double(last));
    if (!(through - first + 1.0 <= double(view.maxStrips))) {
        span.band = true;
        return span;
    }
    span.first = std::int64_t(first);
    span.through = std::int64_t(through);
    return span;
}

// Draws what StripsOf chose; `black` ends up naming the colour of the next
// strip.
void DrawStrips(const CLine& s1, const CLine& s2, const TRailStrips& span, bool& black, const TDrawMode& mode,
                const TStripView& view)
{
    if (span.count == 0)
        return;
    CPolygon strip;
    strip.brushStyle = 0;
    if (span.band) {
        const TPosition2D corners[4] = {s1.start, s1.end, s2.end, s2.start};
        if (!OutOfView(view, corners)) {
            strip.vertices.assign(std::begin(corners), std::end(corners));
            strip.brushColor = kStripMixed;
            strip.Draw(mode);
        }
    } else {
        // One polygon for every strip: only its corners and colour change.
        const double angle = s1.Angle();
        const double step = span.step;
        const std::int64_t last = span.count - 1;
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
        for (std::int64_t k = span.first; k <= span.through; ++k)
            drawStrip(k);
        // The last strip ends at side 2's own end, which may lie anywhere.
        if (!(span.first <= last && span.through >= last))
            drawStrip(last);
    }
    if (span.count % 2 == 1)
        black = !black;
}

}  // namespace

void CTielu::DrawSegmentStrip(const CLine& s1, const CLine& s2, bool& black, const TDrawMode& mode) const
{
    const TStripView view = StripView(mode, penWidth);
    DrawStrips(s1, s2, StripsOf(s1, s2, StripStep(segmentLength), view), black, mode, view);
}

std::vector<TRailStrips> CTielu::VisitedStrips(const TDrawMode& mode) const
{
    std::vector<TRailStrips> spans;
    if (vertices.size() < 2)
        return spans;
    const TRailSides& sides = Sides();
    const TStripView view = StripView(mode, penWidth);
    for (std::size_t i = 0; i < sides.side1.size() && i < sides.side2.size(); ++i)
        spans.push_back(StripsOf(sides.side1[i], sides.side2[i], StripStep(segmentLength), view));
    return spans;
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
    const TStripView view = StripView(mode, penWidth);
    const double step = StripStep(segmentLength);
    bool black = true;
    for (std::size_t i = 0; i < sides.side1.size() && i < sides.side2.size(); ++i) {
        const CLine& s1 = sides.side1[i];
        const CLine& s2 = sides.side2[i];
        DrawStrips(s1, s2, StripsOf(s1, s2, step, view), black, mode, view);
    }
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
