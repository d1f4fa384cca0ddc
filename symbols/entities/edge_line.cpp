#include "symbols/entities/edge_line.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/record_marker.h"
#include "entity/rectangle.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr std::int32_t kEdgeLineMarker = -2;
constexpr TMarkerPolicy kMarkers{"CBYBreakLine", kEdgeLineMarker, -1};
// Ticks drawn per segment at most: a long segment with a tiny spacing
// (a damaged record) must not keep the view busy for ever. Only the ticks
// near the canvas's clip box are walked; beyond this many they are denser
// than any pixel anyway.
constexpr double kMaxTicksPerSegment = 65536.0;

const QString& EdgeLineCaption()
{
    static const QString caption = QStringLiteral("边缘线");
    return caption;
}

bool Same(double a, double b)
{
    return geometry::AlmostEqual(a, b, 8);
}

// The parameter range [lo, hi] of p + t u (t in [0, len]) inside the box;
// false when the segment misses it.
bool ClipToBox(const TPosition2D& p, double ux, double uy, double len, const TBox2D& box, double& lo, double& hi)
{
    lo = 0.0;
    hi = len;
    const double d[2] = {ux, uy};
    const double o[2] = {p.x, p.y};
    const double mins[2] = {box.minX, box.minY};
    const double maxs[2] = {box.maxX, box.maxY};
    for (int i = 0; i < 2; ++i) {
        if (std::abs(d[i]) < 1e-12) {
            if (o[i] < mins[i] || o[i] > maxs[i])
                return false;
            continue;
        }
        double t1 = (mins[i] - o[i]) / d[i];
        double t2 = (maxs[i] - o[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
    }
    return lo <= hi;
}

}  // namespace

static const EntityRegistrar registrar(EtBYBreakLine, &MakeDefaultEntity<CBYBreakLine>);

CBYBreakLine::CBYBreakLine()
{
    CBYBreakLine::SetDefaults();
}

CBYBreakLine::CBYBreakLine(std::vector<TPosition2D> points) : CBYBreakLine()
{
    vertices = std::move(points);
}

CBYBreakLine::CBYBreakLine(const CBYBreakLine& other) : CBYBreakLine()
{
    CopyFrom(other);
}

CBYBreakLine::~CBYBreakLine() = default;

void CBYBreakLine::CopyFrom(const CBYBreakLine& other)
{
    if (&other == this)
        return;
    CBreakLine::CopyFrom(other);
    typeId = other.typeId;
    name = other.name;
    tickSpacing = other.tickSpacing;
    tickLength1 = other.tickLength1;
    spareValue1 = other.spareValue1;
    tickLength2 = other.tickLength2;
    spareValue2 = other.spareValue2;
    tickAngle = other.tickAngle;
    endSymbolMode = other.endSymbolMode;
    startSymbolWidth = other.startSymbolWidth;
    startSymbolHeight = other.startSymbolHeight;
    endSymbolWidth = other.endSymbolWidth;
    endSymbolHeight = other.endSymbolHeight;
}

std::unique_ptr<CEntity> CBYBreakLine::Clone() const
{
    return std::make_unique<CBYBreakLine>(*this);
}

int CBYBreakLine::ClassTypeCode() const
{
    return EtBYBreakLine;
}

bool CBYBreakLine::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CBYBreakLine*>(&other);
    return o && CBreakLine::IsEqual(other) && Same(tickSpacing, o->tickSpacing) && Same(tickAngle, o->tickAngle) &&
           Same(tickLength1, o->tickLength1) && Same(spareValue1, o->spareValue1) &&
           Same(tickLength2, o->tickLength2) && Same(spareValue2, o->spareValue2) &&
           endSymbolMode == o->endSymbolMode && Same(startSymbolHeight, o->startSymbolHeight) &&
           Same(startSymbolWidth, o->startSymbolWidth) && Same(endSymbolHeight, o->endSymbolHeight) &&
           Same(endSymbolWidth, o->endSymbolWidth);
}

void CBYBreakLine::SetDefaults()
{
    CBreakLine::SetDefaults();
    typeId = EtBYBreakLine;
    name = EdgeLineCaption();
    tickSpacing = 4.0;
    tickLength1 = 2.0;
    spareValue1 = 0.0;
    tickLength2 = 2.0;
    spareValue2 = 0.0;
    tickAngle = PI / 2.0;
    endSymbolMode = 0;
    startSymbolWidth = 1.0;
    startSymbolHeight = 4.0;
    endSymbolWidth = 1.0;
    endSymbolHeight = 4.0;
}

void CBYBreakLine::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    const int kind = mode.drawKind;
    if (kind == DrawNormal || kind == DrawXorHighlight) {
        std::int64_t budget = kMaxTicksPerDraw;
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            const platform::Pen previous = BeginStyledPen(canvas, kind);
            // A segment that fails keeps what it drew; the others follow.
            try {
                DrawSegmentTicks(vertices[i], vertices[i + 1], tickSpacing, mode, &budget);
            } catch (const std::exception&) {
            }
            EndStyledPen(canvas, kind, previous);
        }
        DrawEndSymbols(mode);
    } else if (kind == DrawOutline || kind == DrawErase) {
        for (const TPosition2D& v : vertices)
            v.DrawSquareGrip(mode);
    }
}

void CBYBreakLine::DrawSegmentTicks(const TPosition2D& p, const TPosition2D& q, double spacing,
                                    const TDrawMode& view, std::int64_t* budget) const
{
    if (view.drawKind != DrawNormal && view.drawKind != DrawXorHighlight)
        return;
    CLine piece(p, q);
    piece.CopyAttributes(*this);
    piece.Draw(view);

    const double a = LineAngle(p, q);
    const double len = p.DistanceTo(q);
    const double s = spacing;
    // A tick angle that is not finite leaves no tick to draw.
    if (!(s > 0.0) || !std::isfinite(s) || !(len > 2.0 * s) || !std::isfinite(len) || !std::isfinite(tickAngle))
        return;
    auto at = [&](double t) { return RotatePoint(TPosition2D(p.x + t, p.y), p, a); };

    // Only the ticks that can reach the canvas's clip box are walked.
    double lo = 0.0;
    double hi = len;
    if (view.canvas) {
        const QRect clip = view.canvas->ClipBox();
        const TPosition2D c1 = view.DeviceToDoc(TPosition2D(clip.left(), clip.top()));
        const TPosition2D c2 =
            view.DeviceToDoc(TPosition2D(double(clip.left()) + clip.width(), double(clip.top()) + clip.height()));
        // Ticks of a length that is not finite are not drawn: no reach.
        const auto drawnLength = [](double length) { return std::isfinite(length) ? std::abs(length) : 0.0; };
        const double reach = std::max(drawnLength(tickLength1), drawnLength(tickLength2)) + 2.0 * s +
                             2.0 * std::abs(view.PixelSize());
        const TBox2D box{std::min(c1.x, c2.x) - reach, std::min(c1.y, c2.y) - reach, std::max(c1.x, c2.x) + reach,
                         std::max(c1.y, c2.y) + reach};
        if (std::isfinite(reach) && std::isfinite(box.minX) && std::isfinite(box.maxX) &&
            std::isfinite(box.minY) && std::isfinite(box.maxY) &&
            !ClipToBox(p, std::cos(a), std::sin(a), len, box, lo, hi))
            return;
    }
    // False once the budget is spent.
    auto drawTick = [&](const TPosition2D& m, double t, double length) {
        if (budget && *budget <= 0)
            return false;
        if (!std::isfinite(length))
            return true;
        if (budget)
            --*budget;
        const TPosition2D tip = RotatePoint(at(t + length), m, tickAngle);
        CLine tick(m, tip);
        tick.CopyAttributes(*this);
        tick.Draw(view);
        return true;
    };
    // Ticks closer than half a device pixel, or than a quarter of the
    // pen's width, merge into one band: the band is walked in steps of that
    // size with a tick of each length at every step, so the work follows
    // the segment's length on the device, not the spacing (a damaged
    // record's spacing may be 1e-300, its pen a million pixels wide).
    const double pixel = std::abs(view.PixelSize());
    const double penPixels = std::abs(double(penWidth)) * (std::abs(view.penScaleX) + std::abs(view.penScaleY)) / 2;
    const double bandStep = std::isfinite(penPixels) ? std::max(pixel / 2, pixel * penPixels / 4) : pixel / 2;
    if (std::isfinite(bandStep) && bandStep > 0 && s < bandStep) {
        const double from = std::max(s, lo);
        const double to = std::min(hi, len - s);
        const double steps = std::min(std::ceil((to - from) / bandStep), kMaxTicksPerSegment);
        for (std::int64_t i = 0; i <= steps; ++i) {
            const double t = std::min(from + double(i) * bandStep, to);
            const TPosition2D m = at(t);
            if (!drawTick(m, t, tickLength1) || !drawTick(m, t, tickLength2))
                return;
        }
        return;
    }
    // Tick k stands at k s: odd k tickLength1 long, even k tickLength2.
    // Counted by an integer: far along a huge segment k + 1 may equal k.
    const double first = std::max(1.0, std::floor(lo / s));
    const double count = std::min(std::ceil(hi / s) - first, kMaxTicksPerSegment);
    for (std::int64_t i = 0; i <= count; ++i) {
        const double k = first + double(i);
        const double t = k * s;
        const TPosition2D m = at(t);
        if (!(p.DistanceTo(m) < len - s))
            break;
        const bool odd = std::fmod(k, 2.0) == 1.0;
        if (!drawTick(m, t, odd ? tickLength1 : tickLength2))
            return;
    }
}

void CBYBreakLine::DrawEndSymbols(const TDrawMode& view) const
{
    if (vertices.size() < 2)
        return;
    auto draw = [&](const TPosition2D& p, const TPosition2D& q, double w, double h) {
        CRectangle cap(TPosition2D(p.x - w, p.y - h / 2), TPosition2D(p.x, p.y + h / 2));
        cap.CopyAttributes(*this);
        cap.Rotate(p, LineAngle(p, q));
        cap.Draw(view);
    };
    if (endSymbolMode == 0 || endSymbolMode == 1)
        draw(vertices[0], vertices[1], startSymbolWidth, startSymbolHeight);
    if (endSymbolMode == 0 || endSymbolMode == 2)
        draw(vertices.back(), vertices[vertices.size() - 2], endSymbolWidth, endSymbolHeight);
}

double CBYBreakLine::DecorationReach() const
{
    double reach = std::max(std::abs(tickLength1), std::abs(tickLength2));
    if (endSymbolMode == 0 || endSymbolMode == 1)
        reach = std::max(reach, std::hypot(startSymbolWidth, startSymbolHeight / 2));
    if (endSymbolMode == 0 || endSymbolMode == 2)
        reach = std::max(reach, std::hypot(endSymbolWidth, endSymbolHeight / 2));
    return reach;
}

void CBYBreakLine::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    CBreakLine::IntersectWithLine(line, points);
}

void CBYBreakLine::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    CBreakLine::Mirror(axis1, axis2);
}

TQueryExtent CBYBreakLine::GetQueryExtent() const
{
    TQueryExtent q = CBreakLine::GetQueryExtent();
    const double reach = DecorationReach();
    if (!std::isfinite(reach)) {
        q.bounded = false;
        return q;
    }
    q.box.minX -= reach;
    q.box.minY -= reach;
    q.box.maxX += reach;
    q.box.maxY += reach;
    return q;
}

void CBYBreakLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kEdgeLineMarker);
    CBreakLine::Save(out);
    for (const double v : {tickSpacing, tickLength1, spareValue1, tickLength2, spareValue2, tickAngle})
        out.WriteDouble(v);
    out.WriteDouble(0.0);
    out.WriteDouble(0.0);
    out.WriteInt32(endSymbolMode);
    for (const double v : {startSymbolWidth, startSymbolHeight, endSymbolWidth, endSymbolHeight})
        out.WriteDouble(v);
}

namespace {

// The older layout's end symbol: an entity record of the type code, read
// and dropped, then the symbol's width and height. A type code without a
// class cannot be stepped over: records carry no length.
void ReadOldEndSymbol(platform::BinaryReader& in, double& width, double& height)
{
    const std::int32_t type = in.ReadInt32();
    if (type <= 0)
        return;
    std::unique_ptr<CEntity> symbol = CreateEntityByType(type);
    if (!symbol)
        in.Fail("CBYBreakLine: end symbol of an unknown type");
    {
        EntityNestingGuard nesting(in);
        symbol->Load(in);
    }
    width = in.ReadDouble();
    height = in.ReadDouble();
}

}  // namespace

void CBYBreakLine::Load(platform::BinaryReader& in)
{
    const std::int32_t layout = ReadRecordMarker(in, kMarkers);
    CBreakLine::Load(in);
    tickSpacing = in.ReadDouble();
    tickLength1 = in.ReadDouble();
    spareValue1 = in.ReadDouble();
    tickLength2 = in.ReadDouble();
    spareValue2 = in.ReadDouble();
    tickAngle = in.ReadDouble();
    in.ReadDouble();
    in.ReadDouble();
    endSymbolMode = in.ReadInt32();
    if (layout == kEdgeLineMarker) {
        startSymbolWidth = in.ReadDouble();
        startSymbolHeight = in.ReadDouble();
        endSymbolWidth = in.ReadDouble();
        endSymbolHeight = in.ReadDouble();
        return;
    }
    ReadOldEndSymbol(in, startSymbolWidth, startSymbolHeight);
    ReadOldEndSymbol(in, endSymbolWidth, endSymbolHeight);
}
