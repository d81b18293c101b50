#include "platform/sys/win32/trust.h"
#include "platform/sys/files.h"
#include "platform/sys/refusals.h"
#include "platform/sys/win32/wide.h"

#include <aclapi.h>
#include <optional>

// Every program a definition file names runs as this user, so a file that
// anyone may change is not used: its access list must not let everyone
// (Everyone, Authenticated Users, the machine's Users) write it, and it must
// have an access list at all.

namespace platform {

namespace {

constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER |
                                 GENERIC_WRITE | GENERIC_ALL | DELETE;

bool IsAnyone(PSID sid) {
  for (const WELL_KNOWN_SID_TYPE anyone :
       {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid}) {
    BYTE buf[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buf;
    if (::CreateWellKnownSid(anyone, nullptr, buf, &size) && ::EqualSid(sid, buf))
      return true;
  }
  return false;
}

// Whether the access list of the file or folder `name` lets anyone write
// it; nullopt when it cannot be read (a missing file, say).
std::optional<bool> AnyoneMayWrite(const std::wstring &name) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error =
      ::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS)
    return std::nullopt;
  bool anyone = dacl == nullptr; // no list at all: no limit either
  for (DWORD i = 0; !anyone && dacl != nullptr && i < dacl->AceCount; ++i) {
    ACE_HEADER *header = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void **>(&header)) ||
        header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
      continue;
    const auto *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
    if ((ace->Mask & kWriting) != 0 &&
        IsAnyone(reinterpret_cast<PSID>(const_cast<DWORD *>(&ace->SidStart))))
      anyone = true;
  }
  ::LocalFree(descriptor);
  return anyone;
}

} // namespace

namespace win32 {

std::optional<std::string> CurrentFolderDistrust() {
  wchar_t folder[MAX_PATH];
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH || !AnyoneMayWrite(std::wstring(folder, n)).value_or(false))
    return std::nullopt;
  return std::string(detail::kRelativeNameInOpenFolder);
}

bool IsRelativeName(const SystemPath &name) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (name.empty() || separator(name[0]))
    return false;
  return !(name.size() >= 2 && name[1] == ':');
}

} // namespace win32

std::optional<std::string> DefinitionFileDistrust(const SystemPath &path) {
  // A missing file passes: the loader makes it, as the user's own. One
  // whose rights cannot be read is left to the open, which tells why.
  if (AnyoneMayWrite(win32::Widen(path)).value_or(false))
    return std::string("だれでも書き換えられるファイルです");
  return std::nullopt;
}

} // namespace platform
