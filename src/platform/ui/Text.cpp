/*
 * Converts text between three forms: the UTF-8 of fixed texts, the UTF-16 the toolkits show, and
 * the CP932 bytes entries hold. Shown and Entered chain the hand-written UTF-8/UTF-16 converters
 * here with the CP932 ones from platform/sys. UnrepresentableMessage runs each character alone
 * through Entered to find the ones CP932 refuses.
 */
#include "platform/ui/Text.h"

#include "platform/sys/error.h"

namespace platform::ui {

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte sets the length: 0xC0 and up is two, 0xE0 three, 0xF0 four; a stray
    // continuation byte counts as one and fails below.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // 0x7F >> length keeps the lead's payload bits. For example, with C3 A9, c starts as 0x03 and
    // becomes (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = length == 1 ? lead < 0x80 : i + length <= utf8.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // A bad or cut-short sequence gives one U+FFFD and skips only its lead byte, so the bytes
    // after it are read afresh.
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // For example, U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and then 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(length);
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // A lone half of a pair has no UTF-8 form, so the whole text fails.
      return std::nullopt;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Shown(const Bytes &bytes) {
  return Utf8ToUtf16(Cp932ToUtf8(bytes));
}

std::optional<Bytes> Entered(std::u16string_view text) {
  // A lone half of a surrogate pair is no character at all; an encoder
  // that made it "?" would hand CP932 a text it holds happily.
  const std::optional<std::string> utf8 = Utf16ToUtf8(text);
  if (!utf8)
    return std::nullopt;
  return Utf8ToCp932(*utf8);
}

std::string UnrepresentableMessage(std::u16string_view text) {
  std::u16string found;
  for (size_t i = 0; i < text.size(); ++i) {
    // n is the number of units the character takes, so a pair is tried and named as one.
    size_t n = 1;
    const bool high = text[i] >= 0xD800 && text[i] < 0xDC00;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      n = 2;
    const bool surrogate = text[i] >= 0xD800 && text[i] < 0xE000;
    // A half of a pair that lost its other half can only be named as such.
    const std::u16string character =
        n == 1 && surrogate ? std::u16string(1, u'\uFFFD') : std::u16string(text.substr(i, n));
    if (!Entered(character) && found.find(character) == std::u16string::npos)
      found += character;
    i += n - 1;
  }
  // found holds only whole pairs, U+FFFD and characters outside the surrogate range, so this
  // conversion does not fail.
  return "「" + Utf16ToUtf8(found).value_or(std::string()) +
         "」はこのファイルの文字コード (シフトJIS) で表せません";
}

void RaiseListIndex() {
  throw Error("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
}

} // namespace platform::ui
