/*
 * Checks a rectangle entity from construction to pixels: copies, stored records, picking and
 * snapping, grip drags, transforms, breaking, filleting and drawing. Four separately stored
 * corners run through all of it: p1 and p2 face each other, p3 and p4 are the other diagonal, and
 * the outline is walked p1, p4, p2, p3 and back to p1. Case tables feed small helpers that compare
 * corners, vertices or default attributes and print the name of the failing case. The two fixtures
 * set a scale at which one device pixel is one drawing millimetre, so apertures and pixel
 * positions can be read as millimetres.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;

// The point is evaluated once into a local, so a call may be passed in. The do/while makes the
// macro one statement, which lets it stand in an unbraced loop or if/else. Arguments with commas
// need round brackets around them: TPosition2D(1.0, 2.0) passes, a bare brace list would be split
// by the preprocessor.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-5) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-5) << (what); \
    } while (0)

// p1, p2, p3, p4 in field order.
void ExpectCorners(const CRectangle& r, const Points& expected, const char* what)
{
    // Guards the four index reads below. A failed ASSERT returns from this helper only; the
    // calling test carries on.
    ASSERT_EQ(expected.size(), 4u) << what;
    EXPECT_POINT_NEAR(r.Corner1(), expected[0].x, expected[0].y, what);
    EXPECT_POINT_NEAR(r.Corner2(), expected[1].x, expected[1].y, what);
    EXPECT_POINT_NEAR(r.Corner3(), expected[2].x, expected[2].y, what);
    EXPECT_POINT_NEAR(r.Corner4(), expected[3].x, expected[3].y, what);
}

// Compares vertices in order from index 0, so the same closed outline started at another vertex
// fails.
void ExpectVertices(const CBreakLine& line, const Points& expected, const char* what)
{
    // The counts must agree before the loop, which would otherwise read past the end of the
    // shorter list.
    ASSERT_EQ(line.VertexCount(), static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_POINT_NEAR(line.vertices[i], expected[i].x, expected[i].y, what);
}

QByteArray Hex(const QString& hex)
{
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    return BytesFromHex(hex.toLatin1().constData());
}

// Zero for parallel vectors. Divided by the length of one vector it is the signed distance of the
// other's tip from that direction: u (0, 5) and v (20, 0) give -100, and -100 / 20 is 5 off the
// line.
double Cross(const TPosition2D& u, const TPosition2D& v)
{
    return u.x * v.y - u.y * v.x;
}

// Zero for a right angle. Divided by both lengths it is the cosine of the angle between the
// vectors.
double Dot(const TPosition2D& u, const TPosition2D& v)
{
    return u.x * v.x + u.y * v.y;
}

// The rectangle from a = (0, 10) and b = (20, 0): p1 (0, 10), p2 (20, 0),
// p3 (0, 0), p4 (20, 10).
CRectangle Small()
{
    // p3 takes x from the first point and y from the second, p4 the reverse. The width therefore
    // runs from p1 to p4 and the height from p1 down to p3.
    return CRectangle(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0));
}

// Brush style 1 is the clear brush of the drawing tests, so a rectangle nobody has changed is an
// outline without fill. Custom brushes start as null.
void ExpectRectangleDefaults(const CEntity& e, const char* what)
{
    ASSERT_NE(dynamic_cast<const CRectangle*>(&e), nullptr) << what;
    EXPECT_EQ(e.GetTypeId(), 3) << what;
    EXPECT_EQ(e.name, QStringLiteral("矩形")) << what;
    EXPECT_EQ(e.penColor, 0u) << what;
    EXPECT_EQ(e.penStyle, 0) << what;
    EXPECT_EQ(e.penWidth, 1) << what;
    EXPECT_EQ(e.brushStyle, 1) << what;
    EXPECT_EQ(e.brushColor, 0u) << what;
    EXPECT_EQ(e.layer, 0) << what;
    EXPECT_EQ(e.GetCustomBrush(), nullptr) << what;
}

// ---------------------------------------------------------------------------
// Construction, copies, factory

TEST(Rectangle, EveryConstructorGivesTypeCodeThreeAndTheDefaults)
{
    struct Case {
        const char* what;
        CRectangle rectangle;
        Points corners;
    };
    // A TBox2D lists minX, minY, maxX, maxY, so {0, 0, 20, 10} gives p1 = (minX, maxY) = (0, 10)
    // and p2 = (maxX, minY) = (20, 0), the corners of Small(). The values of the four-corner case
    // form no rectangle at all, so any sorting or squaring by that constructor would show.
    const Case cases[] = {
        {"default", CRectangle(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"two corners", Small(), {{0, 10}, {20, 0}, {0, 0}, {20, 10}}},
        {"four corners, as given",
         CRectangle(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0), TPosition2D(5.0, 6.0), TPosition2D(7.0, 8.0)),
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
        {"box: p1 top-left, p4 top-right", CRectangle(TBox2D{0.0, 0.0, 20.0, 10.0}),
         {{0, 10}, {20, 0}, {0, 0}, {20, 10}}},
        {"copy of a default", CRectangle(CRectangle()), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        ExpectRectangleDefaults(c.rectangle, c.what);
        ExpectCorners(c.rectangle, c.corners, c.what);
    }

    // A changed rectangle is put back by SetDefaults, corners included.
    CRectangle changed = Small();
    changed.SetPenColor(0xFF);
    changed.SetLayer(4);
    changed.SetDefaults();
    EXPECT_TRUE(changed.IsEqual(CRectangle()));
}

TEST(Rectangle, BoxRectangleIsStoredUnderCodeThreeAndReadsBack)
{
    // A rectangle stored with type code 0 would make the whole list
    // unreadable; the box constructor must give code 3 like the others.
    const CRectangle fromBox(TBox2D{-5.0, 1.0, 7.5, 9.0});
    platform::BinaryWriter out;
    WriteEntityWithType(out, fromBox);
    // The type code 3, low byte first, stands before the record, whose own first number is the
    // marker -1. The reader has to consume the code before it can choose the class to load.
    EXPECT_EQ(HexBytes(out.Buffer().left(8)), HexBytes(Hex(QStringLiteral("03000000 ffffffff"))));
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsEqual(fromBox));

    ExpectFactoryAndListRoundTrip(3, QStringLiteral("矩形"), fromBox);
}

TEST(Rectangle, CopiesCloneAndAssignmentCarryAttributesAndCorners)
{
    CRectangle source(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0), TPosition2D(5.0, 6.0), TPosition2D(7.0, 8.0));
    source.SetName(QStringLiteral("用户改的名"));
    source.SetPenColor(0x00FF00);
    source.SetPenStyle(2);
    source.SetBrushStyle(0);
    source.SetLayer(6);
    {
        // This brush is destroyed at the closing brace, while source is copied and compared
        // afterwards, so source must not depend on this object.
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        source.SetCustomBrush(brush.get());
    }
    const CRectangle copied(source);
    const std::unique_ptr<CEntity> cloned = source.Clone();
    CRectangle assigned;
    assigned = source;
    const CEntity* const copies[] = {&copied, cloned.get(), &assigned};
    for (const CEntity* e : copies) {
        ASSERT_NE(dynamic_cast<const CRectangle*>(e), nullptr);
        EXPECT_EQ(e->GetTypeId(), 3);
        EXPECT_TRUE(e->IsEqual(source));
        EXPECT_TRUE(source.IsEqual(*e));
        ASSERT_NE(e->GetCustomBrush(), nullptr);
        // Equal content but another address: every copy holds a brush of its own, so changing or
        // deleting one entity cannot touch the brush of another.
        EXPECT_NE(e->GetCustomBrush(), source.GetCustomBrush());
    }

    // CopyFrom leaves the type code of the class it copies into.
    CRectangle derivedLike;
    // EtEllipse is 8 and the source carries 3, so a CopyFrom that also took the type code would be
    // seen. Name and corners do come across.
    derivedLike.SetTypeId(EtEllipse);
    derivedLike.CopyFrom(source);
    EXPECT_EQ(derivedLike.GetTypeId(), 8);
    ExpectCorners(derivedLike, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, "CopyFrom");
    EXPECT_EQ(derivedLike.name, QStringLiteral("用户改的名"));

    // Each corner counts, within the point tolerance.
    for (int k = 0; k < 4; ++k) {
        CRectangle other(source);
        TPosition2D* corners[] = {&other.p1, &other.p2, &other.p3, &other.p4};
        // The steps add up: 0.00009 is still under the tolerance of 0.0001, and the second step
        // brings the difference to 0.00109, well over it. Only one corner is moved per round, so a
        // corner left out of IsEqual is found.
        corners[k]->y += 0.00009;
        EXPECT_TRUE(source.IsEqual(other)) << "corner " << k + 1 << " within 1e-4";
        corners[k]->y += 0.001;
        EXPECT_FALSE(source.IsEqual(other)) << "corner " << k + 1;
    }
    // The same outline as a polygon is not a rectangle.
    EXPECT_FALSE(source.IsEqual(*source.ToPolygon()));
}

// ---------------------------------------------------------------------------
// Box helpers

TEST(RectangleBox, SizesCentreAndOutlinePolygon)
{
    CRectangle r = Small();
    EXPECT_DOUBLE_EQ(r.Width(), 20.0);
    EXPECT_DOUBLE_EQ(r.Height(), 10.0);
    EXPECT_POINT_NEAR(r.Centre(), 10.0, 5.0, "centre");

    r.SetPenColor(0x00FF00);
    r.SetBrushStyle(0);
    r.SetBrushColor(0x123456);
    r.SetLayer(5);
    {
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        r.SetCustomBrush(brush.get());
    }
    const std::unique_ptr<CPolygon> polygon = r.ToPolygon();
    ASSERT_NE(polygon, nullptr);
    // Field order p1, p2, p3, p4 would cross the figure along its diagonal; p1, p4, p2, p3 goes
    // round it. The edge from p3 back to p1 is implied and adds no fifth vertex.
    ExpectVertices(*polygon, {{0, 10}, {20, 10}, {20, 0}, {0, 0}}, "outline order p1, p4, p2, p3");
    EXPECT_EQ(polygon->GetTypeId(), 13);
    // The polygon has its own type code, 13, but keeps the rectangle's name and attributes.
    EXPECT_EQ(polygon->name, QStringLiteral("矩形"));
    EXPECT_EQ(polygon->penColor, 0x00FF00u);
    EXPECT_EQ(polygon->brushStyle, 0);
    EXPECT_EQ(polygon->brushColor, 0x123456u);
    EXPECT_EQ(polygon->layer, 5);
    ASSERT_NE(polygon->GetCustomBrush(), nullptr);
    EXPECT_NE(polygon->GetCustomBrush(), r.GetCustomBrush());

    // Four points on one line are stored untouched: SetCorners neither orders them nor makes them
    // a rectangle.
    r.SetCorners(TPosition2D(1.0, 1.0), TPosition2D(2.0, 2.0), TPosition2D(3.0, 3.0), TPosition2D(4.0, 4.0));
    ExpectCorners(r, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, "SetCorners");
}

TEST(RectangleBox, SetWidthAndHeightFollowTheSideDirections)
{
    CRectangle turned = Small();
    turned.Rotate(TPosition2D(0.0, 0.0), PI / 2);  // p1 (-10, 0), p4 (-10, 20): width along +y
    struct Case {
        const char* what;
        CRectangle rectangle;
        bool width;
        double value;
        Points corners;
    };
    // p1 stays fixed. SetWidth puts p4 at the new length along p1 -> p4 and moves p2 with it;
    // SetHeight does the same with p3 and p2 along p1 -> p3. Turned, height 4: p1 -> p3 points
    // along +x, so p3 is (-10 + 4, 0) = (-6, 0) and p2 (-6, 20). A side of length zero has no
    // direction, and the width then falls back to +x.
    const Case cases[] = {
        {"width 30", Small(), true, 30.0, {{0, 10}, {30, 0}, {0, 0}, {30, 10}}},
        {"width 5", Small(), true, 5.0, {{0, 10}, {5, 0}, {0, 0}, {5, 10}}},
        {"height 4: along p1 -> p3, downwards", Small(), false, 4.0, {{0, 10}, {20, 6}, {0, 6}, {20, 10}}},
        {"turned, width 30", turned, true, 30.0, {{-10, 0}, {0, 30}, {0, 0}, {-10, 30}}},
        {"turned, height 4", turned, false, 4.0, {{-10, 0}, {-6, 20}, {-6, 0}, {-10, 20}}},
        {"degenerate: width along +x", CRectangle(), true, 5.0, {{0, 0}, {5, 0}, {0, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        CRectangle r = c.rectangle;
        if (c.width)
            r.SetWidth(c.value);
        else
            r.SetHeight(c.value);
        ExpectCorners(r, c.corners, c.what);
        // The stored side length is held to 1e-9, much tighter than the 1e-5 of the corner
        // comparison.
        EXPECT_NEAR(c.width ? r.Width() : r.Height(), c.value, 1e-9) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Record

// typeId 3, pen colour 0x0000FF, pen style 0, width 1, brush 1, brush colour
// 0, layer 3.
const char* const kFields = "03000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// (0, 10), (20, 0), (0, 0), (20, 10).
const char* const kCorners =
    "0000000000000000 0000000000002440 0000000000003440 0000000000000000 "
    "0000000000000000 0000000000000000 0000000000003440 0000000000002440";

// The object that kFields and kCorners spell out in bytes. Pen colour and layer differ from the
// defaults, so a load that skipped them would not compare equal; a change here needs the same
// change in both strings.
CRectangle SampleRectangle()
{
    CRectangle r = Small();
    r.SetPenColor(0x0000FF);
    r.SetLayer(3);
    return r;
}

TEST(RectangleRecord, BytesAndRoundTrip)
{
    platform::BinaryWriter out;
    SampleRectangle().Save(out);
    // "矩形" as a text record.
    const QString expected = QStringLiteral("ffffffff feffffff 02000000 e977 625f 0000 ") + kFields + " 00000000 " +
                             kCorners;
    // In order: the rectangle's marker -1, the entity part's marker -2, the name's length of 2
    // code units, the units low byte first, two zero bytes, the seven fields, the brush flag 0,
    // and the corners p1 to p4 as x and y doubles.
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));

    platform::BinaryWriter entityPart;
    SampleRectangle().CEntity::Save(entityPart);
    // 4 bytes of marker in front and 64 behind: four corners of two doubles, 8 bytes each. The
    // entity part sits between them unchanged.
    EXPECT_EQ(out.Buffer().size(), 4 + entityPart.Buffer().size() + 64);

    platform::BinaryReader in(out.Buffer());
    // The target starts with other corners and layer 9, so a value that Load fails to overwrite
    // makes the comparison fail.
    CRectangle read(TBox2D{1.0, 2.0, 3.0, 4.0});
    read.SetLayer(9);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(SampleRectangle()));
    platform::BinaryWriter again;
    read.Save(again);
    EXPECT_EQ(HexBytes(again.Buffer()), HexBytes(out.Buffer()));
}

TEST(RectangleRecord, OlderLayoutsReadTheSame)
{
    struct Case {
        const char* what;
        QString hex;
    };
    // In the first case the record opens with 4, the byte length of the name. A number that is not
    // negative cannot be the marker -1, so it has to be read again as part of the entity. In the
    // second case the entity's own marker is -1 instead of -2 and a narrow name follows. Both must
    // give the same name as the current layout.
    const Case cases[] = {
        // No rectangle marker: the record begins with the oldest entity
        // layout (a narrow name, the seven fields, no brush flag).
        {"without the rectangle marker",
         QStringLiteral("04000000 bed8 d0ce ") + kFields + " " + kCorners},
        {"rectangle marker, narrow-name entity layout",
         QStringLiteral("ffffffff ffffffff 04000000 bed8 d0ce ") + kFields + " 00000000 " + kCorners},
    };
    for (const Case& c : cases) {
        // AtEnd matters as much as the values: a record that was read short would shift the next
        // entity in a list.
        platform::BinaryReader in(Hex(c.hex));
        CRectangle read;
        read.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_TRUE(read.IsEqual(SampleRectangle())) << c.what;
        EXPECT_EQ(read.name, QStringLiteral("矩形")) << c.what;
    }

    // Through the factory, the older record is a rectangle too.
    platform::BinaryReader listed(Hex(QStringLiteral("03000000 ") + cases[0].hex));
    const std::unique_ptr<CEntity> read = ReadEntityWithType(listed);
    ASSERT_NE(dynamic_cast<CRectangle*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(SampleRectangle()));
}

TEST(RectangleRecord, CutRecordsAreReadErrors)
{
    platform::BinaryWriter out;
    SampleRectangle().Save(out);
    // Tries every proper prefix, from no bytes up to one byte short. None may pass as a shorter
    // older layout, and none may load with the missing values left at their defaults. Each length
    // gets a new rectangle, since a load that threw may have filled it in part.
    for (qsizetype n = 0; n < out.Buffer().size(); ++n) {
        platform::BinaryReader in(out.Buffer().left(n));
        CRectangle r;
        EXPECT_THROW(r.Load(in), platform::ReadError) << n << " bytes";
    }
}

// ---------------------------------------------------------------------------
// Picking and snapping

// At 96 dpi with this scale a device pixel is a millimetre and an aperture
// of n pixels a tolerance of n mm. The rectangle: p1 (0, 40), p2 (80, 0),
// p3 (0, 0), p4 (80, 40).
class RectanglePick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    CRectangle box{TPosition2D(0.0, 40.0), TPosition2D(80.0, 0.0)};

    // At 96 dpi a device pixel is 25.4 / 96 mm of paper, and the scale 96 / 25.4 cancels this to
    // exactly 1 mm of drawing. Picking draws nothing here, so the canvas may be far smaller than
    // the rectangle.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

TEST_F(RectanglePick, HitTestFindsTheEdgesAtTheCallersAperture)
{
    struct Case {
        const char* what;
        TPosition2D point;
        double aperture;
        bool hit;
    };
    // The aperture is a distance from an edge: 1.5 mm off is a miss at aperture 1 and a hit at 2.
    // The inside of this rectangle, with its default clear brush, does not count: (5, 20) is 5 mm
    // from the nearest edge, more than 3.5.
    const Case cases[] = {
        {"top edge", {40.0, 40.5}, 1.0, true},
        {"right edge", {80.5, 20.0}, 1.0, true},
        {"bottom edge", {40.0, -0.5}, 1.0, true},
        {"left edge (p1-p3, tested last)", {-0.5, 20.0}, 1.0, true},
        {"1.5 mm off the left edge at aperture 1", {-1.5, 20.0}, 1.0, false},
        {"the same point at aperture 2", {-1.5, 20.0}, 2.0, true},
        {"inside, near the centre", {40.0, 20.0}, 3.5, false},
        {"inside, 5 mm from the left edge", {5.0, 20.0}, 3.5, false},
        {"outside, off a corner", {84.0, 44.0}, 3.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.HitTest(mode, c.point, c.aperture), c.hit) << c.what;
}

TEST_F(RectanglePick, HitGripTakesCornersThenEdgeMidpointsWithinACircle)
{
    // p1 (0, 4), p2 (4, 0), p3 (0, 0), p4 (4, 4): every grip within reach of
    // the others.
    const CRectangle tiny(TPosition2D(0.0, 4.0), TPosition2D(4.0, 0.0));
    // The rectangle is held by reference, so box and tiny have to outlive the table.
    struct Case {
        const char* what;
        const CRectangle& rectangle;
        TPosition2D point;
        double aperture;
        bool hit;
        TPosition2D grip;
    };
    // Order decides, not distance. In the tiny rectangle (1.5, 4) is 1.5 from p1 and only 0.5 from
    // the midpoint (2, 4), yet p1 is taken. (2, 0.5) is 2.06 from both p2 and p3, and p2 is tested
    // first. The circle case is 2.6 * 1.414 = 3.68 from p3, just outside 3.5, though each
    // coordinate alone is within it.
    const Case cases[] = {
        {"p1", box, {1.0, 39.0}, 3.5, true, {0.0, 40.0}},
        {"p2", box, {79.0, 1.0}, 3.5, true, {80.0, 0.0}},
        {"p3", box, {-1.0, 1.0}, 3.5, true, {0.0, 0.0}},
        {"p4", box, {81.0, 41.0}, 3.5, true, {80.0, 40.0}},
        {"midpoint of p1-p4", box, {40.0, 42.0}, 3.5, true, {40.0, 40.0}},
        {"midpoint of p1-p3", box, {-2.0, 20.0}, 3.5, true, {0.0, 20.0}},
        {"midpoint of p3-p2", box, {41.0, -1.0}, 3.5, true, {40.0, 0.0}},
        {"midpoint of p4-p2", box, {78.0, 19.0}, 3.5, true, {80.0, 20.0}},
        {"a circle, not a square: 2.6 mm off both ways", box, {-2.6, -2.6}, 3.5, false, {}},
        {"the caller's aperture", box, {1.0, 39.0}, 1.0, false, {}},
        {"on an edge, away from every grip", box, {20.0, 40.0}, 3.5, false, {}},
        {"inside", box, {40.0, 20.0}, 3.5, false, {}},
        {"a corner before a nearer midpoint", tiny, {1.5, 4.0}, 3.5, true, {0.0, 4.0}},
        {"p2 before p3", tiny, {2.0, 0.5}, 3.5, true, {4.0, 0.0}},
    };
    for (const Case& c : cases) {
        // A position no case can produce. After a miss it must still be there, which shows that
        // HitGrip writes its output only on a hit.
        TPosition2D grip(-7.0, -7.0);
        ASSERT_EQ(c.rectangle.HitGrip(mode, c.point, grip, c.aperture), c.hit) << c.what;
        const TPosition2D expected = c.hit ? c.grip : TPosition2D(-7.0, -7.0);
        EXPECT_POINT_NEAR(grip, expected.x, expected.y, c.what);
    }
}

TEST_F(RectanglePick, SegmentSnapsWalkTheOutlineWithTheClosingEdgeLast)
{
    const TPosition2D p1(0.0, 40.0), p2(80.0, 0.0), p3(0.0, 0.0), p4(80.0, 40.0);
    struct SegmentCase {
        const char* what;
        TPosition2D point;
        bool hit;
        TPosition2D a, b;
    };
    // The end points come back in walking order, so the right edge is p4 then p2. (0.3, 39.7) is
    // 0.3 from both the first and the closing edge, and the one tested first answers.
    const SegmentCase segments[] = {
        {"p1-p4", {40.0, 40.5}, true, p1, p4},
        {"p4-p2", {80.5, 20.0}, true, p4, p2},
        {"p2-p3", {40.0, -0.5}, true, p2, p3},
        {"closing p3-p1", {-0.5, 20.0}, true, p3, p1},
        {"at p1 the first edge wins", {0.3, 39.7}, true, p1, p4},
        {"inside", {40.0, 20.0}, false, {}, {}},
    };
    for (const SegmentCase& c : segments) {
        TPosition2D a(-7.0, -7.0), b(-7.0, -7.0);
        ASSERT_EQ(box.HitSegment(mode, c.point, 1.0, a, b), c.hit) << c.what;
        if (!c.hit)
            continue;
        EXPECT_POINT_NEAR(a, c.a.x, c.a.y, c.what);
        EXPECT_POINT_NEAR(b, c.b.x, c.b.y, c.what);
    }

    struct SnapCase {
        const char* what;
        TPosition2D point;
        bool mid;
        TPosition2D midAt;
        bool segmentMid;
        TPosition2D segmentMidAt;
        bool nearest;
        TPosition2D nearestAt;
    };
    // At (41, 41) the midpoint snaps give (40, 40), while the nearest point is the foot on y = 40,
    // (41, 40). At (20, 40.5) the edge is hit but its midpoint is 20 mm away: hitting a segment is
    // not enough for SnapHitSegmentMidPoint, which also needs the cursor near the middle.
    const SnapCase snaps[] = {
        {"near the top midpoint", {41.0, 41.0}, true, {40, 40}, true, {40, 40}, true, {41, 40}},
        {"near the closing midpoint", {0.5, 21.0}, true, {0, 20}, true, {0, 20}, true, {0, 21}},
        {"near the right midpoint", {81.0, 19.0}, true, {80, 20}, true, {80, 20}, true, {80, 19}},
        {"on the top edge, away from its midpoint", {20.0, 40.5}, false, {}, false, {}, true, {20, 40}},
        {"on the closing edge, away from its midpoint", {1.0, 10.0}, false, {}, false, {}, true, {0, 10}},
        {"inside", {40.0, 20.0}, false, {}, false, {}, false, {}},
    };
    for (const SnapCase& c : snaps) {
        TPosition2D out(-7.0, -7.0);
        ASSERT_EQ(box.SnapMidPoint(mode, c.point, out, PickAperture), c.mid) << c.what;
        if (c.mid)
            EXPECT_POINT_NEAR(out, c.midAt.x, c.midAt.y, c.what);
        // Reset before each snap, or a result left by the one before could pass for an answer.
        out = TPosition2D(-7.0, -7.0);
        ASSERT_EQ(box.SnapHitSegmentMidPoint(mode, c.point, out), c.segmentMid) << c.what;
        if (c.segmentMid)
            EXPECT_POINT_NEAR(out, c.segmentMidAt.x, c.segmentMidAt.y, c.what);
        out = TPosition2D(-7.0, -7.0);
        ASSERT_EQ(box.SnapNearest(mode, c.point, out), c.nearest) << c.what;
        if (c.nearest)
            EXPECT_POINT_NEAR(out, c.nearestAt.x, c.nearestAt.y, c.what);
        else
            EXPECT_POINT_NEAR(out, -7.0, -7.0, c.what);
    }

    TPosition2D foot(-7.0, -7.0);
    // The second argument is the point the perpendicular is dropped from, the third the cursor
    // that picks the edge. The foot is (0, 25), level with the first point and not with the cursor
    // at 25.5. In the next call the cursor near y = 0 picks the bottom edge, although the top edge
    // is nearer to (40, 60).
    EXPECT_TRUE(box.SnapPerpendicular(mode, TPosition2D(-30.0, 25.0), TPosition2D(0.5, 25.5), foot));
    EXPECT_POINT_NEAR(foot, 0.0, 25.0, "perpendicular on the closing edge");
    EXPECT_TRUE(box.SnapPerpendicular(mode, TPosition2D(40.0, 60.0), TPosition2D(39.5, 0.5), foot));
    EXPECT_POINT_NEAR(foot, 40.0, 0.0, "perpendicular on p2-p3");
    foot = TPosition2D(-7.0, -7.0);
    EXPECT_FALSE(box.SnapPerpendicular(mode, TPosition2D(40.0, 60.0), TPosition2D(40.0, 20.0), foot));
    EXPECT_POINT_NEAR(foot, -7.0, -7.0, "perpendicular from inside");

    // Corners and midpoints are offered as grips, not as key points.
    TPosition2D key(-7.0, -7.0);
    EXPECT_FALSE(box.SnapKeyPoint(mode, TPosition2D(0.0, 40.0), key, PickAperture));
}

TEST_F(RectanglePick, IntersectionsAppendInOutlineOrder)
{
    struct Case {
        const char* what;
        CLine line;
        Points expected;
    };
    // The line counts as endless: the first one covers only x from -5 to 5 and still meets x = 80,
    // the second lies wholly above the rectangle. The edges themselves keep their ends.
    const Case cases[] = {
        // p1-p4 and p2-p3 are parallel to it: p4-p2, then the closing p3-p1.
        {"horizontal", CLine({-5.0, 20.0}, {5.0, 20.0}), {{80.0, 20.0}, {0.0, 20.0}}},
        {"vertical, beyond the line's own ends", CLine({30.0, 100.0}, {30.0, 90.0}), {{30.0, 40.0}, {30.0, 0.0}}},
    };
    for (const Case& c : cases) {
        // The list starts with one foreign entry, so a function that cleared it would fail the
        // size check. This is also why results are read from i + 1.
        Points points{{-1.0, -1.0}};
        box.IntersectWithLine(c.line, points);
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i + 1], c.expected[i].x, c.expected[i].y, c.what);
    }
}

// ---------------------------------------------------------------------------
// Grip drags and transforms

TEST_F(RectanglePick, MoveGripDragsCornersWithTheirEdgesAndMovesEdges)
{
    // p1 (0, 4), p2 (4, 0), p3 (0, 0), p4 (4, 4).
    const CRectangle tiny(TPosition2D(0.0, 4.0), TPosition2D(4.0, 0.0));
    struct Case {
        const char* what;
        const CRectangle& rectangle;
        TPosition2D from, to;
        int kind;
        Points corners;  // p1, p2, p3, p4
    };
    // A dragged corner lands on the target, and its two neighbours each take one coordinate: p1 to
    // (-10, 50) makes p3 (-10, 0) and p4 (80, 50), with p2 fixed. This holds even when p1 was
    // grabbed 2.83 mm off; the offset is not kept. An edge midpoint moves only across its edge, so
    // a drag by (-7, 13) on the left edge counts as -7. Away from the grips, or with kind 2, the
    // whole rectangle moves by to - from.
    const Case cases[] = {
        {"p1: p2 stays", box, {0.5, 39.5}, {-10.0, 50.0}, 0, {{-10, 50}, {80, 0}, {-10, 0}, {80, 50}}},
        {"p1 grabbed 3 mm away", box, {2.0, 38.0}, {-10.0, 50.0}, 0, {{-10, 50}, {80, 0}, {-10, 0}, {80, 50}}},
        {"p2: p1 stays", box, {80.0, 0.0}, {90.0, -5.0}, 1, {{0, 40}, {90, -5}, {0, -5}, {90, 40}}},
        {"p4: p3 stays", box, {80.0, 40.0}, {85.0, 45.0}, 0, {{0, 45}, {85, 0}, {0, 0}, {85, 45}}},
        {"p3: p4 stays", box, {0.0, 0.0}, {-5.0, -5.0}, 0, {{-5, 40}, {80, -5}, {-5, -5}, {80, 40}}},
        {"midpoint of p1-p4 up by 5", box, {40.0, 40.0}, {40.0, 45.0}, 0, {{0, 45}, {80, 0}, {0, 0}, {80, 45}}},
        {"midpoint of p1-p3: only across", box, {0.0, 20.0}, {-7.0, 33.0}, 0, {{-7, 40}, {80, 0}, {-7, 0}, {80, 40}}},
        {"midpoint of p3-p2", box, {40.0, 0.0}, {10.0, -3.0}, 0, {{0, 40}, {80, -3}, {0, -3}, {80, 40}}},
        {"midpoint of p4-p2", box, {80.0, 20.0}, {90.0, 20.0}, 0, {{0, 40}, {90, 0}, {0, 0}, {90, 40}}},
        {"elsewhere: translated", box, {20.0, 20.0}, {25.0, 27.0}, 0, {{5, 47}, {85, 7}, {5, 7}, {85, 47}}},
        {"kind 2 at a corner: translated", box, {0.0, 40.0}, {1.0, 41.0}, 2, {{1, 41}, {81, 1}, {1, 1}, {81, 41}}},
        {"a corner before a nearer midpoint", tiny, {1.5, 4.0}, {1.5, 5.0}, 0, {{1.5, 5.0}, {4.0, 0.0}, {1.5, 0.0}, {4.0, 5.0}}},
    };
    for (const Case& c : cases) {
        // The table refers to the shared box, so the drag works on a copy and each case starts
        // from the same corners.
        CRectangle r = c.rectangle;
        r.MoveGrip(mode, c.from, c.to, c.kind);
        ExpectCorners(r, c.corners, c.what);
    }
}

TEST_F(RectanglePick, CornerDragOfATurnedRectangleKeepsItsSideDirections)
{
    CRectangle turned = box;
    turned.Rotate(TPosition2D(0.0, 0.0), PI / 6);
    const CRectangle before = turned;
    // Side directions taken before the drag, from p1 along the width and down the height. The
    // dragged rectangle is measured against them.
    const TPosition2D across = before.p4 - before.p1;
    const TPosition2D down = before.p3 - before.p1;

    // Grab p1 and p4 in turn; the corner opposite stays.
    struct Case {
        const char* what;
        // Pointers to members name the corner, so one loop body can read the same corner from both
        // before and r.
        TPosition2D CRectangle::*grabbed;
        TPosition2D CRectangle::*opposite;
    };
    const Case cases[] = {
        {"p1", &CRectangle::p1, &CRectangle::p2},
        {"p4", &CRectangle::p4, &CRectangle::p3},
    };
    for (const Case& c : cases) {
        CRectangle r = before;
        // Grabbed about 0.7 mm off the corner. The corner must still land on to exactly, without
        // this offset.
        const TPosition2D from = before.*c.grabbed + TPosition2D(0.5, -0.5);
        const TPosition2D to = before.*c.grabbed + TPosition2D(-4.0, 7.0);
        r.MoveGrip(mode, from, to, 0);
        EXPECT_POINT_NEAR(r.*c.grabbed, to.x, to.y, c.what);
        EXPECT_POINT_NEAR(r.*c.opposite, (before.*c.opposite).x, (before.*c.opposite).y, c.what);
        // Distances off the old side directions, and the corner angle.
        const double w = across.DistanceTo(TPosition2D()), h = down.DistanceTo(TPosition2D());
        // Rotation keeps lengths, so w is 80 and h is 40. A cross product divided by them is the
        // distance in millimetres by which a new side strays from its old direction.
        EXPECT_NEAR(Cross(r.p4 - r.p1, across) / w, 0.0, 1e-5) << c.what;
        EXPECT_NEAR(Cross(r.p3 - r.p1, down) / h, 0.0, 1e-5) << c.what;
        EXPECT_NEAR(Cross(r.p2 - r.p3, across) / w, 0.0, 1e-5) << c.what;
        // The cosine of the angle at p1; zero means the corner is still square.
        EXPECT_NEAR(Dot(r.p4 - r.p1, r.p3 - r.p1) / (r.Width() * r.Height()), 0.0, 1e-6) << c.what;
    }
}

TEST(RectangleTransforms, CornersMoveOneByOne)
{
    struct Case {
        const char* what;
        void (*apply)(CRectangle&);
        Points corners;
        TBox2D extent;
    };
    // Each stored corner is mapped alone and keeps its field, so after the mirror p1 is a
    // right-hand corner. Scale about (10, 0): p1 (0, 10) goes to x = 10 + 2 * (0 - 10) = -10 and y
    // = 0.5 * 10 = 5. Translate adds to - from, here (3, -2).
    const Case cases[] = {
        {"rotate a quarter turn about the origin",
         [](CRectangle& r) { r.Rotate(TPosition2D(0.0, 0.0), PI / 2); },
         {{-10, 0}, {0, 20}, {0, 0}, {-10, 20}},
         {-10, 0, 0, 20}},
        {"mirror across the y axis",
         [](CRectangle& r) { r.Mirror(TPosition2D(0.0, 0.0), TPosition2D(0.0, 1.0)); },
         {{0, 10}, {-20, 0}, {0, 0}, {-20, 10}},
         {-20, 0, 0, 10}},
        {"scale about (10, 0) by 2 and 0.5",
         [](CRectangle& r) { r.Scale(TPosition2D(10.0, 0.0), 2.0, 0.5); },
         {{-10, 5}, {30, 0}, {-10, 0}, {30, 5}},
         {-10, 0, 30, 5}},
        {"translate", [](CRectangle& r) { r.Translate(TPosition2D(1.0, 1.0), TPosition2D(4.0, -1.0)); },
         {{3, 8}, {23, -2}, {3, -2}, {23, 8}},
         {3, -2, 23, 8}},
    };
    for (const Case& c : cases) {
        CRectangle r = Small();
        c.apply(r);
        ExpectCorners(r, c.corners, c.what);
        // Filled with values outside the expected extents. If GetExtent only widened the box it
        // was given, maxX and maxY would stay at 99.
        TBox2D extent{99, 99, 99, 99};
        r.GetExtent(extent);
        EXPECT_NEAR(extent.minX, c.extent.minX, 1e-9) << c.what;
        EXPECT_NEAR(extent.minY, c.extent.minY, 1e-9) << c.what;
        EXPECT_NEAR(extent.maxX, c.extent.maxX, 1e-9) << c.what;
        EXPECT_NEAR(extent.maxY, c.extent.maxY, 1e-9) << c.what;
        EXPECT_EQ(r.GetTypeId(), 3) << c.what;
    }
}

TEST(RectangleTransforms, UnevenScaleOfATurnedRectangleKeepsTheFourPoints)
{
    CRectangle r = Small();
    r.Rotate(TPosition2D(0.0, 0.0), PI / 4);
    const CRectangle turned = r;
    // Stretching x alone bends the right angle. The sides p1-p4 and p1-p3 were (14.14, 14.14) and
    // (7.07, -7.07), with dot product 0; they become (28.28, 14.14) and (14.14, -7.07), with 400 -
    // 100 = 300. A rectangle kept as position, size and angle could not hold this.
    r.Scale(TPosition2D(0.0, 0.0), 2.0, 1.0);
    const TPosition2D CRectangle::*corners[] = {&CRectangle::p1, &CRectangle::p2, &CRectangle::p3, &CRectangle::p4};
    for (const auto corner : corners) {
        const TPosition2D was = turned.*corner;
        EXPECT_POINT_NEAR(r.*corner, 2 * was.x, was.y, "each corner scaled");
    }
    // A parallelogram now, still hit and snapped on its own edges.
    EXPECT_GT(std::fabs(Dot(r.p4 - r.p1, r.p3 - r.p1)), 1.0);
    platform::ImageCanvas canvas(10, 10);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0);
    EXPECT_TRUE(r.HitTest(mode, (r.p4 + r.p2) * 0.5, 1.0));
    EXPECT_FALSE(r.HitTest(mode, r.Centre(), 1.0));
    TPosition2D grip;
    EXPECT_TRUE(r.HitGrip(mode, (r.p3 + r.p2) * 0.5 + TPosition2D(0.5, 0.0), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, ((r.p3 + r.p2) * 0.5).x, ((r.p3 + r.p2) * 0.5).y, "midpoint grip");
}

TEST(RectangleTransforms, InsideRectAndKeyPointsUseTheStoredCorners)
{
    const CRectangle r = Small();
    EXPECT_TRUE(r.IsInsideRect(TBox2D{-1.0, -1.0, 21.0, 11.0}));
    // The box equals the rectangle's own extent, and touching does not count as inside.
    EXPECT_FALSE(r.IsInsideRect(TBox2D{0.0, 0.0, 20.0, 10.0}));  // strictly inside
    EXPECT_FALSE(r.IsInsideRect(TBox2D{-1.0, -1.0, 19.0, 11.0}));

    struct Case {
        const char* what;
        TPosition2D point;
        bool matched;
        TPosition2D at;
    };
    // MatchKeyPoint takes no mode or aperture, so its reach is a fixed distance in drawing units:
    // 0.36 from a key point matches, 0.6 does not.
    const Case cases[] = {
        {"corner p4", {20.3, 9.8}, true, {20.0, 10.0}},
        {"midpoint of the bottom", {10.2, 0.3}, true, {10.0, 0.0}},
        {"0.6 from a corner", {20.6, 10.0}, false, {}},
        {"inside", {5.0, 5.0}, false, {}},
    };
    for (const Case& c : cases) {
        // The point is both input and result. A match moves it onto the key point, a miss has to
        // leave it as it was.
        TPosition2D point = c.point;
        EXPECT_EQ(r.MatchKeyPoint(point), c.matched) << c.what;
        const TPosition2D expected = c.matched ? c.at : c.point;
        EXPECT_POINT_NEAR(point, expected.x, expected.y, c.what);
    }

    // Turned by 30 degrees: the key points are those of the axis-aligned box
    // of p1 and p2, not the turned corners.
    CRectangle turned = r;
    turned.Rotate(TPosition2D(0.0, 0.0), PI / 6);
    // Turned, p1 is (-5, 8.66) and p2 (17.32, 10), so (p1.x, p2.y) is (-5, 10), a point on no
    // corner of the drawn figure. The real p4, (12.32, 18.66), lies far above that flat box and
    // does not match.
    TPosition2D boxCorner(turned.p1.x + 0.2, turned.p2.y + 0.1);
    EXPECT_TRUE(turned.MatchKeyPoint(boxCorner));
    EXPECT_POINT_NEAR(boxCorner, turned.p1.x, turned.p2.y, "box corner (p1.x, p2.y)");
    TPosition2D corner4 = turned.p4;
    EXPECT_FALSE(turned.MatchKeyPoint(corner4));
}

// For vertex editing and single breaks a rectangle answers like an entity that has none: (0, 0)
// for both ends, false or null, and no change. A piece is cut out with BreakBetweenPoints instead.
TEST(RectangleTransforms, BaseOperationsStayOff)
{
    platform::ImageCanvas canvas(10, 10);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0);
    CRectangle r = Small();
    EXPECT_POINT_NEAR(r.GetStartPoint(), 0.0, 0.0, "start");
    EXPECT_POINT_NEAR(r.GetEndPoint(), 0.0, 0.0, "end");
    EXPECT_FALSE(r.InsertVertex(mode, TPosition2D(10.0, 10.0)));
    // Nothing is returned to check; the comparison with a new Small() at the end shows that the
    // vertex at p1 is still there.
    r.DeleteVertex(mode, TPosition2D(0.0, 10.0));
    EXPECT_EQ(r.BreakAt(mode, TPosition2D(10.0, 10.0)), nullptr);
    EXPECT_EQ(r.BreakBetween(mode, TPosition2D(5.0, 10.0), TPosition2D(15.0, 10.0)), nullptr);
    EXPECT_TRUE(r.IsEqual(Small()));
}

// ---------------------------------------------------------------------------
// Break and fillet through the polygon

TEST(RectangleBreak, TwoPointsOnOneEdgeCutThatPieceOut)
{
    platform::ImageCanvas canvas(10, 10);
    CRectangle r = Small();
    r.SetPenColor(0x00FF00);
    r.SetPenStyle(1);
    r.SetBrushStyle(0);
    r.SetBrushColor(0x123456);
    r.SetLayer(4);
    struct Case {
        const char* what;
        double mmPerPixel;
        TPosition2D a, b;
        bool broken;
        Points chain;
    };
    // The chain starts at the cut point that comes later along the outline, goes round through p4,
    // p2, p3 and p1, and ends at the earlier one. The order in which the two points are given
    // makes no difference.
    const Points topCut{{15, 10}, {20, 10}, {20, 0}, {0, 0}, {0, 10}, {5, 10}};
    // Points beside an edge are replaced by their feet: (5, 11) becomes (5, 10). The cases on the
    // 10 mm sides use 0.1 mm per pixel, which makes the pick reach ten times smaller, so that (20,
    // 8), only 2 mm from the top edge, belongs clearly to p4-p2. Both points have to be on the
    // same edge; otherwise nothing is broken.
    const Case cases[] = {
        {"both on the top edge", 1.0, {5.0, 10.0}, {15.0, 10.0}, true, topCut},
        {"the other way round", 1.0, {15.0, 10.0}, {5.0, 10.0}, true, topCut},
        {"near the top edge: their feet", 1.0, {5.0, 11.0}, {15.0, 9.5}, true, topCut},
        {"both on p4-p2", 0.1, {20.0, 8.0}, {20.0, 2.0}, true, {{20, 2}, {20, 0}, {0, 0}, {0, 10}, {20, 10}, {20, 8}}},
        {"both on the closing edge", 0.1, {0.0, 8.0}, {0.0, 2.0}, true,
         {{0, 8}, {0, 10}, {20, 10}, {20, 0}, {0, 0}, {0, 2}}},
        {"top and bottom edges", 1.0, {5.0, 10.0}, {15.0, 0.0}, false, {}},
        {"a misses", 1.0, {10.0, 5.0}, {15.0, 10.0}, false, {}},
        {"b misses", 1.0, {5.0, 10.0}, {10.0, 5.0}, false, {}},
    };
    for (const Case& c : cases) {
        TDrawMode mode;
        // The factor 96 / 25.4 gives 1 mm per pixel, as in the pick fixture; multiplying it by
        // mmPerPixel gives the scale the case asks for.
        mode.Init(&canvas, DrawNormal, 96 / 25.4 * c.mmPerPixel, 1.0, 100, 100, 0, 0);
        const std::unique_ptr<CBreakLine> piece = r.BreakBetweenPoints(mode, c.a, c.b);
        ASSERT_EQ(piece != nullptr, c.broken) << c.what;
        // The rectangle stays whole, broken or not. The piece is a new entity that the caller
        // owns.
        ExpectCorners(r, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}, c.what);
        if (!piece)
            continue;
        // Once a part is cut out the outline is open, so the piece is a plain polyline, with that
        // class's type code 9 and name. Pen, brush and layer still come from the rectangle.
        EXPECT_EQ(dynamic_cast<CPolygon*>(piece.get()), nullptr) << c.what;
        EXPECT_EQ(piece->GetTypeId(), 9) << c.what;
        EXPECT_EQ(piece->name, QStringLiteral("折线")) << c.what;
        EXPECT_EQ(piece->penColor, 0x00FF00u) << c.what;
        EXPECT_EQ(piece->penStyle, 1) << c.what;
        EXPECT_EQ(piece->brushStyle, 0) << c.what;
        EXPECT_EQ(piece->brushColor, 0x123456u) << c.what;
        EXPECT_EQ(piece->layer, 4) << c.what;
        ExpectVertices(*piece, c.chain, c.what);
    }
}

// Only as far as "the pieces are those of the outline polygon's fillet":
// the polygon fillet itself is tested with the polygon.
TEST(RectangleFillet, AnswersThePiecesOfItsPolygon)
{
    platform::ImageCanvas canvas(10, 10);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0);
    CRectangle r(TPosition2D(0.0, 40.0), TPosition2D(80.0, 0.0));
    r.SetPenColor(0x00FF00);
    r.SetLayer(2);
    // Both tangent points are 10 mm from p4 (80, 40), one on each of its edges. The circle
    // touching the edges there has its centre at (70, 30) and radius 10; onArc is 9.90 from that
    // centre, on the side towards the corner.
    const TPosition2D t1(70.0, 40.0), t2(80.0, 30.0), onArc(77.0, 37.0);
    const std::vector<std::unique_ptr<CEntity>> pieces = r.Fillet(mode, t1, t2, onArc);
    // The polygon is a temporary that is gone after this statement, so the pieces it returned must
    // stand on their own.
    const std::vector<std::unique_ptr<CEntity>> expected = r.ToPolygon()->Fillet(mode, t1, t2, onArc);
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_NE(pieces[i], nullptr) << i;
        EXPECT_TRUE(pieces[i]->IsEqual(*expected[i])) << i;
    }
    ExpectCorners(r, {{0, 40}, {80, 0}, {0, 0}, {80, 40}}, "the rectangle itself");
}

// ---------------------------------------------------------------------------
// Drawing

// 60 x 60 pixels, one drawing millimetre per device pixel, drawing origin in
// the middle: the rectangle (-20, 20)-(20, -20) covers device 10..50, p1 at
// the device top-left (10, 10), p2 at (50, 50).
class RectangleDrawing : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{60, 60};
    CRectangle square{TPosition2D(-20.0, 20.0), TPosition2D(20.0, -20.0)};

    void SetUp() override { square.SetBrushColor(0x0000FF); }
    TDrawMode Mode(int kind, double origin = 30)
    {
        TDrawMode mode;
        mode.Init(&canvas, kind, 1.0, 1.0, origin, origin, 0, 0);
        // With as many millimetres to the inch as the canvas has dots, one drawing millimetre is
        // one pixel at scale 1. Device y grows downwards: with origin 30 the point (-20, 20) lands
        // on (30 - 20, 30 - 20) = (10, 10).
        mode.mmPerInch = canvas.LogPixelsX();
        return mode;
    }
    void Fill(platform::TColor colour)
    {
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{colour, platform::BrushStyle::Solid, {}});
    }
    void Clear() { Fill(platform::kWhite); }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Counts pixels that are not pure white, whatever drew them, so it means something only after
    // Clear(). QRect's right() and bottom() are the last pixels inside, hence the <= in the loops.
    int Inked(const QRect& area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += At(x, y) != qRgb(255, 255, 255);
        return n;
    }
    bool InkedNear(int x, int y) const { return Inked(QRect(x - 1, y - 1, 3, 3)) > 0; }
    // Pixels inked along each side (a band 3 px wide, corners left out).
    void ExpectAllSides(int minimum, const char* what) const
    {
        // Each band is 32 pixels long and 3 wide around its side. A solid line one pixel wide inks
        // 32 of them, so the minimum tells how many gaps a caller allows.
        EXPECT_GE(Inked(QRect(14, 9, 32, 3)), minimum) << what << ": top";
        EXPECT_GE(Inked(QRect(14, 49, 32, 3)), minimum) << what << ": bottom";
        EXPECT_GE(Inked(QRect(9, 14, 3, 32)), minimum) << what << ": left";
        EXPECT_GE(Inked(QRect(49, 14, 3, 32)), minimum) << what << ": right";
    }
};

TEST_F(RectangleDrawing, FillDependsOnBrushAndKindAndAllFourSidesAreDrawn)
{
    struct Case {
        const char* what;
        int brushStyle;
        int kind;
        bool filled;
    };
    const Case cases[] = {
        {"solid, normal", 0, DrawNormal, true},
        {"clear, normal", 1, DrawNormal, false},
        {"solid, XOR kind: outline only", 0, DrawXorHighlight, false},
        {"solid, dashed kind", 0, DrawDashed, true},
        {"clear, XOR aqua kind", 1, DrawXorAqua, false},
    };
    for (const Case& c : cases) {
        Clear();
        square.SetBrushStyle(c.brushStyle);
        square.Draw(Mode(c.kind));
        // The low byte of a TColor is red, so the fixture's brush colour 0x0000FF shows as
        // qRgb(255, 0, 0).
        EXPECT_EQ(At(30, 30), c.filled ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << c.what;
        ExpectAllSides(16, c.what);
        // The strips above and to the right of the square must stay white, so neither fill nor
        // outline may spill over.
        EXPECT_EQ(Inked(QRect(0, 0, 60, 7)), 0) << c.what;
        EXPECT_EQ(Inked(QRect(53, 0, 7, 60)), 0) << c.what;
    }

    // A hatch inks part of the interior.
    Clear();
    square.SetBrushStyle(6);
    square.Draw(Mode(DrawNormal));
    // 144 is the whole 12 x 12 block in the middle: a hatch must ink some of it but not all,
    // unlike a clear or a solid brush.
    const int inked = Inked(QRect(24, 24, 12, 12));
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 144);
}

// Drawing twice restores the image: the class checks.
TEST_F(RectangleDrawing, XorKindDrawsTheOutlineOnly)
{
    Fill(0x336699);
    // The right half becomes white, so the outline is tested over two backgrounds: the left side
    // crosses the coloured half, the other three points lie on white.
    canvas.FillRect(QRect(30, 0, 30, 60), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
    // A deep copy, so drawing on the canvas cannot change the picture it is compared with.
    const QImage before = canvas.Image().copy();
    square.SetBrushStyle(0);
    square.SetPenWidth(3);
    const TDrawMode mode = Mode(DrawXorHighlight);
    square.Draw(mode);
    EXPECT_EQ(At(30, 30), before.pixel(30, 30));
    EXPECT_EQ(At(20, 30), before.pixel(20, 30));
    for (const QPoint side : {QPoint(10, 30), QPoint(50, 30), QPoint(30, 10), QPoint(40, 50)})
        EXPECT_NE(At(side.x(), side.y()), before.pixel(side)) << side.x() << ", " << side.y();
}

TEST_F(RectangleDrawing, EraseKindWipesTheNormalOutline)
{
    Clear();
    square.Draw(Mode(DrawNormal));
    ExpectAllSides(30, "drawn");
    square.Draw(Mode(DrawErase));
    // Not one pixel may remain: the erase kind has to cover exactly what the normal kind drew.
    EXPECT_EQ(Inked(QRect(0, 0, 60, 60)), 0);

    // No canvas: nothing to draw on, nothing happens.
    TDrawMode none;
    square.Draw(none);
    square.DrawGrips(none);
    square.DrawDiagonals(none);
}

TEST_F(RectangleDrawing, GripsMarkCornersAndEdgeMidpoints)
{
    Clear();
    square.DrawGrips(Mode(DrawNormal));
    // Looks for ink in a 9 x 9 block around the point, which leaves the shape and exact size of
    // the marks open.
    const auto marked = [this](int x, int y) { return Inked(QRect(x - 4, y - 4, 9, 9)) > 0; };
    for (const QPoint p : {QPoint(10, 10), QPoint(50, 50), QPoint(10, 50), QPoint(50, 10), QPoint(30, 10),
                           QPoint(10, 30), QPoint(30, 50), QPoint(50, 30)})
        EXPECT_TRUE(marked(p.x(), p.y())) << p.x() << ", " << p.y();
    EXPECT_FALSE(marked(30, 30));
    // (20, 10) lies on the top side, between a corner mark and a midpoint mark. White there means
    // that DrawGrips does not draw the outline as well.
    EXPECT_FALSE(marked(20, 10));
}

TEST_F(RectangleDrawing, BoxFrameIsBlueDashDotDotInTheNormalKind)
{
    // The entity's own pen is red and hidden; the frame ignores it.
    square.SetPenColor(0x0000FF);
    square.SetPenStyle(5);
    Clear();
    const TDrawMode xor_ = Mode(DrawXorHighlight);
    square.DrawBoxFrame(xor_);
    const QImage once = canvas.Image().copy();
    int blue = 0, other = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb c = At(x, y);
            if (c == qRgb(0, 0, 255))
                ++blue;
            else if (c != qRgb(255, 255, 255))
                ++other;
        }
    // The outline is about 160 pixels long, so 40 leaves room for the gaps of the pattern. Every
    // other pixel must be pure white: no entity red and no blended shades.
    EXPECT_GT(blue, 40);
    EXPECT_EQ(other, 0);
    ExpectAllSides(8, "frame");
    // Broken, not solid.
    EXPECT_LT(Inked(QRect(14, 10, 32, 1)), 32);
    EXPECT_EQ(At(30, 30), qRgb(255, 255, 255));
    // Not XOR: a second frame does not erase the first.
    square.DrawBoxFrame(xor_);
    EXPECT_EQ(canvas.Image(), once);
}

TEST_F(RectangleDrawing, DiagonalsUseThePlainEntityPen)
{
    square.SetPenColor(0x00FF00);
    Clear();
    square.DrawDiagonals(Mode(DrawXorHighlight));
    // (20, 20) and (40, 40) lie on the diagonal p1-p2, (40, 20) and (20, 40) on p3-p4, and the
    // centre on both. The colour is the plain pen green even though the mode is an XOR kind.
    for (const QPoint p : {QPoint(30, 30), QPoint(20, 20), QPoint(40, 40), QPoint(40, 20), QPoint(20, 40)})
        EXPECT_EQ(At(p.x(), p.y()), qRgb(0, 255, 0)) << p.x() << ", " << p.y();
    EXPECT_EQ(Inked(QRect(14, 9, 32, 3)), 0);  // no side
    EXPECT_EQ(Inked(QRect(9, 14, 3, 32)), 0);
}

TEST_F(RectangleDrawing, RegionAndDeviceBox)
{
    const QRegion region = square.CreateRegion(Mode(DrawNormal));
    EXPECT_TRUE(region.contains(QPoint(30, 30)));
    EXPECT_TRUE(region.contains(QPoint(12, 12)));
    EXPECT_FALSE(region.contains(QPoint(5, 30)));
    EXPECT_FALSE(region.contains(QPoint(55, 55)));

    // Turned by 45 degrees: a diamond, not its bounding box.
    CRectangle diamond = square;
    diamond.Rotate(TPosition2D(0.0, 0.0), PI / 4);
    const QRegion turned = diamond.CreateRegion(Mode(DrawNormal));
    // The half diagonal is 20 * 1.414 = 28.28, so the left tip is at device x 1.72 and (5, 30) is
    // inside. (12, 12) is 18 + 18 = 36 from the centre counted along both axes, more than 28.28:
    // outside the diamond, though inside its bounding box.
    EXPECT_TRUE(turned.contains(QPoint(30, 30)));
    EXPECT_TRUE(turned.contains(QPoint(5, 30)));
    EXPECT_FALSE(turned.contains(QPoint(12, 12)));

    struct Case {
        const char* what;
        CRectangle rectangle;
        double origin;
        TDeviceBox expected;
    };
    const CRectangle mirrored(TPosition2D(20.0, 20.0), TPosition2D(-20.0, -20.0));
    // With origin 30.7 the edges fall on 10.7 and 50.7; cutting off the fraction gives 10 and 50,
    // where rounding would give 11 and 51. The box copies p1 to left and top and p2 to right and
    // bottom, so left can be greater than right, and a caller that needs a positive width has to
    // order them itself.
    const Case cases[] = {
        {"device p1 and p2", square, 30.0, {10, 10, 50, 50}},
        {"truncated toward zero", square, 30.7, {10, 10, 50, 50}},
        {"p1 on the right: not normalised", mirrored, 30.0, {50, 10, 10, 50}},
    };
    for (const Case& c : cases) {
        const TDeviceBox box = c.rectangle.DeviceBox(Mode(DrawNormal, c.origin));
        EXPECT_EQ(box.left, c.expected.left) << c.what;
        EXPECT_EQ(box.top, c.expected.top) << c.what;
        EXPECT_EQ(box.right, c.expected.right) << c.what;
        EXPECT_EQ(box.bottom, c.expected.bottom) << c.what;
    }
}

}  // namespace
