#pragma once
// What the system tells of a file that is to be started as a program.
#include <string>

namespace platform {

struct FileFacts {
  int error = 0;           // the system's code (errno, GetLastError) of looking the
                           // name up; 0 when it exists
  bool regular = false;    // a regular file, links followed
  bool executable = false; // this user may execute it
  bool readable = false;   // its first bytes could be read
  std::string head;        // its first bytes (at most 256), when readable
  // Why the launcher refuses the name before looking at any file (a
  // relative name where anyone may write the current folder); empty if not.
  std::string refusal;
};

// Looks at `name` (the system's name for it) as the launcher would find it:
// from the current directory when it is relative. Starts nothing; a file
// that is not regular is never opened.
FileFacts LookAtFile(const std::string &name);

} // namespace platform
