#include "symbols/entities/lettered_line.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/box.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr std::int32_t kLetteredMarker = -1;
constexpr TMarkerPolicy kMarkers{"CZBreakLine", kLetteredMarker};

const QString& LetteredCaption()
{
    static const QString caption = QStringLiteral("字线");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtZBreakLine, &MakeDefaultEntity<CZBreakLine>);

int CZBreakLine::ClassTypeCode() const
{
    return EtZBreakLine;
}

CZBreakLine::CZBreakLine()
{
    CZBreakLine::SetDefaults();
}

CZBreakLine::CZBreakLine(std::vector<TPosition2D> points)
{
    CZBreakLine::SetDefaults();
    vertices = std::move(points);
}

CZBreakLine::~CZBreakLine() = default;

void CZBreakLine::CopyFrom(const CZBreakLine& other)
{
    CBreakLine::CopyFrom(other);
    labelSpacing = other.labelSpacing;
    label.CopyFrom(other.label);
    // The label's record keeps its own type code: a copy saves the same bytes.
    label.typeId = other.label.typeId;
}

void CZBreakLine::SetDefaults()
{
    CBreakLine::SetDefaults();
    typeId = EtZBreakLine;
    name = LetteredCaption();
    labelSpacing = 15.0;
    label.SetText(LetteredCaption());
    label.font->SetSize(10);
}

std::unique_ptr<CEntity> CZBreakLine::Clone() const
{
    auto copy = std::make_unique<CZBreakLine>(vertices);
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

platform::FontValue* CZBreakLine::GetFont() const
{
    return label.GetFont();
}

void CZBreakLine::SetFont(const platform::FontValue* font)
{
    if (font)
        label.SetFont(font);
}

long long CZBreakLine::PieceCount(double length, double step)
{
    if (!(step > 0) || !std::isfinite(step) || !(length > 0) || !std::isfinite(length))
        return 0;
    const double n = std::trunc(length / step);
    return n >= double(kMaxPiecesPerSegment) + 1 ? kMaxPiecesPerSegment + 1 : static_cast<long long>(n);
}

void CZBreakLine::PlaceLabel(CRText& copy, const TDrawMode& view, const TPosition2D& a, const TPosition2D& b) const
{
    TPosition2D origin, corner;
    CLine(a, b).PlaceTextBox(view, copy.TextWidth(view), copy.TextHeight(view), 1, origin, corner);
    copy.SetOrigin(origin);
    copy.SetEndCorner(corner);
}

struct CZBreakLine::TPieceScratch {
    TPieceScratch(const CZBreakLine& owner, const TDrawMode& view)
        : text(owner.label), width(text.TextWidth(view)), height(text.TextHeight(view)),
          // Text sizes are view millimetres; the glyph cache and the clip
          // count device pixels.
          widthPixels(std::fabs(view.MmToPixels(width))), heightPixels(std::fabs(view.MmToPixels(height)))
    {
        stroke.CopyAttributes(owner);
        TPosition2D a, b;
        view.GetClipRect(a, b);
        clip = TBox2D{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    CRText text;
    double width;
    double height;
    double widthPixels;
    double heightPixels;
    TBox2D clip;  // device pixels
    CLine along;
    CLine stroke;
};

double CZBreakLine::OutlinedCost(const TDrawMode& view, const TPieceScratch& scratch, const TPosition2D& a,
                                 const TPosition2D& b, double cosine, double sine)
{
    const double w = scratch.widthPixels;
    const double h = scratch.heightPixels;
    if (!std::isfinite(w) || !std::isfinite(h))
        return std::numeric_limits<double>::infinity();
    if (!(h > kCachedTextPixels))
        return 0;
    // The device box of the text centred on the piece, cut to the clip:
    // outlines are filled only there.
    const TPosition2D mid = view.DocToDevice(TPosition2D((a.x + b.x) / 2, (a.y + b.y) / 2));
    const double hx = (w * std::fabs(cosine) + h * std::fabs(sine)) / 2;
    const double hy = (w * std::fabs(sine) + h * std::fabs(cosine)) / 2;
    const TBox2D& clip = scratch.clip;
    const double ox = std::min(mid.x + hx, clip.maxX) - std::max(mid.x - hx, clip.minX);
    const double oy = std::min(mid.y + hy, clip.maxY) - std::max(mid.y - hy, clip.minY);
    const double within = ox > 0 && oy > 0 ? std::min(ox * oy, w * h) : 0;
    // Laying out the outlines costs something even out of sight.
    return std::max(within, kCachedTextPixels * kCachedTextPixels);
}

void CZBreakLine::DrawLetteredPiece(const TDrawMode& view, const TPosition2D& a, const TPosition2D& b) const
{
    TPieceScratch scratch(*this, view);
    DrawPiece(view, a, b, scratch);
}

void CZBreakLine::DrawPiece(const TDrawMode& view, const TPosition2D& a, const TPosition2D& b,
                            TPieceScratch& scratch) const
{
    // As PlaceLabel, with the sizes measured once for the draw; the text
    // reads only its origin and end corner.
    CRText& text = scratch.text;
    TPosition2D origin, corner;
    scratch.along.start = a;
    scratch.along.end = b;
    scratch.along.PlaceTextBox(view, scratch.width, scratch.height, 1, origin, corner);
    text.SetOrigin(origin);
    text.SetEndCorner(corner);
    text.DrawMeasured(view, scratch.width, scratch.height);
    const double d = text.p1.DistanceTo(text.p4);
    const double g = (a.DistanceTo(b) - d) * 0.5;
    // A text longer than its piece leaves the piece without line: strokes
    // running outwards from its ends would cross the neighbouring texts.
    if (!(g > 0))
        return;
    CLine& stroke = scratch.stroke;
    stroke.start = a;
    stroke.end = b;
    stroke.ExtendEnd(-(g + d), 2);
    stroke.Draw(view);
    stroke.start = b;
    stroke.end = a;
    stroke.ExtendEnd(-(g + d), 2);
    stroke.Draw(view);
}

std::optional<TBox2D> CZBreakLine::VisibleBox(const TDrawMode& view) const
{
    platform::Canvas* canvas = view.GetCanvas();
    if (!canvas || canvas->ClipBox().isEmpty())
        return std::nullopt;
    TPosition2D a, b;
    view.GetClipRectDoc(a, b);
    // A piece's text reaches at most half its diagonal from the piece's
    // middle; a pixel more for rounding.
    const double reach = std::hypot(label.TextWidth(view), label.TextHeight(view)) * std::fabs(view.scale) +
                         view.ApertureToDrawing(1.0);
    const TBox2D box{std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
                     std::max(a.y, b.y) + reach};
    if (!BoxIsFinite(box))
        return std::nullopt;
    return box;
}

void CZBreakLine::DrawLetteredSegment(const TDrawMode& view, const TPosition2D& p, const TPosition2D& q,
                                      double spacing) const
{
    TPieceScratch scratch(*this, view);
    DrawSegment(view, p, q, spacing, VisibleBox(view), scratch);
}

void CZBreakLine::DrawSegment(const TDrawMode& view, const TPosition2D& p, const TPosition2D& q, double spacing,
                              const std::optional<TBox2D>& visible, TPieceScratch& scratch,
                              TDrawBudget* budget) const
{
    const double step = spacing * view.drawingScale;
    const double angle = LineAngle(p, q);
    long long n = PieceCount(p.DistanceTo(q), step);
    // So many pieces, or pieces below a pixel, could not be told apart.
    const double pixel = view.PixelSize();
    if (n > kMaxPiecesPerSegment || (std::isfinite(pixel) && std::fabs(step) < pixel))
        n = 0;
    const auto seen = [&](const TPosition2D& a, const TPosition2D& b) {
        return !visible || !(std::max(a.x, b.x) < visible->minX || std::min(a.x, b.x) > visible->maxX ||
                             std::max(a.y, b.y) < visible->minY || std::min(a.y, b.y) > visible->maxY);
    };
    // One step along the segment, as PolarPoint takes it, worked out once.
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double dx = step * cosine;
    const double dy = step * sine;
    TPosition2D a = p;
    for (long long i = 0; i < n; ++i) {
        const TPosition2D b(a.x + dx, a.y + dy);
        if (seen(a, b)) {
            if (budget) {
                const double cost = OutlinedCost(view, scratch, a, b, cosine, sine);
                if (budget->pieces < 1 || !(cost <= budget->outlinedPixels))
                    break;
                --budget->pieces;
                budget->outlinedPixels -= cost;
            }
            DrawPiece(view, a, b, scratch);
        }
        a = b;
    }
    CLine rest(a, q);
    rest.CopyAttributes(*this);
    rest.Draw(view);
}

void CZBreakLine::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    if (mode.drawKind == DrawXorHighlight) {
        CBreakLine::Draw(mode);
        return;
    }
    const std::optional<TBox2D> visible = VisibleBox(mode);
    TPieceScratch scratch(*this, mode);
    TDrawBudget budget;
    const TBox2D& clip = scratch.clip;
    budget.outlinedPixels =
        std::max(kMinOutlinedTextPixels, kOutlinedTextClipAreas * (clip.maxX - clip.minX) * (clip.maxY - clip.minY));
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        try {
            DrawSegment(mode, vertices[i], vertices[i + 1], labelSpacing, visible, scratch, &budget);
        } catch (const std::exception&) {
            // The segment stays as far as it was drawn; the next one follows.
        }
    }
    if (mode.drawKind == DrawOutline || mode.drawKind == DrawErase) {
        for (const TPosition2D& v : vertices)
            v.DrawSquareGrip(mode);
    }
}

void CZBreakLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kLetteredMarker);
    CBreakLine::Save(out);
    out.WriteDouble(labelSpacing);
    label.Save(out);
}

void CZBreakLine::Load(platform::BinaryReader& in)
{
    ReadRecordMarker(in, kMarkers);
    CBreakLine::Load(in);
    labelSpacing = in.ReadDouble();
    label.Load(in);
}

void CZBreakLine::NoteExtentDrawingScale(double drawingScale) const
{
    extentScale_.Note(drawingScale);
}

TQueryExtent CZBreakLine::GetQueryExtent() const
{
    TQueryExtent q = CBreakLine::GetQueryExtent();
    if (!q.bounded)
        return q;
    // A piece's text is centred on the piece and as long as the text: it
    // reaches half its length past the piece's ends and half its height
    // across the line. A quarter more for another canvas's measuring.
    const TDrawMode mode = LabelMeasureMode(extentScale_.value);
    const double w = label.TextWidth(mode) * mode.scale;
    const double h = label.TextHeight(mode) * mode.scale;
    const double grow = std::hypot(w, h) * 0.625;
    q.box = TBox2D{q.box.minX - grow, q.box.minY - grow, q.box.maxX + grow, q.box.maxY + grow};
    q.bounded = BoxIsFinite(q.box);
    return q;
}

TQueryExtent CZBreakLine::GetHitQueryExtent() const
{
    return CBreakLine::GetQueryExtent();
}

bool CZBreakLine::HitsNarrowerThanDrawn() const
{
    return true;
}
