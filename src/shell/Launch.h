#pragma once
#include "core/Scheduler.h"

#include <vector>

// The clock's launcher: starts the programs of a tick's check together, then
// writes each start, or the reason it failed, to the start log in their order.
void LaunchAndLog(const std::vector<core::Start> &starts);
