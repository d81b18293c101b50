/*
 * Exercises InstanceGuard, which locks a named file in the runtime folder and reports whether
 * another guard already holds that name. The fixture points XDG_RUNTIME_DIR at a fresh scratch
 * folder for each test. Afterwards it restores the old value, or unsets the variable if there was
 * none, so the guards never touch the user's real folder. The tests cover a second guard in one
 * process, a lock released by a process that exits, a planted symbolic link, and a runtime folder
 * others may write.
 */
#include "TestSupport.h"
#include "platform/sys/instance.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

using platform::InstanceGuard;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class InstanceGuardTest : public ::testing::Test {
protected:
  // Both the old value and whether one existed are kept, so TearDown can put the environment back
  // exactly.
  void SetUp() override {
    const char *old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    if (hadOld_)
      old_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  // As a member it is built before SetUp runs, so its path already exists when SetUp exports it.
  TempDir runtime_; // made 0700 and ours, as a runtime folder is
  bool hadOld_ = false;
  std::string old_;
};

TEST_F(InstanceGuardTest, SecondGuardOfTheSameNameSeesTheFirst) {
  // The first guard lives on the heap so reset can release it mid-test; once it is released, the
  // third guard finds the name free.
  auto first = std::make_unique<InstanceGuard>("MutexName");
  EXPECT_FALSE(first->HeldElsewhere());
  EXPECT_TRUE(std::filesystem::is_regular_file(runtime_ / "MutexName"));
  {
    // A second guard in the same process still sees the name as held.
    InstanceGuard second("MutexName");
    EXPECT_TRUE(second.HeldElsewhere());
  }
  InstanceGuard other("OtherName");
  EXPECT_FALSE(other.HeldElsewhere());

  first.reset();
  InstanceGuard third("MutexName");
  EXPECT_FALSE(third.HeldElsewhere());
}

TEST_F(InstanceGuardTest, LockVanishesWithTheProcessHoldingIt) {
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  // The child takes the lock and reports on one pipe, then blocks on the other. The parent
  // therefore looks only while the lock is surely held, and the child exits only after that look.
  const pid_t pid = ::fork();
  if (pid == 0) {
    InstanceGuard held("MutexName");
    const char ok = held.HeldElsewhere() ? 'n' : 'y';
    [[maybe_unused]] ssize_t w = ::write(toParent[1], &ok, 1);
    char go;
    [[maybe_unused]] ssize_t r = ::read(toChild[0], &go, 1); // wait for the parent's look
    ::_exit(0); // no destructor runs: the system lets go of the lock
  }
  char ok = 0;
  ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  {
    InstanceGuard whileHeld("MutexName");
    EXPECT_TRUE(whileHeld.HeldElsewhere());
  }
  ASSERT_EQ(::write(toChild[1], "x", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  InstanceGuard afterwards("MutexName");
  EXPECT_FALSE(afterwards.HeldElsewhere());
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
    ::close(fd);
}

TEST_F(InstanceGuardTest, PlantedSymbolicLinkIsNotFollowed) {
  WriteFile(runtime_ / "victim", "keep");
  ASSERT_EQ(::symlink((runtime_ / "victim").c_str(), (runtime_ / "MutexName").c_str()), 0);
  InstanceGuard guard("MutexName");
  // The guard runs without a lock rather than fail, and it leaves both the link and its target as
  // they were.
  EXPECT_FALSE(guard.HeldElsewhere()); // unguarded, but running
  EXPECT_EQ(ReadFile(runtime_ / "victim"), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(runtime_ / "MutexName"));
}

TEST_F(InstanceGuardTest, RuntimeFolderOthersMayWriteIsNotUsed) {
  ::chmod(runtime_.path().c_str(), 0777);
  // The per-process name keeps the shared /tmp fallback apart from other runs. The fallback file
  // is removed by hand because TempDir does not own it.
  const std::string name = "plandrel-guard-test-" + std::to_string(::getpid());
  {
    InstanceGuard guard(name);
    EXPECT_FALSE(guard.HeldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(runtime_ / name));
    // It falls back to this user's own folder under /tmp.
    const std::string fallback = "/tmp/plandrel-" + std::to_string(::geteuid()) + "/" + name;
    EXPECT_TRUE(std::filesystem::exists(fallback));
    InstanceGuard second(name);
    EXPECT_TRUE(second.HeldElsewhere());
    std::filesystem::remove(fallback);
  }
}

} // namespace
