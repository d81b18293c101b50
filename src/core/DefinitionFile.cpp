#include "core/DefinitionFile.h"

#include "platform/sys/text.h"

namespace core {

using platform::ByteRange;
using platform::ByteTail;

Bytes MakeDefFile(const Bytes &currentDir) {
  // Joined as they stand: the folder text is never inspected or mended.
  return currentDir + "/SetKolvo.def";
}

const std::array<Bytes, 8> &WeekWords() {
  // The file holds these exact CP932 bytes, so they are spelled out here
  // rather than converted at run time.
  static const std::array<Bytes, 8> words = {
      "\x96\x88\x93\xFA", // 毎日
      "\x93\xFA\x97\x6A", // 日曜
      "\x8C\x8E\x97\x6A", // 月曜
      "\x89\xCE\x97\x6A", // 火曜
      "\x90\x85\x97\x6A", // 水曜
      "\x96\xD8\x97\x6A", // 木曜
      "\x8B\xE0\x97\x6A", // 金曜
      "\x93\x79\x97\x6A", // 土曜
  };
  return words;
}

std::optional<int32_t> WeekCode(const Bytes &word) {
  const auto &words = WeekWords();
  for (size_t code = 0; code < words.size(); ++code)
    if (word == words[code])
      return static_cast<int32_t>(code);
  return std::nullopt;
}

LineFields SplitLine(const Bytes &line) {
  LineFields f;
  f.From = ByteRange(line, 1, 8);
  f.To = ByteRange(line, 11, 18);
  f.Time = ByteRange(line, 21, 25);
  f.Hour = ByteRange(line, 21, 22);
  f.Minute = ByteRange(line, 24, 25);
  f.Week = ByteRange(line, 28, 31);
  f.Fname = ByteTail(line, 40);
  return f;
}

Bytes ComposeLine(const Bytes &from, const Bytes &to, const Bytes &hh, const Bytes &mm,
                  const Bytes &week, const Bytes &fname) {
  return from + "  " + to + "  " + hh + ":" + mm + "  " + week + "        " + fname;
}

} // namespace core
