#include "platform/sys/files.h"

#include "platform/sys/error.h"
#include "platform/sys/log.h"
#include "platform/sys/posix/fileutil.h"
#include "platform/sys/posix/rewrite.h"
#include "platform/sys/posix/trust.h"

#include <algorithm>
#include <cerrno>
#include <climits>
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

Error TooLarge(const SystemPath &path) {
  return Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " は大きすぎて開けません (" +
               std::to_string(kMaxListFileBytes >> 20) + " MB まで)");
}

// Opens a file for reading, but only a regular one. The open itself never
// waits: a FIFO without a writer would hold it for ever.
int OpenRegular(const SystemPath &path) {
  // A rewrite in place that was cut short is finished first; where it
  // cannot be now, its complete copy is read instead.
  if (const int copy = detail::FinishRewrite(path); copy >= 0)
    return copy;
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

void RequireTrusted(const SystemPath &path, DefinitionUse use) {
  const std::optional<std::string> why = DefinitionFileDistrust(path);
  if (!why)
    return;
  WriteStartLog(LocalNow(), SystemPathToUtf8(path) + ": 使いません: " + *why, true);
  switch (use) {
  case DefinitionUse::Load:
    throw Error(IoErrorText(EACCES));
  case DefinitionUse::EditorRead:
    throw CannotOpen(path);
  case DefinitionUse::EditorSave:
    break;
  }
  throw Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " を作成できません");
}

bool FileExists(const SystemPath &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const SystemPath &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateEmptyFile(const SystemPath &path) {
  // Only where nothing has the name: a symbolic link that leads nowhere is
  // not followed to make its target, which may be anywhere, and nothing
  // that took the name meanwhile (a FIFO waiting for a reader) is opened.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666);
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

TextFileReader::TextFileReader(const SystemPath &path) : path_(path), buf_(64 * 1024) {
  // Read-only and shared: others may read the file while the loader does.
  Fd fd(OpenRegular(path));
  // A sparse file costs nothing on disk, yet reading it through would hold
  // up the clock for as long as its size says.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    throw Error(IoErrorText(errno));
  if (static_cast<unsigned long long>(st.st_size) > kMaxListFileBytes)
    throw TooLarge(path);
  fd_ = fd.release();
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
  // A kernel file tells no size and may never end; one that grows while it
  // is read is held to the same bound.
  readSoFar_ += static_cast<size_t>(n);
  if (readSoFar_ > kMaxListFileBytes)
    throw TooLarge(path_);
  data_ = buf_.data();
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  return n > 0;
}

// ---- the editor's list ----

std::vector<Bytes> LoadLines(const SystemPath &path) {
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
    throw TooLarge(path);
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
      throw TooLarge(path);
    data.append(buf, static_cast<size_t>(n));
  }
  return SplitLines(data);
}

} // namespace platform
