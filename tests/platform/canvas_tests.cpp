/*
 * Draws small scenes through ImageCanvas and checks the resulting QImage pixel by pixel against
 * the rules of GDI drawing: which edges are inked, how pen modes combine with the background, how
 * mappings, clips and saved states act, and where text lands. A test usually builds a new canvas,
 * sets pen, brush, font or mapping, calls a primitive, then reads the image back through the pixel
 * probes or GetPixel. State set on a canvas stays until it is changed, so the order of setters and
 * primitives within a test matters. Nearly all expected rectangles are in device pixels; ClipBox,
 * GetPixel and text extents answer in logical units.
 */
#include <gtest/gtest.h>

#include <QBrush>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPen>
#include <QPicture>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/font_faces.h"

using namespace platform;

using pixelprobes::CountColour;
using pixelprobes::InkBounds;
using pixelprobes::InkColumn;
using pixelprobes::InkRow;
using pixelprobes::Rgb;

namespace {

// Canvas colours are TColor values, which GetPixel also returns. Pixels read straight from the
// QImage are QRgb values, so tests that use the image probes pass a colour through Rgb() first, or
// write it with qRgb.
constexpr TColor kRed = RGBColour(255, 0, 0);
constexpr TColor kBlue = RGBColour(0, 0, 255);
constexpr TColor kGreen = RGBColour(0, 255, 0);

// A background where every pixel differs, so raster ops cannot cancel by
// accident.
void PaintGradient(ImageCanvas& canvas)
{
    // Writes straight into the image, past the pen, mapping and clip, so it has to run before the
    // drawing under test. 7 and 5 are odd, so red differs in each column and green in each row up
    // to 256 of them. A larger image would repeat: column 256 gives 256 * 7 & 255 = 0, the same
    // red as column 0.
    QImage& image = canvas.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x * y) & 255));
}

// The pen most tests start from. The closing false is the geometric flag, so a dashed variant of
// this pen would get the fixed pixel runs rather than runs that scale with the width.
Pen OnePixelPen(TColor colour = kBlack, PenMode mode = PenMode::Copy)
{
    return Pen{colour, PenStyle::Solid, 1, mode, false};
}

}  // namespace

// --- Box figures -----------------------------------------------------------

TEST(CanvasBoxFigures, InkExactlyTheBoxWithRightAndBottomExclusive)
{
    enum Figure { Rect, Ell, Round, Fill };
    struct Case {
        const char* name;
        Figure figure;
        Pen pen;
        QRect expected;  // for the box (10, 12, 40, 30)
    };
    // The same box as left 10, top 12, right 40, bottom 30 in the figure calls. QRect takes a
    // size, hence 30 = 40 - 10 and 18 = 30 - 12; with right and bottom exclusive the last inked
    // pixel is (39, 29).
    const QRect box(10, 12, 30, 18);
    const Pen clear{kBlack, PenStyle::Clear, 1, PenMode::Copy, false};
    const Pen insideFrame{kBlack, PenStyle::InsideFrame, 5, PenMode::Copy, false};
    const Pen wide{kBlack, PenStyle::Solid, 5, PenMode::Copy, false};
    // Each row pairs a figure and pen with the pixels it may touch. A solid 5-pixel pen is centred
    // on the edge and reaches 2 pixels further out on each side, so its ink is 34 by 22 from (8,
    // 10). An inside-frame pen of the same width must stay within the box, and a clear pen must
    // not shrink the fill.
    const Case cases[] = {
        {"rectangle 1-px pen", Rect, OnePixelPen(), box},
        {"rectangle no pen", Rect, clear, box},
        {"rectangle inside-frame 5", Rect, insideFrame, box},
        {"rectangle wide 5 straddles", Rect, wide, box.adjusted(-2, -2, 2, 2)},
        {"ellipse 1-px pen", Ell, OnePixelPen(), box},
        {"ellipse no pen", Ell, clear, box},
        {"ellipse inside-frame 5", Ell, insideFrame, box},
        {"round rect 1-px pen", Round, OnePixelPen(), box},
        {"round rect no pen", Round, clear, box},
        {"fill rect", Fill, OnePixelPen(), box},
    };
    for (const Case& c : cases) {
        // Each figure is drawn twice on new canvases, plain and with a moved window origin, and
        // must ink the same device pixels both times.
        for (const bool shifted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shifted ? " with window origin" : ""));
            ImageCanvas canvas(64, 48);
            int dx = 0, dy = 0;
            if (shifted) {
                // An integral origin shift keeps the pixel rules.
                canvas.SetWindowOrg(QPoint(5, -3));
                dx = 5;
                dy = -3;
            }
            canvas.SetPen(c.pen);
            canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
            // Adding the window origin to the box cancels the shift. With origin (5, -3) the left
            // edge is 15 and the top is 9, which map to 15 - 5 = 10 and 9 + 3 = 12, so one
            // expected rectangle serves both passes.
            const int l = 10 + dx, t = 12 + dy, r = 40 + dx, b = 30 + dy;
            switch (c.figure) {
            case Rect:
                canvas.Rectangle(l, t, r, b);
                break;
            case Ell:
                canvas.Ellipse(l, t, r, b);
                break;
            case Round:
                canvas.RoundRect(l, t, r, b, 8, 6);
                break;
            case Fill:
                // FillRect takes a QRect, so the exclusive right and bottom edges become a width
                // and a height here. No brush is passed, so it fills with the canvas brush.
                canvas.FillRect(QRect(l, t, r - l, b - t));
                break;
            }
            EXPECT_EQ(InkBounds(canvas.Image()), c.expected);
        }
    }
}

// Small ellipses are copied from one drawing of them where that changes no
// pixel: the copy must give exactly what drawing each in place gives, over a
// background where every pixel differs, near and across the edges and
// clips, and for the pens, brushes and modes that must fall back.
TEST(CanvasBoxFigures, StampedEllipsesMatchEllipsesDrawnInPlace)
{
    // A fixed seed repeats the same figures on each run with a given standard library. How
    // uniform_int_distribution maps the engine's output is left to the library, so another one may
    // draw other figures; the checks therefore compare two canvases instead of fixed pixels.
    std::mt19937 random(2026);
    const Pen pens[] = {
        Pen{kBlue, PenStyle::Solid, 1},          Pen{kRed, PenStyle::Solid, 0},
        Pen{kGreen, PenStyle::InsideFrame, 1},   Pen{kBlue, PenStyle::Clear, 1},
        Pen{kRed, PenStyle::Solid, 3},           Pen{kBlue, PenStyle::Dash, 1},
        Pen{kRed, PenStyle::Solid, 1, PenMode::Xor},
    };
    const Brush brushes[] = {
        Brush{kRed, BrushStyle::Clear, {}},
        Brush{RGBColour(10, 200, 30), BrushStyle::Solid, {}},
        Brush{kBlue, BrushStyle::Cross, {}},
    };
    const std::optional<QRegion> clips[] = {
        std::nullopt,
        QRegion(QRect(30, 20, 100, 70)),
        QRegion(QRect(20, 10, 140, 110), QRegion::Ellipse),
    };
    // Mostly small figures inside the device, some across its edges, some
    // above the largest stamped size.
    std::uniform_int_distribution<int> side(1, 72), small(1, 30), place(-20, 170), pen(0, std::size(pens) - 1),
        brush(0, std::size(brushes) - 1), clip(0, std::size(clips) - 1), shift(-3, 3);
    // Sums the copies made over all rounds. Each round has new canvases, so their own counters
    // cover just that round.
    std::size_t stamped = 0;
    for (int round = 0; round < 100; ++round) {
        ImageCanvas stamps(180, 140);
        ImageCanvas inPlace(180, 140);
        // Turned off before anything is drawn, so this canvas serves as the reference that draws
        // each ellipse directly. The later check that its count is 0 proves the switch worked;
        // otherwise the test could compare copies with copies.
        inPlace.SetFigureStamps(false);
        PaintGradient(stamps);
        PaintGradient(inPlace);
        const QPoint org(shift(random), shift(random));
        const std::optional<QRegion> region = clips[clip(random)];
        // Both canvases get the same origin and clip, drawn once per round from the generator.
        // Picking random values inside this loop would give the two canvases different set-ups and
        // make the comparison meaningless.
        for (ImageCanvas* c : {&stamps, &inPlace}) {
            c->SetWindowOrg(org);
            if (region)
                c->SetClipRegion(*region);
        }
        for (int n = 0; n < 60; ++n) {
            // Pen, brush and box are chosen once per figure and then applied to both canvases. The
            // figures of a round pile up on one image, so later ellipses cover earlier ones, and a
            // copy has to blend with what is already there.
            const Pen p = pens[pen(random)];
            const Brush b = brushes[brush(random)];
            const int l = place(random), t = place(random);
            // Every fifth figure, 12 of the 60 in a round, takes its sides from 1 to 72; the
            // others stay within 1 to 30. A side is at least 1, so no box here is empty or
            // reversed.
            const bool large = n % 5 == 0;
            const int r = l + (large ? side(random) : small(random));
            const int bottom = t + (large ? side(random) : small(random));
            for (ImageCanvas* c : {&stamps, &inPlace}) {
                c->SetPen(p);
                c->SetBrush(b);
                c->Ellipse(l, t, r, bottom);
            }
        }
        // Compares the images after 60 figures rather than after each one, which keeps the test
        // quick. ASSERT leaves the test at the first differing round, and the fixed seed lets that
        // round be reproduced.
        ASSERT_EQ(stamps.Image(), inPlace.Image()) << "round " << round;
        EXPECT_EQ(inPlace.StampedFigures(), 0u);
        stamped += stamps.StampedFigures();
    }
    // Most figures qualify: the test compares copies, not the fallback alone.
    EXPECT_GT(stamped, 300u);
}

TEST(CanvasBoxFigures, OutlineAndFillColoursAndCorners)
{
    // With exclusive right and bottom edges the box from 10 to 20 ends at pixel 19, so (19, 19)
    // carries the outline and (20, 15) is still background.
    ImageCanvas canvas(64, 48);
    canvas.SetPen(OnePixelPen(kBlue));
    canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
    canvas.Rectangle(10, 10, 20, 20);
    // A reference, not a copy, so the later reads through it also see the rounded rectangle drawn
    // afterwards.
    const QImage& im = canvas.Image();
    EXPECT_EQ(im.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(im.pixel(19, 19), qRgb(0, 0, 255));
    EXPECT_EQ(im.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(im.pixel(20, 15), qRgb(255, 255, 255));

    // The corner size is the corner ellipse: the box corner stays blank.
    canvas.RoundRect(30, 10, 60, 40, 12, 12);
    EXPECT_EQ(im.pixel(30, 10), qRgb(255, 255, 255));
    // The middle of the top edge and the middle of the left edge. A 12 by 12 corner ellipse rounds
    // only the first 6 pixels from each corner, so both points lie on straight outline.
    EXPECT_EQ(im.pixel(45, 10), qRgb(0, 0, 255));
    EXPECT_EQ(im.pixel(30, 25), qRgb(0, 0, 255));

    // A reversed box is the same box.
    ImageCanvas reversed(64, 48);
    reversed.SetPen(OnePixelPen(kBlue));
    reversed.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
    reversed.Rectangle(20, 20, 10, 10);
    EXPECT_EQ(InkBounds(reversed.Image()), QRect(10, 10, 10, 10));
}

// --- Lines -----------------------------------------------------------------

TEST(CanvasLines, LineToLeavesOutTheLastPixel)
{
    struct Case {
        QPoint from, to;
        QRect expected;
    };
    // The start is inked and the end is not, so reversing a line moves its ink by one pixel: from
    // 2 to 30 it covers 2 to 29, from 30 to 2 it covers 3 to 30. Both are 28 long. A line to its
    // own start draws nothing, and InkBounds must then equal a null QRect.
    const Case cases[] = {
        {{2, 5}, {30, 5}, QRect(2, 5, 28, 1)},
        {{30, 5}, {2, 5}, QRect(3, 5, 28, 1)},
        {{7, 1}, {7, 20}, QRect(7, 1, 1, 19)},
        {{7, 20}, {7, 1}, QRect(7, 2, 1, 19)},
        {{4, 4}, {14, 14}, QRect(4, 4, 10, 10)},
        {{14, 14}, {4, 4}, QRect(5, 5, 10, 10)},
        {{9, 9}, {9, 9}, QRect()},
    };
    for (const Case& c : cases) {
        ImageCanvas canvas(40, 24);
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        EXPECT_EQ(InkBounds(canvas.Image()), c.expected) << c.from.x() << "," << c.from.y();
        // The position moves to the full end point although its pixel was left blank. The next
        // LineTo starts there and inks it, which is what closes the gap in a chain.
        EXPECT_EQ(canvas.CurrentPosition(), c.to);
    }
}

// Runs 63 * 63 - 1 = 3968 directions, each forwards and backwards. The reach of 31 around (40, 40)
// spans pixels 9 to 71, so no line is cut by the edge of the 80-pixel canvas and a missing pixel
// is a drawing error.
TEST(CanvasLines, EveryDirectionInksItsStartButNotItsEnd)
{
    // All directions up to 31 pixels each way: the start is inked, the end
    // is not, one pixel per step along the major axis, and the line drawn
    // backwards runs within a pixel of the forward one.
    const QPoint centre(40, 40);
    // Each line gets its own canvas, so no ink or current position passes from one direction to
    // the next. The copy is needed because the canvas, and the image it holds, ends with the call.
    auto draw = [](QImage& image, QPoint from, QPoint to) {
        image.fill(Qt::white);
        ImageCanvas canvas(80, 80);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
        image = canvas.Image().copy();
    };
    // Collects each pixel that is not pure white, so a stray shade of grey would count as ink and
    // break the length check.
    auto ink = [](const QImage& image) {
        std::vector<QPoint> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    points.emplace_back(x, y);
        return points;
    };
    QImage forward, backward;
    int failures = 0;
    // Stops after five failed directions, since one wrong rounding rule would otherwise report
    // thousands. The test is in both loop conditions because a break would leave just the inner
    // loop.
    for (int dx = -31; dx <= 31 && failures < 5; ++dx) {
        for (int dy = -31; dy <= 31 && failures < 5; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            const QPoint far = centre + QPoint(dx, dy);
            draw(forward, centre, far);
            draw(backward, far, centre);
            // The longer of the two distances is the number of pixels expected. For (31, 7) that
            // is 31: one per column from the inked start up to, but not including, the end.
            const std::size_t steps = std::size_t(std::max(std::abs(dx), std::abs(dy)));
            // The two lines swap roles at their ends: forward inks the centre and leaves the far
            // point, backward inks the far point and leaves the centre.
            const bool ends = forward.pixel(centre) == qRgb(0, 0, 0) && forward.pixel(far) == qRgb(255, 255, 255) &&
                              backward.pixel(far) == qRgb(0, 0, 0) && backward.pixel(centre) == qRgb(255, 255, 255);
            const auto back = ink(backward);
            // First the counts: one pixel more or less means a doubled step, a gap or an inked
            // end. The loop below then checks the position of each backward pixel.
            bool near = ink(forward).size() == steps && back.size() == steps;
            for (const QPoint& p : back) {
                // The far point is inked by the backward line alone, so it is no evidence about
                // how closely the two paths agree.
                if (p == far)
                    continue;
                // Searches the 3 by 3 block around the pixel for forward ink. The lines need not
                // match exactly, because ties between two rows or columns may round differently
                // when the direction is reversed. The valid() test keeps the reads inside the
                // image.
                bool found = false;
                for (int oy = -1; oy <= 1 && !found; ++oy)
                    for (int ox = -1; ox <= 1 && !found; ++ox)
                        found = forward.valid(p.x() + ox, p.y() + oy) &&
                                forward.pixel(p.x() + ox, p.y() + oy) == qRgb(0, 0, 0);
                near = near && found;
            }
            if (!ends || !near) {
                ++failures;
                ADD_FAILURE() << "direction " << dx << "," << dy << (ends ? "" : " ends") << (near ? "" : " pixels");
            }
        }
    }
}

TEST(CanvasLines, XorLineChainsInkEveryCornerOnce)
{
    // Segments in all four directions: each corner is the end of one and
    // the start of the next, so XOR inks it exactly once.
    ImageCanvas canvas(40, 40);
    // White XOR white is black, so a pixel drawn once on the white canvas turns black and a pixel
    // drawn twice turns white again. That makes a doubled corner visible as a hole.
    canvas.SetPen(OnePixelPen(kWhite, PenMode::Xor));
    canvas.MoveTo(10, 10);
    canvas.LineTo(30, 10);
    canvas.LineTo(30, 30);
    canvas.LineTo(10, 30);
    canvas.LineTo(10, 10);
    // Four sides of 20 pixels each, with each corner counted once, make 80. Had all four corners
    // been hit twice, they would be white and the count lower. The bounds are 21 wide because
    // pixels 10 and 30 are both inked.
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kBlack), canvas.Image().rect()), 80);
    EXPECT_EQ(InkBounds(canvas.Image()), QRect(10, 10, 21, 21));
}

TEST(CanvasLines, PolylineInksEveryVertexOnceAndLeavesOutTheEnd)
{
    ImageCanvas canvas(40, 40);
    // The bend at (20, 2) is shared by both segments and inked; the last vertex (20, 20) is not.
    // So the ink is 19 wide, columns 2 to 20, but 18 high, rows 2 to 19.
    canvas.Polyline(QPolygon({QPoint(2, 2), QPoint(20, 2), QPoint(20, 20)}));
    EXPECT_EQ(InkBounds(canvas.Image()), QRect(2, 2, 19, 18));
    EXPECT_EQ(canvas.CurrentPosition(), QPoint(0, 0));  // not moved
}

TEST(CanvasLines, DashPatternsAreGdiPixelRuns)
{
    struct Case {
        PenStyle style;
        int width;
        bool geometric;
        const char* runs;  // first 48 pixels of a line from x = 0
    };
    // The runs are counted in pixels. A thin dash is 18 on and 6 off, a dot 3 on and 3 off, and
    // the mixed styles repeat every 24, so 48 pixels hold whole periods. The geometric pen
    // measures in its own width: at width 3 a dash is 9 on and 3 off.
    const Case cases[] = {
        {PenStyle::Dash, 1, false, "##################......##################......"},
        {PenStyle::Dot, 1, false, "###...###...###...###...###...###...###...###..."},
        {PenStyle::DashDot, 1, false, "#########......###......#########......###......"},
        {PenStyle::DashDotDot, 1, false, "#########...###...###...#########...###...###..."},
        {PenStyle::Solid, 1, false, "################################################"},
        // Wide plain pens ignore the style; geometric ones keep it.
        {PenStyle::Dash, 3, false, "################################################"},
        {PenStyle::Dash, 3, true, "#########...#########...#########...#########..."},
    };
    for (const Case& c : cases) {
        ImageCanvas canvas(64, 16);
        // Gaps must stay white for the probe to show them as dots; in opaque mode the background
        // colour would be painted into them.
        canvas.SetBkMode(BackgroundMode::Transparent);
        // Flat ends keep a wide pen's gaps open.
        canvas.SetPen(Pen{kBlack, c.style, c.width, PenMode::Copy, c.geometric, PenCap::Flat});
        canvas.MoveTo(0, 8);
        // The line runs to 60, past the 48 pixels compared, so its left-out last pixel cannot
        // affect the result.
        canvas.LineTo(60, 8);
        EXPECT_EQ(InkRow(canvas.Image(), 8, 0, 48), c.runs) << int(c.style) << " width " << c.width;
    }
}

TEST(CanvasLines, OpaqueBackgroundFillsDashGaps)
{
    ImageCanvas canvas(64, 16);
    canvas.SetBkMode(BackgroundMode::Opaque);
    canvas.SetBkColor(kRed);
    canvas.SetPen(Pen{kBlack, PenStyle::Dot, 1, PenMode::Copy, false});
    canvas.MoveTo(0, 8);
    canvas.LineTo(60, 8);
    const QImage& im = canvas.Image();
    // A dotted line starts with 3 inked pixels and then 3 of gap, so pixel 0 is pen and pixel 4
    // lies in the first gap, which here takes the background colour.
    EXPECT_EQ(im.pixel(0, 8), qRgb(0, 0, 0));
    EXPECT_EQ(im.pixel(4, 8), qRgb(255, 0, 0));
}

TEST(CanvasLines, ClearPenDrawsNothing)
{
    ImageCanvas canvas(32, 32);
    // Changes only the style, so colour, width and mode keep their starting values. The brush is
    // cleared too, since Rectangle would otherwise still fill its inside.
    canvas.SetPenStyle(PenStyle::Clear);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.MoveTo(1, 1);
    canvas.LineTo(30, 30);
    canvas.Polyline(QPolygon({QPoint(0, 5), QPoint(20, 5)}));
    canvas.Rectangle(2, 2, 20, 20);
    // Start and end are the same point, which means the whole ellipse, so a visible pen would
    // leave plenty of ink here.
    canvas.Arc(2, 2, 20, 20, 20, 10, 20, 10);
    EXPECT_TRUE(InkBounds(canvas.Image()).isEmpty());
}

// --- Raster operations -----------------------------------------------------

TEST(CanvasRasterOps, DrawingTwiceRestoresTheImage)
{
    using Draw = std::function<void(ImageCanvas&)>;
    struct Case {
        const char* name;
        Draw draw;
    };
    const Case cases[] = {
        {"lines", [](ImageCanvas& c) { c.MoveTo(3, 3); c.LineTo(60, 40); c.LineTo(10, 50); }},
        {"wide dashed geometric polyline",
         [](ImageCanvas& c) {
             // Takes the mode from the current pen, because replacing the whole pen would
             // otherwise drop the mode the outer loop is testing.
             c.SetPen(Pen{kRed, PenStyle::DashDot, 4, c.GetPen().mode, true});
             c.Polyline(QPolygon({QPoint(5, 5), QPoint(60, 12), QPoint(30, 55), QPoint(8, 30)}));
         }},
        {"wide plain polyline",
         [](ImageCanvas& c) {
             c.SetPenWidth(6);
             c.Polyline(QPolygon({QPoint(5, 5), QPoint(60, 12), QPoint(30, 55)}));
         }},
        {"filled polygon",
         [](ImageCanvas& c) {
             c.SetBrush(Brush{kGreen, BrushStyle::Solid, {}});
             c.Polygon(QPolygon({QPoint(5, 5), QPoint(60, 20), QPoint(12, 58), QPoint(40, 8)}));
         }},
        {"ellipse with hatch",
         [](ImageCanvas& c) {
             c.SetBrush(Brush{kBlue, BrushStyle::DiagCross, {}});
             c.Ellipse(4, 6, 58, 50);
         }},
        {"arc and pie",
         [](ImageCanvas& c) {
             c.SetBrushStyle(BrushStyle::Clear);
             c.Arc(4, 4, 60, 60, 60, 32, 32, 4);
             c.SetBrushStyle(BrushStyle::Solid);
             c.Pie(10, 10, 50, 50, 10, 30, 50, 50);
         }},
        {"focus rect", [](ImageCanvas& c) { c.DrawFocusRect(QRect(5, 7, 40, 30)); }},
        {"bezier",
         [](ImageCanvas& c) {
             c.PolyBezier(QPolygon({QPoint(4, 60), QPoint(10, 0), QPoint(50, 0), QPoint(60, 60), QPoint(40, 50),
                                    QPoint(20, 40), QPoint(5, 5)}));
         }},
    };
    // These three modes undo themselves. XOR gives (d ^ p) ^ p = d, Not inverts twice, and for
    // NotXor ~(~(d ^ p) ^ p) is d again. Copy is left out because it overwrites the destination.
    for (const PenMode mode : {PenMode::Xor, PenMode::Not, PenMode::NotXor}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(int(mode)));
            ImageCanvas canvas(64, 64);
            PaintGradient(canvas);
            canvas.SetPen(OnePixelPen(kRed, mode));
            // A deep copy, so drawing into the canvas leaves this snapshot alone. It is taken
            // after the gradient is painted and before any figure.
            const QImage before = canvas.Image().copy();
            // Several cases change the pen or brush while they draw. Both are put back before the
            // second pass, so that it starts from the same state; with a different width or colour
            // the passes would not cancel.
            const Pen pen = canvas.GetPen();
            const Brush brush = canvas.GetBrush();
            c.draw(canvas);
            // Without this check a figure that draws nothing would pass, since the image would
            // match the snapshot anyway.
            EXPECT_NE(canvas.Image(), before);
            canvas.SetPen(pen);
            canvas.SetBrush(brush);
            c.draw(canvas);
            // Also catches figures that touch a pixel twice within one pass, or a different set of
            // pixels in the second pass, as either leaves a difference from the gradient.
            EXPECT_EQ(canvas.Image(), before);
        }
    }
}

TEST(CanvasRasterOps, PathsPaintOverWhateverThePenMode)
{
    // The path is painted twice on purpose. If the pen mode applied, a second XOR pass would turn
    // the square white again; blue after two passes shows plain overpainting. The null pen
    // argument leaves the outline out.
    QPainterPath path;
    path.addRect(QRectF(10, 10, 20, 20));
    const QBrush blue{QColor(0, 0, 255)};
    for (const PenMode mode : {PenMode::Copy, PenMode::Xor, PenMode::Not, PenMode::NotXor}) {
        ImageCanvas canvas(40, 40);
        canvas.SetPen(OnePixelPen(kRed, mode));
        canvas.PaintPath(path, nullptr, &blue, false);
        canvas.PaintPath(path, nullptr, &blue, false);
        EXPECT_EQ(canvas.Image().pixel(20, 20), qRgb(0, 0, 255)) << int(mode);
    }
}

TEST(CanvasRasterOps, TextPaintsOverWhateverThePenMode)
{
    Font f;
    f.faceName = QStringLiteral("Arial");
    f.height = -18;
    f.color = kRed;
    for (const PenMode mode : {PenMode::Copy, PenMode::Xor, PenMode::NotXor}) {
        ImageCanvas canvas(60, 30);
        canvas.SetFont(f);
        canvas.SetBkMode(BackgroundMode::Transparent);
        canvas.SetPen(OnePixelPen(kRed, mode));
        // Drawn twice at the same point: under XOR the second text would erase the first. Only
        // pixels of exact red are counted, so blended edge pixels, if there are any, do not help
        // reach the limit of 10.
        canvas.TextOut(2, 2, QStringLiteral("HH"));
        canvas.TextOut(2, 2, QStringLiteral("HH"));
        int red = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                red += canvas.Image().pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_GT(red, 10) << int(mode);
    }
}

TEST(CanvasRasterOps, PenModesCombineWithTheDestination)
{
    struct Case {
        PenMode mode;
        TColor pen, destination, expected;
    };
    // Worked per channel. XOR of 0x0F with 0xFF gives 0xF0, and 0x55 with 0x55 gives 0. Not
    // ignores the pen: 0x12 becomes 0xED. NotXor inverts the XOR result, so red over white gives
    // cyan and then red, while red over black gives red and then cyan.
    const Case cases[] = {
        {PenMode::Copy, kRed, kWhite, kRed},
        {PenMode::Xor, kRed, kWhite, RGBColour(0, 255, 255)},
        {PenMode::Xor, RGBColour(0x0F, 0xF0, 0x55), RGBColour(0xFF, 0x0F, 0x55), RGBColour(0xF0, 0xFF, 0x00)},
        {PenMode::Not, kRed, kWhite, kBlack},
        {PenMode::Not, kGreen, RGBColour(0x12, 0x34, 0x56), RGBColour(0xED, 0xCB, 0xA9)},
        {PenMode::NotXor, kRed, kWhite, kRed},
        {PenMode::NotXor, kRed, kBlack, RGBColour(0, 255, 255)},
    };
    for (const Case& c : cases) {
        ImageCanvas canvas(16, 16, c.destination);
        canvas.SetPen(OnePixelPen(c.pen, c.mode));
        canvas.MoveTo(0, 4);
        canvas.LineTo(10, 4);
        // Fills go through the pen mode too.
        canvas.SetPenStyle(PenStyle::Clear);
        canvas.SetBrush(Brush{c.pen, BrushStyle::Solid, {}});
        canvas.Rectangle(0, 8, 10, 12);
        // Row 4 lies on the line and row 9 inside the filled rectangle, so the same expected
        // colour checks the pen and the brush.
        EXPECT_EQ(canvas.GetPixel(3, 4), c.expected) << int(c.mode);
        EXPECT_EQ(canvas.GetPixel(3, 9), c.expected) << int(c.mode);
    }
}

TEST(CanvasRasterOps, FillRectAndFocusRectIgnoreThePenMode)
{
    ImageCanvas canvas(32, 32);
    canvas.SetPen(OnePixelPen(kRed, PenMode::Xor));
    canvas.SetBrush(Brush{kBlue, BrushStyle::Solid, {}});
    // Filled twice with an XOR pen set: blue remains only if the mode is ignored, since a second
    // XOR would bring back white.
    canvas.FillRect(QRect(0, 0, 8, 8));
    canvas.FillRect(QRect(0, 0, 8, 8));
    EXPECT_EQ(canvas.GetPixel(4, 4), kBlue);

    // The focus rect inverts every other border pixel.
    canvas.DrawFocusRect(QRect(10, 10, 10, 6));
    // The inverted pixels are those where x + y is even: (10, 10) is inked, and in row 15 the
    // first is x = 11. The pattern therefore runs on around the corners instead of restarting on
    // each side.
    EXPECT_EQ(InkRow(canvas.Image(), 10, 10, 20), "#.#.#.#.#.");
    EXPECT_EQ(InkRow(canvas.Image(), 15, 10, 20), ".#.#.#.#.#");
    EXPECT_EQ(InkColumn(canvas.Image(), 10, 10, 16), "#.#.#.");
    EXPECT_EQ(InkColumn(canvas.Image(), 19, 10, 16), ".#.#.#");
    EXPECT_EQ(canvas.GetPixel(10, 10), kBlack);
    // The crop leaves out the blue square at the top left, which would otherwise stretch the
    // bounds. Positions are relative to the crop, so 10 - 8 = 2.
    EXPECT_EQ(InkBounds(canvas.Image().copy(QRect(8, 8, 24, 24))), QRect(2, 2, 10, 6));
}

// --- Brushes ---------------------------------------------------------------

TEST(CanvasBrushes, HatchGapsFollowTheBackgroundMode)
{
    for (const BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
        // The canvas is blue and the background colour white, so gaps that were filled can be told
        // apart from gaps that were left alone.
        ImageCanvas canvas(32, 32, kBlue);
        canvas.SetBkMode(mode);
        canvas.SetBkColor(kWhite);
        canvas.SetPenStyle(PenStyle::Clear);
        canvas.SetBrush(Brush{kBlack, BrushStyle::Cross, {}});
        canvas.Rectangle(0, 0, 16, 16);
        const QRect area(0, 0, 16, 16);
        const int ink = CountColour(canvas.Image(), Rgb(kBlack), area);
        EXPECT_GT(ink, 16);
        EXPECT_LT(ink, 128);
        if (mode == BackgroundMode::Opaque) {
            EXPECT_EQ(CountColour(canvas.Image(), Rgb(kWhite), area), 256 - ink);
        } else {
            EXPECT_EQ(CountColour(canvas.Image(), Rgb(kBlue), area), 256 - ink);
        }
    }
}

TEST(CanvasBrushes, HatchCellsAreDevicePixelsOnScreenAndScaledOnPrinters)
{
    // The distance between two vertical hatch lines along a device row.
    auto period = [](ImageCanvas& canvas, const QRect& logical) {
        canvas.SetBkMode(BackgroundMode::Transparent);
        canvas.SetBrush(Brush{kBlack, BrushStyle::Vertical, {}});
        canvas.FillRect(logical);
        const QImage& im = canvas.Image();
        // Takes the first black pixel in row 1 and returns the distance to the next one that does
        // not touch it. The skip of a direct neighbour allows for lines two pixels thick. With
        // fewer than two lines the result is -1, which matches no expected value.
        int first = -1;
        for (int x = 0; x < im.width(); ++x) {
            if (im.pixel(x, 1) != qRgb(0, 0, 0))
                continue;
            if (first < 0)
                first = x;
            else if (x > first + 1)
                return x - first;
        }
        return -1;
    };
    ImageCanvas screen(64, 8, kWhite, 192);
    // The 192 dpi setting alone leaves the cell at 8 pixels. The printer case below has the same
    // size and resolution but gives 16, that is 8 * 192 / 96, so it is the printer flag that turns
    // scaling on.
    EXPECT_EQ(period(screen, QRect(0, 0, 64, 4)), 8);
    // A scaled mapping does not scale screen hatches.
    ImageCanvas scaled(64, 8);
    scaled.SetGraphicsMode(GraphicsMode::Advanced);
    scaled.SetWorldTransform(QTransform::fromScale(3, 3));
    // Scaled by 3 the 30 by 2 fill covers 90 by 6 device pixels, enough to reach across the canvas
    // and include the probed row 1. A hatch scaled along with it would give 24.
    EXPECT_EQ(period(scaled, QRect(0, 0, 30, 2)), 8);
    ImageCanvas printer(64, 8, kWhite, 192);
    printer.SetPrinter(true);
    EXPECT_EQ(period(printer, QRect(0, 0, 64, 4)), 16);
}

TEST(CanvasBrushes, TextureTilesFromTheDeviceOrigin)
{
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    ImageCanvas canvas(32, 32);
    // Logical (0, 0) now lands on device (3, 5), which is not a multiple of the tile size. A
    // pattern anchored to the rectangle would put red at (3, 5); anchored to the device, the first
    // red pixel in the fill is (4, 8).
    canvas.SetWindowOrg(QPoint(-3, -5));
    canvas.SetBrush(Brush{kBlack, BrushStyle::Solid, tile});
    canvas.FillRect(QRect(0, 0, 20, 20));
    const QImage& im = canvas.Image();
    for (int y = 5; y < 25; ++y)
        for (int x = 3; x < 23; ++x)
            ASSERT_EQ(im.pixel(x, y) == qRgb(255, 0, 0), x % 4 == 0 && y % 4 == 0) << x << "," << y;
}

TEST(CanvasBrushes, PolyFillModeDecidesTheCentreOfAStar)
{
    // Every second corner is joined, so the outline crosses itself and runs around the centre
    // twice. An even count is outside under the alternate rule and inside under the winding rule.
    // The point at (32, 12) lies in the top spike, circled once, and is filled either way.
    const QPolygon star({QPoint(32, 2), QPoint(50, 60), QPoint(2, 22), QPoint(62, 22), QPoint(14, 60)});
    for (const PolyFillMode mode : {PolyFillMode::Alternate, PolyFillMode::Winding}) {
        ImageCanvas canvas(64, 64);
        canvas.SetPolyFillMode(mode);
        canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
        canvas.Polygon(star);
        EXPECT_EQ(canvas.GetPixel(32, 34), mode == PolyFillMode::Winding ? kRed : kWhite);
        EXPECT_EQ(canvas.GetPixel(32, 12), kRed);
    }
    // Nested squares of one poly-polygon leave a hole.
    ImageCanvas canvas(64, 64);
    canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
    // Both squares are built alike and run in the same direction, so the winding rule would fill
    // the inner one. The blank pixel at (25, 25) shows that a canvas starts out with the alternate
    // rule.
    canvas.PolyPolygon({QPolygon(QRect(4, 4, 50, 50)), QPolygon(QRect(20, 20, 10, 10))});
    EXPECT_EQ(canvas.GetPixel(10, 10), kRed);
    EXPECT_EQ(canvas.GetPixel(25, 25), kWhite);
}

TEST(CanvasBrushes, RegionsFillAndFrameWithTheGivenBrush)
{
    ImageCanvas canvas(64, 64);
    const QRegion region = QRegion(QRect(10, 10, 20, 10)) + QRegion(QRect(10, 20, 10, 10));  // an L
    canvas.SetPen(OnePixelPen(kBlack, PenMode::Xor));  // regions copy
    canvas.FillRegion(region, Brush{kRed, BrushStyle::Solid, {}});
    // The upper bar is 20 by 10 and the lower block 10 by 10, which makes 200 + 100 = 300 pixels
    // and shows that the two parts neither overlap nor lose an edge.
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kRed), canvas.Image().rect()), 300);
    canvas.FrameRegion(region, Brush{kBlue, BrushStyle::Solid, {}}, 2, 1);
    // Two columns at the left and right edges, one row at top and bottom.
    EXPECT_EQ(InkRow(canvas.Image(), 10, 8, 32), "..####################..");
    // The frame lies inside the region and is 2 wide and 1 high. Columns 10 and 11 are blue and 12
    // is still red; on the right, columns 28 and 29 are blue and 27 is red.
    EXPECT_EQ(canvas.GetPixel(10, 15), kBlue);
    EXPECT_EQ(canvas.GetPixel(11, 15), kBlue);
    EXPECT_EQ(canvas.GetPixel(12, 15), kRed);
    EXPECT_EQ(canvas.GetPixel(28, 15), kBlue);
    EXPECT_EQ(canvas.GetPixel(27, 15), kRed);
    EXPECT_EQ(canvas.GetPixel(25, 19), kBlue);  // bottom of the upper arm
    EXPECT_EQ(canvas.GetPixel(15, 29), kBlue);
    EXPECT_EQ(canvas.GetPixel(15, 25), kRed);
}

TEST(CanvasPaths, AntialiasIsPerCallAndGdiPrimitivesStayAliased)
{
    ImageCanvas canvas(64, 64);
    QPainterPath path;
    path.moveTo(2.3, 2.7);
    path.lineTo(60.1, 30.4);
    const QPen pen(Qt::black, 1.5);
    canvas.PaintPath(path, &pen, nullptr, true);
    auto greys = [](const QImage& im) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += im.pixel(x, y) != qRgb(0, 0, 0) && im.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    // A sloping antialiased line has to leave shades between black and white; the same count must
    // be zero for the primitives below.
    EXPECT_GT(greys(canvas.Image()), 0);

    ImageCanvas gdi(64, 64);
    gdi.PaintPath(path, &pen, nullptr, true);
    // Wipes the antialiased path from the pixels without touching the canvas state. If the
    // antialias setting outlived the PaintPath call, the line and ellipse that follow would show
    // grey pixels.
    gdi.Image().fill(Qt::white);
    gdi.MoveTo(2, 40);
    gdi.LineTo(60, 63);
    gdi.Ellipse(5, 5, 50, 30);
    EXPECT_EQ(greys(gdi.Image()), 0);
    EXPECT_FALSE(InkBounds(gdi.Image()).isEmpty());

    // Device coordinates: the logical mapping does not apply to paths.
    ImageCanvas shifted(64, 64);
    shifted.SetWindowOrg(QPoint(20, 20));
    QPainterPath box;
    box.addRect(QRectF(4, 4, 10, 10));
    const QBrush red(Qt::red);
    shifted.PaintPath(box, nullptr, &red, false);
    // Through the mapping the box would start at 4 - 20 = -16 and fall mostly off the canvas;
    // finding it at (4, 4) proves that the path was taken as device coordinates.
    EXPECT_EQ(InkBounds(shifted.Image()), QRect(4, 4, 10, 10));
}

// --- Arcs ------------------------------------------------------------------

TEST(CanvasArcs, RadialPointsPickTheQuadrants)
{
    enum Figure { ArcFig, PieFig, ChordFig };
    struct Case {
        const char* name;
        Figure figure;
        ArcDirection direction;
        QPoint start, end;
        // Which quadrants (upper right, upper left, lower left, lower right) hold ink.
        std::array<bool, 4> quadrants;
    };
    // Start and end only give directions from the centre (50, 50) and may lie far off the ellipse:
    // (300, 250) points to the lower right and (-200, 250) to the lower left. Swapping the
    // direction swaps the covered part, so east to north fills one quadrant counter-clockwise and
    // the other three clockwise.
    const Case cases[] = {
        {"arc east to north ccw", ArcFig, ArcDirection::CounterClockwise, {90, 50}, {50, 0}, {true, false, false, false}},
        {"arc east to north cw", ArcFig, ArcDirection::Clockwise, {90, 50}, {50, 0}, {false, true, true, true}},
        {"arc north to south ccw", ArcFig, ArcDirection::CounterClockwise, {50, 0}, {50, 99}, {false, true, true, false}},
        {"arc far radial points cw", ArcFig, ArcDirection::Clockwise, {300, 250}, {-200, 250}, {false, false, true, true}},
        {"arc equal points is whole", ArcFig, ArcDirection::CounterClockwise, {0, 0}, {0, 0}, {true, true, true, true}},
        {"pie east to north", PieFig, ArcDirection::CounterClockwise, {90, 50}, {50, 0}, {true, false, false, false}},
        {"chord west to south", ChordFig, ArcDirection::CounterClockwise, {0, 50}, {50, 100}, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageCanvas canvas(100, 100);
        // Has to come before the figure, which reads the direction when it is drawn. The brush
        // matters for the pie and chord; an arc is just a curve and has no fill.
        canvas.SetArcDirection(c.direction);
        canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
        switch (c.figure) {
        case ArcFig:
            canvas.Arc(0, 0, 100, 100, c.start.x(), c.start.y(), c.end.x(), c.end.y());
            break;
        case PieFig:
            canvas.Pie(0, 0, 100, 100, c.start.x(), c.start.y(), c.end.x(), c.end.y());
            break;
        case ChordFig:
            canvas.Chord(0, 0, 100, 100, c.start.x(), c.start.y(), c.end.x(), c.end.y());
            break;
        }
        // Quadrant interiors away from the axes, where an end's pixels may fall.
        const QRect quads[4] = {QRect(53, 0, 47, 47), QRect(0, 0, 47, 47), QRect(0, 53, 47, 47), QRect(53, 53, 47, 47)};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(!InkBounds(canvas.Image().copy(quads[q])).isEmpty(), c.quadrants[q]) << "quadrant " << q;
    }
    // A pie is filled inside its quadrant.
    ImageCanvas canvas(100, 100);
    canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
    // No direction is set on this canvas. Clockwise, the pie would cover the other three quadrants
    // and turn (30, 70) red, so the two pixels also fix counter-clockwise as the starting
    // direction.
    canvas.Pie(0, 0, 100, 100, 90, 50, 50, 0);
    EXPECT_EQ(canvas.GetPixel(70, 30), kRed);
    EXPECT_EQ(canvas.GetPixel(30, 70), kWhite);
}

TEST(CanvasArcs, ElongatedBoxUsesTheRayThroughTheRadialPoint)
{
    // On a wide ellipse the ray at 45 degrees meets the curve far from the
    // parametric 45-degree point; the arc must end on the ray.
    ImageCanvas canvas(200, 60);
    // The centre is (100, 30) with half-axes 100 and 30, and the end point lies 100 right and 70
    // up. The ray meets the ellipse at t with t * t * (1 + (70 / 30)^2) = 1, so t is about 0.394
    // and x about 139. The arc starts in the east at x = 200, so its end is the leftmost ink.
    canvas.Arc(0, 0, 200, 60, 200, 30, 200, -40);
    const QRect ink = InkBounds(canvas.Image());
    // The ray from (100, 30) towards (200, -40) leaves the ellipse near
    // x = 139; the parametric 35-degree point would be at x = 182.
    EXPECT_GE(ink.left(), 134);
    EXPECT_LE(ink.left(), 145);
}

// --- State -----------------------------------------------------------------

TEST(CanvasState, SaveAndRestoreFollowGdiLevels)
{
    ImageCanvas canvas(32, 32);
    canvas.SetPenColor(kRed);
    // SaveDC returns the number of the level just stored, counting from 1. The colour, mapping and
    // clip changes after it must not alter what that level holds.
    EXPECT_EQ(canvas.SaveDC(), 1);
    canvas.SetPenColor(kBlue);
    canvas.SetMapMode(MapMode::LoMetric);
    canvas.SetClipRect(QRect(0, 0, 4, 4));
    EXPECT_EQ(canvas.SaveDC(), 2);
    canvas.SetPenColor(kGreen);
    EXPECT_EQ(canvas.SaveDC(), 3);

    // Zero names no level, 4 is above the three stored ones, and -4 reaches below the first. These
    // calls must fail without dropping a level, or the restores that follow would find the wrong
    // state.
    EXPECT_FALSE(canvas.RestoreDC(0));
    EXPECT_FALSE(canvas.RestoreDC(4));
    EXPECT_FALSE(canvas.RestoreDC(-4));
    EXPECT_TRUE(canvas.RestoreDC(-1));  // back to level 3's state: green
    EXPECT_EQ(canvas.GetPen().color, kGreen);
    // A positive number names a level, a negative one counts back from the newest. Going to level
    // 1 brings back everything stored there, so the red pen, text mapping and missing clip are all
    // checked.
    EXPECT_TRUE(canvas.RestoreDC(1));  // drops level 2 as well
    EXPECT_EQ(canvas.GetPen().color, kRed);
    EXPECT_EQ(canvas.GetMapMode(), MapMode::Text);
    EXPECT_FALSE(canvas.ClipRegion().has_value());
    // Restoring level 1 removed it as well, so nothing is left to step back to.
    EXPECT_FALSE(canvas.RestoreDC(-1));

    // The restored state reaches the painter.
    canvas.MoveTo(0, 10);
    canvas.LineTo(20, 10);
    EXPECT_EQ(canvas.GetPixel(15, 10), kRed);
}

TEST(CanvasState, ChangesBetweenPrimitivesReachThePainter)
{
    ImageCanvas canvas(40, 40);
    // Each primitive is drawn right after one setting changes, so a painter that kept an old pen
    // or brush would show the previous colour in its row.
    canvas.SetPenColor(kRed);
    canvas.MoveTo(0, 1);
    canvas.LineTo(30, 1);
    canvas.SetPenColor(kBlue);
    canvas.MoveTo(0, 2);
    canvas.LineTo(30, 2);
    const QPen green(Qt::green, 1);
    QPainterPath path;
    // Paths use device coordinates without rounding to pixels, so y = 3.5 is the middle of pixel
    // row 3. Qt::green is pure green and equals kGreen.
    path.moveTo(0, 3.5);
    path.lineTo(30, 3.5);
    canvas.PaintPath(path, &green, nullptr, false);
    canvas.MoveTo(0, 4);
    canvas.LineTo(30, 4);  // the canvas pen again, not the path's
    canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
    canvas.SetPenStyle(PenStyle::Clear);
    canvas.Rectangle(0, 6, 10, 10);
    canvas.SetBrushColor(kGreen);
    canvas.Rectangle(10, 6, 20, 10);
    EXPECT_EQ(canvas.GetPixel(10, 1), kRed);
    EXPECT_EQ(canvas.GetPixel(10, 2), kBlue);
    EXPECT_EQ(canvas.GetPixel(10, 3), kGreen);
    EXPECT_EQ(canvas.GetPixel(10, 4), kBlue);
    EXPECT_EQ(canvas.GetPixel(5, 8), kRed);
    EXPECT_EQ(canvas.GetPixel(15, 8), kGreen);
}

TEST(CanvasState, WorldTransformOnlyInAdvancedMode)
{
    ImageCanvas canvas(64, 64);
    const QTransform shift = QTransform::fromTranslate(10, 20);
    // A new canvas starts in the compatible graphics mode, where a world transform is refused and
    // the old one, here the identity, stays in place.
    EXPECT_FALSE(canvas.SetWorldTransform(shift));
    EXPECT_TRUE(canvas.WorldTransform().isIdentity());
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    EXPECT_FALSE(canvas.SetWorldTransform(QTransform(0, 0, 0, 0, 1, 1)));  // singular
    EXPECT_TRUE(canvas.SetWorldTransform(shift));
    EXPECT_EQ(canvas.LogicalToDevice().map(QPoint(1, 2)), QPoint(11, 22));

    canvas.SetPen(OnePixelPen(kRed));
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    EXPECT_EQ(canvas.GetPixel(2, 0), kRed);  // GetPixel is logical too
    // The line starts at the mapped point (10, 20) and is 5 pixels long, as the translation moves
    // it without scaling.
    EXPECT_EQ(InkBounds(canvas.Image()), QRect(10, 20, 5, 1));

    // XFORM order: (m11, m12, m21, m22, dx, dy); a quarter turn maps x to y.
    EXPECT_TRUE(canvas.SetWorldTransform(QTransform(0, 1, -1, 0, 30, 0)));
    // Worked through: x is 0 * 10 - 1 * 0 + 30 = 30 and y is 1 * 10 + 0 * 0 + 0 = 10.
    EXPECT_EQ(canvas.LogicalToDevice().map(QPointF(10, 0)), QPointF(30, 10));

    // Leaving advanced mode also takes the world transform out of the mapping, so the quarter turn
    // no longer applies.
    canvas.SetGraphicsMode(GraphicsMode::Compatible);
    EXPECT_TRUE(canvas.LogicalToDevice().isIdentity());
}

TEST(CanvasState, MappingModesScaleByTheDpiWithYUp)
{
    struct Case {
        MapMode mode;
        int dpi;
        QPointF logical;
        QPointF device;
    };
    // Device = logical * unit * dpi, with y negated in every mode but Text. A LoMetric unit is 0.1
    // mm, so 100 units are 10 mm, or 96 / 2.54 = 37.8 pixels at 96 dpi. A HiEnglish unit is 0.001
    // inch, so 500 units at 200 dpi are 100 pixels, and 1440 twips make an inch.
    const Case cases[] = {
        {MapMode::LoMetric, 254, {100, 100}, {100, -100}},        // 10 mm
        {MapMode::LoMetric, 96, {100, 0}, {96 / 2.54, 0}},        // 10 mm
        {MapMode::HiMetric, 96, {2540, -2540}, {96, 96}},         // 1 inch
        {MapMode::LoEnglish, 96, {100, 0}, {96, 0}},              // 1 inch
        {MapMode::HiEnglish, 200, {500, 0}, {100, 0}},            // half an inch
        {MapMode::Twips, 96, {1440, 720}, {96, -48}},             // 1 inch, half an inch
        {MapMode::Text, 300, {12, 34}, {12, 34}},
    };
    for (const Case& c : cases) {
        ImageCanvas canvas(8, 8, kWhite, c.dpi);
        canvas.SetMapMode(c.mode);
        const QPointF mapped = canvas.LogicalToDevice().map(c.logical);
        EXPECT_NEAR(mapped.x(), c.device.x(), 1e-9) << int(c.mode) << " dpi " << c.dpi;
        EXPECT_NEAR(mapped.y(), c.device.y(), 1e-9) << int(c.mode) << " dpi " << c.dpi;
    }

    // Window and viewport origins on top of the scale.
    ImageCanvas canvas(400, 400, kWhite, 254);
    canvas.SetMapMode(MapMode::LoMetric);
    canvas.SetViewportOrg(QPoint(50, 300));
    canvas.SetWindowOrg(QPoint(10, 20));
    // The window origin is subtracted, the scale applied, and the viewport origin added: x is 110
    // - 10 + 50 = 150, and y is 300 - (120 - 20) = 200. At 254 dpi one LoMetric unit is one pixel.
    EXPECT_EQ(canvas.LogicalToDevice().map(QPointF(110, 120)), QPointF(150, 200));
    canvas.SetPen(OnePixelPen(kRed));
    canvas.MoveTo(110, 120);
    canvas.LineTo(110, 20);  // 10 mm down
    const QRect ink = InkBounds(canvas.Image());
    EXPECT_EQ(ink.left(), 150);
    // One pixel of play at both ends. The line runs from device row 200 to 300 with the end left
    // out, so about row 299 is last.
    EXPECT_NEAR(ink.top(), 200, 1);
    EXPECT_NEAR(ink.bottom(), 299, 1);
}

TEST(CanvasState, ClipRestrictsDrawingInDeviceCoordinates)
{
    ImageCanvas canvas(64, 64);
    canvas.SetClipRect(QRect(10, 10, 20, 20));
    canvas.SetWindowOrg(QPoint(-5, -5));  // the clip stays on the device
    canvas.SetBrush(Brush{kRed, BrushStyle::Solid, {}});
    // With the origin at (-5, -5) this covers the whole 64 by 64 canvas, so whatever limits the
    // ink has to be the clip.
    canvas.FillRect(QRect(-5, -5, 64, 64));
    // Logical row 35 is device row 40, below the clip's last row 29. The line must vanish
    // completely, so the bounds stay those of the clipped fill.
    canvas.MoveTo(-5, 35);
    canvas.LineTo(60, 35);
    EXPECT_EQ(InkBounds(canvas.Image()), QRect(10, 10, 20, 20));
    // ClipBox answers in logical units: device (10, 10) plus the origin (-5, -5) is (5, 5). The
    // clip was set before the origin moved, and it is the logical answer that changes, not the
    // clipped pixels.
    EXPECT_EQ(canvas.ClipBox(), QRect(5, 5, 20, 20));

    canvas.ClearClip();
    // Without a clip the box is the whole canvas, again in logical coordinates.
    EXPECT_EQ(canvas.ClipBox(), QRect(-5, -5, 64, 64));
    canvas.MoveTo(-5, 45);
    canvas.LineTo(60, 45);
    EXPECT_EQ(canvas.GetPixel(50, 45), kBlack);

    // A y-up mapping gives a logical clip box with negative y.
    ImageCanvas metric(254, 127, kWhite, 254);
    metric.SetMapMode(MapMode::LoMetric);
    EXPECT_EQ(metric.ClipBox(), QRect(0, -127, 254, 127));
    metric.SetClipRegion(QRegion(QRect(0, 0, 10, 10)) + QRegion(QRect(100, 50, 10, 10)));
    // The region has two separate squares, and the box is the rectangle around both: 110 wide and
    // 60 high on the device. With y pointing up, device rows 0 to 60 become logical 0 to -60, so
    // the box starts at -60.
    EXPECT_EQ(metric.ClipBox(), QRect(0, -60, 110, 60));
}

// A clip set again after it was cleared clips again: the second clipped
// line is cut the same as the first, and XOR-drawn twice they cancel.
TEST(CanvasClip, RegionSetAgainAfterClearClipsAgain)
{
    ImageCanvas canvas(200, 100);
    const QRegion circle(QRect(50, 20, 40, 40), QRegion::Ellipse);
    std::array<int, 2> inked{};
    for (int round = 0; round < 2; ++round) {
        canvas.SetPen({0x00FF00, PenStyle::Solid, 1, PenMode::Xor, false});
        canvas.MoveTo(0, 10);
        // A line drawn while no clip is set, before each clipped one, so that the canvas has to
        // switch the clip on, off and on again. Drawn in both rounds, it also cancels itself.
        canvas.LineTo(199, 10);
        canvas.SetClipRegion(circle);
        canvas.MoveTo(0, 40);
        canvas.LineTo(199, 40);
        canvas.ClearClip();
        // Counts row 40, the middle of the circle, where it is its full 40 pixels wide. If the
        // second clip were ignored, the second line would ink all of its 199 pixels; 40 would
        // cancel and 159 would remain.
        inked[std::size_t(round)] = pixelprobes::CountNot(canvas.Image(), pixelprobes::kWhiteRgb, QRect(0, 40, 200, 1));
    }
    EXPECT_EQ(inked[0], 40);
    EXPECT_EQ(inked[1], 0);
    EXPECT_EQ(pixelprobes::InkedPixels(canvas.Image()), 0);
}

// --- Text ------------------------------------------------------------------

namespace {

// A negative height asks for the size of the letters' em square and a positive one for the height
// of the whole cell, as in a LOGFONT.
Font TestFont(int height = -20)
{
    Font f;
    f.faceName = QStringLiteral("Arial");
    f.height = height;
    f.color = kBlack;
    return f;
}

// Draws on a new canvas each time, so results differ only through the arguments. The sample text
// has flat capitals that stand on the baseline and a g that reaches below it. The background is
// transparent, so the bounds show glyph ink and not the text cell.
QRect TextInk(int align, int escapement = 0, int x = 100, int y = 60)
{
    ImageCanvas canvas(200, 120);
    Font f = TestFont();
    f.escapement = escapement;
    canvas.SetFont(f);
    canvas.SetBkMode(BackgroundMode::Transparent);
    canvas.SetTextAlign(align);
    canvas.TextOut(x, y, QStringLiteral("HgH"));
    return InkBounds(canvas.Image());
}

}  // namespace

TEST(CanvasText, AlignmentMovesTheInkAroundTheReferencePoint)
{
    // Used for measuring only, so its size does not matter. It has the same font and the same
    // default resolution as the canvases in TextInk, which makes its metrics valid for their ink.
    ImageCanvas probe(8, 8);
    probe.SetFont(TestFont());
    const TextMetrics tm = probe.GetTextMetrics();
    const int width = probe.TextWidth(QStringLiteral("HgH"));
    ASSERT_GT(tm.ascent, 10);

    const QRect top = TextInk(TextAlign::Top);
    const QRect baseline = TextInk(TextAlign::Baseline);
    const QRect bottom = TextInk(TextAlign::Bottom);
    const QRect centre = TextInk(TextAlign::Center | TextAlign::Baseline);
    const QRect right = TextInk(TextAlign::Right | TextAlign::Baseline);
    // Top: the ink lies below the point, baseline: capitals end on it.
    EXPECT_GE(top.top(), 60);
    // With top alignment the baseline lies one ascent below the reference point, with bottom
    // alignment one descent above it. The same glyphs are drawn each time, so the ink moves by
    // exactly those amounts.
    EXPECT_EQ(top.top() - baseline.top(), tm.ascent);
    EXPECT_EQ(baseline.top() - bottom.top(), tm.descent);
    EXPECT_LE(baseline.bottom(), 60 + tm.descent);
    EXPECT_GT(baseline.bottom(), 60);  // the descender of g
    // Left starts at the point, centre straddles it, right ends at it.
    EXPECT_GE(baseline.left(), 100);
    EXPECT_LT(centre.left(), 100);
    EXPECT_GT(centre.right(), 100);
    // Compares two inks instead of an ink with the point itself, because that cancels the blank
    // space in front of the first glyph. The play of one pixel covers the halving of an odd width.
    EXPECT_NEAR(baseline.left() - centre.left(), width / 2, 1);
    EXPECT_LE(right.right(), 100);
    EXPECT_NEAR(baseline.left() - right.left(), width, 1);
}

// Texts turned and coloured in turn share the realised font, but each must
// still come out as it would on a fresh canvas: no angle, colour or size
// carries over from the text before.
TEST(CanvasText, TextsInTurnDrawAsOnAFreshCanvas)
{
    struct Step {
        int height;
        int escapement;
        TColor colour;
        bool italic;
    };
    // Neighbouring steps change different things: the third and fourth differ in size alone, the
    // fifth and sixth in size and slant. The last returns to the first font in another colour, so
    // something kept from an earlier step would show.
    const Step steps[] = {
        {-14, 0, kRed, false},   {-14, 900, kBlue, false}, {-14, 450, kRed, false}, {-20, 450, kRed, false},
        {-20, 2700, kGreen, false}, {-14, 2700, kGreen, true}, {-14, 0, kBlue, false},
    };
    ImageCanvas inTurn(160, 160);
    for (const Step& st : steps) {
        Font f;
        f.faceName = QStringLiteral("DejaVu Sans");
        f.height = st.height;
        f.escapement = st.escapement;
        f.color = st.colour;
        f.italic = st.italic;
        ImageCanvas fresh(160, 160);
        for (ImageCanvas* c : {&inTurn, &fresh}) {
            // Wipes the previous text from the shared canvas. The new canvas gets the same call so
            // that both follow the same path, and the brush is passed in so the canvas brush plays
            // no part.
            c->FillRect(QRect(0, 0, 160, 160), Brush{kWhite, BrushStyle::Solid, {}});
            c->SetFont(f);
            c->SetTextAlign(TextAlign::Baseline);
            c->SetBkMode(BackgroundMode::Transparent);
            c->TextOut(80, 80, QStringLiteral("Mg7"));
        }
        EXPECT_EQ(inTurn.Image(), fresh.Image()) << st.height << " " << st.escapement;
        // Two blank images would also be equal, so this makes sure the text really appeared, and
        // in its own colour.
        EXPECT_GT(CountColour(inTurn.Image(), Rgb(st.colour)), 0);
    }
}

TEST(CanvasText, EscapementTurnsTheTextAboutTheReferencePoint)
{
    // Escapement is in tenths of a degree, so 900 is a quarter turn. The point (60, 100) is low on
    // the canvas to leave room for the text to run upward.
    const QRect flat = TextInk(TextAlign::Baseline, 0, 60, 100);
    const QRect up = TextInk(TextAlign::Baseline, 900, 60, 100);
    EXPECT_GT(flat.width(), flat.height());
    EXPECT_GT(up.height(), up.width());
    // Counter-clockwise: the text runs upward from the point, its glyphs
    // standing left of the vertical through it.
    EXPECT_LE(up.bottom(), 100);
    // Turned this way, what hung below the baseline points to the right. The 6 pixels leave room
    // for the tail of the g; the capitals stay to the left of the point.
    EXPECT_LE(up.right(), 60 + 6);
    EXPECT_NEAR(up.height(), flat.width(), 2);
}

TEST(CanvasText, LogfontHeightsAndExtents)
{
    ImageCanvas canvas(8, 8);
    canvas.SetFont(TestFont(30));  // cell height
    EXPECT_NEAR(canvas.TextHeight(QStringLiteral("x")), 30, 1);
    const TextMetrics cell = canvas.GetTextMetrics();
    EXPECT_EQ(cell.height, cell.ascent + cell.descent);

    canvas.SetFont(TestFont(-30));  // em height: the cell is taller
    EXPECT_GT(canvas.TextHeight(QStringLiteral("x")), 30);
    EXPECT_EQ(ToQFont(TestFont(-30)).pixelSize(), 30);

    // Extents are logical: under LOMETRIC at 254 dpi a unit is a pixel,
    // at 127 dpi two units make a pixel.
    ImageCanvas metric(8, 8, kWhite, 127);
    metric.SetMapMode(MapMode::LoMetric);
    // At 127 dpi a LoMetric unit is half a pixel, so a height of 60 units gives the same 30-pixel
    // font as on the plain canvas. The extents are converted back into units and come out about
    // twice as large, with some play for rounding.
    metric.SetFont(TestFont(-60));
    ImageCanvas plain(8, 8);
    plain.SetFont(TestFont(-30));
    EXPECT_NEAR(metric.TextWidth(QStringLiteral("Width")), 2 * plain.TextWidth(QStringLiteral("Width")), 2);
    EXPECT_NEAR(metric.TextHeight(QStringLiteral("Width")), 2 * plain.TextHeight(QStringLiteral("Width")), 2);
}

TEST(CanvasText, OpaqueModeFillsTheCellWithTheBackground)
{
    ImageCanvas canvas(120, 60);
    canvas.SetFont(TestFont());
    canvas.SetBkColor(kRed);
    canvas.SetBkMode(BackgroundMode::Opaque);
    canvas.TextOut(10, 10, QStringLiteral("Ab"));
    const QSize extent = canvas.TextExtent(QStringLiteral("Ab"));
    const QRect cell(QPoint(10, 10), extent);
    // The background fills the whole extent starting at the point, so the ink bounds equal the
    // cell even where the letters do not reach its edges.
    EXPECT_EQ(InkBounds(canvas.Image()), cell);
    // More than half the cell must be plain background, which shows that the fill lies behind the
    // letters and does not cover them.
    EXPECT_GT(CountColour(canvas.Image(), Rgb(kRed), cell), extent.width() * extent.height() / 2);

    ImageCanvas clear(120, 60);
    clear.SetFont(TestFont());
    clear.SetBkMode(BackgroundMode::Transparent);
    clear.TextOut(10, 10, QStringLiteral("Ab"));
    EXPECT_EQ(CountColour(clear.Image(), Rgb(kRed), clear.Image().rect()), 0);
    EXPECT_FALSE(InkBounds(clear.Image()).isEmpty());
}

TEST(CanvasText, FontFacesAreSubstitutedButStoredAsWritten)
{
    RegisterFontSubstitutions();
    RegisterFontSubstitutions();  // idempotent
    struct Case {
        QString face;
        QString first;
    };
    const Case cases[] = {
        {QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("新宋体"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("黑体"), QStringLiteral("WenQuanYi Zen Hei")},
        {QStringLiteral("隶书"), QStringLiteral("AR PL UKai CN")},
        {QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN")},
        {QStringLiteral("仿宋"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    for (const Case& c : cases) {
        const QStringList subs = QFont::substitutes(c.face);
        ASSERT_FALSE(subs.isEmpty()) << c.face.toStdString();
        // Compared without regard to case, since Qt's own table need not keep the spelling.
        // FontFaceSubstitutes on the next line has to return the name exactly as listed.
        EXPECT_EQ(subs.first().compare(c.first, Qt::CaseInsensitive), 0) << subs.first().toStdString();
        EXPECT_EQ(FontFaceSubstitutes(c.face).first(), c.first);
        Font f;
        f.faceName = c.face;
        const QFont q = ToQFont(f);
        // The font keeps the face name it was given and the substitute is found only when the font
        // is resolved, so a stored name survives unchanged.
        EXPECT_EQ(q.family(), c.face);
        // Which font Qt really picks can be checked only where the substitute is installed;
        // elsewhere the table checks above still run.
        if (QFontDatabase::hasFamily(c.first)) {
            EXPECT_EQ(QFontInfo(q).family(), c.first);
        }
    }
    // Compares the whole list, so a second registration that added the names again would show up
    // here as repeated entries.
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Arial")).join(u',').toLower(),
              QStringLiteral("dejavu sans,liberation sans"));

    Font bold;
    bold.weight = 700;
    bold.italic = true;
    bold.underline = true;
    bold.strikeOut = true;
    const QFont q = ToQFont(bold);
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_TRUE(q.strikeOut());
}

// --- Images and pixels -----------------------------------------------------

// Red, green over blue, black: which way a picture lands shows.
static QImage FourColours()
{
    // A new QImage has undefined pixels, so all four are set here.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(0, 0, 0));
    return picture;
}

TEST(CanvasImages, StretchDrawScalesWithoutSmoothing)
{
    const QImage picture = FourColours();
    ImageCanvas canvas(40, 40);
    canvas.StretchDraw(QRect(10, 10, 20, 20), picture);
    EXPECT_EQ(InkBounds(canvas.Image()), QRect(10, 10, 20, 20));
    // Each source pixel becomes a 10 by 10 block, 100 pixels of one exact colour. Smoothing would
    // blend the borders between blocks and lower the counts.
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kRed), QRect(10, 10, 10, 10)), 100);
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kGreen), QRect(20, 10, 10, 10)), 100);
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kBlue), QRect(10, 20, 10, 10)), 100);
    EXPECT_EQ(CountColour(canvas.Image(), Rgb(kBlack), QRect(20, 20, 10, 10)), 100);

    // Draw keeps the size; the pen mode does not apply to pictures.
    canvas.SetPenMode(PenMode::Xor);
    canvas.Draw(0, 0, picture);
    EXPECT_EQ(canvas.GetPixel(0, 0), kRed);
    EXPECT_EQ(canvas.GetPixel(1, 1), kBlack);
    EXPECT_EQ(canvas.GetPixel(2, 2), kWhite);
}

// A mapping that turns the picture over (a block dragged past its opposite
// corner) draws it turned over, whatever size it lands at: Qt's own
// scaling read outside the image when it shrank one below a pixel so.
TEST(CanvasImages, StretchDrawUnderAMappingThatTurnsItOver)
{
    const QImage picture = FourColours();
    const struct {
        double sx, sy;
        TColor topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {-1, 1, kGreen, kRed, kBlack, kBlue},
        {1, -1, kBlue, kBlack, kRed, kGreen},
        {-1, -1, kBlack, kBlue, kGreen, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy);
        ImageCanvas canvas(40, 40);
        canvas.SetGraphicsMode(GraphicsMode::Advanced);
        // The shift by 40 brings the mirrored square back to the same place: logical 10 to 30
        // becomes 40 - 30 = 10 up to 40 - 10 = 30. Only the order of the colours changes, so the
        // four blocks can be checked at the same positions.
        ASSERT_TRUE(canvas.SetWorldTransform(QTransform(c.sx, 0, 0, c.sy, c.sx < 0 ? 40 : 0, c.sy < 0 ? 40 : 0)));
        canvas.StretchDraw(QRect(10, 10, 20, 20), picture);
        EXPECT_EQ(InkBounds(canvas.Image()), QRect(10, 10, 20, 20));
        EXPECT_EQ(CountColour(canvas.Image(), Rgb(c.topLeft), QRect(10, 10, 10, 10)), 100);
        EXPECT_EQ(CountColour(canvas.Image(), Rgb(c.topRight), QRect(20, 10, 10, 10)), 100);
        EXPECT_EQ(CountColour(canvas.Image(), Rgb(c.bottomLeft), QRect(10, 20, 10, 10)), 100);
        EXPECT_EQ(CountColour(canvas.Image(), Rgb(c.bottomRight), QRect(20, 20, 10, 10)), 100);
    }
    // 8 x 6 pixels shrunk to under a pixel's height, turned over.
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ImageCanvas canvas(64, 48);
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    ASSERT_TRUE(canvas.SetWorldTransform(QTransform(-0.875, 0, 0, -0.833333, 60, 44)));
    // Mapped to the device, x runs from 60 - 0.875 * 60 = 7.5 to 60 - 0.875 * 40 = 25, and y from
    // about 41.5 to 42.33. The allowed rectangle below covers the pixels this area touches,
    // columns 7 to 25 and rows 41 and 42.
    canvas.StretchDraw(QRect(40, 2, 20, 1), red);
    const QRect ink = InkBounds(canvas.Image());
    // Under a pixel it may leave no row at all; what it leaves is in place.
    EXPECT_TRUE(ink.isEmpty() || QRect(7, 41, 19, 2).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

TEST(CanvasImages, PixelsAndDeviceCaps)
{
    ImageCanvas canvas(30, 20, kBlue, 120);
    EXPECT_EQ(canvas.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(canvas.Image().logicalDpiX(), 120);
    const DeviceCaps caps = canvas.Caps();
    EXPECT_EQ(caps.logPixelsX, 120);
    EXPECT_EQ(caps.logPixelsY, 120);
    EXPECT_EQ(caps.horzRes, 30);
    EXPECT_EQ(caps.vertRes, 20);
    EXPECT_FALSE(canvas.IsPrinter());

    EXPECT_EQ(canvas.GetPixel(3, 4), kBlue);
    canvas.SetPixel(3, 4, kRed);
    EXPECT_EQ(canvas.GetPixel(3, 4), kRed);
    EXPECT_EQ(canvas.Image().pixel(3, 4), qRgb(255, 0, 0));
    // Outside the image the answer is a value with all bits set, which differs from the colours
    // used here. Column 30 is the first one past a width of 30.
    EXPECT_EQ(canvas.GetPixel(30, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.GetPixel(-1, 0), 0xFFFFFFFFu);
    canvas.SetPixel(5, 5, kSysWindowText);  // system colours resolve
    EXPECT_EQ(canvas.GetPixel(5, 5), kBlack);

    // Other devices cannot be read back.
    QPicture picture;
    // The picture is declared first and so destroyed after the canvas, which paints on it. The two
    // numbers are the resolution, which the canvas still reports even though GetPixel has no image
    // to read.
    PainterCanvas onPicture(&picture, 300, 300);
    EXPECT_EQ(onPicture.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(onPicture.LogPixelsX(), 300);
}
