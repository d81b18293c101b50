#include "core/StartLog.h"

#include <gtest/gtest.h>

using namespace core;
using platform::StartResult;

namespace {

TEST(StartLogTest, OneLineWithTheLinePidOrReason) {
  const struct {
    int32_t slot;
    std::string name;
    StartResult result;
    std::string expected;
  } cases[] = {
      {3, "/work/every.sh", {4242, ""}, "3 行目 /work/every.sh: pid 4242 で起動しました"},
      {100,
       "予定.sh",
       {-1, "No such file or directory"},
       "100 行目 予定.sh: 起動できません: No such file or directory"},
      {1,
       "/work/plain.txt",
       {-1, "Permission denied"},
       "1 行目 /work/plain.txt: 起動できません: Permission denied"},
      {7,
       "/work/two\nlines",
       {-1, "Exec format error"},
       "7 行目 /work/two\\x0Alines: 起動できません: Exec format error"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StartLogMessage(c.slot, c.name, c.result), c.expected);
}

} // namespace
