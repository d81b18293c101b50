#pragma once
// The unit tests' helpers that need a POSIX system: running a piece of code
// in a child process (optionally as an unprivileged user, since root may
// read and write everything), and the locale of a test.
#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

// Whether this build runs under AddressSanitizer (gcc says so by a macro,
// clang by a feature test).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Ends the current test as skipped where a cap on the process's memory
// (RLIMIT_AS, RLIMIT_DATA) proves nothing: AddressSanitizer reserves its
// shadow and its heap up front and maps more of them as it goes, so under a
// cap its own mappings fail ("Failed to mmap") or escape the cap, whatever
// the code under test does.
#define SKIP_WHERE_MEMORY_CANNOT_BE_CAPPED()                                                       \
  do {                                                                                             \
    if (testsupport::kAddressSanitizer)                                                            \
      GTEST_SKIP() << "under AddressSanitizer a memory cap measures the sanitizer's own "          \
                      "mappings, not the code under test";                                         \
  } while (false)

// The user the tests become when they need ordinary permission checks.
inline constexpr uid_t kNobody = 65534;

// The uid a child of RunInChild(..., true) runs as.
inline uid_t UnprivilegedUid() {
  return ::geteuid() == 0 ? kNobody : ::geteuid();
}

// Runs fn in a forked child and returns what it returned. With
// dropRoot, a root child first becomes the user "nobody" (uid 65534), so that
// permission bits count; the text "cannot drop root" comes back when that
// is impossible here.
inline std::string RunInChild(const std::function<std::string()> &fn, bool dropRoot = false) {
  int pipefd[2];
  if (::pipe(pipefd) != 0)
    throw std::runtime_error("pipe failed");
  // Waiting needs the default SIGCHLD, whatever the code under test set.
  struct sigaction dfl = {};
  struct sigaction old = {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &dfl, &old);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    std::string result;
    if (dropRoot && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      result = "cannot drop root";
    } else {
      try {
        result = fn();
      } catch (const std::exception &e) {
        result = std::string("exception: ") + e.what();
      }
    }
    const char *p = result.data();
    size_t left = result.size();
    while (left > 0) {
      const ssize_t n = ::write(pipefd[1], p, left);
      if (n <= 0)
        break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipefd[1]);
  std::string result;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0)
    result.append(buf, static_cast<size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::sigaction(SIGCHLD, &old, nullptr);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child died";
  return result;
}

// Hands a folder to the user RunInChild(..., true) runs as.
inline void GiveToUnprivileged(const std::string &path) {
  if (::geteuid() == 0 && ::chown(path.c_str(), kNobody, kNobody) != 0)
    throw std::runtime_error("chown failed: " + path);
}

// Sets the locale variables for one test and puts them back after it. Every
// variable that picks the locale starts unset; a null value leaves it unset.
using LocaleVars = std::vector<std::pair<const char *, const char *>>;
class LocaleEnv {
public:
  explicit LocaleEnv(const LocaleVars &vars) {
    for (const char *name : kNames) {
      const char *old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    for (const auto &[name, value] : vars)
      if (value != nullptr)
        ::setenv(name, value, 1);
  }
  ~LocaleEnv() {
    for (const auto &[name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }
  LocaleEnv(const LocaleEnv &) = delete;
  LocaleEnv &operator=(const LocaleEnv &) = delete;

private:
  static constexpr const char *kNames[] = {"LANG", "LC_ALL", "LC_CTYPE", "LOCPATH"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Builds the Japanese EUC-JP locale "ja_JP.eucJP" into `dir`, for use with
// LOCPATH=dir. False where the machine lacks localedef or its sources.
inline bool MakeEucJpLocale(const std::string &dir) {
  const std::string command =
      "localedef -i ja_JP -f EUC-JP '" + dir + "/ja_JP.eucJP' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

} // namespace testsupport
