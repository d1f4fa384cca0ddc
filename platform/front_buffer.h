// The surface a document window shows. Qt paints widgets only inside paint
// events, so tools draw their XOR feedback here between paints, and the
// widget's paint event only copies this image to the screen. A repaint in
// the model's sense (back buffer onto front buffer) is an explicit call.
#pragma once

#include <QImage>

#include <memory>

#include "platform/canvas.h"

namespace platform {

class FrontBuffer {
public:
    // Sides beyond this are refused: the window's back buffer is never larger.
    static constexpr int kMaxSide = 16384;

    explicit FrontBuffer(int width = 0, int height = 0, int dpi = 96);
    ~FrontBuffer();
    FrontBuffer(const FrontBuffer&) = delete;
    FrontBuffer& operator=(const FrontBuffer&) = delete;

    // The canvas tools draw on. It is replaced when the size changes, so
    // take it again after CopyFrom or Resize.
    Canvas& GetCanvas() { return *canvas_; }
    const QImage& Image() const { return canvas_->Image(); }
    QSize Size() const { return canvas_->Image().size(); }
    int Dpi() const { return dpi_; }

    // New size, filled white; sides are clamped to 0..kMaxSide.
    void Resize(int width, int height);
    // Pixels of the back buffer, byte for byte; takes its size first.
    void CopyFrom(const QImage& backBuffer);

private:
    int dpi_;
    std::unique_ptr<ImageCanvas> canvas_;
};

}  // namespace platform
