/*
 * Limits what bitmaps cost in a written metafile and cuts pattern textures down to the area they
 * fill. CoveredPatterns::ObjectFor turns a fill box into a window, PatternOverWindow makes the
 * smaller tile for it, and RecordedPatterns is asked for that tile's object. The budget is charged
 * inside the callback handed to RecordedPatterns, just before the write. Since spent_ only grows,
 * the order of Fit calls decides which bitmaps are reduced.
 */
#include "platform/metafile/written_bitmaps.h"

#include <algorithm>
#include <cmath>

#include "platform/device_range.h"
#include "platform/metafile/recorded_patterns.h"

namespace platform {

qint64 WrittenBitmapBudget::LimitForSourceBytes(qint64 sourceBytes)
{
    const qint64 bytes = std::max<qint64>(sourceBytes, 0);
    // Tested before the multiplication below, so that a huge size cannot overflow 64 bits.
    if (bytes > (qint64(1) << 40))
        return qint64(1) << 46;
    // 50,000 source bytes give 4,800,000, so the floor of 8,388,608 applies; 100,000 give
    // 9,600,000.
    return std::max(kFloorBytes, kBytesPerSourceByte * bytes);
}

qint64 WrittenBitmapBudget::DibBytes(QSize size)
{
    if (size.isEmpty())
        return 0;
    // A row 5 pixels wide is 15 bytes, and (15 + 3) & ~3 pads it to 16. Widening to 64 bits first
    // keeps large sizes from overflowing int.
    return ((qint64(size.width()) * 3 + 3) & ~qint64(3)) * size.height();
}

WrittenBitmapBudget::WrittenBitmapBudget(qint64 limitBytes) : limit_(std::max<qint64>(limitBytes, 0)) {}

QSize WrittenBitmapBudget::Fit(QSize want)
{
    // An empty size goes back as it came and takes nothing from the budget.
    if (want.isEmpty())
        return want;
    const qint64 need = DibBytes(want);
    if (need <= Left()) {
        spent_ += need;
        return want;
    }
    // Half of what is left at most, so a bitmap drawn after it (a photo
    // after a large scan) still has room.
    const qint64 left = Left() / 2;
    // Bytes grow with the square of the scale, hence the root. With 1,500,000 left, 1000 x 1000
    // (3,000,000 bytes) may use 750,000, so s is 0.5 and it becomes 500 x 500.
    const double s = std::sqrt(double(left) / double(need));
    int w = std::max(1, int(std::floor(want.width() * s)));
    int h = std::max(1, int(std::floor(want.height() * s)));
    // Row padding may still leave it a little over: shave the longer side.
    while (DibBytes(QSize(w, h)) > left && (w > 1 || h > 1)) {
        // Each pass takes off a 64th of the side but at least one pixel, so the loop ends, at 1 x
        // 1 at the latest.
        if (w >= h)
            w = std::max(1, w - std::max(1, w / 64));
        else
            h = std::max(1, h - std::max(1, h / 64));
    }
    // One pixel costs 4 bytes even when nothing is left, so spent_ may pass limit_; Left() then
    // answers 0.
    spent_ += DibBytes(QSize(w, h));
    return QSize(w, h);
}

QImage ScaledBitmaps::Scaled(const QImage& image, QSize size, bool cut)
{
    if (image.isNull() || size == image.size() || size.isEmpty())
        return image;
    std::vector<QImage>& made = made_[image.cacheKey()];
    const QImage* from = &image;
    for (const QImage& m : made) {
        if (m.size() == size)
            return m;
        // Among the versions that cover the wanted size on both sides, the one with the fewest
        // pixels wins. A version shorter on either side would have to be enlarged.
        if (cut && m.width() >= size.width() && m.height() >= size.height() &&
            qint64(m.width()) * m.height() < qint64(from->width()) * from->height())
            from = &m;
    }
    // from may point into made, so the scaling has to finish before push_back can move the
    // elements.
    QImage out = from->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    made.push_back(out);
    return out;
}

namespace {

// The % operator keeps the sign of the dividend: -3 % 10 is -3, which becomes 7 here. Window
// positions can be negative, so the plain remainder would index before the pattern.
qint64 Modulo(qint64 a, qint64 m)
{
    const qint64 r = a % m;
    return r < 0 ? r + m : r;
}

// For each position of a cut side, the pattern's position that tiles there.
std::vector<int> SourcePositions(int windowLow, int side, int cut)
{
    std::vector<int> out(std::size_t(cut), 0);
    for (int i = 0; i < cut; ++i) {
        if (cut == side) {
            out[std::size_t(i)] = i;
            continue;
        }
        // Finds the window position that pixel i lands on when the cut tile repeats from the
        // origin. With windowLow 25, side 10 and cut 4, i = 0 gives 28, a multiple of 4 inside 25
        // to 28, and so takes pattern position 8.
        const qint64 at = windowLow + Modulo(qint64(i) - windowLow, cut);
        out[std::size_t(i)] = int(Modulo(at, side));
    }
    return out;
}

// A window axis, in 64 bits, the end exclusive.
struct Axis {
    qint64 low = 0;
    qint64 high = 0;
};

// Far beyond the device range: an axis that no fill leaves.
constexpr qint64 kWholeLow = -(qint64(1) << 29);
constexpr qint64 kWholeHigh = qint64(1) << 29;

// Cutting gains nothing on an axis at least as long as the pattern's side, so it becomes
// unbounded. A side of 0 makes this so for every axis that is not negative in length.
Axis Whole(Axis a, int side)
{
    return a.high - a.low >= side ? Axis{kWholeLow, kWholeHigh} : a;
}

// The axis grown to take in `want` and at least twice as long as before,
// toward the side `want` lies on, kept to the picture.
Axis Grown(Axis old, Axis want, Axis picture, int side)
{
    if (old.low == kWholeLow && old.high == kWholeHigh)
        return old;
    Axis out{std::min(old.low, want.low), std::max(old.high, want.high)};
    // An axis 0..100 with a fill at 90..150 first joins to 0..150, then reaches 0..200. An axis
    // the fill does not leave is doubled too when the other one is exceeded.
    const qint64 target = std::max(out.high - out.low, 2 * (old.high - old.low));
    if (want.low < old.low)
        out.low = out.high - target;
    else
        out.high = out.low + target;
    out.low = std::max(out.low, picture.low);
    out.high = std::min(out.high, picture.high);
    return Whole(out, side);
}

QRect RectOf(Axis x, Axis y)
{
    return QRect(int(x.low), int(y.low), int(x.high - x.low), int(y.high - y.low));
}

}  // namespace

QImage PatternOverWindow(const QImage& pattern, const QRect& window)
{
    if (pattern.isNull())
        return pattern;
    const int w = pattern.width();
    const int h = pattern.height();
    const int cw = window.width() < w ? std::max(1, window.width()) : w;
    const int ch = window.height() < h ? std::max(1, window.height()) : h;
    if (cw == w && ch == h)
        return pattern;
    const std::vector<int> columns = SourcePositions(window.left(), w, cw);
    const std::vector<int> rows = SourcePositions(window.top(), h, ch);
    // Pixels of 32 bits are copied raw, which keeps the format, premultiplied or not. Other depths
    // go through pixel(), which answers plain ARGB and so needs one of the two formats chosen
    // below.
    if (pattern.depth() == 32) {
        QImage out(cw, ch, pattern.format());
        if (out.isNull())
            return out;
        for (int y = 0; y < ch; ++y) {
            const auto* from = reinterpret_cast<const quint32*>(pattern.constScanLine(rows[std::size_t(y)]));
            auto* to = reinterpret_cast<quint32*>(out.scanLine(y));
            for (int x = 0; x < cw; ++x)
                to[x] = from[columns[std::size_t(x)]];
        }
        return out;
    }
    QImage out(cw, ch, pattern.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < ch; ++y) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < cw; ++x)
            to[x] = pattern.pixel(columns[std::size_t(x)], rows[std::size_t(y)]);
    }
    return out;
}

QRect PatternFillBox(const QRectF& device)
{
    // The two-point QRect includes both corners: a box from 2.3 to 7.6 gives pixels 1 to 9.
    return QRect(QPoint(ClampToDevice(std::floor(device.left()) - 1), ClampToDevice(std::floor(device.top()) - 1)),
                 QPoint(ClampToDevice(std::ceil(device.right()) + 1), ClampToDevice(std::ceil(device.bottom()) + 1)));
}

QRect PatternFillBox(const QTransform& toDevice, const QRectF& logical, const QRect& picture)
{
    const QRectF d = toDevice.mapRect(logical.normalized());
    // Written as a negation so that NaN, which fails every comparison, also selects the whole
    // picture.
    if (!(d.left() > -1e15 && d.right() < 1e15 && d.top() > -1e15 && d.bottom() < 1e15))
        return picture;
    return PatternFillBox(d);
}

std::int64_t CoveredPatterns::ObjectFor(const QImage& texture, const QRect& fill, const QRect& picture,
                                        RecordedPatterns& patterns, WrittenBitmapBudget& budget,
                                        const std::function<std::int64_t(const QImage&)>& write)
{
    QRect box = fill.normalized() & picture;
    // A fill outside the picture still needs an object, so a single pixel stands for its box.
    if (box.isEmpty())
        box = QRect(picture.isEmpty() ? QPoint(0, 0) : picture.topLeft(), QSize(1, 1));
    const Axis boxX{box.left(), qint64(box.left()) + box.width()};
    const Axis boxY{box.top(), qint64(box.top()) + box.height()};

    const auto known = covers_.find(texture.cacheKey());
    Axis x = Whole(boxX, texture.width());
    Axis y = Whole(boxY, texture.height());
    if (qint64(texture.width()) * texture.height() <= kWholePatternPixels) {
        x = Whole(x, 0);
        y = Whole(y, 0);
    } else if (known != covers_.end()) {
        const QRect& window = known->second.window;
        if (window.contains(box))
            return known->second.object;
        const Axis pictureX{picture.left(), qint64(picture.left()) + picture.width()};
        const Axis pictureY{picture.top(), qint64(picture.top()) + picture.height()};
        // A spanning axis survives the trip through QRect unchanged, so Grown recognises it by its
        // exact ends.
        x = Grown(Axis{window.left(), qint64(window.left()) + window.width()}, boxX, pictureX, texture.width());
        y = Grown(Axis{window.top(), qint64(window.top()) + window.height()}, boxY, pictureY, texture.height());
    }
    const QRect window = RectOf(x, y);
    const QImage cut = PatternOverWindow(texture, window);
    const std::int64_t object = patterns.ObjectFor(cut, [&] {
        const QSize size = budget.Fit(cut.size());
        return write(size == cut.size() ? cut : cut.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    });
    covers_[texture.cacheKey()] = Cover{window, object};
    return object;
}

}  // namespace platform
