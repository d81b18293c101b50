#pragma once
// Texts as the Windows calls take them: UTF-16. Our names for the system
// (SystemPath) are UTF-8 and widened at each call; an entry's bytes are code
// page 932 and converted by that code page, never by the system's own ANSI
// code page, so that a Japanese name works on every Windows.
#include "platform/sys/text.h"

#include <optional>
#include <string>
#include <windows.h>

namespace platform::win32 {

inline constexpr UINT kCp932 = 932;

// UTF-8 <-> UTF-16; what does not convert becomes U+FFFD.
std::wstring Widen(const std::string &utf8);
std::string Narrow(const std::wstring &wide);

// Code page 932 -> UTF-16; nullopt when the bytes are no CP932.
std::optional<std::wstring> Cp932ToWide(const Bytes &bytes);
// UTF-16 -> code page 932; nullopt when a character has no CP932 form of its
// own. The system would otherwise put a look-alike ("e" for "é") or "?" in
// its place without a word.
std::optional<Bytes> WideToCp932(const std::wstring &wide);

// The system's words for an error code (GetLastError), UTF-8, without the
// closing period and line break.
std::string ErrorText(DWORD code);

} // namespace platform::win32
