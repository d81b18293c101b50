/*
 * Tests the Windows start log with LOCALAPPDATA pointed at a scratch folder: each entry is written
 * to Plandrel/start.log as a timestamp, the message and CRLF, and a full log is moved to
 * start.log.1.
 */
#include "platform/sys/log.h"
#include "platform/sys/win32/log_file.h"
#include "win32/WinSupport.h"

#include <gtest/gtest.h>

using testsupport::FsPath;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::VariableFor;
using testsupport::Widen;
using testsupport::WriteFile;

namespace {

// A fixed minute, so timestamps differ only in the given second.
platform::DateTime At(int second) {
  return testsupport::At(2026, 12, 16, 10, 5, second);
}

TEST(Win32StartLogTest, LinesGoToAFileInTheLocalApplicationData) {
  TempDir dir;
  VariableFor local(L"LOCALAPPDATA", Widen(dir / "ローカル"));
  // Only the variable's folder is made here; WriteStartLog creates Plandrel inside it.
  std::filesystem::create_directory(FsPath(dir / "ローカル"));
  platform::WriteStartLog(At(0), "1 行目 C:\\x.exe: pid 12 で起動しました", false);
  platform::WriteStartLog(At(1), "2 行目 予定.exe: 起動できません: File not found", true);
  EXPECT_EQ(platform::win32::StartLogFolder(), Widen(dir / "ローカル") + L"\\Plandrel");
  EXPECT_EQ(ReadFile(dir / "ローカル/Plandrel/start.log"),
            "2026-12-16 10:05:00 1 行目 C:\\x.exe: pid 12 で起動しました\r\n"
            "2026-12-16 10:05:01 2 行目 予定.exe: 起動できません: File not found\r\n");
}

// A full log is kept as the one before and a new one begins: two files of
// about the limit at most, whatever the number of starts.
TEST(Win32StartLogTest, AFullLogMakesWayForANewOne) {
  TempDir dir;
  VariableFor local(L"LOCALAPPDATA", Widen(dir.path()));
  std::filesystem::create_directory(FsPath(dir / "Plandrel"));
  // A log exactly at the limit counts as full, so the next write moves it over the older
  // start.log.1.
  const std::string full(platform::win32::kStartLogFileBytes, 'x');
  WriteFile(dir / "Plandrel/start.log", full);
  WriteFile(dir / "Plandrel/start.log.1", "older\r\n");

  platform::WriteStartLog(At(2), "3 行目 a.exe: pid 7 で起動しました", false);
  EXPECT_EQ(ReadFile(dir / "Plandrel/start.log"),
            "2026-12-16 10:05:02 3 行目 a.exe: pid 7 で起動しました\r\n");
  EXPECT_EQ(ReadFile(dir / "Plandrel/start.log.1"), full);

  // One short line leaves the new log under the limit.
  platform::WriteStartLog(At(3), "4 行目 b.exe: pid 8 で起動しました", false);
  EXPECT_EQ(ReadFile(dir / "Plandrel/start.log.1"), full); // not full yet: kept
}

} // namespace
