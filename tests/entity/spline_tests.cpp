/*
 * Pins down the behaviour of the spline entity CCurveline: copies and conversions, its saved
 * record, its path and drawing, and picking and editing. Two geometries run through the tests.
 * Drawing, hit tests and vertex insertion follow the cardinal curve through the vertices, while
 * grips, extent and breaking follow the straight chords between them. The closed flag adds a fill
 * where brush and drawing kind allow one, but path, outline and hit test stay those of the open
 * curve. Most tests share the arch and wave vertices, whose curve points are worked out by hand,
 * and draw on a canvas that counts calls while painting real pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>

#include <cfenv>
#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/bezier.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/polyline.h"
#include "entity/spline.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"
#include "platform/read_error.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

// Drawn about device (10, 150): X = x + 10, Y = 150 - y.
using pixelprobes::ApertureMode;
using pixelprobes::CountWhere;

namespace {

using Points = std::vector<TPosition2D>;

// A size mismatch ends this helper before it can index past the shorter list, but the calling test
// carries on, so one run may report several differences.
void ExpectPoints(const Points& actual, const Points& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << what << ", point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << what << ", point " << i;
    }
}

QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// Counts the figures the spline sends to the canvas and still draws them.
class RecordingCanvas : public platform::ImageCanvas {
public:
    // Keeps the device points of each PolyBezier call, so a test can compare the exact figure and
    // not just the pixels it leaves.
    std::vector<QPolygon> beziers;
    // A fill and an outline arrive as separate PaintPath calls, so a filled and stroked spline
    // adds two.
    int paths = 0;

    RecordingCanvas() : ImageCanvas(300, 200) {}

    void PolyBezier(const QPolygon& points) override
    {
        beziers.push_back(points);
        // Forwarding to the base class keeps the image real, which lets one test check both call
        // counts and pixels.
        ImageCanvas::PolyBezier(points);
    }
    void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias) override
    {
        ++paths;
        ImageCanvas::PaintPath(path, pen, brush, antialias);
    }
};

// An arch through three vertices. Its cardinal handles (a sixth of the
// neighbours' difference) are (15, 15), (60, 90), (120, 90), (165, 15), so
// the middle of the first piece is (39.375, 50.625), well off the chord's
// midpoint (45, 45). Closed, the part from (180, 0) back to (0, 0) dips to
// (90, -11.25).
const Points kArch{{0, 0}, {90, 90}, {180, 0}};
// Vertices sit at indices 0, 3 and 6 with two handles between neighbours, giving 3 * (3 - 1) + 1 =
// 7 points. At the middle vertex the neighbours differ by (180, 0), a sixth of which is (30, 0),
// hence the handles (60, 90) and (120, 90).
const Points kArchBezier{{0, 0}, {15, 15}, {60, 90}, {90, 90}, {120, 90}, {165, 15}, {180, 0}};

// Four vertices: the middle of the piece from vertex 1 to vertex 2 is (135, 45).
const Points kWave{{0, 0}, {90, 90}, {180, 0}, {270, 90}};

// Pen colour, layer, vertices and flag must agree with kFields, kVertices and the final 01 of the
// record tests. A change here needs the same change in those bytes.
CCurveline Sample()
{
    CCurveline s(Points{{1.5, -2.0}, {3.0, 4.0}});
    s.SetPenColor(0x0000FF);
    s.SetLayer(3);
    s.closed = true;
    return s;
}

// ---------------------------------------------------------------------------
// Construction, copies, conversions

TEST(Spline, NewSplinesCarryTheSplineDefaults)
{
    const CCurveline empty;
    EXPECT_EQ(empty.GetTypeId(), 23);
    EXPECT_EQ(empty.name, QStringLiteral("样条曲线"));
    EXPECT_FALSE(empty.closed);
    EXPECT_EQ(empty.penStyle, 0);
    EXPECT_EQ(empty.penWidth, 1);
    EXPECT_EQ(empty.brushStyle, 1);
    EXPECT_EQ(empty.layer, 0);
    EXPECT_EQ(empty.VertexCount(), 0);

    const CCurveline arch(kArch);
    EXPECT_EQ(arch.GetTypeId(), 23);
    ExpectPoints(arch.vertices, kArch, "from vertices");

    ExpectFactoryAndListRoundTrip(23, QStringLiteral("样条曲线"), Sample());
}

TEST(Spline, CopiesAndClonesKeepEverythingEqualityWatchesTheFlag)
{
    // Name, pen width, brush style and flag are all moved off their defaults, so a copy that
    // silently fell back to a default could be noticed.
    CCurveline source(kArch);
    source.SetName(QStringLiteral("河道"));
    source.SetPenWidth(2);
    source.SetBrushStyle(0);
    source.closed = true;

    const std::unique_ptr<CEntity> cloned = source.Clone();
    // This runtime check must come first: the static_cast below is valid only if the clone really
    // is a CCurveline.
    ASSERT_NE(dynamic_cast<CCurveline*>(cloned.get()), nullptr);
    EXPECT_TRUE(cloned->IsEqual(source));
    EXPECT_TRUE(static_cast<CCurveline*>(cloned.get())->closed);
    EXPECT_EQ(cloned->name, QStringLiteral("河道"));

    const CCurveline copied(source);
    EXPECT_TRUE(copied.IsEqual(source));
    CCurveline assigned;
    assigned = source;
    EXPECT_TRUE(assigned.IsEqual(source));

    // The two splines differ in nothing but the flag, and equality is asked in both directions
    // because each object runs its own comparison.
    CCurveline open = source;
    open.closed = false;
    EXPECT_FALSE(open.IsEqual(source));
    EXPECT_FALSE(source.IsEqual(open));

    // A polyline with the same vertices and attributes is another class.
    CBreakLine polyline(kArch);
    // With the attributes copied too, only the class is left to tell the two apart.
    polyline.CopyAttributes(source);
    EXPECT_FALSE(source.IsEqual(polyline));
    EXPECT_FALSE(polyline.IsEqual(source));
}

TEST(Spline, ConvertsToAndFromPolylinesKeepingTheName)
{
    CCurveline spline(kArch);
    spline.SetPenColor(0x00FF00);
    spline.SetLayer(5);
    spline.closed = true;
    const std::unique_ptr<CBreakLine> polyline = spline.ToBreakLine();
    ASSERT_NE(polyline, nullptr);
    // Compares the exact dynamic type. A dynamic_cast would also accept a derived class and could
    // not show that the result is a plain polyline.
    EXPECT_EQ(typeid(*polyline), typeid(CBreakLine));
    EXPECT_EQ(polyline->GetTypeId(), 9);
    EXPECT_EQ(polyline->name, QStringLiteral("样条曲线"));
    EXPECT_EQ(polyline->penColor, 0x00FF00u);
    EXPECT_EQ(polyline->layer, 5);
    ExpectPoints(polyline->vertices, kArch, "to polyline");

    // One vertex and no vertices are valid input for the conversion, although neither makes a
    // curve. The result starts open and keeps the polyline's own name instead of taking the spline
    // default.
    for (const Points& v : {kWave, Points{{1, 2}}, Points{}}) {
        CBreakLine source(v);
        source.SetPenStyle(2);
        const std::unique_ptr<CCurveline> back = ToCurveline(source);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetTypeId(), 23);
        EXPECT_EQ(back->name, QStringLiteral("折线"));
        EXPECT_EQ(back->penStyle, 2);
        EXPECT_FALSE(back->closed);
        ExpectPoints(back->vertices, v, "to spline");
    }
}

// ---------------------------------------------------------------------------
// Record

// Pen colour 0x0000FF, layer 3, typeId 23, then no custom brush.
const char* const kFields = "17000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// Count 2, then (1.5, -2), (3, 4).
const char* const kVertices =
    "02000000 000000000000f83f 00000000000000c0 0000000000000840 0000000000001040";

TEST(SplineRecord, IsMarkerPolylineRecordAndTheClosedByte)
{
    platform::BinaryWriter out;
    Sample().Save(out);
    const QString expected = QStringLiteral("ffffffff ffffffff feffffff 04000000 3768 6167 f266 bf7e 0000 ") +
                             kFields + " 00000000 " + kVertices + " 01";
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));

    platform::BinaryReader in(out.Buffer());
    // Starts with four vertices and an open flag, so Load has to replace the old contents.
    // Appending the two vertices read would give six.
    CCurveline read(kWave);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(Sample()));

    // An open spline ends in 00 and reads back open over a closed one.
    CCurveline open = Sample();
    open.closed = false;
    platform::BinaryWriter openOut;
    open.Save(openOut);
    EXPECT_EQ(openOut.Buffer().back(), '\0');
    platform::BinaryReader openIn(openOut.Buffer());
    CCurveline target = Sample();
    target.Load(openIn);
    EXPECT_FALSE(target.closed);
    EXPECT_TRUE(target.IsEqual(open));
}

TEST(SplineRecord, ReadsRecordsThatBeginWithThePolylinePart)
{
    const QString fields = QString::fromLatin1(kFields);
    const QString vertices = QString::fromLatin1(kVertices);
    // The oldest entity part: narrow name (code page 936), no marker, no brush.
    const QString oldest = "08000000 d1f9ccf5 c7facfdf " + fields + " " + vertices;
    // The markers in front are optional at both levels, so a reader has to tell from the leading
    // value whether a marker or the older data follows. All three layouts must produce the same
    // spline as the current format.
    const QString layouts[] = {
        oldest + " 01",                // no spline marker, no polyline marker
        "ffffffff " + oldest + " 01",  // spline marker, polyline part without its own
        "ffffffff ffffffff ffffffff 08000000 d1f9ccf5 c7facfdf " + fields + " 00000000 " + vertices + " 01",
    };
    for (const QString& bytes : layouts) {
        platform::BinaryReader in(Hex(bytes));
        CCurveline spline;
        spline.Load(in);
        // Reaching the end shows that the closed byte was consumed as well. A wrong turn at a
        // marker would leave bytes over or run short.
        EXPECT_TRUE(in.AtEnd()) << bytes.toStdString();
        EXPECT_TRUE(spline.IsEqual(Sample())) << bytes.toStdString();
    }
}

TEST(SplineRecord, DamagedRecordsAreReadErrors)
{
    // The leading type id is there because these records go through ReadEntityWithType, which
    // reads the type before the spline's own record.
    const QString head = QStringLiteral("17000000 ffffffff ffffffff feffffff 04000000 3768 6167 f266 bf7e 0000 ") +
                         kFields + " 00000000 ";
    const QString vertices = QString::fromLatin1(kVertices);
    // A group of eight hex digits plus its space is nine characters, so mid(9) drops the original
    // count and leaves the vertex data. A count of 3 needs 48 bytes of coordinates where 33
    // remain. Removing the last four digits cuts two bytes from the final coordinate.
    const QString tails[] = {
        vertices,                                  // ends before the closed byte
        "ffffffff " + vertices.mid(9) + " 01",     // negative vertex count
        "03000000 " + vertices.mid(9) + " 01",     // a vertex more than the bytes hold
        vertices.left(vertices.size() - 4),        // cut inside a vertex
    };
    for (const QString& tail : tails) {
        platform::BinaryReader in(Hex(head + tail));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << tail.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Path and drawing

TEST(SplinePath, IsTheOpenCardinalSplineThroughTheDeviceVertices)
{
    RecordingCanvas canvas;
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 10, 150);
    // The closed flag must leave no trace in the path: the same seven points, and no close mark on
    // the last one. The expected points are not shifted by (10, 150), so BezierPointsOfEntity
    // returns drawing coordinates although the path is built for the device.
    for (const bool closed : {false, true}) {
        CCurveline arch(kArch);
        arch.closed = closed;
        platform::Path path;
        arch.AddToPath(mode, path);
        ASSERT_EQ(path.PointCount(), 7);
        EXPECT_EQ(path.Types().back() & platform::PathPointType::CloseSubpath, 0) << closed;
        ExpectPoints(BezierPointsOfEntity(arch, mode), kArchBezier, closed ? "closed" : "open");
    }
    // Fewer than two vertices make no curve.
    for (const Points& v : {Points{}, Points{{5, 5}}}) {
        platform::Path path;
        CCurveline(v).AddToPath(mode, path);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_TRUE(BezierPointsOfEntity(CCurveline(v), mode).empty());
    }
}

// The margin of 16 lets in the blended edge pixels of a blue stroke on white, while white, grey
// and red fail because their blue does not exceed their red.
bool IsBluish(QRgb p)
{
    return qBlue(p) > qRed(p) + 16;
}

bool IsNotWhite(QRgb p)
{
    // Masks out alpha so that only the colour decides.
    return (p & 0xFFFFFF) != 0xFFFFFF;
}

// Pen blue (TColor 0xFF0000), fill red (TColor 0x0000FF).
CCurveline Painted(bool closed, int penStyle, int brushStyle)
{
    CCurveline arch(kArch);
    arch.closed = closed;
    arch.SetPenColor(0xFF0000);
    arch.SetPenWidth(3);
    arch.SetPenStyle(penStyle);
    arch.SetBrushStyle(brushStyle);
    arch.SetBrushColor(0x0000FF);
    return arch;
}

TEST(SplineDraw, ClosedSplinesAreFilledOpenOnesOnlyOutlined)
{
    // (90, 40) lies inside the closed curve; the curve passes (90, 90).
    const QPoint inside(100, 110);
    // This is the middle vertex (90, 90), which lies on the curve whether the spline is open or
    // closed, so the outline colour is expected in both rounds.
    const QPoint onCurve(100, 60);
    // The closing curve dips to y = -11.25 at x = 90, so y = -5 is filled only if the fill follows
    // that curve. A fill closed by a straight chord along y = 0 would leave this pixel white.
    const QPoint belowChord(100, 155);  // (90, -5), inside only the closing part
    for (const bool closed : {false, true}) {
        RecordingCanvas canvas;
        Painted(closed, 0, 0).Draw(ApertureMode(&canvas, DrawNormal, 10, 150));
        const QImage& image = canvas.Image();
        EXPECT_EQ(image.pixel(inside), closed ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << closed;
        EXPECT_EQ(image.pixel(belowChord), closed ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << closed;
        EXPECT_EQ(image.pixel(onCurve), qRgb(0, 0, 255)) << closed;
    }
    // Clear brush: outlined only, closed or not.
    RecordingCanvas canvas;
    // The flag alone does not fill: with a clear brush the inside stays white while the stroke is
    // still drawn.
    Painted(true, 0, kBrushStyleClear).Draw(ApertureMode(&canvas, DrawNormal, 10, 150));
    EXPECT_EQ(canvas.Image().pixel(inside), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.Image().pixel(onCurve), qRgb(0, 0, 255));
    // The outline kind draws no fill either.
    RecordingCanvas outline;
    Painted(true, 0, 0).Draw(ApertureMode(&outline, DrawOutline, 10, 150));
    EXPECT_EQ(outline.Image().pixel(inside), qRgb(255, 255, 255));
}

TEST(SplineDraw, PenStyleFiveDrawsNoOutline)
{
    for (const bool closed : {false, true}) {
        // Serves as the control. More than 100 bluish pixels with a visible pen show that the
        // count can detect the outline, which gives the zero below its meaning.
        RecordingCanvas stroked;
        Painted(closed, 0, 0).Draw(ApertureMode(&stroked, DrawNormal, 10, 150));
        EXPECT_GT(CountWhere(stroked.Image(), IsBluish), 100) << closed;

        RecordingCanvas hidden;
        Painted(closed, kPenStyleNone, 0).Draw(ApertureMode(&hidden, DrawNormal, 10, 150));
        EXPECT_EQ(CountWhere(hidden.Image(), IsBluish), 0) << closed;
        // Hiding the pen must not suppress the fill of a closed spline. An open one has neither
        // fill nor outline then, so the sheet stays blank.
        if (closed) {
            EXPECT_EQ(hidden.Image().pixel(100, 110), qRgb(255, 0, 0));
        } else {
            EXPECT_EQ(CountWhere(hidden.Image(), IsNotWhite), 0);
        }
    }
}

TEST(SplineDraw, DrawGdiPlusSmoothsAndStrokesTheCurve)
{
    RecordingCanvas canvas;
    platform::Graphics graphics(canvas);
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 10, 150);
    // The brush would fill a closed spline, so the single path counted below shows that an open
    // one skips its fill.
    Painted(false, 0, 0).DrawGdiPlus(mode, graphics);
    EXPECT_EQ(graphics.GetSmoothingMode(), platform::SmoothingMode::AntiAlias);
    EXPECT_EQ(graphics.PageUnit(), platform::Unit::Pixel);
    EXPECT_EQ(canvas.paths, 1);  // outline only, open
    Painted(true, 0, 0).DrawGdiPlus(mode, graphics);
    // The counter is not reset between the two drawings: one outline from the open spline plus
    // fill and outline from the closed one make 3.
    EXPECT_EQ(canvas.paths, 3);  // fill, then outline
}

// Drawing twice restores the image: the class checks.
TEST(SplineDraw, XorKindDrawsTheOpenCurvesBezierPoints)
{
    for (const bool closed : {false, true}) {
        RecordingCanvas canvas;
        const QImage blank = canvas.Image().copy();
        CCurveline arch = Painted(closed, 0, 0);
        const TDrawMode mode = ApertureMode(&canvas, DrawXorHighlight, 10, 150);
        arch.Draw(mode);
        // One PolyBezier call and no PaintPath call mean that this kind bypasses the path drawing
        // altogether, and with it the fill.
        ASSERT_EQ(canvas.beziers.size(), 1u);
        EXPECT_EQ(canvas.paths, 0);
        // Seven Bezier points, padded by a collapsed segment to ten.
        const QPolygon& drawn = canvas.beziers[0];
        // A Bezier run needs 3n + 1 points, and 3 * 3 + 1 = 10 is the curve's two segments plus
        // one whose points all coincide with the last vertex. That is why the index below is held
        // at 6.
        ASSERT_EQ(drawn.size(), 10);
        for (int i = 0; i < 10; ++i) {
            const TPosition2D& p = kArchBezier[std::min(i, 6)];
            // Maps to the device with y turned over: the handle (60, 90) is expected at (70, 60).
            EXPECT_EQ(drawn[i], QPoint(int(p.x) + 10, 150 - int(p.y))) << i;
        }
        // Nothing filled, not even when closed.
        EXPECT_EQ(canvas.Image().pixel(100, 110), blank.pixel(100, 110));
    }
}

TEST(SplineDraw, GripsOnEveryVertexAndWithTheOutlineKindOnly)
{
    // Square grips are green inside; midpoints of chords get none.
    const auto greenAt = [](const QImage& image, const TPosition2D& p) {
        // Samples one pixel right of and below the vertex, inside the square grip and clear of its
        // centre.
        return image.pixel(int(p.x) + 10 + 1, 150 - int(p.y) + 1) == qRgb(0, 255, 0);
    };
    RecordingCanvas grips;
    CCurveline(kArch).DrawGrips(ApertureMode(&grips, DrawNormal, 10, 150));
    for (const TPosition2D& v : kArch)
        EXPECT_TRUE(greenAt(grips.Image(), v));
    // A chord midpoint gets no visible grip, although HitGrip still accepts one there.
    EXPECT_FALSE(greenAt(grips.Image(), TPosition2D(45, 45)));

    for (int kind : {DrawNormal, DrawOutline, DrawDashed, DrawErase}) {
        RecordingCanvas canvas;
        CCurveline(kArch).Draw(ApertureMode(&canvas, kind, 10, 150));
        // Draw adds grips by itself for the outline kind alone. For the other kinds in this loop
        // they appear only through a separate DrawGrips call.
        const bool expected = kind == DrawOutline;
        EXPECT_EQ(greenAt(canvas.Image(), kArch[1]), expected) << kind;
    }
    // Erasing leaves white only: no grip colour survives on a white sheet.
    RecordingCanvas erased;
    CCurveline spline(kArch);
    spline.penColor = 0x0000FF;
    spline.penWidth = 3;
    spline.Draw(ApertureMode(&erased, DrawErase, 10, 150));
    // Proves that the erasing stroke was really issued, since a canvas nobody drew on would pass
    // the white check below as well.
    EXPECT_EQ(erased.paths, 1);
    const QImage& image = erased.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y) | 0xFF000000, 0xFFFFFFFF) << x << ", " << y;
}

TEST(SplineDraw, TooFewVerticesDrawNothing)
{
    for (const Points& v : {Points{}, Points{{5, 5}}}) {
        for (int kind : {DrawNormal, DrawXorHighlight}) {
            RecordingCanvas canvas;
            CCurveline spline(v);
            // Set to closed so that the fill is put to the test too: with fewer than two vertices
            // neither fill nor outline may reach the canvas.
            spline.closed = true;
            spline.Draw(ApertureMode(&canvas, kind, 10, 150));
            EXPECT_EQ(canvas.paths, 0) << v.size() << " " << kind;
            EXPECT_TRUE(canvas.beziers.empty()) << v.size() << " " << kind;
        }
    }
    // Two vertices closed: the open curve, a straight stroke.
    RecordingCanvas canvas;
    CCurveline two(Points{{0, 0}, {100, 0}});
    two.closed = true;
    two.SetBrushStyle(0);
    two.Draw(ApertureMode(&canvas, DrawNormal, 10, 150));
    // The single call is the outline. Two vertices enclose no area, so no fill is sent despite the
    // closed flag and the filling brush.
    EXPECT_EQ(canvas.paths, 1);
    EXPECT_EQ(canvas.Image().pixel(60, 150), qRgb(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Hit test, grips and insertion

class SplinePick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    // Members are initialised in order of declaration, so the canvas has to stay above this line:
    // its address is handed over here.
    TDrawMode mode = ApertureMode(&canvas, DrawNormal, 10, 150);
};

TEST_F(SplinePick, HitsVerticesAndTheOpenCurveOnly)
{
    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
    };
    // The offset (-1.4, 1.4) is about 2 px long and (-4.3, 4.3) about 6 px, both nearly square to
    // the curve, so they bracket the aperture. The chord midpoint lies almost 8 px from the curve
    // and must miss, although a polyline with these vertices would be hit there.
    const Case cases[] = {
        {"vertex", {90, 90}, true},
        {"near a vertex", {182, 2}, true},
        {"on the curve", {39.375, 50.625}, true},
        {"2 px off the curve", {39.375 - 1.4, 50.625 + 1.4}, true},
        {"6 px off the curve", {39.375 - 4.3, 50.625 + 4.3}, false},
        {"chord midpoint", {45, 45}, false},
        {"closing part", {90.0, -11.25}, false},
        {"far away", {500, 500}, false},
    };
    for (const bool closed : {false, true}) {
        CCurveline arch(kArch);
        arch.closed = closed;
        arch.SetPenWidth(9);  // the test takes width 1 whatever the pen
        for (const Case& c : cases)
            EXPECT_EQ(arch.HitTest(mode, c.point, PickAperture), c.hit) << c.what << (closed ? " closed" : "");
    }
    // The curve leaves the vertices' box: through (60, 0) and (60, 60) it
    // bulges out to x = 67.5.
    const CCurveline hook(Points{{0, 0}, {60, 0}, {60, 60}, {0, 60}});
    // The bulge comes from the handles (70, 10) and (70, 50): (60 + 3 * 70 + 3 * 70 + 60) / 8 =
    // 67.5. Rejecting points early by the vertices' box alone could lose this hit.
    EXPECT_TRUE(hook.HitTest(mode, TPosition2D(67.5, 30.0), PickAperture));
    // Only 1 px from the chord but 6.5 px from the curve, so it must miss.
    EXPECT_FALSE(hook.HitTest(mode, TPosition2D(61.0, 30.0), PickAperture));
    // A wider aperture reaches farther.
    EXPECT_TRUE(CCurveline(kArch).HitTest(mode, TPosition2D(39.375 - 4.3, 50.625 + 4.3), 8));
    EXPECT_FALSE(CCurveline().HitTest(mode, TPosition2D(0, 0), PickAperture));
    // A single vertex makes no curve, yet it can still be picked because vertices are tested in
    // their own right.
    EXPECT_TRUE(CCurveline(Points{{5, 5}}).HitTest(mode, TPosition2D(6, 6), PickAperture));
}

TEST_F(SplinePick, ChordOperationsAreThePolylines)
{
    CCurveline arch(kArch);
    arch.closed = true;
    // The chord's midpoint is a grip and a key point, though off the curve.
    TPosition2D grip;
    EXPECT_TRUE(arch.HitGrip(mode, TPosition2D(46, 44), grip, PickAperture));
    ExpectPoints({grip}, {{45, 45}}, "midpoint grip");
    // The extent is the vertices' box; the closing part dips below it.
    TBox2D box{};
    arch.GetExtent(box);
    // The closing part reaches down to y = -11.25, but the extent stays at 0, so it does not bound
    // everything a closed spline fills.
    EXPECT_DOUBLE_EQ(box.minY, 0.0);
    EXPECT_DOUBLE_EQ(box.maxY, 90.0);
    // Breaks make splines of the same kind.
    const std::unique_ptr<CEntity> piece = arch.BreakAt(mode, TPosition2D(90, 90));
    ASSERT_NE(dynamic_cast<CCurveline*>(piece.get()), nullptr);
    EXPECT_TRUE(static_cast<CCurveline*>(piece.get())->closed);
    // The break vertex ends up in both halves. The original is shortened in place, and the
    // returned piece, owned by the caller, takes the rest along with the closed flag.
    ExpectPoints(arch.vertices, {{0, 0}, {90, 90}}, "kept");
    ExpectPoints(static_cast<CCurveline*>(piece.get())->vertices, {{90, 90}, {180, 0}}, "returned");
}

TEST_F(SplinePick, InsertVertexPutsTheClickedPointAfterTheVertexPassed)
{
    struct Case {
        const char* what;
        TPosition2D point;
        std::size_t index;  // where it lands; 0 for a refusal
    };
    // The accepted points are the exact middles of the three pieces. For the last one the handles
    // are (210, 0) and (255, 75), so x = (180 + 630 + 765 + 270) / 8 = 230.625.
    const Case cases[] = {
        {"first piece", {39.375, 50.625}, 1},
        {"between vertex 1 and vertex 2", {135, 45}, 2},
        {"last piece", {230.625, 39.375}, 3},
        {"near a vertex", {92, 88}, 0},
        {"chord midpoint", {135 + 6, 45 + 6}, 0},
        {"off the curve", {135, 10}, 0},
    };
    for (const Case& c : cases) {
        CCurveline wave(kWave);
        const bool inserted = wave.InsertVertex(mode, c.point);
        // Index 0 can stand for a refusal because an accepted point goes after an existing vertex
        // and so never lands in front of the first.
        EXPECT_EQ(inserted, c.index != 0) << c.what;
        if (!inserted) {
            // A refused insertion must leave the vertex list exactly as it was.
            ExpectPoints(wave.vertices, kWave, c.what);
            continue;
        }
        // Stops the test on a wrong count, so the indexing below cannot run past the end.
        ASSERT_EQ(wave.VertexCount(), 5) << c.what;
        // The clicked point itself, not moved onto the curve.
        EXPECT_EQ(wave.vertices[c.index].x, c.point.x) << c.what;
        EXPECT_EQ(wave.vertices[c.index].y, c.point.y) << c.what;
    }
    CCurveline empty;
    EXPECT_FALSE(empty.InsertVertex(mode, TPosition2D(0, 0)));
}

TEST_F(SplinePick, CoincidentVerticesRaiseNoFloatingPointFault)
{
    // Five equal vertices give every piece and every handle zero length, so any division by a
    // length would be a division by zero.
    CCurveline same(Points(5, TPosition2D(10, 10)));
    same.closed = true;
    // The exception flags are sticky: once cleared here, a fault in any of the calls that follow
    // is still visible in the one check at the end.
    std::feclearexcept(FE_ALL_EXCEPT);
    RecordingCanvas paint;
    same.Draw(ApertureMode(&paint, DrawNormal, 10, 150));
    same.Draw(ApertureMode(&paint, DrawXorHighlight, 10, 150));
    EXPECT_TRUE(same.HitTest(mode, TPosition2D(11, 11), PickAperture));
    EXPECT_FALSE(same.HitTest(mode, TPosition2D(30, 30), PickAperture));
    EXPECT_FALSE(same.InsertVertex(mode, TPosition2D(30, 30)));
    // Looks only at division by zero and invalid operations, because ordinary rounding raises the
    // inexact flag all the time.
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
}

}  // namespace
