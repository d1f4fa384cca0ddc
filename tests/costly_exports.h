// Files of a few hundred bytes whose export once wrote tens of megabytes
// for each file: a pattern brush of an empty run-length bitmap filling a
// rectangle, and a block whose page-sized bitmap is pasted again and again.
// Shared by the tests and the fuzz seed generator.
#pragma once

#include <QByteArray>
#include <QRect>

#include <memory>

#include "costly_drawings.h"
#include "costly_pictures.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "platform/metafile/metafile.h"
#include "run_length_files.h"

namespace costly {

// An EMF of 400 x 300 pixels: a pattern brush of an empty 4096 x 4096
// run-length bitmap, selected, and one rectangle over the picture: 228 bytes.
inline QByteArray EmfPatternRectangle()
{
    return rlefiles::Emf(400, 300,
                         {rlefiles::EmfDibPatternBrush(1, EmptyRle8Info(4096, 4096), rlefiles::EndOfBitmap()),
                          rlefiles::EmfSelectObject(1), rlefiles::EmfRectangle(QRect(0, 0, 400, 300))});
}

// The same as a placeable WMF: 128 bytes.
inline QByteArray WmfPatternRectangle()
{
    return rlefiles::PlaceableWmf(
        1000, 1000,
        rlefiles::WmfPatternFill(EmptyRle8Info(4096, 4096) + rlefiles::EndOfBitmap(), QRect(0, 0, 1000, 1000)));
}

// An EMF of 400 x 300 pixels of one STRETCHDIBITS of an empty 8192 x 2048
// run-length bitmap over all of it: 240 bytes.
inline QByteArray EmfPageBitmap()
{
    return rlefiles::Emf(400, 300,
                         {rlefiles::EmfStretchDibits(EmptyRle8Info(8192, 2048), rlefiles::EndOfBitmap(), 8192, 2048,
                                                     QRect(0, 0, 400, 300))});
}

// An A0 sheet with `copies` blocks of the metafile over most of it, the
// copies sharing the metafile as pasted copies do.
inline QByteArray A0DrawingOfBlocks(const QByteArray& metafile, int copies)
{
    Tpmtgra drawing;
    drawing.pageWidth = 841;
    drawing.pageHeight = 1189;
    const platform::Metafile shared = platform::Metafile::FromBytes(metafile);
    for (int i = 0; i < copies; ++i)
        drawing.AddEntity(std::make_unique<CGraphic>(TPosition2D(-400 + i % 10, 560 - i / 10),
                                                     TPosition2D(400 - i % 10, -560 + i / 10), TBlockPicture(shared)));
    return DrawingBytes(drawing);
}

}  // namespace costly
