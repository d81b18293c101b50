#pragma once
#include "platform/sys/text.h"

#include <cstdint>

// The clock's launcher: starts the program of the entry on line `slot` and
// writes the start, or the reason it failed, to the start log.
void LaunchAndLog(int32_t slot, const platform::Bytes &name);
