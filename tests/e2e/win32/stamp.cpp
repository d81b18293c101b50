// A started program for the Windows tests: it appends one line to "launches"
// in its current directory with its own file name, how many arguments it was
// given and when the system made its process (seconds since 1970). The
// creation time is the system's own record, kept by the Wine server in real
// time, so a faked clock in the program's environment does not touch it.
// A windowed program with no window: nothing shows when it runs.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

int wmain(int argc, wchar_t **argv) {
  (void)argv;
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const uint64_t ticks = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  const uint64_t sinceEpoch = ticks - 116444736000000000ULL; // 1601 -> 1970, in 100 ns
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
  std::wstring name(path, length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  char utf8[MAX_PATH * 4];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), int(name.size()), utf8,
                                        int(sizeof utf8), nullptr, nullptr);
  char line[MAX_PATH * 4 + 64];
  const int n = std::snprintf(line, sizeof line, "%.*s args=%d created=%llu.%07llu\n", bytes, utf8,
                              argc - 1, static_cast<unsigned long long>(sinceEpoch / 10000000),
                              static_cast<unsigned long long>(sinceEpoch % 10000000));
  HANDLE file = CreateFileW(L"launches", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool ok =
      file != INVALID_HANDLE_VALUE && WriteFile(file, line, DWORD(n), &written, nullptr);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return ok ? 0 : 1;
}
