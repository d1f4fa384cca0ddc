/*
 * Checks the binary forms a font is stored in, both against hand-written bytes and by reading back
 * what was written. LoadFont chooses a layout from a leading tag, SaveFont writes the tag 5 field
 * layout, and WriteFontRecord and ReadFontRecord handle an untagged record that wraps a component
 * stream, whose body tag 2 shares. The fixture fonts differ on purpose: a target that starts as
 * one of them shows which properties a read replaced and which it left. Many reads run with a
 * sentinel behind the record, since a reader that stops short or runs over would spoil whatever
 * follows. Cut or damaged input has to surface as ReadError.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/component_stream.h"
#include "support/font_records.h"
#include "test_support.h"

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::FontValue;
using platform::ReadError;
using support::TKvFont;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

QByteArray Hex(const char* hex) { return BytesFromHex(hex); }

// Puts one length byte before the characters, as names and short strings appear in the component
// stream. S("Arial") gives 05 and five letters, S("") a lone zero byte. The count is squeezed into
// a single byte, so the text has to stay below 256 bytes.
QByteArray S(const char* text)
{
    const QByteArray bytes(text);
    return char(bytes.size()) + bytes;
}

// Used for lengths that are only known at run time, so that they get the same byte order as the
// hex literals: 5 becomes 05 00 00 00.
QByteArray Int32(std::int32_t v)
{
    BinaryWriter out;
    out.WriteInt32(v);
    return out.Buffer();
}

// Behind every record, to see that exactly the record is consumed.
const QByteArray kSentinel = Hex("aa bb cc dd");

// The bytes aa bb cc dd read as a little-endian number give 0xddccbbaa. A wrong value means the
// record read too few or too many bytes; the end check shows that nothing else was left over.
void ExpectSentinelNext(BinaryReader& in)
{
    EXPECT_EQ(in.ReadUInt32(), 0xddccbbaau);
    EXPECT_TRUE(in.AtEnd());
}

// A hand-assembled edit stream: Arial, height -20, red, ANSI, italic.
const QByteArray kArialStream = QByteArray("TPF0") + S("TEdit") + S("")  //
    + S("Left") + Hex("02 08")                                            //
    + S("Font.Charset") + Hex("07") + S("ANSI_CHARSET")                   //
    + S("Font.Color") + Hex("07") + S("clRed")                            //
    + S("Font.Height") + Hex("02 ec")                                     //
    + S("Font.Name") + Hex("06") + S("Arial")                             //
    + S("Font.Style") + Hex("0b") + S("fsItalic") + Hex("00")             //
    + S("ParentFont") + Hex("08") + Hex("00 00");

// The value kArialStream has to decode to. Its height byte ec is -20 as a signed byte, and clRed
// is 0x0000FF because red sits in the low byte of a colour. Pitch, quality and orientation keep
// their defaults, as the stream does not name them.
FontValue ArialFont()
{
    FontValue f;
    f.name = QStringLiteral("Arial");
    f.SetHeight(-20);
    f.color = 0x0000FF;
    f.charset = 0;
    f.style = platform::FontStyleItalic;
    return f;
}

// 宋体, 12 pt, black, GB2312, bold.
FontValue SongFont()
{
    FontValue f;
    f.name = QStringLiteral("宋体");
    // Twelve points become a height of 12 * 96 / 72 = 16 pixels, stored as -16. That is the f0 ff
    // ff ff in the expected bytes of the save test.
    f.SetSize(12);
    f.color = platform::kBlack;
    f.charset = 134;
    f.style = platform::FontStyleBold;
    return f;
}

// A font unlike both of the above, to see what a record leaves alone.
FontValue OtherFont()
{
    FontValue f;
    f.name = QStringLiteral("Courier");
    f.SetHeight(-40);
    f.color = 0x00FF00;
    f.charset = 2;
    // Pitch, quality and orientation get values of their own here because the narrow record and
    // the older entity record do not carry them; tests of those forms expect these three to
    // survive the read.
    f.pitch = 2;
    f.quality = 3;
    f.orientation = 450;
    f.style = platform::FontStyleUnderline;
    return f;
}

TEST(FontRecords, SaveFontBytesOfSongTwelvePointBold)
{
    TKvFont wrapper;
    wrapper.font = SongFont();
    BinaryWriter out;
    support::SaveFont(wrapper, out);
    // The name is counted in UTF-16 units, not bytes: 2, then 8b 5b and 53 4f, then a two-byte
    // zero that the count leaves out. The last sixteen bytes are four int32 flags in the order
    // bold, italic, underline, strikeout.
    const char* expected =
        "05 00 00 00"                       // tag
        " 00 00 00 00"                      // version
        " 86"                               // charset
        " 00 00 00 00"                      // colour
        " 02 00 00 00 8b 5b 53 4f 00 00"    // name
        " 00 00 00 00"                      // orientation
        " 00 00"                            // pitch, quality
        " 0c 00 00 00"                      // size
        " f0 ff ff ff"                      // height
        " 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(HexBytes(out.Buffer()), expected);

    TKvFont back;
    // Starting from a different font makes a property that LoadFont forgot to set show up as a
    // mismatch.
    back.font = OtherFont();
    BinaryReader in(out.Buffer() + kSentinel);
    support::LoadFont(back, in);
    EXPECT_EQ(back.font, SongFont());
    ExpectSentinelNext(in);
}

TEST(FontRecords, SaveLoadRoundTripKeepsEveryProperty)
{
    // Covers values the named fixtures do not: a positive height, which means cell height and
    // gives no positive point size, all four low style bits at once, and a system colour instead
    // of a plain RGB value.
    FontValue odd = OtherFont();
    odd.SetHeight(17);  // a cell height
    odd.style = 15;
    odd.color = platform::kSysWindowText;
    for (const FontValue& f : {FontValue(), SongFont(), OtherFont(), odd}) {
        TKvFont wrapper;
        wrapper.font = f;
        BinaryWriter out;
        support::SaveFont(wrapper, out);
        TKvFont back;
        BinaryReader in(out.Buffer());
        support::LoadFont(back, in);
        EXPECT_EQ(back.font, f);
        EXPECT_TRUE(in.AtEnd());
    }
}

// Runs one record of each layout through LoadFont, with the target preset to OtherFont(). Tags 4,
// 6, 7 and negative ones lead to the stream form, 5 to fields, 3 to the narrow form, 2 to the
// legacy form, while 0 and 1 read nothing beyond the tag and leave the font as it was.
TEST(FontRecords, LoadFontReadsEveryTag)
{
    // After the tag comes a version, then the byte length of the stream, then the stream itself.
    const QByteArray streamBody = Hex("00 00 00 00") + Int32(kArialStream.size()) + kArialStream;
    // Colour, narrow name with its byte count, marker -1, then a length and a stream. The record's
    // own name is 宋体 in code page 936, yet the expected result is Arial: what the stream says wins
    // over the fields before it.
    const QByteArray legacyBody = Hex("ff 00 00 00") + Hex("04 00 00 00 cb ce cc e5")
        + Hex("ff ff ff ff") + Int32(kArialStream.size()) + kArialStream;

    // Expected result of the narrow record, whose order is name, colour, size, charset and four
    // style flags. 56 34 12 00 is the colour 0x123456, 0e is size 14 and 86 is charset 134.
    // Everything else stays as OtherFont() had it.
    FontValue narrow = OtherFont();
    narrow.name = QStringLiteral("宋体");
    narrow.color = 0x123456;
    narrow.SetSize(14);
    narrow.charset = 134;
    narrow.style = platform::FontStyleItalic | platform::FontStyleStrikeOut;

    // Expected result of the field record: 84 03 is orientation 900, and the single-letter name is
    // 41 00 followed by its two zero bytes. The stored size and height disagree on purpose, 12
    // points against -20, to show which one wins.
    FontValue fields = OtherFont();
    fields.charset = 0;
    fields.color = 0xFF;
    fields.name = QStringLiteral("A");
    fields.orientation = 900;
    fields.pitch = 1;
    fields.quality = 4;
    fields.SetHeight(-20);  // the size 12 before it is overridden
    fields.style = platform::FontStyleUnderline;

    struct Case {
        const char* name;
        QByteArray bytes;
        FontValue expected;
    };
    // The stream cases expect a plain ArialFont(), so a stream replaces the whole font, including
    // the pitch, quality and orientation it does not mention. A negative version such as -2 is
    // accepted before a stream; the field form refuses one, as the version test further down
    // shows.
    const Case cases[] = {
        {"5: fields",
         Hex("05 00 00 00 00 00 00 00 00 ff 00 00 00 01 00 00 00 41 00 00 00 84 03 00 00 01 04"
             " 0c 00 00 00 ec ff ff ff 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"),
         fields},
        {"4: stream", Hex("04 00 00 00") + streamBody, ArialFont()},
        {"6: stream", Hex("06 00 00 00") + streamBody, ArialFont()},
        {"7: stream", Hex("07 00 00 00") + streamBody, ArialFont()},
        {"negative: stream", Hex("ff ff ff ff") + streamBody, ArialFont()},
        {"4: stream of negative version", Hex("04 00 00 00 fe ff ff ff") + streamBody.mid(4),
         ArialFont()},
        {"3: narrow",
         Hex("03 00 00 00 04 00 00 00 cb ce cc e5 56 34 12 00 0e 00 00 00 86"
             " 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00"),
         narrow},
        {"2: legacy", Hex("02 00 00 00") + legacyBody, ArialFont()},
        {"1: nothing", Hex("01 00 00 00"), OtherFont()},
        {"0: nothing", Hex("00 00 00 00"), OtherFont()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvFont wrapper;
        wrapper.font = OtherFont();
        BinaryReader in(c.bytes + kSentinel);
        support::LoadFont(wrapper, in);
        EXPECT_EQ(wrapper.font, c.expected);
        ExpectSentinelNext(in);
    }
}

// A style flag is a whole int32 and turns its style on only when it equals 1. Testing for nonzero
// would accept 2 and -1, and testing just the low byte would accept 0x101, stored as 01 01 00 00.
TEST(FontRecords, StyleFlagCountsOnlyWhenExactlyOne)
{
    // Field form with bold 2, italic 1, underline -1, strikeout 0x101.
    const QByteArray fields = Hex("00 00 00 00 86 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  " 0c 00 00 00 f0 ff ff ff"
                                  " 02 00 00 00 01 00 00 00 ff ff ff ff 01 01 00 00");
    // OtherFont() is underlined, so the underline check also proves that a flag other than 1
    // clears a style that was set before.
    FontValue font = OtherFont();
    BinaryReader in(fields);
    // ReadFontFields starts at the version, after the tag, which is why these bytes have no
    // leading 05. The empty name is just its zero count, with no two-byte end behind it.
    support::ReadFontFields(font, in);
    EXPECT_FALSE(font.Bold());
    EXPECT_TRUE(font.Italic());
    EXPECT_FALSE(font.Underline());
    EXPECT_FALSE(font.StrikeOut());
    EXPECT_TRUE(in.AtEnd());

    // Narrow form with bold 2.
    TKvFont wrapper;
    BinaryReader narrow(Hex("03 00 00 00 00 00 00 00 00 00 00 00 09 00 00 00 01"
                            " 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    support::LoadFont(wrapper, narrow);
    EXPECT_FALSE(wrapper.font.Bold());
    EXPECT_TRUE(narrow.AtEnd());
}

// Pins down the frame around the stream: colour, code page 936 name with a count of bytes (4 for
// two characters, and no zero at the end), marker -1, stream length. The stream comes from
// WriteEditFont itself, so its content is not checked here.
TEST(FontRecords, EntityFontRecordBytes)
{
    const FontValue font = SongFont();
    BinaryWriter out;
    support::WriteFontRecord(out, font);
    const QByteArray stream = support::WriteEditFont(font);
    const QByteArray expected = Hex("00 00 00 00 04 00 00 00 cb ce cc e5 ff ff ff ff")
        + Int32(stream.size()) + stream;
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(expected));
}

TEST(FontRecords, EntityFontRecordRoundTrip)
{
    FontValue unnamedColour = OtherFont();
    // A colour with its high byte set and no name of its own has to survive the stream with all 32
    // bits.
    unnamedColour.color = 0xFF00001F;
    unnamedColour.name = QStringLiteral("黑体");
    for (const FontValue& f : {FontValue(), SongFont(), ArialFont(), OtherFont(), unnamedColour}) {
        SCOPED_TRACE(f.name.toStdString());
        BinaryWriter out;
        support::WriteFontRecord(out, f);
        // The target begins with a foreign name and foreign properties, so the default FontValue()
        // in the list only compares equal if the read resets everything.
        FontValue back = OtherFont();
        back.name = QStringLiteral("x");
        BinaryReader in(out.Buffer() + kSentinel);
        support::ReadFontRecord(in, back);
        EXPECT_EQ(back, f);
        ExpectSentinelNext(in);
    }
}

// The int32 after the name selects what follows: -1 announces a stream, 12 is itself the point
// size, and -2 ends the record at once. In the last two cases only the fields that were present
// change, and the sentinel has to come directly after the marker.
TEST(FontRecords, EntityFontRecordOfAnOlderLayoutEndsAtItsMarker)
{
    // Colour 0xff, name "Arial", then the marker.
    const QByteArray head = Hex("ff 00 00 00 05 00 00 00") + QByteArray("Arial");
    {
        SCOPED_TRACE("marker 12 is the size");
        FontValue font = OtherFont();
        BinaryReader in(head + Hex("0c 00 00 00") + kSentinel);
        support::ReadFontRecord(in, font);
        FontValue expected = OtherFont();
        expected.color = 0xFF;
        expected.name = QStringLiteral("Arial");
        expected.SetSize(12);
        EXPECT_EQ(font, expected);
        ExpectSentinelNext(in);
    }
    {
        SCOPED_TRACE("marker -2 ends the record");
        FontValue font = OtherFont();
        BinaryReader in(head + Hex("fe ff ff ff") + kSentinel);
        support::ReadFontRecord(in, font);
        FontValue expected = OtherFont();
        expected.color = 0xFF;
        expected.name = QStringLiteral("Arial");
        EXPECT_EQ(font, expected);
        ExpectSentinelNext(in);
    }
}

// The field form takes version 0 only among those tried, refusing 1 and -1, and the stream form
// refuses positive versions. Tag 9 is listed to show that a tag above 7 goes down the stream path
// and meets the same check.
TEST(FontRecords, UnexpectedVersionIsAReadError)
{
    // Read on, the version 1 would have been followed by garbage as fields.
    const QByteArray rest = Hex("86 00 00 00 00 00 00 00 00");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"fields, version 1", Hex("05 00 00 00 01 00 00 00") + rest},
        {"fields, version -1", Hex("05 00 00 00 ff ff ff ff") + rest},
        {"stream, version 1", Hex("04 00 00 00 01 00 00 00") + rest},
        {"stream (tag 9), version 2", Hex("09 00 00 00 02 00 00 00") + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvFont wrapper;
        BinaryReader in(c.bytes);
        EXPECT_THROW(support::LoadFont(wrapper, in), ReadError);
    }
}

// A tag needs four bytes. Nothing at all, or 05 00 00, must not be padded out to a tag, because an
// invented 0 would load as an empty record and hide the damage.
TEST(FontRecords, UnreadableTagIsAReadError)
{
    for (const char* hex : {"", "05", "05 00 00"}) {
        SCOPED_TRACE(hex);
        TKvFont wrapper;
        BinaryReader in(Hex(hex));
        EXPECT_THROW(support::LoadFont(wrapper, in), ReadError);
    }
}

// Cuts a complete record at every length from 0 up to one byte short of full and expects each
// prefix to throw. The full length is left out of the loop since that is a valid record. New
// records added here must have no valid shorter form.
TEST(FontRecords, EveryCutOfARecordIsAReadError)
{
    TKvFont wrapper;
    wrapper.font = SongFont();
    BinaryWriter fields;
    support::SaveFont(wrapper, fields);
    BinaryWriter entity;
    support::WriteFontRecord(entity, SongFont());
    // The length field keeps the full stream size while the bytes are cut, so a cut inside the
    // stream contradicts the declared length.
    const QByteArray streamTag = Hex("04 00 00 00 00 00 00 00") + Int32(kArialStream.size()) + kArialStream;

    struct Case {
        const char* name;
        QByteArray bytes;
        // Each call creates its own target, so a half-filled font from one cut cannot influence
        // the next.
        std::function<void(BinaryReader&)> read;
    };
    const Case cases[] = {
        {"tag 5", fields.Buffer(), [](BinaryReader& in) { TKvFont w; support::LoadFont(w, in); }},
        {"tag 4", streamTag, [](BinaryReader& in) { TKvFont w; support::LoadFont(w, in); }},
        {"entity record", entity.Buffer(),
         [](BinaryReader& in) { FontValue f; support::ReadFontRecord(in, f); }},
    };
    for (const Case& c : cases) {
        for (qsizetype n = 0; n < c.bytes.size(); ++n) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(n));
            BinaryReader in(c.bytes.left(n));
            EXPECT_THROW(c.read(in), ReadError);
        }
    }
}

TEST(FontRecords, DamagedStreamInsideARecordIsAReadError)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray badSignature = kArialStream;
    // Turns the signature TPF0 into TPF1. The copy detaches on this write, so kArialStream, which
    // the other cases use, stays intact.
    badSignature[3] = '1';
    // In the last case the missing final byte is still in the reader, directly behind the declared
    // stream. Parsing therefore has to stay within the declared length and must not borrow the
    // byte from outside it.
    const Case cases[] = {
        {"negative stream length", Hex("04 00 00 00 00 00 00 00 ff ff ff ff") + kArialStream},
        {"stream length beyond the data",
         Hex("04 00 00 00 00 00 00 00") + Int32(kArialStream.size() + 1) + kArialStream},
        {"stream signature",
         Hex("04 00 00 00 00 00 00 00") + Int32(badSignature.size()) + badSignature},
        // The stream's own end markers are cut off by a short length.
        {"stream shorter than its objects",
         Hex("02 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff") + Int32(kArialStream.size() - 1)
             + kArialStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvFont wrapper;
        BinaryReader in(c.bytes);
        EXPECT_THROW(support::LoadFont(wrapper, in), ReadError);
    }
}

// Each case changes one property of a copy and states whether FontsEqual should notice. Pitch,
// quality and orientation do not count, and the name is compared with regard to case.
TEST(FontRecords, FontsEqualComparesNameColourSizeStyleAndCharset)
{
    struct Case {
        const char* name;
        std::function<void(FontValue&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"same", [](FontValue&) {}, true},
        {"pitch", [](FontValue& f) { f.pitch = 2; }, true},
        {"quality", [](FontValue& f) { f.quality = 4; }, true},
        {"orientation", [](FontValue& f) { f.orientation = 900; }, true},
        {"height of the same size", [](FontValue& f) { f.SetHeight(-15); }, true},
        {"case of the name", [](FontValue& f) { f.name = QStringLiteral("arial"); }, false},
        {"colour", [](FontValue& f) { f.color = 1; }, false},
        {"size", [](FontValue& f) { f.SetSize(12); }, false},
        {"style", [](FontValue& f) { f.style |= platform::FontStyleBold; }, false},
        {"charset", [](FontValue& f) { f.charset = 134; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontValue a;
        a.name = QStringLiteral("Arial");
        // Size is compared in rounded points, not pixels: 14 * 72 / 96 is 10.5 and 15 * 72 / 96 is
        // 11.25, and both give 11. Fonts with different heights can therefore count as equal.
        a.SetHeight(-14);  // 11 pt, as is -15
        FontValue b = a;
        c.change(b);
        EXPECT_EQ(support::FontsEqual(a, b), c.equal);
        // The swapped call guards against a comparison that depends on the order of its arguments.
        EXPECT_EQ(support::FontsEqual(b, a), c.equal);
    }
    FontValue a;
    FontValue b;
    b.style = platform::FontStyleItalic;
    // FontStylesEqual looks at the style: fonts that differ in it are unequal, and a different
    // name alone, as in the next check, makes no difference.
    EXPECT_FALSE(support::FontStylesEqual(a, b));
    b.style = 0;
    b.name = QStringLiteral("x");
    EXPECT_TRUE(support::FontStylesEqual(a, b));
}

TEST(FontRecords, WrapperDefaultAndCopy)
{
    TKvFont a;
    EXPECT_EQ(a.font, FontValue());
    a.font = OtherFont();
    TKvFont b;
    // Assigns to an object that already exists, which uses the assignment operator and not the
    // copy constructor.
    b = a;
    EXPECT_EQ(b.font, OtherFont());
}

}  // namespace
