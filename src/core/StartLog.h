#pragma once
// What the start log says of one start of a schedule entry's program, and of
// an entry whose date the check cannot read.
#include "core/TimeData.h"
#include "platform/sys/process.h"

#include <cstdint>
#include <string>

namespace core {

// "N 行目 PROGRAM: pid P で起動しました" or "N 行目 PROGRAM: 起動できません: REASON",
// with the program as the system received it and the system's own reason,
// or why it was refused.
std::string StartLogMessage(int32_t slot, const std::string &systemName,
                            const platform::StartResult &result);

// "N 行目 開始日: '%s' は整数ではありません" (or 終了日, whichever cannot be read,
// 開始日 first) for the entry in `slot`, whose From or To cannot be read.
// The bytes that were to be read are shown as they are where they are plain
// ASCII and as \xNN elsewhere; the first line's date beginning with a UTF-8
// byte order mark says so.
std::string UnreadableDateMessage(int32_t slot, const TimeData &entry);

} // namespace core
