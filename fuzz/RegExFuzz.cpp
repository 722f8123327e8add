// Fuzzes the name matcher: compiling any pattern and matching it, alone and as masks, must stay
// in bounds and end, and a subject that matches must still match with more characters after it.
// Input: one flag byte (bit 0 ignore case, bit 1 rewrite the pattern as a wildcard mask first),
// the pattern, a newline, then subjects separated by newlines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/RegEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t flags = Data[0];
  std::string_view input(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const size_t end = input.find('\n');
  std::string pattern(input.substr(0, end));
  std::string_view subjects = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

  if (flags & 2) kw::WildcardToRegEx(pattern);
  kw::TRegExCalc regex;
  regex.IgnoreCase = flags & 1;
  regex.Compile(pattern);
  size_t start = 0;
  while (start <= subjects.size()) {
    size_t stop = subjects.find('\n', start);
    if (stop == std::string_view::npos) stop = subjects.size();
    const std::string subject(subjects.substr(start, stop - start));
    if (regex.Match(subject) && !regex.Match(subject + '\n')) std::abort();
    regex.Masks.Clear();
    regex.Masks.Add(pattern);
    regex.Masks.Add(subject);
    regex.MatchAny(subject);
    start = stop + 1;
  }
  return 0;
}
