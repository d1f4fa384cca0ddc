// Text measurement for canvases that record instead of drawing: a 1 x 1
// image canvas at the recorder's resolution that takes the recorder's font
// and mapping before each question, so that recorded text measures exactly
// as the same text drawn on an image.
#pragma once

#include <QSize>
#include <QString>

#include <vector>

#include "platform/canvas.h"

namespace platform {

class MeasuringCanvas {
public:
    explicit MeasuringCanvas(int dpi = 96);

    QSize TextExtent(const Canvas& from, const QString& text);
    TextMetrics GetTextMetrics(const Canvas& from);
    // Logical advance of each UTF-16 unit of the text, rounded so that their
    // running sums stay on the measured prefixes; the second half of a
    // surrogate pair advances by 0.
    std::vector<int> Advances(const Canvas& from, const QString& text);

private:
    void Mirror(const Canvas& from);

    ImageCanvas canvas_;
};

}  // namespace platform
