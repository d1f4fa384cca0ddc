/*
 * Checks three ways to compare or round doubles to n digits: a plain tolerance, a decimal text,
 * and the number that text reads back as. FixedDecimalText is the reference: FixedDecimalEqual
 * must answer as a comparison of the two texts would, and RoundFixedDecimal must return the parsed
 * text. Tables pin the edge cases by hand. Two loops with fixed seeds then try 200000 pairs each,
 * the first up to three units of the last kept digit apart, the second a rounding error apart.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "geometry/numeric_compare.h"

using geometry::AlmostEqual;
using geometry::FixedDecimalEqual;
using geometry::FixedDecimalText;
using geometry::RoundFixedDecimal;

namespace {

TEST(NumericCompare, AlmostEqualIsAStrictTolerance)
{
    struct Case {
        double a, b;
        int n;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The tolerance is 10^-n and the difference must be strictly smaller, so n = 2 accepts 0.001
    // and refuses 0.01. NaN fails because an ordered comparison with it is false.
    const Case cases[] = {
        {0.0, 0.01, 2, false},  // a difference equal to the tolerance is not below it
        {0.0, 0.001, 2, true},
        {1.0, 1.5, 0, true},
        {1.0, 2.0, 0, false},
        {-1.0, -1.004, 2, true},
        {-1.0, 1.0, 0, false},
        {0.0, 9.0, -1, true},  // negative n: tolerance 10
        {0.0, 10.0, -1, false},
        {1e12, 1e12 + 0.5, 0, true},
        {nan, nan, 2, false},
        {nan, 1.0, 2, false},
        {inf, inf, 2, false},  // inf - inf fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.n);
        EXPECT_EQ(AlmostEqual(c.a, c.b, c.n), c.equal);
        EXPECT_EQ(AlmostEqual(c.b, c.a, c.n), c.equal);
    }
}

TEST(NumericCompare, FixedDecimalTextKeepsDigitsAndDecimals)
{
    struct Case {
        double value;
        int n;
        const char* text;
    };
    // The text keeps at most n decimals and n + 1 significant digits, then pads with zeros to n
    // decimals: with n = 2, -12.345 keeps 12.3 and prints -12.30. Once the rounded value needs
    // more than n + 1 digits before the point it turns scientific, as 999.5 does by rounding to
    // 1000.
    const Case cases[] = {
        {0.123456781, 8, "0.12345678"},
        {123.4567891, 8, "123.45678900"},
        {1.000000004, 8, "1.00000000"},
        {1.000000006, 8, "1.00000001"},
        {-12.345, 2, "-12.30"},          // three significant digits
        {123456789012.0, 8, "1.23456789e+11"},
        {-123456789012.0, 8, "-1.23456789e+11"},
        {999.0, 2, "999.00"},
        {999.5, 2, "1.00e+03"},           // rounds into the scientific form
        {1000.4, 2, "1.00e+03"},
        {99.996, 2, "100.00"},
        {-0.001, 2, "0.00"},              // no negative zero
        {0.0, 3, "0.000"},
        {7.0, 0, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FixedDecimalText(c.value, c.n), c.text);
    }
}

TEST(NumericCompare, FixedDecimalEqualComparesTheTexts)
{
    struct Case {
        double a, b;
        int n;
        bool equal;
    };
    // With n = 2, 999.5 and 1000.4 are equal because both print 1.00e+03, while 999.4 prints
    // 999.00 and differs. Unlike in AlmostEqual, two positive infinities compare equal.
    const Case cases[] = {
        {0.123456781, 0.123456784, 8, true},
        {123.4567891, 123.4567894, 8, true},
        {1.000000004, 1.000000006, 8, false},
        {-0.123456781, -0.123456784, 8, true},
        {-1.000000004, -1.000000006, 8, false},
        {-1.5, 1.5, 3, false},
        {-0.0, 0.0, 2, true},
        {-0.001, 0.001, 2, true},
        {123456789012.0, 123456789099.0, 8, true},  // scientific, nine digits agree
        {123456789012.0, 123456791012.0, 8, false},
        {1.5e200, 1.5000000001e200, 8, true},
        {1.5e200, 1.6e200, 8, false},
        {999.5, 1000.4, 2, true},
        {999.4, 1000.4, 2, false},
        {12345.67, 12345.68, 2, true},  // beyond three digits only the magnitude counts
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 2, true},
        {std::nan(""), 1.0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.n);
        EXPECT_EQ(FixedDecimalEqual(c.a, c.b, c.n), c.equal);
        EXPECT_EQ(FixedDecimalEqual(c.b, c.a, c.n), c.equal);
    }
}

// The early "too far apart" answer must never differ from comparing the
// texts; pairs are drawn close to the last kept digit, where it matters.
TEST(NumericCompare, FastPathAgreesWithTheTexts)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> digitsDist(0, 10);
    // Up past 10^22, where the exact powers of ten end.
    std::uniform_int_distribution<int> magnitudeDist(-8, 25);
    std::uniform_real_distribution<double> unitDist(-1.0, 1.0);
    std::uniform_real_distribution<double> stepDist(-3.0, 3.0);
    int equalSeen = 0;
    int differentSeen = 0;
    for (int i = 0; i < 200000; ++i) {
        const int n = digitsDist(random);
        const int magnitude = magnitudeDist(random);
        const double a = unitDist(random) * std::pow(10.0, magnitude);
        const double larger = std::fabs(a);
        // log10(0) is minus infinity, which cannot be converted to int, so zero takes exponent 0.
        const int exponent = larger > 0 ? int(std::floor(std::log10(larger))) : 0;
        // Unit of the last kept digit, the coarser of n decimals and n + 1 significant digits: for
        // n = 2 and a = 12345 the exponent is 4 and the unit 10^2, matching the text 1.23e+04.
        const double lastDigit = std::pow(10.0, std::max(-n, exponent - n));
        const double b = a + stepDist(random) * lastDigit;
        const bool byText = FixedDecimalText(a, n) == FixedDecimalText(b, n);
        // ASSERT ends the test at the first mismatch, so a broken rule does not bring up to 200000
        // reports.
        ASSERT_EQ(FixedDecimalEqual(a, b, n), byText) << a << " " << b << " " << n;
        (byText ? equalSeen : differentSeen)++;
    }
    // Both answers are well represented.
    EXPECT_GT(equalSeen, 20000);
    EXPECT_GT(differentSeen, 20000);
}

// Values a rounding error apart, many on or next to a rounding boundary or a
// power of ten, where only the texts can tell.
TEST(NumericCompare, NearlyEqualPairsAgreeWithTheTexts)
{
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<int> digitsDist(0, 10);
    std::uniform_int_distribution<int> magnitudeDist(-8, 14);
    std::uniform_int_distribution<int> placeDist(0, 3);
    std::uniform_real_distribution<double> unitDist(-1.0, 1.0);
    std::uniform_int_distribution<int> ulpsDist(-4, 4);
    int equalSeen = 0;
    int differentSeen = 0;
    for (int i = 0; i < 200000; ++i) {
        const int n = digitsDist(random);
        const int magnitude = magnitudeDist(random);
        const double unit = unitDist(random);
        double a = unit * std::pow(10.0, magnitude);
        const int exponent = a != 0 ? int(std::floor(std::log10(std::fabs(a)))) : 0;
        const double lastDigit = std::pow(10.0, std::max(-n, exponent - n));
        switch (placeDist(random)) {
        case 0:  // on a rounding boundary
            a = (std::floor(a / lastDigit) + 0.5) * lastDigit;
            break;
        case 1:  // on a power of ten, or half a digit below it
            // For odd i the value sits where rounding carries into a new digit: n = 2 and
            // magnitude 3 give 1000 * (1 - 0.0005) = 999.5, which prints as 1.00e+03.
            a = std::copysign(std::pow(10.0, magnitude), unit) * (1.0 - (i % 2) * 0.5 * std::pow(10.0, -n - 1));
            break;
        case 2:  // a whole number of digits
            a = std::floor(a / lastDigit) * lastDigit;
            break;
        default:
            break;
        }
        double b = a;
        // Moves b by up to four representable neighbours in either direction; zero steps leave b
        // equal to a.
        for (int u = ulpsDist(random); u != 0; u += u > 0 ? -1 : 1)
            b = std::nextafter(b, u > 0 ? INFINITY : -INFINITY);
        if (i % 3 == 0)
            b = a + a * 1e-15;
        const bool byText = FixedDecimalText(a, n) == FixedDecimalText(b, n);
        ASSERT_EQ(FixedDecimalEqual(a, b, n), byText) << std::hexfloat << a << " " << b << " " << n;
        ASSERT_EQ(FixedDecimalEqual(b, a, n), byText) << std::hexfloat << a << " " << b << " " << n;
        // Rounding is the text read back, bit for bit.
        const std::string text = FixedDecimalText(b, n);
        double parsed = 0;
        std::from_chars(text.data(), text.data() + text.size(), parsed);
        const double rounded = RoundFixedDecimal(b, n);
        // Comparing the bytes tells 0.0 from -0.0, which == treats as equal.
        ASSERT_EQ(std::memcmp(&parsed, &rounded, sizeof parsed), 0) << std::hexfloat << b << " " << n << " " << text;
        (byText ? equalSeen : differentSeen)++;
    }
    EXPECT_GT(equalSeen, 20000);
    // The bound is low because values this close differ in text just where a rounding boundary
    // lies between them.
    EXPECT_GT(differentSeen, 1000);
}

TEST(NumericCompare, RoundFixedDecimalParsesTheText)
{
    EXPECT_EQ(RoundFixedDecimal(1.23456, 2), 1.23);
    EXPECT_EQ(RoundFixedDecimal(-0.004, 2), 0.0);
    // The text is 1.23e+05, so digits before the decimal point are lost as well.
    EXPECT_EQ(RoundFixedDecimal(123456.7, 2), 123000.0);
    EXPECT_EQ(RoundFixedDecimal(0.123456781, 8), 0.12345678);
    EXPECT_TRUE(std::isinf(RoundFixedDecimal(std::numeric_limits<double>::infinity(), 2)));
}

}  // namespace
