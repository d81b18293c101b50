#pragma once
// One iconv conversion descriptor, used whole-text at a time. Internal to the
// plain platform library.
#include <cerrno>
#include <iconv.h>
#include <string>

namespace platform::detail {

class Converter {
public:
  Converter(const char *to, const char *from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok())
      ::iconv_close(cd_);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`. On a byte sequence that cannot be converted,
  // `onBad` decides: it may append a replacement and return true to go on
  // past one input byte, or return false to give up.
  template <typename OnBad> bool Run(const std::string &in, std::string &out, OnBad onBad) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); // a fresh start for every text
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
      char *dst = buf;
      size_t dstLeft = sizeof buf;
      const size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1))
        continue;
      if (errno == E2BIG)
        continue;
      if (!onBad(out))
        return false;
      ++src;
      --srcLeft;
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // A stateful encoding may still owe its closing shift sequence.
    char *dst = buf;
    size_t dstLeft = sizeof buf;
    ::iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    return true;
  }

private:
  iconv_t cd_;
};

inline constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

} // namespace platform::detail
