// Font sizes and heights read from any font form stay within the range the
// platform draws, whatever a damaged record stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/component_stream.h"
#include "support/font_records.h"
#include "test_support.h"

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::FontValue;
using support::TKvFont;
using testsupport::BytesFromHex;

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
// The bound applies to both signs: negative heights stop at -kLimit, positive cell heights at
// kLimit.
constexpr int kLimit = FontValue::kMaxHeight;

QByteArray Int32(std::int32_t v)
{
    BinaryWriter out;
    out.WriteInt32(v);
    return out.Buffer();
}

QByteArray S(const char* text)
{
    const QByteArray bytes(text);
    return char(bytes.size()) + bytes;
}

// An edit stream with one integer font property stored as int32.
QByteArray StreamWith(const char* property, std::int32_t value)
{
    // Type byte 04 announces a four-byte integer, so extreme values fit that a one-byte integer
    // could not hold. The trailing 08 00 00 is the value false, then the end of the properties and
    // the end of the child list.
    return QByteArray("TPF0") + S("TEdit") + S("") + S("Font.Name") + BytesFromHex("06") + S("Arial") +
           S(property) + BytesFromHex("04") + Int32(value) + S("ParentFont") + BytesFromHex("08 00 00");
}

// Entity font record (and the legacy form's body): colour, narrow name,
// then the marker and what it selects.
QByteArray EntityRecordWith(const QByteArray& afterName)
{
    // The name is counted in bytes, five for Arial. What the caller appends decides the form: a
    // size such as 0x60000000 is itself the marker and ends the record, while -1 has to be
    // followed by a stream length and a stream.
    return Int32(0) + BytesFromHex("05000000") + QByteArray("Arial") + afterName;
}

// Builds a complete tag 5 record: version 0, charset 86, colour 0, the name "A" with its two-byte
// end, orientation, pitch and quality, then size before height and four style flags that are off.
// Callers can make size and height contradict each other.
QByteArray FieldsRecord(std::int32_t size, std::int32_t height)
{
    return Int32(5) + Int32(0) + BytesFromHex("86") + Int32(0) + BytesFromHex("01000000 4100 0000") + Int32(0) +
           BytesFromHex("00 00") + Int32(size) + Int32(height) + Int32(0) + Int32(0) + Int32(0) + Int32(0);
}

// The tag 3 layout stores a size but no height, so a damaged size has nothing after it that could
// correct it.
QByteArray NarrowRecord(std::int32_t size)
{
    return Int32(3) + BytesFromHex("05000000") + QByteArray("Arial") + Int32(0) + Int32(size) + BytesFromHex("00") +
           Int32(0) + Int32(0) + Int32(0) + Int32(0);
}

}  // namespace

// Drives both setters with values whose conversion leaves the int32 range. 0x60000000 is
// 1610612736, and times 96 / 72 that is 2147483648, one more than INT_MAX, so the calculation
// needs a wider type or a check beforehand. The sign flips between the two: a positive size gives
// a negative height, hence INT_MIN as a size ends at +kLimit.
TEST(FontSizeRange, SetSizeAndSetHeightClampWithoutOverflow)
{
    struct Case {
        const char* what;
        // Selects the setter that receives value: SetSize when true, SetHeight when false. The
        // expected result is a height either way.
        bool bySize;
        int value;
        int height;
    };
    const Case cases[] = {
        {"size 0x60000000 (its height is 2^31)", true, 0x60000000, -kLimit},
        {"size INT_MAX", true, kIntMax, -kLimit},
        {"size INT_MIN", true, kIntMin, kLimit},
        {"size at the limit", true, kLimit * 72 / 96, -kLimit},
        {"size just beyond the limit", true, kLimit * 72 / 96 + 1, -kLimit},
        {"ordinary size", true, 12, -16},
        {"height INT_MIN", false, kIntMin, -kLimit},
        {"height INT_MAX", false, kIntMax, kLimit},
        {"height at the limit", false, -kLimit, -kLimit},
        {"cell height at the limit", false, kLimit, kLimit},
        {"ordinary height", false, -20, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontValue f;
        if (c.bySize)
            f.SetSize(c.value);
        else
            f.SetHeight(c.value);
        EXPECT_EQ(f.Height(), c.height);
        // Size follows from the clamped height, not from the number passed in. For the ordinary
        // cases the division is exact: 16 gives 12 and 20 gives 15.
        EXPECT_EQ(f.Size(), -c.height * 72 / 96);
    }
}

// Sends the extreme values through LoadFont in each layout that stores a size or height. In the
// first case the absurd size does no harm because the height behind it, -20, is applied last; in
// the narrow and older forms the size is all there is, so the clamped value remains.
TEST(FontSizeRange, DamagedSizesInEveryFontFormLoadClamped)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int height;
    };
    const QByteArray heightStream = StreamWith("Font.Height", kIntMin);
    const QByteArray sizeStream = StreamWith("Font.Size", 0x60000000);
    const Case cases[] = {
        {"tag 5: size 0x60000000, then a good height", FieldsRecord(0x60000000, -20), -20},
        {"tag 5: height INT_MIN", FieldsRecord(12, kIntMin), -kLimit},
        {"tag 5: cell height INT_MAX", FieldsRecord(12, kIntMax), kLimit},
        {"tag 3: size 0x60000000", NarrowRecord(0x60000000), -kLimit},
        {"tag 3: size INT_MIN", NarrowRecord(kIntMin), kLimit},
        {"tag 2: older record ending with size 0x60000000", Int32(2) + EntityRecordWith(Int32(0x60000000)),
         -kLimit},
        {"tag 2: older record ending with size INT_MAX", Int32(2) + EntityRecordWith(Int32(kIntMax)), -kLimit},
        {"tag 4: stream with Font.Height INT_MIN",
         Int32(4) + Int32(0) + Int32(std::int32_t(heightStream.size())) + heightStream, -kLimit},
        {"tag 4: stream with Font.Size 0x60000000",
         Int32(4) + Int32(0) + Int32(std::int32_t(sizeStream.size())) + sizeStream, -kLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKvFont wrapper;
        BinaryReader in(c.bytes);
        support::LoadFont(wrapper, in);
        // An out-of-range value is clamped and not treated as an error, so the rest of the record
        // still has to be consumed.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(wrapper.font.Height(), c.height);
    }

    // The entity font record and the bare stream take the same road.
    for (const QByteArray& stream : {heightStream, sizeStream}) {
        FontValue f;
        // Marker -1 leads ReadFontRecord to the stream, and ReadEditFont gets the same stream
        // without a frame. Both have to clamp alike.
        BinaryReader in(EntityRecordWith(Int32(-1) + Int32(std::int32_t(stream.size())) + stream));
        support::ReadFontRecord(in, f);
        EXPECT_EQ(f.Height(), -kLimit);
        EXPECT_EQ(support::ReadEditFont(stream).Height(), -kLimit);
    }
}

// Clamping must not touch heights that are just within the range, nor the smallest ones around
// zero. Loading and saving again has to reproduce the input byte for byte.
TEST(FontSizeRange, FontsAtTheLimitsSaveToTheirExactBytes)
{
    for (int height : {-kLimit, kLimit, -1, 1, 0}) {
        SCOPED_TRACE(height);
        // Tag 5 stores the size (as shown, rounded) and the height; both
        // come back.
        FontValue sized;
        sized.SetHeight(height);
        // The size is taken from a font with this height because SaveFont writes the two together.
        // A size that did not match the height would be replaced on saving, and the bytes would
        // differ.
        const QByteArray fields = FieldsRecord(sized.Size(), height);
        TKvFont wrapper;
        BinaryReader in(fields);
        support::LoadFont(wrapper, in);
        BinaryWriter out;
        support::SaveFont(wrapper, out);
        EXPECT_EQ(out.Buffer(), fields);

        // The entity font record with its stream.
        FontValue f;
        f.name = QStringLiteral("Arial");
        f.SetHeight(height);
        BinaryWriter record;
        support::WriteFontRecord(record, f);
        FontValue back;
        BinaryReader recordIn(record.Buffer());
        support::ReadFontRecord(recordIn, back);
        EXPECT_EQ(back.Height(), height);
        BinaryWriter again;
        // Writing the loaded font once more shows that name, colour and stream are stable too,
        // beyond the height that was compared above.
        support::WriteFontRecord(again, back);
        EXPECT_EQ(again.Buffer(), record.Buffer());
    }
}
