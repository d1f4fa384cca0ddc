// What the bitmaps and pattern brushes of one written metafile may cost.
//
// A block of a few hundred bytes may hold a bitmap that decodes to a
// hundred megabytes and covers a page, and a drawing may hold many copies
// of it; a metafile has no shared bitmaps, so every copy's bitmap record is
// written again. So each metafile written (an export to ".emf" or ".wmf",
// a conversion to WMF) has one budget for the pixel bytes of all its
// bitmap and pattern brush records: the larger of a floor and a fixed
// number of bytes per byte of what it is drawn from (the drawing's file,
// the metafile converted). A bitmap whose bytes do not fit what is left is
// written smaller, its aspect kept, down to one pixel, never dropped.
//
// A camera's JPEG holds a few pixels a byte, and even a photo of a plain
// wall some 25: at 96 bytes a byte, three bytes a pixel, every JPEG of a
// quarter bit a pixel or more is written whole wherever it is placed, while
// a file of a few kilobytes writes at most a few megabytes of bitmaps.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform {

class RecordedPatterns;

class WrittenBitmapBudget {
public:
    static constexpr qint64 kFloorBytes = qint64(8) << 20;
    static constexpr qint64 kBytesPerSourceByte = 96;

    // max(kFloorBytes, kBytesPerSourceByte x sourceBytes).
    static qint64 LimitForSourceBytes(qint64 sourceBytes);
    // The pixel bytes of a 24-bit DIB of that size (rows padded to 4 bytes).
    static qint64 DibBytes(QSize size);

    explicit WrittenBitmapBudget(qint64 limitBytes = kFloorBytes);

    qint64 Limit() const { return limit_; }
    qint64 Spent() const { return spent_; }
    qint64 Left() const { return std::max<qint64>(0, limit_ - spent_); }

    // The size a bitmap wanted at `want` is written at: want when its bytes
    // fit what is left, else the largest of its aspect that fits half of
    // what is left (at least one pixel a side). Its bytes are taken.
    QSize Fit(QSize want);

private:
    qint64 limit_;
    qint64 spent_ = 0;
};

// The pictures one recording has scaled, kept so that copies of one
// bitmap (blocks pasted many times) are scaled from the smallest version
// made so far, not from their whole source each time.
class ScaledBitmaps {
public:
    // The image at that size (itself when it has it). Only a size the
    // budget cut is scaled from a version made before: any other is scaled
    // from the image, so a drawing within its budget writes what it did.
    QImage Scaled(const QImage& image, QSize size, bool cut);

private:
    std::unordered_map<qint64, std::vector<QImage>> made_;  // by the source's key
};

// The pattern as it tiles from the device origin over the window (device
// pixels): where the window is narrower (or lower) than the pattern, a
// pattern of the window's side whose pixels, tiled from the origin, are
// the original's at every position of the window. A fill within the
// window draws the same pixels with it.
QImage PatternOverWindow(const QImage& pattern, const QRect& window);

// The device pixels a pattern fill of the device box reaches: the box grown
// by a pixel on every side, kept to the device range.
QRect PatternFillBox(const QRectF& device);
// The same for a logical box under the logical-to-device transform; the
// whole picture for a box mapped beyond any number.
QRect PatternFillBox(const QTransform& toDevice, const QRectF& logical, const QRect& picture);

// The pattern brushes of one recording, each written at most at the size
// of what it fills (a small one whole): a pattern's object is made for the first fill's
// device box (cut by PatternOverWindow) and made again for a larger window,
// at least twice as long a side, when a fill reaches beyond it, so a
// pattern has a few objects at most. Objects are kept in the recording's
// RecordedPatterns, which writes each distinct one once.
class CoveredPatterns {
public:
    // A pattern of no more pixels is written whole: it costs less than a
    // second object would.
    static constexpr qint64 kWholePatternPixels = 256 * 256;

    // The object for the texture filling `fill` (device pixels) within the
    // picture; `write` records an image (already fitted to the budget) and
    // answers its object. -1 when the recording keeps no more patterns.
    std::int64_t ObjectFor(const QImage& texture, const QRect& fill, const QRect& picture, RecordedPatterns& patterns,
                           WrittenBitmapBudget& budget, const std::function<std::int64_t(const QImage&)>& write);

private:
    struct Cover {
        QRect window;  // an axis as long as the pattern's side spans everything
        std::int64_t object = -1;
    };
    std::unordered_map<qint64, Cover> covers_;  // by the texture's key
};

}  // namespace platform
