/*
 * Tests SaveLines on Windows: the bytes it writes, and what it keeps of the old file. A save must
 * keep the old file's attributes and its hard links, and leave no other file in the folder. A
 * failed save must throw the designed message and leave the old content untouched.
 */
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "win32/WinSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::FsPath;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Widen;
using testsupport::WriteFile;

namespace {

// The second line is empty; kSaved shows that every line, the last one included, ends in CRLF.
const std::vector<Bytes> kLines = {"26/01/01  26/12/31  10:05  \x96\x88\x93\xFA        a.exe", ""};
const Bytes kSaved = "26/01/01  26/12/31  10:05  \x96\x88\x93\xFA        a.exe\r\n\r\n";

std::vector<std::string> Names(const TempDir &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(FsPath(dir.path())))
    names.push_back(testsupport::Utf8(e.path().filename()));
  // Sorting makes the comparison independent of the order the directory is listed in.
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the Error text, or "<no error>" when the save succeeds.
std::string ErrorOf(const std::string &path) {
  try {
    SaveLines(path, kLines);
  } catch (const Error &e) {
    return e.what();
  }
  return "<no error>";
}

TEST(Win32SaveTest, WritesTheBytesWithCrLfAndLeavesNothingBeside) {
  TempDir dir;
  const std::string path = dir / "予定.def";
  SaveLines(path, kLines); // a new file
  EXPECT_EQ(ReadFile(path), kSaved);
  WriteFile(path, "old\r\n");
  SaveLines(path, kLines); // over an old one
  EXPECT_EQ(ReadFile(path), kSaved);
  // A single name means no temporary or backup file was left in the folder.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"予定.def"});
}

TEST(Win32SaveTest, KeepsTheOldFilesAttributes) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "old\r\n");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(::SetFileAttributesW(Widen(path).c_str(), kept));
  SaveLines(path, kLines);
  EXPECT_EQ(ReadFile(path), kSaved);
  // READONLY is included in the mask, so the test also catches the save adding it.
  EXPECT_EQ(::GetFileAttributesW(Widen(path).c_str()) & (kept | FILE_ATTRIBUTE_READONLY), kept);
}

TEST(Win32SaveTest, KeepsHardLinks) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def", other = dir / "link.def";
  WriteFile(path, "old\r\n");
  if (!::CreateHardLinkW(Widen(other).c_str(), Widen(path).c_str(), nullptr))
    GTEST_SKIP() << "no hard links here";
  SaveLines(path, kLines);
  EXPECT_EQ(ReadFile(path), kSaved);
  // The other link seeing the new bytes shows the save wrote into the same file rather than
  // putting a new file in its place.
  EXPECT_EQ(ReadFile(other), kSaved);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"SetKolvo.def", "link.def"}));
}

// A file that cannot be written stays whole, nothing is left beside it, and
// the designed text says so.
TEST(Win32SaveTest, WhatCannotBeWrittenStaysWhole) {
  TempDir dir;
  const std::string readOnly = dir / "読取専用.def";
  WriteFile(readOnly, "old\r\n");
  ASSERT_TRUE(::SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(FsPath(dir / "folder.def"));
  const std::string inNoFolder = dir / "missing/SetKolvo.def";

  for (const std::string &path : {readOnly, dir / "folder.def", inNoFolder})
    EXPECT_EQ(ErrorOf(path), "ﾌｧｲﾙ " + path + " を作成できません") << path;
  EXPECT_EQ(ReadFile(readOnly), "old\r\n");
  // The read-only attribute is cleared afterwards, so the temporary folder can be removed.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder.def", "読取専用.def"}));
  ::SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
