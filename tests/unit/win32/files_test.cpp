/*
 * Tests the Windows file functions on Japanese names inside a scratch folder: line reading,
 * existence, creation, the current folder and the message each open failure gives.
 */
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "win32/WinSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::CurrentDirFor;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Returns the text of a platform Error thrown by f, or a marker when none is thrown; other
// exceptions pass through.
std::string ErrorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const Error &e) {
    return e.what();
  }
  return "<no error>";
}

TEST(Win32FilesTest, AJapaneseNameIsReadAndFound) {
  TempDir dir;
  const std::string path = dir / "予定.def";
  // Lines end at CRLF or a lone CR. The reader stops at the 0x1A byte; LoadLines keeps it and what
  // follows.
  WriteFile(path, "a\r\nb\rc\x1A"
                  "d");
  EXPECT_TRUE(FileExists(path));
  TextFileReader reader(path);
  std::vector<Bytes> lines;
  while (!reader.Eof())
    lines.push_back(reader.ReadLine());
  EXPECT_EQ(lines, (std::vector<Bytes>{"a", "b", "c"}));
  EXPECT_EQ(LoadLines(path), (std::vector<Bytes>{"a", "b",
                                                 "c\x1A"
                                                 "d"}));
}

TEST(Win32FilesTest, OpenFailuresSayWhy) {
  TempDir dir;
  const struct {
    std::string path, expected;
  } cases[] = {
      {dir / "missing.def", "ﾌｧｲﾙが見つかりません"},
      {dir / "no folder/x.def", "ﾌｧｲﾙが見つかりません"},
      {dir / "bad<name>.def", "不正なﾌｧｲﾙ名です"},
      {dir.path(), "ﾌｧｲﾙ " + dir.path() + " は開けません"},
  };
  for (const auto &c : cases) {
    // The reader names the cause; LoadLines gives one message with the path for every cause.
    EXPECT_EQ(ErrorOf([&] { TextFileReader reader(c.path); }), c.expected) << c.path;
    EXPECT_EQ(ErrorOf([&] { LoadLines(c.path); }), "ﾌｧｲﾙ " + c.path + " は開けません") << c.path;
  }
}

TEST(Win32FilesTest, ExistsCreateAndCurrentFolder) {
  TempDir dir;
  EXPECT_FALSE(FileExists(dir / "新規.def"));
  EXPECT_FALSE(FileExists(dir.path())); // a folder is no file
  ASSERT_TRUE(CreateEmptyFile(dir / "新規.def"));
  EXPECT_TRUE(FileExists(dir / "新規.def"));
  EXPECT_EQ(testsupport::ReadFile(dir / "新規.def"), "");
  // Creation fails, returning false, when the parent folder is missing.
  EXPECT_FALSE(CreateEmptyFile(dir / "no folder/x.def"));

  std::filesystem::create_directory(testsupport::FsPath(dir / "日本語"));
  CurrentDirFor here(dir / "日本語");
  EXPECT_EQ(testsupport::FsPath(CurrentDir()), std::filesystem::current_path());
  EXPECT_TRUE(CurrentDir().ends_with("\\日本語")) << CurrentDir();
}

} // namespace
