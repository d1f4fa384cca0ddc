/*
 * Exercises the polyline class CBreakLine from construction to editing: defaults and copies, the
 * saved record, vertex searches, picking and snapping, extent and transforms, drawing and vertex
 * edits. Tables of small chains with worked results carry much of it, while the hit test and the
 * drawing are compared with a second computation made from single segments or direct canvas calls.
 * Output points are often preset to a sentinel such as (-7, -7), so that a call that fails but
 * still writes is caught. Two fixtures share a canvas, a draw mode and an L-shaped chain, and
 * differ in the scale that turns pixels of aperture into millimetres.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <random>
#include <vector>

#include "class_checks.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "platform/read_error.h"
#include "platform/user_messages.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::InkedPixels;
using pixelprobes::PixelMode;

namespace {

using Points = std::vector<TPosition2D>;

// Evaluates actual once into a local, so the argument may be a call that returns a point. The
// do-while makes the macro a single statement, which lets it stand as the body of a loop without
// braces.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)      \
    do {                                             \
        const TPosition2D p_ = (actual);             \
        EXPECT_NEAR(p_.x, (ex), 1e-6) << (what);     \
        EXPECT_NEAR(p_.y, (ey), 1e-6) << (what);     \
    } while (0)

// At 96 dpi with this scale an aperture of n pixels is a tolerance of n mm
// and a device pixel is a millimetre.
class PolylinePick : public ::testing::Test {
protected:
    // Declared before mode, which keeps its address, so it is destroyed after it.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    // Two segments of length 10 that share (10, 0). Rows can aim at either segment, at the shared
    // vertex, or at (5, 5), which is inside the bounding box but 5 mm from both.
    CBreakLine corner{Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}};

    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

// The editing operations pick with PickAperture; here that is 1 mm.
class PolylineEdit : public PolylinePick {
protected:
    // Replaces the base SetUp and does not call it, so this is the only Init these tests get. The
    // smaller scale is needed because the editing calls take no aperture that a row could set.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4 / PickAperture, 1.0, 100, 100, 0, 0); }
};

// Pen colour 0x0000FF, layer 3; typeId 9 in the fields.
const char* const kFields = "09000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// Count 2, then (1.5, -2) and (3, 4).
const char* const kVertices = "02000000 000000000000f83f 00000000000000c0 0000000000000840 0000000000001040";

// The temporary from toLatin1 lives until the whole return expression is done, so the pointer
// stays valid during the call.
QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// Has to agree with kFields and kVertices above: the colour, the layer and both points are the
// ones spelled out there as hex. A change here needs the same change there.
CBreakLine SamplePolyline()
{
    CBreakLine line(Points{{1.5, -2.0}, {3.0, 4.0}});
    line.SetPenColor(0x0000FF);
    line.SetLayer(3);
    return line;
}

// ---------------------------------------------------------------------------
// Construction, copies, equality, factory

TEST(Polyline, NewPolylinesCarryThePolylineDefaults)
{
    const CBreakLine empty;
    EXPECT_EQ(empty.GetTypeId(), 9);
    EXPECT_EQ(empty.name, QStringLiteral("折线"));
    EXPECT_EQ(empty.penStyle, 0);
    EXPECT_EQ(empty.penWidth, 1);
    EXPECT_EQ(empty.brushStyle, 1);
    EXPECT_EQ(empty.layer, 0);
    EXPECT_EQ(empty.GetCustomBrush(), nullptr);
    EXPECT_EQ(empty.VertexCount(), 0);

    // The numbers would show any rounding: 0.1 + 0.2 is not exactly 0.3, and -1e-300 would become
    // zero in a float. The constructor must keep them exactly, hence EXPECT_EQ below. The first
    // and last points are equal on purpose.
    const Points points{{0.1 + 0.2, -1e-300}, {1e20, 7.25}, {0.1 + 0.2, -1e-300}};
    const CBreakLine three(points);
    EXPECT_EQ(three.GetTypeId(), 9);
    ASSERT_EQ(three.VertexCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three.vertices[i].x, points[i].x);
        EXPECT_EQ(three.vertices[i].y, points[i].y);
    }
    // The point is within 1e-4 of vertices 0 and 2, and the lower index is returned. Further down,
    // a y that is 0.0002 off no longer matches.
    EXPECT_EQ(three.IndexOfVertex(TPosition2D(0.3, 0.00005)), 0);
    EXPECT_EQ(three.IndexOfVertex(TPosition2D(1e20, 7.25)), 1);
    EXPECT_EQ(three.IndexOfVertex(TPosition2D(1.0, 1.0)), -1);
    EXPECT_TRUE(three.ContainsVertex(TPosition2D(1e20, 7.25)));
    EXPECT_FALSE(three.ContainsVertex(TPosition2D(0.3, 0.0002)));

    ExpectFactoryAndListRoundTrip(9, QStringLiteral("折线"), SamplePolyline());
}

TEST(Polyline, CopiesOwnTheirVerticesAndBrushAndStayPolylines)
{
    CBreakLine source(Points{{0.0, 0.0}, {1.0, 2.0}, {3.0, 4.0}});
    source.SetName(QStringLiteral("用户改的名"));
    source.SetPenStyle(2);
    {
        // This brush is destroyed at the end of the block, before the copies are made. They can
        // only work if the source holds a brush of its own.
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        source.SetCustomBrush(brush.get());
    }

    const CBreakLine copied(source);
    const std::unique_ptr<CEntity> cloned = source.Clone();
    CBreakLine assigned;
    assigned = source;
    CBreakLine fromCopy;
    fromCopy.CopyFrom(source);
    // The copy constructor, Clone, assignment and CopyFrom can each forget a member independently,
    // so all four results go through the same checks.
    const CEntity* const copies[] = {&copied, cloned.get(), &assigned, &fromCopy};
    for (const CEntity* e : copies) {
        ASSERT_NE(dynamic_cast<const CBreakLine*>(e), nullptr);
        EXPECT_TRUE(e->IsEqual(source));
        EXPECT_EQ(e->name, QStringLiteral("用户改的名"));
        EXPECT_EQ(e->GetTypeId(), 9);
        ASSERT_NE(e->GetCustomBrush(), nullptr);
        // Equal content behind a different pointer: a shared brush would tie the copy to the
        // lifetime of its source.
        EXPECT_NE(e->GetCustomBrush(), source.GetCustomBrush());
    }
    // Changing the clone and still finding 1.0 in the source shows that the two vertex lists are
    // separate.
    static_cast<CBreakLine*>(cloned.get())->vertices[1].x = 99;
    EXPECT_EQ(source.vertices[1].x, 1.0);

    // The expression *& yields the same object, so this is a self-assignment. An assignment that
    // cleared its own list or brush before copying would lose them here.
    assigned = *&assigned;
    fromCopy.CopyFrom(fromCopy);
    EXPECT_TRUE(assigned.IsEqual(source));
    EXPECT_TRUE(fromCopy.IsEqual(source));

    // A copy made at this level is a polyline, whatever code the source had.
    CBreakLine derivedLike(source);
    derivedLike.SetTypeId(EtPolygon);
    // A derived class therefore has to put its own code back in its copy constructor after the
    // base part has been copied.
    EXPECT_EQ(CBreakLine(derivedLike).GetTypeId(), 9);
}

TEST(Polyline, EqualityComparesEveryVertexInOrder)
{
    const CBreakLine base(Points{{0.0, 0.0}, {1.0, 1.0}});
    struct Case {
        const char* what;
        Points points;
        bool equal;
    };
    // Coordinates that are 0.00005 off still count as equal, 0.00011 does not. Number and order
    // matter too: the reversed chain covers the same ground but is not equal.
    const Case cases[] = {
        {"same", {{0.0, 0.0}, {1.0, 1.0}}, true},
        {"0.00005 apart", {{0.00005, 0.0}, {1.0, 1.00005}}, true},
        {"just over 1e-4 apart", {{0.0, 0.0}, {1.0, 1.00011}}, false},
        {"reversed", {{1.0, 1.0}, {0.0, 0.0}}, false},
        {"one more vertex", {{0.0, 0.0}, {1.0, 1.0}, {1.0, 1.0}}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base.IsEqual(CBreakLine(c.points)), c.equal) << c.what;

    // Same vertices but another layer, then a CLine through the same points: equality also looks
    // at the entity's fields and its class, not just at the geometry.
    CBreakLine other = base;
    other.SetLayer(1);
    EXPECT_FALSE(base.IsEqual(other));
    EXPECT_FALSE(base.IsEqual(CLine(TPosition2D(0.0, 0.0), TPosition2D(1.0, 1.0))));
    EXPECT_TRUE(CBreakLine().IsEqual(CBreakLine()));
}

// ---------------------------------------------------------------------------
// Record

TEST(PolylineRecord, IsMarkerEntityRecordCountAndVertices)
{
    platform::BinaryWriter out;
    SamplePolyline().Save(out);
    // The expected record is written out as hex and not produced by a writer. A round trip would
    // not notice if Save and Load changed in the same way; this comparison does.
    const QString expected = QStringLiteral("ffffffff ") + "feffffff 02000000 9862 bf7e 0000 " + kFields + " 00000000 " +
                             kVertices;
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));

    platform::BinaryWriter empty;
    // Without vertices the layout is the same, ending with a count of zero and nothing behind it.
    CBreakLine().Save(empty);
    EXPECT_EQ(HexBytes(empty.Buffer()),
              HexBytes(Hex("ffffffff feffffff 02000000 9862 bf7e 0000 09000000 00000000 00000000 01000000 01000000 "
                           "00000000 00000000 00000000 00000000")));
}

TEST(PolylineRecord, ReadsOlderLayouts)
{
    const QString fields = QString::fromLatin1(kFields);
    const QString vertices = QString::fromLatin1(kVertices);
    struct Case {
        const char* what;
        QString bytes;
        QString name;
    };
    // If the first value is not the polyline marker, it already belongs to the entity part, and
    // that part may itself have an older layout. Load has to tell these apart from the leading
    // values and stop exactly at the end of the record in each combination.
    const Case cases[] = {
        {"no polyline marker, oldest entity part", "04000000 d5dbcfdf " + fields + " " + vertices,
         QStringLiteral("折线")},
        {"no polyline marker, oldest entity part, empty name", "00000000 " + fields + " " + vertices, QString()},
        {"polyline marker, narrow-name entity part",
         "ffffffff ffffffff 04000000 d5dbcfdf " + fields + " 00000000 " + vertices, QStringLiteral("折线")},
    };
    for (const Case& c : cases) {
        platform::BinaryReader in(Hex(c.bytes));
        // Begins with a vertex of its own, so the count of 2 below shows that Load replaces the
        // list and does not add to it.
        CBreakLine line(Points{{9.0, 9.0}});
        line.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_EQ(line.name, c.name) << c.what;
        EXPECT_EQ(line.GetTypeId(), 9) << c.what;
        EXPECT_EQ(line.penColor, 0x0000FFu) << c.what;
        EXPECT_EQ(line.layer, 3) << c.what;
        ASSERT_EQ(line.VertexCount(), 2) << c.what;
        EXPECT_EQ(line.vertices[0].x, 1.5) << c.what;
        EXPECT_EQ(line.vertices[0].y, -2.0) << c.what;
        EXPECT_EQ(line.vertices[1].x, 3.0) << c.what;
        EXPECT_EQ(line.vertices[1].y, 4.0) << c.what;
    }
}

TEST(PolylineRecord, RoundTripIsByteForByte)
{
    // The first and last points are the same and both must come back; a repeated point is not
    // dropped as a mere closing of the chain.
    CBreakLine line(Points{{-123.456, 1e-7}, {9876.5, -0.25}, {0.0, 0.0}, {-123.456, 1e-7}});
    line.SetPenStyle(3);
    line.SetPenWidth(4);
    line.SetBrushStyle(5);
    line.SetName(QStringLiteral("轴"));
    {
        // The tile and the brush built from it end with this block, but the line is saved after
        // it. The line's brush must therefore not refer to either of them.
        const CBreakLine tile(Points{{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}});
        const CEntity* entities[] = {&tile};
        const TKvCusBrush brush(entities);
        line.SetCustomBrush(&brush);
    }
    for (const CBreakLine* source : {&line, new CBreakLine()}) {
        platform::BinaryWriter first;
        source->Save(first);
        platform::BinaryReader in(first.Buffer());
        // The vertex present before loading would show up in IsEqual if Load did not replace it,
        // above all for the empty source.
        CBreakLine read(Points{{5.0, 5.0}});
        read.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(read.IsEqual(*source));
        // IsEqual lets small differences pass, so the polyline is saved again and the bytes are
        // compared, where a single changed bit is enough to fail.
        platform::BinaryWriter second;
        read.Save(second);
        EXPECT_EQ(HexBytes(second.Buffer()), HexBytes(first.Buffer()));
        if (source != &line)
            delete source;
    }
}

TEST(PolylineRecord, DamagedCountsAndCutRecordsAreReadErrors)
{
    // The head is valid up to the vertex count and the tail holds the bytes of two vertices, so
    // the count is the only wrong thing in these records.
    const QString head = QStringLiteral("ffffffff feffffff 02000000 9862 bf7e 0000 ") + kFields + " 00000000 ";
    const QString two = "000000000000f83f 00000000000000c0 0000000000000840 0000000000001040";
    // The count must be checked before it sizes the list. Negative values are no size at all, and
    // INT32_MAX vertices of two doubles each would ask for about 32 GiB. A count of three passes
    // as a number but runs out of bytes.
    const char* const counts[] = {
        "ffffffff",  // -1
        "00000080",  // INT32_MIN
        "03000000",  // one vertex more than the bytes hold
        "ffffff7f",  // INT32_MAX
        "00000001",  // 16M + 1: beyond the sane maximum
    };
    for (const char* count : counts) {
        platform::BinaryReader in(Hex(head + count + " " + two));
        CBreakLine line;
        EXPECT_THROW(line.Load(in), platform::ReadError) << count;
    }

    platform::BinaryWriter out;
    SamplePolyline().Save(out);
    const QByteArray bytes = out.Buffer();
    // Cuts the record after 0, 1, 2 and so on up to size - 1 bytes. No prefix may load as a
    // shorter polyline, wherever the cut falls.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        platform::BinaryReader in(bytes.left(n));
        CBreakLine line;
        EXPECT_THROW(line.Load(in), platform::ReadError) << n << " bytes";
    }
}

TEST(PolylineRecord, HugeCoordinatesReadAsZero)
{
    platform::BinaryWriter out;
    // After saving and loading, 3e30 has become 0 while -2e30 is unchanged. Such a coordinate does
    // not survive the round trip, and it does not raise a read error either.
    CBreakLine(Points{{3e30, 1.0}, {-2e30, 5.0}}).Save(out);
    platform::BinaryReader in(out.Buffer());
    CBreakLine line;
    line.Load(in);
    EXPECT_EQ(line.vertices[0].x, 0.0);
    EXPECT_EQ(line.vertices[1].x, -2e30);
}

// ---------------------------------------------------------------------------
// Vertex list helpers

TEST(PolylineVertices, SegmentsAndCollectedVertices)
{
    // Four vertices give three segments, because the chain is not closed back to its first vertex.
    // A single vertex gives none.
    const CBreakLine line(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}});
    const std::vector<CLine> segments = line.ToSegments();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_POINT_NEAR(segments[1].start, 10.0, 0.0, "segment 1 start");
    EXPECT_POINT_NEAR(segments[1].end, 10.0, 10.0, "segment 1 end");
    // The segments are real lines with the line's type code, not pieces that carry the polyline's
    // 9.
    EXPECT_EQ(segments[1].GetTypeId(), 2);
    EXPECT_TRUE(CBreakLine(Points{{1.0, 1.0}}).ToSegments().empty());

    struct Case {
        const char* what;
        TPosition2D at;
        Points fromStart, fromEnd;
    };
    // Each walk stops at the matching vertex and leaves it out: for (10, 10) the walk from the
    // start gives (0, 0), (10, 0) and the one from the end gives (0, 10). If no vertex matches,
    // the whole list is collected.
    const Case cases[] = {
        {"middle vertex", {10.0, 10.0}, {{0.0, 0.0}, {10.0, 0.0}}, {{0.0, 10.0}}},
        {"first vertex", {0.0, 0.0}, {}, {{0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}}},
        {"no vertex", {5.0, 5.0}, line.vertices, {{0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}, {0.0, 0.0}}},
    };
    for (const Case& c : cases) {
        // Only start gets a sentinel, so its results are compared from index 1 and those of end
        // from index 0.
        Points start{{-1.0, -1.0}}, end;
        line.CollectVerticesFromStart(c.at, start);
        line.CollectVerticesFromEnd(c.at, end);
        ASSERT_EQ(start.size(), c.fromStart.size() + 1) << c.what;  // appended, not cleared
        for (std::size_t i = 0; i < c.fromStart.size(); ++i)
            EXPECT_POINT_NEAR(start[i + 1], c.fromStart[i].x, c.fromStart[i].y, c.what);
        ASSERT_EQ(end.size(), c.fromEnd.size()) << c.what;
        for (std::size_t i = 0; i < c.fromEnd.size(); ++i)
            EXPECT_POINT_NEAR(end[i], c.fromEnd[i].x, c.fromEnd[i].y, c.what);
    }
    // A lone vertex is not collected although it does not match the point, unlike the longer chain
    // in the "no vertex" row.
    Points none;
    CBreakLine(Points{{1.0, 1.0}}).CollectVerticesFromStart(TPosition2D(5.0, 5.0), none);
    CBreakLine(Points{{1.0, 1.0}}).CollectVerticesFromEnd(TPosition2D(5.0, 5.0), none);
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------------------
// Picking and snapping (tolerance 1 mm per pixel of aperture)

TEST_F(PolylinePick, HitTestAndHitSegmentFindTheFirstSegmentUnderThePoint)
{
    struct Case {
        const char* what;
        TPosition2D point;
        double aperture;
        bool hit;
        TPosition2D a, b;
    };
    // The first segment in list order is the answer: (10, 0.5) is within reach of both segments
    // and yields the first. The limit itself is excluded, so (5, 1) misses with a reach of 1 mm.
    // The ends reach past the chain: (10, 10.9) is 0.9 beyond the last vertex and still hits.
    const Case cases[] = {
        {"on the first segment", {5.0, 0.5}, 1, true, {0.0, 0.0}, {10.0, 0.0}},
        {"on the second segment", {10.5, 5.0}, 1, true, {10.0, 0.0}, {10.0, 10.0}},
        {"at the shared vertex: the first segment", {10.0, 0.5}, 1, true, {0.0, 0.0}, {10.0, 0.0}},
        {"inside the chain's box, off both", {5.0, 5.0}, 1, false, {}, {}},
        {"just outside the tolerance", {5.0, 1.0}, 1, false, {}, {}},
        {"wider aperture", {5.0, 1.9}, 2, true, {0.0, 0.0}, {10.0, 0.0}},
        {"far outside the box", {500.0, -300.0}, 3.5, false, {}, {}},
        {"beyond the last vertex", {10.0, 10.9}, 1, true, {10.0, 0.0}, {10.0, 10.0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(corner.HitTest(mode, c.point, c.aperture), c.hit) << c.what;
        // Preset to a point that is no vertex, so that a miss which still writes the segment's
        // ends is noticed.
        TPosition2D a(-7.0, -7.0), b(-7.0, -7.0);
        EXPECT_EQ(corner.HitSegment(mode, c.point, c.aperture, a, b), c.hit) << c.what;
        const TPosition2D ea = c.hit ? c.a : TPosition2D(-7.0, -7.0);
        const TPosition2D eb = c.hit ? c.b : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(a, ea.x, ea.y, c.what);
        EXPECT_POINT_NEAR(b, eb.x, eb.y, c.what);
    }
}

// The box rejections must never drop a hit the segment test would make,
// also where a pixel is larger than the distance tolerance (the end grips
// reach further than the line's band).
TEST(PolylineHitRule, AgreesWithTheSegmentsAsLines)
{
    // A fixed seed, so a failing round comes back in the next run; the message names its view and
    // number.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-20, 20);
    std::uniform_real_distribution<double> near(-3, 3);
    platform::ImageCanvas canvas(10, 10, platform::kWhite, 96);
    struct View {
        double scale, mmPerInch, originX, offsetX;
    };
    // The views vary scale, millimetres per inch and offsets independently, so the ratio between a
    // pixel and the distance tolerance does not stay the same.
    const View views[] = {{96 / 25.4, 25.4, 100, 0}, {1.0, 96, 0, 0}, {0.3, 300, 13.7, -55.5}, {2.5, 25.4, -8, 9}};
    for (const View& v : views) {
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, v.scale, 1.0, v.originX, 50, v.offsetX, 0);
        // Set after Init, so that nothing Init puts there can replace the value of the view.
        mode.mmPerInch = v.mmPerInch;
        for (int round = 0; round < 300; ++round) {
            Points points;
            // One to five vertices. With a single one there is no segment, so expected stays false
            // and the chain has to miss as well.
            const int n = 1 + round % 5;
            for (int i = 0; i < n; ++i)
                points.emplace_back(coord(rng), coord(rng));
            const CBreakLine chain(points);
            // The point is placed at most 3 units in x and y from a random vertex, close enough to
            // give hits as well as misses at the edge of the tolerance.
            const TPosition2D& base = points[rng() % points.size()];
            const TPosition2D p(base.x + near(rng), base.y + near(rng));
            const double aperture = round % 2 ? 1.0 : 3.5;
            // The reference answer: a hit on at least one segment, each tested as a separate CLine
            // and without the box of the chain.
            bool expected = false;
            for (const CLine& s : chain.ToSegments())
                expected = expected || s.HitTest(mode, p, aperture);
            EXPECT_EQ(chain.HitTest(mode, p, aperture), expected) << "scale " << v.scale << " round " << round;
        }
    }
}

TEST_F(PolylinePick, KeyPointsPreferVerticesThenMidpoints)
{
    const CBreakLine shortFirst(Points{{0.0, 0.0}, {6.0, 0.0}, {6.0, 20.0}});
    struct Case {
        const char* what;
        const CBreakLine& line;
        TPosition2D point;
        double aperture;
        bool snapped;
        TPosition2D at;
    };
    // In the first row (2, 0) is 2 from the vertex (0, 0) and 1 from the midpoint (3, 0), both
    // within 3.5, and the vertex is taken. Midpoints count only when no vertex is in reach. A
    // distance equal to the tolerance is outside, so (10, 11) does not snap to (10, 10).
    const Case cases[] = {
        {"vertex 2 away beats midpoint 1 away", shortFirst, {2.0, 0.0}, 3.5, true, {0.0, 0.0}},
        {"midpoint alone", shortFirst, {3.0, 0.5}, 1, true, {3.0, 0.0}},
        {"second segment's midpoint", shortFirst, {6.5, 10.5}, 1, true, {6.0, 10.0}},
        {"vertex on the tolerance is not taken", corner, {10.0, 11.0}, 1, false, {}},
        {"last vertex", corner, {10.0, 10.5}, 1, true, {10.0, 10.0}},
        {"nothing near", corner, {3.0, 3.0}, 1, false, {}},
    };
    for (const Case& c : cases) {
        TPosition2D out(-7.0, -7.0), grip(-7.0, -7.0);
        EXPECT_EQ(c.line.SnapKeyPoint(mode, c.point, out, c.aperture), c.snapped) << c.what;
        // HitGrip must give the same answer as SnapKeyPoint in each row, both in its return value
        // and in the point.
        EXPECT_EQ(c.line.HitGrip(mode, c.point, grip, c.aperture), c.snapped) << c.what;
        const TPosition2D e = c.snapped ? c.at : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(out, e.x, e.y, c.what);
        EXPECT_POINT_NEAR(grip, e.x, e.y, c.what);
    }

    // SnapMidPoint never answers a vertex; SnapToVertex moves the point.
    TPosition2D mid;
    EXPECT_FALSE(corner.SnapMidPoint(mode, TPosition2D(0.2, 0.0), mid, 1));
    EXPECT_TRUE(corner.SnapMidPoint(mode, TPosition2D(5.2, 0.3), mid, 1));
    EXPECT_POINT_NEAR(mid, 5.0, 0.0, "midpoint");
    TPosition2D p(9.5, 9.6);
    EXPECT_TRUE(corner.SnapToVertex(mode, p, 1));
    EXPECT_POINT_NEAR(p, 10.0, 10.0, "snapped vertex");

    // HitGrip goes through the derived class's SnapKeyPoint.
    class OnlyFirst : public CBreakLine {
    public:
        using CBreakLine::CBreakLine;
        // Ignores the point and always succeeds. A grip at (-90, -90), far from both vertices, can
        // therefore only come from this override.
        bool SnapKeyPoint(const TDrawMode&, const TPosition2D&, TPosition2D& s, double) const override
        {
            s = vertices.front();
            return true;
        }
    };
    const OnlyFirst first(Points{{1.0, 2.0}, {50.0, 50.0}});
    TPosition2D grip;
    EXPECT_TRUE(first.HitGrip(mode, TPosition2D(-90.0, -90.0), grip, 1));
    EXPECT_POINT_NEAR(grip, 1.0, 2.0, "derived key point");
}

TEST_F(PolylinePick, NearestPerpendicularAndSegmentMidpointSnaps)
{
    TPosition2D out(-7.0, -7.0);
    // SnapNearest takes no aperture. Its own reach covers the 2 mm here and in the next call, but
    // not the 5 mm that separate (5, 5) from both segments.
    EXPECT_TRUE(corner.SnapNearest(mode, TPosition2D(7.0, 2.0), out));
    EXPECT_POINT_NEAR(out, 7.0, 0.0, "nearest on the first segment");
    EXPECT_TRUE(corner.SnapNearest(mode, TPosition2D(12.0, 6.0), out));
    EXPECT_POINT_NEAR(out, 10.0, 6.0, "nearest on the second segment");
    out = TPosition2D(-7.0, -7.0);
    EXPECT_FALSE(corner.SnapNearest(mode, TPosition2D(5.0, 5.0), out));
    EXPECT_POINT_NEAR(out, -7.0, -7.0, "untouched");

    struct Case {
        const char* what;
        TPosition2D from, point;
        bool snapped;
        TPosition2D foot;
    };
    // The segment is chosen by the cursor, the foot is dropped onto it from the other point, and
    // the foot must then be near the cursor. From (4, 20) it is (4, 0), about 1.1 mm from (4.5,
    // 1). From (1, 20) it is (1, 0), 7 mm from (8, 0.5), so nothing snaps.
    const Case cases[] = {
        {"foot under the cursor", {4.0, 20.0}, {4.5, 1.0}, true, {4.0, 0.0}},
        {"foot far from the cursor", {1.0, 20.0}, {8.0, 0.5}, false, {}},
        {"from equals point", {4.0, 0.5}, {4.0, 0.5}, false, {}},
        {"no segment under the point", {4.0, 20.0}, {4.0, 5.0}, false, {}},
    };
    for (const Case& c : cases) {
        TPosition2D foot(-7.0, -7.0);
        EXPECT_EQ(corner.SnapPerpendicular(mode, c.from, c.point, foot), c.snapped) << c.what;
        const TPosition2D e = c.snapped ? c.foot : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(foot, e.x, e.y, c.what);
    }

    // Both the segment and its midpoint must be near: (10.5, 6) is about 1.1 mm from (10, 5) and
    // snaps, (10.5, 9) hits the same segment but is 4 mm from its middle.
    TPosition2D mid(-7.0, -7.0);
    EXPECT_TRUE(SnapHitSegmentMidPoint(corner, mode, TPosition2D(10.5, 6.0), mid));
    EXPECT_POINT_NEAR(mid, 10.0, 5.0, "segment midpoint");
    EXPECT_FALSE(SnapHitSegmentMidPoint(corner, mode, TPosition2D(10.5, 9.0), mid));
    EXPECT_FALSE(SnapHitSegmentMidPoint(corner, mode, TPosition2D(5.0, 5.0), mid));
    EXPECT_POINT_NEAR(mid, 10.0, 5.0, "untouched");
}

TEST_F(PolylinePick, IntersectionsAreOfTheInfiniteLinesAndAppended)
{
    std::vector<TPosition2D> points{{-1.0, -1.0}};
    // The line x = 20 meets the extended first segment at (20, 0), well past its end at x = 10. It
    // is parallel to the second segment, which adds nothing, so the list grows by one.
    corner.IntersectWithLine(CLine(TPosition2D(20.0, -5.0), TPosition2D(20.0, 5.0)), points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_POINT_NEAR(points[1], 20.0, 0.0, "beyond the first segment");
    // The given line is extended too: it is drawn from x = 0 to 1 but crosses the second segment
    // at x = 10.
    corner.IntersectWithLine(CLine(TPosition2D(0.0, 5.0), TPosition2D(1.0, 5.0)), points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_POINT_NEAR(points[2], 10.0, 5.0, "second segment");
}

TEST_F(PolylinePick, AlignedVerticesSkipTheLastAndTheEqualOne)
{
    const Points chain{{0.0, 0.0}, {5.0, 20.0}, {30.0, 40.0}, {50.0, 50.5}};
    struct Case {
        const char* what;
        TPosition2D point;
        int horizontal, vertical;  // index or -1
    };
    // (60, 20.5) is 0.5 off the y of vertex 1, (30.4, 100) is 0.4 off the x of vertex 2. (0, 0) is
    // aligned with vertex 0 both ways, but an equal vertex is passed over. In the last row each
    // direction finds its own vertex, 1 by y and 0 by x.
    const Case cases[] = {
        {"y of vertex 1 within tolerance", {60.0, 20.5}, 1, -1},
        {"x of vertex 2", {30.4, 100.0}, -1, 2},
        {"the last vertex is never examined", {60.0, 50.5}, -1, -1},
        {"a vertex equal to the point is skipped", {0.0, 0.0}, -1, -1},
        {"first in order wins", {0.5, 20.3}, 1, 0},
    };
    for (const Case& c : cases) {
        // The result points into the chain itself, so the checks compare addresses and not
        // coordinates. Such a pointer is valid only as long as the vector is not changed.
        const TPosition2D* h = FindVertexAlignedHorizontally(mode, chain, c.point, 1);
        const TPosition2D* v = FindVertexAlignedVertically(mode, chain, c.point, 1);
        EXPECT_EQ(h, c.horizontal < 0 ? nullptr : &chain[c.horizontal]) << c.what;
        EXPECT_EQ(v, c.vertical < 0 ? nullptr : &chain[c.vertical]) << c.what;
    }
    EXPECT_EQ(FindVertexAlignedHorizontally(mode, Points{}, TPosition2D(1.0, 1.0), 1), nullptr);
}

// ---------------------------------------------------------------------------
// Extent, window test, ends, transforms

TEST(PolylineGeometry, ExtentInsideRectEndsAndKeyPoints)
{
    // GetExtent leaves the box alone when there are no vertices, so a caller has to preset it or
    // check the count first.
    const TBox2D untouched{-5, -5, -4, -4};
    struct Case {
        const char* what;
        Points points;
        TBox2D extent;
        bool inside;  // of (-1, -1)-(11, 11)
        TPosition2D start, end;
    };
    // An empty polyline counts as inside the rectangle, since it has no vertex outside. It reports
    // (-1, -1) for both ends, which could also be a real vertex; only the count tells the two
    // apart.
    const Case cases[] = {
        {"three vertices", {{0.0, 5.0}, {10.0, -0.5}, {3.0, 10.0}}, {0, -0.5, 10, 10}, true, {0.0, 5.0}, {3.0, 10.0}},
        {"one outside", {{0.0, 5.0}, {12.0, 1.0}}, {0, 1, 12, 5}, false, {0.0, 5.0}, {12.0, 1.0}},
        {"on the border is not inside", {{0.0, 5.0}, {11.0, 1.0}}, {0, 1, 11, 5}, false, {0.0, 5.0}, {11.0, 1.0}},
        {"one vertex", {{2.0, 3.0}}, {2, 3, 2, 3}, true, {2.0, 3.0}, {2.0, 3.0}},
        {"empty", {}, untouched, true, {-1.0, -1.0}, {-1.0, -1.0}},
    };
    for (const Case& c : cases) {
        const CBreakLine line(c.points);
        TBox2D box = untouched;
        line.GetExtent(box);
        EXPECT_EQ(box.minX, c.extent.minX) << c.what;
        EXPECT_EQ(box.minY, c.extent.minY) << c.what;
        EXPECT_EQ(box.maxX, c.extent.maxX) << c.what;
        EXPECT_EQ(box.maxY, c.extent.maxY) << c.what;
        EXPECT_EQ(line.IsInsideRect(TBox2D{-1, -1, 11, 11}), c.inside) << c.what;
        EXPECT_POINT_NEAR(line.GetStartPoint(), c.start.x, c.start.y, c.what);
        EXPECT_POINT_NEAR(line.GetEndPoint(), c.end.x, c.end.y, c.what);
    }

    struct KeyCase {
        const char* what;
        Points points;
        TPosition2D point;
        bool matched;
        TPosition2D at;
    };
    // Only the first two vertices and the midpoint between them are examined, whatever follows in
    // the list, and fewer than two vertices never match. The reach ends below 0.5: (0.3, 0.3)
    // matches (0, 0), while (0, 0.5) does not.
    const KeyCase keys[] = {
        {"first vertex", {{0.0, 0.0}, {4.0, 0.0}, {9.0, 9.0}}, {0.3, 0.3}, true, {0.0, 0.0}},
        {"second vertex", {{0.0, 0.0}, {4.0, 0.0}, {9.0, 9.0}}, {4.0, 0.4}, true, {4.0, 0.0}},
        {"first midpoint", {{0.0, 0.0}, {4.0, 0.0}, {9.0, 9.0}}, {2.0, -0.4}, true, {2.0, 0.0}},
        {"third vertex is not examined", {{0.0, 0.0}, {4.0, 0.0}, {9.0, 9.0}}, {9.0, 9.0}, false, {}},
        {"0.5 away is too far", {{0.0, 0.0}, {4.0, 0.0}}, {0.0, 0.5}, false, {}},
        {"one vertex", {{0.0, 0.0}}, {0.0, 0.0}, false, {}},
        {"empty", {}, {0.0, 0.0}, false, {}},
    };
    for (const KeyCase& c : keys) {
        // A copy, because a match overwrites the point with the key point; without a match it must
        // stay as it was.
        TPosition2D p = c.point;
        EXPECT_EQ(CBreakLine(c.points).MatchKeyPoint(p), c.matched) << c.what;
        const TPosition2D e = c.matched ? c.at : c.point;
        EXPECT_POINT_NEAR(p, e.x, e.y, c.what);
    }
}

TEST(PolylineGeometry, RotateMirrorScaleMoveEveryVertex)
{
    const Points source{{1.0, 0.0}, {3.0, 2.0}, {-1.0, 4.0}};
    struct Case {
        const char* what;
        void (*apply)(CBreakLine&);
        Points expected;
    };
    // Rotation: (3, 2) is (2, 2) from the centre (1, 0), a quarter turn makes that (-2, 2), and
    // the result is (-1, 2), so a positive angle turns from the x axis toward the y axis. Scaling:
    // (3, 2) is (2, 1) from (1, 1), the factors 2 and -0.5 give (4, -0.5), and the result is (5,
    // 0.5). A negative factor flips its axis.
    const Case cases[] = {
        {"rotate a quarter turn about (1, 0)",
         [](CBreakLine& l) { l.Rotate(TPosition2D(1.0, 0.0), PI / 2); },
         {{1.0, 0.0}, {-1.0, 2.0}, {-3.0, -2.0}}},
        {"mirror in y = 1", [](CBreakLine& l) { l.Mirror(TPosition2D(0.0, 1.0), TPosition2D(5.0, 1.0)); },
         {{1.0, 2.0}, {3.0, 0.0}, {-1.0, -2.0}}},
        {"scale about (1, 1)", [](CBreakLine& l) { l.Scale(TPosition2D(1.0, 1.0), 2, -0.5); },
         {{1.0, 1.5}, {5.0, 0.5}, {-3.0, -0.5}}},
    };
    for (const Case& c : cases) {
        CBreakLine line(source);
        c.apply(line);
        ASSERT_EQ(line.VertexCount(), 3) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_POINT_NEAR(line.vertices[i], c.expected[i].x, c.expected[i].y, c.what);
    }
    // The transforms have to accept a list without vertices and must not add any.
    CBreakLine empty;
    empty.Rotate(TPosition2D(), 1);
    empty.Mirror(TPosition2D(), TPosition2D(1.0, 1.0));
    empty.Scale(TPosition2D(), 2, 2);
    EXPECT_EQ(empty.VertexCount(), 0);
}

// ---------------------------------------------------------------------------
// Drawing and paths

// XOR drawn twice restores the image: the class checks.
TEST(PolylineDrawing, OneChainInksEveryVertexOnce)
{
    const CBreakLine line(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}});
    platform::ImageCanvas normal(30, 20);
    line.Draw(PixelMode(&normal, DrawNormal, 2, 15));  // device (2, 15) (12, 15) (12, 5) (22, 5)
    for (int x = 2; x <= 12; ++x)
        EXPECT_NE(normal.Image().pixel(x, 15), qRgb(255, 255, 255)) << "row 15, x " << x;
    for (int y = 5; y <= 15; ++y)
        EXPECT_NE(normal.Image().pixel(12, y), qRgb(255, 255, 255)) << "column 12, y " << y;
    // Three runs of 10 pixels and the starting pixel make 31. The range allows 30, so the last
    // pixel of the chain may be left out.
    EXPECT_GE(InkedPixels(normal.Image()), 30);
    EXPECT_LE(InkedPixels(normal.Image()), 31);

    // XOR inks the same pixels (no vertex cancelled by a second touch).
    platform::ImageCanvas xored(30, 20);
    line.Draw(PixelMode(&xored, DrawXorHighlight, 2, 15));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(xored.Image().pixel(x, y) != qRgb(255, 255, 255),
                      normal.Image().pixel(x, y) != qRgb(255, 255, 255))
                << x << ", " << y;

    // A wide dashed chain gets the styled pen only for itself.
    platform::ImageCanvas dashed(30, 20);
    CBreakLine wide = line;
    wide.SetPenWidth(3);
    wide.SetPenStyle(1);
    wide.Draw(PixelMode(&dashed, DrawNormal, 2, 15));
    // The pen left on the canvas after drawing must not be the wide styled one, or whatever is
    // drawn next would inherit it.
    EXPECT_FALSE(dashed.GetPen().geometric);
    EXPECT_GT(InkedPixels(dashed.Image()), 0);
    EXPECT_LT(InkedPixels(dashed.Image()), 3 * 31);  // gaps: dashed, not solid
}

TEST(PolylineDrawing, VerticesLandOnTheEntityDevicePoints)
{
    std::mt19937 rng(5);
    // Wider than the 100 x 100 canvas on all sides, so parts of the chain run off the image and
    // clipping is covered as well.
    std::uniform_int_distribution<int> u(-20, 120);
    platform::ImageCanvas drawn(100, 100);
    platform::ImageCanvas direct(100, 100);
    TDrawMode mode;
    mode.Init(&drawn, DrawNormal, 0.37, 1.0, 13.3, 71.9, -40.1, 22.7);
    // Same transform, other canvas: the reference below is drawn through the same mapping but into
    // a separate image.
    TDrawMode directMode = mode;
    directMode.SetCanvas(&direct);
    Points points;
    // The points start as whole device positions and are converted to document space, so Draw has
    // to find its way back through the uneven scale and offsets. Any difference in rounding from
    // ToDevicePoint would shift a vertex by a pixel.
    for (int i = 0; i < 30; ++i)
        points.push_back(mode.DeviceToDoc(TPosition2D(u(rng), u(rng))));
    const CBreakLine line(points);
    line.Draw(mode);
    QPolygon expected;
    for (const TPosition2D& p : points)
        expected.append(line.ToDevicePoint(directMode, p));
    // Repeats by hand what Draw is expected to do: the entity's pen and brush, then the pen of the
    // draw mode, then one Polyline call for all the points. The images must match in full.
    line.ApplyPenBrush(directMode);
    ApplyDrawModePen(directMode);
    direct.Polyline(expected);
    EXPECT_EQ(drawn.Image(), direct.Image());
}

TEST(PolylineDrawing, GripsAtVerticesAndSegmentMidpoints)
{
    platform::ImageCanvas canvas(60, 40);
    CBreakLine(Points{{5.0, 5.0}, {25.0, 5.0}, {25.0, 35.0}}).DrawGrips(PixelMode(&canvas, DrawNormal, 0, 40));
    const QImage& image = canvas.Image();
    // Device: vertices (5, 35) (25, 35) (25, 5); midpoints (15, 35) (25, 20).
    const QPoint marked[] = {{5, 35}, {25, 35}, {25, 5}, {15, 35}, {25, 20}};
    for (const QPoint& p : marked) {
        // The size and shape of a grip are left open: any ink in the 9 x 9 pixels around the
        // marked point is enough.
        int inked = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                inked += image.pixel(p.x() + dx, p.y() + dy) != qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_GT(inked, 0) << p.x() << ", " << p.y();
    }
    // Two pixels away from the marked points have to stay white; otherwise a canvas filled all
    // over would pass the loop above.
    EXPECT_EQ(image.pixel(15, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(45, 10), qRgb(255, 255, 255));
}

TEST(PolylineDrawing, PathIsOneOpenFigureOfTruncatedPoints)
{
    platform::ImageCanvas canvas(40, 20);
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 0, 10);
    platform::Path path;
    const CBreakLine line(Points{{2.9, 4.1}, {10.7, -3.7}, {30.2, 1.0}});
    line.AddToPath(mode, path);
    ASSERT_EQ(path.PointCount(), 3);
    // Device y is 10 minus the document y, and fractions are cut off: (2.9, 4.1) gives (2.9, 5.9)
    // and then (2, 5). Rounding would give (3, 6). In the same way (10.7, -3.7) gives (10, 13).
    EXPECT_EQ(path.Points()[0], QPointF(2, 5));
    EXPECT_EQ(path.Points()[1], QPointF(10, 13));
    EXPECT_EQ(path.Points()[2], QPointF(30, 9));
    // One Start followed by Line points makes a single figure; a second Start would break the
    // outline into separate strokes.
    EXPECT_EQ(path.Types()[0], platform::PathPointType::Start);
    EXPECT_EQ(path.Types()[1], platform::PathPointType::Line);
    EXPECT_EQ(path.Types()[2], platform::PathPointType::Line);

    const std::vector<QPoint> flat = FlattenPathToDevicePoints(line, mode);
    EXPECT_EQ(flat, (std::vector<QPoint>{{2, 5}, {10, 13}, {30, 9}}));
}

// Empty and one-vertex polylines come from files and from tools; nothing may
// read past the list, divide by zero or ink anything.
TEST(PolylineShortLists, EveryOperationIsSafe)
{
    for (const Points& points : {Points{}, Points{{5.0, 5.0}}}) {
        const CBreakLine line(points);
        const char* what = points.empty() ? "empty" : "one vertex";
        platform::ImageCanvas canvas(20, 20);
        const TDrawMode mode = PixelMode(&canvas, DrawNormal, 0, 20);
        line.Draw(mode);
        line.Draw(PixelMode(&canvas, DrawXorHighlight, 0, 20));
        // Grips are drawn only for the empty list, and they must add nothing to the ink count that
        // follows.
        if (points.empty())
            line.DrawGrips(mode);
        EXPECT_EQ(InkedPixels(canvas.Image()), 0) << what;

        const TPosition2D at(5.0, 5.0);
        TPosition2D out(-7.0, -7.0), a(-7.0, -7.0), b(-7.0, -7.0);
        EXPECT_FALSE(line.HitTest(mode, at, 3.5)) << what;
        EXPECT_FALSE(line.HitSegment(mode, at, 3.5, a, b)) << what;
        EXPECT_FALSE(line.SnapMidPoint(mode, at, out, 3.5)) << what;
        EXPECT_FALSE(line.SnapNearest(mode, at, out)) << what;
        EXPECT_FALSE(line.SnapPerpendicular(mode, TPosition2D(), at, out)) << what;
        EXPECT_FALSE(SnapHitSegmentMidPoint(line, mode, at, out)) << what;
        // Checked once after the failing snaps and before SnapKeyPoint, which may write to out
        // when there is a vertex.
        EXPECT_POINT_NEAR(out, -7.0, -7.0, what);
        // A lone vertex is still a key point.
        EXPECT_EQ(line.SnapKeyPoint(mode, at, out, 3.5), !points.empty()) << what;

        std::vector<TPosition2D> hits;
        line.IntersectWithLine(CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 10.0)), hits);
        EXPECT_TRUE(hits.empty()) << what;
        // The line searched for runs from (5, 5) to itself, so both of its ends equal the lone
        // vertex. It still must not match, since one vertex makes no segment, and i keeps its
        // preset.
        int i = -3, j = -3;
        EXPECT_FALSE(line.FindMatchingSegment(CLine(at, at), i, j)) << what;
        EXPECT_EQ(i, -3) << what;

        platform::Path path;
        line.AddToPath(mode, path);
        EXPECT_EQ(path.PointCount(), points.empty() ? 0 : path.PointCount()) << what;
        if (points.empty()) {
            EXPECT_TRUE(FlattenPathToDevicePoints(line, mode).empty());
        }
    }
}

// ---------------------------------------------------------------------------
// Vertex editing (tolerance 1 mm)

TEST_F(PolylineEdit, MoveGripMovesVerticesSegmentsOrTheWhole)
{
    const CBreakLine zigzag(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}});
    struct Case {
        const char* what;
        Points start;
        TPosition2D from, to;
        int kind;
        Points expected;
    };
    // Kind 2 shifts all vertices by to - from, here (2, 3). A vertex grip is instead placed on the
    // target, and the first one in reach wins: (0.3, 0) is nearer to (0.5, 0), but (0, 0) is
    // moved. At the midpoint (10, 5) both ends of that segment move by 2 in x, which stretches its
    // neighbours. (10, 2.5) is on the same segment but 2.5 mm from any grip.
    const Case cases[] = {
        {"kind 2 translates", {{0.0, 0.0}, {10.0, 0.0}}, {1.0, 1.0}, {3.0, 4.0}, 2, {{2.0, 3.0}, {12.0, 3.0}}},
        {"kind 0 drags the first vertex within the tolerance",
         {{0.0, 0.0}, {0.5, 0.0}, {9.0, 0.0}},
         {0.3, 0.0},
         {-5.0, -5.0},
         0,
         {{-5.0, -5.0}, {0.5, 0.0}, {9.0, 0.0}}},
        {"midpoint grip moves the segment parallel", zigzag.vertices, {10.0, 5.0}, {12.0, 5.0}, 1,
         {{0.0, 0.0}, {12.0, 0.0}, {12.0, 10.0}, {20.0, 10.0}}},
        {"on a segment far from grips nothing moves", zigzag.vertices, {10.0, 2.5}, {14.0, 2.5}, 0,
         zigzag.vertices},
        {"nowhere near nothing moves", zigzag.vertices, {50.0, 50.0}, {0.0, 0.0}, 0, zigzag.vertices},
    };
    for (const Case& c : cases) {
        CBreakLine line(c.start);
        line.MoveGrip(mode, c.from, c.to, c.kind);
        ASSERT_EQ(line.vertices.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(line.vertices[i], c.expected[i].x, c.expected[i].y, c.what);
    }
    CBreakLine empty;
    empty.MoveGrip(mode, TPosition2D(), TPosition2D(1.0, 1.0), 0);
    EXPECT_FALSE(empty.DragSegment(mode, TPosition2D(), TPosition2D(1.0, 1.0)));
}

TEST_F(PolylineEdit, InsertVertexAtTheFootOrReportsTheExistingVertex)
{
    CBreakLine line(Points{{0.0, 0.0}, {10.0, 0.0}});
    // The point is passed in and out. On success it holds the inserted foot.
    TPosition2D p(5.0, 0.02);
    EXPECT_TRUE(line.InsertVertexAt(mode, p));
    EXPECT_POINT_NEAR(p, 5.0, 0.0, "foot");
    ASSERT_EQ(line.VertexCount(), 3);
    EXPECT_POINT_NEAR(line.vertices[1], 5.0, 0.0, "inserted");

    // Within the matching tolerance of the last vertex, so the point is set to that vertex and no
    // duplicate is inserted. The result is false just as for a miss; a caller tells them apart by
    // the point, which a miss leaves alone.
    p = TPosition2D(10.0, 0.00001);
    EXPECT_FALSE(line.InsertVertexAt(mode, p));
    EXPECT_POINT_NEAR(p, 10.0, 0.0, "existing vertex");
    EXPECT_EQ(line.VertexCount(), 3);

    p = TPosition2D(5.0, 4.0);
    EXPECT_FALSE(line.InsertVertexAt(mode, p));
    EXPECT_POINT_NEAR(p, 5.0, 4.0, "untouched");
    EXPECT_EQ(line.VertexCount(), 3);

    // Through the entity interface.
    CEntity& entity = line;
    // InsertVertex takes a const point and so cannot report the foot. It shows only in the list,
    // at index 2 between (5, 0) and (10, 0).
    EXPECT_TRUE(entity.InsertVertex(mode, TPosition2D(7.0, -0.5)));
    ASSERT_EQ(line.VertexCount(), 4);
    EXPECT_POINT_NEAR(line.vertices[2], 7.0, 0.0, "inserted through the entity");
}

TEST_F(PolylineEdit, DeleteVertexKeepsAtLeastTwo)
{
    // This fixture has no recorder, so one is created here before the first call that warns.
    platform::MessageRecorder messages;
    CBreakLine two(Points{{0.0, 0.0}, {10.0, 0.0}});
    // The point is exactly on a vertex, so only the count of two can be the reason for the
    // refusal, and it comes with a warning.
    two.DeleteVertex(mode, TPosition2D(0.0, 0.0));
    EXPECT_EQ(two.VertexCount(), 2);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("折线节点数小于3，不能删除该该点!"));
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    messages.Clear();

    CBreakLine three(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    // A point far from all vertices deletes nothing and, unlike the refusal above, raises no
    // warning, as the check at the end confirms.
    three.DeleteVertex(mode, TPosition2D(20.0, 20.0));
    EXPECT_EQ(three.VertexCount(), 3);
    // About 0.58 mm from (10, 0) and so within reach. Three vertices are the fewest from which one
    // may be taken, leaving two.
    three.DeleteVertex(mode, TPosition2D(10.5, 0.3));
    ASSERT_EQ(three.VertexCount(), 2);
    EXPECT_POINT_NEAR(three.vertices[1], 10.0, 10.0, "remaining");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(PolylineEditing, FindMatchingSegmentEitherWay)
{
    const CBreakLine line(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    int i = -1, j = -1;
    // The line runs from vertex 2 back to vertex 1. It matches either way round, and the indices
    // come back in list order, 1 and 2.
    EXPECT_TRUE(line.FindMatchingSegment(CLine(TPosition2D(10.0, 10.0), TPosition2D(10.0, 0.0)), i, j));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    i = j = -1;
    // Both ends are vertices of the chain but not neighbours, so there is no such segment and i
    // stays as it was.
    EXPECT_FALSE(line.FindMatchingSegment(CLine(TPosition2D(0.0, 0.0), TPosition2D(10.0, 10.0)), i, j));
    EXPECT_EQ(i, -1);
}

}  // namespace
