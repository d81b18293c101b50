#pragma once
// Small helpers shared by the unit tests on every system: a local time, a
// scratch folder and whole-file access. Names are UTF-8, as the plain layer
// hands them to the system on either side.
#include "platform/sys/text.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// A local time as the clock hands it to the core; utcOffset in seconds east.
inline platform::DateTime At(int year, int month, int day, int hour, int minute, int second = 0,
                             int utcOffset = 0) {
  return platform::DateTime{year, month, day, hour, minute, second, utcOffset};
}

// A UTF-8 name as the standard library's path.
inline std::filesystem::path FsPath(const std::string &utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A path as UTF-8 text.
inline std::string Utf8(const std::filesystem::path &path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class TempDir {
public:
  TempDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
      const std::filesystem::path candidate = base / ("plandrel-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        // The owner's alone, as mkdtemp makes it.
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
        path_ = Utf8(candidate);
      }
    }
    if (path_.empty())
      throw std::runtime_error("no scratch folder");
  }
  ~TempDir() {
    std::error_code ec;
    // Make every folder and file writable again so that removal cannot be
    // refused.
    const auto all = std::filesystem::perms::owner_all;
    std::filesystem::permissions(FsPath(path_), all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(FsPath(path_), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (!it->is_symlink(ec))
        std::filesystem::permissions(it->path(), all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FsPath(path_), ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
