/*
 * Checks how a draw mode turns drawing millimetres into device pixels and back, and how it sets
 * the canvas pen, brush and font for a draw kind. The tests set up a TDrawMode on an in-memory
 * canvas, call a conversion or ApplyDrawModePen, and compare with figures worked out for 96 dpi.
 * The mode holds a pointer to the canvas, so the canvas is declared first and outlives it.
 */
#include <gtest/gtest.h>

#include "geometry/draw_mode.h"
#include "platform/canvas.h"

namespace {

TDrawMode ModeOn(platform::Canvas* canvas, double scale, double ox = 0, double oy = 0)
{
    TDrawMode mode;
    mode.Init(canvas, 0, scale, 1.0, 400, 300, ox, oy);
    return mode;
}

TEST(DrawMode, ConversionsAndInverse)
{
    platform::ImageCanvas canvas(800, 600);
    struct Case {
        double scale, offX, offY, x, y, devX, devY;
    };
    // 25.4 mm is 96 pixels divided by the scale, added to origin x 400 and taken from origin y
    // 300: scale 2 gives (448, 252). The offset is subtracted in x and added in y, so (96, -96)
    // turns (496, 204) into (400, 108).
    const Case cases[] = {
        {1.0, 0, 0, 25.4, 25.4, 496, 204},
        {2.0, 0, 0, 25.4, 25.4, 448, 252},
        {1.0, 96, -96, 25.4, 25.4, 400, 108},
    };
    for (const Case& c : cases) {
        const TDrawMode mode = ModeOn(&canvas, c.scale, c.offX, c.offY);
        double x = c.x, y = c.y;
        mode.DocToDevice(x, y);
        EXPECT_NEAR(x, c.devX, 1e-9);
        EXPECT_NEAR(y, c.devY, 1e-9);
        mode.DeviceToDoc(x, y);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        double px = c.devX, py = c.devY;
        mode.DeviceToDocPixels(px, py);
        mode.DocPixelsToDevice(px, py);
        EXPECT_NEAR(px, c.devX, 1e-9);
        EXPECT_NEAR(py, c.devY, 1e-9);
    }
    const TDrawMode mode = ModeOn(&canvas, 1.0);
    EXPECT_DOUBLE_EQ(mode.MmToPixels(25.4), 96.0);
    EXPECT_DOUBLE_EQ(mode.PixelsToMm(96.0), 25.4);
    EXPECT_DOUBLE_EQ(mode.ApertureToDrawing(PickAperture), 3.5 * 25.4 / 96.0);
}

TEST(DrawMode, SetTopLeftBringsThePointToTheCanvasOriginWithAnyOffset)
{
    platform::ImageCanvas canvas(100, 100);
    for (double offset : {0.0, 37.0, -120.5}) {
        for (double scale : {1.0, 2.5}) {
            // SetTopLeft has to allow for the offset and scale already in the mode. The nonzero
            // offsets differ between x and y, so mixing up the axes would show.
            TDrawMode mode = ModeOn(&canvas, scale, offset, -offset / 2);
            mode.SetTopLeft(10.0, 50.0);
            double x = 10.0, y = 50.0;
            mode.DocToDevice(x, y);
            EXPECT_NEAR(x, 0.0, 1e-9) << offset << " " << scale;
            EXPECT_NEAR(y, 0.0, 1e-9) << offset << " " << scale;
        }
    }
}

TEST(DrawMode, CopiesAreIndependentAndResetRestoresDefaults)
{
    platform::ImageCanvas canvas(10, 10);
    TDrawMode a = ModeOn(&canvas, 3.0);
    a.SetUnitText("km");
    // A copy has its own text and draw kind but shares the canvas pointer, so both modes draw on
    // one canvas.
    TDrawMode b = a;
    b.drawKind = 3;
    b.SetUnitText("cm");
    EXPECT_EQ(a.drawKind, 0);
    EXPECT_EQ(a.unitText, "km");
    EXPECT_EQ(b.canvas, a.canvas);
    b.Reset();
    EXPECT_EQ(b.unitText, "m");
    EXPECT_EQ(b.canvas, nullptr);
    EXPECT_EQ(b.scale, 1.0);
    EXPECT_EQ(b.mmPerInch, 25.4);
}

TEST(DrawMode, WithoutCanvasConvertsAtScreenResolutionSilently)
{
    // Without Init the mode has no canvas, and 25.4 mm must still come out as 96 pixels.
    TDrawMode mode;
    double x = 25.4, y = 0.0;
    mode.DocToDevice(x, y);
    EXPECT_DOUBLE_EQ(x, 96.0);
    TPosition2D tl, br;
    mode.GetClipRect(tl, br);
    EXPECT_EQ(tl, TPosition2D());
    ApplyDrawModePen(mode);  // nothing to do, nothing shown
}

TEST(DrawMode, ClipRectInDeviceAndDrawingUnits)
{
    platform::ImageCanvas canvas(200, 100);
    canvas.SetClipRect(QRect(10, 20, 50, 30));
    TDrawMode mode;
    mode.Init(&canvas, 0, 1.0, 1.0, 0, 0, 0, 0);
    TPosition2D tl, br;
    mode.GetClipRect(tl, br);
    EXPECT_EQ(tl, TPosition2D(10.0, 20.0));
    // The far corner is position plus size, 10 + 50 and 20 + 30, one past the last pixel;
    // QRect::right() and bottom() would give 59 and 49.
    EXPECT_EQ(br, TPosition2D(60.0, 50.0));
    mode.GetClipRectDoc(tl, br);
    EXPECT_NEAR(tl.x, 10 * 25.4 / 96, 1e-9);
    EXPECT_NEAR(tl.y, -20 * 25.4 / 96, 1e-9);
}

struct PenCase {
    int kind;
    platform::BrushStyle brushBefore;
    platform::PenMode mode;
    platform::PenStyle style;
    int width;
    platform::TColor colour;
    platform::BrushStyle brushStyle;
    platform::TColor brushColour;
    platform::TColor fontColour;
};

TEST(DrawMode, ApplyDrawModePenTable)
{
    using platform::BrushStyle;
    using platform::PenMode;
    using platform::PenStyle;
    // Kind 4 has two rows because its result depends on the brush: a solid brush turns white, a
    // clear one keeps its style and its green. Kinds 7 and -1 lie outside 0 to 5 and expect a
    // solid black pen one pixel wide, with brush and font left alone.
    const PenCase cases[] = {
        {0, BrushStyle::Solid, PenMode::Copy, PenStyle::Dot, 4, 0x123456, BrushStyle::Solid, 0x00FF00, 0x0000FF},
        {1, BrushStyle::Solid, PenMode::Copy, PenStyle::Dot, 4, 0x123456, BrushStyle::Clear, 0x00FF00, 0x0000FF},
        {2, BrushStyle::Solid, PenMode::Copy, PenStyle::Dash, 1, 0x123456, BrushStyle::Solid, 0x00FF00, 0x0000FF},
        {3, BrushStyle::Solid, PenMode::Xor, PenStyle::Solid, 1, 0xF0CAA6, BrushStyle::Clear, 0x00FF00, 0x0000FF},
        {4, BrushStyle::Solid, PenMode::Copy, PenStyle::Dot, 4, 0xFFFFFF, BrushStyle::Solid, 0xFFFFFF, 0xFFFFFF},
        {4, BrushStyle::Clear, PenMode::Copy, PenStyle::Dot, 4, 0xFFFFFF, BrushStyle::Clear, 0x00FF00, 0xFFFFFF},
        {5, BrushStyle::Solid, PenMode::Xor, PenStyle::Solid, 1, 0xFFFF00, BrushStyle::Clear, 0x00FF00, 0x0000FF},
        {7, BrushStyle::Solid, PenMode::Copy, PenStyle::Solid, 1, 0x000000, BrushStyle::Solid, 0x00FF00, 0x0000FF},
        {-1, BrushStyle::Solid, PenMode::Copy, PenStyle::Solid, 1, 0x000000, BrushStyle::Solid, 0x00FF00, 0x0000FF},
    };
    for (const PenCase& c : cases) {
        platform::ImageCanvas canvas(4, 4);
        // No row expects NotXor, so a kind that fails to set the pen mode is caught; dots, width 4
        // and 0x123456 show which pen properties a kind leaves as they were.
        canvas.SetPen({0x123456, PenStyle::Dot, 4, PenMode::NotXor, false});
        canvas.SetBrushStyle(c.brushBefore);
        canvas.SetBrushColor(0x00FF00);
        canvas.SetFontColor(0x0000FF);
        TDrawMode mode;
        mode.Init(&canvas, c.kind, 1, 1, 0, 0, 0, 0);
        ApplyDrawModePen(mode);
        EXPECT_EQ(canvas.GetPen().mode, c.mode) << c.kind;
        EXPECT_EQ(canvas.GetPen().style, c.style) << c.kind;
        EXPECT_EQ(canvas.GetPen().width, c.width) << c.kind;
        EXPECT_EQ(canvas.GetPen().color, c.colour) << c.kind;
        EXPECT_EQ(canvas.GetBrush().style, c.brushStyle) << c.kind;
        EXPECT_EQ(canvas.GetBrush().color, c.brushColour) << c.kind;
        EXPECT_EQ(canvas.GetFont().color, c.fontColour) << c.kind;
    }
}

TEST(DrawMode, IsNearInPixelsUsesASquareDeviceAperture)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = ModeOn(&canvas, 1.0);
    const double px = 25.4 / 96;  // one device pixel in millimetres
    const TPosition2D p(0.0, 0.0);
    // The point is about 4.8 pixels away in a straight line but 3.4 along each axis, so a square
    // aperture of 3.5 takes it and a round one would not. An offset of the full 3.5 is already
    // outside.
    EXPECT_TRUE(TPosition2D::IsNearInPixels(p, mode, TPosition2D(3.4 * px, 3.4 * px), 3.5));
    EXPECT_FALSE(TPosition2D::IsNearInPixels(p, mode, TPosition2D(3.5 * px, 0.0), 3.5));
}

}  // namespace
