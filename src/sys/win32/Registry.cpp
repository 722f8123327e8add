/*
 * Keeps one read-only handle to a key under HKEY_CLASSES_ROOT and reads that key's unnamed default
 * string. OpenReadOnly closes any earlier key first, and both Close and the destructor release it.
 * ClassesRootDefault opens, reads and closes in one call, and gives an empty string on any
 * failure.
 */
#include "sys/Registry.h"

#include <windows.h>

namespace kw::sys {

ClassesRootKey::~ClassesRootKey() { Close(); }

bool ClassesRootKey::OpenReadOnly(const std::string& subKey) {
  Close();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  key_ = key;
  return true;
}

void ClassesRootKey::Close() {
  if (key_) RegCloseKey(static_cast<HKEY>(key_));
  key_ = nullptr;
}

bool ClassesRootKey::ReadDefault(std::string& value) const {
  if (!key_) return false;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(static_cast<HKEY>(key_), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::string text(size, '\0');
  if (RegQueryValueExA(static_cast<HKEY>(key_), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  // The second query sets size to the bytes actually stored, which can be fewer than the first
  // query reported.
  text.resize(size);
  while (!text.empty() && text.back() == '\0') text.pop_back();  // the stored terminator(s)
  value = text;
  return true;
}

std::string ClassesRootDefault(const std::string& subKey) {
  ClassesRootKey key;
  std::string value;
  if (key.OpenReadOnly(subKey)) key.ReadDefault(value);
  return value;
}

}  // namespace kw::sys
