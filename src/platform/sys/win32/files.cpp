#include "platform/sys/files.h"

#include "platform/sys/error.h"
#include "platform/sys/win32/handle.h"
#include "platform/sys/win32/wide.h"

#include <fcntl.h>
#include <io.h>
#include <string>

namespace platform {

using win32::Handle;
using win32::Widen;

namespace {

// The texts the loader shows, chosen by what the system says went wrong.
std::string IoErrorText(DWORD err) {
  switch (err) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return "ﾌｧｲﾙが見つかりません";
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_FILENAME_EXCED_RANGE:
  case ERROR_DIRECTORY:
    return "不正なﾌｧｲﾙ名です";
  case ERROR_TOO_MANY_OPEN_FILES:
    return "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます";
  case ERROR_ACCESS_DENIED:
    return "ﾌｧｲﾙへのｱｸｾｽが拒否されました";
  default:
    return "I/O ｴﾗｰ (" + std::to_string(err) + ")";
  }
}

Error CannotOpen(const SystemPath &path) {
  return Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " は開けません");
}

Error TooLarge(const SystemPath &path) {
  return Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " は大きすぎて開けません (" +
               std::to_string(kMaxListFileBytes >> 20) + " MB まで)");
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
    throw Error(IoErrorText(::GetLastError()));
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

// ---- the loader's reader ----

// The reader keeps a C run-time descriptor for the open file, so that its
// members are the same on every system.
TextFileReader::TextFileReader(const SystemPath &path) : path_(path), buf_(64 * 1024) {
  Handle h(OpenRegular(path));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h.get(), &size))
    throw Error(IoErrorText(::GetLastError()));
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxListFileBytes)
    throw TooLarge(path);
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDONLY | _O_BINARY);
  if (fd_ < 0)
    throw Error(IoErrorText(ERROR_TOO_MANY_OPEN_FILES));
  h.release(); // the descriptor closes it now
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0)
    ::_close(fd_);
}

bool TextFileReader::Fill() {
  if (fd_ < 0)
    return false; // bytes in memory are all there from the start
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  const long long n = win32::ReadSome(h, buf_.data(), buf_.size());
  if (n < 0)
    throw Error(IoErrorText(::GetLastError()));
  // A file that grows while it is read is held to the same bound.
  readSoFar_ += static_cast<size_t>(n);
  if (readSoFar_ > kMaxListFileBytes)
    throw TooLarge(path_);
  data_ = buf_.data();
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  return n > 0;
}

// ---- the editor's list ----

std::vector<Bytes> LoadLines(const SystemPath &path) {
  const auto tooLarge = [&] { return TooLarge(path); };
  Handle h;
  try {
    h.reset(OpenRegular(path));
  } catch (const Error &) {
    throw CannotOpen(path);
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h.get(), &size))
    throw CannotOpen(path);
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxListFileBytes)
    throw tooLarge();
  std::string data;
  data.reserve(static_cast<size_t>(size.QuadPart));
  std::string buf(64 * 1024, '\0');
  for (;;) {
    const long long n = win32::ReadSome(h.get(), buf.data(), buf.size());
    if (n < 0)
      throw CannotOpen(path);
    if (n == 0)
      break;
    // A file that grows while it is read is held to the same bound.
    if (data.size() + static_cast<size_t>(n) > kMaxListFileBytes)
      throw tooLarge();
    data.append(buf.data(), static_cast<size_t>(n));
  }
  return SplitLines(data);
}

} // namespace platform
