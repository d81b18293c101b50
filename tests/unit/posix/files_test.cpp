/*
 * Tests the line reading and saving of files. TextFileReader reads the loader's lines, either from
 * a path or over bytes in memory, and can keep only the head of each line. LoadLines and
 * SplitLines give the editor's lines, while SaveLines and JoinLines write lines with CR LF.
 * FileExists, FolderExists, CreateEmptyFile and CurrentDir are tested as well. Each case compares
 * the two readers against the same expected lines, or compares error texts through ErrorOf.
 * Anything that changes process limits, the uid or mounts, or that could block, runs in a forked
 * child through RunInChild, so the test runner keeps its own state.
 */
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/posix/save_way.h"
#include "posix/PosixSupport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

using namespace platform;
using testsupport::ReadFile;
using testsupport::RunInChild;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Lines = std::vector<std::string>;

// Eof is checked before each ReadLine, so an empty input yields no lines at all. A keep of
// SIZE_MAX keeps every line whole.
Lines ReadAll(TextFileReader &reader, size_t keep = SIZE_MAX) {
  Lines lines;
  while (!reader.Eof())
    lines.push_back(reader.ReadLine(keep));
  return lines;
}

// Opening happens in the constructor, so open errors are thrown here and reach ErrorOf.
Lines ReadWithLoaderReader(const std::string &path, size_t keep = SIZE_MAX) {
  TextFileReader reader(path);
  return ReadAll(reader, keep);
}

// The in-memory reader must split exactly as the file reader does; every table checks both against
// the same expectation.
Lines ReadFromMemory(std::string_view bytes, size_t keep = SIZE_MAX) {
  auto reader = TextFileReader::OverBytes(bytes);
  return ReadAll(reader, keep);
}

// A file of `size` bytes that takes no room on disk: it reads as NUL bytes
// after `head`.
void WriteSparse(const std::string &path, const std::string &head, off_t size) {
  // truncate extends the file with a hole, so stat reports `size` while the disk holds only
  // `head`.
  WriteFile(path, head);
  if (::truncate(path.c_str(), size) != 0)
    throw std::runtime_error("truncate failed: " + path);
}

// Runs fn in a child that may map no more than `extra` bytes beyond what it
// maps now, so that a reader holding a whole large file fails there.
std::string WithMemoryCap(size_t extra, const std::function<std::string()> &fn) {
  return RunInChild([&] {
    // VmSize is given in kB. The rfind(…, 0) call is a prefix test, and stoul skips the spaces
    // after the seven-character label and stops at " kB".
    std::istringstream status(ReadFile("/proc/self/status"));
    size_t vmKb = 0;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0)
        vmKb = std::stoul(line.substr(7));
    // For example, with VmSize at 100000 kB and extra at 32 << 20, the cap is 102400000 + 33554432
    // = 135954432 bytes of address space.
    const rlim_t cap = vmKb * 1024 + extra;
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    // An allocation refused under the cap becomes a plain result here. Any other exception is
    // still turned into text by RunInChild.
    try {
      return fn();
    } catch (const std::bad_alloc &) {
      return std::string("out of memory");
    }
  });
}

// A FIFO, a device and a socket, each under the name a definition file has.
struct SpecialFile {
  std::string kind, path;
};
std::vector<SpecialFile> SpecialFiles(const TempDir &dir) {
  const std::string fifo = dir / "fifo.def", device = dir / "device.def",
                    socket = dir / "socket.def";
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A link to /dev/zero makes this name open a character device whose reads never end.
  EXPECT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
  // bind leaves a socket file at the path, and closing the descriptor does not remove it, so the
  // file is still there for the later is_socket check.
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  ::close(fd);
  return {{"FIFO", fifo}, {"device", device}, {"socket", socket}};
}

// A reader that waits on its input for ever must fail the test, not hang it.
std::string WithinSeconds(unsigned seconds, const std::function<std::string()> &fn) {
  return RunInChild([&] {
    ::alarm(seconds);
    return fn();
  });
}

// Only Error is caught. Any other exception passes through, and when it is raised in a child
// RunInChild reports it as "exception: …".
std::string ErrorOf(const std::function<void()> &fn) {
  try {
    fn();
  } catch (const Error &e) {
    return e.what();
  }
  return "no error";
}

std::vector<std::string> FolderEntries(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The explicit length keeps embedded NUL bytes, which would cut a plain literal short.
std::string S(const char *bytes, size_t n) {
  return std::string(bytes, n);
}

struct ReaderCase {
  std::string name;
  std::string bytes;
  Lines expected;
};

TEST(TextFileReaderTest, SplitsLinesAsTheLoaderDoes) {
  const std::string big(65535, 'x'); // its CR LF straddles the reader's buffer end
  const std::string huge(200000, 'y');
  // Rules for the loader: CR, LF and CR LF each end a line, and a final line end adds no empty
  // line. A 1A byte ends the whole file, even in the middle of a line, keeping the bytes before
  // it. NUL is an ordinary byte.
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"LF at the very end adds nothing", "ab\n", {"ab"}},
      {"two LFs give an empty line", "a\n\nb", {"a", "", "b"}},
      {"LF then CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"1A after LF ends the file",
       "ab\n\x1A"
       "cd\n",
       {"ab"}},
      {"NUL is an ordinary byte", S("a\0b\r\nc", 6), {S("a\0b", 3), "c"}},
      {"CR LF at the very end adds nothing", "ab\r\n", {"ab"}},
      {"two line ends give an empty line", "ab\r\n\r\n", {"ab", ""}},
      {"empty line in between", "a\r\n\r\nb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"LF before CR LF", "a\n\r\nb", {"a", "", "b"}},
      {"only CR LF", "\r\n", {""}},
      {"last line without end", "one\r\nlast", {"one", "last"}},
      {"1A after CR LF ends the file", "ab\r\n\x1A\r\nmore\r\n", {"ab"}},
      {"1A inside a line keeps its head",
       "ab\x1A"
       "cd\r\nef\r\n",
       {"ab"}},
      {"1A first",
       "\x1A"
       "ab\r\n",
       {}},
      {"CR then 1A", "ab\r\x1A", {"ab"}},
      {"line across the buffer end", big + "\r\nz", {big, "z"}},
      {"LF at the buffer end", big + "\nz", {big, "z"}},
      {"line longer than the buffer", huge + "\r\n", {huge}},
  };
  TempDir dir;
  for (const auto &c : cases) {
    const std::string path = dir / "f.def";
    // The same path is rewritten for every case, so no case reads what an earlier one left.
    WriteFile(path, c.bytes);
    EXPECT_EQ(ReadWithLoaderReader(path), c.expected) << c.name;
    EXPECT_EQ(ReadFromMemory(c.bytes), c.expected) << c.name << " (in memory)";
  }
}

// Whatever ends its lines, a file without NUL and 1A bytes gives the clock
// the lines the editor shows.
TEST(FileReadersTest, LoaderAndEditorAgreeOnLineEnds) {
  // None of these holds NUL or 1A, the two bytes on which the loader and the editor differ.
  const std::string files[] = {
      "a\r\nb\r\n", "a\rb\r", "a\nb\n",   "a\nb",     "a\n\nb\n", "a\n\rb\r\n",
      "a\r\rb",     "\n",     "\r\n\n\r", "a\r\n\nb", "\n\n\n",   "x\r\ny\nz\r",
  };
  for (const std::string &bytes : files)
    EXPECT_EQ(ReadFromMemory(bytes), SplitLines(bytes)) << testing::PrintToString(bytes);
}

// With keep 3, "abcdef\r\ngh" gives "abc" and "gh": the rest of a long line is skipped up to its
// line end.
TEST(TextFileReaderTest, KeepsOnlyTheHeadOfEachLine) {
  const std::string big(200000, 'y');
  const struct {
    std::string name;
    std::string bytes;
    size_t keep;
    Lines expected;
  } cases[] = {
      {"shorter lines whole", "ab\r\ncd\r\n", 3, {"ab", "cd"}},
      {"exactly keep bytes", "abc\r\nd", 3, {"abc", "d"}},
      {"the rest read past", "abcdef\r\ngh", 3, {"abc", "gh"}},
      {"nothing kept", "abc\r\n\r\nd", 0, {"", "", ""}},
      {"1A past the kept head still ends the file", "abcdef\x1Agh\r\n", 2, {"ab"}},
      {"line longer than the buffer", big + "\r\nz" + big, 5, {"yyyyy", "zyyyy"}},
  };
  TempDir dir;
  for (const auto &c : cases) {
    WriteFile(dir / "f.def", c.bytes);
    EXPECT_EQ(ReadWithLoaderReader(dir / "f.def", c.keep), c.expected) << c.name;
    EXPECT_EQ(ReadFromMemory(c.bytes, c.keep), c.expected) << c.name << " (in memory)";
  }
}

TEST(TextFileReaderTest, LongLineCostsNoMoreMemoryThanItsHead) {
  SKIP_WHERE_MEMORY_CANNOT_BE_CAPPED();
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  // The file is one line: "head" followed only by NUL bytes up to the file size limit.
  WriteSparse(path, "head", kMaxListFileBytes); // one line as long as a file may be
  // A cap of 32 MiB is far below the file's size, so a reader that held the whole line would fail
  // with bad_alloc.
  const std::string result = WithMemoryCap(32 << 20, [&] {
    const Lines lines = ReadWithLoaderReader(path, 10);
    return lines.size() == 1 ? lines[0].substr(0, 4) + std::to_string(lines[0].size())
                             : "lines: " + std::to_string(lines.size());
  });
  // The kept line is "head" plus six NUL bytes, so its first four bytes are "head" and its size is
  // 10.
  EXPECT_EQ(result, "head10");
}

// Both readers: a FIFO would block the open for ever, a device never ends.
TEST(FileReadersTest, OnlyARegularFileIsRead) {
  const struct {
    const char *reader;
    std::function<void(const std::string &)> read;
  } readers[] = {
      {"loader", [](const std::string &path) { ReadWithLoaderReader(path); }},
      {"editor", [](const std::string &path) { LoadLines(path); }},
  };
  TempDir dir;
  const std::vector<SpecialFile> files = SpecialFiles(dir);
  for (const auto &r : readers)
    for (const auto &f : files) {
      // A FIFO blocks its open until a writer appears, so the read is bounded by an alarm.
      const std::string result =
          WithinSeconds(10, [&] { return ErrorOf([&] { r.read(f.path); }); });
      EXPECT_EQ(result, "ﾌｧｲﾙ " + f.path + " は開けません") << r.reader << ": " << f.kind;
    }
}

// Every reader stops at the editor's limit: a sparse file that says how
// large it is is refused before a byte is read, and one that reports no size
// and never ends (a kernel file) once the limit is passed.
TEST(FileReadersTest, FileLargerThanTheLimitIsRefusedPromptly) {
  const struct {
    const char *reader;
    std::function<void(const std::string &)> read;
  } readers[] = {
      {"loader", [](const std::string &path) { ReadWithLoaderReader(path, 0); }},
      {"editor", [](const std::string &path) { LoadLines(path); }},
  };
  TempDir dir;
  const std::string sparse = dir / "sparse.def", endless = dir / "endless.def",
                    atLimit = dir / "at.def";
  // One byte past the limit, refused from the size the file reports; the file is sparse, so there
  // is no content to read.
  WriteSparse(sparse, "a\r\nb\r\n", static_cast<off_t>(kMaxListFileBytes) + 1);
  WriteSparse(atLimit, "a\r\nb\r\n", static_cast<off_t>(kMaxListFileBytes));
  ASSERT_EQ(::symlink("/proc/self/pagemap", endless.c_str()), 0);
  std::vector<std::string> files = {sparse};
  // The endless case is only added where the kernel file can actually be read.
  if (::access("/proc/self/pagemap", R_OK) == 0)
    files.push_back(endless);
  for (const auto &r : readers)
    for (const std::string &path : files) {
      // The endless file is only refused after the limit has been read, so it gets a longer alarm
      // than the FIFO cases.
      const std::string result = WithinSeconds(20, [&] { return ErrorOf([&] { r.read(path); }); });
      EXPECT_EQ(result, "ﾌｧｲﾙ " + path + " は大きすぎて開けません (64 MB まで)")
          << r.reader << ": " << path;
    }
  // As much as the editor takes is read to the end.
  EXPECT_EQ(ReadWithLoaderReader(atLimit, 0).size(), 3u);
}

TEST(TextFileReaderTest, OpenErrorsNameTheirCause) {
  TempDir dir;
  WriteFile(dir / "plain", "x\r\n");
  ::mkdir((dir / "folder").c_str(), 0755);
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {dir / "missing.def", "ﾌｧｲﾙが見つかりません"},
      {dir / "plain/SetKolvo.def", "不正なﾌｧｲﾙ名です"},
      {dir / std::string(300, 'n'), "不正なﾌｧｲﾙ名です"},
      {dir / "folder", "ﾌｧｲﾙ " + (dir / "folder") + " は開けません"}, // no regular file
  };
  for (const auto &c : cases)
    EXPECT_EQ(ErrorOf([&] { ReadWithLoaderReader(c.path); }), c.expected) << c.path;
}

TEST(TextFileReaderTest, UnreadableFileIsAccessDenied) {
  TempDir dir;
  testsupport::GiveToUnprivileged(dir.path());
  const std::string path = dir / "SetKolvo.def";
  const std::string result = RunInChild(
      [&] {
        WriteFile(path, "x\r\n");
        ::chmod(path.c_str(), 0);
        return ErrorOf([&] { ReadWithLoaderReader(path); });
      },
      /*dropRoot=*/true);
  if (result == "cannot drop root")
    GTEST_SKIP() << result;
  EXPECT_EQ(result, "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
}

TEST(TextFileReaderTest, TooManyOpenFiles) {
  TempDir dir;
  WriteFile(dir / "SetKolvo.def", "x\r\n");
  const std::string result = RunInChild([&] {
    // Allow no more descriptors than are open now, whichever those are.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    const rlimit few{static_cast<rlim_t>(lowestFree), old.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &few);
    // The limit is lifted again before the error is looked at: the
    // sanitizers' run-time needs a descriptor of its own to check an object's
    // type (it probes memory through a pipe) and would report a false fault.
    return ErrorOf([&] {
      try {
        ReadWithLoaderReader(dir / "SetKolvo.def");
      } catch (...) {
        ::setrlimit(RLIMIT_NOFILE, &old);
        throw;
      }
    });
  });
  EXPECT_EQ(result, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます");
}

TEST(TextFileReaderTest, DoesNotLeakItsDescriptor) {
  TempDir dir;
  WriteFile(dir / "f", "a\r\n");
  // The lowest free descriptor number, before and after, must be the same if neither the
  // successful read nor the failed open left a descriptor open.
  const int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(before);
  ReadWithLoaderReader(dir / "f");
  EXPECT_EQ(ErrorOf([&] { ReadWithLoaderReader(dir / "missing"); }), "ﾌｧｲﾙが見つかりません");
  const int after = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(after);
  EXPECT_EQ(after, before);
}

TEST(LoadLinesTest, SplitsLinesAsTheEditorListDoes) {
  const std::string big(10000, 'q');
  // Unlike the loader, the editor keeps NUL and 1A as ordinary bytes, never ends the file early,
  // and keeps every line whole.
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"empty line in between", "a\r\n\r\nb", {"a", "", "b"}},
      {"two line ends at the end", "ab\r\n\r\n", {"ab", ""}},
      {"LF then CR", "a\n\rb", {"a", "", "b"}},
      {"NUL inside a line", S("a\0b\r\nc", 6), {S("a\0b", 3), "c"}},
      {"NUL first", S("\0abc", 4), {S("\0abc", 4)}},
      {"NUL alone on a line", S("a\r\n\0\r\nb", 7), {"a", S("\0", 1), "b"}},
      {"1A is a line of its own", "ab\r\n\x1A", {"ab", "\x1A"}},
      {"1A inside a line", "a\x1A b\r\n", {"a\x1A b"}},
      {"invalid CP932 kept", "\xFF\xFD\x80\r\n", {"\xFF\xFD\x80"}},
      {"long line kept whole", big + "\r\nz", {big, "z"}},
  };
  TempDir dir;
  for (const auto &c : cases) {
    const std::string path = dir / "f.def";
    WriteFile(path, c.bytes);
    EXPECT_EQ(LoadLines(path), c.expected) << c.name;
    EXPECT_EQ(SplitLines(c.bytes), c.expected) << c.name << " (in memory)";
  }
}

TEST(LoadLinesTest, FileLargerThanTheLimitIsRefused) {
  TempDir dir;
  const std::string atLimit = dir / "at.def", over = dir / "over.def";
  WriteSparse(atLimit, "a\r\nb\r\n", kMaxListFileBytes);
  WriteSparse(over, "a\r\nb\r\n", kMaxListFileBytes + 1);
  // The NUL bytes after them are one long last line (compared, not printed).
  EXPECT_TRUE(LoadLines(atLimit) == (Lines{"a", "b", std::string(kMaxListFileBytes - 6, '\0')}));
  // Placed after the at-limit check, so that check still runs under AddressSanitizer.
  SKIP_WHERE_MEMORY_CANNOT_BE_CAPPED();
  const std::string result =
      WithMemoryCap(32 << 20, [&] { return ErrorOf([&] { LoadLines(over); }); });
  EXPECT_EQ(result, "ﾌｧｲﾙ " + over + " は大きすぎて開けません (64 MB まで)");
}

TEST(LoadLinesTest, UnreadableFileCannotBeOpened) {
  TempDir dir;
  ::mkdir((dir / "folder").c_str(), 0755);
  for (const std::string &path : {dir / "missing.def", dir / "folder"})
    EXPECT_EQ(ErrorOf([&] { LoadLines(path); }), "ﾌｧｲﾙ " + path + " は開けません");
}

TEST(ErrorTextTest, FolderIsShownAsTheSystemSpellsIt) {
  // A folder named 予定 in the system's file-name encoding; only entries are
  // CP932, so the path must never be decoded as CP932 ("莠亥ｮ...").
  TempDir dir;
  TempDir locales;
  struct Case {
    std::string name, folderBytes;
    testsupport::LocaleVars vars;
  };
  std::vector<Case> cases = {
      {"UTF-8 locale", "予定", {{"LANG", "C.UTF-8"}}},
      {"LANG=C", "予定", {{"LANG", "C"}}},
      {"LANG unset", "予定", {}},
  };
  if (testsupport::MakeEucJpLocale(locales.path()))
    cases.push_back({"EUC-JP locale",
                     "\xCD\xBD\xC4\xEA",
                     {{"LOCPATH", locales.path().c_str()}, {"LANG", "ja_JP.eucJP"}}});
  for (const auto &c : cases) {
    // The folder name's bytes are in the encoding of the locale under test, while the error text
    // must always show the UTF-8 spelling.
    const std::string folder = dir / c.folderBytes;
    std::filesystem::create_directory(folder);
    ::mkfifo((folder + "/fifo.def").c_str(), 0600);
    ::mkdir((folder + "/SetKolvo.def").c_str(), 0700);
    const std::string shown = dir.path() + "/予定";
    // Set after the folder exists, so only the reading and saving calls see this locale.
    testsupport::LocaleEnv env(c.vars);
    EXPECT_EQ(ErrorOf([&] { LoadLines(folder + "/missing.def"); }),
              "ﾌｧｲﾙ " + shown + "/missing.def は開けません")
        << c.name;
    EXPECT_EQ(ErrorOf([&] { ReadWithLoaderReader(folder + "/fifo.def"); }),
              "ﾌｧｲﾙ " + shown + "/fifo.def は開けません")
        << c.name;
    EXPECT_EQ(ErrorOf([&] { SaveLines(folder + "/SetKolvo.def", {"x"}); }),
              "ﾌｧｲﾙ " + shown + "/SetKolvo.def を作成できません")
        << c.name;
    // Removed so that the next case, which may use the same bytes, starts from an empty folder.
    std::filesystem::remove_all(folder);
  }
}

TEST(SaveLinesTest, WritesEveryLineWithCrLf) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  const Lines lines = {"24/05/01  24/12/31  10:05  \x96\x88\x93\xFA        a.sh", "",
                       "\xFF\x1A raw", std::string(5000, 'w')};
  SaveLines(path, lines);
  std::string expected;
  for (const auto &l : lines)
    expected += l + "\r\n";
  // Every line, the last and the empty one included, ends in CR LF, and the bytes are unchanged.
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(JoinLines(lines), expected);
  EXPECT_EQ(LoadLines(path), lines);
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"}); // no temporary file stays

  // An empty list leaves an empty file, from which the loader reads no lines.
  SaveLines(path, {});
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(ReadWithLoaderReader(path), Lines{});
}

TEST(SaveLinesTest, KeepsPermissionBits) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  for (const mode_t mode : {0640, 0604, 0600, 0664}) {
    WriteFile(path, "old\r\n");
    ::chmod(path.c_str(), mode);
    SaveLines(path, {"new"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masked with 07777 to compare only the permission bits, not the file type.
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadFile(path), "new\r\n");
  }
}

TEST(SaveLinesTest, NewFileFollowsTheUmask) {
  TempDir dir;
  for (const mode_t mask : {022, 077, 002}) {
    const std::string path = dir / ("new" + std::to_string(mask));
    // The umask is process-wide, so it is restored right after the save.
    const mode_t old = ::umask(mask);
    SaveLines(path, {"x"});
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // For example, 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

TEST(SaveLinesTest, SymbolicLinkStaysALink) {
  TempDir dir;
  ::mkdir((dir / "real").c_str(), 0755);
  const std::string target = dir / "real/schedule.def";
  WriteFile(target, "old\r\n");
  ::chmod(target.c_str(), 0640);
  const struct {
    std::string link, pointsTo;
  } links[] = {{dir / "abs.def", target}, {dir / "rel.def", "real/schedule.def"}};
  for (const auto &l : links) {
    ASSERT_EQ(::symlink(l.pointsTo.c_str(), l.link.c_str()), 0);
    SaveLines(l.link, {"via " + l.pointsTo});
    struct stat st {};
    // lstat checks the link itself, which must not have been replaced by a regular file.
    ASSERT_EQ(::lstat(l.link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << l.link;
    EXPECT_EQ(ReadFile(target), "via " + l.pointsTo + "\r\n");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  // No temporary file is left beside the target.
  EXPECT_EQ(FolderEntries(dir / "real"), Lines{"schedule.def"});
}

TEST(SaveLinesTest, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  ASSERT_EQ(::symlink("made.def", (dir / "link.def").c_str()), 0);
  SaveLines(dir / "link.def", {"a"});
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link.def").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The dangling link's target is created relative to the link's folder.
  EXPECT_EQ(ReadFile(dir / "made.def"), "a\r\n");
}

TEST(SaveLinesTest, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  testsupport::GiveToUnprivileged(dir.path());
  const std::string path = dir / "SetKolvo.def";
  const std::string result = RunInChild(
      [&] {
        WriteFile(path, "old\r\n");
        ::chmod(path.c_str(), 0444);
        return ErrorOf([&] { SaveLines(path, {"new"}); });
      },
      /*dropRoot=*/true);
  if (result == "cannot drop root")
    GTEST_SKIP() << result;
  EXPECT_EQ(result, "ﾌｧｲﾙ " + path + " を作成できません");
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"});
}

TEST(SaveLinesTest, FolderWithoutWritePermission) {
  TempDir dir;
  testsupport::GiveToUnprivileged(dir.path());
  const std::string path = dir / "SetKolvo.def";
  const std::string result = RunInChild(
      [&] {
        WriteFile(path, "old\r\n");
        ::chmod(dir.path().c_str(), 0555);
        return ErrorOf([&] { SaveLines(path, {"new"}); }) + "|" +
               ErrorOf([&] { SaveLines(dir / "other.def", {"new"}); });
      },
      /*dropRoot=*/true);
  if (result == "cannot drop root")
    GTEST_SKIP() << result;
  EXPECT_EQ(result,
            "ﾌｧｲﾙ " + path + " を作成できません|ﾌｧｲﾙ " + (dir / "other.def") + " を作成できません");
  EXPECT_EQ(ReadFile(path), "old\r\n");
}

TEST(SaveLinesTest, WriteFailureKeepsTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "old line\r\n");
  const std::string result = RunInChild([&] {
    // A file size limit makes the write fail part way, as a full disk would.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 10200 bytes of content exceed the 1000-byte cap, and with SIGXFSZ ignored the write returns
    // an error instead of killing the child.
    return ErrorOf([&] { SaveLines(path, Lines(100, std::string(100, 'n'))); });
  });
  EXPECT_EQ(result, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
  EXPECT_EQ(ReadFile(path), "old line\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"});
}

TEST(SaveLinesTest, FolderInPlaceOfTheFile) {
  TempDir dir;
  ::mkdir((dir / "SetKolvo.def").c_str(), 0755);
  EXPECT_EQ(ErrorOf([&] { SaveLines(dir / "SetKolvo.def", {"x"}); }),
            "ﾌｧｲﾙ " + (dir / "SetKolvo.def") + " を作成できません");
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"});
}

TEST(SaveLinesTest, AnotherOwnersFileKeepsItsOwnerAndGroup) {
  // A schedule in a shared folder that the saving user may write but does
  // not own: renaming a new file over it would hand it to the saver.
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make files of other owners";
  const uid_t nobody = testsupport::kNobody;
  const struct {
    const char *name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } cases[] = {
      {"another owner, the saver's group", 0, nobody, 0664},
      {"the saver's own file, another group", nobody, 0, 0644},
  };
  for (const auto &c : cases) {
    TempDir dir;
    // The folder belongs to the saving user, so leftovers can be created and removed there.
    testsupport::GiveToUnprivileged(dir.path());
    const std::string path = dir / "SetKolvo.def";
    WriteFile(path, "old\r\n");
    ASSERT_EQ(::chown(path.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::string result =
        RunInChild([&] { return ErrorOf([&] { SaveLines(path, {"new"}); }); }, /*dropRoot=*/true);
    EXPECT_EQ(result, "no error") << c.name;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.uid) << c.name;
    EXPECT_EQ(st.st_gid, c.gid) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(ReadFile(path), "new\r\n") << c.name;
    EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"}) << c.name;
  }
}

TEST(SaveLinesTest, HardLinksStayLinked) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def", other = dir / "other.def";
  // The old content is longer than the new, so a rewrite in place must also cut the file to its
  // new length.
  WriteFile(path, "old line that is longer\r\n");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  SaveLines(other, {"new"});
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The same inode with two links shows the content was rewritten through the link, not renamed
  // over it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(ReadFile(path), "new\r\n");
  EXPECT_EQ(ReadFile(other), "new\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), (Lines{"SetKolvo.def", "other.def"}));
}

TEST(SaveLinesTest, BindMountedFileIsRewrittenInPlace) {
  // A file mounted over the definition file's name (as containers do)
  // cannot be renamed over (EBUSY).
  TempDir dir, elsewhere;
  const std::string path = dir / "SetKolvo.def", real = elsewhere / "real.def";
  WriteFile(path, "placeholder\r\n");
  WriteFile(real, "old line that is longer\r\n");
  const std::string result = RunInChild([&] {
    // A private mount namespace keeps the bind mount inside the child. Making / private first
    // stops it from reaching the parent's mounts.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(real.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::string("no bind mount here");
    const std::string error = ErrorOf([&] { SaveLines(path, {"new"}); });
    return error + "|" + ReadFile(path);
  });
  if (result == "no bind mount here")
    GTEST_SKIP() << result;
  EXPECT_EQ(result, "no error|new\r\n");
  // The save reached the mounted file, not the name it was mounted over.
  EXPECT_EQ(ReadFile(real), "new\r\n");
  EXPECT_EQ(ReadFile(path), "placeholder\r\n"); // the mount was the child's alone
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"});
  EXPECT_EQ(FolderEntries(elsewhere.path()), Lines{"real.def"});
}

// Saves in a child that is killed part way through writing the new content:
// a file size limit with SIGXFSZ at its default ends it right there.
std::string KilledWhileWriting(const std::string &path, const detail::SaveWay &way) {
  return RunInChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit small{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Takes an explicit SaveWay, so a test can choose how the temporary file is made.
    detail::SaveLinesWith(path, Lines(100, std::string(100, 'n')), way);
    return std::string("not killed");
  });
}

TEST(SaveLinesTest, KilledSaveLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "old\r\n");
  // The default SaveWay; nothing may be left behind, not even a temporary file.
  EXPECT_EQ(KilledWhileWriting(path, {}), "child died");
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"});
}

TEST(SaveLinesTest, NextSaveRemovesWhatAKilledOneLeft) {
  // Where the file system has no unnamed files, a killed save leaves its
  // named temporary file; the next save clears it away.
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "old\r\n");
  detail::SaveWay named;
  // Forces a named temporary file, as used where unnamed ones are unavailable.
  named.unnamedTemp = false;
  EXPECT_EQ(KilledWhileWriting(path, named), "child died");
  const Lines left = FolderEntries(dir.path());
  ASSERT_EQ(left.size(), 2u);
  // A dot sorts before "S", so the leftover is the first entry. Its name begins with the 14
  // characters ".SetKolvo.def.".
  EXPECT_EQ(left[0].substr(0, 14), ".SetKolvo.def.");
  SaveLines(path, {"new"});
  EXPECT_EQ(FolderEntries(dir.path()), Lines{"SetKolvo.def"});
  EXPECT_EQ(ReadFile(path), "new\r\n");
}

TEST(SaveLinesTest, OnlyLeftoversOfThisFileNoSaveHoldsAreRemoved) {
  TempDir dir;
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, "old\r\n");
  // Kept: names with other endings, another file's leftover, a name without the leading dot, and
  // one held under a lock.
  const Lines kept = {".SetKolvo.def.bak", ".SetKolvo.def.abc", ".other.def.Ab12Cd",
                      "SetKolvo.def.Ab12Cd", ".SetKolvo.def.Held01"};
  for (const auto &name : kept)
    WriteFile(dir / name, "x");
  WriteFile(dir / ".SetKolvo.def.Gone99", "x");
  ::mkdir((dir / ".SetKolvo.def.Dir123").c_str(), 0700);
  // A save under way in another process holds its file locked.
  const int held = ::open((dir / ".SetKolvo.def.Held01").c_str(), O_RDONLY | O_CLOEXEC);
  // An exclusive flock stands for a save in progress; that file must survive this save.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  SaveLines(path, {"new"});
  ::close(held);
  Lines expected = kept;
  expected.push_back(".SetKolvo.def.Dir123");
  expected.push_back("SetKolvo.def");
  std::sort(expected.begin(), expected.end());
  // Only .SetKolvo.def.Gone99 is removed; the folder of that form and every kept name remain.
  EXPECT_EQ(FolderEntries(dir.path()), expected);
}

TEST(SaveLinesTest, WhatIsNoRegularFileIsNotReplaced) {
  TempDir dir;
  for (const auto &f : SpecialFiles(dir)) {
    const std::string result =
        WithinSeconds(10, [&] { return ErrorOf([&] { SaveLines(f.path, {"x"}); }); });
    EXPECT_EQ(result, "ﾌｧｲﾙ " + f.path + " を作成できません") << f.kind;
  }
  // The FIFO and the socket are still in place after the refused saves.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.def"));
  EXPECT_TRUE(std::filesystem::is_socket(dir / "socket.def"));
}

TEST(FileExistsTest, OnlyFilesCount) {
  TempDir dir;
  WriteFile(dir / "file", "");
  ::mkdir((dir / "folder").c_str(), 0755);
  ::symlink("file", (dir / "link").c_str());
  ::symlink("gone", (dir / "dangling").c_str());
  EXPECT_TRUE(FileExists(dir / "file"));
  // A link counts as its target, so a dangling link counts as missing.
  EXPECT_TRUE(FileExists(dir / "link"));
  EXPECT_FALSE(FileExists(dir / "folder"));
  EXPECT_FALSE(FileExists(dir / "dangling"));
  EXPECT_FALSE(FileExists(dir / "missing"));
}

TEST(FolderExistsTest, OnlyFoldersCount) {
  TempDir dir;
  WriteFile(dir / "file", "");
  ::mkdir((dir / "folder").c_str(), 0755);
  ::symlink("folder", (dir / "link").c_str());
  ::symlink("gone", (dir / "dangling").c_str());
  EXPECT_TRUE(FolderExists(dir / "folder"));
  EXPECT_TRUE(FolderExists(dir / "link"));
  for (const char *name : {"file", "dangling", "missing"})
    EXPECT_FALSE(FolderExists(dir / name)) << name;
}

TEST(CreateEmptyFileTest, CreatesOnlyWhereNothingIsNamed) {
  TempDir dir;
  EXPECT_TRUE(CreateEmptyFile(dir / "new"));
  EXPECT_TRUE(FileExists(dir / "new"));
  EXPECT_EQ(ReadFile(dir / "new"), "");
  WriteFile(dir / "full", "content");
  ::mkdir((dir / "folder").c_str(), 0755);
  ::symlink("gone", (dir / "dangling").c_str());
  // Any existing name refuses creation, a dangling link included, and nothing is created through
  // that link.
  for (const char *taken : {"full", "folder", "dangling"})
    EXPECT_FALSE(CreateEmptyFile(dir / taken)) << taken;
  EXPECT_EQ(ReadFile(dir / "full"), "content");
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
  // A missing parent folder makes creation fail instead of creating the folder.
  EXPECT_FALSE(CreateEmptyFile(dir / "missing/new"));
}

TEST(CurrentDirTest, IsTheWorkingDirectory) {
  TempDir dir;
  // Compared with the resolved path, because the working directory is reported without symbolic
  // links.
  char *real = ::realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string expected = real;
  std::free(real);
  const std::string saved = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(CurrentDir(), expected);
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(CurrentDir(), "/");
  // The working directory is process-wide, so it is restored for the tests that follow.
  ASSERT_EQ(::chdir(saved.c_str()), 0);
}

} // namespace
