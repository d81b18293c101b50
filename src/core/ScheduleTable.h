#pragma once
// The in-memory schedule: 100 slots filled from the definition file.
#include "core/TimeData.h"
#include "platform/sys/fileid.h"
#include "platform/sys/filename.h"

#include <array>
#include <optional>

namespace platform {
class TextFileReader;
}

namespace core {

class ScheduleTable {
public:
  static constexpr int kSlots = 100;

  // Fills the table from defFile. A missing file is created empty (a failure
  // to create it is ignored, and a symbolic link that leads nowhere is not
  // followed); a folder of that name raises the open error. Lines after the
  // hundredth are not taken in. Raises the platform's I/O error when the file
  // exists but cannot be read; the entries read before the error stay live. A
  // file that may not be trusted (platform::RequireTrusted) is refused as one
  // that may not be opened, and nothing is created.
  void LoadData(const platform::SystemPath &defFile);
  // Reads the file of the last LoadData again, as LoadData does, when it is
  // not the file that was read then: its identity (inode, size, modification
  // or change time) differs, so it was edited by hand or replaced, or it is
  // gone. A read that failed is tried again only once the file changes, so
  // that it raises once, not at every call. Nothing happens before the first
  // LoadData.
  void Refresh();
  // The same from a reader that is already open (a file or bytes in memory).
  // Of each line only the part the table uses is kept, so memory never
  // depends on the file: see kKeptLineBytes.
  void LoadFrom(platform::TextFileReader &reader);

  // The launcher uses no more than the first 255 bytes of a name, and a
  // name starts at byte 40: bytes beyond these are never looked at.
  static constexpr size_t kKeptLineBytes = 39 + 255;

  // Fills the table exactly as LoadData does, but from a file that must
  // exist (a missing one raises the I/O error and nothing is created), then
  // reads on with the same reader to the end. Tells how many lines the file
  // has, those past the hundredth included.
  int64_t LoadAndCount(const platform::SystemPath &defFile);

  // Slots 1..100; slot 0 is unused so the indexes match the file's lines.
  std::array<TimeData, kSlots + 1> TimeList{};
  // 1 plus the number of live entries.
  int32_t NextIndex = 1;

private:
  std::optional<platform::SystemPath> file_; // of the last LoadData
  // The file as it was when last read whole; empty after a failed read.
  std::optional<platform::FileIdentity> read_;
};

} // namespace core
