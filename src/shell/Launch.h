#pragma once
#include "core/Scheduler.h"

#include <string>
#include <vector>

// The clock's launcher: starts the programs of a tick's check together, then
// writes each start, or the reason it failed, to the start log in their order.
void LaunchAndLog(const std::vector<core::Start> &starts);

// Writes what the check could not do (a line it cannot read) to the start
// log, as a failure, with the time it is written.
void LogCheckProblem(const std::string &message);
