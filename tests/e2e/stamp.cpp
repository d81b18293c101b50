// A started program that notes the real time it began at: it appends the
// wall clock (seconds.nanoseconds) as one line to the file named by its
// argument, or to "stamps" in its current directory when started, as the
// scheduler starts programs, without one. The time is asked of the kernel
// itself, so a faked clock preloaded into the environment does not touch it.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char **argv) {
  timespec now{};
  ::syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec),
                              now.tv_nsec);
  const int fd = ::open(argc > 1 ? argv[1] : "stamps", O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0 || ::write(fd, line, static_cast<size_t>(n)) != n)
    return 1;
  return ::close(fd) == 0 ? 0 : 1;
}
