#pragma once
// Where a name crosses between an entry (CP932 bytes) and the system (a path
// as the system spells it). These functions are the only crossings between
// the two kinds of text.
//
// On a POSIX system the file-name encoding is UTF-8 when the locale's
// character set is plain ASCII (C, POSIX: service managers, cron, an unset
// LANG), since Qt and GLib take names as UTF-8 there and so the user sees and
// picks them so; otherwise it is the locale's own character set. The locale
// is the one the environment names, whether or not this process has called
// setlocale.
//
// On Windows names are UTF-16; a SystemPath holds one in UTF-8, widened at
// each call of the system. An entry's bytes are read as code page 932 there
// too, whatever the system's own ANSI code page is.
#include "platform/sys/text.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A name as the system spells it: what open() and execve() are given, or on
// Windows the UTF-8 form of what CreateFileW and CreateProcessW are given.
using SystemPath = std::string;

// The iconv name of the file-name encoding by the rule above.
std::string FileNameEncoding();

// An entry's name for the system. Bytes that do not convert are handed over
// as they stand, so a name that already is in the system's spelling works.
SystemPath Cp932ToSystemPath(const Bytes &name);
// The same for many names at once, in their order: the encoding is looked up
// and the converter made once for all of them.
std::vector<SystemPath> Cp932ToSystemPaths(const std::vector<Bytes> &names);

// A system path for an entry; nullopt when CP932 cannot hold it.
std::optional<Bytes> SystemPathToCp932(const SystemPath &path);

// A system path as UTF-8 for the user to read; bytes that do not decode show
// as U+FFFD.
std::string SystemPathToUtf8(const SystemPath &path);

} // namespace platform
