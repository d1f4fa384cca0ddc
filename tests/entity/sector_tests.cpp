/*
 * Checks CPie, an arc closed by two radii to its centre, often beside the CArc sliced from the
 * same object, so that a case shows what the radii add. Helpers turn entities into bytes or boxes,
 * and Slice, SampleSector and Quarter supply the shared shapes. Record tests go from entity to
 * bytes and back through the type-code factory. Pick tests use the two modes made in SetUp, while
 * drawing tests paint a 60 by 60 canvas and probe its pixels. Sectors with their points on one
 * line or in one place recur, because they have no usable centre and must work without radii.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "entity/arc.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/sector.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "platform/read_error.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::PixelMode;

namespace {

// The expression is evaluated once, into p_, and the do/while form makes the macro a single
// statement, so it can stand under an unbraced for. A tolerance of 0.0 asks for exactly equal
// coordinates.
#define EXPECT_POINT_NEAR(actual, ex, ey, tol)     \
    do {                                           \
        const TPosition2D p_ = (actual);           \
        EXPECT_NEAR(p_.x, (ex), (tol)) << #actual; \
        EXPECT_NEAR(p_.y, (ey), (tol)) << #actual; \
    } while (0)

// The four numbers follow the field order of TBox2D: both minima, then both maxima. The box
// expression is evaluated once.
#define EXPECT_BOX_EQ(box, x0, y0, x1, y1) \
    do {                                   \
        const TBox2D b_ = (box);           \
        EXPECT_NEAR(b_.minX, (x0), 1e-9);  \
        EXPECT_NEAR(b_.minY, (y0), 1e-9);  \
        EXPECT_NEAR(b_.maxX, (x1), 1e-9);  \
        EXPECT_NEAR(b_.maxY, (y1), 1e-9);  \
    } while (0)

// The temporary from toLatin1 lives until the end of the full expression, so the pointer stays
// valid during the call. It must not be kept in a variable of its own.
QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// Save writes the entity's own record without a type code; WriteEntityWithType puts the four bytes
// of the code in front of the same record.
QByteArray Record(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// The box starts at -99 on all sides so that GetExtent has to overwrite it. An implementation that
// only widened the incoming box would leave -99 in the minima and fail the comparison.
TBox2D Extent(const CEntity& entity)
{
    TBox2D box{-99, -99, -99, -99};
    entity.GetExtent(box);
    return box;
}

// Angles run counter-clockwise from +x, with y upwards: Polar(10, 30) is (8.6603, 5).
TPosition2D Polar(double radius, double degrees)
{
    return TPosition2D(radius * std::cos(degrees * PI / 180), radius * std::sin(degrees * PI / 180));
}

// The 30-degree sector of radius 10 about the origin, from (10, 0)
// counter-clockwise to (8.6603, 5).
CPie Slice()
{
    // The constructor takes start, end and a point on the arc. The third point picks which of the
    // two arcs between the ends is meant; here 15 degrees lies on the short one.
    return CPie(Polar(10, 0), Polar(10, 30), Polar(10, 15));
}

// The three points are not equally far from the origin, so the circle through them has its centre
// elsewhere. They must come back from a record exactly as given, with nothing recomputed. The pen
// colour and layer are repeated in kFields and the points in kPoints, so a change here has to be
// made there too.
CPie SampleSector()
{
    CPie pie(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0), TPosition2D(1.5, -2.0));
    pie.SetPenColor(0x0000FF);
    pie.SetLayer(3);
    return pie;
}

// Attributes after the name: typeId 7, pen colour 0x0000FF, pen style 0,
// width 1, brush style 1, brush colour 0, layer 3.
const char* const kFields = "07000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// The points of SampleSector in record order: start, end, then the point on the arc, each with x
// before y.
const char* const kPoints =
    "0000000000002440 0000000000000000 0000000000000000 0000000000002440 000000000000f83f 00000000000000c0";

// `mode`: an aperture of n pixels is n millimetres. `fine`: the pick
// aperture, which the nearest-point snaps always use, is 1 mm.
class SectorPick : public ::testing::Test {
protected:
    // Declared before the modes and owned by the fixture, because both modes are given a pointer
    // to it.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    TDrawMode fine;

    void SetUp() override
    {
        // A 96-dpi pixel measures 25.4 / 96 mm, so the scale 96 / 25.4 makes one pixel span one
        // drawing millimetre. Dividing by PickAperture in the second mode makes PickAperture
        // pixels together span one millimetre.
        mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0);
        fine.Init(&canvas, DrawNormal, 96 / 25.4 / PickAperture, 1.0, 100, 100, 0, 0);
    }
};

// ---------------------------------------------------------------------------
// Construction, factory, record

TEST(Sector, DefaultsCopiesAndFactory)
{
    const CPie pie;
    EXPECT_EQ(pie.GetTypeId(), 7);
    EXPECT_EQ(pie.name, QStringLiteral("扇型"));
    EXPECT_EQ(pie.brushStyle, 1);
    EXPECT_POINT_NEAR(pie.end, 0.0, 0.0, 0.0);

    const std::unique_ptr<CEntity> made = CreateEntityByType(7);
    // The cast, and not just the type code, shows that the factory made the derived class; a CArc
    // carrying code 7 would fail here.
    ASSERT_NE(dynamic_cast<CPie*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(CPie()));
    EXPECT_EQ(EntityCaption(7), QStringLiteral("扇型"));

    const CPie built(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0), TPosition2D(5.0, 7.0));
    EXPECT_POINT_NEAR(built.start, 1.0, 2.0, 0.0);
    EXPECT_POINT_NEAR(built.end, 3.0, 4.0, 0.0);
    EXPECT_POINT_NEAR(built.onArc, 5.0, 7.0, 0.0);

    CPie sample = SampleSector();
    // Style 0 differs from the default 1, so a clone, copy or assignment that fell back to default
    // attributes would not compare equal.
    sample.SetBrushStyle(0);
    const std::unique_ptr<CEntity> clone = sample.Clone();
    ASSERT_NE(dynamic_cast<CPie*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(sample));
    const CPie copy(sample);
    EXPECT_EQ(copy.GetTypeId(), 7);
    EXPECT_TRUE(copy.IsEqual(sample));
    CPie assigned;
    assigned = sample;
    EXPECT_TRUE(assigned.IsEqual(sample));
    // Slicing to the base gives a plain arc with the arc's own code 5: the code belongs to the
    // class and is not copied along. Later tests use this slice to get the bare arc of a sector.
    EXPECT_EQ(CArc(sample).GetTypeId(), 5);

    // Resets name and brush but leaves the geometry alone, so the point on the arc is still (1.5,
    // -2).
    sample.SetDefaults();
    EXPECT_EQ(sample.name, QStringLiteral("扇型"));
    EXPECT_EQ(sample.brushStyle, 1);
    EXPECT_POINT_NEAR(sample.onArc, 1.5, -2.0, 0.0);
}

TEST(SectorRecord, IsTheArcRecordUnderCodeSeven)
{
    // Marker of the arc layout, then the entity part with the name as wide text, the shared
    // attribute fields, a zero integer and the three points. Nothing in it is particular to the
    // sector except the name and the type code within the fields.
    const QString record = QStringLiteral("fdffffff feffffff 02000000 4762 8b57 0000 ") + kFields + " 00000000 " +
                           kPoints;
    EXPECT_EQ(HexBytes(Record(SampleSector())), HexBytes(Hex(record)));

    platform::BinaryWriter out;
    WriteEntityWithType(out, SampleSector());
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex("07000000 " + record)));
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CPie*>(read.get()), nullptr);
    // Checked besides equality because a reader that stopped early would put every following
    // entity of a list out of step.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read->IsEqual(SampleSector()));
    EXPECT_EQ(HexBytes(Record(*read)), HexBytes(Hex(record)));
}

TEST(SectorRecord, ReadsEveryLayoutThroughTheFactory)
{
    const QString fields = QString::fromLatin1(kFields);
    // The older forms store centre, start and end but no point on the arc, so the reader has to
    // derive one.
    const QString centre = "0000000000000000 0000000000000000 ";
    // Start (0, 10), end (10, 0): counter-clockwise the long way round.
    const QString swappedEnds = "0000000000000000 0000000000002440 0000000000002440 0000000000000000";
    const QString wideName = "feffffff 02000000 4762 8b57 0000 " + fields + " 00000000 ";
    const QString narrowName = "ffffffff 04000000 c9c8 d0cd " + fields + " 00000000 ";
    const QString oldestName = "04000000 c9c8 d0cd " + fields + " ";
    // The arc runs counter-clockwise from 90 to 360 degrees, a sweep of 270. Its middle is at 90 +
    // 135 = 225 degrees, which on radius 10 is (-m, -m) with m = 7.0711.
    const double m = 10 / std::sqrt(2.0);
    // Holds the record without its type code, which the loop puts in front, and the three points
    // expected after reading.
    struct Case {
        const char* what;
        QString bytes;
        TPosition2D start, end, onArc;
    };
    const Case cases[] = {
        {"current", "fdffffff " + wideName + kPoints, {10.0, 0.0}, {0.0, 10.0}, {1.5, -2.0}},
        {"arc marker, narrow name", "fdffffff " + narrowName + kPoints, {10.0, 0.0}, {0.0, 10.0}, {1.5, -2.0}},
        {"centre form, wide name", wideName + centre + swappedEnds, {0.0, 10.0}, {10.0, 0.0}, {-m, -m}},
        {"centre form, narrow name", narrowName + centre + swappedEnds, {0.0, 10.0}, {10.0, 0.0}, {-m, -m}},
        {"centre form, oldest entity part", oldestName + centre + swappedEnds, {0.0, 10.0}, {10.0, 0.0}, {-m, -m}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::BinaryReader in(Hex("07000000 " + c.bytes));
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        const auto* pie = dynamic_cast<const CPie*>(read.get());
        ASSERT_NE(pie, nullptr);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(pie->name, QStringLiteral("扇型"));
        EXPECT_EQ(pie->GetTypeId(), 7);
        EXPECT_EQ(pie->penColor, 0x0000FFu);
        // The ends are stored numbers and come back almost exactly, while the point on the arc may
        // have gone through trigonometry and gets a wider tolerance.
        EXPECT_POINT_NEAR(pie->start, c.start.x, c.start.y, 1e-12);
        EXPECT_POINT_NEAR(pie->end, c.end.x, c.end.y, 1e-12);
        EXPECT_POINT_NEAR(pie->onArc, c.onArc.x, c.onArc.y, 1e-9);
    }

    platform::BinaryWriter out;
    WriteEntityWithType(out, SampleSector());
    // Cuts the record at each length from 0 to one byte short of the whole, so a cut falls inside
    // every field. The full length is left out because it reads without error.
    for (qsizetype n = 0; n < out.Buffer().size(); ++n) {
        platform::BinaryReader in(out.Buffer().left(n));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << n << " bytes";
    }
}

// ---------------------------------------------------------------------------
// Geometry and picking

TEST(SectorGeometry, ExtentAndWindowTakeTheCentreIn)
{
    // The arc alone spans x from 8.6603 to 10. The centre at (0, 0) pulls the left side to 0,
    // while the top stays at the end's height, 10 * sin 30 = 5.
    EXPECT_BOX_EQ(Extent(Slice()), 0.0, 0.0, 10.0, 5.0);
    EXPECT_BOX_EQ(Extent(CArc(Slice())), 10 * std::cos(PI / 6), 0.0, 10.0, 5.0);
    // A sector over the axis points: the arc's box already holds the centre.
    EXPECT_BOX_EQ(Extent(CPie({10.0, 0.0}, {0.0, 10.0}, Polar(10, 225))), -10.0, -10.0, 10.0, 10.0);

    // The two flags are the answers expected of the sector and of its bare arc for the same
    // window. They differ just where the window holds the arc but not the centre.
    struct Case {
        TBox2D box;
        bool sector;
        bool arc;
    };
    const Case cases[] = {
        {{-1, -1, 11, 6}, true, true},
        {{1, -1, 11, 6}, false, true},   // leaves out only the centre
        {{-1, -1, 11, 4}, false, false},  // the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Slice().IsInsideRect(c.box), c.sector) << c.box.minX << " " << c.box.maxY;
        EXPECT_EQ(CArc(Slice()).IsInsideRect(c.box), c.arc) << c.box.minX << " " << c.box.maxY;
    }
}

TEST_F(SectorPick, HitsTheArcAndBothRadiiButNotTheInside)
{
    struct Case {
        const char* what;
        TPosition2D point;
        double aperture;  // millimetres here
        bool sector;
        bool arc;
    };
    // The point (6, 1.5) is 1.5 from the start radius, about 1.70 from the end radius and 3.8 from
    // the arc, so an aperture of 1 misses and 2 hits. The point (-5, 0) lies on the start radius's
    // line but 5 from its nearest end, so the radii have to be tested as segments and not as
    // lines.
    const Case cases[] = {
        {"on the radius to the start", {5.0, 0.0}, 1.0, true, false},
        {"on the radius to the end", Polar(5, 30), 1.0, true, false},
        {"on the arc", Polar(10, 20), 1.0, true, true},
        {"inside, 1.5 from the nearest edge", {6.0, 1.5}, 1.0, false, false},
        {"the same with a wider aperture", {6.0, 1.5}, 2.0, true, false},
        {"the centre", {0.0, 0.0}, 1.0, true, false},
        {"a radius's line beyond the centre", {-5.0, 0.0}, 1.0, false, false},
        {"the circle off the arc", {0.0, 10.0}, 1.0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Slice().HitTest(mode, c.point, c.aperture), c.sector) << c.what;
        EXPECT_EQ(CArc(Slice()).HitTest(mode, c.point, c.aperture), c.arc) << c.what;
    }
}

TEST_F(SectorPick, GripsAreTheArcsKeyPointsCentreIncluded)
{
    struct Case {
        TPosition2D point;
        bool hit;
        TPosition2D key;
    };
    // Each hit point lies at most about 1.3 from its key point, whereas (5, -5) is about 7.07 from
    // the nearest ones, the centre and the start.
    const Case cases[] = {
        {{0.5, 0.5}, true, {0.0, 0.0}},
        {{9.0, 2.6}, true, Polar(10, 15)},
        {{10.5, -1.0}, true, {10.0, 0.0}},
        {{8.2, 6.2}, true, Polar(10, 30)},
        {{5.0, -5.0}, false, {}},
    };
    for (const Case& c : cases) {
        // On a miss the output must stay as the caller left it; (99, 99) is no key point, so any
        // write shows up.
        TPosition2D grip(99.0, 99.0);
        EXPECT_EQ(Slice().HitGrip(mode, c.point, grip, PickAperture), c.hit) << c.point.x;
        const TPosition2D expected = c.hit ? c.key : TPosition2D(99.0, 99.0);
        EXPECT_POINT_NEAR(grip, expected.x, expected.y, 1e-9);
    }
}

TEST_F(SectorPick, NearestTriesTheArcThenEachRadius)
{
    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
        TPosition2D snapped;
    };
    // The length of (3, 2.5) projected on the 30-degree direction: 2.598 + 1.25 = 3.848. The foot
    // of the perpendicular is Polar(3.848, 30), and the point is about 0.67 from it, inside the
    // aperture of 1 mm.
    const double along = 3 * std::cos(PI / 6) + 2.5 * 0.5;
    const Case cases[] = {
        {"arc: radial projection", Polar(10.3, 20), true, Polar(10, 20)},
        {"radius to the start", {5.0, 0.5}, true, {5.0, 0.0}},
        {"radius to the end", {3.0, 2.5}, true, Polar(along, 30)},
        {"inside, on nothing", {6.0, 1.5}, false, {}},
    };
    for (const Case& c : cases) {
        TPosition2D out(99.0, 99.0);
        // SnapNearest takes no aperture argument, so the reach can only be set through the mode.
        // With the fine mode, (6, 1.5) is 1.5 mm from the nearest edge and finds nothing.
        EXPECT_EQ(Slice().SnapNearest(fine, c.point, out), c.hit) << c.what;
        const TPosition2D expected = c.hit ? c.snapped : TPosition2D(99.0, 99.0);
        EXPECT_POINT_NEAR(out, expected.x, expected.y, 1e-6);
    }
}

TEST(SectorGeometry, IntersectionsArcFirstThenEachRadiusLine)
{
    struct Case {
        const char* what;
        TPosition2D a, b;
        std::vector<TPosition2D> expected;
    };
    // The line x = 5 meets the circle at plus and minus 60 degrees, outside the arc's 0 to 30, so
    // only the radii answer, at y = 0 and 5 * tan 30 = 2.887. The line y = 2 meets the arc at x =
    // sqrt(96) = 9.798 and is parallel to the start radius, leaving x = 3.464 on the end radius.
    // Through the centre, the same point is reported twice and not merged.
    const Case cases[] = {
        {"vertical: no arc point, then the radius lines in order", {5.0, -20.0}, {5.0, 20.0},
         {{5.0, 0.0}, {5.0, 5 * std::tan(PI / 6)}}},
        {"through the centre: the centre from each radius line", {-20.0, 20.0}, {20.0, -20.0},
         {{0.0, 0.0}, {0.0, 0.0}}},
        {"horizontal: the arc, then only the end's radius line", {-20.0, 2.0}, {20.0, 2.0},
         {{std::sqrt(96.0), 2.0}, {2 / std::tan(PI / 6), 2.0}}},
        {"a zero-length line has no direction", {5.0, 1.0}, {5.0, 1.0}, {}},
    };
    for (const Case& c : cases) {
        // The existing element must survive, so results are compared from index 1 on and the
        // expected size is one larger.
        std::vector<TPosition2D> points{{-1.0, -1.0}};  // appended to
        Slice().IntersectWithLine(CLine(c.a, c.b), points);
        // An ASSERT, since the loop below would index past the end of a vector that is too short.
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i + 1], c.expected[i].x, c.expected[i].y, 1e-4);
    }
}

TEST_F(SectorPick, EditsMoveThePointsAndTheRadiiFollow)
{
    struct Case {
        const char* what;
        // A std::function and not a plain function pointer, because some edits capture the
        // fixture's mode or c30.
        std::function<void(CPie&)> edit;
        TBox2D extent;
    };
    const double c30 = 10 * std::cos(PI / 6);
    // Rotating puts the slice between 90 and 120 degrees, so it reaches x = 10 * cos 120 = -5 and
    // y = 10. The last argument of MoveGrip tells a move of the whole entity, 2, from the drag of
    // one handle, 0. No centre is set in any case: the expected boxes come out right only if it is
    // derived again from the moved points.
    const Case cases[] = {
        {"rotate a quarter turn", [](CPie& p) { p.Rotate({0.0, 0.0}, PI / 2); }, {-5, 0, 0, 10}},
        {"mirror across the y axis", [](CPie& p) { p.Mirror({0.0, 0.0}, {0.0, 1.0}); }, {-10, 0, 0, 5}},
        {"scale by two", [](CPie& p) { p.Scale({0.0, 0.0}, 2, 2); }, {0, 0, 20, 10}},
        {"move all", [&](CPie& p) { p.MoveGrip(mode, {0.0, 0.0}, {1.0, -2.0}, 2); }, {1, -2, 11, 3}},
        {"the centre is no handle", [&](CPie& p) { p.MoveGrip(mode, {0.5, 0.5}, {5.0, 5.0}, 0); }, {0, 0, 10, 5}},
        // The end dragged to (c30, -5), at -30 degrees on the same circle: the
        // arc now runs from the start through (9.66, 2.59) the long way round.
        {"drag the end", [&](CPie& p) { p.MoveGrip(mode, Polar(10, 30), {c30, -5.0}, 0); }, {-10, -10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPie pie = Slice();
        c.edit(pie);
        EXPECT_EQ(pie.GetTypeId(), 7);
        EXPECT_BOX_EQ(Extent(pie), c.extent.minX, c.extent.minY, c.extent.maxX, c.extent.maxY);
    }
}

// ---------------------------------------------------------------------------
// Path and drawing

TEST(SectorPath, ArcThenInToTheCentreAndOutInOneFigure)
{
    platform::ImageCanvas canvas{60, 60};
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 30, 30);
    platform::Path path;
    CPie({20.0, 0.0}, {0.0, 20.0}, Polar(20, 45)).AddToPath(mode, path);
    const auto& points = path.Points();
    const auto& types = path.Types();
    // Four points for the single curve of a quarter circle, then at least the centre and the start
    // again. The line points are counted from the end of the path because more than two are
    // allowed.
    ASSERT_GE(path.PointCount(), 6);
    EXPECT_EQ(types[0], platform::PathPointType::Start);
    EXPECT_NEAR(points[0].x(), 50.0, 1e-4);
    EXPECT_NEAR(points[0].y(), 30.0, 1e-4);
    // The mask drops flag bits from the type. The line points further down are compared unmasked,
    // so a close flag on one of them would fail.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(types[i] & platform::PathPointType::TypeMask, platform::PathPointType::Bezier) << i;
    EXPECT_NEAR(points[3].x(), 30.0, 1e-4);
    EXPECT_NEAR(points[3].y(), 10.0, 1e-4);
    const int n = path.PointCount();
    for (int i = 4; i < n; ++i)
        EXPECT_EQ(types[i], platform::PathPointType::Line) << i;  // continuing, never closed
    EXPECT_EQ(points[n - 2], QPointF(30.0, 30.0));
    EXPECT_EQ(points[n - 1], QPointF(50.0, 30.0));

    // Degenerate: the arc's segments and no radii to the origin.
    platform::Path straight;
    // The points lie on one line, at device height 30 - 5 = 25. A radius to the origin would add a
    // point at height 30.
    CPie({-10.0, 5.0}, {10.0, 5.0}, {0.0, 5.0}).AddToPath(mode, straight);
    EXPECT_EQ(straight.PointCount(), 7);
    for (const QPointF& p : straight.Points())
        EXPECT_EQ(p.y(), 25.0);
}

class SectorDrawing : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{60, 60};
    const QRgb white = qRgb(255, 255, 255);

    // Radius 20 about the middle: radii to (50, 30) and (30, 10), the arc
    // through (44, 16).
    static CPie Quarter() { return CPie({20.0, 0.0}, {0.0, 20.0}, Polar(20, 45)); }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Looks at the 3 by 3 block around the pixel, so rounding a line to its neighbour does not
    // matter. The block must lie inside the image: x and y from 1 to 58.
    bool InkedNear(int x, int y, QRgb background) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Image().pixel(x + dx, y + dy) != background)
                    return true;
        return false;
    }
    // The mask removes the alpha byte of the QRgb. White and grey have equal channels, so the
    // order of red and blue plays no part; another colour would need its channels checked.
    void Paint(QRgb colour)
    {
        canvas.SetPen(platform::Pen());
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{colour & 0xFFFFFF, platform::BrushStyle::Solid, {}});
    }
    // The limits are inclusive: ink on x0, x1, y0 or y1 still counts as inside.
    bool InkedOutside(int x0, int y0, int x1, int y1) const
    {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && At(x, y) != white)
                    return true;
        return false;
    }
};

TEST_F(SectorDrawing, EveryKindOutlinesArcAndRadii)
{
    // Mid-grey lets both darker and lighter ink show, which a white or black ground would not do
    // for every kind.
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    for (int kind : {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua}) {
        Paint(grey);
        Quarter().Draw(PixelMode(&canvas, kind, 30, 30));
        EXPECT_TRUE(InkedNear(44, 16, grey)) << kind;  // arc
        EXPECT_TRUE(InkedNear(40, 30, grey)) << kind;  // radius to the start
        EXPECT_TRUE(InkedNear(30, 20, grey)) << kind;  // radius to the end
        EXPECT_EQ(At(37, 23), grey) << kind;           // inside, clear brush
        EXPECT_FALSE(InkedNear(40, 20, grey)) << kind;  // where a chord would run
        EXPECT_FALSE(InkedNear(10, 30, grey)) << kind;
    }
    Quarter().Draw(TDrawMode());  // no canvas: nothing
}

TEST_F(SectorDrawing, SolidBrushFillsTheWholeSliceExceptInOutlineKinds)
{
    CPie pie = Quarter();
    pie.SetBrushStyle(0);
    pie.SetBrushColor(0x0000FF);
    Paint(white);
    pie.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    const QRgb red = qRgb(255, 0, 0);
    // In drawing units this is (5, 5), where x + y = 10 lies below the chord x + y = 20. The next
    // probe is (12, 12): its sum 24 is past the chord, and its distance 16.97 is still inside the
    // radius 20.
    EXPECT_EQ(At(35, 25), red);  // the centre's side of the chord: the arc alone leaves it
    EXPECT_EQ(At(42, 18), red);  // between chord and arc
    EXPECT_EQ(At(25, 35), white);
    EXPECT_EQ(At(40, 35), white);
    EXPECT_EQ(At(20, 20), white);

    Paint(white);
    pie.Draw(PixelMode(&canvas, DrawOutline, 30, 30));
    EXPECT_EQ(At(35, 25), white);
    EXPECT_TRUE(InkedNear(40, 30, white));
}

// Drawing twice restores the image: the class checks.
TEST_F(SectorDrawing, XorKindIsTheOutline)
{
    struct Case {
        const char* what;
        CPie pie;
        QPoint inked;
    };
    const Case cases[] = {
        {"quarter", Quarter(), {40, 30}},
        {"three quarters", CPie({20.0, 0.0}, {0.0, 20.0}, Polar(20, 225)), {30, 20}},
        {"straight", CPie({-20.0, 10.0}, {0.0, 10.0}, {-5.0, 10.0}), {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paint(white);
        // Colours the left half, x from 0 to 29, so the figures are drawn over more than one
        // background.
        canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
        const QImage before = canvas.Image().copy();
        CPie pie = c.pie;
        // A solid brush and a wide pen are set on purpose, to show that this kind does not fill
        // even when the entity asks for it.
        pie.SetBrushStyle(0);
        pie.SetPenWidth(3);
        const TDrawMode mode = PixelMode(&canvas, DrawXorHighlight, 30, 30);
        pie.Draw(mode);
        EXPECT_TRUE(InkedNear(c.inked.x(), c.inked.y(), before.pixel(c.inked)));
        // This pixel, at (7, 7), lies inside the quarter, and the next, at (-8, -8), inside the
        // three-quarter sector. Both are checked in every case.
        EXPECT_EQ(canvas.Image().pixel(37, 23), before.pixel(37, 23));  // no fill
        EXPECT_EQ(canvas.Image().pixel(22, 38), before.pixel(22, 38));
    }
}

TEST_F(SectorDrawing, DegenerateSectorsHaveNoRadiiToTheOrigin)
{
    // Straight, and all three points at one place: only the segments, never
    // lines to the origin's pixel (30, 30).
    CPie straight({5.0, 10.0}, {25.0, 10.0}, {15.0, 10.0});
    straight.SetBrushStyle(0);
    for (int kind : {DrawNormal, DrawXorHighlight}) {
        Paint(white);
        straight.Draw(PixelMode(&canvas, kind, 30, 30));
        // All three points fall on device (35, 35), outside the box tested below, so this sector
        // must leave no ink at all.
        CPie({5.0, -5.0}, {5.0, -5.0}, {5.0, -5.0}).Draw(PixelMode(&canvas, kind, 30, 30));
        EXPECT_TRUE(InkedNear(40, 20, white)) << kind;
        // The straight sector runs from device (35, 20) to (55, 20); the box allows two pixels on
        // each side for the pen.
        EXPECT_FALSE(InkedOutside(33, 18, 57, 22)) << kind;
    }
}

TEST_F(SectorDrawing, FarCentreKeepsTheRadiiDirections)
{
    // A nearly straight arc along 30 degrees, bulging left by 1e-8 mm: its
    // centre lies about 5e9 mm away to the right, far beyond device
    // integers. The radii leave the ends along (0.5, -0.866), on the device
    // (0.5, 0.866): from (20, 25) through (30, 42), from (37, 15) through
    // (53, 42).
    const TPosition2D s(-10.0, 5.0);
    const TPosition2D e = s + Polar(20, 30);
    const TPosition2D n = Polar(1, 120);
    // The half chord is 10 and the bulge 1e-8, so the radius is about 10 * 10 / (2 * 1e-8) = 5e9.
    CPie pie(s, e, (s + e) * 0.5 + n * 1e-8);
    // If the sector counted as degenerate it would have no radii and the probes below would have
    // nothing to find, so this must hold first.
    ASSERT_FALSE(pie.IsDegenerate());
    ASSERT_GT(pie.GetCentre().DistanceTo(s), 1e9);

    Paint(white);
    pie.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_TRUE(InkedNear(30, 42, white));
    EXPECT_TRUE(InkedNear(35, 51, white));
    EXPECT_TRUE(InkedNear(53, 42, white));
    // Clamping each coordinate on its own would turn them to 45 degrees.
    EXPECT_EQ(At(37, 42), white);
    EXPECT_EQ(At(45, 50), white);

    // Filled: the strip between the radii, nothing beside it.
    pie.SetBrushStyle(0);
    Paint(white);
    pie.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    // At height 42 the radii pass x = 30 and x = 53, at height 55 about x = 37 and x = 60; both
    // probes lie between them. The two after these lie to the left and right of the strip.
    EXPECT_NE(At(40, 42), white);
    EXPECT_NE(At(45, 55), white);
    EXPECT_EQ(At(25, 42), white);
    EXPECT_EQ(At(58, 35), white);

    Paint(white);
    // The solid brush is still set. The pixel (37, 42) is between the radii, so it also shows that
    // this kind leaves the strip unfilled.
    pie.Draw(PixelMode(&canvas, DrawXorHighlight, 30, 30));
    EXPECT_TRUE(InkedNear(30, 42, white));
    EXPECT_EQ(At(37, 42), white);
}

TEST_F(SectorPick, DegenerateSectorsActAsTheirSegments)
{
    // Placed far from the origin so that a wrongly drawn radius to (0, 0) would be long and easy
    // to hit.
    const CPie straight({1000.0, 1000.0}, {1010.0, 1000.0}, {1004.0, 1000.0});
    EXPECT_FALSE(straight.HasRadii());
    EXPECT_BOX_EQ(Extent(straight), 1000.0, 1000.0, 1010.0, 1000.0);
    EXPECT_TRUE(straight.IsInsideRect(TBox2D{999, 999, 1011, 1001}));
    EXPECT_TRUE(straight.HitTest(mode, TPosition2D(1007.0, 1001.0), PickAperture));
    // Radii to the origin would hit here, at the origin and half way.
    EXPECT_FALSE(straight.HitTest(mode, TPosition2D(0.0, 0.0), PickAperture));
    EXPECT_FALSE(straight.HitTest(mode, TPosition2D(500.0, 500.0), PickAperture));
    TPosition2D out(99.0, 99.0);
    EXPECT_FALSE(straight.SnapNearest(mode, TPosition2D(500.0, 500.0), out));
    EXPECT_POINT_NEAR(out, 99.0, 99.0, 0.0);

    std::vector<TPosition2D> points;
    straight.IntersectWithLine(CLine({0.0, -5.0}, {0.0, 5.0}), points);
    EXPECT_TRUE(points.empty());
    // The given line only runs from y = 0 to 1 but meets the sector at y = 1000: its direction
    // counts, not its length. The sector's own segments do end, as the line x = 0 above finds
    // nothing.
    straight.IntersectWithLine(CLine({1007.0, 0.0}, {1007.0, 1.0}), points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_POINT_NEAR(points[0], 1007.0, 1000.0, 1e-9);

    const CPie point({3.0, 3.0}, {3.0, 3.0}, {3.0, 3.0});
    EXPECT_BOX_EQ(Extent(point), 3.0, 3.0, 3.0, 3.0);
    EXPECT_FALSE(point.HitTest(mode, TPosition2D(0.0, 0.0), PickAperture));
    // Needed because IntersectWithLine appends, and the point found above would still be there.
    points.clear();
    // At x = 3 this line is at y = 3.6 and misses the point. A radius line from (3, 3) through the
    // origin would meet it at (3.75, 3.75).
    point.IntersectWithLine(CLine({0.0, 3.0}, {5.0, 4.0}), points);
    EXPECT_TRUE(points.empty());
}

}  // namespace
