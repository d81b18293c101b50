// The clock's side of the definition file: bytes read by the loader's reader
// into the schedule table, then one tick at a time taken from the input.
// Table and starts are checked against the model.
//
// Input: six bytes for the moment of the tick (year in the century, month,
// day, hour, minute, second), then the file's bytes.
#include "Model.h"
#include "core/Scheduler.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

platform::DateTime MomentFrom(const uint8_t *b) {
  platform::DateTime t;
  t.year = 2000 + b[0] % 100;
  t.month = 1 + b[1] % 12;
  const auto last = std::chrono::year_month_day_last{
      std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
      std::chrono::last};
  t.day = 1 + b[2] % static_cast<int>(static_cast<unsigned>(last.day()));
  t.hour = b[3] % 24;
  t.minute = b[4] % 60;
  t.second = b[5] % 60;
  return t;
}

std::string Two(int v) {
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// A start as the launcher is asked for it: the entry's slot and the name.
using Start = std::pair<int32_t, std::string>;

// The starts the model expects at `now`, in table order, and whether an
// entry's date could not be read.
std::vector<Start> ExpectedStarts(const std::vector<std::string> &lines,
                                  const platform::DateTime &now, bool &dateError) {
  const int today = (now.year % 100) * 10000 + now.month * 100 + now.day;
  const std::string minute = Two(now.hour) + ":" + Two(now.minute);
  const auto date = [](const std::string &field) {
    return model::StrToInt(model::Range(field, 1, 2) + model::Range(field, 4, 5) +
                           model::Range(field, 7, 8));
  };
  std::vector<Start> starts;
  dateError = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    const auto from = date(model::Range(line, 1, 8));
    if (!from) {
      dateError = true;
      continue;
    }
    if (*from > today)
      continue;
    const auto to = date(model::Range(line, 11, 18));
    if (!to) {
      dateError = true;
      continue;
    }
    if (*to < today)
      continue;
    const int week = model::WeekCode(model::Range(line, 28, 31));
    if (week != 0 && week != model::Weekday(now.year, now.month, now.day))
      continue;
    if (model::Range(line, 21, 25) != minute)
      continue;
    std::string name = model::Range(line, 40, line.size());
    name = name.substr(0, std::min<size_t>(name.find('\0'), 255));
    starts.emplace_back(static_cast<int32_t>(i + 1), name);
  }
  return starts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6)
    return 0;
  const platform::DateTime now = MomentFrom(data);
  const std::string_view file(reinterpret_cast<const char *>(data) + 6, size - 6);

  std::vector<Start> started;
  core::Scheduler scheduler(
      [&](const std::vector<core::Start> &starts) {
        for (const core::Start &s : starts)
          started.emplace_back(s.slot, s.name);
      },
      [](const std::string &) {});
  auto reader = platform::TextFileReader::OverBytes(file);
  scheduler.Table.LoadFrom(reader);

  std::vector<std::string> lines = model::LoaderLines(file);
  lines.resize(std::min<size_t>(lines.size(), core::ScheduleTable::kSlots));
  model::Expect(scheduler.Table.NextIndex == static_cast<int32_t>(lines.size()) + 1,
                "the number of entries");
  for (size_t i = 0; i < lines.size(); ++i) {
    const core::TimeData &slot = scheduler.Table.TimeList[i + 1];
    const std::string &line = lines[i];
    model::Expect(slot.From == model::Range(line, 1, 8), "From");
    model::Expect(slot.To == model::Range(line, 11, 18), "To");
    model::Expect(slot.Time == model::Range(line, 21, 25), "Time");
    model::Expect(slot.Week == model::WeekCode(model::Range(line, 28, 31)), "Week");
    // The launcher never uses more than 255 bytes of a name, and the table
    // keeps no more.
    model::Expect(slot.Fname == model::Range(line, 40, 39 + 255), "Fname");
  }

  bool dateError = false;
  const std::vector<Start> expected = ExpectedStarts(lines, now, dateError);
  bool raised = false;
  try {
    scheduler.Tick(now);
  } catch (const platform::Error &) {
    raised = true;
  }
  model::Expect(started == expected, "the programs started");
  model::Expect(raised == dateError, "the error of an unreadable date");

  // The same minute again starts nothing and says nothing.
  started.clear();
  scheduler.Tick(now);
  model::Expect(started.empty(), "a second start in the same minute");
  return 0;
}
