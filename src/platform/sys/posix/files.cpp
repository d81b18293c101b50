#include "platform/sys/files.h"

#include "platform/sys/error.h"
#include "platform/sys/posix/fileutil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using detail::Fd;
using detail::ReadSome;

namespace {

// The texts the loader shows, chosen by what the system says went wrong.
std::string IoErrorText(int err) {
  switch (err) {
  case ENOENT:
    return "ﾌｧｲﾙが見つかりません";
  case ENOTDIR:
  case ENAMETOOLONG:
    return "不正なﾌｧｲﾙ名です";
  case EMFILE:
  case ENFILE:
    return "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます";
  case EACCES:
  case EPERM:
    return "ﾌｧｲﾙへのｱｸｾｽが拒否されました";
  default:
    return "I/O ｴﾗｰ (" + std::to_string(err) + ")";
  }
}

Error CannotOpen(const SystemPath &path) {
  return Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " は開けません");
}

// Opens a file for reading, but only a regular one. The open itself never
// waits: a FIFO without a writer would hold it for ever.
int OpenRegular(const SystemPath &path) {
  // Looked at before the open too, since some kinds (a socket) cannot be
  // opened at all and would otherwise report some unrelated cause.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw CannotOpen(path);
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0)
    throw Error(IoErrorText(errno));
  // What was opened may not be what was looked at a moment ago.
  if (::fstat(fd.get(), &st) != 0)
    throw Error(IoErrorText(errno));
  if (!S_ISREG(st.st_mode))
    throw CannotOpen(path);
  return fd.release();
}

} // namespace

bool FileExists(const SystemPath &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CreateEmptyFile(const SystemPath &path) {
  // Never waits on a FIFO that took the name meanwhile.
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

SystemPath CurrentDir() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(buf.find('\0'));
      return buf;
    }
    if (errno != ERANGE)
      return {};
    buf.assign(buf.size() * 2, '\0');
  }
}

// ---- the loader's reader ----

TextFileReader::TextFileReader(const SystemPath &path) : buf_(64 * 1024) {
  // Read-only and shared: others may read the file while the loader does.
  fd_ = OpenRegular(path);
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool TextFileReader::Fill() {
  if (fd_ < 0)
    return false; // bytes in memory are all there from the start
  const ssize_t n = ReadSome(fd_, buf_.data(), buf_.size());
  if (n < 0)
    throw Error(IoErrorText(errno));
  data_ = buf_.data();
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  return n > 0;
}

// ---- the editor's list ----

std::vector<Bytes> LoadLines(const SystemPath &path) {
  const auto tooLarge = [&] {
    return Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " は大きすぎて開けません (64 MB まで)");
  };
  Fd fd;
  try {
    fd.reset(OpenRegular(path));
  } catch (const Error &) {
    throw CannotOpen(path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    throw CannotOpen(path);
  if (static_cast<unsigned long long>(st.st_size) > kMaxListFileBytes)
    throw tooLarge();
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ReadSome(fd.get(), buf, sizeof buf);
    if (n < 0)
      throw CannotOpen(path);
    if (n == 0)
      break;
    // A file that grows while it is read is held to the same bound.
    if (data.size() + static_cast<size_t>(n) > kMaxListFileBytes)
      throw tooLarge();
    data.append(buf, static_cast<size_t>(n));
  }
  return SplitLines(data);
}

} // namespace platform
