/*
 * Checks the Win32 program check against a fake probe and against the real launcher. FakeProbe
 * answers from a fixed table of invented file facts, so each refusal reason can be reached without
 * touching the disk. The second test copies a helper program into a temporary folder and requires
 * that ProgramProblem passes exactly the names that StartDetached then starts.
 */
#include "platform/sys/process.h"
#include "platform/sys/program.h"
#include "win32/WinSupport.h"

#include <gtest/gtest.h>
#include <map>

using namespace platform;
using testsupport::CurrentDirFor;
using testsupport::FsPath;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A program image's first bytes: "MZ", and at 0x3C where its next header is.
std::string Image(const char *signature) {
  // The 0x3C byte holds 0x40, so the signature follows the 64-byte head directly. Image("PE\0\0")
  // is therefore 64 + 4 + 20 = 88 bytes.
  std::string head(0x40, '\0');
  head[0] = 'M';
  head[1] = 'Z';
  head[0x3C] = 0x40;
  // The length 4 is needed because "PE\0\0" contains nulls, and a plain const char* constructor
  // would stop copying at the first one.
  return head + std::string(signature, 4) + std::string(20, '\0');
}

FileFacts Program(const std::string &head) {
  FileFacts f;
  // A file with every permission, so that only its first bytes decide the outcome.
  f.regular = f.executable = f.readable = true;
  f.head = head;
  return f;
}

FileFacts FakeProbe(const std::string &name) {
  // The lambda builds the table once, on the first call, and later calls only look names up in it.
  static const std::map<std::string, FileFacts> files = [] {
    std::map<std::string, FileFacts> m;
    m["C:\\Tools\\sync.exe"] = Program(Image("PE\0\0"));
    m["C:\\Tools\\tool.com"] = Program(Image("PE\0\0"));
    m["C:\\Tools\\dos.exe"] = Program(Image("NE\0\0"));
    // Three bytes is too short to reach the 0x3C offset.
    m["C:\\Tools\\short.exe"] = Program("MZ\x90");
    m["C:\\Tools\\job.bat"] = Program("@echo off\r\n");
    m["C:\\Tools\\JOB.CMD"] = Program("@echo off\r\n");
    // The literal is split because "\x7FELF" would run on as a single hex escape through the E and
    // the F.
    m["C:\\Tools\\linux"] = Program("\x7F"
                                    "ELF\x02");
    m["C:\\Tools\\script.sh"] = Program("#!/bin/sh\n");
    m["C:\\Tools\\notes.txt"] = Program("text");
    // A default FileFacts is not regular, which stands in for the folder.
    FileFacts folder;
    m["C:\\Tools"] = folder;
    FileFacts noExecute = Program(Image("PE\0\0"));
    noExecute.executable = false;
    m["C:\\Tools\\locked.exe"] = noExecute;
    // With readable false, the empty head is never looked at; the table below expects this name to
    // pass.
    FileFacts unreadable = Program("");
    unreadable.readable = false;
    m["C:\\Tools\\unreadable.exe"] = unreadable;
    FileFacts odd;
    odd.error = ERROR_INVALID_NAME;
    m["C:\\Tools\\a?.exe"] = odd;
    FileFacts busy;
    busy.error = ERROR_SHARING_VIOLATION;
    m["C:\\Tools\\busy.exe"] = busy;
    return m;
  }();
  const auto it = files.find(name);
  if (it != files.end())
    return it->second;
  FileFacts missing;
  // "missing.exe" has no backslash and gets ERROR_FILE_NOT_FOUND, while "C:\Nowhere\x.exe" gets
  // ERROR_PATH_NOT_FOUND. Both must give the same message.
  missing.error =
      name.find('\\') == std::string::npos ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  return missing;
}

TEST(Win32ProgramTest, WhatWindowsStartsAndWhyNot) {
  const struct {
    std::string name, problem;
  } cases[] = {
      {"C:\\Tools\\sync.exe", ""},
      {"C:\\Tools\\tool.com", ""},
      {"C:\\Tools\\short.exe", ""}, // too short to tell: CreateProcessW decides
      {"C:\\Tools\\job.bat", ""},
      {"C:\\Tools\\JOB.CMD", ""},
      {"C:\\Tools\\unreadable.exe", ""},
      {"", "プログラム名がありません"},
      {"missing.exe", "プログラムがありません"},
      {"C:\\Nowhere\\x.exe", "プログラムがありません"},
      {"/home/me/bin/backup.sh", "/ で始まる、別のシステムの名前です"},
      {"C:\\Tools", "通常のファイルではありません"},
      {"C:\\Tools\\locked.exe", "このユーザーには実行が許されていません"},
      {"C:\\Tools\\dos.exe", "このシステムでは動かない古い MS-DOS の実行形式です"},
      {"C:\\Tools\\linux", "別のシステムの実行形式です"},
      {"C:\\Tools\\script.sh",
       "別のシステムのスクリプトです（#! 行はこのシステムでは読まれません）"},
      {"C:\\Tools\\notes.txt",
       "システムが起動できる形式ではありません（実行形式でもバッチファイルでもありません）"},
      {"C:\\Tools\\a?.exe", "このシステムでは使えないファイル名です"},
  };
  // The test passes the same string as both the name and its system form.
  for (const auto &c : cases)
    EXPECT_EQ(ProgramProblem(c.name, c.name, FakeProbe).value_or(""), c.problem) << c.name;
  const auto busy = ProgramProblem("C:\\Tools\\busy.exe", "C:\\Tools\\busy.exe", FakeProbe);
  ASSERT_TRUE(busy.has_value());
  // rfind from position 0 returning 0 means the message begins with the prefix.
  EXPECT_EQ(busy->rfind("プログラムを調べられません: ", 0), 0u) << *busy;
  // Something must follow the prefix, so the probe's error is expected to be appended to it.
  EXPECT_GT(busy->size(), std::string("プログラムを調べられません: ").size());
}

// The check's verdict with the real probe is what the real launcher then
// does: a name it passes starts, a name it refuses does not. (A "#!" script
// is left to the table above: Wine runs one as a program of its host, which
// Windows never does.)
TEST(Win32ProgramTest, AgreesWithTheLauncher) {
  TempDir dir;
  std::filesystem::copy_file(FsPath(testsupport::HelperProgram()), FsPath(dir / "予定.exe"));
  std::filesystem::copy_file(FsPath(testsupport::HelperProgram()), FsPath(dir / "renamed.dat"));
  WriteFile(dir / "text.exe", "not a program\r\n");
  WriteFile(dir / "empty.exe", "");
  std::filesystem::create_directory(FsPath(dir / "folder.exe"));
  // Sets the current folder, so the relative names below resolve inside dir.
  CurrentDirFor here(dir.path());
  const struct {
    std::string name;
    bool starts;
  } cases[] = {
      {"予定.exe", true},    {"renamed.dat", true},  {"text.exe", false}, {"empty.exe", false},
      {"folder.exe", false}, {"missing.exe", false}, {"", false},
  };
  for (const auto &c : cases) {
    const Bytes name = Cp932(c.name);
    // Here the real LookAtFile runs on the CP932 bytes and their system name, unlike the fake
    // probe above.
    const auto problem = ProgramProblem(name, SystemName(name), LookAtFile);
    // An empty optional means no problem, which must match whether the launch succeeds.
    EXPECT_EQ(!problem, c.starts) << c.name << ": " << problem.value_or("");
    const StartResult started = StartDetached(name);
    EXPECT_EQ(static_cast<bool>(started), c.starts) << c.name << ": " << started.error;
    if (started) {
      // A started helper has to leave a non-empty report in dir.
      EXPECT_NE(testsupport::WaitForReport(dir.path(), c.name), "") << c.name;
    }
  }
}

} // namespace
