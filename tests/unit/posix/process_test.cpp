#include "platform/sys/process.h"
#include "posix/PosixSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>

using namespace platform;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Polls for a condition, giving up after a generous deadline; the deadline
// only bounds a failing test, it is no speed requirement.
template <typename Cond> bool WaitFor(Cond cond) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

struct Child {
  int pid;
  char state;
};

// The children of this process as /proc shows them, zombies included.
std::vector<Child> Children() {
  std::vector<Child> children;
  DIR *proc = ::opendir("/proc");
  while (dirent *e = ::readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9')
      continue;
    const std::string stat = ReadFile(std::string("/proc/") + e->d_name + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid())
      children.push_back({std::atoi(e->d_name), state});
  }
  ::closedir(proc);
  return children;
}

class StartDetachedTest : public ::testing::Test {
protected:
  void SetUp() override { saved_ = std::filesystem::current_path().string(); }
  void TearDown() override { std::filesystem::current_path(saved_); }

  // Files that exist but are no program: "plain.txt" (text, not
  // executable: EACCES) and "garbage" (executable, a broken ELF header:
  // ENOEXEC).
  void MakeFilesThatCannotStart() {
    WriteFile(dir_ / "plain.txt", "not a program\n");
    ::chmod((dir_ / "plain.txt").c_str(), 0644);
    WriteFile(dir_ / "garbage", std::string("\x7f"
                                            "ELF\x01\x02",
                                            6));
    ::chmod((dir_ / "garbage").c_str(), 0755);
  }

  // A script that reports on itself into `marker`, written whole at its end.
  std::string Script(const std::string &name, const std::string &marker) {
    const std::string path = dir_ / name;
    // The signal state is read with shell builtins before anything forks:
    // the shell blocks every signal around each fork it makes, and a look
    // from a command it started could catch that mask instead of ours.
    WriteFile(path, "#!/bin/sh\n"
                    "while IFS= read -r line; do\n"
                    "  case $line in SigBlk:* | SigIgn:*) echo \"$line\" ;; esac\n"
                    "done < /proc/$$/status > '" +
                        marker +
                        ".sig'\n"
                        "{\n"
                        "echo \"argc=$#\"\n"
                        "echo \"pid=$$\"\n"
                        "echo \"stat=$(cat /proc/$$/stat)\"\n"
                        "cat '" +
                        marker +
                        ".sig'\n"
                        "echo \"probe=$PLANDREL_PROBE\"\n"
                        "echo \"cwd=$(pwd)\"\n"
                        "echo \"fds=$(ls /proc/$$/fd | tr '\\n' ' ')\"\n"
                        "} > '" +
                        marker +
                        ".tmp'\n"
                        "mv '" +
                        marker + ".tmp' '" + marker + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  std::string WaitForMarker(const std::string &marker) {
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(marker); }))
        << "the program never ran: " << marker;
    return ReadFile(marker);
  }

  static std::string Field(const std::string &report, const std::string &key) {
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0)
        return line.substr(key.size());
    return "<missing " + key + ">";
  }

  // What every started program must find: the name alone, our environment
  // and folder, every signal at its default and unblocked, a session of its
  // own, and no descriptor of ours but 0-2 (5 and 47 are left open by the
  // tests that check this).
  void ExpectCleanStart(const std::string &report) {
    EXPECT_EQ(Field(report, "argc="), "0");
    EXPECT_EQ(Field(report, "probe="), "inherited");
    EXPECT_EQ(Field(report, "cwd="), std::filesystem::canonical(dir_.path()).string());
    EXPECT_EQ(Field(report, "SigBlk:\t"), "0000000000000000");
    // Every signal at its default, the C library's own two included.
    EXPECT_EQ(Field(report, "SigIgn:\t"), "0000000000000000");

    // A new session: the session id (field 6 of stat) is the shell's own pid.
    const std::string stat = Field(report, "stat=");
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string state, ppid, pgrp, session;
    rest >> state >> ppid >> pgrp >> session;
    EXPECT_EQ(session, Field(report, "pid="));

    std::istringstream fds(Field(report, "fds="));
    for (std::string fd; fds >> fd;) {
      EXPECT_NE(fd, "5") << report;
      EXPECT_NE(fd, "47") << report;
    }
  }

  // State of ours that must not reach a started program: a blocked and an
  // ignored signal, and descriptors without close-on-exec. Undone by the
  // destructor.
  struct OwnState {
    OwnState() {
      sigset_t usr1;
      sigemptyset(&usr1);
      sigaddset(&usr1, SIGUSR1);
      ::sigprocmask(SIG_BLOCK, &usr1, &oldMask);
      ::signal(SIGUSR2, SIG_IGN);
      const int leak = ::open("/dev/null", O_RDONLY);
      ::dup2(leak, 5);
      ::dup2(leak, 47);
      ::close(leak);
    }
    ~OwnState() {
      ::close(5);
      ::close(47);
      ::signal(SIGUSR2, SIG_DFL);
      ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    }
    sigset_t oldMask;
  };

  TempDir dir_;
  std::string saved_;
};

TEST_F(StartDetachedTest, StartsTheFileAloneInItsOwnSessionWithCleanState) {
  const std::string marker = dir_ / "marker";
  Script("probe.sh", marker);
  std::filesystem::current_path(dir_.path());
  ::setenv("PLANDREL_PROBE", "inherited", 1);

  bool started = false;
  {
    OwnState own;
    started = static_cast<bool>(StartDetached("./probe.sh"));
  }

  ASSERT_TRUE(started);
  ExpectCleanStart(WaitForMarker(marker));
}

TEST_F(StartDetachedTest, NameWithBlanksIsOneFileName) {
  const std::string marker = dir_ / "marker";
  Script("my probe.sh", marker);
  Script("probe.sh", dir_ / "never");
  std::filesystem::current_path(dir_.path());

  EXPECT_FALSE(StartDetached("probe.sh arg")); // no arguments are ever split off
  ASSERT_TRUE(StartDetached("my probe.sh"));
  EXPECT_EQ(Field(WaitForMarker(marker), "argc="), "0");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never"));
}

TEST_F(StartDetachedTest, NameIsNotSearchedAlongPath) {
  ::mkdir((dir_ / "bin").c_str(), 0755);
  ::mkdir((dir_ / "elsewhere").c_str(), 0755);
  const std::string marker = dir_ / "marker";
  const std::string script = Script("bin/onpath.sh", marker);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir_ / "bin:" + oldPath).c_str(), 1);
  std::filesystem::current_path(dir_ / "elsewhere");

  const bool byBareName = static_cast<bool>(StartDetached("onpath.sh"));
  ::setenv("PATH", oldPath.c_str(), 1);

  EXPECT_FALSE(byBareName);
  ASSERT_TRUE(StartDetached(script)); // the same file by its full name starts
  WaitForMarker(marker);
}

TEST_F(StartDetachedTest, Cp932NameIsTurnedIntoTheFileNameEncoding) {
  // A UTF-8 locale, and the plain ones that service managers and cron give
  // (where names are UTF-8 too): the file's name on disk is UTF-8.
  const struct {
    const char *name;
    testsupport::LocaleVars vars;
  } locales[] = {
      {"C.UTF-8", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}},
      {"LANG=C", {{"LANG", "C"}}},
      {"LANG unset", {}},
  };
  std::filesystem::current_path(dir_.path());
  int run = 0;
  for (const auto &l : locales) {
    const std::string marker = dir_ / ("marker" + std::to_string(++run));
    Script("予定.sh", marker);
    testsupport::LocaleEnv env(l.vars);
    EXPECT_TRUE(StartDetached("\x97\x5C\x92\xE8.sh")) << l.name; // 予定.sh in CP932
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(marker); })) << l.name;
  }
}

TEST_F(StartDetachedTest, Cp932NameInAnEucJpLocale) {
  TempDir locales;
  if (!testsupport::MakeEucJpLocale(locales.path()))
    GTEST_SKIP() << "no localedef or no ja_JP locale source here";
  const std::string marker = dir_ / "marker";
  Script("\xCD\xBD\xC4\xEA.sh", marker); // 予定.sh in EUC-JP
  std::filesystem::current_path(dir_.path());
  testsupport::LocaleEnv env({{"LOCPATH", locales.path().c_str()}, {"LANG", "ja_JP.eucJP"}});
  ASSERT_TRUE(StartDetached("\x97\x5C\x92\xE8.sh"));
  WaitForMarker(marker);
}

TEST_F(StartDetachedTest, WhatCannotStartFailsQuietly) {
  WriteFile(dir_ / "plain.txt", "not a program\n");
  ::chmod((dir_ / "plain.txt").c_str(), 0644);
  WriteFile(dir_ / "noshebang", "touch never\n");
  ::chmod((dir_ / "noshebang").c_str(), 0755);
  ::mkdir((dir_ / "folder").c_str(), 0755);
  std::filesystem::current_path(dir_.path());
  for (const std::string name :
       {"", "missing.sh", "./missing", "plain.txt", "noshebang", "folder", "/nonexistent/x"})
    EXPECT_FALSE(StartDetached(name)) << "'" << name << "'";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never"));
}

TEST_F(StartDetachedTest, TellsWhyTheExecFailed) {
  MakeFilesThatCannotStart();
  ::mkdir((dir_ / "folder").c_str(), 0755);
  std::filesystem::current_path(dir_.path());
  const struct {
    const char *name;
    int error;
  } cases[] = {
      {"missing.sh", ENOENT}, {"/nonexistent/x", ENOENT}, {"plain.txt", EACCES},
      {"folder", EACCES},     {"garbage", ENOEXEC},       {"plain.txt/x", ENOTDIR},
  };
  for (const auto &c : cases) {
    const StartResult r = StartDetached(c.name);
    EXPECT_EQ(r.pid, -1) << c.name;
    EXPECT_EQ(r.error, std::strerror(c.error)) << c.name;
  }
}

TEST_F(StartDetachedTest, ReturnsWhileTheProgramStillRuns) {
  // The program waits for a file that is made only after the start has
  // returned: a launcher that waited for it would never return.
  WriteFile(dir_ / "waits.sh", "#!/bin/sh\n"
                               "while [ ! -e go ]; do sleep 0.01; done\n"
                               "touch done\n");
  ::chmod((dir_ / "waits.sh").c_str(), 0755);
  std::filesystem::current_path(dir_.path());
  const StartResult r = StartDetached("./waits.sh");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.error, "");
  WriteFile(dir_ / "go", "");
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir_ / "done"); }));
}

TEST_F(StartDetachedTest, LeavesTheCallersSignalsAsTheyWere) {
  // The mask this thread had (the C library's own signals included, as the
  // kernel tells them) and the dispositions are the same after a start.
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t oldMask;
  ::pthread_sigmask(SIG_BLOCK, &usr1, &oldMask);
  ::signal(SIGUSR2, SIG_IGN);
  const auto status = [] {
    const std::string all = ReadFile("/proc/thread-self/status");
    return Field(all, "SigBlk:\t") + " " + Field(all, "SigIgn:\t");
  };
  // The first start makes the launcher's one lasting choice: SIGCHLD
  // ignored, so that started programs are reaped by the system.
  EXPECT_FALSE(StartDetached("/nonexistent/first"));
  const std::string before = status();
  const std::string marker = dir_ / "marker";
  const StartResult started = StartDetached(Script("probe.sh", marker));
  const StartResult failed = StartDetached("/nonexistent/x");
  const std::string after = status();
  ::signal(SIGUSR2, SIG_DFL);
  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

  ASSERT_TRUE(started);
  EXPECT_FALSE(failed);
  EXPECT_EQ(after, before);
  WaitForMarker(marker);
}

TEST_F(StartDetachedTest, NoZombieStays) {
  const std::string first = dir_ / "first", second = dir_ / "second";
  ASSERT_TRUE(StartDetached(Script("a.sh", first)));
  ASSERT_TRUE(StartDetached(Script("b.sh", second)));
  EXPECT_FALSE(StartDetached("/nonexistent/x")); // a child whose exec failed
  WaitForMarker(first);
  WaitForMarker(second);
  // Once both have ended nothing of them may stay, not even as a zombie.
  EXPECT_TRUE(WaitFor([] { return Children().empty(); }));
  for (const Child &c : Children())
    ADD_FAILURE() << "child " << c.pid << " left in state " << c.state;
}

// A whole minute at once: more programs than there are threads to start
// them, with names that cannot start among them. Each result belongs to its
// own name, each program starts as cleanly as one started alone, the caller
// keeps its signals, and nothing stays behind once they have ended.
TEST_F(StartDetachedTest, ABatchStartsEachProgramAsAloneWithTheFailuresInTheirPlaces) {
  MakeFilesThatCannotStart();
  std::filesystem::current_path(dir_.path());
  ::setenv("PLANDREL_PROBE", "inherited", 1);
  const struct {
    const char *name;
    int error;
  } failures[] = {
      {"missing.sh", ENOENT}, {"plain.txt", EACCES}, {"", ENOENT}, {"garbage", ENOEXEC}};

  std::vector<SystemPath> files;
  std::vector<int> expectedError;
  std::vector<std::string> markers;
  for (int i = 0; i < 24; ++i) {
    if (i % 6 == 2) {
      const auto &f = failures[(i / 6) % std::size(failures)];
      files.push_back(f.name);
      expectedError.push_back(f.error);
      markers.emplace_back();
      continue;
    }
    const std::string marker = dir_ / ("marker" + std::to_string(i));
    files.push_back("./" +
                    std::filesystem::path(Script("probe" + std::to_string(i) + ".sh", marker))
                        .filename()
                        .string());
    expectedError.push_back(0);
    markers.push_back(marker);
  }

  const auto status = [] {
    const std::string all = ReadFile("/proc/thread-self/status");
    return Field(all, "SigBlk:\t") + " " + Field(all, "SigIgn:\t");
  };
  std::vector<StartResult> results;
  std::string before, after;
  {
    OwnState own;
    EXPECT_FALSE(StartDetached("/nonexistent/first")); // SIGCHLD is ignored from here on
    before = status();
    results = StartAllDetached(files);
    after = status();
  }
  EXPECT_EQ(after, before);

  ASSERT_EQ(results.size(), files.size());
  std::set<ProcessId> pids;
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(results[i].error, expectedError[i] != 0 ? std::strerror(expectedError[i]) : "")
        << i << " " << files[i];
    if (expectedError[i] != 0) {
      EXPECT_EQ(results[i].pid, -1) << i << " " << files[i];
      continue;
    }
    ASSERT_TRUE(results[i]) << i << " " << files[i] << ": " << results[i].error;
    pids.insert(results[i].pid);
    const std::string report = WaitForMarker(markers[i]);
    EXPECT_EQ(Field(report, "pid="), std::to_string(results[i].pid)) << files[i];
    ExpectCleanStart(report);
  }
  EXPECT_EQ(pids.size(), 20u);
  EXPECT_TRUE(WaitFor([] { return Children().empty(); }));
  for (const Child &c : Children())
    ADD_FAILURE() << "child " << c.pid << " left in state " << c.state;
  EXPECT_TRUE(StartAllDetached({}).empty());
}

} // namespace
