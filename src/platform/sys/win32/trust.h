#pragma once
// Whom the clock takes orders from on Windows: a file or a folder whose
// access list lets anyone write it is not trusted. Internal to the plain
// platform library's Windows half.
#include "platform/sys/filename.h"

#include <optional>
#include <string>

namespace platform::win32 {

// Why the current folder may not supply programs by a relative name: anyone
// may write it, so anyone could have planted a program of that name there;
// nullopt when it may.
std::optional<std::string> CurrentFolderDistrust();

// A name that the current folder completes: neither "C:\..." nor a folder
// from a drive's root ("\...") nor a share ("\\server\...").
bool IsRelativeName(const SystemPath &name);

} // namespace platform::win32
