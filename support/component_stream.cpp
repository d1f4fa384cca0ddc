/*
 * Reads binary component streams, which open with TPF0, into a tree of objects, properties and
 * typed values, and converts between the Font properties of such a stream's root object and a
 * FontValue. StreamParser does the parsing by recursive descent, and ParseEditFont runs it with a
 * filter so that only the font properties reach the conversion. The name tables serve both
 * directions, so what BuildEditFontStream writes by name is looked up again in the same rows.
 * ReadEditFont goes through a per-thread cache keyed on the stream's bytes and parses only on a
 * miss. A font value of the wrong type or with an unknown name throws platform::ReadError instead
 * of giving a half-filled font.
 */
#include "support/component_stream.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/text_codec.h"

namespace support {

namespace {

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::FontValue;
using platform::TColor;
using Type = ComponentValueType;

// Exactly four bytes with no terminating zero, so it is compared with memcmp and written with an
// explicit length.
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
// Highest type code ReadValue accepts. A type added after Double needs this raised as well as a
// case in the switch.
constexpr std::uint8_t kLastType = std::uint8_t(Type::Double);
constexpr int kFlagChildPosition = 2;
// Limit handed to CheckCount for the length of a single long string or binary value; 64 MiB.
constexpr std::int32_t kMaxStreamBytes = 64 * 1024 * 1024;

// One row of the tables below, searched by name with Lookup and by number with NameOf. Colour
// values hold red in the low byte, so clMaroon is 0x000080 and clNavy is 0x800000; system colours
// are 0xFF000000 plus the system colour index.
struct NamedValue {
    const char* ident;
    std::uint32_t value;
};

// The first entry of a value is the one written.
constexpr NamedValue kColours[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    // Older spellings, read only.
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
};

// 129 has two names: HANGEUL_CHARSET comes first and is the one written, while HANGUL_CHARSET at
// the end is only recognised on reading. Keep that order if rows are added.
constexpr NamedValue kCharsets[] = {
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},
    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},
    {"TURKISH_CHARSET", 162},
    {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},
    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
    {"HANGUL_CHARSET", 129},
};

// The 0 rows here and in kQualities matter only for reading, because BuildEditFontStream leaves
// out a pitch or quality of 0.
constexpr NamedValue kPitches[] = {
    {"fpDefault", 0},
    {"fpVariable", 1},
    {"fpFixed", 2},
};

constexpr NamedValue kQualities[] = {
    {"fqDefault", 0},
    {"fqDraft", 1},
    {"fqProof", 2},
    {"fqNonAntialiased", 3},
    {"fqAntialiased", 4},
    {"fqClearType", 5},
    {"fqClearTypeNatural", 6},
};

// Unlike the other tables these values are bit flags that combine, so the builder tests each row
// against the style and writes one set member per match, in this order.
constexpr NamedValue kStyles[] = {
    {"fsBold", platform::FontStyleBold},
    {"fsItalic", platform::FontStyleItalic},
    {"fsUnderline", platform::FontStyleUnderline},
    {"fsStrikeOut", platform::FontStyleStrikeOut},
};

// Linear search ignoring case, as component identifiers are case-insensitive. An empty optional
// means the name is unknown, which keeps it apart from a valid value of 0 such as clBlack.
template <std::size_t N>
std::optional<std::uint32_t> Lookup(const NamedValue (&table)[N], const QString& ident)
{
    for (const NamedValue& e : table)
        if (ident.compare(QLatin1String(e.ident), Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

// Gives the first row with the value, or null when there is none; callers must handle the null, as
// numbers outside the table are legitimate.
template <std::size_t N>
const char* NameOf(const NamedValue (&table)[N], std::uint32_t value)
{
    for (const NamedValue& e : table)
        if (e.value == value)
            return e.ident;
    return nullptr;
}

// ---------------------------------------------------------------- reading

bool IsFontProperty(const QString& name)
{
    return name.startsWith(QLatin1String("Font."), Qt::CaseInsensitive);
}

// Walks one stream from front to back: ReadObject calls ReadProperties, which calls ReadValue,
// which may come back to either itself or ReadProperties. Values carry no overall size to skip by,
// so unwanted ones must still be parsed in full to find where the next begins; the keep flag only
// decides whether the result is stored.
class StreamParser {
public:
    // With a filter, only the root's properties it accepts are kept; all
    // else is parsed and dropped, so a hostile stream of many small values
    // costs no memory.
    using PropertyFilter = bool (*)(const QString&);

    explicit StreamParser(const QByteArray& stream, PropertyFilter filter = nullptr)
        : in_(stream), filter_(filter)
    {
    }

    // Call once per parser, since it consumes the signature and the root object. Bytes after the
    // root's end are not looked at.
    ComponentObject ReadRoot()
    {
        char signature[4];
        in_.ReadInto(signature, 4);
        if (std::memcmp(signature, kSignature, 4) != 0)
            in_.Fail("component stream signature");
        return ReadObject(0, true);
    }

private:
    // Looks at the next byte without consuming it, by reading it and stepping back. The format
    // needs this because one byte decides between a list end, a flags prefix and ordinary data.
    std::uint8_t PeekByte()
    {
        if (in_.AtEnd())
            in_.Fail("short read");
        const std::uint8_t b = in_.ReadByte();
        in_.Seek(in_.Position() - 1);
        return b;
    }

    // True (and the marker consumed) at the 0 byte that ends a list.
    bool AtListEnd()
    {
        if (PeekByte() != 0)
            return false;
        in_.Skip(1);
        return true;
    }

    // Objects and values share one depth count, which bounds the recursion: a property's value is
    // one deeper than its object, a list item one deeper than its list, and a value inside a
    // collection item two deeper than the collection.
    void Enter(int depth)
    {
        if (depth >= kMaxComponentNesting)
            in_.Fail("component stream nested too deep");
    }

    // One length byte, then that many bytes, so 0 to 255. A length of 0 gives an empty array,
    // which is also how a set ends.
    QByteArray ReadShortBytes()
    {
        const int n = in_.ReadByte();
        return in_.ReadBytes(n);
    }

    QString ReadShortName() { return QString::fromUtf8(ReadShortBytes()); }

    // The 32-bit count is in units, not bytes: a wide string with count 5 takes 10 bytes. The
    // count goes through CheckCount before it is used as a size, and the product is formed in 64
    // bits.
    QByteArray ReadLongBytes(qint64 bytesEach, const char* what)
    {
        const qint64 n = in_.CheckCount(in_.ReadInt32(), bytesEach, kMaxStreamBytes, what);
        return in_.ReadBytes(n * bytesEach);
    }

    // Checks the type before reading, so only the three small integer types get through. Passing
    // keep as false loses nothing because scalars are returned regardless, and depth 0 is fine
    // because an integer never nests.
    std::int64_t ReadTypedInteger()
    {
        const std::uint8_t next = PeekByte();
        if (next != std::uint8_t(Type::Int8) && next != std::uint8_t(Type::Int16)
            && next != std::uint8_t(Type::Int32))
            in_.Fail("component stream integer");
        return ReadValue(0, false).integer;
    }

    ComponentObject ReadObject(int depth, bool keep)
    {
        Enter(depth);
        ComponentObject object;
        // A first byte from 0xF0 up is an optional prefix with flags in its low four bits;
        // otherwise it is already the length of the class name. With 0xF2 the flags are 2, so a
        // typed integer with the child position follows. A class name must therefore stay under
        // 240 bytes.
        if ((PeekByte() & 0xF0) == 0xF0) {
            object.flags = in_.ReadByte() & 0x0F;
            if (object.flags & kFlagChildPosition)
                object.childPosition = ReadTypedInteger();
        }
        object.className = ReadShortName();
        object.objectName = ReadShortName();
        // The filter applies to the root alone; deeper objects get none.
        object.properties = ReadProperties(depth, keep, depth == 0 ? filter_ : nullptr);
        // Any filter at all rules out children, because its caller wants only root properties.
        // They are still read, so the stream must be well formed to its end.
        const bool keepChildren = keep && !filter_;
        while (!AtListEnd()) {
            ComponentObject child = ReadObject(depth + 1, keepChildren);
            if (keepChildren)
                object.children.push_back(std::move(child));
        }
        return object;
    }

    // Reads name and value pairs up to the 0 byte. That byte stands where a name's length would,
    // so a property cannot have an empty name.
    std::vector<ComponentProperty> ReadProperties(int depth, bool keep, PropertyFilter filter)
    {
        std::vector<ComponentProperty> properties;
        while (!AtListEnd()) {
            ComponentProperty p;
            p.name = ReadShortName();
            const bool keepThis = keep && (!filter || filter(p.name));
            p.value = ReadValue(depth + 1, keepThis);
            if (keepThis)
                properties.push_back(std::move(p));
        }
        return properties;
    }

    // Converts the 10-byte x87 extended format, little-endian: 8 bytes of mantissa with an
    // explicit integer bit, then 15 bits of exponent and the sign. 1.0 has mantissa 2^63 and
    // exponent 16383, giving 2^63 x 2^(0 - 63) = 1. Precision beyond a double's is rounded away.
    static double FromExtended(const unsigned char* b)
    {
        std::uint64_t mantissa = 0;
        for (int i = 7; i >= 0; --i)
            mantissa = (mantissa << 8) | b[i];
        const int signExp = b[8] | (b[9] << 8);
        const bool negative = signExp & 0x8000;
        const int exponent = signExp & 0x7FFF;
        double v;
        // Shifting left by one drops the integer bit, so infinity is recognised by the remaining
        // fraction being zero; anything else is a NaN.
        if (exponent == 0x7FFF) {
            // The top two mantissa bits are the integer bit and the quiet bit.
            v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
        } else {
            // A stored exponent of 0 has the same scale as 1; only the missing integer bit makes
            // such numbers smaller. Zero comes out as zero through the same formula.
            const int e = exponent == 0 ? 1 - 16383 : exponent - 16383;
            v = std::ldexp(double(mantissa), e - 63);
        }
        return negative ? -v : v;
    }

    // Scalars are always returned; lists, sets and collections are filled
    // only when kept.
    ComponentValue ReadValue(int depth, bool keep)
    {
        Enter(depth);
        ComponentValue v;
        const std::uint8_t code = in_.ReadByte();
        // Must come before the cast to Type, so that the switch is not entered with a code beyond
        // the last type.
        if (code > kLastType)
            in_.Fail("component stream value type");
        v.type = Type(code);
        switch (v.type) {
        case Type::Null:
        case Type::False:
        case Type::True:
        case Type::Nil:
            break;
        case Type::List:
            while (!AtListEnd()) {
                ComponentValue item = ReadValue(depth + 1, keep);
                if (keep)
                    v.list.push_back(std::move(item));
            }
            break;
        case Type::Int8:
            // The cast through int8_t restores the sign: byte 0xFF becomes -1, not 255.
            v.integer = std::int8_t(in_.ReadByte());
            break;
        case Type::Int16:
            v.integer = in_.ReadInt16();
            break;
        case Type::Int32:
            v.integer = in_.ReadInt32();
            break;
        case Type::Int64: {
            // The low half comes first in the stream. Two separate statements fix the order of the
            // reads, which a single expression would not.
            const std::uint32_t low = in_.ReadUInt32();
            const std::uint32_t high = in_.ReadUInt32();
            v.integer = std::int64_t((std::uint64_t(high) << 32) | low);
            break;
        }
        case Type::Extended: {
            unsigned char b[10];
            in_.ReadInto(b, 10);
            v.real = FromExtended(b);
            break;
        }
        case Type::Single:
            v.real = in_.ReadFloat();
            break;
        case Type::Double:
        case Type::Date:
            v.real = in_.ReadDouble();
            break;
        case Type::Currency: {
            const std::uint32_t low = in_.ReadUInt32();
            const std::uint32_t high = in_.ReadUInt32();
            v.integer = std::int64_t((std::uint64_t(high) << 32) | low);
            // Currency is stored as an integer scaled by 10000, so 12345 means 1.2345. The exact
            // scaled number stays in integer beside the rounded real.
            v.real = double(v.integer) / 10000.0;
            break;
        }
        case Type::String:
            // Narrow strings are decoded as code page 936, whereas identifiers and names are
            // UTF-8.
            v.text = platform::FromCodePage936(ReadShortBytes());
            break;
        case Type::Ident:
            v.text = ReadShortName();
            break;
        case Type::LongString:
            v.text = platform::FromCodePage936(ReadLongBytes(1, "component stream string length"));
            break;
        case Type::Utf8String:
            v.text = QString::fromUtf8(ReadLongBytes(1, "component stream string length"));
            break;
        case Type::WideString: {
            const QByteArray units = ReadLongBytes(2, "component stream string length");
            v.text.resize(units.size() / 2);
            // Units are little-endian: bytes 2D 4E make 0x4E2D. The quint8 casts stop a byte of
            // 0x80 or more from being sign-extended and spoiling the other half.
            for (qsizetype i = 0; i < v.text.size(); ++i)
                v.text[i] = QChar(quint16(quint8(units[2 * i]) | (quint8(units[2 * i + 1]) << 8)));
            break;
        }
        case Type::Binary:
            v.bytes = ReadLongBytes(1, "component stream binary length");
            break;
        case Type::Set:
            // A set has no count; its member names run until an empty one. They are read even when
            // not kept, to move past them.
            for (;;) {
                const QByteArray member = ReadShortBytes();
                if (member.isEmpty())
                    break;
                if (keep)
                    v.members.append(QString::fromUtf8(member));
            }
            break;
        case Type::Collection:
            while (!AtListEnd()) {
                ComponentCollectionItem item;
                // An item may start with an integer giving its order. Only a peek can tell, since
                // without it the next byte is already the List marker that opens the properties.
                const std::uint8_t next = PeekByte();
                if (next == std::uint8_t(Type::Int8) || next == std::uint8_t(Type::Int16)
                    || next == std::uint8_t(Type::Int32))
                    item.order = ReadTypedInteger();
                if (in_.ReadByte() != std::uint8_t(Type::List))
                    in_.Fail("component stream collection item");
                item.properties = ReadProperties(depth + 1, keep, nullptr);
                if (keep)
                    v.items.push_back(std::move(item));
            }
            break;
        }
        return v;
    }

    BinaryReader in_;
    PropertyFilter filter_;
};

// Throws with the property's name in the message. Being noreturn, it lets callers use the checked
// value right after the test without an else branch.
[[noreturn]] void BadFontValue(const ComponentProperty& p)
{
    throw platform::ReadError("component stream: invalid value of " + p.name.toStdString());
}

std::int32_t IntegerOf(const ComponentProperty& p)
{
    if (!p.value.IsInteger())
        BadFontValue(p);
    return std::int32_t(p.value.integer);
}

// Accepts a name only, never a number, which is stricter than the handling of Font.Charset and
// Font.Color in ParseEditFont.
template <std::size_t N>
std::uint32_t IdentOf(const ComponentProperty& p, const NamedValue (&table)[N])
{
    if (p.value.type != Type::Ident)
        BadFontValue(p);
    const std::optional<std::uint32_t> v = Lookup(table, p.value.text);
    if (!v)
        BadFontValue(p);
    return *v;
}

// ---------------------------------------------------------------- writing

void WriteShort(BinaryWriter& out, const QByteArray& bytes)
{
    out.WriteByte(std::uint8_t(bytes.size()));
    out.WriteBytes(bytes);
}

void WriteName(BinaryWriter& out, const char* name)
{
    WriteShort(out, QByteArray(name));
}

void WriteIdent(BinaryWriter& out, const char* property, const char* ident)
{
    WriteName(out, property);
    out.WriteByte(std::uint8_t(Type::Ident));
    WriteName(out, ident);
}

// Picks the smallest type that holds the value: -12 is written as Int8 with byte 0xF4, 134 needs
// Int16, and 70000 needs Int32. ReadTypedInteger and ReadValue take any of the three.
void WriteInteger(BinaryWriter& out, const char* property, std::int32_t v)
{
    WriteName(out, property);
    if (v >= -128 && v <= 127) {
        out.WriteByte(std::uint8_t(Type::Int8));
        out.WriteByte(std::uint8_t(std::int8_t(v)));
    } else if (v >= -32768 && v <= 32767) {
        out.WriteByte(std::uint8_t(Type::Int16));
        out.WriteInt16(std::int16_t(v));
    } else {
        out.WriteByte(std::uint8_t(Type::Int32));
        out.WriteInt32(v);
    }
}

void WriteText(BinaryWriter& out, const char* property, const QString& text)
{
    WriteName(out, property);
    // Characters 1 to 127 have the same bytes in code page 936, so such text can go out narrow and
    // be read back unchanged. A zero character or anything from 0x80 up sends the whole text out
    // as UTF-16. Empty text counts as ASCII and becomes a String of length 0.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 1 && c.unicode() < 0x80;
    if (ascii && text.size() <= 255) {
        out.WriteByte(std::uint8_t(Type::String));
        WriteShort(out, text.toLatin1());
    } else if (ascii) {
        out.WriteByte(std::uint8_t(Type::LongString));
        out.WriteInt32(std::int32_t(text.size()));
        out.WriteBytes(text.toLatin1());
    } else {
        out.WriteByte(std::uint8_t(Type::WideString));
        // Counts UTF-16 units, not characters or bytes, to match ReadLongBytes with 2 bytes each;
        // a surrogate pair counts as 2.
        out.WriteInt32(std::int32_t(text.size()));
        for (QChar c : text)
            out.WriteUInt16(c.unicode());
    }
}

}  // namespace

// No filter, so the whole tree with children and collections is kept.
ComponentObject ReadComponentStream(const QByteArray& stream)
{
    return StreamParser(stream).ReadRoot();
}

// Starts from a default FontValue and applies the properties in stream order, so absent ones keep
// their defaults and a repeated one is decided by its last occurrence. Font properties not listed
// here are ignored.
FontValue ParseEditFont(const QByteArray& stream)
{
    const ComponentObject edit = StreamParser(stream, &IsFontProperty).ReadRoot();
    FontValue font;
    auto is = [](const ComponentProperty& p, const char* name) {
        return p.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    for (const ComponentProperty& p : edit.properties) {
        if (is(p, "Font.Charset")) {
            std::int64_t charset;
            if (p.value.type == Type::Ident) {
                const std::optional<int> named = CharsetFromIdent(p.value.text);
                if (!named)
                    BadFontValue(p);
                charset = *named;
            } else {
                charset = IntegerOf(p);
            }
            // The charset is stored in 8 bits, so the range is checked before narrowing; otherwise
            // 256 would turn into 0, ANSI_CHARSET.
            if (charset < 0 || charset > 255)
                BadFontValue(p);
            font.charset = std::uint8_t(charset);
        } else if (is(p, "Font.Color")) {
            if (p.value.type == Type::Ident) {
                const std::optional<TColor> named = ColourFromIdent(p.value.text);
                if (!named)
                    BadFontValue(p);
                font.color = *named;
            } else {
                // Colours with the top bit set arrive as negative integers: -16777208 is
                // 0xFF000008, the same as clWindowText.
                font.color = TColor(IntegerOf(p));
            }
        } else if (is(p, "Font.Height")) {
            font.SetHeight(IntegerOf(p));
        } else if (is(p, "Font.Size")) {
            font.SetSize(IntegerOf(p));
        } else if (is(p, "Font.Name")) {
            if (!p.value.IsText())
                BadFontValue(p);
            font.name = p.value.text;
        } else if (is(p, "Font.Orientation")) {
            font.orientation = IntegerOf(p);
        } else if (is(p, "Font.Pitch")) {
            font.pitch = std::uint8_t(IdentOf(p, kPitches));
        } else if (is(p, "Font.Quality")) {
            font.quality = std::uint8_t(IdentOf(p, kQualities));
        } else if (is(p, "Font.Style")) {
            if (p.value.type != Type::Set)
                BadFontValue(p);
            // Built from 0, so an empty set clears all styles, and a member listed twice has no
            // further effect.
            int style = 0;
            for (const QString& member : p.value.members) {
                const std::optional<std::uint32_t> flag = Lookup(kStyles, member);
                if (!flag)
                    BadFontValue(p);
                style |= int(*flag);
            }
            font.style = style;
        }
    }
    return font;
}

// The order of the writes is the format: signature, class name, empty object name, properties,
// then two end bytes. The final ParentFont property lacks the Font prefix, so ParseEditFont drops
// it again.
QByteArray BuildEditFontStream(const FontValue& font)
{
    BinaryWriter out;
    out.WriteBytes(kSignature, 4);
    WriteName(out, "TEdit");
    WriteName(out, "");

    // An empty name means the table has no row for the number, which is then written as an
    // integer; ParseEditFont accepts both forms.
    const QString charset = IdentFromCharset(font.charset);
    if (charset.isEmpty())
        WriteInteger(out, "Font.Charset", font.charset);
    else
        WriteIdent(out, "Font.Charset", charset.toLatin1().constData());

    const QString colour = IdentFromColour(font.color);
    if (colour.isEmpty())
        WriteInteger(out, "Font.Color", std::int32_t(font.color));
    else
        WriteIdent(out, "Font.Color", colour.toLatin1().constData());

    WriteInteger(out, "Font.Height", font.Height());
    WriteText(out, "Font.Name", font.name);
    if (font.orientation != 0)
        WriteInteger(out, "Font.Orientation", font.orientation);
    // Values without a name cannot be streamed; they fall back to default.
    if (font.pitch != 0)
        if (const char* pitch = NameOf(kPitches, font.pitch))
            WriteIdent(out, "Font.Pitch", pitch);

    // Always written, even with no style set: the type byte is then followed directly by the 0
    // that ends the set.
    WriteName(out, "Font.Style");
    out.WriteByte(std::uint8_t(Type::Set));
    for (const NamedValue& s : kStyles)
        if (font.style & int(s.value))
            WriteName(out, s.ident);
    out.WriteByte(0);

    if (font.quality != 0)
        if (const char* quality = NameOf(kQualities, font.quality))
            WriteIdent(out, "Font.Quality", quality);

    WriteName(out, "ParentFont");
    out.WriteByte(std::uint8_t(Type::False));

    out.WriteByte(0);  // end of the properties
    out.WriteByte(0);  // end of the children
    return out.TakeBuffer();
}

std::optional<TColor> ColourFromIdent(const QString& ident)
{
    return Lookup(kColours, ident);
}

// NameOf's null becomes an empty string, which tells the builder to write a number. 0x123456 has
// no row and goes out as 1193046.
QString IdentFromColour(TColor colour)
{
    return QLatin1String(NameOf(kColours, colour));
}

std::optional<int> CharsetFromIdent(const QString& ident)
{
    const std::optional<std::uint32_t> v = Lookup(kCharsets, ident);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// The cast makes a negative charset a huge number that matches no row, so it gives an empty string
// too.
QString IdentFromCharset(int charset)
{
    return QLatin1String(NameOf(kCharsets, std::uint32_t(charset)));
}

namespace {

// A drawing holds thousands of texts in a few dozen fonts: each stream is
// parsed once, then found by hashing its bytes. The conversion is pure, so
// the answers are the same with or without it; a stream that fails to
// parse is never remembered. Past kMaxEntries distinct fonts the
// cache starts afresh, which keeps its memory bounded.
constexpr std::size_t kMaxEntries = 4096;

// is_transparent, together with equal_to<>, lets the map be searched with a string_view, so a hit
// does not copy the stream's bytes. It works because a string and a string_view of the same bytes
// hash alike.
struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

}  // namespace

FontValue ReadEditFont(const QByteArray& stream)
{
    // The explicit view selects the other overload; passing the QByteArray itself would call this
    // function again without end.
    return ReadEditFont(QByteArrayView(stream));
}

// The reference points into the calling thread's own map, which needs no lock. It stays valid
// until a later miss on that thread empties the full map, or the thread ends, so copy the font to
// keep it longer.
const FontValue& ReadEditFontCached(QByteArrayView stream)
{
    thread_local std::unordered_map<std::string, FontValue, BytesHash, std::equal_to<>> known;
    const std::string_view key(stream.data(), std::size_t(stream.size()));
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    FontValue font = ParseEditFont(stream.toByteArray());
    // Emptying comes before the insertion, so the new entry survives and can be returned: a miss
    // with 4096 entries leaves just one. It also comes after the parse, so a stream that throws
    // leaves the cache as it was.
    if (known.size() >= kMaxEntries)
        known.clear();
    return known.emplace(std::string(key), std::move(font)).first->second;
}

// Returns a copy, so the result does not depend on how long the cache entry lives.
FontValue ReadEditFont(QByteArrayView stream)
{
    return ReadEditFontCached(stream);
}

QByteArray WriteEditFont(const FontValue& font)
{
    // Not remembered here: WriteFontRecord remembers whole records.
    return BuildEditFontStream(font);
}

}  // namespace support
