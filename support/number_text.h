// Tests whether texts are numbers, the conversions that go with them, and
// the per-key filter of numeric edit fields.
//
// Narrow texts are code page 936 bytes (QByteArray); the text forms convert
// to narrow first, so a character outside ASCII is never a digit.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace support {

// Optional leading '-', then decimal digits with at most one '.'; at least
// one digit is required, so "-", "." and "-." are not numbers.
bool IsNumberString(const QByteArray& narrow);
bool IsNumberText(const QString& text);

// Like IsNumberString; noMinus refuses the leading '-'.
bool IsDecimalString(const QByteArray& narrow, bool noMinus);
// Optional leading '-' (unless noMinus), then at least one decimal digit.
bool IsIntegerString(const QByteArray& narrow, bool noMinus);

// The beginnings of a number that are not numbers yet and that an edit field
// must let the user pass through: "-", "." and "-." for decimals, "-" for
// integers (the forms with '-' only when a minus is allowed).
bool IsPartialDecimalString(const QByteArray& narrow, bool noMinus);
bool IsPartialIntegerString(const QByteArray& narrow, bool noMinus);

// Locale-independent text to double. Accepted, after trimming surrounding
// white space: an optional sign ('+' or '-'), digits with at most one '.'
// as the decimal point and at least one digit, then optionally 'e' or 'E',
// an optional sign and at least one digit. Refused: the empty text, group
// separators, ',' as a decimal point, "inf", "nan", hexadecimal forms and
// values beyond the range of a double (overflow, or non-zero digits that
// would become 0). *ok tells which; a refused text gives 0.
double TextToFloat(const QString& text, bool* ok = nullptr);
// True exactly when TextToFloat accepts the text.
bool IsFloatText(const QString& text);

// Text to a 32-bit integer: surrounding white space trimmed, an optional
// sign, then decimal digits only; a value outside the int32 range is refused.
int TextToInt(const QString& text, bool* ok = nullptr);
// True exactly when TextToInt accepts the text.
bool IsIntegerText(const QString& text);

// A number typed into a dialog field: a leading '-' negates what follows it
// (which may carry a sign of its own, so "--5" is 5); otherwise the whole
// text is the number. Both go through TextToFloat; the empty text, a lone
// '-' and anything TextToFloat refuses fail and leave value untouched.
bool ParseSignedNumber(const QString& text, double& value);

// The two kinds of numeric edit field.
enum class NumberEntryKind { Decimal, Integer };

// A finished number of the kind: IsDecimalString or IsIntegerString of the
// narrow text.
bool IsCompleteNumberEntry(const QString& text, NumberEntryKind kind, bool noMinus);
// What may stand in a field while the user is still typing: the empty text,
// a finished number or the beginning of one (IsPartial...String).
bool IsNumberEntryWhileTyping(const QString& text, NumberEntryKind kind, bool noMinus);

// Decimal form, '-' for negatives, no padding.
QString IntToUString(int value);
// The shortest text that TextToFloat turns back into exactly this value,
// in plain digits from 1e-5 to below 1e15 ("12.5", "-0.1", "100000"),
// otherwise with an exponent ("1e+20"); not-a-number and infinities give
// "nan" and "inf".
QString FloatToUString(double value);

// Fixed point with two decimals, rounded to six significant digits;
// scientific ("1.23457E+06") beyond six integer digits; "-0.00" shows as
// "0.00"; "NAN", "INF" and "-INF" for the rest.
QString FormatSixDigits(double value);
// The same with the given count of decimals (0 to 15).
QString FormatSixDigits(double value, int decimals);

// '0' to '9' only.
bool IsDigitChar(QChar ch);
bool HasDecimalPoint(const QByteArray& narrow);
// A digit, backspace (character 8), or '.' while the text holds none.
bool IsNumberKey(const QByteArray& narrow, QChar ch);

}  // namespace support
