#include "platform/sys/process.h"

#include "platform/sys/filename.h"
#include "platform/sys/win32/trust.h"
#include "platform/sys/win32/wide.h"

#include <algorithm>

namespace platform {

std::string SystemName(const Bytes &name) {
  return Cp932ToSystemPath(name);
}

namespace {

// What every started program is given of this process's start-up
// information: its window placement and title as this program got them,
// nothing that would name handles or a shortcut it does not have.
STARTUPINFOW StartupForChildren() {
  STARTUPINFOW startup{};
  ::GetStartupInfoW(&startup);
  startup.cb = sizeof startup;
  startup.lpReserved = nullptr;
  // The C run-time's table of inherited descriptors: none are inherited.
  startup.cbReserved2 = 0;
  startup.lpReserved2 = nullptr;
  // Standard handles only travel with inherited handles.
  startup.dwFlags &= ~static_cast<DWORD>(STARTF_USESTDHANDLES);
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
  // This program's shortcut or application id is not the child's.
  if ((startup.dwFlags & (STARTF_TITLEISLINKNAME | STARTF_TITLEISAPPID)) != 0) {
    startup.dwFlags &= ~static_cast<DWORD>(STARTF_TITLEISLINKNAME | STARTF_TITLEISAPPID);
    startup.lpTitle = nullptr;
  }
  return startup;
}

StartResult StartOne(const SystemPath &file, STARTUPINFOW startup) {
  if (file.empty())
    return {-1, win32::ErrorText(ERROR_FILE_NOT_FOUND)};
  // The name itself is the program: CreateProcessW takes it as it stands,
  // with no search along PATH, no extension added and no file association.
  const std::wstring name = win32::Widen(file);
  // Its command line is the name alone, quoted, so that a name with blanks
  // reaches the program whole as its own name and never as arguments.
  std::wstring commandLine = L"\"" + name + L"\"";
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(name.c_str(), commandLine.data(), nullptr, nullptr,
                        /*bInheritHandles=*/FALSE, CREATE_DEFAULT_ERROR_MODE,
                        /*lpEnvironment: this process's*/ nullptr,
                        /*lpCurrentDirectory: this process's*/ nullptr, &startup, &process))
    return {-1, win32::ErrorText(::GetLastError())};
  // Never waited for: nothing of it is kept.
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return {static_cast<ProcessId>(process.dwProcessId), {}};
}

} // namespace

StartResult StartDetached(const Bytes &name) {
  return StartAllDetached({SystemName(name)}).front();
}

// CreateProcessW returns as soon as the new process exists, without waiting
// for the program to begin: one start after the other makes a minute's
// programs begin together.
std::vector<StartResult> StartAllDetached(const std::vector<SystemPath> &files) {
  const STARTUPINFOW startup = StartupForChildren();
  // A relative name is found in the current folder; where anyone may write
  // that folder, anyone may have put the program there. The folder is
  // looked at once, and only when a name needs it.
  const bool anyRelative = std::any_of(files.begin(), files.end(), win32::IsRelativeName);
  const std::optional<std::string> folderDistrust =
      anyRelative ? win32::CurrentFolderDistrust() : std::nullopt;
  std::vector<StartResult> results;
  results.reserve(files.size());
  for (const SystemPath &file : files) {
    if (folderDistrust && win32::IsRelativeName(file))
      results.push_back({-1, *folderDistrust});
    else
      results.push_back(StartOne(file, startup));
  }
  return results;
}

} // namespace platform
