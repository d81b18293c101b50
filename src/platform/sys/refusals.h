#pragma once
// The reasons for not using a file that read the same on every system.
// Internal to the plain platform library.

namespace platform::detail {

// A program by a relative name is found in the current folder; where anyone
// may write that folder, anyone may have put a program of that name there.
inline constexpr char kRelativeNameInOpenFolder[] =
    "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません";

} // namespace platform::detail
