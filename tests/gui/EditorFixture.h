#pragma once
// Shared set-up of the window tests: a clock window in a temporary folder
// with a definition file of the test's own bytes.
#include "editor/Timer2.h"
#include "platform/sys/text.h"
#include "shell/Timer1.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

using platform::Bytes;
using platform::Cp932;

// A schedule line in the file's layout; week is a UTF-8 word.
inline Bytes Line(const std::string &from, const std::string &to, const std::string &time,
                  const std::string &week, const std::string &fname) {
  return from + "  " + to + "  " + time + "  " + Cp932(week) + "        " + fname;
}

inline Bytes ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  if (!f)
    return "<unreadable>";
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool WriteAll(const std::string &path, const Bytes &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// A folder of the test's own, removed with everything in it at the end.
class TempDir {
public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "plandrel-gui-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr)
      path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  bool Valid() const { return !path_.empty(); }
  const std::string &Path() const { return path_; }
  std::string FilePath(const std::string &name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The time the editor tests hand the clock: a Wednesday morning, so that no
// test depends on the hour or the day it runs at.
inline const platform::DateTime kEditorNow{2026, 12, 16, 10, 4, 30, 9 * 3600};

inline Bytes Today() {
  const platform::DateTime &now = kEditorNow;
  return platform::Format2(now.year % 100) + "/" + platform::Format2(now.month) + "/" +
         platform::Format2(now.day);
}
