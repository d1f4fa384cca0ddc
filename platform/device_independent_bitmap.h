// Device-independent bitmaps as metafile records carry them: a bitmap info
// block (header and colour table) and the pixel bits, kept apart.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QTransform>

namespace platform {

class DecodeBudget;

struct DibParts {
    QByteArray info;  // BITMAPINFOHEADER (40 bytes), no colour table
    QByteArray bits;  // bottom-up rows, 24-bit BGR, padded to 4 bytes
};

// A 24-bit bottom-up DIB of the image; transparent pixels are flattened
// onto white, as a metafile bitmap has no alpha.
DibParts DibFromImage(const QImage& image);

// The size a recording keeps of a bitmap drawn into dest (logical units)
// under the logical-to-device transform: the image's, made smaller where it
// holds more pixels than dest covers on the device along its width or
// height (at least one a side), so no bitmap is recorded beyond what it
// shows.
QSize SizeToCover(const QImage& image, const QRect& dest, const QTransform& toDevice);

// The image of a DIB given as its info block and bits (colour table in
// RGBQUADs), in the format its depth gives (indexed bitmaps indexed). A
// null image for anything damaged or not decodable, for bitmaps beyond the
// picture size or allocation limits (image_files.h) or what is left of the
// budget (decode_budget.h; without one, a budget of the DIB's own bytes),
// refused before any pixel memory is taken, and for top-down run-length
// bitmaps, which the format does not have. tooLarge (when given) tells a
// refusal for the size from damage.
QImage ImageFromDib(const QByteArray& info, const QByteArray& bits, DecodeBudget* budget = nullptr,
                    bool* tooLarge = nullptr);
// The same as a picture that draws without a conversion: RGB32, or
// ARGB32_Premultiplied when it has transparency. The budget pays for the
// decoded picture and its copy in that format; run-length bitmaps are
// decoded straight into RGB32.
QImage DrawableImageFromDib(const QByteArray& info, const QByteArray& bits, DecodeBudget* budget = nullptr,
                            bool* tooLarge = nullptr);

// Length of the info block (header, masks and colour table) at the start of
// a packed DIB; -1 when it is not a DIB or the block runs past the end.
qsizetype PackedDibInfoSize(const uchar* data, qsizetype size);
// The image of a packed DIB (info block directly followed by the bits).
QImage ImageFromPackedDib(const uchar* data, qsizetype size, DecodeBudget* budget = nullptr);
QImage DrawableImageFromPackedDib(const uchar* data, qsizetype size, DecodeBudget* budget = nullptr);

// Bytes a decode of the DIB takes at its peak (the picture in the format
// its depth gives and, for drawable, its RGB32 copy); -1 when the info
// block is not a DIB header, the most a qint64 holds for a size beyond the
// picture limits.
qint64 DibDecodePeakBytes(const QByteArray& info, bool drawable);

// Width of the DIB's rows, as its header's layout gives it (16 bits in the
// oldest); 0 when the info block is not a DIB header.
qint64 DibWidth(const QByteArray& info);

// The picture in a format that draws without a conversion per paint
// (premultiplied with alpha, RGB32 otherwise); converted in place where the
// depth stays.
QImage DrawableFormat(QImage image);
// Height of the DIB's rows as stored: negative for a top-down bitmap, 0 when
// the info block is not a DIB header.
int DibStoredHeight(const QByteArray& info);

}  // namespace platform
