#pragma once
// How many more file descriptors this process may open.

namespace platform {

// What a running clock holds at most at once (its display connection, the
// event loop's, the guard's, the file dialog's), with room to spare. With
// fewer free at start-up it cannot run: some later open would fail where
// nothing can report it.
inline constexpr long kDescriptorsNeeded = 32;

// The descriptors below the soft limit that are not open; 0 when not even
// the count can be made.
long FreeDescriptors();

} // namespace platform
