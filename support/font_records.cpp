/*
 * Stores a font in several binary layouts and reads them back, either behind a tag that selects
 * the layout or as an untagged record placed inside other records. LoadFont dispatches to one
 * reader per layout, while SaveFont writes only the field layout. The stream layout and the
 * untagged record meet in ReadStreamBody, which hands the bytes to the component stream parser.
 * All readers take values in sequence from one BinaryReader, so the order of the calls is the
 * format itself. WriteFontRecord keeps finished records per thread and repeats them for equal
 * fonts.
 */
#include "support/font_records.h"

#include <unordered_map>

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

// Takes four integers whatever they hold, so the reader always ends up behind the flags. For
// example 1, 0, 2, 1 gives bold and strikeout; the 2 does not count.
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
    // The length is checked before a view of that size is taken from the reader.
    const qint64 n = in.CheckCount(in.ReadInt32(), 1, kMaxStreamBytes, "font stream length");
    // The cached font is valid only until the next call on this thread, so it is copied into the
    // caller's font at once.
    font = ReadEditFontCached(in.ReadView(n));
}

// This layout holds no orientation, pitch or quality; those keep the values the font had before
// the call.
void ReadFontNarrow(FontValue& font, BinaryReader& in)
{
    font.name = ReadStreamString(in);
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
    // Read unsigned, so that a tag of -1 arrives as 4294967295 and falls into the default branch
    // with the other large tags.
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
    // The size must be read to reach the height, which is applied last. Swapping the two calls
    // would let the size decide.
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
    // The name is read here as a length and a view, because whether it needs converting is known
    // only after the marker behind it.
    const std::int32_t nameBytes = in.ReadInt32();
    in.CheckCount(nameBytes, 1, kMaxNarrowBytes, "narrow text length");
    const QByteArrayView name = in.ReadView(nameBytes);
    const std::int32_t marker = in.ReadInt32();
    if (marker == kStreamMarker) {
        // The stream's font replaces colour and name: the narrow name is not
        // converted for nothing.
        ReadStreamBody(font, in);
        return;
    }
    font.name = StdStringToUString(name.toByteArray());
    // A marker of 12 sets size 12, while -2 leaves the size the font already had.
    if (marker >= 0)
        font.SetSize(marker);  // an older record, which ends with the size
}

namespace {

// The map compares keys with the font's own equality, so a field mixed in here must be one that
// equality compares too. Leaving a field out would only cost collisions.
struct FontHash {
    std::size_t operator()(const FontValue& f) const
    {
        std::size_t h = qHash(f.name);
        // Charset, pitch and quality share one number: 134, 1 and 2 give 134 * 65536 + 256 + 2 =
        // 8782082. Multiplying before each xor makes the result depend on which field holds a
        // value.
        for (const std::size_t v : {std::size_t(f.color), std::size_t(f.Height()), std::size_t(f.style),
                                    std::size_t(f.charset) << 16 | std::size_t(f.pitch) << 8 | f.quality,
                                    std::size_t(std::uint32_t(f.orientation))})
            h = h * 1000003u ^ v;
        return h;
    }
};

// Writes the parts in the order ReadFontLegacy takes them. The marker sends that reader to the
// stream, whose font then replaces the colour and name in front.
QByteArray BuildFontRecord(const FontValue& font)
{
    BinaryWriter out;
    out.WriteInt32(std::int32_t(font.color));
    WriteAnsiString(out, UStringToStdString(font.name));
    out.WriteInt32(kStreamMarker);
    const QByteArray stream = WriteEditFont(font);
    out.WriteInt32(std::int32_t(stream.size()));
    out.WriteBytes(stream);
    return out.TakeBuffer();
}

}  // namespace

void WriteFontRecord(BinaryWriter& out, const FontValue& font)
{
    // The record depends on the font value alone: each distinct font is
    // converted (name to code page 936, the component stream) once per
    // thread. Past kMaxFonts distinct fonts the memory starts afresh.
    constexpr std::size_t kMaxFonts = 4096;
    thread_local std::unordered_map<FontValue, QByteArray, FontHash> known;
    auto it = known.find(font);
    if (it == known.end()) {
        // The record is built before the map is touched. With 4096 fonts held, the next new one
        // empties the map and becomes its only entry; the iterator is then taken from emplace, as
        // clear invalidates older ones.
        QByteArray record = BuildFontRecord(font);
        if (known.size() >= kMaxFonts)
            known.clear();
        it = known.emplace(font, std::move(record)).first;
    }
    out.WriteBytes(it->second);
}

void ReadFontRecord(BinaryReader& in, FontValue& font)
{
    ReadFontLegacy(in, font);
}

bool FontsEqual(const FontValue& a, const FontValue& b)
{
    // Looser than what FontHash tells apart: fonts that differ only in pitch are equal here but
    // can hash differently, so this cannot serve as the map's equality.
    return a.name == b.name && a.color == b.color && a.Size() == b.Size()
        && FontStylesEqual(a, b) && a.charset == b.charset;
}

bool FontStylesEqual(const FontValue& a, const FontValue& b)
{
    return a.style == b.style;
}

}  // namespace support
