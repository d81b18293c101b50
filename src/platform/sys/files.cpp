#include "platform/sys/files.h"

#include "platform/sys/error.h"
#include "platform/sys/fileutil.h"
#include "platform/sys/log.h"
#include "platform/sys/rewrite.h"
#include "platform/sys/trust.h"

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

TextFileReader TextFileReader::OverBytes(std::string_view data) {
  return TextFileReader(InMemory{}, data);
}

TextFileReader::TextFileReader(InMemory, std::string_view data)
    : data_(data.data()), len_(data.size()) {}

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

int TextFileReader::Peek() {
  if (pos_ == len_ && !Fill())
    return -1;
  return static_cast<unsigned char>(data_[pos_]);
}

bool TextFileReader::Eof() {
  const int c = Peek();
  return c < 0 || c == 0x1A;
}

Bytes TextFileReader::ReadLine(size_t keep) {
  Bytes line;
  while (Peek() >= 0) {
    const char *start = data_ + pos_;
    const char *end = data_ + len_;
    const char *stop =
        std::find_if(start, end, [](char c) { return c == '\r' || c == '\n' || c == 0x1A; });
    const size_t n = static_cast<size_t>(stop - start);
    if (line.size() < keep)
      line.append(start, std::min(n, keep - line.size()));
    pos_ += n;
    if (stop == end)
      continue;
    if (*stop == 0x1A)
      return line; // Ctrl-Z stays where it is: the next Eof() sees it
    const bool cr = *stop == '\r';
    ++pos_;
    if (cr && Peek() == '\n')
      ++pos_;
    return line;
  }
  return line;
}

// ---- the editor's list ----

std::vector<Bytes> SplitLines(std::string_view data) {
  std::vector<Bytes> lines;
  size_t p = 0;
  const size_t n = data.size();
  while (p < n) {
    const size_t start = p;
    while (p < n && data[p] != '\r' && data[p] != '\n')
      ++p;
    lines.emplace_back(data.substr(start, p - start));
    if (p < n && data[p] == '\r')
      ++p;
    if (p < n && data[p] == '\n')
      ++p;
  }
  return lines;
}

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
