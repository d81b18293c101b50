#include "platform/sys/process.h"

#include "platform/sys/filename.h"
#include "platform/sys/posix/trust.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace platform {

std::string SystemName(const Bytes &name) {
  return Cp932ToSystemPath(name);
}

namespace {

// Started programs are never waited for; with SIGCHLD ignored the system
// reaps them itself, so no zombie is left behind.
void ReapChildrenAutomatically() {
  static const bool done = [] {
    ::signal(SIGCHLD, SIG_IGN);
    return true;
  }();
  (void)done;
}

// The kernel's own form of a signal action: the C library's sigaction
// refuses its two internal signals, which must reach the program at their
// default as well.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};

void SetAllSignals(int how, const uint64_t *set, uint64_t *old) {
  ::syscall(SYS_rt_sigprocmask, how, set, old, sizeof(uint64_t));
}

// What the child needs, all made before it runs: it shares the scheduler's
// memory until its exec, so it allocates nothing and takes no lock.
struct ChildArgs {
  const char *file;
  char *const *argv;
  int maxFd;
  int error; // set by the child when its exec fails, read once it is gone
};

// Runs in the new process on a stack of its own while the scheduler's thread
// waits (CLONE_VFORK): only system calls, no C library state touched.
// Not instrumented by AddressSanitizer: its frame lies on a stack that the
// sanitizer does not know, and since it never returns, the poison it would
// mark around its locals in the shared shadow memory would stay there and be
// reported against whatever the scheduler's thread puts there next.
__attribute__((no_sanitize("address"))) int ExecChild(void *arg) {
  ChildArgs &args = *static_cast<ChildArgs *>(arg);
  // Every disposition back to its default, the C library's own included;
  // all signals are still blocked, so no handler of the scheduler ever runs
  // here on the shared memory.
  const KernelSigaction dfl{SIG_DFL, 0, nullptr, 0};
  for (int sig = 1; sig < 65; ++sig)
    ::syscall(SYS_rt_sigaction, sig, &dfl, nullptr, sizeof(uint64_t));
  const uint64_t none = 0;
  SetAllSignals(SIG_SETMASK, &none, nullptr);
  ::syscall(SYS_setsid);
  // No descriptor beyond 0-2 reaches the program; this process has its own
  // table of them (no CLONE_FILES).
  if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
    for (int fd = 3; fd < args.maxFd; ++fd)
      ::syscall(SYS_close, fd);
  ::syscall(SYS_execve, args.file, args.argv, environ);
  args.error = errno;
  ::_exit(127);
}

// A start's outcome as the kernel tells it, or why it was not tried.
struct Outcome {
  pid_t pid = -1;
  int error = 0;       // errno when pid is -1
  std::string refusal; // UTF-8, when the start was refused without a try
};

// Starts one program from the calling thread: the child borrows this
// thread's stack and, until its exec, this thread's C library state (errno),
// while this thread waits.
Outcome StartOne(const SystemPath &file, int maxFd) {
  if (file.empty())
    return {-1, ENOENT, {}};
  // The name itself: no PATH, no shell. execve only reads it.
  char *argv[] = {const_cast<char *>(file.c_str()), nullptr};
  ChildArgs args{file.c_str(), argv, maxFd, 0};

  // A vfork-style start: the child shares this memory instead of copying
  // the whole scheduler, and this thread goes on once the child's exec has
  // succeeded or failed, so the failure's errno is known without a pipe and
  // without waiting for the program. Not posix_spawn: the C library's spawn
  // leaves its internal signals ignored in the new program, and a started
  // program is to begin with every signal at its default. Every signal,
  // those internal ones included, stays blocked until the child has reset
  // them all.
  // The child's stack: a part of this frame, which nobody uses while this
  // thread waits for the child's exec.
  alignas(16) char stack[16 * 1024];
  const uint64_t all = ~uint64_t{0};
  uint64_t old = 0;
  SetAllSignals(SIG_SETMASK, &all, &old);
  const pid_t pid =
      ::clone(ExecChild, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &args);
  const int cloneError = errno;
  SetAllSignals(SIG_SETMASK, &old, nullptr);
  if (pid < 0)
    return {-1, cloneError, {}};
  // A child whose exec failed has ended and, with SIGCHLD ignored, is gone.
  if (args.error != 0)
    return {-1, args.error, {}};
  return {pid, 0, {}};
}

// Threads that start programs side by side, the calling one included. Each
// start holds its thread from the clone until the new program's exec has
// begun, mostly waiting for a processor; a few threads overlap those waits.
constexpr size_t kStartThreads = 8;

} // namespace

StartResult StartDetached(const Bytes &name) {
  return StartAllDetached({SystemName(name)}).front();
}

std::vector<StartResult> StartAllDetached(const std::vector<SystemPath> &files) {
  ReapChildrenAutomatically();
  const int maxFd = static_cast<int>(::sysconf(_SC_OPEN_MAX));
  std::vector<Outcome> outcomes(files.size());
  // A relative name is found in the current folder; where anyone may write
  // that folder, anyone may have put the program there. The folder is
  // looked at once, and only when a name needs it.
  const auto relative = [](const SystemPath &file) { return !file.empty() && file.front() != '/'; };
  const std::optional<std::string> folderDistrust =
      std::any_of(files.begin(), files.end(), relative) ? CurrentFolderDistrust() : std::nullopt;
  std::vector<bool> refused(files.size());
  for (size_t i = 0; folderDistrust && i < files.size(); ++i) {
    if (relative(files[i])) {
      outcomes[i] = {-1, EACCES, *folderDistrust};
      refused[i] = true;
    }
  }
  std::atomic<size_t> next{0};
  const auto startTheRest = [&] {
    for (size_t i; (i = next.fetch_add(1)) < files.size();)
      if (!refused[i])
        outcomes[i] = StartOne(files[i], maxFd);
  };
  std::vector<std::thread> helpers;
  for (size_t n = 1; n < std::min(files.size(), kStartThreads); ++n) {
    try {
      helpers.emplace_back(startTheRest);
    } catch (const std::system_error &) {
      break; // no more threads to be had: fewer of them do the same work
    }
  }
  startTheRest();
  for (std::thread &t : helpers)
    t.join();
  std::vector<StartResult> results(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    results[i].pid = outcomes[i].pid;
    if (outcomes[i].pid < 0)
      results[i].error =
          !outcomes[i].refusal.empty() ? outcomes[i].refusal : std::strerror(outcomes[i].error);
  }
  return results;
}

} // namespace platform
