#pragma once
// Where the start log is kept on Windows. Internal to the plain platform
// library's Windows half; its tests read it.
#include <cstdint>
#include <string>

namespace platform::win32 {

// The log's folder: "Plandrel" in the user's local application data
// (%LOCALAPPDATA%), made when missing; empty when there is none.
std::wstring StartLogFolder();

// The log is "start.log" in that folder. Before a line would be added to a
// file of this size or more, the file becomes "start.log.1" (replacing the
// one before), so the two hold the latest lines and never grow without end.
inline constexpr uint64_t kStartLogFileBytes = 1u << 20;

} // namespace platform::win32
