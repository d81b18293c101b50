#include "platform/sys/log.h"

#include "platform/sys/win32/handle.h"
#include "platform/sys/win32/log_file.h"
#include "platform/sys/win32/wide.h"

#include <cstdio>
#include <shlobj.h>

namespace platform {

namespace win32 {

std::wstring StartLogFolder() {
  std::wstring base;
  // The variable first, as the user and the tests may set it; the system's
  // own answer where it is unset.
  wchar_t buf[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buf, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    base.assign(buf, n);
  } else {
    PWSTR known = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)))
      base = known;
    ::CoTaskMemFree(known);
  }
  if (base.empty())
    return {};
  const std::wstring folder = base + L"\\Plandrel";
  ::CreateDirectoryW(folder.c_str(), nullptr); // may exist already
  return folder;
}

} // namespace win32

namespace {

void WriteToFile(const std::string &line) {
  const std::wstring folder = win32::StartLogFolder();
  if (folder.empty())
    return;
  const std::wstring file = folder + L"\\start.log";
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) &&
      ((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow) >= win32::kStartLogFileBytes)
    ::MoveFileExW(file.c_str(), (file + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
  // Appending in one write: lines of another copy writing at the same time
  // never cut into it.
  win32::Handle h(::CreateFileW(file.c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.ok())
    (void)win32::WriteAll(h.get(), line.data(), line.size());
}

// The console this program was started from or has attached to, or a file
// or pipe that its standard error was sent to; nothing when it has neither,
// as a program of the desktop does not.
void WriteToStandardError(const std::string &line) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE)
    return;
  DWORD mode = 0;
  if (::GetConsoleMode(err, &mode)) {
    const std::wstring wide = win32::Widen(line);
    DWORD written = 0;
    ::WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  (void)win32::WriteAll(err, line.data(), line.size());
}

} // namespace

// The file has no levels: a failure's line says so in its own words.
void WriteStartLog(const DateTime &at, const std::string &message, bool /*failure*/) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  const std::string line = stamp + message + "\r\n";
  // A missing console or a full disk must not stop the clock: failures are
  // let be.
  WriteToStandardError(line);
  WriteToFile(line);
}

} // namespace platform
