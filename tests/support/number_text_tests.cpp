/*
 * Pins down how text is judged, parsed and produced as numbers. One group of predicates looks at
 * characters only and takes no exponent or plus sign; the conversions TextToFloat and TextToInt
 * trim blanks, accept signs and check the range, and have matching predicates that must give the
 * same verdict. Partial and while-typing checks let through text that is not a number yet but can
 * become one. The formatting tests feed their output back to ParseSignedNumber, so that the texts
 * produced stay readable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "support/number_text.h"

namespace {

// Accepted is an optional minus in front, at most one point, and at least one digit on either side
// of it; blanks, a plus sign and exponents are refused. The byte and QString versions have to
// agree on each text.
TEST(NumberText, NumberStrings)
{
    struct Case {
        const char* s;
        bool number;
    };
    const Case cases[] = {
        {"", false},   {"-", false},    {".", false},   {"-.", false},  // need a digit
        {"0", true},   {"-1.5", true},  {"5.", true},   {".5", true},
        {"-.5", true}, {"1.2.3", false}, {"1e5", false}, {"+1", false},
        {"1-2", false}, {"--1", false}, {" 1", false},  {"1 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(support::IsNumberString(QByteArray(c.s)), c.number);
        EXPECT_EQ(support::IsNumberText(QString::fromLatin1(c.s)), c.number);
    }
}

// Being a digit in Unicode is not enough: full-width and Arabic digits are refused, and so is a
// number with one foreign character behind it.
TEST(NumberText, NumberTextsOutsideAsciiAreNotNumbers)
{
    EXPECT_FALSE(support::IsNumberText(QStringLiteral("１２")));  // full-width digits
    EXPECT_FALSE(support::IsNumberText(QStringLiteral("１")));
    EXPECT_FALSE(support::IsNumberText(QStringLiteral("12中")));
    EXPECT_FALSE(support::IsNumberText(QStringLiteral("٣")));  // unrepresentable: '?'
    EXPECT_TRUE(support::IsNumberText(QStringLiteral("-12.5")));
}

// As with number strings, a digit is required, so "." fails with either setting of noMinus. The
// flag only decides about a leading minus: "-3" passes without it and fails with it. A minus
// further back, as in "3-", is refused.
TEST(NumberText, DecimalStrings)
{
    struct Case {
        const char* s;
        bool noMinus;
        bool decimal;
    };
    const Case cases[] = {
        {"-3", true, false},  {"-3", false, true}, {"3-", false, false},
        {"-", false, false},  {".", false, false}, {"-.", false, false},
        {".", true, false},   {"1.5", true, true}, {"1..5", false, false},
        {"", false, false},   {"12.", true, true}, {"-.25", false, true},
        {"1a", false, false}, {"--3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " noMinus=" << c.noMinus);
        EXPECT_EQ(support::IsDecimalString(QByteArray(c.s), c.noMinus), c.decimal);
    }
}

// Checks characters, not value: leading zeros as in "007" are fine, a point is not, and noMinus
// again rules out the sign.
TEST(NumberText, IntegerStrings)
{
    struct Case {
        const char* s;
        bool noMinus;
        bool integer;
    };
    const Case cases[] = {
        {"12", true, true},   {"1.5", false, false}, {"-", false, false},
        {"-12", true, false}, {"-12", false, true},  {"", false, false},
        {"1a", false, false}, {"1-", false, false},  {"007", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " noMinus=" << c.noMinus);
        EXPECT_EQ(support::IsIntegerString(QByteArray(c.s), c.noMinus), c.integer);
    }
}

// Partial means there is no digit yet but one may follow: "-", "." and "-." for decimals, only "-"
// for integers. Empty text and "1" are not partial, so callers have to test for emptiness and
// completeness separately.
TEST(NumberText, PartialNumbers)
{
    struct Case {
        const char* s;
        bool noMinus;
        bool decimal, integer;
    };
    const Case cases[] = {
        {"-", false, true, true},   {"-", true, false, false},  {".", false, true, false},
        {".", true, true, false},   {"-.", false, true, false}, {"-.", true, false, false},
        {"", false, false, false},  {"1", false, false, false}, {"..", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " noMinus=" << c.noMinus);
        EXPECT_EQ(support::IsPartialDecimalString(QByteArray(c.s), c.noMinus), c.decimal);
        EXPECT_EQ(support::IsPartialIntegerString(QByteArray(c.s), c.noMinus), c.integer);
    }
}

// TextToFloat and IsFloatText have to reach the same verdict on every text here. Range counts as
// well as form: 1e999 overflows and fails, 1e-310 is still representable as a subnormal and
// passes, 1e-999 fails because a nonzero number would turn into 0, yet 0e-999 passes since it
// really is 0.
TEST(NumberText, FloatTextsAgreeWithTheConversion)
{
    struct Case {
        QString text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {QStringLiteral("1.5"), true, 1.5},
        {QStringLiteral(" 2.5\t"), true, 2.5},
        {QStringLiteral("-3"), true, -3.0},
        {QStringLiteral("+4"), true, 4.0},
        {QStringLiteral("1e3"), true, 1000.0},
        {QStringLiteral("1E-2"), true, 0.01},
        {QStringLiteral("-2.5e+1"), true, -25.0},
        {QStringLiteral(".5"), true, 0.5},
        {QStringLiteral("5."), true, 5.0},
        {QStringLiteral("0e-999"), true, 0.0},
        {QStringLiteral("1e-310"), true, 1e-310},
        {QString(), false, 0},
        {QStringLiteral("  "), false, 0},
        {QStringLiteral("."), false, 0},
        {QStringLiteral("-"), false, 0},
        {QStringLiteral("+-1"), false, 0},
        {QStringLiteral("1,5"), false, 0},
        {QStringLiteral("1 000"), false, 0},
        {QStringLiteral("1.2.3"), false, 0},
        {QStringLiteral("1e"), false, 0},
        {QStringLiteral("1e+"), false, 0},
        {QStringLiteral("e5"), false, 0},
        {QStringLiteral(".e5"), false, 0},
        {QStringLiteral("1e5.0"), false, 0},
        {QStringLiteral("inf"), false, 0},
        {QStringLiteral("nan"), false, 0},
        {QStringLiteral("0x10"), false, 0},
        {QStringLiteral("1e999"), false, 0},
        {QStringLiteral("-1e999"), false, 0},
        {QStringLiteral("1e-999"), false, 0},
        {QStringLiteral("１"), false, 0},
        {QStringLiteral("1.5中"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starts with the opposite of the expected flag, so a conversion that never writes ok
        // cannot pass by luck.
        bool ok = !c.ok;
        const double value = support::TextToFloat(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        // Compared exactly, which needs a correctly rounded conversion. On failure the returned
        // value is 0, so only ok can tell a failure from a real zero.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(support::IsFloatText(c.text), c.ok);
    }
}

// The limits are tested on both sides: 2147483647 and -2147483648 convert, one step further fails
// instead of wrapping around. Blanks at the ends and one sign are allowed; a second sign, inner
// blanks, hex and "1.0" are not.
TEST(NumberText, IntegerTextsAgreeWithTheConversion)
{
    struct Case {
        QString text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {QStringLiteral("12"), true, 12},
        {QStringLiteral(" -7 "), true, -7},
        {QStringLiteral("+5"), true, 5},
        {QStringLiteral("007"), true, 7},
        {QStringLiteral("2147483647"), true, INT_MAX},
        {QStringLiteral("-2147483648"), true, INT_MIN},
        {QStringLiteral("2147483648"), false, 0},
        {QStringLiteral("-2147483649"), false, 0},
        {QStringLiteral("1.0"), false, 0},
        {QStringLiteral("1e3"), false, 0},
        {QString(), false, 0},
        {QStringLiteral("-"), false, 0},
        {QStringLiteral("+"), false, 0},
        {QStringLiteral("--1"), false, 0},
        {QStringLiteral("+-1"), false, 0},
        {QStringLiteral("-+1"), false, 0},
        {QStringLiteral("0x1F"), false, 0},
        {QStringLiteral("1 2"), false, 0},
        {QStringLiteral("１２"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        bool ok = !c.ok;
        EXPECT_EQ(support::TextToInt(c.text, &ok), c.value);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(support::IsIntegerText(c.text), c.ok);
    }
}

// INT_MIN is included because its absolute value does not fit an int, so code that negates first
// and then prints digits would break on it.
TEST(NumberText, IntToUString)
{
    EXPECT_EQ(support::IntToUString(-12), QStringLiteral("-12"));
    EXPECT_EQ(support::IntToUString(0), QStringLiteral("0"));
    EXPECT_EQ(support::IntToUString(INT_MIN), QStringLiteral("-2147483648"));
    EXPECT_EQ(support::IntToUString(INT_MAX), QStringLiteral("2147483647"));
}

TEST(NumberText, KeyHelpers)
{
    for (QChar c : QStringLiteral("0123456789"))
        EXPECT_TRUE(support::IsDigitChar(c)) << int(c.unicode());
    // The slash and the colon are the characters directly before 0 and after 9, so they catch a
    // range check that is off by one.
    for (QChar c : QStringLiteral("/:a.-１٣"))
        EXPECT_FALSE(support::IsDigitChar(c)) << int(c.unicode());

    EXPECT_TRUE(support::HasDecimalPoint("1.5"));
    EXPECT_FALSE(support::HasDecimalPoint("15"));

    // The verdict on a key depends on the text already present: a point passes after "1" but not
    // after "1.2". Character 8, the backspace, passes regardless of the text, since otherwise
    // nothing could be deleted. A minus is refused even in an empty field.
    struct Case {
        const char* text;
        QChar key;
        bool passes;
    };
    const Case cases[] = {
        {"", u'5', true},     {"1", u'.', true},   {"1.2", u'.', false},
        {"1.2", u'3', true},  {"", QChar(8), true}, {"1.2", QChar(8), true},
        {"", u'a', false},    {"", u'-', false},   {"", u'中', false},
        {"", QChar(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " key " << int(c.key.unicode()));
        EXPECT_EQ(support::IsNumberKey(QByteArray(c.text), c.key), c.passes);
    }
}

// The text is the shortest that gives the same double back, so 0.1 stays "0.1" while -1/3 needs
// sixteen digits. The rows also fix where the exponent form begins: 0.00001 is written out,
// 0.000001 becomes 1e-06, and fifteen digits before the point still appear in full.
TEST(NumberText, FloatToUStringRoundTrips)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"}, {12.5, "12.5"}, {-12.5, "-12.5"}, {0.1, "0.1"}, {100000, "100000"},
        {1e20, "1e+20"}, {-1.0 / 3, "-0.3333333333333333"}, {5e-324, "5e-324"},
        {0.00001, "0.00001"}, {0.000001, "1e-06"}, {999999999999999, "999999999999999"},
        {-0.0, "-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = support::FloatToUString(c.value);
        EXPECT_EQ(text, QLatin1String(c.text));
        double back = 0;
        ASSERT_TRUE(support::ParseSignedNumber(text, back));
        // Equality treats -0.0 and 0.0 as the same, so the sign of zero is covered only by the
        // text comparison above.
        EXPECT_EQ(back, c.value);
    }
}

// Rounding happens twice: first to six significant digits, then to the fixed number of decimals.
// 1234.56789 becomes 1234.57 and then "1234.5700", not 1234.5679. A value that needs seven digits
// before the point switches to exponent form and ignores decimals: 1234567 gives "1.23457E+06". A
// negative value that rounds to zero loses its minus.
TEST(NumberText, SixSignificantDigitsWithFixedDecimals)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1234.56789, 4, "1234.5700"}, {1234.56789, 2, "1234.57"}, {100, 4, "100.0000"},
        {0.126, 2, "0.13"}, {0.5, 2, "0.50"}, {1.0, 4, "1.0000"}, {0.00012, 4, "0.0001"},
        {123456.7, 4, "123457.0000"}, {1234567, 4, "1.23457E+06"}, {-0.00001, 4, "0.0000"},
        {-0.001, 2, "0.00"}, {-2.5, 4, "-2.5000"}, {7.25, 0, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(support::FormatSixDigits(c.value, c.decimals), QLatin1String(c.text));
        double back = 0;
        // Only the parse is checked here, not the value, because rounding has already changed it.
        EXPECT_TRUE(support::ParseSignedNumber(support::FormatSixDigits(c.value, c.decimals), back));
    }
    // The two-decimal form is the default.
    EXPECT_EQ(support::FormatSixDigits(3.14159), support::FormatSixDigits(3.14159, 2));
}

// More tolerant about signs than TextToFloat: the results fit one leading minus being taken off
// and the rest read with a sign of its own. So "--5" is 5, "-+5" is -5 and "- 3" is -3, while
// "---5" leaves two signs and fails.
TEST(NumberText, ParseSignedNumber)
{
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {u"12.5", true, 12.5},   {u"-12.5", true, -12.5}, {u"--5", true, 5},
        {u"-+5", true, -5},      {u"+7", true, 7},        {u"1e2", true, 100},
        {u" -3", true, -3},      {u"- 3", true, -3},      {u"-0", true, 0},
        {u"", false, 0},         {u"-", false, 0},        {u"--", false, 0},
        {u".", false, 0},        {u"-.", false, 0},       {u"abc", false, 0},
        {u"1,5", false, 0},      {u"---5", false, 0},     {u"inf", false, 0},
        {u"-nan", false, 0},     {u"1e999", false, 0},    {u"１", false, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // A marker value that is no case's result, so a write on failure would be noticed.
        double value = 42;
        EXPECT_EQ(support::ParseSignedNumber(text, value), c.ok);
        // A failure leaves the caller's value alone.
        EXPECT_EQ(value, c.ok ? c.value : 42);
    }
}

// Separates what may stand in a field during typing from what counts as a finished entry. Empty
// text, "-" and "." may be on their way to a number and pass only the first check, as far as kind
// and noMinus allow. Each complete entry in the table also passes while typing; otherwise a user
// could not reach it.
TEST(NumberText, NumberEntryTexts)
{
    using support::NumberEntryKind;
    const NumberEntryKind D = NumberEntryKind::Decimal;
    const NumberEntryKind I = NumberEntryKind::Integer;
    struct Case {
        const char* text;
        NumberEntryKind kind;
        bool noMinus;
        bool complete;
        bool whileTyping;
    };
    const Case cases[] = {
        {"", D, false, false, true},     {"-", D, false, false, true},
        {"-", D, true, false, false},    {".", D, true, false, true},
        {"-.", D, false, false, true},   {"-.5", D, false, true, true},
        {"1.5", D, true, true, true},    {"1.5", I, false, false, false},
        {"-", I, false, false, true},    {"-", I, true, false, false},
        {".", I, false, false, false},   {"-12", I, false, true, true},
        {"-12", I, true, false, false},  {"1a", D, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(support::IsCompleteNumberEntry(text, c.kind, c.noMinus), c.complete);
        EXPECT_EQ(support::IsNumberEntryWhileTyping(text, c.kind, c.noMinus), c.whileTyping);
    }
}

}  // namespace
