// A program for the Windows tests to start.
//   (no arguments)  writes "<its own file name>.report" into the current
//                   folder: what it was given by the one that started it
//   guard NAME      takes the instance guard NAME; exit code 1 when another
//                   process holds it, 0 when this one took it
#include "platform/sys/instance.h"
#include "platform/sys/win32/wide.h"

#include <shellapi.h>
#include <string>

namespace {

using platform::win32::Narrow;

std::wstring Variable(const wchar_t *name) {
  wchar_t buf[1024];
  const DWORD n = ::GetEnvironmentVariableW(name, buf, 1024);
  return n > 0 && n < 1024 ? std::wstring(buf, n) : L"";
}

// Whether the handle whose number the starter put in PLANDREL_HANDLE is
// open here, and on which file.
std::wstring HandleSeen() {
  const std::wstring number = Variable(L"PLANDREL_HANDLE");
  if (number.empty())
    return L"";
  const auto h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(std::stoll(number)));
  wchar_t name[MAX_PATH];
  const DWORD n = ::GetFinalPathNameByHandleW(h, name, MAX_PATH, VOLUME_NAME_DOS);
  return n > 0 && n < MAX_PATH ? std::wstring(name, n) : L"none";
}

int Report() {
  int argc = 0;
  wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  ::LocalFree(argv);
  wchar_t self[MAX_PATH];
  const DWORD selfLength = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring name(self, selfLength);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  wchar_t cwd[MAX_PATH];
  const DWORD cwdLength = ::GetCurrentDirectoryW(MAX_PATH, cwd);

  const std::string report =
      "argc=" + std::to_string(argc) + "\n" + "command=" + Narrow(::GetCommandLineW()) + "\n" +
      "pid=" + std::to_string(::GetCurrentProcessId()) + "\n" +
      "cwd=" + Narrow(std::wstring(cwd, cwdLength)) + "\n" +
      "probe=" + Narrow(Variable(L"PLANDREL_PROBE")) + "\n" + "handle=" + Narrow(HandleSeen()) +
      "\n" + "errormode=" + std::to_string(::GetErrorMode()) + "\n";
  // Written whole under another name first, so that whoever waits for the
  // report never reads half of it.
  const std::wstring part = name + L".part", whole = name + L".report";
  const HANDLE h = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return 2;
  DWORD written = 0;
  ::WriteFile(h, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  ::CloseHandle(h);
  return ::MoveFileExW(part.c_str(), whole.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"guard") {
    const platform::InstanceGuard guard(Narrow(argv[2]));
    return guard.HeldElsewhere() ? 1 : 0;
  }
  return Report();
}
