#include "platform/sys/files.h"

#include "platform/sys/file_errors.h"
#include "platform/sys/log.h"
#include "platform/sys/read_only_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

// What the file operations are on every system: their errors, the rule of
// trust, the readers (over each system's open file, read_only_file.h) and the
// lines in memory; the system's own calls are in each system's folder.

namespace platform {

// ---- the errors ----

Error detail::FileFaultError(FileFault fault, long long code) {
  switch (fault) {
  case FileFault::NotFound:
    return Error("ﾌｧｲﾙが見つかりません");
  case FileFault::BadName:
    return Error("不正なﾌｧｲﾙ名です");
  case FileFault::TooManyOpen:
    return Error("ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます");
  case FileFault::AccessDenied:
    return Error("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  case FileFault::Other:
    break;
  }
  std::string text = "I/O ｴﾗｰ (";
  text += std::to_string(code);
  text += ")";
  return Error(text);
}

namespace {

Error AboutFile(const SystemPath &path, const std::string &what) {
  std::string text = "ﾌｧｲﾙ ";
  text += SystemPathToUtf8(path);
  text += what;
  return Error(text);
}

} // namespace

Error detail::CannotOpen(const SystemPath &path) {
  return AboutFile(path, " は開けません");
}

Error detail::TooLarge(const SystemPath &path) {
  std::string what = " は大きすぎて開けません (";
  what += std::to_string(kMaxListFileBytes >> 20);
  what += " MB まで)";
  return AboutFile(path, what);
}

Error detail::CannotCreate(const SystemPath &path) {
  return AboutFile(path, " を作成できません");
}

Error detail::WriteError() {
  return Error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
}

// ---- the rules of trust ----

void RequireTrusted(const SystemPath &path, DefinitionUse use) {
  const std::optional<std::string> why = DefinitionFileDistrust(path);
  if (!why)
    return;
  WriteStartLog(LocalNow(), SystemPathToUtf8(path) + ": 使いません: " + *why, true);
  switch (use) {
  case DefinitionUse::Load:
    throw detail::FileFaultError(detail::FileFault::AccessDenied, 0);
  case DefinitionUse::EditorRead:
    throw detail::CannotOpen(path);
  case DefinitionUse::EditorSave:
    break;
  }
  throw detail::CannotCreate(path);
}

// ---- the loader's reader ----

TextFileReader::TextFileReader(const SystemPath &path)
    : path_(path), file_(std::make_unique<detail::ReadOnlyFile>(path)), buf_(64 * 1024) {
  // A sparse file costs nothing on disk, yet reading it through would hold
  // up the clock for as long as its size says.
  if (file_->Size() > kMaxListFileBytes)
    throw detail::TooLarge(path);
}

TextFileReader::~TextFileReader() = default;

TextFileReader TextFileReader::OverBytes(std::string_view data) {
  return TextFileReader(InMemory{}, data);
}

TextFileReader::TextFileReader(InMemory, std::string_view data)
    : data_(data.data()), len_(data.size()) {}

bool TextFileReader::Fill() {
  if (!file_)
    return false; // bytes in memory are all there from the start
  const size_t n = file_->Read(buf_.data(), buf_.size());
  // A kernel file tells no size and may never end; one that grows while it
  // is read is held to the same bound.
  readSoFar_ += n;
  if (readSoFar_ > kMaxListFileBytes)
    throw detail::TooLarge(path_);
  data_ = buf_.data();
  pos_ = 0;
  len_ = n;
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

std::vector<Bytes> LoadLines(const SystemPath &path) {
  // Whatever keeps the file from being read is "cannot open" to the editor.
  std::optional<detail::ReadOnlyFile> file;
  unsigned long long size = 0;
  try {
    file.emplace(path);
    size = file->Size();
  } catch (const Error &) {
    throw detail::CannotOpen(path);
  }
  if (size > kMaxListFileBytes)
    throw detail::TooLarge(path);
  std::string data;
  data.reserve(static_cast<size_t>(size));
  std::vector<char> buf(64 * 1024);
  for (;;) {
    size_t n = 0;
    try {
      n = file->Read(buf.data(), buf.size());
    } catch (const Error &) {
      throw detail::CannotOpen(path);
    }
    if (n == 0)
      break;
    // A file that grows while it is read is held to the same bound.
    if (data.size() + n > kMaxListFileBytes)
      throw detail::TooLarge(path);
    data.append(buf.data(), n);
  }
  return SplitLines(data);
}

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

Bytes JoinLines(const std::vector<Bytes> &lines) {
  size_t size = 0;
  for (const Bytes &line : lines)
    size += line.size() + 2;
  Bytes data;
  data.reserve(size);
  for (const Bytes &line : lines) {
    data += line;
    data += "\r\n";
  }
  return data;
}

} // namespace platform
