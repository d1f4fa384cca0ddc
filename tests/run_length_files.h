// Hand-assembled run-length bitmaps and the files that carry them: ".bmp"
// files, EMF and placeable WMF records. Shared by the tests and the fuzz
// seed generator; every size is the caller's, so a header may declare far
// more pixels than its few bytes of stream hold.
#pragma once

#include <QByteArray>
#include <QImageReader>
#include <QRect>
#include <QRgb>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rlefiles {

constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;

class Bytes {
public:
    Bytes& U8(int v)
    {
        bytes.append(char(v));
        return *this;
    }
    Bytes& U16(std::uint32_t v)
    {
        char b[2];
        qToLittleEndian(std::uint16_t(v), b);
        bytes.append(b, 2);
        return *this;
    }
    Bytes& U32(std::uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
        return *this;
    }
    Bytes& I32(std::int32_t v) { return U32(std::uint32_t(v)); }
    Bytes& Add(const QByteArray& b)
    {
        bytes += b;
        return *this;
    }
    QByteArray bytes;
};

// A 40-byte bitmap header and its colour table (length in the used-colours
// field); height negative for top-down rows.
inline QByteArray DibInfo(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression,
                          const std::vector<QRgb>& table, std::uint32_t bitsSize = 0)
{
    Bytes b;
    b.U32(40).I32(width).I32(height).U16(1).U16(std::uint32_t(bitCount)).U32(compression).U32(bitsSize);
    b.U32(0).U32(0).U32(std::uint32_t(table.size())).U32(0);
    for (QRgb c : table)
        b.U8(qBlue(c)).U8(qGreen(c)).U8(qRed(c)).U8(0);
    return b.bytes;
}

// Only the end-of-bitmap code: the few bytes a forged header needs.
inline QByteArray EndOfBitmap()
{
    return QByteArray("\x00\x01", 2);
}

// A small picture in both forms: 8 bits a pixel, a run of four 1s and a
// line end, then an absolute stretch 2 0 1 and the end; 4 bits a pixel, a
// run 1 2 1 2 and a line end, then absolute 3 1 0 and the end.
inline QByteArray SmallRle8Bits()
{
    return QByteArray("\x04\x01\x00\x00\x00\x03\x02\x00\x01\x00\x00\x01", 12);
}
inline QByteArray SmallRle4Bits()
{
    return QByteArray("\x04\x12\x00\x00\x00\x03\x31\x00\x00\x01", 10);
}
inline QByteArray SmallRleInfo(int bitCount)
{
    return DibInfo(4, 2, bitCount, bitCount == 8 ? kRle8 : kRle4,
                   {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0)});
}

// A ".bmp" file of the DIB; the bits at bitsAt, or right after the info
// block when it is negative (the offset field then says so too).
inline QByteArray BmpFile(const QByteArray& info, const QByteArray& bits, qint64 bitsAt = -1)
{
    const std::uint32_t offset = bitsAt < 0 ? std::uint32_t(14 + info.size()) : std::uint32_t(bitsAt);
    Bytes b;
    b.U8('B').U8('M').U32(std::uint32_t(14 + info.size() + bits.size())).U16(0).U16(0).U32(offset);
    return b.Add(info).Add(bits).bytes;
}

// ---- EMF ----

inline QByteArray EmfRecord(std::uint32_t type, const QByteArray& params)
{
    QByteArray padded = params;
    while (padded.size() % 4 != 0)
        padded.append('\0');
    Bytes b;
    b.U32(type).U32(std::uint32_t(8 + padded.size()));
    return b.Add(padded).bytes;
}

// An EMF whose frame is width x height pixels at 96 dpi.
inline QByteArray Emf(int width, int height, const std::vector<QByteArray>& records)
{
    QByteArray body;
    for (const QByteArray& r : records)
        body += r;
    Bytes eof;
    eof.U32(14).U32(20).U32(0).U32(16).U32(20);
    Bytes h;
    h.U32(1).U32(88).I32(0).I32(0).I32(width - 1).I32(height - 1);
    h.I32(0).I32(0).I32(std::int32_t(std::lround(width * 2540.0 / 96))).I32(std::int32_t(std::lround(height * 2540.0 / 96)));
    h.U32(0x464D4520).U32(0x10000).U32(std::uint32_t(88 + body.size() + eof.bytes.size()));
    h.U32(std::uint32_t(records.size() + 2)).U16(4).U16(0).U32(0).U32(0).U32(0);
    h.I32(1024).I32(768).I32(320).I32(240);
    return h.bytes + body + eof.bytes;
}

// STRETCHDIBITS of the whole DIB over dest (logical units).
inline QByteArray EmfStretchDibits(const QByteArray& info, const QByteArray& bits, int sourceW, int sourceH,
                                   const QRect& dest)
{
    const std::uint32_t head = 80;  // type, size and the fixed fields
    Bytes f;
    f.I32(dest.left()).I32(dest.top()).I32(dest.right()).I32(dest.bottom());
    f.I32(dest.x()).I32(dest.y()).I32(0).I32(0).I32(sourceW).I32(sourceH);
    f.U32(head).U32(std::uint32_t(info.size())).U32(std::uint32_t(head + info.size())).U32(std::uint32_t(bits.size()));
    f.U32(0).U32(0x00CC0020).I32(dest.width()).I32(dest.height());
    return EmfRecord(81, f.Add(info).Add(bits).bytes);
}

// CREATEDIBPATTERNBRUSHPT of the DIB into object slot.
inline QByteArray EmfDibPatternBrush(std::uint32_t slot, const QByteArray& info, const QByteArray& bits)
{
    const std::uint32_t head = 32;
    Bytes f;
    f.U32(slot).U32(0).U32(head).U32(std::uint32_t(info.size())).U32(std::uint32_t(head + info.size()));
    f.U32(std::uint32_t(bits.size()));
    return EmfRecord(94, f.Add(info).Add(bits).bytes);
}

inline QByteArray EmfSelectObject(std::uint32_t slot)
{
    return EmfRecord(37, Bytes().U32(slot).bytes);
}

inline QByteArray EmfRectangle(const QRect& box)
{
    return EmfRecord(43, Bytes().I32(box.left()).I32(box.top()).I32(box.right()).I32(box.bottom()).bytes);
}

// ---- placeable WMF ----

// Parameters as 16-bit words, then the DIB.
inline QByteArray WmfRecord(std::uint16_t function, const QByteArray& params)
{
    QByteArray padded = params;
    if (padded.size() % 2 != 0)
        padded.append('\0');
    Bytes b;
    b.U32(std::uint32_t(3 + padded.size() / 2)).U16(function);
    return b.Add(padded).bytes;
}

// A placeable WMF of width x height logical units at 1440 a inch.
inline QByteArray PlaceableWmf(int width, int height, const std::vector<QByteArray>& records)
{
    QByteArray body;
    std::uint32_t largest = 3;
    for (const QByteArray& r : records) {
        body += r;
        largest = std::max<std::uint32_t>(largest, std::uint32_t(r.size() / 2));
    }
    body += WmfRecord(0, {});
    Bytes p;
    p.U32(0x9AC6CDD7).U16(0).U16(0).U16(0).U16(std::uint32_t(width)).U16(std::uint32_t(height)).U16(1440).U32(0);
    std::uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<std::uint16_t>(p.bytes.constData() + i);
    p.U16(sum);
    Bytes h;
    h.U16(1).U16(9).U16(0x300).U32(std::uint32_t((18 + body.size()) / 2)).U16(4).U32(largest).U16(0);
    return p.bytes + h.bytes + body;
}

// STRETCHDIB of a packed DIB over dest.
inline QByteArray WmfStretchDib(const QByteArray& packedDib, int sourceW, int sourceH, const QRect& dest)
{
    Bytes f;
    f.U32(0x00CC0020).U16(0).U16(std::uint32_t(sourceH)).U16(std::uint32_t(sourceW)).U16(0).U16(0);
    f.U16(std::uint32_t(dest.height())).U16(std::uint32_t(dest.width())).U16(std::uint32_t(dest.y()));
    f.U16(std::uint32_t(dest.x()));
    return WmfRecord(0x0F43, f.Add(packedDib).bytes);
}

// DIBCREATEPATTERNBRUSH of a packed DIB (object 0 when none is held),
// selected, and a rectangle filled with it.
inline std::vector<QByteArray> WmfPatternFill(const QByteArray& packedDib, const QRect& box)
{
    return {WmfRecord(0x0142, Bytes().U16(5).U16(0).Add(packedDib).bytes), WmfRecord(0x012D, Bytes().U16(0).bytes),
            WmfRecord(0x041B, Bytes()
                                  .U16(std::uint32_t(box.bottom() + 1))
                                  .U16(std::uint32_t(box.right() + 1))
                                  .U16(std::uint32_t(box.top()))
                                  .U16(std::uint32_t(box.left()))
                                  .bytes)};
}

// Qt's readers' allocation limit (MB) for the life of the object.
class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(int megabytes) : previous_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~ScopedAllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

private:
    int previous_;
};

}  // namespace rlefiles
