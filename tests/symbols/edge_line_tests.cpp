/*
 * Checks CBYBreakLine, a polyline with ticks along its segments and rectangles at its ends, both
 * by drawing it and by reading and writing its records. Drawing tests build a line with Edge, draw
 * it onto the image of a Sheet and probe points given in document millimetres. Record tests put
 * bytes together by hand with WritePolylinePart and WriteTickFields, read them back and compare
 * them with ExpectTickFields, so the values in these helpers must change together. The shared
 * class checks run the entities of kEdgeSamples through further drawing, hit and record tests.
 * Apart from constant tables no state passes between tests: each makes its own line, canvas and
 * buffers.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "picture_fixtures.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "symbols/entities/edge_line.h"
#include "test_support.h"

namespace {

using Points = std::vector<TPosition2D>;

// Four device pixels to the millimetre, (0, 0) at device (40, 150): x from
// -10 to 90, y from -37 to 37.
struct Sheet {
    platform::ImageCanvas canvas{400, 300};
    TDrawMode Mode(int kind = DrawNormal)
    {
        // The mode is built anew on each call but points at this sheet's canvas, so it must not
        // outlive the sheet. Successive modes of one sheet draw onto the same image.
        TDrawMode mode;
        mode.Init(&canvas, kind, 0.25, 1.0, 40, 150, 0, 0);
        mode.mmPerInch = canvas.LogPixelsX();
        return mode;
    }
    QPoint Device(double x, double y)
    {
        // Rounds to the nearest pixel. Document y runs up and device y down: (4, 1) becomes (40 +
        // 16, 150 - 4) = (56, 146).
        const TPosition2D d = Mode().DocToDevice(TPosition2D(x, y));
        return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
    }
    QRgb At(double x, double y)
    {
        // Reads exactly one pixel, without the tolerance of Inked, because the callers compare
        // colours. The point must lie on the canvas.
        const QPoint d = Device(x, y);
        return canvas.Image().pixel(d);
    }
    // Ink within a pixel of the point.
    bool Inked(double x, double y)
    {
        const QPoint d = Device(x, y);
        return pixelprobes::InkedNear(canvas.Image(), d.x(), d.y());
    }
};

// The default mode 3 draws no end rectangles, so tick tests see ink from the line and its ticks
// alone. A line made directly by the constructor has mode 0, which draws both.
std::unique_ptr<CBYBreakLine> Edge(Points points, int endMode = 3)
{
    auto line = std::make_unique<CBYBreakLine>(std::move(points));
    line->endSymbolMode = endMode;
    return line;
}

TEST(EdgeLine, NewLineHasItsDefaults)
{
    const CBYBreakLine line(Points{{0, 0}, {10, 0}});
    EXPECT_EQ(line.GetTypeId(), EtBYBreakLine);
    EXPECT_EQ(line.name, QStringLiteral("边缘线"));
    EXPECT_EQ(line.VertexCount(), 2);
    EXPECT_EQ(line.tickSpacing, 4.0);
    EXPECT_EQ(line.tickLength1, 2.0);
    EXPECT_EQ(line.tickLength2, 2.0);
    EXPECT_EQ(line.spareValue1, 0.0);
    EXPECT_EQ(line.spareValue2, 0.0);
    // Compared exactly, so the default must be computed to the same double as acos(-1) / 2, a
    // quarter turn in radians.
    EXPECT_EQ(line.tickAngle, std::acos(-1.0) / 2.0);
    EXPECT_EQ(line.endSymbolMode, 0);
    EXPECT_EQ(line.startSymbolWidth, 1.0);
    EXPECT_EQ(line.startSymbolHeight, 4.0);
    EXPECT_EQ(line.endSymbolWidth, 1.0);
    EXPECT_EQ(line.endSymbolHeight, 4.0);
    EXPECT_EQ(line.GetFont(), nullptr);
    // The factory knows the type id and gives back a line without vertices, ready for Load to
    // fill.
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtBYBreakLine);
    ASSERT_NE(dynamic_cast<CBYBreakLine*>(made.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CBYBreakLine*>(made.get())->VertexCount(), 0);
}

// Where ticks stand: a probe (offset along the line, height above it) and
// whether it is inked.
struct Probe {
    // Both coordinates are document millimetres. For a line along the x axis from the origin they
    // are also the offset and the height; for other lines they are plain positions.
    double x;
    double y;
    bool inked;
};

// One line with its tick settings. length1 goes to the odd ticks (first, third and so on) and
// length2 to the even ones, counted from the start of a segment. The name becomes part of the test
// name, so it may hold only letters, digits and underscores.
struct TickCase {
    std::string name;
    Points vertices;
    double length1;
    double length2;
    double angle;
    std::vector<Probe> probes;
};

class EdgeLineTicks : public testing::TestWithParam<TickCase> {};

// The spacing is left at its default of 4 and the end mode at 3. A probe counts as inked within
// one pixel, 0.25 mm, so probes must keep more than that away from ink they are not meant to find.
TEST_P(EdgeLineTicks, StandWhereTheyShould)
{
    const TickCase& c = GetParam();
    auto line = Edge(c.vertices);
    line->tickLength1 = c.length1;
    line->tickLength2 = c.length2;
    line->tickAngle = c.angle;
    Sheet sheet;
    line->Draw(sheet.Mode());
    for (const Probe& p : c.probes)
        EXPECT_EQ(sheet.Inked(p.x, p.y), p.inked) << "at (" << p.x << ", " << p.y << ")";
}

const double kQuarter = std::acos(-1.0) / 2.0;

// The rows pin down this rule: tick k stands at 4k from the start of its segment, and only where
// more than one further spacing remains. A length of 20 gives 4, 8 and 12, since 16 + 4 reaches
// the end; 8 gives none and 8.1 gives one. Counting starts afresh at a vertex: after the one at 10
// the ticks stand at 14, 18 and 22. Positive angles turn left from the direction of travel, so a
// line going left has its ticks below it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeLineTicks,
    testing::Values(
        TickCase{"TwiceTheSpacingHasNone", {{0, 0}, {8, 0}}, 2, 2, kQuarter, {{4, 1, false}}},
        TickCase{"JustOverTwiceHasOne", {{0, 0}, {8.1, 0.0}}, 2, 2, kQuarter, {{4, 1, true}, {2, 1, false}}},
        TickCase{"TwentyHasThree",
                 {{0, 0}, {20, 0}},
                 2,
                 2,
                 kQuarter,
                 {{4, 1, true}, {8, 1, true}, {12, 1, true}, {16, 1, false}, {6, 1, false}, {4, 3, false}}},
        TickCase{"OddAndEvenLengths",
                 {{0, 0}, {20, 0}},
                 3,
                 1,
                 kQuarter,
                 {{4, 2.5, true}, {8, 2.5, false}, {8, 0.5, true}, {12, 2.5, true}}},
        TickCase{"RightOfTravelWithMinusQuarter",
                 {{0, 0}, {20, 0}},
                 2,
                 2,
                 -kQuarter,
                 {{4, -1, true}, {4, 1, false}}},
        TickCase{"LeftOfTravelGoingLeft", {{20, 0}, {0, 0}}, 2, 2, kQuarter, {{16, -1, true}, {16, 1, false}}},
        TickCase{"RestartAfterAVertex",
                 {{0, 0}, {10, 0}, {30, 0}},
                 2,
                 2,
                 kQuarter,
                 {{4, 1, true},
                  {8, 1, false},
                  {12, 1, false},
                  {14, 1, true},
                  {16, 1, false},
                  {18, 1, true},
                  {22, 1, true},
                  {26, 1, false}}},
        TickCase{"UpASlope",
                 {{0, 0}, {0, 20}},
                 2,
                 2,
                 kQuarter,
                 {{-1, 4, true}, {1, 4, false}, {-1, 16, false}}}),
    [](const testing::TestParamInfo<TickCase>& i) { return i.param.name; });

// A line far longer than the view with ticks at every 4 mm: only those near
// the view are walked, and they stand where the whole walk would put them
// (tick k at -1e9 + 4k, odd k 3 long).
TEST(EdgeLine, AHugeLineDrawsTheTicksInViewOnly)
{
    // x = 4 is tick (4 + 1e9) / 4 = 250000001, odd and so 3 long; x = 8 is the next one, even and
    // 1 long. That is why height 2.5 is inked at 4 but not at 8. Skipping ahead to the view must
    // keep this parity, or long and short ticks would change places.
    auto line = Edge({{-1e9, 0.0}, {1e9, 0.0}});
    line->tickLength1 = 3;
    line->tickLength2 = 1;
    Sheet sheet;
    line->Draw(sheet.Mode());
    EXPECT_TRUE(sheet.Inked(4, 2.5));
    EXPECT_FALSE(sheet.Inked(8, 2.5));
    EXPECT_TRUE(sheet.Inked(8, 0.5));
    EXPECT_FALSE(sheet.Inked(6, 0.5));
    EXPECT_TRUE(sheet.Inked(-8, 0.5));
}

TEST(EdgeLine, ASpacingOfZeroOrLessDrawsTheSegmentsOnly)
{
    // Zero would never move on to a next tick, a negative spacing would walk backwards, and NaN
    // makes every ordered comparison false, so a plain test for spacing <= 0 would let it through.
    for (const double spacing : {0.0, -4.0, std::nan("")}) {
        auto line = Edge({{0, 0}, {20, 0}});
        line->tickSpacing = spacing;
        Sheet sheet;
        line->Draw(sheet.Mode());
        EXPECT_TRUE(sheet.Inked(10, 0)) << spacing;
        // The strip runs from 0.5 to 3 mm above the line, device y 138 to 148, while the line
        // itself lies at 150. Any pixel in it that is not white would come from a tick.
        EXPECT_EQ(pixelprobes::CountNot(sheet.canvas.Image(), pixelprobes::kWhiteRgb,
                                        QRect(sheet.Device(0, 3), sheet.Device(20, 0.5))),
                  0)
            << spacing;
    }
}

// The ticks are not mirrored: they stay left of each segment's direction.
TEST(EdgeLine, MirroringKeepsTheTicksLeftOfTravel)
{
    // Mirroring in the x axis moves the line to y = -5 but it still runs to the right, so left is
    // still up: the 2 mm ticks reach from -5 to -3. Ticks mirrored as a picture would hang down to
    // -7 and be found at (4, -6).
    auto line = Edge({{0, 5}, {20, 5}});
    line->Mirror(TPosition2D(0, 0), TPosition2D(1, 0));
    EXPECT_TRUE(line->vertices[0] == TPosition2D(0, -5));
    Sheet sheet;
    line->Draw(sheet.Mode());
    EXPECT_TRUE(sheet.Inked(4, -4));
    EXPECT_FALSE(sheet.Inked(4, -6));
}

// An end mode and the ends that should get a rectangle: 0 both, 1 the start, 2 the end. 3 and the
// out-of-range -1 give none.
struct EndCase {
    int mode;
    bool start;
    bool end;
};

class EdgeLineEnds : public testing::TestWithParam<EndCase> {};

// Filled with the brush beyond each end: the start rectangle covers x 9..10,
// the end one 50..51, y -2..2 (widths 1, heights 4).
TEST_P(EdgeLineEnds, CapTheEndsTheModeAsksFor)
{
    const EndCase& c = GetParam();
    auto line = Edge({{10, 0}, {50, 0}}, c.mode);
    line->tickSpacing = 100;
    line->SetBrushStyle(0);
    line->SetBrushColor(0x0000FF);
    Sheet sheet;
    line->Draw(sheet.Mode());
    // Turns the brush colour into the form the image's pixels have, so that the two can be
    // compared directly.
    const QRgb fill = pixelprobes::Rgb(0x0000FF);
    // Comparing the two truth values checks both ways: the fill must be there when the mode asks
    // for it and missing when it does not.
    EXPECT_EQ(sheet.At(9.5, 1) == fill, c.start);
    EXPECT_EQ(sheet.At(50.5, -1) == fill, c.end);
    // x = 9 and x = 51 are the outer edges of the rectangles, 1 mm beyond the vertices and too far
    // away for the line itself to count as ink there.
    EXPECT_EQ(sheet.Inked(9, 0), c.start);
    EXPECT_EQ(sheet.Inked(51, 0), c.end);
    // The line and its ticks are never filled.
    EXPECT_NE(sheet.At(30, 1), fill);
    EXPECT_FALSE(sheet.Inked(30, -1.5));
}

INSTANTIATE_TEST_SUITE_P(Modes, EdgeLineEnds,
                         testing::Values(EndCase{0, true, true}, EndCase{1, true, false}, EndCase{2, false, true},
                                         EndCase{3, false, false}, EndCase{-1, false, false}),
                         [](const testing::TestParamInfo<EndCase>& i) {
                             // Test names allow no minus sign, so the mode is raised by one: -1
                             // becomes Mode0 and 3 becomes Mode4.
                             return "Mode" + std::to_string(i.param.mode + 1);
                         });

TEST(EdgeLine, EndRectanglesTurnWithTheirEndSegments)
{
    // Last segment pointing up: the end rectangle lies above the end
    // vertex, 1 along the line and 4 across it.
    auto line = Edge({{0, 0}, {20, 0}, {20, 20}}, 2);
    // Both segments are 20 long, so a spacing of 100 keeps ticks out of the probes.
    line->tickSpacing = 100;
    line->SetBrushStyle(0);
    line->SetBrushColor(0x0000FF);
    Sheet sheet;
    line->Draw(sheet.Mode());
    const QRgb fill = pixelprobes::Rgb(0x0000FF);
    // The rectangle covers x 18 to 22 and y 20 to 21. Probes on both sides of x = 20 show that it
    // is centred across the segment; had it kept the direction of the first segment, it would
    // cover x 20 to 21 and miss x = 19.
    EXPECT_EQ(sheet.At(21, 20.5), fill);
    EXPECT_EQ(sheet.At(19, 20.5), fill);
    EXPECT_NE(sheet.At(20, 19.5), fill);
    EXPECT_FALSE(sheet.Inked(20, 22));
}

// What a draw kind shows: line stands for the segments with their ticks, grips for marks on the
// vertices. Both false means the kind leaves the image untouched.
struct KindCase {
    int kind;
    bool line;
    bool grips;
};

class EdgeLineKinds : public testing::TestWithParam<KindCase> {};

TEST_P(EdgeLineKinds, ShowTheirParts)
{
    const KindCase& c = GetParam();
    // End mode 0 asks for both rectangles, so the kinds that should show nothing are also checked
    // for leaving these out.
    auto line = Edge({{0, 0}, {40, 0}}, 0);
    Sheet sheet;
    line->Draw(sheet.Mode(c.kind));
    EXPECT_EQ(sheet.Inked(20, 0), c.line);
    EXPECT_EQ(sheet.Inked(4, 1), c.line);
    // The last vertex is covered either by the end of the line or by a grip, so one probe serves
    // both. The probe at (20, 0) tells them apart, being far from any vertex.
    EXPECT_EQ(sheet.At(40, 0) != pixelprobes::kWhiteRgb, c.line || c.grips);
    if (!c.line && !c.grips) {
        EXPECT_EQ(pixelprobes::InkedPixels(sheet.canvas.Image()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EdgeLineKinds,
                         testing::Values(KindCase{DrawNormal, true, false}, KindCase{DrawOutline, false, true},
                                         KindCase{DrawDashed, false, false},
                                         KindCase{DrawXorHighlight, true, false}, KindCase{DrawErase, false, true},
                                         KindCase{DrawXorAqua, false, false}, KindCase{6, false, false}),
                         [](const testing::TestParamInfo<KindCase>& i) { return "Kind" + std::to_string(i.param.kind); });

TEST(EdgeLine, DrawsNothingBelowTwoVertices)
{
    // No vertices and a single one both leave no segment to give a direction. End mode 0 is set so
    // that a rectangle drawn at a lone vertex would show up.
    for (const Points& points : {Points{}, Points{{5, 5}}}) {
        auto line = Edge(points, 0);
        Sheet sheet;
        line->Draw(sheet.Mode());
        EXPECT_EQ(pixelprobes::InkedPixels(sheet.canvas.Image()), 0);
    }
}

TEST(EdgeLine, EqualityTakesEveryFieldToEightDecimals)
{
    const CBYBreakLine a(Points{{0, 0}, {20, 0}});
    struct Change {
        const char* what;
        void (*apply)(CBYBreakLine&);
    };
    // Each entry alters a single field, so a failure names the field that the comparison misses. A
    // field added to the class needs an entry here. The spacing changes by only 1e-7, which must
    // still show at eight decimals.
    const Change changes[] = {
        {"spareValue1", [](CBYBreakLine& l) { l.spareValue1 = 1.0; }},
        {"spareValue2", [](CBYBreakLine& l) { l.spareValue2 = 1.0; }},
        {"tickSpacing", [](CBYBreakLine& l) { l.tickSpacing += 1e-7; }},
        {"tickAngle", [](CBYBreakLine& l) { l.tickAngle = 0.0; }},
        {"tickLength1", [](CBYBreakLine& l) { l.tickLength1 = 3.0; }},
        {"tickLength2", [](CBYBreakLine& l) { l.tickLength2 = 3.0; }},
        {"endSymbolMode", [](CBYBreakLine& l) { l.endSymbolMode = 3; }},
        {"startSymbolWidth", [](CBYBreakLine& l) { l.startSymbolWidth = 2.0; }},
        {"startSymbolHeight", [](CBYBreakLine& l) { l.startSymbolHeight = 2.0; }},
        {"endSymbolWidth", [](CBYBreakLine& l) { l.endSymbolWidth = 2.0; }},
        {"endSymbolHeight", [](CBYBreakLine& l) { l.endSymbolHeight = 2.0; }},
        {"vertex", [](CBYBreakLine& l) { l.vertices[1].x = 21; }},
        {"pen", [](CBYBreakLine& l) { l.penColor = 0xFF; }},
    };
    for (const Change& c : changes) {
        // A fresh copy for each change keeps earlier changes from hiding a field that is not
        // compared.
        CBYBreakLine b(a);
        c.apply(b);
        // Asked both ways round, since the comparison must give the same answer whichever line it
        // is called on.
        EXPECT_FALSE(a.IsEqual(b)) << c.what;
        EXPECT_FALSE(b.IsEqual(a)) << c.what;
    }
    // 2.000000001 and 2.0 are the same to eight decimals, so this difference of 1e-9 must not
    // count.
    CBYBreakLine near(a);
    near.tickLength1 += 1e-9;
    EXPECT_TRUE(a.IsEqual(near));
    // A plain polyline with the same vertices is another thing.
    EXPECT_FALSE(a.IsEqual(CBreakLine(a.vertices)));
}

TEST(EdgeLine, ClonesAndBreaksKeepTheClassAndFields)
{
    CBYBreakLine line(Points{{0, 0}, {10, 0}, {20, 0}});
    line.tickLength1 = 3.5;
    line.endSymbolMode = 2;
    line.spareValue2 = 7.0;
    line.name = QStringLiteral("围墙");
    // The name is checked on its own below, because the equality test above does not show that
    // IsEqual looks at it.
    const std::unique_ptr<CEntity> clone = line.Clone();
    EXPECT_TRUE(clone->IsEqual(line));
    EXPECT_EQ(clone->name, QStringLiteral("围墙"));

    Sheet sheet;
    // Breaking at the middle vertex gives back the piece from (10, 0) to (20, 0), hence two
    // vertices. It comes as a CEntity, so the cast is what proves that the class was kept and not
    // reduced to a plain polyline.
    const std::unique_ptr<CEntity> piece = line.BreakAt(sheet.Mode(), TPosition2D(10, 0));
    const auto* second = dynamic_cast<const CBYBreakLine*>(piece.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->tickLength1, 3.5);
    EXPECT_EQ(second->endSymbolMode, 2);
    EXPECT_EQ(second->VertexCount(), 2);
}

// The ticks and end rectangles reach beyond the vertices: the query extent
// holds them, so a view of only a tick draws it.
TEST(EdgeLine, QueryExtentHoldsTicksAndEndRectangles)
{
    // Built without Edge, so the end mode is 0 and the start rectangle, 1 wide, reaches to x = -1.
    CBYBreakLine line(Points{{0, 0}, {20, 0}});
    line.tickLength1 = 6.0;
    const TQueryExtent q = line.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    // Together the two bounds on maxY make the extent tight: it must reach the tip of a 6 mm tick
    // and may exceed it by no more than 1e-9.
    EXPECT_LE(q.box.maxY, -0.0 + 6.0 + 1e-9);
    EXPECT_GE(q.box.maxY, 6.0);
    EXPECT_LE(q.box.minX, -1.0);
}

// ---------------------------------------------------------------------------
// Shared checks

const classchecks::TEntitySample kEdgeSamples[] = {
    {"Default",
     [] { return std::unique_ptr<CEntity>(Edge({{-60, -20}, {0, 30}, {70, 30}}, 0)); },
     {35.0, 30.0},
     false,
     classchecks::TXorRestore::Highlight},
    {"FilledEndsRightTicks",
     [] {
         // Mode 1 caps the start alone. The negative angle puts the ticks to the right of travel,
         // and the odd ones are 8 long while the even ones keep the default 2. The thick pen
         // widens the ink, which the extent and hit checks must allow for.
         auto line = Edge({{-80, 0}, {80, 0}}, 1);
         line->tickAngle = -kQuarter;
         line->tickLength1 = 8;
         line->SetBrushStyle(0);
         line->SetBrushColor(0x00FF00);
         line->SetPenWidth(3);
         return std::unique_ptr<CEntity>(std::move(line));
     },
     {10.0, 0.0},
     false,
     classchecks::TXorRestore::Highlight},
    {"DashedPen",
     [] {
         // The diagonal passes through (0, 0), the point given with this sample.
         auto line = Edge({{-50, -50}, {50, 50}}, 0);
         line->SetPenStyle(1);
         line->SetPenWidth(2);
         return std::unique_ptr<CEntity>(std::move(line));
     },
     {0.0, 0.0},
     false,
     classchecks::TXorRestore::Highlight},
};

// The shared checks that hold for an edge line: the dashed and aqua kinds
// draw nothing of it, so every kind and the aqua XOR are checked above.
class EdgeLineClassChecks : public testing::TestWithParam<classchecks::TEntitySample> {};
// Each of these five checks runs once for each of the three samples, so a new entry in
// kEdgeSamples is tested by all five without further code.
TEST_P(EdgeLineClassChecks, RecordRoundTrip) { classchecks::ExpectRecordRoundTrip(GetParam()); }
TEST_P(EdgeLineClassChecks, XorTwiceRestores) { classchecks::ExpectXorTwiceRestores(GetParam()); }
TEST_P(EdgeLineClassChecks, CloneEquals) { classchecks::ExpectCloneEquals(GetParam()); }
TEST_P(EdgeLineClassChecks, HitAtInk) { classchecks::ExpectHitAtInk(GetParam()); }
TEST_P(EdgeLineClassChecks, ExtentHoldsInk) { classchecks::ExpectExtentHoldsInk(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Classes, EdgeLineClassChecks, testing::ValuesIn(kEdgeSamples),
                         [](const testing::TestParamInfo<classchecks::TEntitySample>& i) { return i.param.name; });

// ---------------------------------------------------------------------------
// Records

void WritePolylinePart(platform::BinaryWriter& out, const Points& points)
{
    // The marker of the polyline part comes first, then the common entity fields, then the vertex
    // count and one x, y pair for each vertex. Records without the marker are built separately, by
    // hand.
    out.WriteInt32(-1);
    picture_fixtures::WriteEntityPart(out, QStringLiteral("边缘线"), EtBYBreakLine);
    out.WriteInt32(std::int32_t(points.size()));
    for (const TPosition2D& p : points) {
        out.WriteDouble(p.x);
        out.WriteDouble(p.y);
    }
}

void WriteTickFields(platform::BinaryWriter& out)
{
    // In order: spacing 5, first length 3, first spare value 0.25, second length 1, second spare
    // value 0.5, angle 1.25, then two zeros that ExpectTickFields does not look at. Lengths and
    // spare values alternate, and the six leading values all differ so that a swapped pair is
    // noticed.
    for (const double v : {5.0, 3.0, 0.25, 1.0, 0.5, 1.25, 0.0, 0.0})
        out.WriteDouble(v);
    out.WriteInt32(2);
}

void ExpectTickFields(const CBYBreakLine& line)
{
    EXPECT_EQ(line.tickSpacing, 5.0);
    EXPECT_EQ(line.tickLength1, 3.0);
    EXPECT_EQ(line.spareValue1, 0.25);
    EXPECT_EQ(line.tickLength2, 1.0);
    EXPECT_EQ(line.spareValue2, 0.5);
    EXPECT_EQ(line.tickAngle, 1.25);
    EXPECT_EQ(line.endSymbolMode, 2);
    // Stops before the index below could run past the end. ASSERT leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(line.VertexCount(), 2);
    EXPECT_TRUE(line.vertices[1] == TPosition2D(7, 8));
}

// Reads a record that starts after the type id, since Load is called on a line that already
// exists. All the bytes must be used up: a layout read with one field too few would leave some
// over.
std::unique_ptr<CBYBreakLine> ReadEdge(const QByteArray& bytes)
{
    platform::BinaryReader in(bytes);
    auto line = std::make_unique<CBYBreakLine>();
    line->Load(in);
    EXPECT_TRUE(in.AtEnd());
    return line;
}

TEST(EdgeLineRecord, ReadsTheCurrentLayoutAndWritesItBackByteForByte)
{
    platform::BinaryWriter out;
    out.WriteInt32(EtBYBreakLine);
    // -2 stands at the head of the current layout, where the four end sizes follow the tick fields
    // directly. The older layout has -1 here and goes on with end symbol records instead.
    out.WriteInt32(-2);
    WritePolylinePart(out, {{1, 2}, {7, 8}});
    WriteTickFields(out);
    for (const double v : {1.5, 2.5, 3.5, 4.5})
        out.WriteDouble(v);
    // Reads the type id first and picks the class by it, unlike ReadEdge, which expects a record
    // without one.
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    const auto* line = dynamic_cast<const CBYBreakLine*>(read.get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(in.AtEnd());
    ExpectTickFields(*line);
    EXPECT_EQ(line->startSymbolWidth, 1.5);
    EXPECT_EQ(line->startSymbolHeight, 2.5);
    EXPECT_EQ(line->endSymbolWidth, 3.5);
    EXPECT_EQ(line->endSymbolHeight, 4.5);
    platform::BinaryWriter again;
    WriteEntityWithType(again, *line);
    // Compared as hex text, so a mismatch shows the differing bytes in the failure message.
    EXPECT_EQ(testsupport::HexBytes(again.Buffer()), testsupport::HexBytes(out.Buffer()));
}

TEST(EdgeLineRecord, TheOlderLayoutWithoutEndSymbolsKeepsTheDefaultSizes)
{
    platform::BinaryWriter out;
    out.WriteInt32(-1);
    WritePolylinePart(out, {{1, 2}, {7, 8}});
    WriteTickFields(out);
    // Types 0 and -3 both mean that there is no symbol. Neither is followed by a record or by
    // sizes, so the reader must go straight on to the next type, or to the end.
    out.WriteInt32(0);
    out.WriteInt32(-3);
    const auto line = ReadEdge(out.Buffer());
    ExpectTickFields(*line);
    EXPECT_EQ(line->startSymbolWidth, 1.0);
    EXPECT_EQ(line->startSymbolHeight, 4.0);
    EXPECT_EQ(line->endSymbolWidth, 1.0);
    EXPECT_EQ(line->endSymbolHeight, 4.0);
}

TEST(EdgeLineRecord, TheOlderLayoutStepsOverItsEndSymbolRecords)
{
    platform::BinaryWriter out;
    out.WriteInt32(-1);
    WritePolylinePart(out, {{1, 2}, {7, 8}});
    WriteTickFields(out);
    // A symbol is stored as its type, its own record, then a width and a height. The record has to
    // be read to find where the sizes begin. The two symbols are of different classes, so one
    // fixed length could not serve for both.
    out.WriteInt32(EtRectangle);
    CRectangle(TPosition2D(0, 0), TPosition2D(1, 1)).Save(out);
    out.WriteDouble(2.0);
    out.WriteDouble(6.0);
    out.WriteInt32(EtLine);
    CLine(TPosition2D(0, 0), TPosition2D(3, 3)).Save(out);
    out.WriteDouble(0.5);
    out.WriteDouble(3.0);
    const auto line = ReadEdge(out.Buffer());
    ExpectTickFields(*line);
    EXPECT_EQ(line->startSymbolWidth, 2.0);
    EXPECT_EQ(line->startSymbolHeight, 6.0);
    EXPECT_EQ(line->endSymbolWidth, 0.5);
    EXPECT_EQ(line->endSymbolHeight, 3.0);
    // Written back in the current layout.
    platform::BinaryWriter again;
    line->Save(again);
    // The start height 6.0 differs from the default 4.0, so finding it again shows that the sizes
    // were really saved.
    EXPECT_EQ(ReadEdge(again.Buffer())->startSymbolHeight, 6.0);
}

// Without any marker: the oldest polyline and entity records.
TEST(EdgeLineRecord, ReadsTheLayoutWithoutMarkers)
{
    platform::BinaryWriter out;
    // There is no -1 or -2 here: the record opens with the entity fields, and the name is given as
    // plain bytes. The vertex count and the coordinates follow directly.
    picture_fixtures::WriteOldestEntityPart(out, QByteArray("by"), EtBYBreakLine);
    out.WriteInt32(2);
    for (const double v : {1.0, 2.0, 7.0, 8.0})
        out.WriteDouble(v);
    WriteTickFields(out);
    // The start and end symbol types, both absent, so no sizes follow.
    out.WriteInt32(0);
    out.WriteInt32(0);
    const auto line = ReadEdge(out.Buffer());
    ExpectTickFields(*line);
    EXPECT_EQ(line->name, QStringLiteral("by"));
}

// Records carry no length: an end symbol of no class, a cut record or an
// impossible vertex count cannot be read on.
TEST(EdgeLineRecord, RefusesWhatItCannotReadOn)
{
    // An older record whose start symbol has the given type with nothing of its own after it,
    // followed by an absent end symbol. With type 0 the record is complete.
    auto older = [](std::int32_t startType) {
        platform::BinaryWriter out;
        out.WriteInt32(EtBYBreakLine);
        out.WriteInt32(-1);
        WritePolylinePart(out, {{1, 2}, {7, 8}});
        WriteTickFields(out);
        out.WriteInt32(startType);
        out.WriteInt32(0);
        return out.Buffer();
    };
    for (const std::int32_t type : {1, 26, 27, 46, 1000}) {
        platform::BinaryReader in(older(type));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << type;
    }
    const QByteArray whole = older(0);
    // Dropping two bytes cuts the last 32-bit value in half, so the record fails at its very end,
    // after the other fields have been read.
    platform::BinaryReader cut(whole.left(whole.size() - 2));
    EXPECT_THROW(ReadEntityWithType(cut), platform::ReadError);

    platform::BinaryWriter huge;
    huge.WriteInt32(-2);
    huge.WriteInt32(-1);
    picture_fixtures::WriteEntityPart(huge, QStringLiteral("x"), EtBYBreakLine);
    // The largest 32-bit count would need 2147483647 * 16 bytes, about 34 GB, while no coordinates
    // follow. The test accepts nothing but a ReadError, so a failed allocation would not pass.
    huge.WriteInt32(0x7FFFFFFF);
    platform::BinaryReader in(huge.Buffer());
    CBYBreakLine line;
    EXPECT_THROW(line.Load(in), platform::ReadError);
}

}  // namespace

namespace {

// Values a damaged record may carry draw in every kind without fault and in
// bounded time; whatever is drawn lies in the query extent, and a line of
// finite vertices on the sheet is drawn whatever its ticks and ends hold.
TEST(EdgeLine, ExtremeValuesDrawWithoutFault)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // One damaged line. length is used for the first tick length and, negated, for the second, so
    // both signs are tried; endSize goes to the start width and the end height, while the other
    // two sizes keep their defaults.
    struct Odd {
        Points vertices;
        double spacing;
        double length;
        double angle;
        double endSize;
        bool lineOnSheet;  // (0,0)-(50,0): ink at (25, 0)
        bool drawable = true;  // no vertex is NaN (it would be drawn at device 0)
    };
    // The first two rows would have some 1e33 ticks or more if walked from the start, so they
    // finish only if the walk is limited to the view. The row with three equal vertices has
    // segments of no length and thus no direction.
    const Odd cases[] = {
        {{{0.0, 0.0}, {1e30, 1e30}}, 1e-3, 2, 1, 1, false},
        {{{-1e300, 0.0}, {1e300, 0.0}}, 1e-300, 1e300, 1, 1e300, false},
        {{{0.0, 0.0}, {50.0, 0.0}}, 1, nan, nan, nan, true},
        {{{0.0, 0.0}, {50.0, 0.0}}, inf, inf, inf, inf, true},
        {{{0.0, 0.0}, {50.0, 0.0}}, -4, 1e300, -1e300, -1e300, true},
        {{{0.0, 0.0}, {50.0, 0.0}}, 0, 2, 1, 0, true},
        {{{0.0, 0.0}, {nan, 5.0}, {20.0, 20.0}}, 4, 2, 1, 1, false, false},
        {{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}, 4, 2, 1, 1, false},
        // Ticks near the view are so far along that k + 1 == k.
        {{{-1e25, 0.0}, {1e25, 0.0}}, 1e3, 2, 1, 1, false},
    };
    for (const Odd& c : cases) {
        // Mode 0 draws both end rectangles and 3 neither, so each case runs with and without the
        // end sizes playing a part.
        for (const int ends : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " length " << c.length << " ends " << ends);
            auto line = Edge(c.vertices, ends);
            line->tickSpacing = c.spacing;
            line->tickLength1 = c.length;
            line->tickLength2 = -c.length;
            line->tickAngle = c.angle;
            line->startSymbolWidth = c.endSize;
            line->endSymbolHeight = c.endSize;
            for (const int kind : {DrawNormal, DrawOutline}) {
                Sheet sheet;
                // A NaN vertex has no place in an extent to compare the ink with, so such a line
                // is only drawn.
                if (c.drawable)
                    classchecks::ExpectInkInsideExtent(*line, sheet.Mode(kind), sheet.canvas);
                else
                    line->Draw(sheet.Mode(kind));
                // The segment itself in the normal kind, a grip on its start in the outline kind.
                if (c.lineOnSheet) {
                    EXPECT_TRUE(kind == DrawNormal ? sheet.Inked(25, 0) : sheet.Inked(0, 0)) << "kind " << kind;
                    // Comparisons with NaN are false, so rows with NaN or huge sizes skip this.
                    // That leaves the row with zero spacing, length 2 and end size 0, where
                    // nothing can reach 30 mm above the line.
                    if (std::abs(c.length) <= 2 && std::abs(c.endSize) <= 1)
                        EXPECT_FALSE(sheet.Inked(25, 30)) << "kind " << kind;
                }
            }
            // These kinds are drawn without looking at the result: the call has only to return.
            for (const int kind : {DrawXorHighlight, DrawErase}) {
                Sheet sheet;
                line->Draw(sheet.Mode(kind));
            }
        }
    }
}

}  // namespace

namespace {

// Inside a drawing, an older edge-line record whose end symbol names no
// class makes the whole file a read error; the same record with a known
// class reads.
TEST(EdgeLineRecord, ADrawingWithAnUnreadableEndSymbolIsRefused)
{
    Tpmtgra drawing;
    auto owned = Edge({{1, 2}, {7, 8}}, 0);
    // Taken before the move, since owned is empty afterwards. The pointer is used for as long as
    // the drawing holds the line.
    const CBYBreakLine* line = owned.get();
    drawing.AddEntity(std::move(owned));
    platform::BinaryWriter file;
    drawing.WriteFileRecord(file);
    platform::BinaryWriter current;
    WriteEntityWithType(current, *line);
    // older swaps these bytes for others. If they were not in the file, the replacement would
    // change nothing and the tests below would read the current layout instead.
    ASSERT_TRUE(file.Buffer().contains(current.Buffer()));

    auto older = [&](std::int32_t startType) {
        platform::BinaryWriter out;
        out.WriteInt32(EtBYBreakLine);
        out.WriteInt32(-1);
        // Saving a plain polyline with the same vertices supplies the polyline part of the record.
        CBreakLine(line->vertices).Save(out);
        // The same field order as in WriteTickFields. The angle 1.5 differs from the default of
        // about 1.5708, so finding it after reading shows that the swapped record was used.
        for (const double v : {4.0, 2.0, 0.0, 2.0, 0.0, 1.5, 0.0, 0.0})
            out.WriteDouble(v);
        out.WriteInt32(0);
        out.WriteInt32(startType);
        // Only the known class gets a record and sizes. Any other type is followed at once by the
        // absent end symbol, leaving the reader nothing to tell it where to go on.
        if (startType == EtLine) {
            CLine(TPosition2D(0, 0), TPosition2D(1, 1)).Save(out);
            out.WriteDouble(2.0);
            out.WriteDouble(3.0);
        }
        out.WriteInt32(0);
        QByteArray bytes = file.Buffer();
        // The new record may differ in length from the old one; what follows it in the file simply
        // moves along.
        return bytes.replace(current.Buffer(), out.Buffer());
    };
    {
        Tpmtgra read;
        platform::BinaryReader in(older(EtLine));
        read.ReadFileRecord(in);
        // Must hold before front() is called below, which needs a list that is not empty.
        ASSERT_EQ(read.GetCount(), 1);
        const auto* back = dynamic_cast<const CBYBreakLine*>(read.Entities().front().get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->startSymbolHeight, 3.0);
        EXPECT_EQ(back->tickAngle, 1.5);
    }
    Tpmtgra refused;
    platform::BinaryReader in(older(26));
    // The error has to come out of the drawing's own reader: skipping the entity and reading on
    // would fail this test.
    EXPECT_THROW(refused.ReadFileRecord(in), platform::ReadError);
}

}  // namespace
