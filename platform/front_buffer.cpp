#include "platform/front_buffer.h"

#include <QPainter>

#include <algorithm>

namespace platform {

namespace {

int ClampSide(int side)
{
    return std::clamp(side, 0, FrontBuffer::kMaxSide);
}

}  // namespace

FrontBuffer::FrontBuffer(int width, int height, int dpi)
    : dpi_(dpi > 0 ? dpi : 96), canvas_(std::make_unique<ImageCanvas>(ClampSide(width), ClampSide(height), kWhite, dpi_))
{
}

FrontBuffer::~FrontBuffer() = default;

void FrontBuffer::Resize(int width, int height)
{
    width = ClampSide(width);
    height = ClampSide(height);
    if (Size() == QSize(width, height))
        return;
    canvas_ = std::make_unique<ImageCanvas>(width, height, kWhite, dpi_);
}

void FrontBuffer::CopyFrom(const QImage& backBuffer)
{
    Resize(backBuffer.width(), backBuffer.height());
    const QImage source =
        backBuffer.format() == QImage::Format_RGB32 ? backBuffer : backBuffer.convertToFormat(QImage::Format_RGB32);
    // Through the canvas's own painter, which keeps drawing into this very
    // buffer; a plain pixel copy, whatever state the tools left on it.
    QPainter* painter = canvas_->Painter();
    if (!painter || !painter->isActive())
        return;
    painter->save();
    painter->resetTransform();
    painter->setClipping(false);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(0, 0, source);
    painter->restore();
}

}  // namespace platform
