/*
 * Draws and stores a line with a triangle at its start and a text label beside it. Only the two
 * ends, the signed triangle height and the label are kept; the triangle and the label's place are
 * derived from them on demand. Drawing and the query extent both place a temporary copy of the
 * label through PlaceMeasuredLabel, so they share one rule for where it stands. The extent also
 * depends on the last noted drawing scale, which is neither saved nor copied.
 */
#include "symbols/entities/elevation_line.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_factory.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

namespace {

// The class has only ever written this marker.
constexpr std::int32_t kElevationMarker = 0;

const QString& ElevationCaption()
{
    static const QString caption = QStringLiteral("标高线");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtBiaoGaoLine, &MakeDefaultEntity<CBiaoGaoLine>);

int CBiaoGaoLine::ClassTypeCode() const
{
    return EtBiaoGaoLine;
}

CBiaoGaoLine::CBiaoGaoLine()
{
    CBiaoGaoLine::SetDefaults();
}

CBiaoGaoLine::CBiaoGaoLine(const TPosition2D& p1, const TPosition2D& p2)
{
    CBiaoGaoLine::SetDefaults();
    start = p1;
    end = p2;
}

CBiaoGaoLine::~CBiaoGaoLine() = default;

void CBiaoGaoLine::CopyFrom(const CBiaoGaoLine& other)
{
    CLine::CopyFrom(other);
    triangleHeight = other.triangleHeight;
    label.CopyFrom(other.label);
    // The label's record keeps its own type code: a copy saves the same bytes.
    label.typeId = other.label.typeId;
}

void CBiaoGaoLine::SetDefaults()
{
    CLine::SetDefaults();
    name = ElevationCaption();
    typeId = EtBiaoGaoLine;
    triangleHeight = 3.0;
    label.SetText(QStringLiteral("±"));
}

// With the start at (0, 0) and a height of 3, a line running right gives (1.5, -3). Running left,
// the point is first mirrored to (1.5, 3), and the half turn carries it to (-1.5, -3), still
// below. A negative height flips only the offset across the line, since the offset along it uses
// the absolute value.
TPosition2D CBiaoGaoLine::TriangleApex() const
{
    const double h = triangleHeight;
    const double a = LineAngle(start, end);
    TPosition2D t(start.x + std::fabs(h) / 2, start.y - h);
    // A line running leftwards (or straight up) would carry the apex over
    // to the other side when turned: mirror it first.
    if (a >= PI / 2 && a < 3 * PI / 2)
        t.y = 2 * start.y - t.y;
    return RotatePoint(t, start, a);
}

CBreakLine CBiaoGaoLine::MakeTriangle() const
{
    const TPosition2D apex = TriangleApex();
    // For a height of 3 the apex lies about 3.35 from the start, and so does this point.
    const TPosition2D base = PolarPoint(start, start.DistanceTo(apex), LineAngle(start, end));
    CBreakLine triangle(std::vector<TPosition2D>{start, apex, base});
    triangle.CopyAttributes(*this);
    return triangle;
}

void CBiaoGaoLine::PlaceLabel(CRText& copy, const TDrawMode& view) const
{
    PlaceMeasuredLabel(copy, view, copy.TextWidth(view), copy.TextHeight(view));
}

void CBiaoGaoLine::PlaceMeasuredLabel(CRText& copy, const TDrawMode& view, double w, double ht) const
{
    const int placement = triangleHeight < 0 ? 2 : 0;
    TPosition2D origin, corner;
    PlaceTextBox(view, w, ht, placement, origin, corner);
    // PlaceTextBox centres the box on the line; the label begins |h| from
    // the start instead, just past the triangle.
    const double textWidth = origin.DistanceTo(corner);
    const double d = Length() / 2 - textWidth / 2 - std::fabs(triangleHeight);
    const double towardStart = LineAngle(end, start);
    copy.SetOrigin(PolarPoint(origin, d, towardStart));
    copy.SetEndCorner(PolarPoint(corner, d, towardStart));
}

std::unique_ptr<CEntity> CBiaoGaoLine::Clone() const
{
    auto copy = std::make_unique<CBiaoGaoLine>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CBiaoGaoLine::IsEqual(const CEntity& other) const
{
    const auto* mark = dynamic_cast<const CBiaoGaoLine*>(&other);
    return mark && CLine::IsEqual(other) && geometry::FixedDecimalEqual(triangleHeight, mark->triangleHeight, 8) &&
           label.IsEqual(mark->label);
}

void CBiaoGaoLine::SetFont(const platform::FontValue* font)
{
    label.SetFont(font);
}

void CBiaoGaoLine::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    CLine::Draw(mode);
    MakeTriangle().Draw(mode);
    CRText copy(label);
    // Measured once for placing and drawing.
    const double w = copy.TextWidth(mode);
    const double ht = copy.TextHeight(mode);
    PlaceMeasuredLabel(copy, mode, w, ht);
    copy.DrawMeasured(mode, w, ht);
}

void CBiaoGaoLine::GetExtent(TBox2D& box) const
{
    CLine::GetExtent(box);
    TBox2D triangle = box;
    MakeTriangle().GetExtent(triangle);
    BoxUnion(box, triangle);
}

// A negative fy turns a height of 3 into -3, which changes the triangle's side and, through the
// placement choice in PlaceMeasuredLabel, the label's too.
void CBiaoGaoLine::Scale(const TPosition2D& origin, double fx, double fy)
{
    CLine::Scale(origin, fx, fy);
    label.Scale(origin, fx, fy);
    // The triangle's height runs across the line, which on a plan is
    // mostly horizontal.
    triangleHeight *= fy;
}

void CBiaoGaoLine::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kElevationMarker);
    CLine::Save(out);
    out.WriteDouble(triangleHeight);
    label.Save(out);
}

void CBiaoGaoLine::Load(platform::BinaryReader& in)
{
    // Checked before anything else is read, so a refused record leaves the fields untouched.
    if (in.ReadInt32() != kElevationMarker)
        throw platform::ReadError("CBiaoGaoLine: unknown record marker");
    CLine::Load(in);
    triangleHeight = in.ReadDouble();
    label.Load(in);
}

void CBiaoGaoLine::NoteExtentDrawingScale(double drawingScale) const
{
    extentScale_.Note(drawingScale);
}

TQueryExtent CBiaoGaoLine::GetQueryExtent() const
{
    // Save does not write the noted scale, so it is handed to the memo separately; a change of
    // scale alone can move and resize the label.
    return extentMemo_.Get(
        *this, [this](platform::BinaryWriter& out) { out.WriteDouble(extentScale_.value); },
        [this] { return FreshQueryExtent(); });
}

TQueryExtent CBiaoGaoLine::FreshQueryExtent() const
{
    TQueryExtent q = CLine::GetQueryExtent();
    if (!q.bounded)
        return q;
    CRText placed(label);
    PlaceLabel(placed, LabelMeasureMode(extentScale_.value));
    UniteLabelQueryBox(placed, extentScale_.value, q.box);
    AddLabelInkReach(q, placed, placed.GetText(), extentScale_.value);
    // The label can bring in coordinates that are not finite, so boundedness is decided again once
    // it is joined in.
    q.bounded = BoxIsFinite(q.box);
    return q;
}

TQueryExtent CBiaoGaoLine::GetHitQueryExtent() const
{
    return CLine::GetQueryExtent();
}

bool CBiaoGaoLine::HitsNarrowerThanDrawn() const
{
    return true;
}
