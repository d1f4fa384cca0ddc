/*
 * Measures text for another canvas by copying that canvas's state onto a private one and asking
 * there, so each public call runs Mirror before it measures.
 */
#include "platform/measuring_canvas.h"

namespace platform {

MeasuringCanvas::MeasuringCanvas(int dpi) : canvas_(1, 1, kWhite, dpi) {}

void MeasuringCanvas::Mirror(const Canvas& from)
{
    canvas_.SetFont(from.GetFont());
    canvas_.SetMapMode(from.GetMapMode());
    canvas_.SetWindowOrg(from.WindowOrg());
    canvas_.SetViewportOrg(from.ViewportOrg());
    canvas_.SetGraphicsMode(from.GetGraphicsMode());
    // The mode is set first, so canvas_ is already Advanced when it receives the transform.
    if (from.GetGraphicsMode() == GraphicsMode::Advanced)
        canvas_.SetWorldTransform(from.WorldTransform());
}

QSize MeasuringCanvas::TextExtent(const Canvas& from, const QString& text)
{
    Mirror(from);
    return canvas_.TextExtent(text);
}

TextMetrics MeasuringCanvas::GetTextMetrics(const Canvas& from)
{
    Mirror(from);
    return canvas_.GetTextMetrics();
}

std::vector<int> MeasuringCanvas::Advances(const Canvas& from, const QString& text)
{
    Mirror(from);
    // The zeros stay in place for low surrogates, as the loop writes only a pair's first unit.
    std::vector<int> advances(std::size_t(text.size()), 0);
    // Prefixes keep the rounding of the whole run; very long runs are
    // measured a character at a time.
    const bool byPrefix = text.size() <= 512;
    int previous = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        if (byPrefix) {
            // Prefix widths 7, 13 and 20 give advances 7, 6 and 7, which sum to 20 again. Each
            // step measures from the start, so the cost grows with the square of the length.
            const int width = canvas_.TextExtent(text.left(i + n)).width();
            advances[std::size_t(i)] = width - previous;
            previous = width;
        } else {
            advances[std::size_t(i)] = canvas_.TextExtent(text.mid(i, n)).width();
        }
        i += n;
    }
    return advances;
}

}  // namespace platform
