// Text routines over single-byte text of the user's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

std::string IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least digits wide.
std::string IntToHex(std::uint64_t value, int digits);

// Decimal with an optional sign, or hexadecimal written "$1F", "0x1F" or "0X1F" (with an
// optional "-" before it), after optional leading blanks. Hexadecimal may use every bit of the
// type ("$FFFFFFFF" is -1). Anything else, and values
// out of range, raise EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// Locale-free: the decimal separator is always "."; blanks around the number are allowed. StrToFloat raises EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& value);
// The shortest text (at most 15 significant digits) that reads back as the value: "1.5", "0.1",
// "1E20"; integral values have no decimals.
std::string FloatToStr(double value);

// Removes blanks and control characters (every byte up to 0x20) from the ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// ASCII letters only, as the class library's UpperCase and LowerCase.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Every letter of the code page.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// Byte order ignoring ASCII case: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// The user's locale order (CompareStringA on Windows), with and without case.
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// UTF-16 (as FAT long names and NTFS names store it) to the code page; '?' for what it lacks.
std::string WideToAnsi(std::u16string_view text);

}  // namespace kw
