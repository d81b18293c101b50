/*
 * Tests the Win32 trust rules and file identity. RequireTrusted refuses a definition file that
 * anyone may write, with a message for each DefinitionUse and a line in a start log under
 * LOCALAPPDATA. Relative program names are refused by both ProgramProblem and StartDetached when
 * the current folder is writable by everyone. IdentifyFile must tell two writes of the same size
 * apart even when the last-write time is put back.
 */
#include "platform/sys/error.h"
#include "platform/sys/fileid.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/program.h"
#include "win32/WinSupport.h"

#include <aclapi.h>
#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::VariableFor;
using testsupport::Widen;
using testsupport::WriteFile;

namespace {

// Returns the Error text, or "<used>" when the file is accepted.
std::string ErrorOf(const std::string &path, DefinitionUse use) {
  try {
    RequireTrusted(path, use);
  } catch (const Error &e) {
    return e.what();
  }
  return "<used>";
}

// Lets everyone write the file, as a careless share would.
bool LetEveryoneWrite(const std::string &path) {
  const std::wstring name = Widen(path);
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Reads the current DACL, so the new entry is added to it rather than replacing it.
  if (::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &old, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  // SECURITY_MAX_SID_SIZE is enough for any SID, including the World SID.
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof everyone;
  ::CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size);
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_WRITE | GENERIC_READ;
  access.grfAccessMode = GRANT_ACCESS;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  // With TRUSTEE_IS_SID, ptstrName carries a pointer to the SID bytes rather than a name.
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
  PACL changed = nullptr;
  // The && skips the set call if the merge failed. Both buffers are freed either way.
  const bool ok = ::SetEntriesInAclW(1, &access, old, &changed) == ERROR_SUCCESS &&
                  ::SetNamedSecurityInfoW(const_cast<LPWSTR>(name.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION, nullptr, nullptr, changed,
                                          nullptr) == ERROR_SUCCESS;
  ::LocalFree(changed);
  ::LocalFree(descriptor);
  // A false result makes the callers skip the test instead of failing it.
  return ok;
}

TEST(Win32TrustTest, TheUsersOwnFileIsUsed) {
  TempDir dir;
  WriteFile(dir / "SetKolvo.def", "");
  for (const DefinitionUse use :
       {DefinitionUse::Load, DefinitionUse::EditorRead, DefinitionUse::EditorSave}) {
    EXPECT_EQ(ErrorOf(dir / "SetKolvo.def", use), "<used>");
    // A missing file is accepted for every use.
    EXPECT_EQ(ErrorOf(dir / "missing.def", use), "<used>"); // the loader makes it
  }
}

TEST(Win32TrustTest, AFileAnyoneMayWriteIsRefusedAndLogged) {
  TempDir dir;
  // LOCALAPPDATA is redirected to dir, so the start log is written inside it and can be read
  // below.
  VariableFor local(L"LOCALAPPDATA", Widen(dir.path()));
  const std::string path = dir / "予定.def";
  WriteFile(path, "");
  if (!LetEveryoneWrite(path))
    GTEST_SKIP() << "the access list cannot be changed here";
  EXPECT_EQ(ErrorOf(path, DefinitionUse::Load), "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  EXPECT_EQ(ErrorOf(path, DefinitionUse::EditorRead), "ﾌｧｲﾙ " + path + " は開けません");
  EXPECT_EQ(ErrorOf(path, DefinitionUse::EditorSave), "ﾌｧｲﾙ " + path + " を作成できません");
  // The log line ends in CRLF and names the full path and the reason.
  const std::string log = ReadFile(dir / "Plandrel/start.log");
  EXPECT_NE(log.find(path + ": 使いません: だれでも書き換えられるファイルです\r\n"),
            std::string::npos)
      << log;
}

// Anyone could have planted a program of that name there; a full name says
// which file is meant. The check and the launcher agree.
TEST(Win32TrustTest, RelativeNamesFromAFolderAnyoneMayWriteAreRefusedByBoth) {
  TempDir dir;
  std::filesystem::copy_file(testsupport::FsPath(testsupport::HelperProgram()),
                             testsupport::FsPath(dir / "here.exe"));
  if (!LetEveryoneWrite(dir.path()))
    GTEST_SKIP() << "the access list cannot be changed here";
  testsupport::CurrentDirFor here(dir.path());
  const std::string reason = "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません";
  std::string full = dir / "here.exe";
  // The path built with / uses forward slashes; they are turned into backslashes so it matches the
  // full name given to the check and the launcher.
  std::replace(full.begin(), full.end(), '/', '\\');
  for (const std::string &name : {std::string("here.exe"), std::string(".\\here.exe"), full}) {
    // Both "here.exe" and ".\here.exe" count as relative; only the full name may start.
    const bool relative = name != full;
    EXPECT_EQ(ProgramProblem(name, SystemName(name), LookAtFile).value_or("starts"),
              relative ? reason : "starts")
        << name;
    const StartResult start = StartDetached(name);
    EXPECT_EQ(start ? std::string("started") : start.error, relative ? reason : "started") << name;
  }
  // Only the full name started, so a single report is expected.
  EXPECT_NE(testsupport::WaitForReport(dir.path(), "here.exe"), "");
}

TEST(Win32FileIdentityTest, TellsVersionsOfAFileApart) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  // No file yet, so there is no identity.
  EXPECT_FALSE(IdentifyFile(path).has_value());
  WriteFile(path, "one\r\n");
  const auto first = IdentifyFile(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(IdentifyFile(path), first);
  // "one\r\n" is 5 bytes.
  EXPECT_EQ(first->size, 5);

  // The same size written anew, with the old time put back: the change time
  // still tells.
  FILETIME written{};
  {
    // FILE_READ_ATTRIBUTES is enough for GetFileTime.
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(h, nullptr, nullptr, &written);
    ::CloseHandle(h);
  }
  ::Sleep(20);
  // The 20 ms sleep gives this write a change time that differs from the first one.
  WriteFile(path, "two\r\n");
  // SetFileTime needs FILE_WRITE_ATTRIBUTES; the third time is the last-write time being restored.
  const HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  ::SetFileTime(h, nullptr, nullptr, &written);
  ::CloseHandle(h);
  const auto second = IdentifyFile(path);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second, first);
  // The file id stays the same because the same file was rewritten; only the identity as a whole
  // differs.
  EXPECT_EQ(second->inode, first->inode);
}

} // namespace
