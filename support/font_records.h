// The stored forms of a font.
//
// TKvFont record: int32 tag, then the form the tag selects (tags compared
// as unsigned numbers):
//   5                      field form (written by SaveFont)
//   4, 6 and above, < 0    stream form
//   3                      narrow form
//   2                      legacy form
//   0, 1                   nothing more; the font is unchanged
//
// Field form: int32 version 0, byte charset, int32 colour, text record name,
// int32 orientation, byte pitch, byte quality, int32 size (points), int32
// height, then int32 bold, italic, underline, strikeout (exactly 1 = set).
// Fields are applied in this order, so the height decides the size.
//
// Stream form: int32 version (above 0 is damage), int32 n, n bytes of the
// edit control's component stream (support/component_stream.h).
//
// Narrow form: narrow text record name, int32 colour, int32 size, byte
// charset, four int32 style flags.
//
// Entity font record (also the legacy form, without the tag): int32 colour,
// narrow text record name, int32 marker -1, int32 n, n bytes of component
// stream. A marker of 0 or above is the size of an older record and ends
// it; a marker below -1 ends it too.
//
// Narrow names are code page 936. Damage of any kind, including a tag or a
// version that cannot be read or is not known, is a platform::ReadError.
#pragma once

#include "platform/binary_file.h"
#include "platform/font_value.h"

namespace support {

class TKvFont {
public:
    // The default font of the font value.
    TKvFont() = default;

    platform::FontValue font;
};

void SaveFont(const TKvFont& wrapper, platform::BinaryWriter& out);
void LoadFont(TKvFont& wrapper, platform::BinaryReader& in);

void WriteFontFields(const platform::FontValue& font, platform::BinaryWriter& out);
void ReadFontFields(platform::FontValue& font, platform::BinaryReader& in);

// Stream form (after the tag).
void ReadFontStream(platform::FontValue& font, platform::BinaryReader& in);
// Legacy form (after the tag): the bytes of the entity font record.
void ReadFontLegacy(platform::BinaryReader& in, platform::FontValue& font);

// Entity font record, embedded by the text entities in their own records.
void WriteFontRecord(platform::BinaryWriter& out, const platform::FontValue& font);
void ReadFontRecord(platform::BinaryReader& in, platform::FontValue& font);

// Names (case-sensitive), colours, sizes in points, styles and charsets;
// pitch, quality, orientation and the height beyond the size do not count.
bool FontsEqual(const platform::FontValue& a, const platform::FontValue& b);
bool FontStylesEqual(const platform::FontValue& a, const platform::FontValue& b);

}  // namespace support
