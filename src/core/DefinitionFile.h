#pragma once
// The definition file "SetKolvo.def": its name, weekday words and line layout.
#include "core/TimeData.h"

#include <array>
#include <optional>

namespace core {

// The current directory joined directly with "/SetKolvo.def".
Bytes MakeDefFile(const Bytes &currentDir);

// The eight weekday words (CP932), indexed by weekday code 0..7:
// 毎日 日曜 月曜 火曜 水曜 木曜 金曜 土曜.
const std::array<Bytes, 8> &WeekWords();
// The code of a four-byte word on exact equality, or nullopt.
std::optional<int32_t> WeekCode(const Bytes &word);

// The fields of one line as both readers take them (clipped, never failing).
struct LineFields {
  Bytes From;   // 1-8
  Bytes To;     // 11-18
  Bytes Time;   // 21-25
  Bytes Hour;   // 21-22
  Bytes Minute; // 24-25
  Bytes Week;   // 28-31
  Bytes Fname;  // 40..end
};
LineFields SplitLine(const Bytes &line);

// Joins the eleven pieces of a line: from "  " to "  " hh ":" mm "  " week
// "        " fname. Nothing is checked or trimmed.
Bytes ComposeLine(const Bytes &from, const Bytes &to, const Bytes &hh, const Bytes &mm,
                  const Bytes &week, const Bytes &fname);

} // namespace core
