#include "platform/sys/files.h"

#include <algorithm>
#include <cstring>

// The parts of the file operations that read and write bytes in memory; the
// system's own calls are in each system's folder.

namespace platform {

// ---- the loader's reader ----

TextFileReader TextFileReader::OverBytes(std::string_view data) {
  return TextFileReader(InMemory{}, data);
}

TextFileReader::TextFileReader(InMemory, std::string_view data)
    : data_(data.data()), len_(data.size()) {}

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
