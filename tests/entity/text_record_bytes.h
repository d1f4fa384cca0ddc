// Hand-assembled pieces of the text entities' records, shared by their tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "platform/binary_file.h"
#include "platform/font_value.h"
#include "support/font_records.h"

namespace textrecords {

// Fields appended one by one, little-endian.
class Bytes {
public:
    Bytes& I32(std::int32_t v)
    {
        out_.WriteInt32(v);
        return *this;
    }
    Bytes& U8(std::uint8_t v)
    {
        out_.WriteByte(v);
        return *this;
    }
    Bytes& F64(double v)
    {
        out_.WriteDouble(v);
        return *this;
    }
    // Text record: int32 units, the units, a 0x0000 unit (none when empty).
    Bytes& Text(const QString& s)
    {
        I32(static_cast<std::int32_t>(s.size()));
        if (s.isEmpty())
            return *this;
        for (QChar c : s)
            out_.WriteUInt16(c.unicode());
        out_.WriteUInt16(0);
        return *this;
    }
    // Narrow text record: int32 bytes, the code page 936 bytes.
    Bytes& Narrow(const QByteArray& gbk)
    {
        I32(static_cast<std::int32_t>(gbk.size()));
        out_.WriteBytes(gbk);
        return *this;
    }
    Bytes& Raw(const QByteArray& raw)
    {
        out_.WriteBytes(raw);
        return *this;
    }
    QByteArray Get() const { return out_.Buffer(); }

private:
    platform::BinaryWriter out_;
};

inline const QByteArray kGbkSong("\xCB\xCE\xCC\xE5");  // 宋体
inline const QByteArray kGbkLine("\xD2\xBB\xD0\xD0");  // 一行

// The rectangle record of a text box 100 x 10 with p1 at (0, 10): marker
// -1, the entity record (layout -2: pen style 5, brush clear, layer 2),
// p1 (0, 10), p2 (100, 0), p3 (0, 0), p4 (100, 10).
inline QByteArray RectanglePart(const QString& caption, std::int32_t typeId)
{
    return Bytes()
        .I32(-1)
        .I32(-2)
        .Text(caption)
        .I32(typeId)
        .I32(0)
        .I32(5)
        .I32(1)
        .I32(1)
        .I32(0)
        .I32(2)
        .I32(0)
        .F64(0)
        .F64(10)
        .F64(100)
        .F64(0)
        .F64(0)
        .F64(0)
        .F64(100)
        .F64(10)
        .Get();
}

// The same without either marker and with the caption narrow: the oldest
// records.
inline QByteArray OldestRectanglePart(const QByteArray& gbkCaption, std::int32_t typeId)
{
    return Bytes()
        .Narrow(gbkCaption)
        .I32(typeId)
        .I32(0)
        .I32(5)
        .I32(1)
        .I32(1)
        .I32(0)
        .I32(2)
        .F64(0)
        .F64(10)
        .F64(100)
        .F64(0)
        .F64(0)
        .F64(0)
        .F64(100)
        .F64(10)
        .Get();
}

// An entity font record of an old writer: colour 0xFF, narrow face 宋体,
// size 14 in place of the stream marker.
inline QByteArray OldFontRecord()
{
    return Bytes().I32(0xFF).Narrow(kGbkSong).I32(14).Get();
}

// The entity font record as it is written now.
inline QByteArray FontRecord(const platform::FontValue& font)
{
    platform::BinaryWriter out;
    support::WriteFontRecord(out, font);
    return out.Buffer();
}

}  // namespace textrecords
