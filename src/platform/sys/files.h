#pragma once
// File operations of the run-time library, with the platform's error texts.
#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace detail {
class ReadOnlyFile;
}

// True for an existing file that is not a directory.
bool FileExists(const SystemPath &path);
// True for an existing directory.
bool FolderExists(const SystemPath &path);
// Creates the file empty where nothing has its name, not even a symbolic
// link that leads nowhere; returns false on failure and says nothing.
bool CreateEmptyFile(const SystemPath &path);
// The process's current directory, without a trailing "/" except for "/".
SystemPath CurrentDir();

// The most of a definition file that any reader takes: the editor holds the
// whole file in memory, and the clock and the check stop where it would.
inline constexpr size_t kMaxListFileBytes = 64u << 20;

// The schedule loader's text-file reader: CR LF, a lone CR and a lone LF
// each end a line, as in the editor's list; NUL is an ordinary byte, 1A
// (Ctrl-Z) ends the file. It reads a file, or bytes in memory by the same
// code. Only a regular file is read: anything else (a FIFO, a device, a
// socket, a folder) raises "ﾌｧｲﾙ %s は開けません" without ever waiting on it.
// A file of more than kMaxListFileBytes raises "ﾌｧｲﾙ %s は大きすぎて開けません
// (64 MB まで)": at the open when its size says so, else (a kernel file that
// tells no size, a file that grows) as soon as reading passes the limit.
// Other open and read failures raise the I/O errors ("ﾌｧｲﾙが見つかりません",
// "不正なﾌｧｲﾙ名です", "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます",
// "ﾌｧｲﾙへのｱｸｾｽが拒否されました", "I/O ｴﾗｰ (%d)") chosen by the cause.
// Like LoadLines, it first finishes a save's rewrite in place that was cut
// short (rewrite.h).
class TextFileReader {
public:
  explicit TextFileReader(const SystemPath &path); // opens read-only; may raise
  // Reads `data` instead of a file; the bytes must outlive the reader.
  static TextFileReader OverBytes(std::string_view data);
  ~TextFileReader(); // closes on every path
  TextFileReader(const TextFileReader &) = delete;
  TextFileReader &operator=(const TextFileReader &) = delete;

  bool Eof(); // no byte left, or the next byte is 1A
  // The next line. With `keep`, only its first `keep` bytes are stored and
  // the rest is read past, so a line of any length costs no more memory.
  // May raise on a read error.
  Bytes ReadLine(size_t keep = SIZE_MAX);

private:
  struct InMemory {};
  TextFileReader(InMemory, std::string_view data);
  bool Fill();      // the next buffer of the file; false at the end
  int Peek();       // next byte or -1 at the end
  SystemPath path_; // named by the error of a file too large
  std::unique_ptr<detail::ReadOnlyFile> file_;
  size_t readSoFar_ = 0;
  std::vector<char> buf_;
  const char *data_ = nullptr;
  size_t pos_ = 0, len_ = 0;
};

// The use of the definition file that a refusal of it answers: each refuses
// with its own error.
enum class DefinitionUse { Load, EditorRead, EditorSave };

// Holds the definition file to the rules of trust.h before it is used:
// where it may not be used, one start-log line tells why, and the use's
// error for a file it cannot open is raised: "ﾌｧｲﾙへのｱｸｾｽが拒否されました"
// for the loader, "ﾌｧｲﾙ %s は開けません" for the editor's read and
// "ﾌｧｲﾙ %s を作成できません" for its save.
void RequireTrusted(const SystemPath &path, DefinitionUse use);
// Why the definition file at `path` may not be used by the rules of this
// system (trust.h on Linux, the file's access list on Windows); nullopt
// when it may. A missing file passes: the loader makes it.
std::optional<std::string> DefinitionFileDistrust(const SystemPath &path);

// The editor list's lines in `data`: CR LF, lone CR and lone LF each end a
// line; every other byte, NUL too, is an ordinary byte of its line.
std::vector<Bytes> SplitLines(std::string_view data);

// SplitLines of the whole file. Raises "ﾌｧｲﾙ %s は開けません" when the file
// cannot be read or is no regular file, and "ﾌｧｲﾙ %s は大きすぎて開けません
// (64 MB まで)" for a file of more than kMaxListFileBytes.
std::vector<Bytes> LoadLines(const SystemPath &path);

// The bytes a save writes: every line followed by CR LF.
Bytes JoinLines(const std::vector<Bytes> &lines);

// Writes JoinLines(lines) as the file, replacing it as a whole (save.cpp
// tells how): never half written, nothing left beside it, its permission
// bits, owner, group and hard links kept; a symbolic link stays a link (its
// target is replaced). Only a regular file is replaced.
// Raises "ﾌｧｲﾙ %s を作成できません" (the old file untouched) or
// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ": the old file untouched and no temporary file
// left, except where a rewrite in place failed part way; then its journal
// stays beside the file, and the readers above read the new content.
void SaveLines(const SystemPath &path, const std::vector<Bytes> &lines);

} // namespace platform
