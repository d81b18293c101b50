#pragma once
// What the start log says of one start of a schedule entry's program.
#include "platform/sys/process.h"

#include <cstdint>
#include <string>

namespace core {

// "N 行目 PROGRAM: pid P で起動しました" or "N 行目 PROGRAM: 起動できません: REASON",
// with the program as the system received it and the system's own reason,
// or why it was refused.
std::string StartLogMessage(int32_t slot, const std::string &systemName,
                            const platform::StartResult &result);

} // namespace core
