#pragma once
#include <optional>

// Answers what the command line asks for without a clock: --help,
// --version, --check [FILE], or a refusal of anything else (exit status 2).
// nullopt when there are no arguments: the clock is to run.
std::optional<int> RunCommandLine(int argc, char **argv);
