#pragma once
// File operations of the run-time library, with the platform's error texts.
#include "platform/sys/text.h"

#include <cstdio>
#include <vector>

namespace platform {

// True for an existing file that is not a directory.
bool FileExists(const Bytes &path);
// Creates (or empties) the file; returns false on failure and says nothing.
bool CreateEmptyFile(const Bytes &path);
// The process's current directory, without a trailing "/" except for "/".
Bytes CurrentDir();

// The schedule loader's text-file reader: CR or CR LF ends a line, a lone LF
// and NUL are ordinary bytes, 1A (Ctrl-Z) ends the file.
// Open and read failures raise the I/O errors ("ﾌｧｲﾙが見つかりません",
// "不正なﾌｧｲﾙ名です", "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます", "ﾌｧｲﾙへのｱｸｾｽが拒否されました",
// "I/O ｴﾗｰ (%d)") chosen by the cause.
class TextFileReader {
public:
  explicit TextFileReader(const Bytes &path); // opens read-only; may raise
  ~TextFileReader();                          // closes on every path
  TextFileReader(const TextFileReader &) = delete;
  TextFileReader &operator=(const TextFileReader &) = delete;

  bool Eof();       // no byte left, or the next byte is 1A
  Bytes ReadLine(); // may raise on a read error

private:
  int Peek(); // next byte or -1 at the end
  int fd_ = -1;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
  bool atEnd_ = false;
  Bytes path_;
};

// The editor list's loader: CR LF, lone CR and lone LF each end a line, NUL
// ends the data. Raises "ﾌｧｲﾙ %s は開けません" when the file cannot be read.
std::vector<Bytes> LoadLines(const Bytes &path);

// Writes every line followed by CR LF, replacing the file as a whole: a new
// file in the same folder, flushed and renamed over the old one, keeping its
// permission bits; a symbolic link stays a link (its target is replaced).
// Raises "ﾌｧｲﾙ %s を作成できません" (the old file untouched) or
// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ" (the old file untouched, no temporary file left).
void SaveLines(const Bytes &path, const std::vector<Bytes> &lines);

} // namespace platform
