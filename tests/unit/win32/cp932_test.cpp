#include "platform/sys/filename.h"
#include "platform/sys/text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Code page 932 is converted by itself, whatever the system's ANSI code
// page is (the tests run under 932 and 1252 alike).
TEST(Cp932NamesTest, AnEntrysNameBecomesItsUtf16FormInUtf8) {
  const struct {
    Bytes bytes;
    std::string utf8;
  } cases[] = {
      {"C:\\Tools\\sync.exe", "C:\\Tools\\sync.exe"},
      {"\x97\x5C\x92\xE8.exe", "予定.exe"}, // 予 ends in 0x5C, no separator
      {"C:\\\x83\x65\x83\x58\x83\x67\\a.exe", "C:\\テスト\\a.exe"}, // テスト
      {"\xB6\xC5.exe", "ｶﾅ.exe"},                                   // half-width katakana
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Cp932ToSystemPath(c.bytes), c.utf8) << c.utf8;
    EXPECT_EQ(SystemPathToCp932(c.utf8).value_or("<refused>"), c.bytes) << c.utf8;
  }
}

TEST(Cp932NamesTest, BytesThatAreNoCp932AreHandedOnAsTheyStand) {
  EXPECT_EQ(Cp932ToSystemPath("a\x81.exe"), "a\x81.exe"); // a lead byte without its partner
}

// The system would write "cafe.exe" for "café.exe" (its best fit), or "?":
// a name that code page 932 cannot hold is refused instead.
TEST(Cp932NamesTest, ACharacterWithoutACp932FormIsRefusedNotBestFitted) {
  for (const char *utf8 : {"caf\xC3\xA9.exe",        // é
                           "\xC3\x85ngstr\xC3\xB6m", // Å, ö
                           "\xE2\x88\x9A",           // √ is in CP932 ...
                           "\xC2\xA5"}) {            // ... but ¥ only as a best fit
    const auto bytes = SystemPathToCp932(utf8);
    const auto text = Utf8ToCp932(utf8);
    EXPECT_EQ(bytes, text) << utf8;
    if (std::string(utf8) == "\xE2\x88\x9A") {
      EXPECT_EQ(text.value_or("<refused>"), "\x81\xE3") << utf8;
      continue;
    }
    EXPECT_FALSE(text.has_value()) << utf8 << " became " << text.value_or("");
  }
}

TEST(Cp932NamesTest, SystemPathsReadAsUtf8) {
  EXPECT_EQ(SystemPathToUtf8("C:\\予定\\a.exe"), "C:\\予定\\a.exe");
  EXPECT_EQ(SystemPathToUtf8("bad \xFF"), "bad \xEF\xBF\xBD");
}

} // namespace
