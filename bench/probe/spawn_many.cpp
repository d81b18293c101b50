// The floor under "a full minute": starts PROGRAM COUNT times with
// posix_spawn from THREADS threads, as plainly as a launcher can, and prints
// the real time at which it began. With `stamp` as PROGRAM, the last line of
// its stamps minus that time is what starting COUNT programs costs on this
// machine without any scheduler around it.
//
//   spawn_many PROGRAM COUNT THREADS
#include <spawn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

extern char **environ;

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM COUNT THREADS\n", argv[0]);
    return 2;
  }
  char *program = argv[1];
  const int count = std::atoi(argv[2]);
  const int threads = std::atoi(argv[3]);
  std::signal(SIGCHLD, SIG_IGN); // the system reaps them
  timespec began{};
  clock_gettime(CLOCK_REALTIME, &began);
  std::printf("%lld.%09ld\n", static_cast<long long>(began.tv_sec), began.tv_nsec);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([=] {
      for (int i = t; i < count; i += threads) {
        pid_t pid;
        char *args[] = {program, nullptr};
        posix_spawn(&pid, program, nullptr, nullptr, args, environ);
      }
    });
  for (std::thread &w : workers)
    w.join();
}
