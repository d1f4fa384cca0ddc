/*
 * Checks the elevation mark: a line with a small triangle at its start and a text label on the
 * opposite side. On a horizontal line a positive triangleHeight puts the triangle below and the
 * label above, a negative one swaps them, and its size sets how far along the line the label
 * starts. The geometry is checked on bare numbers, then as ink on a canvas, then through hit
 * tests, extents, scaling, copying and the saved record. Place and InkSides take the measurements,
 * both in the paper view made by PaperMode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/elevation_line.h"
#include "test_support.h"
#include "text_record_bytes.h"

namespace {

using textrecords::Bytes;

// One line with a signed height, and where the triangle's tip and its third vertex, which lies on
// the line, must come out.
struct ApexCase {
    const char* name;
    TPosition2D start;
    TPosition2D end;
    double height;
    TPosition2D apex;
    TPosition2D base;
};

TEST(ElevationLine, TriangleFollowsTheHeightSignWhicheverWayTheLineRuns)
{
    // The side along the line is as long as the side from the start to the tip. For height 3 the
    // tip is 1.5 along and 3 across, so both sides are the root of 2.25 + 9, about 3.354.
    const double b = 3.0 * std::sqrt(5.0) / 2;  // |start apex| for |h| = 3
    // Both vertical lines carry the tip on their left, at x = -3, because straight up is taken as
    // leftwards and straight down as rightwards.
    const ApexCase cases[] = {
        {"rightwards", {0.0, 0.0}, {20.0, 0.0}, 3.0, {1.5, -3.0}, {b, 0.0}},
        {"leftwards keeps the apex below", {20.0, 0.0}, {0.0, 0.0}, 3.0, {18.5, -3.0}, {20 - b, 0.0}},
        {"negative height goes above", {0.0, 0.0}, {20.0, 0.0}, -3.0, {1.5, 3.0}, {b, 0.0}},
        {"zero height collapses on the start", {0.0, 0.0}, {20.0, 0.0}, 0.0, {0.0, 0.0}, {0.0, 0.0}},
        // Straight up counts as leftwards: mirrored, then turned a quarter.
        {"straight up", {0.0, 0.0}, {0.0, 20.0}, 3.0, {-3.0, 1.5}, {0.0, b}},
        {"straight down", {0.0, 0.0}, {0.0, -20.0}, 3.0, {-3.0, -1.5}, {0.0, -b}},
    };
    for (const ApexCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBiaoGaoLine mark(c.start, c.end);
        mark.triangleHeight = c.height;
        const TPosition2D apex = mark.TriangleApex();
        EXPECT_NEAR(apex.x, c.apex.x, 1e-6);
        EXPECT_NEAR(apex.y, c.apex.y, 1e-6);
        const CBreakLine triangle = mark.MakeTriangle();
        ASSERT_EQ(triangle.VertexCount(), 3);
        EXPECT_EQ(triangle.vertices[0], c.start);
        EXPECT_NEAR(triangle.vertices[2].x, c.base.x, 1e-6);
        EXPECT_NEAR(triangle.vertices[2].y, c.base.y, 1e-6);
    }
}

TEST(ElevationLine, TriangleCarriesTheAttributes)
{
    CBiaoGaoLine mark({0.0, 0.0}, {20.0, 0.0});
    mark.penColor = 0x0000FF;
    mark.penWidth = 3;
    mark.penStyle = 2;
    const CBreakLine triangle = mark.MakeTriangle();
    EXPECT_EQ(triangle.penColor, mark.penColor);
    EXPECT_EQ(triangle.penWidth, 3);
    EXPECT_EQ(triangle.penStyle, 2);
}

// A paper view at scale 1 (96 / 25.4 pixels to the millimetre): texts take
// their true size in millimetres, as in every extent.
TDrawMode PaperMode(platform::Canvas* canvas, double originX, double originY, int kind = DrawNormal)
{
    TDrawMode mode;
    mode.Init(canvas, kind, 1.0, 1.0, originX, originY, 0, 0);
    return mode;
}

// The device rectangle of a box in drawing units.
QRect DeviceRect(const TDrawMode& mode, double x0, double y0, double x1, double y1)
{
    const TPosition2D a = mode.DocToDevice(TPosition2D(x0, y1));
    const TPosition2D b = mode.DocToDevice(TPosition2D(x1, y0));
    // Rounding up at the left and top and down at the right and bottom leaves out pixels cut by
    // the box's edge. Edges at 35.1 and 246.8 give columns 36 to 246, both included by QRect.
    return QRect(QPoint(int(std::ceil(a.x)), int(std::ceil(a.y))), QPoint(int(std::floor(b.x)), int(std::floor(b.y))));
}

// The label's box in a paper view.
struct PlacedLabel {
    TPosition2D origin;
    TPosition2D corner;
    double width;
    double height;
};

// Places a copy of the label, so the mark stays as it was, and returns the sizes in drawing units
// by multiplying with the mode's scale.
PlacedLabel Place(const CBiaoGaoLine& mark)
{
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PaperMode(&canvas, 200, 150);
    CRText copy(mark.label);
    mark.PlaceLabel(copy, mode);
    return {copy.p1, copy.p4, copy.TextWidth(mode) * mode.scale, copy.TextHeight(mode) * mode.scale};
}

// The label starts |triangleHeight| along the line, at 3 for both 3 and -3. A zero height starts
// it at 0 and counts as positive, so the text stays above.
TEST(ElevationLine, LabelBeginsPastTheTriangleOnTheOtherSide)
{
    CBiaoGaoLine mark({0.0, 0.0}, {20.0, 0.0});
    PlacedLabel p = Place(mark);
    ASSERT_GT(p.width, 0.5);
    // Above: the top edge one text height over the line; reads rightwards.
    EXPECT_NEAR(p.origin.x, 3.0, 1e-6);
    EXPECT_NEAR(p.origin.y, p.height, 1e-6);
    EXPECT_NEAR(p.corner.x, 3.0 + p.width, 1e-6);

    mark.triangleHeight = -3.0;
    p = Place(mark);
    // Below: the top edge on the line, text hanging under it.
    EXPECT_NEAR(p.origin.x, 3.0, 1e-6);
    EXPECT_NEAR(p.origin.y, 0.0, 1e-6);

    mark.triangleHeight = 0.0;
    p = Place(mark);
    EXPECT_NEAR(p.origin.x, 0.0, 1e-6);
    EXPECT_NEAR(p.origin.y, p.height, 1e-6);

    // Drawn leftwards: still upright and above, ending 3 from the start.
    CBiaoGaoLine back({20.0, 0.0}, {0.0, 0.0});
    p = Place(back);
    EXPECT_LT(p.origin.x, p.corner.x);
    // 20 - 3 = 17: the text still reads rightwards, so it is its right end, not its left, that is
    // held near the start.
    EXPECT_NEAR(p.corner.x, 17.0, 1e-6);
    EXPECT_NEAR(p.origin.y, p.height, 1e-6);
}

// Inked pixels above and below the line in a band away from the triangle.
struct Sides {
    int above;
    int below;
    int triangleBelow;
    int triangleAbove;
};

Sides InkSides(const CBiaoGaoLine& mark)
{
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PaperMode(&canvas, 20, 150);
    mark.Draw(mode);
    const QImage& img = canvas.Image();
    // Bands clear of the line y = 0; the triangle spans x 0..3.4 and y -3..3.
    const auto ink = [&](double x0, double y0, double x1, double y1) {
        return pixelprobes::CountNot(img, pixelprobes::kWhiteRgb, DeviceRect(mode, x0, y0, x1, y1));
    };
    // The text bands begin at x = 4, past the triangle's end at 3.354, and the bands stop 0.4
    // short of the line, about 1.5 pixels, so that the line's own stroke is not counted.
    return {ink(4, 0.4, 60, 12), ink(4, -12, 60, -0.4), ink(0.5, -2.5, 2.5, -0.4), ink(0.5, 0.4, 2.5, 2.5)};
}

TEST(ElevationLine, DrawingPutsTextAndTriangleOnOppositeSides)
{
    CBiaoGaoLine mark({0.0, 0.0}, {80.0, 0.0});
    mark.label.SetText(QStringLiteral("+12.500"));
    Sides s = InkSides(mark);
    EXPECT_GT(s.above, 20);
    EXPECT_EQ(s.below, 0);
    EXPECT_GT(s.triangleBelow, 0);
    EXPECT_EQ(s.triangleAbove, 0);

    mark.triangleHeight = -3.0;
    s = InkSides(mark);
    EXPECT_EQ(s.above, 0);
    EXPECT_GT(s.below, 20);
    EXPECT_EQ(s.triangleBelow, 0);
    EXPECT_GT(s.triangleAbove, 0);
}

TEST(ElevationLine, HitTestAndExtentSeeLineAndTriangleOnly)
{
    CBiaoGaoLine mark({0.0, 0.0}, {80.0, 0.0});
    mark.label.SetText(QStringLiteral("+12.500"));
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PaperMode(&canvas, 20, 150);
    EXPECT_TRUE(mark.HitTest(mode, {40.0, 0.5}, PickAperture));
    // Inside the label's box, well off the line.
    const PlacedLabel p = Place(mark);
    EXPECT_FALSE(mark.HitTest(mode, {p.origin.x + p.width / 2, p.height * 0.6}, PickAperture));

    TBox2D box{};
    mark.GetExtent(box);
    EXPECT_DOUBLE_EQ(box.minX, 0.0);
    EXPECT_DOUBLE_EQ(box.maxX, 80.0);
    // The tip of the triangle sets the lower bound, while the label above the line leaves the
    // upper bound at 0.
    EXPECT_NEAR(box.minY, -3.0, 1e-9);
    EXPECT_DOUBLE_EQ(box.maxY, 0.0);
    // The query extent takes the label in.
    const TQueryExtent q = mark.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    EXPECT_GE(q.box.maxY, p.height);
}

TEST(ElevationLine, ScaleTakesTheHeightByTheVerticalFactorAlone)
{
    struct Case {
        double fx, fy, height;
    };
    // fx alone leaves the height at 3, fy = 2 doubles it to 6, and fy = -1 gives -3, so a vertical
    // mirror moves the triangle to the other side.
    for (const Case c : {Case{2, 1, 3.0}, Case{1, 2, 6.0}, Case{2, 3, 9.0}, Case{3, -1, -3.0}}) {
        CBiaoGaoLine mark({0.0, 0.0}, {20.0, 0.0});
        CRText alone(mark.label);
        alone.Scale({0.0, 0.0}, c.fx, c.fy);
        mark.Scale({0.0, 0.0}, c.fx, c.fy);
        EXPECT_DOUBLE_EQ(mark.triangleHeight, c.height);
        EXPECT_DOUBLE_EQ(mark.end.x, 20 * c.fx);
        // The label scales as a text on its own does.
        EXPECT_TRUE(mark.label.IsEqual(alone));
    }
}

TEST(ElevationLine, DefaultsCopyEqualityAndFont)
{
    CBiaoGaoLine mark({1.0, 2.0}, {30.0, 2.0});
    EXPECT_EQ(mark.typeId, EtBiaoGaoLine);
    EXPECT_EQ(mark.name, QStringLiteral("标高线"));
    EXPECT_EQ(mark.label.GetText(), QStringLiteral("±"));
    EXPECT_DOUBLE_EQ(mark.triangleHeight, 3.0);
    EXPECT_EQ(mark.GetFont(), nullptr);

    platform::FontValue font;
    font.name = QStringLiteral("黑体");
    font.SetSize(20);
    mark.SetFont(&font);
    EXPECT_EQ(mark.label.font->name, QStringLiteral("黑体"));

    const std::unique_ptr<CEntity> copy = mark.Clone();
    EXPECT_TRUE(copy->IsEqual(mark));
    auto* other = dynamic_cast<CBiaoGaoLine*>(copy.get());
    ASSERT_NE(other, nullptr);
    other->triangleHeight = 3.000000001;  // beyond 8 decimals: still equal
    EXPECT_TRUE(other->IsEqual(mark));
    other->triangleHeight = 3.00000002;
    EXPECT_FALSE(other->IsEqual(mark));
    other->triangleHeight = 3.0;
    other->label.SetText(QStringLiteral("-0.300"));
    EXPECT_FALSE(other->IsEqual(mark));
}

// The entity's own record, without the type id that stands before it in a list.
QByteArray Saved(const CEntity& e)
{
    platform::BinaryWriter out;
    e.Save(out);
    return out.Buffer();
}

TEST(ElevationLine, RecordIsMarkerLineHeightLabel)
{
    CBiaoGaoLine mark({1.0, 2.0}, {30.0, 2.0});
    mark.triangleHeight = -4.25;
    mark.label.SetText(QStringLiteral("+3.000"));
    CLine line({1.0, 2.0}, {30.0, 2.0});
    line.CopyAttributes(mark);
    // The mark saves its line part under its own type id, so the plain line needs that id for its
    // bytes to match.
    line.typeId = EtBiaoGaoLine;
    // The order is a 4-byte marker of 0, the line's record, the height as an 8-byte double, then
    // the label's record.
    const QByteArray expected =
        Bytes().I32(0).Raw(Saved(line)).F64(-4.25).Raw(Saved(mark.label)).Get();
    EXPECT_EQ(testsupport::HexBytes(Saved(mark)), testsupport::HexBytes(expected));

    CBiaoGaoLine read;
    platform::BinaryReader in(expected);
    // Load must use up the record to its last byte, or whatever follows in a list would be read
    // from the wrong place.
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(mark));
    EXPECT_EQ(read.label.GetText(), QStringLiteral("+3.000"));
}

TEST(ElevationLine, OtherMarkersAreRefusedInAList)
{
    CBiaoGaoLine mark({1.0, 2.0}, {30.0, 2.0});
    // Drops the four bytes of the marker so that another value can be put in their place.
    const QByteArray body = Saved(mark).mid(4);
    for (const std::int32_t marker : {-1, 1, -2}) {
        SCOPED_TRACE(marker);
        const QByteArray bytes = Bytes().I32(EtBiaoGaoLine).I32(marker).Raw(body).Get();
        platform::BinaryReader in(bytes);
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
    }
    // A short record is refused too.
    const QByteArray whole = Bytes().I32(EtBiaoGaoLine).Raw(Saved(mark)).Get();
    platform::BinaryReader shortIn(whole.left(whole.size() - 3));
    EXPECT_THROW(ReadEntityWithType(shortIn), platform::ReadError);
}

constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;

std::unique_ptr<CEntity> Elevation(TPosition2D a, TPosition2D b, double height, const char* text)
{
    auto mark = std::make_unique<CBiaoGaoLine>(a, b);
    mark->triangleHeight = height;
    mark->label.SetText(QString::fromUtf8(text));
    mark->penWidth = 2;
    return mark;
}

// Rightwards with the triangle below, leftwards with it above, and slanted. The point in each row
// lies on the mark's line: (0, 2.5) is halfway between (-30, -20) and (30, 25).
const classchecks::TEntitySample kElevationSamples[] = {
    {"CBiaoGaoLine", [] { return Elevation({-50.0, 10.0}, {60.0, 10.0}, 3.0, "±0.000"); }, {20.0, 10.0}, true, kHighlightOnly},
    {"CBiaoGaoLine_leftBelow", [] { return Elevation({60.0, -10.0}, {-50.0, -10.0}, -5.0, "-1.200"); }, {20.0, -10.0}, true,
     kHighlightOnly},
    {"CBiaoGaoLine_slanted_paper", [] { return Elevation({-30.0, -20.0}, {30.0, 25.0}, 4.0, "+2.5"); }, {0.0, 2.5}, true,
     kHighlightOnly},
};

ENTITY_CLASS_CHECKS(ElevationLineClass, kElevationSamples);

}  // namespace
