#include "core/StartLog.h"

#include "core/Scheduler.h"
#include "platform/sys/error.h"
#include "platform/sys/text.h"

#include <cstdio>

namespace core {

std::string StartLogMessage(int32_t slot, const std::string &systemName,
                            const platform::StartResult &result) {
  std::string message =
      std::to_string(slot) + " 行目 " + platform::PrintableName(systemName) + ": ";
  if (result)
    return message + "pid " + std::to_string(result.pid) + " で起動しました";
  return message + "起動できません: " + result.error;
}

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Plain ASCII as it is, every other byte as \xNN: the bytes of a date that
// cannot be read are often no text at all, or a character cut in two.
std::string Escaped(const Bytes &bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

bool Readable(const Bytes &date) {
  try {
    DateNumber(date);
    return true;
  } catch (const platform::Error &) {
    return false;
  }
}

} // namespace

std::string UnreadableDateMessage(int32_t slot, const TimeData &entry) {
  const bool from = !Readable(entry.From);
  const Bytes &date = from ? entry.From : entry.To;
  std::string message = std::to_string(slot) + " 行目 " + (from ? "開始日" : "終了日") + ": " +
                        "'" + Escaped(DateDigits(date)) + "' は整数ではありません";
  if (slot == 1 && from && date.starts_with(kByteOrderMark))
    message += "（ファイルの先頭に UTF-8 の BOM " + Escaped(kByteOrderMark) + " があります）";
  return message;
}

} // namespace core
