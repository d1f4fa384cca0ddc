#include "support/font_records.h"

#include "support/component_stream.h"
#include "support/string_records.h"

namespace support {

namespace {

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::FontValue;

constexpr std::int32_t kFieldsTag = 5;
constexpr std::int32_t kStreamMarker = -1;
constexpr std::int32_t kMaxStreamBytes = 64 * 1024 * 1024;

int StyleFromFlags(BinaryReader& in)
{
    // A flag counts only when it is exactly 1.
    int style = 0;
    if (in.ReadInt32() == 1)
        style |= platform::FontStyleBold;
    if (in.ReadInt32() == 1)
        style |= platform::FontStyleItalic;
    if (in.ReadInt32() == 1)
        style |= platform::FontStyleUnderline;
    if (in.ReadInt32() == 1)
        style |= platform::FontStyleStrikeOut;
    return style;
}

// int32 n and n bytes of component stream; the font becomes the edit's font.
void ReadStreamBody(FontValue& font, BinaryReader& in)
{
    const qint64 n = in.CheckCount(in.ReadInt32(), 1, kMaxStreamBytes, "font stream length");
    font = ReadEditFont(in.ReadBytes(n));
}

void ReadFontNarrow(FontValue& font, BinaryReader& in)
{
    font.name = NarrowToRecordText(ReadStdString(in));
    font.color = platform::TColor(in.ReadInt32());
    font.SetSize(in.ReadInt32());
    font.charset = in.ReadByte();
    font.style = StyleFromFlags(in);
}

}  // namespace

void SaveFont(const TKvFont& wrapper, BinaryWriter& out)
{
    out.WriteInt32(kFieldsTag);
    WriteFontFields(wrapper.font, out);
}

void LoadFont(TKvFont& wrapper, BinaryReader& in)
{
    const std::uint32_t tag = in.ReadUInt32();
    switch (tag) {
    case 0:
    case 1:
        break;
    case 2:
        ReadFontLegacy(in, wrapper.font);
        break;
    case 3:
        ReadFontNarrow(wrapper.font, in);
        break;
    case 5:
        ReadFontFields(wrapper.font, in);
        break;
    default:  // 4, 6 and above, and the negative tags
        ReadFontStream(wrapper.font, in);
        break;
    }
}

void WriteFontFields(const FontValue& font, BinaryWriter& out)
{
    out.WriteInt32(0);
    out.WriteByte(font.charset);
    out.WriteInt32(std::int32_t(font.color));
    WriteUString(out, font.name);
    out.WriteInt32(font.orientation);
    out.WriteByte(font.pitch);
    out.WriteByte(font.quality);
    out.WriteInt32(font.Size());
    out.WriteInt32(font.Height());
    out.WriteInt32(font.Bold() ? 1 : 0);
    out.WriteInt32(font.Italic() ? 1 : 0);
    out.WriteInt32(font.Underline() ? 1 : 0);
    out.WriteInt32(font.StrikeOut() ? 1 : 0);
}

void ReadFontFields(FontValue& font, BinaryReader& in)
{
    // No other version was ever written; reading on would take its fields
    // for the ones that follow.
    if (in.ReadInt32() != 0)
        in.Fail("font record version");
    font.charset = in.ReadByte();
    font.color = platform::TColor(in.ReadInt32());
    font.name = ReadUString(in);
    font.orientation = in.ReadInt32();
    font.pitch = in.ReadByte();
    font.quality = in.ReadByte();
    font.SetSize(in.ReadInt32());
    font.SetHeight(in.ReadInt32());
    font.style = StyleFromFlags(in);
}

void ReadFontStream(FontValue& font, BinaryReader& in)
{
    if (in.ReadInt32() > 0)
        in.Fail("font stream version");
    ReadStreamBody(font, in);
}

void ReadFontLegacy(BinaryReader& in, FontValue& font)
{
    font.color = platform::TColor(in.ReadInt32());
    font.name = NarrowToRecordText(ReadStdString(in));
    const std::int32_t marker = in.ReadInt32();
    if (marker == kStreamMarker)
        ReadStreamBody(font, in);
    else if (marker >= 0)
        font.SetSize(marker);  // an older record, which ends with the size
}

void WriteFontRecord(BinaryWriter& out, const FontValue& font)
{
    out.WriteInt32(std::int32_t(font.color));
    WriteAnsiString(out, UStringToStdString(font.name));
    out.WriteInt32(kStreamMarker);
    const QByteArray stream = WriteEditFont(font);
    out.WriteInt32(std::int32_t(stream.size()));
    out.WriteBytes(stream);
}

void ReadFontRecord(BinaryReader& in, FontValue& font)
{
    ReadFontLegacy(in, font);
}

bool FontsEqual(const FontValue& a, const FontValue& b)
{
    return a.name == b.name && a.color == b.color && a.Size() == b.Size()
        && FontStylesEqual(a, b) && a.charset == b.charset;
}

bool FontStylesEqual(const FontValue& a, const FontValue& b)
{
    return a.style == b.style;
}

}  // namespace support
