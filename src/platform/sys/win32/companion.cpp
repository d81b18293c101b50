// plandrel.com, the console companion of plandrel.exe. Typed as "plandrel",
// the name runs plandrel.com (.COM comes before .EXE in PATHEXT), and cmd
// and PowerShell wait for a console program as they do not for a windowed
// one. It runs plandrel.exe beside it with the same arguments, hands it this
// console (or wherever the output was sent), waits for it and ends with its
// exit code. Without arguments it starts the clock and returns at once.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, as the shell handed it.
std::wstring Arguments() {
  const wchar_t *line = GetCommandLineW();
  bool quoted = false;
  for (; *line != L'\0'; ++line) {
    if (*line == L'"')
      quoted = !quoted;
    else if (!quoted && (*line == L' ' || *line == L'\t'))
      break;
  }
  while (*line == L' ' || *line == L'\t')
    ++line;
  return line;
}

} // namespace

int wmain() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(MAX_PATH * 4));
  std::wstring program(path, length);
  program = program.substr(0, program.find_last_of(L'.')) + L".exe";

  const std::wstring arguments = Arguments();
  const bool command = !arguments.empty();
  std::wstring line = L"\"" + program + L"\"" + (command ? L" " + arguments : L"");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (command) {
    // The answer goes where this program's own output goes.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
      if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  PROCESS_INFORMATION process{};
  // The clock itself inherits nothing of this console.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, command ? TRUE : FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    const std::wstring text = L"plandrel: " + program + L" を起動できません\n";
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), text.c_str(), DWORD(text.size()), &written,
                  nullptr);
    return 2;
  }
  CloseHandle(process.hThread);
  DWORD status = 0;
  if (command) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
  }
  CloseHandle(process.hProcess);
  return int(status);
}
