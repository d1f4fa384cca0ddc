#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "entity/chord.h"
#include "entity/circle.h"
#include "entity/ellipse.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/sector.h"
#include "entity/custom_brush.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"

namespace {

using platform::ImageCanvas;

constexpr platform::TColor kRed = 0x0000FF;  // 0x00BBGGRR
constexpr platform::TColor kGreen = 0x00FF00;
constexpr platform::TColor kBlue = 0xFF0000;
constexpr QRgb kRedRgb = 0xFFFF0000;
constexpr QRgb kGreenRgb = 0xFF00FF00;
constexpr QRgb kWhiteRgb = 0xFFFFFFFF;

constexpr int kCanvasWidth = 240;
constexpr int kCanvasHeight = 160;

// Drawing millimetres to device pixels at the canvas resolution, y up from
// the bottom row.
TDrawMode CanvasMode(platform::Canvas* canvas, int kind = DrawNormal, double zoom = 1.0)
{
    TDrawMode mode;
    mode.Init(canvas, kind, zoom, 1.0, 0.0, kCanvasHeight, 0.0, 0.0);
    return mode;
}

// The outline of a w x h mm box with its bottom left corner at o and a
// cross through its centre, each line drawn from the tile's top or left
// edge: the tile inks its left column, top row, middle column and middle
// row, and the right and bottom edges fall on the next tiles.
std::vector<std::unique_ptr<CEntity>> FramePattern(double w, double h, TPosition2D o = TPosition2D(0.0, 0.0))
{
    const auto line = [&](double x1, double y1, double x2, double y2) {
        return std::make_unique<CLine>(TPosition2D(o.x + x1, o.y + y1), TPosition2D(o.x + x2, o.y + y2));
    };
    std::vector<std::unique_ptr<CEntity>> lines;
    lines.push_back(line(0.0, h, 0.0, 0.0));
    lines.push_back(line(0.0, h, w, h));
    lines.push_back(line(w, h, w, 0.0));
    lines.push_back(line(0.0, 0.0, w, 0.0));
    lines.push_back(line(w / 2, h, w / 2, 0.0));
    lines.push_back(line(0.0, h / 2, w, h / 2));
    return lines;
}

std::unique_ptr<TKvCusBrush> FrameBrush(double w = 10.0, double h = 5.0)
{
    return std::make_unique<TKvCusBrush>(TOwnedEntitySpan(FramePattern(w, h)));
}

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// A device rectangle as a path.
platform::Path DeviceRect(double left, double top, double right, double bottom)
{
    platform::Path path;
    path.AddRectangle(QRectF(left, top, right - left, bottom - top));
    return path;
}

// An entity that only carries attributes, to fill paths with.
class Filler : public CEntity {
public:
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<Filler>(*this); }
    void Draw(TDrawMode) const override {}
};

// The whole canvas filled through the entity with the given brush.
QImage FillCanvas(const TKvCusBrush& brush, platform::TColor fill = kRed, int kind = DrawNormal, int dpi = 96)
{
    ImageCanvas canvas(kCanvasWidth, kCanvasHeight, platform::kWhite, dpi);
    Filler e;
    e.brushColor = fill;
    e.SetCustomBrush(&brush);
    e.FillPathWithCustomBrush(CanvasMode(&canvas, kind), DeviceRect(0, 0, kCanvasWidth, kCanvasHeight));
    return canvas.Image().copy();
}

// Restores the cache switch whatever a test does.
class TileCacheTest : public ::testing::Test {
protected:
    void SetUp() override { TKvCusBrush::SetTileCacheEnabled(true); }
    void TearDown() override { TKvCusBrush::SetTileCacheEnabled(true); }
};

TEST(CustomBrushRendering, TileIsThePatternExtentAtTheCanvasResolutionWhateverTheZoom)
{
    struct Case {
        const char* what;
        int dpi;
        bool printer;
        double zoom;
        QSize tile;
    };
    const Case cases[] = {
        // 37.8 x 18.9 pixels, truncated.
        {"screen", 96, false, 1.0, QSize(37, 18)},
        {"screen zoomed in", 96, false, 0.25, QSize(37, 18)},
        {"screen zoomed out", 96, false, 8.0, QSize(37, 18)},
        // 236.2 x 118.1 pixels.
        {"printer", 600, true, 1.0, QSize(236, 118)},
    };
    const auto brush = FrameBrush(10.0, 5.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageCanvas canvas(8, 8, platform::kWhite, c.dpi);
        canvas.SetPrinter(c.printer);
        const std::optional<platform::GdiBrush> texture =
            brush->CreateTextureBrush(CanvasMode(&canvas, DrawNormal, c.zoom));
        ASSERT_TRUE(texture.has_value());
        EXPECT_EQ(texture->kind, platform::GdiBrush::Kind::Texture);
        EXPECT_EQ(texture->wrap, platform::WrapMode::Tile);
        EXPECT_TRUE(texture->textureTransform.isIdentity());
        EXPECT_EQ(texture->texture.size(), c.tile);
        // Drawn at the resolution it fills.
        EXPECT_EQ(texture->texture.logicalDpiX(), c.dpi);
    }
    double w = 0.0;
    double h = 0.0;
    brush->TileExtent(w, h);
    EXPECT_DOUBLE_EQ(w, 10.0);
    EXPECT_DOUBLE_EQ(h, 5.0);
}

// Every pixel of a filled area shows the frame pattern at its period: the
// tile's left column, top row, middle column and middle row in the fill
// colour, every other pixel in the background, tiles counted from the device
// origin with no gap and no doubled line where they meet. A pattern fitted
// to anything but the tile itself moves the middle lines.
void ExpectFramePeriod(const QImage& image, QRect area, QSize tile, QRgb line, QRgb background)
{
    const int w = tile.width();
    const int h = tile.height();
    int wrong = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool onLine = x % w == 0 || y % h == 0 || x % w == w / 2 || y % h == h / 2;
            const QRgb expected = onLine ? line : background;
            if (image.pixel(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << image.pixel(x, y)
                              << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CustomBrushRendering, FilledAreaShowsThePatternAtItsPeriodWithTheBackgroundBetween)
{
    // Away from the origin, where millimetre arithmetic rounds the far
    // edges a hair short of the tile's.
    TKvCusBrush brush{TOwnedEntitySpan(FramePattern(10.0, 5.0, TPosition2D(31.4, 31.4)))};
    brush.background = kGreen;
    const QImage image = FillCanvas(brush, kRed);
    ExpectFramePeriod(image, QRect(0, 0, kCanvasWidth, kCanvasHeight), QSize(37, 18), kRedRgb, kGreenRgb);
}

TEST(CustomBrushRendering, PrinterCanvasTilesAtItsOwnResolution)
{
    const auto brush = FrameBrush(10.0, 5.0);
    const QImage image = FillCanvas(*brush, kRed, DrawNormal, 600);
    ExpectFramePeriod(image, QRect(0, 0, kCanvasWidth, kCanvasHeight), QSize(236, 118), kRedRgb, kWhiteRgb);
}

TEST(CustomBrushRendering, PolygonWithCustomBrushFillsItsInteriorWithThePattern)
{
    ImageCanvas canvas(kCanvasWidth, kCanvasHeight);
    // 5 .. 55 mm across, 5 .. 38 mm up: device x 18 .. 207, y 16 .. 141.
    CPolygon square({TPosition2D(5, 5), TPosition2D(55, 5), TPosition2D(55, 38), TPosition2D(5, 38)});
    square.brushStyle = kBrushStyleClear;
    square.brushColor = kRed;
    const auto brush = FrameBrush(10.0, 5.0);
    square.SetCustomBrush(brush.get());
    square.Draw(CanvasMode(&canvas));
    const QImage& image = canvas.Image();
    ExpectFramePeriod(image, QRect(QPoint(22, 20), QPoint(203, 137)), QSize(37, 18), kRedRgb, kWhiteRgb);
    // Nothing outside the outline.
    EXPECT_EQ(image.pixel(10, 10), kWhiteRgb);
    EXPECT_EQ(image.pixel(220, 150), kWhiteRgb);
}

// The outline kind (the selection pass, move and rotate previews) still
// shows the pattern: it comes before any other fill. The XOR kind stays an
// outline.
TEST(CustomBrushRendering, OutlineKindShowsThePatternOfEveryClosedShape)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CEntity>()> make;
    };
    // Every shape covers device x 40 .. 200, y 30 .. 130 or most of it.
    const Case cases[] = {
        {"polygon",
         [] {
             return std::make_unique<CPolygon>(std::vector<TPosition2D>{TPosition2D(11, 8), TPosition2D(53, 8),
                                                                        TPosition2D(53, 34), TPosition2D(11, 34)});
         }},
        {"rectangle", [] { return std::make_unique<CRectangle>(TPosition2D(11, 34), TPosition2D(53, 8)); }},
        {"rounded rectangle",
         [] { return std::make_unique<CRoudRect>(TPosition2D(11, 34), TPosition2D(53, 8), 10, 10); }},
        {"ellipse", [] { return std::make_unique<CEllipse>(TPosition2D(11, 34), TPosition2D(53, 8)); }},
        {"circle", [] { return std::make_unique<CCircle>(TPosition2D(32, 21), 14.0); }},
        {"chord",
         [] { return std::make_unique<CChord>(TPosition2D(18, 21), TPosition2D(46, 21), TPosition2D(32, 35)); }},
        {"sector",
         [] { return std::make_unique<CPie>(TPosition2D(18, 21), TPosition2D(46, 21), TPosition2D(32, 35)); }},
    };
    const auto brush = FrameBrush(6.0, 4.0);
    for (const Case& c : cases) {
        for (const int kind : {DrawNormal, DrawOutline, DrawXorHighlight}) {
            std::unique_ptr<CEntity> shape = c.make();
            shape->brushStyle = kBrushStyleClear;
            shape->brushColor = kRed;
            shape->penColor = kBlue;
            shape->SetCustomBrush(brush.get());
            ImageCanvas canvas(kCanvasWidth, kCanvasHeight);
            shape->Draw(CanvasMode(&canvas, kind));
            const int red = CountColour(canvas.Image(), kRedRgb);
            if (kind == DrawXorHighlight)
                EXPECT_EQ(red, 0) << c.what;
            else
                EXPECT_GT(red, 200) << c.what << " in kind " << kind;
        }
    }
}

TEST(CustomBrushRendering, AdjacentFillsLineUpLikeOneFill)
{
    const auto brush = FrameBrush(7.0, 4.0);
    ImageCanvas whole(kCanvasWidth, kCanvasHeight);
    ImageCanvas halves(kCanvasWidth, kCanvasHeight);
    Filler e;
    e.SetCustomBrush(brush.get());
    e.FillPathWithCustomBrush(CanvasMode(&whole), DeviceRect(0, 0, 200, 100));
    e.FillPathWithCustomBrush(CanvasMode(&halves), DeviceRect(0, 0, 91, 100));
    e.FillPathWithCustomBrush(CanvasMode(&halves), DeviceRect(91, 0, 200, 100));
    EXPECT_TRUE(whole.Image() == halves.Image());
}

TEST(CustomBrushRendering, PatternWithoutAreaOrCanvasFillsNothing)
{
    struct Case {
        const char* what;
        std::vector<std::unique_ptr<CEntity>> pattern;
    };
    std::vector<Case> cases;
    cases.push_back({"empty pattern", {}});
    cases.push_back({"no height", {}});
    cases.back().pattern.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 0)));
    cases.push_back({"under a pixel wide", {}});
    cases.back().pattern.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(0.1, 10.0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TKvCusBrush brush{TOwnedEntitySpan(c.pattern)};
        ImageCanvas canvas(40, 40);
        EXPECT_FALSE(brush.CreateTextureBrush(CanvasMode(&canvas)).has_value());
        Filler e;
        e.brushColor = kRed;
        e.SetCustomBrush(&brush);
        EXPECT_TRUE(e.FillPathWithCustomBrush(CanvasMode(&canvas), DeviceRect(0, 0, 40, 40)));
        QImage white(40, 40, QImage::Format_RGB32);
        white.fill(kWhiteRgb);
        EXPECT_TRUE(canvas.Image() == white);
    }

    // No canvas: no tile and no crash.
    const auto brush = FrameBrush();
    EXPECT_FALSE(brush->CreateTextureBrush(CanvasMode(nullptr)).has_value());
    brush->FillPath(CanvasMode(nullptr), DeviceRect(0, 0, 10, 10));
    // No custom brush: nothing to fill with.
    ImageCanvas canvas(4, 4);
    EXPECT_FALSE(Filler().FillPathWithCustomBrush(CanvasMode(&canvas), DeviceRect(0, 0, 4, 4)));
}

TEST(CustomBrushRendering, PatternPensTakeTheFillColourNestedGroupsToo)
{
    auto lines = FramePattern(10.0, 5.0);
    for (auto& line : lines)
        line->SetPenColor(kBlue);
    // The top edge inside a group of its own.
    std::vector<std::unique_ptr<CEntity>> pattern;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 1)
            pattern.push_back(std::make_unique<CZuhe>(TOwnedEntitySpan(&lines[1], 1)));
        else
            pattern.push_back(std::move(lines[i]));
    }
    const TKvCusBrush brush{TOwnedEntitySpan(pattern)};
    const QImage image = FillCanvas(brush, kRed);
    ExpectFramePeriod(image, QRect(0, 0, kCanvasWidth, kCanvasHeight), QSize(37, 18), kRedRgb, kWhiteRgb);
    // Drawing changed nothing in the brush's own pattern.
    EXPECT_EQ(brush.pattern[0]->penColor, kBlue);
    EXPECT_TRUE(brush.pattern[0]->IsEqual(*pattern[0]));
}

TEST_F(TileCacheTest, CachedAndUncachedFillsGiveTheSameImageInEveryKind)
{
    auto lines = FramePattern(9.0, 6.0);
    lines.push_back(std::make_unique<CCircle>(TPosition2D(4.5, 3.0), 2.0));
    lines.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(9.0, 6.0)));
    const TKvCusBrush brush{TOwnedEntitySpan(lines)};
    for (int kind : {DrawNormal, DrawDashed, DrawXorAqua}) {
        SCOPED_TRACE(kind);
        TKvCusBrush::SetTileCacheEnabled(false);
        const QImage reference = FillCanvas(brush, kRed, kind);
        TKvCusBrush::SetTileCacheEnabled(true);
        const QImage first = FillCanvas(brush, kRed, kind);
        const QImage second = FillCanvas(brush, kRed, kind);
        EXPECT_TRUE(first == reference);
        EXPECT_TRUE(second == reference);
    }
    // The kinds do draw differently, so a tile of one kind cannot stand in
    // for another.
    EXPECT_FALSE(FillCanvas(brush, kRed, DrawNormal) == FillCanvas(brush, kRed, DrawXorAqua));
}

TEST_F(TileCacheTest, RepaintsAndCopiesReuseTheTileUnlessTheCacheIsOff)
{
    const auto brush = FrameBrush(10.0, 5.0);
    TKvCusBrush::ClearTileCache();
    const std::uint64_t start = TKvCusBrush::TilesRendered();
    FillCanvas(*brush);
    FillCanvas(*brush);
    // Every entity clones its brush: an equal copy still finds the tile.
    FillCanvas(*brush->Clone());
    EXPECT_EQ(TKvCusBrush::TilesRendered() - start, 1u);
    // Another resolution is another tile.
    FillCanvas(*brush, kRed, DrawNormal, 300);
    EXPECT_EQ(TKvCusBrush::TilesRendered() - start, 2u);

    TKvCusBrush::SetTileCacheEnabled(false);
    EXPECT_FALSE(TKvCusBrush::TileCacheEnabled());
    FillCanvas(*brush);
    FillCanvas(*brush);
    EXPECT_EQ(TKvCusBrush::TilesRendered() - start, 4u);
}

TEST_F(TileCacheTest, ChangingThePatternOrAColourChangesTheNextFill)
{
    struct Case {
        const char* what;
        void (*change)(TKvCusBrush& brush, platform::TColor& fill);
    };
    const Case cases[] = {
        {"fill colour", [](TKvCusBrush&, platform::TColor& fill) { fill = kBlue; }},
        {"background", [](TKvCusBrush& b, platform::TColor&) { b.background = kGreen; }},
        // Same extent, so the same tile size: only the pixels can tell.
        {"pattern entity moved in place",
         [](TKvCusBrush& b, platform::TColor&) { static_cast<CLine&>(*b.pattern[1]).start.x = 4.0; }},
        {"pattern entity added",
         [](TKvCusBrush& b, platform::TColor&) {
             b.pattern.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 5)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto brush = FrameBrush(10.0, 5.0);
        platform::TColor fill = kRed;
        const QImage before = FillCanvas(*brush, fill);
        c.change(*brush, fill);
        const QImage after = FillCanvas(*brush, fill);
        EXPECT_FALSE(after == before);
        TKvCusBrush::SetTileCacheEnabled(false);
        EXPECT_TRUE(after == FillCanvas(*brush, fill));
        TKvCusBrush::SetTileCacheEnabled(true);
    }
}

TEST_F(TileCacheTest, ChangeToAPatternEntitysFillIsNotMissed)
{
    auto pattern = FramePattern(10.0, 5.0);
    auto circle = std::make_unique<CCircle>(TPosition2D(5.0, 2.5), 2.0);
    circle->brushStyle = 0;
    circle->brushColor = kGreen;
    pattern.push_back(std::move(circle));
    TKvCusBrush brush{TOwnedEntitySpan(pattern)};
    const QImage green = FillCanvas(brush);
    brush.pattern.back()->brushColor = kBlue;
    const QImage blue = FillCanvas(brush);
    EXPECT_FALSE(green == blue);
    // Inside the circle, off the pattern lines, in the first tile.
    EXPECT_EQ(green.pixel(15, 6), kGreenRgb);
    EXPECT_EQ(blue.pixel(15, 6), 0xFF0000FFu);
}

}  // namespace
