/*
 * Draws grip marks on a small canvas and compares pixels before and after. In XOR mode a mark is
 * erased by drawing it a second time, so the calls must come in pairs; in normal mode the square
 * and circle are filled and stay. ApertureMode maps one millimetre to one pixel about device (20,
 * 20), so drawing coordinates read directly as pixel offsets.
 */
#include <gtest/gtest.h>

#include "geometry/draw_mode.h"
#include "pixel_probes.h"
#include "platform/canvas.h"

using pixelprobes::ApertureMode;

namespace {

TEST(GripMarks, XorMarksEraseThemselvesAndLeaveCanvasObjects)
{
    platform::ImageCanvas canvas(40, 40);
    const QImage before = canvas.Image().copy();
    const TDrawMode mode = ApertureMode(&canvas, DrawXorHighlight, 20, 20);
    const platform::Pen pen = canvas.GetPen();
    const TPosition2D p(0.0, 0.0);
    p.DrawSquareGrip(mode);
    EXPECT_NE(canvas.Image(), before);
    // Square of half-size 3.5 around (20, 20): edges truncated to 16 and 23.
    EXPECT_NE(canvas.Image().pixel(16, 16), before.pixel(16, 16));
    // The right and bottom edges are exclusive, so 22 is the last pixel touched and 23 stays; the
    // centre stays too, since the XOR square is an outline.
    EXPECT_NE(canvas.Image().pixel(22, 22), before.pixel(22, 22));
    EXPECT_EQ(canvas.Image().pixel(23, 23), before.pixel(23, 23));
    EXPECT_EQ(canvas.Image().pixel(20, 20), before.pixel(20, 20));
    p.DrawSquareGrip(mode);
    p.DrawCircleGrip(mode);
    p.DrawCircleGrip(mode);
    p.DrawCrossMark(mode);
    p.DrawCrossMark(mode);
    EXPECT_EQ(canvas.Image(), before);
    EXPECT_EQ(canvas.GetPen(), pen);
}

TEST(GripMarks, NormalKindDrawsFilledMarks)
{
    platform::ImageCanvas canvas(40, 40);
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 20, 20);
    TPosition2D(0.0, 0.0).DrawSquareGrip(mode);
    EXPECT_EQ(canvas.Image().pixel(20, 20), qRgb(0, 255, 0));
    TPosition2D(-12.0, 0.0).DrawCircleGrip(mode);
    EXPECT_EQ(canvas.Image().pixel(8, 20), qRgb(255, 255, 255));
    // The cross mark exists only as XOR feedback.
    const QImage before = canvas.Image().copy();
    TPosition2D(10.0, 10.0).DrawCrossMark(mode);
    EXPECT_EQ(canvas.Image(), before);
}

TEST(GripMarks, NoCanvasDrawsNothing)
{
    TDrawMode mode;
    mode.drawKind = DrawXorHighlight;
    TPosition2D().DrawSquareGrip(mode);
    mode.drawKind = DrawNormal;
    TPosition2D().DrawCircleGrip(mode);
    // Returning without a crash is the check; there is no image to compare.
    SUCCEED();
}

}  // namespace
