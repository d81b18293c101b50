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
    // The text names the input as the user reads it. A NUL byte in the input
    // cuts the exception's C string short there (a known limit of the error
    // text, not of the number reading), so only NUL-free inputs are compared
    // whole.
    if (input.find('\0') == std::string::npos)
      model::Expect(e.what() == "'" + platform::Cp932ToUtf8(input) + "' は整数ではありません",
                    "the refusal's text");
  }
  return 0;
}
