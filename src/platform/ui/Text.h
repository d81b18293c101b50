#pragma once
// Texts between the controls and the toolkits: both toolkits show UTF-16
// (QString, the wide Win32 calls), entries hold CP932 bytes, fixed texts are
// UTF-8 literals.
#include "platform/sys/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

std::u16string Utf8ToUtf16(std::string_view utf8);
// nullopt when text holds half of a surrogate pair.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

// What a control shows for bytes: never fails (bytes that are no CP932 show
// as U+FFFD; the control keeps the bytes themselves).
std::u16string Shown(const Bytes &bytes);
// What the user typed, as CP932; nullopt when CP932 cannot hold it.
std::optional<Bytes> Entered(std::u16string_view text);
// The error text for a typed text CP932 cannot hold, naming each character
// it cannot hold once, in text order.
std::string UnrepresentableMessage(std::u16string_view text);

// The error a list's index outside its lines raises.
[[noreturn]] void RaiseListIndex();

} // namespace platform::ui
