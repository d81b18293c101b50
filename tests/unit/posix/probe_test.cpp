/*
 * Checks LookAtFile, which reports for a path the error from looking it up, whether it is a
 * regular file, whether this user may execute and read it, and at most its first 256 bytes. Files
 * are made in a temporary folder with an exact mode. The cases that change the working directory
 * or the user run in a child process, so the test runner keeps its own.
 */
#include "platform/sys/probe.h"
#include "posix/PosixSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Flattens the facts into one string that can be compared whole; head is cut to its first four
// bytes, so each case can name its head briefly.
std::string Describe(const FileFacts &f) {
  return "error=" + std::to_string(f.error) + " regular=" + std::to_string(f.regular) +
         " executable=" + std::to_string(f.executable) + " readable=" + std::to_string(f.readable) +
         " head=" + f.head.substr(0, 4);
}

class LookAtFileTest : public ::testing::Test {
protected:
  // The mode is set with chmod after writing, so the umask cannot narrow it.
  std::string Make(const std::string &name, const std::string &content, mode_t mode) {
    const std::string path = dir_ / name;
    WriteFile(path, content);
    ::chmod(path.c_str(), mode);
    return path;
  }
  TempDir dir_;
};

TEST_F(LookAtFileTest, TellsWhatExecWouldMeet) {
  const std::string script = Make("script.sh", "#!/bin/sh\nexit 0\n", 0755);
  const std::string plain = Make("plain.txt", "text", 0644);
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0755), 0);
  const struct {
    std::string name, expected;
  } cases[] = {
      {"/bin/true", "error=0 regular=1 executable=1 readable=1 head=\x7F"
                    "ELF"},
      {script, "error=0 regular=1 executable=1 readable=1 head=#!/b"},
      {plain, "error=0 regular=1 executable=0 readable=1 head=text"},
      {dir_.path(), "error=0 regular=0 executable=0 readable=0 head="},
      // A FIFO is never opened: that would wait for a writer.
      {fifo, "error=0 regular=0 executable=0 readable=0 head="},
      {dir_ / "missing",
       "error=" + std::to_string(ENOENT) + " regular=0 executable=0 readable=0 head="},
      {script + "/below",
       "error=" + std::to_string(ENOTDIR) + " regular=0 executable=0 readable=0 head="},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Describe(LookAtFile(c.name)), c.expected) << c.name;
}

TEST_F(LookAtFileTest, ReadsAtMostTheFirst256Bytes) {
  const std::string big = Make("big", "#!" + std::string(1000, 'x'), 0755);
  // The file holds 1002 bytes; head holds exactly 256 of them: the two of the shebang plus 254 x.
  EXPECT_EQ(LookAtFile(big).head, "#!" + std::string(254, 'x'));
}

TEST_F(LookAtFileTest, RelativeNamesAreLookedUpFromTheCurrentDirectory) {
  Make("here.sh", "#!/bin/sh\n", 0755);
  const std::string result = testsupport::RunInChild([&] {
    // chdir happens in the child, so the runner's own working directory stays as it was.
    if (::chdir(dir_.path().c_str()) != 0)
      return std::string("chdir failed");
    return Describe(LookAtFile("here.sh")) + "|" + Describe(LookAtFile("./here.sh"));
  });
  EXPECT_EQ(result, "error=0 regular=1 executable=1 readable=1 head=#!/b|"
                    "error=0 regular=1 executable=1 readable=1 head=#!/b");
}

TEST_F(LookAtFileTest, ExecutableButUnreadableForThisUser) {
  const std::string secret = Make("secret", "#!/bin/sh\n", 0711);
  const std::string other = Make("other", "#!/bin/sh\n", 0744);
  testsupport::GiveToUnprivileged(dir_.path());
  // The child drops root, so only the group/other bits decide: 0711 lets it execute secret but not
  // read it, and 0744 lets it read other but not execute it.
  const std::string result = testsupport::RunInChild(
      [&] { return Describe(LookAtFile(secret)) + "|" + Describe(LookAtFile(other)); },
      /*dropRoot=*/true);
  if (result == "cannot drop root")
    GTEST_SKIP() << result;
  // secret and other still belong to root: "group/other" bits count.
  EXPECT_EQ(result, "error=0 regular=1 executable=1 readable=0 head=|"
                    "error=0 regular=1 executable=0 readable=1 head=#!/b");
}

} // namespace
