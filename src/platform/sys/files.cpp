#include "platform/sys/files.h"

#include "platform/sys/error.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = fd;
  }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

private:
  int fd_;
};

// read() that restarts after a signal; -1 with errno on failure.
ssize_t ReadSome(int fd, char *buf, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buf, size);
    if (n >= 0 || errno != EINTR)
      return n;
  }
}

bool WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

Bytes DirName(const Bytes &path) {
  const auto slash = path.rfind('/');
  if (slash == Bytes::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

Bytes BaseName(const Bytes &path) {
  const auto slash = path.rfind('/');
  return slash == Bytes::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links, also dangling ones, to the name of the file that a
// save really has to replace; the links themselves stay as they are.
Bytes LinkTarget(const Bytes &path) {
  Bytes target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      break;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0)
      break;
    link.resize(static_cast<size_t>(n));
    target = (!link.empty() && link[0] == '/') ? link : DirName(target) + "/" + link;
  }
  return target;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

bool FileExists(const Bytes &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CreateEmptyFile(const Bytes &path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

Bytes CurrentDir() {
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

TextFileReader::TextFileReader(const Bytes &path) : buf_(64 * 1024), path_(path) {
  // Read-only and shared: others may read the file while the loader does.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    throw Error(IoErrorText(errno));
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0)
    ::close(fd_);
}

int TextFileReader::Peek() {
  if (pos_ < len_)
    return static_cast<unsigned char>(buf_[pos_]);
  if (atEnd_)
    return -1;
  const ssize_t n = ReadSome(fd_, buf_.data(), buf_.size());
  if (n < 0)
    throw Error(IoErrorText(errno));
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  if (n == 0) {
    atEnd_ = true;
    return -1;
  }
  return static_cast<unsigned char>(buf_[0]);
}

bool TextFileReader::Eof() {
  const int c = Peek();
  return c < 0 || c == 0x1A;
}

Bytes TextFileReader::ReadLine() {
  Bytes line;
  for (;;) {
    const int c = Peek();
    if (c < 0 || c == 0x1A)
      return line; // Ctrl-Z stays where it is: the next Eof() sees it
    ++pos_;
    if (c == '\r') {
      if (Peek() == '\n')
        ++pos_;
      return line;
    }
    line += static_cast<char>(c);
  }
}

// ---- the editor's list ----

std::vector<Bytes> LoadLines(const Bytes &path) {
  const auto cannotOpen = [&] { return Error("ﾌｧｲﾙ " + Cp932ToUtf8(path) + " は開けません"); };
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    throw cannotOpen();
  std::string data;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ReadSome(fd.get(), buf, sizeof buf);
    if (n < 0)
      throw cannotOpen();
    if (n == 0)
      break;
    data.append(buf, static_cast<size_t>(n));
  }

  std::vector<Bytes> lines;
  size_t p = 0;
  const size_t n = data.size();
  while (p < n && data[p] != '\0') {
    const size_t start = p;
    while (p < n && data[p] != '\r' && data[p] != '\n' && data[p] != '\0')
      ++p;
    lines.emplace_back(data, start, p - start);
    if (p < n && data[p] == '\r')
      ++p;
    if (p < n && data[p] == '\n')
      ++p;
  }
  return lines;
}

void SaveLines(const Bytes &path, const std::vector<Bytes> &lines) {
  const auto cannotCreate = [&] {
    return Error("ﾌｧｲﾙ " + Cp932ToUtf8(path) + " を作成できません");
  };
  const auto writeError = [] { return Error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"); };

  const Bytes target = LinkTarget(path);
  mode_t mode = NewFileMode();
  bool existed = false;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    // A file the user may not write is not replaced behind its back, even
    // though the folder would let us rename over it.
    if (S_ISDIR(old.st_mode) || ::access(target.c_str(), W_OK) != 0)
      throw cannotCreate();
    existed = true;
    mode = old.st_mode & 07777;
  }

  Bytes temp = DirName(target) + "/." + BaseName(target) + ".XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0)
    throw cannotCreate();

  const auto fail = [&] {
    fd.reset();
    ::unlink(temp.c_str());
    return writeError();
  };

  std::string chunk;
  chunk.reserve(64 * 1024);
  for (const Bytes &line : lines) {
    chunk += line;
    chunk += "\r\n";
    if (chunk.size() >= 64 * 1024) {
      if (!WriteAll(fd.get(), chunk.data(), chunk.size()))
        throw fail();
      chunk.clear();
    }
  }
  if (!WriteAll(fd.get(), chunk.data(), chunk.size()))
    throw fail();

  if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Best effort: only root may hand the file back to another owner. The
    // permission bits below matter more and are not optional.
    [[maybe_unused]] const int kept = ::fchown(fd.get(), old.st_uid, old.st_gid);
  }
  if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0)
    throw fail();
  if (::close(fd.release()) != 0) {
    ::unlink(temp.c_str());
    throw writeError();
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw writeError();
  }
  // Make the rename itself durable; the data is already on disk.
  Fd dir(::open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0)
    ::fsync(dir.get());
}

} // namespace platform
