/*
 * Exercises CChord, an arc through a start, an end and a third point that is closed by the
 * straight line between its ends. The checks go from construction and copying through the stored
 * record to picking, intersection, editing, path building and pixels drawn on an in-memory canvas.
 * Expected values come from small figures about the origin, so they can be worked out by hand, and
 * several cases ask a plain CArc the same question to show what the closing line adds. The
 * fixtures supply the draw mode or canvas, and each test builds its own chords, so no test depends
 * on the order of running. Straight and collapsed chords get their own cases because no usable
 * circle exists for them.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/arc.h"
#include "entity/chord.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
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

// The point (kR2, kR2) lies at 45 degrees on the radius 10 circle, since 2 * 7.071^2 = 100.
constexpr double kR2 = 7.0710678118654755;  // 10 / sqrt(2)

// Evaluates the expression once into a local, so a call may be passed as the argument. The
// do/while wrapper makes it a single statement, which lets it stand as the body of an unbraced
// for. A tolerance of 0.0 demands exact equality.
#define EXPECT_POINT_NEAR(actual, ex, ey, tol)     \
    do {                                           \
        const TPosition2D p_ = (actual);           \
        EXPECT_NEAR(p_.x, (ex), (tol)) << #actual; \
        EXPECT_NEAR(p_.y, (ey), (tol)) << #actual; \
    } while (0)

// The Latin-1 temporary lives until the end of the full expression, so the pointer stays valid
// during the call.
QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// The bytes of Save alone, without the type code that WriteEntityWithType puts in front.
QByteArray Record(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// Quarter chord of radius 10 about the origin, arc counter-clockwise from +x
// to +y, closed by the line x + y = 10.
CChord QuarterChord()
{
    return CChord(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0), TPosition2D(kR2, kR2));
}

// Distinct, asymmetric values make a swapped coordinate or attribute visible in the record:
// 0x0000FF is stored as ff000000 and layer 3 as 03000000, low byte first. The two colour and layer
// setters must agree with kFields, and the points with kPoints.
CChord SampleChord()
{
    CChord chord(TPosition2D(10.0, 0.0), TPosition2D(0.0, 10.0), TPosition2D(1.5, -2.0));
    chord.SetPenColor(0x0000FF);
    chord.SetLayer(3);
    return chord;
}

// Attributes after the name: typeId 6, pen colour 0x0000FF, pen style 0,
// width 1, brush style 1, brush colour 0, layer 3.
const char* const kFields = "06000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// (10, 0), (0, 10), (1.5, -2) as three point records.
const char* const kPoints =
    "0000000000002440 0000000000000000 0000000000000000 0000000000002440 000000000000f83f 00000000000000c0";

// 96 dpi with the scale that makes an aperture of n pixels a tolerance of n
// millimetres: the pick aperture is 3.5 mm.
class ChordPick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;

    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0); }
};

// ---------------------------------------------------------------------------
// Construction, factory, record

TEST(Chord, DefaultsCopiesAndFactory)
{
    // Brush style 1 leaves the interior clear, so a new chord is drawn as an outline until style 0
    // is set.
    const CChord chord;
    EXPECT_EQ(chord.GetTypeId(), 6);
    EXPECT_EQ(chord.name, QStringLiteral("弧型"));
    EXPECT_EQ(chord.brushStyle, 1);
    EXPECT_POINT_NEAR(chord.start, 0.0, 0.0, 0.0);
    EXPECT_POINT_NEAR(chord.onArc, 0.0, 0.0, 0.0);

    // The factory returns a base pointer, so the dynamic_cast proves the real class. ASSERT rather
    // than EXPECT stops the test before a null pointer is dereferenced.
    const std::unique_ptr<CEntity> made = CreateEntityByType(6);
    ASSERT_NE(dynamic_cast<CChord*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(CChord()));
    EXPECT_EQ(made->name, QStringLiteral("弧型"));
    EXPECT_EQ(EntityCaption(6), QStringLiteral("弧型"));

    // Copies of every kind stay chords; the plain arc copy is an arc.
    CChord sample = SampleChord();
    sample.SetName(QStringLiteral("弯道"));
    const std::unique_ptr<CEntity> clone = sample.Clone();
    ASSERT_NE(dynamic_cast<CChord*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(sample));
    const CChord copy(sample);
    EXPECT_EQ(copy.GetTypeId(), 6);
    EXPECT_TRUE(copy.IsEqual(sample));
    CChord assigned;
    assigned = sample;
    EXPECT_TRUE(assigned.IsEqual(sample));
    // Copying into a CArc slices off the chord: the result answers with type 5 and no longer
    // equals its source, although the points came from it.
    const CArc asArc(sample);
    EXPECT_EQ(asArc.GetTypeId(), 5);
    EXPECT_FALSE(asArc.IsEqual(sample));

    // SetDefaults resets the name and the pen colour but leaves the geometry alone, so the third
    // point is still (1.5, -2).
    sample.SetDefaults();
    EXPECT_EQ(sample.name, QStringLiteral("弧型"));
    EXPECT_EQ(sample.penColor, platform::kBlack);
    EXPECT_POINT_NEAR(sample.onArc, 1.5, -2.0, 0.0);
}

TEST(ChordRecord, IsTheArcRecordUnderCodeSix)
{
    // The order is a marker, the entity part (its own marker, name and attributes), a zero integer
    // and then the three points.
    const QString record = QStringLiteral("fdffffff feffffff 02000000 275f 8b57 0000 ") + kFields + " 00000000 " +
                           kPoints;
    EXPECT_EQ(HexBytes(Record(SampleChord())), HexBytes(Hex(record)));

    platform::BinaryWriter out;
    WriteEntityWithType(out, SampleChord());
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex("06000000 " + record)));
    // AtEnd catches a reader that stops short of the record's end, and saving the result again
    // catches a value that was read but changed on the way.
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CChord*>(read.get()), nullptr);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read->IsEqual(SampleChord()));
    EXPECT_EQ(HexBytes(Record(*read)), HexBytes(Hex(record)));
}

TEST(ChordRecord, ReadsEveryLayoutThroughTheFactory)
{
    const QString fields = QString::fromLatin1(kFields);
    const QString centre = "0000000000000000 0000000000000000 ";
    // Start and end for the centre forms, which store centre, start and end but no third point.
    // The reader has to derive it: halfway along the counter-clockwise arc from (10, 0) to (0, 10)
    // about the origin, which is (kR2, kR2).
    const QString ccwEnds = "0000000000002440 0000000000000000 0000000000000000 0000000000002440";
    const QString wideName = "feffffff 02000000 275f 8b57 0000 " + fields + " 00000000 ";
    const QString narrowName = "ffffffff 04000000 bba1 d0cd " + fields + " 00000000 ";
    // The oldest layout has no marker before the name length and no zero integer after the
    // attributes, so the reader must tell the layouts apart from the first integers alone.
    const QString oldestName = "04000000 bba1 d0cd " + fields + " ";
    struct Case {
        const char* what;
        QString bytes;
        TPosition2D onArc;
    };
    const Case cases[] = {
        {"current", "fdffffff " + wideName + kPoints, {1.5, -2.0}},
        {"arc marker, narrow name", "fdffffff " + narrowName + kPoints, {1.5, -2.0}},
        {"centre form, wide name", wideName + centre + ccwEnds, {kR2, kR2}},
        {"centre form, narrow name", narrowName + centre + ccwEnds, {kR2, kR2}},
        {"centre form, oldest entity part", oldestName + centre + ccwEnds, {kR2, kR2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::BinaryReader in(Hex("06000000 " + c.bytes));
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        const auto* chord = dynamic_cast<const CChord*>(read.get());
        ASSERT_NE(chord, nullptr);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(chord->name, QStringLiteral("弧型"));
        EXPECT_EQ(chord->GetTypeId(), 6);
        EXPECT_EQ(chord->layer, 3);
        // The ends are stored in all layouts and get a tight tolerance; the third point may be
        // computed, hence the looser 1e-9 below.
        EXPECT_POINT_NEAR(chord->start, 10.0, 0.0, 1e-12);
        EXPECT_POINT_NEAR(chord->end, 0.0, 10.0, 1e-12);
        EXPECT_POINT_NEAR(chord->onArc, c.onArc.x, c.onArc.y, 1e-9);
    }

    // Cut short anywhere: a read error, never a half-read chord.
    platform::BinaryWriter out;
    WriteEntityWithType(out, SampleChord());
    // Tries every proper prefix. The full record takes 102 bytes (4 type code, 4 marker, 14 name
    // part, 28 attributes, 4 zero integer, 48 points), so n runs from 0 to 101; the complete
    // length is left out because it reads successfully.
    for (qsizetype n = 0; n < out.Buffer().size(); ++n) {
        platform::BinaryReader in(out.Buffer().left(n));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << n << " bytes";
    }
}

// ---------------------------------------------------------------------------
// Geometry and picking

TEST_F(ChordPick, HitsTheArcAndTheClosingLineOnly)
{
    // A 1 mm tolerance: every point of this chord lies within 3 mm of the
    // circle, so the pick aperture would blur the two.
    struct Case {
        const char* what;
        TPosition2D point;
        bool chord;
        bool arc;  // the same point on the plain arc
    };
    // The distances keep the two parts apart at tolerance 1. (6, 3.5) is 0.35 from the closing
    // line but 3.05 from the circle, while (kR2, kR2) is on the circle and 2.93 from the line.
    // (13, -3) satisfies x + y = 10 but lies 4.24 past the end (10, 0), so for picking the line is
    // a segment.
    const Case cases[] = {
        {"on the chord", {5.0, 5.0}, true, false},
        {"near the chord", {6.0, 3.5}, true, false},
        {"on the arc", {kR2, kR2}, true, true},
        {"the centre is on neither", {0.0, 0.0}, false, false},
        {"between centre and chord", {2.0, 2.0}, false, false},
        {"the chord's line beyond its end", {13.0, -3.0}, false, false},
        {"the circle off the arc", {-kR2, -kR2}, false, false},
    };
    // Slicing gives a plain arc with the same three points.
    const CArc arc(QuarterChord());
    for (const Case& c : cases) {
        EXPECT_EQ(QuarterChord().HitTest(mode, c.point, 1.0), c.chord) << c.what;
        EXPECT_EQ(arc.HitTest(mode, c.point, 1.0), c.arc) << c.what;
    }
}

TEST_F(ChordPick, GripsAndKeyPointsAreTheArcs)
{
    struct Case {
        TPosition2D point;
        bool hit;
        TPosition2D key;
    };
    // Grips are the centre, the third point and the two ends. The hits lie between 1.2 and 2.3
    // from their grip, inside the 3.5 aperture, while (-5, -5) is 7.07 from the centre and further
    // from the others.
    const Case cases[] = {
        {{1.0, -1.0}, true, {0.0, 0.0}},  // the centre, although the chord does not hit there
        {{6.0, 6.5}, true, {kR2, kR2}},
        {{11.0, 1.0}, true, {10.0, 0.0}},
        {{-1.0, 12.0}, true, {0.0, 10.0}},
        {{-5.0, -5.0}, false, {}},
    };
    for (const Case& c : cases) {
        // The 99s are a sentinel: on a miss the output argument must be left untouched.
        TPosition2D grip(99.0, 99.0);
        EXPECT_EQ(QuarterChord().HitGrip(mode, c.point, grip, PickAperture), c.hit) << c.point.x;
        const TPosition2D expected = c.hit ? c.key : TPosition2D(99.0, 99.0);
        EXPECT_POINT_NEAR(grip, expected.x, expected.y, 1e-9);
    }
}

TEST_F(ChordPick, NearestTriesTheArcThenTheChord)
{
    struct Case {
        TPosition2D point;
        bool hit;
        TPosition2D snapped;
    };
    // (9, 9) is 2.73 outside the arc. (4, 4) and (6, 2) are 4.34 and 3.68 from it, beyond the 3.5
    // aperture, but 1.41 from the closing line, so they snap to its foot point. (-5, -5) is only
    // 2.93 from the full circle, yet misses because the arc does not run there.
    const Case cases[] = {
        {{9.0, 9.0}, true, {kR2, kR2}},  // radial projection onto the arc
        {{4.0, 4.0}, true, {5.0, 5.0}},  // foot on the chord
        {{6.0, 2.0}, true, {7.0, 3.0}},
        {{1.0, 1.0}, false, {}},
        {{-5.0, -5.0}, false, {}},
    };
    for (const Case& c : cases) {
        TPosition2D out(99.0, 99.0);
        EXPECT_EQ(QuarterChord().SnapNearest(mode, c.point, out), c.hit) << c.point.x << ", " << c.point.y;
        const TPosition2D expected = c.hit ? c.snapped : TPosition2D(99.0, 99.0);
        EXPECT_POINT_NEAR(out, expected.x, expected.y, 1e-6);
    }
}

TEST(ChordGeometry, IntersectionsExtentAndWindow)
{
    struct Case {
        const char* what;
        TPosition2D a, b;
        std::vector<TPosition2D> expected;
    };
    // At y = 2 the circle is met at x = +-9.798, but the negative point is off the arc and is
    // dropped; the closing line adds (8, 2) after the arc point. The parallel line runs through
    // the centre and cuts the circle only outside the quarter. At y = 20 the circle is out of
    // reach, while the endless closing line is still met at x = -10.
    const Case cases[] = {
        {"arc point, then the chord", {-20.0, 2.0}, {20.0, 2.0}, {{std::sqrt(96.0), 2.0}, {8.0, 2.0}}},
        {"parallel to the chord: nothing", {-20.0, 20.0}, {20.0, -20.0}, {}},
        {"the chord's line is infinite", {-20.0, 20.0}, {20.0, 20.0}, {{-10.0, 20.0}}},
        {"a zero-length line has no direction", {5.0, 5.0}, {5.0, 5.0}, {}},
    };
    for (const Case& c : cases) {
        // One entry is already present, so results start at index 1 and the expected size is one
        // larger.
        std::vector<TPosition2D> points{{-1.0, -1.0}};  // appended to
        QuarterChord().IntersectWithLine(CLine(c.a, c.b), points);
        ASSERT_EQ(points.size(), c.expected.size() + 1) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_POINT_NEAR(points[i + 1], c.expected[i].x, c.expected[i].y, 1e-5);
    }

    // The starting values lie below the figure, so an extent that merely grew the box instead of
    // overwriting it would keep the -99s. The result is the box of the quarter itself, not the -10
    // to 10 of its full circle.
    TBox2D box{-99, -99, -99, -99};
    QuarterChord().GetExtent(box);
    EXPECT_EQ(box.minX, 0.0);
    EXPECT_EQ(box.minY, 0.0);
    EXPECT_EQ(box.maxX, 10.0);
    EXPECT_EQ(box.maxY, 10.0);
    EXPECT_TRUE(QuarterChord().IsInsideRect(TBox2D{-1, -1, 11, 11}));
    // One side at a time cuts into the figure: a lower bound of 1 excludes the end at x = 0, and
    // an upper bound of 9 excludes the end at y = 10.
    EXPECT_FALSE(QuarterChord().IsInsideRect(TBox2D{1, -1, 11, 11}));
    EXPECT_FALSE(QuarterChord().IsInsideRect(TBox2D{-1, -1, 11, 9}));
}

TEST_F(ChordPick, EditsMoveThePointsAndTheLineFollows)
{
    CChord chord = QuarterChord();
    // The grip moves by the drag's displacement and does not jump to the cursor: (0, 20) - (0.5,
    // 10.5) = (-0.5, 9.5), added to (0, 10), gives (-0.5, 19.5).
    chord.MoveGrip(mode, TPosition2D(0.5, 10.5), TPosition2D(0.0, 20.0), 0);  // the end grip
    EXPECT_POINT_NEAR(chord.end, -0.5, 19.5, 1e-12);
    EXPECT_POINT_NEAR(chord.start, 10.0, 0.0, 0.0);
    // (5, 5) was on the old chord; the new one runs from (10, 0) to (-0.5, 19.5).
    EXPECT_FALSE(chord.HitTest(mode, TPosition2D(5.0, 5.0), 1.0));
    // (4.75, 9.75) is the midpoint of the new closing line; the old midpoint (5, 5) is now about 2
    // away from it, outside the tolerance of 1.
    EXPECT_TRUE(chord.HitTest(mode, TPosition2D(4.75, 9.75), 1.0));

    CChord turned = QuarterChord();
    // A half turn about the origin carries the closing line's midpoint from (5, 5) to (-5, -5).
    turned.Rotate(TPosition2D(0.0, 0.0), PI);
    EXPECT_TRUE(turned.HitTest(mode, TPosition2D(-5.0, -5.0), 1.0));
    EXPECT_FALSE(turned.HitTest(mode, TPosition2D(5.0, 5.0), 1.0));
    EXPECT_EQ(turned.GetTypeId(), 6);
}

// ---------------------------------------------------------------------------
// Path and drawing

TEST(ChordPath, ArcThenTheLineBackInOneFigure)
{
    platform::ImageCanvas canvas{60, 60};
    // World (x, y) lands on device (30 + x, 30 - y), with y flipped: the start (20, 0) becomes
    // (50, 30) and the end (0, 20) becomes (30, 10).
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 30, 30);
    platform::Path path;
    CChord(TPosition2D(20.0, 0.0), TPosition2D(0.0, 20.0), TPosition2D(14.0, 14.2828568570857)).AddToPath(mode, path);
    const auto& points = path.Points();
    const auto& types = path.Types();
    // One start point, three Bezier points and at least one line point. Checking the count first
    // keeps the indexing below within bounds.
    ASSERT_GE(path.PointCount(), 5);
    EXPECT_EQ(types[0], platform::PathPointType::Start);
    EXPECT_NEAR(points.front().x(), 50.0, 1e-4);
    EXPECT_NEAR(points.front().y(), 30.0, 1e-4);
    // The arc as one Bezier piece to (30, 10), then one line back.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(types[i] & platform::PathPointType::TypeMask, platform::PathPointType::Bezier) << i;
    EXPECT_NEAR(points[3].x(), 30.0, 1e-4);
    EXPECT_NEAR(points[3].y(), 10.0, 1e-4);
    // The figure returns to its start through an explicit line, not through a close flag, so later
    // segments can still be joined to it.
    for (int i = 4; i < path.PointCount(); ++i) {
        EXPECT_EQ(types[i] & platform::PathPointType::TypeMask, platform::PathPointType::Line) << i;
        EXPECT_EQ(types[i] & platform::PathPointType::CloseSubpath, 0) << i;
    }
    EXPECT_EQ(points.back(), QPointF(50.0, 30.0));

    // A path with an open figure: the chord continues it.
    platform::Path joined;
    // The line ends where the chord starts: origin 40 plus radius 10 gives (50, 30). A chord that
    // opened its own figure would raise the count of start points to 2.
    joined.AddLine(QPointF(0.0, 0.0), QPointF(50.0, 30.0));
    QuarterChord().AddToPath(PixelMode(&canvas, DrawNormal, 40, 30), joined);
    int figures = 0;
    for (const std::uint8_t type : joined.Types())
        figures += (type & platform::PathPointType::TypeMask) == platform::PathPointType::Start;
    EXPECT_EQ(figures, 1);
    EXPECT_GT(joined.PointCount(), 5);

    // Ends on each other: nothing at all, not even the zero-length chord.
    platform::Path none;
    CChord(TPosition2D(5.0, 5.0), TPosition2D(5.0, 5.0), TPosition2D(-5.0, 0.0)).AddToPath(mode, none);
    EXPECT_TRUE(none.IsEmpty());
}

class ChordDrawing : public ::testing::Test {
protected:
    // 60 x 60 pixels, drawing origin in the middle.
    platform::ImageCanvas canvas{60, 60};
    const QRgb white = qRgb(255, 255, 255);

    // Radius 20 about the middle: the arc from (50, 30) up to (30, 10), the
    // chord through (40, 20).
    static CChord Quarter()
    {
        const double m = 20 / std::sqrt(2.0);
        return CChord(TPosition2D(20.0, 0.0), TPosition2D(0.0, 20.0), TPosition2D(m, m));
    }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Searches the 3 x 3 pixels around the point, because rounding and line rasterising may shift
    // a stroke by a pixel. The caller must stay one pixel away from the image border, and the
    // background must be one colour across that block.
    bool InkedNear(int x, int y, QRgb background) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Image().pixel(x + dx, y + dy) != background)
                    return true;
        return false;
    }
    // The mask drops the alpha byte of the QRgb. White and grey, the colours passed here, have
    // equal red and blue parts, so the order of the channels does not matter.
    void Paint(QRgb colour)
    {
        canvas.SetPen(platform::Pen());
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{colour & 0xFFFFFF, platform::BrushStyle::Solid, {}});
    }
    // Ink anywhere outside the box (x0, y0) - (x1, y1).
    bool InkedOutside(int x0, int y0, int x1, int y1) const
    {
        // The box edges count as inside. Ink means any pixel that is not white, so the canvas must
        // have been painted white before.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && At(x, y) != white)
                    return true;
        return false;
    }
};

TEST_F(ChordDrawing, EveryKindOutlinesArcAndChord)
{
    // On mid grey, black and white strokes both stand out from the background.
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    for (int kind : {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua}) {
        Paint(grey);
        Quarter().Draw(PixelMode(&canvas, kind, 30, 30));
        // Relative to the origin, (44, 16) is (14, 14), on the radius 20 arc, while (40, 20) and
        // (35, 15) are (10, 10) and (5, 15), both on x + y = 20.
        EXPECT_TRUE(InkedNear(44, 16, grey)) << kind;  // arc
        EXPECT_TRUE(InkedNear(40, 20, grey)) << kind;  // chord
        EXPECT_TRUE(InkedNear(35, 15, grey)) << kind;
        // (12, 12) from the origin has radius 16.97 and lies 2.83 beyond the closing line, so it
        // is clear of both strokes.
        EXPECT_EQ(At(42, 18), grey) << kind;  // inside, clear brush
        EXPECT_FALSE(InkedNear(35, 25, grey)) << kind;  // centre's side of the chord
        EXPECT_FALSE(InkedNear(10, 30, grey)) << kind;  // the rest of the circle
    }
    Quarter().Draw(TDrawMode());  // no canvas: nothing
}

TEST_F(ChordDrawing, SolidBrushFillsBetweenArcAndChordExceptInOutlineKinds)
{
    CChord chord = Quarter();
    // Style 0 is the solid brush. The colour 0x0000FF shows up as pure red, so the entity keeps
    // red in the low byte, unlike QRgb.
    chord.SetBrushStyle(0);
    chord.SetBrushColor(0x0000FF);
    Paint(white);
    chord.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_EQ(At(42, 18), qRgb(255, 0, 0));
    EXPECT_EQ(At(35, 25), white);
    // (20, 40) is inside the full circle but across the closing line, so a fill of the whole disc
    // would colour it.
    EXPECT_EQ(At(20, 40), white);

    Paint(white);
    chord.Draw(PixelMode(&canvas, DrawOutline, 30, 30));
    EXPECT_EQ(At(42, 18), white);
    EXPECT_TRUE(InkedNear(40, 20, white));
}

// Drawing twice restores the image: the class checks.
TEST_F(ChordDrawing, XorKindIsTheOutline)
{
    struct Case {
        const char* what;
        CChord chord;
        QPoint inked;  // device pixel near the closing line
    };
    const double m = 20 / std::sqrt(2.0);
    // The first two chords share their ends, and so the line through (40, 20), but lie on opposite
    // sides of it. The straight one has its ends at device (10, 20) and (30, 20) and its third
    // point at (50, 20); the probe (20, 20) sits between the ends.
    const Case cases[] = {
        {"quarter", Quarter(), {40, 20}},
        {"three quarters", CChord({20.0, 0.0}, {0.0, 20.0}, {-m, -m}), {40, 20}},
        {"straight, third point beyond the end", CChord({-20.0, 10.0}, {0.0, 10.0}, {20.0, 10.0}), {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paint(white);
        // A second colour on the left half makes the XOR run over two backgrounds. The probes stay
        // clear of the boundary at x = 30, since InkedNear compares with a single colour.
        canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
        // A deep copy, so drawing on the canvas cannot change the reference image.
        const QImage before = canvas.Image().copy();
        CChord chord = c.chord;
        chord.SetBrushStyle(0);
        chord.SetPenWidth(3);
        const TDrawMode mode = PixelMode(&canvas, DrawXorHighlight, 30, 30);
        chord.Draw(mode);
        EXPECT_TRUE(InkedNear(c.inked.x(), c.inked.y(), before.pixel(c.inked)));
        // (37, 23) is (7, 7) from the origin, on the centre's side of the line and therefore
        // inside the three-quarter figure, where a solid brush would show. It is 4.2 from the
        // line, out of reach of the 3 pixel pen.
        EXPECT_EQ(canvas.Image().pixel(37, 23), before.pixel(37, 23));  // no fill
        EXPECT_EQ(canvas.Image().pixel(2, 57), before.pixel(2, 57));
    }
}

TEST_F(ChordDrawing, DegenerateChordsDrawNoCircle)
{
    // Straight: the segments alone (a line back over them would cancel them in
    // the XOR kind), nothing about the origin.
    CChord straight({5.0, 10.0}, {25.0, 10.0}, {15.0, 10.0});
    // With a solid brush set, a fill of some stray circle would show up outside the box checked
    // below.
    straight.SetBrushStyle(0);
    for (int kind : {DrawNormal, DrawXorHighlight}) {
        Paint(white);
        straight.Draw(PixelMode(&canvas, kind, 30, 30));
        EXPECT_TRUE(InkedNear(40, 20, white)) << kind;
        // The segments run from device (35, 20) to (55, 20); the box allows 2 pixels around them
        // for the stroke.
        EXPECT_FALSE(InkedOutside(33, 18, 57, 22)) << kind;
    }
    // Nearly straight with a circle beyond device integers: the same.
    Paint(white);
    // A rise of 1e-8 over a half length of 10 gives a radius of about 10^2 / (2 * 1e-8) = 5e9,
    // above the 32-bit limit of roughly 2.1e9. IsDegenerate is false here, so that test alone does
    // not tell whether the circle can be drawn.
    const CChord flat({5.0, 10.0}, {25.0, 10.0}, {15.0, 10.0 + 1e-8});
    ASSERT_FALSE(flat.IsDegenerate());
    flat.Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    EXPECT_TRUE(InkedNear(40, 20, white));
    EXPECT_FALSE(InkedOutside(33, 18, 57, 22));

    // Ends on each other, or all three points at one place: nothing.
    Paint(white);
    CChord({5.0, 5.0}, {5.0, 5.0}, {-5.0, -5.0}).Draw(PixelMode(&canvas, DrawNormal, 30, 30));
    CChord({5.0, 5.0}, {5.0, 5.0}, {5.0, 5.0}).Draw(PixelMode(&canvas, DrawXorHighlight, 30, 30));
    // The inverted box contains no pixel, so this looks for ink on the whole canvas.
    EXPECT_FALSE(InkedOutside(60, 60, -1, -1));
}

TEST_F(ChordPick, DegenerateChordsPickAsTheirSegments)
{
    // Placed far from the origin, so that a leftover circle or centre at (0, 0) would show as a
    // false hit there. The point (1007, 1001) is 1 from the segments and (1005, 1005) is 5, beyond
    // the 3.5 aperture.
    const CChord straight({1000.0, 1000.0}, {1010.0, 1000.0}, {1004.0, 1000.0});
    EXPECT_TRUE(straight.HitTest(mode, TPosition2D(1007.0, 1001.0), PickAperture));
    EXPECT_FALSE(straight.HitTest(mode, TPosition2D(0.0, 0.0), PickAperture));
    EXPECT_FALSE(straight.HitTest(mode, TPosition2D(1005.0, 1005.0), PickAperture));
    TPosition2D out;
    ASSERT_TRUE(straight.SnapNearest(mode, TPosition2D(1007.0, 1001.0), out));
    EXPECT_POINT_NEAR(out, 1007.0, 1000.0, 1e-9);
    TBox2D box{};
    straight.GetExtent(box);
    EXPECT_EQ(box.minX, 1000.0);
    EXPECT_EQ(box.maxX, 1010.0);
    EXPECT_EQ(box.minY, 1000.0);
    EXPECT_EQ(box.maxY, 1000.0);
    // The segments cover the line between the ends: a crossing line meets
    // them once, and the line's extension beyond the ends is no chord.
    EXPECT_FALSE(straight.HasClosingLine());
    std::vector<TPosition2D> points;
    straight.IntersectWithLine(CLine({1007.0, 0.0}, {1007.0, 1.0}), points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_POINT_NEAR(points[0], 1007.0, 1000.0, 1e-9);
    points.clear();
    // A curved chord treats its closing line as endless for intersections; a straight one has just
    // its segments, so x = 1020, past the end at 1010, meets nothing.
    straight.IntersectWithLine(CLine({1020.0, 0.0}, {1020.0, 1.0}), points);
    EXPECT_TRUE(points.empty());

    // All three points at one place: nothing to cross, and no crash.
    points.clear();
    CChord({2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}).IntersectWithLine(CLine({0.0, 2.0}, {4.0, 3.0}), points);
    EXPECT_TRUE(points.empty());
}

}  // namespace
