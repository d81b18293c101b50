#include "platform/sys/aside.h"

#include "platform/sys/files.h"
#include "platform/sys/win32/wide.h"

#include <cerrno>
#include <string>

namespace platform {

namespace {

// Enough for every copy a user could want to look through; past it the
// folder is taken to be unwritable in practice.
constexpr int kMaxNames = 1000;

SystemPath AsideName(const SystemPath &path, int number) {
  return path + ".unsaved" + (number == 1 ? std::string() : "-" + std::to_string(number));
}

// The C library's number for the system's error, which the caller words.
int ErrnoOf(DWORD error) {
  switch (error) {
  case ERROR_ACCESS_DENIED:
    return EACCES;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_PATH_NOT_FOUND:
    return ENOENT;
  default:
    return EIO;
  }
}

} // namespace

KeptAside KeepLinesAside(const SystemPath &path, const std::vector<Bytes> &lines) {
  const Bytes content = JoinLines(lines);
  for (int number = 1; number <= kMaxNames; ++number) {
    const SystemPath name = AsideName(path, number);
    const std::wstring wide = win32::Widen(name);
    // CREATE_NEW: a name that exists is never written through.
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        continue;
      return {SystemPath(), ErrnoOf(error)};
    }
    DWORD written = 0;
    const bool whole =
        ::WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
        written == content.size() && ::FlushFileBuffers(file);
    const DWORD error = whole ? ERROR_SUCCESS : ::GetLastError();
    const bool closed = ::CloseHandle(file) != FALSE;
    if (whole && closed)
      return {name, 0};
    ::DeleteFileW(wide.c_str());
    return {SystemPath(), ErrnoOf(error)};
  }
  return {SystemPath(), EEXIST};
}

} // namespace platform
