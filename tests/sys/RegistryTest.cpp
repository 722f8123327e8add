/*
 * Checks reading default values under HKEY_CLASSES_ROOT through ClassesRootKey and
 * ClassesRootDefault. A missing key leaves the output as it was and reads as an empty string. On
 * Windows a fixture creates its own keys before each test and deletes them after. Natively no key
 * opens.
 */
#include <gtest/gtest.h>

#include "sys/Registry.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kw::sys {
namespace {

TEST(ClassesRoot, MissingKeysReadAsNothing) {
  ClassesRootKey key;
  std::string value = "untouched";
  EXPECT_FALSE(key.OpenReadOnly(".kw-no-such-extension"));
  EXPECT_FALSE(key.ReadDefault(value));
  EXPECT_EQ(value, "untouched");
  EXPECT_EQ(ClassesRootDefault(".kw-no-such-extension"), "");
}

#ifdef _WIN32
// The test writes its own type under HKEY_CLASSES_ROOT, since a fresh Wine prefix holds
// hardly any.
class UserClass : public ::testing::Test {
 protected:
  void SetUp() override {
    Set(".kwtest", "kwtestfile");
    Set("kwtestfile\\DefaultIcon", "\"C:\\icons\\kw.dll\",-3");
    // A key with no default value, to show that an existing key still reads as nothing.
    Set(".kwempty", nullptr);
  }
  void TearDown() override {
    // The subkey goes first, since RegDeleteKeyA does not delete a key that still has subkeys.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "kwtestfile\\DefaultIcon");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "kwtestfile");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".kwtest");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".kwempty");
  }
  static void Set(const char* subKey, const char* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    // The size counts the terminating null, which REG_SZ data includes.
    if (value)
      RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(key);
  }
};

TEST_F(UserClass, ReadsTheDefaultValueOfAKey) {
  EXPECT_EQ(ClassesRootDefault(".kwtest"), "kwtestfile");
  EXPECT_EQ(ClassesRootDefault("kwtestfile\\DefaultIcon"), "\"C:\\icons\\kw.dll\",-3");
  ClassesRootKey key;
  std::string value = "untouched";
  ASSERT_TRUE(key.OpenReadOnly(".kwempty"));  // the key is there, its default value is not
  EXPECT_FALSE(key.ReadDefault(value));
  EXPECT_EQ(value, "untouched");
}
#else
TEST(ClassesRoot, NoRegistryNatively) {
  ClassesRootKey key;
  EXPECT_FALSE(key.OpenReadOnly(".txt"));
}
#endif

}  // namespace
}  // namespace kw::sys
