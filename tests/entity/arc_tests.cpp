/*
 * Checks CArc, an arc held as its start, its end and a third point on it, through building,
 * storing, measuring, picking, editing and drawing. Centre, radius, sweep and midpoint are worked
 * out from the three points, so tests set points and look at what follows from them, and edits are
 * judged by the points they leave. Records are compared as hex text and drawings by reading pixels
 * from an ImageCanvas. Drawing y grows upwards while device y grows downwards, and a
 * counter-clockwise arc has a negative sweep. Arcs whose points lie on one line count as
 * degenerate and act as straight segments. The last tests make sure that geometry remembered
 * between calls does not survive a change of the points.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "entity/arc.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "platform/read_error.h"
#include "platform/user_messages.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::PixelMode;

namespace {

constexpr double kNear = 1e-9;
// Both coordinates of the point at 45 degrees on a circle of radius 10: kR2 * kR2 is 50, and twice
// that is 100.
constexpr double kR2 = 7.0710678118654755;  // 10 / sqrt(2)

// The argument is evaluated once and copied, so it may be a call that computes the point. The
// do-while wrapper makes the macro one statement, which lets it stand as the body of a loop
// without braces.
#define EXPECT_POINT_NEAR(actual, ex, ey, tol)      \
    do {                                            \
        const TPosition2D p_ = (actual);            \
        EXPECT_NEAR(p_.x, (ex), (tol)) << #actual;  \
        EXPECT_NEAR(p_.y, (ey), (tol)) << #actual;  \
    } while (0)

QByteArray Hex(const QString& hex)
{
    // The Latin-1 buffer is a temporary that lives to the end of this full expression, so the
    // pointer stays good for the whole call.
    return BytesFromHex(hex.toLatin1().constData());
}

// The bytes of Save() alone. WriteEntityWithType() puts a type code in front of them, which the
// factory test looks at separately.
QByteArray Record(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// Quarter arc of radius 10 about the origin, counter-clockwise from +x to +y.
CArc QuarterArc()
{
    return CArc(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0), TPosition2D(kR2, kR2));
}

// The same ends, the third point on the other side: clockwise, three quarters.
CArc ThreeQuarterArc()
{
    return CArc(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0), TPosition2D(-kR2, -kR2));
}

// Attributes after the name: typeId 5, pen colour 0x0000FF, pen style 0,
// width 1, brush style 1, brush colour 0, layer 3.
const char* const kFields = "05000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// (10, 0), (0, 10), (1.5, -2) as three point records.
const char* const kPoints =
    "0000000000002440 0000000000000000 0000000000000000 0000000000002440 000000000000f83f 00000000000000c0";

CArc SampleArc()
{
    // All six coordinates are exact in binary, so kPoints can spell them out byte for byte and
    // tests can compare them with a tolerance of 0.
    CArc arc(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0), TPosition2D(1.5, -2.0));
    arc.SetPenColor(0x0000FF);
    arc.SetLayer(3);
    return arc;
}

// 96 dpi with the scale that makes an aperture of n pixels a tolerance of
// exactly n millimetres: the pick aperture is 3.5 mm.
class ArcPick : public ::testing::Test {
protected:
    // Declared before the mode, which is given its address in SetUp(), so the canvas is destroyed
    // after it.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;

    // 96 dots per inch over 25.4 mm per inch is the scale in pixels per millimetre, about 3.78.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

// ---------------------------------------------------------------------------
// Construction, equality, factory

TEST(Arc, DefaultsConstructorsAndEquality)
{
    const CArc arc;
    EXPECT_EQ(arc.GetTypeId(), 5);
    EXPECT_EQ(arc.name, QStringLiteral("圆弧"));
    EXPECT_EQ(arc.brushStyle, 1);
    EXPECT_POINT_NEAR(arc.start, 0.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(arc.end, 0.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(arc.onArc, 0.0, 0.0, 0.0);

    CArc sample = SampleArc();
    EXPECT_EQ(sample.GetTypeId(), 5);
    TPosition2D s, e;
    sample.GetEnds(s, e);
    EXPECT_POINT_NEAR(s, 10.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(e, 0.0, 10.0, 0.0);
    EXPECT_POINT_NEAR(sample.GetStartPoint(), 10.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(sample.GetEndPoint(), 0.0, 10.0, 0.0);

    // Points within 1e-4, in every one of the three.
    EXPECT_TRUE(sample.IsEqual(SampleArc()));
    // The tables of pointers let one loop shift each stored point in turn. A shift of 5e-5 is
    // inside the limit and 2e-4 is outside it, and both copies start afresh, so one turn does not
    // add to the next.
    for (int which = 0; which < 3; ++which) {
        CArc near = SampleArc();
        CArc far = SampleArc();
        TPosition2D* pn[] = {&near.start, &near.end, &near.onArc};
        TPosition2D* pf[] = {&far.start, &far.end, &far.onArc};
        pn[which]->x += 5e-5;
        pf[which]->x += 2e-4;
        EXPECT_TRUE(sample.IsEqual(near)) << which;
        EXPECT_FALSE(sample.IsEqual(far)) << which;
    }
    CArc recoloured = SampleArc();
    recoloured.SetPenColor(0x00FF00);
    EXPECT_FALSE(sample.IsEqual(recoloured));
    // The line has the same two ends as the sample, so what tells them apart is the kind of
    // entity.
    EXPECT_FALSE(sample.IsEqual(CLine(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0))));

    // Clone and copies keep attributes and points.
    sample.SetName(QStringLiteral("弯道"));
    // Clone() hands back the base type. The cast shows that the copy is a real CArc and not a
    // plain entity with the same attributes.
    const std::unique_ptr<CEntity> clone = sample.Clone();
    ASSERT_NE(dynamic_cast<CArc*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(sample));
    EXPECT_EQ(clone->name, QStringLiteral("弯道"));
    const CArc copy(sample);
    EXPECT_TRUE(copy.IsEqual(sample));
    CArc assigned;
    assigned = sample;
    EXPECT_TRUE(assigned.IsEqual(sample));

    // SetDefaults resets type and caption but leaves the points.
    sample.SetDefaults();
    EXPECT_EQ(sample.name, QStringLiteral("圆弧"));
    EXPECT_EQ(sample.penColor, platform::kBlack);
    EXPECT_POINT_NEAR(sample.onArc, 1.5, -2.0, 0.0);

    // An arc has exactly three points, so there is no vertex to add or take away. The insertion
    // reports false, the deletion reports nothing, and both leave the arc as it was, even when
    // aimed right at one of its points.
    CArc vertexless = QuarterArc();
    EXPECT_FALSE(vertexless.InsertVertex(TDrawMode(), TPosition2D(kR2, kR2)));
    vertexless.DeleteVertex(TDrawMode(), TPosition2D(10.0, 0.0));
    EXPECT_TRUE(vertexless.IsEqual(QuarterArc()));
}

TEST(Arc, FactoryMakesTheDefaultArcForCodeFiveAndListsRoundTrip)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(5);
    ASSERT_NE(dynamic_cast<CArc*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(CArc()));
    EXPECT_EQ(EntityCaption(5), QStringLiteral("圆弧"));

    platform::BinaryWriter out;
    WriteEntityWithType(out, SampleArc());
    // Numbers are stored low byte first: 05000000 is type code 5, and fdffffff is -3, the marker
    // that opens the arc's own record.
    EXPECT_EQ(HexBytes(out.Buffer().left(8)), HexBytes(Hex("05000000 fdffffff")));
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CArc*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(SampleArc()));
    // A reader at its end shows that the loader took exactly what the writer wrote. In a list of
    // entities, one byte too few or too many would spoil every record behind it.
    EXPECT_TRUE(in.AtEnd());
}

// ---------------------------------------------------------------------------
// Record

TEST(ArcRecord, IsMarkerEntityRecordAndThreePoints)
{
    // The record opens with two markers, -3 for the arc and then -2 for the entity part inside it.
    // The points come last, after the attributes.
    const QString expected = QStringLiteral("fdffffff feffffff 02000000 0657 275f 0000 ") + kFields + " 00000000 " +
                             kPoints;
    EXPECT_EQ(HexBytes(Record(SampleArc())), HexBytes(Hex(expected)));
}

TEST(ArcRecord, RoundTripIsByteForByte)
{
    // Values that a detour through text or float would damage: 0.1 + 0.2 is not the double nearest
    // to 0.3, and 1e-300 does not fit a float at all. 5e10 is large but still within the range
    // that a point record keeps.
    CArc arc(TPosition2D(-123.456, 1e-7), TPosition2D(0.1 + 0.2, 5e10), TPosition2D(-1e-300, 7.25));
    arc.SetPenStyle(3);
    arc.SetPenWidth(4);
    arc.SetBrushStyle(5);
    arc.SetBrushColor(0x00FF00);
    arc.SetName(QStringLiteral("弯道"));
    {
        // The tile and the brush are gone when this block ends, before the record is written. The
        // arc therefore has to hold a copy of its own for the record to be right.
        const CArc tile(TPosition2D(1.0, 0.0), TPosition2D(0.0, 1.0), TPosition2D(0.7, 0.7));
        const CEntity* entities[] = {&tile};
        const TKvCusBrush brush(entities);
        arc.SetCustomBrush(&brush);
    }
    const QByteArray first = Record(arc);
    platform::BinaryReader in(first);
    CArc read;
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(arc));
    // IsEqual() accepts differences up to 1e-4 and would miss a rounded coordinate, so two
    // coordinates are compared exactly as well.
    EXPECT_EQ(read.start.x, arc.start.x);
    EXPECT_EQ(read.onArc.x, arc.onArc.x);
    EXPECT_EQ(HexBytes(Record(read)), HexBytes(first));
}

TEST(ArcRecord, ReadsEveryLayout)
{
    const QString fields = QString::fromLatin1(kFields);
    const QString points = QString::fromLatin1(kPoints);
    // Centre (0, 0), then the ends, as the older records store them.
    const QString centre = "0000000000000000 0000000000000000 ";
    const QString ccwEnds = "0000000000002440 0000000000000000 0000000000000000 0000000000002440";
    // The centre form is read as counter-clockwise from the first end to the second. From (10, 0)
    // to (0, 10) that is a quarter with its middle at 45 degrees, (kR2, kR2). With the ends
    // swapped it is the other three quarters, with the middle at 225 degrees, (-kR2, -kR2).
    const QString swappedEnds = "0000000000000000 0000000000002440 0000000000002440 0000000000000000";
    // The first number of the entity part tells its layout: -2 for the wide name, -1 for the
    // narrow one, and in the oldest layout no marker at all, just the length of the name. The
    // oldest layout also lacks the zero word behind the attributes.
    const QString wideName = "feffffff 02000000 0657 275f 0000 " + fields + " 00000000 ";
    const QString narrowName = "ffffffff 04000000 d4b2 bba1 " + fields + " 00000000 ";
    const QString oldestName = "04000000 d4b2 bba1 " + fields + " ";

    struct Case {
        const char* what;
        QString bytes;
        TPosition2D start, end, onArc;
    };
    // The first number decides how to go on. At -3 or below it is the arc's own marker, and three
    // points follow the entity part; f9ffffff is -7 and counts as such. Anything higher already
    // belongs to the entity part, and then a centre and two ends follow.
    const Case cases[] = {
        {"current", "fdffffff " + wideName + points, {10.0, 0.0}, {0.0, 10.0}, {1.5, -2.0}},
        {"arc marker, narrow-name entity part", "fdffffff " + narrowName + points, {10.0, 0.0}, {0.0, 10.0},
         {1.5, -2.0}},
        {"any marker below -3 is the current layout", "f9ffffff " + wideName + points, {10.0, 0.0}, {0.0, 10.0},
         {1.5, -2.0}},
        {"centre form, wide-name entity part", wideName + centre + ccwEnds, {10.0, 0.0}, {0.0, 10.0}, {kR2, kR2}},
        {"centre form, ends the other way round", wideName + centre + swappedEnds, {0.0, 10.0}, {10.0, 0.0},
         {-kR2, -kR2}},
        {"centre form, narrow-name entity part", narrowName + centre + ccwEnds, {10.0, 0.0}, {0.0, 10.0},
         {kR2, kR2}},
        {"centre form, oldest entity part", oldestName + centre + ccwEnds, {10.0, 0.0}, {0.0, 10.0}, {kR2, kR2}},
    };
    for (const Case& c : cases) {
        platform::BinaryReader in(Hex(c.bytes));
        CArc arc;
        arc.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        // The caption is expected to be the same whichever layout it came from, so the narrow
        // bytes have to be converted on reading.
        EXPECT_EQ(arc.name, QStringLiteral("圆弧")) << c.what;
        EXPECT_EQ(arc.GetTypeId(), 5) << c.what;
        EXPECT_EQ(arc.penColor, 0x0000FFu) << c.what;
        EXPECT_EQ(arc.layer, 3) << c.what;
        EXPECT_POINT_NEAR(arc.start, c.start.x, c.start.y, 1e-12);
        EXPECT_POINT_NEAR(arc.end, c.end.x, c.end.y, 1e-12);
        // A looser tolerance than for the ends: in the centre forms the third point is computed
        // with trigonometry, while the ends are read as stored.
        EXPECT_POINT_NEAR(arc.onArc, c.onArc.x, c.onArc.y, 1e-9);
    }
}

TEST(ArcRecord, CentreFormWithBothEndsAtOneAngleKeepsTheThirdPoint)
{
    // (10, 0) and (20, 0) lie at the same angle about the origin.
    const QString bytes = QStringLiteral("feffffff 00000000 ") + kFields +
                          " 00000000 0000000000000000 0000000000000000"
                          " 0000000000002440 0000000000000000 0000000000003440 0000000000000000";
    platform::BinaryReader in(Hex(bytes));
    // The third point is preset to (3, 4), so the test can see that Load() leaves it alone. Two
    // ends at one angle enclose no sweep, and there is no middle to work out.
    CArc arc(TPosition2D(), TPosition2D(), TPosition2D(3.0, 4.0));
    arc.Load(in);
    EXPECT_POINT_NEAR(arc.start, 10.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(arc.end, 20.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(arc.onArc, 3.0, 4.0, 0.0);

    // ArcFromCentre directly: the third point is the middle of the
    // counter-clockwise arc, at the start's (or end's) distance.
    CArc direct;
    // Start at 90 degrees and end at 180 degrees, both at distance 2 from (1, 1). The middle lies
    // at 135 degrees, so the offset from the centre is (-sqrt(2), sqrt(2)).
    ArcFromCentre(direct, TPosition2D(1.0, 1.0), TPosition2D(1.0, 3.0), TPosition2D(-1.0, 1.0));
    EXPECT_POINT_NEAR(direct.onArc, 1.0 - std::sqrt(2.0), 1.0 + std::sqrt(2.0), 1e-9);
}

TEST(ArcRecord, EveryCutShortRecordIsAReadError)
{
    const QByteArray bytes = Record(SampleArc());
    // Every length from nothing up to one byte short of the whole is tried. This covers cuts
    // between fields as well as cuts inside a number, and the loader must throw in all of them
    // rather than return an arc filled in halfway.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        platform::BinaryReader in(bytes.left(n));
        CArc arc;
        EXPECT_THROW(arc.Load(in), platform::ReadError) << n << " bytes";
    }
}

TEST(ArcRecord, HugeCoordinatesReadAsZero)
{
    // The limit works on each coordinate by itself: x = 3e30 becomes 0 while y = 1 of the same
    // point is kept. The third point is in range and shows that the reader stays in step
    // afterwards.
    platform::BinaryReader in(Record(CArc(TPosition2D(3e30, 1.0), TPosition2D(2.0, -5e30), TPosition2D(4.0, 5.0))));
    CArc arc;
    arc.Load(in);
    EXPECT_POINT_NEAR(arc.start, 0.0, 1.0, 0.0);
    EXPECT_POINT_NEAR(arc.end, 2.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(arc.onArc, 4.0, 5.0, 0.0);
}

TEST(ArcRecord, CentreFormWorkingOutAThirdPointOutOfRangeSavesWhatReadsBack)
{
    // Centre (1.9e30, 0) with the ends at the origin and at (0, 1.9e30):
    // every stored coordinate is in range, but the middle of the arc lies
    // near x = 3.2e30, beyond what a point record may hold.
    platform::BinaryWriter out;
    // Starting with -2, the marker of the entity part, and no arc marker before it, makes this the
    // centre form. An empty name, the seven attribute fields and a zero word follow before the
    // coordinates.
    out.WriteInt32(-2);
    out.WriteInt32(0);
    for (int i = 0; i < 7; ++i)
        out.WriteInt32(0);
    out.WriteInt32(0);
    for (double v : {1.9e30, 0.0, 0.0, 0.0, 0.0, 1.9e30})
        out.WriteDouble(v);
    platform::BinaryReader in(out.TakeBuffer());
    CArc arc;
    arc.Load(in);
    EXPECT_TRUE(in.AtEnd());
    // Reading limits the stored coordinates, but this point is worked out after reading and has to
    // be brought into range separately.
    EXPECT_LE(std::fabs(arc.onArc.x), CoordinateLimit);
    EXPECT_LE(std::fabs(arc.onArc.y), CoordinateLimit);

    const QByteArray saved = Record(arc);
    platform::BinaryReader again(saved);
    CArc reread;
    reread.Load(again);
    // A third point out of range would be written as it is and come back as zero, so the second
    // record would differ from the first. Equal bytes show that saving and loading have settled.
    EXPECT_EQ(HexBytes(Record(reread)), HexBytes(saved));
}

// ---------------------------------------------------------------------------
// Derived values

TEST(ArcGeometry, CentreRadiusSweepAndMidpoint)
{
    struct Case {
        const char* what;
        CArc arc;
        TPosition2D centre;
        double radius;
        // Signed angle in radians, positive for clockwise as seen in the drawing. The quarter from
        // (10, 0) to (0, 10) gives -PI / 2 and its complement 3 * PI / 2: the signs differ, and
        // the sizes add up to a full turn.
        double sweep;
        TPosition2D mid;
    };
    const Case cases[] = {
        {"quarter, counter-clockwise", QuarterArc(), {0.0, 0.0}, 10.0, -PI / 2, {kR2, kR2}},
        {"three quarters, clockwise", ThreeQuarterArc(), {0.0, 0.0}, 10.0, 3 * PI / 2, {-kR2, -kR2}},
        {"half, clockwise over the top", CArc({-5.0, 2.0}, {5.0, 2.0}, {0.0, 7.0}), {0.0, 2.0}, 5.0, PI,
         {0.0, 7.0}},
        {"half, counter-clockwise under", CArc({-5.0, 2.0}, {5.0, 2.0}, {0.0, -3.0}), {0.0, 2.0}, 5.0, -PI,
         {0.0, -3.0}},
        {"clockwise quarter away from the origin", CArc({100.0, 60.0}, {110.0, 50.0}, {100.0 + kR2, 50.0 + kR2}),
         {100.0, 50.0}, 10.0, PI / 2, {100.0 + kR2, 50.0 + kR2}},
    };
    for (const Case& c : cases) {
        EXPECT_POINT_NEAR(c.arc.GetCentre(), c.centre.x, c.centre.y, 1e-9);
        EXPECT_NEAR(c.arc.GetRadius(), c.radius, 1e-9) << c.what;
        EXPECT_NEAR(ArcSweep(c.arc), c.sweep, 1e-9) << c.what;
        EXPECT_POINT_NEAR(ArcMidPoint(c.arc), c.mid.x, c.mid.y, 1e-6);
        EXPECT_FALSE(c.arc.IsDegenerate()) << c.what;
    }

    // The centre routine works on copies: the points keep their order.
    const CArc clockwise = ThreeQuarterArc();
    clockwise.GetCentre();
    EXPECT_POINT_NEAR(clockwise.start, 10.0, 0.0, 0.0);
}

TEST(ArcGeometry, AngleOnArcFollowsTheDirection)
{
    struct Case {
        TPosition2D point;
        bool quarter;  // on the counter-clockwise quarter
    };
    const Case cases[] = {
        {{5.0, 5.0}, true},  {{1.0, 8.0}, true},   {{-5.0, 5.0}, false},
        {{-5.0, -1.0}, false}, {{3.0, -9.0}, false}, {{20.0, 0.1}, true},
    };
    const CArc quarter = QuarterArc();
    const CArc rest = ThreeQuarterArc();
    // The two arcs share their ends and together make up the circle, so a direction that is on one
    // is not on the other. Distance from the centre plays no part: (20, 0.1) is far outside the
    // circle, but its angle is just above 0 and counts as on the quarter.
    for (const Case& c : cases) {
        EXPECT_EQ(quarter.IsAngleOnArc(c.point), c.quarter) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(rest.IsAngleOnArc(c.point), !c.quarter) << c.point.x << ", " << c.point.y;
    }
}

TEST(ArcGeometry, ExtentCoversTheAxisPointsOnTheSweep)
{
    struct Case {
        const char* what;
        CArc arc;
        TBox2D box;
    };
    // The points here lie on circles of radius 10 about the origin. The arc over the top passes
    // (0, 10), so its box rises to 10 although both ends are at 8. The arc from (8, 6) to (6, 8)
    // passes no axis point, and its box is just that of its ends.
    const Case cases[] = {
        {"quarter", QuarterArc(), {0, 0, 10, 10}},
        {"clockwise three quarters", ThreeQuarterArc(), {-10, -10, 10, 10}},
        {"right half passes angle 0", CArc({0.0, -10.0}, {0.0, 10.0}, {10.0, 0.0}), {0, -10, 10, 10}},
        {"left half", CArc({0.0, -10.0}, {0.0, 10.0}, {-10.0, 0.0}), {-10, -10, 0, 10}},
        {"small arc over the top", CArc({-6.0, 8.0}, {6.0, 8.0}, {0.0, 10.0}), {-6, 8, 6, 10}},
        {"small arc away from every axis point", CArc({8.0, 6.0}, {6.0, 8.0}, {kR2, kR2}), {6, 6, 8, 8}},
    };
    for (const Case& c : cases) {
        // Filled with 99 so that GetExtent() has to replace the box. If it merely widened what it
        // was given, the upper limits would stay at 99.
        TBox2D box{99, 99, 99, 99};
        c.arc.GetExtent(box);
        EXPECT_NEAR(box.minX, c.box.minX, 1e-9) << c.what;
        EXPECT_NEAR(box.minY, c.box.minY, 1e-9) << c.what;
        EXPECT_NEAR(box.maxX, c.box.maxX, 1e-9) << c.what;
        EXPECT_NEAR(box.maxY, c.box.maxY, 1e-9) << c.what;
    }
}

TEST(ArcGeometry, InsideRectTestsEndsAndMidpointOnly)
{
    struct Case {
        TBox2D box;
        bool inside;
    };
    // The three points under test are (10, 0), (0, 10) and about (7.07, 7.07). The second box
    // contains the midpoint but neither end, which must not be enough.
    const Case cases[] = {
        {{-1, -1, 11, 11}, true},
        {{1, 1, 11, 11}, false},    // start and end outside
        {{-1, -1, 10, 11}, false},  // strict: the start on the edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuarterArc().IsInsideRect(c.box), c.inside) << c.box.minX << " " << c.box.maxY;
    // Ends inside, midpoint outside.
    EXPECT_FALSE(CArc({-5.0, 0.0}, {5.0, 0.0}, {0.0, -5.0}).IsInsideRect(TBox2D{-6, -1, 6, 1}));
    // The bulge between the three points is not looked at: this major arc
    // reaches x = -5 and 5, outside the box.
    EXPECT_TRUE(CArc({-3.0, 4.0}, {3.0, 4.0}, {0.0, -5.0}).IsInsideRect(TBox2D{-4, -6, 4, 5}));
}

// ---------------------------------------------------------------------------
// Picking

TEST_F(ArcPick, HitTestOnTheArcAndNearItsEnds)
{
    struct Case {
        TPosition2D point;
        bool quarter;
        bool rest;
    };
    // What counts is the distance to the circle where the sweep passes, or to an end. (9, 9) is
    // 12.73 from the centre, so 2.73 off the circle and a hit. (4, 4) is 4.34 off and misses.
    // (9.5, -2) is beyond the quarter's sweep but 2.06 from its start, so both arcs answer.
    const Case cases[] = {
        {{kR2, kR2}, true, false},   {{9.0, 9.0}, true, false},   {{-10.0, 0.0}, false, true},
        {{0.0, -12.0}, false, true}, {{9.5, -2.0}, true, true},   // beyond the start, within its aperture
        {{-2.0, 9.7}, true, true},   {{6.0, -8.0}, false, true},  {{0.0, 0.0}, false, false},
        {{14.0, 0.0}, false, false}, {{4.0, 4.0}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuarterArc().HitTest(mode, c.point, PickAperture), c.quarter) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(ThreeQuarterArc().HitTest(mode, c.point, PickAperture), c.rest) << c.point.x << ", " << c.point.y;
    }
    // The tolerance follows the zoom: at half the scale 3.5 pixels are 1.75 mm.
    mode.scale /= 2;
    // (9, 9) is 2.73 off the circle and falls out of the smaller tolerance, while (8, 8) is 1.31
    // off and stays within it.
    EXPECT_FALSE(QuarterArc().HitTest(mode, TPosition2D(9.0, 9.0), PickAperture));
    EXPECT_TRUE(QuarterArc().HitTest(mode, TPosition2D(8.0, 8.0), PickAperture));
}

TEST_F(ArcPick, KeyPointsAreCentreMidStartEndInThatOrder)
{
    struct Case {
        CArc arc;
        TPosition2D point;
        bool hit;
        TPosition2D key;
    };
    // A small arc puts all four within one aperture: order decides.
    const CArc tiny({1.0, 0.0}, {0.0, 1.0}, {std::sqrt(0.5), std::sqrt(0.5)});
    // In the last case the centre, the middle and both ends are all less than 1 from (0.5, 0.5).
    // The centre is the answer because it is tried first, not because it is nearest.
    const Case cases[] = {
        {QuarterArc(), {1.0, -1.0}, true, {0.0, 0.0}},
        {QuarterArc(), {6.0, 6.0}, true, {kR2, kR2}},
        {QuarterArc(), {11.0, 1.0}, true, {10.0, 0.0}},
        {QuarterArc(), {-1.0, 12.0}, true, {0.0, 10.0}},
        {QuarterArc(), {13.5, 0.0}, false, {}},  // strict: exactly the tolerance misses
        {QuarterArc(), {-kR2, -kR2}, false, {}},
        {tiny, {0.5, 0.5}, true, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        // The value 99 stands for "not written". On a miss both outputs must keep what the caller
        // put in them.
        TPosition2D snapped(99.0, 99.0);
        TPosition2D grip(99.0, 99.0);
        EXPECT_EQ(c.arc.SnapKeyPoint(mode, c.point, snapped, PickAperture), c.hit) << c.point.x;
        // HitGrip() reports the centre too, with the same answers as SnapKeyPoint(), although
        // MoveGrip() does not accept the centre as a handle.
        EXPECT_EQ(c.arc.HitGrip(mode, c.point, grip, PickAperture), c.hit) << c.point.x;
        const TPosition2D expected = c.hit ? c.key : TPosition2D(99.0, 99.0);
        EXPECT_POINT_NEAR(snapped, expected.x, expected.y, 1e-9);
        EXPECT_POINT_NEAR(grip, expected.x, expected.y, 1e-9);
    }
}

TEST_F(ArcPick, NearestProjectsRadiallyWhenHit)
{
    struct Case {
        TPosition2D point;
        bool hit;
        TPosition2D snapped;
    };
    // A hit keeps its direction from the centre and is moved to distance 10. (11, -1) is past the
    // start but within its aperture, so it lands on the circle at about (9.96, -0.91), slightly
    // outside the arc itself. (-9, 0) is close to the circle but on the part that the quarter
    // leaves out.
    const Case cases[] = {
        {{9.0, 9.0}, true, {kR2, kR2}},
        {{0.0, 12.0}, true, {0.0, 10.0}},
        {{11.0, -1.0}, true, {10.0 * std::cos(-std::atan(1.0 / 11)), -10.0 * std::sin(std::atan(1.0 / 11))}},
        {{-9.0, 0.0}, false, {}},
        {{4.0, 4.0}, false, {}},
    };
    for (const Case& c : cases) {
        TPosition2D out(99.0, 99.0);
        EXPECT_EQ(QuarterArc().SnapNearest(mode, c.point, out), c.hit) << c.point.x << ", " << c.point.y;
        const TPosition2D expected = c.hit ? c.snapped : TPosition2D(99.0, 99.0);
        EXPECT_POINT_NEAR(out, expected.x, expected.y, 1e-6);
    }
}

TEST(ArcIntersection, OnlyThePointsOnTheArc)
{
    struct Case {
        const char* what;
        CArc arc;
        TPosition2D a, b;
        std::vector<TPosition2D> expected;
    };
    // At height 5 or -5 a circle of radius 10 has x = sqrt(100 - 25) = 5 * sqrt(3), about 8.66, on
    // either side.
    const double h3 = 5 * std::sqrt(3.0);
    const Case cases[] = {
        {"horizontal secant, one point on the quarter", QuarterArc(), {-20.0, 5.0}, {20.0, 5.0}, {{h3, 5.0}}},
        {"the other on the three quarters", ThreeQuarterArc(), {-20.0, 5.0}, {20.0, 5.0}, {{-h3, 5.0}}},
        {"short segment counts as infinite", QuarterArc(), {0.0, 5.0}, {1.0, 5.0}, {{h3, 5.0}}},
        {"diagonal through the centre", QuarterArc(), {-1.0, -1.0}, {1.0, 1.0}, {{kR2, kR2}}},
        {"diagonal, clockwise arc", ThreeQuarterArc(), {-1.0, -1.0}, {1.0, 1.0}, {{-kR2, -kR2}}},
        {"secant below: both points, in the circle's order", ThreeQuarterArc(), {-20.0, -5.0}, {20.0, -5.0},
         {{h3, -5.0}, {-h3, -5.0}}},
        {"miss", QuarterArc(), {-20.0, 11.0}, {20.0, 11.0}, {}},
        {"zero-length line", QuarterArc(), {3.0, 3.0}, {3.0, 3.0}, {}},
        {"all coincident: zero radius meets nothing", CArc({2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}), {0.0, 2.0},
         {4.0, 2.0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<TPosition2D> points{{-1.0, -1.0}};  // appended to, not replaced
        c.arc.IntersectWithLine(CLine(c.a, c.b), points);
        // An ASSERT, because the loop below indexes by the expected count and would run past the
        // end of a shorter result.
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;
        EXPECT_POINT_NEAR(points[0], -1.0, -1.0, 0.0);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i + 1], c.expected[i].x, c.expected[i].y, 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Edits

TEST_F(ArcPick, MoveGripDragsOneHandle)
{
    struct Case {
        const char* what;
        TPosition2D from, to;
        int kind;
        TPosition2D start, end, onArc;
    };
    // The handle moves by the difference of the two points and does not jump to the cursor.
    // Grabbing the start at (11, 1) and letting go at (13, 2) adds (2, 1), so (10, 0) becomes (12,
    // 1). A small miss when grabbing therefore causes no jerk.
    const Case cases[] = {
        {"start", {11.0, 1.0}, {13.0, 2.0}, 0, {12.0, 1.0}, {0.0, 10.0}, {kR2, kR2}},
        {"end", {0.5, 9.0}, {0.5, 12.0}, 1, {10.0, 0.0}, {0.0, 13.0}, {kR2, kR2}},
        {"midpoint", {6.0, 6.0}, {8.0, 8.0}, 0, {10.0, 0.0}, {0.0, 10.0}, {kR2 + 2, kR2 + 2}},
        {"centre is no handle", {0.5, 0.5}, {3.0, 3.0}, 0, {10.0, 0.0}, {0.0, 10.0}, {kR2, kR2}},
        {"empty spot", {-9.0, -9.0}, {3.0, 3.0}, 0, {10.0, 0.0}, {0.0, 10.0}, {kR2, kR2}},
        {"kind 2 moves everything", {-9.0, -9.0}, {-8.0, -7.0}, 2, {11.0, 2.0}, {1.0, 12.0},
         {kR2 + 1, kR2 + 2}},
    };
    for (const Case& c : cases) {
        CArc arc = QuarterArc();
        arc.MoveGrip(mode, c.from, c.to, c.kind);
        SCOPED_TRACE(c.what);
        EXPECT_POINT_NEAR(arc.start, c.start.x, c.start.y, 1e-9);
        EXPECT_POINT_NEAR(arc.end, c.end.x, c.end.y, 1e-9);
        EXPECT_POINT_NEAR(arc.onArc, c.onArc.x, c.onArc.y, 1e-9);
    }
}

TEST(ArcEdits, RadiusKeepingTheChord)
{
    struct Case {
        const char* what;
        CArc arc;
        double r;
        TPosition2D onArc;
        double sweepSign;  // minor arcs keep |sweep| < PI, major ones > PI
        bool major;
    };
    // The distance from the chord to the centre when half the chord is 5: sqrt(8 * 8 - 25),
    // sqrt(10 * 10 - 25) and sqrt(20 * 20 - 25), each named after the number under the root.
    const double r39 = std::sqrt(39.0);
    const double r75 = std::sqrt(75.0);
    const double r375 = std::sqrt(375.0);
    // Chord (-5, 0) -> (5, 0): minor arcs bulge up through (0, 1), major
    // ones through (0, 12), the half circle through (0, 5).
    const CArc minor({-5.0, 0.0}, {5.0, 0.0}, {0.0, 1.0});
    const CArc major({-5.0, 0.0}, {5.0, 0.0}, {0.0, 12.0});
    const CArc half({-5.0, 0.0}, {5.0, 0.0}, {0.0, 5.0});
    const CArc below({5.0, 0.0}, {-5.0, 0.0}, {0.0, -1.0});
    // Chord (1, 2) -> (7, 10) with its midpoint (4, 6); the third point 5
    // along the unit normal (-0.8, 0.6).
    const CArc slanted({1.0, 2.0}, {7.0, 10.0}, {0.0, 9.0});
    // The middle of a minor arc rises the radius less that distance above the chord, that of a
    // major arc the radius plus it. Radius 8 gives 8 - 6.24 = 1.76 for the minor arc, radius 10
    // gives 10 + 8.66 = 18.66 for the major one. The slanted chord is also 10 long, so the same
    // numbers apply along its normal.
    const Case cases[] = {
        {"minor, smaller radius bulges more", minor, 8.0, {0.0, 8.0 - r39}, 1, false},
        {"minor, larger radius is flatter", minor, 20.0, {0.0, 20.0 - r375}, 1, false},
        {"a negative radius acts as its size", minor, -8.0, {0.0, 8.0 - r39}, 1, false},
        {"half the chord gives a half circle", minor, 5.0, {0.0, 5.0}, 1, false},
        {"major stays major", major, 10.0, {0.0, 10.0 + r75}, 1, true},
        {"a half circle grows on its own side", half, 10.0, {0.0, 10.0 + r75}, 1, true},
        {"minor below the chord stays below", below, 20.0, {0.0, r375 - 20.0}, 1, false},
        {"a slanted half circle grows on its own side", slanted, 10.0,
         {4.0 - 0.8 * (10.0 + r75), 6.0 + 0.6 * (10.0 + r75)}, 1, true},
    };
    for (const Case& c : cases) {
        // Collects the messages shown while it exists, so it is set up before the edit. An
        // accepted radius must not raise any.
        platform::MessageRecorder recorder;
        CArc arc = c.arc;
        EXPECT_TRUE(arc.SetRadiusKeepChord(c.r)) << c.what;
        EXPECT_TRUE(recorder.Messages().empty()) << c.what;
        SCOPED_TRACE(c.what);
        EXPECT_POINT_NEAR(arc.start, c.arc.start.x, c.arc.start.y, 0.0);
        EXPECT_POINT_NEAR(arc.end, c.arc.end.x, c.arc.end.y, 0.0);
        EXPECT_POINT_NEAR(arc.onArc, c.onArc.x, c.onArc.y, 1e-9);
        EXPECT_NEAR(arc.GetRadius(), std::fabs(c.r), 1e-9);
        // The new third point is the middle of the new arc.
        EXPECT_POINT_NEAR(ArcMidPoint(arc), c.onArc.x, c.onArc.y, 1e-6);
        // At radius 5 the arc is a half circle, and rounding may put the sweep on either side of
        // PI, so the comparison would mean nothing there.
        if (c.r != 5.0) {
            EXPECT_EQ(std::fabs(ArcSweep(arc)) > PI, c.major);
        }
    }
}

TEST(ArcEdits, RadiusBelowHalfTheChordIsRefusedWithAWarning)
{
    struct Case {
        TPosition2D start, end;
        double r;
        QString text;
    };
    // The text names half the chord as the smallest radius. The chord to (3, 4) is 5 long and
    // gives 2.50. Half of 246913.568 is 123456.784, yet 123457.00 is shown: the value is rounded
    // to six significant digits before it gets its two decimals.
    const Case cases[] = {
        {{-5.0, 0.0}, {5.0, 0.0}, 3.0, QStringLiteral("半径不能小于5.00!")},
        {{-5.0, 0.0}, {5.0, 0.0}, -4.999, QStringLiteral("半径不能小于5.00!")},
        {{0.0, 0.0}, {0.2, 0.0}, 0.05, QStringLiteral("半径不能小于0.10!")},
        {{0.0, 0.0}, {3.0, 4.0}, 1.0, QStringLiteral("半径不能小于2.50!")},
        {{0.0, 0.0}, {246913.568, 0.0}, 1.0, QStringLiteral("半径不能小于123457.00!")},
    };
    for (const Case& c : cases) {
        platform::MessageRecorder recorder;
        // The third point is set 1 above the middle of the chord. None of the chords is vertical,
        // so the arc is a proper one and the refusal comes from the radius alone.
        CArc arc(c.start, c.end, (c.start + c.end) * 0.5 + TPosition2D(0.0, 1.0));
        const QByteArray before = Record(arc);
        EXPECT_FALSE(arc.SetRadiusKeepChord(c.r));
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_EQ(recorder.Messages()[0].text, c.text);
        EXPECT_EQ(recorder.Messages()[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(recorder.Messages()[0].icon, platform::MessageIcon::Warning);
        // The whole record is compared, so a refusal that had already touched the third point or
        // an attribute would show.
        EXPECT_EQ(HexBytes(Record(arc)), HexBytes(before));
    }
}

TEST(ArcEdits, RadiusAboutTheCentre)
{
    CArc arc = ThreeQuarterArc();
    // The sign is dropped, and the three points move along their rays from the centre. A factor of
    // 4 / 10 takes (10, 0) to (4, 0). Angles do not change, so the sweep stays at three quarters.
    arc.SetRadiusAboutCentre(-4.0);
    EXPECT_POINT_NEAR(arc.start, 4.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(arc.end, 0.0, 4.0, 1e-12);
    EXPECT_POINT_NEAR(arc.onArc, -4.0 / std::sqrt(2.0), -4.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(ArcSweep(arc), 3 * PI / 2, 1e-9);

    // A centre away from the origin shows that the distances are taken from the centre: the start
    // goes from (110, 50) to (120, 50), not to a multiple of its own coordinates.
    CArc moved({110.0, 50.0}, {100.0, 60.0}, {100.0 + kR2, 50.0 + kR2});
    moved.SetRadiusAboutCentre(20.0);
    EXPECT_POINT_NEAR(moved.GetCentre(), 100.0, 50.0, 1e-9);
    EXPECT_POINT_NEAR(moved.start, 120.0, 50.0, 1e-9);
}

TEST(ArcEdits, RefusedOperationsChangeNothing)
{
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0);
    struct Case {
        const char* what;
        CArc arc;
        // A std::function and not a plain function pointer, because some of the operations capture
        // the mode or the NaN.
        std::function<void(CArc&)> op;
        bool expectWarning;
    };
    // This arc has its points on one line and so no centre to scale about. The next one has all
    // three points in one spot, which makes its chord zero long.
    const CArc straight({0.0, 0.0}, {10.0, 0.0}, {4.0, 0.0});
    const CArc dot({2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The quarter's chord is 14.14 long, so 7.0 is just below the limit of 7.07 and brings the
    // warning. The zero chord has limit 0, and radius 0 is not below it: the edit is still
    // refused, but without a message. The axis points of the mirror case are 1e-7 apart and count
    // as one.
    const Case cases[] = {
        {"radius below half the chord", QuarterArc(), [](CArc& a) { a.SetRadiusKeepChord(7.0); }, true},
        {"zero radius on a zero chord", dot, [](CArc& a) { EXPECT_FALSE(a.SetRadiusKeepChord(0.0)); }, false},
        {"radius not a number", QuarterArc(), [&](CArc& a) { EXPECT_FALSE(a.SetRadiusKeepChord(nan)); }, false},
        {"radius about no centre", straight, [](CArc& a) { a.SetRadiusAboutCentre(5.0); }, false},
        {"radius about the centre, not a number", QuarterArc(), [&](CArc& a) { a.SetRadiusAboutCentre(nan); },
         false},
        {"grip drag from the centre", QuarterArc(), [&](CArc& a) { a.MoveGrip(mode, {0.0, 0.0}, {5.0, 5.0}, 0); },
         false},
        {"grip drag from nowhere", QuarterArc(), [&](CArc& a) { a.MoveGrip(mode, {-20.0, 3.0}, {5.0, 5.0}, 1); },
         false},
        {"mirror across coincident points", QuarterArc(),
         [](CArc& a) { a.Mirror({1.0, 1.0}, {1.0 + 1e-7, 1.0}); }, false},
    };
    for (const Case& c : cases) {
        platform::MessageRecorder recorder;
        CArc arc = c.arc;
        const QByteArray before = Record(arc);
        c.op(arc);
        EXPECT_EQ(HexBytes(Record(arc)), HexBytes(before)) << c.what;
        EXPECT_EQ(recorder.Messages().size(), c.expectWarning ? 1u : 0u) << c.what;
    }
}

TEST(ArcEdits, RotateMirrorScale)
{
    CArc arc = QuarterArc();
    // A negative angle turns clockwise: (10, 0) goes to (0, -10). The sweep keeps both size and
    // sign, because a rotation does not change the direction in which the arc runs.
    arc.Rotate(TPosition2D(0.0, 0.0), -PI / 2);
    EXPECT_POINT_NEAR(arc.start, 0.0, -10.0, 1e-12);
    EXPECT_POINT_NEAR(arc.end, 10.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(arc.onArc, kR2, -kR2, 1e-12);
    EXPECT_NEAR(ArcSweep(arc), -PI / 2, 1e-9);

    // A mirrored arc runs the other way round.
    CArc mirrored = QuarterArc();
    mirrored.Mirror(TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    EXPECT_POINT_NEAR(mirrored.start, 10.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(mirrored.end, 0.0, -10.0, 1e-12);
    EXPECT_POINT_NEAR(mirrored.onArc, kR2, -kR2, 1e-12);
    EXPECT_NEAR(ArcSweep(mirrored), PI / 2, 1e-9);

    // Unequal factors: the circle through the scaled points, not an ellipse.
    CArc scaled = QuarterArc();
    // Offsets from the base point (0, 10) are multiplied per axis. For the start that is x = 10 *
    // 2 = 20 and y = 10 + (0 - 10) * 0.5 = 5, while the end is the base point itself and stays
    // put.
    scaled.Scale(TPosition2D(0.0, 10.0), 2.0, 0.5);
    EXPECT_POINT_NEAR(scaled.start, 20.0, 5.0, 1e-12);
    EXPECT_POINT_NEAR(scaled.end, 0.0, 10.0, 1e-12);
    EXPECT_POINT_NEAR(scaled.onArc, 2 * kR2, 5.0 + kR2 / 2, 1e-12);
    const TPosition2D c = scaled.GetCentre();
    EXPECT_NEAR(c.DistanceTo(scaled.onArc), scaled.GetRadius(), 1e-9);
    EXPECT_NEAR(c.DistanceTo(scaled.end), scaled.GetRadius(), 1e-9);
}

// ---------------------------------------------------------------------------
// Degenerate arcs: straight segments through the points, never the circle
// about the origin that the centre routine answers for them.

TEST_F(ArcPick, DegenerateArcsActAsTheirSegments)
{
    struct Case {
        const char* what;
        CArc arc;
        TBox2D extent;
        TPosition2D mid;
        TPosition2D onSegment;  // hit, and snapped onto itself
        // The first case uses (1414.2, 0), which lies on the circle about the origin through
        // (1000, 1000). An arc that trusted the centre routine here would report a hit.
        TPosition2D offSegment;
    };
    // The way goes from the start to the third point and then to the end, and the middle is taken
    // along that way. With (0, 50), (30, 50) and (10, 50) it is 30 out and 20 back, 50 in all, so
    // the middle is 25 along, at (25, 50). The box reaches to the third point for the same reason.
    const Case cases[] = {
        {"straight, away from the origin", CArc({1000.0, 1000.0}, {1010.0, 1000.0}, {1005.0, 1000.0}),
         {1000, 1000, 1010, 1000}, {1005.0, 1000.0}, {1008.0, 1000.0}, {1414.2, 0.0}},
        {"third point beyond the end", CArc({0.0, 50.0}, {10.0, 50.0}, {30.0, 50.0}), {0, 50, 30, 50},
         {25.0, 50.0}, {28.0, 50.0}, {-10.0, 50.0}},
        {"vertical", CArc({-40.0, 0.0}, {-40.0, 30.0}, {-40.0, 10.0}), {-40, 0, -40, 30}, {-40.0, 15.0},
         {-40.0, 22.0}, {0.0, 0.0}},
        {"all three at one point", CArc({200.0, 100.0}, {200.0, 100.0}, {200.0, 100.0}), {200, 100, 200, 100},
         {200.0, 100.0}, {200.0, 100.0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.arc.IsDegenerate());
        EXPECT_EQ(ArcSweep(c.arc), 0.0);
        EXPECT_POINT_NEAR(ArcMidPoint(c.arc), c.mid.x, c.mid.y, 1e-9);

        TBox2D box{-1, -1, -1, -1};
        c.arc.GetExtent(box);
        EXPECT_EQ(box.minX, c.extent.minX);
        EXPECT_EQ(box.minY, c.extent.minY);
        EXPECT_EQ(box.maxX, c.extent.maxX);
        EXPECT_EQ(box.maxY, c.extent.maxY);

        EXPECT_TRUE(c.arc.HitTest(mode, c.onSegment, PickAperture));
        // Three units off is within the pick aperture of 3.5. The shift by (4, 4) below leaves at
        // least 4 to either a horizontal or a vertical segment and misses.
        EXPECT_TRUE(c.arc.HitTest(mode, c.onSegment + TPosition2D(0.0, 3.0), PickAperture));
        EXPECT_FALSE(c.arc.HitTest(mode, c.offSegment, PickAperture));
        EXPECT_FALSE(c.arc.HitTest(mode, c.onSegment + TPosition2D(4.0, 4.0), PickAperture));
        EXPECT_FALSE(c.arc.IsAngleOnArc(c.offSegment));
        TPosition2D nearest;
        // The probe is 0.5 away from a point of the segment, so the nearest point cannot be
        // farther from that point than 0.5. On the horizontal cases the foot slides 0.3 along and
        // on the vertical one 0.4; with all points in one spot it is that spot.
        ASSERT_TRUE(c.arc.SnapNearest(mode, c.onSegment + TPosition2D(0.3, 0.4), nearest));
        EXPECT_LT(nearest.DistanceTo(c.onSegment), 0.5 + 1e-9);
        EXPECT_LT(TPosition2D(nearest.x - 0.3, nearest.y - 0.4).DistanceTo(c.onSegment), 0.6);
        // No centre key point at the origin.
        TPosition2D key(99.0, 99.0);
        EXPECT_FALSE(c.arc.SnapKeyPoint(mode, TPosition2D(0.5, 0.5), key, PickAperture));
        EXPECT_POINT_NEAR(key, 99.0, 99.0, 0.0);
        EXPECT_TRUE(c.arc.SnapKeyPoint(mode, c.mid + TPosition2D(0.1, 0.1), key, PickAperture));
        EXPECT_TRUE(c.arc.IsInsideRect(TBox2D{c.extent.minX - 1, c.extent.minY - 1, c.extent.maxX + 1,
                                              c.extent.maxY + 1}));
    }
    // The window test of a straight arc takes its third point too.
    EXPECT_FALSE(CArc({0.0, 50.0}, {10.0, 50.0}, {30.0, 50.0}).IsInsideRect(TBox2D{-1, 49, 11, 51}));
}

TEST(ArcDegenerate, IntersectsAsSegments)
{
    struct Case {
        const char* what;
        CArc arc;
        TPosition2D a, b;
        std::vector<TPosition2D> expected;
    };
    const CArc straight({1000.0, 1000.0}, {1010.0, 1000.0}, {1004.0, 1000.0});
    // The third point lies beyond the end, so the way runs from 0 out to 20 and back to 10. The
    // stretch between 10 and 20 is passed twice, and a line across it at 15 is expected to give
    // the same point twice.
    const CArc folded({0.0, 0.0}, {10.0, 0.0}, {20.0, 0.0});
    // At x = 1004 both segments touch the line in the point they share, and it must be reported
    // once. A line along the segments has no single crossing and gives nothing.
    const Case cases[] = {
        {"across", straight, {1007.0, 0.0}, {1007.0, 1.0}, {{1007.0, 1000.0}}},
        {"through the third point counts once", straight, {1004.0, 0.0}, {1004.0, 1.0}, {{1004.0, 1000.0}}},
        {"beyond the ends", straight, {1011.0, 0.0}, {1011.0, 1.0}, {}},
        {"along the segments", straight, {0.0, 1000.0}, {1.0, 1000.0}, {}},
        {"the folded way out and back", folded, {15.0, -1.0}, {15.0, 1.0}, {{15.0, 0.0}, {15.0, 0.0}}},
        {"zero-length line", straight, {1005.0, 1000.0}, {1005.0, 1000.0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<TPosition2D> points;
        c.arc.IntersectWithLine(CLine(c.a, c.b), points);
        ASSERT_EQ(points.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i], c.expected[i].x, c.expected[i].y, 1e-9);
    }
}

TEST(ArcDegenerate, StraightArcGivenARadiusBulgesLeftOfItsChord)
{
    platform::MessageRecorder recorder;
    CArc arc({-5.0, 0.0}, {5.0, 0.0}, {0.0, 0.0});
    // Half the chord is 5, so the centre is sqrt(169 - 25) = 12 from the chord and the arc rises
    // 13 - 12 = 1. A straight arc has no side of its own; left of the direction from start to end
    // is +y here.
    EXPECT_TRUE(arc.SetRadiusKeepChord(13.0));
    EXPECT_POINT_NEAR(arc.onArc, 0.0, 1.0, 1e-9);
    EXPECT_NEAR(arc.GetRadius(), 13.0, 1e-9);
    EXPECT_TRUE(recorder.Messages().empty());

    CArc moved({1000.0, 0.0}, {1000.0, 10.0}, {1000.0, 3.0});
    // The handle of a straight arc is its middle at (1000, 5), not the stored third point at
    // (1000, 3). The drag by (-2, 0) starts from that middle and makes (998, 5) the new third
    // point.
    moved.MoveGrip(TDrawMode(), {1000.0, 5.0}, {998.0, 5.0}, 0);
    EXPECT_POINT_NEAR(moved.onArc, 998.0, 5.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Path and drawing

TEST(ArcPath, QuarterAndThreeQuarterArcsAsDevicePaths)
{
    platform::ImageCanvas canvas{60, 60};
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 30, 30);
    struct Case {
        const char* what;
        CArc arc;
        // One cubic piece covers a quarter turn. Pieces share their joints, so n pieces have 3 * n
        // + 1 points: 4 for the quarter and 10 for three quarters.
        int pieces;
    };
    const Case cases[] = {{"quarter: start angle 360, sweep -90", QuarterArc(), 1},
                          {"three quarters: sweep 270", ThreeQuarterArc(), 3}};
    for (const Case& c : cases) {
        platform::Path path;
        c.arc.AddToPath(mode, path);
        ASSERT_EQ(path.PointCount(), 3 * c.pieces + 1) << c.what;
        EXPECT_EQ(path.Types()[0], platform::PathPointType::Start);
        for (int i = 1; i < path.PointCount(); ++i)
            EXPECT_EQ(path.Types()[i] & platform::PathPointType::TypeMask, platform::PathPointType::Bezier);
        // With the origin at pixel (30, 30), one pixel per unit and y turned over, the start (10,
        // 0) is at (40, 30) and the end (0, 10) at (30, 20). Both arcs run between these two and
        // differ in the way they take.
        EXPECT_NEAR(path.Points().front().x(), 40.0, 1e-4) << c.what;
        EXPECT_NEAR(path.Points().front().y(), 30.0, 1e-4) << c.what;
        EXPECT_NEAR(path.Points().back().x(), 30.0, 1e-4) << c.what;
        EXPECT_NEAR(path.Points().back().y(), 20.0, 1e-4) << c.what;
    }
    // The quarter's first control point leaves the start upwards on the
    // screen: counter-clockwise in the drawing.
    platform::Path quarter;
    QuarterArc().AddToPath(mode, quarter);
    EXPECT_NEAR(quarter.Points()[1].x(), 40.0, 1e-4);
    EXPECT_LT(quarter.Points()[1].y(), 30.0);

    // Start equal to end: nothing. Degenerate: the lines through the points.
    platform::Path none;
    // The ends are 1e-5 apart, which is close enough to count as the same point, so the third
    // point far away does not turn this into a full circle.
    CArc({5.0, 5.0}, {5.0, 5.0 + 1e-5}, {9.0, 9.0}).AddToPath(mode, none);
    EXPECT_TRUE(none.IsEmpty());
    // The segments come as straight cubic pieces, control points on their ends.
    platform::Path straight;
    CArc({-10.0, 0.0}, {10.0, 0.0}, {5.0, 0.0}).AddToPath(mode, straight);
    // Start (-10, 0), third point (5, 0) and end (10, 0) become x = 20, 35 and 40 in the device.
    // Two pieces with a shared joint make seven points.
    const std::vector<QPointF> segments = {{20.0, 30.0}, {20.0, 30.0}, {35.0, 30.0}, {35.0, 30.0},
                                           {35.0, 30.0}, {40.0, 30.0}, {40.0, 30.0}};
    EXPECT_EQ(straight.Points(), segments);
    EXPECT_EQ(straight.Types()[6] & platform::PathPointType::TypeMask, platform::PathPointType::Bezier);

    // Nearly straight, with a circle far too large for device integers: the
    // points, not a clamped rectangle.
    const CArc flat({-20.0, 0.0}, {20.0, 0.0}, {0.0, 1e-8});
    // A rise of 1e-8 over half a chord of 20 means a radius of about 400 / 2e-8 = 2e10, beyond the
    // roughly 2.1e9 of a 32-bit integer. The arc does not count as degenerate, so the path code
    // needs a check of its own for this.
    ASSERT_FALSE(flat.IsDegenerate());
    platform::Path flatPath;
    flat.AddToPath(mode, flatPath);
    ASSERT_EQ(flatPath.PointCount(), 7);
    EXPECT_EQ(flatPath.Points()[0], QPointF(10.0, 30.0));
    EXPECT_EQ(flatPath.Points()[3], QPointF(30.0, 29.0));  // 30 - 1e-8 truncated
    EXPECT_EQ(flatPath.Points()[6], QPointF(50.0, 30.0));
}

class ArcDrawing : public ::testing::Test {
protected:
    // 60 x 60 pixels, drawing origin in the middle.
    platform::ImageCanvas canvas{60, 60};

    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Looks at the 3 x 3 pixels around the spot, so a stroke may be rounded or smoothed by one
    // pixel. The spot has to be at least one pixel inside the canvas, since the neighbours are
    // read without a range check.
    bool InkedNear(int x, int y, QRgb background = qRgb(255, 255, 255)) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Image().pixel(x + dx, y + dy) != background)
                    return true;
        return false;
    }
    int InkedCount(QRgb background) const
    {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                n += canvas.Image().pixel(x, y) != background;
        // The comparison counts as 0 or 1, so the sum is the number of pixels that differ from the
        // background.
        return n;
    }
    // Also a plain pen: the GDI+ path drawing takes the canvas's pen mode,
    // which an XOR drawing leaves behind.
    void Paint(QRgb colour)
    {
        canvas.SetPen(platform::Pen());
        // The mask takes off the alpha byte that qRgb() sets, which leaves the three colour bytes.
        // The fill covers the whole canvas, so nothing from an earlier drawing remains.
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{colour & 0xFFFFFF, platform::BrushStyle::Solid, {}});
    }
};

TEST_F(ArcDrawing, EveryKindInksTheArcOnly)
{
    // Radius 20: the arc's middle at (30 + 14, 30 - 14), the rest of the
    // circle's left point at (10, 30).
    const CArc arc({20.0, 0.0}, {0.0, 20.0}, {20 / std::sqrt(2.0), 20 / std::sqrt(2.0)});
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    for (int kind : {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua}) {
        // Paint() takes a TColor, which is BGR; grey reads the same either way.
        Paint(grey);
        arc.Draw(PixelMode(&canvas, kind, 30, 30));
        // The middle of the arc and its start must carry ink. The spots checked after them are on
        // the part of the circle that the arc leaves out, so a drawing of the full circle would
        // fail there.
        EXPECT_TRUE(InkedNear(44, 16, grey)) << kind;
        EXPECT_TRUE(InkedNear(50, 30, grey)) << kind;
        EXPECT_FALSE(InkedNear(10, 30, grey)) << kind;
        EXPECT_FALSE(InkedNear(30, 50, grey)) << kind;
        EXPECT_FALSE(InkedNear(36, 24, grey)) << kind;  // inside, clear brush
    }
    // No canvas: nothing to do, nothing crashes.
    arc.Draw(TDrawMode());
}

TEST_F(ArcDrawing, SolidBrushFillsBetweenArcAndChord)
{
    CArc arc({20.0, 0.0}, {0.0, 20.0}, {20 / std::sqrt(2.0), 20 / std::sqrt(2.0)});
    arc.SetBrushStyle(0);
    // Colours here have red in the low byte, so 0x0000FF is red and the pixel is expected as
    // qRgb(255, 0, 0).
    arc.SetBrushColor(0x0000FF);
    Paint(qRgb(255, 255, 255));
    arc.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    // The chord is the line x + y = 20. The point (12, 12) has the sum 24 and is 16.97 from the
    // centre, so it lies between chord and arc. The point (5, 5) has the sum 10 and must stay
    // white.
    EXPECT_EQ(At(30 + 12, 30 - 12), qRgb(255, 0, 0));  // (12, 12): beyond the chord, inside the circle
    EXPECT_EQ(At(30 + 5, 30 - 5), qRgb(255, 255, 255));  // on the centre's side of the chord
}

// Drawing twice restores the image: the class checks.
TEST_F(ArcDrawing, XorKindDrawsTheOutlineOnly)
{
    const QRgb white = qRgb(255, 255, 255);
    struct Case {
        const char* what;
        CArc arc;
        TPosition2D inked;  // drawing point that the first draw changes
    };
    const double m = 20 / std::sqrt(2.0);
    const Case cases[] = {
        {"clockwise three quarters", CArc({20.0, 0.0}, {0.0, 20.0}, {-m, -m}), {-m, -m}},
        {"counter-clockwise quarter", CArc({20.0, 0.0}, {0.0, 20.0}, {m, m}), {m, m}},
        {"straight", CArc({-20.0, -5.0}, {20.0, -5.0}, {0.0, -5.0}), {-10.0, -5.0}},
        {"third point beyond the end", CArc({-20.0, 10.0}, {0.0, 10.0}, {20.0, 10.0}), {-10.0, 10.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paint(white);
        // The left half gets another colour, so the XOR drawing is tried over two backgrounds, and
        // later pixels are compared with the picture from before and not with one fixed colour.
        canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
        // An explicit copy, because the canvas goes on drawing into its own image and the
        // comparison needs the state from before.
        const QImage before = canvas.Image().copy();
        CArc arc = c.arc;
        // With style 0 a normal drawing would be filled. The origin, pixel (30, 30), lies inside
        // the shape of the three-quarter arc, so a fill in this kind would show there.
        arc.SetBrushStyle(0);
        arc.SetPenWidth(3);
        const TDrawMode mode = PixelMode(&canvas, DrawXorHighlight, 30, 30);
        arc.Draw(mode);
        // From drawing to device coordinates: x is added to the origin and y taken from it. The
        // conversion cuts 14.14 to 14, a difference that InkedNear() allows for.
        const int x = 30 + int(c.inked.x);
        const int y = 30 - int(c.inked.y);
        EXPECT_TRUE(InkedNear(x, y, before.pixel(x, y)) || canvas.Image().pixel(x, y) != before.pixel(x, y));
        // No fill, and nothing far from the shape.
        EXPECT_EQ(canvas.Image().pixel(30, 30), before.pixel(30, 30));
        EXPECT_EQ(canvas.Image().pixel(2, 57), before.pixel(2, 57));
    }

    // Start on end: nothing to draw.
    Paint(white);
    CArc({5.0, 5.0}, {5.0, 5.0}, {-5.0, 0.0}).Draw(PixelMode(&canvas, DrawXorHighlight, 30, 30));
    EXPECT_EQ(InkedCount(white), 0);
}

TEST_F(ArcDrawing, DegenerateAndEmptyArcsDrawNoCircle)
{
    const QRgb white = qRgb(255, 255, 255);
    // Straight: the segment, nothing elsewhere (the origin's circle through
    // (10, 10) would cross the whole canvas).
    Paint(white);
    // The segment covers pixels x = 35 to 55 at y = 20. The loops allow a margin of two pixels
    // around it for the width of the pen and ask for untouched white everywhere else.
    CArc({5.0, 10.0}, {25.0, 10.0}, {15.0, 10.0}).Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_TRUE(InkedNear(45, 20));
    EXPECT_TRUE(InkedNear(37, 20));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (y < 18 || y > 22 || x < 33 || x > 57) {
                // An ASSERT stops at the first wrong pixel; a stray circle would otherwise report
                // hundreds of them.
                ASSERT_EQ(At(x, y), white) << x << ", " << y;
            }

    // Nearly straight with a huge circle, within device integers or beyond:
    // the same picture.
    for (double bulge : {1e-6, 1e-8}) {
        Paint(white);
        // Half the chord is 10, so a rise of 1e-6 means a radius of about 100 / 2e-6 = 5e7, which
        // fits a 32-bit integer, and a rise of 1e-8 means 5e9, which does not. The two values
        // therefore try both sides of the limit.
        const CArc flat({5.0, 10.0}, {25.0, 10.0}, {15.0, 10.0 + bulge});
        ASSERT_FALSE(flat.IsDegenerate());
        flat.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
        EXPECT_TRUE(InkedNear(40, 20)) << bulge;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (y < 18 || y > 22 || x < 33 || x > 57) {
                    ASSERT_EQ(At(x, y), white) << x << ", " << y << " bulge " << bulge;
                }
    }

    // Start equal to end: nothing at all; three coincident points likewise.
    Paint(white);
    CArc({5.0, 5.0}, {5.0, 5.0}, {-5.0, -5.0}).Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    CArc({5.0, 5.0}, {5.0, 5.0}, {5.0, 5.0}).Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_EQ(InkedCount(white), 0);
}

TEST_F(ArcDrawing, GripsAtMidpointStartAndEnd)
{
    Paint(qRgb(255, 255, 255));
    // The third point at (-20, 0) is not the middle. The arc runs 270 degrees clockwise from angle
    // 0, so its middle is at -135, that is 225 degrees: (-14.14, -14.14), or pixel (16, 44).
    const CArc arc({20.0, 0.0}, {0.0, 20.0}, {-20.0, 0.0});  // clockwise, three quarters
    arc.DrawGrips(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_TRUE(InkedNear(50, 30));
    EXPECT_TRUE(InkedNear(30, 10));
    EXPECT_TRUE(InkedNear(16, 44));  // midpoint at 225 degrees
    // This would be the middle of the short way round. The check after it shows that the centre
    // gets no mark.
    EXPECT_FALSE(InkedNear(44, 16));
    EXPECT_FALSE(InkedNear(30, 30));
}

}  // namespace

// The arc remembers its frame (centre and angles). Its points are written in
// place by transforms, grip drags, loads, copies and dialogs, so after each
// the drawing, the sweep and the hit test must be a fresh copy's.
TEST(ArcFrameMemo, EveryChangeGivesAFreshCopysGeometryAndPixels)
{
    struct Change {
        const char* name;
        std::function<void(CArc&)> apply;
    };
    // The changes reach the points by different ways: writing a field, calling an edit, loading
    // and copying. A memo cleared in the editing methods alone would miss the first group, so it
    // has to notice the changed points themselves.
    const std::vector<Change> changes{
        {"StartField", [](CArc& a) { a.start = TPosition2D(-40.0, 10.0); }},
        {"EndField", [](CArc& a) { a.end.y += 9.0; }},
        {"OnArcField", [](CArc& a) { a.onArc = TPosition2D(0.0, -60.0); }},
        {"OnArcOtherSideOfTheChord", [](CArc& a) { a.onArc.y = -a.onArc.y; }},
        {"NegativeZero", [](CArc& a) { a.onArc.x = -a.onArc.x; }},
        {"SetPoints", [](CArc& a) { a.SetPoints({50, 0}, {0, 50}, {-50, 0}); }},
        {"Rotate", [](CArc& a) { a.Rotate(TPosition2D(5.0, 7.0), 0.7); }},
        {"Mirror", [](CArc& a) { a.Mirror(TPosition2D(10.0, 0.0), TPosition2D(10.0, 10.0)); }},
        {"Scale", [](CArc& a) { a.Scale(TPosition2D(-3.0, 2.0), 0.6, 1.3); }},
        {"GripAll",
         [](CArc& a) {
             const TDrawMode mode;
             // Kind 2 shifts all three points by (12, -4) and needs no handle under the first
             // point, so a default mode is enough.
             a.MoveGrip(mode, TPosition2D(), TPosition2D(12.0, -4.0), 2);
         }},
        {"LoadOther",
         [](CArc& a) {
             // Saving another arc and loading its bytes makes the loader write the points into an
             // arc that already remembers a frame.
             CArc other({30, 0}, {-30, 0}, {0, -30});
             platform::BinaryWriter out;
             other.Save(out);
             platform::BinaryReader in(out.TakeBuffer());
             a.Load(in);
         }},
        {"CopyFrom",
         [](CArc& a) {
             CArc other({60, 10}, {-20, 0}, {0, 40});
             a.CopyFrom(other);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The third point on x = 0 so that negating its x is a no-op but for
        // the sign of zero.
        CArc arc({50, 0}, {-50, 0}, {0, 50});
        platform::ImageCanvas warm(240, 240);
        const TDrawMode warmMode = pixelprobes::PixelMode(&warm, DrawNormal, 120, 120);
        // Drawing first makes the arc work out its frame and remember it. Without this there would
        // be nothing stale to catch after the change.
        arc.Draw(warmMode);
        const double sweepBefore = ArcSweep(arc);
        EXPECT_EQ(arc.Frame().centre, TPosition2D(0.0, 0.0));

        change.apply(arc);
        // The clone has the changed points but no remembered frame, so its answers are worked out
        // from nothing and serve as the expected values.
        const std::unique_ptr<CEntity> fresh = arc.Clone();
        const auto& freshArc = static_cast<const CArc&>(*fresh);
        const CArc::TFrame a = arc.Frame(), b = freshArc.Frame();
        EXPECT_EQ(a.centre, b.centre);
        // Compared bit by bit, because == takes 0.0 and -0.0 for equal. The change "NegativeZero"
        // alters nothing but that sign, and an angle computed from it may come out differently, so
        // a memo that compares points with == could keep an outdated frame.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.as), std::bit_cast<std::uint64_t>(b.as));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.ae), std::bit_cast<std::uint64_t>(b.ae));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.am), std::bit_cast<std::uint64_t>(b.am));
        EXPECT_EQ(a.clockwise, b.clockwise);
        EXPECT_EQ(ArcSweep(arc), ArcSweep(freshArc));
        platform::ImageCanvas drawn(240, 240), expected(240, 240);
        arc.Draw(pixelprobes::PixelMode(&drawn, DrawNormal, 120, 120));
        fresh->Draw(pixelprobes::PixelMode(&expected, DrawNormal, 120, 120));
        EXPECT_TRUE(drawn.Image() == expected.Image());
        // Every change but the sign of a zero moves the arc.
        if (std::string(change.name) != "NegativeZero") {
            // Guards the test itself: if a change left the picture as it was, a stale frame would
            // pass the comparison with the fresh copy.
            EXPECT_FALSE(drawn.Image() == warm.Image());
        } else {
            EXPECT_EQ(ArcSweep(arc), sweepBefore);
        }
        // Points on the circle of radius 50 on which every case starts; 35.36 is 50 / sqrt(2). An
        // outdated frame would go on finding the old arc there. The expected answer comes from the
        // fresh copy, so it may be a hit or a miss.
        for (const TPosition2D& p : {TPosition2D(0, 50), TPosition2D(0, -50), TPosition2D(35.36, 35.36),
                                     TPosition2D(-35.36, -35.36), TPosition2D(50, 0)})
            EXPECT_EQ(arc.HitTest(warmMode, p, PickAperture), fresh->HitTest(warmMode, p, PickAperture));
    }
}

// A copy starts without the original's frame and answers for itself.
TEST(ArcFrameMemo, CopyAnswersForItself)
{
    CArc arc({50, 0}, {-50, 0}, {0, 50});
    // Asking for the frame before copying makes sure that the original remembers one at that
    // moment, which is the case under test.
    EXPECT_EQ(arc.Frame().centre, TPosition2D(0.0, 0.0));
    CArc copy(arc);
    copy.Scale(TPosition2D(100.0, 0.0), 2.0, 2.0);
    // Scaling by 2 about (100, 0) takes the centre from x = 0 to 100 + (0 - 100) * 2 = -100. The
    // original must still answer with its own centre afterwards.
    EXPECT_EQ(copy.Frame().centre, TPosition2D(-100.0, 0.0));
    EXPECT_EQ(arc.Frame().centre, TPosition2D(0.0, 0.0));
}
