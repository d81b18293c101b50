#include "platform/sys/filename.h"
#include "posix/PosixSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::LocaleEnv;
using testsupport::TempDir;

namespace {

const Bytes kYoteiCp932 = "\x97\x5C\x92\xE8.sh"; // 予定.sh
const std::string kYoteiUtf8 = "予定.sh";
const std::string kYoteiEucJp = "\xCD\xBD\xC4\xEA.sh";

TEST(FileNameEncodingTest, AsciiLocalesMeanUtf8) {
  const struct {
    const char *name;
    testsupport::LocaleVars vars;
  } cases[] = {
      {"nothing set", {}},
      {"LANG=C", {{"LANG", "C"}}},
      {"LANG=POSIX", {{"LANG", "POSIX"}}},
      {"LC_ALL=C over a UTF-8 LANG", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}}},
      {"LC_CTYPE=C", {{"LC_CTYPE", "C"}}},
      {"a locale that is not installed", {{"LANG", "xx_XX.NOSUCH"}}},
      {"C.UTF-8", {{"LANG", "C.UTF-8"}}},
  };
  for (const auto &c : cases) {
    LocaleEnv env(c.vars);
    EXPECT_EQ(FileNameEncoding(), "UTF-8") << c.name;
    EXPECT_EQ(Cp932ToSystemPath(kYoteiCp932), kYoteiUtf8) << c.name;
    EXPECT_EQ(SystemPathToCp932(kYoteiUtf8), kYoteiCp932) << c.name;
    EXPECT_EQ(SystemPathToUtf8(kYoteiUtf8), kYoteiUtf8) << c.name;
  }
}

TEST(FileNameEncodingTest, OtherLocalesMeanTheirOwnCharacterSet) {
  TempDir locales;
  if (!testsupport::MakeEucJpLocale(locales.path()))
    GTEST_SKIP() << "no localedef or no ja_JP locale source here";
  for (const char *var : {"LANG", "LC_CTYPE", "LC_ALL"}) {
    LocaleEnv env({{"LOCPATH", locales.path().c_str()}, {var, "ja_JP.eucJP"}});
    EXPECT_EQ(FileNameEncoding(), "EUC-JP") << var;
    EXPECT_EQ(Cp932ToSystemPath(kYoteiCp932), kYoteiEucJp) << var;
    EXPECT_EQ(SystemPathToCp932(kYoteiEucJp), kYoteiCp932) << var;
    EXPECT_EQ(SystemPathToUtf8(kYoteiEucJp), kYoteiUtf8) << var;
  }
}

TEST(FileNameEncodingTest, WhatDoesNotConvert) {
  LocaleEnv env(testsupport::LocaleVars{{"LANG", "C"}});
  // A name that is no CP932 goes to the system as it stands.
  EXPECT_EQ(Cp932ToSystemPath("\xFF\xFE.sh"), "\xFF\xFE.sh");
  EXPECT_EQ(Cp932ToSystemPath("plain.sh"), "plain.sh");
  // A system name CP932 cannot hold, or that is no UTF-8 at all.
  EXPECT_EQ(SystemPathToCp932("\xF0\x9F\x98\x80.sh"), std::nullopt); // an emoji
  EXPECT_EQ(SystemPathToCp932("\xFF.sh"), std::nullopt);
  // Shown to the user, undecodable bytes become U+FFFD and the rest stays.
  EXPECT_EQ(SystemPathToUtf8("/a/\xFF\xFE/" + kYoteiUtf8), "/a/\uFFFD\uFFFD/" + kYoteiUtf8);
}

// A minute's names go through one converter: a name that does not convert,
// or stops inside a character, leaves the next one as if it came alone.
TEST(FileNameEncodingTest, ManyNamesAtOnceEachAsAlone) {
  LocaleEnv env(testsupport::LocaleVars{{"LANG", "C.UTF-8"}});
  const std::vector<Bytes> names = {kYoteiCp932, "\xFF\xFE.sh", kYoteiCp932, "\x97", kYoteiCp932,
                                    "",          "plain.sh"};
  std::vector<SystemPath> alone;
  for (const Bytes &name : names)
    alone.push_back(Cp932ToSystemPath(name));
  EXPECT_EQ(Cp932ToSystemPaths(names), alone);
  EXPECT_EQ(alone[2], kYoteiUtf8);
  EXPECT_EQ(alone[4], kYoteiUtf8);
  EXPECT_EQ(alone[3], "\x97");
  EXPECT_TRUE(Cp932ToSystemPaths({}).empty());
}

} // namespace
