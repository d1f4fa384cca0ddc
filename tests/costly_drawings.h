// Drawings holding the costly pictures of costly_pictures.h as their users
// meet them: picture records and metafile blocks of a ".pmt" file, and the
// input of the metafile export fuzz target. The pictures are stored as
// they are (kept undecoded while the drawing is made).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "costly_pictures.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "entity/picture.h"
#include "platform/binary_file.h"
#include "platform/metafile/metafile.h"

namespace costly {

inline QByteArray DrawingBytes(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.TakeBuffer();
}

// A small sheet of picture records, one for each picture's bytes under
// the extension, side by side.
inline QByteArray DrawingOfPictures(const std::vector<QByteArray>& pictures, const QString& ext)
{
    Tpmtgra drawing;
    drawing.pageWidth = 120;
    drawing.pageHeight = 90;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const double x = -50 + double(i % 10) * 10;
        const double y = 40 - double(i / 10) * 10;
        drawing.AddEntity(std::make_unique<CPicture>(TPosition2D(x, y), TPosition2D(x + 8, y - 8),
                                                     TBlockPicture::Undecoded(pictures[i]), ext));
    }
    return DrawingBytes(drawing);
}

// `count` records of the same bytes.
inline QByteArray DrawingOfPictures(int count, const QByteArray& bytes, const QString& ext)
{
    return DrawingOfPictures(std::vector<QByteArray>(std::size_t(count), bytes), ext);
}

// A small sheet with one block of the metafile over most of it.
inline QByteArray DrawingOfBlock(const QByteArray& metafile)
{
    Tpmtgra drawing;
    drawing.pageWidth = 120;
    drawing.pageHeight = 90;
    drawing.AddEntity(std::make_unique<CGraphic>(TPosition2D(-40, 30), TPosition2D(40, -30),
                                                 TBlockPicture(platform::Metafile::FromBytes(metafile))));
    return DrawingBytes(drawing);
}

// An A0 sheet of `copies` entities side by side, each over the sheet's
// height and as wide as its slot: `make` gives one for its corners.
template <class Make>
std::unique_ptr<Tpmtgra> SheetOfCopies(int copies, Make&& make)
{
    auto drawing = std::make_unique<Tpmtgra>();
    drawing->pageWidth = 1189;
    drawing->pageHeight = 841;
    const double slot = 1160.0 / copies;
    for (int i = 0; i < copies; ++i) {
        const double x = -580 + i * slot;
        drawing->AddEntity(make(TPosition2D(x + 5, 390.0), TPosition2D(x + slot - 5, -390.0)));
    }
    return drawing;
}

// Copies of one block of the metafile, sharing it as pasted copies do.
inline std::unique_ptr<Tpmtgra> SheetOfBlockCopies(const QByteArray& metafile, int copies)
{
    const TBlockPicture picture(platform::Metafile::FromBytes(metafile));
    return SheetOfCopies(copies, [&](const TPosition2D& a, const TPosition2D& b) {
        return std::make_unique<CGraphic>(a, b, picture);
    });
}

// Copies of one picture record (bytes under the extension), sharing its
// decode as pasted copies do.
inline std::unique_ptr<Tpmtgra> SheetOfPictureCopies(const QByteArray& bytes, const QString& ext, int copies)
{
    const TBlockPicture picture = TBlockPicture::FromRasterBytes(bytes, platform::PictureKindFromExtension(ext));
    return SheetOfCopies(copies, [&](const TPosition2D& a, const TPosition2D& b) {
        return std::make_unique<CPicture>(a, b, picture, ext);
    });
}

// The metafile export target's input: no flags, no turn, the box from
// (-40, 30) to (40, -30) mm, then the metafile.
inline QByteArray MetafileExportInput(const QByteArray& metafile)
{
    Bytes b;
    b.U8(0).U16(0);
    for (int v : {-400, 300, 400, -300})
        b.U16(std::uint32_t(std::uint16_t(std::int16_t(v))));
    return b.Add(metafile).bytes;
}

}  // namespace costly
