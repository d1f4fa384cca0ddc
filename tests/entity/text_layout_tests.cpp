/*
 * Measures, lays out, draws, hit-tests and selects multi-line text on an in-memory canvas and
 * compares the outcome with values worked out in the tests. Typically a Sheet supplies the draw
 * mode, LayoutLines fills a list of line boxes for that mode, and those boxes then serve as the
 * reference for extents, hits and inked pixels. Drawing y grows upward and device y downward, so
 * DocToDevice stands between a line box and the ink it is held against. GetExtent and IsInsideRect
 * take no mode and work at the scale of the last Draw, so the order of these calls matters. The
 * later sweeps over sizes and scales also cover slanted one-line text.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPolygonF>
#include <QRect>

#include <cmath>
#include <vector>

#include "pixel_probes.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "entity/slanted_text.h"
#include "geometry/plane_routines.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "support/canvas_text.h"
#include "support/text_metrics.h"

namespace {

// For sizes that may differ by rounding alone; corner positions, which pass through more
// arithmetic, are compared at 1e-6 instead.
constexpr double kTol = 1e-9;

platform::FontValue Font(int size)
{
    platform::FontValue f;
    // Expected sizes mostly come from the measuring calls themselves, so few tests depend on what
    // this face measures. ATextExactlyOnePixelHighIsDrawn does: it expects cells of 16 and 13
    // pixels at 12 and 10 points.
    f.name = QStringLiteral("宋体");
    f.SetSize(size);
    return f;
}

// A text box from (0, 60) to (100, 0): p1 (0, 60), p2 (100, 0), p3 (0, 0),
// p4 (100, 60).
CMText Text(const QStringList& lines, int alignment = 0)
{
    // Alignment 0 is left, 1 centre and 2 right; 3 lays out like left. With the box 100 wide, a
    // line of width w starts at x = 0, (100 - w) / 2 or 100 - w.
    CMText t(CRectangle(TPosition2D(0.0, 60.0), TPosition2D(100.0, 0.0)), lines, Font(12));
    t.SetAlignment(alignment);
    return t;
}

// A white 96-dpi sheet: drawing (0, 0) at device (10, 390), 1 mm = 3.78 px
// at scale 1.
class Sheet {
public:
    Sheet() : canvas_(500, 400) {}

    // The mode keeps a pointer to canvas_, so it must not outlive its Sheet. A larger scale draws
    // smaller: at scale 4 a length of 240 drawing units covers the pixels that 60 units cover at
    // scale 1.
    TDrawMode Mode(double scale = 1.0, double drawingScale = 1.0, int kind = DrawNormal)
    {
        TDrawMode m;
        m.Init(&canvas_, kind, scale, drawingScale, 10.0, 390.0, 0.0, 0.0);
        return m;
    }
    platform::ImageCanvas& Canvas() { return canvas_; }
    // A deep copy, so later drawing on the canvas cannot alter an image that is kept for
    // comparison.
    QImage Snapshot() const { return canvas_.Image().copy(); }

    // Bounding device rectangle of every pixel that is not white; null
    // without ink.
    QRect Ink() const
    {
        const QImage& img = canvas_.Image();
        // Uniting with a null rectangle yields the other operand, so the first inked pixel sets r
        // and later ones widen it. The mask in the comparison drops the alpha byte, leaving the
        // colour alone to decide what counts as white.
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

private:
    platform::ImageCanvas canvas_;
};

// Device bounding rectangle of drawing points, grown by a margin of pixels.
QRect DeviceBounds(const TDrawMode& mode, const std::vector<TPosition2D>& points, int margin)
{
    // The points may belong to a turned box, so what comes back is the upright rectangle around
    // them. toAlignedRect rounds outward: x from 10.2 to 20.1 becomes pixels 10 to 20, and a
    // margin of 2 makes that 8 to 22.
    QPolygonF poly;
    for (const TPosition2D& p : points) {
        const TPosition2D d = mode.DocToDevice(p);
        poly << QPointF(d.x, d.y);
    }
    return poly.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

std::vector<TPosition2D> Corners(const TTextLineBox& b)
{
    // This order does not walk round the outline: p1 to p2 is the diagonal, p1 to p4 the top edge
    // and p1 to p3 the left edge. Use the result as a set of points or compare it index by index,
    // not as a polygon.
    return {b.p1, b.p2, b.p3, b.p4};
}

// Both points are copied first, so an expression passed in is evaluated once although x and y are
// read separately. The do/while makes the macro a single statement, which lets it stand as the
// body of a for loop without braces.
#define EXPECT_POINT_NEAR(actual, expected, what)          \
    do {                                                   \
        const TPosition2D a_ = (actual), e_ = (expected);   \
        EXPECT_NEAR(a_.x, e_.x, 1e-6) << (what);           \
        EXPECT_NEAR(a_.y, e_.y, 1e-6) << (what);           \
    } while (0)

// ---------------------------------------------------------------------------
// Sizes

TEST(TextLayout, ViewAndDrawingSizesFollowTheScales)
{
    Sheet sheet;
    struct Case {
        double scale;
        double drawingScale;
        bool withDrawing;
        double viewPerMeasured;  // view size / measured size
    };
    // The factor is drawingScale / scale for paper-sized text and 1 / scale for text that scales
    // with the drawing. So 1:50 viewed at scale 1 gives 50 for paper-sized text and 1 for scaled
    // text, and 100/100 gives 1 and 0.01.
    const Case cases[] = {
        {1, 1, false, 1},      {100, 100, false, 1}, {100, 100, true, 0.01},
        {2, 1, false, 0.5},    {2, 1, true, 0.5},    {1, 50, false, 50},
        {1, 50, true, 1},
    };
    CMText t = Text({QStringLiteral("AB")});
    for (const Case& c : cases) {
        t.scaleWithDrawing = c.withDrawing;
        const TDrawMode mode = sheet.Mode(c.scale, c.drawingScale);
        const double mw = t.MeasureTextWidth(mode, QStringLiteral("AB"));
        const double mh = t.MeasureTextHeight(mode, QStringLiteral("AB"));
        // With zero sizes the products below would compare 0 with 0 and pass, so the test stops
        // here in that case.
        ASSERT_GT(mw, 0.0);
        ASSERT_GT(mh, 0.0);
        EXPECT_NEAR(t.ViewTextWidth(mode, QStringLiteral("AB")), mw * c.viewPerMeasured, kTol) << c.scale;
        EXPECT_NEAR(t.ViewTextHeight(mode, QStringLiteral("AB")), mh * c.viewPerMeasured, kTol) << c.scale;

        // The line height in drawing units: measured x drawingScale, or the
        // measured size itself when the font scales with the drawing.
        TTextLineBoxes boxes;
        t.LayoutLines(boxes, mode);
        ASSERT_EQ(boxes.size(), 1u);
        const double expected = c.withDrawing ? mh : mh * c.drawingScale;
        // The view scale has no part in the box size: at scale 2 and drawing scale 1 the view
        // height is mh / 2, yet the box stays mh high. In the table above, the box size equals the
        // view size times the scale.
        EXPECT_NEAR(boxes[0].p1.DistanceTo(boxes[0].p3), expected, 1e-6) << c.scale << " " << c.drawingScale;
        EXPECT_NEAR(boxes[0].p1.DistanceTo(boxes[0].p4), c.withDrawing ? mw : mw * c.drawingScale, 1e-6);
    }
}

TEST(TextLayout, MeasurementIsInMillimetresOfTheCanvasAndLeavesItsFont)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    // This font differs from that of the text on purpose. Measuring needs the text's own font, and
    // if that stayed selected on the canvas the GetFont comparison below would fail.
    platform::Font before;
    before.faceName = QStringLiteral("Arial");
    before.height = -40;
    sheet.Canvas().SetFont(before);

    CMText t = Text({QStringLiteral("AB")});
    const QSize px = support::MeasureTextExtent(sheet.Canvas(), t.GetFont()->ToCanvasFont(), QStringLiteral("AB"));
    // The extent comes in pixels, 96 of which make 25.4 mm, so 16 pixels are 4.23 mm.
    EXPECT_NEAR(t.MeasureTextWidth(mode, QStringLiteral("AB")), px.width() * 25.4 / 96, kTol);
    EXPECT_NEAR(t.MeasureTextHeight(mode, QStringLiteral("AB")), px.height() * 25.4 / 96, kTol);
    EXPECT_EQ(sheet.Canvas().GetFont(), before);
    // Wider texts measure wider, a bigger font higher.
    EXPECT_GT(t.MeasureTextWidth(mode, QStringLiteral("ABAB")), t.MeasureTextWidth(mode, QStringLiteral("AB")));
    CMText big = Text({QStringLiteral("AB")});
    big.GetFont()->SetSize(24);
    EXPECT_GT(big.MeasureTextHeight(mode, QStringLiteral("AB")), t.MeasureTextHeight(mode, QStringLiteral("AB")));

    // A printer-like canvas keeps the paper size of the font.
    platform::ImageCanvas fine(10, 10, platform::kWhite, 384);
    // Copying the mode and changing its canvas keeps both scales, so the resolution of the canvas
    // is the one thing that differs between the two measurements.
    TDrawMode fineMode = mode;
    fineMode.SetCanvas(&fine);
    // Each extent is a whole number of pixels turned into millimetres, and a pixel of the sheet is
    // 0.26 mm, so the two heights agree only roughly. The tolerance is a little under two such
    // pixels.
    EXPECT_NEAR(t.MeasureTextHeight(fineMode, QStringLiteral("AB")), t.MeasureTextHeight(mode, QStringLiteral("AB")),
                0.5);
}

TEST(TextLayout, TotalLineHeightSumsTheStoredLinesUnscaled)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode(100, 100);
    CMText t = Text({QStringLiteral("AB"), QStringLiteral("CD"), QString()});
    // Joining affects the layout but not this sum: the two texts and the empty line are still
    // counted one by one. The 1:100 mode shows that the result stays in measured millimetres, with
    // no drawing scale applied.
    t.singleLine = true;
    const double sum = t.MeasureTextHeight(mode, QStringLiteral("AB")) +
                       t.MeasureTextHeight(mode, QStringLiteral("CD")) + t.MeasureTextHeight(mode, QString());
    EXPECT_NEAR(t.TotalLineHeight(mode), sum, kTol);
    t.SetLines({});
    EXPECT_EQ(t.TotalLineHeight(mode), 0.0);
}

// ---------------------------------------------------------------------------
// Layout

TEST(TextLayout, AlignedLineOriginTable)
{
    struct Case {
        const char* what;
        int alignment;
        double boxWidth;
        double w;
        double offset;  // from p1 along p1 -> p4
    };
    // The offset is 0 for left, (boxWidth - w) / 2 for centre and boxWidth - w for right, with no
    // clamping. A line of 120 in a box of 100 therefore starts at -10 when centred and at -20 when
    // right-aligned, before p1.
    const Case cases[] = {
        {"left", 0, 100, 40, 0},          {"centre", 1, 100, 40, 30},       {"right", 2, 100, 40, 60},
        {"other: left", 3, 100, 40, 0},   {"right, too wide", 2, 100, 120, -20},
        {"centre, too wide", 1, 100, 120, -10}, {"centre, no width", 1, 0, 40, -20},
        {"right, no width", 2, 0, 40, -40},
    };
    for (const double angle : {0.0, 0.5, PI / 2, 2.0}) {
        for (const Case& c : cases) {
            CMText t = Text({QStringLiteral("A")}, c.alignment);
            const TPosition2D origin(3.0, 4.0);
            // p2 and p3 are collapsed onto p1, so the result has to come from p1 and the edge from
            // p1 to p4. With a box width of 0 all the corners coincide and that edge has no
            // direction, which is why a fallback direction is needed.
            t.SetCorners(origin, origin, origin, PolarPoint(origin, c.boxWidth, angle));
            // A box without width runs along +x.
            const double direction = c.boxWidth > 0 ? angle : 0.0;
            EXPECT_POINT_NEAR(t.AlignedLineOrigin(c.w), PolarPoint(origin, c.offset, direction), c.what);
        }
    }
}

TEST(TextLayout, LinesStartByAlignmentAndAdvanceOneLineHeight)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    const QStringList lines{QStringLiteral("A"), QStringLiteral("BBBB"), QStringLiteral("CC")};
    for (int alignment : {0, 1, 2, 3}) {
        const CMText t = Text(lines, alignment);
        TTextLineBoxes boxes;
        t.LayoutLines(boxes, mode);
        ASSERT_EQ(boxes.size(), 3u);
        // One height serves every line and is measured on the joined text, so lines with different
        // characters still advance by equal steps. Both scales are 1 here, which makes view sizes
        // and drawing units the same number.
        const double lh = t.ViewTextHeight(mode, QStringLiteral("ABBBBCC"));
        for (int i = 0; i < 3; ++i) {
            const TTextLineBox& b = boxes[static_cast<std::size_t>(i)];
            const double w = t.ViewTextWidth(mode, lines[i]);
            // For w = 40 this gives 30 when centred, 60 when right-aligned and 0 for alignments 0
            // and 3.
            const double x = alignment == 1 ? (100 - w) / 2 : alignment == 2 ? 100 - w : 0;
            EXPECT_FALSE(b.blank);
            // Line i fills the strip from 60 - i * lh down to 60 - (i + 1) * lh, so the bottom
            // edge of one box is the top edge of the next, with no gap between them.
            EXPECT_POINT_NEAR(b.p1, TPosition2D(x, 60 - i * lh), alignment);
            EXPECT_POINT_NEAR(b.p4, TPosition2D(x + w, 60 - i * lh), alignment);
            EXPECT_POINT_NEAR(b.p3, TPosition2D(x, 60 - (i + 1) * lh), alignment);
            EXPECT_POINT_NEAR(b.p2, TPosition2D(x + w, 60 - (i + 1) * lh), alignment);
        }
    }
}

TEST(TextLayout, SingleLineJoinsAndBlankLinesKeepTheirSlot)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();

    CMText single = Text({QStringLiteral("AB"), QStringLiteral("CD")});
    single.singleLine = true;
    // The lines are joined with no separator: no blank is put between AB and CD.
    EXPECT_EQ(single.LaidOutTexts(), QStringList{QStringLiteral("ABCD")});
    TTextLineBoxes boxes;
    single.LayoutLines(boxes, mode);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].p1.DistanceTo(boxes[0].p4), single.ViewTextWidth(mode, QStringLiteral("ABCD")), kTol);

    // The empty line and the one holding just a space and a tab both count as blank.
    const CMText gap = Text({QStringLiteral("A"), QString(), QStringLiteral(" \t"), QStringLiteral("B")});
    // Cleared between uses so that the counts hold whether LayoutLines appends to the list or
    // replaces its contents.
    boxes.clear();
    gap.LayoutLines(boxes, mode);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_FALSE(boxes[0].blank);
    EXPECT_TRUE(boxes[1].blank);
    EXPECT_TRUE(boxes[2].blank);
    EXPECT_FALSE(boxes[3].blank);
    const double lh = boxes[0].p1.DistanceTo(boxes[0].p3);
    // Each blank line still takes up a full line height: with A at the top, B starts three heights
    // lower, not one.
    EXPECT_NEAR(boxes[0].p1.y - boxes[3].p1.y, 3 * lh, 1e-6);

    const CMText none = Text({});
    boxes.clear();
    none.LayoutLines(boxes, mode);
    EXPECT_TRUE(boxes.empty());
}

TEST(TextLayout, VerticalModeCentresTheBlockAtTheDrawingScale)
{
    Sheet sheet;
    struct Case {
        double scale;
        double drawingScale;
        bool withDrawing;
    };
    // The 2/1 case separates the two scales: the block height has to follow the drawing scale and
    // ignore the view scale.
    for (const Case c : {Case{1, 1, false}, Case{4, 4, false}, Case{100, 100, false}, Case{100, 100, true},
                         Case{2, 1, false}}) {
        const TDrawMode mode = sheet.Mode(c.scale, c.drawingScale);
        CMText t(CRectangle(TPosition2D(0.0, 5000.0), TPosition2D(100.0, -4900.0)),
                 {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, Font(12));
        t.verticalMode = 1;
        t.scaleWithDrawing = c.withDrawing;
        TTextLineBoxes boxes;
        t.LayoutLines(boxes, mode);
        ASSERT_EQ(boxes.size(), 3u);
        // p1.y + p2.y = 100: centre 50, raised by half the block of stored
        // lines in drawing units.
        const double perMm = c.withDrawing ? 1.0 : c.drawingScale;
        // If each stored line measures 4 mm, the block is 12 mm; at drawing scale 100 that is 1200
        // units, so it runs from 650 down to -550 around the centre 50. Scaled with the drawing,
        // it stays 12 units and runs from 56 to 44.
        const double block = t.TotalLineHeight(mode) * perMm;
        EXPECT_NEAR(boxes[0].p1.y, 50 + block / 2, 1e-6) << c.drawingScale;
        // This holds because A, B and C measure equally high. TotalLineHeight adds up separate
        // heights while the layout steps by a common one, so lines of unequal height would end
        // elsewhere.
        EXPECT_NEAR(boxes[2].p3.y, 50 - block / 2, 1e-6) << c.drawingScale;
    }
}

TEST(TextLayout, TurnedBoxCarriesItsLinesAlong)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    // This point is neither a corner nor the middle of the box, so lines turned about some other
    // point would land in the wrong place and fail.
    const TPosition2D centre(17.0, -3.0);
    for (int vertical : {0, 1}) {
        for (int alignment : {0, 1, 2}) {
            const QStringList lines{QStringLiteral("A"), QStringLiteral("BBBBBB"), QString(), QStringLiteral("CC")};
            CMText t = Text(lines, alignment);
            t.verticalMode = vertical;
            TTextLineBoxes upright;
            t.LayoutLines(upright, mode);
            for (const double angle : {PI / 6, PI / 2, PI, 4.0}) {
                // A new text is built for each angle because Rotate moves the corners in place;
                // turning one object again and again would add the angles up.
                CMText turned = Text(t.lines, alignment);
                turned.verticalMode = vertical;
                turned.Rotate(centre, angle);
                TTextLineBoxes boxes;
                turned.LayoutLines(boxes, mode);
                ASSERT_EQ(boxes.size(), upright.size());
                for (std::size_t i = 0; i < boxes.size(); ++i) {
                    // For a blank line just the flag is compared. Its corners are not required to
                    // follow the turn, so other code should not read them as a position.
                    ASSERT_EQ(boxes[i].blank, upright[i].blank);
                    if (boxes[i].blank)
                        continue;
                    const std::vector<TPosition2D> expected = Corners(upright[i]);
                    const std::vector<TPosition2D> got = Corners(boxes[i]);
                    // Corners are matched by index: the p1 of a turned line must be the turned p1
                    // of the upright line. Boxes covering the same area but with their corners
                    // renamed would fail.
                    for (std::size_t k = 0; k < 4; ++k)
                        EXPECT_POINT_NEAR(got[k], RotatePoint(expected[k], centre, angle),
                                          testing::Message() << "align " << alignment << " vertical " << vertical
                                                             << " angle " << angle << " line " << i);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Blank lines, extents, hit tests, grips

TEST(TextLayout, BlankLinesReachNeitherExtentNorHitTestNorGrips)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    // The box keeps clear of the origin. If the blank line were counted with corners at (0, 0),
    // minX and minY would drop to 0, which the checks on the extent would catch.
    CMText t(CRectangle(TPosition2D(40.0, 80.0), TPosition2D(100.0, 50.0)),
             {QStringLiteral("A"), QString(), QStringLiteral("B")}, Font(12));

    // The start values lie outside the text, so minX of at least 40 also proves that GetExtent
    // sets the box anew rather than growing the one passed in.
    TBox2D extent{-1, -1, -1, -1};
    t.GetExtent(extent);
    EXPECT_GE(extent.minX, 40.0 - 1e-9);
    EXPECT_GT(extent.minY, 40.0);
    EXPECT_NEAR(extent.maxY, 80.0, 1e-9);
    EXPECT_TRUE(t.IsInsideRect(TBox2D{30, 30, 110, 90}));

    EXPECT_FALSE(t.HitTest(mode, TPosition2D(0.0, 0.0), PickAperture));

    const QImage before = sheet.Snapshot();
    t.DrawGrips(mode);
    const TPosition2D origin = mode.DocToDevice(TPosition2D(0.0, 0.0));
    EXPECT_EQ(sheet.Canvas().Image().pixel(int(origin.x), int(origin.y)), before.pixel(int(origin.x), int(origin.y)));
    // Without this check the pixel comparison above would also pass if DrawGrips drew nothing at
    // all.
    EXPECT_NE(sheet.Snapshot(), before);

    // A text of blanks only has no extent at all.
    CMText blank = Text({QStringLiteral("  "), QString()});
    // Four recognisable values: GetExtent must leave them as they are when no line has text.
    // Callers therefore have to initialise the box and cannot take its contents as proof of an
    // extent.
    TBox2D untouched{1, 2, 3, 4};
    blank.GetExtent(untouched);
    EXPECT_EQ(untouched.minX, 1);
    EXPECT_EQ(untouched.maxY, 4);
}

TEST(TextLayout, TextWithoutLinesIsNothingAnywhere)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    CMText t = Text({});
    const QImage before = sheet.Snapshot();
    t.Draw(mode);
    t.Draw(sheet.Mode(1, 1, DrawXorHighlight));
    EXPECT_EQ(sheet.Snapshot(), before);
    // (0, 60) is p1 of the entity's own box. It must miss, because hits are taken on line boxes
    // and there are none here.
    EXPECT_FALSE(t.HitTest(mode, TPosition2D(0.0, 60.0), PickAperture));
    TBox2D box{1, 2, 3, 4};
    t.GetExtent(box);
    EXPECT_EQ(box.minX, 1);
    EXPECT_EQ(box.minY, 2);
    EXPECT_EQ(box.maxX, 3);
    EXPECT_EQ(box.maxY, 4);
    // The zero box stands for the extent: the point (0, 0).
    EXPECT_TRUE(t.IsInsideRect(TBox2D{-1, -1, 1, 1}));
    // The left edge of this window runs through the point (0, 0). A point on the border does not
    // count as inside, so the text is not selected.
    EXPECT_FALSE(t.IsInsideRect(TBox2D{0, -1, 1, 1}));
}

TEST(TextLayout, ExtentAndWindowSelectionUseTheDrawnScale)
{
    Sheet sheet;
    CMText t = Text({QStringLiteral("AB"), QStringLiteral("CD")});
    const auto unionOf = [](const TTextLineBoxes& boxes) {
        // Starts from a real corner rather than from zeros, which would pull the union towards the
        // origin. The list must hold at least one box, and since blank lines are not skipped the
        // text must have none.
        TBox2D b{boxes[0].p1.x, boxes[0].p1.y, boxes[0].p1.x, boxes[0].p1.y};
        for (const TTextLineBox& l : boxes)
            for (const TPosition2D& p : Corners(l))
                BoxGrow(b, p);
        return b;
    };

    for (const double n : {1.0, 20.0, 0.5}) {
        const TDrawMode mode = sheet.Mode(n, n);
        // Draw has to come before GetExtent: this call is how the text learns the scale n. Without
        // it the extent would be computed at the scale of the previous pass.
        t.Draw(mode);
        TTextLineBoxes drawn;
        t.LayoutLines(drawn, mode);
        const TBox2D expected = unionOf(drawn);
        TBox2D extent;
        t.GetExtent(extent);
        EXPECT_NEAR(extent.minX, expected.minX, 1e-6) << n;
        EXPECT_NEAR(extent.minY, expected.minY, 1e-6) << n;
        EXPECT_NEAR(extent.maxX, expected.maxX, 1e-6) << n;
        EXPECT_NEAR(extent.maxY, expected.maxY, 1e-6) << n;

        // A window just around what is drawn selects it; one that misses
        // its last line does not.
        const TBox2D around{expected.minX - 0.1, expected.minY - 0.1, expected.maxX + 0.1, expected.maxY + 0.1};
        EXPECT_TRUE(t.IsInsideRect(around)) << n;
        TBox2D shortWindow = around;
        // The lower edge moves up to the top of the second line. The first line still lies inside
        // and the second falls out, so selection needs every line within the window.
        shortWindow.minY = drawn[1].p1.y;
        EXPECT_FALSE(t.IsInsideRect(shortWindow)) << n;
    }

    // Copies keep the scale their extent is computed at.
    const CMText copy(t);
    TBox2D a, b;
    t.GetExtent(a);
    copy.GetExtent(b);
    // The last pass of the loop drew at 0.5, where lines are half as high as at scale 1. A copy
    // that went back to a default scale of 1 would report a lower minY.
    EXPECT_EQ(a.minY, b.minY);
}

TEST(TextLayout, HitTestsTheEdgesOfLineBoxesOnly)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    const CMText t = Text({QStringLiteral("WWWWWWWW"), QString(), QStringLiteral("WWWWWWWW")});
    TTextLineBoxes boxes;
    t.LayoutLines(boxes, mode);
    ASSERT_EQ(boxes.size(), 3u);
    const TTextLineBox& first = boxes[0];
    const TTextLineBox& last = boxes[2];
    const double tol = mode.ApertureToDrawing(PickAperture);
    // The middle of a line is half its height from the top and bottom edges, so this puts it more
    // than two tolerances away from them. With smaller lines the cases that expect a miss inside a
    // box or in the blank slot could come out as hits.
    ASSERT_GT(first.p1.DistanceTo(first.p3), 4 * tol);

    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
    };
    // The points are midpoints of two corners: p1 and p4 give the middle of the top edge, p1 and
    // p2 the centre of the box. The p3 of the first line and the p4 of the last are opposite
    // corners of the blank slot, so their mean is its centre.
    const Case cases[] = {
        {"top edge of the first line", (first.p1 + first.p4) * 0.5, true},
        {"near the left edge", (first.p1 + first.p3) * 0.5 + TPosition2D(tol * 0.5, 0.0), true},
        {"bottom edge of the last line", (last.p3 + last.p2) * 0.5, true},
        {"inside, away from the edges", (first.p1 + first.p2) * 0.5, false},
        {"in the blank line's slot", (first.p3 + last.p4) * 0.5, false},
        {"on the entity's right edge, beside the lines", TPosition2D(100.0, 30.0), false},
        {"the drawing origin", TPosition2D(0.0, 0.0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.HitTest(mode, c.point, PickAperture), c.hit) << c.what;
}

TEST(TextLayout, GripsShownAreTheGripsThatRespond)
{
    for (int alignment : {0, 1, 2}) {
        Sheet withText;
        Sheet withBox;
        CMText t = Text({QStringLiteral("AB"), QStringLiteral("CDEF")}, alignment);
        t.verticalMode = 1;
        t.DrawGrips(withText.Mode());
        // A plain rectangle with the same corners provides the reference image. Equal snapshots
        // show that the grips belong to the entity's box, not to its lines, and that DrawGrips
        // draws no text.
        CRectangle box(t.p1, t.p2, t.p3, t.p4);
        box.DrawGrips(withBox.Mode());
        EXPECT_EQ(withText.Snapshot(), withBox.Snapshot()) << alignment;

        // Every grip drawn answers HitGrip at its own place.
        const TDrawMode mode = withText.Mode();
        // Apart from the four corners, the middles of the top and bottom edges are grips as well;
        // the middles of the left and right edges are not among the points tried.
        for (const TPosition2D& g : {t.p1, t.p2, t.p3, t.p4, (t.p1 + t.p4) * 0.5, (t.p3 + t.p2) * 0.5}) {
            TPosition2D grip;
            EXPECT_TRUE(t.HitGrip(mode, g, grip, PickAperture));
            EXPECT_POINT_NEAR(grip, g, alignment);
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

TEST(TextLayout, DrawsInkInsideTheLineBoxesInTheFontColour)
{
    struct Case {
        const char* what;
        int alignment;
        double angle;
        int kind;
    };
    // These kinds all have to give ordinary text in the font's own colour, including the outline
    // and aqua kinds and a number that matches no named case. DrawErase and DrawXorHighlight
    // behave differently and have tests of their own.
    const Case cases[] = {
        {"left", 0, 0.0, DrawNormal},
        {"centre", 1, 0.0, DrawNormal},
        {"right", 2, 0.0, DrawNormal},
        {"turned a quarter", 1, PI / 2, DrawNormal},
        {"turned 30 degrees", 2, PI / 6, DrawNormal},
        {"outline kind", 0, 0.0, DrawOutline},
        {"aqua XOR kind", 1, 0.0, DrawXorAqua},
        {"other kind", 1, 0.0, 9},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        // Whatever raster op the last figure left on the canvas.
        sheet.Canvas().SetPenMode(platform::PenMode::Xor);
        const TDrawMode mode = sheet.Mode(1, 1, c.kind);
        CMText t = Text({QStringLiteral("WW"), QString(), QStringLiteral("WWW")}, c.alignment);
        t.Rotate(TPosition2D(50.0, 30.0), c.angle);
        // Red sits in the lowest byte here, unlike in the QRgb pixels read back below, where the
        // same number would be blue.
        t.GetFont()->color = 0x0000FF;  // red
        t.Draw(mode);
        TTextLineBoxes boxes;
        t.LayoutLines(boxes, mode);
        std::vector<TPosition2D> corners;
        for (const TTextLineBox& b : boxes)
            if (!b.blank)
                for (const TPosition2D& p : Corners(b))
                    corners.push_back(p);
        const QRect ink = sheet.Ink();
        ASSERT_FALSE(ink.isNull()) << c.what;
        // The two-pixel margin leaves room for smoothing and for glyph parts that reach slightly
        // past the measured cell. For turned text the bounds are those of the upright rectangle
        // around the corners, so the check is looser there.
        EXPECT_TRUE(DeviceBounds(mode, corners, 2).contains(ink)) << c.what;
        // Nothing at the blank line's slot near the origin.
        const TPosition2D origin = mode.DocToDevice(TPosition2D(0.0, 0.0));
        EXPECT_FALSE(ink.contains(int(origin.x), int(origin.y))) << c.what;
        // Red, not black: some pixel is strongly red.
        bool red = false;
        const QImage& img = sheet.Canvas().Image();
        // A fully covered pixel reads (255, 0, 0) and passes. An edge pixel covered by half on
        // white reads about (255, 128, 128) and fails the green limit, black fails the red limit,
        // and white fails the green one.
        for (int y = ink.top(); y <= ink.bottom() && !red; ++y)
            for (int x = ink.left(); x <= ink.right() && !red; ++x)
                red = qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 80;
        EXPECT_TRUE(red) << c.what;
    }
}

TEST(TextLayout, EraseKindWritesTheTextInWhite)
{
    // How far the pixels of the inked area are from white, summed.
    const auto inkWeight = [](const QImage& img, const QRect& area) {
        // Green is the channel to count: red ink on white takes it from 255 down to 0, while the
        // red channel would stay at 255 and show no ink.
        long weight = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                weight += 255 - qGreen(img.pixel(x, y));
        return weight;
    };
    Sheet sheet;
    CMText t = Text({QStringLiteral("WW"), QStringLiteral("WWW")});
    t.GetFont()->color = 0x0000FF;
    t.Draw(sheet.Mode());
    // The area is fixed before erasing, so both sums run over the same pixels even if the ink left
    // afterwards covers less.
    const QRect drawn = sheet.Ink();
    ASSERT_FALSE(drawn.isNull());
    const long before = inkWeight(sheet.Snapshot(), drawn);
    t.Draw(sheet.Mode(1, 1, DrawErase));
    const long after = inkWeight(sheet.Canvas().Image(), drawn);
    // White over smoothed glyphs lightens their edges by their coverage only,
    // so a trace stays; drawn in its own colour nothing would change at all.
    EXPECT_LT(after * 2, before);
}

TEST(TextLayout, FlippedTextStartsFromTheFarCornerOfItsLineBox)
{
    Sheet upright;
    Sheet flipped;
    CMText t = Text({QStringLiteral("WWW")});
    t.Draw(upright.Mode());
    TTextLineBoxes boxes;
    // The box is laid out before the text is flipped, so the expected shift comes from the upright
    // layout and not from the state being tested.
    t.LayoutLines(boxes, upright.Mode());
    t.SetFlipped(1);
    t.Draw(flipped.Mode());

    const QRect a = upright.Ink();
    const QRect b = flipped.Ink();
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // Same text, moved down by the device distance from p1 to p3.
    const TDrawMode mode = upright.Mode();
    const int shift = int(std::lround(mode.DocToDevice(boxes[0].p3).y - mode.DocToDevice(boxes[0].p1).y));
    // Ensures that the shift is well above the tolerance of 1 used below; otherwise a flipped text
    // that did not move at all could pass.
    EXPECT_GT(shift, 5);
    EXPECT_NEAR(b.top() - a.top(), shift, 1);
    EXPECT_NEAR(b.left(), a.left(), 1);
}

TEST(TextLayout, DrawnHeightFollowsTheViewSize)
{
    // At 1:4 the paper-sized text is drawn as at 1:1; scaled with the
    // drawing it shrinks to a quarter.
    Sheet paper;
    Sheet drawing;
    Sheet scaled;
    CMText t = Text({QStringLiteral("WWWW")});
    // Box and view scale both grow fourfold, so p1 at y = 240 lands on the device row that y = 60
    // has at 1:1. This is what allows the two ink rectangles to be compared for equality, position
    // included.
    t.SetCorners(TPosition2D(0.0, 240.0), TPosition2D(400.0, 0.0), TPosition2D(0.0, 0.0), TPosition2D(400.0, 240.0));
    t.Draw(drawing.Mode(4, 4));
    t.SetCorners(TPosition2D(0.0, 60.0), TPosition2D(100.0, 0.0), TPosition2D(0.0, 0.0), TPosition2D(100.0, 60.0));
    t.Draw(paper.Mode());
    CMText s = Text({QStringLiteral("WWWW")});
    s.scaleWithDrawing = true;
    // 48 points shrunk four times come to the 12 points of the paper-sized text.
    s.GetFont()->SetSize(48);
    s.Draw(scaled.Mode(4, 4));

    EXPECT_EQ(drawing.Ink(), paper.Ink());
    const QRect small = scaled.Ink();
    ASSERT_FALSE(small.isNull());
    // Heights alone are compared: s keeps the 100 by 60 box, so at 1:4 it starts at another place
    // on the sheet. Shrinking a larger font can also round to slightly different pixels.
    EXPECT_NEAR(small.height(), paper.Ink().height(), 2);
}

// Drawing twice restores the image: the class checks.
TEST(TextLayout, XorKindsOutlineTheLines)
{
    Sheet sheet;
    CMText t = Text({QStringLiteral("AB"), QString(), QStringLiteral("CDE")}, 1);
    t.Rotate(TPosition2D(50.0, 30.0), 0.3);
    const QImage before = sheet.Snapshot();

    const TDrawMode xorMode = sheet.Mode(1, 1, DrawXorHighlight);
    t.Draw(xorMode);
    const QImage once = sheet.Snapshot();
    EXPECT_NE(once, before);

    // The highlight is the outlines of the line boxes: the same pixels as
    // the boxes drawn as rectangles.
    Sheet boxes;
    TTextLineBoxes laidOut;
    t.LayoutLines(laidOut, xorMode);
    CRectangle r;
    for (const TTextLineBox& b : laidOut) {
        if (b.blank)
            continue;
        // Blank lines are left out above, so the equality below also requires that Draw outlines
        // no empty slot.
        r.SetCorners(b.p1, b.p2, b.p3, b.p4);
        r.Draw(boxes.Mode(1, 1, DrawXorHighlight));
    }
    // Comparing whole images also proves that no glyphs are written in this mode; any letter pixel
    // would make the two differ.
    EXPECT_EQ(boxes.Snapshot(), once);

}

TEST(TextLayout, DrawingWithoutCanvasOrTextDoesNothing)
{
    CMText t = Text({QStringLiteral("AB")});
    // Without Init this mode has no canvas to measure or draw on. The point tried in the hit test
    // is the corner of the first line's box, which would otherwise be a hit.
    TDrawMode none;
    t.Draw(none);  // must not crash
    EXPECT_FALSE(t.HitTest(none, TPosition2D(0.0, 60.0), PickAperture));

    Sheet sheet;
    const QImage before = sheet.Snapshot();
    t.DrawTextLine(sheet.Mode(), QString(), TPosition2D(10.0, 10.0), 0.0);
    EXPECT_EQ(sheet.Snapshot(), before);
    // The counterpart of the empty text: it proves that this position is on the sheet, so the
    // unchanged image above was due to the missing characters.
    t.DrawTextLine(sheet.Mode(), QStringLiteral("A"), TPosition2D(10.0, 10.0), 0.0);
    EXPECT_NE(sheet.Snapshot(), before);
}

TEST(TextLayout, RepeatedDrawsHitTestsAndExtentsAreServedByTheCache)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode(3, 3);
    CMText t = Text({QStringLiteral("AB"), QStringLiteral("CD")});
    t.verticalMode = 1;
    // The cache is shared by all texts and may hold entries from earlier tests, in which case the
    // first round might not miss at all.
    support::ClearTextMetricsCache();
    t.Draw(mode);
    TBox2D box;
    t.GetExtent(box);
    // Called for the measuring it causes; the result does not matter here.
    t.HitTest(mode, t.p1, PickAperture);
    const support::TextMetricsCacheStats first = support::GetTextMetricsCacheStats();
    EXPECT_GT(first.misses, 0u);
    t.Draw(mode);
    t.GetExtent(box);
    t.HitTest(mode, t.p1, PickAperture);
    const support::TextMetricsCacheStats second = support::GetTextMetricsCacheStats();
    EXPECT_EQ(second.misses, first.misses);
    // Rising hits show that the second round did look sizes up. Equal misses alone would also
    // result if nothing had been measured.
    EXPECT_GT(second.hits, first.hits);
}

// A text drawn smaller than a pixel must not come out at the canvas's
// default cell: its ink stays within a pixel of its line boxes at every
// drawing scale and zoom, scaled with the drawing or not.
TEST(TextLayout, InkStaysWithinThePixelOfItsLineBoxesAtEveryScale)
{
    const double drawingScales[] = {1, 100, 500};
    // The values crowd around 16 because a 12-point cell of 16 pixels shrinks to exactly one pixel
    // there; at 17 it is 0.94 of a pixel, below the size of a pixel.
    const double zooms[] = {1, 2, 4, 8, 15, 16, 17, 24, 32, 100, 1024};
    const QString first = QStringLiteral("办公室 Wy");
    for (const double n : drawingScales)
        for (const bool withDrawing : {false, true})
            for (const bool slanted : {false, true})
                for (const double zoom : zooms) {
                    platform::ImageCanvas canvas(600, 400);
                    TDrawMode mode;
                    // The view scale is zoom * n, so paper-sized text shrinks by zoom alone and
                    // text scaled with the drawing by zoom * n. At 1:100 and zoom 1 a 16-pixel
                    // cell stays 16 pixels high in the first case and becomes 0.16 in the second.
                    mode.Init(&canvas, DrawNormal, zoom * n, n, 300.0, 200.0, 0.0, 0.0);
                    const double turn = slanted ? PI / 6 : 0.0;
                    std::vector<TPosition2D> corners;
                    if (slanted) {
                        // The box hangs down from (0, 0), which maps to the middle of the canvas
                        // at every scale, so the text keeps the same starting point throughout the
                        // sweep.
                        CRText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(100.0 * n, -60.0 * n)), first,
                                 Font(12));
                        t.scaleWithDrawing = withDrawing;
                        t.Rotate(TPosition2D(0.0, 0.0), turn);
                        t.Draw(mode);
                        const CRectangle box = t.TextBox(mode, t.GetText());
                        corners = {box.p1, box.p2, box.p3, box.p4};
                    } else {
                        CMText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(100.0 * n, -60.0 * n)),
                                 {first, QStringLiteral("AB")}, Font(12));
                        t.scaleWithDrawing = withDrawing;
                        t.Draw(mode);
                        TTextLineBoxes boxes;
                        t.LayoutLines(boxes, mode);
                        for (const TTextLineBox& b : boxes)
                            for (const TPosition2D& p : Corners(b))
                                corners.push_back(p);
                    }
                    const QString what = QStringLiteral("1:%1 %2 %3 zoom %4")
                                             .arg(n)
                                             .arg(withDrawing ? "scaled" : "paper")
                                             .arg(slanted ? "slanted" : "lines")
                                             .arg(zoom);
                    const QRect ink = pixelprobes::InkBounds(canvas.Image());
                    const QRect boxes = DeviceBounds(mode, corners, 1);
                    // Having no ink is accepted here, since a text below a pixel in size may
                    // vanish; the next check demands ink once the box is high enough.
                    EXPECT_TRUE(ink.isNull() || boxes.contains(ink))
                        << what.toStdString() << ": ink " << ink.width() << "x" << ink.height() << " at "
                        << ink.x() << "," << ink.y() << ", boxes " << boxes.width() << "x" << boxes.height()
                        << " at " << boxes.x() << "," << boxes.y();
                    // A text a few pixels high still shows.
                    if (boxes.height() >= 6 + 2) {
                        EXPECT_FALSE(ink.isNull()) << what.toStdString();
                    }
                }
}

}  // namespace

namespace {

// The device rectangle (not rounded) of drawing points.
QRectF DeviceRectF(const TDrawMode& mode, const std::vector<TPosition2D>& points)
{
    // Kept unrounded because InkKeepsToBox allows a share of the box size; rounding outward first
    // would widen the limit by up to a pixel on each side.
    QPolygonF poly;
    for (const TPosition2D& p : points) {
        const TPosition2D d = mode.DocToDevice(p);
        poly << QPointF(d.x, d.y);
    }
    return poly.boundingRect();
}

// Whether the ink keeps within the line box plus 3 % and a pixel.
::testing::AssertionResult InkKeepsToBox(const QRect& ink, const QRectF& box)
{
    // In contrast to the sweep over zooms, no ink is a failure here: an empty image would
    // otherwise count as keeping to the box.
    if (ink.isNull())
        return ::testing::AssertionFailure() << "no ink in a box of " << box.width() << " x " << box.height();
    const double dx = 0.03 * box.width() + 1.0;
    const double dy = 0.03 * box.height() + 1.0;
    const QRectF room = box.adjusted(-dx, -dy, dx, dy);
    // QRect::right() and bottom() name the last pixel, so 1 is added to get the far edge. The
    // width has a limit of its own: a box 200 pixels wide allows ink 7 pixels past either side,
    // but no more than 207 in total, so ink spilling over on both sides still fails.
    if (ink.left() >= room.left() && ink.right() + 1 <= room.right() && ink.top() >= room.top() &&
        ink.bottom() + 1 <= room.bottom() && ink.width() <= box.width() * 1.03 + 1.0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink x " << ink.left() << ".." << ink.right() + 1 << " y " << ink.top()
                                         << ".." << ink.bottom() + 1 << ", box x " << box.left() << ".."
                                         << box.right() << " y " << box.top() << ".." << box.bottom();
}

// A text is drawn at the em it was measured at: at every point size and
// view scale (fractions too), left- or right-aligned, as a text of lines or
// as a label (one line measured once and drawn), in a font stored as a
// character or as a cell height, its ink keeps within its line box plus 3 %
// and a pixel. A face's hinted cells are the same for neighbouring ems, so
// the cell height alone does not say which em that was.
TEST(TextLayout, InkKeepsToItsLineBoxAtEverySizeAndViewScale)
{
    const int sizes[] = {5, 6, 7, 8, 9, 10, 12, 16, 24, 36, 72};
    const double divisors[] = {1, 1.5, 2, 3.7, 1 / 1.3};
    const QString texts[] = {QStringLiteral("办公室"), QStringLiteral("Start 12.5 m")};
    // The values index the roads array, so the two lists must keep the same order.
    enum Road { LeftAligned, RightAligned, Label, CellHeight };
    const char* const roads[] = {"left", "right", "label", "cell height"};
    for (const Road road : {LeftAligned, RightAligned, Label, CellHeight})
        for (const QString& text : texts)
            for (const double divisor : divisors)
                for (const int size : sizes) {
                    SCOPED_TRACE(testing::Message() << roads[road] << " " << text.toStdString() << " " << size
                                                    << " pt, view 1:" << divisor);
                    platform::FontValue font = Font(size);
                    // The sign of the stored height tells a character height from a cell height.
                    // Flipping it keeps the number but changes which of the two it means.
                    if (road == CellHeight)
                        font.SetHeight(-font.Height());
                    platform::ImageCanvas canvas(1400, 260);
                    TDrawMode mode;
                    mode.Init(&canvas, DrawNormal, divisor, 1.0, 20.0, 20.0, 0.0, 0.0);
                    // Drawing units of one device pixel.
                    const double px = divisor * 25.4 / 96;
                    QRectF box;
                    if (road == Label) {
                        // The box is given in device pixels through px, so it covers the same part
                        // of the canvas at every view scale. At a divisor of 2 a pixel is 0.53
                        // drawing units.
                        CRText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(100 * px, -50 * px)), text, font);
                        const double w = t.TextWidth(mode);
                        const double h = t.TextHeight(mode);
                        // Width and height are measured once and handed over. TextBox works out
                        // its size separately afterwards, so the check fails if the drawing strays
                        // from the size that was passed in.
                        t.DrawMeasured(mode, w, h);
                        const CRectangle r = t.TextBox(mode, text);
                        box = DeviceRectF(mode, {r.p1, r.p2, r.p3, r.p4});
                    } else {
                        // 1360 pixels from the origin at 20 end at 1380, inside the canvas of
                        // 1400, so right-aligned ink is not cut off at the border where an overrun
                        // would go unseen.
                        CMText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(1360 * px, -200 * px)), {text}, font);
                        t.SetAlignment(road == RightAligned ? 2 : 0);
                        t.Draw(mode);
                        TTextLineBoxes boxes;
                        t.LayoutLines(boxes, mode);
                        ASSERT_EQ(boxes.size(), 1u);
                        box = DeviceRectF(mode, Corners(boxes[0]));
                    }
                    EXPECT_TRUE(InkKeepsToBox(pixelprobes::InkBounds(canvas.Image()), box));
                }
}

}  // namespace

namespace {

// A text whose drawn cell is exactly one pixel (16 pixels measured, the
// view 16 times smaller: the millimetres there and back come to a hair
// under 1) is drawn, a pixel high, within a pixel of its line box.
TEST(TextLayout, ATextExactlyOnePixelHighIsDrawn)
{
    struct Case {
        int points;
        int cell;  // measured pixels of the face at that size
    };
    for (const Case c : {Case{12, 16}, Case{10, 13}}) {
        for (const bool slanted : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.points << " pt" << (slanted ? " slanted" : ""));
            platform::ImageCanvas canvas(200, 100);
            TDrawMode mode;
            // The measured cell serves as the view scale, so 16 pixels seen 16 times smaller, or
            // 13 seen 13 times smaller, come to one pixel.
            mode.Init(&canvas, DrawNormal, c.cell, 1.0, 20.0, 20.0, 0.0, 0.0);
            std::vector<TPosition2D> corners;
            double cellPixels = 0;
            if (slanted) {
                CRText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(500.0, -100.0)), QStringLiteral("办公室"),
                         Font(c.points));
                // For 12 points: 16 pixels are 4.233 mm, divided by 16 that is 0.2646 mm, and
                // converted back it is 1 pixel give or take rounding. Code that asks for at least
                // 1 exactly would lose the text at this point.
                cellPixels = mode.MmToPixels(t.TextHeight(mode));
                t.Draw(mode);
                const CRectangle box = t.TextBox(mode, t.GetText());
                corners = {box.p1, box.p2, box.p3, box.p4};
            } else {
                CMText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(500.0, -100.0)), {QStringLiteral("办公室")},
                         Font(c.points));
                cellPixels = mode.MmToPixels(t.ViewTextHeight(mode, t.lines.front()));
                t.Draw(mode);
                TTextLineBoxes boxes;
                t.LayoutLines(boxes, mode);
                corners = Corners(boxes.front());
            }
            // Also guards the table: if the face measured other cells than 16 and 13 pixels, the
            // test would stop here instead of checking some other size.
            ASSERT_NEAR(cellPixels, 1.0, 1e-12);
            const QRect ink = pixelprobes::InkBounds(canvas.Image());
            ASSERT_FALSE(ink.isNull());
            EXPECT_TRUE(DeviceBounds(mode, corners, 1).contains(ink));
        }
    }
}

// Zoomed in a hundred times, a 72-point text asks for an em beyond the
// largest size a font is realised at; it is drawn magnified to its measured
// size and reaches the end of its line box (at the realised limit it would
// stop 15 % short). Its last character is a full block, inked to the end of
// its advance.
TEST(TextLayout, ATextBeyondTheRealisedFontSizeFillsItsLineBox)
{
    platform::ImageCanvas canvas(800, 800);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 0.01, 1.0, 0.0, 0.0, 0.0, 0.0);
    // 72 points are 96 pixels at 96 dpi, so a hundredfold view asks for an em of 9600 pixels.
    CMText t(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(1.0, -1.0)), {QStringLiteral("办公\u2588")}, Font(72));
    TTextLineBoxes boxes;
    t.LayoutLines(boxes, mode);
    ASSERT_EQ(boxes.size(), 1u);
    const QRectF box = DeviceRectF(mode, Corners(boxes.front()));
    // Confirms the premise: without a box higher than the limit, the drawing would not need to be
    // magnified and the test would prove nothing.
    ASSERT_GT(box.height(), platform::kMaxFontPixels);
    // The window shows the right end of the line box at mid-height.
    mode.SetDeviceOrigin(780 - box.right(), 400 - box.center().y());
    t.Draw(mode);
    const QRect ink = pixelprobes::InkBounds(canvas.Image());
    // The window shows just the last 780 pixels of the line, so a text that ended further short
    // than that would leave no ink at all.
    ASSERT_FALSE(ink.isNull());
    EXPECT_LE(ink.right() + 1, 780 + 1);
    // The gap allowed is 2 % of the line height: 192 pixels for a box 9600 high.
    EXPECT_GT(ink.right() + 1, 780 - 0.02 * box.height());
}

}  // namespace
