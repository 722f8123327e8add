// Read access to default values under HKEY_CLASSES_ROOT. Windows only (the POSIX build has
// no registry: every key reads as missing).
#pragma once

#include <string>

namespace kw::sys {

class ClassesRootKey {
 public:
  ClassesRootKey() = default;
  ~ClassesRootKey();
  ClassesRootKey(const ClassesRootKey&) = delete;
  ClassesRootKey& operator=(const ClassesRootKey&) = delete;

  // Opens HKEY_CLASSES_ROOT\subKey read-only; false when it does not exist.
  bool OpenReadOnly(const std::string& subKey);
  void Close();
  // The key's default value as text; false when it has none (or it is not a string).
  bool ReadDefault(std::string& value) const;

 private:
  void* key_ = nullptr;
};

// HKEY_CLASSES_ROOT\subKey's default value; "" when the key or the value is missing.
std::string ClassesRootDefault(const std::string& subKey);

}  // namespace kw::sys
