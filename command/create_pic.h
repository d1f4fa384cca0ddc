// The picture tool: a box by two clicks (taken as clicked), a picture file
// chosen through the host, a picture entity in the box with the picture's
// proportions, and on request its name along the bottom edge.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "command/create_rect.h"
#include "platform/image_files.h"

class CCreatepic : public CCreateRect {
public:
    CCreatepic();
    ~CCreatepic() override;

    std::int32_t GetId() const override { return CmdCreatepic; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
};

// The filter of the picture-open dialog; the combined entry comes first.
QString PictureOpenFilter();

// The model's picture bound (platform::DecodedPictureAllowed, allocation
// limit included) for a size read from a header, before anything is decoded
// or a metafile rendered.
bool PictureSizeAllowed(const QSize& size);

enum class TPictureLoad { Loaded, Unreadable, TooLarge };

// The file's picture as an image: BMP, JPEG and ICO through our readers,
// EMF and placeable WMF through our metafile player, every other format
// through Qt's image plugins (PNG, GIF, TIFF). The file's decode budget
// (platform/decode_budget.h) and PictureSizeAllowed bound what is decoded,
// read from the header before any pixel memory is taken: a metafile is
// rendered scaled down to fit them, a JPEG decoded at the largest of
// libjpeg's scalings (1/2, 1/4, 1/8) that fits. Qt's plugins pay four
// bytes a pixel of the size their reader declares (or, when it cannot
// tell, of what it read). One read at a byte or less a pixel (one bit, a
// palette, greys) may take up to the allocation limit from any file, as a
// JPEG may. Over what is left, such a picture is read whole at its own
// depth and scaled by its nearest pixels, another read smaller where its
// reader scales, and refused as too large where it does not. An indexed
// picture stays indexed. Null on any failure; outcome (when given) tells
// a picture too large from one that does not read.
QImage LoadPictureImage(const QString& path, TPictureLoad* outcome = nullptr);

// The bitmap the tool stores for a loaded picture: an indexed one as an
// indexed bitmap of its depth, greys as an 8-bit one, any other as a
// 24-bit one.
platform::PictureFile PictureToolBitmap(const QImage& image);
