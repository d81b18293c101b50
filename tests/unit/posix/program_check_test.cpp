#include "TestSupport.h"
#include "platform/sys/process.h"
#include "platform/sys/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    EXPECT_EQ(!problem, c.starts) << c.name << ": " << problem.value_or("");
    EXPECT_EQ(static_cast<bool>(StartDetached(c.name)), c.starts) << c.name;
  }
}

} // namespace
