// Floating-point text in the runtime's forms, shared by Format and FloatToStr.
#pragma once

#include <string>

namespace kw {

// "1234.57" with decimals digits after the separator.
std::string FormatFixed(double value, int decimals, char separator);
// "1.23456789012346E+003": digits significant digits, a signed exponent of at least 3 digits.
std::string FormatExponent(double value, int digits, char separator);
// The shorter form with at most digits significant digits, no trailing zeros: "1.5", "1E20".
std::string FormatGeneral(double value, int digits, char separator);

}  // namespace kw
