#include "core/StartLog.h"

#include "platform/sys/text.h"

namespace core {

std::string StartLogMessage(int32_t slot, const std::string &systemName,
                            const platform::StartResult &result) {
  std::string message =
      std::to_string(slot) + " 行目 " + platform::PrintableName(systemName) + ": ";
  if (result)
    return message + "pid " + std::to_string(result.pid) + " で起動しました";
  return message + "起動できません: " + result.error;
}

} // namespace core
