/*
 * Checks CArrowDBLine, a double line with a head at one or both ends, from plain geometry through
 * pixels to stored bytes. Arrow() builds the small arrows whose coordinates are worked out by
 * hand, while WideArrowView draws a large one on a canvas and samples pixels on either side of the
 * places where lines should start and stop. ArrowBytes() writes the record independently of Save,
 * so that Save, Load and the type-coded readers can be held against a known layout. Two sample
 * builders at the end feed the checks shared between entity classes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/double_line_arrow.h"
#include "test_support.h"

namespace {

using Points = std::vector<TPosition2D>;

// The point is copied once, so an argument that contains a call is evaluated one time. The
// do/while wrapper turns the two expectations into a single statement.
#define EXPECT_POINT_NEAR(actual, ex, ey)  \
    do {                                   \
        const TPosition2D p_ = (actual);   \
        EXPECT_NEAR(p_.x, (ex), 1e-4);     \
        EXPECT_NEAR(p_.y, (ey), 1e-4);     \
    } while (0)

// How far a default head's barb ends lie from its axis: headLength 8 times the tangent of half of
// headAngle 45. A change to either default makes the expectations built on this constant wrong.
const double kBarb = 8 * std::tan(22.5 * PI / 180);  // 3.3137

// Sets the centre line and the head position; the remaining fields keep the class defaults, which
// the worked coordinates below count on (width 2, headLength 8, headAngle 45).
CArrowDBLine Arrow(Points centre, int position = 1)
{
    CArrowDBLine arrow(std::move(centre));
    arrow.arrowPosition = position;
    return arrow;
}

// ---------------------------------------------------------------------------
// Class and geometry

TEST(WideArrow, DefaultsConstructorsAndCopies)
{
    // These defaults part from the plain double line's, which has brush style 1 and both caps on.
    // Style 0 is the one that fills, so the drawing tests below get their fill without setting a
    // style.
    const CArrowDBLine arrow;
    EXPECT_EQ(arrow.GetTypeId(), 40);
    EXPECT_EQ(arrow.name, QStringLiteral("箭头"));
    EXPECT_EQ(arrow.brushColor, 0xFFFFFFu);
    EXPECT_EQ(arrow.brushStyle, 0);
    EXPECT_EQ(arrow.width, 2.0);
    EXPECT_FALSE(arrow.startCap);
    EXPECT_FALSE(arrow.endCap);
    EXPECT_FALSE(arrow.closed);
    EXPECT_EQ(arrow.arrowPosition, 1);
    EXPECT_EQ(arrow.headAngle, 45.0);
    EXPECT_EQ(arrow.headLength, 8.0);
    EXPECT_TRUE(arrow.headFilled);
    EXPECT_TRUE(arrow.headClosed);
    EXPECT_FALSE(arrow.singleLineArrow);

    // The head fields, the width and the start cap are moved off their defaults, so a field that
    // Clone or CopyFrom left out would show as an inequality.
    CArrowDBLine source = Arrow({{0, 0}, {50, 0}}, 2);
    source.headAngle = 60;
    source.headLength = 5;
    source.headFilled = false;
    source.headClosed = false;
    source.singleLineArrow = true;
    source.width = 3;
    source.SetCaps(true, false);
    const std::unique_ptr<CEntity> clone = source.Clone();
    ASSERT_NE(dynamic_cast<CArrowDBLine*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(source));
    CArrowDBLine copied;
    copied.CopyFrom(source);
    EXPECT_TRUE(copied.IsEqual(source));
    EXPECT_EQ(copied.headAngle, 60.0);
    EXPECT_TRUE(copied.startCap);

    const std::unique_ptr<CEntity> made = CreateEntityByType(EtArrowDBLine);
    ASSERT_NE(dynamic_cast<CArrowDBLine*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(CArrowDBLine()));
    // An arrow is no plain double line, whichever way they are compared.
    CDBbreakLine plain(Points{{0, 0}, {50, 0}});
    EXPECT_FALSE(plain.IsEqual(Arrow({{0, 0}, {50, 0}})));
    EXPECT_FALSE(Arrow({{0, 0}, {50, 0}}).IsEqual(plain));
}

TEST(WideArrow, EqualityComparesEveryArrowField)
{
    const CArrowDBLine base = Arrow({{0, 0}, {50, 0}});
    // The lambdas capture nothing and so convert to plain function pointers; each one alters a
    // single field, which ties a failure to that field.
    struct Case {
        const char* what;
        void (*change)(CArrowDBLine&);
        bool equal;
    };
    // The steps 5e-9 and 2e-8 lie on either side of the 1e-8 limit and well clear of it, so
    // rounding in a sum such as 45 + 5e-9 cannot tip a result.
    const Case cases[] = {
        {"angle within 1e-8", [](CArrowDBLine& a) { a.headAngle += 5e-9; }, true},
        {"angle beyond 1e-8", [](CArrowDBLine& a) { a.headAngle += 2e-8; }, false},
        {"length within 1e-8", [](CArrowDBLine& a) { a.headLength -= 5e-9; }, true},
        {"length beyond 1e-8", [](CArrowDBLine& a) { a.headLength -= 2e-8; }, false},
        {"position", [](CArrowDBLine& a) { a.arrowPosition = 2; }, false},
        {"filled", [](CArrowDBLine& a) { a.headFilled = false; }, false},
        {"closed head", [](CArrowDBLine& a) { a.headClosed = false; }, false},
        {"single line", [](CArrowDBLine& a) { a.singleLineArrow = true; }, false},
        {"width", [](CArrowDBLine& a) { a.width = 2.5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArrowDBLine other = base;
        c.change(other);
        EXPECT_EQ(other.IsEqual(base), c.equal);
    }
}

TEST(WideArrow, HeadOutlinesOfTheDefaultArrow)
{
    // Five points run from one side of the shaft over barb, tip and barb to the other side. At the
    // end head the base is at x = 50 - 8 = 42, the shaft sides are at half the width, 1, and the
    // barbs at 3.3137. The outline starts on the left as seen looking towards the tip, which is
    // why the start head, pointing along -x, begins at y = -1.
    const CArrowDBLine arrow = Arrow({{0, 0}, {50, 0}});
    const CLine segment({0, 0}, {50, 0});
    const CArrowDBLine::THeadOutline end = arrow.EndHeadOutline(segment);
    EXPECT_POINT_NEAR(end[0], 42, 1);
    EXPECT_POINT_NEAR(end[1], 42, kBarb);
    EXPECT_POINT_NEAR(end[2], 50, 0);
    EXPECT_POINT_NEAR(end[3], 42, -kBarb);
    EXPECT_POINT_NEAR(end[4], 42, -1);
    const CArrowDBLine::THeadOutline start = arrow.StartHeadOutline(segment);
    EXPECT_POINT_NEAR(start[0], 8, -1);
    EXPECT_POINT_NEAR(start[1], 8, -kBarb);
    EXPECT_POINT_NEAR(start[2], 0, 0);
    EXPECT_POINT_NEAR(start[3], 8, kBarb);
    EXPECT_POINT_NEAR(start[4], 8, 1);
    // Turned with the segment.
    const CArrowDBLine::THeadOutline up = arrow.EndHeadOutline(CLine({0, 0}, {0, 50}));
    // Looking along +y, left is -x: the barb that was at y = +3.3137 is now at x = -3.3137, and
    // the base at y = 50 - 8 = 42.
    EXPECT_POINT_NEAR(up[1], -kBarb, 42);
    EXPECT_POINT_NEAR(up[3], kBarb, 42);
    // A single-line arrow meets the base in its middle.
    CArrowDBLine single = arrow;
    // With singleLineArrow set the width of 2 no longer spreads the base, so the first and last
    // outline points coincide on the axis.
    single.singleLineArrow = true;
    const CArrowDBLine::THeadOutline thin = single.EndHeadOutline(segment);
    EXPECT_POINT_NEAR(thin[0], 42, 0);
    EXPECT_POINT_NEAR(thin[4], 42, 0);
}

TEST(WideArrow, TheShaftGivesUpTheHeadLengthOrUpToTheBarbs)
{
    struct Case {
        const char* what;
        bool closedHead;
        double width;
        double angle;
        double length;
        bool single;
        double cut;
    };
    // A closed head cuts its length off the shaft, sign included. An open one cuts half the width
    // over the tangent of half the angle, limited by the length without its sign: width 4 at 90
    // degrees gives 2 / 1 = 2, while width 40 gives 20, which is held to 8. An open single line
    // has no sides to shorten, hence 0.
    const Case cases[] = {
        {"closed", true, 2, 45, 8, false, 8},
        {"closed, negative length", true, 2, 45, -8, false, -8},
        {"open, sides meet the barbs", false, 4, 90, 8, false, 2},
        {"open, short barbs", false, 40, 90, 8, false, 8},
        {"open, negative length", false, 40, 90, -8, false, 8},
        {"open single line", false, 4, 90, 8, true, 0},
        {"open width 0", false, 0, 90, 8, false, 0},
        {"closed single line", true, 4, 90, 8, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArrowDBLine arrow = Arrow({{0, 0}, {50, 0}});
        arrow.headClosed = c.closedHead;
        arrow.width = c.width;
        arrow.headAngle = c.angle;
        arrow.headLength = c.length;
        arrow.singleLineArrow = c.single;
        EXPECT_NEAR(arrow.HeadCut(), c.cut, 1e-9);
    }
    EXPECT_TRUE(Arrow({{0, 0}, {1, 0}}).IsSingleLine() == false);
    // The flag stays off here: a width that is zero to 8 decimals is enough to make the arrow a
    // single line.
    CArrowDBLine zero = Arrow({{0, 0}, {1, 0}});
    zero.width = 5e-9;
    EXPECT_TRUE(zero.IsSingleLine());
}

// ---------------------------------------------------------------------------
// Drawing: an arrow from (-80, 0) to (80, 0), 20 wide, with a head 40 long
// and 90 degrees open (barb ends at (40, +-40)), red pen, blue brush, one
// millimetre to the pixel.

class WideArrowView : public ::testing::Test {
protected:
    // Red sits in the low byte and blue in the high one of the three, the reverse of a QRgb, so
    // both go through pixelprobes::Rgb before a pixel is compared.
    static constexpr platform::TColor kRed = 0x0000FF;
    static constexpr platform::TColor kBlue = 0xFF0000;
    platform::ImageCanvas canvas{200, 200};

    // The base lies at x = 80 - 40 = 40, and the barbs reach 40 * tan(45 degrees) = 40 to either
    // side. No brush style is set, so the fill rests on the class default.
    static CArrowDBLine Big(int position = 1)
    {
        CArrowDBLine arrow = Arrow({{-80, 0}, {80, 0}}, position);
        arrow.width = 20;
        arrow.headLength = 40;
        arrow.headAngle = 90;
        arrow.SetPenColor(kRed);
        arrow.SetBrushColor(kBlue);
        return arrow;
    }
    TDrawMode Mode(int kind = DrawNormal) { return pixelprobes::ApertureMode(&canvas, kind, 100, 100); }
    void Draw(const CArrowDBLine& arrow, int kind = DrawNormal) { arrow.Draw(Mode(kind)); }
    // The pen within a pixel of the point.
    bool PenAt(double x, double y) const
    {
        // Drawing y points up and pixel rows run down, with the origin at pixel (100, 100):
        // drawing (0, 10) is pixel (100, 90).
        const int px = int(std::lround(100 + x)), py = int(std::lround(100 - y));
        // Looking at a 3 by 3 block absorbs rounding when a line is rasterised. A false result is
        // the stronger statement: none of the nine pixels is red.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.Image().pixel(px + dx, py + dy) == pixelprobes::Rgb(kRed))
                    return true;
        return false;
    }
    // Reads one exact pixel, which suits fills; the points passed in should lie well away from pen
    // lines.
    QRgb At(double x, double y) const { return canvas.Image().pixel(int(std::lround(100 + x)), int(std::lround(100 - y))); }
    static QRgb Blue() { return pixelprobes::Rgb(kBlue); }
};

TEST_F(WideArrowView, AClosedHeadAtTheEndAndAShaftThatStopsAtItsBase)
{
    Draw(Big());
    EXPECT_TRUE(PenAt(80, 0));    // tip
    // Halfway along the edge from the tip (80, 0) to the barb end (40, 40).
    EXPECT_TRUE(PenAt(60, 20));   // barb
    EXPECT_TRUE(PenAt(40, 25));   // base outside the shaft
    EXPECT_FALSE(PenAt(40, 0));   // base open where the shaft joins
    EXPECT_EQ(At(60, 0), Blue());  // head filled
    // At x = 50 the head reaches 80 - 50 = 30 from the axis and the shaft's sides are at 10, so
    // blue at y = 25 can come from the head's own fill but not from the band.
    EXPECT_EQ(At(50, 25), Blue());
    EXPECT_TRUE(PenAt(0, 10));    // sides
    EXPECT_TRUE(PenAt(0, -10));
    // The head's edge is at y = 30 here, too far off to be taken for a side that ran on past the
    // base at x = 40.
    EXPECT_FALSE(PenAt(50, 10));  // shortened by the head length
    EXPECT_EQ(At(0, 0), Blue());  // band filled
    EXPECT_FALSE(PenAt(-80, 0));  // no cap at the tail
}

TEST_F(WideArrowView, TheHeadGoesWhereThePositionSays)
{
    // Position 0 puts the head at the start, 1 at the end and 2 at both. At the start the base is
    // at x = -80 + 40 = -40, so the side is missing at -50 and present at -30.
    Draw(Big(0));
    EXPECT_TRUE(PenAt(-80, 0));
    EXPECT_FALSE(PenAt(-50, 10));
    EXPECT_TRUE(PenAt(-30, 10));
    EXPECT_FALSE(PenAt(80, 0));
    EXPECT_TRUE(PenAt(79, 10));  // the side runs to the end
    // The canvas still holds the first picture, whose full-length side would spoil the check at
    // (50, 10) below.
    canvas.FillRect(QRect(0, 0, 200, 200), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
    Draw(Big(2));
    EXPECT_TRUE(PenAt(-80, 0));
    EXPECT_TRUE(PenAt(80, 0));
    EXPECT_TRUE(PenAt(0, 10));
    EXPECT_FALSE(PenAt(-50, 10));
    EXPECT_FALSE(PenAt(50, 10));
}

TEST_F(WideArrowView, AnOpenHeadIsTwoBarbsTheSidesRunTo)
{
    CArrowDBLine arrow = Big();
    // headFilled keeps its default of true, so the white pixel at the end shows that an open head
    // overrides it.
    arrow.headClosed = false;
    Draw(arrow);
    EXPECT_TRUE(PenAt(60, 20));
    // The edge from the tip (80, 0) to (40, 40) is at y = 10 when x = 70. A closed head would have
    // stopped the side at x = 40, leaving this point bare.
    EXPECT_TRUE(PenAt(65, 10));   // the sides reach the barbs (x = 70)
    EXPECT_FALSE(PenAt(40, 25));  // no base
    EXPECT_EQ(At(50, 25), pixelprobes::kWhiteRgb);  // an open head is never filled
}

TEST_F(WideArrowView, SingleLineArrows)
{
    // An open single line gives up nothing to the head, so the centre line is expected right up to
    // the tip. With neither a band nor a closed head there is nothing to fill.
    CArrowDBLine open = Big();
    open.singleLineArrow = true;
    open.headClosed = false;
    Draw(open);
    EXPECT_TRUE(PenAt(70, 0));  // the centre line runs to the tip
    EXPECT_TRUE(PenAt(0, 0));
    EXPECT_FALSE(PenAt(0, 10));
    EXPECT_EQ(pixelprobes::CountColour(canvas.Image(), Blue()), 0);

    // The fixture's canvas already carries the open arrow, so the closed one gets its own; the
    // Draw helper is bound to the fixture's canvas and is bypassed.
    platform::ImageCanvas other(200, 200);
    CArrowDBLine closed = Big();
    closed.singleLineArrow = true;
    closed.Draw(pixelprobes::ApertureMode(&other, DrawNormal, 100, 100));
    const QImage& image = other.Image();
    // The closed head cuts 40 from the centre line, which ends at x = 40. A line that ran on to
    // the tip would turn this pixel red.
    EXPECT_EQ(image.pixel(160, 100), Blue());  // (60, 0): head filled, no centre line
    EXPECT_NE(image.pixel(100, 100), pixelprobes::kWhiteRgb);  // the centre line
    EXPECT_EQ(image.pixel(100, 90), pixelprobes::kWhiteRgb);   // no sides
}

TEST_F(WideArrowView, TheXorHighlightFillsNothing)
{
    // Both heads and the band would be blue in a normal drawing. The outline is tested for being
    // other than white, so the result does not hang on which colour the XOR leaves.
    Draw(Big(2), DrawXorHighlight);
    EXPECT_EQ(pixelprobes::CountColour(canvas.Image(), Blue()), 0);
    EXPECT_NE(At(80, 0), pixelprobes::kWhiteRgb);
    EXPECT_NE(At(0, 10), pixelprobes::kWhiteRgb);
}

TEST_F(WideArrowView, AnUnknownPositionDrawsTheShaftWithoutHeads)
{
    // Position 7 matches neither end, so no length is cut and the side still has ink at x = 79.
    // The bare point (80, 0) confirms that neither a tip nor a cap closes the end.
    Draw(Big(7));
    EXPECT_TRUE(PenAt(0, 10));
    EXPECT_TRUE(PenAt(79, 10));
    EXPECT_FALSE(PenAt(60, 20));
    EXPECT_FALSE(PenAt(80, 0));
}

TEST_F(WideArrowView, BarbEndsAreNotHit)
{
    // Hits go by the centre line and the uncut sides, not by the picture. The drawn barb end (40,
    // 40) is therefore missed, while (70, 10) is hit although the drawn side stops at x = 40.
    const CArrowDBLine arrow = Big();
    EXPECT_FALSE(arrow.HitTest(Mode(), {40, 40}, PickAperture));
    EXPECT_FALSE(arrow.HitTest(Mode(), {60, 20}, PickAperture));
    EXPECT_TRUE(arrow.HitTest(Mode(), {80, 0}, PickAperture));   // on the centre line
    EXPECT_TRUE(arrow.HitTest(Mode(), {70, 10}, PickAperture));  // the side runs on under the head
    CArrowDBLine copy = arrow;
    // The empty result is how an arrow turns the fillet down; the copy is there because arrow is
    // const.
    EXPECT_TRUE(copy.Fillet(Mode(), {0, 0}, {10, 0}, {5, 1}).empty());
}

TEST(WideArrow, ExtentHoldsTheShaftAndTheHeadsDrawn)
{
    struct Case {
        const char* what;
        int position;
        bool single;
        double minX, minY, maxX, maxY;
    };
    // The shaft alone reaches half the width, 1, from the axis, and a head widens that to 3.3137.
    // With position 5 the box falls back to the shaft's.
    const Case cases[] = {
        {"end", 1, false, 0, -kBarb, 50, kBarb},
        {"start", 0, false, 0, -kBarb, 50, kBarb},
        {"single line keeps the stored width", 1, true, 0, -kBarb, 50, kBarb},
        {"unknown position: the shaft", 5, false, 0, -1, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArrowDBLine arrow = Arrow({{0, 0}, {50, 0}}, c.position);
        arrow.singleLineArrow = c.single;
        TBox2D box{};
        arrow.GetExtent(box);
        EXPECT_NEAR(box.minX, c.minX, 1e-4);
        EXPECT_NEAR(box.minY, c.minY, 1e-4);
        EXPECT_NEAR(box.maxX, c.maxX, 1e-4);
        EXPECT_NEAR(box.maxY, c.maxY, 1e-4);
    }
    // A head past the segment's start widens the box that way.
    CArrowDBLine longHead = Arrow({{0, 0}, {50, 0}});
    // The base falls at x = 50 - 60 = -10, beyond the centre line's first vertex.
    longHead.headLength = 60;
    TBox2D box{};
    longHead.GetExtent(box);
    EXPECT_NEAR(box.minX, -10, 1e-6);
    // A head opened to 180 degrees has no finite barbs: the shaft only.
    CArrowDBLine flat = Arrow({{0, 0}, {50, 0}});
    flat.headAngle = 180;
    flat.GetExtent(box);
    EXPECT_TRUE(std::isfinite(box.minY) && std::isfinite(box.maxY));
    // Fewer than two vertices leave the box alone.
    TBox2D kept{1, 2, 3, 4};
    Arrow({{9, 9}}).GetExtent(kept);
    EXPECT_EQ(kept.minX, 1.0);
}

// ---------------------------------------------------------------------------
// Record

QByteArray ArrowBytes(const CArrowDBLine& arrow, std::int32_t lineMarker)
{
    // Spells out the record by hand: the arrow's marker -1, the double line's marker, the polyline
    // part, width and flags, then the head fields. Keep this order in step with Save and Load, as
    // files already written depend on it.
    platform::BinaryWriter out;
    out.WriteInt32(-1);
    out.WriteInt32(lineMarker);
    // The qualified call bypasses the overrides, so just the polyline's share is written and no
    // second set of markers appears.
    arrow.CBreakLine::Save(out);
    out.WriteDouble(arrow.width);
    out.WriteBool(arrow.closed);
    out.WriteBool(arrow.startCap);
    // The double line's older -1 layout has no end cap byte; the arrow's position follows the
    // start cap directly.
    if (lineMarker == -2)
        out.WriteBool(arrow.endCap);
    out.WriteInt32(arrow.arrowPosition);
    out.WriteDouble(arrow.headAngle);
    out.WriteDouble(arrow.headLength);
    out.WriteBool(arrow.headFilled);
    out.WriteBool(arrow.headClosed);
    out.WriteBool(arrow.singleLineArrow);
    return out.Buffer();
}

CArrowDBLine Sample()
{
    // Most values differ from the defaults, so a field that is skipped or read from the wrong
    // place does not pass by chance.
    CArrowDBLine arrow = Arrow({{1, 2}, {30, 2}, {30, 40}}, 2);
    arrow.width = 4.5;
    arrow.headAngle = 30;
    arrow.headLength = 6;
    arrow.headFilled = false;
    arrow.singleLineArrow = true;
    arrow.SetCaps(true, true);
    return arrow;
}

TEST(WideArrowRecord, TheLayoutAndTheDoubleLinesOlderOneInside)
{
    const CArrowDBLine arrow = Sample();
    platform::BinaryWriter out;
    arrow.Save(out);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), testsupport::HexBytes(ArrowBytes(arrow, -2)));

    // Read back through the double line's -1 layout: the end cap keeps the
    // arrow's own default (none), not the plain double line's.
    platform::BinaryReader in(ArrowBytes(arrow, -1));
    CArrowDBLine read;
    read.Load(in);
    // One byte too many or too few for the missing end cap would shift the head fields that
    // follow, so reaching the exact end matters as much as the values.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.startCap);
    EXPECT_FALSE(read.endCap);
    // The end cap is the one field the older layout cannot carry. Once it is set by hand, the rest
    // has to equal the sample.
    read.endCap = true;
    EXPECT_TRUE(read.IsEqual(arrow));
}

TEST(WideArrowRecord, AnUnmarkedOrShortRecordIsAReadError)
{
    // A first value of 0 or more where the arrow's marker belongs.
    platform::BinaryWriter zero;
    // The type code and the rest of the record are well formed; mid(4) drops the builder's own -1
    // so that 0 takes its place. The marker is thus the sole cause for the error.
    zero.WriteInt32(EtArrowDBLine);
    zero.WriteInt32(0);
    zero.WriteBytes(ArrowBytes(Sample(), -2).mid(4));
    platform::BinaryReader unmarked(zero.Buffer());
    EXPECT_THROW(ReadEntityWithType(unmarked), platform::ReadError);
    // Cut anywhere: a read error, never a crash.
    platform::BinaryWriter full;
    WriteEntityWithType(full, Sample());
    // Starting at 4 leaves the type code whole. Steps of 5 fall at varying offsets inside the 4
    // and 8 byte fields, and the complete record is not among the cuts.
    for (qsizetype cut = 4; cut < full.Buffer().size(); cut += 5) {
        platform::BinaryReader in(full.Buffer().left(cut));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError) << cut;
    }
}

// The drawing reader refuses a file with such a record and keeps what was
// open.
TEST(WideArrowRecord, ADrawingWithAnUnmarkedArrowIsRefusedWhole)
{
    Tpmtgra written;
    written.AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));
    written.AddEntity(std::make_unique<CArrowDBLine>(Sample()));
    platform::BinaryWriter out;
    written.WriteFileRecord(out);
    QByteArray bytes = out.Buffer();
    // Type code 40, then the arrow's -1 and the double line's -2.
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("28000000fffffffffeffffff"));
    // The values are little-endian: 28 hex is 40, ff ff ff ff is -1 and fe ff ff ff is -2. The
    // pattern must occur exactly once, or the patch below could land in some other part of the
    // file.
    ASSERT_GE(at, 0);
    ASSERT_EQ(bytes.indexOf(QByteArray::fromHex("28000000fffffffffeffffff"), at + 1), -1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed before loading so that the bytes have reached it, and truncated on
    // opening because both loads use the same name.
    const auto load = [&](const QByteArray& content, Tpmtgra& drawing) {
        QFile file(dir.filePath(QStringLiteral("arrow.pmt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        return drawing.LoadFromFile(file.fileName());
    };
    // The unpatched bytes must load first; otherwise the later refusal could have a cause other
    // than the marker.
    Tpmtgra good;
    ASSERT_EQ(load(bytes, good), 1);
    ASSERT_EQ(good.Entities().size(), 2u);
    EXPECT_TRUE(good.Entities().back()->IsEqual(Sample()));

    // Skips the 4 byte type code and overwrites the arrow's -1 with 0. The length stays the same,
    // so nothing behind it moves.
    bytes.replace(at + 4, 4, QByteArray(4, '\0'));
    Tpmtgra open;
    open.AddEntity(std::make_unique<CLine>(TPosition2D(1, 1), TPosition2D(2, 2)));
    EXPECT_THROW(load(bytes, open), platform::ReadError);
    // The file's first entity, a valid line, must not have slipped into the drawing either: the
    // one line added beforehand is what remains.
    EXPECT_EQ(open.Entities().size(), 1u);
}

// ---------------------------------------------------------------------------
// The checks every entity class passes

std::unique_ptr<CEntity> DefaultArrow()
{
    auto arrow = std::make_unique<CArrowDBLine>(Points{{-60, -20}, {0, 30}, {60, 30}});
    arrow->width = 10;
    arrow->headLength = 20;
    arrow->SetBrushColor(0x3366CC);
    return arrow;
}

std::unique_ptr<CEntity> OpenBothEnds()
{
    auto arrow = std::make_unique<CArrowDBLine>(Points{{-60, 0}, {60, 0}});
    arrow->arrowPosition = 2;
    arrow->headClosed = false;
    arrow->headLength = 15;
    arrow->width = 6;
    arrow->ClearFill();
    arrow->SetPenWidth(2);
    return arrow;
}

// Both points lie on the centre line, which hit tests find: (30, 30) is on the second segment,
// short of the head's base at x = 60 - 20 = 40. The second sample leaves the trailing members to
// the defaults of TEntitySample.
const classchecks::TEntitySample kArrowSamples[] = {
    {"closed_filled", DefaultArrow, {30.0, 30.0}, false, classchecks::TXorRestore::Highlight},
    {"open_both_ends", OpenBothEnds, {0.0, 0.0}},
};

ENTITY_CLASS_CHECKS(WideArrowClass, kArrowSamples);

}  // namespace
