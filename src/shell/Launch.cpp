#include "shell/Launch.h"

#include "core/StartLog.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"

void LaunchAndLog(int32_t slot, const platform::Bytes &name) {
  const platform::StartResult result = platform::StartDetached(name);
  platform::WriteStartLog(platform::LocalNow(),
                          core::StartLogMessage(slot, platform::SystemName(name), result), !result);
}
