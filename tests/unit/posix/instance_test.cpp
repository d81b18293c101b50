#include "platform/sys/instance.h"
#include "posix/PosixSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>

using platform::InstanceGuard;
using testsupport::ReadFile;
using testsupport::RunInChild;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Sets or unsets one variable for the life of the object.
class EnvVar {
public:
  EnvVar(const char *name, const std::optional<std::string> &value) : name_(name) {
    if (const char *old = std::getenv(name))
      old_ = old;
    Set(value);
  }
  ~EnvVar() { Set(old_); }
  void Set(const std::optional<std::string> &value) {
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvVar(const EnvVar &) = delete;
  EnvVar &operator=(const EnvVar &) = delete;

private:
  const char *name_;
  std::optional<std::string> old_;
};

// Every place the guard may look lies in a scratch folder: a stand-in for
// /run/user, the home and its cache folder. XDG_RUNTIME_DIR starts unset.
class InstanceGuardTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::mkdir(home().c_str(), 0700);
    ::mkdir(runUser().c_str(), 0755);
  }

  std::string home() const { return root_ / "home"; }
  std::string runUser() const { return root_ / "run-user"; }
  std::string cacheLock() const { return home() + "/.cache/plandrel/MutexName"; }
  // The user's own runtime folder as a login would make it.
  std::string MakeRuntime(mode_t mode = 0700) const {
    const std::string path = runUser() + "/" + std::to_string(::geteuid());
    ::mkdir(path.c_str(), mode);
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::unique_ptr<InstanceGuard> Guard(const std::string &name = "MutexName") const {
    return std::make_unique<InstanceGuard>(name, runUser());
  }

  TempDir root_;
  EnvVar home_{"HOME", root_ / "home"};
  EnvVar cache_{"XDG_CACHE_HOME", std::nullopt};
  EnvVar xdg_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(InstanceGuardTest, SecondGuardOfTheSameNameSeesTheFirst) {
  xdg_.Set(root_.path());
  auto first = Guard();
  EXPECT_FALSE(first->HeldElsewhere());
  EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "MutexName"));
  EXPECT_TRUE(Guard()->HeldElsewhere());
  EXPECT_FALSE(Guard("OtherName")->HeldElsewhere());
  first.reset();
  EXPECT_FALSE(Guard()->HeldElsewhere());
}

TEST_F(InstanceGuardTest, LockVanishesWithTheProcessHoldingIt) {
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    InstanceGuard held("MutexName", runUser());
    const char ok = held.HeldElsewhere() ? 'n' : 'y';
    [[maybe_unused]] ssize_t w = ::write(toParent[1], &ok, 1);
    char go;
    [[maybe_unused]] ssize_t r = ::read(toChild[0], &go, 1); // wait for the parent's look
    ::_exit(0); // no destructor runs: the system lets go of the lock
  }
  char ok = 0;
  ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_TRUE(Guard()->HeldElsewhere());
  ASSERT_EQ(::write(toChild[1], "x", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_FALSE(Guard()->HeldElsewhere());
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
    ::close(fd);
}

TEST_F(InstanceGuardTest, CopiesWithAndWithoutTheVariableMeet) {
  // A copy from the desktop has XDG_RUNTIME_DIR=/run/user/UID; one from cron
  // or su has none; one started before the user logged in found no runtime
  // folder at all. Whichever runs first, the second sees it.
  enum Start { Desktop, Plain, BeforeLogin };
  const struct {
    const char *name;
    Start first, second;
  } cases[] = {
      {"desktop, then plain", Desktop, Plain},
      {"plain, then desktop", Plain, Desktop},
      {"before login, then desktop", BeforeLogin, Desktop},
      {"before login, then plain", BeforeLogin, Plain},
      {"desktop, then desktop", Desktop, Desktop},
  };
  const std::string runtime = runUser() + "/" + std::to_string(::geteuid());
  for (const auto &c : cases) {
    std::filesystem::remove_all(runtime);
    const auto start = [&](Start how) {
      if (how != BeforeLogin)
        MakeRuntime();
      xdg_.Set(how == Desktop ? std::optional<std::string>(runtime) : std::nullopt);
      return Guard();
    };
    const auto first = start(c.first);
    EXPECT_FALSE(first->HeldElsewhere()) << c.name;
    EXPECT_TRUE(start(c.second)->HeldElsewhere()) << c.name;
  }
}

TEST_F(InstanceGuardTest, VariableNamingAnotherFolderKeepsCopiesApart) {
  TempDir one, two;
  xdg_.Set(one.path());
  const auto first = Guard();
  xdg_.Set(two.path());
  EXPECT_FALSE(Guard()->HeldElsewhere());
  xdg_.Set(one.path());
  EXPECT_TRUE(Guard()->HeldElsewhere());
  EXPECT_FALSE(std::filesystem::exists(cacheLock())); // nothing outside that folder
}

TEST_F(InstanceGuardTest, PlantedFoldersAreNeverUsed) {
  // Runtime folders this user does not own alone: a link to a private
  // folder, a folder others may enter or write, another user's folder, and
  // the same given through the variable. Each copy falls back to the cache
  // folder, where it still meets the other.
  TempDir elsewhere;
  ::chmod(elsewhere.path().c_str(), 0700);
  const std::string runtime = runUser() + "/" + std::to_string(::geteuid());
  const struct {
    const char *name;
    std::function<void()> plant;
    bool viaVariable;
  } cases[] = {
      {"link", [&] { ::symlink(elsewhere.path().c_str(), runtime.c_str()); }, false},
      {"open to others", [&] { MakeRuntime(0755); }, false},
      {"writable by others", [&] { MakeRuntime(0777); }, true},
      {"another user's",
       [&] {
         MakeRuntime();
         if (::geteuid() == 0)
           ::chown(runtime.c_str(), testsupport::kNobody, testsupport::kNobody);
         else
           ::chmod(runtime.c_str(), 0770); // without root, plant it as a shared one
       },
       true},
  };
  for (const auto &c : cases) {
    std::filesystem::remove_all(runtime);
    c.plant();
    xdg_.Set(c.viaVariable ? std::optional<std::string>(runtime) : std::nullopt);
    const auto first = Guard();
    EXPECT_FALSE(first->HeldElsewhere()) << c.name;
    EXPECT_TRUE(std::filesystem::is_regular_file(cacheLock())) << c.name;
    EXPECT_FALSE(std::filesystem::exists(runtime + "/MutexName")) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << c.name;
    EXPECT_TRUE(Guard()->HeldElsewhere()) << c.name;
  }
}

TEST_F(InstanceGuardTest, PlantedTmpFolderDoesNotSwitchTheGuardOff) {
  // Another user's /tmp/plandrel-UID once made the guard give up.
  const std::string planted = "/tmp/plandrel-" + std::to_string(::geteuid());
  ::rmdir(planted.c_str()); // an empty folder that earlier versions left behind
  if (std::filesystem::exists(planted))
    GTEST_SKIP() << planted << " exists already";
  ASSERT_EQ(::symlink("/nonexistent", planted.c_str()), 0);
  const auto first = Guard();
  const bool second = Guard()->HeldElsewhere();
  ::unlink(planted.c_str());
  EXPECT_FALSE(first->HeldElsewhere());
  EXPECT_TRUE(second);
}

TEST_F(InstanceGuardTest, PlantedLinksInTheFolderAreNotFollowed) {
  const std::string runtime = MakeRuntime();
  WriteFile(root_ / "victim", "keep");
  for (const std::string &lock : {runtime + "/MutexName", cacheLock()}) {
    std::filesystem::create_directories(std::filesystem::path(lock).parent_path());
    ASSERT_EQ(::symlink((root_ / "victim").c_str(), lock.c_str()), 0);
  }
  EXPECT_FALSE(Guard()->HeldElsewhere()); // unguarded, but running
  EXPECT_EQ(ReadFile(root_ / "victim"), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(runtime + "/MutexName"));

  // A cache folder that is a link is not used either.
  std::filesystem::remove_all(home() + "/.cache/plandrel");
  ::mkdir((root_ / "target").c_str(), 0700);
  ASSERT_EQ(::symlink((root_ / "target").c_str(), (home() + "/.cache/plandrel").c_str()), 0);
  std::filesystem::remove_all(runtime);
  EXPECT_FALSE(Guard()->HeldElsewhere());
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "target"));
}

TEST_F(InstanceGuardTest, StrictUmaskStillGuards) {
  // With umask 0277 a folder made with mode 0700 comes out 0500, and a lock
  // file 0400: the guard sets the folder's mode itself and needs no write
  // permission on its file.
  xdg_.Set(std::nullopt);
  for (const bool cacheHomeSet : {false, true}) {
    std::filesystem::remove_all(home() + "/.cache");
    EnvVar cacheHome("XDG_CACHE_HOME",
                     cacheHomeSet ? std::optional<std::string>(root_ / "xdgcache") : std::nullopt);
    ::mkdir((root_ / "xdgcache").c_str(), 0700);
    const std::string folder =
        (cacheHomeSet ? root_ / "xdgcache" : home() + "/.cache") + "/plandrel";
    const std::string result = RunInChild([&] {
      ::umask(0277);
      auto first = Guard();
      const bool firstHeld = first->HeldElsewhere();
      const bool secondHeld = Guard()->HeldElsewhere();
      first.reset();
      const bool againHeld = Guard()->HeldElsewhere();
      struct stat st {};
      ::stat(folder.c_str(), &st);
      return std::to_string(firstHeld) + std::to_string(secondHeld) + std::to_string(againHeld) +
             " " + std::to_string(st.st_mode & 07777);
    });
    EXPECT_EQ(result, "010 " + std::to_string(0700)) << cacheHomeSet;
  }
}

} // namespace
