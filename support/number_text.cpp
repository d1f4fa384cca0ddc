/*
 * Converts between text and numbers and judges text typed into number fields. The tests on byte
 * strings rest on ScanNumber and look at shape alone: no trimming, no plus sign, no exponent, no
 * range. TextToFloat and TextToInt trim, accept a plus sign and then really convert, so they also
 * refuse values out of range. Parsing and formatting use from_chars and to_chars, which ignore the
 * locale, so the decimal separator is a point on every system.
 */
#include "support/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "support/string_records.h"

namespace support {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Optional '-' (when allowed), digits, at most one '.' when allowed.
// Returns whether the shape holds and counts the digits seen.
bool ScanNumber(const QByteArray& s, bool allowMinus, bool allowPoint, int* digits)
{
    *digits = 0;
    // An empty text, "-" and "." pass with a count of 0, so callers must also ask for a digit.
    // "-1.5" passes with 2, while "1-2" fails because a minus may stand only in front.
    bool point = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c))
            ++*digits;
        else if (c == '-' && i == 0 && allowMinus)
            continue;
        else if (c == '.' && allowPoint && !point)
            point = true;
        else
            return false;
    }
    return true;
}

// The trimmed text as ASCII bytes in buffer; false when a character is not
// ASCII (it can never be part of a number).
bool TrimmedAscii(const QString& text, std::string& buffer)
{
    const QStringView view = QStringView(text).trimmed();
    buffer.resize(size_t(view.size()));
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t u = view[i].unicode();
        // Full-width digits are refused here too. On a false return the buffer is only partly
        // filled and must not be used.
        if (u >= 0x80)
            return false;
        buffer[size_t(i)] = char(u);
    }
    return true;
}

// Settles the syntax before from_chars sees the text, which would otherwise accept words such as
// "inf" and "nan".
bool CheckFloatSyntax(const std::string& s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    int mantissaDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i]))
            ++mantissaDigits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (mantissaDigits == 0)
        return false;
    if (i == s.size())
        return true;
    if (s[i] != 'e' && s[i] != 'E')
        return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    int exponentDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        ++exponentDigits;
    // "1e+5" passes; "1e" has no exponent digit and "1e5.0" has text left over, so both fail.
    return exponentDigits > 0 && i == s.size();
}

bool SetOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
    return value;
}

}  // namespace

bool IsNumberString(const QByteArray& narrow)
{
    return IsDecimalString(narrow, false);
}

bool IsNumberText(const QString& text)
{
    return IsNumberString(UStringToStdString(text));
}

bool IsDecimalString(const QByteArray& narrow, bool noMinus)
{
    int digits = 0;
    return ScanNumber(narrow, !noMinus, true, &digits) && digits > 0;
}

bool IsIntegerString(const QByteArray& narrow, bool noMinus)
{
    int digits = 0;
    return ScanNumber(narrow, !noMinus, false, &digits) && digits > 0;
}

bool IsPartialDecimalString(const QByteArray& narrow, bool noMinus)
{
    // Together with the empty text, these are the only shapes that ScanNumber accepts without a
    // digit. The lone point does not depend on noMinus.
    if (narrow == ".")
        return true;
    return !noMinus && (narrow == "-" || narrow == "-.");
}

bool IsPartialIntegerString(const QByteArray& narrow, bool noMinus)
{
    return !noMinus && narrow == "-";
}

double TextToFloat(const QString& text, bool* ok)
{
    std::string s;
    if (!TrimmedAscii(text, s) || !CheckFloatSyntax(s)) {
        SetOk(ok, false);
        return 0.0;
    }
    // from_chars takes no '+'; the syntax is already checked.
    const char* first = s.data();
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto r = std::from_chars(first, s.data() + s.size(), value, std::chars_format::general);
    // "1e999" has valid syntax but does not fit a double and is refused here. Failure returns 0.0,
    // so only ok tells it from a real zero.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value)) {
        SetOk(ok, false);
        return 0.0;
    }
    SetOk(ok, true);
    return value;
}

bool IsFloatText(const QString& text)
{
    bool ok = false;
    TextToFloat(text, &ok);
    return ok;
}

int TextToInt(const QString& text, bool* ok)
{
    std::string s;
    if (!TrimmedAscii(text, s) || s.empty()) {
        SetOk(ok, false);
        return 0;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+')
        ++first;
    // from_chars would take a second sign after a '+' stripped above.
    if (first == last || !(IsDigit(*first) || (*first == '-' && first == s.data()))) {
        SetOk(ok, false);
        return 0;
    }
    int value = 0;
    const auto r = std::from_chars(first, last, value, 10);
    // A lone "-" gets past the sign test and fails here for want of digits. "12a" stops before the
    // end, and "2147483648" is out of range for a 32-bit int.
    if (r.ec != std::errc() || r.ptr != last) {
        SetOk(ok, false);
        return 0;
    }
    SetOk(ok, true);
    return value;
}

bool IsIntegerText(const QString& text)
{
    bool ok = false;
    TextToInt(text, &ok);
    return ok;
}

bool ParseSignedNumber(const QString& text, double& value)
{
    bool ok = false;
    const bool negated = text.startsWith(u'-');
    // The rest is trimmed and may carry its own sign, so "- 5" gives -5 and "--5" gives 5. The
    // value is left untouched when the conversion fails.
    const double number = TextToFloat(negated ? text.mid(1) : text, &ok);
    if (!ok)
        return false;
    value = negated ? -number : number;
    return true;
}

bool IsCompleteNumberEntry(const QString& text, NumberEntryKind kind, bool noMinus)
{
    const QByteArray narrow = UStringToStdString(text);
    return kind == NumberEntryKind::Decimal ? IsDecimalString(narrow, noMinus)
                                            : IsIntegerString(narrow, noMinus);
}

bool IsNumberEntryWhileTyping(const QString& text, NumberEntryKind kind, bool noMinus)
{
    // The field may be empty between two keystrokes, though IsCompleteNumberEntry refuses an empty
    // text.
    if (text.isEmpty())
        return true;
    const QByteArray narrow = UStringToStdString(text);
    if (kind == NumberEntryKind::Decimal)
        return IsDecimalString(narrow, noMinus) || IsPartialDecimalString(narrow, noMinus);
    return IsIntegerString(narrow, noMinus) || IsPartialIntegerString(narrow, noMinus);
}

QString IntToUString(int value)
{
    return QString::number(value);
}

QString FloatToUString(double value)
{
    // Plain digits where a person would write them, the exponent form only
    // for the very large and the very small.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double, so
    // 0.1 stays "0.1". Without a format it also picks the shorter notation: 1e15 becomes "1e+15",
    // while 1234567890123456 stays in plain digits.
    const auto r = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                         : std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

bool IsDigitChar(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

bool HasDecimalPoint(const QByteArray& narrow)
{
    return narrow.contains('.');
}

bool IsNumberKey(const QByteArray& narrow, QChar ch)
{
    if (IsDigitChar(ch) || ch.unicode() == 8)
        return true;
    return ch == u'.' && !HasDecimalPoint(narrow);
}

QString FormatSixDigits(double value)
{
    return FormatSixDigits(value, 2);
}

QString FormatSixDigits(double value, int decimalsWanted)
{
    // Handled first, because the code below relies on an 'e' in the scientific text.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    constexpr int precision = 6;
    const int digits = std::clamp(decimalsWanted, 0, 15);
    char buffer[400];
    // The exponent is taken from the rounded text, not from the value: 999999.7 rounds to
    // 1.00000e+06, so it counts as seven digits before the point, not six.
    const auto s = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const char* e = std::find(buffer, s.ptr, 'e');
    int exponent = 0;
    // from_chars takes a minus but no plus, so only the plus is skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), s.ptr, exponent);
    // More than six digits before the point: 1234567 becomes "1.23457E+06", whatever number of
    // decimals was asked for.
    if (exponent + 1 > precision) {
        std::string text(buffer, s.ptr);
        std::replace(text.begin(), text.end(), 'e', 'E');
        return QString::fromStdString(text);
    }
    // Six significant digits limit the decimals, and zeros fill the rest. 12345.678 with three
    // wanted has exponent 4, so one decimal is kept and "12345.7" becomes "12345.700".
    const int decimals = std::clamp(precision - exponent - 1, 0, digits);
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ptr);
    if (decimals < digits) {
        // With no decimals to_chars writes no point, so it is added before the zeros: 123456.7
        // with two wanted gives "123457.00".
        if (decimals == 0)
            text += '.';
        text.append(size_t(digits - decimals), '0');
    }
    // A negative value that rounds to zero shows without its sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return QString::fromStdString(text);
}

}  // namespace support
