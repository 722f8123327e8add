// Single-byte text of the user's code page: comparison, case and conversion from UTF-16.
// Windows asks the system (CompareStringA with the user's default locale, CharUpperBuffA,
// WideCharToMultiByte with CP_ACP); POSIX uses a fixed Windows-1252 table (and 437 for OEM text).
#pragma once

#include <string>
#include <string_view>

namespace kw::sys {

// <0, 0 or >0 as a sorts before, equal to or after b in the user's locale.
int CompareAnsi(std::string_view a, std::string_view b, bool ignoreCase);
// CompareAnsi(a, b, ignoreCase) == 0, without asking the system where the bytes decide it.
bool SameAnsi(std::string_view a, std::string_view b, bool ignoreCase);
bool IsAlphaNumericAnsi(char c);
char UpperAnsi(char c);
char LowerAnsi(char c);

// Characters the code page cannot hold become '?'.
std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
// Text of the system's OEM code page, the one 8.3 names are stored in on FAT volumes. POSIX
// uses code page 437.
std::u16string OemToWide(std::string_view text);

}  // namespace kw::sys
