/*
 * The constructor attaches to the parent's console only when stdout or stderr has no usable
 * handle, and reopens just those streams on it. When any console is present, it saves the output
 * code page and switches to UTF-8; the destructor restores it.
 */
#include "platform/sys/win32/console.h"

#include <windows.h>

#include <cstdio>

namespace {

bool Usable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != FALSE;
}

} // namespace

CommandConsole::CommandConsole() {
  const bool out = Usable(STD_OUTPUT_HANDLE), err = Usable(STD_ERROR_HANDLE);
  if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!out)
      std::freopen("CONOUT$", "w", stdout);
    if (!err)
      std::freopen("CONOUT$", "w", stderr);
  }
  if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE) ||
      GetConsoleWindow() != nullptr) {
    codePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
  }
}

CommandConsole::~CommandConsole() {
  // Buffered text is flushed first so it is shown while the page is still UTF-8.
  std::fflush(stdout);
  std::fflush(stderr);
  if (codePage_ != 0)
    SetConsoleOutputCP(codePage_);
}
