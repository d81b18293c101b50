#include "platform/sys/text.h"
#include "platform/sys/win32/wide.h"

namespace platform {

using win32::Cp932ToWide;

std::string Cp932ToUtf8(const Bytes &s) {
  if (const auto wide = Cp932ToWide(s))
    return win32::Narrow(*wide);
  // Some bytes are no CP932: character by character, each such byte shown
  // as U+FFFD and the text going on after it.
  std::wstring wide;
  for (size_t i = 0; i < s.size();) {
    const bool lead = ::IsDBCSLeadByteEx(win32::kCp932, static_cast<BYTE>(s[i])) != 0;
    const size_t length = lead && i + 1 < s.size() ? 2 : 1;
    if (const auto one = Cp932ToWide(s.substr(i, length))) {
      wide += *one;
      i += length;
    } else {
      wide += L'\xFFFD';
      ++i;
    }
  }
  return win32::Narrow(wide);
}

std::optional<Bytes> Utf8ToCp932(const std::string &s) {
  if (s.empty())
    return Bytes();
  // Only well-formed UTF-8: a broken byte is refused, never guessed at.
  const int size = static_cast<int>(s.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), size, nullptr, 0);
  if (n <= 0)
    return std::nullopt;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), size, wide.data(), n);
  return win32::WideToCp932(wide);
}

} // namespace platform
