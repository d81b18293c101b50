#include "platform/sys/process.h"
#include "win32/WinSupport.h"

#include <gtest/gtest.h>
#include <set>

using namespace platform;
using testsupport::CurrentDirFor;
using testsupport::Field;
using testsupport::FsPath;
using testsupport::TempDir;
using testsupport::VariableFor;
using testsupport::Widen;
using testsupport::WriteFile;

namespace {

class StartDetachedTest : public ::testing::Test {
protected:
  // The helper program under `name` in the scratch folder.
  std::string Program(const std::string &name) {
    const std::string path = dir_ / name;
    std::filesystem::create_directories(FsPath(path).parent_path());
    std::filesystem::copy_file(FsPath(testsupport::HelperProgram()), FsPath(path));
    return path;
  }

  // What the program started as `fileName` from `folder` (the scratch
  // folder unless named) reports about itself.
  std::string Report(const std::string &fileName, const std::string &folder = {}) {
    const std::string report =
        testsupport::WaitForReport(folder.empty() ? dir_.path() : folder, fileName);
    EXPECT_NE(report, "") << "the program never ran: " << fileName;
    return report;
  }

  TempDir dir_;
};

// A Japanese name, CP932 in the entry, starts on every Windows: as the file
// itself, with no arguments, with our environment and folder, with none of
// our handles and with the system's default error mode.
TEST_F(StartDetachedTest, AJapaneseNameStartsAsTheFileAloneWithOurEnvironment) {
  Program("テスト.exe");
  CurrentDirFor here(dir_.path());
  VariableFor probe(L"PLANDREL_PROBE", L"inherited");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  WriteFile(dir_ / "secret.txt", "");
  const HANDLE secret = ::CreateFileW(Widen(dir_ / "secret.txt").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(secret, INVALID_HANDLE_VALUE);
  VariableFor handle(L"PLANDREL_HANDLE", std::to_wstring(reinterpret_cast<intptr_t>(secret)));
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  const StartResult result = StartDetached(Cp932("テスト.exe"));
  ::SetErrorMode(oldMode);
  ::CloseHandle(secret);

  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.error, "");
  const std::string report = Report("テスト.exe");
  EXPECT_EQ(Field(report, "argc"), "1") << report;
  EXPECT_EQ(Field(report, "pid"), std::to_string(result.pid));
  EXPECT_EQ(FsPath(Field(report, "cwd")), std::filesystem::current_path());
  EXPECT_EQ(Field(report, "probe"), "inherited");
  EXPECT_EQ(Field(report, "handle"), "none");
  EXPECT_EQ(Field(report, "errormode"), "0");
}

TEST_F(StartDetachedTest, ANameWithBlanksIsOneNameAndNoArguments) {
  Program("my tools/sync job.exe");
  CurrentDirFor here(dir_ / "my tools");
  ASSERT_TRUE(StartDetached("sync job.exe"));
  const std::string report = Report("sync job.exe", dir_ / "my tools");
  EXPECT_EQ(Field(report, "argc"), "1") << report;
}

TEST_F(StartDetachedTest, AFullNameStartsFromAnotherFolder) {
  const std::string program = Program("C/Tools/sync.exe");
  std::string windowsName = program;
  std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
  std::filesystem::create_directory(FsPath(dir_ / "elsewhere"));
  CurrentDirFor here(dir_ / "elsewhere");
  ASSERT_TRUE(StartDetached(*Utf8ToCp932(windowsName)));
  EXPECT_EQ(Field(Report("sync.exe", dir_ / "elsewhere"), "argc"), "1");
}

// No search along PATH, no ".exe" added, no file association: only the
// file itself starts.
TEST_F(StartDetachedTest, OnlyTheFileItselfStarts) {
  Program("bin/onpath.exe");
  Program("here.exe");
  WriteFile(dir_ / "notes.txt", "not a program\r\n");
  std::filesystem::create_directory(FsPath(dir_ / "folder.exe"));
  CurrentDirFor here(dir_.path());
  VariableFor path(L"PATH", Widen(dir_ / "bin") + L";C:\\windows\\system32");
  for (const std::string name : {"onpath.exe", "here", "notes.txt", "folder.exe", "missing.exe", "",
                                 "C:\\no such folder\\x.exe"}) {
    const StartResult r = StartDetached(name);
    EXPECT_FALSE(r) << name;
    EXPECT_EQ(r.pid, -1) << name;
    EXPECT_NE(r.error, "") << name;
  }
}

TEST_F(StartDetachedTest, TellsTheSystemsReason) {
  CurrentDirFor here(dir_.path());
  EXPECT_EQ(StartDetached("missing.exe").error, "File not found");
}

// A minute's programs at once, failures among them: each result belongs to
// its own name and every program runs once.
TEST_F(StartDetachedTest, ABatchStartsEachWithTheFailuresInTheirPlaces) {
  CurrentDirFor here(dir_.path());
  std::vector<SystemPath> files;
  for (int i = 0; i < 6; ++i) {
    if (i % 3 == 1) {
      files.push_back("missing" + std::to_string(i) + ".exe");
      continue;
    }
    Program("p" + std::to_string(i) + ".exe");
    files.push_back("p" + std::to_string(i) + ".exe");
  }
  const std::vector<StartResult> results = StartAllDetached(files);
  ASSERT_EQ(results.size(), files.size());
  std::set<ProcessId> pids;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i % 3 == 1) {
      EXPECT_FALSE(results[i]) << files[i];
      continue;
    }
    ASSERT_TRUE(results[i]) << files[i] << ": " << results[i].error;
    EXPECT_EQ(Field(Report(files[i]), "pid"), std::to_string(results[i].pid)) << files[i];
    pids.insert(results[i].pid);
  }
  EXPECT_EQ(pids.size(), 4u);
  EXPECT_TRUE(StartAllDetached({}).empty());
}

} // namespace
