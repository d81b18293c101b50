#include "platform/sys/instance.h"
#include "posix/PosixSupport.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

using platform::InstanceGuard;
using testsupport::GiveToUnprivileged;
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

// A process that takes something (a guard, a socket) and holds it until
// told to end; `take` tells the parent one character of how it went.
class ChildHolding {
public:
  explicit ChildHolding(const std::function<char()> &take) {
    if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0)
      throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      const char report = take();
      [[maybe_unused]] ssize_t w = ::write(toParent_[1], &report, 1);
      char go;
      [[maybe_unused]] ssize_t r = ::read(toChild_[0], &go, 1);
      ::_exit(0);
    }
    if (::read(toParent_[0], &report_, 1) != 1)
      report_ = '?';
  }
  ~ChildHolding() {
    End();
    for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]})
      ::close(fd);
  }
  ChildHolding(const ChildHolding &) = delete;
  ChildHolding &operator=(const ChildHolding &) = delete;

  char Report() const { return report_; }
  void End() {
    if (pid_ <= 0)
      return;
    [[maybe_unused]] ssize_t w = ::write(toChild_[1], "x", 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

private:
  int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
  pid_t pid_ = -1;
  char report_ = 0;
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
  InstanceGuard::Places places() const {
    return {runUser(), [this](gid_t gid) { return privateGroups_.count(gid) > 0; }};
  }
  std::unique_ptr<InstanceGuard> Guard(const std::string &name = "MutexName") const {
    return std::make_unique<InstanceGuard>(name, places());
  }

  TempDir root_;
  EnvVar home_{"HOME", root_ / "home"};
  EnvVar cache_{"XDG_CACHE_HOME", std::nullopt};
  EnvVar xdg_{"XDG_RUNTIME_DIR", std::nullopt};
  // The groups that hold this user alone, as the guard is to see them.
  std::set<gid_t> privateGroups_;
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
  // Whether folders hold the lock or the socket alone does.
  const struct {
    const char *name;
    std::string home;
  } worlds[] = {{"folders", home()}, {"no folder", root_ / "gone"}};
  for (const auto &w : worlds) {
    home_.Set(w.home);
    ChildHolding child([&] {
      // Never freed: the child ends without any destructor, as a killed copy would.
      const auto *held = new InstanceGuard("MutexName", places());
      return held->HeldElsewhere() ? 'n' : 'y';
    });
    EXPECT_EQ(child.Report(), 'y') << w.name;
    EXPECT_TRUE(Guard()->HeldElsewhere()) << w.name;
    child.End();
    EXPECT_FALSE(Guard()->HeldElsewhere()) << w.name;
  }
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
  EXPECT_FALSE(Guard()->HeldElsewhere()); // guarded by the socket alone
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

TEST_F(InstanceGuardTest, NoFolderToLockInStillGuards) {
  // No runtime folder, and no cache folder that could hold the lock: the
  // guard must still keep a second copy out rather than switch itself off.
  const std::string runtime = runUser() + "/" + std::to_string(::geteuid());
  const struct {
    const char *name;
    std::function<void()> prepare;
  } cases[] = {
      {"home missing", [&] { home_.Set(root_ / "gone"); }},
      {"cache variable naming a file",
       [&] {
         WriteFile(root_ / "plain", "");
         cache_.Set(root_ / "plain");
       }},
      {"cache folder open to everyone",
       [&] {
         ::mkdir((home() + "/.cache").c_str(), 0700);
         ::chmod((home() + "/.cache").c_str(), 0777);
       }},
      {"runtime folder open to others, cache folder a link",
       [&] {
         MakeRuntime(0755);
         ::symlink("/nonexistent", (home() + "/.cache").c_str());
       }},
  };
  for (const auto &c : cases) {
    std::filesystem::remove_all(home() + "/.cache");
    std::filesystem::remove_all(runtime);
    home_.Set(home());
    cache_.Set(std::nullopt);
    c.prepare();
    auto first = Guard();
    EXPECT_FALSE(first->HeldElsewhere()) << c.name;
    EXPECT_FALSE(first->Unavailable()) << c.name;
    EXPECT_TRUE(Guard()->HeldElsewhere()) << c.name;
    first.reset();
    EXPECT_FALSE(Guard()->HeldElsewhere()) << c.name; // and it goes with its holder
  }
}

TEST_F(InstanceGuardTest, ReadOnlyHomeStillGuards) {
  // Without root, so that the mode counts: a home the user may not write
  // has no room for a cache folder.
  ::chmod(root_.path().c_str(), 0755);
  GiveToUnprivileged(home());
  ::chmod(home().c_str(), 0500);
  const std::string result = RunInChild(
      [&] {
        auto first = Guard();
        return std::to_string(first->HeldElsewhere()) + std::to_string(Guard()->HeldElsewhere());
      },
      true);
  EXPECT_EQ(result, "01");
}

TEST_F(InstanceGuardTest, MissingCacheFolderIsMade) {
  // The folder the variable names, and those above it, are made private
  // whatever the umask; the lock lives there.
  const std::string cache = root_ / "made/for/cache";
  cache_.Set(cache);
  const std::string result = RunInChild([&] {
    ::umask(0);
    const auto first = Guard();
    std::string modes;
    for (const std::string &folder : {root_ / "made", root_ / "made/for", cache}) {
      struct stat st {};
      ::stat(folder.c_str(), &st);
      modes += std::to_string(st.st_mode & 07777) + " ";
    }
    return modes + std::to_string(std::filesystem::is_regular_file(cache + "/plandrel/MutexName"));
  });
  const std::string privateMode = std::to_string(0700);
  EXPECT_EQ(result, privateMode + " " + privateMode + " " + privateMode + " 1");
}

TEST_F(InstanceGuardTest, FolderAPrivateGroupMayWriteIsTheUsersOwn) {
  // A umask of 002 leaves the cache folder group-writable; with a group that
  // holds the user alone it is still the user's own.
  const gid_t group = ::getegid();
  const struct {
    const char *name;
    mode_t mode;
    bool groupIsPrivate;
    bool used;
  } cases[] = {
      {"private group may write", 0770, true, true},
      {"private group may write, others read", 0775, true, true},
      {"a shared group may write", 0770, false, false},
      {"anyone may write", 0777, true, false},
  };
  for (const bool viaVariable : {false, true}) {
    const std::string cache = viaVariable ? root_ / "xdgcache" : home() + "/.cache";
    cache_.Set(viaVariable ? std::optional<std::string>(cache) : std::nullopt);
    for (const auto &c : cases) {
      std::filesystem::remove_all(cache);
      ::mkdir(cache.c_str(), 0700);
      ASSERT_EQ(::chown(cache.c_str(), ::geteuid(), group), 0);
      ::chmod(cache.c_str(), c.mode);
      privateGroups_.clear();
      if (c.groupIsPrivate)
        privateGroups_.insert(group);
      const auto first = Guard();
      EXPECT_FALSE(first->HeldElsewhere()) << c.name;
      EXPECT_EQ(std::filesystem::is_regular_file(cache + "/plandrel/MutexName"), c.used)
          << c.name << (viaVariable ? " (variable)" : "");
      EXPECT_TRUE(Guard()->HeldElsewhere()) << c.name; // one way or the other
    }
  }
}

TEST_F(InstanceGuardTest, SocketNameHeldByOthersIsNoGuard) {
  // Another user's process on the socket's name, or one that took the name
  // but never listens: it is no copy of this user's, and no guard either.
  const std::string name = InstanceGuard::SocketName("MutexName", places());
  const struct {
    const char *name;
    bool anotherUser, listens;
  } squatters[] = {
      {"another user's, listening", true, true},
      {"bound, never listening", false, false},
  };
  for (const auto &q : squatters) {
    if (q.anotherUser && ::geteuid() != 0)
      continue; // another user's process needs root to make
    ChildHolding squatter([&] {
      if (q.anotherUser &&
          (::setgid(testsupport::kNobody) != 0 || ::setuid(testsupport::kNobody) != 0))
        return 'e';
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path + 1, name.data(), name.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), length) != 0)
        return 'b';
      if (q.listens && ::listen(fd, 4) != 0)
        return 'l';
      return 'y';
    });
    ASSERT_EQ(squatter.Report(), 'y') << q.name;

    // With a folder to lock in, that lock guards.
    home_.Set(home());
    auto guarded = Guard();
    EXPECT_FALSE(guarded->HeldElsewhere()) << q.name;
    EXPECT_FALSE(guarded->Unavailable()) << q.name;
    EXPECT_TRUE(Guard()->HeldElsewhere()) << q.name;
    guarded.reset();

    // Without one, nothing guards: the program is told so, not let run.
    home_.Set(root_ / "gone");
    const auto unguarded = Guard();
    EXPECT_FALSE(unguarded->HeldElsewhere()) << q.name;
    EXPECT_TRUE(unguarded->Unavailable()) << q.name;
  }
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
