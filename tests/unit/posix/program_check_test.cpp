/*
 * Compares ProgramProblem, which is given a name, the form SystemName makes of it and the
 * LookAtFile probe, with what StartDetached then really does. ProgramProblem gives an empty
 * optional when it has nothing against a name, or else a reason text. Each case is also started,
 * so a name the check passes is really run.
 */
#include "platform/sys/process.h"
#include "platform/sys/program.h"
#include "posix/PosixSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace platform;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The check's verdict with the real probe must be what the real launcher
// then does: a name it passes starts, a name it refuses does not.
TEST(ProgramCheckTest, AgreesWithTheLauncher) {
  TempDir dir;
  const auto make = [&](const std::string &name, const std::string &content, mode_t mode) {
    WriteFile(dir / name, content);
    ::chmod((dir / name).c_str(), mode);
    return dir / name;
  };
  const struct {
    std::string name;
    bool starts;
  } cases[] = {
      {"/bin/true", true},
      {make("script.sh", "#!/bin/sh\nexit 0\n", 0755), true},
      {make("spaced.sh", "#!  /bin/sh -e\nexit 0\n", 0755), true},
      {make("crlf.sh", "#!/bin/sh\r\nexit 0\r\n", 0755), false},
      {make("python9.sh", "#!/usr/bin/python9\n", 0755), false},
      {make("text.sh", "exit 0\n", 0755), false},
      {make("empty.sh", "", 0755), false},
      {make("plain.sh", "#!/bin/sh\nexit 0\n", 0644), false},
      {make("win.exe", "MZ\x90", 0755), false},
      {dir.path(), false},
      {dir / "missing", false},
      {"", false},
  };
  for (const auto &c : cases) {
    const auto problem = ProgramProblem(c.name, SystemName(c.name), LookAtFile);
    // An empty optional means no problem, so !problem is the check's verdict that the name starts.
    EXPECT_EQ(!problem, c.starts) << c.name << ": " << problem.value_or("");
    EXPECT_EQ(static_cast<bool>(StartDetached(c.name)), c.starts) << c.name;
  }
}

TEST(ProgramCheckTest, RelativeNamesFromAFolderAnyoneMayWriteAreRefusedByBoth) {
  // Anyone could have planted a program of that name there; a full name
  // says which file is meant.
  TempDir dir;
  ::chmod(dir.path().c_str(), 01777);
  // $0 is the name the script was started by; only the start by the full name is expected to run,
  // so the .ran marker lands beside the script.
  WriteFile(dir / "here.sh", "#!/bin/sh\ntouch \"$0.ran\"\n");
  ::chmod((dir / "here.sh").c_str(), 0755);
  const std::string reason = "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません";
  // chdir happens in a child so the runner's working directory is left alone; the world-writable
  // mode with the sticky bit, set above, is what gets the relative names refused.
  const std::string result = testsupport::RunInChild([&] {
    if (::chdir(dir.path().c_str()) != 0)
      return std::string("chdir failed");
    std::string out;
    for (const std::string &name :
         {std::string("here.sh"), std::string("./here.sh"), dir / "here.sh"}) {
      const auto problem = ProgramProblem(name, platform::SystemName(name), platform::LookAtFile);
      const platform::StartResult start = platform::StartDetached(name);
      out += name + ": " + problem.value_or("starts") + " / " +
             (start ? std::string("started") : start.error) + "\n";
    }
    return out;
  });
  EXPECT_EQ(result, "here.sh: " + reason + " / " + reason + "\n" + "./here.sh: " + reason + " / " +
                        reason + "\n" + dir / "here.sh: starts / started\n");
  // The one started has run before its folder goes.
  for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "here.sh.ran"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above waits up to 1000 times 10 ms for the marker, because the started program runs
  // detached while TempDir removes the folder when the test ends.
  EXPECT_TRUE(std::filesystem::exists(dir / "here.sh.ran"));
}

} // namespace
