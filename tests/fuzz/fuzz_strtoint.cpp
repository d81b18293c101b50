// StrToInt against the model: the same number, or the same refusal with the
// platform's text naming the input.
#include "Model.h"
#include "platform/sys/error.h"
#include "platform/sys/text.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::optional<int32_t> expected = model::StrToInt(input);
  try {
    const int32_t got = platform::StrToInt(input);
    model::Expect(expected.has_value(), "a number read where the model refuses");
    model::Expect(got == *expected, "another value than the model's");
  } catch (const platform::Error &e) {
    model::Expect(!expected.has_value(), "a refusal where the model reads a number");
    const std::string text = e.what();
    const std::string tail = "' は整数ではありません";
    model::Expect(text.size() > tail.size() && text.front() == '\'' &&
                      text.compare(text.size() - tail.size(), tail.size(), tail) == 0,
                  "the refusal's text");
  }
  return 0;
}
