/*
 * Pins the code page 936 conversions between QString and bytes. Text the code page can hold must
 * survive both directions, while anything else is replaced in place: '?' when encoding, U+FFFD
 * when decoding. A last test repeats the round trip on a long text to catch truncated output.
 */
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "test_support.h"

using platform::FromCodePage936;
using platform::ToCodePage936;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

TEST(TextCodec, RepresentableTextsRoundTrip)
{
    struct Case {
        QString text;
        const char* hex;
    };
    const Case cases[] = {
        {QString(), ""},
        {QStringLiteral("abc"), "61 62 63"},
        {QStringLiteral("中文"), "d6 d0 ce c4"},
        {QStringLiteral("A中b"), "41 d6 d0 62"},
        {QStringLiteral("请输入一个数值！"), "c7 eb ca e4 c8 eb d2 bb b8 f6 ca fd d6 b5 a3 a1"},
        {QStringLiteral("€"), "80"},
        {QString::fromUtf16(u"a\u0000b", 3), "61 00 62"},  // embedded NUL kept both ways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = ToCodePage936(c.text);
        // Checked against fixed bytes because a round trip alone would pass if both directions
        // shared the same mistake.
        EXPECT_EQ(HexBytes(bytes), c.hex);
        // QString compares null and empty as equal, so the first case accepts either from the
        // decoder.
        EXPECT_EQ(FromCodePage936(bytes), c.text);
    }
}

TEST(TextCodec, UnrepresentableCharactersBecomeQuestionMarks)
{
    // One '?' per character, a surrogate pair included.
    EXPECT_EQ(ToCodePage936(QStringLiteral("a한b")), QByteArray("a?b"));
    EXPECT_EQ(ToCodePage936(QStringLiteral("x😀中")), QByteArray("x?\xd6\xd0"));
    EXPECT_EQ(ToCodePage936(QStringLiteral("กข")), QByteArray("??"));
}

TEST(TextCodec, UndecodableBytesBecomeReplacementCharacters)
{
    struct Case {
        const char* hex;
        QString text;
    };
    const Case cases[] = {
        {"ff", QStringLiteral("\uFFFD")},
        {"61 ff 62", QStringLiteral("a\uFFFDb")},
        {"61 d6", QStringLiteral("a\uFFFD")},  // lead byte cut off at the end
        {"d6 d0 ff d6 d0", QStringLiteral("中\uFFFD中")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        // Decoding must resume right after a bad byte: in the last case the d6 d0 following ff
        // still gives 中.
        EXPECT_EQ(FromCodePage936(BytesFromHex(c.hex)), c.text);
    }
}

TEST(TextCodec, LongTextsConvertCompletely)
{
    QString text;
    qsizetype expectedBytes = 0;
    for (int i = 0; i < 20000; ++i) {
        // Indexes 0, 3, ..., 19998 are wide: 6667 two-byte and 13333 one-byte characters, 26667
        // bytes in all.
        const bool wide = i % 3 == 0;
        text += wide ? QStringLiteral("中") : QStringLiteral("z");
        expectedBytes += wide ? 2 : 1;
    }
    const QByteArray bytes = ToCodePage936(text);
    EXPECT_EQ(bytes.size(), expectedBytes);
    EXPECT_EQ(FromCodePage936(bytes), text);
}

}  // namespace
