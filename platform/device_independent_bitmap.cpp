#include "platform/device_independent_bitmap.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/decode_budget.h"
#include "platform/image_files.h"

namespace platform {

namespace {

void PutUInt32(char* p, std::uint32_t v)
{
    qToLittleEndian(v, p);
}

void PutUInt16(char* p, std::uint16_t v)
{
    qToLittleEndian(v, p);
}

// Pads an indexed image's colour table with black up to every index its
// pixels can hold: painting looks each pixel up without a bound.
void CoverEveryIndex(QImage& image)
{
    const int needed = image.format() == QImage::Format_Indexed8 ? 256 : image.depth() == 1 ? 2 : 0;
    if (image.colorCount() >= needed)
        return;
    QList<QRgb> table = image.colorTable();
    while (table.size() < needed)
        table.append(qRgb(0, 0, 0));
    image.setColorTable(table);
}

constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kRunLength4 = 2;

// A run-length DIB (8 or 4 bits a pixel, bottom-up) as an indexed image, or
// straight as RGB32 through its colour table. The stream need not write
// every pixel: one it leaves keeps index 0, and a stream cut short is read
// as far as it goes. A null image when the header does not fit the
// compression or the colour table is not there.
QImage ImageFromRunLengths(const QByteArray& info, const QByteArray& bits, QImage::Format format)
{
    const auto* p = reinterpret_cast<const uchar*>(info.constData());
    const std::uint32_t headerSize = qFromLittleEndian<std::uint32_t>(p);
    const qint64 w = qFromLittleEndian<std::int32_t>(p + 4);
    const qint64 h = qFromLittleEndian<std::int32_t>(p + 8);
    const int bitCount = qFromLittleEndian<std::uint16_t>(p + 14);
    const std::uint32_t compression = qFromLittleEndian<std::uint32_t>(p + 16);
    const std::uint32_t used = qFromLittleEndian<std::uint32_t>(p + 32);
    if (bitCount != (compression == kRunLength8 ? 8 : 4) || h <= 0)
        return QImage();
    const qint64 colours = used == 0 ? qint64(1) << bitCount : std::min<qint64>(used, qint64(1) << bitCount);
    if (headerSize + colours * 4 > info.size())
        return QImage();
    QList<QRgb> table;
    for (qint64 i = 0; i < colours; ++i) {
        const uchar* q = p + headerSize + 4 * i;
        table.append(qRgb(q[2], q[1], q[0]));
    }
    const bool indexed = format == QImage::Format_Indexed8;
    QImage image = NewDecodedPicture(w, h, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.setColorTable(table);
    CoverEveryIndex(image);
    // Every index a stream can name has a colour: the table's, black after.
    QRgb colourOf[256];
    for (int i = 0; i < 256; ++i)
        colourOf[i] = i < table.size() ? table[i] : qRgb(0, 0, 0);
    if (indexed) {
        image.fill(0);
    } else {
        image.setColorTable({});
        image.fill(colourOf[0]);
    }

    const auto* s = reinterpret_cast<const uchar*>(bits.constData());
    const qsizetype n = bits.size();
    qsizetype at = 0;
    qint64 x = 0, y = 0;  // y counts rows from the bottom
    // Pixels past the row's end are dropped, not carried to the next row.
    auto put = [&](qint64 count, auto indexOf) {
        if (y < h) {
            uchar* row = image.scanLine(int(h - 1 - y));
            const qint64 end = std::min(count, w - x);
            if (indexed) {
                for (qint64 i = 0; i < end; ++i)
                    row[x + i] = uchar(indexOf(i));
            } else {
                auto* pixels = reinterpret_cast<QRgb*>(row);
                for (qint64 i = 0; i < end; ++i)
                    pixels[x + i] = colourOf[indexOf(i) & 0xFF];
            }
        }
        x += count;
    };
    while (y < h && at + 2 <= n) {
        const int count = s[at];
        const int code = s[at + 1];
        at += 2;
        if (count > 0) {
            if (bitCount == 8)
                put(count, [code](qint64) { return code; });
            else
                put(count, [code](qint64 i) { return i % 2 == 0 ? code >> 4 : code & 0x0F; });
            continue;
        }
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (at + 2 > n)
                break;
            x += s[at];
            y += s[at + 1];
            at += 2;
        } else {
            // Absolute: the pixels follow, padded to a whole word.
            const qsizetype bytes = bitCount == 8 ? code : (code + 1) / 2;
            const qint64 shown = std::min<qint64>(code, (n - at) * (bitCount == 8 ? 1 : 2));
            const uchar* from = s + at;
            if (bitCount == 8)
                put(shown, [from](qint64 i) { return int(from[i]); });
            else
                put(shown, [from](qint64 i) { return i % 2 == 0 ? from[i / 2] >> 4 : from[i / 2] & 0x0F; });
            at += bytes + (bytes & 1);
        }
    }
    return image;
}

// What a DIB's header says about the picture it holds.
struct DibShape {
    qint64 width = 0;
    qint64 height = 0;  // rows, whichever way they run
    int bitCount = 0;
    std::uint32_t compression = 0;
    bool runLengths = false;
};

std::optional<DibShape> ShapeOf(const QByteArray& info)
{
    const qint64 storedHeight = DibStoredHeight(info);
    if (storedHeight == 0)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(info.constData());
    DibShape shape;
    shape.width = DibWidth(info);
    shape.height = storedHeight < 0 ? -storedHeight : storedHeight;
    if (shape.width < 1)
        return std::nullopt;
    if (qFromLittleEndian<std::uint32_t>(p) == 12) {
        shape.bitCount = qFromLittleEndian<std::uint16_t>(p + 10);
    } else {
        shape.bitCount = qFromLittleEndian<std::uint16_t>(p + 14);
        shape.compression = qFromLittleEndian<std::uint32_t>(p + 16);
        shape.runLengths = shape.compression == kRunLength8 || shape.compression == kRunLength4;
    }
    return shape;
}

// Bytes of the picture the decoder makes: run-length bitmaps indexed, the
// BMP reader's by depth (one bit, eight bits, else 32 bits a pixel).
qint64 StoredPictureBytes(const DibShape& shape)
{
    if (shape.runLengths || (shape.bitCount > 1 && shape.bitCount <= 8))
        return ((shape.width + 3) & ~qint64(3)) * shape.height;
    if (shape.bitCount == 1)
        return (shape.width + 31) / 32 * 4 * shape.height;
    return shape.width * 4 * shape.height;
}

// The drawable copy of a picture that is not 32 bits a pixel already (a
// 32-bit one is premultiplied in place).
qint64 DrawableCopyBytes(const DibShape& shape)
{
    return StoredPictureBytes(shape) == shape.width * 4 * shape.height ? 0 : shape.width * 4 * shape.height;
}

// Run-length bitmaps are decoded straight into the drawable format. A
// size beyond the picture limits is more than any budget holds.
qint64 PeakBytes(const DibShape& shape, bool drawable)
{
    if (!PictureSizeAllowed(shape.width, shape.height))
        return std::numeric_limits<qint64>::max();
    if (shape.runLengths && drawable)
        return shape.width * 4 * shape.height;
    return StoredPictureBytes(shape) + (drawable ? DrawableCopyBytes(shape) : 0);
}

QImage DecodeDib(const QByteArray& info, const QByteArray& bits, DecodeBudget* budget, bool* tooLarge, bool drawable)
{
    if (tooLarge)
        *tooLarge = false;
    const std::optional<DibShape> shape = ShapeOf(info);
    if (!shape || bits.isEmpty())
        return QImage();
    // Before anything is decoded: the size a header declares may be forged.
    DecodeBudgetPtr own;
    if (!budget) {
        own = DecodeBudget::ForFileBytes(qint64(info.size()) + bits.size());
        budget = own.get();
    }
    if (!DecodedPictureAllowed(shape->width, shape->height) || !budget->Take(PeakBytes(*shape, drawable))) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    // Our own decoding, as the BMP reader leaves the pixels a run-length
    // stream skips unwritten.
    if (shape->runLengths && info.size() >= 40)
        return ImageFromRunLengths(info, bits, drawable ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (shape->runLengths)
        return QImage();
    // The BMP reader takes a file: put the 14-byte file header in front so
    // that every bit depth, colour table and compression it knows is read.
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    const qint64 total = 14 + qint64(info.size()) + bits.size();
    if (total > 0x7FFFFFFF)
        return QImage();
    PutUInt32(file.data() + 2, std::uint32_t(total));
    PutUInt32(file.data() + 10, std::uint32_t(14 + info.size()));
    file.append(info);
    file.append(bits);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image;
    // Never more than was paid for.
    if (!reader.read(&image) || image.width() > shape->width || image.height() > shape->height)
        return QImage();
    CoverEveryIndex(image);
    return drawable ? DrawableFormat(std::move(image)) : image;
}

}  // namespace

DibParts DibFromImage(const QImage& image)
{
    DibParts dib;
    if (image.isNull())
        return dib;
    QImage rgb;
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB32);
        rgb.fill(Qt::white);
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB32);
    }
    const int w = rgb.width();
    const int h = rgb.height();
    const int stride = (w * 3 + 3) & ~3;

    dib.info = QByteArray(40, '\0');
    char* info = dib.info.data();
    PutUInt32(info, 40);
    PutUInt32(info + 4, std::uint32_t(w));
    PutUInt32(info + 8, std::uint32_t(h));  // positive: bottom-up
    PutUInt16(info + 12, 1);
    PutUInt16(info + 14, 24);
    PutUInt32(info + 16, 0);  // BI_RGB
    PutUInt32(info + 20, std::uint32_t(stride) * std::uint32_t(h));
    PutUInt32(info + 24, 3780);  // 96 dpi in pixels per metre
    PutUInt32(info + 28, 3780);

    dib.bits = QByteArray(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* dst = reinterpret_cast<unsigned char*>(dib.bits.data()) + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<unsigned char>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<unsigned char>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<unsigned char>(qRed(src[x]));
        }
    }
    return dib;
}

QSize SizeToCover(const QImage& image, const QRect& dest, const QTransform& toDevice)
{
    if (image.isNull())
        return image.size();
    // The device length of each of dest's sides, turned or not; dest's
    // corners as the canvas takes them, in doubles.
    const QPointF origin = toDevice.map(QPointF(dest.left(), dest.top()));
    const double across = QLineF(origin, toDevice.map(QPointF(dest.left() + double(dest.width()), dest.top()))).length();
    const double down = QLineF(origin, toDevice.map(QPointF(dest.left(), dest.top() + double(dest.height())))).length();
    auto pixels = [](double covered, int held) {
        if (!std::isfinite(covered))
            return held;
        return int(std::clamp(std::ceil(covered), 1.0, double(held)));
    };
    return QSize(pixels(across, image.width()), pixels(down, image.height()));
}

qint64 DibWidth(const QByteArray& info)
{
    if (info.size() < 12)
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(info.constData());
    const std::uint32_t headerSize = qFromLittleEndian<std::uint32_t>(p);
    if (headerSize == 12)
        return qFromLittleEndian<std::uint16_t>(p + 4);
    if (headerSize < 40 || info.size() < 40)
        return 0;
    return qFromLittleEndian<std::int32_t>(p + 4);
}

int DibStoredHeight(const QByteArray& info)
{
    if (info.size() < 12)
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(info.constData());
    const std::uint32_t headerSize = qFromLittleEndian<std::uint32_t>(p);
    if (headerSize == 12)
        return qFromLittleEndian<std::int16_t>(p + 6);
    if (headerSize < 40 || info.size() < 40)
        return 0;
    return qFromLittleEndian<std::int32_t>(p + 8);
}

qint64 DibDecodePeakBytes(const QByteArray& info, bool drawable)
{
    const std::optional<DibShape> shape = ShapeOf(info);
    return shape ? PeakBytes(*shape, drawable) : -1;
}

QImage ImageFromDib(const QByteArray& info, const QByteArray& bits, DecodeBudget* budget, bool* tooLarge)
{
    return DecodeDib(info, bits, budget, tooLarge, false);
}

QImage DrawableImageFromDib(const QByteArray& info, const QByteArray& bits, DecodeBudget* budget, bool* tooLarge)
{
    return DecodeDib(info, bits, budget, tooLarge, true);
}

qsizetype PackedDibInfoSize(const uchar* data, qsizetype size)
{
    if (size < 12)
        return -1;
    const std::uint32_t headerSize = qFromLittleEndian<std::uint32_t>(data);
    qint64 total = 0;
    if (headerSize == 12) {
        const int bitCount = qFromLittleEndian<std::uint16_t>(data + 10);
        total = 12 + (bitCount <= 8 ? (qint64(1) << bitCount) * 3 : 0);
    } else {
        if (headerSize < 40 || headerSize > std::uint32_t(size))
            return -1;
        const int bitCount = qFromLittleEndian<std::uint16_t>(data + 14);
        const std::uint32_t compression = qFromLittleEndian<std::uint32_t>(data + 16);
        const std::uint32_t used = qFromLittleEndian<std::uint32_t>(data + 32);
        qint64 colours = used;
        if (colours == 0 && bitCount <= 8)
            colours = qint64(1) << bitCount;
        if (colours > 65536)
            return -1;
        total = qint64(headerSize) + colours * 4;
        // Bit-field masks follow a plain 40-byte header.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            total += compression == 3 ? 12 : 16;
    }
    return total <= size ? qsizetype(total) : -1;
}

namespace {

QImage FromPackedDib(const uchar* data, qsizetype size, DecodeBudget* budget, bool drawable)
{
    const qsizetype infoSize = PackedDibInfoSize(data, size);
    if (infoSize < 0)
        return QImage();
    return DecodeDib(QByteArray(reinterpret_cast<const char*>(data), infoSize),
                     QByteArray(reinterpret_cast<const char*>(data) + infoSize, size - infoSize), budget, nullptr,
                     drawable);
}

}  // namespace

QImage ImageFromPackedDib(const uchar* data, qsizetype size, DecodeBudget* budget)
{
    return FromPackedDib(data, size, budget, false);
}

QImage DrawableImageFromPackedDib(const uchar* data, qsizetype size, DecodeBudget* budget)
{
    return FromPackedDib(data, size, budget, true);
}

QImage DrawableFormat(QImage image)
{
    if (image.hasAlphaChannel())
        return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.format() != QImage::Format_RGB32)
        return std::move(image).convertToFormat(QImage::Format_RGB32);
    return image;
}

}  // namespace platform
