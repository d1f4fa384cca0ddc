// JPEG in memory through libjpeg (6b interface). libjpeg's own error handler
// ends the process; here every failure comes back as a null image or false,
// and its warnings go to the debug log instead of stderr.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Decodes a whole JPEG file held in memory to QImage::Format_RGB32
// (grey, YCbCr, RGB, CMYK and YCCK files; baseline and progressive).
// A damaged header, an unsupported file, a file that ends early or whose
// compressed data is corrupt, or a picture above QImageReader's allocation
// limit or the picture size limits (image_files.h) gives a null image; `error` (when given) receives libjpeg's message.
// Benign warnings (extra bytes between markers and the like) only go to the
// debug log. The JFIF density, when it is in dots per inch or centimetre,
// becomes the image's dots per metre.
QImage DecodeJpeg(const QByteArray& bytes, QString* error = nullptr);

// Encodes an image as a baseline JFIF at `quality` (clamped to 1..100) with
// full-resolution colour (4:4:4: every component sampled 1 x 1), so sharp
// colour edges do not bleed. Transparent pixels are put on white first.
// The image's dots per metre are written as the JFIF density in dots per
// inch. False (and `out` untouched) for a null image or a libjpeg failure.
bool EncodeJpeg(const QImage& image, int quality, QByteArray* out, QString* error = nullptr);

}  // namespace platform
