#include "platform/image_files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include "platform/binary_file.h"
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/decode_budget.h"
#include "platform/device_independent_bitmap.h"
#include "platform/jpeg_codec.h"

namespace platform {

namespace {

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpInfoHeaderSize = 40;

QString TooLargeText()
{
    return QStringLiteral("The picture is too large");
}

struct Decoded {
    QImage image;
    QString error;
    bool tooLarge = false;
    // The picture's own size when the image is decoded smaller.
    QSize size;

    void Refuse()
    {
        image = QImage();
        error = TooLargeText();
        tooLarge = true;
    }
};

// An icon's first image (the one Qt's reader takes), as its directory and
// the image's own header declare it: the larger of the two, since the
// reader goes by the header. Invalid when neither is there.
QSize IconImageSize(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 6 + 16)
        return {};
    const uchar* entry = p + 6;
    qint64 width = entry[0] == 0 ? 256 : entry[0];
    qint64 height = entry[1] == 0 ? 256 : entry[1];
    const qint64 at = qFromLittleEndian<std::uint32_t>(entry + 12);
    if (at >= 0 && at + 24 <= n && std::memcmp(p + at, "\x89PNG\r\n\x1a\n", 8) == 0) {
        width = std::max<qint64>(width, qFromBigEndian<std::uint32_t>(p + at + 16));
        height = std::max<qint64>(height, qFromBigEndian<std::uint32_t>(p + at + 20));
    } else if (at >= 0 && at + 12 <= n) {
        const std::uint32_t headerSize = qFromLittleEndian<std::uint32_t>(p + at);
        if (headerSize == 12) {
            width = std::max<qint64>(width, qFromLittleEndian<std::uint16_t>(p + at + 4));
            height = std::max<qint64>(height, qFromLittleEndian<std::uint16_t>(p + at + 6) / 2);
        } else if (headerSize >= 40 && at + 12 <= n) {
            width = std::max<qint64>(width, std::abs(qint64(qFromLittleEndian<std::int32_t>(p + at + 4))));
            height = std::max<qint64>(height, std::abs(qint64(qFromLittleEndian<std::int32_t>(p + at + 8))) / 2);
        }
    }
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    return QSize(int(width), int(height));
}

// What Qt's reader of the format takes at its peak, from the header, for
// the picture and its drawable copy; -1 when the header says nothing.
// An icon's reader makes the image (up to four bytes a pixel), a mask and a
// 32-bit copy, and we the drawable one: thirteen bytes a pixel.
qint64 QtReadPeakBytes(const QByteArray& bytes, const char* format, QSize* size)
{
    if (std::strcmp(format, "ico") == 0) {
        *size = IconImageSize(bytes);
        if (!size->isValid())
            return -1;
        if (!PictureSizeAllowed(size->width(), size->height()))
            return std::numeric_limits<qint64>::max();
        return qint64(size->width()) * size->height() * 13;
    }
    // The BMP reader takes nothing but "BM": the header of other bytes (a
    // JPEG's Exif block under a ".bmp" name) is no size to refuse them for.
    if (bytes.size() < kBmpFileHeaderSize + 16 || !bytes.startsWith("BM"))
        return -1;
    const QByteArray info = bytes.mid(kBmpFileHeaderSize, std::min<qsizetype>(bytes.size() - kBmpFileHeaderSize, 124));
    const qint64 peak = DibDecodePeakBytes(info, true);
    auto side = [](qint64 v) { return int(std::min<qint64>(v < 0 ? -v : v, std::numeric_limits<int>::max())); };
    if (peak >= 0)
        *size = QSize(side(DibWidth(info)), side(DibStoredHeight(info)));
    return peak;
}

// One format's reader only: bytes of another format under this kind fail.
Decoded ReadWithQt(const QByteArray& bytes, const char* format, DecodeBudget& budget)
{
    Decoded out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // The header's size first: a forged one is refused before any pixel
    // memory is taken, and the budget pays for the picture and its copy.
    const QSize declared = reader.size();
    if (declared.isValid() && !DecodedPictureAllowed(declared.width(), declared.height())) {
        out.Refuse();
        return out;
    }
    QSize paid;
    qint64 peak = QtReadPeakBytes(bytes, format, &paid);
    // A header we cannot read but the reader can: paid from the size the
    // reader gives, as the most a pixel of its formats takes, before it
    // decodes anything.
    if (peak < 0 && declared.isValid()) {
        paid = declared;
        peak = qint64(declared.width()) * declared.height() * (std::strcmp(format, "ico") == 0 ? 13 : 8);
    }
    if (peak >= 0 && (!DecodedPictureAllowed(paid.width(), paid.height()) || !budget.Take(peak))) {
        out.Refuse();
        return out;
    }
    if (!reader.read(&out.image)) {
        out.error = reader.errorString();
        out.image = QImage();
        return out;
    }
    // A reader that made more than its header said, or a header we could
    // not read, is paid for now.
    const bool beyondPaid = peak < 0 || out.image.width() > paid.width() || out.image.height() > paid.height();
    if (!DecodedPictureAllowed(out.image.width(), out.image.height()) ||
        (beyondPaid && !budget.Take(out.image.sizeInBytes() * 2))) {
        out.Refuse();
        return out;
    }
    out.image = DrawableFormat(std::move(out.image));
    return out;
}

// A run-length BMP goes through our own decoder: the BMP reader leaves the
// pixels its stream skips as the memory held them, a new picture each load.
Decoded ReadBmp(const QByteArray& bytes, DecodeBudget& budget)
{
    if (bytes.size() >= kBmpFileHeaderSize + kBmpInfoHeaderSize) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const uchar* info = p + kBmpFileHeaderSize;
        const std::uint32_t headerSize = qFromLittleEndian<std::uint32_t>(info);
        const std::uint32_t compression = qFromLittleEndian<std::uint32_t>(info + 16);
        if (p[0] == 'B' && p[1] == 'M' && headerSize >= kBmpInfoHeaderSize && (compression == 1 || compression == 2)) {
            Decoded out;
            const qint64 width = qFromLittleEndian<std::int32_t>(info + 4);
            const qint64 height = qFromLittleEndian<std::int32_t>(info + 8);
            if (!DecodedPictureAllowed(width, std::abs(height))) {
                out.Refuse();
                return out;
            }
            // Bits said to start before the colour table ends, or past the
            // file's end, start right after the table, as the BMP reader
            // takes them.
            const qsizetype infoSize = PackedDibInfoSize(info, bytes.size() - kBmpFileHeaderSize);
            if (infoSize >= 0) {
                const qsizetype tableEnd = kBmpFileHeaderSize + infoSize;
                qint64 bitsAt = qFromLittleEndian<std::uint32_t>(p + 10);
                if (bitsAt < tableEnd || bitsAt > bytes.size())
                    bitsAt = tableEnd;
                out.image = DrawableImageFromDib(bytes.mid(kBmpFileHeaderSize, bitsAt - kBmpFileHeaderSize),
                                                 bytes.mid(bitsAt), &budget, &out.tooLarge);
            }
            if (out.tooLarge)
                out.Refuse();
            else if (out.image.isNull())
                out.error = QStringLiteral("The picture could not be decoded");
            return out;
        }
    }
    return ReadWithQt(bytes, "bmp", budget);
}

}  // namespace

bool PictureSizeAllowed(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

qint64 PictureAllocationLimitBytes()
{
    const qint64 megabytes = QImageReader::allocationLimit();
    return megabytes <= 0 ? 0 : megabytes * 1024 * 1024;
}

qint64 DecodedPicturePixelsAllowed()
{
    const qint64 bytes = PictureAllocationLimitBytes();
    return bytes == 0 ? kMaxPicturePixels : std::min(kMaxPicturePixels, bytes / 4);
}

bool DecodedPictureAllowed(qint64 width, qint64 height)
{
    return PictureSizeAllowed(width, height) && width * height <= DecodedPicturePixelsAllowed();
}

namespace {
std::atomic<qint64> largestDecodedPicture{0};
}  // namespace

QImage NewDecodedPicture(qint64 width, qint64 height, QImage::Format format)
{
    if (!DecodedPictureAllowed(width, height))
        return {};
    QImage image(int(width), int(height), format);
    qint64 seen = largestDecodedPicture.load();
    while (image.sizeInBytes() > seen && !largestDecodedPicture.compare_exchange_weak(seen, image.sizeInBytes())) {
    }
    return image;
}

qint64 LargestDecodedPictureBytes()
{
    return largestDecodedPicture.load();
}

void ResetLargestDecodedPictureBytes()
{
    largestDecodedPicture.store(0);
}

PictureKind PictureKindFromExtension(const QString& pathOrExtension)
{
    const qsizetype dot = pathOrExtension.lastIndexOf(u'.');
    const qsizetype separator =
        std::max(pathOrExtension.lastIndexOf(u'/'), pathOrExtension.lastIndexOf(u'\\'));
    if (dot < 0 || dot < separator)
        return PictureKind::None;
    const QStringView ext = QStringView(pathOrExtension).mid(dot + 1);
    auto is = [&](QLatin1StringView name) { return ext.compare(name, Qt::CaseInsensitive) == 0; };
    if (is(QLatin1StringView("bmp")))
        return PictureKind::Bmp;
    if (is(QLatin1StringView("ico")))
        return PictureKind::Ico;
    if (is(QLatin1StringView("jpg")) || is(QLatin1StringView("jpeg")))
        return PictureKind::Jpeg;
    return PictureKind::None;
}

PictureKind PictureKindFromBytes(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 'B' && b[1] == 'M')
        return PictureKind::Bmp;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return PictureKind::Jpeg;
    // Icon directory: reserved 0, type 1, at least one image.
    if (n >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && (b[4] != 0 || b[5] != 0))
        return PictureKind::Ico;
    return PictureKind::None;
}

QString PictureExtension(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bmp:
        return QStringLiteral(".bmp");
    case PictureKind::Ico:
        return QStringLiteral(".ico");
    case PictureKind::Jpeg:
        return QStringLiteral(".jpg");
    case PictureKind::None:
        break;
    }
    return {};
}

QImage OpaqueRgb32(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(out.rect(), image, image.rect());
    return out;
}

namespace {

// A bitmap file's two headers, bottom-up rows, uncompressed, with the
// picture's colour table counted: where its colour table or bits go next.
uchar* PutBmpHeaders(uchar* p, const QImage& src, int bits, qint64 fileSize, qint64 bitsAt, qint64 imageSize)
{
    auto put16 = [&p](quint16 v) { qToLittleEndian(v, p); p += 2; };
    auto put32 = [&p](quint32 v) { qToLittleEndian(v, p); p += 4; };
    put16(0x4D42);  // "BM"
    put32(static_cast<quint32>(fileSize));
    put16(0);
    put16(0);
    put32(static_cast<quint32>(bitsAt));
    put32(kBmpInfoHeaderSize);
    put32(static_cast<quint32>(src.width()));
    put32(static_cast<quint32>(src.height()));
    put16(1);
    put16(static_cast<quint16>(bits));
    put32(0);
    put32(static_cast<quint32>(imageSize));
    put32(static_cast<quint32>(std::max(0, src.dotsPerMeterX())));
    put32(static_cast<quint32>(std::max(0, src.dotsPerMeterY())));
    put32(static_cast<quint32>(src.colorCount()));
    put32(0);
    return p;
}

}  // namespace

QByteArray EncodeBmp24(const QImage& image)
{
    const QImage src = OpaqueRgb32(image);
    if (src.isNull())
        return {};
    const qint64 width = src.width();
    const qint64 height = src.height();
    const qint64 stride = (width * 3 + 3) & ~qint64(3);
    const qint64 imageSize = stride * height;
    const qint64 fileSize = kBmpFileHeaderSize + kBmpInfoHeaderSize + imageSize;
    if (fileSize > std::numeric_limits<std::int32_t>::max())
        return {};

    QByteArray out(static_cast<qsizetype>(fileSize), Qt::Uninitialized);
    uchar* p = PutBmpHeaders(reinterpret_cast<uchar*>(out.data()), src, 24, fileSize,
                             kBmpFileHeaderSize + kBmpInfoHeaderSize, imageSize);

    const qint64 used = width * 3;
    for (qint64 row = 0; row < height; ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(int(height - 1 - row)));
        uchar* o = p + row * stride;
        for (qint64 x = 0; x < width; ++x, o += 3) {
            const QRgb px = in[x];
            o[0] = uchar(qBlue(px));
            o[1] = uchar(qGreen(px));
            o[2] = uchar(qRed(px));
        }
        std::memset(o, 0, size_t(stride - used));
    }
    return out;
}

namespace {

// A colour put on white, as on paper, by its alpha.
QRgb OnWhite(QRgb c)
{
    const int a = qAlpha(c);
    auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// An image OpaqueIndexed made, as its file: its table is already on white
// and whole, so it is written as it is.
QByteArray EncodeOpaqueIndexed(const QImage& src)
{
    const bool mono = src.format() == QImage::Format_Mono;
    const int bits = mono ? 1 : 8;
    const qint64 width = src.width();
    const qint64 height = src.height();
    const qint64 used = (width * bits + 7) / 8;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 tableSize = qint64(src.colorCount()) * 4;
    const qint64 bitsAt = kBmpFileHeaderSize + kBmpInfoHeaderSize + tableSize;
    const qint64 fileSize = bitsAt + stride * height;
    if (fileSize > std::numeric_limits<std::int32_t>::max())
        return {};
    QByteArray out(static_cast<qsizetype>(fileSize), Qt::Uninitialized);
    uchar* p = PutBmpHeaders(reinterpret_cast<uchar*>(out.data()), src, bits, fileSize, bitsAt, stride * height);
    for (const QRgb c : src.colorTable()) {
        *p++ = uchar(qBlue(c));
        *p++ = uchar(qGreen(c));
        *p++ = uchar(qRed(c));
        *p++ = 0;
    }
    // Bits past the width in a row's last byte are zero.
    const uchar lastMask = mono && width % 8 ? uchar(0xFF << (8 - width % 8)) : 0xFF;
    for (qint64 row = 0; row < height; ++row) {
        uchar* o = p + row * stride;
        std::memcpy(o, src.constScanLine(int(height - 1 - row)), size_t(used));
        o[used - 1] &= lastMask;
        std::memset(o + used, 0, size_t(stride - used));
    }
    return out;
}

}  // namespace

QImage OpaqueIndexed(const QImage& image)
{
    QImage indexed = image.format() == QImage::Format_MonoLSB ? image.convertToFormat(QImage::Format_Mono) : image;
    if (indexed.format() != QImage::Format_Mono && indexed.format() != QImage::Format_Indexed8)
        return {};
    // Every index the depth can hold has a colour: the file's table is
    // whole, and missing entries are black in both.
    QList<QRgb> table = indexed.colorTable();
    table.resize(indexed.format() == QImage::Format_Mono ? 2 : 256, qRgb(0, 0, 0));
    for (QRgb& c : table)
        c = OnWhite(c);
    // Setting a table copies the pixels of a shared image: only when it
    // changes (a table already whole and opaque does not).
    if (table != indexed.colorTable())
        indexed.setColorTable(table);
    return indexed;
}

QByteArray EncodeBmpIndexed(const QImage& image)
{
    const QImage src = OpaqueIndexed(image);
    return src.isNull() ? QByteArray() : EncodeOpaqueIndexed(src);
}

PictureFile PictureFile::Failure(const QString& error, bool tooLarge)
{
    PictureFile picture;
    picture.failed_ = true;
    picture.tooLarge_ = tooLarge;
    picture.error_ = error;
    return picture;
}

PictureFile PictureFile::FromBytes(const QByteArray& bytes, PictureKind kind, DecodeBudget* budget)
{
    DecodeBudgetPtr own;
    if (!budget) {
        own = DecodeBudget::ForFileBytes(bytes.size());
        budget = own.get();
    }
    Decoded decoded;
    try {
        switch (kind) {
        case PictureKind::Bmp:
            decoded = ReadBmp(bytes, *budget);
            break;
        case PictureKind::Ico:
            decoded = ReadWithQt(bytes, "ico", *budget);
            break;
        case PictureKind::Jpeg: {
            // A photo over what is left is shown at a smaller scaling
            // rather than not at all; it keeps its own size.
            JpegDecoding how;
            how.budget = budget;
            how.shrinkToFit = true;
            decoded.image = DecodeJpeg(bytes, how, &decoded.error);
            decoded.tooLarge = how.tooLarge;
            decoded.size = how.fullSize;
            break;
        }
        case PictureKind::None:
            decoded.error = QStringLiteral("Unknown picture format");
            break;
        }
        if (!decoded.image.isNull())
            decoded.image = DrawableFormat(std::move(decoded.image));
    } catch (const std::bad_alloc&) {
        decoded.image = QImage();
        decoded.error = QStringLiteral("Out of memory for the picture");
    }
    if (decoded.image.isNull()) {
        if (decoded.tooLarge)
            return Failure(TooLargeText(), true);
        return Failure(decoded.error.isEmpty() ? QStringLiteral("The picture could not be decoded") : decoded.error);
    }
    PictureFile picture;
    picture.kind_ = kind;
    picture.bytes_ = bytes;
    picture.size_ = decoded.size.isValid() ? decoded.size : decoded.image.size();
    picture.image_ = std::move(decoded.image);
    return picture;
}

PictureFile PictureFile::FromBytes(const QByteArray& bytes)
{
    return FromBytes(bytes, PictureKindFromBytes(bytes));
}

PictureFile PictureFile::FromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(file.errorString());
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        return Failure(QStringLiteral("Out of memory for the picture"));
    }
    if (file.error() != QFileDevice::NoError)
        return Failure(file.errorString());
    PictureKind kind = PictureKindFromBytes(bytes);
    if (kind == PictureKind::None)
        kind = PictureKindFromExtension(path);
    return FromBytes(bytes, kind);
}

PictureFile PictureFile::FromImage(const QImage& image, PictureKind kind)
{
    if (image.isNull())
        return Failure(QStringLiteral("No picture to encode"));
    QByteArray bytes;
    QString error;
    switch (kind) {
    case PictureKind::Bmp: {
        // The bitmap holds the opaque pixels exactly: no second decode.
        // An indexed picture keeps its indices, a byte or a bit a pixel.
        const QImage indexed = OpaqueIndexed(image);
        QImage opaque = indexed.isNull() ? OpaqueRgb32(image) : indexed.convertToFormat(QImage::Format_RGB32);
        bytes = indexed.isNull() ? EncodeBmp24(opaque) : EncodeOpaqueIndexed(indexed);
        if (bytes.isEmpty())
            return Failure(QStringLiteral("The picture is too large for a bitmap file"));
        PictureFile picture;
        picture.kind_ = kind;
        picture.bytes_ = std::move(bytes);
        picture.size_ = opaque.size();
        picture.image_ = std::move(opaque);
        return picture;
    }
    case PictureKind::Jpeg:
        EncodeJpeg(image, 100, &bytes, &error);
        break;
    case PictureKind::Ico: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        if (!writer.write(image)) {
            error = writer.errorString();
            bytes.clear();
        }
        break;
    }
    case PictureKind::None:
        error = QStringLiteral("Unknown picture format");
        break;
    }
    if (bytes.isEmpty())
        return Failure(error);
    return FromBytes(bytes, kind);
}

bool PictureFile::SaveToFile(const QString& path) const
{
    return !bytes_.isEmpty() && WriteFileAtomically(path, bytes_);
}

}  // namespace platform
