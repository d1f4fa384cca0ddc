// Raster picture files held in memory: the bitmaps and icons of picture
// entities, the splash picture, exported pictures.
//
// A PictureFile keeps the file's original bytes beside the decoded image, so
// a record that stored the bytes writes them back unchanged. It is a value:
// copies share the bytes and pixels until one is changed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

class DecodeBudget;

enum class PictureKind { None, Bmp, Ico, Jpeg };

// Pictures beyond these sizes are refused as undecodable by every reader
// (files, metafile bitmaps): no page shows them, and Qt's raster code fails
// on extreme extents long before memory runs out.
inline constexpr int kMaxPictureSide = 1 << 15;
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 28;

// True for a width and height both 1..kMaxPictureSide whose product is at
// most kMaxPicturePixels.
bool PictureSizeAllowed(qint64 width, qint64 height);

// The one allocation limit of decoded pictures: Qt's readers' own
// (QImageReader::allocationLimit(), 128 MB unless changed), reckoned as they
// reckon it, four bytes a pixel whatever the depth. Our own decoders keep it
// too, so a header of a few bytes cannot make us allocate gigabytes. 0 when
// the limit is switched off.
qint64 PictureAllocationLimitBytes();
// The most pixels a decoded picture may have: the allocation limit's and
// kMaxPicturePixels, whichever is less.
qint64 DecodedPicturePixelsAllowed();
// True when PictureSizeAllowed and the pixels fit the allocation limit.
bool DecodedPictureAllowed(qint64 width, qint64 height);
// A decoder's new image of a size read from a file: null, with nothing
// allocated, when DecodedPictureAllowed refuses the size.
QImage NewDecodedPicture(qint64 width, qint64 height, QImage::Format format);
// Bytes of the largest image NewDecodedPicture made since the last reset,
// so a test can see that a refusal took no pixel memory.
qint64 LargestDecodedPictureBytes();
void ResetLargestDecodedPictureBytes();

// Kind from the extension of a file name, path or bare extension (".BMP",
// "c:/x/Plan.Jpeg"), compared without case: bmp, ico, jpg, jpeg. A name
// without a dot in its last segment has no extension: None.
PictureKind PictureKindFromExtension(const QString& pathOrExtension);

// Kind from the first bytes of a file: "BM", an icon directory (0, 1, count
// > 0) or the JPEG start marker FF D8 FF. None for anything else.
PictureKind PictureKindFromBytes(const QByteArray& bytes);

// ".bmp", ".ico", ".jpg"; empty for None.
QString PictureExtension(PictureKind kind);

// An opaque RGB32 copy of the image: transparent pixels are put on white, as
// on paper. An RGB32 image is returned as it is (shared, not copied).
QImage OpaqueRgb32(const QImage& image);

// The image as a bottom-up 24-bit BI_RGB ".bmp" file (14-byte file header,
// 40-byte info header, rows of B, G, R padded with zeros to 4 bytes).
// Transparent pixels are put on white. Empty for a null image or one whose
// file would not fit the header's 32-bit sizes.
QByteArray EncodeBmp24(const QImage& image);

// An indexed image (1 or 8 bits a pixel) with its colours put on white and
// its colour table filled to all the indices of its depth (missing ones
// black); null for any other format.
QImage OpaqueIndexed(const QImage& image);

// An indexed image as a bottom-up ".bmp" file of 1 bit a pixel (two
// colours) or 8 bits (256), OpaqueIndexed's colours in its table. Empty
// for an image that is not indexed or whose file would not fit.
QByteArray EncodeBmpIndexed(const QImage& image);

class PictureFile {
public:
    // An empty picture: no kind, no bytes, no image, no error.
    PictureFile() = default;

    // Decodes bytes of the given kind with that kind's reader only (BMP and
    // ICO with Qt's readers, run-length BMP with ours, JPEG with
    // DecodeJpeg; the first image of an icon). Anything that does not
    // decode, a picture beyond the size limits above or what is left of the
    // decode budget (decode_budget.h; without one, a budget of these bytes
    // alone), paid before any pixel memory is taken, or kind None gives an
    // empty picture with Failed() set, and TooLarge() for a size refused.
    static PictureFile FromBytes(const QByteArray& bytes, PictureKind kind, DecodeBudget* budget = nullptr);
    // Kind from the bytes themselves.
    static PictureFile FromBytes(const QByteArray& bytes);
    // Reads a whole file. The kind comes from the bytes when they are one of
    // the three formats, otherwise from the extension.
    static PictureFile FromFile(const QString& path);
    // Encodes an image: BMP as 24-bit (an indexed image as an indexed
    // bitmap of its depth, EncodeBmpIndexed), JPEG at quality 100 with 4:4:4
    // sampling, ICO with Qt's writer. Image() is then what Bytes() decode
    // to: a BMP's opaque RGB32 pixels are the image's own, not decoded again.
    static PictureFile FromImage(const QImage& image, PictureKind kind);

    bool IsEmpty() const { return image_.isNull(); }
    // Set by a load or encode that failed; the picture is then empty.
    bool Failed() const { return failed_; }
    // Failed for its size: beyond the limits or the decode budget.
    bool TooLarge() const { return tooLarge_; }
    const QString& ErrorText() const { return error_; }

    PictureKind Kind() const { return kind_; }
    // The file bytes exactly as loaded (or as encoded by FromImage).
    const QByteArray& Bytes() const { return bytes_; }
    // RGB32 for opaque pictures, ARGB32_Premultiplied for pictures with
    // transparency (icons, 32-bit bitmaps with alpha): both draw fast. A
    // JPEG over what is left of the decode budget is decoded at the largest
    // of libjpeg's scalings that fits (jpeg_codec.h), so its image may be
    // smaller than the picture.
    const QImage& Image() const { return image_; }
    // The picture's own size, as its file gives it, whatever the image's.
    QSize Size() const { return size_; }
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }

    // Writes Bytes() to the path through a temporary file and a rename.
    // False for an empty picture or a write failure.
    bool SaveToFile(const QString& path) const;

private:
    static PictureFile Failure(const QString& error, bool tooLarge = false);

    PictureKind kind_ = PictureKind::None;
    QByteArray bytes_;
    QImage image_;
    QSize size_{0, 0};
    QString error_;
    bool failed_ = false;
    bool tooLarge_ = false;
};

}  // namespace platform
