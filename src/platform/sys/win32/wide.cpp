/*
 * Converts texts between the UTF-8 and code page 932 of this program and the UTF-16 of the Windows
 * calls. Each conversion calls twice: once with no buffer to learn the length, then to fill a
 * string of that length. ErrorText fetches the system's message for an error code and narrows it
 * back to UTF-8.
 */
#include "platform/sys/win32/wide.h"

#include <climits>

namespace platform::win32 {

namespace {

// The calls count in int: a longer text is no name and no entry.
bool Fits(size_t size) {
  return size <= static_cast<size_t>(INT_MAX);
}

} // namespace

std::wstring Widen(const std::string &utf8) {
  // An empty text needs no call, since a zero length makes the call fail.
  if (utf8.empty() || !Fits(utf8.size()))
    return {};
  const int size = static_cast<int>(utf8.size());
  // Without MB_ERR_INVALID_CHARS, invalid bytes become U+FFFD instead of failing.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring &wide) {
  if (wide.empty() || !Fits(wide.size()))
    return {};
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::optional<std::wstring> Cp932ToWide(const Bytes &bytes) {
  if (bytes.empty())
    return std::wstring();
  // Unlike Widen, a text too long to count in int is reported as nullopt, not turned into an empty
  // result.
  if (!Fits(bytes.size()))
    return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  // MB_ERR_INVALID_CHARS makes any invalid CP932 sequence fail with 0, which the check below turns
  // into nullopt.
  const int n = ::MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0)
    return std::nullopt;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
  return wide;
}

std::optional<Bytes> WideToCp932(const std::wstring &wide) {
  if (wide.empty())
    return Bytes();
  if (!Fits(wide.size()))
    return std::nullopt;
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS stops look-alike substitutes, and usedDefault reports any character
  // replaced by the default one. It is checked after both passes.
  const int n = ::WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                      nullptr, &usedDefault);
  if (n <= 0 || usedDefault)
    return std::nullopt;
  Bytes bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, nullptr,
                        &usedDefault);
  if (usedDefault)
    return std::nullopt;
  return bytes;
}

std::string ErrorText(DWORD code) {
  // English where the system has it, as the start log reads on Linux;
  // otherwise the system's own language.
  wchar_t buf[512];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD n = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             buf, static_cast<DWORD>(std::size(buf)), nullptr);
  // No US English text for this code: language 0 lets the system choose.
  if (n == 0)
    n = ::FormatMessageW(flags, nullptr, code, 0, buf, static_cast<DWORD>(std::size(buf)), nullptr);
  std::wstring text(buf, n);
  // "The system cannot find the file specified.\r\n" ends as "The system cannot find the file
  // specified".
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  // With no message at all, code 5 gives "error 5".
  if (text.empty())
    return "error " + std::to_string(code);
  return Narrow(text);
}

} // namespace platform::win32
