/*
 * Draws and edits a dimension: a line placed beside two measured points, with optional extension
 * lines, arrowheads, ticks, dots and a label that can show the line's length. The measured points
 * lead, and PlaceDimensionLine derives start and end from them whenever one of them is dragged.
 * Label size depends on the view, so Draw notes the view's scale and unit text, and the query
 * extents later measure the label with those noted values. GetQueryExtent keeps its result in a
 * memo that is also given this noted context. Save writes one layout, while Load accepts older
 * ones with fewer measured points.
 */
#include "symbols/entities/dimension_line.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "support/canvas_text.h"
#include "support/number_text.h"
#include "symbols/entities/mark_labels.h"

namespace {

// Save writes this marker, and Load then expects both measured points at the end of the record.
constexpr std::int32_t kDimensionMarker = -2;
// Layout -1 stores no second measured point.
constexpr std::int32_t kWithoutSecondPoint = -1;
constexpr TMarkerPolicy kMarkers{"CArrowLine", kDimensionMarker};

// How far past its line end an extension line still answers a hit.
constexpr double kExtensionHitOvershoot = 4.0;
constexpr int kLabelFontSize = 10;

const QString& DimensionCaption()
{
    static const QString caption = QStringLiteral("标称线");
    return caption;
}

const QString& DefaultLabelText()
{
    static const QString text = QStringLiteral("标注");
    return text;
}

// Lengths and angles are equal to 8 decimals, as texts or as a difference.
bool SameValue(double a, double b)
{
    return geometry::AlmostEqual(a, b, 8) || geometry::FixedDecimalEqual(a, b, 8);
}

// The direction ticks are laid from. An exactly horizontal line gives 0
// whichever way it runs, so its ticks keep their long side where a
// rightward line has it.
double TickBaseAngle(const TPosition2D& a, const TPosition2D& b)
{
    if (a.y == b.y)
        return 0.0;
    return VectorAngle(a, b);
}

TPosition2D Scaled(const TPosition2D& p, const TPosition2D& origin, double fx, double fy)
{
    // Scales about origin on each axis by itself: (3,2) about (1,1) with factors 2 and 3 gives
    // (5,4).
    return TPosition2D(origin.x + (p.x - origin.x) * fx, origin.y + (p.y - origin.y) * fy);
}

// Grows the box to hold the square of half side r about p; two opposite corners are enough, and a
// negative r gives the same square.
void GrowAround(TBox2D& box, const TPosition2D& p, double r)
{
    BoxGrow(box, TPosition2D(p.x - r, p.y - r));
    BoxGrow(box, TPosition2D(p.x + r, p.y + r));
}

}  // namespace

static const EntityRegistrar registrar(EtArrowLine, &MakeDefaultEntity<CArrowLine>);

int CArrowLine::ClassTypeCode() const
{
    return EtArrowLine;
}

CArrowLine::CArrowLine()
{
    CArrowLine::SetDefaults();
    // SetDefaults does not assign this field by name, so the constructors give it its starting
    // value.
    placement = 0;
}

// The base starts from its default constructor, and CopyFrom then brings over the line's part
// together with this class's fields. The type code is set last so that it matches the source.
CArrowLine::CArrowLine(const CArrowLine& other) : CLine()
{
    CArrowLine::SetDefaults();
    CopyFrom(other);
    typeId = other.typeId;
}

CArrowLine::CArrowLine(const TPosition2D& p1, const TPosition2D& p2, const TPosition2D& place, int orientation)
{
    CArrowLine::SetDefaults();
    placement = 0;
    measuredPoint1 = p1;
    measuredPoint2 = p2;
    SetOrientation(orientation);
    // Needs both measured points, which is why they are assigned first.
    PlaceDimensionLine(place, orientation);
}

CArrowLine::~CArrowLine() = default;

void CArrowLine::SetDefaults()
{
    CLine::SetDefaults();
    typeId = EtArrowLine;
    name = DimensionCaption();
    label.font->SetSize(kLabelFontSize);
    // DrawArrowheads knows 0, 1 and 2 only, so 3 means no arrowheads.
    arrowPosition = 3;
    arrowAngle = 16.0;
    arrowLength = 4.0;
    arrowFilled = true;
    arrowClosed = true;
    showExtensionLines = true;
    extensionUp = 3.0;
    extensionDown = 3.0;
    showTicks = false;
    tickUp = 3.0;
    tickDown = 3.0;
    tickAngle = 135.0;
    showDots = false;
    dotRadius = 1.5;
    autoLabel = true;
    SetLabelPosition(0);
    label.SetText(DefaultLabelText());
}

void CArrowLine::SetCraneDefaults()
{
    SetDefaults();
    arrowPosition = 1;
    showExtensionLines = false;
    extensionUp = 8.0 * 0.33;
    extensionDown = 8.0 * 0.33;
    tickAngle = 45.0;
}

// Derives the line from the measured points and a place it passes through. For points (0,0) and
// (5,8), a vertical dimension placed at (12,4) runs from (12,0) to (12,8) and measures 8; a
// horizontal one placed there runs from (0,4) to (5,4) and measures 5.
void CArrowLine::PlaceDimensionLine(const TPosition2D& place, int orientation)
{
    switch (orientation) {
    case DimensionAligned: {
        CLine measured(measuredPoint1, measuredPoint2);
        // The line through the measured points is shifted sideways by the distance of place from
        // it, so it stays parallel and equally long: (0,0)-(10,0) with place (4,3) gives
        // (0,3)-(10,3).
        measured.OffsetBy(measured.SignedDistance(place));
        start = measured.start;
        end = measured.end;
        break;
    }
    case DimensionVertical:
        start = TPosition2D(place.x, measuredPoint1.y);
        end = TPosition2D(place.x, measuredPoint2.y);
        break;
    case DimensionHorizontal:
        start = TPosition2D(measuredPoint1.x, place.y);
        end = TPosition2D(measuredPoint2.x, place.y);
        break;
    // An unknown orientation leaves the line where it is.
    default:
        break;
    }
}

void CArrowLine::SetPoints(const TPosition2D& startPoint, const TPosition2D& endPoint)
{
    start = startPoint;
    end = endPoint;
}

// Copies the settings alone: the measured points, the line and the label's text and font stay as
// they are.
void CArrowLine::CopyParameters(const CArrowLine& other)
{
    arrowPosition = other.arrowPosition;
    arrowAngle = other.arrowAngle;
    arrowLength = other.arrowLength;
    arrowFilled = other.arrowFilled;
    arrowClosed = other.arrowClosed;
    showExtensionLines = other.showExtensionLines;
    extensionUp = other.extensionUp;
    extensionDown = other.extensionDown;
    showTicks = other.showTicks;
    tickUp = other.tickUp;
    tickDown = other.tickDown;
    tickAngle = other.tickAngle;
    showDots = other.showDots;
    dotRadius = other.dotRadius;
    autoLabel = other.autoLabel;
    placement = other.placement;
}

void CArrowLine::CopyFrom(const CArrowLine& other)
{
    // Copying onto itself has nothing to do.
    if (&other == this)
        return;
    measuredPoint1 = other.measuredPoint1;
    measuredPoint2 = other.measuredPoint2;
    CopyParameters(other);
    // The label's record keeps its own type code: a copy saves the same bytes.
    label.CopyFrom(other.label);
    label.typeId = other.label.typeId;
    CLine::CopyFrom(other);
    // The noted view goes along too, so the copy's label is measured for the same scale and unit
    // as the source's.
    extentDrawingScale_ = other.extentDrawingScale_;
    extentUnitText_ = other.extentUnitText_;
}

std::unique_ptr<CEntity> CArrowLine::Clone() const
{
    auto copy = std::make_unique<CArrowLine>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CArrowLine::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CArrowLine*>(&other);
    if (!o || !CLine::IsEqual(other))
        return false;
    // The leading :: is needed because this member function hides the free IsEqual for points. The
    // noted view takes no part, since it is not a property of the dimension itself.
    return ::IsEqual(measuredPoint1, o->measuredPoint1) && ::IsEqual(measuredPoint2, o->measuredPoint2) &&
           arrowPosition == o->arrowPosition && SameValue(arrowAngle, o->arrowAngle) &&
           SameValue(arrowLength, o->arrowLength) && arrowFilled == o->arrowFilled &&
           arrowClosed == o->arrowClosed && showExtensionLines == o->showExtensionLines &&
           SameValue(extensionUp, o->extensionUp) && SameValue(extensionDown, o->extensionDown) &&
           showTicks == o->showTicks && SameValue(tickUp, o->tickUp) && SameValue(tickDown, o->tickDown) &&
           SameValue(tickAngle, o->tickAngle) && showDots == o->showDots && SameValue(dotRadius, o->dotRadius) &&
           autoLabel == o->autoLabel && placement == o->placement && label.IsEqual(o->label);
}

platform::FontValue* CArrowLine::GetFont() const
{
    return label.GetFont();
}

void CArrowLine::SetFont(const platform::FontValue* font)
{
    label.SetFont(font);
}

// ---- Drawing ----

QString CArrowLine::LabelText(const TDrawMode& view) const
{
    // Length is that of the dimension line, not the distance between the measured points, so
    // horizontal and vertical dimensions show only their own component.
    if (autoLabel)
        return support::FormatSixDigits(Length()) + view.unitText;
    return label.GetText();
}

void CArrowLine::PlaceLabel(const TDrawMode& view, TPosition2D& origin, TPosition2D& endCorner) const
{
    // Works on a copy so that measuring the automatic text does not overwrite the label's stored
    // text.
    CRText copy(label);
    copy.SetText(LabelText(view));
    PlaceLabelCopy(view, copy, origin, endCorner);
}

void CArrowLine::PlaceLabelCopy(const TDrawMode& view, const CRText& copy, TPosition2D& origin,
                                TPosition2D& endCorner) const
{
    const double w = copy.TextWidth(view);
    const double h = copy.TextHeight(view);
    PlaceTextBox(view, w, h, GetLabelPosition(), origin, endCorner);
}

// Finds the gap by shifting the label's box until its centre lies on the line's midpoint. With
// corners (3,1) and (7,3) and midpoint (5,0), the shift is (0,-2) and the gap points are (3,-1)
// and (7,1).
void CArrowLine::LabelGap(const TDrawMode& view, TPosition2D& gap1, TPosition2D& gap2) const
{
    TPosition2D origin, endCorner;
    PlaceLabel(view, origin, endCorner);
    const TPosition2D c = (origin + endCorner) * 0.5;
    const TPosition2D shift = MidPoint() - c;
    gap1 = origin + shift;
    gap2 = endCorner + shift;
}

void CArrowLine::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    // Drawing is const but still records this view, because the query extents have no view of
    // their own to measure the label with.
    NoteLabelView(mode);
    const int kind = mode.drawKind;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    const TDeviceMapping toDevice(mode);
    const QPoint d1 = toDevice(start);
    const QPoint d2 = toDevice(end);
    // The styled pen serves the dimension line alone.
    const platform::Pen previous = BeginStyledPen(canvas, kind);
    // At label position 1 the line is drawn as two strokes that leave the label's gap open.
    if (GetLabelPosition() == 1) {
        TPosition2D g1, g2;
        LabelGap(mode, g1, g2);
        // The first stroke must end at the gap point nearer start; on a line running the other way
        // the strokes would otherwise cross the gap.
        if (g2.DistanceTo(start) < g1.DistanceTo(start))
            std::swap(g1, g2);
        const QPoint e1 = toDevice(g1);
        const QPoint e2 = toDevice(g2);
        canvas->MoveTo(d1.x(), d1.y());
        canvas->LineTo(e1.x(), e1.y());
        canvas->MoveTo(e2.x(), e2.y());
        canvas->LineTo(d2.x(), d2.y());
    } else {
        canvas->MoveTo(d1.x(), d1.y());
        canvas->LineTo(d2.x(), d2.y());
    }
    EndStyledPen(canvas, kind, previous);
    DrawExtensionLines(mode);
    DrawArrowheads(mode);
    DrawTicks(mode);
    DrawDots(mode);
    // The highlight and the rubber band show no label.
    if (kind != DrawXorHighlight)
        DrawLabel(mode);
}

void CArrowLine::DrawExtensionLines(const TDrawMode& view) const
{
    // The outline kind leaves extension lines out altogether.
    if (!view.GetCanvas() || view.drawKind == DrawOutline)
        return;
    ApplyPenBrush(view);
    ApplyDrawModePen(view);
    if (!showExtensionLines)
        return;
    // Fresh lines: thin, solid and black in the normal kind, whatever this
    // entity's pen.
    CLine first(measuredPoint1, start);
    // Each extension line runs from its measured point through the dimension line's end and on by
    // the given length: from (0,0) through (0,10) with 3 it ends at (0,13). extensionUp belongs to
    // the start side and extensionDown to the end side.
    first.ExtendEnd(extensionUp, 2);
    first.Draw(view);
    CLine second(measuredPoint2, end);
    second.ExtendEnd(extensionDown, 2);
    second.Draw(view);
}

void CArrowLine::DrawArrowheads(const TDrawMode& view) const
{
    platform::Canvas* canvas = view.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(view);
    ApplyDrawModePen(view);
    const double a = LineAngle(start, end);
    // arrowAngle is the full opening in degrees, so dividing by 360 gives half of it in radians:
    // 16 gives 8 degrees, about 0.14.
    const double h = arrowAngle * PI / 360.0;
    const double L = arrowLength;
    const TPosition2D u1(std::cos(a - h), std::sin(a - h));
    const TPosition2D u2(std::cos(a + h), std::sin(a + h));
    if (arrowFilled) {
        // A filled head takes the pen's colour, so the pen has to be applied before this.
        canvas->SetBrushColor(canvas->GetPen().color);
        canvas->SetBrushStyle(platform::BrushStyle::Solid);
    } else {
        canvas->SetBrushStyle(platform::BrushStyle::Clear);
    }
    const TDeviceMapping toDevice(view);
    const auto drawHead = [&](const TPosition2D& tip, const TPosition2D& w1, const TPosition2D& w2) {
        QPolygon points;
        const QPoint first = toDevice(w1);
        points << first << first << toDevice(tip) << toDevice(w2);
        // A polygon also strokes the side between the two wings; a polyline leaves it open.
        if (arrowClosed)
            canvas->Polygon(points);
        else
            canvas->Polyline(points);
    };
    // 0 puts a head at the start, 1 at the end, 2 at both; any other value draws none.
    const bool atStart = arrowPosition == 0 || arrowPosition == 2;
    const bool atEnd = arrowPosition == 1 || arrowPosition == 2;
    // Wings are added at the start and subtracted at the end, so both tips point outwards. On a
    // line from (0,0) to (20,0) with length 4 and angle 16, the wings lie at x of about 3.96 and
    // 16.04.
    if (atStart)
        drawHead(start, start + u1 * L, start + u2 * L);
    if (atEnd)
        drawHead(end, end - u1 * L, end - u2 * L);
}

void CArrowLine::DrawTicks(const TDrawMode& view) const
{
    platform::Canvas* canvas = view.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(view);
    ApplyDrawModePen(view);
    if (!showTicks)
        return;
    const double a = TickBaseAngle(start, end);
    const double t = tickAngle * PI / 180.0;
    const TPosition2D u(std::cos(a - t), std::sin(a - t));
    const TDeviceMapping toDevice(view);
    for (const TPosition2D& p : {start, end}) {
        const QPoint q1 = toDevice(p + u * tickUp);
        const QPoint q2 = toDevice(p - u * tickDown);
        canvas->MoveTo(q1.x(), q1.y());
        canvas->LineTo(q2.x(), q2.y());
    }
}

void CArrowLine::DrawDots(const TDrawMode& view) const
{
    platform::Canvas* canvas = view.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(view);
    ApplyDrawModePen(view);
    if (!showDots)
        return;
    const double r = dotRadius;
    // The clear brush leaves the dots as open rings, even after filled arrowheads have set a solid
    // one.
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    const TDeviceMapping toDevice(view);
    for (const TPosition2D& p : {start, end}) {
        // The ellipse is given by two opposite corners of the square about the point, mapped to
        // the device separately.
        const QPoint a = toDevice(TPosition2D(p.x - r, p.y + r));
        const QPoint b = toDevice(TPosition2D(p.x + r, p.y - r));
        canvas->Ellipse(a.x(), a.y(), b.x(), b.y());
    }
}

void CArrowLine::DrawLabel(const TDrawMode& view) const
{
    if (!view.GetCanvas())
        return;
    ApplyPenBrush(view);
    ApplyDrawModePen(view);
    // Positions above 2 mean that no label is drawn; the extent code uses the same limit.
    if (GetLabelPosition() > 2)
        return;
    CRText copy(label);
    copy.SetText(LabelText(view));
    // Placed from the same copy: the length is formatted once a draw.
    // Measured once for placing and drawing, as PlaceLabelCopy would.
    const double w = copy.TextWidth(view);
    const double h = copy.TextHeight(view);
    TPosition2D origin, endCorner;
    PlaceTextBox(view, w, h, GetLabelPosition(), origin, endCorner);
    copy.SetOrigin(origin);
    copy.SetEndCorner(endCorner);
    copy.DrawMeasured(view, w, h);
}

// ---- Grips, hits and extents ----

void CArrowLine::DrawGrips(TDrawMode mode) const
{
    CLine::DrawGrips(mode);
    MidPoint().DrawSquareGrip(mode);
    if (showExtensionLines) {
        for (const TPosition2D& p : {measuredPoint1, start, measuredPoint2, end})
            p.DrawSquareGrip(mode);
    }
}

bool CArrowLine::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (CLine::HitTest(mode, point, aperture))
        return true;
    if (!showExtensionLines)
        return false;
    CLine first(measuredPoint1, start);
    // Hits use a fixed overshoot rather than the drawn extension length, so changing extensionUp
    // or extensionDown does not change what can be picked.
    first.ExtendEnd(kExtensionHitOvershoot, 2);
    if (first.CLine::HitTest(mode, point, aperture))
        return true;
    CLine second(measuredPoint2, end);
    second.ExtendEnd(kExtensionHitOvershoot, 2);
    return second.CLine::HitTest(mode, point, aperture);
}

bool CArrowLine::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    if (CLine::HitGrip(mode, point, grip, aperture))
        return true;
    const TPosition2D mid = MidPoint();
    if (TPosition2D::IsNearInPixels(mid, mode, point, aperture)) {
        grip = mid;
        return true;
    }
    // Hidden extension lines take the grips at the measured points with them.
    if (!showExtensionLines)
        return false;
    for (const TPosition2D& p : {measuredPoint1, measuredPoint2}) {
        if (TPosition2D::IsNearInPixels(p, mode, point, aperture)) {
            grip = p;
            return true;
        }
    }
    return false;
}

bool CArrowLine::IsInsideRect(TBox2D box) const
{
    // Both extension lines must lie inside as well, even when they are hidden, so a window has to
    // enclose the measured points.
    return CLine::IsInsideRect(box) && CLine(measuredPoint1, start).CLine::IsInsideRect(box) &&
           CLine(measuredPoint2, end).CLine::IsInsideRect(box);
}

void CArrowLine::GetExtent(TBox2D& box) const
{
    // Collected in a fresh box that replaces the caller's. It covers the line and the measured
    // points, not the heads, ticks, overshoot or label.
    TBox2D result;
    CLine::GetExtent(result);
    BoxGrow(result, measuredPoint1);
    BoxGrow(result, measuredPoint2);
    box = result;
}

void CArrowLine::NoteExtentDrawingScale(double drawingScale) const
{
    // A zero, negative or non-finite scale is ignored and the last usable one stays, since label
    // sizes are worked out from it.
    if (std::isfinite(drawingScale) && drawingScale > 0.0)
        extentDrawingScale_ = drawingScale;
    if (const QString* unitText = TExtentUnitText::Current())
        extentUnitText_ = *unitText;
}

void CArrowLine::NoteExtentUnitText(const QString& unitText) const
{
    extentUnitText_ = unitText;
}

void CArrowLine::NoteLabelView(const TDrawMode& view) const
{
    NoteExtentDrawingScale(view.drawingScale);
    NoteExtentUnitText(view.unitText);
}

TQueryExtent CArrowLine::LineQueryExtent() const
{
    // Asks the base class directly, because the virtual call would lead back here through the
    // memo.
    TQueryExtent q = CEntity::GetQueryExtent();
    if (!q.bounded)
        return q;
    TBox2D& box = q.box;
    if (showExtensionLines) {
        CLine first(measuredPoint1, start);
        // The larger of the drawn and the pickable overshoot, so that the box holds both: with
        // extensionUp 3 the fixed 4 counts.
        first.ExtendEnd(std::max(extensionUp, kExtensionHitOvershoot), 2);
        CLine second(measuredPoint2, end);
        second.ExtendEnd(std::max(extensionDown, kExtensionHitOvershoot), 2);
        BoxGrow(box, first.end);
        BoxGrow(box, second.end);
    }
    // Heads, ticks and dots stay within their lengths of the line's ends.
    double reach = 0.0;
    // Magnitudes are taken because a negative length reaches just as far the other way. The
    // defaults 4, 3, 3 and 1.5 give a reach of 4 about each end; features that are switched off
    // count too, which can only make the box larger.
    for (const double v : {arrowLength, tickUp, tickDown, dotRadius})
        reach = std::max(reach, std::fabs(v));
    GrowAround(box, start, reach);
    GrowAround(box, end, reach);
    return q;
}

// Leaves the label out, since HitTest looks only at the dimension line and the extension lines.
TQueryExtent CArrowLine::GetHitQueryExtent() const
{
    TQueryExtent q = LineQueryExtent();
    q.bounded = q.bounded && BoxIsFinite(q.box);
    return q;
}

bool CArrowLine::HitsNarrowerThanDrawn() const
{
    // The label is drawn but does not answer hits, so the hit extent may be smaller than the drawn
    // one.
    return true;
}

TQueryExtent CArrowLine::FreshQueryExtent() const
{
    TQueryExtent q = LineQueryExtent();
    if (!q.bounded)
        return q;
    TBox2D& box = q.box;
    if (GetLabelPosition() <= 2) {
        // Stands in for a real view: the scale and unit text noted last, with a canvas used only
        // for measuring.
        TDrawMode screen;
        screen.drawingScale = extentDrawingScale_;
        screen.unitText = extentUnitText_;
        screen.SetCanvas(&support::ScreenMeasuringCanvas());
        CRText copy(label);
        copy.SetText(LabelText(screen));
        TPosition2D origin, endCorner;
        PlaceLabel(screen, origin, endCorner);
        copy.SetOrigin(origin);
        copy.SetEndCorner(endCorner);
        TBox2D text;
        copy.TextBox(screen, copy.GetText()).CRectangle::GetExtent(text);
        // Other canvases measure the text a little differently.
        const double grow = ((text.maxX - text.minX) + (text.maxY - text.minY)) / 8;
        // A text box 40 wide and 8 high is widened by (40 + 8) / 8 = 6 on every side.
        GrowAround(box, TPosition2D(text.minX, text.minY), grow);
        GrowAround(box, TPosition2D(text.maxX, text.maxY), grow);
        AddLabelReach(q);
    }
    // Checked last, so that a text size or coordinate that is not finite makes the extent
    // unbounded instead of yielding an unusable box.
    q.bounded = BoxIsFinite(box);
    return q;
}

double CArrowLine::LabelReachPixels() const
{
    if (GetLabelPosition() > 2)
        return 0.0;
    TDrawMode screen;
    screen.drawingScale = extentDrawingScale_;
    screen.unitText = extentUnitText_;
    // The text must be the one that would be drawn, automatic length and unit included, because
    // its ink decides the reach.
    return LabelInkReachPixels(label, LabelText(screen));
}

void CArrowLine::AddLabelReach(TQueryExtent& q) const
{
    if (GetLabelPosition() > 2)
        return;
    TDrawMode screen;
    screen.drawingScale = extentDrawingScale_;
    screen.unitText = extentUnitText_;
    AddLabelInkReach(q, label, LabelText(screen), extentDrawingScale_);
}

// ---- Editing and transforms ----

void CArrowLine::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    // The measured points are moved here because the line's own MoveGrip knows only start and end;
    // otherwise the extension lines would stretch.
    if (kind >= 2) {
        const TPosition2D d = to - from;
        measuredPoint1 = measuredPoint1 + d;
        measuredPoint2 = measuredPoint2 + d;
        CLine::MoveGrip(mode, from, to, kind);
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    const TPosition2D d = to - from;
    // The measured points are tested before the line's own grips, and only the first match moves,
    // so where two grips coincide a single one follows the drag.
    if (measuredPoint1.DistanceTo(from) < tol) {
        measuredPoint1 = measuredPoint1 + d;
        // The old midpoint serves as the place, which keeps the line at its offset. For a
        // horizontal dimension at y 5 ending at x 10, moving the first point from (0,0) to (2,1)
        // gives (2,5)-(10,5).
        PlaceDimensionLine(MidPoint(), GetOrientation());
    } else if (measuredPoint2.DistanceTo(from) < tol) {
        measuredPoint2 = measuredPoint2 + d;
        PlaceDimensionLine(MidPoint(), GetOrientation());
    } else if (start.DistanceTo(from) < tol || end.DistanceTo(from) < tol || MidPoint().DistanceTo(from) < tol) {
        // Length and direction follow the measured points: a grip on the
        // line only moves it sideways.
        OffsetBy(SignedDistance(to));
    }
}

void CArrowLine::Rotate(const TPosition2D& centre, double angle)
{
    // The measured points turn with the line, so the extension lines still meet its ends.
    measuredPoint1 = RotatePoint(measuredPoint1, centre, angle);
    measuredPoint2 = RotatePoint(measuredPoint2, centre, angle);
    CLine::Rotate(centre, angle);
}

void CArrowLine::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    measuredPoint1 = MirrorPoint(measuredPoint1, axis1, axis2);
    measuredPoint2 = MirrorPoint(measuredPoint2, axis1, axis2);
    CLine::Mirror(axis1, axis2);
}

void CArrowLine::Scale(const TPosition2D& origin, double fx, double fy)
{
    CLine::Scale(origin, fx, fy);
    measuredPoint1 = Scaled(measuredPoint1, origin, fx, fy);
    measuredPoint2 = Scaled(measuredPoint2, origin, fx, fy);
    // Plain lengths have no direction to scale along, so they take the mean: factors 2 and 4 turn
    // an arrow length of 4 into 12. The arrow and tick angles stay.
    const double mean = (fx + fy) / 2;
    arrowLength *= mean;
    extensionUp *= mean;
    extensionDown *= mean;
    tickUp *= mean;
    tickDown *= mean;
    dotRadius *= mean;
    label.Scale(origin, fx, fy);
}

// ---- Record ----

void CArrowLine::Save(platform::BinaryWriter& out) const
{
    // The order here is the file format. LoadParameters reads everything from the line's record to
    // the label, and the measured points come last so that all layouts share that stretch.
    out.WriteInt32(kDimensionMarker);
    CLine::Save(out);
    out.WriteInt32(arrowPosition);
    out.WriteDouble(arrowAngle);
    out.WriteDouble(arrowLength);
    out.WriteBool(arrowFilled);
    out.WriteBool(arrowClosed);
    out.WriteBool(showExtensionLines);
    out.WriteDouble(extensionUp);
    out.WriteDouble(extensionDown);
    out.WriteBool(showTicks);
    out.WriteDouble(tickUp);
    out.WriteDouble(tickDown);
    out.WriteDouble(tickAngle);
    out.WriteBool(showDots);
    out.WriteDouble(dotRadius);
    out.WriteBool(autoLabel);
    out.WriteInt32(placement);
    label.Save(out);
    measuredPoint1.Save(out);
    measuredPoint2.Save(out);
}

// Reads the part common to every layout; the order must match Save field for field.
void CArrowLine::LoadParameters(platform::BinaryReader& in)
{
    CLine::Load(in);
    arrowPosition = in.ReadInt32();
    arrowAngle = in.ReadDouble();
    arrowLength = in.ReadDouble();
    arrowFilled = in.ReadBool();
    arrowClosed = in.ReadBool();
    showExtensionLines = in.ReadBool();
    extensionUp = in.ReadDouble();
    extensionDown = in.ReadDouble();
    showTicks = in.ReadBool();
    tickUp = in.ReadDouble();
    tickDown = in.ReadDouble();
    tickAngle = in.ReadDouble();
    showDots = in.ReadBool();
    dotRadius = in.ReadDouble();
    autoLabel = in.ReadBool();
    placement = in.ReadInt32();
    label.Load(in);
}

void CArrowLine::LoadOldRecord(platform::BinaryReader& in)
{
    // Must run first, as the fallback below uses the start and end it reads.
    LoadParameters(in);
    // No measured points were stored: the line's own ends, so that the
    // extension lines and the extent stay on the line instead of running
    // to the origin.
    measuredPoint1 = start;
    measuredPoint2 = end;
}

void CArrowLine::Load(platform::BinaryReader& in)
{
    // The marker decides how much follows the common part: no measured point in the unmarked
    // layout, one for -1, and two for the current marker.
    const std::int32_t marker = ReadRecordMarker(in, kMarkers);
    if (marker == kUnmarkedLayout) {
        LoadOldRecord(in);
        return;
    }
    LoadParameters(in);
    measuredPoint1.Load(in);
    if (marker == kWithoutSecondPoint) {
        // The second point is rebuilt by laying the line's own vector from the first: (1,0) with a
        // line from (0,5) to (10,5) gives (11,0).
        const TPosition2D p = measuredPoint1 + (end - start);
        measuredPoint2 = TPosition2D(SaneCoordinate(p.x), SaneCoordinate(p.y));
        return;
    }
    measuredPoint2.Load(in);
}

void CArrowLine::WriteExtentContext(platform::BinaryWriter& out) const
{
    out.WriteDouble(extentDrawingScale_);
    // The length goes before the characters to mark where the text ends. Each QChar takes two
    // bytes, hence the doubling in the next write.
    out.WriteInt32(std::int32_t(extentUnitText_.size()));
    out.WriteBytes(extentUnitText_.constData(), qint64(extentUnitText_.size()) * 2);
}

TQueryExtent CArrowLine::GetQueryExtent() const
{
    // The label's size also depends on the noted scale and unit text, which Save does not write.
    // They are handed to the memo as well, so that a change of view is not answered with the
    // extent of the previous one.
    return extentMemo_.Get(*this, [this](platform::BinaryWriter& out) { WriteExtentContext(out); }, [this] { return FreshQueryExtent(); });
}
