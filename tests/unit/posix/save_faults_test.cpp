// A save stopped at each of its steps, by a kill or a failing disk, on each
// way a save takes, and what the next reader then finds.
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/posix/save_way.h"
#include "posix/PosixSupport.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

using namespace platform;
using detail::SaveStep;
using detail::SaveWay;
using testsupport::ReadFile;
using testsupport::RunInChild;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Lines = std::vector<std::string>;

// `count` lines of 100 bytes each, CR LF included.
Lines Filled(size_t count, char c) {
  return Lines(count, std::string(98, c));
}

std::string ErrorOf(const std::function<void()> &fn) {
  try {
    fn();
  } catch (const Error &e) {
    return e.what();
  }
  return "no error";
}

// Every name under the folder, folders' contents included, sorted.
Lines Entries(const std::string &dir) {
  Lines names;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(e.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The ways a save reaches the file: replacing it by rename, or rewriting it
// in place since another name shares it, also through a symbolic link.
enum class Way { Rename, HardLinked, LinkToHardLinked };

struct Schedule {
  TempDir dir;
  std::string path; // the name the program is given
  std::string real; // the file itself
  Lines clean;      // the folder's names with nothing left beside the file

  Schedule(Way way, const Lines &lines) {
    switch (way) {
    case Way::Rename:
      path = real = dir / "SetKolvo.def";
      WriteFile(real, JoinLines(lines));
      clean = {"SetKolvo.def"};
      break;
    case Way::HardLinked:
      path = real = dir / "SetKolvo.def";
      WriteFile(real, JoinLines(lines));
      std::filesystem::create_hard_link(real, dir / "other.def");
      clean = {"SetKolvo.def", "other.def"};
      break;
    case Way::LinkToHardLinked:
      path = dir / "SetKolvo.def";
      real = dir / "real/schedule.def";
      std::filesystem::create_directory(dir / "real");
      WriteFile(real, JoinLines(lines));
      std::filesystem::create_hard_link(real, dir / "real/copy.def");
      std::filesystem::create_symlink("real/schedule.def", path);
      clean = {"SetKolvo.def", "real", "real/copy.def", "real/schedule.def"};
      break;
    }
  }
};

const char *WayName(Way way) {
  switch (way) {
  case Way::Rename:
    return "rename";
  case Way::HardLinked:
    return "in place";
  case Way::LinkToHardLinked:
    return "in place through a link";
  }
  return "";
}

// The readers of the file: the clock's loader (and the check, which reads
// with it) and the editor's list.
enum class Reader { Loader, Editor };

std::string ReadAs(Reader reader, const std::string &path) {
  if (reader == Reader::Editor)
    return JoinLines(LoadLines(path));
  TextFileReader loader(path);
  Lines lines;
  while (!loader.Eof())
    lines.push_back(loader.ReadLine());
  return JoinLines(lines);
}

// Past `bytes` a write by this process fails as on a full disk, or, with
// `killed`, the process is killed right there.
void LimitFileSize(rlim_t bytes, bool killed) {
  ::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void Kill() {
  ::raise(SIGKILL);
}

const Lines kOld = Filled(20, 'o');

// What a save said and which content the next reader finds.
struct Outcome {
  std::string said;
  bool newContent;
};

const std::string kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
const Outcome kOldKept{kWriteError, false};
const Outcome kKilledOld{"child died", false};
const Outcome kKilledNew{"child died", true};
const Outcome kSaved{"no error", true};

struct Fault {
  std::string name;
  Lines saved;
  std::optional<SaveStep> at; // none: from the start of the save
  std::function<void()> act;
  Outcome byRename, inPlace;
};

const std::vector<Fault> &Faults() {
  static const std::vector<Fault> faults = {
      {"disk full while the copy is written", Filled(100, 'n'), std::nullopt,
       [] { LimitFileSize(1000, false); }, kOldKept, kOldKept},
      {"killed with the copy complete", Filled(100, 'n'), SaveStep::CopyComplete, Kill, kKilledOld,
       kKilledOld},
      {"killed with the journal marked", Filled(100, 'n'), SaveStep::JournalMarked, Kill, kSaved,
       kKilledNew},
      {"disk full when room is reserved", Filled(100, 'n'), SaveStep::JournalMarked,
       [] { LimitFileSize(4096, false); }, kSaved, kOldKept},
      {"killed with room reserved", Filled(100, 'n'), SaveStep::RoomReserved, Kill, kSaved,
       kKilledNew},
      {"killed part way through a growing rewrite", Filled(100, 'n'), SaveStep::RoomReserved,
       [] { LimitFileSize(1000, true); }, kSaved, kKilledNew},
      {"killed part way through a shrinking rewrite", Filled(5, 'n'), SaveStep::RoomReserved,
       [] { LimitFileSize(200, true); }, kSaved, kKilledNew},
      {"write failure part way through the rewrite",
       Filled(100, 'n'),
       SaveStep::RoomReserved,
       [] { LimitFileSize(1000, false); },
       kSaved,
       {kWriteError, true}},
      {"killed with the file rewritten", Filled(100, 'n'), SaveStep::Rewritten, Kill, kSaved,
       kKilledNew},
  };
  return faults;
}

// Saves `lines` in a child, the fault acting where it belongs.
std::string SaveWithFault(const std::string &path, const Lines &lines, const Fault &fault) {
  return RunInChild([&] {
    if (!fault.at)
      fault.act();
    SaveWay way;
    way.reached = [&](SaveStep step) {
      if (fault.at == step)
        fault.act();
    };
    return ErrorOf([&] { detail::SaveLinesWith(path, lines, way); });
  });
}

TEST(SaveFaultsTest, NextReaderFindsTheOldOrTheNewScheduleWhole) {
  for (const Way way : {Way::Rename, Way::HardLinked, Way::LinkToHardLinked})
    for (const Fault &fault : Faults())
      for (const Reader reader : {Reader::Loader, Reader::Editor}) {
        const std::string what = std::string(WayName(way)) + ", " + fault.name + ", read by the " +
                                 (reader == Reader::Loader ? "loader" : "editor");
        Schedule s(way, kOld);
        struct stat before {};
        ASSERT_EQ(::stat(s.real.c_str(), &before), 0);
        const Outcome &expected = way == Way::Rename ? fault.byRename : fault.inPlace;
        const std::string content = JoinLines(expected.newContent ? fault.saved : kOld);

        EXPECT_EQ(SaveWithFault(s.path, fault.saved, fault), expected.said) << what;
        EXPECT_EQ(ReadAs(reader, s.path), content) << what;
        // The reader has left the file itself whole, and the same file.
        EXPECT_EQ(ReadFile(s.real), content) << what;
        struct stat after {};
        ASSERT_EQ(::stat(s.real.c_str(), &after), 0);
        if (way != Way::Rename) {
          EXPECT_TRUE(after.st_ino == before.st_ino && after.st_nlink == 2) << what;
        }

        // The next save leaves nothing beside the file.
        SaveLines(s.path, {"final"});
        EXPECT_EQ(ReadFile(s.real), "final\r\n") << what;
        EXPECT_EQ(Entries(s.dir.path()), s.clean) << what;
      }
}

const Fault &FaultNamed(const std::string &name) {
  for (const Fault &fault : Faults())
    if (fault.name == name)
      return fault;
  throw std::runtime_error("no fault " + name);
}

TEST(SaveFaultsTest, FailedSaveKeepsARewriteNotYetFinished) {
  const Fault &killed = FaultNamed("killed part way through a growing rewrite");
  for (const char *failure :
       {"disk full while the copy is written", "disk full when room is reserved"}) {
    Schedule s(Way::HardLinked, kOld);
    ASSERT_EQ(SaveWithFault(s.path, killed.saved, killed), "child died");
    // A save that fails must not take the earlier one's copy with it.
    EXPECT_EQ(SaveWithFault(s.path, Filled(150, 'x'), FaultNamed(failure)), kWriteError) << failure;
    EXPECT_EQ(ReadAs(Reader::Editor, s.path), JoinLines(killed.saved)) << failure;
    EXPECT_EQ(ReadFile(s.real), JoinLines(killed.saved)) << failure;
    EXPECT_EQ(Entries(s.dir.path()), s.clean) << failure;
  }
}

TEST(SaveFaultsTest, ReaderKilledWhileFinishingLeavesItToTheNext) {
  Schedule s(Way::HardLinked, kOld);
  const Fault &killed = FaultNamed("killed part way through a growing rewrite");
  ASSERT_EQ(SaveWithFault(s.path, killed.saved, killed), "child died");
  for (const size_t limit : {500, 3000}) {
    const std::string result = RunInChild([&] {
      LimitFileSize(limit, true);
      return ReadAs(Reader::Loader, s.path);
    });
    EXPECT_EQ(result, "child died") << limit;
  }
  EXPECT_EQ(ReadAs(Reader::Loader, s.path), JoinLines(killed.saved));
  EXPECT_EQ(ReadFile(s.real), JoinLines(killed.saved));
  EXPECT_EQ(Entries(s.dir.path()), s.clean);
}

TEST(SaveFaultsTest, WhileAnotherFinishesTheRewriteItsCopyIsRead) {
  Schedule s(Way::HardLinked, kOld);
  const Fault &killed = FaultNamed("killed part way through a growing rewrite");
  ASSERT_EQ(SaveWithFault(s.path, killed.saved, killed), "child died");
  const std::string torn = ReadFile(s.real);
  ASSERT_NE(torn, JoinLines(killed.saved));
  {
    // Another process at the rewrite holds the file locked.
    const int busy = ::open(s.real.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    for (const Reader reader : {Reader::Loader, Reader::Editor})
      EXPECT_EQ(ReadAs(reader, s.path), JoinLines(killed.saved));
    EXPECT_EQ(ReadFile(s.real), torn); // left to the one at it
    ::close(busy);
  }
  EXPECT_EQ(ReadAs(Reader::Editor, s.path), JoinLines(killed.saved));
  EXPECT_EQ(ReadFile(s.real), JoinLines(killed.saved));
  EXPECT_EQ(Entries(s.dir.path()), s.clean);
}

TEST(SaveFaultsTest, FullDiskChangesNothingOfAFileRewrittenInPlace) {
  // A real small file system, filled up so that the complete copy still
  // fits but the file cannot grow to the new size.
  TempDir dir;
  const std::string mnt = dir.path(), path = dir / "SetKolvo.def";
  const Lines saved = Filled(240, 'n'); // 24,000 bytes
  const std::string result = RunInChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("plandrel-test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
      return std::string("no tmpfs here");
    WriteFile(path, JoinLines(kOld));
    std::filesystem::create_hard_link(path, dir / "other.def");
    struct statvfs fs {};
    ::statvfs(mnt.c_str(), &fs);
    const size_t page = fs.f_bsize, free = fs.f_bavail * fs.f_bsize;
    const size_t copy = (JoinLines(saved).size() + page - 1) / page * page;
    WriteFile(dir / "filler", std::string(free - copy - page, 'f'));
    const std::string said = ErrorOf([&] { SaveLines(path, saved); });
    std::filesystem::remove(dir / "filler");
    Lines entries = Entries(mnt);
    std::string names;
    for (const auto &e : entries)
      names += e + " ";
    return said + "|" + ReadFile(path) + "|" + ReadAs(Reader::Editor, path) + "|" + names;
  });
  if (result == "no tmpfs here")
    GTEST_SKIP() << result;
  const std::string old = JoinLines(kOld);
  EXPECT_EQ(result, kWriteError + "|" + old + "|" + old + "|SetKolvo.def other.def ");
}

TEST(SaveFaultsTest, GroupMembersCutShortSaveIsFinishedByTheFilesOwner) {
  // A schedule shared through a group: a member whose own group is another
  // saves it, and is killed part way through the rewrite.
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make a user of two groups";
  const gid_t shared = 4242;
  TempDir dir;
  ASSERT_EQ(::chown(dir.path().c_str(), 0, shared), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
  const std::string path = dir / "SetKolvo.def";
  WriteFile(path, JoinLines(kOld));
  ASSERT_EQ(::chown(path.c_str(), 0, shared), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  const Fault &killed = FaultNamed("killed part way through a growing rewrite");
  const std::string result = RunInChild([&] {
    const gid_t groups[] = {shared};
    if (::setgroups(1, groups) != 0 || ::setgid(testsupport::kNobody) != 0 ||
        ::setuid(testsupport::kNobody) != 0)
      return std::string("cannot become a group member");
    return SaveWithFault(path, killed.saved, killed);
  });
  EXPECT_EQ(result, "child died");
  // Read by the file's owner.
  EXPECT_EQ(ReadAs(Reader::Loader, path), JoinLines(killed.saved));
  EXPECT_EQ(ReadFile(path), JoinLines(killed.saved));
  EXPECT_EQ(Entries(dir.path()), Lines{"SetKolvo.def"});
}

// A journal is taken only from someone who could have written the file
// itself, and only where nobody else can have changed it.
TEST(SaveFaultsTest, JournalOfSomeoneWhoCouldNotWriteTheFileIsIgnored) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make files of other owners";
  const uid_t me = testsupport::kNobody, other = 12345, root = 0;
  const gid_t myGroup = testsupport::kNobody, otherGroup = 12345;
  enum Kind { Regular, SymbolicLink, HardLinked };
  const struct {
    const char *name;
    uid_t fileUid;
    gid_t fileGid;
    mode_t fileMode;
    uid_t copyUid;
    gid_t copyGid;
    mode_t copyMode;
    Kind kind;
    bool read, finished;
  } cases[] = {
      {"my own", me, myGroup, 0644, me, myGroup, 0644, Regular, true, true},
      {"planted by another user", me, myGroup, 0644, other, otherGroup, 0644, Regular, false,
       false},
      {"anyone may change it", me, myGroup, 0644, me, myGroup, 0666, Regular, false, false},
      {"a group that may not write the file may change it", me, myGroup, 0644, me, otherGroup, 0664,
       Regular, false, false},
      {"the file's owner's", other, myGroup, 0664, other, otherGroup, 0644, Regular, true, true},
      {"a member of the file's writing group", root, myGroup, 0664, other, myGroup, 0640, Regular,
       true, true},
      {"a member of a group that may not write", root, myGroup, 0644, other, myGroup, 0644, Regular,
       false, false},
      {"root's, the file mine", me, myGroup, 0644, root, root, 0644, Regular, true, true},
      {"root's, the file not mine to write", root, root, 0644, root, root, 0644, Regular, true,
       false},
      {"a symbolic link to my copy", me, myGroup, 0644, me, myGroup, 0644, SymbolicLink, false,
       false},
      {"hard-linked elsewhere", me, myGroup, 0644, me, myGroup, 0644, HardLinked, false, false},
  };
  for (const auto &c : cases) {
    TempDir dir;
    testsupport::GiveToUnprivileged(dir.path());
    const std::string path = dir / "SetKolvo.def", copy = dir / ".SetKolvo.def.rewrite";
    WriteFile(path, "old\r\n");
    ASSERT_EQ(::chown(path.c_str(), c.fileUid, c.fileGid), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    const std::string made = c.kind == Regular ? copy : dir / "made";
    WriteFile(made, "new\r\n");
    ASSERT_EQ(::chown(made.c_str(), c.copyUid, c.copyGid), 0);
    ASSERT_EQ(::chmod(made.c_str(), c.copyMode), 0);
    if (c.kind == SymbolicLink) {
      ASSERT_EQ(::symlink("made", copy.c_str()), 0);
    }
    if (c.kind == HardLinked) {
      ASSERT_EQ(::link(made.c_str(), copy.c_str()), 0);
    }
    const std::string result =
        RunInChild([&] { return ReadAs(Reader::Editor, path); }, /*dropRoot=*/true);
    EXPECT_EQ(result, c.read ? "new\r\n" : "old\r\n") << c.name;
    EXPECT_EQ(ReadFile(path), c.finished ? "new\r\n" : "old\r\n") << c.name;
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(copy)), !c.finished)
        << c.name;
  }
}

} // namespace
