/*
 * Builds a crane symbol from two rectangles, a sweep arc and a radius dimension, plus loose points
 * for centres, corner grips and the jib tip that repeat positions held by the members. Points and
 * members must therefore move together: whole-crane transforms go through TransformAll, while the
 * grip drags update both by hand. Drawing dresses the members in the crane's pen and brush without
 * changing them. The extents cover all four members whether shown or not, and Save and Load share
 * one field order.
 */
#include "symbols/entities/tower_crane.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/record_marker.h"
#include "geometry/box.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"

namespace {

constexpr std::int32_t kCraneMarker = -1;
constexpr TMarkerPolicy kMarkers{"CTadiao", kCraneMarker};

const QString& CraneCaption()
{
    static const QString caption = QStringLiteral("塔吊");
    return caption;
}

// Scales each axis by itself about the origin: (3,2) about (1,1) with factors 2 and 3 gives (5,4).
TPosition2D Scaled(const TPosition2D& p, const TPosition2D& origin, double fx, double fy)
{
    return TPosition2D(origin.x + (p.x - origin.x) * fx, origin.y + (p.y - origin.y) * fy);
}

// The corners of a box resized by dragging its corner p1 to `to` about its
// centre, keeping the direction `axis` of its edge p1 -> p4.
void ResizeAboutCentre(CRectangle& box, const TPosition2D& centre, double axis, const TPosition2D& to)
{
    // Turning the dragged corner by twice the angle between the edge direction and its line to the
    // centre mirrors it onto the neighbouring corner. With centre (0,0), axis 0 and a drop at
    // (-4,3), delta is about 36.87 degrees, so c3 is (-4,-3), c4 is (4,3) and the edge c1 to c4
    // stays horizontal.
    const double delta = axis - VectorAngle(to, centre);
    const TPosition2D c1 = to;
    const TPosition2D c2 = RotatePoint(to, centre, PI);
    const TPosition2D c3 = RotatePoint(to, centre, 2 * delta);
    const TPosition2D c4 = RotatePoint(c3, centre, PI);
    box.SetCorners(c1, c2, c3, c4);
}

}  // namespace

static const EntityRegistrar registrar(EtTadiao, &MakeDefaultEntity<CTadiao>);

int CTadiao::ClassTypeCode() const
{
    return EtTadiao;
}

CTadiao::CTadiao()
{
    CTadiao::SetDefaults();
}

// Lays the crane out with its jib along the positive x axis and turns the finished whole at the
// end, so the offsets below need no trigonometry. The jib point gives the direction and the
// radius; size scales only the two rectangles and the gap between them.
CTadiao::CTadiao(const TPosition2D& centre, const TPosition2D& jibPoint, double size)
{
    CTadiao::SetDefaults();
    const TPosition2D& c = centre;
    const double d = size;
    mastCentre = c;
    // Corners come as diagonal pairs: p1 is opposite p2 and p3 opposite p4. Size 1 gives a mast of
    // 20 by 20.
    mast.SetCorners(TPosition2D(c.x - 10 * d, c.y + 10 * d), TPosition2D(c.x + 10 * d, c.y - 10 * d),
                    TPosition2D(c.x - 10 * d, c.y - 10 * d), TPosition2D(c.x + 10 * d, c.y + 10 * d));
    // The corner grip repeats p1. MoveGrip takes the rectangle's edge direction from this point to
    // p4, so the two must stay equal.
    mastCorner = mast.p1;
    counterweightCentre = TPosition2D(c.x - 30 * d, c.y);
    const TPosition2D& w = counterweightCentre;
    counterweight.SetCorners(TPosition2D(w.x - 5 * d, w.y + 10 * d), TPosition2D(w.x + 5 * d, w.y - 10 * d),
                             TPosition2D(w.x - 5 * d, w.y - 10 * d), TPosition2D(w.x + 5 * d, w.y + 10 * d));
    counterweightCorner = counterweight.p1;
    const double radius = jibPoint.DistanceTo(c);
    jibTip = TPosition2D(c.x + radius, c.y);
    // The arc runs 30 degrees to either side of the jib, with the tip as the point on it.
    sweepArc.SetPoints(RotatePoint(jibTip, mastCentre, -PI / 6), RotatePoint(jibTip, mastCentre, PI / 6), jibTip);
    radiusDimension.SetCraneDefaults();
    // The dimension line lies 22.5 degrees off the jib, inside the sweep, so it does not fall on
    // the jib lines.
    SetDimensionEnds(mastCentre, RotatePoint(jibTip, mastCentre, -PI / 8));
    // Must come last: it turns only what has already been placed.
    Rotate(c, LineAngle(c, jibPoint));
}

CTadiao::CTadiao(const CTadiao& other) : CEntity()
{
    CTadiao::SetDefaults();
    CopyFrom(other);
    typeId = other.typeId;
}

CTadiao::~CTadiao() = default;

void CTadiao::SetDefaults()
{
    CEntity::SetDefaults();
    typeId = EtTadiao;
    name = CraneCaption();
    showCounterweight = true;
    showMast = true;
    showSweepArc = true;
    showRadiusDimension = true;
}

// Carries over fields and members but not the extent memo. A new member has to be added here, in
// IsEqual, in TransformAll and in the record.
void CTadiao::CopyFrom(const CTadiao& other)
{
    if (&other == this)
        return;
    CopyAttributes(other);
    showCounterweight = other.showCounterweight;
    showMast = other.showMast;
    showSweepArc = other.showSweepArc;
    showRadiusDimension = other.showRadiusDimension;
    counterweightCentre = other.counterweightCentre;
    counterweightCorner = other.counterweightCorner;
    counterweight.CopyFrom(other.counterweight);
    mastCentre = other.mastCentre;
    mastCorner = other.mastCorner;
    mast.CopyFrom(other.mast);
    jibTip = other.jibTip;
    sweepArc.CopyFrom(other.sweepArc);
    radiusDimension.CopyFrom(other.radiusDimension);
    // Members' records keep their own type codes: a copy saves the same bytes.
    counterweight.typeId = other.counterweight.typeId;
    mast.typeId = other.mast.typeId;
    sweepArc.typeId = other.sweepArc.typeId;
    radiusDimension.typeId = other.radiusDimension.typeId;
}

std::unique_ptr<CEntity> CTadiao::Clone() const
{
    return std::make_unique<CTadiao>(*this);
}

bool CTadiao::IsEqual(const CEntity& other) const
{
    const auto* o = dynamic_cast<const CTadiao*>(&other);
    if (!o || !CEntity::IsEqual(other))
        return false;
    // The leading :: is needed for the points, because inside the class the plain name finds the
    // member function instead of the free one.
    return showCounterweight == o->showCounterweight && showMast == o->showMast &&
           showSweepArc == o->showSweepArc && showRadiusDimension == o->showRadiusDimension &&
           ::IsEqual(counterweightCentre, o->counterweightCentre) &&
           ::IsEqual(counterweightCorner, o->counterweightCorner) && counterweight.IsEqual(o->counterweight) &&
           ::IsEqual(mastCentre, o->mastCentre) && ::IsEqual(mastCorner, o->mastCorner) && mast.IsEqual(o->mast) &&
           ::IsEqual(jibTip, o->jibTip) && sweepArc.IsEqual(o->sweepArc) &&
           radiusDimension.IsEqual(o->radiusDimension);
}

void CTadiao::SetFont(const platform::FontValue* font)
{
    radiusDimension.SetFont(font);
}

// Sets the drawn ends and the measured points to the same pair, so the dimension measures exactly
// the line it shows.
void CTadiao::SetDimensionEnds(const TPosition2D& startPoint, const TPosition2D& endPoint)
{
    radiusDimension.SetPoints(startPoint, endPoint);
    radiusDimension.measuredPoint1 = startPoint;
    radiusDimension.measuredPoint2 = endPoint;
}

// ---- Property accessors ----

int CTadiao::GetArrowType() const
{
    // Tested first, because a position of 3 or more outranks the closed and filled flags. Below
    // that, closed and filled is 0, closed and hollow 1, open 2.
    if (radiusDimension.arrowPosition >= 3)
        return 3;
    if (!radiusDimension.arrowClosed)
        return 2;
    return radiusDimension.arrowFilled ? 0 : 1;
}

void CTadiao::SetArrowType(int type)
{
    CArrowLine& d = radiusDimension;
    if (type >= 3) {
        // Stored as given, so 5 is kept as 5 but read back by GetArrowType as 3. The flags stay as
        // they were.
        d.arrowPosition = type;
    } else if (type == 0) {
        d.arrowFilled = true;
        d.arrowClosed = true;
        d.arrowPosition = 1;
    } else if (type == 1) {
        d.arrowFilled = false;
        d.arrowClosed = true;
        d.arrowPosition = 1;
    } else if (type == 2) {
        // The filled flag is left alone, as it does not count for an open arrow. Types 0 to 2 all
        // reset the position to 1, otherwise GetArrowType would go on reporting 3. A negative type
        // changes nothing.
        d.arrowClosed = false;
        d.arrowPosition = 1;
    }
}

// ---- Drawing ----

template <class T>
void CTadiao::DrawMember(const T& member, const TDrawMode& mode) const
{
    // A member already dressed as the crane draws itself, keeping what it
    // remembers (an arc's frame) from draw to draw.
    if (member.brushColor == brushColor && member.brushStyle == brushStyle && member.penColor == penColor &&
        member.penStyle == penStyle && member.penWidth == penWidth) {
        member.Draw(mode);
        return;
    }
    // The crane's look goes onto a temporary copy, so the member keeps its own attributes, which
    // are part of the saved record.
    T copy(member);
    copy.SetBrushColor(brushColor);
    copy.SetBrushStyle(brushStyle);
    copy.SetPenColor(penColor);
    copy.SetPenStyle(penStyle);
    copy.SetPenWidth(penWidth);
    copy.Draw(mode);
}

void CTadiao::Draw(TDrawMode mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    if (showSweepArc)
        DrawMember(sweepArc, mode);
    if (showRadiusDimension) {
        // Called on the member itself: DrawMember may draw a copy that is thrown away, and
        // anything noted there would be lost with it.
        radiusDimension.NoteLabelView(mode);
        DrawMember(radiusDimension, mode);
    }
    if (showCounterweight)
        DrawMember(counterweight, mode);
    if (showMast) {
        // The diagonals as lines of the crane's pen, so that they follow
        // the draw kind (erased in white, inverted in the rubber band).
        for (const auto& [a, b] : {std::pair(mast.p1, mast.p2), std::pair(mast.p4, mast.p3)}) {
            CLine diagonal(a, b);
            diagonal.CopyAttributes(*this);
            diagonal.Draw(mode);
        }
        DrawMember(mast, mode);
    }
    // The jib lines from the thirds of the counterweight's front edge.
    ApplyPenBrush(mode);
    // The pen is prepared a second time, since drawing the members and diagonals may have left
    // another one on the canvas.
    ApplyDrawModePen(mode);
    const TPosition2D& p2 = counterweight.p2;
    const TPosition2D& p4 = counterweight.p4;
    // Weights of 2 and 1 give the points a third of the way in from each end. With p4 at (-25,10)
    // and p2 at (-25,-10) they lie at y = 3.33 and y = -3.33.
    const TPosition2D a = (p4 * 2 + p2) * (1.0 / 3);
    const TPosition2D b = (p4 + p2 * 2) * (1.0 / 3);
    const TDeviceMapping toDevice(mode);
    const QPoint tip = toDevice(jibTip);
    // The jib has no show flag: both lines are drawn even when the counterweight they start from
    // is hidden.
    for (const TPosition2D& from : {a, b}) {
        const QPoint q = toDevice(from);
        canvas->MoveTo(q.x(), q.y());
        canvas->LineTo(tip.x(), tip.y());
    }
    if (mode.drawKind == DrawOutline || mode.drawKind == DrawErase)
        DrawGrips(mode);
}

void CTadiao::DrawGrips(TDrawMode mode) const
{
    TPosition2D arcStart, arcEnd;
    sweepArc.GetEnds(arcStart, arcEnd);
    for (const TPosition2D& p : {counterweightCentre, counterweightCorner, mastCorner, jibTip, arcStart, arcEnd,
                                 radiusDimension.start, radiusDimension.end})
        p.DrawSquareGrip(mode);
}

// ---- Hits and extents ----

bool CTadiao::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    const double tol = mode.ApertureToDrawing(aperture);
    for (const TPosition2D& p : {jibTip, counterweightCentre, mastCentre})
        if (p.DistanceTo(point) < tol)
            return true;
    return counterweight.HitTest(mode, point, aperture) || mast.HitTest(mode, point, aperture) ||
           sweepArc.HitTest(mode, point, aperture) || radiusDimension.HitTest(mode, point, aperture);
}

bool CTadiao::HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip, double aperture) const
{
    const double tol = mode.ApertureToDrawing(aperture);
    // These points are tried before the dimension's and the arc's grips, so they win where several
    // lie within the aperture.
    for (const TPosition2D& p : {counterweightCentre, counterweightCorner, mastCentre, mastCorner, jibTip}) {
        if (p.DistanceTo(point) < tol) {
            grip = p;
            return true;
        }
    }
    return radiusDimension.HitGrip(mode, point, grip, aperture) || sweepArc.HitGrip(mode, point, grip, aperture);
}

bool CTadiao::IsInsideRect(TBox2D box) const
{
    for (const TPosition2D& p :
         {counterweightCentre, counterweightCorner, mastCentre, mastCorner, jibTip, radiusDimension.end})
        if (!TPosition2D::IsInsideBox(p, box))
            return false;
    return sweepArc.IsInsideRect(box);
}

void CTadiao::GetExtent(TBox2D& box) const
{
    // Starts from the jib tip, so a crane with all four members hidden still reports a box, shrunk
    // to that point.
    TBox2D result{jibTip.x, jibTip.y, jibTip.x, jibTip.y};
    const auto add = [&](const CEntity& part) {
        // Each part gets a box already holding the tip; a part that leaves it untouched then adds
        // nothing to the result.
        TBox2D b{jibTip.x, jibTip.y, jibTip.x, jibTip.y};
        part.GetExtent(b);
        BoxUnion(result, b);
    };
    if (showCounterweight)
        add(counterweight);
    if (showMast)
        add(mast);
    if (showSweepArc)
        add(sweepArc);
    if (showRadiusDimension)
        add(radiusDimension);
    box = result;
}

// Unites all four members regardless of the show flags, because HitTest tries them all regardless
// too.
TQueryExtent CTadiao::GetHitQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    for (const CEntity* member : std::initializer_list<const CEntity*>{&counterweight, &mast, &sweepArc,
                                                                      &radiusDimension})
        q.Unite(member->GetHitQueryExtent());
    // These three replace what the members brought in, so they have to follow the last Unite.
    q.pixels = std::abs(double(penWidth));
    q.nearPixels = 0.0;
    q.nearBelow = 0.0;
    // HitTest and HitGrip measure distances to these loose points directly, so the box must reach
    // them as well as the members.
    if (q.bounded)
        for (const TPosition2D& p : {counterweightCentre, counterweightCorner, mastCentre, mastCorner, jibTip})
            BoxGrow(q.box, p);
    // A box with a coordinate that is not finite is reported as not bounded.
    q.bounded = q.bounded && BoxIsFinite(q.box);
    return q;
}

// True because the drawn extent adds the reach of the radius label, which GetHitQueryExtent leaves
// out.
bool CTadiao::HitsNarrowerThanDrawn() const
{
    return true;
}

TQueryExtent CTadiao::FreshQueryExtent() const
{
    TQueryExtent q = CEntity::GetQueryExtent();
    for (const CEntity* member : std::initializer_list<const CEntity*>{&counterweight, &mast, &sweepArc,
                                                                      &radiusDimension})
        q.Unite(member->GetQueryExtent());
    // Members are drawn in the crane's pen; the radius label keeps its own
    // reach in pixels.
    q.pixels = std::abs(double(penWidth));
    q.nearPixels = 0.0;
    q.nearBelow = 0.0;
    // Has to follow the resets above, which would otherwise wipe out what the label adds.
    radiusDimension.AddLabelReach(q);
    if (q.bounded)
        for (const TPosition2D& p : {counterweightCentre, counterweightCorner, mastCentre, mastCorner})
            BoxGrow(q.box, p);
    q.bounded = q.bounded && BoxIsFinite(q.box);
    return q;
}

void CTadiao::NoteExtentDrawingScale(double drawingScale) const
{
    radiusDimension.NoteExtentDrawingScale(drawingScale);
}

// ---- Editing and transforms ----

void CTadiao::Translate(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to)
{
    // Points are shifted by the difference, while members are moved by their own grip drag with
    // kind 2, which here stands for moving the whole entity.
    const TPosition2D d = to - from;
    TransformAll([&](const TPosition2D& p) { return p + d; },
                 [&](CEntity& m) { m.MoveGrip(mode, from, to, 2); });
}

// Turns the counterweight by the same angle as the jib, so the two stay in line, and carries the
// new radius over to the dimension and the arc. The first argument is not used.
void CTadiao::SetJibTip(const TPosition2D&, const TPosition2D& to)
{
    // Both angles are needed before jibTip is overwritten below, since the turn is their
    // difference.
    const double a0 = VectorAngle(mastCentre, jibTip);
    const double a1 = VectorAngle(mastCentre, to);
    const double delta = a1 - a0;
    counterweightCorner = RotatePoint(counterweightCorner, mastCentre, delta);
    counterweightCentre = RotatePoint(counterweightCentre, mastCentre, delta);
    counterweight.Rotate(mastCentre, delta);
    jibTip = to;
    const double b = VectorAngle(mastCentre, radiusDimension.end);
    // Turning the new tip by b - a1 keeps the dimension's direction and gives it the new radius.
    // With the mast at (0,0), a tip moved to (0,80) and the dimension at -22.5 degrees, the turn
    // is -112.5 and the end lies 80 out, still at -22.5.
    SetDimensionEnds(radiusDimension.start, RotatePoint(to, mastCentre, b - a1));
    // All three points must sit on the mast centre; an arc that is degenerate in some other way is
    // not replaced.
    if (sweepArc.IsDegenerate() && sweepArc.start == mastCentre && sweepArc.end == mastCentre &&
        sweepArc.onArc == mastCentre) {
        // A crane of radius 0 has no arc to stretch: it gets the 60-degree
        // sweep of a new crane about the jib.
        sweepArc.SetPoints(RotatePoint(to, mastCentre, -PI / 6), RotatePoint(to, mastCentre, PI / 6), to);
        return;
    }
    sweepArc.SetRadiusAboutCentre(mastCentre.DistanceTo(to));
}

// The first grip near the grabbed point decides, and each branch returns, so the order of the
// tests settles overlaps. A grab that matches no grip moves the whole crane.
void CTadiao::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        Translate(mode, from, to);
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    const auto near = [&](const TPosition2D& p) { return p.DistanceTo(from) < tol; };
    if (near(mastCentre)) {
        // The crane turns to the drag's direction from the mast centre.
        if (to.DistanceTo(from) >= tol)
            Rotate(mastCentre, LineAngle(mastCentre, to));
        // Returns even when the drag was too short to turn anything; otherwise it would run on to
        // the tests below and could end in a move.
        return;
    }
    if (near(counterweightCentre)) {
        // The counterweight swings about the mast; the jib points away from it.
        const double a0 = VectorAngle(counterweightCentre, mastCentre);
        const double a1 = VectorAngle(to, mastCentre);
        const double delta = a1 - a0;
        // Where the centre would land by turning alone; the rest, to - m, is the change in
        // distance from the mast. With the mast at (0,0) and a drag from (-30,0) to (0,-40), the
        // turn is 90 degrees, m is (0,-30) and the remaining shift is (0,-10).
        const TPosition2D m = RotatePoint(counterweightCentre, mastCentre, delta);
        counterweightCentre = to;
        counterweightCorner = RotatePoint(counterweightCorner, mastCentre, delta) + (to - m);
        counterweight.Rotate(mastCentre, delta);
        counterweight.MoveGrip(mode, m, to, 2);
        // Sets the jib to the direction from the counterweight through the mast and keeps its
        // length; in the same case a tip 50 out ends at (0,50).
        jibTip = RotatePoint(jibTip, mastCentre, a1 - VectorAngle(mastCentre, jibTip));
        return;
    }
    if (near(counterweightCorner)) {
        ResizeAboutCentre(counterweight, counterweightCentre, VectorAngle(counterweightCorner, counterweight.p4), to);
        // The rectangle's p1 is now at the drop point, and the separate corner grip has to follow
        // it.
        counterweightCorner = to;
        return;
    }
    if (near(mastCorner)) {
        ResizeAboutCentre(mast, mastCentre, VectorAngle(mastCorner, mast.p4), to);
        mastCorner = to;
        return;
    }
    if (near(jibTip)) {
        SetJibTip(from, to);
        return;
    }
    // A grab at the second corner of either rectangle does nothing, and returning here keeps it
    // from moving the whole crane.
    if (near(counterweight.p2) || near(mast.p2))
        return;
    const double toAngle = VectorAngle(mastCentre, to);
    if (near(radiusDimension.end)) {
        const TPosition2D e = radiusDimension.end;
        // Only the angle of the drag counts: the end slides round the mast at its old distance, so
        // the measured radius stays.
        SetDimensionEnds(radiusDimension.start, RotatePoint(e, mastCentre, toAngle - VectorAngle(mastCentre, e)));
        return;
    }
    bool moved = false;
    TPosition2D s, e;
    sweepArc.GetEnds(s, e);
    if (near(s)) {
        // The drop point is first brought onto the end's own circle about the mast, so dragging an
        // end widens or narrows the sweep without changing its radius.
        sweepArc.MoveGrip(mode, from, RotatePoint(s, mastCentre, toAngle - VectorAngle(mastCentre, s)), 1);
        moved = true;
    }
    // Read again, because the drag above may have changed the arc.
    sweepArc.GetEnds(s, e);
    if (near(e)) {
        sweepArc.MoveGrip(mode, from, RotatePoint(e, mastCentre, toAngle - VectorAngle(mastCentre, e)), 1);
        moved = true;
    }
    if (!moved)
        Translate(mode, from, to);
}

// The one place that lists every loose point and member for a transform. Both callbacks must
// describe the same motion, or the grips drift away from the shapes they belong to.
void CTadiao::TransformAll(const std::function<TPosition2D(const TPosition2D&)>& point,
                           const std::function<void(CEntity&)>& member)
{
    for (TPosition2D* p : {&counterweightCentre, &counterweightCorner, &mastCentre, &mastCorner, &jibTip})
        *p = point(*p);
    for (CEntity* m : std::initializer_list<CEntity*>{&counterweight, &mast, &sweepArc, &radiusDimension})
        member(*m);
}

// MoveGrip passes mastCentre itself as the centre, by reference. That works because a point turned
// about itself stays put, so the points and members handled after it still turn about the same
// place.
void CTadiao::Rotate(const TPosition2D& centre, double angle)
{
    TransformAll([&](const TPosition2D& p) { return RotatePoint(p, centre, angle); },
                 [&](CEntity& m) { m.Rotate(centre, angle); });
}

void CTadiao::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    TransformAll([&](const TPosition2D& p) { return MirrorPoint(p, axis1, axis2); },
                 [&](CEntity& m) { m.Mirror(axis1, axis2); });
}

void CTadiao::Scale(const TPosition2D& origin, double fx, double fy)
{
    TransformAll([&](const TPosition2D& p) { return Scaled(p, origin, fx, fy); },
                 [&](CEntity& m) { m.Scale(origin, fx, fy); });
}

// ---- Record ----

void CTadiao::Save(platform::BinaryWriter& out) const
{
    // The order from here on is the record format, and Load reads it back step by step. The loose
    // points are stored beside the rectangles rather than derived from them.
    out.WriteInt32(kCraneMarker);
    CEntity::Save(out);
    out.WriteBool(showCounterweight);
    out.WriteBool(showMast);
    out.WriteBool(showSweepArc);
    out.WriteBool(showRadiusDimension);
    counterweightCentre.Save(out);
    counterweightCorner.Save(out);
    counterweight.Save(out);
    mastCentre.Save(out);
    mastCorner.Save(out);
    mast.Save(out);
    jibTip.Save(out);
    sweepArc.Save(out);
    radiusDimension.Save(out);
}

void CTadiao::Load(platform::BinaryReader& in)
{
    // The marker is dealt with before any field of the crane is overwritten.
    ReadRecordMarker(in, kMarkers);
    CEntity::Load(in);
    showCounterweight = in.ReadBool();
    showMast = in.ReadBool();
    showSweepArc = in.ReadBool();
    showRadiusDimension = in.ReadBool();
    counterweightCentre.Load(in);
    counterweightCorner.Load(in);
    counterweight.Load(in);
    mastCentre.Load(in);
    mastCorner.Load(in);
    mast.Load(in);
    jibTip.Load(in);
    sweepArc.Load(in);
    radiusDimension.Load(in);
}

TQueryExtent CTadiao::GetQueryExtent() const
{
    // The dimension writes its own context into what the memo compares, because the label's reach,
    // which FreshQueryExtent adds, can depend on more than the crane's record.
    return extentMemo_.Get(*this, [this](platform::BinaryWriter& out) { radiusDimension.WriteExtentContext(out); }, [this] { return FreshQueryExtent(); });
}
