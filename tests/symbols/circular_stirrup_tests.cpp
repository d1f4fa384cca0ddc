/*
 * Checks the circular stirrup entity and the tool that creates it. Entity geometry is compared as
 * text: Ring builds a stirrup, PiecesOf explodes it, and the strings list the circle first, then
 * the two hook arcs. Further tests cover hits, extents, drawn pixels and saved bytes, and two
 * styled samples feed the shared class checks. The tool tests play pointer events through a
 * ToolHarness: a first click sets the centre and a press at the ring point ends the tool. Screen
 * checks rely on XOR drawing, where a second pass erases the rubber band.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "entity/circle.h"
#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "rebar_test_support.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/tools/create_circular_stirrup.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "test_support.h"
#include "tool_harness.h"

using rebartest::Describe;
using Pieces = std::vector<std::string>;

namespace {

// Leaves hookAngle at its default of 20 degrees, which the expected coordinates below depend on.
// The radius is stored as given, so zero and negative values reach the entity unchanged.
CCircleGangjin Ring(TPosition2D centre, TPosition2D ringPoint, double r = 2.0)
{
    CCircleGangjin ring(centre, ringPoint);
    ring.hookRadius = r;
    return ring;
}

// Index 1 is the hook on the counterclockwise side of the ring point. It exists only for a nonzero
// hook radius, so callers that index the result must not pass zero.
Pieces PiecesOf(const CCircleGangjin& ring)
{
    TRebarPieces pieces;
    ring.ExplodeGangjin(pieces);
    return Describe(pieces);
}

TEST(CircularStirrup, DefaultsAndFactory)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtCircleGangjin);
    const auto* ring = dynamic_cast<const CCircleGangjin*>(made.get());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->typeId, EtCircleGangjin);
    EXPECT_EQ(ring->name, QStringLiteral("圆箍筋"));
    EXPECT_EQ(ring->penWidth, 2);
    EXPECT_EQ(ring->hookRadius, 2.0);
    // 20 degrees in radians, written as PI * 20 / 180 in the tests below.
    EXPECT_DOUBLE_EQ(ring->hookAngle, 0.3490658503988659);
    EXPECT_EQ(ring->GetRadius(), 0.0);
}

TEST(CircularStirrup, RingAndHooks)
{
    // The first hook starts on the ring at 20 degrees, 10 * (cos 20, sin 20) = (9.397, 3.42), and
    // ends two hook radii nearer the centre, at 6 * (cos 20, sin 20) = (5.638, 2.052). The point
    // after ~ lies on the arc, one hook radius sideways from the middle of those two. The second
    // hook is the same at -20 degrees.
    const Pieces defaults = {"circle (0,0) 10", "arc (9.397,3.42)>(5.638,2.052)~(6.834,4.616)",
                             "arc (9.397,-3.42)>(5.638,-2.052)~(6.834,-4.616)"};
    struct Case {
        const char* name;
        CCircleGangjin ring;
        Pieces pieces;
    } cases[] = {
        {"defaults", Ring({0, 0}, {10, 0}), defaults},
        {"a negative hook radius draws its magnitude", Ring({0, 0}, {10, 0}, -2.0), defaults},
        // Ring point straight up from (5, 5): hooks at 90 +- 20 degrees.
        {"turned and moved", Ring({5, 5}, {5, 15}, 1.0),
         {"circle (5,5) 10", "arc (1.58,14.397)>(2.264,12.518)~(0.982,13.115)",
          "arc (8.42,14.397)>(7.736,12.518)~(9.018,13.115)"}},
        {"zero hook radius leaves the ring", Ring({0, 0}, {10, 0}, 0.0), {"circle (0,0) 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PiecesOf(c.ring), c.pieces);
    }

    // With a 90 degree hook angle the first hook leaves the ring at its top, (0, 10), ends at (0,
    // 6) and bulges to x = -2, away from the ring point.
    CCircleGangjin wide = Ring({0, 0}, {10, 0});
    wide.hookAngle = PI / 2;
    EXPECT_EQ(PiecesOf(wide)[1], "arc (0,10)>(0,6)~(-2,8)");
}

TEST(CircularStirrup, RadiusAccessors)
{
    CCircleGangjin ring = Ring({0, 0}, {10, 0});
    EXPECT_DOUBLE_EQ(ring.GetRadius(), 10.0);
    // The centre stays put and the ring point moves along its own direction.
    ring.SetRadius(25);
    EXPECT_TRUE(::IsEqual(ring.end, TPosition2D(25, 0)));
    EXPECT_TRUE(::IsEqual(ring.start, TPosition2D(0, 0)));

    // Centre to ring point is (3, 4), length 5. Stretched to 10 it becomes (6, 8), which puts the
    // ring point at (7, 9).
    CCircleGangjin slanted = Ring({1, 1}, {4, 5});
    slanted.SetRadius(10);
    EXPECT_TRUE(::IsEqual(slanted.end, TPosition2D(7, 9)));

    // A negative radius carries the ring point through to the other side of the centre, while
    // GetRadius still reports the distance, 4.
    CCircleGangjin negative = Ring({0, 0}, {0, 10});
    negative.SetRadius(-4);
    EXPECT_TRUE(::IsEqual(negative.end, TPosition2D(0, -4)));
    EXPECT_DOUBLE_EQ(negative.GetRadius(), 4.0);

    // Coinciding points give no direction to keep, so the ring point goes along +x: 3 + 6 = 9.
    CCircleGangjin point = Ring({3, 4}, {3, 4});
    point.SetRadius(6);
    EXPECT_TRUE(::IsEqual(point.end, TPosition2D(9, 4)));
}

TEST(CircularStirrup, TransformsAndEquality)
{
    CCircleGangjin scaled = Ring({0, 0}, {10, 0});
    scaled.Scale({0, 0}, 2, 2);
    EXPECT_DOUBLE_EQ(scaled.GetRadius(), 20.0);
    EXPECT_DOUBLE_EQ(scaled.hookRadius, 4.0);
    EXPECT_DOUBLE_EQ(scaled.hookAngle, PI * 20 / 180);
    // Unequal factors scale the hook radius by their mean: 2 * (1 + 2) / 2 = 3.
    CCircleGangjin uneven = Ring({0, 0}, {10, 0});
    uneven.Scale({0, 0}, 1, 2);
    EXPECT_DOUBLE_EQ(uneven.hookRadius, 3.0);

    // Mirrored across x = 20, each hook is the mirror image of the other
    // one: (x, y) -> (40 - x, y).
    CCircleGangjin mirrored = Ring({0, 0}, {10, 0});
    // The ring point lands at (30, 0), which is at 180 degrees seen from the new centre (40, 0).
    // The first hook is therefore at 200 degrees, below the axis, and the two hooks swap places in
    // the list although radius and angle keep their signs.
    mirrored.Mirror({20, 0}, {20, 1});
    EXPECT_EQ(mirrored.hookRadius, 2.0);
    EXPECT_DOUBLE_EQ(mirrored.hookAngle, PI * 20 / 180);
    EXPECT_EQ(PiecesOf(mirrored), (Pieces{"circle (40,0) 10", "arc (30.603,-3.42)>(34.362,-2.052)~(33.166,-4.616)",
                                          "arc (30.603,3.42)>(34.362,2.052)~(33.166,4.616)"}));

    CCircleGangjin rotated = Ring({0, 0}, {10, 0});
    rotated.Rotate({0, 0}, PI / 2);
    EXPECT_EQ(PiecesOf(rotated)[1], "arc (-3.42,9.397)>(-2.052,5.638)~(-4.616,6.834)");

    const CCircleGangjin a = Ring({0, 0}, {10, 0});
    CCircleGangjin b = a;
    // Equality has a tolerance: a difference of 1e-10 passes and one of about 1e-6 does not.
    b.hookRadius += 1e-10;
    EXPECT_TRUE(a.IsEqual(b));
    b.hookRadius += 1e-6;
    EXPECT_FALSE(a.IsEqual(b));
    CCircleGangjin c = a;
    c.hookAngle += 1e-6;
    EXPECT_FALSE(a.IsEqual(c));
    // c differs from a in the hook angle alone, so these two checks show that Clone carries that
    // field over.
    const std::unique_ptr<CEntity> clone = c.Clone();
    EXPECT_TRUE(clone->IsEqual(c));
    EXPECT_FALSE(clone->IsEqual(a));
}

TEST(CircularStirrup, HitsRingHooksAndCentreButNotTheRadiusLine)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);  // 3.5 pixels = 3.5 mm
    const CCircleGangjin ring = Ring({0, 0}, {100, 0}, 10.0);
    EXPECT_TRUE(ring.HitTest(mode, {0, -100}, PickAperture));     // the ring
    EXPECT_TRUE(ring.HitTest(mode, {0, 0}, PickAperture));        // the centre
    // The first hook's outermost point, away from the ring.
    const TPosition2D q = RotatePoint({100, 0}, {0, 0}, PI * 20 / 180);
    // The hook's inner end: 20 is twice the hook radius of 10, measured from q back towards the
    // centre.
    const TPosition2D inner = PolarPoint(q, 20, PI * 20 / 180 + PI);
    // A quarter turn of q about the hook's middle gives a point about 90.6 from the centre. That
    // is some 9.4 inside the ring, well beyond the 3.5 aperture, so a hit here has to come from
    // the hook.
    const TPosition2D bulge = RotatePoint(q, (q + inner) * 0.5, PI / 2);
    EXPECT_TRUE(ring.HitTest(mode, bulge, PickAperture));
    EXPECT_FALSE(ring.HitTest(mode, {50, 0}, PickAperture));      // radius line is not drawn
    EXPECT_FALSE(ring.HitTest(mode, {0, 50}, PickAperture));

    TBox2D extent{};
    ring.GetExtent(extent);
    // The hooks curl inwards, so the ring alone sets the extent.
    EXPECT_NEAR(extent.minX, -100, 1e-9);
    EXPECT_NEAR(extent.maxY, 100, 1e-9);
    EXPECT_TRUE(ring.IsInsideRect(TBox2D{-101, -101, 101, 101}));
    // A left edge at -99 cuts off the ring's leftmost point at -100, enough to fail the test.
    EXPECT_FALSE(ring.IsInsideRect(TBox2D{-99, -101, 101, 101}));
}

TEST(CircularStirrup, DrawsRingAndHooks)
{
    platform::ImageCanvas canvas(800, 600);
    const CCircleGangjin ring = Ring({0, 0}, {100, 0}, 10.0);
    // The origin is at pixel (400, 300) with one unit to a pixel and y pointing up, hence 300 -
    // b.y for the row below.
    ring.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 400, 300));
    const QImage& image = canvas.Image();
    EXPECT_TRUE(pixelprobes::InkedNear(image, 300, 300));  // ring at (-100, 0)
    EXPECT_FALSE(pixelprobes::InkedNear(image, 400, 300)); // no radius line, nothing at the centre
    EXPECT_FALSE(pixelprobes::InkedNear(image, 450, 300));
    const TPosition2D q = RotatePoint({100, 0}, {0, 0}, PI * 20 / 180);
    const TPosition2D inner = PolarPoint(q, 20, PI * 20 / 180 + PI);
    for (const double side : {1.0, -1.0}) {
        const TPosition2D bulge = RotatePoint(q, (q + inner) * 0.5, PI / 2);
        // The ring point is on the x axis, so flipping y turns the first hook's bulge into the
        // second's.
        const TPosition2D b(bulge.x, side * bulge.y);
        EXPECT_TRUE(pixelprobes::InkedNear(image, int(std::lround(400 + b.x)), int(std::lround(300 - b.y)))) << side;
    }
}

// Lets the line part of the expected stirrup record come from CLine itself instead of hand-written
// bytes.
QByteArray LineRecord(const CLine& line)
{
    platform::BinaryWriter out;
    line.Save(out);
    return out.Buffer();
}

TEST(CircularStirrup, RecordLayoutAndRefusedMarkers)
{
    CCircleGangjin ring = Ring({1, 2}, {3, 4}, 2.5);
    ring.hookAngle = 0.125;
    ring.layer = 3;
    CLine line({1, 2}, {3, 4});
    line.CopyAttributes(ring);
    // The embedded line record has to carry the stirrup's type id, not that of a plain line.
    line.typeId = EtCircleGangjin;
    platform::BinaryWriter expected;
    // Layout: a 32-bit zero marker, the line record, then hook radius and hook angle as doubles.
    // Reordering any of these breaks both Save and Load here.
    expected.WriteInt32(0);
    expected.WriteBytes(LineRecord(line));
    expected.WriteDouble(2.5);
    expected.WriteDouble(0.125);

    platform::BinaryWriter out;
    ring.Save(out);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), testsupport::HexBytes(expected.Buffer()));
    CCircleGangjin read;
    platform::BinaryReader in(expected.Buffer());
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(ring));

    for (const std::int32_t marker : {-1, 1, 7}) {
        QByteArray bytes = expected.Buffer();
        platform::BinaryWriter head;
        head.WriteInt32(marker);
        // Overwrites just the four marker bytes, leaving the rest of the record valid, so the
        // marker alone causes the refusal.
        bytes.replace(0, 4, head.Buffer());
        CCircleGangjin refused;
        platform::BinaryReader refusedIn(bytes);
        EXPECT_THROW(refused.Load(refusedIn), platform::ReadError) << marker;
        // Load gives up right after the marker, before it changes any field that IsEqual compares.
        EXPECT_EQ(refusedIn.Position(), 4);
        EXPECT_TRUE(refused.IsEqual(CCircleGangjin()));
    }
    // One byte less cuts into the final double, the hook angle, and must throw as well.
    CCircleGangjin shortRead;
    platform::BinaryReader shortIn(expected.Buffer().chopped(1));
    EXPECT_THROW(shortRead.Load(shortIn), platform::ReadError);
}

// Takes the ring by value, so styling never touches the caller's object.
std::unique_ptr<CEntity> Styled(CCircleGangjin ring, platform::TColor colour, int width, int brushStyle = 1)
{
    ring.penColor = colour;
    ring.penWidth = width;
    ring.brushStyle = brushStyle;
    ring.brushColor = 0x00C0FF;
    return std::make_unique<CCircleGangjin>(ring);
}

constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;

// Each sample builds a fresh entity on every call. The second also covers a negative hook radius
// and a ring point at 135 degrees; its listed point is the centre, whereas the first sample's lies
// on the ring.
const std::vector<classchecks::TEntitySample> kRingSamples = {
    {"Default", [] { return Styled(Ring({0, 0}, {60, 0}, 5.0), 0, 2); }, {-60, 0}, false, kHighlightOnly},
    {"FilledTurned", [] { return Styled(Ring({20, -10}, {-40, 50}, -8.0), 0xFF0000, 3, 0); }, {20, -10}, false,
     kHighlightOnly},
};

ENTITY_CLASS_CHECKS(CircularStirrupClass, kRingSamples);

// The tool.

using namespace toolharness;

TEST(CircularStirrupTool, IsRegisteredUnderItsId)
{
    const auto it = SymbolToolFactories().find(CmdCreateCircleGangjin);
    // Must stop the test here, since the iterator is dereferenced next.
    ASSERT_NE(it, SymbolToolFactories().end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateCircleGangjin*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 30);
}

// The front buffer holds exactly the clean picture plus the rubber band
// (radius line and ring) from the centre through the ring point.
void ExpectOnlyBand(ToolHarness& h, const QImage& clean, TPosition2D centre, TPosition2D ringPoint)
{
    TDrawMode view = h.View();
    const auto band = [&] {
        CLine(centre, ringPoint).Draw(view);
        CCircle(centre, ringPoint).Draw(view);
    };
    // The first pass erases the tool's band and the second puts it back. Without the second, the
    // tool's own next erase would draw the band instead of removing it.
    band();
    EXPECT_TRUE(SameImage(h.FrontImage(), clean));
    band();
}

TEST(CircularStirrupTool, RubberRingFollowsThePointer)
{
    ToolHarness h;
    h.Drawing().SetUnitText(QStringLiteral("m"));
    h.SetTool(std::make_unique<CCreateCircleGangjin>());
    h.Play(Click({0, 0}));
    // A deep copy, because the front buffer goes on changing.
    const QImage clean = h.FrontImage().copy();
    const double t3 = std::tan(3.0 * PI / 180.0);
    // 3 degrees off the horizontal, at y = 1.05, is pulled onto it, so the hint shows length 20.00
    // and angle 0.00.
    h.Play(Move({20.0, 20 * t3}));
    EXPECT_EQ(h.HintText(), QStringLiteral("长度：20.00 m，与水平线夹角：0.00"));
    EXPECT_EQ(h.StatusText(), QStringLiteral("按下Shift键以任意角度绘制"));
    EXPECT_FALSE(SameImage(h.FrontImage(), clean));
    // Ring and radius line through the snapped point, nothing else.
    ExpectOnlyBand(h, clean, {0, 0}, {20, 0});
    // Modifier 1 is Shift, which keeps the point as given: length sqrt(100 + 225) = 18.03, angle
    // atan(1.5) = 56.31.
    h.Play(Move({10.0, 15.0}, 1));
    EXPECT_EQ(h.HintText(), QStringLiteral("长度：18.03 m，与水平线夹角：56.31"));
    ExpectOnlyBand(h, clean, {0, 0}, {10, 15});
    // After a repaint the old band is gone and must not be erased again.
    h.Repaint();
    h.Play(Move({0.0, 12.0}));
    ExpectOnlyBand(h, clean, {0, 0}, {0, 12});
    // The second click erases the whole band before the dialog.
    h.Host().propertiesAnswer = false;
    // The dialog is asked for once and declined, so the tool finishes with nothing added to the
    // drawing.
    h.Play(Press({0.0, 12.0}));
    EXPECT_TRUE(SameImage(h.FrontImage(), clean));
    EXPECT_TRUE(h.Tool()->finished);
    EXPECT_EQ(h.Drawing().GetCount(), 0);
    ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
}

TEST(CircularStirrupTool, RightClickAndCancelEraseTheWholeBand)
{
    for (const bool rightClick : {true, false}) {
        SCOPED_TRACE(rightClick);
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateCircleGangjin>());
        h.Play(Click({0, 0}));
        const QImage clean = h.FrontImage().copy();
        h.Play(Move({10.0, 15.0}, 1));
        EXPECT_FALSE(SameImage(h.FrontImage(), clean));
        if (rightClick) {
            h.Play(RightPress({10.0, 15.0}));
        } else {
            TDrawMode view = h.View();
            // Cancel is called directly rather than through an event, and has to erase the band
            // just as the right click does.
            h.Tool()->Cancel(view);
        }
        EXPECT_TRUE(SameImage(h.FrontImage(), clean));
        EXPECT_TRUE(h.Tool()->finished);
        EXPECT_EQ(h.Drawing().GetCount(), 0);
        // Neither way out may reach the properties dialog.
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
    }
}

TEST(CircularStirrupTool, OkAddsTheStirrup)
{
    const double t3 = std::tan(3.0 * PI / 180.0);
    for (const int modifier : {0, 1}) {
        SCOPED_TRACE(modifier);
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateCircleGangjin>());
        h.Play(Click({5, 5}));
        // Without a modifier the ring point snaps to y = 5; with Shift it stays at 5 + 1.05.
        h.Play(Move({25.0, 5 + 20 * t3}, modifier));
        h.Play(Press({25.0, 5 + 20 * t3}, modifier));
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        const auto* ring = dynamic_cast<const CCircleGangjin*>(h.Drawing().Entities().front().get());
        ASSERT_NE(ring, nullptr);
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        // The dialog receives the very entity that the drawing holds, not a copy; the cast only
        // satisfies the list's non-const pointer type.
        EXPECT_EQ(h.Host().propertiesRequests[0], TEntityList{const_cast<CCircleGangjin*>(ring)});
        EXPECT_TRUE(::IsEqual(ring->start, TPosition2D(5, 5)));
        EXPECT_NEAR(ring->end.x, 25.0, 1e-6);
        EXPECT_NEAR(ring->end.y, modifier ? 5 + 20 * t3 : 5.0, 1e-6);
        EXPECT_EQ(h.Selection(), TEntityList{const_cast<CCircleGangjin*>(ring)});
        EXPECT_TRUE(h.Tool()->finished);
        // The tool is already finished on the press. The release that completes the click comes
        // afterwards and must leave the harness finished too.
        h.Play(Release({25.0, 5.0}));
        EXPECT_TRUE(h.Finished());
    }
}

}  // namespace
