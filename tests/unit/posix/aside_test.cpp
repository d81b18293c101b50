/*
 * Tests KeepLinesAside, which writes lines to a new file beside a given file and reports the name
 * it used and an errno value. Each line is written as it stands, followed by CR LF. The first free
 * name is taken, counting up from .unsaved to .unsaved-2 and beyond, and no existing entry is
 * replaced. On failure the path comes back empty with the error, and no partial file is left. The
 * permission case and the file size limit run in a forked child, so the dropped user and the limit
 * never reach the test runner.
 */
#include "platform/sys/aside.h"
#include "posix/PosixSupport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace platform;
using testsupport::ReadFile;
using testsupport::RunInChild;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Names = std::vector<std::string>;

// Sorted, so that comparisons do not depend on the order in which the directory lists its entries.
Names FolderEntries(const std::string &dir) {
  Names names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

TEST(KeepLinesAsideTest, WritesTheLinesBesideTheFileAsASaveWould) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "old\r\n");
  // The empty line and the high bytes check that every line is written byte for byte, with no
  // conversion and no line dropped.
  const KeptAside kept = KeepLinesAside(path, {"b line", "", "a \x93\xfa"});
  EXPECT_EQ(kept.path, path + ".unsaved");
  EXPECT_EQ(kept.error, 0);
  EXPECT_EQ(ReadFile(kept.path), "b line\r\n\r\na \x93\xfa\r\n");
  // Keeping lines aside never touches the file it is named after.
  EXPECT_EQ(ReadFile(path), "old\r\n");
}

TEST(KeepLinesAsideTest, TakesTheFirstFreeNameAndReplacesNothing) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "def\r\n");
  WriteFile(path + ".unsaved", "first\r\n");
  WriteFile(path + ".unsaved-2", "second\r\n");
  // A dangling link is a taken name too: nothing is written through it.
  std::filesystem::create_symlink(dir / "elsewhere", path + ".unsaved-3");
  const KeptAside kept = KeepLinesAside(path, {"new"});
  // .unsaved and .unsaved-2 are regular files and .unsaved-3 is a symbolic link, so the first free
  // name is .unsaved-4.
  EXPECT_EQ(kept.path, path + ".unsaved-4");
  EXPECT_EQ(ReadFile(kept.path), "new\r\n");
  EXPECT_EQ(ReadFile(path), "def\r\n");
  EXPECT_EQ(ReadFile(path + ".unsaved"), "first\r\n");
  EXPECT_EQ(ReadFile(path + ".unsaved-2"), "second\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));

  // The next one goes on counting.
  EXPECT_EQ(KeepLinesAside(path, {"newer"}).path, path + ".unsaved-5");
}

TEST(KeepLinesAsideTest, FolderWithoutWritePermissionTellsWhy) {
  TempDir dir;
  // The child runs as this uid after dropping root, so it needs to own the folder before it can
  // write the file and then chmod the folder.
  testsupport::GiveToUnprivileged(dir.path());
  const std::string path = dir / "SetKolvo.def";
  const std::string result = RunInChild(
      [&] {
        WriteFile(path, "def\r\n");
        ::chmod(dir.path().c_str(), 0555);
        const KeptAside kept = KeepLinesAside(path, {"new"});
        return kept.path + "|" + std::to_string(kept.error);
      },
      /*dropRoot=*/true);
  if (result == "cannot drop root")
    GTEST_SKIP() << result;
  // An empty path before the bar is how a failed call reports that no file was made.
  EXPECT_EQ(result, "|" + std::to_string(EACCES));
  EXPECT_EQ(FolderEntries(dir.path()), Names{"SetKolvo.def"});
}

TEST(KeepLinesAsideTest, AFileThatCannotBeWrittenWholeIsRemoved) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "def\r\n");
  const std::string result = RunInChild([&] {
    // A file size limit makes the write fail part way, as a full disk would.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 100 lines of 100 bytes plus CR LF come to 10200 bytes, far past the 1000-byte cap. Because
    // SIGXFSZ is ignored, the write fails with EFBIG instead of killing the child.
    const KeptAside kept = KeepLinesAside(path, std::vector<Bytes>(100, std::string(100, 'n')));
    return kept.path + "|" + std::to_string(kept.error);
  });
  EXPECT_EQ(result, std::string("|").append(std::to_string(EFBIG)));
  // The partly written file must have been deleted, leaving only the original.
  EXPECT_EQ(FolderEntries(dir.path()), Names{"SetKolvo.def"});
  EXPECT_EQ(ReadFile(path), "def\r\n");
}
