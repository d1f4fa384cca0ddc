/*
 * Checks the break symbol CZheDuanLine, a line with a zigzag at its middle that is drawn as one
 * line or as two parallel copies. Symbol supplies a line of 40 along x, from which the expected
 * points of most tests follow. Grips and hits work on the centre zigzag, while drawing and the
 * query extent take the shifted copies into account. The remaining tests cover the stored record
 * byte by byte and the two-click tool, and a sample table feeds the shared entity checks.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "frame_test_support.h"
#include "geometry/plane_routines.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/tools/create_zhe_duan_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

namespace {

using frametest::ExpectPoint;
using Points = std::vector<TPosition2D>;

// With the default zigzag of 10 by 10, this line of 40 has its bend between x = 15 and x = 25.
CZheDuanLine Symbol(TPosition2D a = {0.0, 0.0}, TPosition2D b = {40.0, 0.0})
{
    return CZheDuanLine(CLine(a, b));
}

// Order matters, since the points are compared in the direction from start to end. A wrong count
// ends this helper before the loop can index past the shorter list, but the calling test
// continues.
void ExpectPoints(const Points& actual, const Points& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        ExpectPoint(actual[i], expected[i], tolerance);
    }
}

TEST(BreakSymbol, DefaultsAndTheLineConstructor)
{
    const CZheDuanLine plain;
    EXPECT_EQ(plain.GetTypeId(), EtZheDuanLine);
    EXPECT_EQ(plain.name, QStringLiteral("折断线"));
    EXPECT_EQ(plain.zigzagLength, 10.0);
    EXPECT_EQ(plain.zigzagHeight, 10.0);
    EXPECT_EQ(plain.lineSpacing, 6.0);
    EXPECT_EQ(plain.lineCount, 2);

    // The pen is red only to show that the constructor takes the two ends and not the pen, which
    // comes out black.
    CLine red({1.0, 2.0}, {30.0, 4.0});
    red.SetPenColor(0x0000FF);
    const CZheDuanLine symbol(red);
    ExpectPoint(symbol.start, {1.0, 2.0});
    ExpectPoint(symbol.end, {30.0, 4.0});
    EXPECT_EQ(symbol.penColor, platform::kBlack);
    EXPECT_EQ(symbol.GetTypeId(), EtZheDuanLine);
}

// The zigzag is centred on the line: for 40 the middle is 20, the bend runs from 20 - 5 = 15 to 20
// + 5 = 25, and the peaks stand a quarter of its length in from those points, half the height to
// either side. On a line of 6 the middle is 3, so the bend runs from -2 to 8 and passes both ends.
// The first peak lies to the left of the direction of travel.
TEST(BreakSymbol, ZigzagPoints)
{
    struct Case {
        const char* what;
        CZheDuanLine symbol;
        Points zigzag;
    };
    CZheDuanLine negative = Symbol();
    negative.zigzagLength = -10;
    negative.zigzagHeight = -10;
    const Case cases[] = {
        {"40 along x", Symbol(), {{0.0, 0.0}, {15.0, 0.0}, {17.5, 5.0}, {22.5, -5.0}, {25.0, 0.0}, {40.0, 0.0}}},
        {"negative sizes count as their absolute values", negative,
         {{0.0, 0.0}, {15.0, 0.0}, {17.5, 5.0}, {22.5, -5.0}, {25.0, 0.0}, {40.0, 0.0}}},
        {"shorter than the zigzag folds back", Symbol({0.0, 0.0}, {6.0, 0.0}),
         {{0.0, 0.0}, {-2.0, 0.0}, {0.5, 5.0}, {5.5, -5.0}, {8.0, 0.0}, {6.0, 0.0}}},
        {"running down: the first peak on its left (east)", Symbol({0.0, 40.0}, {0.0, 0.0}),
         {{0.0, 40.0}, {0.0, 25.0}, {5.0, 22.5}, {-5.0, 17.5}, {0.0, 15.0}, {0.0, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPoints(c.symbol.Zigzag(), c.zigzag, 1e-9);
    }
}

TEST(BreakSymbol, ScaleEqualityAndClone)
{
    CZheDuanLine symbol = Symbol();
    symbol.Scale(TPosition2D(0, 0), 2, 1);
    EXPECT_DOUBLE_EQ(symbol.zigzagLength, 20);
    EXPECT_DOUBLE_EQ(symbol.zigzagHeight, 10);
    // The spacing runs across the line yet follows both factors: 6 becomes 9, which is 6 times
    // 1.5, the mean of 2 and 1. Length and height take one factor each.
    EXPECT_DOUBLE_EQ(symbol.lineSpacing, 9);
    ExpectPoint(symbol.end, {80.0, 0.0});

    // Pointers to members let one loop put the same tolerance check to all three sizes: a change
    // of 1e-9 is still equal, a further 1e-7 is not.
    double CZheDuanLine::*const fields[] = {&CZheDuanLine::zigzagLength, &CZheDuanLine::zigzagHeight,
                                            &CZheDuanLine::lineSpacing};
    for (double CZheDuanLine::*field : fields) {
        CZheDuanLine a = Symbol(), b = Symbol();
        b.*field += 1e-9;
        EXPECT_TRUE(a.IsEqual(b));
        b.*field += 1e-7;
        EXPECT_FALSE(a.IsEqual(b));
    }
    CZheDuanLine one = Symbol();
    one.lineCount = 1;
    EXPECT_FALSE(one.IsEqual(Symbol()));
    EXPECT_TRUE(one.Clone()->IsEqual(one));
    EXPECT_FALSE(Symbol().IsEqual(CLine({0.0, 0.0}, {40.0, 0.0})));
}

// ---------------------------------------------------------------------------
// Grips

class BreakSymbolGrips : public ::testing::Test {
protected:
    // A pick aperture of 3.5 mm.
    platform::ImageCanvas canvas{10, 10};
    // Declared after the canvas because members are initialised in the order of declaration and
    // this one is built from the canvas.
    TDrawMode mode = pixelprobes::ApertureMode(&canvas);
};

TEST_F(BreakSymbolGrips, ZigzagEndsSetTheLengthPeaksTheHeight)
{
    struct Case {
        const char* what;
        TPosition2D from, to;
        int kind;
        double length, height;
        TPosition2D start, end;
    };
    // P1 to P4 are the inner zigzag points. Dragging P1 or P4 gives the line length less twice the
    // distance along the line from the nearer end: P4 at 30 gives 40 - 2 * 10 = 20, and at 45,
    // five past the end, 40 - 2 * 5 = 30. A peak sets the height to twice its distance from the
    // line, so 8 gives 16. The component that a grip does not use is ignored, as with the 7 in the
    // first case.
    const Case cases[] = {
        {"P4 dragged along", {25.0, 0.0}, {30.0, 7.0}, 0, 20, 10, {0.0, 0.0}, {40.0, 0.0}},
        {"P1 dragged out", {15.0, 0.0}, {12.0, -3.0}, 0, 16, 10, {0.0, 0.0}, {40.0, 0.0}},
        {"P4 past the end measures from the end", {25.0, 0.0}, {45.0, 0.0}, 0, 30, 10, {0.0, 0.0}, {40.0, 0.0}},
        {"P2 raised", {17.5, 5.0}, {17.5, 8.0}, 0, 10, 16, {0.0, 0.0}, {40.0, 0.0}},
        {"P3 lowered", {22.5, -5.0}, {30.0, -1.0}, 0, 10, 2, {0.0, 0.0}, {40.0, 0.0}},
        {"the end follows", {40.0, 0.0}, {50.0, 5.0}, 0, 10, 10, {0.0, 0.0}, {50.0, 5.0}},
        {"the midpoint of the line moves it parallel", {20.0, 0.0}, {20.0, 0.5}, 0, 10, 10, {0.0, 0.5}, {40.0, 0.5}},
        {"anything else translates", {8.0, 2.0}, {10.0, 5.0}, 0, 10, 10, {2.0, 3.0}, {42.0, 3.0}},
        {"kind 2 translates from a zigzag point", {25.0, 0.0}, {30.0, 7.0}, 2, 10, 10, {5.0, 7.0}, {45.0, 7.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZheDuanLine symbol = Symbol();
        // The last argument decides before the grips do: with 2 even a zigzag point moves the
        // whole symbol, so (25, 0) to (30, 7) shifts both ends by (5, 7) and keeps the sizes.
        symbol.MoveGrip(mode, c.from, c.to, c.kind);
        EXPECT_NEAR(symbol.zigzagLength, c.length, 1e-4);
        EXPECT_NEAR(symbol.zigzagHeight, c.height, 1e-4);
        ExpectPoint(symbol.start, c.start, 1e-4);
        ExpectPoint(symbol.end, c.end, 1e-4);
    }
}

TEST_F(BreakSymbolGrips, HitsLookAtTheCentreZigzagWithItsDefaultBand)
{
    // An aperture of one pixel is one millimetre here.
    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
    };
    // The band reaches 1 to either side and the aperture adds 1 more, so 1.5 off the line hits. A
    // drawn copy lies half the spacing of 6 away, at 3, and misses. The point (17.5, 0) is about
    // 2.24 from both sloping sides of the first bend, just beyond that reach of 2.
    const Case cases[] = {
        {"the straight part", {5.0, 0.0}, true},
        {"the upper peak", {17.5, 5.0}, true},
        {"beside the zigzag, within its band of 1", {5.0, 1.5}, true},
        {"a drawn copy, 3 off the line", {5.0, 3.0}, false},
        {"inside the first bend, clear of both sides", {17.5, 0.0}, false},
    };
    const CZheDuanLine symbol = Symbol();
    for (const Case& c : cases)
        EXPECT_EQ(symbol.HitTest(mode, c.point, 1.0), c.hit) << c.what;

    TPosition2D grip;
    ASSERT_TRUE(symbol.HitGrip(mode, {22.0, -4.5}, grip, 1.0));
    ExpectPoint(grip, {22.5, -5.0});
    // The side band's key points are grips too.
    ASSERT_TRUE(symbol.HitGrip(mode, {0.2, 1.2}, grip, 1.0));
    // This is the start moved 1 to the left of the line, a corner of the band and not a point of
    // the zigzag itself.
    ExpectPoint(grip, {0.0, 1.0}, 1e-6);
    EXPECT_FALSE(symbol.HitGrip(mode, {8.0, 3.0}, grip, 1.0));
}

// ---------------------------------------------------------------------------
// Drawing

class BreakSymbolDraw : public ::testing::Test {
protected:
    // 10 pixels to the millimetre: the symbol (0..40, -8..8) across the
    // image.
    QImage Draw(const CZheDuanLine& symbol, int kind = DrawNormal)
    {
        // At 10 pixels per unit the line takes 400 pixels, with 20 to spare at either end, and the
        // outermost peaks at 8 reach 80 of the 100 pixels above and below the axis.
        platform::ImageCanvas canvas(440, 200);
        // Sets the fixture's own mode, not a local one, because Ink and the pixel reads afterwards
        // use it to turn drawing points into pixels. They must therefore follow a Draw.
        mode = frametest::ZoomMode(&canvas, kind, 10, 20, 100);
        symbol.Draw(mode);
        // The canvas ends with this function while the mode lives on, so the pointer is cleared to
        // keep it from dangling.
        mode.canvas = nullptr;
        // A deep copy, since the image must outlive the canvas that holds its pixels.
        return canvas.Image().copy();
    }
    bool Ink(const QImage& image, double x, double y) { return frametest::InkNear(image, mode, {x, y}); }
    TDrawMode mode;
};

TEST_F(BreakSymbolDraw, OneOrTwoZigzagLines)
{
    const QImage two = Draw(Symbol());
    EXPECT_TRUE(Ink(two, 5, 3));
    EXPECT_TRUE(Ink(two, 5, -3));
    EXPECT_FALSE(Ink(two, 5, 0));
    // Each copy has its own zigzag: the left copy's peak 3 above the centre
    // one's.
    EXPECT_TRUE(Ink(two, 17.5, 8));
    // The right copy lies 3 below the centre line, which takes its second peak from -5 to -8.
    EXPECT_TRUE(Ink(two, 22.5, -8));

    CZheDuanLine single = Symbol();
    single.lineCount = 1;
    const QImage one = Draw(single);
    EXPECT_TRUE(Ink(one, 5, 0));
    EXPECT_TRUE(Ink(one, 17.5, 5));
    EXPECT_FALSE(Ink(one, 5, 3));
    EXPECT_FALSE(Ink(one, 5, -3));

    // Only counts of 1 and 2 draw anything; zero, larger and negative counts must leave the image
    // entirely white.
    for (const int count : {0, 3, -1}) {
        CZheDuanLine none = Symbol();
        none.lineCount = count;
        const QImage blank = Draw(none);
        EXPECT_EQ(pixelprobes::CountNot(blank, pixelprobes::kWhiteRgb), 0) << count;
    }
}

TEST_F(BreakSymbolDraw, TheBandBetweenTwoCopiesTakesTheBrushExceptInTheHighlight)
{
    // The pen stays black, so red can come from the brush alone and counting red pixels measures
    // the fill.
    const QRgb red = pixelprobes::Rgb(0x0000FF);
    CZheDuanLine solid = Symbol();
    solid.SetBrushStyle(0);
    solid.SetBrushColor(0x0000FF);
    const QImage filled = Draw(solid);
    // Both points lie midway between the copies at +3 and -3, one on the straight part and one in
    // the middle of the zigzag, so the fill has to follow the bend. The point 5 above the straight
    // part is outside the band.
    EXPECT_EQ(frametest::PixelAt(filled, mode, {5.0, 0.0}), red);
    EXPECT_EQ(frametest::PixelAt(filled, mode, {20.0, 0.0}), red);
    EXPECT_NE(frametest::PixelAt(filled, mode, {5.0, 3.0}), red);  // the lines keep the pen
    EXPECT_EQ(frametest::PixelAt(filled, mode, {5.0, 5.0}), pixelprobes::kWhiteRgb);

    const QImage highlighted = Draw(solid, DrawXorHighlight);
    EXPECT_EQ(frametest::PixelAt(highlighted, mode, {5.0, 0.0}), pixelprobes::kWhiteRgb);
    EXPECT_TRUE(Ink(highlighted, 5, 3));

    // A single line encloses no band, so a solid brush must leave no red pixel at all.
    solid.lineCount = 1;
    const QImage one = Draw(solid);
    EXPECT_EQ(pixelprobes::CountColour(one, red), 0);
}

TEST_F(BreakSymbolDraw, GripsShowTheCentreZigzagAndItsPoints)
{
    CZheDuanLine symbol = Symbol();
    platform::ImageCanvas canvas(440, 200);
    // Uses the same scale and origin as Draw, so Ink reads this image correctly, but calls
    // DrawGrips instead. The symbol still has two copies, and the blank point 3 above the line
    // shows that neither is drawn here.
    mode = frametest::ZoomMode(&canvas, DrawNormal, 10, 20, 100);
    symbol.DrawGrips(mode);
    mode.canvas = nullptr;
    // The centre zigzag itself, with a grip at the second peak, whatever
    // the number of copies.
    EXPECT_TRUE(Ink(canvas.Image(), 17.5, 5));
    EXPECT_TRUE(Ink(canvas.Image(), 25, 0));
    EXPECT_FALSE(Ink(canvas.Image(), 5, 3));
}

// ---------------------------------------------------------------------------
// Record

TEST(BreakSymbolRecord, MarkerZeroTheLineThreeDoublesTheCountAndFourReservedBytes)
{
    // No size keeps its default, so a field that was skipped or swapped would show up. The
    // negative height must come back unchanged, although the zigzag itself uses only its absolute
    // value.
    CZheDuanLine symbol = Symbol({1.0, 2.0}, {3.0, 4.0});
    symbol.zigzagLength = 7.5;
    symbol.zigzagHeight = -2;
    symbol.lineSpacing = 0.25;
    symbol.lineCount = 1;
    platform::BinaryWriter expected;
    expected.WriteInt32(0);
    // The qualified call writes only the line part and not the symbol's full record.
    symbol.CLine::Save(expected);
    for (const double d : {7.5, -2.0, 0.25})
        expected.WriteDouble(d);
    expected.WriteInt32(1);
    expected.WriteInt32(0);
    QByteArray bytes = frametest::RecordBytes(symbol);
    EXPECT_EQ(bytes, expected.Buffer());

    // The reserved bytes are read and ignored.
    bytes.replace(bytes.size() - 4, 4, QByteArray("\x12\x34\x56\x78", 4));
    CZheDuanLine read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    // Reaching the end shows that the four reserved bytes are consumed and not left for whatever
    // follows in the stream, and the next check shows that their altered content changes nothing.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(symbol));

    // The length never reaches the full size, and steps of three always put one cut inside the
    // last four bytes. A record that lacks only part of the reserved bytes is therefore refused
    // too.
    for (qsizetype n = 0; n < bytes.size(); n += 3) {
        platform::BinaryReader cut(bytes.left(n));
        CZheDuanLine partial;
        EXPECT_THROW(partial.Load(cut), platform::ReadError) << n;
    }
}

TEST(BreakSymbolRecord, OtherMarkersAreRefused)
{
    for (const std::int32_t marker : {-1.0, 1.0}) {
        QByteArray bytes = frametest::RecordBytes(Symbol());
        const std::int32_t le = qToLittleEndian(marker);
        // Only the marker is overwritten, in little-endian order, so the fields behind it stay
        // valid and cannot be the reason for the error.
        bytes.replace(0, 4, QByteArray(reinterpret_cast<const char*>(&le), 4));
        platform::BinaryReader in(bytes);
        CZheDuanLine symbol;
        EXPECT_THROW(symbol.Load(in), platform::ReadError);
        // The refusal comes after the marker and before any field is read, which leaves the symbol
        // equal to a default one.
        EXPECT_EQ(in.Position(), 4);
        EXPECT_TRUE(symbol.IsEqual(CZheDuanLine()));
    }
    frametest::ExpectDrawingReadsOnlyWithMarker(std::make_unique<CZheDuanLine>(Symbol()), -1);
}

TEST(BreakSymbolRecord, QueryExtentHoldsTheZigzagBeyondTheEnds)
{
    // Too short for its zigzag of 10: centred on x = 3, the bend reaches from -2 to 8. The copies
    // add half the spacing to the peaks, 5 + 3 = 8 above and below.
    CZheDuanLine symbol = Symbol({0.0, 0.0}, {6.0, 0.0});
    const TQueryExtent q = symbol.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    EXPECT_LE(q.box.minX, -2);
    EXPECT_GE(q.box.maxX, 8);
    EXPECT_GE(q.box.maxY, 8);   // the left copy's peak
    EXPECT_LE(q.box.minY, -8);
    TBox2D ends;
    // The plain extent knows only the two ends, so it misses both the overhang and the height. A
    // search that relied on it would pass over ink the query extent includes.
    symbol.GetExtent(ends);
    EXPECT_EQ(ends.minX, 0);
    EXPECT_EQ(ends.maxX, 6);
    EXPECT_EQ(ends.maxY, 0);
}

// ---------------------------------------------------------------------------
// Tool

using toolharness::Press;
using toolharness::Release;
using toolharness::ToolHarness;

TEST(BreakSymbolTool, TwoClicksMakeTheSymbolWithoutADialog)
{
    ASSERT_EQ(SymbolToolFactories().count(CmdCreateZheDuanLine), 1u);
    EXPECT_EQ(SymbolToolFactories()[CmdCreateZheDuanLine](-1)->GetId(), 35);
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateZheDuanLine>());
    EXPECT_EQ(h.Tool()->GetId(), 35);
    // Off the 45-degree directions with Shift; snapped onto one without.
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), toolharness::Move({40.0, 2.0})});
    // Only the beginning of the hint is compared, which leaves the figures after it free.
    EXPECT_TRUE(h.HintText().startsWith(QStringLiteral("长度：")));
    h.Play(Press({40.0, 2.0}));
    ASSERT_TRUE(h.Finished());
    EXPECT_TRUE(h.Host().propertiesRequests.empty());
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    auto* symbol = dynamic_cast<CZheDuanLine*>(h.Drawing().Entities().front().get());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(h.Selection(), TEntityList{symbol});
    ExpectPoint(symbol->start, {0.0, 0.0});
    EXPECT_NEAR(symbol->end.y, 0, 1e-9);
    // The point (40, 2) is about 3 degrees off the x axis and is snapped onto it. The tolerance of
    // 0.1 accepts the plain projection of 40 as well as the kept distance of about 40.05.
    EXPECT_NEAR(symbol->end.x, 40, 0.1);
    // Rebuilding the symbol from its own ends and finding it equal shows that the tool leaves the
    // sizes and the line count at their defaults.
    EXPECT_TRUE(symbol->IsEqual(CZheDuanLine(CLine(symbol->start, symbol->end))));

    ToolHarness shifted;
    shifted.SetTool(std::make_unique<CCreateZheDuanLine>());
    // The 1 marks Shift as held during the second press, so the end stays exactly where it was
    // clicked.
    shifted.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Press({40.0, 2.0}, 1)});
    ASSERT_EQ(shifted.Drawing().GetCount(), 1);
    ExpectPoint(shifted.Drawing().Entities().front()->GetEndPoint(), {40.0, 2.0});
}

// The right press comes after the start point is set, so the tool must end with the half-made
// symbol dropped and the drawing still empty.
TEST(BreakSymbolTool, RightClickAbandons)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateZheDuanLine>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), toolharness::RightPress()});
    EXPECT_TRUE(h.Finished());
    EXPECT_EQ(h.Drawing().GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Shared checks

CZheDuanLine Shown(int count, int brushStyle, double turn)
{
    CZheDuanLine symbol = Symbol({-150.0, -20.0}, {150.0, 40.0});
    symbol.zigzagLength = 60;
    symbol.zigzagHeight = 40;
    symbol.lineSpacing = 12;
    symbol.lineCount = count;
    symbol.SetBrushStyle(brushStyle);
    symbol.SetBrushColor(0xFF0000);
    symbol.SetPenWidth(2);
    // The turn comes last and moves only the ends; the zigzag is derived from them, so it turns
    // along without any change to its sizes.
    symbol.Rotate(TPosition2D(0, 0), turn);
    return symbol;
}

// The point (-140, -18) lies on the centre line, which rises 60 over 300: 10 to the right of the
// start it is 2 higher than -20. The turned sample passes its point through the same rotation as
// the symbol, as otherwise the two would no longer meet.
const classchecks::TEntitySample kBreakSymbolSamples[] = {
    {"TwoFilled", [] { return std::make_unique<CZheDuanLine>(Shown(2, 0, 0)); }, {-140.0, -18.0}, false,
     classchecks::TXorRestore::Highlight},
    {"OneTurned", [] { return std::make_unique<CZheDuanLine>(Shown(1, 1, PI / 3)); },
     RotatePoint({-140.0, -18.0}, {0.0, 0.0}, PI / 3)},
    {"TwoClearFolded",
     [] {
         CZheDuanLine folded = Shown(2, 1, 0);
         // Longer than the line of about 306, so the bend overshoots each end by roughly 97 and
         // the folded shape goes through the shared checks too.
         folded.zigzagLength = 500;
         return std::make_unique<CZheDuanLine>(folded);
     },
     {-150.0, -20.0}},
};

ENTITY_CLASS_CHECKS(BreakSymbolClass, kBreakSymbolSamples);

}  // namespace
