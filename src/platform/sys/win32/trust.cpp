#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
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

} // namespace

std::optional<std::string> DefinitionFileDistrust(const SystemPath &path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring name = win32::Widen(path);
  const DWORD error =
      ::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor);
  // A missing file passes: the loader makes it, as the user's own. One
  // whose rights cannot be read is left to the open, which tells why.
  if (error != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::string> why;
  if (dacl == nullptr)
    why = "だれでも書き換えられるファイルです（アクセス制御リストがありません）";
  for (DWORD i = 0; !why && dacl != nullptr && i < dacl->AceCount; ++i) {
    ACE_HEADER *header = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void **>(&header)) ||
        header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
      continue;
    const auto *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
    if ((ace->Mask & kWriting) != 0 &&
        IsAnyone(reinterpret_cast<PSID>(const_cast<DWORD *>(&ace->SidStart))))
      why = "だれでも書き換えられるファイルです";
  }
  ::LocalFree(descriptor);
  return why;
}

void RequireTrusted(const SystemPath &path, DefinitionUse use) {
  const std::optional<std::string> why = DefinitionFileDistrust(path);
  if (!why)
    return;
  WriteStartLog(LocalNow(), SystemPathToUtf8(path) + ": 使いません: " + *why, true);
  switch (use) {
  case DefinitionUse::Load:
    throw Error("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  case DefinitionUse::EditorRead:
    throw Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " は開けません");
  case DefinitionUse::EditorSave:
    break;
  }
  throw Error("ﾌｧｲﾙ " + SystemPathToUtf8(path) + " を作成できません");
}

} // namespace platform
