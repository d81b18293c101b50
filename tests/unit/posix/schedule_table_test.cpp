#include "core/ScheduleTable.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/text.h"
#include "posix/PosixSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

using namespace core;
using platform::Cp932;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One line as the editor writes it, spelled out byte by byte.
Bytes Line(const Bytes &from, const Bytes &to, const Bytes &time, const char *week,
           const Bytes &fname) {
  return from + "  " + to + "  " + time + "  " + Cp932(week) + "        " + fname;
}

Bytes Lines(const std::vector<Bytes> &lines) {
  Bytes file;
  for (const auto &l : lines)
    file += l + "\r\n";
  return file;
}

class ScheduleTableTest : public ::testing::Test {
protected:
  std::string Def() const { return dir_ / "SetKolvo.def"; }
  void Load(const Bytes &content) {
    WriteFile(Def(), content);
    table_.LoadData(Def());
  }

  TempDir dir_;
  ScheduleTable table_;
};

TEST_F(ScheduleTableTest, MissingFileIsCreatedEmpty) {
  table_.LoadData(Def());
  EXPECT_EQ(table_.NextIndex, 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(Def()));
  EXPECT_EQ(std::filesystem::file_size(Def()), 0u);
}

TEST_F(ScheduleTableTest, FileOthersCouldHaveWrittenIsRefused) {
  // Its programs would run as this user: the loader will not take them in,
  // and tells so with the error of a file it may not open.
  const Bytes content = Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a")});
  struct Case {
    const char *name;
    std::function<void()> plant;
  };
  std::vector<Case> cases = {{"anyone may write it", [&] { ::chmod(Def().c_str(), 0666); }}};
  if (::geteuid() == 0) // another user's file needs root to make
    cases.push_back({"another user's in a folder anyone may write", [&] {
                       ::chmod(dir_.path().c_str(), 01777);
                       ::chown(Def().c_str(), testsupport::kNobody, testsupport::kNobody);
                     }});
  for (const auto &c : cases) {
    Load(content);
    ASSERT_EQ(table_.NextIndex, 2) << c.name;
    c.plant();
    try {
      table_.LoadData(Def());
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const platform::Error &e) {
      EXPECT_STREQ(e.what(), "ﾌｧｲﾙへのｱｸｾｽが拒否されました") << c.name;
    }
    EXPECT_EQ(table_.NextIndex, 1) << c.name;
    std::filesystem::remove(Def());
  }
}

TEST_F(ScheduleTableTest, FolderOfThatNameGivesTheOpenError) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a")}));
  ASSERT_EQ(table_.NextIndex, 2);
  std::filesystem::remove(Def());
  std::filesystem::create_directory(Def());
  std::string error = "no error";
  try {
    table_.LoadData(Def());
  } catch (const platform::Error &e) {
    error = e.what();
  }
  EXPECT_EQ(error, "ﾌｧｲﾙ " + Def() + " は開けません");
  EXPECT_EQ(table_.NextIndex, 1);
  EXPECT_TRUE(std::filesystem::is_directory(Def()));
}

TEST_F(ScheduleTableTest, DanglingLinkIsNotFollowedToCreateItsTarget) {
  // A link that leads nowhere may point anywhere, into another user's
  // folder too: the file it names is never made.
  TempDir elsewhere;
  const std::string target = elsewhere / "planted.def";
  for (const std::string &pointsTo : {target, std::string("planted.def")}) {
    std::filesystem::remove(Def());
    ASSERT_EQ(::symlink(pointsTo.c_str(), Def().c_str()), 0);
    table_.LoadData(Def()); // raises nothing: the file could not be made
    EXPECT_EQ(table_.NextIndex, 1) << pointsTo;
    EXPECT_TRUE(std::filesystem::is_symlink(Def())) << pointsTo;
    EXPECT_FALSE(std::filesystem::exists(target)) << pointsTo;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "planted.def")) << pointsTo;
  }
}

TEST_F(ScheduleTableTest, UncreatableFileLeavesAnEmptyTable) {
  table_.LoadData(dir_ / "no/such/folder/SetKolvo.def");
  EXPECT_EQ(table_.NextIndex, 1);
}

TEST_F(ScheduleTableTest, EmptyFileHasNoEntries) {
  Load("");
  EXPECT_EQ(table_.NextIndex, 1);
}

TEST_F(ScheduleTableTest, LinesFillSlotsInFileOrder) {
  Load(Lines({Line("24/05/01", "24/12/31", "10:05", "毎日", "/bin/first"),
              Line("23/01/02", "23/02/03", "23:59", "日曜", "second with blanks "),
              Line("99/12/25", "00/01/05", "00:00", "土曜", Cp932("予定.exe"))}));
  ASSERT_EQ(table_.NextIndex, 4);
  const TimeData &a = table_.TimeList[1], &b = table_.TimeList[2], &c = table_.TimeList[3];
  EXPECT_EQ(a.From, "24/05/01");
  EXPECT_EQ(a.To, "24/12/31");
  EXPECT_EQ(a.Time, "10:05");
  EXPECT_EQ(a.Week, 0);
  EXPECT_EQ(a.Fname, "/bin/first");
  EXPECT_EQ(b.From, "23/01/02");
  EXPECT_EQ(b.Time, "23:59");
  EXPECT_EQ(b.Week, 1);
  EXPECT_EQ(b.Fname, "second with blanks ");
  EXPECT_EQ(c.To, "00/01/05");
  EXPECT_EQ(c.Week, 7);
  EXPECT_EQ(c.Fname, Cp932("予定.exe"));
}

TEST_F(ScheduleTableTest, EveryWeekWordGivesItsCode) {
  const char *words[] = {"毎日", "日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"};
  std::vector<Bytes> lines;
  for (const char *w : words)
    lines.push_back(Line("24/01/01", "24/12/31", "10:00", w, "x"));
  Load(Lines(lines));
  ASSERT_EQ(table_.NextIndex, 9);
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(table_.TimeList[i].Week, i - 1) << words[i - 1];
}

TEST_F(ScheduleTableTest, UnknownWeekWordNeverInheritsAnOldCode) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "日曜", "a")}));
  ASSERT_EQ(table_.TimeList[1].Week, 1);
  const Bytes bad = "24/01/01  24/12/31  10:00  Sun         a";
  Load(Lines({bad, "short"}));
  ASSERT_EQ(table_.NextIndex, 3);
  EXPECT_EQ(table_.TimeList[1].Week, kNoWeek);
  EXPECT_EQ(table_.TimeList[2].Week, kNoWeek);
}

TEST_F(ScheduleTableTest, EmptyLineTakesASlot) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a"), "",
              Line("24/01/01", "24/12/31", "11:00", "毎日", "b")}));
  ASSERT_EQ(table_.NextIndex, 4);
  const TimeData &mid = table_.TimeList[2];
  EXPECT_EQ(mid.From, "");
  EXPECT_EQ(mid.To, "");
  EXPECT_EQ(mid.Time, "");
  EXPECT_EQ(mid.Fname, "");
  EXPECT_EQ(mid.Week, kNoWeek);
  EXPECT_EQ(table_.TimeList[3].Fname, "b");
}

TEST_F(ScheduleTableTest, ShortLinesGiveShortTexts) {
  const Bytes line39 = Line("24/01/01", "24/12/31", "10:00", "毎日", "");
  ASSERT_EQ(line39.size(), 39u);
  Load(Lines({line39, line39 + "z", "24/05/01  24/12/31  10"}));
  ASSERT_EQ(table_.NextIndex, 4);
  EXPECT_EQ(table_.TimeList[1].Fname, "");
  EXPECT_EQ(table_.TimeList[2].Fname, "z");
  const TimeData &s = table_.TimeList[3];
  EXPECT_EQ(s.From, "24/05/01");
  EXPECT_EQ(s.To, "24/12/31");
  EXPECT_EQ(s.Time, "10");
  EXPECT_EQ(s.Fname, "");
}

TEST_F(ScheduleTableTest, ExactlyOneHundredLinesFillTheTable) {
  std::vector<Bytes> lines;
  for (int i = 1; i <= 100; ++i)
    lines.push_back(
        Line("24/01/01", "24/12/31", "10:00", "毎日", Bytes("p").append(std::to_string(i))));
  Load(Lines(lines));
  EXPECT_EQ(table_.NextIndex, 101);
  EXPECT_EQ(table_.TimeList[1].Fname, "p1");
  EXPECT_EQ(table_.TimeList[100].Fname, "p100");
}

TEST_F(ScheduleTableTest, LinesAfterTheHundredthAreNotTakenIn) {
  for (const int count : {101, 250}) {
    std::vector<Bytes> lines;
    for (int i = 1; i <= count; ++i)
      lines.push_back(
          Line("24/01/01", "24/12/31", "10:00", "毎日", Bytes("p").append(std::to_string(i))));
    Load(Lines(lines));
    EXPECT_EQ(table_.NextIndex, 101) << count;
    EXPECT_EQ(table_.TimeList[100].Fname, "p100") << count;
  }
}

// The check reads the file with the clock's loader and counts on past the
// table; what lands in the table must be what the clock gets.
TEST_F(ScheduleTableTest, LoadAndCountFillsLikeLoadDataAndCountsEveryLine) {
  for (const int count : {0, 3, 100, 101, 250}) {
    std::vector<Bytes> lines;
    for (int i = 1; i <= count; ++i)
      lines.push_back(Line("24/01/01", "24/12/31", "10:00", i % 2 ? "毎日" : "Sun?",
                           Bytes("p").append(std::to_string(i))));
    // Nothing after Ctrl-Z is a line, for the count either.
    WriteFile(Def(), Lines(lines) + "\x1A" + Lines({"after", "the end"}));
    ScheduleTable counted;
    EXPECT_EQ(counted.LoadAndCount(Def()), count);
    table_.LoadData(Def());
    ASSERT_EQ(counted.NextIndex, table_.NextIndex) << count;
    for (int i = 1; i < table_.NextIndex; ++i) {
      EXPECT_EQ(counted.TimeList[i].Fname, table_.TimeList[i].Fname);
      EXPECT_EQ(counted.TimeList[i].Week, table_.TimeList[i].Week);
    }
  }
}

TEST_F(ScheduleTableTest, LoadAndCountCreatesNoMissingFile) {
  try {
    table_.LoadAndCount(Def());
    FAIL() << "a missing file raised nothing";
  } catch (const platform::Error &e) {
    EXPECT_EQ(std::string(e.what()), "ﾌｧｲﾙが見つかりません");
  }
  EXPECT_FALSE(std::filesystem::exists(Def()));
}

TEST_F(ScheduleTableTest, ShorterReloadLeavesOldSlotsDead) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a"),
              Line("24/01/01", "24/12/31", "11:00", "日曜", "b"),
              Line("24/01/01", "24/12/31", "12:00", "土曜", "c")}));
  ASSERT_EQ(table_.NextIndex, 4);
  Load(Lines({Line("25/01/01", "25/12/31", "09:00", "月曜", "new")}));
  EXPECT_EQ(table_.NextIndex, 2);
  EXPECT_EQ(table_.TimeList[1].Fname, "new");
  EXPECT_EQ(table_.TimeList[1].Week, 2);
  EXPECT_EQ(table_.TimeList[2].Fname, "b"); // kept, but not live
  EXPECT_EQ(table_.TimeList[3].Fname, "c");
}

TEST_F(ScheduleTableTest, ReadsTheFileAsTheLoaderReaderSplitsIt) {
  // Lines ending in LF alone are lines as any others; Ctrl-Z ends the file.
  Load("24/01/01  24/12/31  10:00\n24/02/02\n");
  ASSERT_EQ(table_.NextIndex, 3);
  EXPECT_EQ(table_.TimeList[1].From, "24/01/01");
  EXPECT_EQ(table_.TimeList[1].Time, "10:00");
  EXPECT_EQ(table_.TimeList[2].From, "24/02/02");
  Load("a\r\nb\r\n\x1A"
       "c\r\n");
  EXPECT_EQ(table_.NextIndex, 3);
}

TEST_F(ScheduleTableTest, UnreadableFileRaisesAndLeavesNoEntries) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a")}));
  testsupport::GiveToUnprivileged(dir_.path());
  ::chown(Def().c_str(), testsupport::UnprivilegedUid(), testsupport::UnprivilegedUid());
  const std::string result = testsupport::RunInChild(
      [&] {
        ::chmod(Def().c_str(), 0);
        try {
          table_.LoadData(Def());
        } catch (const platform::Error &e) {
          return std::string(e.what()) + "|" + std::to_string(table_.NextIndex);
        }
        return std::string("no error");
      },
      /*dropRoot=*/true);
  if (result == "cannot drop root")
    GTEST_SKIP() << result;
  EXPECT_EQ(result, "ﾌｧｲﾙへのｱｸｾｽが拒否されました|1");
}

TEST_F(ScheduleTableTest, BytesInMemoryLoadAsTheFileDoes) {
  const Bytes content = Lines({Line("24/05/01", "24/12/31", "10:05", "毎日", "/bin/first"), "",
                               Line("99/12/25", "00/01/05", "00:00", "土曜", "z")}) +
                        "\x1A" + "ignored\r\n";
  Load(content);
  ScheduleTable fromMemory;
  auto reader = platform::TextFileReader::OverBytes(content);
  fromMemory.LoadFrom(reader);
  ASSERT_EQ(fromMemory.NextIndex, table_.NextIndex);
  ASSERT_EQ(fromMemory.NextIndex, 4);
  for (int i = 1; i < table_.NextIndex; ++i) {
    const TimeData &a = table_.TimeList[i], &b = fromMemory.TimeList[i];
    EXPECT_EQ(std::tie(a.From, a.To, a.Time, a.Week, a.Fname),
              std::tie(b.From, b.To, b.Time, b.Week, b.Fname))
        << i;
  }
}

TEST_F(ScheduleTableTest, LongNameKeepsWhatTheLauncherStarts) {
  // The launcher starts at most the first 255 bytes of a name, up to a NUL;
  // the table keeps no less than that and no more.
  const Bytes name255(255, 'n');
  const Bytes withNul = Bytes("ab") + '\0' + Bytes(300, 'c');
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", name255 + Bytes(10000, 'x')),
              Line("24/01/01", "24/12/31", "10:00", "毎日", withNul),
              Line("24/01/01", "24/12/31", "10:00", "毎日", name255)}));
  ASSERT_EQ(table_.NextIndex, 4);
  EXPECT_EQ(table_.TimeList[1].Fname, name255);
  EXPECT_EQ(table_.TimeList[2].Fname, withNul.substr(0, 255));
  EXPECT_EQ(table_.TimeList[3].Fname, name255);
}

TEST_F(ScheduleTableTest, HugeLineDoesNotGrowMemory) {
  SKIP_WHERE_MEMORY_CANNOT_BE_CAPPED();
  // One line as long as a file may be (a sparse file: NUL bytes that take
  // no disk).
  WriteFile(Def(), Line("24/01/01", "24/12/31", "10:00", "毎日", "big"));
  ASSERT_EQ(::truncate(Def().c_str(), static_cast<off_t>(platform::kMaxListFileBytes)), 0);
  const std::string result = testsupport::RunInChild([&] {
    const rlimit cap{32u << 20, 32u << 20}; // far below the line
    ::setrlimit(RLIMIT_DATA, &cap);
    try {
      table_.LoadData(Def());
    } catch (const std::bad_alloc &) {
      return std::string("out of memory");
    }
    return std::to_string(table_.NextIndex) + "|" + std::to_string(table_.TimeList[1].Fname.size());
  });
  EXPECT_EQ(result, "2|255");
}

TEST_F(ScheduleTableTest, FifoIsNotWaitedOn) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a")}));
  std::filesystem::remove(Def());
  ASSERT_EQ(::mkfifo(Def().c_str(), 0600), 0);
  const std::string result = testsupport::RunInChild([&] {
    ::alarm(10); // a load that waits for a writer would hang here for ever
    try {
      table_.LoadData(Def());
    } catch (const platform::Error &e) {
      return std::string(e.what()) + "|" + std::to_string(table_.NextIndex);
    }
    return std::string("no error");
  });
  EXPECT_EQ(result, "ﾌｧｲﾙ " + Def() + " は開けません|1");
}

// Sets a file's modification time, to the nanosecond.
void SetModified(const std::string &path, const timespec &when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec Modified(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

// A file edited by hand (another editor, a script, a copy put in its place)
// is read again at the next look; an untouched one is not. The slot's name
// is changed in memory after the load: it stays as long as the file is not
// read again.
TEST_F(ScheduleTableTest, RefreshReadsTheFileAgainOnlyWhenItChanged) {
  const Bytes a = Line("26/01/01", "26/12/31", "10:00", "毎日", "a");
  const Bytes b = Line("26/01/01", "26/12/31", "10:00", "毎日", "b");
  const std::string def = Def();
  const struct {
    const char *what;
    std::function<void()> edit;
    Bytes name;
    int32_t nextIndex;
  } cases[] = {
      {"untouched", [] {}, "in memory", 2},
      {"rewritten in place with the same size",
       [&] {
         WriteFile(def, Lines({b}));
         SetModified(def, {1000000000, 0});
       },
       "b", 2},
      {"another file of the same size and time put in its place",
       [&] {
         const timespec old = Modified(def);
         WriteFile(def + ".new", Lines({b}));
         SetModified(def + ".new", old);
         std::filesystem::rename(def + ".new", def);
       },
       "b", 2},
      {"a line added",
       [&] {
         WriteFile(def, Lines({b, a}));
       },
       "b", 3},
      {"removed: read as at start-up, an empty file made", [&] { std::filesystem::remove(def); },
       "in memory", 1},
  };
  for (const auto &c : cases) {
    Load(Lines({a}));
    table_.TimeList[1].Fname = "in memory";
    c.edit();
    table_.Refresh();
    EXPECT_EQ(table_.NextIndex, c.nextIndex) << c.what;
    EXPECT_EQ(table_.TimeList[1].Fname, c.name) << c.what;
    EXPECT_TRUE(std::filesystem::is_regular_file(def)) << c.what;
    // Read once, the file is not read again until it changes anew.
    table_.TimeList[1].Fname = "in memory";
    table_.Refresh();
    EXPECT_EQ(table_.TimeList[1].Fname, "in memory") << c.what;
  }
}

// A look that cannot read the changed file raises as the load does, once: the
// file is not tried again until it changes anew, so a file that cannot be
// read (or may not be trusted) gives one error, not one a minute.
TEST_F(ScheduleTableTest, RefreshThatCannotReadTriesAgainOnceTheFileChanges) {
  Load(Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "a")}));
  std::filesystem::remove(Def());
  ASSERT_EQ(::mkfifo(Def().c_str(), 0600), 0);
  std::string error = "no error";
  try {
    table_.Refresh();
  } catch (const platform::Error &e) {
    error = e.what();
  }
  EXPECT_EQ(error, "ﾌｧｲﾙ " + Def() + " は開けません");
  EXPECT_EQ(table_.NextIndex, 1);
  EXPECT_NO_THROW(table_.Refresh());
  EXPECT_EQ(table_.NextIndex, 1);
  std::filesystem::remove(Def());
  WriteFile(Def(), Lines({Line("24/01/01", "24/12/31", "10:00", "毎日", "b")}));
  table_.Refresh();
  ASSERT_EQ(table_.NextIndex, 2);
  EXPECT_EQ(table_.TimeList[1].Fname, "b");
}

} // namespace
