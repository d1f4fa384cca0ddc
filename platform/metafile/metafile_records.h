// Record numbers and field values of the two metafile formats (EMF and the
// 16-bit Windows metafile), shared by the reader, the player and the writers.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QtEndian>

#include <cstdint>
#include <cstring>

#include "platform/read_error.h"

namespace platform {

namespace emf {

// Record types.
constexpr std::uint32_t Header = 1;
constexpr std::uint32_t PolyBezier = 2;
constexpr std::uint32_t Polygon = 3;
constexpr std::uint32_t Polyline = 4;
constexpr std::uint32_t PolyBezierTo = 5;
constexpr std::uint32_t PolylineTo = 6;
constexpr std::uint32_t PolyPolyline = 7;
constexpr std::uint32_t PolyPolygon = 8;
constexpr std::uint32_t SetWindowExtEx = 9;
constexpr std::uint32_t SetWindowOrgEx = 10;
constexpr std::uint32_t SetViewportExtEx = 11;
constexpr std::uint32_t SetViewportOrgEx = 12;
// A reader stops at this record, so a writer must put it after all the others.
constexpr std::uint32_t Eof = 14;
constexpr std::uint32_t SetPixelV = 15;
constexpr std::uint32_t SetMapMode = 17;
constexpr std::uint32_t SetBkMode = 18;
constexpr std::uint32_t SetPolyFillMode = 19;
constexpr std::uint32_t SetRop2 = 20;
constexpr std::uint32_t SetStretchBltMode = 21;
constexpr std::uint32_t SetTextAlign = 22;
constexpr std::uint32_t SetTextColor = 24;
constexpr std::uint32_t SetBkColor = 25;
constexpr std::uint32_t MoveToEx = 27;
constexpr std::uint32_t ExcludeClipRect = 29;
constexpr std::uint32_t IntersectClipRect = 30;
constexpr std::uint32_t ScaleViewportExtEx = 31;
constexpr std::uint32_t ScaleWindowExtEx = 32;
constexpr std::uint32_t SaveDC = 33;
constexpr std::uint32_t RestoreDC = 34;
constexpr std::uint32_t SetWorldTransform = 35;
constexpr std::uint32_t ModifyWorldTransform = 36;
// The operand is either the number of a created object or, with StockFlag set, one of the gdi
// stock numbers.
constexpr std::uint32_t SelectObject = 37;
constexpr std::uint32_t CreatePen = 38;
constexpr std::uint32_t CreateBrushIndirect = 39;
constexpr std::uint32_t DeleteObject = 40;
constexpr std::uint32_t Ellipse = 42;
constexpr std::uint32_t Rectangle = 43;
constexpr std::uint32_t RoundRect = 44;
constexpr std::uint32_t Arc = 45;
constexpr std::uint32_t Chord = 46;
constexpr std::uint32_t Pie = 47;
constexpr std::uint32_t LineTo = 54;
constexpr std::uint32_t SetArcDirection = 57;
constexpr std::uint32_t BeginPath = 59;
constexpr std::uint32_t EndPath = 60;
constexpr std::uint32_t CloseFigure = 61;
constexpr std::uint32_t FillPath = 62;
constexpr std::uint32_t StrokeAndFillPath = 63;
constexpr std::uint32_t StrokePath = 64;
constexpr std::uint32_t SelectClipPath = 67;
constexpr std::uint32_t AbortPath = 68;
constexpr std::uint32_t ExtSelectClipRgn = 75;
constexpr std::uint32_t BitBlt = 76;
constexpr std::uint32_t StretchBlt = 77;
constexpr std::uint32_t StretchDIBits = 81;
constexpr std::uint32_t ExtCreateFontIndirectW = 82;
constexpr std::uint32_t ExtTextOutA = 83;
constexpr std::uint32_t ExtTextOutW = 84;
// The types ending in 16 store each point as two 16-bit integers, where their namesakes above use
// two 32-bit ones.
constexpr std::uint32_t PolyBezier16 = 85;
constexpr std::uint32_t Polygon16 = 86;
constexpr std::uint32_t Polyline16 = 87;
constexpr std::uint32_t PolyBezierTo16 = 88;
constexpr std::uint32_t PolylineTo16 = 89;
constexpr std::uint32_t PolyPolyline16 = 90;
constexpr std::uint32_t PolyPolygon16 = 91;
constexpr std::uint32_t CreateDIBPatternBrushPt = 94;
constexpr std::uint32_t ExtCreatePen = 95;

// Header fields.
constexpr std::uint32_t Signature = 0x464D4520;  // " EMF"
constexpr std::uint32_t Version = 0x00010000;
// The header grew twice by appending fields: 88 + 12 bytes for three pixel format fields gives
// 100, and + 8 for the two micrometre sizes gives 108. The header's own size therefore tells which
// fields are present.
constexpr int HeaderSizeBase = 88;
constexpr int HeaderSizeWithPixelFormat = 100;
constexpr int HeaderSizeWithMicrometres = 108;

// SelectObject: stock objects have the top bit set.
constexpr std::uint32_t StockFlag = 0x80000000;

// ModifyWorldTransform modes.
constexpr std::uint32_t MwtIdentity = 1;
// The record's matrix is applied to a point before the current transform; with MwtRightMultiply it
// is applied after. The two differ as soon as a rotation or scale meets a translation.
constexpr std::uint32_t MwtLeftMultiply = 2;
constexpr std::uint32_t MwtRightMultiply = 3;
constexpr std::uint32_t MwtSet = 4;

// ExtSelectClipRgn modes.
constexpr std::uint32_t RgnAnd = 1;
// Replaces the clip instead of narrowing it; with no region data it takes the clip away.
constexpr std::uint32_t RgnCopy = 5;

}  // namespace emf

namespace wmf {

// Record functions.
constexpr std::uint16_t Eof = 0x0000;
// In records of fixed size the high byte is the number of parameter words: 0 here, 2 for LineTo
// (0x0213), 8 for Arc (0x0817).
constexpr std::uint16_t SaveDC = 0x001E;
constexpr std::uint16_t SetBkMode = 0x0102;
constexpr std::uint16_t SetMapMode = 0x0103;
constexpr std::uint16_t SetRop2 = 0x0104;
constexpr std::uint16_t SetPolyFillMode = 0x0106;
constexpr std::uint16_t SetStretchBltMode = 0x0107;
constexpr std::uint16_t RestoreDC = 0x0127;
constexpr std::uint16_t SelectObject = 0x012D;
constexpr std::uint16_t SetTextAlign = 0x012E;
constexpr std::uint16_t DeleteObject = 0x01F0;
constexpr std::uint16_t SetBkColor = 0x0201;
constexpr std::uint16_t SetTextColor = 0x0209;
constexpr std::uint16_t SetWindowOrg = 0x020B;
constexpr std::uint16_t SetWindowExt = 0x020C;
constexpr std::uint16_t SetViewportOrg = 0x020D;
constexpr std::uint16_t SetViewportExt = 0x020E;
constexpr std::uint16_t OffsetWindowOrg = 0x020F;
constexpr std::uint16_t OffsetViewportOrg = 0x0211;
constexpr std::uint16_t LineTo = 0x0213;
constexpr std::uint16_t MoveTo = 0x0214;
constexpr std::uint16_t Polygon = 0x0324;
constexpr std::uint16_t Polyline = 0x0325;
constexpr std::uint16_t ScaleWindowExt = 0x0410;
constexpr std::uint16_t ScaleViewportExt = 0x0412;
constexpr std::uint16_t ExcludeClipRect = 0x0415;
constexpr std::uint16_t IntersectClipRect = 0x0416;
constexpr std::uint16_t Ellipse = 0x0418;
constexpr std::uint16_t Rectangle = 0x041B;
constexpr std::uint16_t SetPixel = 0x041F;
constexpr std::uint16_t TextOut = 0x0521;
constexpr std::uint16_t PolyPolygon = 0x0538;
constexpr std::uint16_t RoundRect = 0x061C;
constexpr std::uint16_t PatBlt = 0x061D;
constexpr std::uint16_t Arc = 0x0817;
constexpr std::uint16_t Pie = 0x081A;
constexpr std::uint16_t Chord = 0x0830;
constexpr std::uint16_t DibBitBlt = 0x0940;
constexpr std::uint16_t ExtTextOut = 0x0A32;
constexpr std::uint16_t DibStretchBlt = 0x0B41;
constexpr std::uint16_t StretchDib = 0x0F43;
constexpr std::uint16_t DibCreatePatternBrush = 0x0142;
constexpr std::uint16_t CreatePalette = 0x00F7;
constexpr std::uint16_t CreatePatternBrush = 0x01F9;
// Creation records carry no object number. Playback puts the new object in the lowest free slot,
// so a writer has to count slots the same way to be able to select and delete.
constexpr std::uint16_t CreatePenIndirect = 0x02FA;
constexpr std::uint16_t CreateFontIndirect = 0x02FB;
constexpr std::uint16_t CreateBrushIndirect = 0x02FC;
constexpr std::uint16_t CreateRegion = 0x06FF;

// Placeable header.
constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
// 4 bytes of key, 2 of handle, 8 of box, 2 of units per inch, 4 reserved and 2 of checksum.
constexpr int PlaceableHeaderSize = 22;
constexpr int HeaderSize = 18;  // 9 words
constexpr std::uint16_t Version3 = 0x0300;

}  // namespace wmf

// GDI values shared by both formats.
namespace gdi {

constexpr int MmText = 1;
// Modes 2 to 6 have fixed physical units (0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch, 1/1440 inch) and
// y running up, against y running down in MmText.
constexpr int MmLoMetric = 2;
constexpr int MmHiMetric = 3;
constexpr int MmLoEnglish = 4;
constexpr int MmHiEnglish = 5;
constexpr int MmTwips = 6;
// This mode and the next take their scale from the window and viewport extents; the isotropic one
// keeps both axes equally long.
constexpr int MmIsotropic = 7;
constexpr int MmAnisotropic = 8;

// Pen styles and flags.
constexpr std::uint32_t PsStyleMask = 0x0000000F;
constexpr std::uint32_t PsNull = 5;
constexpr std::uint32_t PsUserStyle = 7;
constexpr std::uint32_t PsAlternate = 8;
// Zero, so it can't be tested as a bit: mask with PsEndcapMask and compare. The same holds for
// PsJoinRound and PsJoinMask.
constexpr std::uint32_t PsEndcapRound = 0x00000000;
constexpr std::uint32_t PsEndcapSquare = 0x00000100;
constexpr std::uint32_t PsEndcapFlat = 0x00000200;
constexpr std::uint32_t PsJoinRound = 0x00000000;
constexpr std::uint32_t PsJoinBevel = 0x00001000;
constexpr std::uint32_t PsJoinMiter = 0x00002000;
constexpr std::uint32_t PsEndcapMask = 0x00000F00;
constexpr std::uint32_t PsJoinMask = 0x0000F000;
// Lies above bit 15, so it doesn't fit the 16-bit style word of a WMF pen.
constexpr std::uint32_t PsGeometric = 0x00010000;
constexpr std::uint32_t PsTypeMask = 0x000F0000;

// Brush styles.
constexpr std::uint32_t BsSolid = 0;
constexpr std::uint32_t BsNull = 1;
constexpr std::uint32_t BsHatched = 2;
constexpr std::uint32_t BsPattern = 3;
constexpr std::uint32_t BsDibPattern = 5;
constexpr std::uint32_t BsDibPatternPt = 6;

// Stock objects.
constexpr std::uint32_t WhiteBrush = 0;
constexpr std::uint32_t LtGrayBrush = 1;
constexpr std::uint32_t GrayBrush = 2;
constexpr std::uint32_t DkGrayBrush = 3;
constexpr std::uint32_t BlackBrush = 4;
// With emf::StockFlag added, an EMF SelectObject of 0x80000005 selects this brush.
constexpr std::uint32_t NullBrush = 5;
constexpr std::uint32_t WhitePen = 6;
constexpr std::uint32_t BlackPen = 7;
constexpr std::uint32_t NullPen = 8;
constexpr std::uint32_t OemFixedFont = 10;
constexpr std::uint32_t SystemFixedFont = 16;
constexpr std::uint32_t DefaultGuiFont = 17;
constexpr std::uint32_t DcBrush = 18;
constexpr std::uint32_t DcPen = 19;

// Binary raster operations (SetROP2).
constexpr int R2Not = 6;
// A code is one more than its truth table, whose bits 0 to 3 are the results for pen and
// destination 00, 01, 10 and 11. XOR is 0110 = 6, so 7; copying the pen is 1100 = 12, so 13.
constexpr int R2XorPen = 7;
constexpr int R2NotXorPen = 10;
constexpr int R2CopyPen = 13;

// Ternary raster operations.
constexpr std::uint32_t SrcCopy = 0x00CC0020;
// The third byte is the truth table, found by combining pattern 0xF0, source 0xCC and destination
// 0xAA: 0xCC | 0xAA = 0xEE here, 0xF0 ^ 0xAA = 0x5A for PatInvert.
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t SrcAnd = 0x008800C6;
constexpr std::uint32_t SrcInvert = 0x00660046;
constexpr std::uint32_t PatCopy = 0x00F00021;
constexpr std::uint32_t PatInvert = 0x005A0049;
constexpr std::uint32_t DstInvert = 0x00550009;
constexpr std::uint32_t Blackness = 0x00000042;
constexpr std::uint32_t Whiteness = 0x00FF0062;

// ExtTextOut options.
constexpr std::uint32_t EtoOpaque = 0x0002;
// In the WMF record a rectangle follows the options only when this flag or EtoOpaque is set, so
// the flags decide where the string starts.
constexpr std::uint32_t EtoClipped = 0x0004;
constexpr std::uint32_t EtoGlyphIndex = 0x0010;
constexpr std::uint32_t EtoNoRect = 0x0100;
// The spacing array then holds a pair of x and y for each character, twice the usual number of
// values.
constexpr std::uint32_t EtoPdy = 0x2000;

// Includes the terminating zero, which leaves 31 for the name itself.
constexpr int LfFaceSize = 32;

}  // namespace gdi

// Little-endian fields of one record's bytes; reading past the end throws
// ReadError, so a damaged record can never be read beyond its size.
class RecordReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    RecordReader(const uchar* data, qint64 size) : data_(data), size_(size) {}

    std::int32_t I32() { return qFromLittleEndian<std::int32_t>(Take(4)); }
    std::uint32_t U32() { return qFromLittleEndian<std::uint32_t>(Take(4)); }
    std::int16_t I16() { return qFromLittleEndian<std::int16_t>(Take(2)); }
    std::uint16_t U16() { return qFromLittleEndian<std::uint16_t>(Take(2)); }
    std::uint8_t U8() { return *Take(1); }
    float F32()
    {
        // The integer is put in host order first and then copied bit for bit; NaN and infinity
        // come through unchanged, so callers have to expect them.
        const std::uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    void Skip(qint64 n) { Take(n); }
    void Seek(qint64 pos)
    {
        // The end itself is allowed and leaves nothing remaining. A refused position leaves pos_
        // as it was.
        if (pos < 0 || pos > size_)
            throw ReadError("metafile record field out of range");
        pos_ = pos;
    }
    qint64 Position() const { return pos_; }
    qint64 Remaining() const { return size_ - pos_; }
    qint64 Size() const { return size_; }
    // Points at the start of the record whatever the position, so offsets into it should be
    // checked with Holds first.
    const uchar* Data() const { return data_; }
    // True when [offset, offset + length) lies inside the record.
    bool Holds(qint64 offset, qint64 length) const
    {
        // Subtracts instead of adding, so a huge offset and length can't overflow: in 100 bytes,
        // offset 90 with length 20 fails as 20 > 10. The test of offset comes first and keeps the
        // difference from going negative.
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }
    // A stored count of items of itemBytes each that must fit in what is left.
    qint64 Count(qint64 count, qint64 itemBytes) const
    {
        // Divides instead of multiplying, for the same reason: 10 bytes left hold 2 items of 4
        // bytes, and a count of 3 throws. An itemBytes of 0 sets no upper limit.
        if (count < 0 || (itemBytes > 0 && count > Remaining() / itemBytes))
            throw ReadError("metafile record count beyond the record");
        return count;
    }

private:
    // All reads and skips pass through here, and the check comes before the pointer is formed, so
    // a failed read moves nothing.
    const uchar* Take(qint64 n)
    {
        if (n < 0 || n > size_ - pos_)
            throw ReadError("metafile record shorter than its fields");
        const uchar* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    const uchar* data_;
    qint64 size_;
    // Stays within 0 and size_; Take and Seek rely on this and keep it so.
    qint64 pos_ = 0;
};

// Little-endian parameter bytes of one record being written.
class RecordFields {
public:
    void I32(std::int32_t v) { Put(qToLittleEndian(v)); }
    void U32(std::uint32_t v) { Put(qToLittleEndian(v)); }
    void I16(std::int16_t v) { Put(qToLittleEndian(v)); }
    void U16(std::uint16_t v) { Put(qToLittleEndian(v)); }
    void U8(std::uint8_t v) { bytes.append(char(v)); }
    void F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const QByteArray& b) { bytes.append(b); }
    void Zeros(qsizetype n) { bytes.append(n, '\0'); }
    // 5 bytes get 3 zeros; the outer % 4 turns the 4 that a full multiple would get into 0.
    void Pad4() { Zeros((4 - bytes.size() % 4) % 4); }
    void Pad2() { Zeros(bytes.size() % 2); }
    // An EMF bounds rectangle, inclusive.
    void Box(const QRect& r)
    {
        // QRect's right() is left + width - 1, so a 10 pixel wide box at 0 is written as 0 to 9.
        I32(r.left());
        I32(r.top());
        I32(r.right());
        I32(r.bottom());
    }
    qsizetype Size() const { return bytes.size(); }

    QByteArray bytes;

private:
    template <typename T>
    void Put(T v)
    {
        // The width of the field is that of T, so the parameter type of the callers above fixes
        // the record's layout.
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(T));
    }
};

}  // namespace platform
