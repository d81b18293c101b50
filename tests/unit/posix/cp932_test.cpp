#include "platform/sys/error.h"
#include "platform/sys/text.h"
#include "posix/PosixSupport.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

using namespace platform;

namespace {

// Converts with no descriptor left, tells on stderr how each conversion
// ended, and ends the process.
[[noreturn]] void ConvertWithoutDescriptors() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_NOFILE, &none);
  std::string out;
  for (const auto &convert : std::vector<std::function<void()>>{[] { (void)Utf8ToCp932("毎日"); },
                                                                [] { (void)Cp932("毎日"); }}) {
    try {
      convert();
      out += "converted;";
    } catch (const Error &e) {
      out += std::string(e.what()) + ";";
    } catch (const std::exception &e) {
      out += std::string("other: ") + e.what() + ";";
    }
  }
  std::fputs(out.c_str(), stderr);
  std::_Exit(0);
}

TEST(Cp932Test, ConverterThatCannotOpenIsAnErrorOfItsOwn) {
  // With no descriptor left the system cannot load the conversion: that is
  // no text CP932 cannot hold, and it is said so. A fresh process, since one
  // that has converted before holds its converter already.
  // The sanitized tree's own checks need descriptors too: with none left
  // its type check takes the caught error for no object at all.
  if (testsupport::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizers' run-time cannot work without descriptors";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      ConvertWithoutDescriptors(), ::testing::ExitedWithCode(0),
      "^文字コード CP932 への変換を用意できません;文字コード CP932 への変換を用意できません;$");
}

} // namespace
