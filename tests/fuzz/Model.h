#pragma once
// Plain, slow restatements of the definition file's rules, written apart from
// the program's own code so that the fuzz targets can check its results
// against them: where the two disagree, one of them is wrong.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Ends the run with a message; libFuzzer keeps the input that did it.
[[noreturn]] inline void Mismatch(const char *what) {
  std::fprintf(stderr, "model mismatch: %s\n", what);
  std::abort();
}
inline void Expect(bool ok, const char *what) {
  if (!ok)
    Mismatch(what);
}

inline bool IsDigit(char c) {
  return std::string_view("0123456789").find(c) != std::string_view::npos;
}
inline bool IsHexDigit(char c) {
  return std::string_view("0123456789abcdefABCDEF").find(c) != std::string_view::npos;
}

// A whole 32-bit number: blanks (space, tab), then "+", "-" or "$" (hex),
// then one or more digits and nothing else; decimal within the 32-bit range,
// hex up to 8 significant digits taken as the bits of the number.
inline std::optional<int32_t> StrToInt(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  const bool hex = !s.empty() && s.front() == '$';
  const bool minus = !s.empty() && s.front() == '-';
  if (hex || minus || (!s.empty() && s.front() == '+'))
    s.remove_prefix(1);
  if (s.empty())
    return std::nullopt;
  for (char c : s)
    if (!(hex ? IsHexDigit(c) : IsDigit(c)))
      return std::nullopt;
  while (s.size() > 1 && s.front() == '0')
    s.remove_prefix(1);
  if (s.size() > (hex ? 8u : 10u))
    return std::nullopt;
  const std::string digits(s);
  if (hex)
    return static_cast<int32_t>(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
  const long long value = minus ? -std::stoll(digits) : std::stoll(digits);
  if (value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

// Bytes first..last (counted from 1) of a line, as much of them as exists.
inline std::string Range(std::string_view line, size_t first, size_t last) {
  if (first > line.size())
    return {};
  return std::string(line.substr(first - 1, last - first + 1));
}

// The loader's lines: a line ends at CR (an LF right after it goes with it),
// at a lone LF, or in front of 1A; 1A or the end of the data ends the file.
inline std::vector<std::string> LoaderLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < data.size() && data[p] != '\x1A') {
    const size_t end = std::min(data.find_first_of("\r\n", p), data.find('\x1A', p));
    lines.emplace_back(data.substr(p, std::min(end, data.size()) - p));
    p = std::min(end, data.size());
    if (p < data.size() && data[p] == '\n')
      ++p;
    else if (p < data.size() && data[p] == '\r' && ++p < data.size() && data[p] == '\n')
      ++p;
  }
  return lines;
}

// The editor's lines: CR LF, a lone CR or a lone LF ends a line; every
// other byte, NUL too, belongs to its line.
inline std::vector<std::string> EditorLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t p = 0; p < data.size(); ++p) {
    if (data[p] == '\r' || data[p] == '\n') {
      if (data[p] == '\r' && p + 1 < data.size() && data[p + 1] == '\n')
        ++p;
      lines.push_back(line);
      line.clear();
    } else {
      line += data[p];
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

// 0 every day, 1 Sunday .. 7 Saturday; -1 for any other four bytes.
inline int WeekCode(std::string_view word) {
  // 毎日 日曜 月曜 火曜 水曜 木曜 金曜 土曜 in CP932.
  static const char *const words[] = {"\x96\x88\x93\xFA", "\x93\xFA\x97\x6A", "\x8C\x8E\x97\x6A",
                                      "\x89\xCE\x97\x6A", "\x90\x85\x97\x6A", "\x96\xD8\x97\x6A",
                                      "\x8B\xE0\x97\x6A", "\x93\x79\x97\x6A"};
  for (int code = 0; code < 8; ++code)
    if (word == words[code])
      return code;
  return -1;
}

// 1 Sunday .. 7 Saturday, from the standard library's calendar.
inline int Weekday(int year, int month, int day) {
  using namespace std::chrono;
  const weekday w{sys_days{std::chrono::year{year} / month / day}};
  return static_cast<int>(w.c_encoding()) + 1;
}

} // namespace model
