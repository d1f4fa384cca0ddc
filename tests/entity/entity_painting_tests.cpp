/*
 * Checks how an entity's pen and brush attributes become canvas state, GDI+ style pens and
 * brushes, and finally pixels. A minimal square supplies a path and leaves everything else to the
 * base class; the tests draw it into in-memory images under different draw kinds and then read
 * back pens, brushes or single pixels. Styled pens work as a pair: the begin call returns the
 * canvas's previous pen, which must be handed to the end call. The last tests cover the conversion
 * between drawing, document and device coordinates, and erasing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <set>

#include "entity/entity.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/device_range.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"
#include "probe_entities.h"

// Drawn about device (0, 100): X = x, Y = 100 - y.
using pixelprobes::PixelMode;

namespace {

using platform::GdiBrush;
using platform::GdiPen;
using platform::ImageCanvas;

constexpr platform::TColor kRed = 0x0000FF;    // TColor is 0x00BBGGRR
constexpr platform::TColor kGreen = 0x00FF00;
constexpr platform::TColor kBlue = 0xFF0000;
// QRgb runs the other way round, 0xAARRGGBB, so red is 0x0000FF as a TColor but 0xFFFF0000 when
// read from an image. Mixing the two sets swaps red and blue.
constexpr QRgb kRedRgb = 0xFFFF0000;
constexpr QRgb kGreenRgb = 0xFF00FF00;
constexpr QRgb kBlueRgb = 0xFF0000FF;
constexpr QRgb kWhiteRgb = 0xFFFFFFFF;
constexpr QRgb kGreyRgb = 0xFF808080;

// A square whose outline is an open run of its four corners; closing the
// figure adds the left side.
class PathSquare : public CEntity {
public:
    // With the device origin at (0, 100) the square covers device x 20 to 60 and y 20 to 60: its
    // top at 40 + 40 = 80 lands on 100 - 80 = 20, its bottom at 40 on 60. The pixel positions
    // probed below follow from these numbers.
    double left = 20, bottom = 40, size = 40;  // drawing units

    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<PathSquare>(*this); }
    void Draw(TDrawMode) const override {}
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override
    {
        // Runs top left, top right, bottom right, bottom left. Three sides result; the left one
        // exists only once the figure is closed.
        const std::array<TPosition2D, 4> corners = {
            TPosition2D(left, bottom + size), TPosition2D(left + size, bottom + size),
            TPosition2D(left + size, bottom), TPosition2D(left, bottom)};
        std::array<QPointF, 4> device;
        for (size_t i = 0; i < corners.size(); ++i) {
            const TPosition2D p = mode.DocToDevice(corners[i]);
            // Kept as floating point; nothing is rounded before the points enter the path.
            device[i] = QPointF(p.x, p.y);
        }
        path.AddLines(device);
    }
};

QRgb Pixel(const ImageCanvas& canvas, int x, int y)
{
    return canvas.Image().pixel(x, y);
}

// ---------------------------------------------------------------------------
// Pen width and the attribute mapping

struct WidthCase {
    int penWidth;
    double scaleX, scaleY;
    // The canvas pen takes whole pixels while the GDI+ pen keeps the fraction, hence two expected
    // widths.
    int gdiWidth;
    float gdiPlusWidth;
};

TEST(EntityPainting, PenWidthIsScaledByTheMeanPenScaleTruncatedForTheCanvasOnly)
{
    // Width 3 at scales 2 and 3 uses the mean 2.5 and gives 7.5, which the canvas cuts to 7. Width
    // 2 at 1.3 gives 2.6 and becomes 2, so it is truncated, not rounded. Width 4 at 0.1 gives 0.4
    // and reaches the canvas as 0.
    const WidthCase cases[] = {
        {3, 2.5, 2.5, 7, 7.5f}, {3, 2.0, 3.0, 7, 7.5f}, {1, 1.0, 1.0, 1, 1.0f},
        {2, 1.3, 1.3, 2, 2.6f}, {4, 0.1, 0.1, 0, 0.4f},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.penWidth << " x (" << c.scaleX << ", " << c.scaleY << ")");
        ImageCanvas canvas(4, 4);
        TDrawMode mode = PixelMode(&canvas, DrawNormal, 0, 100);
        mode.SetPenScale(c.scaleX, c.scaleY);
        PathSquare e;
        e.penWidth = c.penWidth;
        e.ApplyPenBrush(mode);
        EXPECT_EQ(canvas.GetPen().width, c.gdiWidth);
        GdiPen pen;
        e.MakeGdiPlusPenBrush(pen, mode);
        EXPECT_FLOAT_EQ(pen.width, c.gdiPlusWidth);
    }
}

TEST(EntityPainting, ApplyPenBrushPutsTheEntityAttributesOnTheCanvas)
{
    ImageCanvas canvas(4, 4);
    // Left over from earlier drawing: a geometric XOR pen and a texture brush.
    canvas.SetPen({kGreen, platform::PenStyle::Solid, 9, platform::PenMode::Xor, true});
    platform::Brush textured;
    // Only the presence of a texture matters; its pixels are never read. Left in place, it would
    // make the isNull check below fail.
    textured.texture = QImage(8, 8, QImage::Format_RGB32);
    canvas.SetBrush(textured);

    PathSquare e;
    e.penColor = kRed;
    e.penStyle = 3;
    e.penWidth = 2;
    e.brushStyle = 6;
    e.brushColor = kBlue;
    // Pen style 3 must arrive as DashDot and brush style 6 as Cross, so the stored numbers are
    // mapped onto the platform enums. The geometric flag of the old pen has to go as well.
    e.ApplyPenBrush(PixelMode(&canvas, DrawNormal, 0, 100));

    const platform::Pen& pen = canvas.GetPen();
    EXPECT_EQ(pen.color, kRed);
    EXPECT_EQ(pen.style, platform::PenStyle::DashDot);
    EXPECT_EQ(pen.width, 2);
    EXPECT_FALSE(pen.geometric);
    EXPECT_EQ(pen.mode, platform::PenMode::Xor);  // the draw kind sets the mode
    EXPECT_EQ(canvas.GetBrush().style, platform::BrushStyle::Cross);
    EXPECT_EQ(canvas.GetBrush().color, kBlue);
    EXPECT_TRUE(canvas.GetBrush().texture.isNull());

    // A clear fill leaves a white brush colour behind.
    e.brushStyle = kBrushStyleClear;
    e.ApplyPenBrush(PixelMode(&canvas, DrawNormal, 0, 100));
    EXPECT_EQ(canvas.GetBrush().style, platform::BrushStyle::Clear);
    EXPECT_EQ(canvas.GetBrush().color, platform::kWhite);

    // Without a canvas nothing happens (and nothing crashes).
    e.ApplyPenBrush(PixelMode(nullptr, DrawNormal, 0, 100));
}

struct BrushCase {
    const char* what;
    int kind;
    int brushStyle;
    bool customBrush;
    // Empty means that no brush at all is expected, so nothing would be filled.
    std::optional<GdiBrush::Kind> brush;
    // Checked only in rows that expect a hatch; elsewhere the 0 is a filler.
    int hatchStyle;
};

TEST(EntityPainting, GdiPlusBrushFollowsTheFillStyleAndTheDrawKind)
{
    // In the hatch rows the expected number is the brush style less two: 2 gives 0, 6 gives 4 and
    // 7 gives 5. The custom brush rows show that such a brush replaces the plain fill: without a
    // texture even solid style 0 yields nothing.
    const BrushCase cases[] = {
        {"solid", DrawNormal, 0, false, GdiBrush::Kind::Solid, 0},
        {"clear", DrawNormal, 1, false, std::nullopt, 0},
        {"horizontal hatch", DrawNormal, 2, false, GdiBrush::Kind::Hatch, 0},
        {"cross hatch", DrawNormal, 6, false, GdiBrush::Kind::Hatch, 4},
        {"diagonal cross hatch", DrawNormal, 7, false, GdiBrush::Kind::Hatch, 5},
        {"outline kind", DrawOutline, 0, false, std::nullopt, 0},
        {"highlight kind", DrawXorHighlight, 6, false, std::nullopt, 0},
        {"dashed preview keeps the fill", DrawDashed, 0, false, GdiBrush::Kind::Solid, 0},
        {"custom brush without a texture fills nothing over solid", DrawNormal, 0, true, std::nullopt, 0},
        {"custom brush without a texture fills nothing over clear", DrawNormal, 1, true, std::nullopt, 0},
        {"custom brush in the outline kind", DrawOutline, 0, true, std::nullopt, 0},
    };
    for (const BrushCase& c : cases) {
        SCOPED_TRACE(c.what);
        ImageCanvas canvas(4, 4);
        PathSquare e;
        e.brushStyle = c.brushStyle;
        e.brushColor = kGreen;
        if (c.customBrush) {
            const auto brush = probe::MakeBrush(1, 2, kBlue, platform::kWhite);
            e.SetCustomBrush(brush.get());
        }
        GdiPen pen;
        const std::optional<GdiBrush> brush = e.MakeGdiPlusPenBrush(pen, PixelMode(&canvas, c.kind, 0, 100));
        // An assertion rather than an expectation, because the code below dereferences the brush
        // whenever the row expects one.
        ASSERT_EQ(brush.has_value(), c.brush.has_value());
        if (!brush)
            continue;
        EXPECT_EQ(brush->kind, *c.brush);
        EXPECT_EQ(brush->color, kGreenRgb);
        if (brush->kind == GdiBrush::Kind::Hatch) {
            EXPECT_EQ(brush->hatchStyle, c.hatchStyle);
            // The spaces between the hatch lines are painted white rather than left open.
            EXPECT_EQ(brush->backColor, kWhiteRgb);
        }
    }
}

TEST(EntityPainting, GdiPlusPenTakesColourStyleAndRoundJoinAndTurnsBlueForHighlight)
{
    ImageCanvas canvas(4, 4);
    PathSquare e;
    e.penColor = kRed;
    e.penStyle = 3;
    e.penWidth = 6;
    GdiPen pen;
    e.MakeGdiPlusPenBrush(pen, PixelMode(&canvas, DrawNormal, 0, 100));
    EXPECT_EQ(pen.color, kRedRgb);
    EXPECT_EQ(pen.dashStyle, platform::DashStyle::DashDot);
    EXPECT_EQ(pen.lineJoin, platform::LineJoin::Round);
    EXPECT_FLOAT_EQ(pen.width, 6.0f);

    // System colours resolve to their RGB value first.
    e.penColor = platform::kSysWindowText;
    e.MakeGdiPlusPenBrush(pen, PixelMode(&canvas, DrawNormal, 0, 100));
    EXPECT_EQ(pen.color, platform::ToArgb(platform::ColorToRGB(platform::kSysWindowText)));
    // The top byte is alpha; a resolved system colour must still be fully opaque.
    EXPECT_EQ(pen.color >> 24, 0xFFu);

    // The entity still has width 6 and a system colour; the highlight ignores both and uses a blue
    // pen of width 1.
    GdiPen highlight;
    e.MakeGdiPlusPenBrush(highlight, PixelMode(&canvas, DrawXorHighlight, 0, 100));
    EXPECT_EQ(highlight.color, kBlueRgb);
    EXPECT_FLOAT_EQ(highlight.width, 1.0f);
}

TEST(EntityPainting, MakingTheBrushHandsTheFillColourToTheCustomBrush)
{
    ImageCanvas canvas(4, 4);
    PathSquare e;
    e.brushColor = kGreen;
    const auto brush = probe::MakeBrush(1, 2, kBlue, platform::kWhite);
    e.SetCustomBrush(brush.get());
    GdiPen pen;
    // Making the brush has a side effect on the entity: the custom brush was built with a blue
    // foreground and afterwards carries the entity's green fill colour.
    e.MakeGdiPlusPenBrush(pen, PixelMode(&canvas, DrawNormal, 0, 100));
    EXPECT_EQ(e.GetCustomBrush()->foreground, kGreen);
}

// ---------------------------------------------------------------------------
// Filling and outlining a path

class PathDrawing : public testing::Test {
protected:
    ImageCanvas canvas{100, 100};
    PathSquare square;

    void SetUp() override
    {
        // Outline and fill get different colours, so a single pixel tells which of them painted
        // it, and white means neither did.
        square.penColor = kBlue;
        square.brushColor = kRed;
    }
    // Draws on the fixture's canvas only. Tests that need a second, untouched image call
    // DrawPathGdiPlus themselves.
    void Draw(int kind = DrawNormal, bool close = true) { square.DrawPathGdiPlus(PixelMode(&canvas, kind, 0, 100), close); }
};

TEST_F(PathDrawing, FillComesFirstAndTheOutlineStaysOnTop)
{
    square.brushStyle = 0;
    Draw();
    EXPECT_EQ(Pixel(canvas, 40, 40), kRedRgb);
    // The fill covers the left and top edge pixels too; the outline wins.
    EXPECT_EQ(Pixel(canvas, 20, 40), kBlueRgb);
    // The sides lie on 20 and 60 and the pen is one pixel wide, so 19 and 61 below must still be
    // background.
    EXPECT_EQ(Pixel(canvas, 40, 20), kBlueRgb);
    EXPECT_EQ(Pixel(canvas, 60, 40), kBlueRgb);
    EXPECT_EQ(Pixel(canvas, 40, 60), kBlueRgb);
    EXPECT_EQ(Pixel(canvas, 19, 40), kWhiteRgb);
    EXPECT_EQ(Pixel(canvas, 61, 40), kWhiteRgb);
}

TEST_F(PathDrawing, ClearFillIsOnlyOutlinedAndHiddenOutlineDrawsNothing)
{
    square.brushStyle = kBrushStyleClear;
    Draw();
    EXPECT_EQ(Pixel(canvas, 40, 40), kWhiteRgb);
    EXPECT_EQ(Pixel(canvas, 20, 40), kBlueRgb);

    // A new image, because the fixture's canvas already shows the outline drawn above.
    ImageCanvas blank(100, 100);
    // QImage shares its data between plain copies; copy() makes a separate one, so the comparison
    // sees any pixel changed later.
    const QImage before = blank.Image().copy();
    square.HideOutline();
    square.DrawPathGdiPlus(PixelMode(&blank, DrawNormal, 0, 100), true);
    EXPECT_EQ(blank.Image(), before);
}

TEST_F(PathDrawing, HiddenOutlineStillFills)
{
    square.brushStyle = 0;
    square.HideOutline();
    Draw();
    EXPECT_EQ(Pixel(canvas, 40, 40), kRedRgb);
    EXPECT_EQ(Pixel(canvas, 20, 40), kRedRgb);
    // The fill takes in its left and top edges but not the right and bottom ones, so it covers 20
    // to 59. Column 60 was coloured in the earlier test only because the outline ran there.
    EXPECT_EQ(Pixel(canvas, 60, 40), kWhiteRgb);
}

TEST_F(PathDrawing, CrossHatchIsPaintedInTheFillColourOverOpaqueWhite)
{
    // On a grey ground, white pixels inside the square can only come from the hatch brush; on the
    // usual white ground they would prove nothing.
    canvas.Image().fill(kGreyRgb);
    square.brushStyle = 6;
    square.HideOutline();
    Draw();
    // Collects every colour in a 30 by 30 window well inside the square. Exactly two are allowed,
    // so blended edge pixels or any remaining grey would fail.
    std::set<QRgb> inside;
    for (int y = 25; y < 55; ++y)
        for (int x = 25; x < 55; ++x)
            inside.insert(Pixel(canvas, x, y));
    EXPECT_EQ(inside, (std::set<QRgb>{kRedRgb, kWhiteRgb}));
    EXPECT_EQ(Pixel(canvas, 10, 10), kGreyRgb);
}

TEST_F(PathDrawing, HighlightKindDrawsAThinBlueOutlineWithoutFill)
{
    square.brushStyle = 0;
    square.penColor = kGreen;
    square.penWidth = 5;
    Draw(DrawXorHighlight);
    EXPECT_EQ(Pixel(canvas, 20, 40), kBlueRgb);
    // A line of width 5 around column 20 would reach columns 18 and 22, as the outline kind shows
    // in the next test; the highlight must leave both white.
    EXPECT_EQ(Pixel(canvas, 22, 40), kWhiteRgb);
    EXPECT_EQ(Pixel(canvas, 18, 40), kWhiteRgb);
    EXPECT_EQ(Pixel(canvas, 40, 40), kWhiteRgb);
}

TEST_F(PathDrawing, OutlineKindKeepsTheEntityPenButDropsTheFill)
{
    square.brushStyle = 0;
    square.penColor = kGreen;
    square.penWidth = 5;
    Draw(DrawOutline);
    EXPECT_EQ(Pixel(canvas, 20, 40), kGreenRgb);
    // Two pixels off the middle of the line and still green, so the entity's full width of 5 is
    // used.
    EXPECT_EQ(Pixel(canvas, 22, 40), kGreenRgb);
    EXPECT_EQ(Pixel(canvas, 40, 40), kWhiteRgb);
}

TEST_F(PathDrawing, CloseAddsTheClosingSide)
{
    square.brushStyle = kBrushStyleClear;
    Draw(DrawNormal, false);
    EXPECT_EQ(Pixel(canvas, 20, 40), kWhiteRgb);  // the left side closes the run
    EXPECT_EQ(Pixel(canvas, 60, 40), kBlueRgb);

    // Needs its own canvas: the three sides of the open run are still on the first one.
    ImageCanvas closed(100, 100);
    square.DrawPathGdiPlus(PixelMode(&closed, DrawNormal, 0, 100), true);
    EXPECT_EQ(Pixel(closed, 20, 40), kBlueRgb);
}

TEST(EntityPainting, NothingIsDrawnWithoutACanvas)
{
    PathSquare e;
    e.brushStyle = 0;
    e.DrawPathGdiPlus(PixelMode(nullptr, DrawNormal, 0, 100), true);
    e.FillRegion(QRegion(0, 0, 10, 10), PixelMode(nullptr, DrawNormal, 0, 100));
    // With no canvas there is no previous pen to return, so a default one comes back, and the end
    // call must accept it with a null canvas.
    EXPECT_EQ(e.BeginStyledPen(nullptr, DrawNormal), platform::Pen());
    e.EndStyledPen(nullptr, DrawNormal, platform::Pen());
}

TEST(EntityPainting, FillRegionUsesTheGdiPlusBrushOrNothing)
{
    // Position and size, so the region covers 10 to 29 in both directions and pixel 30 is the
    // first one outside.
    const QRegion region(10, 10, 20, 20);
    PathSquare e;
    e.brushColor = kRed;

    e.brushStyle = 0;
    ImageCanvas solid(50, 50);
    e.FillRegion(region, PixelMode(&solid, DrawNormal, 0, 100));
    EXPECT_EQ(Pixel(solid, 10, 10), kRedRgb);
    EXPECT_EQ(Pixel(solid, 29, 29), kRedRgb);
    EXPECT_EQ(Pixel(solid, 30, 30), kWhiteRgb);

    ImageCanvas outline(50, 50);
    // The brush style is still solid here; the draw kind alone suppresses the fill.
    e.FillRegion(region, PixelMode(&outline, DrawOutline, 0, 100));
    EXPECT_EQ(Pixel(outline, 15, 15), kWhiteRgb);

    e.brushStyle = kBrushStyleClear;
    ImageCanvas clear(50, 50);
    e.FillRegion(region, PixelMode(&clear, DrawNormal, 0, 100));
    EXPECT_EQ(Pixel(clear, 15, 15), kWhiteRgb);
}

// ---------------------------------------------------------------------------
// Styled pens

struct StyledCase {
    int kind;
    int penStyle;
    // Whether the begin call is expected to swap in a geometric pen or leave the canvas pen as it
    // is.
    bool geometric;
};

TEST(EntityPainting, StyledPenIsGeometricOnlyForStyledOutlinesInTheNormalKind)
{
    // Both conditions are needed: the normal kind with style 0 stays plain, and so do styles 1 to
    // 3 in the other kinds.
    const StyledCase cases[] = {
        {DrawNormal, 1, true}, {DrawNormal, 4, true}, {DrawNormal, 5, true}, {DrawNormal, 0, false},
        {DrawDashed, 1, false}, {DrawXorHighlight, 2, false}, {DrawOutline, 3, false},
    };
    for (const StyledCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", style " << c.penStyle);
        ImageCanvas canvas(4, 4);
        // Colour, width and mode are set to recognisable values, since the styled pen must inherit
        // them from the canvas and not from the entity, whose own pen attributes are left at their
        // defaults apart from the style.
        const platform::Pen before{kGreen, platform::PenStyle::Dot, 6, platform::PenMode::Copy, false};
        canvas.SetPen(before);
        // Black at first, so the change to white is visible; it is expected in every row,
        // geometric or not.
        canvas.SetBkColor(platform::kBlack);
        PathSquare e;
        e.penStyle = c.penStyle;

        const platform::Pen saved = e.BeginStyledPen(&canvas, c.kind);
        EXPECT_EQ(saved, before);
        EXPECT_EQ(canvas.BkColor(), platform::kWhite);
        if (c.geometric) {
            platform::Pen expected = before;
            // The cast relies on the entity's pen style numbers matching the order of the platform
            // enum.
            expected.style = static_cast<platform::PenStyle>(c.penStyle);
            expected.geometric = true;
            expected.cap = platform::PenCap::Flat;  // the gaps between dashes stay open
            expected.join = platform::PenJoin::Round;
            EXPECT_EQ(canvas.GetPen(), expected);
        } else {
            EXPECT_EQ(canvas.GetPen(), before);
        }
        e.EndStyledPen(&canvas, c.kind, saved);
        EXPECT_EQ(canvas.GetPen(), before);
    }
}

// Red pixels in column x.
int InkedRows(const ImageCanvas& canvas, int x)
{
    // Counts exact matches only, so a blended pixel would not count as ink.
    int n = 0;
    for (int y = 0; y < canvas.Image().height(); ++y)
        n += Pixel(canvas, x, y) == kRedRgb;
    return n;
}

struct DashedLine {
    // The largest number of red pixels found in one sampled column, which is the thickness of a
    // horizontal line.
    int maxThickness = 0;
    // Sampled columns without any red, which lie between dashes.
    int gaps = 0;
};

DashedLine DrawDashedWideLine(int kind)
{
    ImageCanvas canvas(100, 40);
    TDrawMode mode = PixelMode(&canvas, kind, 0, 100);
    // The image is only 40 pixels high, so the origin moves from 100 to 40 and drawing y 20 falls
    // on device row 20, the middle.
    mode.deviceOriginY = 40.0;
    PathSquare e;
    e.penColor = kRed;
    e.penStyle = 1;
    e.penWidth = 4;
    const QPoint a = e.ToDevicePoint(mode, TPosition2D(10.0, 20.0));
    const QPoint b = e.ToDevicePoint(mode, TPosition2D(90.0, 20.0));
    // The order counts: the entity's attributes go onto the canvas first, then the draw kind
    // adjusts that pen, and the styled pen is derived from the result. Applying the attributes
    // later would overwrite the styled pen.
    e.ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    const platform::Pen saved = e.BeginStyledPen(&canvas, mode.drawKind);
    canvas.MoveTo(a.x(), a.y());
    canvas.LineTo(b.x(), b.y());
    e.EndStyledPen(&canvas, mode.drawKind, saved);

    DashedLine result;
    // Leaves out the two columns at each end of the line, which runs from 10 to 90, so the line's
    // ends do not affect the counts.
    for (int x = 12; x < 88; ++x) {
        const int rows = InkedRows(canvas, x);
        result.maxThickness = std::max(result.maxThickness, rows);
        result.gaps += rows == 0;
    }
    return result;
}

TEST(EntityPainting, DashedWideLineKeepsItsWidthInTheNormalKindAndThinsInThePreview)
{
    const DashedLine normal = DrawDashedWideLine(DrawNormal);
    // The dashes keep the entity's pen width of 4, while the preview below falls to a single pixel
    // yet is still dashed.
    EXPECT_EQ(normal.maxThickness, 4);
    EXPECT_GT(normal.gaps, 0);

    const DashedLine preview = DrawDashedWideLine(DrawDashed);
    EXPECT_EQ(preview.maxThickness, 1);
    EXPECT_GT(preview.gaps, 0);
}

TEST(EntityPainting, EndStyledPenHandsTheCanvasBackItsPen)
{
    ImageCanvas canvas(100, 40);
    const platform::Pen before{kGreen, platform::PenStyle::Solid, 3, platform::PenMode::Copy, false};
    canvas.SetPen(before);
    PathSquare dotted;
    dotted.penStyle = 2;
    const platform::Pen saved = dotted.BeginStyledPen(&canvas, DrawNormal);
    dotted.EndStyledPen(&canvas, DrawNormal, saved);
    ASSERT_EQ(canvas.GetPen(), before);

    // Later drawing comes out in the caller's pen, not a thin black one.
    canvas.MoveTo(10, 20);
    canvas.LineTo(90, 20);
    int rows = 0;
    for (int y = 0; y < 40; ++y)
        rows += Pixel(canvas, 50, y) == kGreenRgb;
    // The restored pen is solid and 3 wide, so a column through the horizontal line holds exactly
    // three green pixels.
    EXPECT_EQ(rows, 3);
}

// ---------------------------------------------------------------------------
// Device points

struct PointCase {
    TPosition2D drawing;
    QPoint device;
};

// Negative values tell truncation from rounding down: -3.7 becomes -3, where a floor would give
// -4. Both halves around zero fall on 0. Coordinates as large as 1e300 are held at the device
// limit instead of overflowing the integer, and both conversion functions must agree on every row.
TEST(EntityPainting, DevicePointsAreTruncatedTowardZero)
{
    // PixelMode with origin (0, 0) maps (x, y) to (x, -y).
    const PointCase cases[] = {
        {{-3.7, -12.9}, {-3, 12}}, {{3.7, 12.9}, {3, -12}}, {{0.99, -0.99}, {0, 0}}, {{-0.5, 0.5}, {0, 0}},
        {{5.0, -7.0}, {5, 7}},     {{1e300, -1e300}, {platform::kDeviceLimit, platform::kDeviceLimit}},
    };
    ImageCanvas canvas(4, 4);
    TDrawMode mode = PixelMode(&canvas, DrawNormal, 0, 100);
    // Replaces the origin of 100 passed in above, so the expected values show nothing but the sign
    // change of y.
    mode.deviceOriginY = 0.0;
    PathSquare e;
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawing.x << ", " << c.drawing.y);
        EXPECT_EQ(e.ToDevicePoint(mode, c.drawing), c.device);
        EXPECT_EQ(e.ToDevicePointCopy(mode, c.drawing), c.device);
    }

    // Millimetres at 96 dpi with an origin.
    TDrawMode mm;
    mm.canvas = &canvas;
    mm.SetDeviceOrigin(400, 300);
    // 25.4 mm is one inch, or 96 pixels: x is 400 + 96 = 496 and y is 300 - 96 = 204, since y
    // grows downwards on the device.
    EXPECT_EQ(e.ToDevicePoint(mm, TPosition2D(25.4, 25.4)), QPoint(496, 204));
}

TEST(EntityPainting, DocumentPixelsAndDevicePointsConvertBothWays)
{
    ImageCanvas canvas(4, 4);
    TDrawMode mode;
    mode.canvas = &canvas;
    // A scale other than 1 and offsets that differ in x and y expose a swapped axis or a
    // multiplication used where a division belongs.
    mode.scale = 2.0;
    mode.SetDeviceOrigin(100, 50);
    mode.docOffsetX = 10;
    mode.docOffsetY = 20;
    PathSquare e;
    const TPosition2D device = e.DocPixelsToDevicePoint(mode, TPosition2D(30.0, 40.0));
    EXPECT_DOUBLE_EQ(device.x, 110.0);  // (30 - 10) / 2 + 100
    EXPECT_DOUBLE_EQ(device.y, 40.0);   // 50 - (40 - 20) / 2
    // The way back undoes the steps in reverse: (110 - 100) * 2 + 10 = 30 and (50 - 40) * 2 + 20 =
    // 40.
    const TPosition2D back = e.DeviceToDocPixelsPoint(mode, device);
    EXPECT_DOUBLE_EQ(back.x, 30.0);
    EXPECT_DOUBLE_EQ(back.y, 40.0);
}

}  // namespace

namespace {

TEST(EntityPainting, EraseKindWipesFilledAndHatchedShapesWhite)
{
    // Solid, clear and cross-hatched fills, since erasing has to remove the outline whatever the
    // interior looks like.
    for (const int brushStyle : {0, 1, 6}) {
        ImageCanvas canvas(100, 100);
        PathSquare square;
        square.penColor = 0x0000FF;
        square.penWidth = 3;
        square.brushStyle = brushStyle;
        square.brushColor = 0x00FF00;
        square.DrawPathGdiPlus(PixelMode(&canvas, DrawNormal, 0, 100), true);
        // Column 40, row 60 lies on the bottom side. Without this check, a first drawing that left
        // no mark would let the erase test pass.
        ASSERT_NE(canvas.Image().pixel(40, 60), kWhiteRgb) << "outline drawn";
        square.DrawPathGdiPlus(PixelMode(&canvas, DrawErase, 0, 100), true);
        // Scans the whole image, not just the square, so leftovers from the 3 pixel outline
        // outside the path would be found too.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(Pixel(canvas, x, y), kWhiteRgb) << brushStyle << " at " << x << "," << y;
    }
}

}  // namespace
