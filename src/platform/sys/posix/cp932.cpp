#include "platform/sys/error.h"
#include "platform/sys/posix/converter.h"
#include "platform/sys/text.h"

namespace platform {

using detail::Converter;
using detail::kReplacement;

std::string Cp932ToUtf8(const Bytes &s) {
  std::string out;
  // Opening a converter costs more than most conversions; the program has
  // one thread, so one of each direction serves every call.
  static Converter conv("UTF-8", "CP932");
  if (!conv.ok()) {
    // Without the converter only plain ASCII can be shown faithfully.
    for (unsigned char c : s)
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(kReplacement);
    return out;
  }
  conv.Run(s, out, [](std::string &o) {
    o += kReplacement;
    return true;
  });
  return out;
}

std::optional<Bytes> Utf8ToCp932(const std::string &s) {
  static Converter conv("CP932", "UTF-8");
  // Not a text that CP932 cannot hold: the system could not load the
  // conversion (with no descriptor free, say), and nothing could be encoded.
  if (!conv.ok())
    throw Error("文字コード CP932 への変換を用意できません");
  Bytes out;
  if (!conv.Run(s, out, [](std::string &) { return false; }))
    return std::nullopt;
  return out;
}
} // namespace platform
