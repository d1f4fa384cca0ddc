// JPEG in memory through libjpeg (6b interface). libjpeg's own error handler
// ends the process; here every failure comes back as a null image or false,
// and its warnings go to the debug log instead of stderr.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

class DecodeBudget;

// A decode ends past this many scans: a progressive photo has about ten,
// and each scan may walk every block of the picture again.
inline constexpr int kMaxJpegScans = 32;

// It also ends past the blocks of entropy-coded data its file allows
// (DecodeBudget::BlocksForFileBytes of its own bytes), counted over every
// scan, and once the blocks all decodes of its budget read are past the
// budget's: an arithmetic-coded scan reads a whole picture's blocks from
// no bytes at all.

// libjpeg's coefficient buffers of the whole picture, which it keeps while
// a file of several scans decodes, whatever the scaling: at most those of
// a picture at the pixel limit (DecodedPicturePixelsAllowed) with three
// components at full resolution, 192 MB at Qt's default allocation limit.
// A file of a few kilobytes has fewer: its blocks bound them first.
qint64 JpegCoefficientBytesAllowed();
// The decoded bytes one arithmetic-coded JPEG may take: the file floor, or
// 1024 a byte of its own, so a few hundred bytes never make a picture of
// 128 MB. (Huffman-coded blocks take at least a bit each: the file's block
// count bounds them.)
constexpr qint64 kJpegPixelBytesPerByte = 1024;
qint64 JpegPixelBytesAllowed(qint64 jpegBytes);

struct JpegDecoding {
    // Pays for the pixels before jpeg_start_decompress, up to the limit of
    // decodes whose work is bounded on its own
    // (DecodeBudget::TakeWorkBounded); counts the blocks read. libjpeg's
    // coefficient buffers, freed as the decode ends, are bounded on their
    // own (JpegCoefficientBytesAllowed). Null: a budget of the file's own
    // bytes.
    DecodeBudget* budget = nullptr;
    // A picture that does not fit at full size is decoded at the largest of
    // libjpeg's scalings (1/2, 1/4, 1/8) that fits.
    bool shrinkToFit = false;
    // Set when the picture was refused for its size.
    bool tooLarge = false;
    // The scaling taken: 1, 2, 4 or 8 (the picture's side divided by it).
    int denominator = 1;
    // The picture's own size, as its header gives it, whatever the scaling;
    // invalid when the header did not read.
    QSize fullSize;
    // Blocks read from the entropy-coded data, over every scan.
    qint64 blocks = 0;
};

// Decodes a whole JPEG file held in memory to QImage::Format_RGB32
// (grey, YCbCr, RGB, CMYK and YCCK files; baseline and progressive).
// A damaged header, an unsupported file, a file that ends early or whose
// compressed data is corrupt, one of more than kMaxJpegScans scans or of
// more blocks to read than its file or budget allows, or a
// picture above QImageReader's allocation limit, the picture size limits
// (image_files.h) or what is left of the decode budget gives a null image;
// `error` (when given) receives libjpeg's message.
// Benign warnings (extra bytes between markers and the like) only go to the
// debug log. The JFIF density, when it is in dots per inch or centimetre,
// becomes the image's dots per metre.
QImage DecodeJpeg(const QByteArray& bytes, QString* error = nullptr);
QImage DecodeJpeg(const QByteArray& bytes, JpegDecoding& how, QString* error = nullptr);

// Encodes an image as a baseline JFIF at `quality` (clamped to 1..100) with
// full-resolution colour (4:4:4: every component sampled 1 x 1), so sharp
// colour edges do not bleed. Transparent pixels are put on white first.
// The image's dots per metre are written as the JFIF density in dots per
// inch. False (and `out` untouched) for a null image or a libjpeg failure.
bool EncodeJpeg(const QImage& image, int quality, QByteArray* out, QString* error = nullptr);

}  // namespace platform
