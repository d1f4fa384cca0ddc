#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "platform/front_buffer.h"

using namespace platform;

namespace {

TEST(FrontBuffer, CopyTakesTheBackBufferByteForByteAndKeepsTheCanvasDrawing)
{
    ImageCanvas back(64, 48);
    back.SetPen(Pen{0x123456, PenStyle::Solid, 3});
    back.MoveTo(2, 3);
    back.LineTo(60, 40);
    FrontBuffer front(10, 10);
    // Tools may leave any state on the canvas: XOR pen, a clip.
    front.GetCanvas().SetPenMode(PenMode::Xor);
    front.GetCanvas().SetClipRect(QRect(0, 0, 2, 2));
    front.CopyFrom(back.Image());
    ASSERT_EQ(front.Size(), QSize(64, 48));
    EXPECT_EQ(front.Image(), back.Image());
    // The canvas draws into the copied pixels, and an XOR figure drawn twice
    // gives them back.
    Canvas& canvas = front.GetCanvas();
    canvas.SetPen(Pen{0xFFFF00, PenStyle::Solid, 1, PenMode::Xor});
    canvas.MoveTo(0, 20);
    canvas.LineTo(63, 20);
    EXPECT_NE(front.Image(), back.Image());
    canvas.MoveTo(0, 20);
    canvas.LineTo(63, 20);
    EXPECT_EQ(front.Image(), back.Image());
    // A second copy overwrites whatever was drawn.
    canvas.MoveTo(0, 30);
    canvas.LineTo(63, 30);
    front.CopyFrom(back.Image());
    EXPECT_EQ(front.Image(), back.Image());
}

TEST(FrontBuffer, SidesAreBounded)
{
    FrontBuffer front(1, FrontBuffer::kMaxSide + 100);
    EXPECT_EQ(front.Size(), QSize(1, FrontBuffer::kMaxSide));
    front.Resize(-5, 10);
    EXPECT_TRUE(front.Image().isNull());
    front.Resize(30, 20);
    EXPECT_EQ(front.Size(), QSize(30, 20));
    EXPECT_EQ(front.Image().pixel(5, 5), 0xFFFFFFFFu);
}

}  // namespace
