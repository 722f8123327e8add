// No registry natively: every key reads as missing.
#include "sys/Registry.h"

namespace kw::sys {

ClassesRootKey::~ClassesRootKey() { Close(); }
bool ClassesRootKey::OpenReadOnly(const std::string&) { return false; }
void ClassesRootKey::Close() { key_ = nullptr; }
bool ClassesRootKey::ReadDefault(std::string&) const { return false; }
std::string ClassesRootDefault(const std::string&) { return {}; }

}  // namespace kw::sys
