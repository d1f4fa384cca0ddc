/*
 * Checks reading and writing of the binary component streams that start with TPF0, and of the font
 * kept in them. The tests spell out streams byte by byte with S and Hex, so the expected format
 * stands in the test data and does not depend on the writer. ReadComponentStream turns such a
 * stream into a tree of objects, properties and typed values, while ReadEditFont takes the same
 * bytes and gives a FontValue. WriteEditFont is checked first against exact bytes and then by
 * reading its output back. SongFontProperties and SongFont describe one font in two forms, so a
 * change to one needs the same change in the other.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/component_stream.h"
#include "test_support.h"

using platform::FontValue;
using platform::ReadError;
using support::ComponentValue;
using support::ComponentValueType;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// One length byte and the bytes of an ASCII text.
QByteArray S(const char* text)
{
    // The cast keeps one byte, so the text must not exceed 255 bytes. S("") yields a single zero
    // byte, which serves as an empty name.
    const QByteArray bytes(text);
    return char(bytes.size()) + bytes;
}

QByteArray Hex(const char* hex) { return BytesFromHex(hex); }

// Signature, class name and an empty object name, with no flag byte before the class name.
// Properties follow directly, and a test closes the object with two zero bytes: the first ends the
// property list, the second the list of children.
const QByteArray kHeader = QByteArray("TPF0") + S("TEdit") + S("");

// Font properties of 宋体, height -16, GB2312, black, bold, with the name as
// given; then ParentFont False.
QByteArray SongFontProperties(const QByteArray& nameValue)
{
    // The byte after each property name is the value type: 07 an identifier, 02 an int8, 0b a set,
    // 08 False. The height f0 is -16 as a signed byte. A set is a run of names closed by a zero
    // byte, so fsBold is followed by 00. The writer tests compare whole streams, so the order of
    // these six properties matters too.
    return S("Font.Charset") + Hex("07") + S("GB2312_CHARSET")  //
        + S("Font.Color") + Hex("07") + S("clBlack")            //
        + S("Font.Height") + Hex("02 f0")                       //
        + S("Font.Name") + nameValue                            //
        + S("Font.Style") + Hex("0b") + S("fsBold") + Hex("00")  //
        + S("ParentFont") + Hex("08");
}

FontValue SongFont()
{
    FontValue f;
    f.name = QStringLiteral("宋体");
    f.charset = 134;
    f.color = platform::kBlack;
    f.SetHeight(-16);
    f.style = platform::FontStyleBold;
    return f;
}

// The count after type 12 is a little-endian int32 of UTF-16 units, not bytes: 2 units take 4
// bytes. The bytes 8b 5b are U+5B8B and 53 4f are U+4F53.
const QByteArray kWideSong = Hex("12 02 00 00 00 8b 5b 53 4f");

TEST(ComponentStream, ChineseFaceNameInEveryStringType)
{
    struct Case {
        const char* name;
        QByteArray value;
    };
    // The same two characters in four encodings. The lengths of the last three count bytes: 6 in
    // UTF-8 and 4 in code page 936. Types 06 and 0c differ in the width of the length, one byte
    // against four.
    const Case cases[] = {
        {"wide string", kWideSong},
        {"UTF-8 string", Hex("14 06 00 00 00 e5 ae 8b e4 bd 93")},
        {"short string, code page 936", Hex("06 04 cb ce cc e5")},
        {"long string, code page 936", Hex("0c 04 00 00 00 cb ce cc e5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = kHeader + SongFontProperties(c.value) + Hex("00 00");
        const FontValue font = support::ReadEditFont(stream);
        EXPECT_EQ(font, SongFont());
        // The size follows from the height at 96 dots per inch: 16 * 72 / 96 = 12.
        EXPECT_EQ(font.Size(), 12);
    }
}

TEST(ComponentStream, ColourIdentifiersAndIntegers)
{
    struct Case {
        const char* name;
        QByteArray value;
        platform::TColor colour;
    };
    // Integers are little-endian, so 34 12 gives 0x1234. The last case is negative as a signed
    // int32, yet must come back with the same 32 bits as an unsigned colour.
    const Case cases[] = {
        {"system colour identifier", Hex("07") + S("clWindowText"), 0xFF000008u},
        {"named colour", Hex("07") + S("clRed"), 0x0000FFu},
        {"identifier in other case", Hex("07") + S("CLBTNFACE"), 0xFF00000Fu},
        {"int8", Hex("02 7f"), 0x7Fu},
        {"int16", Hex("03 34 12"), 0x1234u},
        {"int32", Hex("04 56 34 12 00"), 0x123456u},
        {"unnamed system colour as int32", Hex("04 1f 00 00 ff"), 0xFF00001Fu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = kHeader + S("Font.Color") + c.value + Hex("00 00");
        EXPECT_EQ(support::ReadEditFont(stream).color, c.colour);
    }
}

TEST(ComponentStream, PropertiesMissingFromTheStreamKeepTheDefaultFont)
{
    // The charset is given as the int8 0 instead of an identifier. It is the only property in the
    // stream, so the other fields must equal those of a default FontValue.
    const QByteArray stream = kHeader + S("Font.Charset") + Hex("02 00") + Hex("00 00");
    FontValue expected;
    expected.charset = 0;
    EXPECT_EQ(support::ReadEditFont(stream), expected);
}

TEST(ComponentStream, HeightAndSizeApplyInStreamOrder)
{
    // Height and size set the same underlying value, so the later property wins. Here 0x18
    // replaces the height of -16 with a size of 24; in the second stream the height comes last and
    // replaces the size.
    const QByteArray sizeLast =
        kHeader + S("Font.Height") + Hex("02 f0") + S("Font.Size") + Hex("02 18") + Hex("00 00");
    EXPECT_EQ(support::ReadEditFont(sizeLast).Size(), 24);
    const QByteArray heightLast =
        kHeader + S("Font.Size") + Hex("02 18") + S("Font.Height") + Hex("02 f0") + Hex("00 00");
    EXPECT_EQ(support::ReadEditFont(heightLast).Height(), -16);
}

TEST(ComponentStream, UnknownPropertyOfEveryValueTypeIsPassedOver)
{
    struct Case {
        const char* name;
        QByteArray value;
        // Runs on the value of the Extra property after the whole stream has been parsed.
        std::function<void(const ComponentValue&)> check;
    };
    using T = ComponentValueType;
    // Lists and collections end with a zero byte, so nested ones need one zero for each level. The
    // extended 1.5 has the exponent 3fff, the bias itself, and a mantissa starting with c0, whose
    // top bit is the explicit one; in c000 the high bit is the sign and 4000 is one above the
    // bias, which gives -2.0. In the collection, 02 05 is an optional order number, 01 opens the
    // item's properties, and the second item leaves the order out.
    const Case cases[] = {
        {"null", Hex("00"), [](const ComponentValue& v) { EXPECT_EQ(v.type, T::Null); }},
        {"list", Hex("01 02 07") + Hex("06") + S("ab") + Hex("01 09 00 00"),
         [](const ComponentValue& v) {
             // ASSERT leaves the lambda when the count is wrong, so the indexing below stays
             // within the list.
             ASSERT_EQ(v.list.size(), 3u);
             EXPECT_EQ(v.list[0].integer, 7);
             EXPECT_EQ(v.list[1].text, QStringLiteral("ab"));
             ASSERT_EQ(v.list[2].list.size(), 1u);
             EXPECT_EQ(v.list[2].list[0].type, T::True);
         }},
        {"int8", Hex("02 80"), [](const ComponentValue& v) { EXPECT_EQ(v.integer, -128); }},
        {"int16", Hex("03 00 80"), [](const ComponentValue& v) { EXPECT_EQ(v.integer, -32768); }},
        {"int32", Hex("04 ff ff ff 7f"),
         [](const ComponentValue& v) { EXPECT_EQ(v.integer, 0x7FFFFFFF); }},
        {"extended", Hex("05 00 00 00 00 00 00 00 c0 ff 3f"),
         [](const ComponentValue& v) { EXPECT_EQ(v.real, 1.5); }},
        {"negative extended", Hex("05 00 00 00 00 00 00 00 80 00 c0"),
         [](const ComponentValue& v) { EXPECT_EQ(v.real, -2.0); }},
        {"string", Hex("06") + S("Edit"),
         [](const ComponentValue& v) { EXPECT_EQ(v.text, QStringLiteral("Edit")); }},
        {"identifier", Hex("07") + S("taCenter"),
         [](const ComponentValue& v) { EXPECT_EQ(v.text, QStringLiteral("taCenter")); }},
        {"false", Hex("08"), [](const ComponentValue& v) { EXPECT_EQ(v.type, T::False); }},
        {"true", Hex("09"), [](const ComponentValue& v) { EXPECT_EQ(v.type, T::True); }},
        {"binary", Hex("0a 03 00 00 00 00 01 02"),
         [](const ComponentValue& v) { EXPECT_EQ(v.bytes, Hex("00 01 02")); }},
        {"set", Hex("0b") + S("akLeft") + S("akTop") + Hex("00"),
         [](const ComponentValue& v) {
             EXPECT_EQ(v.members, QStringList({QStringLiteral("akLeft"), QStringLiteral("akTop")}));
         }},
        {"empty set", Hex("0b 00"), [](const ComponentValue& v) { EXPECT_TRUE(v.members.isEmpty()); }},
        {"long string", Hex("0c 02 00 00 00 78 79"),
         [](const ComponentValue& v) { EXPECT_EQ(v.text, QStringLiteral("xy")); }},
        {"nil", Hex("0d"), [](const ComponentValue& v) { EXPECT_EQ(v.type, T::Nil); }},
        {"collection", Hex("0e 02 05 01") + S("Width") + Hex("02 0a 00") + Hex("01 00 00"),
         [](const ComponentValue& v) {
             ASSERT_EQ(v.items.size(), 2u);
             EXPECT_EQ(v.items[0].order, 5);
             ASSERT_EQ(v.items[0].properties.size(), 1u);
             EXPECT_EQ(v.items[0].properties[0].name, QStringLiteral("Width"));
             EXPECT_EQ(v.items[0].properties[0].value.integer, 10);
             EXPECT_FALSE(v.items[1].order.has_value());
             EXPECT_TRUE(v.items[1].properties.empty());
         }},
        {"single", Hex("0f 00 00 20 40"), [](const ComponentValue& v) { EXPECT_EQ(v.real, 2.5); }},
        {"currency", Hex("10 39 30 00 00 00 00 00 00"),
         [](const ComponentValue& v) {
             // Currency is an int64 counting ten-thousandths: 39 30 is 0x3039, or 12345, which
             // stands for 1.2345. The raw integer is kept beside the real value.
             EXPECT_EQ(v.integer, 12345);
             // 1.2345 has no exact binary form, hence the tolerant comparison. The other real
             // values in the table are exact in binary and use plain equality.
             EXPECT_DOUBLE_EQ(v.real, 1.2345);
         }},
        {"date", Hex("11 00 00 00 00 00 00 d0 3f"),
         [](const ComponentValue& v) { EXPECT_EQ(v.real, 0.25); }},
        {"wide string", Hex("12 01 00 00 00 2d 4e"),
         [](const ComponentValue& v) { EXPECT_EQ(v.text, QStringLiteral("中")); }},
        {"int64", Hex("13 02 00 00 00 01 00 00 00"),
         [](const ComponentValue& v) { EXPECT_EQ(v.integer, 0x100000002LL); }},
        {"UTF-8 string", Hex("14 03 00 00 00 e4 b8 ad"),
         [](const ComponentValue& v) { EXPECT_EQ(v.text, QStringLiteral("中")); }},
        {"double", Hex("15 00 00 00 00 00 00 d0 bf"),
         [](const ComponentValue& v) { EXPECT_EQ(v.real, -0.25); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unknown property comes first, so a value read one byte long or
        // short would break the font properties behind it.
        const QByteArray stream =
            kHeader + S("Extra") + c.value + SongFontProperties(kWideSong) + Hex("00 00");
        EXPECT_EQ(support::ReadEditFont(stream), SongFont());

        const support::ComponentObject object = support::ReadComponentStream(stream);
        // Extra and the six font properties. Finding ParentFont at index 6 shows that the reader
        // was still in step after the unknown value.
        ASSERT_EQ(object.properties.size(), 7u);
        EXPECT_EQ(object.properties[0].name, QStringLiteral("Extra"));
        c.check(object.properties[0].value);
        EXPECT_EQ(object.properties[6].name, QStringLiteral("ParentFont"));
    }
}

TEST(ComponentStream, ObjectHeaderPrefixAndChildren)
{
    // Root with the inherited flag, one child with a child position.
    const QByteArray stream = QByteArray("TPF0") + Hex("f1") + S("TEdit") + S("Edit1")
        + S("Font.Height") + Hex("02 f4") + Hex("00")                          //
        + Hex("f2 02 03") + S("TButton") + S("B") + S("Tag") + Hex("02 01 00")  //
        + Hex("00")                                                           // child's children
        + Hex("00");                                                          // root's children
    const support::ComponentObject root = support::ReadComponentStream(stream);
    // In the prefix byte f1 the high half f marks a prefix and the low half holds the flags.
    EXPECT_EQ(root.flags, 1);
    EXPECT_EQ(root.className, QStringLiteral("TEdit"));
    EXPECT_EQ(root.objectName, QStringLiteral("Edit1"));
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].flags, 2);
    // The flag value 2 announces a position, stored as a typed integer between the prefix byte and
    // the class name: 02 03 is the int8 3. The root has flags 1 and so no such value.
    EXPECT_EQ(root.children[0].childPosition, 3);
    EXPECT_EQ(root.children[0].className, QStringLiteral("TButton"));
    ASSERT_EQ(root.children[0].properties.size(), 1u);
    // The font reader must accept a root that has a prefix and children; f4 is -12 as a signed
    // byte.
    EXPECT_EQ(support::ReadEditFont(stream).Height(), -12);
}

TEST(ComponentStream, WriterBytes)
{
    FontValue font = SongFont();
    // Size 12 converts to height -16 (12 * 96 / 72), so setting it must leave the written height
    // at f0.
    font.SetSize(12);
    const QByteArray expected = kHeader + SongFontProperties(kWideSong) + Hex("00 00");
    EXPECT_EQ(HexBytes(support::WriteEditFont(font)), HexBytes(expected));
}

TEST(ComponentStream, WriterPicksTheSmallestIntegerAndNamesOnlyNamedValues)
{
    // 200 exceeds the int8 maximum of 127 and is written as the int16 c8 00; -300 is 0xfed4,
    // stored as d4 fe. The ASCII name goes out as a short string, unlike the wide string used for
    // the Chinese name, and an empty style is still written as an empty set.
    FontValue font;
    font.name = QStringLiteral("Arial");
    font.charset = 200;          // no name
    font.color = 0x123456;       // no name
    font.SetHeight(-300);        // int16
    const QByteArray expected = kHeader                           //
        + S("Font.Charset") + Hex("03 c8 00")                     //
        + S("Font.Color") + Hex("04 56 34 12 00")                 //
        + S("Font.Height") + Hex("03 d4 fe")                      //
        + S("Font.Name") + Hex("06") + S("Arial")                 //
        + S("Font.Style") + Hex("0b 00")                          //
        + S("ParentFont") + Hex("08") + Hex("00 00");
    EXPECT_EQ(HexBytes(support::WriteEditFont(font)), HexBytes(expected));
}

TEST(ComponentStream, WriterThenReaderGivesTheFontBack)
{
    // Returns a default font with one change applied, so a failing entry points at a single field.
    auto with = [](std::function<void(FontValue&)> change) {
        FontValue f;
        change(f);
        return f;
    };
    // Many entries sit at the edges of an encoding. Height 127 is the largest int8, -129 is just
    // below the int8 range, and 70000 needs an int32. The name of 300 letters does not fit a
    // one-byte length, and U+1F600 takes two UTF-16 units. Style 15 sets the low four bits
    // together.
    const FontValue fonts[] = {
        FontValue(),
        SongFont(),
        with([](FontValue& f) { f.color = platform::kSysWindowText; }),
        with([](FontValue& f) { f.color = 0xFF00001F; }),
        with([](FontValue& f) { f.color = 0x1FFFFFFF; }),
        with([](FontValue& f) { f.color = 0x00A0B0C0; }),
        with([](FontValue& f) { f.charset = 0; }),
        with([](FontValue& f) { f.charset = 255; }),
        with([](FontValue& f) { f.charset = 77; }),
        with([](FontValue& f) { f.charset = 99; }),
        with([](FontValue& f) { f.SetHeight(70000); }),
        with([](FontValue& f) { f.SetHeight(-129); }),
        with([](FontValue& f) { f.SetHeight(127); }),
        with([](FontValue& f) { f.style = 15; }),
        with([](FontValue& f) { f.style = platform::FontStyleItalic | platform::FontStyleStrikeOut; }),
        with([](FontValue& f) { f.pitch = 2; }),
        with([](FontValue& f) { f.quality = 5; }),
        with([](FontValue& f) { f.orientation = -900; }),
        with([](FontValue& f) { f.name = QStringLiteral("Times New Roman"); }),
        with([](FontValue& f) { f.name = QString(300, QLatin1Char('x')); }),
        with([](FontValue& f) { f.name = QString::fromUtf16(u"Caf\u00e9 \U0001F600"); }),
        with([](FontValue& f) { f.name = QString(); }),
    };
    for (const FontValue& f : fonts) {
        // The name is cut to 20 characters to keep the trace of the 300-letter name short.
        SCOPED_TRACE(f.name.left(20).toStdString() + " colour " + std::to_string(f.color));
        EXPECT_EQ(support::ReadEditFont(support::WriteEditFont(f)), f);
    }
}

TEST(ComponentStream, IdentifierMaps)
{
    // The maps are not one to one. clLtGray and clSilver share 0xC0C0C0, and the two Hangul
    // spellings share 129, so several names can be read for a value while a single one is given
    // back. Lookup by charset name ignores case.
    EXPECT_EQ(support::IdentFromColour(0xFF000008), QStringLiteral("clWindowText"));
    EXPECT_EQ(support::IdentFromColour(0xC0C0C0), QStringLiteral("clSilver"));
    // A value without a name gives an empty string, whereas a name without a value gives nullopt,
    // because zero is a valid colour and charset.
    EXPECT_EQ(support::IdentFromColour(0x010203), QString());
    EXPECT_EQ(support::ColourFromIdent(QStringLiteral("clLtGray")), 0xC0C0C0u);
    EXPECT_EQ(support::ColourFromIdent(QStringLiteral("clNoSuchColour")), std::nullopt);
    EXPECT_EQ(support::IdentFromCharset(134), QStringLiteral("GB2312_CHARSET"));
    EXPECT_EQ(support::IdentFromCharset(129), QStringLiteral("HANGEUL_CHARSET"));
    EXPECT_EQ(support::CharsetFromIdent(QStringLiteral("HANGUL_CHARSET")), 129);
    EXPECT_EQ(support::CharsetFromIdent(QStringLiteral("default_charset")), 1);
    EXPECT_EQ(support::IdentFromCharset(3), QString());
}

TEST(ComponentStream, EveryCutOfAStreamIsAReadError)
{
    // The Extra collection adds nested endings to the cuts, beside the strings, integers and sets
    // of the font.
    const QByteArray stream =
        kHeader + S("Extra") + Hex("0e 02 05 01") + S("W") + Hex("02 0a 00 00")
        + SongFontProperties(kWideSong) + Hex("00 00");
    // The whole stream must be readable first; otherwise the throws below could come from a
    // mistake in the test data instead of the cut.
    ASSERT_NO_THROW(support::ReadComponentStream(stream));
    // The longest cut drops just the final zero that ends the list of children. ReadEditFont must
    // reject that one too, although all font properties are already complete by then.
    for (qsizetype n = 0; n < stream.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(support::ReadComponentStream(stream.left(n)), ReadError);
        EXPECT_THROW(support::ReadEditFont(stream.left(n)), ReadError);
    }
}

TEST(ComponentStream, DamagedStreamsAreReadErrors)
{
    struct Case {
        const char* name;
        QByteArray stream;
    };
    // The 100 opened lists are all closed again, so the depth is the only thing wrong with this
    // stream.
    const QByteArray deepList = kHeader + S("X") + QByteArray(100, '\x01') + QByteArray(100, '\0')
        + Hex("00 00");
    // Some cases break the format, others are well formed but give a font property an unsuitable
    // value, which is why they all go through ReadEditFont. The wide string claims 0x40000000
    // units, and doubling that to bytes gives 0x80000000, beyond a signed int32, so the length
    // check must not overflow. The int64 height is -16 and would fit, but its type is refused. The
    // charset 00 01 is 256, one above the largest byte value.
    const Case cases[] = {
        {"signature", QByteArray("TPF1") + S("TEdit") + S("") + Hex("00 00")},
        {"unknown value type", kHeader + S("X") + Hex("16") + Hex("00 00")},
        {"binary longer than the stream", kHeader + S("X") + Hex("0a ff 00 00 00 01") + Hex("00 00")},
        {"negative long string", kHeader + S("X") + Hex("0c ff ff ff ff") + Hex("00 00")},
        {"wide string longer than the stream",
         kHeader + S("X") + Hex("12 00 00 00 40 41 00") + Hex("00 00")},
        {"UTF-8 string length", kHeader + S("X") + Hex("14 10 00 00 00 41") + Hex("00 00")},
        {"short string longer than the stream", kHeader + S("X") + Hex("06 20 41 42")},
        {"collection item without its list", kHeader + S("X") + Hex("0e 02 01 00 00") + Hex("00 00")},
        {"child position not an integer",
         QByteArray("TPF0") + Hex("f2 06 01 41") + S("TEdit") + S("") + Hex("00 00")},
        {"nested too deep", deepList},
        {"height as a string", kHeader + S("Font.Height") + Hex("06") + S("12") + Hex("00 00")},
        {"height as int64", kHeader + S("Font.Height") + Hex("13 f0 ff ff ff ff ff ff ff 00 00")},
        {"unknown colour", kHeader + S("Font.Color") + Hex("07") + S("clNoSuch") + Hex("00 00")},
        {"colour as a set", kHeader + S("Font.Color") + Hex("0b 00") + Hex("00 00")},
        {"unknown charset", kHeader + S("Font.Charset") + Hex("07") + S("X_CHARSET") + Hex("00 00")},
        {"charset out of range", kHeader + S("Font.Charset") + Hex("03 00 01") + Hex("00 00")},
        {"name as an integer", kHeader + S("Font.Name") + Hex("02 01") + Hex("00 00")},
        {"unknown style", kHeader + S("Font.Style") + Hex("0b") + S("fsShadow") + Hex("00 00 00")},
        {"style as an identifier", kHeader + S("Font.Style") + Hex("07") + S("fsBold") + Hex("00 00")},
        {"pitch as an integer", kHeader + S("Font.Pitch") + Hex("02 01") + Hex("00 00")},
        {"unknown quality", kHeader + S("Font.Quality") + Hex("07") + S("fqBest") + Hex("00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(support::ReadEditFont(c.stream), ReadError);
    }
}

TEST(ComponentStream, NestingWithinTheLimitIsRead)
{
    // The counterpart to the 100 levels refused above: 40 nested lists must still be read, so the
    // depth limit has to lie between the two.
    const QByteArray list = kHeader + S("X") + QByteArray(40, '\x01') + QByteArray(40, '\0')
        + Hex("00 00");
    EXPECT_NO_THROW(support::ReadComponentStream(list));
}

}  // namespace
