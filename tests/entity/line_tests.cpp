/*
 * Checks a two-point line entity from construction through storage, geometry, picking, transforms
 * and drawing. Many tests run a table of cases through one method and print the case's label on
 * failure, while two randomized tests compare a method with an independent computation of the same
 * answer. SampleLine supplies the line whose stored bytes are spelled out in kFields and kPoints,
 * so those three have to change together. Picking tests share the LinePick fixture, whose scale
 * makes pixels and millimetres interchangeable. Drawing tests set up a view, draw on an in-memory
 * canvas and read its pixels back.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "class_checks.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::InkedColumns;
using pixelprobes::InkedPixels;
using pixelprobes::PixelMode;
using pixelprobes::Snapshot;

namespace {

// Slack for results that went through arithmetic. Where a value should merely be stored or copied,
// the tests use EXPECT_EQ instead, so that a single lost bit shows.
constexpr double kNear = 1e-9;

// The expression is evaluated once, into p_, so it may be a call that builds a point. The do/while
// wrapper makes the two checks one statement, and #actual prints the expression's own text on
// failure.
#define EXPECT_POINT_NEAR(actual, ex, ey)            \
    do {                                             \
        const TPosition2D p_ = (actual);             \
        EXPECT_NEAR(p_.x, (ex), kNear) << #actual;   \
        EXPECT_NEAR(p_.y, (ey), kNear) << #actual;   \
    } while (0)

// The pick geometry at 96 dpi with the scale that makes an aperture of n
// pixels a tolerance of exactly n millimetres (hit tests use 25.4 mm/inch).
class LinePick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    // Lying on the x axis, the line makes the y of a test point its signed distance, which keeps
    // the case tables below readable.
    CLine line{TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0)};

    // The tolerance for an aperture n works out as scale / 96 * 25.4 * n; with a scale of 96 /
    // 25.4 the factors cancel and leave n. Another scale here would shift the tolerances written
    // as plain numbers in the LinePick tests.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

// Attributes after the name as stored: typeId 2, pen colour 0x0000FF, pen
// style 0, width 1, brush style 1, brush colour 0, layer 3.
const char* const kFields = "02000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// (1.5, -2) and (3, 4).
const char* const kPoints = "000000000000f83f 00000000000000c0 0000000000000840 0000000000001040";

// The temporary Latin-1 array lives until the end of the full expression, so the pointer handed to
// BytesFromHex stays valid for the whole call.
QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// Must stay in step with kFields and kPoints: the pen colour, the layer and both ends are the
// values spelled out there. The coordinates have exact binary forms, so the record tests can
// compare them without a tolerance.
CLine SampleLine()
{
    CLine line(TPosition2D(1.5, -2.0), TPosition2D(3.0, 4.0));
    line.SetPenColor(0x0000FF);
    line.SetLayer(3);
    return line;
}

// ---------------------------------------------------------------------------
// Construction, copies, equality, factory

TEST(Line, NewLinesCarryTheLineDefaults)
{
    // Each attribute is checked by itself here because other tests use a fresh CLine as their
    // reference for "all defaults" and would not notice if a default changed.
    const CLine line;
    EXPECT_EQ(line.GetTypeId(), 2);
    EXPECT_EQ(line.name, QStringLiteral("直线"));
    EXPECT_EQ(line.penColor, 0u);
    EXPECT_EQ(line.penStyle, 0);
    EXPECT_EQ(line.penWidth, 1);
    EXPECT_EQ(line.brushStyle, 1);
    EXPECT_EQ(line.brushColor, 0u);
    EXPECT_EQ(line.layer, 0);
    EXPECT_EQ(line.GetCustomBrush(), nullptr);
    EXPECT_EQ(line.start.x, 0.0);
    EXPECT_EQ(line.start.y, 0.0);
    EXPECT_EQ(line.end.x, 0.0);
    EXPECT_EQ(line.end.y, 0.0);

    // The two-point form keeps the points bit for bit, with the same defaults.
    const TPosition2D p1(0.1 + 0.2, -1e-300), p2(1e20, 7.25);
    const CLine two(p1, p2);
    // Exact comparison is the point: 0.1 + 0.2 is not the double 0.3, and -1e-300 would vanish in
    // any rounding, so a constructor that normalised its input would fail.
    EXPECT_EQ(two.start.x, p1.x);
    EXPECT_EQ(two.start.y, p1.y);
    EXPECT_EQ(two.end.x, p2.x);
    EXPECT_EQ(two.end.y, p2.y);
    EXPECT_EQ(two.GetTypeId(), 2);
    EXPECT_EQ(two.name, QStringLiteral("直线"));

    // SetDefaults puts a changed line back, ends included.
    CLine changed = SampleLine();
    // SampleLine differs from the defaults in pen colour, layer and both ends, so a reset that
    // missed one of them would leave the comparison below unequal.
    changed.SetDefaults();
    EXPECT_TRUE(changed.IsEqual(CLine()));
}

TEST(Line, CopiesAreEqualAndOwnTheirBrush)
{
    CLine source = SampleLine();
    source.SetPenStyle(2);
    source.SetName(QStringLiteral("边线"));
    {
        // The brush is destroyed at the end of this block, before the copies are made, so the rest
        // of the test holds only if source keeps a brush of its own instead of this pointer.
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        source.SetCustomBrush(brush.get());
    }

    const CLine copied(source);
    const std::unique_ptr<CEntity> cloned = source.Clone();
    CLine assigned;
    assigned = source;
    // Base-class pointers let one loop put copy construction, Clone and assignment through the
    // same checks.
    const CEntity* const copies[] = {&copied, cloned.get(), &assigned};
    for (const CEntity* e : copies) {
        // The clone arrives as a CEntity pointer; the cast shows that it is still a whole line and
        // was not cut down to its base.
        ASSERT_NE(dynamic_cast<const CLine*>(e), nullptr);
        EXPECT_TRUE(e->IsEqual(source));
        // Asked from both sides, since each object runs its own comparison and equality has to be
        // symmetric.
        EXPECT_TRUE(source.IsEqual(*e));
        // Has to come before the address check: a copy that lost its brush would return null,
        // which also differs from the source's address and would pass unnoticed.
        ASSERT_NE(e->GetCustomBrush(), nullptr);
        EXPECT_NE(e->GetCustomBrush(), source.GetCustomBrush());
    }

    // Self-assignment keeps everything, the brush included.
    assigned = *&assigned;
    // An assignment that released its old brush before copying the new one would destroy what it
    // is about to read; comparing with the untouched source exposes that.
    EXPECT_TRUE(assigned.IsEqual(source));

    // The clone's ends are its own.
    auto* clonedLine = static_cast<CLine*>(cloned.get());
    // Only the clone is changed, so the source keeping its 3.0 shows that the two share no
    // coordinate storage.
    clonedLine->end.x = 99;
    EXPECT_EQ(source.end.x, 3.0);
}

// Order matters to IsEqual: the reversed line is a different one, although HasSameEnds accepts
// such a pair.
TEST(Line, EqualityComparesTheEndsInOrderWithinPointTolerance)
{
    const CLine base(TPosition2D(0.0, 0.0), TPosition2D(10.0, 5.0));
    struct Case {
        const char* what;
        TPosition2D start, end;
        bool equal;
    };
    // The two near cases straddle the tolerance: 5.00009 is 0.00009 away from 5 and passes,
    // 5.00011 is 0.00011 away and fails.
    const Case cases[] = {
        {"same", {0.0, 0.0}, {10.0, 5.0}, true},
        {"end within 1e-4", {0.0, 0.0}, {10.0, 5.00009}, true},
        {"end just over 1e-4 away", {0.0, 0.0}, {10.0, 5.00011}, false},
        {"start moved", {0.0, 1.0}, {10.0, 5.0}, false},
        {"reversed", {10.0, 5.0}, {0.0, 0.0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.IsEqual(CLine(c.start, c.end)), c.equal) << c.what;
    }

    CLine other = base;
    // The ends still match exactly, so the layer alone must be enough to make the lines unequal.
    other.SetLayer(1);
    EXPECT_FALSE(base.IsEqual(other));

    // Another class with the same code, caption and attributes is not a line.
    probe::ProbeShape shape;
    shape.SetName(QStringLiteral("直线"));
    EXPECT_FALSE(CLine().IsEqual(shape));
}

TEST(Line, FactoryMakesTheDefaultLineForCodeTwo)
{
    // Code 2 is the value GetTypeId returns for a line and also the first of the stored
    // attributes, so the number identifies the class in memory and in a record alike.
    ExpectFactoryAndListRoundTrip(2, QStringLiteral("直线"), SampleLine());
}

// ---------------------------------------------------------------------------
// Record

TEST(LineRecord, IsMarkerEntityRecordAndTheTwoPoints)
{
    platform::BinaryWriter out;
    SampleLine().Save(out);
    // The marker in front and the points at the back belong to the line; what lies between them is
    // the entity record, with the attributes after the name and one more four-byte zero before the
    // points.
    const QString expected = QStringLiteral("ffffffff ") + "feffffff 02000000 f476 bf7e 0000 " + kFields +
                             " 00000000 " + kPoints;
    // The expected text is grouped unevenly, so it is turned into bytes and formatted again; both
    // sides then have the same spacing and a mismatch is easy to locate.
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));
    // 4 bytes of marker; 46 of entity record, made of 4 + 4 + 6 for its head and name, 28 for
    // seven attributes and 4 for the closing zero; then 32 for four doubles. That is 82 in all.
    EXPECT_EQ(out.Buffer().size(), 4 + 46 + 32);
}

// Load has to recognise the layout from the first words. Without a leading ffffffff the record
// starts straight at the name length; after the marker, a second ffffffff selects the narrow-name
// form, where the current writer puts feffffff.
TEST(LineRecord, ReadsOlderLayouts)
{
    struct Case {
        const char* what;
        QString bytes;
        QString name;
    };
    const QString fields = QString::fromLatin1(kFields);
    const QString points = QString::fromLatin1(kPoints);
    // The two oldest forms go directly from the attributes to the points, while the form with a
    // marker has a four-byte zero in between. Reading that zero in the wrong layout would shift
    // every coordinate.
    const Case cases[] = {
        {"no line marker, oldest entity part", "04000000 d6b1cfdf " + fields + " " + points, QStringLiteral("直线")},
        {"no line marker, oldest entity part with empty name", "00000000 " + fields + " " + points, QString()},
        {"line marker, narrow-name entity part",
         "ffffffff ffffffff 04000000 d6b1cfdf " + fields + " 00000000 " + points, QStringLiteral("直线")},
    };
    for (const Case& c : cases) {
        platform::BinaryReader in(Hex(c.bytes));
        CLine line;
        line.Load(in);
        // A layout taken for another one can still give plausible values; leftover bytes reveal
        // it.
        EXPECT_TRUE(in.AtEnd()) << c.what;
        // A new CLine already has a name, so the case with the empty name also shows that Load
        // overwrites the default instead of keeping it when nothing is stored.
        EXPECT_EQ(line.name, c.name) << c.what;
        EXPECT_EQ(line.GetTypeId(), 2) << c.what;
        EXPECT_EQ(line.penColor, 0x0000FFu) << c.what;
        EXPECT_EQ(line.layer, 3) << c.what;
        EXPECT_EQ(line.start.x, 1.5) << c.what;
        EXPECT_EQ(line.start.y, -2.0) << c.what;
        EXPECT_EQ(line.end.x, 3.0) << c.what;
        EXPECT_EQ(line.end.y, 4.0) << c.what;
    }
}

TEST(LineRecord, RoundTripIsByteForByte)
{
    // Values such as -123.456 and 1e-7 have no exact binary form, so any conversion through text
    // or a narrower type would change the bytes.
    CLine line(TPosition2D(-123.456, 1e-7), TPosition2D(9876.5, -0.25));
    line.SetPenStyle(3);
    line.SetPenWidth(4);
    line.SetBrushStyle(5);
    line.SetBrushColor(0x00FF00);
    line.SetName(QStringLiteral("轴"));
    {
        // A pattern brush whose pattern is itself a line.
        const CLine tile(TPosition2D(0.0, 0.0), TPosition2D(1.0, 1.0));
        const CEntity* entities[] = {&tile};
        // The tile, the array and the brush all go out of scope before Save runs, so the line must
        // hold its own pattern by then.
        const TKvCusBrush brush(entities);
        line.SetCustomBrush(&brush);
    }
    platform::BinaryWriter first;
    line.Save(first);

    platform::BinaryReader in(first.Buffer());
    CLine read;
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(line));

    platform::BinaryWriter second;
    read.Save(second);
    // Stricter than the IsEqual above, which lets points differ by almost 1e-4: writing the loaded
    // line again must give the very same bytes.
    EXPECT_EQ(HexBytes(second.Buffer()), HexBytes(first.Buffer()));
}

TEST(LineRecord, EveryCutShortRecordIsAReadError)
{
    platform::BinaryWriter out;
    SampleLine().Save(out);
    const QByteArray bytes = out.Buffer();
    // Runs from the empty input to one byte short of the full 82. The strict bound matters,
    // because the complete record loads without an error. Short prefixes also must not be taken
    // for one of the older layouts.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        platform::BinaryReader in(bytes.left(n));
        // A fresh line for each length, so that a half-finished load cannot influence the next
        // one.
        CLine line;
        EXPECT_THROW(line.Load(in), platform::ReadError) << n << " bytes";
    }
}

TEST(LineRecord, HugeCoordinatesReadAsZero)
{
    platform::BinaryWriter out;
    // The two values lie on either side of the limit: 3e30 comes back as 0, while -2e30 survives
    // unchanged. The sign of the second also shows that a large negative number is not caught by
    // mistake.
    CLine(TPosition2D(3e30, 1.0), TPosition2D(-2e30, 5.0)).Save(out);
    platform::BinaryReader in(out.Buffer());
    CLine line;
    line.Load(in);
    EXPECT_EQ(line.start.x, 0.0);
    EXPECT_EQ(line.end.x, -2e30);
}

// ---------------------------------------------------------------------------
// Line helpers

TEST(LineHelpers, DistanceFootAndOffset)
{
    const CLine right(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    const CLine left(TPosition2D(10.0, 0.0), TPosition2D(0.0, 0.0));
    // Direction (3, 4), so its unit vector is (0.6, 0.8) and the distances below come out as whole
    // numbers.
    const CLine slant(TPosition2D(1.0, 1.0), TPosition2D(4.0, 5.0));  // length 5
    struct Case {
        const char* what;
        // A reference, so the lines named in the table must outlive it; right, left and slant are
        // locals of the test for that reason.
        const CLine& line;
        TPosition2D point;
        double signedDistance;
        TPosition2D foot;
    };
    const Case cases[] = {
        {"above a rightward line", right, {5.0, 2.0}, 2.0, {5.0, 0.0}},
        {"below a rightward line", right, {5.0, -2.0}, -2.0, {5.0, 0.0}},
        {"high above", right, {3.0, 7.0}, 7.0, {3.0, 0.0}},
        {"beyond the end", right, {14.0, -1.0}, -1.0, {14.0, 0.0}},
        {"above a leftward line is right of it", left, {5.0, 2.0}, -2.0, {5.0, 0.0}},
        {"left of a slanted line", slant, {-3.0, 4.0}, 5.0, {1.0, 1.0}},
        {"right of a slanted line", slant, {8.0, 2.0}, -5.0, {4.0, 5.0}},
    };
    for (const Case& c : cases) {
        // Positive means left of the direction from start to end. For slant and (-3, 4), the
        // vector from the start is (-4, 3), the cross product 3 * 3 - 4 * (-4) = 25, and 25 / 5
        // gives 5.
        EXPECT_NEAR(c.line.SignedDistance(c.point), c.signedDistance, 1e-6) << c.what;
        // The foot lies on the infinite line and is not clamped to the segment: for (14, -1) it is
        // (14, 0), four past the end.
        const TPosition2D foot = c.line.PerpendicularFoot(c.point);
        EXPECT_NEAR(foot.x, c.foot.x, 1e-6) << c.what;
        EXPECT_NEAR(foot.y, c.foot.y, 1e-6) << c.what;
    }
    EXPECT_NEAR(right.SignedDistance(TPosition2D(7.0, 0.0)), 0.0, 1e-12);

    CLine offset = right;
    // OffsetBy uses the sign of SignedDistance: positive moves to the left, which for a rightward
    // line is up by 1.
    offset.OffsetBy(1);
    EXPECT_POINT_NEAR(offset.start, 0.0, 1.0);
    EXPECT_POINT_NEAR(offset.end, 10.0, 1.0);
    offset = slant;
    offset.OffsetBy(-5);  // to the right: (4, -3) per 5 units
    EXPECT_POINT_NEAR(offset.start, 5.0, -2.0);
    EXPECT_POINT_NEAR(offset.end, 8.0, 2.0);
    // A zero-length line counts as pointing along +x.
    CLine dot(TPosition2D(2.0, 2.0), TPosition2D(2.0, 2.0));
    // With +x as the assumed direction, left is +y, so both ends go from y 2 to 2 + 3 = 5.
    // Dividing by the zero length instead would give coordinates that are not numbers.
    dot.OffsetBy(3);
    EXPECT_POINT_NEAR(dot.start, 2.0, 5.0);
    EXPECT_POINT_NEAR(dot.end, 2.0, 5.0);
}

TEST(LineHelpers, LengthAngleMidpointExtendAndTranslate)
{
    CLine line(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    EXPECT_DOUBLE_EQ(CLine(TPosition2D(1.0, 1.0), TPosition2D(4.0, 5.0)).Length(), 5.0);
    // Straight down is 3π/2 rather than the -π/2 that atan2 returns, so negative angles are moved
    // up by a full turn. A zero-length line answers 0, in line with the +x rule of OffsetBy.
    EXPECT_DOUBLE_EQ(CLine(TPosition2D(0.0, 0.0), TPosition2D(0.0, -3.0)).Angle(), 3 * PI / 2);
    EXPECT_DOUBLE_EQ(CLine(TPosition2D(2.0, 2.0), TPosition2D(2.0, 2.0)).Angle(), 0.0);
    EXPECT_POINT_NEAR(CLine(TPosition2D(1.0, 1.0), TPosition2D(4.0, 5.0)).MidPoint(), 2.5, 3.0);

    struct Case {
        double d;
        int which;
        TPosition2D start, end;
    };
    // Selector 1 moves the start and 2 the end, outwards for a positive distance and inwards for a
    // negative one: -3 at the end turns 10 into 7. The values 3 and 0 leave the line as it was.
    const Case cases[] = {
        {2, 1, {-2.0, 0.0}, {10.0, 0.0}},
        {2, 2, {0.0, 0.0}, {12.0, 0.0}},
        {-3, 2, {0.0, 0.0}, {7.0, 0.0}},
        {2, 3, {0.0, 0.0}, {10.0, 0.0}},
        {2, 0, {0.0, 0.0}, {10.0, 0.0}},
    };
    for (const Case& c : cases) {
        CLine l = line;
        l.ExtendEnd(c.d, c.which);
        EXPECT_POINT_NEAR(l.start, c.start.x, c.start.y);
        EXPECT_POINT_NEAR(l.end, c.end.x, c.end.y);
    }

    // The two arguments are from and to, and the line moves by their difference: (4, -1) - (1, 1)
    // = (3, -2).
    line.Translate(TPosition2D(1.0, 1.0), TPosition2D(4.0, -1.0));
    EXPECT_POINT_NEAR(line.start, 3.0, -2.0);
    EXPECT_POINT_NEAR(line.end, 13.0, -2.0);

    // A quarter turn to the left, as long as the line, attributes untouched.
    CLine out;
    out.SetLayer(6);
    // The direction (3, 4) turned left is (-4, 3); added to the given point (1, 1) it yields the
    // end (-3, 4). The result goes into an existing line, of which only the ends are replaced.
    CLine(TPosition2D(0.0, 0.0), TPosition2D(3.0, 4.0)).PerpendicularThrough(TPosition2D(1.0, 1.0), out);
    EXPECT_POINT_NEAR(out.start, 1.0, 1.0);
    EXPECT_POINT_NEAR(out.end, -3.0, 4.0);
    EXPECT_EQ(out.layer, 6);
}

TEST(LineHelpers, ParallelsIntersectionsAndDirections)
{
    const CLine base(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    struct Case {
        const char* what;
        CLine other;
        bool parallel;
        TPosition2D at;
    };
    // Lines are treated as infinite here. The second case runs through (20, 5) with slope 1 and
    // reaches y = 0 at x = 15, outside both segments, yet still counts as an intersection.
    // Collinear lines count as parallel and so have no single crossing.
    const Case cases[] = {
        {"crossing", CLine(TPosition2D(5.0, 5.0), TPosition2D(5.0, -5.0)), false, {5.0, 0.0}},
        {"beyond both segments", CLine(TPosition2D(20.0, 5.0), TPosition2D(21.0, 6.0)), false, {15.0, 0.0}},
        {"slanted", CLine(TPosition2D(0.0, 2.0), TPosition2D(2.0, 0.0)), false, {2.0, 0.0}},
        {"same direction", CLine(TPosition2D(0.0, 1.0), TPosition2D(10.0, 1.0)), true, {}},
        {"opposite direction", CLine(TPosition2D(5.0, 5.0), TPosition2D(-5.0, 5.0)), true, {}},
        {"collinear", CLine(TPosition2D(20.0, 0.0), TPosition2D(30.0, 0.0)), true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.IsParallelTo(c.other), c.parallel) << c.what;
        // A recognisable starting value: after a false answer it must still be there, since
        // callers may go on using the point they passed in.
        TPosition2D at(-77.0, -77.0);
        EXPECT_EQ(base.IntersectWith(c.other, at), !c.parallel) << c.what;
        const TPosition2D expected = c.parallel ? TPosition2D(-77.0, -77.0) : c.at;
        EXPECT_NEAR(at.x, expected.x, 1e-5) << c.what;
        EXPECT_NEAR(at.y, expected.y, 1e-5) << c.what;
    }

    // Slot 32 is not how lines meet lines: it appends nothing.
    std::vector<TPosition2D> points;
    base.IntersectWithLine(cases[0].other, points);
    EXPECT_TRUE(points.empty());

    // Points ahead of the start are accepted, even beyond the end, as with (20, 0). A point behind
    // the start, such as (-5, 0), is refused although it lies on the same infinite line.
    EXPECT_TRUE(base.IsCollinearPoint(TPosition2D(20.0, 0.0)));
    EXPECT_TRUE(base.IsCollinearPoint(TPosition2D(3.0, 0.0)));
    EXPECT_FALSE(base.IsCollinearPoint(TPosition2D(-5.0, 0.0)));
    EXPECT_FALSE(base.IsCollinearPoint(TPosition2D(5.0, 0.01)));
}

TEST(LineHelpers, SameEndsEitherWay)
{
    const CLine line(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0));
    EXPECT_TRUE(line.HasSameEnds(CLine(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0))));
    // Ends swapped and one coordinate off by 0.00005, so the pairing works in both orders and with
    // a tolerance.
    EXPECT_TRUE(line.HasSameEnds(CLine(TPosition2D(3.0, 4.0), TPosition2D(1.00005, 2.0))));
    // Both ends of the other line match this line's start. Each end needs its own partner, so that
    // is not enough.
    EXPECT_FALSE(line.HasSameEnds(CLine(TPosition2D(1.0, 2.0), TPosition2D(1.0, 2.0))));
    EXPECT_FALSE(line.HasSameEnds(CLine(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.1))));
    // Classes without ends answer (0, 0) for both.
    EXPECT_FALSE(line.HasSameEnds(probe::ProbeShape()));
    // The class is not compared, only the ends: a default line also has both at (0, 0) and
    // therefore matches.
    EXPECT_TRUE(CLine().HasSameEnds(probe::ProbeShape()));
}

TEST(LineHelpers, TextBoxStaysUprightAboveTheLine)
{
    platform::ImageCanvas canvas(10, 10);
    TDrawMode mode;
    // At scale 1 the text size in pixels equals its size in the drawing, so the width 4 and height
    // 2 passed below can be read directly in the results.
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, 0, 0, 0);
    struct Case {
        const char* what;
        CLine line;
        double scale;
        int placement;
        TPosition2D a, b;
    };
    // The points a and b are the ends of the box's upper edge. A width of 4 around the middle x =
    // 5 gives 3 to 7; the height 2 puts the edge at y 2 standing, 1 centred and 0 hanging. Scale 2
    // doubles both sizes: 1 to 9 at y 4. Upright lines read downwards whichever way they were
    // drawn.
    const Case cases[] = {
        {"rightward, standing", CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0)), 1, 0, {3.0, 2.0}, {7.0, 2.0}},
        {"leftward, standing", CLine(TPosition2D(10.0, 0.0), TPosition2D(0.0, 0.0)), 1, 0, {3.0, 2.0}, {7.0, 2.0}},
        {"centred", CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0)), 1, 1, {3.0, 1.0}, {7.0, 1.0}},
        {"hanging", CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0)), 1, 2, {3.0, 0.0}, {7.0, 0.0}},
        {"scale 2", CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0)), 2, 0, {1.0, 4.0}, {9.0, 4.0}},
        {"upward counts as leftward", CLine(TPosition2D(0.0, 0.0), TPosition2D(0.0, 10.0)), 1, 0, {2.0, 7.0},
         {2.0, 3.0}},
        {"downward", CLine(TPosition2D(0.0, 10.0), TPosition2D(0.0, 0.0)), 1, 0, {2.0, 7.0}, {2.0, 3.0}},
    };
    for (const Case& c : cases) {
        // Set directly in the mode, because PlaceTextBox multiplies the text size by it on each
        // call.
        mode.scale = c.scale;
        TPosition2D a, b;
        c.line.PlaceTextBox(mode, 4, 2, c.placement, a, b);
        EXPECT_NEAR(a.x, c.a.x, 1e-9) << c.what;
        EXPECT_NEAR(a.y, c.a.y, 1e-9) << c.what;
        EXPECT_NEAR(b.x, c.b.x, 1e-9) << c.what;
        EXPECT_NEAR(b.y, c.b.y, 1e-9) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Picking: tolerance 1 mm for an aperture of 1 pixel

TEST_F(LinePick, HitTestUsesTheGrownBoxAndTheStrictTolerance)
{
    const CLine vertical(TPosition2D(0.0, 0.0), TPosition2D(0.0, 10.0));
    const CLine slanted(TPosition2D(0.0, 0.0), TPosition2D(10.0, 10.0));
    struct Case {
        const char* what;
        const CLine& line;
        TPosition2D point;
        double aperture;
        bool hit;
    };
    // The diagonal cases show why both conditions are needed. (4, 6) is in the box but 2 / √2 ≈
    // 1.41 away from the line; (20, 20.5) is only about 0.35 away but far outside the box.
    const Case cases[] = {
        {"just inside", line, {5.0, 0.99}, 1, true},
        {"on the tolerance", line, {5.0, 1.0}, 1, false},
        {"below", line, {5.0, -0.99}, 1, true},
        {"far off", line, {5.0, 3.0}, 1, false},
        {"past the end, inside the grown box", line, {10.5, 0.5}, 1, true},
        {"before the start, inside the grown box", line, {-0.5, -0.5}, 1, true},
        {"beyond the grown box", line, {11.5, 0.0}, 1, false},
        {"beyond the box but on the end grip", line, {11.5, 0.0}, 2, true},
        {"wider aperture", line, {5.0, 1.9}, 2, true},
        {"vertical, inside", vertical, {0.99, 5.0}, 1, true},
        {"vertical, on the tolerance", vertical, {-1.0, 5.0}, 1, false},
        {"slanted, near", slanted, {5.3, 4.7}, 1, true},
        {"slanted, inside the box but too far", slanted, {4.0, 6.0}, 1, false},
        {"slanted, outside the box", slanted, {20.0, 20.5}, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.HitTest(mode, c.point, c.aperture), c.hit) << c.what;
    }
}

// HitTest must reach HitGrip through the virtual call. Calling the CLine version directly would
// make the additional grip of a derived class impossible to pick.
TEST_F(LinePick, HitTestAsksTheDerivedGrips)
{
    // A line with one more grip, far from the segment.
    class FlaggedLine : public CLine {
    public:
        using CLine::CLine;
        bool HitGrip(const TDrawMode& m, const TPosition2D& p, TPosition2D& grip, double a) const override
        {
            if (TPosition2D::IsNearInPixels(TPosition2D(50.0, 50.0), m, p, a)) {
                grip = TPosition2D(50.0, 50.0);
                return true;
            }
            // Handing over to the base keeps the two end grips working next to the new one.
            return CLine::HitGrip(m, p, grip, a);
        }
    };
    const FlaggedLine flagged(TPosition2D(0.0, 0.0), TPosition2D(10.0, 0.0));
    // (50.5, 49.5) is far from the segment, so only the override can make this true; the following
    // two lines show that ordinary hits and misses are unaffected.
    EXPECT_TRUE(flagged.HitTest(mode, TPosition2D(50.5, 49.5), 1));
    EXPECT_TRUE(flagged.HitTest(mode, TPosition2D(5.0, 0.5), 1));
    EXPECT_FALSE(flagged.HitTest(mode, TPosition2D(30.0, 30.0), 1));
}

// HitTest decides most points by a shortcut; it must agree with the rule
// itself (grips, the grown box, the strict signed distance) everywhere, the
// points a hair from the tolerance included.
TEST(LineHitRule, ShortcutAgreesWithTheRuleNearTheTolerance)
{
    platform::ImageCanvas canvas(10, 10);
    // A fixed seed repeats the same lines and points on each run, so a reported mismatch can be
    // reproduced.
    std::mt19937 rng(5);
    int hits = 0, total = 0;
    for (double range : {10.0, 1e5}) {
        for (double scale : {0.01, 1.0, 50.0}) {
            TDrawMode mode;
            // The view offsets grow with the coordinate range, so the comparison also covers a
            // panned view and large numbers, where rounding is coarser.
            mode.Init(&canvas, DrawNormal, scale, 1.0, 300, 300, range * 3, -range);
            // The tolerance in drawing units, computed independently of the line class: scale / 96
            // inches per pixel, 25.4 mm per inch, times the aperture in pixels.
            const double tol = scale / 96 * 25.4 * PickAperture;
            // The parameter along runs a tenth past either end, so that some points test the edges
            // of the grown box and the grips and not just the middle of the line.
            std::uniform_real_distribution<double> u(-range, range), unit(-1, 1), along(-0.1, 1.1);
            for (int i = 0; i < 2000; ++i) {
                const TPosition2D a(u(rng), u(rng));
                TPosition2D b(u(rng), u(rng));
                // Near-axis lines have a box that is hardly wider than the tolerance itself, and a
                // slope that is almost zero or almost infinite, where a shortcut is most likely to
                // go astray.
                if (i % 4 == 0)
                    b.x = a.x + unit(rng) * 1e-3;  // nearly vertical
                if (i % 4 == 1)
                    b.y = a.y + unit(rng) * 1e-3;  // nearly horizontal
                // These lines are at most a few tolerances long, so the end grips and the growth
                // of the box decide much of the result.
                if (i % 8 == 2)
                    b = a + TPosition2D(unit(rng), unit(rng)) * (tol * 3);  // short
                const CLine line(a, b);
                const double length = line.Length();
                // The normal below divides by the length, so lines that are practically points are
                // left out.
                if (length < 1e-9)
                    continue;
                const TPosition2D normal(-(b.y - a.y) / length, (b.x - a.x) / length);
                // Every third point lies within a thousandth of the tolerance, the others between
                // half and one and a half times it. Odd rounds then flip the side.
                double off = tol * (1 + unit(rng) * (i % 3 == 0 ? 1e-3 : 0.5));
                if (i & 1)
                    off = -off;
                const TPosition2D p = a + (b - a) * along(rng) + normal * off;

                TPosition2D grip;
                const TBox2D box{std::min(a.x, b.x) - tol, std::min(a.y, b.y) - tol, std::max(a.x, b.x) + tol,
                                 std::max(a.y, b.y) + tol};
                // The rule written out in full, slow and plain: grips first, then the box together
                // with the strict distance. HitTest may take any route but has to arrive at this
                // answer.
                const bool rule = line.HitGrip(mode, p, grip, PickAperture) ||
                                  (TPosition2D::IsInsideBox(p, box) && std::fabs(line.SignedDistance(p)) < tol);
                // ASSERT stops at the first disagreement; one set of coordinates is enough to
                // investigate, and thousands of repeats would bury it.
                ASSERT_EQ(line.HitTest(mode, p, PickAperture), rule)
                    << "line (" << a.x << ", " << a.y << ")-(" << b.x << ", " << b.y << ") point (" << p.x << ", "
                    << p.y << ") scale " << scale;
                hits += rule;
                ++total;
            }
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(hits, total / 5);
    // Together with the line above, this keeps the share of hits between a fifth and four fifths.
    // If a change to the generator made nearly all points hit or miss, the comparison would pass
    // while testing little.
    EXPECT_LT(hits, total * 4 / 5);
}

TEST_F(LinePick, GripsAndKeyPointsUseASquareAperture)
{
    const CLine tiny(TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    struct Case {
        const char* what;
        const CLine& line;
        TPosition2D point;
        bool hit;
        TPosition2D grip;
    };
    // Each axis is tested separately: (-3.4, 3.4) is about 4.8 from the start in a straight line
    // but still hits, while (3.6, 0) misses. On the tiny line (0.6, 0) is nearer to the end, yet
    // the start wins because it is tried first.
    const Case cases[] = {
        {"at the start", line, {0.0, 0.0}, true, {0.0, 0.0}},
        {"square corner of the start", line, {-3.4, 3.4}, true, {0.0, 0.0}},
        {"just outside the square", line, {3.6, 0.0}, false, {}},
        {"near the end", line, {12.0, -3.0}, true, {10.0, 0.0}},
        {"middle is no grip", line, {5.0, 0.0}, false, {}},
        {"both ends in reach: start first", tiny, {0.6, 0.0}, true, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        // HitGrip and SnapKeyPoint must give the same answer for a line, so both run through the
        // same table.
        for (int slot = 0; slot < 2; ++slot) {
            TPosition2D out(-9.0, -9.0);
            const bool hit = slot == 0 ? c.line.HitGrip(mode, c.point, out, PickAperture)
                                       : c.line.SnapKeyPoint(mode, c.point, out, PickAperture);
            EXPECT_EQ(hit, c.hit) << c.what << " slot " << slot;
            // On a miss the output has to keep the -9 it started with.
            const TPosition2D expected = c.hit ? c.grip : TPosition2D(-9.0, -9.0);
            EXPECT_POINT_NEAR(out, expected.x, expected.y);
        }
    }

    TPosition2D mid(-9.0, -9.0);
    // The pointer is 2 and 3 away from the midpoint (5, 0), inside the square; the 8.6 further
    // down is 3.6 away and outside.
    EXPECT_TRUE(line.SnapMidPoint(mode, TPosition2D(7.0, -3.0), mid, PickAperture));
    EXPECT_POINT_NEAR(mid, 5.0, 0.0);
    mid = TPosition2D(-9.0, -9.0);
    EXPECT_FALSE(line.SnapMidPoint(mode, TPosition2D(8.6, 0.0), mid, PickAperture));
    EXPECT_POINT_NEAR(mid, -9.0, -9.0);
}

TEST_F(LinePick, NearestAndPerpendicularSnaps)
{
    struct NearestCase {
        TPosition2D point;
        bool hit;
        TPosition2D snapped;
    };
    // The snapped point is the foot of the perpendicular, so it keeps the pointer's x. The offsets
    // 3.4 and 3.6 lie just inside and just outside the reach.
    const NearestCase nearest[] = {
        {{4.0, 2.0}, true, {4.0, 0.0}},
        {{4.0, -3.4}, true, {4.0, 0.0}},
        {{4.0, 3.6}, false, {}},
        {{-3.0, 1.0}, true, {-3.0, 0.0}},  // by the start grip: the foot may lie off the segment
    };
    for (const NearestCase& c : nearest) {
        TPosition2D out(-9.0, -9.0);
        EXPECT_EQ(line.SnapNearest(mode, c.point, out), c.hit);
        const TPosition2D expected = c.hit ? c.snapped : TPosition2D(-9.0, -9.0);
        EXPECT_NEAR(out.x, expected.x, 1e-6);
        EXPECT_NEAR(out.y, expected.y, 1e-6);
    }

    struct PerpendicularCase {
        const char* what;
        TPosition2D from, point;
        bool hit;
        TPosition2D foot;
    };
    // The foot comes from the point "from", not from the pointer, but the pointer must be on the
    // line and near that foot. From (5, -20) the foot is (5, 0), 2 and 1 away from the pointer,
    // and it hits; from (8, 7) it is (8, 0), 5 away, and misses.
    const PerpendicularCase perpendicular[] = {
        {"foot under the pointer", {3.0, 7.0}, {3.0, 0.5}, true, {3.0, 0.0}},
        {"foot within the square", {5.0, -20.0}, {3.0, 1.0}, true, {5.0, 0.0}},
        {"foot away from the pointer", {8.0, 7.0}, {3.0, 0.5}, false, {}},
        {"pointer off the line", {3.0, 7.0}, {3.0, 5.0}, false, {}},
        {"from equals the point", {3.0, 0.5}, {3.0, 0.5}, false, {}},
    };
    for (const PerpendicularCase& c : perpendicular) {
        TPosition2D out(-9.0, -9.0);
        EXPECT_EQ(line.SnapPerpendicular(mode, c.from, c.point, out), c.hit) << c.what;
        const TPosition2D expected = c.hit ? c.foot : TPosition2D(-9.0, -9.0);
        EXPECT_NEAR(out.x, expected.x, 1e-6) << c.what;
        EXPECT_NEAR(out.y, expected.y, 1e-6) << c.what;
    }
}

TEST_F(LinePick, MoveGripDragsEndsMovesParallelOrTranslates)
{
    // Grip tolerance: 3.5 mm here.
    struct Case {
        const char* what;
        TPosition2D from, to;
        int kind;
        TPosition2D start, end;
    };
    // A dragged end jumps to the target instead of moving by the difference: from (0.5, 0.5) to
    // (-2, 3) the start becomes (-2, 3), not (-2.5, 2.5). At the midpoint only the sideways part
    // counts, so the x values remain 0 and 10. Elsewhere the line moves by to minus from, here (1,
    // 2).
    const Case cases[] = {
        {"start", {0.5, 0.5}, {-2.0, 3.0}, 1, {-2.0, 3.0}, {10.0, 0.0}},
        {"end", {9.0, -1.0}, {12.0, 4.0}, 1, {0.0, 0.0}, {12.0, 4.0}},
        {"midpoint: parallel through the target", {5.0, 1.0}, {20.0, 3.0}, 1, {0.0, 3.0}, {10.0, 3.0}},
        {"elsewhere: translate", {2.0, 20.0}, {3.0, 22.0}, 1, {1.0, 2.0}, {11.0, 2.0}},
        {"kind 2 translates even at an end", {0.0, 0.0}, {1.0, 1.0}, 2, {1.0, 1.0}, {11.0, 1.0}},
    };
    for (const Case& c : cases) {
        CLine l = line;
        l.MoveGrip(mode, c.from, c.to, c.kind);
        EXPECT_NEAR(l.start.x, c.start.x, 1e-6) << c.what;
        EXPECT_NEAR(l.start.y, c.start.y, 1e-6) << c.what;
        EXPECT_NEAR(l.end.x, c.end.x, 1e-6) << c.what;
        EXPECT_NEAR(l.end.y, c.end.y, 1e-6) << c.what;
    }
    // A dragged end lands exactly on the target.
    CLine l = line;
    // Neither coordinate has an exact binary form, so reaching the target by adding differences
    // could miss it by a bit. Ends dragged to the same point must really coincide.
    l.MoveGrip(mode, TPosition2D(0.1, 0.0), TPosition2D(0.1 + 0.2, 1.0 / 3), 1);
    EXPECT_EQ(l.start.x, 0.1 + 0.2);
    EXPECT_EQ(l.start.y, 1.0 / 3);
}

// ---------------------------------------------------------------------------
// Transforms, extent, key points

TEST(LineTransforms, RotateMirrorScale)
{
    CLine rotated(TPosition2D(10.0, 0.0), TPosition2D(20.0, 0.0));
    // A positive angle turns counter-clockwise: (10, 0) goes to (0, 10).
    rotated.Rotate(TPosition2D(0.0, 0.0), PI / 2);
    EXPECT_POINT_NEAR(rotated.start, 0.0, 10.0);
    EXPECT_POINT_NEAR(rotated.end, 0.0, 20.0);
    rotated.Rotate(TPosition2D(0.0, 5.0), PI);
    EXPECT_POINT_NEAR(rotated.start, 0.0, 0.0);
    EXPECT_POINT_NEAR(rotated.end, 0.0, -10.0);

    CLine mirrored(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0));
    // The two points define the mirror axis. The y axis flips the sign of x; the diagonal used
    // next swaps x and y, so (-1, 2) becomes (2, -1).
    mirrored.Mirror(TPosition2D(0.0, 0.0), TPosition2D(0.0, 1.0));
    EXPECT_POINT_NEAR(mirrored.start, -1.0, 2.0);
    EXPECT_POINT_NEAR(mirrored.end, -3.0, 4.0);
    mirrored.Mirror(TPosition2D(0.0, 0.0), TPosition2D(1.0, 1.0));
    EXPECT_POINT_NEAR(mirrored.start, 2.0, -1.0);
    EXPECT_POINT_NEAR(mirrored.end, 4.0, -3.0);

    CLine scaled(TPosition2D(2.0, 3.0), TPosition2D(4.0, 5.0));
    // Each axis has its own factor, applied to the distance from the centre (1, 1): the start
    // becomes 1 + 1 * 2 = 3 and 1 + 2 * (-1) = -1.
    scaled.Scale(TPosition2D(1.0, 1.0), 2.0, -1.0);
    EXPECT_POINT_NEAR(scaled.start, 3.0, -1.0);
    EXPECT_POINT_NEAR(scaled.end, 7.0, -3.0);
}

TEST(LineTransforms, ExtentInsideRectEndsAndKeyPoints)
{
    // Start and end are deliberately unsorted, with x falling and y rising, so the extent must
    // pick minimum and maximum for each axis separately.
    const CLine line(TPosition2D(5.0, -1.0), TPosition2D(2.0, 3.0));
    TBox2D box;
    line.GetExtent(box);
    EXPECT_EQ(box.minX, 2.0);
    EXPECT_EQ(box.minY, -1.0);
    EXPECT_EQ(box.maxX, 5.0);
    EXPECT_EQ(box.maxY, 3.0);
    EXPECT_EQ(line.GetStartPoint().x, 5.0);
    EXPECT_EQ(line.GetEndPoint().y, 3.0);

    EXPECT_TRUE(line.IsInsideRect(TBox2D{1.9, -1.1, 5.1, 3.1}));
    EXPECT_FALSE(line.IsInsideRect(TBox2D{2.0, -1.1, 5.1, 3.1}));  // an end on the edge
    EXPECT_FALSE(line.IsInsideRect(TBox2D{0.0, 0.0, 10.0, 10.0}));

    // Start, end, midpoint in this order, strictly closer than 0.5.
    const CLine shortLine(TPosition2D(0.0, 0.0), TPosition2D(0.8, 0.0));
    struct Case {
        TPosition2D point;
        bool matched;
        TPosition2D result;
    };
    // The first candidate in range wins, not the nearest one. Distance is measured straight here,
    // unlike the square grips: (0.4, 0.45) is about 0.6 from the start, so that is passed over and
    // the midpoint at 0.45 matches.
    const Case cases[] = {
        {{0.3, 0.0}, true, {0.0, 0.0}},  // the midpoint (0.4, 0) is nearer
        {{0.9, 0.1}, true, {0.8, 0.0}},
        {{0.4, 0.45}, true, {0.4, 0.0}},
        {{0.4, 0.5}, false, {0.4, 0.5}},
    };
    for (const Case& c : cases) {
        // MatchKeyPoint replaces its argument on success, so each case works on a copy; without a
        // match the point must stay as it was.
        TPosition2D p = c.point;
        EXPECT_EQ(shortLine.MatchKeyPoint(p), c.matched);
        EXPECT_POINT_NEAR(p, c.result.x, c.result.y);
    }
}

// ---------------------------------------------------------------------------
// Drawing

TEST(LineDrawing, NormalKindInksFromStartLeavingOutTheEnd)
{
    platform::ImageCanvas canvas(40, 20);
    // With these origins device x equals drawing x and device y is 10 minus drawing y. The
    // fraction is then cut off: 10 - 4.1 = 5.9 lands on row 5.
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 0, 10);
    CLine line(TPosition2D(2.9, 4.1), TPosition2D(30.2, 4.1));  // device (2, 5) to (30, 5)
    line.SetPenColor(0x0000FF);
    line.Draw(mode);
    std::vector<int> expected;
    for (int x = 2; x < 30; ++x)
        expected.push_back(x);
    EXPECT_EQ(InkedColumns(canvas.Image(), 5), expected);
    // The pen colour 0x0000FF shows up as red, so the stored value has red in its lowest byte, the
    // reverse of the QRgb order.
    EXPECT_EQ(canvas.Image().pixel(2, 5), qRgb(255, 0, 0));
    // Columns 2 to 29 make 28 pixels. Counting the whole image also rules out stray ink on other
    // rows.
    EXPECT_EQ(InkedPixels(canvas.Image()), 28);

    // Backwards the other end is left out.
    platform::ImageCanvas back(40, 20);
    CLine reversed(TPosition2D(30.0, 5.0), TPosition2D(2.0, 5.0));
    reversed.Draw(PixelMode(&back, DrawNormal, 0, 10));
    expected.clear();
    // Drawn from 30 towards 2, the line inks its start at 30 and leaves out column 2, so the
    // expected columns run from 3 to 30.
    for (int x = 3; x <= 30; ++x)
        expected.push_back(x);
    EXPECT_EQ(InkedColumns(back.Image(), 5), expected);
}

// Draw maps both ends itself; it must land on the pixels of ToDevicePoint,
// which grips, paths and every other entity use.
TEST(LineDrawing, EndsLandOnTheEntityDevicePoints)
{
    std::mt19937 rng(3);
    // Whole device pixels: mapped to the drawing and back they land a hair
    // either side, where any other arithmetic truncates differently.
    std::uniform_int_distribution<int> u(-30, 130);
    struct View {
        double scale, originX, originY, offsetX, offsetY;
        int dpi;
    };
    // The views mix fractional scales, shifted origins, large offsets and other resolutions, so
    // that a different order of multiplying and dividing in Draw would show up as a moved pixel.
    const View views[] = {{1.0, 0, 100, 0, 0, 96}, {0.37, 13.3, 71.9, -40.1, 22.7, 96},
                          {3.1, -7.5, 133.3, 501.7, -3.3, 120}, {0.05, 50, 50, 1e4, -1e4, 300}};
    for (const View& v : views) {
        platform::ImageCanvas drawn(100, 100, platform::kWhite, v.dpi);
        platform::ImageCanvas direct(100, 100, platform::kWhite, v.dpi);
        TDrawMode mode;
        mode.Init(&drawn, DrawNormal, v.scale, 1.0, v.originX, v.originY, v.offsetX, v.offsetY);
        // A copy with only the canvas exchanged, so both images use exactly the same mapping.
        TDrawMode directMode = mode;
        directMode.SetCanvas(&direct);
        for (int i = 0; i < 40; ++i) {
            const CLine line(mode.DeviceToDoc(TPosition2D(u(rng), u(rng))),
                             mode.DeviceToDoc(TPosition2D(u(rng), u(rng))));
            line.Draw(mode);
            // The reference line is built by hand in the order the pen needs: the entity's own pen
            // first, then the changes the drawing kind makes to it, and only then the strokes.
            line.ApplyPenBrush(directMode);
            ApplyDrawModePen(directMode);
            const QPoint a = line.ToDevicePoint(directMode, line.start);
            const QPoint b = line.ToDevicePoint(directMode, line.end);
            direct.MoveTo(a.x(), a.y());
            direct.LineTo(b.x(), b.y());
        }
        EXPECT_EQ(drawn.Image(), direct.Image()) << "scale " << v.scale;
    }
}

TEST(LineDrawing, KindsDecideColourAndRasterOperation)
{
    struct Case {
        int kind;
        QRgb firstPixel;
    };
    // The kinds 7 and -1 still draw the line, but in black instead of its own red.
    const Case cases[] = {
        {DrawNormal, qRgb(255, 0, 0)}, {DrawOutline, qRgb(255, 0, 0)}, {DrawDashed, qRgb(255, 0, 0)},
        {7, qRgb(0, 0, 0)},            {-1, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        platform::ImageCanvas canvas(40, 20);
        CLine line(TPosition2D(2.0, 5.0), TPosition2D(30.0, 5.0));
        line.SetPenColor(0x0000FF);
        line.Draw(PixelMode(&canvas, c.kind, 0, 10));
        EXPECT_EQ(canvas.Image().pixel(2, 5), c.firstPixel) << "kind " << c.kind;
        // Whatever a kind does to the raster operation while drawing, the canvas must be back in
        // copy mode afterwards, or the next drawing would be combined with the picture.
        EXPECT_EQ(canvas.GetPen().mode, platform::PenMode::Copy) << "kind " << c.kind;
    }

    // The XOR kinds erase themselves when drawn twice: the class checks.

    // Erasing draws white over the line drawn before.
    platform::ImageCanvas canvas(40, 20);
    const QImage blank = Snapshot(canvas);
    CLine wide(TPosition2D(2.0, 5.0), TPosition2D(30.0, 12.0));
    wide.SetPenWidth(3);
    wide.Draw(PixelMode(&canvas, DrawNormal, 0, 20));
    // A line one pixel wide over this span covers 28 pixels, as in the test above, so a larger
    // count shows that the width of 3 took effect.
    EXPECT_GT(InkedPixels(canvas.Image()), 28);
    wide.Draw(PixelMode(&canvas, DrawErase, 0, 20));
    // Erasing must cover precisely the pixels drawn before, so it needs the same width and the
    // same path; a thinner eraser would leave a rim behind.
    EXPECT_EQ(canvas.Image(), blank);
}

TEST(LineDrawing, WideDashedLineKeepsItsStyleOnlyInTheNormalKind)
{
    // Draws the same dashed line in the given kind, returns the inked columns of its centre row
    // and reports through thickRows how many rows have any ink, which is the visible thickness.
    auto row = [](int kind, int& thickRows) {
        platform::ImageCanvas canvas(60, 20);
        CLine line(TPosition2D(2.0, 10.0), TPosition2D(58.0, 10.0));
        line.SetPenStyle(1);
        line.SetPenWidth(4);
        line.Draw(PixelMode(&canvas, kind, 0, 20));
        // The canvas keeps the plain pen: the styled one was only for this line.
        EXPECT_FALSE(canvas.GetPen().geometric);
        thickRows = 0;
        for (int y = 0; y < 20; ++y)
            thickRows += InkedColumns(canvas.Image(), y).empty() ? 0 : 1;
        return InkedColumns(canvas.Image(), 10);
    };
    int rows = 0;
    const std::vector<int> normal = row(DrawNormal, rows);
    EXPECT_GE(rows, 4);
    EXPECT_FALSE(normal.empty());
    // A solid line from 2 to 58 would fill 56 columns, so fewer means gaps.
    EXPECT_LT(normal.size(), 56u);  // gaps: dashed, not solid
    const std::vector<int> preview = row(DrawDashed, rows);
    EXPECT_EQ(rows, 1);  // width 1
    EXPECT_LT(preview.size(), 56u);
}

TEST(LineDrawing, PathGetsTheTruncatedDevicePoints)
{
    platform::ImageCanvas canvas(40, 20);
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 0, 10);
    platform::Path path;
    CLine(TPosition2D(2.9, 4.1), TPosition2D(30.2, -3.7)).AddToPath(mode, path);
    ASSERT_EQ(path.PointCount(), 2);
    // The fractions are cut off, not rounded: 10 - 4.1 = 5.9 becomes 5, and 10 + 3.7 = 13.7
    // becomes 13.
    EXPECT_EQ(path.Points()[0], QPointF(2, 5));
    EXPECT_EQ(path.Points()[1], QPointF(30, 13));
    // The type value can carry flags next to the kind of point, so it is masked before the
    // comparison.
    EXPECT_EQ(path.Types()[0] & platform::PathPointType::TypeMask, platform::PathPointType::Start);
    EXPECT_EQ(path.Types()[1] & platform::PathPointType::TypeMask, platform::PathPointType::Line);
}

TEST(LineDrawing, GripsAtBothEnds)
{
    platform::ImageCanvas canvas(40, 20);
    CLine(TPosition2D(5.0, 5.0), TPosition2D(30.0, 2.0)).DrawGrips(PixelMode(&canvas, DrawNormal, 0, 20));
    EXPECT_EQ(canvas.Image().pixel(5, 15), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.Image().pixel(30, 18), qRgb(0, 255, 0));
    // The midpoint (17.5, 3.5) falls on this pixel. It stays white because the middle gets no grip
    // and DrawGrips does not draw the line itself.
    EXPECT_EQ(canvas.Image().pixel(17, 16), qRgb(255, 255, 255));
}

// The guide ray must reach across the visible area wherever the view is.
TEST(LineDrawing, GuideRayCrossesTheVisibleAreaInItsDirection)
{
    constexpr int kWidth = 200, kHeight = 100;
    struct Case {
        const char* what;
        double offsetX, offsetY, scale;  // offsets in document pixels
        TPosition2D start, end;          // drawing millimetres
        int row;                         // device row of the ray
        int startColumn;
        bool rightwards;
    };
    // With 1 mm = 1 document pixel: X = (x - offsetX) / scale, Y = 100 - (y - offsetY) / scale.
    const Case cases[] = {
        {"unpanned", 0, 0, 1, {10.0, 50.0}, {20.0, 50.0}, 50, 10, true},
        {"panned to negative x", -5000, 0, 1, {-4990.0, 50.0}, {-4980.0, 50.0}, 50, 10, true},
        {"panned, pointing left", -5000, 0, 1, {-4810.0, 50.0}, {-4820.0, 50.0}, 50, 190, false},
        {"panned far right, pointing left", 90000, 3000, 1, {90150.0, 3040.0}, {90000.0, 3040.0}, 60, 150, false},
        {"zoomed out and panned", -20000, 0, 4, {-19960.0, 200.0}, {-19000.0, 200.0}, 50, 10, true},
        {"start left of the view", -5000, 0, 1, {-5600.0, 50.0}, {-5590.0, 50.0}, 50, -600, true},
    };
    for (const Case& c : cases) {
        platform::ImageCanvas canvas(kWidth, kHeight);
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, c.scale, 1.0, 0, kHeight, c.offsetX, c.offsetY);
        // Setting millimetres per inch to the canvas resolution makes one millimetre one document
        // pixel, which the table relies on.
        mode.mmPerInch = canvas.LogPixelsX();
        const QImage before = Snapshot(canvas);
        const CLine line(c.start, c.end);

        line.DrawGuideRay(mode);
        // Columns touched near the ray's row (its far end may round to the
        // next row), without gaps, and nothing anywhere else.
        std::vector<int> inked;
        int nearRow = 0;
        for (int x = 0; x < kWidth; ++x) {
            bool touched = false;
            for (int y = c.row - 1; y <= c.row + 1; ++y) {
                if (canvas.Image().pixel(x, y) != qRgb(255, 255, 255)) {
                    touched = true;
                    ++nearRow;
                }
            }
            if (touched)
                inked.push_back(x);
        }
        // Must stop the test here: front() and back() further down are undefined on an empty
        // vector.
        ASSERT_FALSE(inked.empty()) << c.what;
        // All ink in the image must be the ink counted in the three rows around the ray, so
        // nothing was drawn elsewhere.
        EXPECT_EQ(InkedPixels(canvas.Image()), nearRow) << c.what;
        // First to last column has as many columns as were found inked, which means there is no
        // gap.
        EXPECT_EQ(inked.back() - inked.front() + 1, int(inked.size())) << c.what;
        // It starts at the line's start and reaches the edge it points to.
        if (c.rightwards) {
            // A start left of the view is clipped, so the ink begins at column 0 instead of -600.
            EXPECT_EQ(inked.front(), std::max(c.startColumn, 0)) << c.what;
            EXPECT_GE(inked.back(), kWidth - 2) << c.what;
        } else {
            EXPECT_LE(inked.front(), 1) << c.what;
            EXPECT_EQ(inked.back(), c.startColumn) << c.what;
        }

        // Drawing the same ray a second time has to restore every pixel, since that is how a guide
        // is taken off the screen again.
        line.DrawGuideRay(mode);
        EXPECT_EQ(canvas.Image(), before) << c.what;
    }

    // A slanted ray leaves through the top edge.
    platform::ImageCanvas canvas(kWidth, kHeight);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, kHeight, -3000, 0);
    mode.mmPerInch = canvas.LogPixelsX();
    // The start maps to column 10, row 90, and the ray climbs at 45 degrees, so it reaches row 0
    // near column 100, well before the right edge at 200.
    CLine(TPosition2D(-2990.0, 10.0), TPosition2D(-2980.0, 20.0)).DrawGuideRay(mode);
    EXPECT_FALSE(InkedColumns(canvas.Image(), 0).empty());
    EXPECT_FALSE(InkedColumns(canvas.Image(), 1).empty());
}

}  // namespace
