/*
 * Loads schedule lines with the clock's loader and checks that each one reports either its next
 * start time or the one reason it never starts, and that a totals line comes last. Each test
 * writes the bytes to SetKolvo.def in a fresh temporary folder. It then reads them back with
 * ScheduleTable::LoadAndCount, which returns the count of every line, not just those the table
 * keeps. CheckSchedule judges them at the fixed moment kNow. Program files are judged through
 * FakeProbe's made-up system, not the real disk, so the results do not depend on the machine.
 */
#include "core/ScheduleCheck.h"
#include "platform/sys/text.h"
#include "posix/PosixSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>

using namespace core;
using platform::Cp932;
using platform::DateTime;
using platform::FileFacts;
using testsupport::At;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One line as the editor writes it; the weekday word and the name are
// given in UTF-8 and written in CP932.
Bytes Line(const Bytes &from, const Bytes &to, const Bytes &time, const char *week,
           const std::string &fname) {
  // Fixed-width columns: 8 + 2 + 8 + 2 + 5 + 2, then the week word, then 8 blanks. A two-kanji
  // week word takes 4 bytes in CP932, so the program name starts at byte 39.
  return from + "  " + to + "  " + time + "  " + Cp932(week) + "        " + Cp932(fname);
}

// The file is regular, executable and readable, and `head` stands for its first bytes, which the
// check inspects for a #! line or an executable format.
FileFacts Program(const std::string &head) {
  FileFacts f;
  f.regular = f.executable = f.readable = true;
  f.head = head;
  return f;
}

// The files of a made-up system: what is not listed does not exist.
FileFacts FakeProbe(const std::string &name) {
  // Built once, on the first call, by the lambda; later calls only look names up.
  static const std::map<std::string, FileFacts> files = [] {
    std::map<std::string, FileFacts> m;
    // Split into two literals so the hex escape ends after 7F and does not take the following E
    // and F as more hex digits.
    const std::string elf = "\x7F"
                            "ELF\x02\x01\x01";
    m["/bin/ok"] = Program(elf);
    m["/bin/sh"] = Program(elf);
    m["/bin/script"] = Program("#!/bin/sh\necho hello\n");
    m["/bin/python-script"] = Program("#! /usr/bin/python9 -u\nprint()\n");
    m["/bin/crlf"] = Program("#!/bin/sh\r\necho hello\r\n");
    m["/usr/bin/env"] = Program(elf);
    m["/bin/crlf-option"] = Program("#!/bin/sh -e\r\necho hello\r\n");
    m["/bin/crlf-env"] = Program("#!/usr/bin/env bash\r\necho hello\r\n");
    m["/bin/crlf-blank"] = Program("#!/bin/sh \t\r\n");
    m["/bin/cr-inside"] = Program("#!/bin/sh -e\rx \n");
    m["/bin/cr-below"] = Program("#!/bin/sh -e \n\r\n");
    m["/bin/text"] = Program("echo no interpreter line\n");
    // No bytes at all: neither a #! line nor an executable header.
    m["/bin/empty"] = Program("");
    m["/bin/win.exe"] = Program("MZ\x90");
    m["/opt/予定.sh"] = Program("#!/bin/sh\n");
    // The expected report prints the ESC byte as \x1B, so the name cannot act on a terminal.
    m["/bin/o\x1B[2Jk"] = Program(elf); // a name that would clear the terminal
    m[std::string(255, 'n')] = Program(elf);
    // Only default-constructed facts; the cases expect this entry to be reported as not a regular
    // file.
    FileFacts dir;
    m["/bin/dir"] = dir;
    FileFacts noexec = Program(elf);
    noexec.executable = false;
    m["/bin/noexec"] = noexec;
    FileFacts unreadable = Program("");
    unreadable.readable = false;
    m["/bin/unreadable"] = unreadable;
    // Only the error is set. EACCES is reported as being unable to enter a folder on the way,
    // unlike noexec's plain refusal.
    FileFacts locked;
    locked.error = EACCES;
    m["/locked/prog"] = locked;
    return m;
  }();
  // Any name absent from the map comes back with ENOENT, which is reported as a missing program.
  const auto it = files.find(name);
  if (it != files.end())
    return it->second;
  FileFacts missing;
  missing.error = ENOENT;
  return missing;
}

// Each test gets its own temporary folder, so every Check overwrites only that test's file.
class ScheduleCheckTest : public ::testing::Test {
protected:
  // Loads `content` with the clock's loader and checks it at kNow.
  CheckReport Check(const Bytes &content) {
    WriteFile(dir_ / "SetKolvo.def", content);
    ScheduleTable table;
    // The returned count runs past the 100 slots the table holds, so the report can total lines it
    // never loaded.
    const int64_t lines = table.LoadAndCount(dir_ / "SetKolvo.def");
    return CheckSchedule(table, lines, kNow, FakeProbe);
  }

  // 2026-12-16 is a Wednesday.
  const DateTime kNow = At(2026, 12, 16, 10, 4, 30);
  TempDir dir_;
};

// Now is Wednesday 2026-12-16 10:04:30. So 10:05 today still starts, and a period ending today at
// 10:04 is over. The next Monday is 12-21. The period 12-16 to 12-19 runs Wednesday to Saturday
// and holds no Monday.
TEST_F(ScheduleCheckTest, EachLineTellsItsNextStartOrWhyItNeverStarts) {
  const struct {
    Bytes line;
    std::string expected;
  } cases[] = {
      // Lines that start.
      {Line("26/12/16", "26/12/16", "10:05", "毎日", "/bin/ok"), "2026-12-16 10:05 /bin/ok"},
      {Line("26/01/01", "26/12/31", "09:00", "月曜", "/bin/script"),
       "2026-12-21 09:00 /bin/script"},
      {Line("27/03/01", "27/12/31", "08:30", "毎日", "/opt/予定.sh"),
       "2027-03-01 08:30 /opt/予定.sh"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/unreadable"),
       "2026-12-16 12:00 /bin/unreadable"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/o\x1B[2Jk"),
       "2026-12-16 12:00 /bin/o\\x1B[2Jk"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", std::string(300, 'n')),
       "2026-12-16 12:00 " + std::string(255, 'n')},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/cr-below"),
       "2026-12-16 12:00 /bin/cr-below"},
      // The schedule never lets it start.
      {Line("26/ 3/15", "26/12/31", "12:00", "毎日", "/bin/ok"),
       "開始日: '26 315' は整数ではありません"},
      {Line("26/01/01", "2x/12/31", "12:00", "毎日", "/bin/ok"),
       "終了日: '2x1231' は整数ではありません"},
      {Line("25/01/01", "26/12/16", "10:04", "毎日", "/bin/ok"), "期間が終わっています"},
      {Line("26/01/01", "26/12/31", " 9:05", "毎日", "/bin/ok"),
       "時刻 ' 9:05' は 00:00 から 23:59 の時刻ではありません"},
      {"26/01/01  26/12/31  12:00  Sun         /bin/ok",
       "曜日が 毎日、日曜 から 土曜 のどれでもありません"},
      {Line("99/12/25", "00/01/05", "12:00", "毎日", "/bin/ok"), "開始日が終了日より後です"},
      {Line("26/12/16", "26/12/19", "12:00", "月曜", "/bin/ok"), "期間内に月曜がありません"},
      // The program cannot start.
      {Line("26/01/01", "26/12/31", "12:00", "毎日", ""), "プログラム名がありません"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/missing"), "プログラムがありません"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/opt/表ソ.sh"), "プログラムがありません"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/dir"), "通常のファイルではありません"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/noexec"),
       "このユーザーには実行が許されていません"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/locked/prog"),
       "このユーザーには実行が許されていません（途中のフォルダに入れません）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/text"),
       "システムが起動できる形式ではありません（#! 行も実行形式もありません）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/empty"),
       "システムが起動できる形式ではありません（#! 行も実行形式もありません）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/python-script"),
       "#! 行のプログラム /usr/bin/python9 を起動できません"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/crlf"),
       "#! 行が CR LF で終わっています（CR までがプログラム名になります）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/crlf-option"),
       "#! 行が CR LF で終わっています（CR までが引数になります）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/crlf-env"),
       "#! 行が CR LF で終わっています（CR までが引数になります）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/crlf-blank"),
       "#! 行が CR LF で終わっています（CR までが引数になります）"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/cr-inside"),
       "#! 行の引数 -e\\x0Dx に CR があります"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/win.exe"), "別のシステムの実行形式です"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "C:\\Tools\\x.exe"),
       "ドライブ名 C: で始まる、別のシステムの名前です"},
      {Line("26/01/01", "26/12/31", "12:00", "毎日", "tools\\x.exe"),
       "\\ で区切られた、別のシステムの名前です"},
  };
  // Every case line ends in CR LF, as the editor writes them.
  Bytes file;
  for (const auto &c : cases)
    file += c.line + "\r\n";
  const CheckReport report = Check(file);

  // There are 31 cases. Only the first 7 start, so 24 cannot. The report numbers its lines from 1
  // and adds one totals line, giving 32 entries.
  const size_t n = std::size(cases);
  ASSERT_EQ(report.lines.size(), n + 1);
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(report.lines[i], std::to_string(i + 1) + ": " + cases[i].expected);
  EXPECT_EQ(report.canStart, 7);
  EXPECT_EQ(report.cannotStart, static_cast<int64_t>(n) - 7);
  EXPECT_EQ(report.lines[n], "計 " + std::to_string(n) + " 行: 起動する 7 行、起動しない " +
                                 std::to_string(n - 7) + " 行");
}

TEST_F(ScheduleCheckTest, LinesPastTheHundredthTakeOneLineOfTheReport) {
  const Bytes ok = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ok") + "\r\n";
  const struct {
    int lines;
    std::vector<std::string> tail; // the report after line 100
  } cases[] = {
      {100, {"計 100 行: 起動する 100 行、起動しない 0 行"}},
      {101,
       {"101: 100 行目より後の行は読み込まれません",
        "計 101 行: 起動する 100 行、起動しない 1 行"}},
      {250,
       {"101-250: 100 行目より後の行は読み込まれません",
        "計 250 行: 起動する 100 行、起動しない 150 行"}},
  };
  for (const auto &c : cases) {
    Bytes file;
    for (int i = 0; i < c.lines; ++i)
      file += ok;
    const CheckReport report = Check(file);
    // The first 100 lines always come out one entry each; only the tail differs between cases.
    ASSERT_EQ(report.lines.size(), 100 + c.tail.size()) << c.lines;
    EXPECT_EQ(report.lines[99], "100: 2026-12-16 12:00 /bin/ok") << c.lines;
    EXPECT_EQ(std::vector<std::string>(report.lines.begin() + 100, report.lines.end()), c.tail)
        << c.lines;
  }
}

// The total of 4,194,404 lines is 100 real lines plus the bare CRs, yet the report has only 102
// entries: 100 lines, one range and the totals.
TEST_F(ScheduleCheckTest, MillionsOfLinesPastTheHundredthCostNoMemory) {
  SKIP_WHERE_MEMORY_CANNOT_BE_CAPPED();
  Bytes file;
  for (int i = 0; i < 100; ++i)
    file += Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ok") + "\r\n";
  file += Bytes(4 << 20, '\r'); // 4,194,304 empty lines
  WriteFile(dir_ / "SetKolvo.def", file);
  // Run in a child so the memory cap set inside does not limit the test process itself.
  const std::string result = testsupport::RunInChild([&] {
    const rlimit cap{64u << 20, 64u << 20}; // a report line per file line needs far more
    ::setrlimit(RLIMIT_DATA, &cap);
    try {
      ScheduleTable table;
      const int64_t lines = table.LoadAndCount(dir_ / "SetKolvo.def");
      const CheckReport report = CheckSchedule(table, lines, kNow, FakeProbe);
      // Entry 100 is the range line for everything past the table; the last entry is the totals.
      return std::to_string(report.lines.size()) + "|" + report.lines[100] + "|" +
             report.lines.back();
    } catch (const std::bad_alloc &) {
      return std::string("out of memory");
    }
  });
  EXPECT_EQ(result, "102|101-4194404: 100 行目より後の行は読み込まれません|"
                    "計 4194404 行: 起動する 100 行、起動しない 4194304 行");
}

// Zero lines still give the totals entry, with every count at zero.
TEST_F(ScheduleCheckTest, EmptyFileHasOnlyTheTotals) {
  const CheckReport report = Check("");
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0], "計 0 行: 起動する 0 行、起動しない 0 行");
  EXPECT_EQ(report.cannotStart, 0);
}

} // namespace
