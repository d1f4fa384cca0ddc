// Comparisons of doubles within a tolerance; the equality tests of points
// and entities rest on these two.
#pragma once

#include <string>

namespace geometry {

// |a - b| < 1 / 10^n (strict); false when the arithmetic fails (NaN).
bool AlmostEqual(double a, double b, int n);

// True when both values give the same fixed-notation text with n + 1
// significant digits and n decimals (scientific when the integer part has
// more than n + 1 digits).
bool FixedDecimalEqual(double a, double b, int n);

// The text FixedDecimalEqual compares.
std::string FixedDecimalText(double value, int n);

// Rounds through the same fixed-notation text (n + 1 significant digits, n
// decimals) and parses it back.
double RoundFixedDecimal(double value, int n);

}  // namespace geometry
