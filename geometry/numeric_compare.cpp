#include "geometry/numeric_compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace geometry {

bool AlmostEqual(double a, double b, int n)
{
    const double p = std::pow(10.0, n);
    const double tolerance = 1.0 / p;
    return std::fabs(a - b) < tolerance;
}

std::string FixedDecimalText(double value, int n)
{
    if (n < 0)
        n = 0;
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    // A double has no more than 17 significant digits; the cap keeps every
    // text inside the buffer.
    if (n > 100)
        n = 100;
    const int precision = n + 1;
    char buffer[400];
    // Locale-independent, like every stored or compared number text. The
    // exponent is taken after rounding to the precision, so 999.5 and 1000.4
    // (both 1.00e+03 at three digits) take the same form.
    const auto s = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const char* e = std::find(buffer, s.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), s.ptr, exponent);
    // The integer part has exponent + 1 digits; more than the precision goes scientific.
    if (exponent + 1 > precision)
        return std::string(buffer, s.ptr);
    int decimals = n;
    if (precision - exponent - 1 < decimals)
        decimals = precision - exponent - 1;
    if (decimals < 0)
        decimals = 0;
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ptr);
    if (decimals < n) {
        if (decimals == 0)
            text += '.';
        text.append(size_t(n - decimals), '0');
    }
    // "-0.000" and "0.000" are the same value.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// floor(log10(m)) for m >= 10, exact below 10^22 where the powers are.
int DecimalExponent(double m)
{
    if (!(m < kPowersOfTen[22]))
        return std::max(22, int(std::floor(std::log10(m))));
    int k = 1;
    while (m >= kPowersOfTen[k + 1])
        ++k;
    return k;
}

// The digits FixedDecimalText keeps of value, as an integer count of its
// last kept digit, and the power of ten that digit belongs to, when they
// can be told without formatting: false near a rounding boundary (where
// the exact binary value decides), where rounding carries into the next
// power of ten, and out of the range of exact powers.
bool KeptDigits(double value, int n, int& power, double& digits)
{
    const double m = std::fabs(value);
    // Below ten the text keeps n decimals; from ten up, n + 1 digits.
    int k = 0;
    if (m >= 10.0) {
        k = DecimalExponent(m);
        if (k > 21)
            return false;
    }
    const int shift = n - k;
    if (shift > 22 || -shift > 22)
        return false;
    // One correctly rounded operation with an exact power: the error is far
    // below the margin kept from the boundary.
    const double x = shift >= 0 ? value * kPowersOfTen[shift] : value / kPowersOfTen[-shift];
    if (std::fabs(x - std::floor(x) - 0.5) < 1e-3)
        return false;
    digits = std::floor(x + 0.5);
    if (std::fabs(digits) >= kPowersOfTen[n + 1])
        return false;
    power = k;
    return true;
}

}  // namespace

bool FixedDecimalEqual(double a, double b, int n)
{
    if (a == b)
        return true;
    // Values further apart than two units of the last kept digit can never
    // print alike; this skips the formatting on the hot paths.
    if (std::isfinite(a) && std::isfinite(b)) {
        const double larger = std::fmax(std::fabs(a), std::fabs(b));
        // The unit of the last kept digit is at most max(1, larger) x 10^-n:
        // a bound without log10 and pow rejects most pairs first.
        static constexpr double kTenToMinus[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
        if (n >= 0 && n <= 10 && std::fabs(a - b) > 2.0 * kTenToMinus[n] * std::fmax(1.0, larger))
            return false;
        // The unit of the last digit the larger keeps: 10^-n below ten,
        // 10^(exponent - n) from ten up.
        const int exponent = larger >= 10.0 ? DecimalExponent(larger) : 0;
        const int lastDigit = std::max(-n, exponent - n);
        const double unit = lastDigit >= 0 && lastDigit <= 22   ? kPowersOfTen[lastDigit]
                            : lastDigit < 0 && lastDigit >= -10 ? kTenToMinus[-lastDigit]
                                                                : std::pow(10.0, lastDigit);
        if (std::fabs(a - b) > 2.0 * unit)
            return false;
        // Both well inside one rounding step of the same kept digit: the
        // texts are alike exactly when the digits are.
        int powerA = 0, powerB = 0;
        double digitsA = 0, digitsB = 0;
        if (n >= 0 && n <= 10 && KeptDigits(a, n, powerA, digitsA) && KeptDigits(b, n, powerB, digitsB) &&
            powerA == powerB)
            return digitsA == digitsB;
    }
    return FixedDecimalText(a, n) == FixedDecimalText(b, n);
}

double RoundFixedDecimal(double value, int n)
{
    if (!std::isfinite(value))
        return value;
    // The text's value is the kept digits at their power of ten; one
    // division or product of exact numbers rounds it as parsing would.
    int power = 0;
    double digits = 0;
    if (n >= 0 && n <= 10 && KeptDigits(value, n, power, digits))
        return n >= power ? digits / kPowersOfTen[n - power] : digits * kPowersOfTen[power - n];
    const std::string text = FixedDecimalText(value, n);
    double result = value;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

}  // namespace geometry
