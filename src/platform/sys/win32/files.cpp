#include "platform/sys/files.h"

#include "platform/sys/file_errors.h"
#include "platform/sys/read_only_file.h"
#include "platform/sys/win32/handle.h"
#include "platform/sys/win32/wide.h"

#include <cstdint>
#include <string>

namespace platform {

using detail::CannotOpen;
using win32::Handle;
using win32::Widen;

namespace {

// The loader's error for what the system says went wrong.
Error IoError(DWORD err) {
  using detail::FileFault;
  switch (err) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return detail::FileFaultError(FileFault::NotFound, err);
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_FILENAME_EXCED_RANGE:
  case ERROR_DIRECTORY:
    return detail::FileFaultError(FileFault::BadName, err);
  case ERROR_TOO_MANY_OPEN_FILES:
    return detail::FileFaultError(FileFault::TooManyOpen, err);
  case ERROR_ACCESS_DENIED:
    return detail::FileFaultError(FileFault::AccessDenied, err);
  default:
    return detail::FileFaultError(FileFault::Other, err);
  }
}

// Opens a file for reading, but only a file on a disk: a folder, a pipe or
// a device (CON, a serial port) could keep the reader waiting for ever.
// Others may read, write and rename the file while it is read.
HANDLE OpenRegular(const SystemPath &path) {
  const std::wstring name = Widen(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    throw CannotOpen(path);
  Handle h(::CreateFileW(name.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok())
    throw IoError(::GetLastError());
  if (::GetFileType(h.get()) != FILE_TYPE_DISK)
    throw CannotOpen(path);
  return h.release();
}

} // namespace

bool FileExists(const SystemPath &path) {
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const SystemPath &path) {
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateEmptyFile(const SystemPath &path) {
  // Only where nothing has the name: a link that leads nowhere is not
  // followed to make its target, which may be anywhere.
  Handle h(::CreateFileW(
      Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return h.ok();
}

SystemPath CurrentDir() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    if (n == 0)
      return {};
    if (n < buf.size()) {
      buf.resize(n);
      return win32::Narrow(buf);
    }
    buf.assign(n, L'\0');
  }
}

// ---- the readers' open file ----

detail::ReadOnlyFile::ReadOnlyFile(const SystemPath &path)
    : native_(reinterpret_cast<std::intptr_t>(OpenRegular(path))) {}

detail::ReadOnlyFile::~ReadOnlyFile() {
  ::CloseHandle(reinterpret_cast<HANDLE>(native_));
}

unsigned long long detail::ReadOnlyFile::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(reinterpret_cast<HANDLE>(native_), &size))
    throw IoError(::GetLastError());
  return static_cast<unsigned long long>(size.QuadPart);
}

size_t detail::ReadOnlyFile::Read(char *buf, size_t size) {
  const long long n = win32::ReadSome(reinterpret_cast<HANDLE>(native_), buf, size);
  if (n < 0)
    throw IoError(::GetLastError());
  return static_cast<size_t>(n);
}

} // namespace platform
