// Entities far larger than the device, at zooms no screen can show, and with
// coordinates that are not numbers: every conversion stays in the device
// range and every region is kept to the device.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "entity/circle.h"
#include "entity/ellipse.h"
#include "entity/graphic_block.h"
#include "entity/polygon.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "picture_fixtures.h"
#include "pixel_probes.h"
#include "platform/canvas.h"

using namespace picture_fixtures;

using pixelprobes::CountNot;

namespace {

constexpr int kW = 60;
constexpr int kH = 40;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One drawing millimetre is `zoom` device pixels, the drawing origin at
// (ox, oy) on the device, y up.
TDrawMode ZoomMode(platform::Canvas* canvas, int kind, double zoom, double ox = kW / 2.0, double oy = kH / 2.0)
{
    TDrawMode mode;
    mode.Init(canvas, kind, 1.0 / zoom, 1.0, ox, oy, 0, 0);
    mode.mmPerInch = canvas->LogPixelsX();
    return mode;
}

bool SamePixels(const QRegion& a, const QRegion& b)
{
    return (a ^ b).isEmpty();
}

}  // namespace

// A filled circle whose device radius is far beyond the device built an
// elliptic region of one rectangle per row of its whole height: seconds per
// paint, then a crash inside Qt. Its region is now kept to the device.
TEST(DeviceRangeDrawing, HugeFilledCircleRegionIsKeptToTheDevice)
{
    platform::ImageCanvas canvas(kW, kH);
    const QRegion device(0, 0, kW, kH);
    struct Case {
        const char* what;
        CCircle circle;
        double zoom;
        bool coversDevice;
    };
    const Case cases[] = {
        {"20 m radius at 1:1, device inside", CCircle(TPosition2D(0.0, 0.0), 20000.0), 96 / 25.4, true},
        {"1 m radius zoomed to 1e7", CCircle(TPosition2D(0.0, 0.0), 1000.0), 1e7, true},
        {"radius 1e12", CCircle(TPosition2D(0.0, 0.0), 1e12), 1.0, true},
        {"edge through the device", CCircle(TPosition2D(-1000.0, 0.0), 1000.0), 1e5, false},
        {"far away", CCircle(TPosition2D(1e9, 1e9), 1000.0), 1e3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TDrawMode mode = ZoomMode(&canvas, DrawNormal, c.zoom);
        const QRegion region = c.circle.CreateRegion(mode);
        EXPECT_TRUE(SamePixels(region & device, region));
        EXPECT_LE(region.rectCount(), kH);
        if (c.coversDevice) {
            EXPECT_TRUE(SamePixels(region, device));
        }
        // Filled, in every draw kind.
        CCircle filled = c.circle;
        filled.SetBrushStyle(0);
        filled.SetBrushColor(0x0000FF);
        for (int kind = DrawNormal; kind <= 6; ++kind) {
            canvas.FillRect(QRect(0, 0, kW, kH), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
            filled.Draw(ZoomMode(&canvas, kind, c.zoom));
            if (kind == DrawNormal && c.coversDevice) {
                EXPECT_EQ(CountNot(canvas.Image(), qRgb(255, 0, 0)), 0);
            }
            filled.DrawGrips(ZoomMode(&canvas, kind, c.zoom));
        }
    }
    // The edge of a half-covering circle: left of its rim inside, right out.
    const TDrawMode mode = ZoomMode(&canvas, DrawNormal, 1e5);
    const QRegion half = CCircle(TPosition2D(-1000.0, 0.0), 1000.0).CreateRegion(mode);
    EXPECT_TRUE(half.contains(QPoint(kW / 2 - 2, kH / 2)));
    EXPECT_FALSE(half.contains(QPoint(kW / 2 + 2, kH / 2)));
}

// A circle fills the pixels of the ellipse with the same device box.
TEST(DeviceRangeDrawing, CircleAndEqualEllipseFillTheSamePixels)
{
    platform::ImageCanvas canvas(kW, kH);
    for (double r : {3.0, 7.5, 15.2, 40.0}) {
        SCOPED_TRACE(r);
        const CCircle circle(TPosition2D(0.3, -0.2), r);
        const CEllipse ellipse(TPosition2D(0.3 - r, -0.2 + r), TPosition2D(0.3 + r, -0.2 - r));
        const TDrawMode mode = ZoomMode(&canvas, DrawNormal, 1.0);
        EXPECT_TRUE(SamePixels(circle.CreateRegion(mode), ellipse.CreateRegion(mode)));
    }
}

// Polygon regions came back silently empty beyond 10^5 device rows.
TEST(DeviceRangeDrawing, HugePolygonAndRectangleRegionsCoverTheDevice)
{
    platform::ImageCanvas canvas(kW, kH);
    const QRegion device(0, 0, kW, kH);
    const CPolygon triangle(std::vector<TPosition2D>{{-1e6, -1e6}, {1e6, -1e6}, {0.0, 1e6}});
    const CRectangle square(TPosition2D(-1e6, 1e6), TPosition2D(1e6, -1e6));
    for (double zoom : {1.0, 1e3, 1e7}) {
        SCOPED_TRACE(zoom);
        const TDrawMode mode = ZoomMode(&canvas, DrawNormal, zoom);
        EXPECT_TRUE(SamePixels(triangle.CreateRegion(mode), device));
        EXPECT_TRUE(SamePixels(square.CreateRegion(mode), device));
    }
    // A strip crossing the device from far outside: only its own pixels.
    const CPolygon strip(std::vector<TPosition2D>{{-1e6, -1.0}, {1e6, -1.0}, {1e6, 1.0}, {-1e6, 1.0}});
    const QRegion band = strip.CreateRegion(ZoomMode(&canvas, DrawNormal, 1.0));
    EXPECT_TRUE(SamePixels(band, QRegion(0, kH / 2 - 1, kW, 2)));

    CPolygon filled = triangle;
    filled.SetBrushStyle(0);
    filled.SetBrushColor(0x0000FF);
    filled.Draw(ZoomMode(&canvas, DrawNormal, 1e3));
    EXPECT_EQ(CountNot(canvas.Image(), qRgb(255, 0, 0)), 0);
}

// Grips of a selected entity: a plain int() of the device point was
// undefined for huge and not-a-number coordinates (in practice INT_MIN).
TEST(DeviceRangeDrawing, GripsAtAnyCoordinateStayInTheDeviceRange)
{
    platform::ImageCanvas canvas(kW, kH);
    const auto clear = [&] {
        canvas.FillRect(QRect(0, 0, kW, kH), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
    };
    const auto inkedOutside = [&](const QRect& box) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                n += !box.contains(x, y) && canvas.Image().pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    for (int kind : {DrawNormal, DrawXorHighlight}) {
        SCOPED_TRACE(kind);
        // Beyond the range on any side: kept to it, so off the device.
        clear();
        for (const TPosition2D& p : {TPosition2D(1e300, -1e300), TPosition2D(-1e300, 1e300), TPosition2D(1e12, 0.0),
                                     TPosition2D(0.0, -HUGE_VAL), TPosition2D(-1e10, 1e10)}) {
            p.DrawSquareGrip(ZoomMode(&canvas, kind, 1.0));
            p.DrawCircleGrip(ZoomMode(&canvas, kind, 1.0));
            p.DrawCrossMark(ZoomMode(&canvas, kind, 1.0));
        }
        EXPECT_EQ(CountNot(canvas.Image(), qRgb(255, 255, 255)), 0);
        // Not a number is 0 on its axis: the mark sits on the left edge.
        clear();
        TPosition2D(kNaN, 0.0).DrawSquareGrip(ZoomMode(&canvas, kind, 1.0));
        EXPECT_GT(CountNot(canvas.Image(), qRgb(255, 255, 255)), 0);
        EXPECT_EQ(inkedOutside(QRect(0, kH / 2 - 5, 6, 11)), 0);
        // A circle larger than the range at zoom 1e7: only its centre grip
        // is on the device.
        clear();
        CCircle(TPosition2D(0.0, 0.0), 1e12).DrawGrips(ZoomMode(&canvas, kind, 1e7));
        EXPECT_GT(CountNot(canvas.Image(), qRgb(255, 255, 255)), 0);
        EXPECT_EQ(inkedOutside(QRect(kW / 2 - 5, kH / 2 - 5, 11, 11)), 0);
    }
}

// A picture block zoomed far in: corners beyond the device range are kept
// to it, and the picture is stretched without overflow, upright or turned.
TEST(DeviceRangeDrawing, PictureBlockZoomedFarInDrawsDefined)
{
    for (const TBlockPicture& picture : {MetafilePicture(), RasterPicture(platform::PictureKind::Bmp)}) {
        for (double turn : {0.0, 0.5}) {
            SCOPED_TRACE(turn);
            CGraphic block(TPosition2D(-40, 20), TPosition2D(40, -20), picture);
            block.Rotate(TPosition2D(0.0, 0.0), turn);
            platform::ImageCanvas canvas(kW, kH);
            for (double zoom : {1e5, 1e7, 1e300}) {
                for (int kind = DrawNormal; kind <= 6; ++kind)
                    block.Draw(ZoomMode(&canvas, kind, zoom));
            }
            canvas.FillRect(QRect(0, 0, kW, kH), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
            block.Draw(ZoomMode(&canvas, DrawNormal, 1e3, kW / 2.0 + 5e3, kH / 2.0 + 5e3));
            // The device centre is the drawing point (-5, 5): the red quadrant.
            const QRgb c = canvas.Image().pixel(kW / 2, kH / 2);
            EXPECT_EQ(c, kRed) << ColourText(c);
        }
    }
}
