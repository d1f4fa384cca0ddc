// A JPEG as cameras and phones write it: an Exif block (APP1) right after
// the start of image, ahead of everything else.
#pragma once

#include <QByteArray>

namespace camera {

// The JPEG with an Exif block of two entries (make, orientation) put in
// front, its TIFF header in either byte order.
inline QByteArray WithExifBlock(const QByteArray& jpeg, bool bigEndian)
{
    QByteArray tiff;
    auto put = [&](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff += char(bigEndian ? (v >> (8 * (bytes - 1 - i))) & 0xFF : (v >> (8 * i)) & 0xFF);
    };
    tiff += bigEndian ? "MM" : "II";
    put(42, 2);
    put(8, 4);
    put(2, 2);
    put(0x010F, 2), put(2, 2), put(4, 4);
    tiff += QByteArray("Cam\0", 4);
    put(0x0112, 2), put(3, 2), put(1, 4), put(1, 2), put(0, 2);
    put(0, 4);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + body + jpeg.mid(2);
}

}  // namespace camera
