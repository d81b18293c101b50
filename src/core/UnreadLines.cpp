#include "core/UnreadLines.h"

#include "core/ScheduleTable.h"

namespace core {

namespace {

// The box names every unread line by number, but shows the text of only
// this many: enough to find them, and the box stays on the screen.
constexpr size_t kShownLines = 10;

} // namespace

std::string UnreadLinesNotice(const std::vector<platform::Bytes> &fileLines) {
  // Built with append: GCC 12 at -O3 misreads "text" + std::to_string(n).
  const size_t slots = ScheduleTable::kSlots;
  if (fileLines.size() <= slots)
    return {};
  const size_t unread = fileLines.size() - slots;
  const std::string first = std::to_string(slots + 1);
  const std::string numbers =
      unread == 1 ? first + " 行目" : first + "～" + std::to_string(fileLines.size()) + " 行目";
  std::string notice = "保存しました。ただし時計が読むのは最初の " + std::to_string(slots) +
                       " 行だけです。次の " + std::to_string(unread) + " 行 (" + numbers +
                       ") は読まれず、起動しません:";
  for (size_t i = slots; i < fileLines.size() && i < slots + kShownLines; ++i)
    notice.append("\n")
        .append(std::to_string(i + 1))
        .append(": ")
        .append(platform::Cp932ToUtf8(fileLines[i]));
  if (unread > kShownLines)
    notice.append("\nほか ").append(std::to_string(unread - kShownLines)).append(" 行");
  return notice;
}

} // namespace core
