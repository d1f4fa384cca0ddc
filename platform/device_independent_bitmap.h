// Device-independent bitmaps as metafile records carry them: a bitmap info
// block (header and colour table) and the pixel bits, kept apart.
#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

struct DibParts {
    QByteArray info;  // BITMAPINFOHEADER (40 bytes), no colour table
    QByteArray bits;  // bottom-up rows, 24-bit BGR, padded to 4 bytes
};

// A 24-bit bottom-up DIB of the image; transparent pixels are flattened
// onto white, as a metafile bitmap has no alpha.
DibParts DibFromImage(const QImage& image);

// The image of a DIB given as its info block and bits (colour table in
// RGBQUADs). A null image for anything damaged or not decodable, for
// bitmaps beyond the picture size or allocation limits (image_files.h),
// refused before any pixel memory is taken, and for top-down run-length
// bitmaps, which the format does not have.
QImage ImageFromDib(const QByteArray& info, const QByteArray& bits);

// Length of the info block (header, masks and colour table) at the start of
// a packed DIB; -1 when it is not a DIB or the block runs past the end.
qsizetype PackedDibInfoSize(const uchar* data, qsizetype size);
// The image of a packed DIB (info block directly followed by the bits).
QImage ImageFromPackedDib(const uchar* data, qsizetype size);

// Height of the DIB's rows as stored: negative for a top-down bitmap, 0 when
// the info block is not a DIB header.
int DibStoredHeight(const QByteArray& info);

}  // namespace platform
