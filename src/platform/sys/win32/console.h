#pragma once
// The console a command was typed in. plandrel.exe is a windowed program:
// the system gives it no console of its own, and cmd and PowerShell do not
// wait for it. What --help, --version and --check print must still reach
// the window they were typed in.
class CommandConsole {
public:
  // Writes go where the output was sent (a file, a pipe, plandrel.com's
  // console); otherwise to the console of the program that started this
  // one, when it has one. A console shows the program's UTF-8 as it is.
  CommandConsole();
  // The console's code page as it was.
  ~CommandConsole();
  CommandConsole(const CommandConsole &) = delete;
  CommandConsole &operator=(const CommandConsole &) = delete;

private:
  unsigned int codePage_ = 0; // 0: left alone
};
