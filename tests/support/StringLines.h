// The lines of a string list, for comparing with an expected vector.
#pragma once

#include <string>
#include <vector>

#include "base/StringList.h"

namespace kw::test {

inline std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

}  // namespace kw::test
