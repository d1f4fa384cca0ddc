/*
 * Exercises CBezierLine, an open chain of cubic segments stored as one vertex list in which every
 * third vertex from index 0 is an anchor and the others are handles. The tests build curves from
 * the shared arch, wave and three-segment lists, run one operation and compare the resulting
 * vertices, record bytes, pixels or canvas calls with values worked out by hand. Drawing goes
 * through a canvas that notes each curve, line, rectangle and path before passing it on to a real
 * image. Picking and editing tests share a fixture whose draw mode puts the world origin at device
 * (100, 100), so one world unit is one pixel and y is flipped. Polyline and line entities appear
 * where they share path points or Bezier drawing with the curve.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>

#include <cfenv>
#include <cmath>
#include <vector>

#include "class_checks.h"
#include "entity/bezier.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "platform/user_messages.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

// Drawn about device (100, 100): X = x + 100, Y = 100 - y.
using pixelprobes::ApertureMode;

namespace {

using Points = std::vector<TPosition2D>;

// Evaluates the point expression once and keeps the result in p_, so a call with side effects may
// be passed. The do/while wrapper makes the two checks a single statement, which lets the macro be
// the body of an unbraced for loop.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-6) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-6) << (what); \
    } while (0)

// The size is asserted first because the loop indexes both lists with the same counter. A failed
// ASSERT leaves this helper but not the calling test, so code after a call must not rely on the
// sizes having matched.
void ExpectPoints(const Points& actual, const Points& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << what << ", vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << what << ", vertex " << i;
    }
}

// Records the figures the curve code sends to the canvas and still draws
// them, so that pixels can be compared too.
class RecordingCanvas : public platform::ImageCanvas {
public:
    // One LineTo call in device pixels. The start is the canvas position at the time of the call,
    // so direction and drawing order can be checked as well as the end points.
    struct Segment {
        QPoint from;
        QPoint to;
    };
    // Holds one polygon per PolyBezier call with the points exactly as passed, padding included,
    // so its size is also the number of calls.
    std::vector<QPolygon> beziers;
    std::vector<Segment> lines;
    int rectangles = 0;
    int paths = 0;

    // With the origin at device (100, 100), 200 pixels each way leave room for the longest test
    // curve, whose last anchor at x = 90 falls on column 190.
    RecordingCanvas() : ImageCanvas(200, 200) {}

    void PolyBezier(const QPolygon& points) override
    {
        beziers.push_back(points);
        ImageCanvas::PolyBezier(points);
    }
    void LineTo(int x, int y) override
    {
        // The start has to be read before the base call, which moves the current position on to
        // (x, y).
        lines.push_back({CurrentPosition(), QPoint(x, y)});
        ImageCanvas::LineTo(x, y);
    }
    void Rectangle(int left, int top, int right, int bottom) override
    {
        ++rectangles;
        ImageCanvas::Rectangle(left, top, right, bottom);
    }
    void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias) override
    {
        ++paths;
        ImageCanvas::PaintPath(path, pen, brush, antialias);
    }
    // Sums the four recorded kinds of output. Zero means that none of the overridden calls was
    // made; other canvas calls, such as a pen change or a move, are not counted.
    int Calls() const { return static_cast<int>(beziers.size() + lines.size()) + rectangles + paths; }
};

// One segment, an arch: the curve's top is (15, 22.5).
const Points kArch{{0.0, 0.0}, {0.0, 30.0}, {30.0, 30.0}, {30.0, 0.0}};

// Two segments through A0 (0, 0), A3 (30, 0) and A6 (60, 0); the handles
// of A3 are symmetric.
const Points kWave{{0.0, 0.0},   {10.0, 10.0},  {20.0, 10.0}, {30.0, 0.0},
                   {40.0, -10.0}, {50.0, -10.0}, {60.0, 0.0}};

// Three segments, anchors at x = 0, 30, 60, 90.
const Points kThree{{0.0, 0.0},   {10.0, 10.0},  {20.0, 10.0}, {30.0, 0.0},  {40.0, -10.0},
                    {50.0, -10.0}, {60.0, 0.0},  {70.0, 10.0}, {80.0, 10.0}, {90.0, 0.0}};

// Gives the leading n vertices, which is how the tests get chains whose count is not 3k + 1.
// FirstN(kWave, 6), for example, has one whole segment (0 to 3) and two vertices of a second one
// without its end anchor.
Points FirstN(const Points& points, std::size_t n)
{
    Points out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(i < points.size() ? points[i] : TPosition2D(100.0 + i, 5.0 * i));
    return out;
}

// The reference curve of the record tests. Its coordinates, pen colour and layer are spelled out
// again as bytes in kFields and kVertices, so a change here needs the same change there.
CBezierLine SampleCurve()
{
    CBezierLine curve(Points{{1.5, -2.0}, {3.0, 4.0}, {5.0, 4.0}, {6.5, -2.0}});
    curve.SetPenColor(0x0000FF);
    curve.SetLayer(3);
    return curve;
}

QByteArray Hex(const QString& hex)
{
    // The temporary Latin-1 array lives until the end of the full expression, so the pointer stays
    // valid throughout the call.
    return BytesFromHex(hex.toLatin1().constData());
}

// ---------------------------------------------------------------------------
// Outline points and the Bezier drawing every curve entity uses

TEST(PathPoints, OfALineAreItsEndsQuantisedToDevicePixels)
{
    RecordingCanvas canvas;
    TDrawMode mode = ApertureMode(&canvas, DrawNormal, 100, 100);
    CLine line(TPosition2D(1.5, 2.7), TPosition2D(10.2, -3.9));
    line.SetPenColor(0x00FF00);
    line.SetName(QStringLiteral("边"));
    line.SetLayer(4);

    // Device (101.5, 97.3) and (110.2, 103.9), truncated, then mapped back.
    CBezierLine out(kArch);
    // The output starts out holding the arch in order to show that its vertices are replaced, not
    // appended to, and that pen colour, name and layer come from the line while the type stays
    // that of the output.
    line.ToPathPoints(out, mode);
    // Pixels (101, 97) and (110, 103) map back to (1, 3) and (10, -3). Since device y runs
    // downwards, cutting off its fraction moves world y up: 2.7 becomes 3 and -3.9 becomes -3.
    ExpectPoints(out.vertices, {{1.0, 3.0}, {10.0, -3.0}}, "line");
    EXPECT_EQ(out.penColor, 0x00FF00u);
    EXPECT_EQ(out.name, QStringLiteral("边"));
    EXPECT_EQ(out.layer, 4);
    EXPECT_EQ(out.GetTypeId(), EtBezierLine);

    // Zoomed out four times: the pixel grid is 4 mm wide.
    mode.scale *= 4;
    // At this scale 1.5 / 4 gives device x 100.375, cut to 100 and mapped back to 0, while 2.7 / 4
    // gives device y 99.325, cut to 99 and mapped back to 4. The far end falls on pixel (102,
    // 100), which is (8, 0).
    line.ToPathPoints(out, mode);
    ExpectPoints(out.vertices, {{0.0, 4.0}, {8.0, 0.0}}, "line at 1:4");
}

TEST(PathPoints, OfAPolylineAreItsVerticesInOrder)
{
    RecordingCanvas canvas;
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 100, 100);
    CBreakLine polyline(Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {-5.0, 20.0}});
    polyline.SetPenWidth(3);

    CBezierLine out;
    polyline.ToPathPoints(out, mode);
    // Whole-number coordinates fall exactly on pixels at this scale, so the round trip through
    // device space changes nothing.
    ExpectPoints(out.vertices, polyline.vertices, "polyline");
    EXPECT_EQ(out.penWidth, 3);
    EXPECT_EQ(out.name, QStringLiteral("折线"));

    // A polyline may be its own output.
    polyline.ToPathPoints(polyline, mode);
    // With source and output the same object, clearing the output before the source has been read
    // would lose all four vertices.
    ExpectPoints(polyline.vertices, {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {-5.0, 20.0}}, "into itself");

    // No path, no points: earlier vertices do not survive.
    CBezierLine empty;
    CBezierLine filled(kArch);
    empty.ToPathPoints(filled, mode);
    EXPECT_EQ(filled.VertexCount(), 0);
}

TEST(PathPoints, OfABezierCurveAreItsControlPoints)
{
    RecordingCanvas canvas;
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 100, 100);
    CBezierLine out;
    // Handles come out along with anchors and the curve is not flattened: seven vertices in, the
    // same seven out.
    CBezierLine(kWave).ToPathPoints(out, mode);
    ExpectPoints(out.vertices, kWave, "Bezier");
}

TEST(DrawPolyBezier, PadsTheChainToThreeKPlusOnePoints)
{
    // A chain of cubic segments needs 3k + 1 points, and shorter input is filled up by repeating
    // the last vertex. Four points are drawn as they are, but seven and ten, though already whole,
    // still get three more copies, a last segment collapsed onto the final anchor.
    struct Case {
        std::size_t n;
        int drawn;  // point count, 0 for no call
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 4}, {3, 4}, {4, 4}, {5, 7}, {6, 7}, {7, 10}, {8, 10}, {10, 13}};
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        const Points points = FirstN(kThree, c.n);
        // Called on a polyline because the method works on a bare vertex list and does not need a
        // Bezier entity.
        CBreakLine(points).DrawPolyBezier(ApertureMode(&canvas, DrawXorHighlight, 100, 100));
        if (c.drawn == 0) {
            EXPECT_EQ(canvas.Calls(), 0) << c.n;
            continue;
        }
        ASSERT_EQ(canvas.beziers.size(), 1u) << c.n;
        const QPolygon& drawn = canvas.beziers[0];
        ASSERT_EQ(drawn.size(), c.drawn) << c.n;
        for (int i = 0; i < c.drawn; ++i) {
            // Indexes past the end fall back to the last vertex. With n = 5, points 5 and 6 of the
            // seven drawn both repeat vertex 4.
            const TPosition2D& v = points[std::min<std::size_t>(i, c.n - 1)];
            EXPECT_EQ(drawn[i], QPoint(int(v.x) + 100, 100 - int(v.y))) << c.n << " point " << i;
        }
    }
}

TEST(DrawPolyBezier, XorTwiceRestoresTheImageAndNothingIsFilled)
{
    RecordingCanvas canvas;
    // An explicit deep copy keeps the reference image independent of the canvas, which goes on
    // being painted.
    const QImage blank = canvas.Image().copy();
    CBezierLine curve(kWave);
    // Brush style 0 with a visible colour is what fills a curve in a normal Draw, so a fill made
    // here by mistake would show up in the pixel check below.
    curve.SetBrushStyle(0);
    curve.SetBrushColor(0x0000FF);
    const TDrawMode mode = ApertureMode(&canvas, DrawXorHighlight, 100, 100);
    curve.DrawPolyBezier(mode);
    const QImage once = canvas.Image().copy();
    EXPECT_NE(once, blank);
    // Inside the first hump, away from the curve: no fill.
    EXPECT_EQ(once.pixel(115, 96), blank.pixel(115, 96));
    // The second pass must hit exactly the pixels of the first, as each one is restored by being
    // inverted twice. Any difference in geometry or pen between the passes would leave traces.
    curve.DrawPolyBezier(mode);
    EXPECT_EQ(canvas.Image(), blank);
}

TEST(DrawPolyBezier, DrawsWithTheEntityPenInTheNormalKind)
{
    RecordingCanvas canvas;
    CBreakLine chain(kArch);
    chain.SetPenColor(0x0000FF);
    chain.SetPenWidth(3);
    chain.DrawPolyBezier(ApertureMode(&canvas, DrawNormal, 100, 100));
    ASSERT_EQ(canvas.beziers.size(), 1u);
    // The pen is read after drawing, so this checks what the call left selected in the canvas.
    EXPECT_EQ(canvas.GetPen().color, 0x0000FFu);
    EXPECT_EQ(canvas.GetPen().width, 3);
    EXPECT_EQ(canvas.GetPen().mode, platform::PenMode::Copy);
    // The top of the arch at y = 22.5 lies at device y 77.5, so a stroke 3 pixels wide covers row
    // 77.
    EXPECT_NE(canvas.Image().pixel(115, 77), qRgb(255, 255, 255));
}

// ---------------------------------------------------------------------------
// Construction, copies, factory, record

TEST(Bezier, NewCurvesCarryTheBezierDefaults)
{
    const CBezierLine empty;
    EXPECT_EQ(empty.GetTypeId(), 11);
    EXPECT_EQ(empty.name, QStringLiteral("曲线"));
    EXPECT_EQ(empty.penStyle, 0);
    EXPECT_EQ(empty.penWidth, 1);
    EXPECT_EQ(empty.brushStyle, 1);
    EXPECT_EQ(empty.layer, 0);
    EXPECT_EQ(empty.VertexCount(), 0);

    const CBezierLine wave(kWave);
    EXPECT_EQ(wave.GetTypeId(), 11);
    ExpectPoints(wave.vertices, kWave, "from vertices");

    // The sample has a pen colour and a layer that differ from the defaults, so an attribute lost
    // on the way would be noticed.
    ExpectFactoryAndListRoundTrip(11, QStringLiteral("曲线"), SampleCurve());
}

TEST(Bezier, CopyConstructorTakesVerticesOnlyCloneKeepsAttributes)
{
    // Every attribute set here differs from the default, otherwise a value carried over by the
    // copy could not be told from a fresh one.
    CBezierLine source(kWave);
    source.SetName(QStringLiteral("用户改的名"));
    source.SetPenStyle(3);
    source.SetPenWidth(2);
    source.SetBrushStyle(0);
    source.SetLayer(7);

    // Copy construction resets name, pen, brush and layer to those of a new curve. Code that has
    // to keep the look of an entity must go through Clone instead.
    const CBezierLine copied(source);
    EXPECT_EQ(copied.GetTypeId(), 11);
    EXPECT_EQ(copied.name, QStringLiteral("曲线"));
    EXPECT_EQ(copied.penStyle, 0);
    EXPECT_EQ(copied.penWidth, 1);
    EXPECT_EQ(copied.brushStyle, 1);
    EXPECT_EQ(copied.layer, 0);
    ExpectPoints(copied.vertices, kWave, "copy");

    const std::unique_ptr<CEntity> cloned = source.Clone();
    ASSERT_NE(dynamic_cast<CBezierLine*>(cloned.get()), nullptr);
    EXPECT_TRUE(cloned->IsEqual(source));
    EXPECT_EQ(cloned->name, QStringLiteral("用户改的名"));
    EXPECT_EQ(cloned->GetTypeId(), 11);
    // Changing the clone and finding the source still at 10 shows that the two do not share their
    // vertex storage.
    static_cast<CBezierLine*>(cloned.get())->vertices[1].x = 99;
    EXPECT_EQ(source.vertices[1].x, 10.0);
}

// Pen colour 0x0000FF, layer 3; typeId 11 in the fields.
const char* const kFields = "0b000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// Count 4, then (1.5, -2), (3, 4), (5, 4), (6.5, -2).
const char* const kVertices =
    "04000000 000000000000f83f 00000000000000c0 0000000000000840 0000000000001040 "
    "0000000000001440 0000000000001040 0000000000001a40 00000000000000c0";

TEST(BezierRecord, IsThePolylineRecordUnderCodeEleven)
{
    platform::BinaryWriter out;
    SampleCurve().Save(out);
    const QString expected =
        QStringLiteral("ffffffff feffffff 02000000 f266 bf7e 0000 ") + kFields + " 00000000 " + kVertices;
    // Both sides are compared as hex text, so a mismatch is reported as readable bytes.
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));

    platform::BinaryReader in(out.Buffer());
    // Loading into a curve that already has four vertices shows that Load replaces the old
    // content.
    CBezierLine read(kArch);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(SampleCurve()));
    // Saving what was read must give the same bytes again, which also catches a field that IsEqual
    // might not look at.
    platform::BinaryWriter again;
    read.Save(again);
    EXPECT_EQ(HexBytes(again.Buffer()), HexBytes(out.Buffer()));
}

TEST(BezierRecord, ReadsOlderLayoutsAndRejectsDamage)
{
    const QString fields = QString::fromLatin1(kFields);
    const QString vertices = QString::fromLatin1(kVertices);
    const QString olderLayouts[] = {
        "04000000 c7facfdf " + fields + " " + vertices,                       // no marker, oldest entity part
        "ffffffff ffffffff 04000000 c7facfdf " + fields + " 00000000 " + vertices,  // narrow-name entity part
    };
    for (const QString& bytes : olderLayouts) {
        platform::BinaryReader in(Hex(bytes));
        CBezierLine curve;
        curve.Load(in);
        // Reaching the end exactly proves that the reader took the right number of bytes for this
        // layout; a wrong guess about the layout would leave some over or run short.
        EXPECT_TRUE(in.AtEnd()) << bytes.toStdString();
        EXPECT_TRUE(curve.IsEqual(SampleCurve())) << bytes.toStdString();
    }

    // These bytes begin with the type code 11, since ReadEntityWithType takes it from the stream
    // to choose the class. The layouts above go straight to Load and so start without it.
    const QString head = QStringLiteral("0b000000 ffffffff feffffff 02000000 f266 bf7e 0000 ") + fields + " 00000000 ";
    // A negative count, a vertex more than the bytes hold, a record cut short.
    for (const QString& tail : {QStringLiteral("ffffffff ") + vertices.mid(9),
                                QStringLiteral("05000000 ") + vertices.mid(9),
                                vertices.left(vertices.size() - 4)}) {
        platform::BinaryReader in(Hex(head + tail));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << tail.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Anchors, segments, ends

TEST(Bezier, AnchorsEndsAndSegmentsFollowTheIndexLayout)
{
    // The last anchor is at 3 * ((n - 1) / 3) in whole-number division: nine vertices give 8 / 3 =
    // 2, so index 6, and vertices 7 and 8 belong to no whole segment. The number of pieces is that
    // quotient, but at least one.
    struct Case {
        std::size_t n;
        std::size_t pieces;
        std::size_t lastAnchor;
    };
    const Case cases[] = {{1, 1, 0}, {4, 1, 3}, {5, 1, 3}, {7, 2, 6}, {8, 2, 6}, {9, 2, 6}, {10, 3, 9}};
    for (const Case& c : cases) {
        CBezierLine curve(FirstN(kThree, c.n));
        curve.SetPenWidth(5);
        const Points anchors = curve.GetAnchorPoints();
        ASSERT_EQ(anchors.size(), c.lastAnchor / 3 + 1) << c.n;
        for (std::size_t a = 0; a < anchors.size(); ++a)
            EXPECT_POINT_NEAR(anchors[a], curve.vertices[3 * a].x, curve.vertices[3 * a].y, c.n);
        EXPECT_POINT_NEAR(curve.GetStartPoint(), curve.vertices[0].x, curve.vertices[0].y, c.n);
        EXPECT_POINT_NEAR(curve.GetEndPoint(), curve.vertices[c.lastAnchor].x, curve.vertices[c.lastAnchor].y, c.n);

        // Starting with one curve in the vector makes it visible that the pieces are appended and
        // existing elements are kept.
        std::vector<CBezierLine> pieces{CBezierLine()};
        curve.SplitIntoSegments(pieces);
        ASSERT_EQ(pieces.size(), c.pieces + 1) << c.n;  // appended after what was there
        for (std::size_t p = 1; p < pieces.size(); ++p) {
            EXPECT_EQ(pieces[p].penWidth, 1) << c.n;  // default attributes
            const std::size_t first = 3 * (p - 1);
            // A curve of up to four vertices comes back as a single piece with everything it has.
            // Longer chains give pieces of four, and neighbours share an anchor: the second piece
            // starts at vertex 3, where the first one ends.
            const std::size_t count = c.n <= 4 ? c.n : 4;
            const auto from = curve.vertices.begin() + static_cast<std::ptrdiff_t>(first);
            ExpectPoints(pieces[p].vertices, Points(from, from + static_cast<std::ptrdiff_t>(count)), "piece");
        }
    }
    // An empty curve has no vertex to return, so both ends are reported as the origin. A caller
    // that must tell this from a real end at (0, 0) has to check the vertex count.
    EXPECT_POINT_NEAR(CBezierLine().GetStartPoint(), 0.0, 0.0, "empty");
    EXPECT_POINT_NEAR(CBezierLine().GetEndPoint(), 0.0, 0.0, "empty");
    EXPECT_TRUE(CBezierLine().GetAnchorPoints().empty());
}

TEST(Bezier, SnapToAnchorPassesOverHandles)
{
    const CBezierLine wave(kWave);
    TPosition2D p(19.0, 10.0);  // 1 from handle 2, 14.9 from anchor 3
    // The point is both input and output. On a miss it keeps the caller's value, so it can be used
    // either way.
    EXPECT_FALSE(wave.SnapToAnchor(p, 5.0));
    EXPECT_POINT_NEAR(p, 19.0, 10.0, "unchanged");
    p = TPosition2D(28.0, 1.0);
    EXPECT_TRUE(wave.SnapToAnchor(p, 5.0));
    EXPECT_POINT_NEAR(p, 30.0, 0.0, "anchor 3");
    p = TPosition2D(33.0, 4.0);  // exactly 5 away: not below the distance
    EXPECT_FALSE(wave.SnapToAnchor(p, 5.0));
}

// ---------------------------------------------------------------------------
// Drawing

TEST(BezierDraw, EveryKindButXorPaintsThePathXorDrawsHandles)
{
    // Kinds are walked as consecutive integers, so one added after DrawXorAqua is tested only if
    // this bound is moved.
    for (int kind = DrawNormal; kind <= DrawXorAqua; ++kind) {
        RecordingCanvas canvas;
        CBezierLine(kWave).Draw(ApertureMode(&canvas, kind, 100, 100));
        if (kind == DrawXorHighlight) {
            ASSERT_EQ(canvas.beziers.size(), 1u);
            EXPECT_EQ(canvas.beziers[0].size(), 10);  // last segment collapsed onto the last anchor
            EXPECT_EQ(canvas.paths, 0);
            ASSERT_EQ(canvas.lines.size(), 3u);
            const std::pair<QPoint, QPoint> legs[] = {{{100, 100}, {110, 90}},   // vertex 0 to 1
                                                      {{120, 90}, {140, 110}},   // 2 to 4, through anchor 3
                                                      {{150, 110}, {160, 100}}}; // 5 to 6
            for (std::size_t i = 0; i < 3; ++i) {
                // The order matters as well as the ends. Both handles of an interior anchor are
                // joined by one line, from the incoming to the outgoing one, instead of two lines
                // that meet at the anchor.
                EXPECT_EQ(canvas.lines[i].from, legs[i].first) << i;
                EXPECT_EQ(canvas.lines[i].to, legs[i].second) << i;
            }
            continue;
        }
        EXPECT_TRUE(canvas.beziers.empty()) << kind;
        EXPECT_TRUE(canvas.lines.empty()) << kind;
        // Only the use of the path is fixed here; how many passes a kind needs to paint it is left
        // open.
        EXPECT_GE(canvas.paths, 1) << kind;
    }

    // Handle legs of shorter chains; two vertices have one leg, drawn once.
    const std::pair<std::size_t, std::size_t> legCounts[] = {{2, 1}, {3, 2}, {4, 2}, {10, 4}};
    // The first leg is 0 to 1 and the last is n - 2 to n - 1. For two vertices these are the same
    // line, and drawing it twice in XOR would wipe it out.
    for (const auto& [n, legs] : legCounts) {
        RecordingCanvas canvas;
        CBezierLine(FirstN(kThree, n)).Draw(ApertureMode(&canvas, DrawXorHighlight, 100, 100));
        EXPECT_EQ(canvas.lines.size(), legs) << n;
    }

    // The XOR rubber band erases itself.
    RecordingCanvas canvas;
    const QImage blank = canvas.Image().copy();
    const TDrawMode xorMode = ApertureMode(&canvas, DrawXorHighlight, 100, 100);
    // Two separate temporaries are used on purpose: erasing depends on equal vertices and an equal
    // mode, not on drawing the same object again.
    CBezierLine(kWave).Draw(xorMode);
    EXPECT_NE(canvas.Image(), blank);
    CBezierLine(kWave).Draw(xorMode);
    EXPECT_EQ(canvas.Image(), blank);
}

TEST(BezierDraw, FillsAndOutlinesTheOpenCurve)
{
    RecordingCanvas canvas;
    CBezierLine arch(kArch);
    arch.SetPenColor(0x0000FF);
    arch.SetBrushStyle(0);
    arch.SetBrushColor(0x00FF00);
    arch.Draw(ApertureMode(&canvas, DrawNormal, 100, 100));
    const QImage& image = canvas.Image();
    // Entity colours hold red in the low byte while QImage pixels hold it in the third, so pen
    // 0x0000FF reads back as 0xFF0000. The mask removes the alpha byte.
    EXPECT_EQ(image.pixel(115, 77) & 0xFFFFFF, 0xFF0000u);  // outline at the top, pen red
    // World (15, 10) lies between the arch and the straight line from its last to its first
    // anchor, which closes the area for filling although no segment is stored there.
    EXPECT_EQ(image.pixel(115, 90) & 0xFFFFFF, 0x00FF00u);  // inside, brush green
    EXPECT_EQ(image.pixel(115, 110) & 0xFFFFFF, 0xFFFFFFu);  // below the chord

    // No outline with pen style 5.
    RecordingCanvas hidden;
    arch.SetPenStyle(kPenStyleNone);
    arch.Draw(ApertureMode(&hidden, DrawNormal, 100, 100));
    // Row 78 is the first one wholly below the top at 77.5. Without an outline the fill colour
    // must reach right up to that edge.
    EXPECT_EQ(hidden.Image().pixel(115, 78) & 0xFFFFFF, 0x00FF00u);
}

TEST(BezierDraw, ShortOrOddCountsDrawOnlyWhatIsWhole)
{
    // Outside the XOR kind only a 3k + 1 chain has a path; in it the chain is
    // padded (see DrawPolyBezier) from two vertices on.
    for (const std::size_t n : {0u, 1u, 2u, 3u, 5u, 6u}) {
        for (int kind = DrawNormal; kind <= DrawXorAqua; ++kind) {
            RecordingCanvas canvas;
            const QImage blank = canvas.Image().copy();
            CBezierLine(FirstN(kWave, n)).Draw(ApertureMode(&canvas, kind, 100, 100));
            // Counts 0 and 1 draw nothing in any kind. Counts 2, 3, 5 and 6 are not of the form 3k
            // + 1, so they show up in the XOR kind alone.
            if (n <= 1 || kind != DrawXorHighlight) {
                EXPECT_EQ(canvas.Calls(), 0) << n << " kind " << kind;
                EXPECT_EQ(canvas.Image(), blank) << n << " kind " << kind;
            } else {
                EXPECT_EQ(canvas.beziers.size(), 1u) << n;
            }
        }
    }
    RecordingCanvas canvas;
    CBezierLine().DrawGrips(ApertureMode(&canvas, DrawNormal, 100, 100));
    CBezierLine().DrawGrips(ApertureMode(&canvas, DrawXorHighlight, 100, 100));
    EXPECT_EQ(canvas.Calls(), 0);

    // Without a canvas nothing is attempted.
    TDrawMode none;
    // A default draw mode has no canvas. Nothing can be compared here: the test is that the three
    // calls return at all.
    CBezierLine(kWave).Draw(none);
    CBezierLine(kWave).DrawGrips(none);
    CBreakLine(kWave).DrawPolyBezier(none);
}

TEST(BezierDraw, GripsAreSquaresOnEveryVertexWithHandleLines)
{
    // Lists the expected handle lines as vertex indexes: the first anchor to its handle, then for
    // each interior anchor 3k the line from 3k - 1 to 3k + 1, and finally the last handle to the
    // last anchor.
    struct Case {
        std::size_t n;
        std::vector<std::pair<int, int>> legs;  // vertex pairs, in drawing order
    };
    const Case cases[] = {
        {1, {}},
        {2, {{0, 1}}},
        {4, {{0, 1}, {2, 3}}},
        {7, {{0, 1}, {2, 4}, {5, 6}}},
        {10, {{0, 1}, {2, 4}, {5, 7}, {8, 9}}},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        const CBezierLine curve(FirstN(kThree, c.n));
        curve.DrawGrips(ApertureMode(&canvas, DrawXorHighlight, 100, 100));
        // Handles get a square just as anchors do, so the count equals the number of vertices.
        EXPECT_EQ(canvas.rectangles, static_cast<int>(c.n)) << c.n;
        ASSERT_EQ(canvas.lines.size(), c.legs.size()) << c.n;
        for (std::size_t i = 0; i < c.legs.size(); ++i) {
            const TPosition2D& a = curve.vertices[c.legs[i].first];
            const TPosition2D& b = curve.vertices[c.legs[i].second];
            EXPECT_EQ(canvas.lines[i].from, QPoint(int(a.x) + 100, 100 - int(a.y))) << c.n << " leg " << i;
            EXPECT_EQ(canvas.lines[i].to, QPoint(int(b.x) + 100, 100 - int(b.y))) << c.n << " leg " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Picking

class BezierPick : public ::testing::Test {
protected:
    // Must stay declared before the mode, which is given its address; members are initialised in
    // order of declaration. GoogleTest builds a new fixture for each test, so recorded calls do
    // not carry over.
    RecordingCanvas canvas;
    TDrawMode mode = ApertureMode(&canvas, DrawNormal, 100, 100);
};

TEST_F(BezierPick, HitsVerticesAndTheCurveNotTheControlPolygon)
{
    const CBezierLine arch(kArch);
    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
    };
    // With pen width 1 the curve is hit up to 3.5 px away, hence 2 px below the top counts and 5
    // px does not. The middle of the handle leg is 7.5 px above the curve and far from any vertex,
    // and neither the inside nor the chord counts as a hit.
    const Case cases[] = {
        {"on the curve's top", {15.0, 22.5}, true},
        {"2 px below the top", {15.0, 20.5}, true},
        {"5 px below the top", {15.0, 17.5}, false},
        {"on the curve's left flank", {2.0, 7.0}, true},
        {"inside the arch", {15.0, 10.0}, false},
        {"handle", {0.5, 29.0}, true},
        {"mid of the handle leg", {15.0, 30.0}, false},
        {"near an anchor", {31.0, 1.0}, true},
        {"below the chord", {15.0, -2.0}, false},
        {"far away", {500.0, 500.0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arch.HitTest(mode, c.point, PickAperture), c.hit) << c.what;

    // The second segment of a chain is tested too.
    const CBezierLine wave(kWave);
    // The second hump reaches down to (45, -7.5), so y = -7 is half a pixel off, while y = -1 is
    // 6.5 px off and misses.
    EXPECT_TRUE(wave.HitTest(mode, TPosition2D(45.0, -7.0), PickAperture));
    EXPECT_TRUE(wave.HitCurve(mode, TPosition2D(45.0, -7.0), PickAperture));
    EXPECT_FALSE(wave.HitCurve(mode, TPosition2D(45.0, -1.0), PickAperture));
}

TEST_F(BezierPick, AFlatSegmentHasNoInsideToHit)
{
    const CBezierLine flat(Points{{0.0, 0.0}, {10.0, 0.0}, {20.0, 0.0}, {30.0, 0.0}});
    // A segment whose points lie on one line encloses no area, so HitCurve reports a miss even
    // right on it. HitTest can then succeed through a vertex only: (15, 0) is 5 away from both
    // neighbours, but (10.5, 0.5) is next to vertex 1.
    EXPECT_FALSE(flat.HitCurve(mode, TPosition2D(15.0, 0.0), PickAperture));
    EXPECT_FALSE(flat.HitTest(mode, TPosition2D(15.0, 0.0), PickAperture));
    EXPECT_TRUE(flat.HitTest(mode, TPosition2D(10.5, 0.5), PickAperture));
    // This test goes by the stroke around the path, not by an enclosed area, and therefore does
    // find the flat segment.
    EXPECT_TRUE(flat.IsOnOutline(mode, TPosition2D(15.0, 0.0), PickAperture));
}

TEST_F(BezierPick, OutlineWidthIsPenWidthTimesAperture)
{
    CBezierLine arch(kArch);
    // Device y 82 against the top at 77.5: 4.5 px off.
    const TPosition2D offTop(15.0, 18.0);
    // Pen width 1 reaches 3.5 px to either side, less than the 4.5 px needed.
    EXPECT_FALSE(arch.IsOnOutline(mode, offTop, PickAperture));
    arch.SetPenWidth(2);  // 14 px wide: 7 either side
    EXPECT_TRUE(arch.IsOnOutline(mode, offTop, PickAperture));
    // The pieces of HitCurve are default curves: pen width 1 whatever ours is.
    EXPECT_FALSE(arch.HitCurve(mode, offTop, PickAperture));
    // With the pen width fixed at 1, a larger aperture is the way to reach further: 5 px to either
    // side covers the distance of 4.5.
    EXPECT_TRUE(arch.HitCurve(mode, offTop, 5.0));
}

TEST_F(BezierPick, GripsAreVerticesOnlyKeyPointsStayThePolylines)
{
    const CBezierLine arch(kArch);
    // The starting value is a marker lying on no vertex, which makes it possible to see that a
    // miss leaves the output alone.
    TPosition2D grip(-7.0, -7.0);
    EXPECT_TRUE(arch.HitGrip(mode, TPosition2D(29.0, 29.0), grip, PickAperture));
    // The result is the vertex itself and not the point that was picked, which was (29, 29).
    EXPECT_POINT_NEAR(grip, 30.0, 30.0, "handle");
    grip = TPosition2D(-7.0, -7.0);
    EXPECT_FALSE(arch.HitGrip(mode, TPosition2D(15.0, 30.0), grip, PickAperture));
    EXPECT_FALSE(arch.HitGrip(mode, TPosition2D(15.0, 22.5), grip, PickAperture));
    EXPECT_POINT_NEAR(grip, -7.0, -7.0, "untouched");
    // The inherited key-point snap still answers a control-leg midpoint.
    EXPECT_TRUE(arch.SnapKeyPoint(mode, TPosition2D(15.0, 30.0), grip, PickAperture));
    // The point is halfway between vertices 1 and 2, (0, 30) and (30, 30). It lies on the control
    // polygon and 7.5 above the curve, so a key-point snap can return a position the curve does
    // not pass through.
    EXPECT_POINT_NEAR(grip, 15.0, 30.0, "leg midpoint");
}

TEST_F(BezierPick, EmptyAndShortCurvesHitNothingAndKeepTheExtent)
{
    // Fewer than four vertices make no whole segment, so there is no curve or outline to hit, even
    // at the place where the full arch has its top.
    for (const std::size_t n : {0u, 1u, 2u, 3u}) {
        const CBezierLine curve(FirstN(kArch, n));
        EXPECT_FALSE(curve.HitCurve(mode, TPosition2D(15.0, 22.5), PickAperture)) << n;
        EXPECT_FALSE(curve.IsOnOutline(mode, TPosition2D(15.0, 22.5), PickAperture)) << n;
        TPosition2D grip;
        EXPECT_FALSE(curve.HitGrip(mode, TPosition2D(15.0, 22.5), grip, PickAperture)) << n;
    }
    const CBezierLine empty;
    EXPECT_FALSE(empty.HitTest(mode, TPosition2D(0.0, 0.0), PickAperture));
    TBox2D box{1, 2, 3, 4};
    // With no vertices the box is left as passed in, so the caller has to initialise it.
    empty.GetExtent(box);
    EXPECT_EQ(box.minX, 1);
    EXPECT_EQ(box.maxY, 4);
    // The upper bound is the height of the handles, 30, although the curve itself stops at 22.5.
    // The extent is thus a box around the curve but not always the tightest one.
    CBezierLine(kArch).GetExtent(box);  // handles included
    EXPECT_EQ(box.minX, 0);
    EXPECT_EQ(box.minY, 0);
    EXPECT_EQ(box.maxX, 30);
    EXPECT_EQ(box.maxY, 30);
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(BezierPick, MoveGripKeepsHandlesSymmetricAndAnchorsCarryThem)
{
    // Each case starts from its own vertex list and gives the complete list expected, so vertices
    // that must stay put are checked along with those that move.
    struct Case {
        const char* what;
        Points start;
        // The grip is looked up at the first position. The difference between the two is the shift
        // used for carried handles and for translation.
        TPosition2D from, to;
        int kind;
        Points expected;
    };
    const Points w = kWave;
    // A moved handle mirrors its partner through the anchor: with the anchor at (30, 0), moving
    // one to (25, 20) puts the other at (35, -20). A moved anchor lands exactly on the target,
    // while its handles shift by target minus start, here (2, 3), so (20, 10) becomes (22, 13).
    // Vertices are searched from index 0, which decides between coincident ones, and a handle
    // lying on its anchor is not carried.
    const Case cases[] = {
        {"incoming handle of anchor 3", w, {20.5, 10.5}, {25.0, 20.0}, 0,
         {w[0], w[1], {25.0, 20.0}, w[3], {35.0, -20.0}, w[5], w[6]}},
        {"outgoing handle of anchor 3", w, {40.0, -10.0}, {45.0, -5.0}, 0,
         {w[0], w[1], {15.0, 5.0}, w[3], {45.0, -5.0}, w[5], w[6]}},
        {"first handle: no partner", w, {10.0, 10.0}, {12.0, 18.0}, 1,
         {w[0], {12.0, 18.0}, w[2], w[3], w[4], w[5], w[6]}},
        {"last handle: no partner", w, {50.0, -10.0}, {52.0, -18.0}, 0,
         {w[0], w[1], w[2], w[3], w[4], {52.0, -18.0}, w[6]}},
        {"interior anchor carries both handles", w, {30.5, 0.5}, {32.5, 3.5}, 0,
         {w[0], w[1], {22.0, 13.0}, {32.5, 3.5}, {42.0, -7.0}, w[5], w[6]}},
        {"outgoing handle on the anchor stays behind", {w[0], w[1], w[2], w[3], w[3], w[5], w[6]}, {30.0, 0.0},
         {32.0, 3.0}, 0, {w[0], w[1], {22.0, 13.0}, {32.0, 3.0}, w[3], w[5], w[6]}},
        {"incoming handle on the anchor is reached first", {w[0], w[1], w[3], w[3], w[4], w[5], w[6]},
         {30.0, 0.0}, {32.0, 3.0}, 0, {w[0], w[1], {32.0, 3.0}, w[3], {28.0, -3.0}, w[5], w[6]}},
        {"first anchor leaves a handle on it behind", {w[0], w[0], w[2], w[3]}, {0.0, 0.0}, {-2.0, 1.0}, 0,
         {{-2.0, 1.0}, w[0], w[2], w[3]}},
        {"last anchor", w, {60.0, 0.0}, {61.0, 1.0}, 0, {w[0], w[1], w[2], w[3], w[4], {51.0, -9.0}, {61.0, 1.0}}},
        {"on the curve but off every vertex: nothing", w, {15.0, 7.5}, {15.0, 20.0}, 0, w},
        {"kind 2 translates", w, {1.0, 1.0}, {3.0, 4.0}, 2,
         {{2.0, 3.0}, {12.0, 13.0}, {22.0, 13.0}, {32.0, 3.0}, {42.0, -7.0}, {52.0, -7.0}, {62.0, 3.0}}},
    };
    for (const Case& c : cases) {
        CBezierLine curve(c.start);
        curve.MoveGrip(mode, c.from, c.to, c.kind);
        ExpectPoints(curve.vertices, c.expected, c.what);
    }
    CBezierLine empty;
    // With no vertex to find, the call must return without adding one.
    empty.MoveGrip(mode, TPosition2D(0.0, 0.0), TPosition2D(1.0, 1.0), 0);
    EXPECT_EQ(empty.VertexCount(), 0);
}

TEST_F(BezierPick, InsertVertexAddsAnAnchorWithTwoHandles)
{
    // Handles 3.5 px right of and below the point on screen: +3.5 mm in x,
    // -3.5 mm in y here, and opposite across the point.
    CBezierLine arch(kArch);
    const TPosition2D p(15.0, 22.5);
    EXPECT_TRUE(arch.InsertVertex(mode, p));
    // The three new points go in between the old handles 1 and 2, which keep their positions and
    // become the outer handles of the two new segments. The count grows from 4 to 7 and so stays
    // 3k + 1. As the old handles are not shortened, the curve may change shape while still passing
    // through the new anchor.
    ExpectPoints(arch.vertices,
                 {kArch[0], kArch[1], {11.5, 26.0}, {15.0, 22.5}, {18.5, 19.0}, kArch[2], kArch[3]}, "first segment");

    CBezierLine wave(kWave);
    EXPECT_TRUE(wave.InsertVertex(mode, TPosition2D(45.0, -7.0)));
    // In the second segment the new points go in after its first handle, at index 5, and the first
    // segment is left as it was.
    ExpectPoints(wave.vertices,
                 {kWave[0], kWave[1], kWave[2], kWave[3], kWave[4], {41.5, -3.5}, {45.0, -7.0}, {48.5, -10.5},
                  kWave[5], kWave[6]},
                 "second segment");

    // Refusals change nothing: near a vertex (handles included, square test),
    // off the curve, on an incomplete trailing segment.
    struct Refusal {
        const char* what;
        Points start;
        TPosition2D point;
    };
    // (3, 27) is 3 off the handle at (0, 30) on each axis, so it is inside the square of 3.5
    // although the straight distance is about 4.24. Six vertices leave the second segment without
    // its end anchor, so (45, -7) has no curve under it.
    const Refusal refusals[] = {
        {"within 3.5 px of a handle", kArch, {3.0, 27.0}},
        {"off the curve", kArch, {15.0, 10.0}},
        {"beyond the last whole segment", FirstN(kWave, 6), {45.0, -7.0}},
        {"empty", {}, {0.0, 0.0}},
    };
    for (const Refusal& r : refusals) {
        CBezierLine curve(r.start);
        EXPECT_FALSE(curve.InsertVertex(mode, r.point)) << r.what;
        ExpectPoints(curve.vertices, r.start, r.what);
    }
}

TEST_F(BezierPick, DeleteVertexRemovesAnAnchorWithItsHandles)
{
    const Points& t = kThree;
    struct Case {
        const char* what;
        Points start;
        TPosition2D point;
        Points expected;
    };
    // Every deletion takes three vertices, which keeps the count at 3k + 1. An interior anchor
    // goes with the handle on each side (2, 3, 4), the first with the two vertices after it (0, 1,
    // 2) and the last with the two before it (4, 5, 6). A single segment is refused, since one
    // lone vertex would remain.
    const Case cases[] = {
        {"middle anchor of two segments", kWave, {30.5, 0.5}, {kWave[0], kWave[1], kWave[5], kWave[6]}},
        {"first anchor", kWave, {0.0, 0.0}, {kWave[3], kWave[4], kWave[5], kWave[6]}},
        {"last anchor", kWave, {60.0, 0.0}, {kWave[0], kWave[1], kWave[2], kWave[3]}},
        {"second of three anchors inside", t, {60.0, 0.0}, {t[0], t[1], t[2], t[3], t[4], t[8], t[9]}},
        {"a handle: nothing", kWave, {20.0, 10.0}, kWave},
        {"nothing under the point", kWave, {15.0, 7.5}, kWave},
        {"one segment is kept whole", kArch, {0.0, 0.0}, kArch},
        {"one segment, last anchor", kArch, {30.0, 0.0}, kArch},
        {"fewer than one segment", {{0.0, 0.0}, {1.0, 1.0}}, {0.0, 0.0}, {{0.0, 0.0}, {1.0, 1.0}}},
        {"empty", {}, {0.0, 0.0}, {}},
    };
    // Has to exist before the loop so that it can collect any message raised by the cases; the
    // check after the loop shows that refusals are silent.
    platform::MessageRecorder messages;
    for (const Case& c : cases) {
        CBezierLine curve(c.start);
        curve.DeleteVertex(mode, c.point);
        ExpectPoints(curve.vertices, c.expected, c.what);
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(Bezier, TransformsMoveHandlesWithAnchors)
{
    CBezierLine curve(kArch);
    // The three transforms are applied one after the other to the same curve, so each expected
    // list builds on the one before. Mirroring in the x axis negates y.
    curve.Mirror(TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    ExpectPoints(curve.vertices, {{0.0, 0.0}, {0.0, -30.0}, {30.0, -30.0}, {30.0, 0.0}}, "mirror");
    // A positive angle turns counter-clockwise: a quarter turn takes (x, y) to (-y, x), so (0,
    // -30) goes to (30, 0).
    curve.Rotate(TPosition2D(0.0, 0.0), PI / 2);
    ExpectPoints(curve.vertices, {{0.0, 0.0}, {30.0, 0.0}, {30.0, 30.0}, {0.0, 30.0}}, "rotate");
    // Distances from the centre (10, 0) are doubled in x and halved in y: (30, 30) is 20 to the
    // right and 30 up, which gives (50, 15).
    curve.Scale(TPosition2D(10.0, 0.0), 2.0, 0.5);
    ExpectPoints(curve.vertices, {{-10.0, 0.0}, {50.0, 0.0}, {50.0, 15.0}, {-10.0, 15.0}}, "scale");
}

// ---------------------------------------------------------------------------
// Breaking

TEST_F(BezierPick, BreakAtSplitsOnlyAtAnchors)
{
    // At an interior anchor: both parts hold it, the second is a Bezier clone.
    CBezierLine wave(kWave);
    // A pen width other than the default shows that the second part is a clone, because a
    // copy-constructed curve would be back at 1.
    wave.SetPenWidth(4);
    std::unique_ptr<CEntity> second = wave.BreakAt(mode, TPosition2D(30.5, 0.5));
    ASSERT_NE(second, nullptr);
    auto* piece = dynamic_cast<CBezierLine*>(second.get());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->penWidth, 4);
    // Seven vertices become four and four, as the anchor at index 3 ends one part and starts the
    // other.
    ExpectPoints(wave.vertices, FirstN(kWave, 4), "first part");
    ExpectPoints(piece->vertices, Points(kWave.begin() + 3, kWave.end()), "second part");

    // On the curve: a new anchor is inserted there and the curve splits at it.
    CBezierLine arch(kArch);
    // Insertion first makes seven vertices with the new anchor at index 3, and the split then
    // works as for an existing one. The handles 3.5 to either side of the new anchor end up one in
    // each part.
    second = arch.BreakAt(mode, TPosition2D(15.0, 22.5));
    ASSERT_NE(dynamic_cast<CBezierLine*>(second.get()), nullptr);
    ExpectPoints(arch.vertices, {kArch[0], kArch[1], {11.5, 26.0}, {15.0, 22.5}}, "first part");
    ExpectPoints(static_cast<CBezierLine*>(second.get())->vertices, {{15.0, 22.5}, {18.5, 19.0}, kArch[2], kArch[3]},
                 "second part");

    // Refusals change nothing.
    struct Refusal {
        const char* what;
        TPosition2D point;
    };
    // Breaking at an end anchor would leave one part without a segment. At x = 15 the first hump
    // is 7.5 high, so (15, 1) is well outside the reach of 3.5.
    const Refusal refusals[] = {
        {"a handle", {20.5, 10.5}},
        {"the first anchor", {0.5, 0.5}},
        {"the last anchor", {60.0, 0.0}},
        {"off the curve", {15.0, 1.0}},
    };
    platform::MessageRecorder messages;
    for (const Refusal& r : refusals) {
        CBezierLine curve(kWave);
        EXPECT_EQ(curve.BreakAt(mode, r.point), nullptr) << r.what;
        ExpectPoints(curve.vertices, kWave, r.what);
    }
    CBezierLine empty;
    EXPECT_EQ(empty.BreakAt(mode, TPosition2D(0.0, 0.0)), nullptr);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(Bezier, BreakBetweenNeedsTwoAnchors)
{
    // No canvas is set: the break points are compared with the anchors in world coordinates,
    // without a pick aperture on screen.
    const TDrawMode mode;
    const Points& t = kThree;
    struct Case {
        const char* what;
        TPosition2D p1, p2;
        Points kept;
        // An empty list stands for a null result. Null alone does not say whether anything was
        // changed: cutting off the first segment returns null too, although the curve has become
        // shorter.
        Points returned;  // empty for none
    };
    // The first case passes the later anchor first to show that the order of the two points does
    // not matter. It drops vertices 4 and 5, keeps 0 to 3 and returns 6 to 9. Removing everything
    // between the first and last anchor would leave no curve, so nothing is done. A point 1 unit
    // from an anchor is not accepted as that anchor.
    const Case cases[] = {
        {"anchors 3 and 6", t[6], t[3], FirstN(t, 4), Points(t.begin() + 6, t.end())},
        {"first and second anchor", t[0], t[3], Points(t.begin() + 3, t.end()), {}},
        {"first and last anchor: nothing", t[0], t[9], t, {}},
        {"a handle", t[2], t[6], t, {}},
        {"not a vertex", {31.0, 0.0}, t[6], t, {}},
    };
    platform::MessageRecorder messages;
    for (const Case& c : cases) {
        CBezierLine curve(t);
        const std::unique_ptr<CEntity> piece = curve.BreakBetween(mode, c.p1, c.p2);
        ExpectPoints(curve.vertices, c.kept, c.what);
        if (c.returned.empty()) {
            EXPECT_EQ(piece, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(dynamic_cast<CBezierLine*>(piece.get()), nullptr) << c.what;
        ExpectPoints(static_cast<CBezierLine*>(piece.get())->vertices, c.returned, c.what);
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(Bezier, BreakBetweenFindsAnAnchorUnderAHandleLeftOnIt)
{
    // Corner anchors whose handles sit on them: the incoming handle of
    // anchor 3 (index 2) equals it and comes first in the list.
    const Points corner{{0.0, 0.0},  {0.0, 0.0},  {10.0, 0.0}, {10.0, 0.0}, {10.0, 0.0},
                        {10.0, 10.0}, {10.0, 10.0}, {10.0, 10.0}, {20.0, 10.0}, {20.0, 10.0}};
    const TDrawMode mode;
    CBezierLine curve(corner);
    // Searching the whole vertex list would stop at index 2, which is not a multiple of three, and
    // would refuse the break. The lookup therefore has to compare anchors, which finds index 3
    // here and index 6 for the second point.
    const std::unique_ptr<CEntity> piece = curve.BreakBetween(mode, corner[3], corner[6]);
    ExpectPoints(curve.vertices, FirstN(corner, 4), "kept");
    ASSERT_NE(dynamic_cast<CBezierLine*>(piece.get()), nullptr);
    ExpectPoints(static_cast<CBezierLine*>(piece.get())->vertices, Points(corner.begin() + 6, corner.end()),
                 "returned");
}

// ---------------------------------------------------------------------------
// Coincident control points

TEST_F(BezierPick, CoincidentPointsRaiseNoFloatingPointFault)
{
    // Seven equal vertices form two whole segments of zero length and zero area, the input on
    // which dividing by a length or normalising a direction would go wrong.
    const Points same(7, TPosition2D(10.0, 10.0));
    // The floating-point flags are sticky, so those left by earlier code must be cleared for the
    // later check to speak for these calls alone.
    std::feclearexcept(FE_ALL_EXCEPT);
    CBezierLine curve(same);
    curve.Draw(mode);
    curve.Draw(ApertureMode(&canvas, DrawXorHighlight, 100, 100));
    curve.DrawGrips(mode);
    // The hit comes from the vertices; the collapsed curve itself has no area to hit, as the next
    // check confirms.
    EXPECT_TRUE(curve.HitTest(mode, TPosition2D(10.5, 10.5), PickAperture));
    EXPECT_FALSE(curve.HitCurve(mode, TPosition2D(10.5, 10.5), PickAperture));
    EXPECT_FALSE(curve.InsertVertex(mode, TPosition2D(20.0, 10.0)));
    curve.MoveGrip(mode, TPosition2D(10.0, 10.0), TPosition2D(12.0, 10.0), 0);
    CBezierLine out;
    curve.ToPathPoints(out, mode);
    // Looks at division by zero and invalid operations alone, since inexact results are normal in
    // this arithmetic. It comes before the point comparisons so that it covers just the curve's
    // own work.
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
    // The first vertex within reach is the first anchor, whose handle on it stays.
    EXPECT_POINT_NEAR(curve.vertices[0], 12.0, 10.0, "moved anchor");
    // All seven vertices are within reach, yet just the anchor at index 0 moves: its handle lies
    // on it and so is not carried along.
    EXPECT_POINT_NEAR(curve.vertices[1], 10.0, 10.0, "handle left on the old place");
}

}  // namespace
