// Hand-assembled pictures of a few bytes that once cost seconds and
// gigabytes to decode, and large valid ones that must still decode. Shared
// by the tests and the fuzz seed generator, which writes the regression
// inputs (fuzz_seeds --costly-pictures DIR).
//
// The JPEGs are arithmetic-coded: libjpeg's arithmetic decoder reads zeros
// where the data ends, without a warning, so a file of headers alone
// decodes as a flat picture of the size its frame declares.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <vector>

#include "run_length_files.h"

namespace costly {

using rlefiles::Bytes;

// ---- JPEG ----

inline QByteArray JpegMarker(int code, const QByteArray& body)
{
    Bytes b;
    b.U8(0xFF).U8(code).U8((body.size() + 2) >> 8).U8((body.size() + 2) & 0xFF);
    return b.Add(body).bytes;
}

inline Bytes& Big16(Bytes& b, int v)
{
    return b.U8((v >> 8) & 0xFF).U8(v & 0xFF);
}

// One quantisation table (0) of ones.
inline QByteArray JpegQuantTable()
{
    return JpegMarker(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
}

struct JpegComponent {
    int id;
    int h = 1, v = 1;
};

// A frame header (SOF0 baseline, SOF2 progressive, SOF9 arithmetic, SOF10
// progressive arithmetic), every component on table 0.
inline QByteArray JpegFrame(int sof, int width, int height, const std::vector<JpegComponent>& components)
{
    Bytes f;
    f.U8(8);
    Big16(f, height);
    Big16(f, width);
    f.U8(int(components.size()));
    for (const JpegComponent& c : components)
        f.U8(c.id).U8(c.h << 4 | c.v).U8(0);
    return JpegMarker(sof, f.bytes);
}

// A scan of the components, tables 0, spectral band ss..se, no successive
// approximation.
inline QByteArray JpegScan(const std::vector<int>& ids, int ss, int se)
{
    Bytes s;
    s.U8(int(ids.size()));
    for (int id : ids)
        s.U8(id).U8(0);
    s.U8(ss).U8(se).U8(0);
    return JpegMarker(0xDA, s.bytes);
}

inline QByteArray JpegStart()
{
    return QByteArray("\xFF\xD8", 2);
}
inline QByteArray JpegEnd()
{
    return QByteArray("\xFF\xD9", 2);
}

// A progressive arithmetic-coded file of `scans` DC scans over all its
// components and no data: every scan walks every block again. 8192 x 4096
// CMYK with 121 scans is 2,031 bytes.
inline QByteArray ProgressiveArithmeticJpeg(int width, int height, int componentCount, int scans)
{
    std::vector<JpegComponent> components;
    std::vector<int> ids;
    for (int i = 1; i <= componentCount; ++i) {
        components.push_back({i});
        ids.push_back(i);
    }
    QByteArray jpeg = JpegStart() + JpegQuantTable() + JpegFrame(0xCA, width, height, components);
    for (int i = 0; i < scans; ++i)
        jpeg += JpegScan(ids, 0, 0);
    return jpeg + JpegEnd();
}

// A sequential arithmetic-coded YCbCr file (one scan) without data: 106
// bytes of headers for any size up to 65535 a side.
inline QByteArray ArithmeticJpeg(int width, int height)
{
    return JpegStart() + JpegQuantTable() + JpegFrame(0xC9, width, height, {{1}, {2}, {3}}) +
           JpegScan({1, 2, 3}, 0, 63) + JpegEnd();
}

// A valid baseline YCbCr 4:2:0 photo of a flat grey, as a phone lays it
// out: Huffman tables of one one-bit code each (DC difference 0, end of
// block), so every block is two zero bits. 8000 x 6000 is 281 kB.
inline QByteArray FlatBaselineJpeg(int width, int height)
{
    Bytes dht;
    // Class 0 (DC) and class 1 (AC), table 0: one code of length 1.
    for (int tableClass : {0, 1}) {
        dht.U8(tableClass << 4);
        dht.U8(1);
        for (int i = 1; i < 16; ++i)
            dht.U8(0);
        dht.U8(0);  // DC category 0 / AC end of block
    }
    const qint64 mcus = qint64((width + 15) / 16) * ((height + 15) / 16);
    const qint64 bits = mcus * 6 * 2;
    QByteArray data((bits + 7) / 8, '\0');
    // Pad the last byte with ones, as an encoder does.
    if (bits % 8 != 0)
        data[data.size() - 1] = char(0xFF >> (bits % 8));
    return JpegStart() + JpegQuantTable() + JpegMarker(0xC4, dht.bytes) +
           JpegFrame(0xC0, width, height, {{1, 2, 2}, {2, 1, 1}, {3, 1, 1}}) + JpegScan({1, 2, 3}, 0, 63) + data +
           JpegEnd();
}

// ---- bitmaps ----

const std::vector<QRgb> kTwoColours{qRgb(255, 255, 255), qRgb(255, 0, 0)};

// An 8-bit run-length DIB of the size holding only its end: 50 bytes.
inline QByteArray EmptyRle8Info(int width, int height)
{
    return rlefiles::DibInfo(width, height, 8, rlefiles::kRle8, kTwoColours);
}

// A 64-byte ".bmp" of an empty 8-bit run-length bitmap.
inline QByteArray EmptyRle8Bmp(int width, int height)
{
    return rlefiles::BmpFile(EmptyRle8Info(width, height), rlefiles::EndOfBitmap());
}

// A 32-bit ".bmp" with an alpha mask (a 124-byte header) and 16 bytes of
// bits: 154 bytes.
inline QByteArray AlphaBmp32(int width, int height)
{
    Bytes h;
    h.U32(124).I32(width).I32(height).U16(1).U16(32).U32(3).U32(0).U32(2835).U32(2835).U32(0).U32(0);
    h.U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF).U32(0xFF000000);
    h.U32(0x73524742);  // sRGB
    while (h.bytes.size() < 124)
        h.U8(0);
    return rlefiles::BmpFile(h.bytes, QByteArray(16, '\x7F'));
}

// ---- metafiles ----

// A placeable WMF of `count` DIBCREATEPATTERNBRUSH records of the empty
// run-length bitmap, none selected: 2,026 bytes for 33 of 8192 x 4096.
inline QByteArray WmfPatternBrushes(int count, int width, int height)
{
    std::vector<QByteArray> records;
    for (int i = 0; i < count; ++i)
        records.push_back(rlefiles::WmfRecord(
            0x0142, Bytes().U16(5).U16(0).Add(EmptyRle8Info(width, height)).Add(rlefiles::EndOfBitmap()).bytes));
    return rlefiles::PlaceableWmf(1000, 1000, records);
}

// A placeable WMF of `count` STRETCHDIB records of the empty bitmap, each
// over the whole picture: 1,762 bytes for 22 of 8192 x 4096.
inline QByteArray WmfStretchDibs(int count, int width, int height)
{
    std::vector<QByteArray> records;
    for (int i = 0; i < count; ++i)
        records.push_back(rlefiles::WmfStretchDib(EmptyRle8Info(width, height) + rlefiles::EndOfBitmap(), width,
                                                  height, QRect(0, 0, 1000, 1000)));
    return rlefiles::PlaceableWmf(1000, 1000, records);
}

// An EMF of `count` STRETCHDIBITS records of the empty bitmap over its
// whole frame: 1,956 bytes for 14 of 8192 x 4096, 396 kB for 3000.
inline QByteArray EmfStretchDibits(int count, int width, int height)
{
    std::vector<QByteArray> records;
    for (int i = 0; i < count; ++i)
        records.push_back(rlefiles::EmfStretchDibits(EmptyRle8Info(width, height), rlefiles::EndOfBitmap(), width,
                                                     height, QRect(0, 0, 400, 300)));
    return rlefiles::Emf(400, 300, records);
}

// An EMF of one CREATEDIBPATTERNBRUSHPT of the empty bitmap, selected, and
// `count` rectangles over its whole frame filled with it: 480 kB for
// 20,000 with a 4096 x 4096 brush.
inline QByteArray EmfPatternFilledRectangles(int count, int width, int height)
{
    std::vector<QByteArray> records{
        rlefiles::EmfDibPatternBrush(1, EmptyRle8Info(width, height), rlefiles::EndOfBitmap()),
        rlefiles::EmfSelectObject(1)};
    for (int i = 0; i < count; ++i)
        records.push_back(rlefiles::EmfRectangle(QRect(0, 0, 400, 300)));
    return rlefiles::Emf(400, 300, records);
}

}  // namespace costly
