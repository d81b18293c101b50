#pragma once
#include <optional>
#include <string>

// plandrel --check [FILE]: prints when each line of the definition file
// (FILE, else SetKolvo.def in the current directory) next starts its
// program, or why it never will. Starts nothing and needs no display.
// Returns the exit status: 0 every line can start, 1 some cannot, 2 the
// file cannot be read or would be refused by the clock (trust.h).
int RunCheck(const std::optional<std::string> &file);
