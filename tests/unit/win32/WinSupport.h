#pragma once
// The Windows tests' helpers: waiting for what a started program does, the
// helper program of win32/helper.cpp, a current folder and a variable of
// the environment for one test.
#include "TestSupport.h"
#include "platform/sys/win32/wide.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

using platform::win32::Narrow;
using platform::win32::Widen;

// Polls for a condition, giving up after a generous deadline: Wine takes
// seconds to start a process. The deadline only bounds a failing test.
template <typename Cond> bool WaitFor(Cond cond) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The helper program, built beside the test program.
inline std::string HelperProgram() {
  wchar_t self[MAX_PATH];
  const std::wstring path(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
  return Narrow(path.substr(0, path.find_last_of(L"\\/")) + L"\\plandrel_test_helper.exe");
}

// Runs the helper with arguments and waits for its exit code.
inline int RunHelper(const std::wstring &arguments) {
  std::wstring commandLine = L"\"" + Widen(HelperProgram()) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// One "key=value" line of a report, or "<missing key>".
inline std::string Field(const std::string &report, const std::string &key) {
  const std::string prefix = key + "=";
  for (size_t at = 0; at < report.size();) {
    const size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end == std::string::npos ? end : end - at);
    if (line.compare(0, prefix.size(), prefix) == 0)
      return line.substr(prefix.size());
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return "<missing " + key + ">";
}

// The report that the helper program started as `fileName` from `folder`
// writes there, once it is complete (its last line is "errormode=").
inline std::string WaitForReport(const std::string &folder, const std::string &fileName) {
  const std::string path = folder + "/" + fileName + ".report";
  std::string report;
  WaitFor([&] {
    report = ReadFile(path);
    return Field(report, "errormode").rfind("<missing", 0) != 0;
  });
  return report;
}

class CurrentDirFor {
public:
  explicit CurrentDirFor(const std::string &path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(FsPath(path));
  }
  ~CurrentDirFor() { std::filesystem::current_path(saved_); }
  CurrentDirFor(const CurrentDirFor &) = delete;
  CurrentDirFor &operator=(const CurrentDirFor &) = delete;

private:
  std::filesystem::path saved_;
};

class VariableFor {
public:
  VariableFor(const wchar_t *name, const std::optional<std::wstring> &value) : name_(name) {
    wchar_t buf[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, buf, 4096);
    if (n > 0 && n < 4096)
      saved_ = std::wstring(buf, n);
    ::SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }
  ~VariableFor() { ::SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }
  VariableFor(const VariableFor &) = delete;
  VariableFor &operator=(const VariableFor &) = delete;

private:
  const wchar_t *name_;
  std::optional<std::wstring> saved_;
};

} // namespace testsupport
