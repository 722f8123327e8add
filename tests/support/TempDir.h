// A fresh folder for one test, removed with everything in it when the test ends. Its name holds
// the process id: the same test may run at once in two builds (or two checkouts) on one machine,
// and each must not empty the other's folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace kw::test {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "kw-";
    if (info) name += std::string(info->test_suite_name()) + "-" + info->name() + "-";
#ifdef _WIN32
    name += std::to_string(_getpid());
#else
    name += std::to_string(getpid());
#endif
    name += "-" + std::to_string(counter++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, or a path inside it, in the platform's own form.
  std::string Path() const { return path_.string(); }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kw::test
